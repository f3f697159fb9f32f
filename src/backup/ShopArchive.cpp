// Packing and checking shop archives with libarchive. Names are kept as raw UTF-8 bytes in plain
// ustar headers, so neither the locale of the packing copy nor that of the reader changes them.
#include "ShopArchive.h"

#include "Gbk.h"

#include <archive.h>
#include <archive_entry.h>

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <set>

namespace {

using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;
using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// libarchive's write callback: each block of output is appended to the std::string given as client
// data, and returning the whole length tells libarchive nothing was dropped.
la_ssize_t appendToString(archive*, void* target, const void* buffer, size_t length)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

// The caller must keep from + count within text; IsDayFileName calls it only after the size is
// known to be 13, so every index stays inside.
bool allDigits(const std::string& text, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

std::string refused(const char* why)
{
    return gbk(why);
}

// The archive's name for a refusal message; an entry with no name or non-UTF-8 bytes still shows.
std::string shownName(const char* name)
{
    const std::string raw = name ? name : "";
    return raw.empty() ? gbk("（无名）") : gbk(raw);
}

// Added to kMaxArchiveContent only as the limit on the inflated tar; the entries' own sizes are
// later checked against kMaxArchiveContent alone.
constexpr int64_t kTarOverhead = 64 * 1024 * 1024; // headers and padding around the files

bool readWholeFile(const std::string& path, std::string& bytes)
{
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO or device; the S_ISREG
    // test below then refuses anything but a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[64 * 1024];
    // Reads until read() returns 0 at end of file; EINTR retries, and any other error ends the
    // loop with false.
    for (ssize_t n; read && (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        read = n > 0;
        if (read)
            bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return read;
}

enum class Gunzip { Whole, Damaged, TooLarge };

// One whole gzip member and nothing after it but zeros, its CRC and length checked (libarchive reads only
// as far as the tar's end and never looks at them).
Gunzip gunzip(const std::string& in, int64_t limit, std::string& out)
{
    z_stream z{};
    // 16 + MAX_WBITS makes zlib accept only gzip framing, so raw deflate or zlib-wrapped data
    // counts as damaged, and inflate checks the trailer's CRC-32 and length before it reports
    // Z_STREAM_END.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return Gunzip::Damaged;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size()); // a backup larger than 4 GiB compressed is far beyond the limit anyway
    if (in.size() > std::numeric_limits<uInt>::max()) {
        inflateEnd(&z);
        return Gunzip::TooLarge;
    }
    int r = Z_OK;
    char buffer[256 * 1024];
    // Each pass inflates into the buffer and appends what came out; Z_OK means more is to come,
    // Z_STREAM_END stops at the gzip trailer, and any error leaves the loop with the result
    // Damaged.
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
        // Checked after each chunk, so out can pass the limit by at most one buffer (256 KiB)
        // before the refusal; a small file that would expand to gigabytes stops here.
        if (int64_t(out.size()) > limit) {
            inflateEnd(&z);
            return Gunzip::TooLarge;
        }
        if (r == Z_BUF_ERROR && z.avail_in == 0)
            break; // input ended before the stream did
    }
    // Zeros after the stream are the padding of writers that fill the last block.
    bool whole = r == Z_STREAM_END;
    // After Z_STREAM_END, next_in points just past the first member; any non-zero byte there, such
    // as a second gzip member, makes the file Damaged.
    for (const char* rest = reinterpret_cast<const char*>(z.next_in); whole && z.avail_in > 0; --z.avail_in, ++rest)
        whole = *rest == 0;
    inflateEnd(&z);
    return whole ? Gunzip::Whole : Gunzip::Damaged;
}

} // namespace

// Examples: "2024-02-29.jl" passes; "2023-02-29.jl" and "1900-02-29.jl" fail the leap test;
// "2024-04-31.jl" fails on kDays; "2024-4-01.jl" fails on size.
bool IsDayFileName(const std::string& name)
{
    // 2016-05-01.jl
    if (name.size() != 13 || !name.ends_with(".jl") || name[4] != '-' || name[7] != '-')
        return false;
    if (!allDigits(name, 0, 4) || !allDigits(name, 5, 2) || !allDigits(name, 8, 2))
        return false;
    // std::stoi cannot throw here, as every character it reads was checked to be a digit.
    const int year = std::stoi(name.substr(0, 4));
    const int month = std::stoi(name.substr(5, 2));
    const int day = std::stoi(name.substr(8, 2));
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

bool IsShopFileName(const std::string& name)
{
    // An exact comparison, so a name with a folder, "./" or ".." never matches; this is what keeps
    // unpacked names inside the shop's folder.
    return name == kShopTableFileName || IsDayFileName(name);
}

// Entries go in the order of files, each a regular file with mode 0644 and the same mtime; problem
// is cleared only on success, so callers may test problem alone.
std::string PackShopArchive(const std::vector<ShopFile>& files, int64_t modified, std::string& problem)
{
    std::string bytes;
    ArchiveWriter writer(archive_write_new(), archive_write_free);
    // Takes libarchive's own error text, or nothing when it has none, and returns an empty
    // archive.
    const auto failed = [&] {
        problem = refused("备份文件无法生成：") + gbk(archive_error_string(writer.get()) ? archive_error_string(writer.get()) : "");
        return std::string();
    };
    if (!writer || archive_write_set_format_ustar(writer.get()) != ARCHIVE_OK
        || archive_write_add_filter_gzip(writer.get()) != ARCHIVE_OK
        || archive_write_set_bytes_in_last_block(writer.get(), 1) != ARCHIVE_OK // the gzip stream alone
        || archive_write_open(writer.get(), &bytes, nullptr, appendToString, nullptr) != ARCHIVE_OK)
        return failed();
    for (const ShopFile& file : files) {
        Entry entry(archive_entry_new(), archive_entry_free);
        archive_entry_copy_pathname(entry.get(), file.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), la_int64_t(file.bytes.size()));
        archive_entry_set_mtime(entry.get(), time_t(modified), 0);
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            return failed();
        // An empty file gets only its header; its size of zero tells readers there is no data.
        if (!file.bytes.empty()
            && archive_write_data(writer.get(), file.bytes.data(), file.bytes.size()) != la_ssize_t(file.bytes.size()))
            return failed();
    }
    // Closing writes the tar's end blocks and the gzip trailer through appendToString; before it,
    // bytes is incomplete.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return failed();
    problem.clear();
    return bytes;
}

ShopArchiveContents UnpackShopArchive(const std::string& path)
{
    ShopArchiveContents contents;
    const auto refuse = [&](std::string why) {
        contents.files.clear();
        contents.problem = std::move(why);
        return contents;
    };
    const std::string damaged = refused("备份文件已损坏，或者不是本程序的备份文件，无法恢复！");
    const std::string tooLarge = refused("备份文件中的数据过大，不予恢复！");

    std::string compressed;
    if (!readWholeFile(path, compressed))
        return refuse(refused("无法打开备份文件：") + gbk(path));
    std::string tar;
    // The whole file is inflated first, so its CRC and the bytes after it are checked before
    // libarchive sees any entry.
    switch (gunzip(compressed, kMaxArchiveContent + kTarOverhead, tar)) {
    case Gunzip::Whole: break;
    case Gunzip::Damaged: return refuse(damaged);
    case Gunzip::TooLarge: return refuse(tooLarge);
    }
    // Assigning a fresh string frees the compressed copy, so only the tar stays in memory while
    // entries are read.
    compressed = std::string();

    ArchiveReader reader(archive_read_new(), archive_read_free);
    if (!reader || archive_read_support_format_tar(reader.get()) != ARCHIVE_OK
        || archive_read_open_memory(reader.get(), tar.data(), tar.size()) != ARCHIVE_OK)
        return refuse(damaged);
    std::set<std::string> seen;
    int64_t total = 0;
    archive_entry* entry = nullptr;
    int r;
    while ((r = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const char* raw = archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        // Hard links, symlinks, other types, entries of unknown size, names IsShopFileName rejects
        // and a name seen twice each refuse the whole archive.
        const bool plainFile = archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry)
            && !archive_entry_symlink(entry) && archive_entry_size_is_set(entry);
        if (!plainFile || !IsShopFileName(name) || !seen.insert(name).second)
            return refuse(refused("备份文件中有不属于本程序数据的内容（") + shownName(raw)
                          + refused("），为安全起见不予恢复！"));
        const int64_t size = archive_entry_size(entry);
        // The sum runs over all entries: two entries of 600 MiB each pass alone, but the second
        // brings total to 1200 MiB, past kMaxArchiveContent (1 GiB), and the archive is refused.
        total += size;
        if (size < 0 || total > kMaxArchiveContent)
            return refuse(tooLarge);
        ShopFile file{name, {}};
        file.bytes.resize(size_t(size));
        size_t done = 0;
        // archive_read_data may return less than asked; 0 before the declared size means the tar
        // ended early.
        while (done < file.bytes.size()) {
            const la_ssize_t n = archive_read_data(reader.get(), file.bytes.data() + done, file.bytes.size() - done);
            if (n <= 0)
                return refuse(damaged);
            done += size_t(n);
        }
        contents.files.push_back(std::move(file));
    }
    // Only a clean ARCHIVE_EOF is accepted; a warning or error from the header reader also refuses
    // the archive.
    if (r != ARCHIVE_EOF)
        return refuse(damaged);
    // An archive holding only day files is refused.
    if (!seen.count(kShopTableFileName))
        return refuse(refused("备份文件中没有商品数据库，无法恢复！"));
    return contents;
}
