// Products are kept as the folder table keeps them (GBK bytes as bytea, the float and the 32-bit
// stock), with UTF-8 copies for other tools and a folded hex text the search index narrows on.
// The duplicate rule runs under an advisory lock on the key inside the writing transaction, not
// as a UNIQUE constraint: the rule compares trimmed input with stored texts, which no constraint on
// the raw columns expresses, and existing data may hold repeats a constraint would refuse.
#include "PgShopStore.h"

#include "Conversions.h"
#include "DayText.h"
#include "FolderCodec.h"
#include "Gbk.h"
#include "ShopRules.h"

#include <QString>

namespace {

// Also the first key of the schema lock in migrate and of the per-key duplicate locks in add and
// modify, so these locks cannot clash with other advisory locks that use a different first key.
constexpr int32_t kLockSpace = 0x4F52564E; // "ORVN": the advisory locks of this program

// The seven columns in the order ProductRowAt reads them; every product query must select them in
// this order.
const char* const kProductColumns = "id, name, item_number, price, unit, stock, remarks";

// Schema version 1. Bookmarks are 32-bit in the folder table, so the identity stops there.
const char* const kSchemaV1[] = {
    // The list reads products whole on every reload, so it holds only what the list shows; the
    // copies for other tools and the search text live beside it.
    "CREATE TABLE products ("
    " id bigint GENERATED ALWAYS AS IDENTITY (MINVALUE 1 MAXVALUE 2147483647) PRIMARY KEY,"
    " name bytea NOT NULL, item_number bytea NOT NULL, price real NOT NULL, unit bytea NOT NULL,"
    " stock integer NOT NULL, remarks bytea NOT NULL)",
    "CREATE TABLE product_texts ("
    " id bigint PRIMARY KEY REFERENCES products ON DELETE CASCADE,"
    " name_utf8 text NOT NULL, item_number_utf8 text NOT NULL, unit_utf8 text NOT NULL, remarks_utf8 text NOT NULL,"
    " search_text text NOT NULL,"
    " folder_slot bytea)",
    "CREATE INDEX products_duplicate_key ON products ((name || item_number))",
    "CREATE TABLE sales_lines ("
    " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " day text NOT NULL,"
    " customer bytea NOT NULL, product bytea NOT NULL, unit_price bytea NOT NULL, quantity bytea NOT NULL,"
    " amount bytea NOT NULL, line_bytes bytea,"
    " customer_utf8 text NOT NULL, product_utf8 text NOT NULL, unit_price_utf8 text NOT NULL,"
    " quantity_utf8 text NOT NULL, amount_utf8 text NOT NULL,"
    " till text NOT NULL DEFAULT '', sold_at timestamptz DEFAULT now())",
    "CREATE INDEX sales_lines_day ON sales_lines (day, id)",
    "CREATE TABLE shop_settings (key text PRIMARY KEY, value bytea NOT NULL)",
};

// Tries the whole text first; only when that conversion fails does it convert one character at a
// time, so a single character GBK lacks costs one '?' and not the whole message.
std::string utf8ToGbk(const std::string& utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (std::optional<std::string> whole = fromQString(text))
        return *whole;
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character, so both halves go to the converter together; a lone
        // high surrogate at the end is passed on its own and comes out as '?'.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        out += fromQString(text.mid(i, n)).value_or("?");
        i += n;
    }
    return out;
}

// 32-bit FNV-1a over the key's bytes; the empty key gives 2166136261, which is -2128831035 as
// int32. Two keys with the same hash only make their writers wait on each other; the EXISTS check
// that follows the lock still compares the exact bytes.
int32_t keyHash(const std::string& key)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : key)
        h = (h ^ c) * 16777619u;
    return static_cast<int32_t>(h);
}


// A failure whose text is our words followed by the server's reason, both as GBK.
template <typename T>
StoreResult<T> failed(const char* words, const std::string& reason)
{
    return StoreResult<T>::failure(StoreStatus::Failed, PgTexts::Failure(words, reason));
}

template <typename T>
StoreResult<T> notFound(std::string text)
{
    return StoreResult<T>::failure(StoreStatus::NotFound, std::move(text));
}

