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

// The field names of the product table the program creates (UTF-8), the list's column titles
// when the products come from a shared database.
constexpr const char* productFieldTitle(ProductField field)
{
    constexpr const char* titles[ProductFieldCount] = {"名称", "货号", "单价", "单位", "库存", "备注"};
    return titles[field];
}
