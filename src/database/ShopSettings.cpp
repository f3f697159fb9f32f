// Reads and writes orvanto.ini. Whatever the file holds, reading ends in settings plus, when
// something was off, a reason; a password never reaches the file or the connection we hand on.
#include "ShopSettings.h"

#include "Gbk.h"
#include "WholeFile.h"

#include <QStringDecoder>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

std::string ShopSettings::option(const std::string& key) const
{
    for (const auto& [k, v] : others)
        if (k == key)
            return v;
    return {};
}

void ShopSettings::setOption(const std::string& key, const std::string& value)
{
    std::erase_if(others, [&](const auto& line) { return line.first == key; });
    if (!value.empty())
        others.emplace_back(key, value);
}

namespace ShopSettingsFile {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024; // far above any real file; more is not ours
constexpr const char* kSection = "[database]";
constexpr const char* kConnectionKey = "connection";
constexpr const char* kTillKey = "till";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

bool lowerEquals(const std::string& s, const char* lower)
{
    const size_t n = std::strlen(lower);
    if (s.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

bool validUtf8(const std::string& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    (void)text;
    return !decoder.hasError();
}

// A value fits on its line: no line break, no other control character (a tab is a blank).
bool fitsOnALine(const std::string& value)
{
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return false;
    return true;
}

// The keywords of a libpq "key=value ..." string, parsed as libpq does (quotes, backslashes).
std::vector<std::string> conninfoKeywords(const std::string& s)
{
    std::vector<std::string> keys;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= s.size())
            break;
        std::string key;
        while (i < s.size() && s[i] != '=' && !std::isspace(static_cast<unsigned char>(s[i])))
            key += s[i++];
        keys.push_back(key);
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= s.size() || s[i] != '=')
            break; // libpq refuses the rest itself
        ++i;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i < s.size() && s[i] == '\'') {
            ++i;
            while (i < s.size() && s[i] != '\'')
                i += s[i] == '\\' ? 2 : 1;
            ++i;
        } else {
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])))
                i += s[i] == '\\' ? 2 : 1;
        }
    }
    return keys;
}

