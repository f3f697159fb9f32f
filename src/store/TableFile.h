// The bytes of a table file: layout constants, the checks and repair made on
// opening, the field codec and compaction. Invariant: nothing here takes a lock; callers hold
// the record store's locks around every call that touches the file, and every function returns a
// store code (0 = success) rather than throwing.
#pragma once

#include "FieldValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TableFormat {
constexpr int64_t kHeaderSize = 112;
constexpr int64_t kVersionOffset = 4;
constexpr int64_t kRecordCountOffset = 16; // record count, then next record id at 20
constexpr int64_t kNextIdOffset = 20;
constexpr int64_t kRecordLengthOffset = 24;
constexpr int64_t kFieldCountOffset = 112;
constexpr int64_t kDescriptorsOffset = 116;
constexpr int64_t kDescriptorSize = 72;
constexpr int kNameBytes = 20;
constexpr int kNameMaxWithZero = 17; // the zero byte must lie within the first 17 name bytes
constexpr uint32_t kVersion = 65536;
constexpr int64_t kCompactChunkBytes = 163840;
constexpr double kDateTimeMin = -657434.0;
constexpr double kDateTimeMax = 2958465.0;

enum FieldType : int {
    Byte = 1, Short = 2, Int = 3, Long = 4, Float = 5, Double = 6, Bool = 7,
    DateTime = 8, RoutineRef = 9, Text = 10, ByteSet = 11, Memo = 12,
};
} // namespace TableFormat

struct FieldDescriptor {
    std::string name; // GBK, the bytes before the zero byte
    int type = 0;     // TableFormat::FieldType
    int32_t offset = 0;
    int32_t width = 0; // read for Text only
    int64_t size = 0;  // bytes the field occupies in a slot
};

struct TableLayout {
    int32_t recordLength = 0;
    int64_t dataStart = 0;
    std::vector<FieldDescriptor> fields;
};

// Little-endian access to raw bytes.
int32_t LoadI32(const char* p);
uint32_t LoadU32(const char* p);
void StoreI32(char* p, int32_t v);

// pread/pwrite of all n bytes at `offset`, going on after EINTR and partial transfers.
// ReadAt gives the bytes read (fewer at the end of the file) or -1 with errno set.
ssize_t ReadAt(int fd, void* buffer, size_t n, int64_t offset);
// 0, or the store code of the failure (a write that makes no progress counts as disk full).
int WriteAt(int fd, const void* buffer, size_t n, int64_t offset);

// The opening checks and the repair on an open descriptor; fills `layout`.
// The caller holds the whole-file lock. Returns 0 or −21, −22, −23, −45, −78 or an OS code.
int CheckAndRepairTable(int fd, TableLayout& layout);

// What a compaction did, for tests: chunks read while moving slots (the scan of the ids before
// it not counted), the first slot index written (-1 if none), the slots dropped, and of those the
// live copies left twice by an earlier compaction that was cut off.
struct CompactStats {
    int64_t chunksRead = 0;
    int64_t firstSlotWritten = -1;
    int64_t dropped = 0;
    int64_t duplicates = 0;
};

// Compaction over `recordCount` slots; the caller holds the whole-file lock. A compaction that
// failed part-way leaves every record at least once; the next one finishes it.
// Returns 0 or −45, −62 or an OS code.
int CompactTable(int fd, const TableLayout& layout, int32_t recordCount, CompactStats* stats = nullptr);

// The kind a field of `type` reads as.
ValueKind FieldKind(int type);
// The AddRecord/ModifyRecord check: the value is of the field's kind, or both are numeric.
bool ValueFitsField(const FieldValue& value, const FieldDescriptor& field);
// The empty value of the field's kind: an empty text, 0 or false.
FieldValue EmptyFieldValue(const FieldDescriptor& field);
// Decodes a field from its `field.size` bytes: text up to its first zero byte,
// Bool as non-zero, DateTime clamped. ByteSet and Memo (companion files) read as empty.
FieldValue DecodeFieldBytes(const char* bytes, const FieldDescriptor& field);
// Encodes `value` (already checked with ValueFitsField, not absent) into the field's bytes of a
// slot of `recordLength` bytes; bytes that would fall outside the slot are not written.
// Text: the bytes and a zero byte when shorter than the width, else the first width bytes.
// Numbers are converted to the field's type first. ByteSet and Memo are left unchanged.
void EncodeFieldValue(char* slot, int32_t recordLength, const FieldDescriptor& field, const FieldValue& value);

// Number encoding helpers (exposed for tests).
int64_t TruncateToInt64(double value); // toward zero; NaN and out-of-range give INT64_MIN
