// Narrowing the product list to the products whose name or item number holds a key.
// An empty key brings back the whole list; a key found nowhere leaves the list as it was.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Dialogs;
class ProductList;
class RecordRef;
class RecordStore;

// The search rule on one record: its name or item number contains key, ASCII letters compared
// without case, at character boundaries only.
bool RecordHoldsKey(const RecordRef& record, const std::string& key);

class ProductSearch {
public:
    ProductSearch(RecordStore& store, ProductList& list, Dialogs& dialogs);

    // boxText: the search box's text as GBK, or nothing when it holds a character GBK cannot
    // write (no stored text can contain it). selectBoxText selects the box's whole text so
    // the next key typed replaces it; it runs before the no-match message as well.
    void run(const std::optional<std::string>& boxText, const std::function<void()>& selectBoxText);

    // Positions (from 1, ascending) of the records whose name or item number contains key,
    // ASCII letters compared without case.
    static std::vector<int> matchingPositions(RecordStore& store, const std::string& key);

private:
    RecordStore& store_;
    ProductList& list_;
    Dialogs& dialogs_;
};
