// The record store over the table files of TableFile.h.
// Invariants: the store keeps no record data and no record count; every record operation reads
// or writes the file when called, under its locks (header byte 16, the
// first byte of a slot, or the whole file), and releases them before it returns. Every public
// operation sets lastError_ (0 on success) and never throws. A failed operation leaves the open
// tables, the current table and CurrentRecord as they were.
#include "RecordStore.h"

#include "ErrorCodes.h"
#include "FileLocks.h"
#include "Gbk.h"
#include "LeadBytes.h"
#include "FileCalls.h"
#include "TableFile.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace TableFormat;

struct OpenTableState {
    int fd = -1;
    std::string fullPath;    // absolute and normalised, as the file system takes it (UTF-8)
    std::string fullPathGbk; // the same as GBK; empty when it has no GBK form
    std::string titleGbk;    // last path component without its extension, GBK
    std::string alias;       // GBK, may be empty
    TableLayout layout;      // read once, when the table was opened
    int64_t currentRecord = 0;
    // |RecordId| of the record CurrentRecord was moved to, 0 when not known. Another process's
    // purge can slide a different record into that slot; changes then refuse rather than hit it.
    int32_t currentId = 0;
    int64_t heldSlotStart = -1; // the slot lock kept by HoldCurrentRecord, -1 when none
    FileLocks locks;

    OpenTableState() = default;
    OpenTableState(const OpenTableState&) = delete;
    OpenTableState& operator=(const OpenTableState&) = delete;
    ~OpenTableState()
    {
        if (fd >= 0)
            ::close(fd);
    }

    int64_t slotStart(int64_t index) const { return layout.dataStart + index * layout.recordLength; }
    int fieldCount() const { return static_cast<int>(layout.fields.size()); }
};

namespace {

// ---- GBK text helpers -------------------------------------------------------------------

// Case-insensitive for ASCII letters only; the two bytes of a double-byte character compare
// exactly (a trail byte may look like an ASCII letter). '\' and '/' count as the same in paths.
bool SameGbkText(const std::string& a, const std::string& b, bool slashesAlike = false)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (LeadsGbkCharacter(x) && i + 1 < a.size()) {
            if (x != y || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (slashesAlike) {
            if (x == '\\')
                x = '/';
            if (y == '\\')
                y = '/';
        }
        if (x != y)
            return false;
    }
    return true;
}

// UTF-8 has no ASCII bytes inside its multi-byte sequences, so a bytewise fold is safe.
bool SameUtf8PathIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

enum class AliasChar { Letter, Digit, Chinese, Other };

AliasChar ClassifySingle(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return AliasChar::Letter;
    if (c >= '0' && c <= '9')
        return AliasChar::Digit;
    return AliasChar::Other;
}

AliasChar ClassifyDouble(unsigned char lead, unsigned char trail)
{
    if (lead == 0xA3) { // GB 2312 row 3: full-width ASCII forms
        if ((trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA))
            return AliasChar::Letter;
        if (trail >= 0xB0 && trail <= 0xB9)
            return AliasChar::Digit;
        return AliasChar::Other;
    }
    if (trail == 0x7F || trail < 0x40 || trail > 0xFE)
        return AliasChar::Other;
    if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1) // GB 2312 hanzi (GBK/2)
        return AliasChar::Chinese;
    if (lead >= 0x81 && lead <= 0xA0) // GBK/3 hanzi
        return AliasChar::Chinese;
    if (lead >= 0xAA && lead <= 0xFE && trail <= 0xA0) // GBK/4 hanzi
        return AliasChar::Chinese;
    return AliasChar::Other;
}

// A letter or Chinese character first, then letters, digits or Chinese characters; GBK bytes.
bool ValidAlias(const std::string& alias)
{
    bool first = true;
    for (size_t i = 0; i < alias.size(); first = false) {
        auto c = static_cast<unsigned char>(alias[i]);
        AliasChar kind;
        if (c < 0x80) {
            kind = ClassifySingle(c);
            i += 1;
        } else {
            if (!LeadsGbkCharacter(c) || i + 1 >= alias.size())
                return false;
            kind = ClassifyDouble(c, static_cast<unsigned char>(alias[i + 1]));
            i += 2;
        }
        if (kind == AliasChar::Other || (first && kind == AliasChar::Digit))
            return false;
    }
    return true;
}

