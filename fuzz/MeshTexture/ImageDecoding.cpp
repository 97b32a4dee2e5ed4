// PNG and JPEG bytes decoded into an image that holds a picture already: a failure must keep it,
// a success must give an image of the decoded size, and nothing may read past the bytes.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Image/ImageDecoding.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/MeshTexture/ImageFuzzLimits.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (SetPrintfHook(DiscardConsoleOutput), true);
    (void)quiet;
    if (imagefuzz::DeclaresHugeImage(data, size))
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
