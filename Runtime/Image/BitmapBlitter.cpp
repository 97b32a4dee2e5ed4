#include "Runtime/Image/BitmapBlitter.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
enum BlitOperation : uint32_t
{
    kBlitScale = 1,
    kBlitConvert = 2,
    kBlitBilinear = 4,
};

int LowestBit(uint32_t mask)
{
    return mask == 0 ? -1 : __builtin_ctz(mask);
}

int TopBit(uint32_t mask)
{
    return mask == 0 ? -1 : 31 - __builtin_clz(mask);
}

void SetMaskBitRange(PixelFormatDescriptor& format, int slot, uint32_t mask)
{
    format.channelBits[slot] = static_cast<uint8_t>(mask == 0 ? 0 : TopBit(mask) - LowestBit(mask) + 1);
    format.channelTopBit[slot] = static_cast<uint8_t>(mask == 0 ? 255 : TopBit(mask));
}

void DeriveChannelRanges(PixelFormatDescriptor& format)
{
    SetMaskBitRange(format, 0, format.blueMask);
    SetMaskBitRange(format, 1, format.greenMask);
    SetMaskBitRange(format, 2, format.redMask);
    SetMaskBitRange(format, 3, format.alphaMask);
}

// Grey weights of blue, green and red per 8-bit value, truncated: white gives 254.
using LuminanceTable = std::array<std::array<uint8_t, 4>, 256>;
const LuminanceTable& GetLuminanceTable()
{
    static const LuminanceTable table = [] {
        LuminanceTable t{};
        for (int i = 0; i < 256; ++i)
            t[i] = {static_cast<uint8_t>(static_cast<float>(i) * 0.114f), static_cast<uint8_t>(static_cast<float>(i) * 0.587f),
                    static_cast<uint8_t>(static_cast<float>(i) * 0.299f), 0};
        return t;
    }();
    return table;
}

uint32_t ReadPixel(const uint8_t* pixel, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
    return value;
}

void WritePixel(uint8_t* pixel, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ShiftRight(uint32_t value, uint32_t shift)
{
    return shift >= 32 ? 0 : value >> shift;
}

uint32_t ShiftLeft(uint32_t value, uint32_t shift)
{
    return shift >= 32 ? 0 : value << shift;
}

uint32_t LowBits(uint32_t count)
{
    return count >= 32 ? ~0u : (1u << count) - 1;
}

// One channel's move from a source field onto a destination field. A narrower destination keeps
// the source's top bits; a wider one repeats the source bits down from its top bit, so that a
// full field stays full (5-bit 31 gives 255) and every value lands where GL's normalisation puts
// it (5-bit 13 gives 107, not 104).
struct ChannelShift
{
    uint32_t sourceLow = 0, sourceBits = 0;
    uint32_t destinationLow = 0, destinationBits = 0;

    uint32_t Apply(uint32_t pixel) const
    {
        if (sourceBits == 0 || destinationBits == 0)
            return 0;
        const uint32_t field = ShiftRight(pixel, sourceLow) & LowBits(sourceBits);
        if (destinationBits <= sourceBits)
            return ShiftLeft(field >> (sourceBits - destinationBits), destinationLow);
        uint32_t value = 0;
        int shift = static_cast<int>(destinationBits) - static_cast<int>(sourceBits);
        for (; shift >= 0; shift -= static_cast<int>(sourceBits))
            value |= field << shift;
        if (shift > -static_cast<int>(sourceBits))
            value |= field >> -shift;
        return ShiftLeft(value, destinationLow);
    }
};

// The move between two masks (contiguous bit runs); nothing when either is empty.
ChannelShift MoveChannel(uint32_t destinationMask, uint32_t sourceMask)
{
    ChannelShift shift;
    if (destinationMask == 0 || sourceMask == 0)
        return shift;
    shift.sourceLow = static_cast<uint32_t>(LowestBit(sourceMask));
    shift.sourceBits = static_cast<uint32_t>(TopBit(sourceMask) - LowestBit(sourceMask) + 1);
    shift.destinationLow = static_cast<uint32_t>(LowestBit(destinationMask));
    shift.destinationBits = static_cast<uint32_t>(TopBit(destinationMask) - LowestBit(destinationMask) + 1);
    return shift;
}

// Integer conversion set up once per blit: each output pixel is the OR of its channel moves.
struct PixelBlitter
{
    ChannelShift red, green, blue, alpha, grey;
    uint32_t constantAlpha = 0;
    bool greyDestination = false;
    int sourceBytes = 0, destinationBytes = 0;

    void Setup(const PixelFormatDescriptor& destination, const PixelFormatDescriptor& source)
    {
        sourceBytes = source.BytesPerPixel();
        destinationBytes = destination.BytesPerPixel();
        greyDestination = destination.Has(kFormatGrey);
        const bool greySource = source.Has(kFormatGrey);
        const uint32_t sourceRed = greySource ? source.blueMask : source.redMask;
        const uint32_t sourceGreen = greySource ? source.blueMask : source.greenMask;
        const uint32_t sourceBlue = source.blueMask;
        alpha = MoveChannel(destination.alphaMask, source.alphaMask);
        constantAlpha = source.alphaMask == 0 ? destination.alphaMask : 0;
        if (!greyDestination)
        {
            red = MoveChannel(destination.redMask, sourceRed);
            green = MoveChannel(destination.greenMask, sourceGreen);
            blue = MoveChannel(destination.blueMask, sourceBlue);
            return;
        }
        // Grey: colour channels to 8-bit working values, their luminance onto the grey mask.
        red = MoveChannel(0xFF, sourceRed);
        green = MoveChannel(0xFF, sourceGreen);
        blue = MoveChannel(0xFF, sourceBlue);
        grey = MoveChannel(destination.blueMask, 0xFF);
    }

    uint32_t Convert(uint32_t pixel) const
    {
        const uint32_t out = constantAlpha | alpha.Apply(pixel);
        if (!greyDestination)
            return out | red.Apply(pixel) | green.Apply(pixel) | blue.Apply(pixel);
        const LuminanceTable& luminance = GetLuminanceTable();
        const uint32_t y = luminance[blue.Apply(pixel)][0] + luminance[green.Apply(pixel)][1] +
                           luminance[red.Apply(pixel)][2];
        return out | grey.Apply(y);
    }
};

// Direct layouts of the float converters: integer colour formats of whole bytes per channel.
bool IsByteLayout(const PixelFormatDescriptor& format)
{
    if (!format.Has(kFormatInteger) || !format.Has(kFormatColor))
        return false;
    const int bytes = format.BytesPerPixel();
    if (bytes != 3 && bytes != 4)
        return false;
    for (uint32_t mask : {format.redMask, format.greenMask, format.blueMask, format.alphaMask})
        if (mask != 0 && (LowestBit(mask) % 8 != 0 || mask != 0xFFu << LowestBit(mask)))
            return false;
    return format.redMask != 0 && format.greenMask != 0 && format.blueMask != 0;
}

const PixelFormatDescriptor& ARGB8888Layout()
{
    static const PixelFormatDescriptor layout =
        BuildColorPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kFormatInteger);
    return layout;
}