std::string Utf8ToGbk(const std::string& utf8)
{
    return fromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).value_or(std::string());
}

// ---- file reads under locks -------------------------------------------------------------

// The record count at offset 16 under the header lock; negative counts as 0.
// Returns 0 or −13/−28 (lock) or −65 (read).
int ReadRecordCount(OpenTableState& t, LockGuard::Wait wait, int32_t& count)
{
    LockGuard header(t.locks, kRecordCountOffset, 1, wait);
    if (!header.ok())
        return header.code();
    char bytes[4];
    if (ReadAt(t.fd, bytes, 4, kRecordCountOffset) != 4)
        return StoreError::RecordCountFailed;
    count = std::max<int32_t>(0, LoadI32(bytes));
    return StoreError::None;
}

// The RecordId of slot `index` under its lock. Returns 0, a lock code, or
// −10 (the slot lies at or beyond the end of the file) or `shortReadCode`.
int ReadSlotId(OpenTableState& t, int64_t index, int shortReadCode, int32_t& id)
{
    const int64_t start = t.slotStart(index);
    LockGuard slot(t.locks, start, 1);
    if (!slot.ok())
        return slot.code();
    char bytes[4];
    const ssize_t r = ReadAt(t.fd, bytes, 4, start);
    if (r == 4) {
        id = LoadI32(bytes);
        return StoreError::None;
    }
    return r == 0 ? StoreError::SeekFailed : shortReadCode;
}

int32_t AbsoluteId(int32_t id)
{
    return id < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(id)) : id;
}

} // namespace

// ---- RecordStore --------------------------------------------------------------------------

RecordStore::RecordStore() = default;
RecordStore::~RecordStore() = default;

bool RecordStore::OpenTable(const std::string& path, const std::string& alias)
{
    // The checks run in this order, so the first that fails decides the error code.
    // An empty path.
    if (path.empty()) {
        lastError_ = StoreError::FileNotFound;
        return false;
    }
    if (path.find('\0') != std::string::npos) {
        lastError_ = StoreError::InvalidPath;
        return false;
    }
    try {
        // The absolute path, not open yet.
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
        if (ec) {
            lastError_ = StoreError::InvalidPath;
            return false;
        }
        absolute = absolute.lexically_normal();
        const std::string fullPath = absolute.string();
        for (const auto& open : tables_) {
            if (SameUtf8PathIgnoringCase(open->fullPath, fullPath)) {
                lastError_ = StoreError::AlreadyOpen;
                return false;
            }
        }
        // The alias.
        if (!alias.empty() && !ValidAlias(alias)) {
            lastError_ = StoreError::InvalidAlias;
            return false;
        }

        auto table = std::make_unique<OpenTableState>();
        table->fullPath = fullPath;
        table->fullPathGbk = Utf8ToGbk(fullPath);
        table->titleGbk = Utf8ToGbk(absolute.stem().string());
        table->alias = alias;

        // Open for reading and writing, shared; never create.
        int fd;
        do
            fd = ::open(fullPath.c_str(), O_RDWR | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            lastError_ = OsErrorCode(errno, OsCall::File);
            return false;
        }
        table->fd = fd; // closed by ~OpenTableState on any failure below
        table->locks.setDescriptor(fd);

        // Checks and repair under the whole-file lock.
        {
            LockGuard whole(table->locks, 0, FileLocks::kWholeFileLength);
            if (!whole.ok()) {
                lastError_ = whole.code();
                return false;
            }
            if (int code = CheckAndRepairTable(fd, table->layout)) {
                lastError_ = code;
                return false;
            }
        }

        // The new current table.
        table->currentRecord = 0;
        tables_.push_back(std::move(table));
        current_ = tables_.back().get();
    } catch (const std::bad_alloc&) {
        lastError_ = StoreError::OutOfMemory;
        return false;
    }
    lastError_ = StoreError::None;
    return true;
}

