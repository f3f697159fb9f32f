// Deleting the product of the selected row after the user confirms. The record is found by
// the row's Bookmark, never by the row's position, and is purged from the file at once.
#pragma once

class Dialogs;
class ProductList;
class RecordStore;

class ProductDeletion {
public:
    ProductDeletion(RecordStore& store, ProductList& list, Dialogs& dialogs);

    void run();

private:
    RecordStore& store_;
    ProductList& list_;
    Dialogs& dialogs_;
};
