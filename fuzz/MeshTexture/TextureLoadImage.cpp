// A texture given any bytes to load as an image: it holds the decoded image, or the 8x8
// placeholder when neither decoder reads the bytes, and its pixels read back within its data.

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/MeshTexture/FuzzTexture.h"
#include "fuzz/MeshTexture/ImageFuzzLimits.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    if (imagefuzz::DeclaresHugeImage(data, size))
        return 0;
    Texture2D& texture = TheFuzzTexture();
    texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0);
    const bool loaded = texture.LoadImage(data, size, false, false);
    if (!loaded && (texture.GetDataWidth() != 8 || texture.GetTextureFormat() != kTexFormatRGB24 ||
                    std::memcmp(texture.GetRawImageData(), TexturePlaceholderImage().data(), 192) != 0))
        std::abort();
    ImageReference level0;
    if (!texture.GetImageReference(level0) || level0.GetWidth() != texture.GetDataWidth())
        std::abort();
    texture.GetPixelBilinear(0, 0.99f, 0.01f);
    return 0;
}