// Slots in red, green, blue, alpha order.
uint32_t MaskOfChannel(const PixelFormatDescriptor& format, int channel)
{
    switch (channel)
    {
    case 0: return format.redMask;
    case 1: return format.greenMask;
    case 2: return format.blueMask;
    default: return format.alphaMask;
    }
}

float ReadFloatChannel(const uint8_t* pixel, const PixelFormatDescriptor& format, int position)
{
    if (format.Has(kFormatHalf))
    {
        uint16_t half;
        std::memcpy(&half, pixel + 2 * position, 2);
        return BlitterHalfToFloat(half);
    }
    float value;
    std::memcpy(&value, pixel + 4 * position, 4);
    return value;
}

void WriteFloatChannel(uint8_t* pixel, const PixelFormatDescriptor& format, int position, float value)
{
    if (format.Has(kFormatHalf))
    {
        const uint16_t half = BlitterFloatToHalf(value);
        std::memcpy(pixel + 2 * position, &half, 2);
        return;
    }
    std::memcpy(pixel + 4 * position, &value, 4);
}

uint8_t FloatToByte(float value)
{
    if (!(value >= 0.0f)) // NaN too
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(value * 255.0f + 0.5f));
}

// Converts through an ARGB8888 image when the integer side is not a byte layout.
void ConvertBytesToFloatImage(const BitmapImage& destination, const BitmapImage& source)
{
    if (!IsByteLayout(source.format))
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(source.width) * static_cast<size_t>(source.height) * 4);
        BitmapImage intermediate;
        intermediate.Init(source.width, source.height, source.width * 4, ARGB8888Layout(), pixels.data());
        BlitBitmapImage(intermediate, source, 0);
        ConvertBytesToFloatImage(destination, intermediate);
        return;
    }
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* in = source.data + static_cast<size_t>(y) * source.rowBytes + static_cast<size_t>(x) * sourceBytes;
            uint8_t* out = destination.data + static_cast<size_t>(y) * destination.rowBytes +
                           static_cast<size_t>(x) * destinationBytes;
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t destinationMask = MaskOfChannel(destination.format, channel);
                if (destinationMask == 0)
                    continue;
                const uint32_t sourceMask = MaskOfChannel(source.format, channel);
                const uint8_t byte = sourceMask == 0 ? 255 : in[LowestBit(sourceMask) / 8];
                WriteFloatChannel(out, destination.format, LowestBit(destinationMask),
                                  static_cast<float>(byte) * 0.003921569f);
            }
        }
}

