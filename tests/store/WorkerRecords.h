// The records the sharing and crash workers write. Every field follows from the owner, a sequence
// number and a version, and the remark holds a checksum of the other fields, so a torn write, a
// write into another worker's record or a lost change all show in the file.
#pragma once

#include "FieldValue.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace workload {

struct Content {
    std::string name, item, unit, remark;
    float price = 0;
    int32_t stock = 0;
};

inline uint32_t fnv(const std::string& bytes)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes)
        h = (h ^ c) * 16777619u;
    return h;
}

inline std::string hex8(uint32_t v)
{
    char out[9];
    std::snprintf(out, sizeof out, "%08x", v);
    return out;
}

inline std::string checksum(const Content& c)
{
    uint32_t bits;
    std::memcpy(&bits, &c.price, 4);
    return "c" + hex8(fnv(c.name + '|' + c.item + '|' + hex8(bits) + '|' + c.unit + '|' + std::to_string(c.stock)));
}

inline std::string recordName(int worker, int seq)
{
    return "w" + std::to_string(worker) + "-" + std::to_string(seq);
}

inline Content make(int worker, int seq, int version)
{
    Content c;
    c.name = recordName(worker, seq);
    c.item = "i" + hex8(fnv(c.name + "#" + std::to_string(version)));
    c.unit = std::string(1 + version % 17, char('a' + worker % 26)); // lengths vary from version to version
    c.price = static_cast<float>(version) + 0.25f;
    c.stock = version;
    c.remark = checksum(c);
    return c;
}

inline std::vector<FieldValue> values(const Content& c)
{
    return {FieldValue::text(c.name), FieldValue::text(c.item), FieldValue::floatValue(c.price),
            FieldValue::text(c.unit), FieldValue::intValue(c.stock), FieldValue::text(c.remark)};
}

inline std::string textAt(const char* slot, int offset)
{
    const char* p = slot + offset;
    const void* zero = std::memchr(p, 0, 20);
    return std::string(p, zero ? static_cast<const char*>(zero) : p + 20);
}

inline int32_t i32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4); // little-endian host, as the table format
    return static_cast<int32_t>(v);
}

// Decodes a 92-byte product slot; false when its remark is not the checksum of its fields.
inline bool parseSlot(const char* slot, Content& c)
{
    c.name = textAt(slot, 4);
    c.item = textAt(slot, 24);
    std::memcpy(&c.price, slot + 44, 4);
    c.unit = textAt(slot, 48);
    c.stock = i32(slot + 68);
    c.remark = textAt(slot, 72);
    return c.remark == checksum(c);
}

// "w3-17" -> worker 3, sequence 17.
inline bool parseName(const std::string& name, int& worker, int& seq)
{
    return std::sscanf(name.c_str(), "w%d-%d", &worker, &seq) == 2;
}

} // namespace workload
