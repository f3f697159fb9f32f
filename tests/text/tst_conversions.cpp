// The number and text conversions, byte for byte: rounding ties, exponent forms, the six-digit
// float procedure, lenient number reading and the GBK character boundaries of the text scans.
#include "Conversions.h"
#include "Gbk.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

// Registers FieldValue with Qt's meta-type system, so valueToText_data can declare it as a column
// with QTest::addColumn<FieldValue> and valueToText can read it back with QFETCH.
Q_DECLARE_METATYPE(FieldValue)

namespace {

// Turns a UTF-8 literal into GBK bytes through gbk(), so expected values are written in the same
// byte encoding the conversions read and produce, not in Qt's Unicode.
QByteArray G(const char* utf8)
{
    return QByteArray::fromStdString(gbk(utf8));
}

// Hands QByteArray test data to the std::string interfaces; the copy goes by size, so embedded
// zero bytes and lone lead bytes reach the function under test unchanged.
std::string S(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// Copies SplitText's pieces in order into a QByteArrayList, so QCOMPARE can compare the whole list
// at once and print both lists when they differ.
QByteArrayList toList(const std::vector<std::string>& pieces)
{
    QByteArrayList list;
    for (const auto& piece : pieces)
        list << QByteArray::fromStdString(piece);
    return list;
}

// QCOMPARE on doubles is fuzzy; reading a number must give the very double.
bool sameDouble(double a, double b)
{
    // Comparing bit patterns also tells -0.0 from 0.0, which == treats as equal; the "negative
    // zero" row of textToNumber relies on this.
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// Serves as both an input and an expected result: the overflow rows of textToNumber expect exactly
// this value, with its sign.
constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

// Each X_data slot declares named columns and adds rows. QtTest then runs the slot X once per row,
// and QFETCH reads that row's columns by the names given in addColumn. A name that differs between
// the two fails the test at run time.
class TestConversions : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs the private slots as tests in this order. A slot whose name ends in _data only
    // feeds rows to the slot of the same name without the suffix, and is not run as a test itself.
    void realToText_data();
    void realToText();
    void floatToText_data();
    void floatToText();
    void integerToText_data();
    void integerToText();
    void valueToText_data();
    void valueToText();
    void foldFullWidth_data();
    void foldFullWidth();
    void textToNumber_data();
    void textToNumber();
    void textToInteger_data();
    void textToInteger();
    void realToInteger_data();
    void realToInteger();
    void realToLong_data();
    void realToLong();
    void valueToReal();
    void bytesAndText();
    void trimSpaces_data();
    void trimSpaces();
    void splitText_data();
    void splitText();
    void findText_data();
    void findText();
    void replaceText_data();
    void replaceText();
    void textLengthAndLeft_data();
    void textLengthAndLeft();
    void textLeftWhole_data();
    void textLeftWhole();
    void shortTextsStayInBounds();
};

// The rows pin down RealToText's format. It keeps 13 significant digits and drops trailing zeros
// after the point. It writes plain notation from 0.0001 up to 13 integer digits, and exponent form
// outside that range, with a signed exponent of at least three digits.
void TestConversions::realToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("integer") << 25.0 << QByteArray("25");
    QTest::newRow("half") << 12.5 << QByteArray("12.5");
    // 0.1 * 3 is not exactly 0.3 in binary, but at 13 significant digits the difference rounds
    // away and the text is "0.3".
    QTest::newRow("0.1 x 3") << 0.1 * 3 << QByteArray("0.3");
    QTest::newRow("19.9 x 3") << 19.9 * 3 << QByteArray("59.7");
    QTest::newRow("one third") << 1.0 / 3 << QByteArray("0.3333333333333");
    // The 14th digit of 2/3 is 6, so the 13th digit rounds up from 6 to 7.
    QTest::newRow("two thirds") << 2.0 / 3 << QByteArray("0.6666666666667");
    QTest::newRow("smallest plain") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("plain with leading zeros") << 0.000123 << QByteArray("0.000123");
    // 0.00001 is the first power of ten below 0.0001, and it switches to exponent form, written
    // "e-005" with the exponent padded to three digits.
    QTest::newRow("first exponential below") << 0.00001 << QByteArray("1e-005");
    QTest::newRow("largest plain") << 9999999999999.0 << QByteArray("9999999999999");
    // 1e13 needs 14 integer digits, one more than the 13 that plain notation allows, so it is
    // written in exponent form.
    QTest::newRow("first exponential above") << 10000000000000.0 << QByteArray("1e+013");
    // Cut to 13 significant digits, 1.23456789012345e14 leaves 1.234567890123 followed by 45;
    // since the next digit is 4, it rounds down.
    QTest::newRow("exponential with digits") << 1.23456789012345e14 << QByteArray("1.234567890123e+014");
    QTest::newRow("1e20") << 1e20 << QByteArray("1e+020");
    QTest::newRow("negative half") << -0.5 << QByteArray("-0.5");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("trailing zeros go") << 1200.0 << QByteArray("1200");

    // Exact ties round away from zero (printf would round these to even).
    QTest::newRow("tie up") << 1234567890122.5 << QByteArray("1234567890123");
    QTest::newRow("tie up negative") << -1234567890122.5 << QByteArray("-1234567890123");
    // The ulp near 1.2e12 is 2^-12 = 0.000244140625, so this value is the double one step below
    // the .5 tie, and it must round down.
    QTest::newRow("just below tie") << 1234567890122.499755859375 << QByteArray("1234567890122");
    // This row is the same tie as "tie up", but at 1.2345678901225e16, where the 13-digit cut
    // comes in exponent form. The ulp there is 2, so the even literal is exact.
    QTest::newRow("tie in exponent form") << 12345678901225000.0 << QByteArray("1.234567890123e+016");
    // 2^-20 is 9.5367431640625e-7; the 14th significant digit is an exact 5, and rounding away
    // turns ...062 into ...063.
    QTest::newRow("tie in 2^-20") << std::ldexp(1.0, -20) << QByteArray("9.536743164063e-007");
    // 2^-14 is exactly 6.103515625e-5, with only 10 significant digits, so nothing is rounded. The
    // value is below 0.0001, so the text still takes exponent form.
    QTest::newRow("no rounding 2^-14") << std::ldexp(1.0, -14) << QByteArray("6.103515625e-005");
    // Rounding away gives 10000000000000, which has 14 integer digits; the form is therefore
    // chosen after rounding, giving "1e+013" instead of a 14-digit plain number.
    QTest::newRow("carry into a new digit") << 9999999999999.5 << QByteArray("1e+013");
    // 1 - 2^-46 is 0.99999999999998578..., which rounds at 13 digits to 1.000000000000; once the
    // zeros are dropped, only "1" is left.
    QTest::newRow("carry below the point") << 1.0 - std::ldexp(1.0, -46) << QByteArray("1");

    QTest::newRow("largest double") << std::numeric_limits<double>::max() << QByteArray("1.797693134862e+308");
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min()
                                        << QByteArray("4.940656458412e-324");
    // An exponent that already has three digits is written as it is, not padded further.
    QTest::newRow("three-digit exponent") << 1.5e-100 << QByteArray("1.5e-100");
    // Infinities and NaN are written as lower-case words; NaN gets no sign.
    QTest::newRow("infinity") << inf << QByteArray("inf");
    QTest::newRow("minus infinity") << -inf << QByteArray("-inf");
    QTest::newRow("not a number") << std::nan("") << QByteArray("nan");
}

void TestConversions::realToText()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(RealToText(value)), text);
}

