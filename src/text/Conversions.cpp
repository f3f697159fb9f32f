// Numbers are written from their exact decimal expansion and rounded half away from zero here,
// never by printf (which rounds ties to even and follows the C locale). Text scans step by whole
// GBK characters and never read past the end of their input.
#include "Conversions.h"

#include "Gbk.h"
#include "LeadBytes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// Powers of ten as correctly rounded literals; computed ones drift above 1e22.
constexpr double kPow10[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31,
    1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39, 1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47,
};

// Used by FloatToText to turn a float's binary exponent into a first guess at its decimal
// exponent. The guess can be one off, and the m >= 10 and m < 1 branches there correct it.
constexpr double kLog10Of2 = 0.30102999566398119521;

// Length of the character at i, cut short at the end of the text.
size_t charLength(const std::string& text, size_t i)
{
    // A lead byte at the very end of the text counts as one byte. That way a scan still advances
    // and never indexes past the end.
    return LeadsTextCharacter(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Writes the sign and at least three exponent digits, padded with zeros: 5 gives "e+005" and -12
// gives "e-012".
void appendExponent(std::string& out, int exponent)
{
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    char digits[8];
    auto end = std::to_chars(digits, digits + sizeof digits, std::abs(exponent)).ptr;
    out.append(std::max<ptrdiff_t>(0, 3 - (end - digits)), '0');
    out.append(digits, end);
}

// digits[0..used) with the first digit at 10^exponent, as "%.<precision>g" lays them out,
// with a three-digit exponent.
std::string writeDigits(bool negative, const char* digits, int used, int exponent, int precision)
{
    std::string out;
    if (negative)
        out += '-';
    // The same switch that %g makes. For example, digits "123457" with exponent 6 at precision 6
    // give "1.23457e+006", while exponent 5 would give "123457".
    if (exponent < -4 || exponent >= precision) {
        out += digits[0];
        if (used > 1) {
            out += '.';
            out.append(digits + 1, static_cast<size_t>(used - 1));
        }
        appendExponent(out, exponent);
    } else if (exponent >= 0) {
        // Missing integer digits become zeros: digits "15" with exponent 2 give integerDigits 3
        // and the text "150".
        const int integerDigits = exponent + 1;
        out.append(digits, static_cast<size_t>(std::min(used, integerDigits)));
        if (used < integerDigits)
            out.append(static_cast<size_t>(integerDigits - used), '0');
        if (used > integerDigits) {
            out += '.';
            out.append(digits + integerDigits, static_cast<size_t>(used - integerDigits));
        }
    } else {
        // Exponents -1 to -4 get -exponent-1 leading zeros: digits "25" with exponent -3 give
        // "0.0025".
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits, static_cast<size_t>(used));
    }
    return out;
}

// The value with at most `precision` significant digits, as "%.<precision>g" would write it
// if ties went away from zero and the exponent always had three digits.
std::string writeReal(double value, int precision)
{
    // Both zeros return "0", so the sign of -0.0 is not written.
    if (value == 0)
        return "0";
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";

    const double magnitude = std::fabs(value);
    // Enough digits for the whole expansion: the lowest set bit 2^k needs -k places after the point.
    int binaryExponent = 0;
    // frexp gives magnitude = f * 2^binaryExponent with f in [0.5, 1). The 53-bit significand's
    // lowest bit is therefore at most 2^(binaryExponent-53), and never below 2^-1074 for
    // subnormals.
    std::frexp(magnitude, &binaryExponent);
    const int lowestBit = std::max(binaryExponent - 53, -1074);
    // 30103/100000 approximates log10(2). This bounds the number of decimal digits before the
    // point. For 0.1 it gives binaryExponent -3, decimalBound 1, lowestBit -56, and so exactDigits
    // 57.
    const int decimalBound = binaryExponent * 30103 / 100000 + 1;
    const int exactDigits = std::max(precision, decimalBound + std::max(0, -lowestBit));

    // exactDigits peaks near 768, at the bottom of the normal range. The digits, point and
    // exponent therefore fit with room to spare.
    char buffer[1100];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, exactDigits);
    std::string_view expansion(buffer, static_cast<size_t>(written.ptr - buffer));

    // from_chars does not accept a leading '+', so that sign is stepped over before the exponent
    // is read.
    const size_t ePos = expansion.find('e');
    int exponent = 0;
    std::from_chars(expansion.data() + ePos + (expansion[ePos + 1] == '+' ? 2 : 1), expansion.data() + expansion.size(),
                    exponent);

    // digits[0..precision) are kept, digits[precision] decides the rounding.
    char digits[24];
    int count = 0;
    // Copies precision + 1 digits and skips the decimal point. The extra digit is the one that
    // decides rounding.
    for (size_t i = 0; i < ePos && count <= precision; ++i)
        if (isDigit(expansion[i]))
            digits[count++] = expansion[i];
    while (count <= precision)
        digits[count++] = '0';

    // Rounding is done on the magnitude, so ties go away from zero. A carry through all nines, for
    // example 9999999999999.5 at 13 digits, leaves "1000000000000" and raises the exponent from 12
    // to 13. writeDigits then chooses "1e+013".
    if (digits[precision] >= '5') {
        int i = precision - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    // Trailing zeros are dropped as %g drops them, but at least one digit is always kept.
    int used = precision;
    while (used > 1 && digits[used - 1] == '0')
        --used;
    return writeDigits(value < 0, digits, used, exponent, precision);
}

double pow10(int exponent)
{
    // Exponents outside 0..47 are clamped to the ends of the table.
    return kPow10[std::clamp(exponent, 0, static_cast<int>(std::size(kPow10)) - 1)];
}

// r * 10^scale with r in 1 .. 10^6, written with six significant digits: r's own digits.
std::string writeScaled(bool negative, int r, int scale)
{
    char digits[8];
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, r).ptr - digits);
    int used = std::min(count, 6);
    while (used > 1 && digits[used - 1] == '0')
        --used;
    // Example: r 123457 with scale -3 gives exponent 2 and the text "123.457".
    return writeDigits(negative, digits, used, count - 1 + scale, 6);
}

