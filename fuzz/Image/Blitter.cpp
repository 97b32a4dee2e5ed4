// The bitmap blitter over any descriptors, sizes and modes: blits, blits at a position, clears
// and flips of images whose buffers hold exactly rowBytes x height bytes.

#include "Runtime/Image/BitmapBlitter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
struct Reader
{
    const uint8_t* data;
    size_t size;

    uint32_t Word()
    {
        uint32_t value = 0;
        const size_t n = size < 4 ? size : 4;
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
    uint8_t Byte() { return static_cast<uint8_t>(Word() & 0xFF); }
};

// A descriptor of a texture format, or of any first word and masks up to 16 bytes per pixel.
PixelFormatDescriptor ReadDescriptor(Reader& in)
{
    const uint8_t choice = in.Byte();
    if (choice < 128)
        return BuildPixelFormatDescriptor(choice % 20);
    const uint32_t kinds[] = {kFormatInteger, kFormatFloat, kFormatHalf, in.Word() & ~kFormatBitsMask};
    const int bits = 8 * (1 + in.Byte() % 16);
    PixelFormatDescriptor format =
        BuildColorPixelFormat(bits, in.Word(), in.Word(), in.Word(), in.Word(), kinds[choice % 4]);
    if ((choice & 4) != 0) // grey: no red or green
    {
        format.bitsPerPixelAndFlags = (format.bitsPerPixelAndFlags & ~kFormatColor) | kFormatGrey;
        format.redMask = format.greenMask = 0;
    }
    return format;
}

struct Image
{
    std::vector<uint8_t> pixels;
    BitmapImage bitmap;

    Image(Reader& in, const PixelFormatDescriptor& format)
    {
        const int width = 1 + in.Byte() % 40, height = 1 + in.Byte() % 40;
        const int rowBytes = width * format.BytesPerPixel() + in.Byte() % 4;
        pixels.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37);
        bitmap.Init(width, height, rowBytes, format, pixels.empty() ? nullptr : pixels.data());
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const PixelFormatDescriptor destinationFormat = ReadDescriptor(in);
    const PixelFormatDescriptor sourceFormat = ReadDescriptor(in);
    Image destination(in, destinationFormat), source(in, sourceFormat);
    const uint8_t operation = in.Byte();
    switch (operation % 4)
    {
    case 0: BlitBitmapImage(destination.bitmap, source.bitmap, operation / 4 % 3); break;
    case 1:
    {
        const int x = static_cast<int8_t>(in.Byte()), y = static_cast<int8_t>(in.Byte());
        BlitBitmapImageAt(destination.bitmap, x, y, source.bitmap);
        break;
    }
    case 2: ClearBitmapImage(destination.bitmap, in.Word(), operation / 4 % 4); break;
    default: FlipBitmapImageY(destination.bitmap); break;
    }
    return 0;
}
