// A value handed to or returned by the record store, tagged with its kind.
// Absent values leave their field unchanged in ModifyRecord (zero in AddRecord).
#pragma once

#include <cstdint>
#include <string>

enum class ValueKind { Absent, Text, ByteSet, Byte, Short, Int, Long, Float, Double, Bool, DateTime, RoutineRef };

struct FieldValue {
    ValueKind kind = ValueKind::Absent;
    std::string bytes;   // Text (GBK) and ByteSet
    int64_t integer = 0; // Byte, Short, Int, Long, Bool, RoutineRef
    double real = 0;     // Float (holds a float exactly), Double, DateTime

    static FieldValue absent() { return {}; }
    static FieldValue text(std::string gbk) { FieldValue v; v.kind = ValueKind::Text; v.bytes = std::move(gbk); return v; }
    static FieldValue byteSet(std::string b) { FieldValue v; v.kind = ValueKind::ByteSet; v.bytes = std::move(b); return v; }
    static FieldValue byte(uint8_t x) { return integral(ValueKind::Byte, x); }
    static FieldValue shortInt(int16_t x) { return integral(ValueKind::Short, x); }
    static FieldValue intValue(int32_t x) { return integral(ValueKind::Int, x); }
    static FieldValue longValue(int64_t x) { return integral(ValueKind::Long, x); }
    static FieldValue boolean(bool x) { return integral(ValueKind::Bool, x ? 1 : 0); }
    static FieldValue routineRef(uint32_t x) { return integral(ValueKind::RoutineRef, x); }
    static FieldValue floatValue(float x) { FieldValue v; v.kind = ValueKind::Float; v.real = x; return v; }
    static FieldValue doubleValue(double x) { FieldValue v; v.kind = ValueKind::Double; v.real = x; return v; }
    static FieldValue dateTime(double days) { FieldValue v; v.kind = ValueKind::DateTime; v.real = days; return v; }

    bool isAbsent() const { return kind == ValueKind::Absent; }
    bool isNumeric() const
    {
        switch (kind) {
        case ValueKind::Byte: case ValueKind::Short: case ValueKind::Int:
        case ValueKind::Long: case ValueKind::Float: case ValueKind::Double:
            return true;
        default:
            return false;
        }
    }

private:
    static FieldValue integral(ValueKind k, int64_t x) { FieldValue v; v.kind = k; v.integer = x; return v; }
};