namespace {

// The table a name means: an alias first, then a file title, then a full path; the latest opened wins.
OpenTableState* findTable(const std::vector<std::unique_ptr<OpenTableState>>& tables, const std::string& name)
{
    OpenTableState* found = nullptr;
    for (auto it = tables.rbegin(); it != tables.rend() && !found; ++it)
        if (!(*it)->alias.empty() && SameGbkText((*it)->alias, name))
            found = it->get();
    for (auto it = tables.rbegin(); it != tables.rend() && !found; ++it)
        if (SameGbkText((*it)->titleGbk, name))
            found = it->get();
    for (auto it = tables.rbegin(); it != tables.rend() && !found; ++it)
        if (!(*it)->fullPathGbk.empty() && SameGbkText((*it)->fullPathGbk, name, true))
            found = it->get();
    return found;
}

} // namespace

bool RecordStore::SetCurrentTable(const std::string& name)
{
    OpenTableState* found = findTable(tables_, name);
    if (!found) {
        lastError_ = StoreError::TableNotOpen;
        return false;
    }
    current_ = found;
    lastError_ = StoreError::None;
    return true;
}

bool RecordStore::CloseTable(const std::string& name)
{
    OpenTableState* found = findTable(tables_, name);
    if (!found) {
        lastError_ = StoreError::TableNotOpen;
        return false;
    }
    if (current_ == found)
        current_ = nullptr;
    std::erase_if(tables_, [found](const std::unique_ptr<OpenTableState>& t) { return t.get() == found; });
    lastError_ = StoreError::None;
    return true;
}

// Every operation on records needs an open table chosen; without one it fails the same way.
bool RecordStore::requireCurrentTable()
{
    if (current_)
        return true;
    lastError_ = StoreError::NoCurrentTable;
    return false;
}

int RecordStore::FieldCount()
{
    if (!requireCurrentTable())
        return 0;
    lastError_ = StoreError::None;
    return current_->fieldCount();
}

std::string RecordStore::FieldName(int field)
{
    if (!requireCurrentTable())
        return {};
    lastError_ = StoreError::None;
    if (field < 1 || field > current_->fieldCount())
        return {};
    return current_->layout.fields[static_cast<size_t>(field - 1)].name;
}

int RecordStore::RecordCount()
{
    if (!requireCurrentTable())
        return 0;
    int32_t count = 0;
    lastError_ = ReadRecordCount(*current_, LockGuard::Wait::Retry, count);
    return lastError_ ? 0 : count;
}

bool RecordStore::GoToRecord(int position)
{
    if (!requireCurrentTable())
        return false;
    int32_t count = 0;
    lastError_ = ReadRecordCount(*current_, LockGuard::Wait::Retry, count);
    if (lastError_)
        return false;
    int64_t index = std::min<int64_t>(int64_t(position) - 1, int64_t(count) - 1);
    current_->currentRecord = std::max<int64_t>(index, 0);
    int32_t id = 0;
    current_->currentId = count > 0 && ReadSlotId(*current_, current_->currentRecord, 0, id) == 0 ? AbsoluteId(id) : 0;
    lastError_ = StoreError::None;
    return true;
}

int32_t RecordStore::GetBookmark()
{
    if (!requireCurrentTable())
        return 0;
    int32_t id = 0;
    lastError_ = ReadSlotId(*current_, current_->currentRecord, StoreError::FieldReadFailed, id);
    return lastError_ ? 0 : AbsoluteId(id);
}

bool RecordStore::GoToBookmark(int64_t bookmark)
{
    if (!requireCurrentTable())
        return false;
    if (bookmark <= 0) {
        lastError_ = StoreError::None;
        return false;
    }
    OpenTableState& t = *current_;
    // Held through the whole search: a purge by another process between two probes would
    // slide the records under it and hide the one sought.
    LockGuard header(t.locks, kRecordCountOffset, 1);
    int32_t count = 0;
    if (int code = header.ok() ? ReadRecordCount(t, LockGuard::Wait::No, count) : header.code()) {
        lastError_ = code;
        return false;
    }
    int64_t low = 0;
    int64_t high = int64_t(count) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        int32_t id = 0;
        if (int code = ReadSlotId(t, middle, StoreError::RecordReadFailed, id)) {
            lastError_ = code == StoreError::SeekFailed ? StoreError::RecordReadFailed : code;
            return false;
        }
        const int64_t v = std::abs(int64_t(id));
        if (v == bookmark) {
            t.currentRecord = middle;
            t.currentId = static_cast<int32_t>(v);
            lastError_ = StoreError::None;
            return true;
        }
        if (bookmark < v)
            high = middle - 1;
        else
            low = middle + 1;
    }
    lastError_ = StoreError::None;
    return false;
}