// Days since 30 December 1899 with the time of day as fraction, in the program's wording.
std::string dateTimeText(double days)
{
    // The unit words are converted to GBK once, on first use, and then reused.
    static const std::string year = gbk("年"), month = gbk("月"), day = gbk("日");
    static const std::string hour = gbk("时"), minute = gbk("分"), second = gbk("秒");

    if (std::isnan(days))
        days = 0;
    // NaN was already turned into 0 above, because clamp gives no ordering for NaN.
    days = std::clamp(days, -657434.0, 2958465.0); // 1 January 100 to 31 December 9999
    // The day is the integer part even below zero; the fraction is the time of day either way.
    double wholeDays = std::trunc(days);
    // Example: -1.25 has wholeDays -1 and fraction 0.25, which is 21600 seconds. That is 29
    // December 1899 at 6 o'clock.
    auto seconds = static_cast<int>(std::lround(std::fabs(days - wholeDays) * 86400.0));
    long dayNumber = static_cast<long>(wholeDays);
    // Rounding can reach a whole day: 0.9999999 rounds to 86400 seconds, which moves dayNumber up
    // one with time 0.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++dayNumber;
    }

    using namespace std::chrono;
    // std::chrono's civil calendar turns the day count into year, month and day.
    const year_month_day date{sys_days{1899y / December / 30} + std::chrono::days{dayNumber}};
    std::string out = IntegerToText(static_cast<int>(date.year())) + year;
    out += IntegerToText(static_cast<unsigned>(date.month())) + month;
    out += IntegerToText(static_cast<unsigned>(date.day())) + day;

    // Zero parts at the end are left out. 6:30:00 is written with hours and minutes, and midnight
    // gives the date alone. A zero hour or minute before a nonzero later part is still written, as
    // in 0时0分5秒.
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (s != 0)
        out += IntegerToText(h) + hour + IntegerToText(m) + minute + IntegerToText(s) + second;
    else if (m != 0)
        out += IntegerToText(h) + hour + IntegerToText(m) + minute;
    else if (h != 0)
        out += IntegerToText(h) + hour;
    return out;
}

} // namespace

