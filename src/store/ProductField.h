// The six fields of a product, in the order the product table stores them. The position is
// the index of an editor box and of a product list column; the store numbers fields from 1.
#pragma once

#include <cstddef>

enum ProductField : std::size_t {
    NameField,
    ItemNumberField,
    UnitPriceField,
    UnitField,
    StockField,
    RemarksField,
    ProductFieldCount
};

// The field's number for RecordStore::ReadField and its write functions.
constexpr int fieldNumber(ProductField field)
{
    return static_cast<int>(field) + 1;
}

// The product list column that shows the field.
constexpr int listColumn(ProductField field)
{
    return static_cast<int>(field);
}
