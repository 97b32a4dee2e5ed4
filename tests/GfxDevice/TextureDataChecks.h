#pragma once
// Cubes, volumes and sub-rectangles of 4 x 4 RGBA32 whose data does not hold them: each device
// refuses them whole. A test allocates every block at exactly its stated size, so that a read past
// one is a sanitizer report.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace ovrintest
{
enum class ShortTextureShape
{
    kCube,
    kVolume,
    kSubRectangle
};

struct ShortTextureDataCase
{
    const char* name;
    ShortTextureShape shape;
    int mips, faceBytes, dataSize;
};

inline constexpr int kShortTextureSize = 4;
inline constexpr int kShortFaceBytes = 4 * 4 * 4, kShortFaceBytesWithMips = kShortFaceBytes + 2 * 2 * 4 + 4;

inline constexpr ShortTextureDataCase kShortTextureDataCases[] = {
    {"a cube a byte short", ShortTextureShape::kCube, 1, kShortFaceBytes, kShortFaceBytes * 6 - 1},
    {"a cube whose face stride misses its levels", ShortTextureShape::kCube, 3, kShortFaceBytes,
     kShortFaceBytesWithMips * 6},
    {"a cube's last face missing its small levels", ShortTextureShape::kCube, 3, kShortFaceBytesWithMips,
     kShortFaceBytesWithMips * 5 + kShortFaceBytes},
    {"a volume a byte short", ShortTextureShape::kVolume, 1, 0, 4 * 4 * 4 * 4 - 1},
    {"a volume missing its levels", ShortTextureShape::kVolume, 3, 0, 4 * 4 * 4 * 4 + 2 * 2 * 2 * 4},
    {"a sub-rectangle a byte short", ShortTextureShape::kSubRectangle, 1, 0, kShortFaceBytes - 1},
};

// Runs every case on device; sub-rectangles go to flat, a 4 x 4 RGBA32 texture the caller made.
// Each refusal logs an error and makes no texture (made answers whether one exists).
inline void ExpectShortTextureDataRefused(GfxDevice& device, TextureID flat, const std::function<TextureID()>& newTexture,
                                          const std::function<bool(TextureID)>& made, bool volumes = true)
{
    for (const ShortTextureDataCase& c : kShortTextureDataCases)
    {
        if (c.shape == ShortTextureShape::kVolume && !volumes)
            continue;
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> block(static_cast<size_t>(c.dataSize), 0x90);
        LogCapture log;
        const int size = kShortTextureSize;
        if (c.shape == ShortTextureShape::kSubRectangle)
            device.UploadTextureSubData2D(flat, block.data(), c.dataSize, 0, 0, 0, size, size, kTexFormatRGBA32, 0);
        else
        {
            const TextureID texture = newTexture();
            if (c.shape == ShortTextureShape::kCube)
                device.UploadTextureCube(texture, block.data(), c.dataSize, c.faceBytes, size, kTexFormatRGBA32, c.mips,
                                         0, 0);
            else
                device.UploadTexture3D(texture, block.data(), c.dataSize, size, size, size, kTexFormatRGBA32, c.mips, 0);
            EXPECT_FALSE(made(texture)) << "no texture was made";
        }
        EXPECT_GT(log.EntryCount(), 0u) << "the refusal is reported";
    }
}
} // namespace ovrintest
