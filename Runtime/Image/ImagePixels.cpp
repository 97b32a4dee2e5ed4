/*
 * Turns image bytes into colours and back, one pixel at a time or by rectangle. A read wraps or
 * checks its coordinates, then goes one of two ways: DXT data is decoded a 4x4 block at a time,
 * other formats are read at the pixel's byte address. The bilinear read is built on four single
 * reads, while the rectangle read and write do their checks before the first pixel is touched.
 * Nothing is kept between calls; the caller must pass the size and format the data was laid out
 * with, since the addresses follow from them.
 */
#include "Runtime/Image/ImagePixels.h"

#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <cstddef>

namespace
{
constexpr int kDXT3 = 11;
const char* const kUnsupportedRead = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char* const kUnsupportedWrite = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

bool IsDXT(int format)
{
    return format == kTexFormatDXT1 || format == kDXT3 || format == kTexFormatDXT5;
}

int WrapCoordinate(int n, int size, int wrapMode)
{
    // An empty side has no valid index; 0 keeps the remainder below from dividing by zero, and the
    // caller still has to refuse the image.
    if (size <= 0)
        return 0;
    // The remainder of a negative number is not positive in C++, so size is added and the
    // remainder taken again: for size 4, -1 gives 3 and 5 gives 1.
    if (wrapMode == kPixelWrapRepeat)
        return (n % size + size) % size;
    return n < 0 ? 0 : (n >= size ? size - 1 : n);
}

const uint8_t* PixelAddress(const uint8_t* data, int width, int format, int x, int y)
{
    // Rows are taken as tight, so a view with a longer stride cannot be addressed this way. In an
    // RGB24 image of width 10, pixel (2, 3) lies at 3 x 30 + 2 x 3 = 96.
    return data + static_cast<size_t>(y) * GetRowBytesFromWidthAndFormat(width, format) +
           static_cast<size_t>(x) * static_cast<size_t>(GetBytesFromTextureFormat(format));
}

// The decoded pixel of the 4x4 block that holds (x, y); false for a format without a decoder.
bool ReadDXTPixel(const uint8_t* data, int width, int format, int x, int y, ColorRGBA32& out)
{
    // Blocks are stored row by row, a partly used one at the right edge counted whole. For DXT1 of
    // width 10, pixel (5, 6) is in block (1, 1) of rows 3 blocks long, so its block starts at byte
    // (1 x 3 + 1) x 8 = 32.
    const size_t blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    const size_t blocksAcross = (static_cast<size_t>(width) + 3) / 4;
    const uint8_t* block = data + (static_cast<size_t>(y / 4) * blocksAcross + static_cast<size_t>(x / 4)) * blockBytes;
    uint8_t decoded[4 * 4 * 4];
    // The block is passed as a 4 x 4 image of its own, so each pixel read decodes sixteen.
    if (!DecodeCompressedTextureToRGBA32(format, 4, 4, block, 4, 4, decoded))
        return false;
    // Pixel (5, 6) is (1, 2) within its block, at byte (2 x 4 + 1) x 4 = 36.
    const uint8_t* p = decoded + ((y % 4) * 4 + (x % 4)) * 4;
    out = ColorRGBA32(p[0], p[1], p[2], p[3]);
    return true;
}

// The uncompressed integer formats; false for the rest.
bool ReadIntegerPixel(const uint8_t* p, int format, ColorRGBA32& out)
{
    switch (format)
    {
    // Alpha8 stores no colour, so it reads as white with the stored alpha.
    case kTexFormatAlpha8: out = ColorRGBA32(255, 255, 255, p[0]); return true;
    case kTexFormatARGB4444:
        out = ColorRGBA32(static_cast<uint8_t>((p[1] & 0x0F) * 17), static_cast<uint8_t>(p[0] & 0xF0),
                          static_cast<uint8_t>((p[0] & 0x0F) * 17), static_cast<uint8_t>(p[1] & 0xF0));
        return true;
    case kTexFormatRGB24: out = ColorRGBA32(p[0], p[1], p[2], 255); return true;
    case kTexFormatRGBA32: out = ColorRGBA32(p[0], p[1], p[2], p[3]); return true;
    case kTexFormatARGB32: out = ColorRGBA32(p[1], p[2], p[3], p[0]); return true;
    case kTexFormatRGB565:
    {
        // The low byte comes first. Each field's top bits are repeated below it so that the range
        // reaches 255: red 31 gives 248 | 7 = 255 and red 16 gives 128 | 4 = 132.
        const unsigned word = p[0] | p[1] << 8;
        const unsigned r = word >> 11, g = (word >> 5) & 0x3F, b = word & 0x1F;
        out = ColorRGBA32(static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                          static_cast<uint8_t>(b << 3 | b >> 2), 255);
        return true;
    }
    case kTexFormatRGBA4444:
        out = ColorRGBA32(static_cast<uint8_t>(p[1] & 0xF0), static_cast<uint8_t>((p[1] & 0x0F) * 17),
                          static_cast<uint8_t>(p[0] & 0xF0), static_cast<uint8_t>((p[0] & 0x0F) * 17));
        return true;
    case kTexFormatBGRA32: out = ColorRGBA32(p[2], p[1], p[0], p[3]); return true;
    default: return false;
    }
}

ColorRGBAf ToFloats(ColorRGBA32 c)
{
    return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}


// Scales a channel to an integer field of 0..maximum, rounding to nearest: 0.5 with maximum 31
// gives 15.5 + 0.5, so 16.
unsigned FloatToField(float v, unsigned maximum)
{
    // The negated test also catches NaN, which fails every comparison and has no defined
    // conversion to an integer.
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return maximum;
    return static_cast<unsigned>(v * static_cast<float>(maximum) + 0.5f);
}

// The rectangle inside the texture; otherwise the last failing bound is logged.
bool RectangleInside(int textureWidth, int textureHeight, int x, int y, int width, int height)
{
    const char* failed = nullptr;
    char message[160];
    // The tests share one buffer and do not stop at the first failure: x = -1 with y = -2 logs the
    // text for -2.
    if (x < 0)
        failed = (snprintf(message, sizeof message, "Texture rectangle is out of bounds (%d < 0)", x), message);
    if (y < 0)
        failed = (snprintf(message, sizeof message, "Texture rectangle is out of bounds (%d < 0)", y), message);
    // Summed in 64 bits, because x + width near INT_MAX would overflow an int and could pass the
    // test.
    if (int64_t(x) + width > textureWidth)
        failed = (snprintf(message, sizeof message, "Texture rectangle is out of bounds (%d + %d > %d)", x, width,
                           textureWidth),
                  message);
    if (int64_t(y) + height > textureHeight)
        failed = (snprintf(message, sizeof message, "Texture rectangle is out of bounds (%d + %d > %d)", y, height,
                           textureHeight),
                  message);
    if (failed != nullptr)
        ErrorString(failed);
    return failed == nullptr;
}
}

