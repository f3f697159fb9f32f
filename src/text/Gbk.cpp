// iconv does the work. A conversion that meets a character it cannot map either reports it
// (fromQString, utf8ToGb18030) or marks it visibly (toQString); nothing becomes "?" silently.
#include "Gbk.h"

#include "LeadBytes.h"

#include <QString>

#include <cerrno>
#include <iconv.h>
#include <map>
#include <utility>

namespace {

enum class OnBadInput { Fail, Skip, Replace };

bool isGbkTrail(unsigned char c)
{
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Closed when its thread ends: every thread that converted would otherwise leak its descriptors.
struct DescriptorCache {
    std::map<std::pair<std::string, std::string>, iconv_t> open;
    DescriptorCache() = default;
    DescriptorCache(const DescriptorCache&) = delete;
    DescriptorCache& operator=(const DescriptorCache&) = delete;
    ~DescriptorCache()
    {
        for (auto& entry : open)
            if (entry.second != reinterpret_cast<iconv_t>(-1))
                iconv_close(entry.second);
    }
};

// One descriptor per direction and thread: opening one costs more than most conversions.
iconv_t descriptor(const char* to, const char* from)
{
    thread_local DescriptorCache cache;
    auto key = std::make_pair(std::string(to), std::string(from));
    auto it = cache.open.find(key);
    if (it == cache.open.end())
        it = cache.open.emplace(key, iconv_open(to, from)).first;
    if (it->second != reinterpret_cast<iconv_t>(-1)) // a failed open must not be used, not even to reset
        iconv(it->second, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    return it->second;
}

// Replace writes `replacement` for each bad character (two bytes when a lead byte starts it).
std::optional<std::string> convert(const char* to, const char* from, std::string_view in, OnBadInput bad,
                                   std::string_view replacement = {})
{
    iconv_t cd = descriptor(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2 + replacement.size());
            continue;
        }
        if (bad == OnBadInput::Fail)
            return std::nullopt;
        size_t skip = 1;
        if (bad == OnBadInput::Replace) {
            // One mark per bad pair; a byte that cannot end a pair stays for the next round.
            if (LeadsGbkCharacter(static_cast<unsigned char>(src[0])) && srcLeft >= 2
                && isGbkTrail(static_cast<unsigned char>(src[1])))
                skip = 2;
            if (out.size() - done < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            out.replace(done, replacement.size(), replacement);
            done += replacement.size();
        }
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(done);
    return out;
}

} // namespace

std::string gbk(std::string_view utf8)
{
    return convert("GBK", "UTF-8", utf8, OnBadInput::Skip).value_or(std::string());
}

QString toQString(const std::string& gbkBytes)
{
    bool ascii = true;
    for (char c : gbkBytes)
        if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
    if (ascii)
        return QString::fromLatin1(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size()));
    static const char replacement[] = {'\xFD', '\xFF'}; // U+FFFD, little-endian
    auto utf16 = convert("UTF-16LE", "GBK", gbkBytes, OnBadInput::Replace, std::string_view(replacement, 2));
    if (!utf16)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16->data()),
                              static_cast<qsizetype>(utf16->size() / 2));
}

std::optional<std::string> fromQString(const QString& text)
{
    if (text.isEmpty())
        return std::string();
    // toUtf8 would turn a lone surrogate into "?" without a word.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return std::nullopt;
    }
    QByteArray utf8 = text.toUtf8();
    auto encoded = convert("GBK", "UTF-8", std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                           OnBadInput::Fail);
    // iconv writes "€" as the lone byte 80, which the text operations would pair with the next
    // character (LeadsTextCharacter); only a byte that LeadsGbkCharacter may start a pair here.
    if (encoded) {
        for (size_t i = 0; i < encoded->size(); ++i) {
            const auto c = static_cast<unsigned char>((*encoded)[i]);
            if (c < 0x80)
                continue;
            if (!LeadsGbkCharacter(c) || i + 1 >= encoded->size())
                return std::nullopt;
            ++i;
        }
    }
    return encoded;
}

std::string gbkToUtf8(const std::string& gbkBytes)
{
    return toQString(gbkBytes).toStdString();
}

std::string utf8ToGb18030(const std::string& utf8Bytes)
{
    if (utf8Bytes.empty())
        return {};
    return convert("GB18030", "UTF-8", utf8Bytes, OnBadInput::Fail).value_or(std::string());
}