std::string IntegerToText(int64_t value)
{
    char buffer[24];
    // 24 bytes hold any int64_t; the longest is INT64_MIN with 20 characters.
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string RealToText(double value)
{
    return writeReal(value, 13);
}

std::string FloatToText(float value)
{
    if (!std::isfinite(value))
        return writeReal(value, 6);

    // Rounded to six significant digits, as many as a float keeps for any decimal, then written.
    const double a = std::fabs(static_cast<double>(value));
    // e is the float's biased exponent field minus 127. Example: 1234.5f has e 10, so n is 3 and m
    // is 1.2345. s is then 123450, and writeScaled turns that into "1234.5".
    const int e = static_cast<int>((std::bit_cast<uint32_t>(value) >> 23) & 0xFF) - 127;
    int n = RealToInteger(e * kLog10Of2);
    const double m = n > 0 ? a / pow10(n) : a * pow10(-n);
    double s;
    // Scales m so that s has six digits before its point. m in [1, 10) times 1e5 lies in
    // 100000..999999.x.
    if (m >= 10) {
        ++n;
        s = m * 10000;
    } else if (m >= 1) {
        s = m * 100000;
    } else {
        --n;
        s = m * 1000000;
    }
    // s is never negative, so rounding half up on it rounds half away from zero on the value.
    double r = std::floor(s);
    if (s - r >= 0.5)
        r += 1;
    // Scaling r by an exact power of ten rounds once, far below its sixth digit, so writing
    // the scaled value out again would give back r's digits: skip the exact expansion.
    if (r >= 1 && r <= 1000000 && n - 5 >= -22 && n - 5 <= 22)
        return writeScaled(std::signbit(value), static_cast<int>(r), n - 5);
    // Otherwise the rounded value is rebuilt as a double and written from its exact expansion.
    double rounded = n - 5 >= 0 ? r * pow10(n - 5) : r / pow10(5 - n);
    if (std::signbit(value))
        rounded = -rounded;
    return writeReal(rounded, 6);
}

std::string ValueToText(const FieldValue& value)
{
    switch (value.kind) {
    case ValueKind::Absent:
        // Absent values give empty text.
        return {};
    case ValueKind::Text:
        return value.bytes;
    case ValueKind::ByteSet:
        // A ByteSet is cut at its first NUL byte.
        return BytesToText(value.bytes);
    case ValueKind::Byte:
        // The byte is written as its unsigned value: a stored 0xFF gives "255".
        return IntegerToText(static_cast<uint8_t>(value.integer));
    case ValueKind::Short:
        return IntegerToText(static_cast<int16_t>(value.integer));
    case ValueKind::Int:
        return IntegerToText(static_cast<int32_t>(value.integer));
    case ValueKind::Long:
        return IntegerToText(value.integer);
    case ValueKind::RoutineRef:
        return IntegerToText(static_cast<uint32_t>(value.integer));
    case ValueKind::Float:
        return FloatToText(static_cast<float>(value.real));
    case ValueKind::Double:
        return RealToText(value.real);
    case ValueKind::Bool: {
        static const std::string yes = gbk("真"), no = gbk("假");
        // Any nonzero integer counts as true.
        return value.integer != 0 ? yes : no;
    }
    case ValueKind::DateTime:
        return dateTimeText(value.real);
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

std::string FoldFullWidth(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Lead bytes follow LeadsTextCharacter, so 80 also takes the next byte along here.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (!LeadsTextCharacter(lead)) {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size())
            break; // a lead byte without its second byte
        const auto trail = static_cast<unsigned char>(text[++i]);
        // A1 A1 (full-width space) becomes ' '. Any A3 A1..A3 FE loses 0x80 from its second byte,
        // so A3 B1 becomes '1' and A3 C1 becomes 'A'.
        if (lead == 0xA1 && trail == 0xA1)
            out += ' ';
        else if (lead == 0xA1 && trail == 0xAB)
            out += '~';
        else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF))
            out += '*';
        else if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
            out += static_cast<char>(trail - 0x80);
        else
            out.append({static_cast<char>(lead), static_cast<char>(trail)});
    }
    return out;
}