const char* const kFailedWords = "数据库操作失败：";
const char* const kConnectWords = "无法连接数据库服务器：";

} // namespace

// The id is bigint in the database, but the identity stops at 2147483647, so narrowing it to int32
// keeps the value.
ProductRow ProductRowAt(const PgResult& r, int i)
{
    ProductRow row;
    row.bookmark = static_cast<int32_t>(r.int8(i, 0));
    row.name = r.bytes(i, 1);
    row.itemNumber = r.bytes(i, 2);
    row.price = r.float4(i, 3);
    row.unit = r.bytes(i, 4);
    row.stock = r.int4(i, 5);
    row.remarks = r.bytes(i, 6);
    return row;
}

namespace PgTexts {

std::string Failure(const char* utf8Words, const std::string& reasonUtf8)
{
    return gbk(utf8Words) + utf8ToGbk(reasonUtf8);
}

std::string FromUtf8(const std::string& utf8)
{
    return utf8ToGbk(utf8);
}

// Only ASCII A-Z is lowered, byte by byte, and GBK trail bytes in that range are lowered too.
// Because key and stored text fold alike, this is enough for narrowing. Example: "Ab" becomes
// "6162". The output holds only hex digits, so it contains no LIKE wildcard.
std::string HexFold(const std::string& gbkText)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(gbkText.size() * 2);
    for (char c : gbkText) {
        const auto b = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The text ends at the first NUL byte; a text without one is converted whole.
std::string Utf8Of(const std::string& gbkText)
{
    return gbkToUtf8(gbkText.substr(0, gbkText.find('\0')));
}

const char* const kStoredColumns = "name, item_number, price, unit, stock, remarks";
const char* const kTextColumns = "name_utf8, item_number_utf8, unit_utf8, remarks_utf8, search_text";

// Six values in the order of kStoredColumns, so an INSERT or UPDATE using that list binds them as
// $1 to $6.
std::vector<PgParam> StoredParams(const ProductRow& row)
{
    return {PgParam::bytea(row.name), PgParam::bytea(row.itemNumber), PgParam::float4(row.price),
            PgParam::bytea(row.unit), PgParam::int4(row.stock), PgParam::bytea(row.remarks)};
}

// Five values in the order of kTextColumns; callers add the id before or after them to match their
// own statements.
std::vector<PgParam> TextParams(const ProductRow& row)
{
    return {PgParam::text(Utf8Of(row.name)), PgParam::text(Utf8Of(row.itemNumber)), PgParam::text(Utf8Of(row.unit)),
            PgParam::text(Utf8Of(row.remarks)), PgParam::text(SearchText(row.name, row.itemNumber))};
}

std::string SearchText(const std::string& name, const std::string& itemNumber)
{
    // A space between the two keeps a key from matching across them: no hex text holds one.
    return HexFold(name) + " " + HexFold(itemNumber);
}

} // namespace PgTexts

PgShopStore::PgShopStore(PgSettings settings, std::string till) : session_(std::move(settings)), till_(std::move(till)) {}

PgShopStore::~PgShopStore() = default;

// Clears the schema flag so this call checks the schema again, even when an earlier call already
// did.
StoreResult<> PgShopStore::open()
{
    schemaChecked_ = false;
    return ensureOpen();
}

// Runs before every operation: connect does nothing on a live connection and reconnects a closed
// one. Migration runs once per object; a failed migration leaves the flag false so the next call
// tries again.
StoreResult<> PgShopStore::ensureOpen()
{
    std::string error;
    if (!session_.connect(error))
        return failed<bool>(kConnectWords, error);
    if (schemaChecked_)
        return StoreResult<>::success();
    StoreResult<> r = migrate();
    schemaChecked_ = r.ok();
    return r;
}

namespace {

// One step of a transaction: remembers the first failure's text.
struct Tx {
    PgSession& s;
    std::string error;
    bool run(const std::string& sql, const std::vector<PgParam>& params = {}, PgResult* r = nullptr)
    {
        return s.exec(sql, params, r, error);
    }
    // Delivered to the listeners when the transaction commits, and only then.
    bool notify(const std::string& payload)
    {
        return run("SELECT pg_notify($1, $2)", {PgParam::text(PgShopStore::kChannel), PgParam::text(payload)});
    }
};

// The body runs between begin and COMMIT. A body failure is rolled back, and notifications queued
// by the body go out only if COMMIT succeeds. A failed begin is reported with the connect words,
// since beginTransaction already retried once on a fresh connection.
template <typename T, typename Body>
StoreResult<T> inTransaction(PgSession& s, Body body, const char* beginSql = "BEGIN")
{
    std::string error;
    if (!s.beginTransaction(error, beginSql))
        return failed<T>(kConnectWords, error);
    Tx tx{s, {}};
    StoreResult<T> r = body(tx);
    if (r.ok() && !tx.run("COMMIT"))
        return failed<T>(kFailedWords, tx.error);
    if (!r.ok())
        s.rollback();
    return r;
}

} // namespace

StoreResult<> PgShopStore::migrate()
{
    // Runs as one transaction, so a failure at any step leaves the database without half a schema.
    return inTransaction<bool>(session_, [this](Tx& tx) -> StoreResult<> {
        PgResult r;
        // Two tills starting on a new database at once must not both create the tables.
        if (!tx.run("SELECT pg_advisory_xact_lock($1, 0)", {PgParam::int4(kLockSpace)})
            || !tx.run("CREATE TABLE IF NOT EXISTS orvanto_schema (version integer NOT NULL)")
            || !tx.run("SELECT coalesce(max(version), 0) FROM orvanto_schema", {}, &r))
            return failed<bool>(kFailedWords, tx.error);
        // coalesce makes an empty version table read as 0, which creates the version 1 tables.
        const int32_t version = r.int4(0, 0);
        // Refuses a database written by a newer schema rather than work on tables it does not
        // know.
        if (version > kSchemaVersion)
            return StoreResult<>::failure(StoreStatus::Failed,
                                          gbk("数据库由更新版本的程序建立，请先升级本程序！"));
        if (version < 1) {
            for (const char* sql : kSchemaV1)
                if (!tx.run(sql))
                    return failed<bool>(kFailedWords, tx.error);
        }
        // Keeps exactly one row in the version table, holding the current version.
        if (version < kSchemaVersion
            && (!tx.run("DELETE FROM orvanto_schema")
                || !tx.run("INSERT INTO orvanto_schema VALUES ($1)", {PgParam::int4(kSchemaVersion)})))
            return failed<bool>(kFailedWords, tx.error);

        // The trigram index is a help, not a need: a server without pg_trgm (or a role that may
        // not add it) searches by scanning, with the same result.
        if (!tx.run("SELECT to_regclass('products_search_trgm') IS NOT NULL", {}, &r))
            return failed<bool>(kFailedWords, tx.error);
        searchIndexed_ = r.boolean(0, 0);
        if (!searchIndexed_) {
            // An error inside a PostgreSQL transaction aborts it; the savepoint confines a refused
            // CREATE EXTENSION or CREATE INDEX to itself, so the schema work above still commits.
            if (!tx.run("SAVEPOINT trgm"))
                return failed<bool>(kFailedWords, tx.error);
            searchIndexed_ = tx.run("CREATE EXTENSION IF NOT EXISTS pg_trgm")
                && tx.run("CREATE INDEX products_search_trgm ON product_texts USING gin (search_text gin_trgm_ops)");
            if (!tx.run(searchIndexed_ ? "RELEASE SAVEPOINT trgm" : "ROLLBACK TO SAVEPOINT trgm"))
                return failed<bool>(kFailedWords, tx.error);
        }
        return StoreResult<>::success();
    });
}

StoreResult<std::vector<ProductRow>> PgShopStore::allRows()
{
    using Result = StoreResult<std::vector<ProductRow>>;
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return Result::failureOf(o);
    PgResult r;
    std::string error;
    // ORDER BY id gives the rows in the order they were added.
    if (!session_.read(std::string("SELECT ") + kProductColumns + " FROM products ORDER BY id", {}, r, error))
        return failed<std::vector<ProductRow>>(kFailedWords, error);
    std::vector<ProductRow> rows;
    rows.reserve(static_cast<size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i)
        rows.push_back(ProductRowAt(r, i));
    return Result::success(std::move(rows));
}

StoreResult<ProductRow> PgShopStore::row(int32_t bookmark)
{
    using Result = StoreResult<ProductRow>;
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return Result::failureOf(o);
    PgResult r;
    std::string error;
    if (!session_.read(std::string("SELECT ") + kProductColumns + " FROM products WHERE id = $1",
                       {PgParam::int8(bookmark)}, r, error))
        return failed<ProductRow>(kFailedWords, error);
    // An empty result is reported as NotFound and not as an error, so the caller can tell a
    // removed product from a failed query.
    if (r.rows() == 0)
        return Result::failure(StoreStatus::NotFound, ModifyProductGoneText());
    return Result::success(ProductRowAt(r, 0));
}

StoreResult<std::vector<ProductRow>> PgShopStore::search(const std::string& key)
{
    using Result = StoreResult<std::vector<ProductRow>>;
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return Result::failureOf(o);
    // The database narrows to the rows whose folded bytes hold the folded key anywhere; the rule
    // itself (character boundaries) then decides, so the rows are exactly the folder store's.
    PgResult r;
    std::string error;
    // The LIKE match is only a superset: a hex key can also match at an odd offset, across two
    // bytes. KeyOccursIn removes such rows. An empty key gives "%%", which matches every row.
    const std::string pattern = "%" + PgTexts::HexFold(key) + "%";
    if (!session_.read("SELECT p.id, p.name, p.item_number, p.price, p.unit, p.stock, p.remarks FROM products p"
                       " JOIN product_texts t ON t.id = p.id WHERE t.search_text LIKE $1 ORDER BY p.id",
              {PgParam::text(pattern)}, r, error))
        return failed<std::vector<ProductRow>>(kFailedWords, error);
    std::vector<ProductRow> rows;
    for (int i = 0; i < r.rows(); ++i) {
        ProductRow row = ProductRowAt(r, i);
        if (KeyOccursIn(row, key))
            rows.push_back(std::move(row));
    }
    return Result::success(std::move(rows));
}

StoreResult<int32_t> PgShopStore::add(const NewProduct& product)
{
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return StoreResult<int32_t>::failureOf(o);
    return inTransaction<int32_t>(session_, [&](Tx& tx) -> StoreResult<int32_t> {
        // The key built from the input, the same as the one the EXISTS query compares with name ||
        // item_number.
        const std::string key = InputDuplicateKey(product.name, product.itemNumber);
        PgResult r;
        // The lock is held until the transaction ends, so a second till adding the same key waits
        // here until the first commits and then finds its row in the EXISTS check.
        if (!tx.run("SELECT pg_advisory_xact_lock($1, $2)", {PgParam::int4(kLockSpace), PgParam::int4(keyHash(key))})
            || !tx.run("SELECT EXISTS (SELECT 1 FROM products WHERE name || item_number = $1)", {PgParam::bytea(key)}, &r))
            return failed<int32_t>(kFailedWords, tx.error);
        if (r.boolean(0, 0))
            return StoreResult<int32_t>::failure(StoreStatus::Duplicate, DuplicateProductText());
        // Bookmark 0 is only a placeholder; the real id comes back from RETURNING and replaces it.
        ProductRow row = FolderCodec::Stored(0, product);
        if (!tx.run(std::string("INSERT INTO products (") + PgTexts::kStoredColumns
                        + ") VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                    PgTexts::StoredParams(row), &r))
            return failed<int32_t>(kFailedWords, tx.error);
        row.bookmark = static_cast<int32_t>(r.int8(0, 0));
        // The id goes first, as $1, and the five text values follow as $2 to $6.
        std::vector<PgParam> texts{PgParam::int8(row.bookmark)};
        for (PgParam& p : PgTexts::TextParams(row))
            texts.push_back(std::move(p));
        if (!tx.run(std::string("INSERT INTO product_texts (id, ") + PgTexts::kTextColumns
                        + ") VALUES ($1, $2, $3, $4, $5, $6)",
                    texts)
            || !tx.notify("products " + std::to_string(row.bookmark)))
            return failed<int32_t>(kFailedWords, tx.error);
        return StoreResult<int32_t>::success(row.bookmark);
    });
}

StoreResult<> PgShopStore::modify(int32_t bookmark, const ProductChange& change)
{
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return o;
    return inTransaction<bool>(session_, [&](Tx& tx) -> StoreResult<> {
        PgResult r;
        // FOR UPDATE locks the row, so a concurrent modify, sell or remove of the same product
        // waits, and the current values read here stay current until commit.
        if (!tx.run(std::string("SELECT ") + kProductColumns + " FROM products WHERE id = $1 FOR UPDATE",
                    {PgParam::int8(bookmark)}, &r))
            return failed<bool>(kFailedWords, tx.error);
        if (r.rows() == 0)
            return notFound<bool>(ModifyProductGoneText());
        const ProductRow current = ProductRowAt(r, 0);
        // The duplicate check runs only when the name or the item number changes. A field left
        // unchanged takes its current value, and "id <> $2" keeps the row from counting as its own
        // duplicate.
        if (change.name || change.itemNumber) {
            const std::string key = InputDuplicateKey(change.name.value_or(current.name),
                                                      change.itemNumber.value_or(current.itemNumber));
            if (!tx.run("SELECT pg_advisory_xact_lock($1, $2)", {PgParam::int4(kLockSpace), PgParam::int4(keyHash(key))})
                || !tx.run("SELECT EXISTS (SELECT 1 FROM products WHERE name || item_number = $1 AND id <> $2)",
                           {PgParam::bytea(key), PgParam::int8(bookmark)}, &r))
                return failed<bool>(kFailedWords, tx.error);
            if (r.boolean(0, 0))
                return StoreResult<>::failure(StoreStatus::Duplicate, DuplicateProductText());
        }
        const ProductRow changed = FolderCodec::Changed(current, change);
        std::vector<PgParam> params = PgTexts::StoredParams(changed);
        // The id is appended after the values, as $7 for products and $6 for product_texts.
        params.push_back(PgParam::int8(bookmark));
        std::vector<PgParam> texts = PgTexts::TextParams(changed);
        texts.push_back(PgParam::int8(bookmark));
        if (!tx.run("UPDATE products SET (" + std::string(PgTexts::kStoredColumns)
                        + ") = ($1, $2, $3, $4, $5, $6) WHERE id = $7",
                    params)
            || !tx.run("UPDATE product_texts SET (" + std::string(PgTexts::kTextColumns)
                           + ") = ($1, $2, $3, $4, $5) WHERE id = $6",
                       texts)
            || !tx.notify("products " + std::to_string(bookmark)))
            return failed<bool>(kFailedWords, tx.error);
        return StoreResult<>::success(true);
    });
}

StoreResult<> PgShopStore::remove(int32_t bookmark)
{
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return o;
    return inTransaction<bool>(session_, [&](Tx& tx) -> StoreResult<> {
        PgResult r;
        // RETURNING id shows whether a row existed. Its product_texts row goes with it through ON
        // DELETE CASCADE.
        if (!tx.run("DELETE FROM products WHERE id = $1 RETURNING id", {PgParam::int8(bookmark)}, &r))
            return failed<bool>(kFailedWords, tx.error);
        if (r.rows() == 0)
            return notFound<bool>(RemoveProductGoneText());
        if (!tx.notify("products " + std::to_string(bookmark)))
            return failed<bool>(kFailedWords, tx.error);
        return StoreResult<>::success(true);
    });
}

StoreResult<int32_t> PgShopStore::sell(const Sale& sale)
{
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return StoreResult<int32_t>::failureOf(o);
    // An invalid day is refused before any transaction starts.
    if (DayText::FileName(sale.day).empty())
        return StoreResult<int32_t>::failure(StoreStatus::Failed, InvalidSaleDayText());
    return inTransaction<int32_t>(session_, [&](Tx& tx) -> StoreResult<int32_t> {
        PgResult r;
        // The row lock of the UPDATE orders simultaneous sales; the stock wraps in 32 bits, as the
        // folder table's integer field does.
        if (!tx.run("UPDATE products SET stock = ((((stock::bigint - $2::bigint) + 2147483648) % 4294967296"
                    " + 4294967296) % 4294967296 - 2147483648)::integer WHERE id = $1 RETURNING stock",
                    {PgParam::int8(sale.bookmark), PgParam::int4(sale.quantity)}, &r))
            return failed<int32_t>(kFailedWords, tx.error);
        if (r.rows() == 0)
            return notFound<int32_t>(SaleProductGoneText());
        // The stock after this sale, returned to the caller.
        const int32_t stock = r.int4(0, 0);
        // The INSERT takes twelve parameters: the day, the texts as bytea, the same texts as
        // UTF-8, then the till. This count holds only when sale.texts has five entries. line_bytes
        // is left null.
        std::vector<PgParam> params{PgParam::text(sale.day)};
        for (const std::string& t : sale.texts)
            params.push_back(PgParam::bytea(t));
        for (const std::string& t : sale.texts)
            params.push_back(PgParam::text(PgTexts::Utf8Of(t)));
        // A sale without its own till is recorded under the till this store was made with.
        params.push_back(PgParam::text(sale.till.empty() ? till_ : sale.till));
        if (!tx.run("INSERT INTO sales_lines (day, customer, product, unit_price, quantity, amount, customer_utf8,"
                    " product_utf8, unit_price_utf8, quantity_utf8, amount_utf8, till)"
                    " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
                    params)
            || !tx.notify("sale " + std::to_string(sale.bookmark)))
            return failed<int32_t>(kFailedWords, tx.error);
        return StoreResult<int32_t>::success(stock);
    });
}

StoreResult<std::vector<std::string>> PgShopStore::days()
{
    using Result = StoreResult<std::vector<std::string>>;
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return Result::failureOf(o);
    PgResult r;
    std::string error;
    // COLLATE "C" sorts by bytes, so the order does not depend on the server's locale.
    if (!session_.read("SELECT day FROM sales_lines GROUP BY day ORDER BY day COLLATE \"C\"", {}, r, error))
        return failed<std::vector<std::string>>(kFailedWords, error);
    std::vector<std::string> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(r.bytes(i, 0));
    return Result::success(std::move(out));
}

StoreResult<DayLines> PgShopStore::dayLines(const std::string& day)
{
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return StoreResult<DayLines>::failureOf(o);
    PgResult r;
    std::string error;
    if (!session_.read(
              "SELECT customer, product, unit_price, quantity, amount, line_bytes FROM sales_lines"
              " WHERE day = $1 ORDER BY id",
              {PgParam::text(day)}, r, error))
        return failed<DayLines>(kFailedWords, error);
    // Each line gets its five texts and, when stored, its raw bytes.
    std::vector<DayLine> lines(static_cast<size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        for (int f = 0; f < 5; ++f)
            lines[static_cast<size_t>(i)].texts[static_cast<size_t>(f)] = r.bytes(i, f);
        if (!r.isNull(i, 5))
            lines[static_cast<size_t>(i)].bytes = r.bytes(i, 5);
    }
    // Read as the day file of these lines would be, so both stores show a day alike.
    return StoreResult<DayLines>::success(DayText::PiecesOf(DayText::FileOf(lines)));
}

StoreResult<> PgShopStore::deleteDay(const std::string& day)
{
    if (StoreResult<> o = ensureOpen(); !o.ok())
        return o;
    // Deleting a day with no lines is still a success and still notifies the other tills.
    return inTransaction<bool>(session_, [&](Tx& tx) -> StoreResult<> {
        if (!tx.run("DELETE FROM sales_lines WHERE day = $1", {PgParam::text(day)})
            || !tx.notify("sales"))
            return failed<bool>(kFailedWords, tx.error);
        return StoreResult<>::success(true);
    });
}
