// A shop's files in one gzip-compressed tar archive, which any tar lists and unpacks. Invariant:
// an archive that reads back holds nothing but the product table and day files under their plain
// names, as regular files within a size limit; anything else (a folder, a link, a device, a path
// with a folder or "..", a name twice) refuses the whole archive, so unpacking it can only ever
// write those names into the shop's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kShopTableFileName = "商品数据库.edb"; // UTF-8
inline constexpr int64_t kMaxArchiveContent = int64_t(1) << 30;    // all files together, unpacked

struct ShopFile {
    std::string name;  // UTF-8, no folder: the table or a day file
    std::string bytes;
};

// The table's name, or a day file's "YYYY-MM-DD.jl" with a real date.
bool IsShopFileName(const std::string& name);
bool IsDayFileName(const std::string& name);

// The archive's bytes (ustar entries, gzip), every entry dated `modified` (seconds since 1970).
// Empty, with `problem` (GBK) set, when libarchive refused.
std::string PackShopArchive(const std::vector<ShopFile>& files, int64_t modified, std::string& problem);

struct ShopArchiveContents {
    std::vector<ShopFile> files; // in archive order; the table is always among them
    std::string problem;         // GBK; set (and files empty) when the archive is refused
};

// Reads and checks a whole archive file (path: UTF-8): a single gzip member, CRC checked, holding a tar.
ShopArchiveContents UnpackShopArchive(const std::string& path);
