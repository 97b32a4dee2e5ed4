#pragma once
// Vertex and index data a device must take, or refuse whole: every block is allocated at exactly
// its stated size, so that a read past it is a sanitizer report. Each device's tests run the same
// cases on one of its buffers.

#include "Runtime/GfxDevice/VBO.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace ovrintest
{
struct VertexDataCase
{
    const char* name;
    int vertexCount;
    uint8_t stride;         // stream 0: positions, then padding
    uint32_t colorsOffset;  // stream 1 (colours, stride 4) where the block holds it; 0: none
    int dataSize;
    bool block;             // false: sizes only
    bool accepted;
    bool colorsUnused = false; // stream 1 keeps its stride but no channel reads it
};

inline constexpr VertexDataCase kVertexDataCases[] = {
    {"100 vertices of 28 bytes in 280 bytes", 100, 28, 0, 280, true, false},
    {"100 vertices of 28 bytes in 2,800 bytes", 100, 28, 0, 2800, true, true},
    {"colours past the block's end", 10, 12, 120, 150, true, false},
    {"colours up to the block's end", 10, 12, 120, 160, true, true},
    {"a stream no channel reads past the block's end", 10, 12, 120, 150, true, false, true},
    {"a negative vertex count", -1, 12, 0, 64, true, false},
    {"a negative data size", 4, 12, 0, -1, true, false},
    {"sizes only, more than a buffer holds", 0x7FFFFFFF, 28, 0, 0, false, false},
    {"sizes only", 16, 28, 0, 0, false, true},
};

struct VertexDataForCase
{
    std::unique_ptr<uint8_t[]> bytes;
    VertexBufferData data = {};
};

inline VertexDataForCase MakeVertexData(const VertexDataCase& c)
{
    VertexDataForCase made;
    const size_t size = c.dataSize > 0 ? static_cast<size_t>(c.dataSize) : 0;
    made.bytes.reset(new uint8_t[size + (size == 0)]);
    std::memset(made.bytes.get(), 0x3C, size);
    VertexBufferData& data = made.data;
    data.channels[0] = {0, 0, 0, 3};
    data.streams[0] = {1u << 0, 0, 0, c.stride, 0};
    if (c.colorsOffset != 0)
    {
        if (!c.colorsUnused)
            data.channels[2] = {1, 0, 2, 1};
        data.streams[1] = {c.colorsUnused ? 0u : 1u << 2, c.colorsOffset, 0, 4, 0};
    }
    data.buffer = c.block ? made.bytes.get() : nullptr;
    data.dataSize = c.dataSize;
    data.vertexCount = c.vertexCount;
    return made;
}

struct IndexDataCase
{
    const char* name;
    bool indices;
    int count;
    bool accepted;
};

inline constexpr IndexDataCase kIndexDataCases[] = {
    {"six indices", true, 6, true},
    {"none", false, 0, true},
    {"a negative count", true, -6, false},
    {"a count without indices", false, 6, false},
};

// Runs every case on buffer, named "the mesh" for it: a refused update logs an error naming the
// mesh and leaves the buffer's memory as it was, an accepted one logs nothing. settle() waits
// until a buffer that hands its work to another thread has done it.
inline void ExpectVertexAndIndexDataChecked(VBO& buffer, const std::function<void()>& settle = [] {})
{
    buffer.SetName("the mesh");
    for (const VertexDataCase& c : kVertexDataCases)
    {
        SCOPED_TRACE(c.name);
        settle();
        const int before = buffer.GetRuntimeMemorySize();
        const VertexDataForCase made = MakeVertexData(c);
        LogCapture log;
        buffer.UpdateVertexData(made.data);
        settle();
        if (c.accepted)
            EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        else
        {
            EXPECT_TRUE(log.HasMessageContaining("Vertex data of mesh \"the mesh\" refused")) << log.ConsoleText();
            EXPECT_EQ(buffer.GetRuntimeMemorySize(), before) << "the buffer keeps what it had";
        }
    }
    const uint16_t six[6] = {0, 1, 2, 2, 1, 3};
    for (const IndexDataCase& c : kIndexDataCases)
    {
        SCOPED_TRACE(c.name);
        settle();
        const int before = buffer.GetRuntimeMemorySize();
        LogCapture log;
        buffer.UpdateIndexData(IndexBufferData{c.indices ? six : nullptr, c.count, 1u});
        settle();
        if (c.accepted)
            EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        else
        {
            EXPECT_TRUE(log.HasMessageContaining("Index data of mesh \"the mesh\" refused")) << log.ConsoleText();
            EXPECT_EQ(buffer.GetRuntimeMemorySize(), before);
        }
    }
}
} // namespace ovrintest
