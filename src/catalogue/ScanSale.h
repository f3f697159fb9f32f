// Whether a text in the search box is a scanned item number: it names exactly one product by
// its whole item number, compared the way the search compares (blanks at either end trimmed,
// ASCII letters without case, whole characters only). Anything else stays a search.
#pragma once

#include <optional>
#include <string>

class RecordStore;
struct ProductRow;
#include <vector>

// The two texts are equal by the search's rule, after trimming both.
bool SameItemNumber(const std::string& itemNumber, const std::string& key);

// The position (from 1) of the one record whose item number is boxText; nothing when no record
// or several records have it, or when the box holds nothing GBK can write or only blanks.
std::optional<int> ScannedProductPosition(RecordStore& store, const std::optional<std::string>& boxText);
// The same among products a shop store gave (a search for the trimmed text holds every candidate):
// the index of the one whose item number is boxText.
std::optional<size_t> ScannedProductIndex(const std::vector<ProductRow>& products, const std::optional<std::string>& boxText);