FieldValue RecordStore::ReadField(int field)
{
    if (!requireCurrentTable())
        return {};
    OpenTableState& t = *current_;
    if (field < 1 || field > t.fieldCount()) {
        lastError_ = StoreError::OsUnknown;
        return {};
    }
    const FieldDescriptor& f = t.layout.fields[static_cast<size_t>(field - 1)];
    if (f.type == ByteSet || f.type == Memo) {
        lastError_ = StoreError::None; // their data lives in a companion file, which is not kept
        return EmptyFieldValue(f);
    }
    const int64_t start = t.slotStart(t.currentRecord);
    LockGuard slot(t.locks, start, 1);
    if (!slot.ok()) {
        lastError_ = slot.code();
        return EmptyFieldValue(f);
    }
    char small[64];
    std::string large;
    char* buffer = small;
    if (f.size > static_cast<int64_t>(sizeof small)) {
        // A damaged catalogue may claim a width of up to 2 GB: make sure the bytes are there
        // before making room for them.
        struct stat st {};
        if (filecalls::fstat(t.fd, &st) == 0 && start + f.offset + f.size > static_cast<int64_t>(st.st_size)) {
            lastError_ = start >= static_cast<int64_t>(st.st_size) ? StoreError::SeekFailed : StoreError::FieldReadFailed;
            return EmptyFieldValue(f);
        }
        try {
            large.resize(static_cast<size_t>(f.size));
        } catch (const std::bad_alloc&) {
            lastError_ = StoreError::OutOfMemory;
            return EmptyFieldValue(f);
        }
        buffer = large.data();
    }
    const ssize_t r = ReadAt(t.fd, buffer, static_cast<size_t>(f.size), start + f.offset);
    if (r != f.size) {
        struct stat st {};
        const bool beyond = r >= 0 && filecalls::fstat(t.fd, &st) == 0 && start >= static_cast<int64_t>(st.st_size);
        lastError_ = beyond ? StoreError::SeekFailed : StoreError::FieldReadFailed;
        return EmptyFieldValue(f);
    }
    lastError_ = StoreError::None;
    return DecodeFieldBytes(buffer, f);
}

FieldValue RecordStore::ReadField(const std::string& fieldName)
{
    if (!requireCurrentTable())
        return {};
    const auto& fields = current_->layout.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        if (SameGbkText(fields[i].name, fieldName))
            return ReadField(static_cast<int>(i + 1));
    lastError_ = StoreError::OsUnknown;
    return {};
}

namespace {

// Whether the first min(field count, values) present values fit their fields; AddRecord and
// ModifyRecord ask before they write anything.
bool KindsFit(const OpenTableState& t, const std::vector<FieldValue>& values)
{
    const size_t n = std::min(values.size(), t.layout.fields.size());
    for (size_t i = 0; i < n; ++i)
        if (!values[i].isAbsent() && !ValueFitsField(values[i], t.layout.fields[i]))
            return false;
    return true;
}

void EncodeValues(const OpenTableState& t, const std::vector<FieldValue>& values, char* slot)
{
    const size_t n = std::min(values.size(), t.layout.fields.size());
    for (size_t i = 0; i < n; ++i)
        if (!values[i].isAbsent())
            EncodeFieldValue(slot, t.layout.recordLength, t.layout.fields[i], values[i]);
}

} // namespace

