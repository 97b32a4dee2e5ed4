// Block decoders and the blit over any format code and size, with exactly the bytes the size
// rules ask for: nothing may read past the source or write past the destination.

#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImageReference.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const int format = data[0] % 64;
    const int width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    const int destinationWidth = 1 + data[3] % 72, destinationHeight = 1 + data[4] % 72;
    const int otherFormat = data[5] % 20;
    data += 6;
    size -= 6;
    const size_t needed = CalculateImageSize(width, height, format);
    if (needed == 0 || size < needed)
        return 0;
    std::vector<uint8_t> source(data, data + needed);
    std::vector<uint8_t> out(static_cast<size_t>(destinationWidth) * static_cast<size_t>(destinationHeight) * 4);
    DecodeCompressedTextureToRGBA32(format, width, height, source.data(), destinationWidth, destinationHeight, out.data());

    const size_t rowBytes = GetRowBytesFromWidthAndFormat(destinationWidth, otherFormat);
    std::vector<uint8_t> converted(rowBytes * static_cast<size_t>(destinationHeight));
    ImageReference destination(destinationWidth, destinationHeight, static_cast<int>(rowBytes), otherFormat,
                               converted.data());
    destination.BlitImage(ImageReference(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, format)),
                                         format, source.data()));
    destination.ClipImage(data[0] - 32, data[1] - 32, width, height).FlipImageY();
    return 0;
}
