# Disk faults under every store call, several processes sharing a table, and processes killed
# while appending.
orvanto_add_test(tst_storefaults SOURCES tst_storefaults.cpp StoreFixtures.h StoreFaultInjector.h
                 LIBS orvanto_store orvanto_resources)

add_executable(orvanto_storeworker storeworker.cpp WorkerRecords.h)
target_link_libraries(orvanto_storeworker PRIVATE orvanto_store)
orvanto_add_test(tst_sharing SOURCES tst_sharing.cpp StoreFixtures.h WorkerRecords.h LIBS orvanto_store orvanto_resources)
add_dependencies(tst_sharing orvanto_storeworker)
target_compile_definitions(tst_sharing PRIVATE ORVANTO_STOREWORKER="$<TARGET_FILE:orvanto_storeworker>")
orvanto_add_test(tst_storecrash SOURCES tst_storecrash.cpp StoreFixtures.h WorkerRecords.h
                 LIBS orvanto_store orvanto_resources)
add_dependencies(tst_storecrash orvanto_storeworker)
target_compile_definitions(tst_storecrash PRIVATE ORVANTO_STOREWORKER="$<TARGET_FILE:orvanto_storeworker>")
