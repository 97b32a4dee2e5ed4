// A 2D texture read from any bytes: what loads holds at least the bytes its sizes, format, mips and
// image count describe, so every pixel access, image extraction and mip rebuild stays inside its
// data, and what it writes reads back to the same bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/MeshTexture/FuzzTexture.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    Texture2D& texture = TheFuzzTexture();
    ReadObjectFromBuffer(texture, data, size, 0);

    for (int image = 0; image < texture.GetImageCount() && image < 8; ++image)
        texture.GetPixelBilinear(image, 0.7f, 0.2f);
    const ColorRGBAf grey(0.5f, 0.5f, 0.5f, 0.5f);
    texture.SetPixels(0, 0, 1, 1, 1, &grey, texture.CountDataMipmaps() - 1, texture.GetImageCount() - 1);
    ImageBuffer scaled(5, 3, kTexFormatRGBA32), padded(7, 9, kTexFormatARGB32);
    texture.GetImage(scaled, kTextureImageScale, 0);
    texture.GetImage(padded, kTextureImageCopyAndPad, 0);
    texture.RebuildMipMap();

    static std::vector<uint8_t> written, again;
    WriteObjectToBuffer(texture, written, 0);
    ReadObjectFromBuffer(texture, written, 0);
    WriteObjectToBuffer(texture, again, 0);
    if (written != again)
        std::abort();
    texture.InitTexture(0, 0, kTexFormatAlpha8, 0, 0, 0);
    return 0;
}