void ConvertFloatToBytesImage(const BitmapImage& destination, const BitmapImage& source)
{
    if (!IsByteLayout(destination.format))
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(destination.width) * static_cast<size_t>(destination.height) * 4);
        BitmapImage intermediate;
        intermediate.Init(destination.width, destination.height, destination.width * 4, ARGB8888Layout(), pixels.data());
        ConvertFloatToBytesImage(intermediate, source);
        BlitBitmapImage(destination, intermediate, 0);
        return;
    }
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* in = source.data + static_cast<size_t>(y) * source.rowBytes + static_cast<size_t>(x) * sourceBytes;
            uint8_t* out = destination.data + static_cast<size_t>(y) * destination.rowBytes +
                           static_cast<size_t>(x) * destinationBytes;
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t destinationMask = MaskOfChannel(destination.format, channel);
                if (destinationMask == 0)
                    continue;
                const uint32_t sourceMask = MaskOfChannel(source.format, channel);
                out[LowestBit(destinationMask) / 8] =
                    sourceMask == 0 ? 255 : FloatToByte(ReadFloatChannel(in, source.format, LowestBit(sourceMask)));
            }
        }
}

// Channels by name between float and half images; a missing channel gives 1.
void ConvertFloatImageChannels(const BitmapImage& destination, const BitmapImage& source)
{
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    const bool sameKind = destination.format.Has(kFormatHalf) == source.format.Has(kFormatHalf);
    const int channelBytes = destination.format.Has(kFormatHalf) ? 2 : 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* in = source.data + static_cast<size_t>(y) * source.rowBytes + static_cast<size_t>(x) * sourceBytes;
            uint8_t* out = destination.data + static_cast<size_t>(y) * destination.rowBytes +
                           static_cast<size_t>(x) * destinationBytes;
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t destinationMask = MaskOfChannel(destination.format, channel);
                if (destinationMask == 0)
                    continue;
                const uint32_t sourceMask = MaskOfChannel(source.format, channel);
                const int to = LowestBit(destinationMask);
                if (sourceMask != 0 && sameKind) // bits kept, NaN payloads included
                    std::memcpy(out + channelBytes * to, in + channelBytes * LowestBit(sourceMask), channelBytes);
                else
                    WriteFloatChannel(out, destination.format, to,
                                      sourceMask == 0 ? 1.0f : ReadFloatChannel(in, source.format, LowestBit(sourceMask)));
            }
        }
}

void BlitFloatBitmapImage(const BitmapImage& destination, const BitmapImage& source)
{
    const bool destinationInteger = destination.format.Has(kFormatInteger);
    const bool sourceInteger = source.format.Has(kFormatInteger);
    const uint32_t floatKinds = kFormatFloat | kFormatHalf;
    if (sourceInteger && destination.format.Has(floatKinds))
        ConvertBytesToFloatImage(destination, source);
    else if (destinationInteger && source.format.Has(floatKinds))
        ConvertFloatToBytesImage(destination, source);
    else if (source.format.Has(floatKinds) && destination.format.Has(floatKinds))
        ConvertFloatImageChannels(destination, source);
}
}

PixelFormatDescriptor BuildColorPixelFormat(int bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                            uint32_t alpha, uint32_t kind)
{
    PixelFormatDescriptor format;
    format.bitsPerPixelAndFlags = static_cast<uint32_t>(bitsPerPixel) | kFormatColor | kind;
    format.redMask = red;
    format.greenMask = green;
    format.blueMask = blue;
    format.alphaMask = alpha;
    DeriveChannelRanges(format);
    return format;
}

PixelFormatDescriptor BuildPixelFormatDescriptor(int textureFormat)
{
    switch (textureFormat)
    {
    case 1:
    {
        PixelFormatDescriptor alpha8;
        alpha8.bitsPerPixelAndFlags = kFormatInteger | kFormatGrey | 8;
        alpha8.alphaMask = 0xFF;
        DeriveChannelRanges(alpha8);
        return alpha8;
    }
    case 2: return BuildColorPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kFormatInteger);
    case 3: return BuildColorPixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kFormatInteger);
    case 4: return BuildColorPixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kFormatInteger);
    case 5: return BuildColorPixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kFormatInteger);
    case 6: return BuildColorPixelFormat(128, 2, 4, 8, 1, kFormatFloat);
    case 7: return BuildColorPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, kFormatInteger);
    case 8: return BuildColorPixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kFormatInteger);
    case 13: return BuildColorPixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kFormatInteger);
    case 14: return BuildColorPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kFormatInteger);
    case 17: return BuildColorPixelFormat(64, 1, 2, 4, 8, kFormatHalf);
    default: return PixelFormatDescriptor();
    }
}

