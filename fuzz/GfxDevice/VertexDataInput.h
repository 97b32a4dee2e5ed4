#pragma once
// A vertex and an index update of any layout, counts and block size, as a mesh's data brings
// them: each block is a copy of exactly its stated size, so a buffer that reads past it is a
// report. Vertex counts stay within 16 bits, so that an accepted layout is at most a few MB.

#include "Runtime/GfxDevice/VBO.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline void FuzzVertexAndIndexData(VBO& buffer, const uint8_t*& data, size_t& size)
{
    using fuzzinput::Take;
    VertexBufferData record = {};
    for (ChannelInfo& channel : record.channels)
        channel = {static_cast<uint8_t>(Take<uint8_t>(data, size) % 4), Take<uint8_t>(data, size),
                   static_cast<uint8_t>(Take<uint8_t>(data, size) % 3), static_cast<uint8_t>(Take<uint8_t>(data, size) % 5)};
    for (StreamInfo& stream : record.streams)
        stream = {Take<uint8_t>(data, size) & 0x3Fu, Take<uint16_t>(data, size), 0, Take<uint8_t>(data, size), 0};
    record.vertexCount = Take<int16_t>(data, size);
    record.dataSize = Take<int16_t>(data, size);
    const bool block = Take<uint8_t>(data, size) & 1;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(record.dataSize, 0)));
    const size_t copied = std::min(bytes.size(), size);
    if (copied > 0)
        std::memcpy(bytes.data(), data, copied);
    data += copied;
    size -= copied;
    record.buffer = block ? bytes.data() : nullptr;
    buffer.UpdateVertexData(record);

    const int count = Take<int16_t>(data, size);
    std::vector<uint16_t> indices(static_cast<size_t>(std::max(count, 0)));
    for (uint16_t& index : indices)
        index = Take<uint16_t>(data, size);
    const bool given = Take<uint8_t>(data, size) & 1;
    buffer.UpdateIndexData(IndexBufferData{given ? indices.data() : nullptr, count, Take<uint8_t>(data, size) & 0x3Fu});
}