std::string percentDecoded(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// postgresql://user:secret@host/db or ...?password=secret
bool uriCarriesPassword(const std::string& uri, size_t schemeEnd)
{
    const size_t authorityEnd = uri.find_first_of("/?", schemeEnd);
    const std::string authority = uri.substr(schemeEnd, authorityEnd == std::string::npos ? std::string::npos
                                                                                          : authorityEnd - schemeEnd);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
        return true;
    const size_t query = uri.find('?', schemeEnd);
    if (query == std::string::npos)
        return false;
    size_t start = query + 1;
    while (start <= uri.size()) {
        size_t end = uri.find('&', start);
        if (end == std::string::npos)
            end = uri.size();
        const std::string pair = uri.substr(start, end - start);
        if (lowerEquals(trimmed(percentDecoded(pair.substr(0, pair.find('=')))), "password"))
            return true;
        start = end + 1;
    }
    return false;
}

bool carriesPassword(const std::string& connection)
{
    const std::string s = trimmed(connection);
    for (const char* scheme : {"postgresql://", "postgres://"}) {
        const size_t n = std::strlen(scheme);
        if (s.size() >= n && lowerEquals(s.substr(0, n), scheme))
            return uriCarriesPassword(s, n);
    }
    if (s.find('=') == std::string::npos)
        return false; // a service name; its file holds whatever it holds
    for (const std::string& key : conninfoKeywords(s))
        if (lowerEquals(key, "password"))
            return true;
    return false;
}

std::string damagedText(const char* utf8Why)
{
    return gbk("设置文件 orvanto.ini 无法使用（") + gbk(utf8Why) + gbk("），商品数据仍使用本机文件夹。");
}

// The file's first limit bytes; false when it is no plain file or reading fails.
bool readAtMost(const std::string& path, size_t limit, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bytes.assign(limit, '\0');
    size_t got = 0;
    while (ok && got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return ok;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string PasswordRefusedText()
{
    return gbk("连接设置中不能含有密码。请把密码写在 ~/.pgpass 文件、环境变量 PGPASSFILE 指定的文件"
               "或 PostgreSQL 服务文件中。");
}

std::string ConnectionProblem(const std::string& connection)
{
    if (!fitsOnALine(connection) || !validUtf8(connection))
        return gbk("连接设置只能是一行文字。");
    if (carriesPassword(connection))
        return PasswordRefusedText();
    return {};
}

std::string TillProblem(const std::string& till)
{
    if (!fitsOnALine(till) || !validUtf8(till))
        return gbk("收银台名称只能是一行文字。");
    return {};
}

std::string PathIn(const std::string& runDirectory)
{
    return runDirectory + "/" + kFileName;
}

ShopSettingsRead Read(const std::string& runDirectory)
{
    ShopSettingsRead read;
    const std::string path = PathIn(runDirectory);
    if (!exists(path))
        return read;
    std::string bytes;
    if (!readAtMost(path, kMaxFileBytes + 1, bytes)) {
        read.problem = damagedText("无法读取");
        return read;
    }
    if (bytes.size() > kMaxFileBytes) {
        read.problem = damagedText("文件过大");
        return read;
    }
    if (bytes.find('\0') != std::string::npos || !validUtf8(bytes)) {
        read.problem = damagedText("不是 UTF-8 文字");
        return read;
    }
    ShopSettings s;
    bool haveConnection = false, haveTill = false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string bare = trimmed(line);
        if (bare.empty() || bare[0] == ';' || bare[0] == '#' || bare[0] == '[')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || trimmed(line.substr(0, eq)).empty() || !fitsOnALine(line)) {
            read.problem = damagedText("有无法识别的行");
            return read;
        }
        const std::string key = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        if (key == kConnectionKey || key == kTillKey) {
            bool& seen = key == kConnectionKey ? haveConnection : haveTill;
            if (seen) {
                read.problem = damagedText("同一项出现了两次");
                return read;
            }
            seen = true;
            (key == kConnectionKey ? s.connection : s.till) = value;
        } else if (lowerEquals(key, "password")) {
            read.problem = PasswordRefusedText(); // read past, and gone when the file is saved
        } else {
            s.others.emplace_back(key, value);
        }
    }
    if (read.problem.empty())
        read.problem = ConnectionProblem(s.connection);
    if (!read.problem.empty())
        s.connection.clear();
    read.settings = std::move(s);
    return read;
}

StoreResult<> Write(const std::string& runDirectory, const ShopSettings& settings)
{
    const ShopSettings s{trimmed(settings.connection), trimmed(settings.till), settings.others};
    if (std::string why = ConnectionProblem(s.connection); !why.empty())
        return StoreResult<>::failure(StoreStatus::Failed, why);
    if (std::string why = TillProblem(s.till); !why.empty())
        return StoreResult<>::failure(StoreStatus::Failed, why);
    for (const auto& [key, value] : s.others) {
        if (lowerEquals(trimmed(key), "password"))
            return StoreResult<>::failure(StoreStatus::Failed, PasswordRefusedText());
        const std::string k = trimmed(key);
        if (k.empty() || k != key || key.find('=') != std::string::npos || key[0] == ';' || key[0] == '#'
            || key[0] == '[' || key == kConnectionKey || key == kTillKey || !fitsOnALine(key)
            || !fitsOnALine(value) || !validUtf8(key) || !validUtf8(value))
            return StoreResult<>::failure(StoreStatus::Failed, gbk("设置项无法保存。"));
    }
    const std::string path = PathIn(runDirectory);
    if (s.empty() && !exists(path))
        return StoreResult<>::success();
    std::string text = std::string(kSection) + "\n";
    text += std::string(kConnectionKey) + "=" + s.connection + "\n";
    text += std::string(kTillKey) + "=" + s.till + "\n";
    for (const auto& [key, value] : s.others)
        text += key + "=" + trimmed(value) + "\n";
    if (const int error = WriteWholeFile(path, text, Placing::Replace))
        return StoreResult<>::failure(StoreStatus::Failed,
                                      gbk("无法保存设置文件 orvanto.ini：") + std::strerror(error));
    return StoreResult<>::success();
}

} // namespace ShopSettingsFile