ColorRGBA32 GetPixelColor32(const uint8_t* data, int width, int height, int format, int wrapMode, int x, int y)
{
    x = WrapCoordinate(x, width, wrapMode);
    y = WrapCoordinate(y, height, wrapMode);
    ColorRGBA32 colour(255, 255, 255, 255);
    if (data != nullptr && width > 0 && height > 0)
    {
        // The readers answer false for a format they do not handle, which then ends in the same
        // error and white result as missing data.
        if (IsDXT(format) ? ReadDXTPixel(data, width, format, x, y, colour)
                          : ReadIntegerPixel(PixelAddress(data, width, format, x, y), format, colour))
            return colour;
    }
    ErrorString(kUnsupportedRead);
    return ColorRGBA32(255, 255, 255, 255);
}

ColorRGBAf GetPixelBilinearFromImage(const uint8_t* data, int width, int height, int format, int wrapMode, float u,
                                     float v)
{
    // Fewer formats than GetPixelColor32 takes: RGB565 and the two 4444 formats are refused.
    // Testing here logs one message instead of one for each of the four reads.
    const bool direct = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                        format == kTexFormatARGB32 || format == kTexFormatBGRA32;
    if (data == nullptr || width <= 0 || height <= 0 || (!direct && !IsDXT(format)))
    {
        ErrorString(kUnsupportedRead);
        return ColorRGBAf(1, 1, 1, 1);
    }
    // Far coordinates are limited before flooring, so that the pixel index stays an int.
    auto split = [](float position, int& whole, float& fraction) {
        // NaN and infinities become 0. The limit of 1e9 also leaves room for the + 1 of the
        // neighbouring pixel.
        position = std::isfinite(position) ? std::fmax(-1e9f, std::fmin(position, 1e9f)) : 0.0f;
        // Floor, not a cast, which would round towards zero: -0.25 must give pixel -1 with
        // fraction 0.75.
        const float lower = std::floor(position);
        whole = static_cast<int>(lower);
        fraction = position - lower;
    };
    int x0, y0;
    float tx, ty;
    // No half-pixel offset is applied: u = 0 falls on pixel 0 itself, and u = 0.3 over a width of
    // 4 gives 1.2, pixel 1 with a fraction of about 0.2.
    split(u * static_cast<float>(width), x0, tx);
    split(v * static_cast<float>(height), y0, ty);
    const ColorRGBAf c00 = ToFloats(GetPixelColor32(data, width, height, format, wrapMode, x0, y0));
    // Neighbours pass through the wrap mode too: past the last column, repeat blends with column 0
    // and clamp with the same pixel again.
    const ColorRGBAf c10 = ToFloats(GetPixelColor32(data, width, height, format, wrapMode, x0 + 1, y0));
    const ColorRGBAf c01 = ToFloats(GetPixelColor32(data, width, height, format, wrapMode, x0, y0 + 1));
    const ColorRGBAf c11 = ToFloats(GetPixelColor32(data, width, height, format, wrapMode, x0 + 1, y0 + 1));
    auto mix = [&](float a00, float a10, float a01, float a11) {
        return (a00 * (1 - tx) + a10 * tx) * (1 - ty) + (a01 * (1 - tx) + a11 * tx) * ty;
    };
    return ColorRGBAf(mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                      mix(c00.a, c10.a, c01.a, c11.a));
}

