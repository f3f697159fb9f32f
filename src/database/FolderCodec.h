// The product table's bytes as the folder store writes them, for moving a shop between a folder
// and a database and for keeping a product exactly as a folder table would. Everything goes
// through the store's own field codec, so both stores round, cut and wrap alike.
#pragma once

#include "ShopStore.h"

#include <cstdint>
#include <string>

namespace FolderCodec {
constexpr int32_t kRecordLength = 92;
constexpr int kHeaderBytes = 548; // header, field count and the six descriptors
constexpr int kTextWidth = 20;

// Header, field count and descriptors of a product table with these header values.
std::string TableHead(const std::string& stamp8, int32_t recordCount, int32_t nextId);
// True when head (at least kHeaderBytes) is a product table's, whatever its stamp, record count
// and next id.
bool IsProductTableHead(const std::string& head);

// The product of a slot (its id made positive).
ProductRow DecodeSlot(const char* slot);
// Writes row's six values over slot (kRecordLength bytes) and its bookmark as the record id, as a
// modify would: bytes after a shorter text's zero byte keep what the slot held.
void EncodeSlot(char* slot, const ProductRow& row);

// The row a folder table holds after storing these values.
ProductRow Stored(int32_t bookmark, const NewProduct& product);
// row with change applied, as a folder modify keeps it.
ProductRow Changed(const ProductRow& row, const ProductChange& change);
} // namespace FolderCodec