// FloatToText keeps 6 significant digits. It writes plain notation while the rounded value has at
// most six integer digits and no more than four leading zeros after the point, and exponent form
// otherwise.
void TestConversions::floatToText_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("integer") << 25.0f << QByteArray("25");
    QTest::newRow("19.9") << 19.9f << QByteArray("19.9");
    QTest::newRow("0.1") << 0.1f << QByteArray("0.1");
    // 123456.7 already fills six integer digits, so the fraction is rounded into the last digit:
    // 123457.
    QTest::newRow("six digits") << 123456.7f << QByteArray("123457");
    // The ulp of a float below 2^20 is 0.0625, so 999999.5 is exact. Rounding carries it to
    // 1000000, which has seven digits and so is written in exponent form.
    QTest::newRow("tie carries to 1e6") << 999999.5f << QByteArray("1e+006");
    QTest::newRow("seven digits") << 1234567.5f << QByteArray("1.23457e+006");
    // A float cannot hold 16777217; the literal becomes a neighbouring float, and both neighbours
    // print as 1.67772e+007.
    QTest::newRow("2^24 + 1") << 16777217.0f << QByteArray("1.67772e+007");
    QTest::newRow("negative") << -3.25f << QByteArray("-3.25");
    QTest::newRow("zero") << 0.0f << QByteArray("0");
    QTest::newRow("negative zero") << -0.0f << QByteArray("0");
    // 0.000123456 has only four zeros after the point, so it stays plain, and all six of its
    // significant digits are kept.
    QTest::newRow("small") << 0.000123456f << QByteArray("0.000123456");
    QTest::newRow("exponential below") << 1e-10f << QByteArray("1e-010");
    QTest::newRow("largest float") << 3.4e38f << QByteArray("3.4e+038");
    QTest::newRow("smallest normal float") << std::numeric_limits<float>::min() << QByteArray("1.17549e-038");

    // Where the scaled value lands decides, not the exact binary value.
    QTest::newRow("exact tie, scaled exactly") << 1.015625f << QByteArray("1.01563");
    QTest::newRow("exact tie, scaled just below") << 236.6875f << QByteArray("236.687");
    QTest::newRow("exact tie of the integer part") << 423445.5f << QByteArray("423445");
    QTest::newRow("seven-digit tie, scaled just below") << 1234565.0f << QByteArray("1.23456e+006");
    QTest::newRow("float just above the tie") << 1.234565f << QByteArray("1.23457");
    QTest::newRow("float just below the tie") << 99.99995f << QByteArray("99.9999");
    // 99999.95f lies just above the tie, so it rounds up to 100000; that still has six integer
    // digits, so it stays plain.
    QTest::newRow("float just above, carries") << 99999.95f << QByteArray("100000");
    QTest::newRow("float just above, carries below 10") << 9.999995f << QByteArray("10");
    // The nearest float to 2.675 prints as 2.67500 at six digits, and dropping the trailing zeros
    // leaves "2.675".
    QTest::newRow("float just below 2.675") << 2.675f << QByteArray("2.675");
    // A subnormal float scales below six digits and vanishes.
    QTest::newRow("subnormal") << std::numeric_limits<float>::denorm_min() << QByteArray("0");
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << QByteArray("inf");
}

