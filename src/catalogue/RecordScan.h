// Visits every record of the current table in position order. Slots are read in large chunks
// because a reload of a big table must not pay one locked read per field; a chunk that cannot
// be read is read again record by record, so a bad spot costs speed, never rows.
#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <functional>

class RecordStore;

// One record during a scan: either a slot from a bulk read or the store's current record.
class RecordRef {
public:
    RecordRef(RecordStore& store, const char* slot) : store_(store), slot_(slot) {}

    FieldValue field(int field) const;
    int32_t bookmark() const;

private:
    RecordStore& store_;
    const char* slot_; // null: read through the current record
};

// Calls visit(position, record) for positions 1 .. RecordCount and leaves the current
// record at the last position.
void scanRecords(RecordStore& store, const std::function<void(int, const RecordRef&)>& visit);
