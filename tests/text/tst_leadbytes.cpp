// Where the text operations' character rule and GBK's part ways: at 80 and FF the text
// operations still pair the byte with the next one (search skips over it), GBK does not (the
// next byte survives conversion on its own).
#include "Conversions.h"
#include "Gbk.h"
#include "LeadBytes.h"

#include <QTest>

class TestLeadBytes : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
};

void TestLeadBytes::rules_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("leadsText");
    QTest::addColumn<bool>("leadsGbk");

    QTest::newRow("7F") << 0x7F << false << false;
    QTest::newRow("80") << 0x80 << true << false;
    QTest::newRow("81") << 0x81 << true << true;
    QTest::newRow("A1") << 0xA1 << true << true;
    QTest::newRow("FE") << 0xFE << true << true;
    QTest::newRow("FF") << 0xFF << true << false;
}

void TestLeadBytes::rules()
{
    QFETCH(int, byte);
    QFETCH(bool, leadsText);
    QFETCH(bool, leadsGbk);
    const auto c = static_cast<unsigned char>(byte);
    QCOMPARE(LeadsTextCharacter(c), leadsText);
    QCOMPARE(LeadsGbkCharacter(c), leadsGbk);

    // The byte followed by "A": search finds the A only when the byte stands alone.
    const std::string text{static_cast<char>(c), 'A'};
    QCOMPARE(FindText(text, "A", 1, false), leadsText ? -1 : 2);
    // Shown on screen, the A is kept as a letter of its own only when GBK does not pair it.
    QCOMPARE(toQString(text).endsWith(QLatin1Char('A')), !leadsGbk);
}

QTEST_GUILESS_MAIN(TestLeadBytes)
#include "tst_leadbytes.moc"