bool RecordStore::AddRecord(const std::vector<FieldValue>& values)
{
    if (!requireCurrentTable())
        return false;
    OpenTableState& t = *current_;
    if (!KindsFit(t, values)) {
        lastError_ = StoreError::KindMismatch;
        return false;
    }
    LockGuard header(t.locks, kRecordCountOffset, 1);
    if (!header.ok()) {
        lastError_ = header.code();
        return false;
    }
    char counts[8];
    if (ReadAt(t.fd, counts, 8, kRecordCountOffset) != 8) {
        lastError_ = StoreError::RecordCountFailed;
        return false;
    }
    const int32_t count = std::max<int32_t>(0, LoadI32(counts));
    const int32_t nextId = std::max<int32_t>(1, LoadI32(counts + 4));
    const int64_t start = t.slotStart(count);
    LockGuard slotLock(t.locks, start, 1);
    if (!slotLock.ok()) {
        lastError_ = slotLock.code();
        return false;
    }
    std::string slot;
    try {
        slot.assign(static_cast<size_t>(t.layout.recordLength), '\0');
    } catch (const std::bad_alloc&) {
        lastError_ = StoreError::OutOfMemory;
        return false;
    }
    EncodeValues(t, values, slot.data());
    StoreI32(slot.data(), nextId);
    // The slot first, then the counts: an append cut short leaves only a surplus slot.
    if (int code = WriteAt(t.fd, slot.data(), slot.size(), start)) {
        lastError_ = code;
        return false;
    }
    StoreI32(counts, static_cast<int32_t>(static_cast<uint32_t>(count) + 1));
    StoreI32(counts + 4, static_cast<int32_t>(static_cast<uint32_t>(nextId) + 1));
    if (int code = WriteAt(t.fd, counts, 8, kRecordCountOffset)) {
        lastError_ = code;
        return false;
    }
    t.currentRecord = count;
    t.currentId = nextId;
    lastError_ = StoreError::None;
    return true;
}

namespace {

// The first n bytes of the current slot (n >= 4), for a change to it. A slot beyond the end of
// the file is no record (−60); so is one that another process's purge filled with a different
// record since this one moved there.
int ReadCurrentSlot(const OpenTableState& t, char* bytes, size_t n, int64_t start)
{
    const ssize_t r = ReadAt(t.fd, bytes, n, start);
    if (r != static_cast<ssize_t>(n))
        return r == 0 ? StoreError::NoCurrentRecord : StoreError::RecordReadFailed;
    if (t.currentId != 0 && AbsoluteId(LoadI32(bytes)) != t.currentId)
        return StoreError::NoCurrentRecord;
    return StoreError::None;
}

} // namespace

bool RecordStore::ModifyRecord(const std::vector<FieldValue>& values)
{
    if (!requireCurrentTable())
        return false;
    OpenTableState& t = *current_;
    if (!KindsFit(t, values)) {
        lastError_ = StoreError::KindMismatch;
        return false;
    }
    const int64_t start = t.slotStart(t.currentRecord);
    LockGuard slotLock(t.locks, start, 1);
    if (!slotLock.ok()) {
        lastError_ = slotLock.code();
        return false;
    }
    std::string slot;
    try {
        slot.assign(static_cast<size_t>(t.layout.recordLength), '\0');
    } catch (const std::bad_alloc&) {
        lastError_ = StoreError::OutOfMemory;
        return false;
    }
    if (int code = ReadCurrentSlot(t, slot.data(), slot.size(), start)) {
        lastError_ = code;
        return false;
    }
    EncodeValues(t, values, slot.data());
    if (slot.size() > 4) {
        if (int code = WriteAt(t.fd, slot.data() + 4, slot.size() - 4, start + 4)) {
            lastError_ = code;
            return false;
        }
    }
    lastError_ = StoreError::None;
    return true;
}

bool RecordStore::HoldCurrentRecord()
{
    if (!requireCurrentTable())
        return false;
    OpenTableState& t = *current_;
    ReleaseCurrentRecord();
    const int64_t start = t.slotStart(t.currentRecord);
    lastError_ = t.locks.acquireWithRetry(start, 1);
    if (lastError_)
        return false;
    t.heldSlotStart = start;
    return true;
}

void RecordStore::ReleaseCurrentRecord()
{
    if (current_ && current_->heldSlotStart >= 0) {
        current_->locks.release(current_->heldSlotStart, 1);
        current_->heldSlotStart = -1;
    }
}

bool RecordStore::FlushTable()
{
    if (!requireCurrentTable())
        return false;
    int r;
    while ((r = ::fdatasync(current_->fd)) != 0 && errno == EINTR) {
    }
    lastError_ = r == 0 ? StoreError::None : OsErrorCode(errno, OsCall::File);
    return r == 0;
}

