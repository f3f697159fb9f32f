// Small helpers shared by the table file, record store and lock tests: a fresh seed table under
// a name of the test's choosing, and little-endian field access (whole-file bytes: SeedTable.h).
// Invariant: nothing here goes through the record store, so tests can check its files from outside.
#pragma once

#include "Resources.h"
#include "SeedTable.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <string>

namespace fixtures {

// The seed table written as a new file in `dir`; returns its path as the store takes it (UTF-8).
inline std::string seedTable(const QTemporaryDir& dir, const QString& name = QStringLiteral("商品数据库.edb"))
{
    const QString path = QDir(dir.path()).filePath(name);
    writeBytes(path, ProductSeedFile());
    return path.toStdString();
}

inline int32_t i32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(offset + static_cast<size_t>(i)));
    return static_cast<int32_t>(v);
}

inline void putI32(std::string& bytes, size_t offset, int32_t value)
{
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + static_cast<size_t>(i)) = static_cast<char>(v >> (8 * i) & 0xFF);
}

inline float f32At(const std::string& bytes, size_t offset)
{
    uint32_t bits = static_cast<uint32_t>(i32At(bytes, offset));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Bytes from hex digits, spaces ignored: hex("c3fb b3c6").
inline std::string hex(const char* digits)
{
    std::string out;
    int pending = -1;
    for (const char* p = digits; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9') v = *p - '0';
        else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
        else continue;
        if (pending < 0) {
            pending = v;
        } else {
            out.push_back(static_cast<char>(pending << 4 | v));
            pending = -1;
        }
    }
    return out;
}

constexpr size_t kDataStart = 548;
constexpr size_t kRecordLength = 92;

inline size_t slotAt(int index) // 0-based slot index
{
    return kDataStart + kRecordLength * static_cast<size_t>(index);
}

} // namespace fixtures
