// Record layouts follow Microsoft's published BIFF8 format. Every text is written as an SST
// string referenced by a LABELSST cell, the way Excel itself stores text cells.
#include "XlsWorkbook.h"

#include "Gbk.h"
#include "WholeFile.h"

#include <QString>

#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace {

enum RecordType : uint16_t {
    kEof = 0x000A,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kFont = 0x0031,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

// Longest record body a reader accepts; longer data goes on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
constexpr uint16_t kCellXf = 15; // the one cell format, after the 16 style formats

class BiffBuffer {
public:
    explicit BiffBuffer(qsizetype reserve) { data_.reserve(reserve); }

    void begin(uint16_t type)
    {
        recordStart_ = data_.size();
        put16(type);
        put16(0);
    }
    void end()
    {
        patch16(recordStart_ + 2, static_cast<uint16_t>(data_.size() - recordStart_ - 4));
    }
    void record(uint16_t type, std::initializer_list<uint16_t> words)
    {
        begin(type);
        for (uint16_t w : words)
            put16(w);
        end();
    }

    // The one record written per cell, laid out in one piece since a sheet holds up to millions.
    void putLabelSst(uint16_t row, uint16_t column, uint32_t stringIndex)
    {
        const uint16_t words[] = {kLabelSst, 10, row, column, kCellXf,
                                  static_cast<uint16_t>(stringIndex & 0xFFFF),
                                  static_cast<uint16_t>(stringIndex >> 16)};
        char bytes[sizeof words];
        for (size_t i = 0; i < std::size(words); ++i) {
            bytes[2 * i] = char(words[i] & 0xFF);
            bytes[2 * i + 1] = char(words[i] >> 8);
        }
        data_.append(bytes, sizeof bytes);
    }

    void put8(uint8_t v) { data_.append(static_cast<char>(v)); }
    void put16(uint16_t v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        data_.append(b, 2);
    }
    void put32(uint32_t v)
    {
        put16(static_cast<uint16_t>(v & 0xFFFF));
        put16(static_cast<uint16_t>(v >> 16));
    }
    void patch16(qsizetype at, uint16_t v)
    {
        data_[at] = char(v & 0xFF);
        data_[at + 1] = char(v >> 8);
    }
    void patch32(qsizetype at, uint32_t v)
    {
        patch16(at, static_cast<uint16_t>(v & 0xFFFF));
        patch16(at + 2, static_cast<uint16_t>(v >> 16));
    }

    // Characters of a string, one byte each when all fit (the "compressed" form), else UTF-16LE.
    void putChars(const QString& s, qsizetype from, qsizetype count, bool wide)
    {
        const QChar* c = s.constData() + from;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t u = c[i].unicode();
            if (wide)
                put16(u);
            else
                put8(static_cast<uint8_t>(u));
        }
    }
    // The short string form of FONT and BOUNDSHEET: 8-bit count, option byte, characters.
    void putShortString(const QString& s)
    {
        const bool wide = needsWide(s);
        put8(static_cast<uint8_t>(s.size()));
        put8(wide ? 1 : 0);
        putChars(s, 0, s.size(), wide);
    }

    static bool needsWide(const QString& s)
    {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() > 0xFF; });
    }

    qsizetype size() const { return data_.size(); }
    qsizetype recordStart() const { return recordStart_; }
    qsizetype recordDataSize() const { return data_.size() - recordStart_ - 4; }
    QByteArray take() { return std::move(data_); }

private:
    QByteArray data_;
    qsizetype recordStart_ = 0;
};

// Cells refer to distinct texts by index; each distinct text is converted once.
struct SharedStrings {
    std::vector<QString> texts;
    std::vector<uint32_t> cellIndex; // row-major, titles first
    uint32_t total = 0;
};

std::optional<SharedStrings> collectStrings(const TextTable& table, const RowsWritten& rowsWritten)
{
    SharedStrings sst;
    const size_t columns = table.titles.size();
    const size_t cells = (table.rows.size() + 1) * columns;
    // Keys point into the table, which outlives the map; sized up front so it never rehashes.
    std::unordered_map<std::string_view, uint32_t> seen;
    seen.reserve(std::min<size_t>(cells, 1 << 22));
    sst.cellIndex.reserve(cells);

    auto add = [&](const std::string& text) {
        auto [it, fresh] = seen.try_emplace(text, static_cast<uint32_t>(sst.texts.size()));
        if (fresh)
            sst.texts.push_back(toQString(text));
        sst.cellIndex.push_back(it->second);
        return sst.texts[it->second].size() <= kXlsMaxTextLength;
    };

    for (const std::string& title : table.titles)
        if (!add(title))
            return std::nullopt;
    static const std::string empty;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        for (size_t c = 0; c < columns; ++c)
            if (!add(c < row.size() ? row[c] : empty))
                return std::nullopt;
        if (rowsWritten)
            rowsWritten(static_cast<int>(r + 1));
    }
    sst.total = static_cast<uint32_t>(sst.cellIndex.size());
    return sst;
}

