#pragma once
// A renderer's property overrides as the device receives them: records in insertion order and the
// 32-bit value words they index (floats, or a texture's ID for a texture record). The device copies
// both before the draw and writes them into the program's parameters; the block that owns them
// lives with the shaders.

#include <cstdint>

struct ShaderPropertyRecord
{
    int32_t nameID;
    uint8_t rows;             // 1 for floats and vectors, 4 for matrices
    uint8_t columns;          // 1 for a float, 4 for a vector, colour or matrix
    uint8_t textureDimension; // 0 for values
    uint8_t padding;
    int32_t arraySize;
    int32_t valueOffset; // the first word in the value buffer

    uint32_t WordCount() const { return uint32_t(rows) * columns * uint32_t(arraySize > 0 ? arraySize : 0); }
};
static_assert(sizeof(ShaderPropertyRecord) == 16, "the command stream carries records as they are");

struct MaterialPropertyRecords
{
    const ShaderPropertyRecord* records = nullptr;
    uint32_t recordCount = 0;
    const uint32_t* values = nullptr;
    uint32_t valueCount = 0;

    // Whether the record's words lie inside the value buffer.
    bool HoldsValueOf(const ShaderPropertyRecord& record) const
    {
        return record.valueOffset >= 0 && uint64_t(record.valueOffset) + record.WordCount() <= valueCount;
    }
};
