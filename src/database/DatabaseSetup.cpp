// The connection test only reads: it must be safe to press against a shop's live database, and
// against a database another program owns.
#include "DatabaseSetup.h"

#include "Gbk.h"
#include "PgShopStore.h"

namespace {

// Trims spaces and tabs at both ends only: "  a b \t" gives "a b", and text made only of blanks
// gives an empty string.
std::string trimmed(const std::string& s)
{
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

ConnectionTest failedTest(std::string text)
{
    return {false, std::move(text)};
}

} // namespace

// Goes step by step, each step only after the one before it has worked: the local check, the
// connect, one query for the server version and whether orvanto_schema exists, then the schema
// version and the two counts. Every failure returns its own GBK text, and once connected the text
// starts with the connected line.
ConnectionTest TestConnection(const std::string& connection, int connectTimeoutSeconds)
{
    if (std::string why = DatabaseSetup::ConnectionProblem(connection); !why.empty())
        return failedTest(why);
    // The test connects with the trimmed text.
    PgSettings settings{trimmed(connection)};
    settings.connectTimeoutSeconds = connectTimeoutSeconds;
    PgSession session(settings);
    std::string error;
    if (!session.connect(error))
        return failedTest(PgTexts::Failure("连接失败：", error));

    PgResult server, counts;
    if (!session.exec("SELECT current_setting('server_version'), to_regclass('orvanto_schema') IS NOT NULL", {},
                      &server, error))
        return failedTest(PgTexts::Failure("连接成功，但无法读取数据库：", error));
    const std::string connected =
        gbk("连接成功（PostgreSQL ") + PgTexts::FromUtf8(server.bytes(0, 0)) + gbk("）。");
    const std::string importHint = gbk("数据库是空的，可以用“更多”菜单中的“导入本机数据”把本机的商品和销售记录复制进去。");
    // to_regclass gives null for a missing table, so column 1 is false on a database without the
    // schema; that still counts as a working connection, and nothing is created.
    if (!server.boolean(0, 1))
        return {true, connected + gbk("数据库中还没有本程序的数据表，第一次使用时程序会自动建立。") + importHint};

    PgResult version;
    if (!session.exec("SELECT coalesce(max(version), 0) FROM orvanto_schema", {}, &version, error)
        || !session.exec("SELECT (SELECT count(*) FROM products), (SELECT count(*) FROM sales_lines)", {}, &counts,
                         error))
        return failedTest(connected + PgTexts::Failure("但无法读取本程序的数据表：", error));
    // A schema version newer than this program's kSchemaVersion fails the test even though every
    // table was read.
    if (version.int4(0, 0) > PgShopStore::kSchemaVersion)
        return failedTest(connected + gbk("但数据库由更新版本的程序建立，请先升级本程序！"));
    const int64_t products = counts.int8(0, 0);
    const int64_t lines = counts.int8(0, 1);
    std::string text = connected + gbk("数据库中有 ") + std::to_string(products) + gbk(" 种商品、")
        + std::to_string(lines) + gbk(" 条销售记录。");
    // The import hint is added only when both counts are zero; 5 products and 0 sales lines give
    // no hint.
    if (products == 0 && lines == 0)
        text += importHint;
    return {true, text};
}

DatabaseSetup::DatabaseSetup(std::string runDirectory)
    : runDirectory_(std::move(runDirectory)), read_(ShopSettingsFile::Read(runDirectory_))
{
}

std::string DatabaseSetup::ConnectionProblem(const std::string& connection)
{
    if (trimmed(connection).empty())
        return gbk("请填写数据库的连接字符串或服务名。");
    return ShopSettingsFile::ConnectionProblem(connection);
}

StoreResult<> DatabaseSetup::save(Choice choice, const std::string& connection, const std::string& till) const
{
    // Read again: other settings may have been saved since the window opened.
    ShopSettings settings = ShopSettingsFile::Read(runDirectory_).settings;
    if (choice == Choice::Database) {
        // Saving the database choice rejects the same connections that testing rejects, so a
        // connection carrying a password never reaches the file.
        if (std::string why = ConnectionProblem(connection); !why.empty())
            return StoreResult<>::failure(StoreStatus::Failed, why);
        settings.connection = connection;
    } else {
        // The folder choice clears only the connection; the till name below is saved for both
        // choices.
        settings.connection.clear();
    }
    settings.till = till;
    return ShopSettingsFile::Write(runDirectory_, settings);
}

std::string DatabaseSetup::SavedText()
{
    return gbk("设置已保存，重新启动程序后生效。");
}
