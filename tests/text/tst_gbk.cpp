// The GBK crossing point: known bytes, lossless round trips, refusal of what GBK cannot hold,
// and visible marks (not lost neighbours) for broken bytes.
#include "Gbk.h"

#include <QString>
#include <QTest>

#include <malloc.h>
#include <thread>
#include <vector>

namespace {

// Wraps the std::string results of the conversions in a QByteArray so they can be compared
// directly against byte literals.
QByteArray bytes(const std::string& s)
{
    return QByteArray::fromStdString(s);
}

} // namespace

class TestGbk : public QObject {
    Q_OBJECT

private slots:
    void knownBytes();
    void roundTrip_data();
    void roundTrip();
    void unrepresentable_data();
    void unrepresentable();
    void literalDropsUnrepresentable();
    void invalidBytesAreMarked_data();
    void invalidBytesAreMarked();
    void toUtf8();
    void gb18030_data();
    void gb18030();
    void threadsReleaseTheirConverters();
};

void TestGbk::knownBytes()
{
    // Four characters give eight bytes, two per character; the same bytes must come from the
    // literal path, from the QString path and back again through toQString.
    const QByteArray expected("\xB2\xE2\xCA\xD4\xC9\xCC\xC6\xB7");
    QCOMPARE(bytes(gbk("测试商品")), expected);
    const auto fromQt = fromQString(QStringLiteral("测试商品"));
    QVERIFY(fromQt.has_value());
    QCOMPARE(bytes(*fromQt), expected);
    QCOMPARE(toQString(expected.toStdString()), QStringLiteral("测试商品"));
    // Full-width forms such as the ideographic space and the full-width digit are single
    // characters that each take one two-byte pair.
    QCOMPARE(bytes(gbk("　")), QByteArray("\xA1\xA1"));
    QCOMPARE(bytes(gbk("１")), QByteArray("\xA3\xB1"));
}

void TestGbk::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("abc 123 ~!@#");
    QTest::newRow("caption") << QStringLiteral("Orvanto进销存免费精简版 V1.1");
    QTest::newRow("full-width forms") << QStringLiteral("　１２．５ ～★☆");
    QTest::newRow("punctuation") << QStringLiteral("信息：删除记录？（是）");
    QTest::newRow("control bytes") << QStringLiteral("a\tb\r\n");
}

void TestGbk::roundTrip()
{
    QFETCH(QString, text);
    const auto encoded = fromQString(text);
    QVERIFY(encoded.has_value());
    QCOMPARE(toQString(*encoded), text);
    // The runtime conversion from QString and the gbk() literal conversion from UTF-8 must produce
    // identical bytes for every row.
    QCOMPARE(*encoded, gbk(text.toStdString()));
}

void TestGbk::unrepresentable_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("emoji") << QStringLiteral("😀");
    QTest::newRow("emoji among Chinese") << QStringLiteral("商品😀名");
    QTest::newRow("beyond the basic plane") << QString::fromUcs4(U"\U00020000");
    // A high surrogate with no low surrogate after it is not a complete character, so there is
    // nothing to encode.
    QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xD800));
    // Per the row name, the euro sign is refused like the others: every row expects an empty
    // optional, never a partial result.
    QTest::newRow("euro sign, a lone byte 80") << QStringLiteral("€5");
}

void TestGbk::unrepresentable()
{
    QFETCH(QString, text);
    QVERIFY(!fromQString(text).has_value());
}

void TestGbk::literalDropsUnrepresentable()
{
    // Unlike fromQString, the literal path drops the unencodable emoji and keeps both neighbours,
    // so the output matches the string without it.
    QCOMPARE(bytes(gbk("商😀品")), bytes(gbk("商品")));
}

void TestGbk::invalidBytesAreMarked_data()
{
    QTest::addColumn<QByteArray>("gbkBytes");
    QTest::addColumn<QString>("shown");

    const QChar mark(0xFFFD);
    // Each broken byte becomes one U+FFFD, and the bytes after it are decoded on their own rather
    // than swallowed.
    QTest::newRow("byte that never leads") << QByteArray("A\xFF" "B") << QString("A") + mark + "B";
    // 0x81 leads a pair, but a space cannot be its second byte, so only the lead is marked and the
    // space survives.
    QTest::newRow("lead before a space") << QByteArray("A\x81 B") << QString("A") + mark + " B";
    QTest::newRow("lead before DEL") << QByteArray("x\x81\x7F") << QString("x") + mark + QChar(0x7F);
    // The first pair decodes normally; the trailing lead has no second byte and becomes a single
    // mark at the end.
    QTest::newRow("lone lead at the end") << QByteArray("\xB0\xA1\xB0") << QStringLiteral("啊") + mark;
    // A well-formed pair with no mapping counts as one bad character, giving one mark rather than
    // two.
    QTest::newRow("unmapped pair is one mark") << QByteArray("\xAA\xA1x") << mark + QString("x");
    QTest::newRow("marks between Chinese") << QByteArray("\xB2\xE2\xFF\xCA\xD4") << QStringLiteral("测") + mark + QStringLiteral("试");
}

void TestGbk::invalidBytesAreMarked()
{
    QFETCH(QByteArray, gbkBytes);
    QFETCH(QString, shown);
    QCOMPARE(toQString(gbkBytes.toStdString()), shown);
}

void TestGbk::toUtf8()
{
    QCOMPARE(gbkToUtf8(gbk("测试商品")), std::string("测试商品"));
    QCOMPARE(gbkToUtf8("plain"), std::string("plain"));
}

void TestGbk::gb18030_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("gb18030");

    QTest::newRow("Chinese as in GBK") << QByteArray("测试") << QByteArray("\xB2\xE2\xCA\xD4");
    // Characters GBK cannot hold take four bytes in GB18030.
    QTest::newRow("emoji in four bytes") << QByteArray("😀") << QByteArray("\x94\x39\xFC\x36");
    QTest::newRow("ascii") << QByteArray("v1.1") << QByteArray("v1.1");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // Invalid or truncated UTF-8 yields an empty result, not a partial conversion.
    QTest::newRow("invalid utf-8") << QByteArray("a\xFF") << QByteArray();
    QTest::newRow("cut utf-8 sequence") << QByteArray("\xE6\xB5") << QByteArray();
}

void TestGbk::gb18030()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, gb18030);
    QCOMPARE(bytes(utf8ToGb18030(utf8.toStdString())), gb18030);
}

// Each thread keeps its own iconv descriptors; they must go when the thread ends, or every
// short-lived thread that showed a text leaks about 32 KB per direction.
void TestGbk::threadsReleaseTheirConverters()
{
    auto convertAll = [] {
        const std::string text = gbk("测试商品");
        (void)toQString(text);
        (void)fromQString(QStringLiteral("库存"));
        (void)utf8ToGb18030("新版本");
    };
    std::thread(convertAll).join(); // loads the character-set modules once, outside the count

    // uordblks is glibc's count of heap bytes currently allocated, so the difference measures what
    // the threads left behind.
    const size_t before = mallinfo2().uordblks;
    // Sixteen rounds of four threads: 64 threads, each with its own converters to create and
    // release.
    for (int round = 0; round < 16; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back(convertAll);
        for (auto& t : threads)
            t.join();
    }
    const size_t after = mallinfo2().uordblks;
    // 64 leaking threads would hold several megabytes; a clean run stays near zero.
    QVERIFY2(after < before + 512 * 1024,
             qPrintable(QStringLiteral("heap grew by %1 bytes").arg(qint64(after) - qint64(before))));
}

QTEST_GUILESS_MAIN(TestGbk)
#include "tst_gbk.moc"