bool GetPixelsFloatBlock(const uint8_t* data, int textureWidth, int textureHeight, int format, int x, int y, int width,
                         int height, ColorRGBAf* destination)
{
    if (width < 1 || height < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Coordinates are not wrapped here, so the whole rectangle has to lie inside the texture.
    if (!RectangleInside(textureWidth, textureHeight, x, y, width, height))
        return false;
    const bool readable = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                          format == kTexFormatARGB32 || format == kTexFormatRGB565 || format == kTexFormatBGRA32 ||
                          IsDXT(format);
    if (!readable || data == nullptr)
    {
        ErrorString(kUnsupportedRead);
        return false;
    }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            ColorRGBA32 colour;
            // The readers' results need no test, as the format list above admits only formats they
            // handle.
            if (IsDXT(format))
                ReadDXTPixel(data, textureWidth, format, x + column, y + row, colour);
            else
                ReadIntegerPixel(PixelAddress(data, textureWidth, format, x + column, y + row), format, colour);
            *destination++ = ToFloats(colour);
        }
    return true;
}

bool SetPixelsFloatBlock(uint8_t* data, int textureWidth, int textureHeight, int format, int x, int y, int width,
                         int height, int colourCount, const ColorRGBAf* colours)
{
    // Tested first, so a compressed image reports its format even when the rectangle is wrong as
    // well.
    if (IsBlockCompressedFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (width < 1 || height < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is taken in 64 bits, since 65536 x 65536 overflows an int. Colours beyond width
    // x height are ignored.
    if (colourCount < int64_t(width) * height)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + width > textureWidth || int64_t(y) + height > textureHeight)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    const bool writable = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                          format == kTexFormatARGB32 || format == kTexFormatRGB565;
    if (!writable || data == nullptr)
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const ColorRGBAf& c = *colours++;
            // The cast only takes off the const that PixelAddress adds; data came in writable.
            uint8_t* p = const_cast<uint8_t*>(PixelAddress(data, textureWidth, format, x + column, y + row));
            switch (format)
            {
            case kTexFormatAlpha8: p[0] = ClampedFloatToByte(c.a); break;
            case kTexFormatRGB24:
                p[0] = ClampedFloatToByte(c.r), p[1] = ClampedFloatToByte(c.g), p[2] = ClampedFloatToByte(c.b);
                break;
            case kTexFormatRGBA32:
                p[0] = ClampedFloatToByte(c.r), p[1] = ClampedFloatToByte(c.g), p[2] = ClampedFloatToByte(c.b), p[3] = ClampedFloatToByte(c.a);
                break;
            case kTexFormatARGB32:
                p[0] = ClampedFloatToByte(c.a), p[1] = ClampedFloatToByte(c.r), p[2] = ClampedFloatToByte(c.g), p[3] = ClampedFloatToByte(c.b);
                break;
            // RGB565 is the one format left after the writable test. Red 1, green 0.5 and blue 0
            // give 31 << 11 | 32 << 5 = 0xFC00, stored as 00 then FC, the byte order
            // ReadIntegerPixel expects.
            default:
            {
                const unsigned word = FloatToField(c.r, 31) << 11 | FloatToField(c.g, 63) << 5 | FloatToField(c.b, 31);
                p[0] = static_cast<uint8_t>(word);
                p[1] = static_cast<uint8_t>(word >> 8);
                break;
            }
            }
        }
    return true;
}