// Each row checks the plain FloatToText and the float branch of ValueToText, so the two paths must
// give the same text.
void TestConversions::floatToText()
{
    QFETCH(float, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(FloatToText(value)), text);
    QCOMPARE(QByteArray::fromStdString(ValueToText(FieldValue::floatValue(value))), text);
}

// IntegerToText writes 64-bit values with no grouping. The smallest long is included because its
// magnitude has no positive qint64.
void TestConversions::integerToText_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("negative") << qint64(-5) << QByteArray("-5");
    QTest::newRow("zero") << qint64(0) << QByteArray("0");
    QTest::newRow("no grouping") << qint64(1234567) << QByteArray("1234567");
    QTest::newRow("largest long") << std::numeric_limits<qint64>::max() << QByteArray("9223372036854775807");
    QTest::newRow("smallest long") << std::numeric_limits<qint64>::min() << QByteArray("-9223372036854775808");
}

void TestConversions::integerToText()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(IntegerToText(value)), text);
}

// ValueToText writes each FieldValue kind in its own way. An absent value gives empty text, a byte
// set stops at its first zero byte, a byte prints unsigned, and booleans give GBK words.
void TestConversions::valueToText_data()
{
    QTest::addColumn<FieldValue>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("absent") << FieldValue::absent() << QByteArray();
    QTest::newRow("text") << FieldValue::text(S(G("测试商品"))) << G("测试商品");
    QTest::newRow("byte set up to zero") << FieldValue::byteSet(std::string("ab\0cd", 5)) << QByteArray("ab");
    QTest::newRow("byte unsigned") << FieldValue::byte(200) << QByteArray("200");
    QTest::newRow("short") << FieldValue::shortInt(-300) << QByteArray("-300");
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    QTest::newRow("int") << FieldValue::intValue(-2147483647 - 1) << QByteArray("-2147483648");
    QTest::newRow("long") << FieldValue::longValue(5000000000) << QByteArray("5000000000");
    QTest::newRow("double") << FieldValue::doubleValue(1.0 / 3) << QByteArray("0.3333333333333");
    QTest::newRow("float") << FieldValue::floatValue(19.9f) << QByteArray("19.9");
    QTest::newRow("true") << FieldValue::boolean(true) << G("真");
    QTest::newRow("false") << FieldValue::boolean(false) << G("假");

    // The fraction 0.92928240741 of a day is 80290 seconds, which is 22 h 18 min 10 s. Day 0 is
    // the epoch row's date.
    QTest::newRow("stamp to the second") << FieldValue::dateTime(42321.92928240741) << G("2015年11月13日22时18分10秒");
    // Trailing zero parts of the time are left off: midnight shows the date only, and a whole hour
    // shows no minutes.
    QTest::newRow("midnight") << FieldValue::dateTime(42321.0) << G("2015年11月13日");
    QTest::newRow("whole hour") << FieldValue::dateTime(42321.5) << G("2015年11月13日12时");
    QTest::newRow("hour and minute") << FieldValue::dateTime(42321.0 + 12.5 / 24) << G("2015年11月13日12时30分");
    // Inner zero parts are kept: once seconds are shown, the zero hour and zero minute before them
    // are written too.
    QTest::newRow("zero minute with seconds") << FieldValue::dateTime(42321.0 + 5.0 / 86400)
                                              << G("2015年11月13日0时0分5秒");
    // 0.0000001 of a day is about 0.009 s before midnight; rounding to the second moves the stamp
    // into the next day, which then shows as a bare date.
    QTest::newRow("rounds up into the next day") << FieldValue::dateTime(42321.9999999)
                                                 << G("2015年11月14日");
    QTest::newRow("epoch") << FieldValue::dateTime(0) << G("1899年12月30日");
    // In -1.25, the whole part -1 picks the day before the epoch. The fraction .25 is counted
    // forward from that day's midnight, giving 6 h, not backward.
    QTest::newRow("before the epoch") << FieldValue::dateTime(-1.25) << G("1899年12月29日6时");
    QTest::newRow("leap day") << FieldValue::dateTime(36585) << G("2000年2月29日");
    // The rows fix the range ends. Day -657434 is the first day and 2958465 the last, larger
    // values clamp to the last day, and NaN gives the epoch date.
    QTest::newRow("first day") << FieldValue::dateTime(-657434) << G("100年1月1日");
    QTest::newRow("last day") << FieldValue::dateTime(2958465) << G("9999年12月31日");
    QTest::newRow("beyond the last day") << FieldValue::dateTime(1e300) << G("9999年12月31日");
    QTest::newRow("not a number") << FieldValue::dateTime(std::nan("")) << G("1899年12月30日");
}