void writeBof(BiffBuffer& out, uint16_t substreamType)
{
    out.begin(kBof);
    out.put16(0x0600); // BIFF8
    out.put16(substreamType);
    out.put16(0x0DBB); // build
    out.put16(0x07CC); // year
    out.put32(0);      // file history flags
    out.put32(0x0006); // lowest version that can read it
    out.end();
}

void writeFont(BiffBuffer& out, const QString& face)
{
    out.begin(kFont);
    out.put16(220);    // 11 pt in twips
    out.put16(0);      // no italic, strike-out, outline
    out.put16(0x7FFF); // automatic colour
    out.put16(400);    // normal weight
    out.put16(0);      // no super- or subscript
    out.put8(0);       // no underline
    out.put8(0);       // family
    out.put8(0x86);    // GB2312 character set
    out.put8(0);
    out.putShortString(face);
    out.end();
}

void writeXf(BiffBuffer& out, uint16_t font, bool style, uint8_t usedAttributes)
{
    out.begin(kXf);
    out.put16(font);
    out.put16(0);                     // General number format
    out.put16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell the Normal style
    out.put8(0x20);                   // bottom aligned
    out.put8(0);                      // no rotation
    out.put8(0);                      // no indent
    out.put8(usedAttributes);
    out.put32(0);                     // no borders
    out.put32(0);
    out.put16(0x20C0);                // pattern colours: system foreground and background
    out.end();
}

// SST with its CONTINUE records, then EXTSST pointing into it.
void writeSharedStrings(BiffBuffer& out, const SharedStrings& sst)
{
    const uint32_t unique = static_cast<uint32_t>(sst.texts.size());
    const uint16_t perBucket = static_cast<uint16_t>(std::max<uint32_t>(8, (unique + 127) / 128));
    struct Bucket { uint32_t streamPos; uint16_t recordOffset; };
    std::vector<Bucket> buckets;

    out.begin(kSst);
    out.put32(sst.total);
    out.put32(unique);
    auto room = [&] { return kMaxRecordData - out.recordDataSize(); };
    auto nextRecord = [&] {
        out.end();
        out.begin(kContinue);
    };

    for (uint32_t i = 0; i < unique; ++i) {
        const QString& s = sst.texts[i];
        const bool wide = BiffBuffer::needsWide(s);
        const int charSize = wide ? 2 : 1;
        // The count and option byte never part from the string's first character.
        if (room() < 3 + (s.isEmpty() ? 0 : charSize))
            nextRecord();
        if (i % perBucket == 0)
            buckets.push_back({static_cast<uint32_t>(out.size()),
                               static_cast<uint16_t>(out.size() - out.recordStart())});
        out.put16(static_cast<uint16_t>(s.size()));
        out.put8(wide ? 1 : 0);
        qsizetype done = 0;
        while (true) {
            const qsizetype n = std::min<qsizetype>(room() / charSize, s.size() - done);
            out.putChars(s, done, n, wide);
            done += n;
            if (done == s.size())
                break;
            nextRecord();
            out.put8(wide ? 1 : 0); // each continued piece restates its character width
        }
    }
    out.end();

    out.begin(kExtSst);
    out.put16(perBucket);
    for (const Bucket& b : buckets) {
        out.put32(b.streamPos);
        out.put16(b.recordOffset);
        out.put16(0);
    }
    out.end();
}

bool validSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > kXlsMaxSheetNameLength)
        return false;
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return QStringView(u":\\/?*[]").contains(c);
    });
}

} // namespace

