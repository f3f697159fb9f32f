// The folder side reads the table through the record store (which checks and repairs it first)
// and the day files as bytes; the database side is one transaction each way. A product's slot
// travels with it, so bytes no reader sees (after a shorter text's zero byte) come back too, and
// the way back encodes the current values over it as a folder modify would.
#include "ShopTransfer.h"

#include "DayText.h"
#include "FolderCodec.h"
#include "Gbk.h"
#include "PgShopStore.h"
#include "RecordStore.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>

namespace {

using Result = StoreResult<TransferReport>;

Result refused(const char* utf8Words)
{
    return Result::failure(StoreStatus::Failed, gbk(utf8Words));
}

Result failedWith(const char* utf8Words, const std::string& reasonUtf8)
{
    return Result::failure(StoreStatus::Failed, PgTexts::Failure(utf8Words, reasonUtf8));
}

bool readFile(const QString& path, std::string& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    bytes.assign(all.constData(), static_cast<size_t>(all.size()));
    return f.error() == QFileDevice::NoError;
}

bool writeFile(const QString& path, const std::string& bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), static_cast<qint64>(bytes.size())) == qint64(bytes.size())
        && f.commit();
}

QStringList dayFileNames(const QString& folder)
{
    // The days the sales records list: plain files named *.jl, hidden ones left out.
    return QDir(folder).entryList({QStringLiteral("*.jl")}, QDir::Files, QDir::Name);
}

struct FolderProduct {
    ProductRow row;
    std::string slot;
};

struct FolderDay {
    std::string day;
    std::vector<DayLine> lines;
};

constexpr size_t kBatchRows = 200;

std::string valuesList(size_t rows, size_t columns, const char* extra = "")
{
    std::string sql;
    size_t n = 1;
    for (size_t r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (size_t c = 0; c < columns; ++c)
            sql += (c ? ", $" : "$") + std::to_string(n++);
        sql += std::string(extra) + ")";
    }
    return sql;
}

} // namespace

