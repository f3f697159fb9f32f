# orvanto-bench-pg: the shared-database lines (see PgBench.cpp), a separate executable so the main
# benchmark keeps its own shape. Needs the shared-database store (libpq-dev) besides SQLite.
if(TARGET orvanto_database_core)
  add_executable(orvanto-bench-pg
      PgBench.cpp
      BenchTable.h BenchTable.cpp
      SqlitePeer.h SqlitePeer.cpp
      ${CMAKE_SOURCE_DIR}/tests/database/PgServerFixture.h ${CMAKE_SOURCE_DIR}/tests/database/PgServerFixture.cpp)
  target_include_directories(orvanto-bench-pg PRIVATE ${CMAKE_SOURCE_DIR}/tests/database)
  target_link_libraries(orvanto-bench-pg PRIVATE
      orvanto_database_core orvanto_catalogue orvanto_resources orvanto_store PkgConfig::SQLITE3 Qt6::Core)
  set_target_properties(orvanto-bench-pg PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(ORVANTO_BUILD_TESTS)
    add_test(NAME bench_pg_smoke COMMAND orvanto-bench-pg --smoke)
    set_tests_properties(bench_pg_smoke PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300)
  endif()
endif()