void TestConversions::valueToText()
{
    QFETCH(FieldValue, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(ValueToText(value)), text);
}

// FoldFullWidth turns the full-width forms named by the rows into ASCII and leaves other
// characters alone. It reads the bytes in character pairs, and drops a lead byte left without its
// second byte at the end.
void TestConversions::foldFullWidth_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("folded");

    QTest::newRow("ascii unchanged") << QByteArray("a1 .") << QByteArray("a1 .");
    QTest::newRow("full-width space") << QByteArray("\xA1\xA1x") << QByteArray(" x");
    QTest::newRow("wave dash") << QByteArray("\xA1\xAB") << QByteArray("~");
    QTest::newRow("stars") << QByteArray("\xA1\xEE\xA1\xEF") << QByteArray("**");
    QTest::newRow("first and last full-width form") << QByteArray("\xA3\xA1\xA3\xFE") << QByteArray("!~");
    QTest::newRow("digits and point") << G("１２．５") << QByteArray("12.5");
    QTest::newRow("other characters stay") << G("元") << G("元");
    QTest::newRow("A3 outside the forms stays") << QByteArray("\xA3\xA0") << QByteArray("\xA3\xA0");
    // Here B0 A3 is one character pair, so the A3 is a second byte, not the start of a form. The
    // B1 after it is a lone lead byte at the end and is dropped.
    QTest::newRow("second byte is not a lead") << QByteArray("\xB0\xA3\xB1") << QByteArray("\xB0\xA3");
    QTest::newRow("lone lead byte at the end") << QByteArray("12\xA3") << QByteArray("12");
}

void TestConversions::foldFullWidth()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, folded);
    QCOMPARE(QByteArray::fromStdString(FoldFullWidth(S(text))), folded);
}

// TextToNumber is lenient. It skips leading white space, including the full-width forms, reads the
// longest number at the start with e, E, d or D as the exponent letter, ignores what follows, and
// gives 0.0 when there is no number.
void TestConversions::textToNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("number");

    QTest::newRow("money text") << QByteArray("25") + G(" 元") << 25.0;
    QTest::newRow("leading spaces, trailing letters") << QByteArray("  12.5abc") << 12.5;
    QTest::newRow("full-width") << G("１２．５") << 12.5;
    QTest::newRow("full-width sign and space") << G("　－３") << -3.0;
    QTest::newRow("full-width exponent") << G("１ｅ３") << 1000.0;
    QTest::newRow("point first") << QByteArray(".5") << 0.5;
    QTest::newRow("point last") << QByteArray("5.") << 5.0;
    QTest::newRow("exponent e") << QByteArray("1e3") << 1000.0;
    QTest::newRow("exponent d") << QByteArray("1d3") << 1000.0;
    QTest::newRow("exponent D with sign") << QByteArray("25D-1") << 2.5;
    QTest::newRow("exponent E with plus") << QByteArray("-1.5E+2") << -150.0;
    QTest::newRow("all white space") << QByteArray("\t\n\v\f\r 7") << 7.0;
    QTest::newRow("plus sign") << QByteArray("+8") << 8.0;
    QTest::newRow("nearest double") << QByteArray("0.1") << 0.1;
    QTest::newRow("many digits") << QByteArray("12345678901234567890123") << 12345678901234567890123.0;
    QTest::newRow("negative zero") << QByteArray("-0") << -0.0;

    QTest::newRow("empty") << QByteArray() << 0.0;
    QTest::newRow("only spaces") << QByteArray("   ") << 0.0;
    QTest::newRow("no number") << G("元") << 0.0;
    QTest::newRow("lone minus") << QByteArray("-") << 0.0;
    QTest::newRow("lone point") << QByteArray("-.e5") << 0.0;
    QTest::newRow("two signs") << QByteArray("+-1") << 0.0;
    QTest::newRow("space after sign") << QByteArray("- 1") << 0.0;
    // Unlike strtod, it reads neither "inf" nor hex: "0x10" gives only 0, because the x ends the
    // number.
    QTest::newRow("words are not numbers") << QByteArray("inf") << 0.0;
    QTest::newRow("no hex") << QByteArray("0x10") << 0.0;

    // An exponent letter with no digits after it is ignored, and the number read before it is
    // kept, so "1e" gives 1.
    QTest::newRow("exponent without digits") << QByteArray("1e") << 1.0;
    QTest::newRow("exponent sign without digits") << QByteArray("2e+x") << 2.0;
    QTest::newRow("second point ends") << QByteArray("1.2.3") << 1.2;
    QTest::newRow("comma ends") << QByteArray("1,5") << 1.0;
    QTest::newRow("character ends") << QByteArray("12") + G("元") + QByteArray("5") << 12.0;
    QTest::newRow("lone lead byte dropped") << QByteArray("5\xA3") << 5.0;

    QTest::newRow("overflow") << QByteArray("1e400") << inf;
    QTest::newRow("negative overflow") << QByteArray("-1e400") << -inf;
    // Four hundred nines overflow through the digits alone, with no exponent, and still give +inf.
    QTest::newRow("overflow by digits") << QByteArray(400, '9') << inf;
    QTest::newRow("underflow") << QByteArray("1e-400") << 0.0;
    // The 400 leading zeros push the value to 1e-401, below the smallest subnormal, so it reads as
    // +0.0, bit for bit.
    QTest::newRow("underflow by leading zeros") << QByteArray("0.") + QByteArray(400, '0') + "1" << 0.0;
    // An exponent far beyond the range of int must still read as overflow, not wrap around into a
    // small exponent.
    QTest::newRow("huge exponent") << QByteArray("1e99999999999999999999") << inf;
}

