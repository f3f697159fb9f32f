// Fuzz target: the number <-> text rules and the shared text operations on pieces of the input,
// checked against round trips and the properties their callers rely on.
#include "FuzzSupport.h"

#include "Conversions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// True when text ends with tail; an empty tail always matches.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void checkNumbers(const std::string& text)
{
    const double number = TextToNumber(text);
    const int32_t integer = TextToInteger(text);
    // Any int32 the parser produces must survive printing and parsing again, both as an integer
    // and as a number.
    FUZZ_CHECK(TextToInteger(IntegerToText(integer)) == integer);
    FUZZ_CHECK(TextToNumber(IntegerToText(integer)) == integer);

    const std::string real = RealToText(number);
    if (std::isfinite(number)) {
        // 13 significant digits read back to within their last digit.
        const double back = TextToNumber(real);
        // Rounding the largest doubles up to 13 digits may step past the double range.
        FUZZ_CHECK(std::fabs(back - number) <= std::fabs(number) * 1e-12 + 1e-300
                   || (std::isinf(back) && std::fabs(number) > 1.797e308));
        // Besides reading back, the printed form of a finite double must fit in 20 bytes.
        FUZZ_CHECK(real.size() <= 20);
    }
    const float single = static_cast<float>(number);
    const std::string shown = FloatToText(single);
    // Only normal floats are checked, so zero, subnormals, infinities and NaN skip this part;
    // six-digit output allows a relative error of 1e-5.
    if (std::isnormal(single)) {
        const double back = TextToNumber(shown);
        FUZZ_CHECK(std::fabs(back - single) <= std::fabs(single) * 1e-5);
        FUZZ_CHECK(shown.size() <= 13);
    }
    // The result is unused; the call only has to return without tripping the fuzzer.
    RealToInteger(number);
}

void checkTexts(const std::string& text, const std::string& key)
{
    const std::string folded = FoldFullWidth(text);
    // Folding may shorten the text but never lengthens it.
    FUZZ_CHECK(folded.size() <= text.size());

    const std::string trimmed = TrimSpaces(text);
    FUZZ_CHECK(text.find(trimmed) != std::string::npos);
    FUZZ_CHECK(TrimSpaces(trimmed) == trimmed);

    FUZZ_CHECK(TextLength(text) == static_cast<int>(text.size()));
    // Asking for three fewer than the length drops the last three bytes. For texts of three bytes
    // or fewer the count is zero or negative, and the result is empty.
    FUZZ_CHECK(TextLeft(text, TextLength(text) - 3).size() == (text.size() > 3 ? text.size() - 3 : 0));
    FUZZ_CHECK(BytesToText(text).find('\0') == std::string::npos);
    FUZZ_CHECK(TextToBytes(text) == text);

    if (!key.empty()) {
        // Pieces put back together with the separator give the text, less a separator at its end.
        const auto pieces = SplitText(text, key);
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i)
            joined += (i ? key : std::string()) + pieces[i];
        // For example, text "a,b," with key "," splits into "a" and "b". Joined, "a,b" is a prefix
        // of the text and is one key shorter than it.
        FUZZ_CHECK(text.compare(0, joined.size(), joined) == 0);
        FUZZ_CHECK(joined.size() == text.size() || (joined.size() + key.size() == text.size() && endsWith(text, key)));
        FUZZ_CHECK(text.empty() == pieces.empty());
    }

    for (int start : {1, 2, static_cast<int>(text.size())}) {
        for (bool ignoreCase : {false, true}) {
            const int at = FindText(text, key, start, ignoreCase);
            // Positions are 1-based, with -1 for not found; a non-empty key is never reported
            // before start, while the check lets an empty key report any position from 1.
            FUZZ_CHECK(at == -1 || (at >= 1 && (key.empty() || at >= start)));
            if (at > 0 && !ignoreCase)
                FUZZ_CHECK(text.compare(static_cast<size_t>(at - 1), key.size(), key) == 0);
        }
    }

    FUZZ_CHECK(ReplaceText(text, key, key) == text);
    // Replacing a non-empty key with the one-byte "\\" can keep the text's length or shorten it,
    // but never lengthen it.
    const std::string replaced = ReplaceText(text, key, "\\");
    if (FindText(text, key, 1, false) == -1 || key.empty())
        FUZZ_CHECK(replaced == text);
    else
        FUZZ_CHECK(replaced.size() <= text.size());
}

void checkValues(const uint8_t* data, size_t size)
{
    if (size < 8)
        return;
    double d;
    float f;
    int64_t i;
    // d, f and i reinterpret the same leading input bytes, so each value kind meets arbitrary bit
    // patterns, NaN included.
    std::memcpy(&d, data, 8);
    std::memcpy(&f, data, 4);
    std::memcpy(&i, data, 8);
    for (const FieldValue& v : {FieldValue::doubleValue(d), FieldValue::floatValue(f), FieldValue::dateTime(d),
                                FieldValue::longValue(i), FieldValue::intValue(static_cast<int32_t>(i)),
                                FieldValue::shortInt(static_cast<int16_t>(i)), FieldValue::byte(static_cast<uint8_t>(i)),
                                FieldValue::boolean(i & 1), FieldValue::byteSet(std::string(reinterpret_cast<const char*>(data), size))}) {
        const std::string text = ValueToText(v);
        // The byte set's text can grow with the input, so the bound is the input size plus 64
        // bytes.
        FUZZ_CHECK(text.size() <= size + 64);
        ValueToReal(v);
    }
    FUZZ_CHECK(TextToNumber(IntegerToText(i)) == static_cast<double>(i)); // both round to nearest
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkNumbers(input);
    // The first byte chooses where the key is cut from the rest.
    const size_t keyLength = size ? data[0] % 12 : 0;
    const std::string rest = size ? input.substr(1) : std::string();
    const std::string key = rest.substr(0, keyLength);
    // When rest is shorter than keyLength, the key takes all of it and the text is empty.
    const std::string text = rest.substr(std::min(keyLength, rest.size()));
    checkNumbers(text);
    checkTexts(text, key);
    // A second pass splits the whole input on CRLF, a separator that the random key rarely
    // produces.
    checkTexts(input, "\r\n");
    checkValues(data, size);
    return 0;
}
