# Table file, record store and lock tests, plus the helper process that holds a lock for them.
add_executable(orvanto_lockholder lockholder.cpp)

foreach(t tst_tablefile tst_recordstore tst_locks)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${t}.cpp)
    orvanto_add_test(${t} SOURCES ${t}.cpp StoreFixtures.h LIBS orvanto_store orvanto_resources)
  endif()
endforeach()
if(TARGET tst_locks)
  add_dependencies(tst_locks orvanto_lockholder)
  target_compile_definitions(tst_locks PRIVATE ORVANTO_LOCKHOLDER="$<TARGET_FILE:orvanto_lockholder>")
endif()