double TextToNumber(const std::string& text)
{
    // Folding first lets full-width digits, signs and points be read like ASCII ones.
    const std::string folded = FoldFullWidth(text);
    const size_t end = folded.size();
    size_t i = 0;
    while (i < end && isSpace(folded[i]))
        ++i;
    bool negative = false;
    if (i < end && (folded[i] == '+' || folded[i] == '-'))
        negative = folded[i++] == '-';

    // Copied into an ASCII form that from_chars reads: no sign, exponent letter e.
    std::string number;
    size_t digits = 0;
    while (i < end && isDigit(folded[i])) {
        number += folded[i++];
        ++digits;
    }
    if (i < end && folded[i] == '.') {
        number += folded[i++];
        while (i < end && isDigit(folded[i])) {
            number += folded[i++];
            ++digits;
        }
    }
    // Digits on either side of the point count, so ".5" and "5." are read. A text such as "-", "."
    // or "abc" gives 0.
    if (digits == 0)
        return 0;

    // d and D are taken as exponent letters and rewritten as e. A letter with no digits after it,
    // as in "12e" or "12e+", is left out, and the number ends before it.
    if (i < end && (folded[i] == 'e' || folded[i] == 'E' || folded[i] == 'd' || folded[i] == 'D')) {
        size_t j = i + 1;
        if (j < end && (folded[j] == '+' || folded[j] == '-'))
            ++j;
        if (j < end && isDigit(folded[j])) {
            number += 'e';
            number.append(folded, i + 1, j - i - 1);
            while (j < end && isDigit(folded[j]))
                number += folded[j++];
        }
    }

    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // The decimal exponent of the first nonzero digit decides the outcome. "123.4e400" has scale 2
    // + 400, which is positive, so it gives infinity. "0.001e-400" has scale -3 - 400, so it gives
    // 0.
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone: tell an overflow from an underflow by the magnitude.
        const size_t ePos = number.find('e');
        const std::string_view mantissa(number.data(), std::min(ePos, number.size()));
        const size_t point = std::min(mantissa.find('.'), mantissa.size());
        const size_t first = std::min(mantissa.find_first_of("123456789"), point);
        long long scale = first < point ? static_cast<long long>(point - first - 1)
                                        : -static_cast<long long>(first - point);
        if (ePos != std::string::npos) {
            long long exponent = 0;
            const char* p = number.data() + ePos + 1;
            const bool down = *p == '-';
            if (*p == '+' || *p == '-')
                ++p;
            for (; p < number.data() + number.size(); ++p)
                exponent = std::min(exponent * 10 + (*p - '0'), 1'000'000'000LL);
            scale += down ? -exponent : exponent;
        }
        value = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

int32_t TextToInteger(const std::string& text)
{
    const std::string folded = FoldFullWidth(text);
    size_t i = 0;
    while (i < folded.size() && isSpace(folded[i]))
        ++i;
    bool negative = false;
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-'))
        negative = folded[i++] == '-';
    // Unsigned arithmetic wraps modulo 2^32: "4294967297" gives 1, and "2147483648" gives
    // INT32_MIN.
    uint32_t value = 0;
    for (; i < folded.size() && isDigit(folded[i]); ++i)
        value = value * 10 + static_cast<uint32_t>(folded[i] - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

int32_t RealToInteger(double value)
{
    // Keeps the low 32 bits of the saturated value: 4294967296.0 gives 0, and 3e9 gives
    // -1294967296.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RealToLong(value))));
}

int64_t RealToLong(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; everything below it truncates into range.
    constexpr double limit = 9223372036854775808.0;
    // -2^63 itself is exact and passes the lower test, so it reaches the cast unchanged.
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value < -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

double ValueToReal(const FieldValue& value)
{
    switch (value.kind) {
    case ValueKind::Byte:
    case ValueKind::Short:
    case ValueKind::Int:
    case ValueKind::Long:
    case ValueKind::Bool:
    case ValueKind::RoutineRef:
        return static_cast<double>(value.integer);
    case ValueKind::Float:
    case ValueKind::Double:
    case ValueKind::DateTime:
        return value.real;
    // Absent, Text and ByteSet read as 0; text is not parsed here.
    default:
        return 0;
    }
}

std::string BytesToText(const std::string& bytes)
{
    // Without a NUL, npos keeps the whole string.
    return bytes.substr(0, bytes.find('\0'));
}

std::string TextToBytes(const std::string& text)
{
    return text;
}

std::string TrimSpaces(const std::string& text)
{
    // A blank is an ASCII space or the full-width space A1 A1, and it counts only when found as a
    // whole character.
    auto isBlankAt = [&text](size_t i, size_t length) {
        return (length == 1 && text[i] == ' ')
            || (length == 2 && text[i] == '\xA1' && text[i + 1] == '\xA1');
    };
    size_t begin = 0;
    while (begin < text.size() && isBlankAt(begin, charLength(text, begin)))
        begin += charLength(text, begin);
    // The end is found walking forward: a trailing A1 A1 may be the tail of another character.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        const size_t length = charLength(text, i);
        if (!isBlankAt(i, length))
            end = i + length;
        i += length;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string> SplitText(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    // An empty text gives no pieces; an empty separator gives the whole text as one piece.
    if (text.empty())
        return pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t pieceStart = 0;
    size_t i = 0;
    // Matches are tried only at character starts. "a,,b" split on "," gives "a", "" and "b", and a
    // trailing separator adds no empty last piece.
    while (i < text.size() && text.size() - i >= separator.size()) {
        if (text.compare(i, separator.size(), separator) == 0) {
            pieces.push_back(text.substr(pieceStart, i - pieceStart));
            i += separator.size();
            pieceStart = i;
        } else {
            i += charLength(text, i);
        }
    }
    if (pieceStart < text.size())
        pieces.push_back(text.substr(pieceStart));
    return pieces;
}

int FindText(const std::string& text, const std::string& key, int start, bool ignoreCase)
{
    // start counts from 1, and 0 or below means the beginning. A start at or past the end gives
    // -1, even for an empty key.
    const size_t from = start > 1 ? static_cast<size_t>(start) - 1 : 0;
    if (from >= text.size())
        return -1;
    if (key.empty())
        return 1;
    auto fold = [ignoreCase](char c) {
        return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // Character boundaries are those of the whole text, even when start falls inside a character.
    size_t i = 0;
    // A start inside a two-byte character moves forward to the next character.
    while (i < from)
        i += charLength(text, i);
    for (; i < text.size() && text.size() - i >= key.size(); i += charLength(text, i)) {
        if (std::equal(key.begin(), key.end(), text.begin() + static_cast<ptrdiff_t>(i),
                       [&fold](char a, char b) { return fold(a) == fold(b); }))
            return static_cast<int>(std::min<size_t>(i + 1, std::numeric_limits<int>::max()));
    }
    return -1;
}

std::string ReplaceText(const std::string& text, const std::string& oldText, const std::string& newText)
{
    if (text.empty() || oldText.empty())
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Matches are replaced from left to right and never overlap. Inserted text is not searched
        // again, and matches begin only at character starts.
        if (text.size() - i >= oldText.size() && text.compare(i, oldText.size(), oldText) == 0) {
            out += newText;
            i += oldText.size();
        } else {
            const size_t length = charLength(text, i);
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

int TextLength(const std::string& text)
{
    // Counts bytes, not characters, and is capped at INT_MAX.
    return static_cast<int>(std::min<size_t>(text.size(), std::numeric_limits<int>::max()));
}

std::string TextLeft(const std::string& text, int count)
{
    if (count <= 0)
        return {};
    // Counts bytes, so the result may end between the two bytes of a character.
    return text.substr(0, static_cast<size_t>(count));
}

std::string TextLeftWhole(const std::string& text, int count)
{
    size_t end = 0;
    // Example: "a" followed by B0 A1 with count 2 gives "a", because taking the character would
    // make 3 bytes.
    while (end < text.size() && count > 0 && end + charLength(text, end) <= static_cast<size_t>(count))
        end += charLength(text, end);
    return text.substr(0, end);
}
