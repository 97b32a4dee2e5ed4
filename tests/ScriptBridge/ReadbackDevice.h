#pragma once
// A device whose read-backs record their rectangles and fill them with a marker: red 255, green
// and blue the source column and row, alpha 7 (4-byte pixels). Apart from the script tests, whose
// headers clash with the image headers.

#include "tests/Support/FakeGfxDevice.h"

#include <vector>

class ImageReference;

namespace ovrintest
{
class ReadbackDevice : public FakeGfxDevice
{
public:
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

    // left, bottom, width, height, destX, destY of each read.
    std::vector<std::vector<int>> reads;
};
}