StoreResult<TransferReport> ImportFolder(PgShopStore& store, const std::string& folder)
{
    const QString dir = QString::fromStdString(folder);
    const std::string tablePath = QDir(dir).filePath(QString::fromUtf8(kProductTableFileName)).toStdString();

    RecordStore records;
    if (!records.OpenTable(tablePath, std::string()))
        return Result::failure(StoreStatus::Failed, gbk("读取本机数据失败：") + StoreErrorText(records.LastErrorCode()));
    std::string head;
    if (!readFile(QString::fromStdString(tablePath), head) || !FolderCodec::IsProductTableHead(head))
        return refused("本机商品数据库不是本程序的商品表，无法导入！");
    head.resize(FolderCodec::kHeaderBytes);
    const int32_t nextId = LoadI32(head.data() + TableFormat::kNextIdOffset);

    std::string slotBytes;
    const int count = records.RecordCount();
    if (count < 0 || !records.ReadSlots(1, count, slotBytes))
        return Result::failure(StoreStatus::Failed, gbk("读取本机数据失败：") + StoreErrorText(records.LastErrorCode()));
    std::vector<FolderProduct> products;
    int32_t highest = 0;
    for (size_t at = 0; at + FolderCodec::kRecordLength <= slotBytes.size(); at += FolderCodec::kRecordLength) {
        const char* slot = slotBytes.data() + at;
        if (LoadI32(slot) <= 0)
            continue; // marked deleted: the next compaction drops it anyway
        products.push_back({FolderCodec::DecodeSlot(slot), std::string(slot, FolderCodec::kRecordLength)});
        highest = std::max(highest, products.back().row.bookmark);
    }

    TransferReport report;
    std::vector<FolderDay> days;
    for (const QString& name : dayFileNames(dir)) {
        std::string bytes;
        if (!readFile(QDir(dir).filePath(name), bytes))
            return failedWith("读取销售记录失败：", name.toStdString());
        FolderDay day{name.left(name.size() - 3).toStdString(), {}};
        bool exact = true;
        day.lines = DayText::LinesOf(bytes, &exact);
        if (!exact || day.lines.empty())
            report.reshapedDays.push_back(name.toStdString());
        report.lines += static_cast<int>(day.lines.size());
        if (!day.lines.empty())
            days.push_back(std::move(day));
    }
    report.products = static_cast<int>(products.size());
    report.days = static_cast<int>(days.size());

    if (StoreResult<> o = store.open(); !o.ok())
        return Result::failureOf(o);
    PgSession& s = store.session();
    std::string error;
    if (!s.beginTransaction(error))
        return failedWith("无法连接数据库服务器：", error);
    auto fail = [&](const std::string& why) {
        s.rollback();
        return failedWith("导入失败：", why);
    };
    PgResult r;
    // Nobody may write between the emptiness check and the commit.
    if (!s.exec("LOCK TABLE products, product_texts, sales_lines, shop_settings IN ACCESS EXCLUSIVE MODE", error)
        || !s.exec("SELECT EXISTS (SELECT 1 FROM products) OR EXISTS (SELECT 1 FROM sales_lines)", {}, &r, error))
        return fail(error);
    if (r.boolean(0, 0)) {
        s.rollback();
        return refused("数据库中已有数据，只能导入到空的数据库！");
    }
    for (size_t first = 0; first < products.size(); first += kBatchRows) {
        const size_t n = std::min(kBatchRows, products.size() - first);
        std::vector<PgParam> params, texts;
        for (size_t i = first; i < first + n; ++i) {
            params.push_back(PgParam::int8(products[i].row.bookmark));
            for (PgParam& p : PgTexts::StoredParams(products[i].row))
                params.push_back(std::move(p));
            texts.push_back(PgParam::int8(products[i].row.bookmark));
            for (PgParam& p : PgTexts::TextParams(products[i].row))
                texts.push_back(std::move(p));
            texts.push_back(PgParam::bytea(products[i].slot));
        }
        if (!s.exec(std::string("INSERT INTO products (id, ") + PgTexts::kStoredColumns
                        + ") OVERRIDING SYSTEM VALUE VALUES " + valuesList(n, 7),
                    params, nullptr, error)
            || !s.exec(std::string("INSERT INTO product_texts (id, ") + PgTexts::kTextColumns + ", folder_slot) VALUES "
                           + valuesList(n, 7),
                       texts, nullptr, error))
            return fail(error);
    }
    // The next product gets the id the folder would have given: ids of purged products stay unused.
    const int64_t next = std::max<int64_t>({nextId, int64_t(highest) + 1, 1});
    if (!s.exec("SELECT setval(pg_get_serial_sequence('products', 'id'), $1, false)", {PgParam::int8(next)}, nullptr, error)
        || !s.exec("INSERT INTO shop_settings VALUES ('table_stamp', $1)"
                   " ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                   {PgParam::bytea(head.substr(8, 8))}, nullptr, error))
        return fail(error);

    std::vector<std::pair<const std::string*, const DayLine*>> lines;
    for (const FolderDay& day : days)
        for (const DayLine& line : day.lines)
            lines.emplace_back(&day.day, &line);
    for (size_t first = 0; first < lines.size(); first += kBatchRows) {
        const size_t n = std::min(kBatchRows, lines.size() - first);
        std::vector<PgParam> params;
        for (size_t i = first; i < first + n; ++i) {
            const DayLine& line = *lines[i].second;
            params.push_back(PgParam::text(*lines[i].first));
            for (const std::string& t : line.texts)
                params.push_back(PgParam::bytea(t));
            params.push_back(line.bytes ? PgParam::bytea(*line.bytes) : PgParam::nullOf(17));
            for (const std::string& t : line.texts)
                params.push_back(PgParam::text(PgTexts::Utf8Of(t)));
        }
        // Imported lines have no time of sale: the day file never held one.
        if (!s.exec("INSERT INTO sales_lines (day, customer, product, unit_price, quantity, amount, line_bytes,"
                    " customer_utf8, product_utf8, unit_price_utf8, quantity_utf8, amount_utf8, sold_at) VALUES "
                        + valuesList(n, 12, ", NULL"),
                    params, nullptr, error))
            return fail(error);
    }
    if (!s.exec(std::string("NOTIFY ") + PgShopStore::kChannel + ", 'all'", error) || !s.exec("COMMIT", error))
        return fail(error);
    return Result::success(std::move(report));
}

StoreResult<TransferReport> ExportFolder(PgShopStore& store, const std::string& folder)
{
    const QDir dir(QString::fromStdString(folder));
    const QString tablePath = dir.filePath(QString::fromUtf8(kProductTableFileName));
    if (!dir.exists())
        return refused("目标文件夹不存在！");
    if (QFile::exists(tablePath) || !dayFileNames(dir.path()).isEmpty())
        return refused("目标文件夹中已有商品数据库或销售记录，请选择一个空文件夹！");

    if (StoreResult<> o = store.open(); !o.ok())
        return Result::failureOf(o);
    PgSession& s = store.session();
    std::string error;
    // One snapshot: the products, the next id and the lines belong together.
    if (!s.beginTransaction(error, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))
        return failedWith("无法连接数据库服务器：", error);
    auto fail = [&](const std::string& why) {
        s.rollback();
        return failedWith("导出失败：", why);
    };
    PgResult stamp, sequence, products, lines, r;
    if (!s.exec("SELECT value FROM shop_settings WHERE key = 'table_stamp'", {}, &stamp, error)
        || !s.exec("SELECT pg_get_serial_sequence('products', 'id')", {}, &r, error))
        return fail(error);
    const std::string sequenceName = r.bytes(0, 0);
    if (!s.exec("SELECT last_value, is_called FROM " + sequenceName, {}, &sequence, error)
        || !s.exec("SELECT p.id, p.name, p.item_number, p.price, p.unit, p.stock, p.remarks, t.folder_slot"
                   " FROM products p LEFT JOIN product_texts t ON t.id = p.id ORDER BY p.id", {},
                   &products, error)
        || !s.exec("SELECT day, customer, product, unit_price, quantity, amount, line_bytes FROM sales_lines"
                   " ORDER BY day COLLATE \"C\", id",
                   {}, &lines, error))
        return fail(error);
    s.rollback();

    const int rows = products.rows();
    const int64_t lastValue = sequence.int8(0, 0);
    int64_t next = sequence.boolean(0, 1) ? lastValue + 1 : lastValue;
    if (rows > 0)
        next = std::max(next, products.int8(rows - 1, 0) + 1);
    std::string table = FolderCodec::TableHead(stamp.rows() ? stamp.bytes(0, 0) : std::string(8, '\0'), rows,
                                               static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX)));
    for (int i = 0; i < rows; ++i) {
        std::string slot = products.isNull(i, 7) ? std::string() : products.bytes(i, 7);
        slot.resize(FolderCodec::kRecordLength, '\0');
        FolderCodec::EncodeSlot(slot.data(), ProductRowAt(products, i));
        table += slot;
    }

    std::map<std::string, std::vector<DayLine>> days;
    for (int i = 0; i < lines.rows(); ++i) {
        DayLine line;
        for (int f = 0; f < 5; ++f)
            line.texts[static_cast<size_t>(f)] = lines.bytes(i, f + 1);
        if (!lines.isNull(i, 6))
            line.bytes = lines.bytes(i, 6);
        days[lines.bytes(i, 0)].push_back(std::move(line));
    }

    TransferReport report;
    report.products = rows;
    report.lines = lines.rows();
    for (const auto& [day, dayLines] : days) {
        const std::string name = DayText::FileName(day);
        if (name.empty())
            return failedWith("导出失败：", "day " + day);
        if (!writeFile(dir.filePath(QString::fromStdString(name)), DayText::FileOf(dayLines)))
            return failedWith("导出失败：", name);
        ++report.days;
    }
    // The table last: a folder with a table is a finished export.
    if (!writeFile(tablePath, table))
        return failedWith("导出失败：", kProductTableFileName);
    return Result::success(std::move(report));
}