void TestConversions::textToNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(double, number);
    const double actual = TextToNumber(S(text));
    // %.17g prints enough digits to tell any two doubles apart, so a failure shows which neighbour
    // was read.
    QVERIFY2(sameDouble(actual, number), qPrintable(QString("got %1, want %2").arg(actual, 0, 'g', 17).arg(number, 0, 'g', 17)));
}

// TextToInteger reads only a sign and digits and wraps modulo 2^32. "4294967297" is 2^32 + 1 and
// gives 1, and 2^31 wraps to INT_MIN.
void TestConversions::textToInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("point ends") << QByteArray("12.9") << 12;
    QTest::newRow("space, sign, letter") << QByteArray(" -7x") << -7;
    QTest::newRow("plus") << QByteArray("+5") << 5;
    QTest::newRow("full-width") << G("－１２３") << -123;
    QTest::newRow("exponent is not read") << QByteArray("1e3") << 1;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("only spaces") << QByteArray("  ") << 0;
    QTest::newRow("no digits") << G("元") << 0;
    QTest::newRow("2^32 + 1 wraps") << QByteArray("4294967297") << 1;
    QTest::newRow("2^31 wraps negative") << QByteArray("2147483648") << std::numeric_limits<int>::min();
    QTest::newRow("smallest int") << QByteArray("-2147483648") << std::numeric_limits<int>::min();
    // 99999999999 - 23 * 4294967296 = 1215752191; that is below 2^31, so the expected int is
    // positive.
    QTest::newRow("many digits wrap")
        << QByteArray("99999999999") << int(quint32(99999999999ULL % 4294967296ULL));
}

void TestConversions::textToInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(int, number);
    QCOMPARE(TextToInteger(S(text)), number);
}

// RealToInteger truncates toward zero and keeps the low 32 bits. For example, 3e9 gives 3000000000
// - 2^32 = -1294967296.
void TestConversions::realToInteger_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("number");

    QTest::newRow("truncates down") << 7.9 << 7;
    QTest::newRow("truncates toward zero") << -7.9 << -7;
    QTest::newRow("low 32 bits") << 3e9 << int(qint64(3000000000) - (qint64(1) << 32));
    QTest::newRow("2^32 + 5") << 4294967301.5 << 5;
    // 1e30 saturates at the largest 64-bit value, whose low 32 bits are all ones, so the int is
    // -1.
    QTest::newRow("saturated, then low bits") << 1e30 << -1;
    QTest::newRow("not a number") << std::nan("") << 0;
}

void TestConversions::realToInteger()
{
    QFETCH(double, value);
    QFETCH(int, number);
    QCOMPARE(RealToInteger(value), number);
}

// RealToLong truncates and saturates at both ends. -2^63 is exactly the smallest long, while 2^63
// is one past the largest and clamps to it.
void TestConversions::realToLong_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("number");

    QTest::newRow("truncates") << -7.9 << qint64(-7);
    QTest::newRow("2^62") << std::ldexp(1.0, 62) << (qint64(1) << 62);
    QTest::newRow("smallest long") << -std::ldexp(1.0, 63) << std::numeric_limits<qint64>::min();
    QTest::newRow("2^63 saturates") << std::ldexp(1.0, 63) << std::numeric_limits<qint64>::max();
    QTest::newRow("below the range") << -1e30 << std::numeric_limits<qint64>::min();
    QTest::newRow("infinity") << inf << std::numeric_limits<qint64>::max();
    QTest::newRow("not a number") << std::nan("") << qint64(0);
}

void TestConversions::realToLong()
{
    QFETCH(double, value);
    QFETCH(qint64, number);
    QCOMPARE(RealToLong(value), number);
}

