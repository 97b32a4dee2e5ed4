#pragma once
// Images of more pixels than the image targets decode are legal but only cost memory: inputs
// whose PNG header or any JPEG start-of-frame marker declares one are skipped.

#include "Runtime/MeshTexture/Image/ImageDecoding.h"

#include <cstddef>
#include <cstdint>

namespace imagefuzz
{
constexpr uint64_t kMaxFuzzPixels = 1u << 22;

inline uint32_t BigEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

inline bool DeclaresHugeImage(const uint8_t* data, size_t size)
{
    if (IsPNGData(data, size))
        return size >= 24 && uint64_t(BigEndian(data + 16, 4)) * BigEndian(data + 20, 4) > kMaxFuzzPixels;
    for (size_t i = 0; i + 9 <= size; ++i)
        if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xCF && data[i + 1] != 0xC4 &&
            data[i + 1] != 0xC8 && data[i + 1] != 0xCC &&
            uint64_t(BigEndian(data + i + 5, 2)) * BigEndian(data + i + 7, 2) > kMaxFuzzPixels)
            return true;
    return false;
}
}
