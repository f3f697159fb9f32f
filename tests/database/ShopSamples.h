// Products, sales and case tables the store tests share, so the database store's own tests and
// the tests run on both stores ask exactly the same questions.
#pragma once

#include "ShopStore.h"

#include "Gbk.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace ShopSamples {

inline NewProduct product(const std::string& name, const std::string& item, double price = 1, double stock = 10,
                          const std::string& remarks = {})
{
    return NewProduct{name, item, price, gbk("个"), stock, remarks};
}

inline Sale saleOf(int32_t bookmark, int32_t quantity, const std::string& day = "2016-05-01")
{
    Sale s;
    s.bookmark = bookmark;
    s.quantity = quantity;
    s.day = day;
    s.texts = {gbk("零售客户"), gbk("测试商品 - K001"), gbk("25 元"), std::to_string(quantity), gbk("25 元")};
    s.till = "till-1";
    return s;
}

inline QByteArray bytesOf(const std::string& s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The search cases run over these products, added in this order with remarks "r1", "r2", ...
inline std::vector<std::pair<std::string, std::string>> searchCatalogue()
{
    return {{"Apple", "K001"}, {"apple pie", "k002"}, {gbk("100%纯"), "A_1"}, {"50%", "x9"},
            {"a_b", "y9"}, {gbk("测试"), "z9"}, {"\x81\x41q", "w9"}, {gbk("ＡＢＣ"), "v9"},
            {"x\x80y", "u9"}, {"", ""}};
}

// Columns: key (QByteArray), expected (QStringList: remarks of the matching products, in order).
// row(name) starts a row of the caller's table.
template <typename Row>
void addSearchCases(Row row)
{
    row("ascii") << QByteArray("apple") << QStringList{"r1", "r2"};
    row("ascii capitals fold") << QByteArray("APPLE") << QStringList{"r1", "r2"};
    row("item number") << QByteArray("k00") << QStringList{"r1", "r2"};
    row("percent is plain") << QByteArray("%") << QStringList{"r3", "r4"};
    row("percent inside") << QByteArray("0%") << QStringList{"r3", "r4"};
    row("underscore is plain") << QByteArray("_") << QStringList{"r3", "r5"};
    row("letter, not inside a character") << QByteArray("a") << QStringList{"r1", "r2", "r3", "r5"};
    row("across a character boundary") << QByteArray("\xE2\xCA") << QStringList{};
    row("second byte folds too") << QByteArray("\x81\x61") << QStringList{"r7"};
    row("after a two-byte character") << QByteArray("q") << QStringList{"r7"};
    row("0x80 leads a unit") << QByteArray("y") << QStringList{"r5"};
    row("full-width letters match as stored") << bytesOf(gbk("ＡＢ")) << QStringList{"r8"};
    row("full-width letters do not fold") << bytesOf(gbk("ａｂ")) << QStringList{};
    row("ascii does not find full-width") << QByteArray("abc") << QStringList{};
    row("chinese") << bytesOf(gbk("测试")) << QStringList{"r6"};
    row("digit in many items") << QByteArray("9") << QStringList{"r4", "r5", "r6", "r7", "r8", "r9"};
    row("empty key, non-empty texts") << QByteArray("") << QStringList{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
    row("nowhere") << QByteArray("zzz") << QStringList{};
}

// The duplicate cases run over these products; the first is the one a modify changes.
inline std::vector<NewProduct> duplicateCatalogue()
{
    return {product(gbk("测试商品"), "K001"), product(gbk("测试商品"), "K002"), product(gbk(" 测试商品"), "K003"),
            product(gbk("测试商品"), gbk("K004　")), product(gbk("测试商品"), "K001XXXXXXXXXXXXXXXX")};
}

// Columns: modify (bool: modify the first product instead of adding), name, item (QString),
// refused (bool).
template <typename Row>
void addDuplicateCases(Row row)
{
    row("same product") << false << "测试商品" << "K001" << true;
    row("same key, split elsewhere") << false << "测试" << "商品K001" << true;
    row("blanks around, full-width too") << false << " 测试商品　" << "　K001 " << true;
    row("blank inside differs") << false << "测试 商品" << "K001" << false;
    row("new item number") << false << "测试商品" << "K005" << false;
    row("case differs") << false << "测试商品" << "k001" << false;
    row("stored with blanks is compared with them") << false << "测试商品" << "K003" << false;
    row("stored blanks are not trimmed") << false << "测试商品" << "K004" << false;
    row("longer than a field, compared as kept") << false << "测试商品" << "K001XXXXXXXXXXXXXXXXXXXX" << true;
    row("modify unchanged") << true << "测试商品" << "K001" << false;
    row("modify onto another") << true << "测试商品" << "K002" << true;
    row("modify onto another, trimmed") << true << " 测试商品" << "K002　" << true;
    row("modify to a new key") << true << "测试商品" << "K009" << false;
}

} // namespace ShopSamples
