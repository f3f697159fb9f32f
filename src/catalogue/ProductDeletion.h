// Deleting the product of the selected row after the user confirms. The record is found by
// the row's Bookmark, never by the row's position, and is purged from the file at once.
#pragma once

#include <cstdint>
#include <string>

class Dialogs;
class ProductList;
class RecordStore;

// What removing one record came to: found is false when no record has the bookmark (code 0)
// or the search failed (its code); code is otherwise the first failure of the delete or purge.
struct ProductRemoval {
    bool found = false;
    int code = 0;
};
// Deletes the record with this bookmark and purges it from the file at once; another record is
// never touched, even when the table changed since the bookmark was read.
ProductRemoval RemoveProductRecord(RecordStore& store, int32_t bookmark);
// The message for a record that was not found (GBK).
std::string ProductNotFoundText(const ProductRemoval& removal);

class ProductDeletion {
public:
    ProductDeletion(RecordStore& store, ProductList& list, Dialogs& dialogs);

    void run();

private:
    RecordStore& store_;
    ProductList& list_;
    Dialogs& dialogs_;
};
