// The only code that opens, reads and changes table files. Keeps no copy of records:
// every record operation reads or writes the file when called, under byte-range locks,
// so several processes can share one table. Failures come back as results plus LastErrorCode().
#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct OpenTableState; // one per successful OpenTable, defined in RecordStore.cpp

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // path: a file-system path (UTF-8 on Linux). alias: GBK text, may be empty.
    bool OpenTable(const std::string& path, const std::string& alias);
    // name: an alias, file title or full path.
    bool SetCurrentTable(const std::string& name);
    // Closes the table `name` (as for SetCurrentTable), so the path can be opened afresh once its
    // file was replaced; its locks go with it. Closing the current table leaves none current.
    bool CloseTable(const std::string& name);

    int FieldCount();
    std::string FieldName(int field); // GBK, empty outside 1..FieldCount
    int RecordCount();
    bool GoToRecord(int position);    // 1-based
    int32_t GetBookmark();
    bool GoToBookmark(int64_t bookmark);
    FieldValue ReadField(int field);  // 1-based
    FieldValue ReadField(const std::string& fieldName);
    bool AddRecord(const std::vector<FieldValue>& values);
    bool ModifyRecord(const std::vector<FieldValue>& values);
    bool DeleteRecord();
    bool PurgeDeleted();
    int LastErrorCode() const { return lastError_; }

    // Keeps the current record's slot lock from here to ReleaseCurrentRecord(), so that a read and
    // the write that depends on it (a sale lowering the stock) are one step for other processes
    // sharing the table. Waits for another holder like RecordCount does; −13 when it keeps it.
    // One hold per table at a time; the record operations in between take the lock as usual.
    bool HoldCurrentRecord();
    void ReleaseCurrentRecord();
    // Makes the current table's written records durable (fdatasync): after it returns true, a
    // power cut cannot take back a write made before it.
    bool FlushTable();

    // Bulk read for list reloads: the whole slots at positions first .. first+count-1 (1-based)
    // in one read, under one range lock that covers their lock bytes. Clamped to the record
    // count; `slots` receives count * RecordLength() bytes. Does not move CurrentRecord.
    bool ReadSlots(int first, int count, std::string& slots);
    int RecordLength();
    // Decodes field `field` (1-based) of a slot obtained from ReadSlots, as ReadField would.
    FieldValue DecodeField(const char* slot, int field);
    // |RecordId| of a slot obtained from ReadSlots.
    static int32_t SlotBookmark(const char* slot);

    int CurrentRecordIndex() const; // 0-based slot index of the current table, for tests

private:
    bool requireCurrentTable(); // false, with NoCurrentTable as the last error, when none is chosen

    std::vector<std::unique_ptr<OpenTableState>> tables_;
    OpenTableState* current_ = nullptr;
    int lastError_ = 0;
};

// Text of a code returned by LastErrorCode(), as GBK. Unknown codes give "未知错误".
std::string StoreErrorText(int code);