// The float is widened exactly, so the expected value is double(19.9f), not 19.9.
void TestConversions::valueToReal()
{
    QCOMPARE(ValueToReal(FieldValue::byte(255)), 255.0);
    QCOMPARE(ValueToReal(FieldValue::shortInt(-2)), -2.0);
    QCOMPARE(ValueToReal(FieldValue::intValue(7)), 7.0);
    QVERIFY(sameDouble(ValueToReal(FieldValue::floatValue(19.9f)), double(19.9f)));
    QVERIFY(sameDouble(ValueToReal(FieldValue::doubleValue(0.1)), 0.1));
    // Beyond 2^53 a Long goes to the nearest double.
    QVERIFY(sameDouble(ValueToReal(FieldValue::longValue((qint64(1) << 53) + 1)), std::ldexp(1.0, 53)));
    // Doubles above 2^53 are 2 apart. 2^53+3 lies halfway between 2^53+2 and 2^53+4, and the tie
    // goes to the even mantissa, 2^53+4; 2^53+1 likewise goes to 2^53.
    QVERIFY(sameDouble(ValueToReal(FieldValue::longValue((qint64(1) << 53) + 3)), std::ldexp(1.0, 53) + 4));
}

// BytesToText stops at the first zero byte, so a lone zero gives empty text. TextToBytes leaves
// GBK bytes unchanged.
void TestConversions::bytesAndText()
{
    QCOMPARE(BytesToText(std::string("ab\0cd", 5)), std::string("ab"));
    QCOMPARE(BytesToText(std::string("\0", 1)), std::string());
    QCOMPARE(BytesToText("abc"), std::string("abc"));
    QCOMPARE(TextToBytes(S(G("商品"))), S(G("商品")));
}

// TrimSpaces removes ASCII spaces and the full-width space pair only at the two ends; it keeps
// tabs and line breaks and reads the bytes in character pairs.
void TestConversions::trimSpaces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("trimmed");

    QTest::newRow("spaces both ends") << QByteArray("  ab  ") << QByteArray("ab");
    QTest::newRow("full-width spaces") << G("　 a b　 ") << QByteArray("a b");
    QTest::newRow("inner full-width space stays") << G("商　品") << G("商　品");
    QTest::newRow("tabs and line breaks stay") << QByteArray("\tab\r\n") << QByteArray("\tab\r\n");
    QTest::newRow("only spaces") << G(" 　 　") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // B0 A1 is one character, so the A1 A1 bytes straddle a pair boundary and are not a space;
    // nothing is trimmed.
    QTest::newRow("A1 A1 inside a character pair") << QByteArray("\xB0\xA1\xA1") << QByteArray("\xB0\xA1\xA1");
    QTest::newRow("A1 A1 after a character") << QByteArray("\xB0\xA1\xA1\xA1") << QByteArray("\xB0\xA1");
    QTest::newRow("lone lead byte after space") << QByteArray("\xA1\xA1\xA1") << QByteArray("\xA1");
}

void TestConversions::trimSpaces()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, trimmed);
    QCOMPARE(QByteArray::fromStdString(TrimSpaces(S(text))), trimmed);
}

// In these rows, a separator at the end adds no empty piece, one at the start adds an empty first
// piece, and empty text gives no pieces. Matches are found only at character boundaries, without
// case folding.
void TestConversions::splitText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArrayList>("pieces");

    const QByteArray mark("qwerdesfd");
    QTest::newRow("empty text") << QByteArray() << mark << QByteArrayList();
    QTest::newRow("no separator") << QByteArray("abc") << mark << QByteArrayList{"abc"};
    QTest::newRow("two in a row") << "a" + mark + mark + "b" << mark << QByteArrayList{"a", "", "b"};
    QTest::newRow("at the start") << mark + "a" << mark << QByteArrayList{"", "a"};
    QTest::newRow("at the end") << "a" + mark << mark << QByteArrayList{"a"};
    QTest::newRow("only the separator") << mark << mark << QByteArrayList{""};
    QTest::newRow("text shorter than separator") << QByteArray("qwer") << mark << QByteArrayList{"qwer"};
    QTest::newRow("sales line")
        << G("张三") + mark + G("商品") + mark + "19.9" + mark + "2" + mark + "39.8" + mark + "\r\n" << mark
        << QByteArrayList{G("张三"), G("商品"), "19.9", "2", "39.8", "\r\n"};
    // 81 40 forms one character pair, so only the second '@' splits the text.
    QTest::newRow("separator in a second byte") << QByteArray("\x81@b@c") << QByteArray("@")
                                                << QByteArrayList{"\x81@b", "c"};
    QTest::newRow("two-byte separator off boundary")
        << QByteArray("\xB0\xB0\xA1\xA1") << QByteArray("\xB0\xA1") << QByteArrayList{"\xB0\xB0\xA1\xA1"};
    QTest::newRow("two-byte separator") << G("甲，乙") << G("，") << QByteArrayList{G("甲"), G("乙")};
    QTest::newRow("lone lead byte at the end") << QByteArray("a,\xB0") << QByteArray(",")
                                               << QByteArrayList{"a", "\xB0"};
    QTest::newRow("no case folding") << QByteArray("aXbxc") << QByteArray("x") << QByteArrayList{"aXb", "c"};
    QTest::newRow("empty separator") << QByteArray("a,b") << QByteArray() << QByteArrayList{"a,b"};
}

