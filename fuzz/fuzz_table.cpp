// Fuzz target: a table file made of arbitrary bytes, opened by the record store and then
// read, searched, appended to, changed, marked and compacted, with the store's invariants checked.
#include "FuzzSupport.h"

#include "RecordStore.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxFieldsTouched = 8;
constexpr int kMaxSlotsScanned = 64;
// An append writes a whole slot; a crafted record length of 2 GB is valid but would make
// one input write 2 GB, so such tables are only read.
constexpr int kMaxRecordLengthWritten = 1 << 16;

// Choices taken from the input's last bytes (which are also part of the file).
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t next()
    {
        if (size_ == 0)
            return 0;
        return data_[size_ - 1 - (used_++ % size_)];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

FieldValue valueFor(ValueKind kind, Choices& pick)
{
    const uint8_t c = pick.next();
    switch (c % 8) {
    case 0:
        return FieldValue::absent();
    case 1: // a text of some length, possibly longer than any field
        return FieldValue::text(std::string(pick.next() % 40, static_cast<char>('A' + c % 26)));
    case 2:
        return FieldValue::doubleValue(c & 0x10 ? 7.9 : -4294967296.5);
    case 3:
        return FieldValue::intValue(c & 0x10 ? INT32_MIN : 199);
    case 4:
        return FieldValue::floatValue(12.3f);
    case 5:
        return FieldValue::longValue(c & 0x10 ? INT64_MIN : 4294967296LL);
    default: { // the field's own kind
        FieldValue v;
        v.kind = kind;
        if (kind == ValueKind::Text || kind == ValueKind::ByteSet)
            v.bytes = std::string(pick.next() % 24, '\xB2');
        else if (kind == ValueKind::Float || kind == ValueKind::Double || kind == ValueKind::DateTime)
            v.real = c & 0x20 ? 1e300 : 42321.5;
        else
            v.integer = c & 0x20 ? -1 : 3;
        return v;
    }
    }
}

int64_t expectedSize(RecordStore& store, int64_t records)
{
    return 116 + 72 * int64_t(store.FieldCount()) + records * store.RecordLength();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzzsupport::scratch().file("table.edb");
    fuzzsupport::writeFile(path, data, size);
    Choices pick(data, size);

    RecordStore store;
    if (!store.OpenTable(path, "")) {
        FUZZ_CHECK(store.LastErrorCode() < 0);
        FUZZ_CHECK(store.CurrentRecordIndex() == -1);
        return 0;
    }
    FUZZ_CHECK(store.LastErrorCode() == 0);
    FUZZ_CHECK(store.CurrentRecordIndex() == 0);

    const int fields = store.FieldCount();
    const int recordLength = store.RecordLength();
    FUZZ_CHECK(fields > 0 && recordLength > 0);
    const int count = store.RecordCount();
    FUZZ_CHECK(store.LastErrorCode() == 0 && count >= 0);
    // The repair on opening leaves exactly the counted slots.
    FUZZ_CHECK(fuzzsupport::fileSize(path) == expectedSize(store, count));

    const int touched = std::min(fields, kMaxFieldsTouched);
    std::vector<ValueKind> kinds;
    for (int f = 1; f <= touched; ++f) {
        const std::string name = store.FieldName(f);
        FUZZ_CHECK(name.size() <= 16 && name.find('\0') == std::string::npos);
        kinds.push_back(store.ReadField(f).kind);
    }
    FUZZ_CHECK(store.FieldName(0).empty() && store.FieldName(fields + 1).empty());

    // Positions: every one succeeds and is clamped into the table.
    std::vector<int32_t> bookmarks;
    for (int64_t position : {int64_t(INT_MIN), int64_t(0), int64_t(1), int64_t(2), int64_t(count / 2),
                             int64_t(count), int64_t(count) + 1, int64_t(INT_MAX)}) {
        FUZZ_CHECK(store.GoToRecord(static_cast<int>(position)));
        const int64_t expected = std::max<int64_t>(0, std::min<int64_t>(position - 1, int64_t(count) - 1));
        FUZZ_CHECK(store.CurrentRecordIndex() == expected);
        const int32_t bookmark = store.GetBookmark();
        if (count == 0)
            FUZZ_CHECK(bookmark == 0 && store.LastErrorCode() != 0);
        else if (store.LastErrorCode() == 0)
            bookmarks.push_back(bookmark);
        for (int f = 1; f <= touched; ++f) {
            const FieldValue v = store.ReadField(f);
            FUZZ_CHECK(v.kind == kinds[static_cast<size_t>(f - 1)]);
        }
        store.ReadField(store.FieldName(1));
    }

    // Bookmarks: a hit lands on a slot with that bookmark; a miss or a non-positive one moves nothing.
    for (int32_t bookmark : bookmarks) {
        const int before = store.CurrentRecordIndex();
        if (store.GoToBookmark(bookmark))
            FUZZ_CHECK(store.GetBookmark() == bookmark);
        else
            FUZZ_CHECK(store.CurrentRecordIndex() == before);
    }
    for (int64_t bookmark : {int64_t(0), int64_t(-5), int64_t(INT64_MIN)}) {
        const int before = store.CurrentRecordIndex();
        FUZZ_CHECK(!store.GoToBookmark(bookmark) && store.LastErrorCode() == 0);
        FUZZ_CHECK(store.CurrentRecordIndex() == before);
    }

    if (recordLength > kMaxRecordLengthWritten)
        return 0;

    std::vector<FieldValue> values;
    for (int f = 0; f < touched; ++f)
        values.push_back(valueFor(kinds[static_cast<size_t>(f)], pick));

    int records = count;
    if (store.AddRecord(values)) {
        FUZZ_CHECK(store.CurrentRecordIndex() == records);
        ++records;
        FUZZ_CHECK(store.RecordCount() == records);
        FUZZ_CHECK(fuzzsupport::fileSize(path) == expectedSize(store, records));
    } else {
        FUZZ_CHECK(store.LastErrorCode() != 0);
        FUZZ_CHECK(fuzzsupport::fileSize(path) == expectedSize(store, records));
    }

    for (auto& v : values)
        if (pick.next() & 1)
            v = FieldValue::absent();
    store.GoToRecord(1 + pick.next() % std::max(records, 1));
    const int32_t modifiedBookmark = store.GetBookmark();
    if (store.ModifyRecord(values) && records > 0)
        FUZZ_CHECK(store.GetBookmark() == modifiedBookmark); // the id is never rewritten
    FUZZ_CHECK(fuzzsupport::fileSize(path) == expectedSize(store, records));

    store.GoToRecord(1 + pick.next() % std::max(records, 1));
    const int32_t deletedBookmark = store.GetBookmark();
    if (store.DeleteRecord() && records > 0) {
        FUZZ_CHECK(store.GetBookmark() == deletedBookmark); // marked, still reachable
        FUZZ_CHECK(store.RecordCount() == records);
    }

    if (store.PurgeDeleted()) {
        FUZZ_CHECK(store.CurrentRecordIndex() == 0);
        const int left = store.RecordCount();
        FUZZ_CHECK(left >= 0 && left <= records);
        FUZZ_CHECK(fuzzsupport::fileSize(path) == expectedSize(store, left));
        // No marked slot survives a compaction.
        std::string slots;
        if (store.ReadSlots(1, std::min(left, kMaxSlotsScanned), slots))
            for (size_t at = 0; at + 4 <= slots.size(); at += static_cast<size_t>(recordLength)) {
                int32_t id;
                std::memcpy(&id, slots.data() + at, 4);
                FUZZ_CHECK(id >= 0);
            }
    }
    return 0;
}
