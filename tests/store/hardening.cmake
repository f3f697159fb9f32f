# Disk faults under every store call, several processes sharing a table, and processes killed
# while appending.
orvanto_add_test(tst_storefaults SOURCES tst_storefaults.cpp StoreFixtures.h StoreFaultInjector.h
                 LIBS orvanto_store orvanto_resources)