bool PixelFormatsEqual(const PixelFormatDescriptor& a, const PixelFormatDescriptor& b)
{
    return a.bitsPerPixelAndFlags == b.bitsPerPixelAndFlags && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

void BitmapImage::Init(int w, int h, int pitch, const PixelFormatDescriptor& descriptor, uint8_t* pixels)
{
    width = w;
    height = h;
    rowBytes = pitch;
    format = descriptor;
    data = pixels;
}

void BlitBitmapImage(const BitmapImage& destination, const BitmapImage& source, int mode)
{
    if (destination.width <= 0 || destination.height <= 0 || destination.data == nullptr || source.width <= 0 ||
        source.height <= 0 || source.data == nullptr)
        return;
    if (mode != 0 && (destination.width != source.width || destination.height != source.height))
    {
        ErrorString("Blitting images of different sizes with scaling is not supported");
        return;
    }
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    if (PixelFormatsEqual(destination.format, source.format))
    {
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(source.format.BytesPerPixel());
        for (int y = 0; y < height; ++y)
            std::memmove(destination.data + static_cast<size_t>(y) * destination.rowBytes,
                         source.data + static_cast<size_t>(y) * source.rowBytes, rowBytes);
        return;
    }
    if (!destination.format.Has(kFormatInteger) || !source.format.Has(kFormatInteger))
    {
        BlitFloatBitmapImage(destination, source);
        return;
    }
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    if (sourceBytes < 1 || sourceBytes > 4 || destinationBytes < 1 || destinationBytes > 4)
        return;
    PixelBlitter blitter;
    blitter.Setup(destination.format, source.format);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source.data + static_cast<size_t>(y) * source.rowBytes;
        uint8_t* out = destination.data + static_cast<size_t>(y) * destination.rowBytes;
        for (int x = 0; x < width; ++x)
            WritePixel(out + x * destinationBytes, destinationBytes, blitter.Convert(ReadPixel(in + x * sourceBytes, sourceBytes)));
    }
}

void FlipBitmapImageY(const BitmapImage& image)
{
    if (image.width <= 0 || image.height <= 0 || image.data == nullptr)
        return;
    const int bytes = image.format.BytesPerPixel();
    const bool rowUnit = image.format.Has(kFormatHalf) || image.format.Has(kFormatFloat) ||
                         (image.format.Has(kFormatInteger) && bytes >= 1 && bytes <= 4);
    if (!rowUnit)
        return;
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(bytes);
    std::vector<uint8_t> swap(rowBytes);
    uint8_t* top = image.data;
    uint8_t* bottom = image.data + static_cast<size_t>(image.height - 1) * image.rowBytes;
    while (top < bottom)
    {
        std::memcpy(swap.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, swap.data(), rowBytes);
        top += image.rowBytes;
        bottom -= image.rowBytes;
    }
}

uint16_t BlitterFloatToHalf(float value)
{
    if (value == 0.0f)
        return 0;
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t sign = (f >> 16) & 0x8000;
    const int floatExponent = static_cast<int>((f >> 23) & 0xFF);
    uint32_t mantissa = f & 0x7FFFFF;
    // Normal halves below the largest exponent: the table's fast path of the format.
    if (floatExponent >= 113 && floatExponent <= 141)
        return static_cast<uint16_t>((sign | static_cast<uint32_t>(floatExponent - 112) << 10) + ((mantissa + 0x1000) >> 13));
    int exponent = floatExponent - 112;
    if (exponent <= 0)
    {
        if (exponent < -10)
            return 0;
        mantissa = (mantissa | 0x800000) >> (1 - exponent);
        if ((mantissa & 0x1000) != 0)
            mantissa += 0x2000;
        return static_cast<uint16_t>(sign | (mantissa >> 13));
    }
    if (floatExponent == 255)
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa >> 13));
    if ((f & 0x1000) != 0)
    {
        mantissa += 0x2000;
        if ((mantissa & 0x800000) != 0)
        {
            mantissa = 0;
            ++exponent;
        }
    }
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00);
    return static_cast<uint16_t>(sign | static_cast<uint32_t>(exponent) << 10 | (mantissa >> 13));
}

float BlitterHalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    int exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | static_cast<uint32_t>(exponent + 112) << 23 | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        exponent = 1;
        while ((mantissa & 0x400) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        mantissa &= 0x3FF;
        bits = sign | static_cast<uint32_t>(exponent + 112) << 23 | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
