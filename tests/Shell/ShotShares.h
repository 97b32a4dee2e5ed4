#pragma once
// How much of a decoded shot looks as a milestone expects: the share of a rectangle's pixels that
// pass a test of their colour.

#include "Runtime/Image/ImageReference.h"

#include <cstddef>
#include <cstdint>

namespace ovrintest
{
// The share of a frame's rectangle (fractions of the frame, rows from the top) whose pixels pass
// test(r, g, b).
template <class Test> float ShareOf(const ImageBuffer& image, float left, float top, float right, float bottom, Test test)
{
    int passed = 0, total = 0;
    // Decoded rows run bottom to top.
    for (int row = int(top * image.GetHeight()); row < int(bottom * image.GetHeight()); ++row)
        for (int column = int(left * image.GetWidth()); column < int(right * image.GetWidth()); ++column, ++total)
        {
            const uint8_t* argb =
                image.GetImageData() + size_t(image.GetHeight() - 1 - row) * size_t(image.GetRowBytes()) + size_t(column) * 4;
            passed += test(argb[1], argb[2], argb[3]) ? 1 : 0;
        }
    return total > 0 ? float(passed) / float(total) : 0.0f;
}
} // namespace ovrintest
