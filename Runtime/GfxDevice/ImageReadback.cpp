#include "Runtime/GfxDevice/ImageReadback.h"

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdint>

bool ReadbackFitsImage(const ImageReference& image, int width, int height, int destX, int destY)
{
    if (image.IsEmpty())
    {
        ErrorStringFormat("Reading back into an image of format %d without pixels", image.GetFormat());
        return false;
    }
    // In 64 bits: destX + width must not wrap for huge values.
    const bool fits = width > 0 && height > 0 && destX >= 0 && destY >= 0 &&
                      int64_t(destX) + width <= image.GetWidth() && int64_t(destY) + height <= image.GetHeight() &&
                      int64_t(image.GetRowBytes()) >= int64_t(GetRowBytesFromWidthAndFormat(image.GetWidth(), image.GetFormat()));
    // Reads that do not land straight in the image go through RGBA32 rows of int-sized strides and
    // sizes; no render target comes near that size.
    const bool staged = int64_t(width) * height <= INT32_MAX / 4;
    if (fits && !staged)
    {
        ErrorStringFormat("Reading back %dx%d pixels is more than a read-back takes", width, height);
        return false;
    }
    if (!fits)
        ErrorStringFormat("Reading back %dx%d pixels at (%d, %d) does not fit an image of %dx%d", width,
                          height, destX, destY, image.GetWidth(), image.GetHeight());
    return fits;
}

void BlitRGBA32IntoImage(const ImageReference& image, uint8_t* rgba, int width, int height, int destX, int destY)
{
    ImageReference region = image.ClipImage(destX, destY, width, height);
    region.BlitImage(ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba));
}