bool RecordStore::DeleteRecord()
{
    if (!requireCurrentTable())
        return false;
    OpenTableState& t = *current_;
    const int64_t start = t.slotStart(t.currentRecord);
    LockGuard slotLock(t.locks, start, 1);
    if (!slotLock.ok()) {
        lastError_ = slotLock.code();
        return false;
    }
    char bytes[4];
    if (int code = ReadCurrentSlot(t, bytes, sizeof bytes, start)) {
        lastError_ = code;
        return false;
    }
    const int32_t id = LoadI32(bytes);
    if (id > 0) {
        StoreI32(bytes, -id);
        if (int code = WriteAt(t.fd, bytes, 4, start)) {
            lastError_ = code;
            return false;
        }
    }
    lastError_ = StoreError::None;
    return true;
}

bool RecordStore::PurgeDeleted()
{
    if (!requireCurrentTable())
        return false;
    OpenTableState& t = *current_;
    LockGuard whole(t.locks, 0, FileLocks::kWholeFileLength);
    if (!whole.ok()) {
        lastError_ = whole.code();
        return false;
    }
    char bytes[4];
    if (ReadAt(t.fd, bytes, 4, kRecordCountOffset) != 4) {
        lastError_ = StoreError::RecordCountFailed;
        return false;
    }
    const int32_t count = std::max<int32_t>(0, LoadI32(bytes));
    if (int code = CompactTable(t.fd, t.layout, count)) {
        lastError_ = code;
        return false;
    }
    t.currentRecord = 0;
    t.currentId = 0;
    lastError_ = StoreError::None;
    return true;
}

bool RecordStore::ReadSlots(int first, int count, std::string& out) // `slots` is a Qt macro
{
    out.clear();
    if (!requireCurrentTable())
        return false;
    OpenTableState& t = *current_;
    lastError_ = StoreError::None;
    if (count <= 0)
        return true;
    int32_t records = 0;
    if (int code = ReadRecordCount(t, LockGuard::Wait::Retry, records)) {
        lastError_ = code;
        return false;
    }
    const int64_t from = std::max<int64_t>(first, 1);
    const int64_t to = std::min<int64_t>(int64_t(first) + count - 1, records);
    if (from > to)
        return true;
    const int64_t n = to - from + 1;
    const int64_t length = t.layout.recordLength;
    const int64_t start = t.slotStart(from - 1);
    // One range from the first slot's lock byte to the last slot's lock byte.
    LockGuard range(t.locks, start, (n - 1) * length + 1, LockGuard::Wait::Retry);
    if (!range.ok()) {
        lastError_ = range.code();
        return false;
    }
    try {
        out.resize(static_cast<size_t>(n * length));
    } catch (const std::bad_alloc&) {
        lastError_ = StoreError::OutOfMemory;
        return false;
    }
    const ssize_t r = ReadAt(t.fd, out.data(), out.size(), start);
    if (r != static_cast<ssize_t>(out.size())) {
        out.resize(r > 0 ? static_cast<size_t>(r / length * length) : 0);
        lastError_ = StoreError::RecordReadFailed;
        return false;
    }
    return true;
}

int RecordStore::RecordLength()
{
    if (!requireCurrentTable())
        return 0;
    lastError_ = StoreError::None;
    return current_->layout.recordLength;
}

FieldValue RecordStore::DecodeField(const char* slot, int field)
{
    if (!requireCurrentTable())
        return {};
    const OpenTableState& t = *current_;
    if (!slot || field < 1 || field > t.fieldCount()) {
        lastError_ = StoreError::OsUnknown;
        return {};
    }
    const FieldDescriptor& f = t.layout.fields[static_cast<size_t>(field - 1)];
    lastError_ = StoreError::None;
    if (int64_t(f.offset) + f.size > t.layout.recordLength) {
        lastError_ = StoreError::FieldReadFailed; // the field reaches past its slot
        return EmptyFieldValue(f);
    }
    return DecodeFieldBytes(slot + f.offset, f);
}

int32_t RecordStore::SlotBookmark(const char* slot)
{
    return AbsoluteId(LoadI32(slot));
}

int RecordStore::CurrentRecordIndex() const
{
    return current_ ? static_cast<int>(current_->currentRecord) : -1;
}