std::optional<QByteArray> BuildWorkbookStream(const TextTable& table, const std::string& sheetName,
                                              const RowsWritten& rowsWritten)
{
    const QString name = toQString(sheetName);
    const size_t columns = table.titles.size();
    const size_t rowsPerSheet = kXlsMaxRows - 1; // each sheet repeats the title row
    const size_t sheets = std::max<size_t>(1, (table.rows.size() + rowsPerSheet - 1) / rowsPerSheet);
    std::vector<QString> names{name};
    for (size_t s = 2; s <= sheets; ++s)
        names.push_back(name + QStringLiteral(" (%1)").arg(s));
    if (columns > kXlsMaxColumns || !std::all_of(names.begin(), names.end(), validSheetName))
        return std::nullopt;
    std::optional<SharedStrings> sst = collectStrings(table, rowsWritten);
    if (!sst)
        return std::nullopt;
    sst->total += static_cast<uint32_t>((sheets - 1) * columns); // the repeated title rows

    BiffBuffer out(static_cast<qsizetype>(sst->total) * 14 + sst->texts.size() * 16 + sheets * 128 + 4096);

    // Workbook globals.
    writeBof(out, 0x0005);
    out.record(kCodePage, {1200}); // strings are UTF-16
    out.record(kWindow1, {0, 0, 15000, 9000, 0x0038, 0, 0, 1, 600});
    const QString face = QStringLiteral(u"宋体");
    for (int i = 0; i < 4; ++i) // index 4 does not exist in this format, so four fonts suffice
        writeFont(out, face);
    writeXf(out, 0, true, 0x00);
    for (uint16_t font : {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        writeXf(out, font, true, 0xF4);
    writeXf(out, 0, true, 0x00); // the sixteenth style: plain
    writeXf(out, 0, false, 0x00);
    out.record(kStyle, {0x8000, 0xFF00}); // built-in Normal style on XF 0
    std::vector<qsizetype> sheetOffsetAt;
    for (const QString& sheet : names) {
        out.begin(kBoundSheet);
        sheetOffsetAt.push_back(out.size());
        out.put32(0); // patched once the sheet is laid out
        out.put8(0);  // visible
        out.put8(0);  // worksheet
        out.putShortString(sheet);
        out.end();
    }
    writeSharedStrings(out, *sst);
    out.record(kEof, {});

    const uint32_t* titleIndex = sst->cellIndex.data();
    const uint32_t* index = titleIndex + columns;
    size_t rowsLeft = table.rows.size();
    for (size_t s = 0; s < sheets; ++s) {
        out.patch32(sheetOffsetAt[s], static_cast<uint32_t>(out.size()));
        writeBof(out, 0x0010);
        const size_t listRows = std::min(rowsLeft, rowsPerSheet);
        rowsLeft -= listRows;
        const uint32_t rows = static_cast<uint32_t>(listRows + 1);
        out.begin(kDimensions);
        out.put32(0);
        out.put32(columns ? rows : 0);
        out.put16(0);
        out.put16(static_cast<uint16_t>(columns));
        out.put16(0);
        out.end();
        if (columns) {
            for (uint32_t r = 0; r < rows; ++r) {
                const uint32_t* cell = r == 0 ? titleIndex : index;
                for (uint16_t c = 0; c < columns; ++c)
                    out.putLabelSst(static_cast<uint16_t>(r), c, *cell++);
                if (r != 0)
                    index = cell;
            }
        }
        // Only the first sheet is selected and shown when the workbook opens.
        out.record(kWindow2, {static_cast<uint16_t>(s == 0 ? 0x06B6 : 0x00B6), 0, 0, 0x0040, 0, 0, 0, 0, 0});
        out.record(kEof, {});
    }
    return out.take();
}

namespace {

// The compound file as bytes; libgsf lays out the sectors and the directory.
std::optional<QByteArray> wrapInCompoundFile(const QByteArray& workbook)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    bool ok = ole != nullptr;
    if (ok) {
        GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
        ok = stream && gsf_output_write(stream, workbook.size(),
                                        reinterpret_cast<const guint8*>(workbook.constData()));
        if (stream) {
            ok = gsf_output_close(stream) && ok;
            g_object_unref(stream);
        }
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    std::optional<QByteArray> bytes;
    if (ok) {
        const gsf_off_t size = gsf_output_size(memory);
        bytes = QByteArray(reinterpret_cast<const char*>(
                               gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                           static_cast<qsizetype>(size));
    }
    if (!gsf_output_is_closed(memory))
        gsf_output_close(memory);
    g_object_unref(memory);
    return bytes;
}

} // namespace

bool WriteXlsWorkbook(const std::string& path, const TextTable& table, const std::string& sheetName,
                      const RowsWritten& rowsWritten)
{
    const std::optional<QByteArray> stream = BuildWorkbookStream(table, sheetName, rowsWritten);
    if (!stream)
        return false;
    const std::optional<QByteArray> file = wrapInCompoundFile(*stream);
    if (!file)
        return false;
    // Every write, the flush to the disk and the close are checked before the workbook takes the
    // name: a full disk must not leave an empty workbook behind, nor replace an earlier one.
    return WriteWholeFile(path, std::string_view(file->constData(), size_t(file->size())),
                          Placing::Replace) == 0;
}
