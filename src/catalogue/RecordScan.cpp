// Chunked scan of the current table, falling back to per-record reads on a failed chunk.
#include "RecordScan.h"

#include "RecordStore.h"

#include <algorithm>
#include <string>

namespace {
// Records per bulk read: a table of 10000 records is read in chunks starting at positions 1, 4097
// and 8193, the last one 1808 records long.
constexpr int kChunkSlots = 4096;
}

FieldValue RecordRef::field(int field) const
{
    return slot_ ? store_.DecodeField(slot_, field) : store_.ReadField(field);
}

int32_t RecordRef::bookmark() const
{
    return slot_ ? RecordStore::SlotBookmark(slot_) : store_.GetBookmark();
}

void scanRecords(RecordStore& store, const std::function<void(int, const RecordRef&)>& visit)
{
    const int count = store.RecordCount();
    if (count <= 0)
        return;
    const int length = store.RecordLength();
    std::string slots;
    for (int first = 1; first <= count; first += kChunkSlots) {
        const int wanted = std::min(kChunkSlots, count - first + 1);
        int got = 0;
        if (length > 0 && store.ReadSlots(first, wanted, slots)) {
            // A short read still yields its whole slots; any slot it did not deliver, and every
            // slot of a failed read or of a zero record length, is visited by the loop below
            // through GoToRecord.
            got = std::min<int>(wanted, static_cast<int>(slots.size() / length));
            for (int i = 0; i < got; ++i)
                visit(first + i, RecordRef(store, slots.data() + static_cast<size_t>(i) * length));
        }
        for (int position = first + got; position < first + wanted; ++position) {
            store.GoToRecord(position);
            visit(position, RecordRef(store, nullptr));
        }
    }
    // Set here because a scan made only of bulk chunks never moves the current record inside the
    // loop.
    store.GoToRecord(count);
}
