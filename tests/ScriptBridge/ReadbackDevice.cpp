/*
 * Stands in for a graphics read-back by noting the requested rectangle and writing pixels computed
 * from their source position, so a test can tell from a pixel where it came from.
 */
#include "tests/ScriptBridge/ReadbackDevice.h"

#include "Runtime/Image/ImageReference.h"

#include <cstdint>

namespace ovrintest
{
bool ReadbackDevice::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height,
                                   int destX, int destY)
{
    reads.push_back({left, bottom, width, height, destX, destY});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows are stepped by the image's own row size, and the source coordinates wrap at 256
            // when stored.
            uint8_t* p = image.GetImageData() + (destY + y) * image.GetRowBytes() + (destX + x) * 4;
            p[0] = 255, p[1] = uint8_t(left + x), p[2] = uint8_t(bottom + y), p[3] = 7;
        }
    return true;
}
}
