// Tar archives made entry by entry with libarchive, for archives the program itself would never
// write: links, devices, folders, odd names. Everything goes to a real file.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QMetaType>
#include <QString>

#include <string>
#include <vector>

struct ArchiveEntrySpec {
    ArchiveEntrySpec() = default;
    ArchiveEntrySpec(std::string name, std::string bytes, unsigned type = AE_IFREG, std::string link = {},
                     bool hardLink = false)
        : name(std::move(name)), bytes(std::move(bytes)), type(type), link(std::move(link)), hardLink(hardLink)
    {
    }
    std::string name;
    std::string bytes;
    unsigned type = AE_IFREG;
    std::string link;      // target of a symbolic link, or of a hard link when hardLink
    bool hardLink = false;
};
Q_DECLARE_METATYPE(std::vector<ArchiveEntrySpec>)

// Writes the entries as a tar with the given filter (ARCHIVE_FILTER_GZIP, or ARCHIVE_FILTER_NONE).
inline bool writeArchive(const QString& path, const std::vector<ArchiveEntrySpec>& entries,
                         int filter = ARCHIVE_FILTER_GZIP)
{
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    if (filter == ARCHIVE_FILTER_GZIP)
        archive_write_add_filter_gzip(a);
    bool ok = archive_write_open_filename(a, path.toStdString().c_str()) == ARCHIVE_OK;
    for (const ArchiveEntrySpec& spec : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname(e, spec.name.c_str());
        archive_entry_set_filetype(e, spec.type);
        archive_entry_set_perm(e, 0644);
        if (spec.hardLink)
            archive_entry_copy_hardlink(e, spec.link.c_str());
        else if (spec.type == AE_IFLNK)
            archive_entry_copy_symlink(e, spec.link.c_str());
        if (spec.type == AE_IFCHR)
            archive_entry_set_rdev(e, 0x0103); // 1:3, /dev/null
        const bool data = spec.type == AE_IFREG && !spec.hardLink;
        archive_entry_set_size(e, data ? la_int64_t(spec.bytes.size()) : 0);
        ok = ok && archive_write_header(a, e) >= ARCHIVE_WARN; // a warning: a name kept as raw bytes
        if (data && !spec.bytes.empty())
            ok = ok && archive_write_data(a, spec.bytes.data(), spec.bytes.size()) == la_ssize_t(spec.bytes.size());
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}