void TestConversions::splitText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, separator);
    QFETCH(QByteArrayList, pieces);
    QCOMPARE(toList(SplitText(S(text), S(separator))), pieces);
}

// FindText uses 1-based positions and gives -1 for no match. A start below 1 counts as 1, and
// ignoring case folds ASCII letters only. An empty key gives 1 while the start is still within the
// text.
void TestConversions::findText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<int>("position");

    QTest::newRow("first") << QByteArray("abcabc") << QByteArray("c") << 1 << false << 3;
    QTest::newRow("from a later start") << QByteArray("abcabc") << QByteArray("c") << 4 << false << 6;
    QTest::newRow("start on the match") << QByteArray("abcabc") << QByteArray("c") << 6 << false << 6;
    QTest::newRow("start beyond the text") << QByteArray("abcabc") << QByteArray("c") << 7 << false << -1;
    QTest::newRow("start below 1") << QByteArray("abc") << QByteArray("c") << -5 << false << 3;
    QTest::newRow("not found") << QByteArray("abc") << QByteArray("d") << 1 << false << -1;
    QTest::newRow("key longer than text") << QByteArray("ab") << QByteArray("abc") << 1 << false << -1;
    // Each character is two bytes here, so the key starts at byte 5.
    QTest::newRow("Chinese") << G("测试商品") << G("商品") << 1 << true << 5;
    QTest::newRow("empty key") << QByteArray("abc") << QByteArray() << 1 << false << 1;
    QTest::newRow("empty key, later start") << QByteArray("abc") << QByteArray() << 3 << false << 1;
    QTest::newRow("empty key, empty text") << QByteArray() << QByteArray() << 1 << false << -1;
    QTest::newRow("empty key, nothing left") << QByteArray("abc") << QByteArray() << 4 << false << -1;
    QTest::newRow("case differs") << QByteArray("Apple") << QByteArray("aPP") << 1 << false << -1;
    QTest::newRow("ignore case") << QByteArray("Apple") << QByteArray("aPP") << 1 << true << 1;
    QTest::newRow("ignore case, ASCII only") << G("Ａ") << G("ａ") << 1 << true << -1;
    QTest::newRow("key in a second byte") << QByteArray("\xB0" "AA") << QByteArray("A") << 1 << false << 3;
    QTest::newRow("key in a second byte, ignore case") << QByteArray("\xB0" "AA") << QByteArray("a") << 1 << true << 3;
    // Start 2 falls on the second byte of a character pair; the match at byte 3 is still found.
    QTest::newRow("start inside a character") << QByteArray("\xB2\xE2" "A") << QByteArray("A") << 2 << false << 3;
    QTest::newRow("two-byte key off boundary") << QByteArray("\xB0\xB0\xA1\xA1") << QByteArray("\xB0\xA1") << 1
                                               << false << -1;
}

void TestConversions::findText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, key);
    QFETCH(int, start);
    QFETCH(bool, ignoreCase);
    QFETCH(int, position);
    QCOMPARE(FindText(S(text), S(key), start, ignoreCase), position);
}

// ReplaceText works left to right without overlaps, matches case exactly, skips bytes that are
// second bytes of a pair, and leaves the text unchanged when the old text is empty.
void TestConversions::replaceText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("oldText");
    QTest::addColumn<QByteArray>("newText");
    QTest::addColumn<QByteArray>("replaced");

    QTest::newRow("doubled backslashes") << QByteArray("C:\\\\a\\\\b.xls") << QByteArray("\\\\") << QByteArray("\\")
                                         << QByteArray("C:\\a\\b.xls");
    // The three backslashes become one for the first two, plus the third one unchanged, giving
    // two.
    QTest::newRow("left to right, no overlap") << QByteArray("\\\\\\") << QByteArray("\\\\") << QByteArray("\\")
                                               << QByteArray("\\\\");
    // C9 followed by a backslash is one character; only the two backslashes after it are replaced.
    QTest::newRow("backslash as second byte") << QByteArray("C:\xC9\\\\\\x") << QByteArray("\\\\") << QByteArray("\\")
                                              << QByteArray("C:\xC9\\\\x");
    QTest::newRow("longer replacement") << QByteArray("aaa") << QByteArray("a") << QByteArray("bb")
                                        << QByteArray("bbbbbb");
    QTest::newRow("to nothing") << G("一元二元") << G("元") << QByteArray() << G("一二");
    QTest::newRow("exact case") << QByteArray("aA") << QByteArray("a") << QByteArray("x") << QByteArray("xA");
    QTest::newRow("empty old") << QByteArray("abc") << QByteArray() << QByteArray("x") << QByteArray("abc");
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << QByteArray("x") << QByteArray();
    QTest::newRow("lone lead byte at the end") << QByteArray("a\xB0") << QByteArray("a") << QByteArray("b")
                                               << QByteArray("b\xB0");
}

