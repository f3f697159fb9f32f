// Table file bytes: checks, repair, codec, compaction.
// Invariant: a successful check fills TableLayout with values that make every later slot and
// field offset computation fit in int64_t; no function here throws (std::bad_alloc becomes −45).
#include "TableFile.h"

#include "ErrorCodes.h"
#include "FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

using namespace TableFormat;

int32_t LoadI32(const char* p)
{
    // Reads the four bytes as unsigned and reinterprets them as two's complement, so FF FF FF FF
    // gives -1.
    return static_cast<int32_t>(LoadU32(p));
}

uint32_t LoadU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // Byte 0 is the least significant, so the bytes 01 02 00 00 give 0x0201 = 513, whatever the
    // host's byte order or the pointer's alignment.
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

void StoreI32(char* p, int32_t v)
{
    // The shifts act on the unsigned two's-complement bits, so -1 is stored as FF FF FF FF.
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

namespace {

uint64_t LoadU64(const char* p)
{
    // The low word comes first at p and the high word at p + 4, matching the byte order of
    // LoadU32.
    return uint64_t(LoadU32(p)) | uint64_t(LoadU32(p + 4)) << 32;
}

void StoreU64(char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Gives the bytes a field occupies in a slot. Text takes its declared width, and any other unknown
// type gives 0.
int64_t TypeSize(int type, int32_t width)
{
    switch (type) {
    case Byte: case Bool: return 1;
    case Short: return 2;
    case Int: case Float: case RoutineRef: case ByteSet: case Memo: return 4;
    case Long: case Double: case DateTime: return 8;
    case Text: return width;
    default: return 0;
    }
}

} // namespace

ssize_t ReadAt(int fd, void* buffer, size_t n, int64_t offset)
{
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
        // Each retry continues at offset + done, so a partial transfer resumes exactly where the
        // last one stopped.
        ssize_t r = filecalls::pread(fd, out + done, n - done, static_cast<off_t>(offset + int64_t(done)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // End of file: the bytes read so far are returned, so callers compare the result with n to
        // detect a short file.
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

int WriteAt(int fd, const void* buffer, size_t n, int64_t offset)
{
    size_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < n) {
        ssize_t r = filecalls::pwrite(fd, in + done, n - done, static_cast<off_t>(offset + int64_t(done)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return OsErrorCode(errno, OsCall::File);
        }
        // A pwrite that transfers nothing for a non-zero request would loop forever, so it is
        // reported as a full disk instead.
        if (r == 0)
            return StoreError::DiskFull;
        done += static_cast<size_t>(r);
    }
    return StoreError::None;
}

int CheckAndRepairTable(int fd, TableLayout& layout)
{
    // The checks run in this order, so the first that fails decides the error code.
    // The header can be read and carries the magic.
    char header[kHeaderSize];
    ssize_t r = ReadAt(fd, header, sizeof header, 0);
    if (r < 0)
        return StoreError::OpenFailed;
    if (r < kHeaderSize)
        return StoreError::NotADatabase;
    // A file with this other magic is answered with PasswordRequired before the WEDB test, so it
    // is not reported as merely not a database.
    if (std::memcmp(header, "WCDB", 4) == 0)
        return StoreError::PasswordRequired;
    if (std::memcmp(header, "WEDB", 4) != 0)
        return StoreError::NotADatabase;

    // Plausible counts.
    int32_t recordCount = LoadI32(header + kRecordCountOffset);
    int32_t nextId = LoadI32(header + kNextIdOffset);
    int32_t recordLength = LoadI32(header + kRecordLengthOffset);
    // A slot shorter than its 4-byte RecordId would take its id from the next slots' bytes.
    if (recordLength < 4 || recordCount < 0 || nextId <= 0)
        return StoreError::NotADatabase;

    // Version.
    if (LoadU32(header + kVersionOffset) > kVersion)
        return StoreError::VersionTooHigh;

    // The field catalogue can be read in full.
    struct stat st {};
    // The file size bounds both the field catalogue and the number of whole slots computed further
    // down.
    if (filecalls::fstat(fd, &st) != 0)
        return StoreError::OpenFailed;
    char countBytes[4];
    r = ReadAt(fd, countBytes, 4, kFieldCountOffset);
    if (r < 0)
        return StoreError::OpenFailed;
    if (r < 4)
        return StoreError::NotADatabase;
    int32_t fieldCount = LoadI32(countBytes);
    if (fieldCount <= 0)
        return StoreError::NotADatabase;
    // fieldCount is a positive int32, so 72 × fieldCount fits easily in int64. Comparing dataStart
    // with the file size refuses a huge count in a small file before anything is allocated.
    const int64_t catalogueBytes = kDescriptorSize * fieldCount;
    const int64_t dataStart = kDescriptorsOffset + catalogueBytes;
    if (dataStart > static_cast<int64_t>(st.st_size))
        return StoreError::NotADatabase;

    std::vector<FieldDescriptor> fields;
    try {
        // This allocation and the reserve below may throw std::bad_alloc, which becomes
        // OutOfMemory.
        std::string catalogue(static_cast<size_t>(catalogueBytes), '\0');
        r = ReadAt(fd, catalogue.data(), catalogue.size(), kDescriptorsOffset);
        if (r < 0)
            return StoreError::OpenFailed;
        // A short read here means the file shrank after fstat.
        if (r < catalogueBytes)
            return StoreError::NotADatabase;

        // 5. Each descriptor.
        fields.reserve(static_cast<size_t>(fieldCount));
        for (int32_t i = 0; i < fieldCount; ++i) {
            const char* d = catalogue.data() + kDescriptorSize * i;
            // A name needs its zero byte within the first 17 bytes. The type, offset and width
            // follow at bytes 20, 24 and 28 of the 72-byte descriptor.
            const void* zero = std::memchr(d, 0, kNameMaxWithZero);
            if (!zero)
                return StoreError::NotADatabase;
            FieldDescriptor f;
            f.name.assign(d, static_cast<const char*>(zero));
            f.type = LoadI32(d + 20);
            f.offset = LoadI32(d + 24);
            f.width = LoadI32(d + 28);
            // Only a negative offset, a type outside Byte..Memo or a Text width below 1 is
            // refused. Because the type is known, TypeSize never reaches its default from here.
            if (f.offset < 0 || f.type < Byte || f.type > Memo || (f.type == Text && f.width < 1))
                return StoreError::NotADatabase;
            f.size = TypeSize(f.type, f.width);
            fields.push_back(std::move(f));
        }
    } catch (const std::bad_alloc&) {
        return StoreError::OutOfMemory;
    }

    // 6. Repair: drop a partly written last slot and anything beyond the counted slots.
    const int64_t fileSize = st.st_size;
    // With dataStart 188, recordLength 50 and a 1300-byte file, (1300 − 188) / 50 = 22 whole
    // slots. If the header counted 25, the count becomes 22 and is written back.
    const int64_t wholeSlots = (fileSize - dataStart) / recordLength;
    // The count is only ever lowered here. Extra bytes beyond the counted slots are dealt with by
    // the truncation below.
    if (wholeSlots < recordCount) {
        recordCount = static_cast<int32_t>(wholeSlots);
        char bytes[4];
        StoreI32(bytes, recordCount);
        if (int code = WriteAt(fd, bytes, 4, kRecordCountOffset))
            return code;
    }
    const int64_t wanted = dataStart + int64_t(recordCount) * recordLength;
    // This one truncation cuts both a torn last slot and trailing bytes; in the example above the
    // file becomes 188 + 22 × 50 = 1288 bytes.
    if (fileSize != wanted && filecalls::ftruncate(fd, static_cast<off_t>(wanted)) != 0)
        return OsErrorCode(errno, OsCall::File);

    // The layout is filled only after every check and repair has succeeded, so a failure leaves
    // the caller's layout untouched.
    layout.recordLength = recordLength;
    layout.dataStart = dataStart;
    layout.fields = std::move(fields);
    return StoreError::None;
}

namespace {

// Which of the counted slots a compaction keeps. Marked slots go. So does every slot whose |id|
// occurs again further on: ids only repeat where an earlier compaction was cut off after moving
// slots forward, and then the later copy is the source of the move, still whole, while the
// earlier one may be the torn end of the interrupted write.
int SlotsToKeep(int fd, const TableLayout& layout, int32_t recordCount, int64_t chunkSlots, std::string& buffer,
                std::vector<char>& keep, int64_t& duplicates)
{
    const int64_t length = layout.recordLength;
    std::vector<int32_t> ids;
    try {
        ids.reserve(static_cast<size_t>(recordCount));
    } catch (const std::bad_alloc&) {
        return StoreError::OutOfMemory;
    }
    // When |id| strictly rises over every slot, no id can repeat and the set below is never
    // filled. Because previous starts at 0, an id of 0 clears this flag.
    bool increasing = true;
    int64_t previous = 0;
    for (int64_t first = 0; first < recordCount; first += chunkSlots) {
        const int64_t n = std::min<int64_t>(chunkSlots, recordCount - first);
        const int64_t bytes = n * length;
        if (ReadAt(fd, buffer.data(), static_cast<size_t>(bytes), layout.dataStart + first * length) != bytes)
            return StoreError::RecordReadFailed;
        for (int64_t j = 0; j < n; ++j) {
            const int32_t id = LoadI32(buffer.data() + j * length);
            // The value is widened to int64 before std::abs, since the absolute value of INT32_MIN
            // does not fit in int32.
            const int64_t magnitude = std::abs(int64_t(id));
            increasing = increasing && magnitude > previous;
            previous = magnitude;
            ids.push_back(id);
        }
    }
    try {
        keep.assign(ids.size(), 0);
        std::unordered_set<int64_t> later; // |ids| seen further on, filled only when ids repeat
        // Walking backwards means the set holds the ids of later slots, so the last copy of an id
        // is kept and every earlier copy is dropped.
        for (size_t i = ids.size(); i-- > 0;) {
            const int64_t magnitude = std::abs(int64_t(ids[i]));
            const bool repeated = !increasing && !later.insert(magnitude).second;
            // Only a positive id that is not repeated later is kept. For example, ids 3, 5, −7, 5
            // keep slots 0 and 3: slot 2 is marked and slot 1 repeats 5, which adds one to
            // duplicates.
            keep[i] = ids[i] > 0 && !repeated;
            duplicates += ids[i] > 0 && repeated;
        }
    } catch (const std::bad_alloc&) {
        return StoreError::OutOfMemory;
    }
    return StoreError::None;
}

} // namespace

int CompactTable(int fd, const TableLayout& layout, int32_t recordCount, CompactStats* stats)
{
    CompactStats local;
    CompactStats& done = stats ? *stats : local;
    done = CompactStats();
    const int64_t length = layout.recordLength;
    // With recordLength 100 a chunk holds 1638 slots. A slot longer than 163840 bytes still gets a
    // chunk of one.
    const int64_t chunkSlots = std::max<int64_t>(1, kCompactChunkBytes / length);
    std::string buffer;
    try {
        // The buffer holds at most a chunk and never more slots than are counted, but at least one
        // slot; for example 10 slots of 100 bytes give 1000 bytes.
        buffer.resize(static_cast<size_t>(std::min<int64_t>(chunkSlots, std::max(recordCount, 1)) * length));
    } catch (const std::bad_alloc&) {
        return StoreError::OutOfMemory;
    }
    std::vector<char> keep;
    // The ids are scanned in full before anything is moved, because deciding to drop an earlier
    // copy needs the later slots.
    if (int code = SlotsToKeep(fd, layout, recordCount, chunkSlots, buffer, keep, done.duplicates))
        return code;

    int64_t written = 0; // slots kept so far: the running write position
    bool dropped = false;
    for (int64_t first = 0; first < recordCount; first += chunkSlots) {
        const int64_t n = std::min<int64_t>(chunkSlots, recordCount - first);
        const int64_t bytes = n * length;
        if (ReadAt(fd, buffer.data(), static_cast<size_t>(bytes), layout.dataStart + first * length) != bytes)
            return StoreError::RecordReadFailed;
        ++done.chunksRead;
        int64_t kept = 0;
        for (int64_t j = 0; j < n; ++j) {
            const char* slot = buffer.data() + j * length;
            if (!keep[static_cast<size_t>(first + j)]) {
                dropped = true;
                ++done.dropped;
                continue;
            }
            // Kept slots are packed to the front of the buffer in their original order.
            if (kept != j)
                std::memmove(buffer.data() + kept * length, slot, static_cast<size_t>(length));
            ++kept;
        }
        // Until the first dropped slot, the kept slots are already in place and nothing is
        // written. After that, the write position never passes the chunk just read, so no slot
        // that is still unread is overwritten.
        if (dropped && kept > 0) {
            if (done.firstSlotWritten < 0)
                done.firstSlotWritten = written;
            if (int code = WriteAt(fd, buffer.data(), static_cast<size_t>(kept * length),
                                   layout.dataStart + written * length))
                return code;
        }
        written += kept;
    }
    // With nothing dropped, the file is left byte for byte as it was.
    if (!dropped)
        return StoreError::None;

    char countBytes[4];
    // The count is written only after every move. A cut-off run leaves the old count, with moved
    // slots present twice, and SlotsToKeep drops those extra copies on the next run.
    StoreI32(countBytes, static_cast<int32_t>(written));
    if (int code = WriteAt(fd, countBytes, 4, kRecordCountOffset))
        return code;
    // The file is truncated after the count is written, so the count never exceeds the slots
    // actually present.
    if (filecalls::ftruncate(fd, static_cast<off_t>(layout.dataStart + written * length)) != 0)
        return OsErrorCode(errno, OsCall::File);
    return StoreError::None;
}

ValueKind FieldKind(int type)
{
    switch (type) {
    case Byte: return ValueKind::Byte;
    case Short: return ValueKind::Short;
    case Int: return ValueKind::Int;
    case Long: return ValueKind::Long;
    case Float: return ValueKind::Float;
    case Double: return ValueKind::Double;
    case Bool: return ValueKind::Bool;
    case DateTime: return ValueKind::DateTime;
    case RoutineRef: return ValueKind::RoutineRef;
    // Text and Memo both read as text; Memo's data is not read from the slot.
    case Text: case Memo: return ValueKind::Text;
    case ByteSet: return ValueKind::ByteSet;
    default: return ValueKind::Absent;
    }
}

bool ValueFitsField(const FieldValue& value, const FieldDescriptor& field)
{
    const ValueKind kind = FieldKind(field.type);
    if (value.kind == kind)
        return true;
    // A value of the field's kind is built only so that isNumeric can be asked of that kind.
    FieldValue probe;
    probe.kind = kind;
    return value.isNumeric() && probe.isNumeric();
}

FieldValue EmptyFieldValue(const FieldDescriptor& field)
{
    FieldValue v;
    v.kind = FieldKind(field.type);
    return v;
}

FieldValue DecodeFieldBytes(const char* p, const FieldDescriptor& field)
{
    switch (field.type) {
    case Byte: return FieldValue::byte(static_cast<uint8_t>(p[0]));
    // A Short is two little-endian bytes read as signed, so FF FF reads as −1.
    case Short: return FieldValue::shortInt(static_cast<int16_t>(uint16_t(uint8_t(p[0])) | uint16_t(uint8_t(p[1])) << 8));
    case Int: return FieldValue::intValue(LoadI32(p));
    case Long: return FieldValue::longValue(static_cast<int64_t>(LoadU64(p)));
    case Float: {
        float f;
        uint32_t bits = LoadU32(p);
        // The assembled bits are reinterpreted as an IEEE float rather than converted as an
        // integer.
        std::memcpy(&f, &bits, 4);
        return FieldValue::floatValue(f);
    }
    case Double: case DateTime: {
        double d;
        uint64_t bits = LoadU64(p);
        std::memcpy(&d, &bits, 8);
        if (field.type == Double)
            return FieldValue::doubleValue(d);
        // A stored 3e6 reads as kDateTimeMax, and anything below −657434 reads as kDateTimeMin.
        if (d < kDateTimeMin)
            d = kDateTimeMin;
        if (d > kDateTimeMax)
            d = kDateTimeMax;
        return FieldValue::dateTime(d);
    }
    case Bool: return FieldValue::boolean(p[0] != 0);
    case RoutineRef: return FieldValue::routineRef(LoadU32(p));
    case Text: {
        // The text runs up to the first zero byte within the width, or over the whole width when
        // there is none.
        const void* zero = std::memchr(p, 0, static_cast<size_t>(field.width));
        const char* end = zero ? static_cast<const char*>(zero) : p + field.width;
        return FieldValue::text(std::string(p, end));
    }
    default:
        return EmptyFieldValue(field); // ByteSet, Memo: kept in a companion file, not read
    }
}

int64_t TruncateToInt64(double value)
{
    // 2^63 is exactly representable; a value outside [-2^63, 2^63), or NaN, has no int64 value.
    constexpr double limit = 9223372036854775808.0;
    // The negated test also catches NaN, since every comparison with NaN is false. For example,
    // 2.9 gives 2, −2.9 gives −2 and 1e19 gives INT64_MIN.
    if (!(value >= -limit && value < limit))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value); // truncates toward zero
}

namespace {

bool IsFloating(ValueKind k)
{
    return k == ValueKind::Float || k == ValueKind::Double;
}

// The value as a 64-bit integer whose low bytes an integer field stores.
int64_t AsInteger(const FieldValue& v)
{
    // Floating values are truncated toward zero; integer kinds pass their integer member through
    // unchanged.
    return IsFloating(v.kind) ? TruncateToInt64(v.real) : v.integer;
}

double AsDouble(const FieldValue& v)
{
    return IsFloating(v.kind) ? v.real : static_cast<double>(v.integer);
}

float AsFloat(const FieldValue& v)
{
    // Double -> Float and integer -> Float both round to the nearest single-precision value.
    return IsFloating(v.kind) ? static_cast<float>(v.real) : static_cast<float>(v.integer);
}

} // namespace

void EncodeFieldValue(char* slot, int32_t recordLength, const FieldDescriptor& field, const FieldValue& value)
{
    // A field starting at or beyond the end of the slot writes nothing.
    if (field.offset >= recordLength)
        return;
    char* p = slot + field.offset;
    // room bounds every copy made by put, so a field that overhangs the slot end is cut off there.
    const int64_t room = int64_t(recordLength) - field.offset;
    auto put = [&](const void* bytes, int64_t n) {
        std::memcpy(p, bytes, static_cast<size_t>(std::min(n, room)));
    };
    char b[8];
    switch (field.type) {
    case Byte: case Short: case Int: case Long:
        // Only the low field.size bytes of the two's-complement value are stored: 300 (0x12C) in a
        // Byte field stores 44, and −1 in a Short field stores FF FF.
        StoreU64(b, static_cast<uint64_t>(AsInteger(value)));
        put(b, field.size);
        break;
    case Float: {
        float f = AsFloat(value);
        put(&f, 4); // the machine is little-endian (checked below)
        break;
    }
    case Double: {
        double d = AsDouble(value);
        put(&d, 8);
        break;
    }
    case DateTime:
        // The real member is copied as it stands, without the clamp that reading applies.
        put(&value.real, 8);
        break;
    case Bool:
        // Any non-zero integer is stored as 1.
        b[0] = value.integer != 0 ? 1 : 0;
        put(b, 1);
        break;
    case RoutineRef:
        // Only the low four bytes of the integer are stored.
        StoreU64(b, static_cast<uint64_t>(value.integer));
        put(b, 4);
        break;
    case Text: {
        const int64_t width = field.width;
        const int64_t length = static_cast<int64_t>(value.bytes.size());
        // With width 20, "abc" writes three bytes and a zero at byte 3. A text of 25 bytes writes
        // its first 20 with no zero, which decoding reads back as the whole width.
        if (length < width) {
            put(value.bytes.data(), length);
            // The zero terminator is written only when it falls inside the slot.
            if (length < room)
                p[length] = 0;
        } else {
            put(value.bytes.data(), width);
        }
        break;
    }
    default:
        break; // ByteSet, Memo: their data would live in a companion file
    }
}

// Float and Double are copied with memcpy in host order, so the build fails on a big-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "table files are little-endian; Float/Double copy raw");
