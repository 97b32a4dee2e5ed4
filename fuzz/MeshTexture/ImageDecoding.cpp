// PNG and JPEG bytes decoded into an image that holds a picture already: a failure must keep it,
// a success must give an image of the decoded size, and nothing may read past the bytes.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Images of more pixels than this are legal but only cost memory here: skipped by their header.
constexpr uint64_t kMaxFuzzPixels = 1u << 22;

uint32_t BigEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

bool DeclaresHugeImage(const uint8_t* data, size_t size)
{
    if (IsPNGData(data, size))
        return size >= 24 && uint64_t(BigEndian(data + 16, 4)) * BigEndian(data + 20, 4) > kMaxFuzzPixels;
    // Every start-of-frame marker a JPEG decoder would take.
    for (size_t i = 0; i + 9 <= size; ++i)
        if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xCF && data[i + 1] != 0xC4 && data[i + 1] != 0xC8 &&
            data[i + 1] != 0xCC && uint64_t(BigEndian(data + i + 5, 2)) * BigEndian(data + i + 7, 2) > kMaxFuzzPixels)
            return true;
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetPrintfHook(DiscardConsoleOutput), true);
    (void)quiet;
    if (DeclaresHugeImage(data, size))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ImageBuffer image(3, 2, kTexFormatRGBA32);
    uint8_t* before = image.GetImageData();
    const bool decoded = IsPNGData(bytes.data(), bytes.size()) ? DecodePNGImage(bytes.data(), bytes.size(), image)
                                                               : DecodeJPEGImage(bytes.data(), bytes.size(), image);
    if (!decoded && (image.GetImageData() != before || image.GetWidth() != 3))
        std::abort();
    if (decoded && static_cast<size_t>(image.GetRowBytes()) != static_cast<size_t>(image.GetWidth()) * GetBytesFromTextureFormat(image.GetFormat()))
        std::abort();
    return 0;
}