void TestConversions::replaceText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, oldText);
    QFETCH(QByteArray, newText);
    QFETCH(QByteArray, replaced);
    QCOMPARE(QByteArray::fromStdString(ReplaceText(S(text), S(oldText), S(newText))), replaced);
}

// TextLength counts bytes, and TextLeft takes the first count bytes even if that cuts a two-byte
// character in half; zero or a negative count gives empty text.
void TestConversions::textLengthAndLeft_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("left");

    QTest::newRow("day file name") << QByteArray("2016-05-01.jl") << 10 << QByteArray("2016-05-01");
    QTest::newRow("more than the text") << QByteArray("abc") << 5 << QByteArray("abc");
    QTest::newRow("zero") << QByteArray("abc") << 0 << QByteArray();
    QTest::newRow("negative") << QByteArray("abc") << -1 << QByteArray();
    QTest::newRow("cuts a character") << G("商品") << 3 << G("商品").left(3);
}

void TestConversions::textLengthAndLeft()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QByteArray, left);
    QCOMPARE(TextLength(S(text)), int(text.size()));
    QCOMPARE(QByteArray::fromStdString(TextLeft(S(text), count)), left);
    // Length 13 minus 3 drops the ".jl" ending and leaves the 10-byte date.
    if (text == "2016-05-01.jl")
        QCOMPARE(QByteArray::fromStdString(TextLeft(S(text), TextLength(S(text)) - 3)), left);
}

// TextLeftWhole keeps at most count bytes but never half a character. The 21-byte text, 1 + 10 *
// 2, cut at 20 keeps only 19 bytes.
void TestConversions::textLeftWhole_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("left");

    QTest::newRow("fits") << G("A长名称") << 20 << G("A长名称");
    QTest::newRow("ends between characters") << G("A长名称商品测试一二三") << 21 << G("A长名称商品测试一二三");
    QTest::newRow("would cut a character") << G("A长名称商品测试一二三") << 20 << G("A长名称商品测试一二");
    QTest::newRow("ascii") << QByteArray("123456789012345678901") << 20 << QByteArray("12345678901234567890");
    QTest::newRow("first character too wide") << G("长") << 1 << QByteArray();
    QTest::newRow("zero") << QByteArray("abc") << 0 << QByteArray();
    QTest::newRow("negative") << QByteArray("abc") << -2 << QByteArray();
}

void TestConversions::textLeftWhole()
{
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(QByteArray, left);
    QCOMPARE(QByteArray::fromStdString(TextLeftWhole(S(text), count)), left);
}

// Every short text over bytes that start, end or fake characters and numbers: the scans stay
// inside the text and their results describe it.
void TestConversions::shortTextsStayInBounds()
{
    // With 12 bytes and depth 4, every text of up to four bytes is visited: 1 + 12 + 144 + 1728 +
    // 20736 = 22621 texts, each checked with five keys.
    const char alphabet[] = {'a', 'A', ' ', ',', '0', '.', 'e', '-', '\xA1', '\xA3', '\xB1', '\xFF'};
    const std::string keys[] = {",", "a", "\xA1\xA1", "\xA3\xB1", ",a"};
    std::string text;
    // The recursive lambda is held in a std::function so that it can call itself; text is shared
    // and restored by pop_back after each branch.
    std::function<void(int)> visit = [&](int depth) {
        for (const auto& key : keys) {
            const int position = FindText(text, key, 1, true);
            QVERIFY(position == -1 || (position >= 1 && size_t(position) - 1 + key.size() <= text.size()));
            // Replacing a key with itself must give back the same text, so any dropped or doubled
            // byte shows up here.
            QCOMPARE(ReplaceText(text, key, key), text);
            size_t total = 0;
            for (const auto& piece : SplitText(text, key))
                total += piece.size();
            QVERIFY(total <= text.size());
        }
        const std::string trimmed = TrimSpaces(text);
        QVERIFY(text.find(trimmed) != std::string::npos);
        QVERIFY(FoldFullWidth(text).size() <= text.size());
        QVERIFY(!std::isnan(TextToNumber(text)));
        // The result is not checked; the call only has to finish for every text.
        TextToInteger(text);
        QVERIFY(!RealToText(TextToNumber(text)).empty());
        if (depth == 4)
            return;
        for (char c : alphabet) {
            text.push_back(c);
            visit(depth + 1);
            text.pop_back();
            // A failed QVERIFY returns only from the current lambda call, so this check is what
            // stops the remaining branches after the first failure.
            if (QTest::currentTestFailed())
                return;
        }
    };
    visit(0);
}

// Runs the tests under a QCoreApplication without any GUI. The .moc include supplies the
// meta-object code that Q_OBJECT needs for a class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
