/*
 * Copies, converts, scales, flips and clears pixel images whose layouts are described by channel
 * masks. BlitBitmapImage chooses the path: equal formats without scaling are copied by rows, float
 * and half formats go to the float converters, same-format bilinear scaling goes to the integer
 * filters, and the rest uses a PixelBlitter set up once from the two formats. In integer formats a
 * mask marks bits of the pixel's little-endian value, while in float and half formats its single
 * bit is the index of a component. Images are views with a pitch; OwnedBitmapImage owns its
 * pixels, and its users test data for null first.
 */
#include "Runtime/Image/BitmapBlitter.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <vector>

namespace
{
// The work a blit still needs, as a bit set: 0 means a plain copy. BlitBitmapImage clears
// kBlitBilinear again when the formats differ.
enum BlitOperation : uint32_t
{
    kBlitScale = 1,
    kBlitConvert = 2,
    kBlitBilinear = 4,
};

// The zero test comes first because __builtin_ctz is undefined for 0. An empty mask gives -1, so
// callers that use the result as a shift or an offset test the mask beforehand; 0x07E0 gives 5.
int LowestBit(uint32_t mask)
{
    return mask == 0 ? -1 : __builtin_ctz(mask);
}

// 0x07E0 has 21 leading zeros and gives 10. __builtin_clz is undefined for 0 too, hence the -1.
int TopBit(uint32_t mask)
{
    return mask == 0 ? -1 : 31 - __builtin_clz(mask);
}

// The bits from a mask's lowest set bit to its highest, holes included, and the highest one's index.
void GetMaskBitRange(uint32_t mask, uint8_t& bitCount, uint8_t& topBit)
{
    // 0x07E0 runs from bit 5 to bit 10 and gives 6 bits with top bit 10. An empty mask gives 0
    // bits and 255, a top bit that no 32-bit mask can have.
    bitCount = static_cast<uint8_t>(mask == 0 ? 0 : TopBit(mask) - LowestBit(mask) + 1);
    topBit = static_cast<uint8_t>(mask == 0 ? 255 : TopBit(mask));
}

// Derives widths and top bits from the masks, so it has to run after the last mask is set.
void DeriveChannelRanges(PixelFormatDescriptor& format)
{
    // The slots run blue, green, red, alpha, unlike the red-first order of MaskOfChannel, so
    // readers of channelBits and channelTopBit have to index accordingly.
    const uint32_t masks[4] = {format.blueMask, format.greenMask, format.redMask, format.alphaMask};
    for (int slot = 0; slot < 4; ++slot)
        GetMaskBitRange(masks[slot], format.channelBits[slot], format.channelTopBit[slot]);
}

// Grey weights of blue, green and red per 8-bit value, truncated: white gives 254.
using LuminanceTable = std::array<std::array<uint8_t, 4>, 256>;
// Built on the first call and shared afterwards; C++ runs the initialisation of a function's
// static once even with several threads. Each product is truncated on its own, so white sums to 29
// + 149 + 76.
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

// Puts the first byte in the low bits, so the masks mean the same on a host of either byte order
// and the address needs no alignment. The bytes 0x10, 0x20, 0x30 read as 0x302010. More than 4
// bytes would shift by 32 or more, which C++ leaves undefined, so callers bound the size first.
uint32_t ReadPixel(const uint8_t* pixel, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
    return value;
}

// The inverse of ReadPixel: the lowest byte goes first and bits above the pixel's size are
// dropped, so a 3-byte pixel leaves the byte after it untouched.
void WritePixel(uint8_t* pixel, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        pixel[i] = static_cast<uint8_t>(value >> (8 * i));
}

// A shift by the full width or more is undefined in C++, so it is defined as 0 here.
// BilinearChannel relies on this, as its empty state has a right shift of 32.
uint32_t ShiftRight(uint32_t value, uint32_t shift)
{
    return shift >= 32 ? 0 : value >> shift;
}

uint32_t ShiftLeft(uint32_t value, uint32_t shift)
{
    return shift >= 32 ? 0 : value << shift;
}

// One channel's move: mask & ((pixel >> right) << left), the source's top bit onto the destination's. A
// narrower destination keeps the source's top bits; a wider one leaves its extra low bits 0, unless
// repeatBits asks for the source bits to repeat down the destination field (GL's normalisation of a
// narrower channel, and the alpha of the dedicated pairs).
struct ChannelShift
{
    // At most one of the two shifts is non-zero after AlignTopBits. In the default state the empty
    // mask makes Apply return 0, so a channel missing on either side adds nothing to the pixel.
    uint32_t leftShift = 0;
    uint32_t rightShift = 0;
    uint32_t mask = 0;
    uint32_t field = 0;      // the destination mask, where repeats land
    uint32_t fieldBits = 0;  // its width
    uint32_t repeatBits = 0; // the source field's width when its bits repeat, else 0

    // Five bits 10110 widened to eight start as 0xB0; the pass with shift 5 adds 0x05 and gives
    // 0xB5, and the next shift, 10, is past the field's 8 bits and ends the loop. A single set bit
    // takes passes of 1, 2 and 4 and fills all eight bits.
    uint32_t Apply(uint32_t pixel) const
    {
        uint32_t value = mask & ShiftLeft(ShiftRight(pixel, rightShift), leftShift);
        // Each pass doubles the repeated run below the aligned source bits.
        for (uint32_t shift = repeatBits; shift != 0 && shift < fieldBits; shift *= 2)
            value |= (value >> shift) & field;
        return value;
    }
};

// Top-bit alignment of a source mask onto a destination mask; nothing when either is empty. With repeat,
// a wider destination repeats the source bits.
ChannelShift AlignTopBits(uint32_t destinationMask, uint32_t sourceMask, bool repeat = false)
{
    ChannelShift shift;
    if (destinationMask == 0 || sourceMask == 0)
        return shift;
    // Aligning the top bits keeps the most significant part whichever side is wider. Red moved
    // from 0xF800 to 0xFF0000 gives d = 23 - 15 = 8, a left shift; the opposite move gives -8, a
    // right shift.
    const int d = TopBit(destinationMask) - TopBit(sourceMask);
    shift.leftShift = d > 0 ? static_cast<uint32_t>(d) : 0;
    shift.rightShift = d <= 0 ? static_cast<uint32_t>(-d) : 0;
    // Keeps the bits that exist on both sides: 0xF800 shifted left by 8 is 0xF80000, so the three
    // low bits of a 0xFF0000 field stay clear unless Apply repeats bits into them.
    shift.mask = destinationMask & ShiftLeft(ShiftRight(sourceMask, shift.rightShift), shift.leftShift);
    shift.field = destinationMask;
    shift.fieldBits = static_cast<uint32_t>(TopBit(destinationMask) - LowestBit(destinationMask) + 1);
    // Left at 0, the loop in Apply does not run. A source at least as wide as the destination
    // field skips it too, since the first shift already reaches fieldBits.
    if (repeat)
        shift.repeatBits = static_cast<uint32_t>(TopBit(sourceMask) - LowestBit(sourceMask) + 1);
    return shift;
}

// The six layouts with dedicated converters; their pairs follow the channel rule but widen alpha by
// repeating its bits.
bool IsKnownLayout(const PixelFormatDescriptor& format)
{
    // Equality covers the flags and the size as well as the masks, so a layout with the same
    // widths in another channel order is not one of these. Under kZeroLowBits a full 4-bit alpha
    // then widens to 0xF0, while between two different known layouts it becomes 0xFF.
    static const PixelFormatDescriptor kKnownLayouts[] = {
        BuildColorPixelFormat(8, 0xE0, 0x1C, 0x03, 0, kFormatInteger),                          // RGB332
        BuildColorPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, kFormatInteger),                   // RGB565
        BuildColorPixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kFormatInteger),                   // RGB888
        BuildColorPixelFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kFormatInteger),              // ARGB1555
        BuildColorPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kFormatInteger),              // ARGB4444
        BuildColorPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kFormatInteger),          // ARGB8888
    };
    for (const PixelFormatDescriptor& layout : kKnownLayouts)
        if (PixelFormatsEqual(format, layout))
            return true;
    return false;
}

// How a conversion widens: by the channel rule (extra low bits 0), or repeating every channel's bits as GL
// samples a narrower native layout.
enum class Widening
{
    // A full 5-bit red, 0x1F, becomes 0xF8 in eight bits here and 0xFF with kAsGLSamples.
    kZeroLowBits,
    kAsGLSamples,
};

// Integer conversion set up once per blit: each output pixel is the OR of its channel moves.
struct PixelBlitter
{
    // With a grey destination, red, green and blue produce 8-bit working values instead of final
    // positions, and grey places their weighted sum.
    ChannelShift red, green, blue, alpha, grey;
    uint32_t constantAlpha = 0;
    bool greyDestination = false;
    int sourceBytes = 0, destinationBytes = 0;

    // Has to run before Convert. It turns the two formats into shifts and masks, so that no
    // descriptor is looked at per pixel.
    void Setup(const PixelFormatDescriptor& destination, const PixelFormatDescriptor& source,
               Widening widening = Widening::kZeroLowBits)
    {
        sourceBytes = source.BytesPerPixel();
        destinationBytes = destination.BytesPerPixel();
        greyDestination = destination.Has(kFormatGrey);
        const bool greySource = source.Has(kFormatGrey);
        // A grey format keeps its grey in the blue mask, so all three colour moves read from
        // there. If that mask is empty the moves stay empty too, and the colour comes out as 0.
        const uint32_t sourceRed = greySource ? source.blueMask : source.redMask;
        const uint32_t sourceGreen = greySource ? source.blueMask : source.greenMask;
        const uint32_t sourceBlue = source.blueMask;
        const bool repeatColour = widening == Widening::kAsGLSamples;
        // Between two different known layouts alpha repeats its bits even under kZeroLowBits, so
        // the single alpha bit of ARGB1555 becomes 0xFF in ARGB8888, not 0x80. The colours still
        // follow the requested widening.
        const bool repeatAlpha =
            repeatColour || (!PixelFormatsEqual(destination, source) && IsKnownLayout(destination) && IsKnownLayout(source));
        alpha = AlignTopBits(destination.alphaMask, source.alphaMask, repeatAlpha);
        // A source without alpha counts as opaque, so the destination's whole alpha field is set.
        // The alpha move is empty in that case and the two cannot mix.
        constantAlpha = source.alphaMask == 0 ? destination.alphaMask : 0;
        if (!greyDestination)
        {
            red = AlignTopBits(destination.redMask, sourceRed, repeatColour);
            green = AlignTopBits(destination.greenMask, sourceGreen, repeatColour);
            blue = AlignTopBits(destination.blueMask, sourceBlue, repeatColour);
            return;
        }
        // Grey: colour channels to 8-bit working values, their luminance onto the grey mask.
        red = AlignTopBits(0xFF, sourceRed, repeatColour);
        green = AlignTopBits(0xFF, sourceGreen, repeatColour);
        blue = AlignTopBits(0xFF, sourceBlue, repeatColour);
        // The luminance is an 8-bit value, so 0xFF serves as its source mask. A grey source passes
        // through the weights as well, which turns 255 into 254 on the way to a different grey
        // format.
        grey = AlignTopBits(destination.blueMask, 0xFF);
    }

    uint32_t Convert(uint32_t pixel) const
    {
        const uint32_t out = constantAlpha | alpha.Apply(pixel);
        if (!greyDestination)
            return out | red.Apply(pixel) | green.Apply(pixel) | blue.Apply(pixel);
        const LuminanceTable& luminance = GetLuminanceTable();
        // The working values are confined to 0xFF by their masks, which keeps the indices inside
        // the 256 entries. The truncated products sum to 254 at most, so the result fits the 8
        // bits the grey move expects.
        const uint32_t y = luminance[blue.Apply(pixel)][0] + luminance[green.Apply(pixel)][1] +
                           luminance[red.Apply(pixel)][2];
        return out | grey.Apply(y);
    }
};

// Pixels of S bytes in, D bytes out, each through convert: the pixel sizes fixed per row loop.
template <int S, int D, class Convert>
void ConvertRowsOfSizes(const BitmapImage& destination, const BitmapImage& source, int width, int height, const Convert& convert)
{
    // Each row start is computed from the pitch, so padding after the width is neither read nor
    // written.
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source.data + static_cast<ptrdiff_t>(y) * source.rowBytes;
        uint8_t* out = destination.data + static_cast<ptrdiff_t>(y) * destination.rowBytes;
        for (int x = 0; x < width; ++x, in += S, out += D)
            WritePixel(out, D, convert(ReadPixel(in, S)));
    }
}

// The sizes become template arguments so that the loops in ReadPixel and WritePixel have constant
// counts. A size other than 1, 2 or 3 falls to the 4-byte case, so callers must have limited it to
// 1 to 4, as both public blits do before converting.
template <int S, class Convert>
void ConvertRowsFrom(const BitmapImage& destination, const BitmapImage& source, int width, int height, const Convert& convert)
{
    switch (destination.format.BytesPerPixel())
    {
    case 1: ConvertRowsOfSizes<S, 1>(destination, source, width, height, convert); break;
    case 2: ConvertRowsOfSizes<S, 2>(destination, source, width, height, convert); break;
    case 3: ConvertRowsOfSizes<S, 3>(destination, source, width, height, convert); break;
    default: ConvertRowsOfSizes<S, 4>(destination, source, width, height, convert); break;
    }
}

// Chooses the source size, then ConvertRowsFrom chooses the destination size; together they reach
// 16 instances of the row loop for each kind of convert.
template <class Convert>
void ConvertRowsWith(const BitmapImage& destination, const BitmapImage& source, int width, int height, const Convert& convert)
{
    switch (source.format.BytesPerPixel())
    {
    case 1: ConvertRowsFrom<1>(destination, source, width, height, convert); break;
    case 2: ConvertRowsFrom<2>(destination, source, width, height, convert); break;
    case 3: ConvertRowsFrom<3>(destination, source, width, height, convert); break;
    default: ConvertRowsFrom<4>(destination, source, width, height, convert); break;
    }
}

// Where every channel on both sides is a whole byte, a conversion only moves bytes: for each
// destination byte, the source byte it takes, or kFullByte / kZeroByte.
constexpr int kZeroByte = -1, kFullByte = -2;

// Fails for grey formats, whose colour needs weighting, and for a channel that is not one whole
// aligned byte inside the pixel; moves is meaningful just when the result is true. From a 24-bit
// layout with red 0xFF0000 and blue 0xFF to a 32-bit one with red 0xFF and blue 0xFF0000, moves
// becomes 2, 1, 0, kFullByte.
bool BuildByteMoves(const PixelFormatDescriptor& destination, const PixelFormatDescriptor& source, int (&moves)[4])
{
    if (destination.Has(kFormatGrey) || source.Has(kFormatGrey))
        return false;
    auto byteOf = [](uint32_t mask, int bytes) {
        if (mask == 0)
            return kZeroByte;
        const int low = LowestBit(mask);
        // 0xFF00 gives byte 1, while 0x07E0 gives -3. That value stands apart from kZeroByte
        // because an absent channel is allowed and a partial one is not.
        return low % 8 == 0 && mask == 0xFFu << low && low / 8 < bytes ? low / 8 : -3;
    };
    const uint32_t destinationMasks[4] = {destination.redMask, destination.greenMask, destination.blueMask, destination.alphaMask};
    const uint32_t sourceMasks[4] = {source.redMask, source.greenMask, source.blueMask, source.alphaMask};
    // Destination bytes that belong to no channel keep kZeroByte and are written as 0, which is
    // also what PixelBlitter::Convert leaves in them.
    for (int& move : moves)
        move = kZeroByte;
    for (int c = 0; c < 4; ++c)
    {
        const int to = byteOf(destinationMasks[c], destination.BytesPerPixel());
        const int from = byteOf(sourceMasks[c], source.BytesPerPixel());
        if (to == -3 || from == -3)
            return false;
        // A missing source colour gives 0 and a missing source alpha gives 255, matching
        // PixelBlitter, so the result does not depend on the path ConvertRows takes.
        if (to >= 0)
            moves[to] = from >= 0 ? from : (c == 3 ? kFullByte : kZeroByte);
    }
    return true;
}

// Byte moves between 4-byte pixels as shifts and masks of the whole word, the same for every byte
// and without a branch, so the compiler runs several pixels at a time.
void MoveBytesOfWords(const BitmapImage& destination, const BitmapImage& source, int width, int height, const int (&moves)[4])
{
    // A byte without a source byte has a keep of 0, so its term vanishes; a kFullByte one gets its
    // 0xFF from fill instead of from a test in the pixel loop.
    uint32_t shifts[4], keeps[4], fill = 0;
    for (int j = 0; j < 4; ++j)
    {
        shifts[j] = moves[j] >= 0 ? 8u * static_cast<uint32_t>(moves[j]) : 0u;
        keeps[j] = moves[j] >= 0 ? 0xFFu : 0u;
        fill |= moves[j] == kFullByte ? 0xFFu << (8 * j) : 0u;
    }
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source.data + static_cast<ptrdiff_t>(y) * source.rowBytes;
        uint8_t* out = destination.data + static_cast<ptrdiff_t>(y) * destination.rowBytes;
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            const uint32_t pixel = ReadPixel(in, 4);
            // With moves 2, 1, 0, 3 the pixel 0x11223344 becomes 0x11443322: bytes 0 and 2 change
            // places.
            uint32_t value = fill;
            for (int j = 0; j < 4; ++j)
                value |= ((pixel >> shifts[j]) & keeps[j]) << (8 * j);
            WritePixel(out, 4, value);
        }
    }
}

// The converting rows of an unscaled blit: byte moves where they do the work, a table of every
// source value for 1- and 2-byte sources of enough pixels, the channel moves otherwise.
void ConvertRows(const BitmapImage& destination, const BitmapImage& source, int width, int height, const PixelBlitter& blitter)
{
    int moves[4];
    if (BuildByteMoves(destination.format, source.format, moves))
    {
        const int destinationBytes = destination.format.BytesPerPixel(), sourceBytes = source.format.BytesPerPixel();
        // The word version reads and writes 4 bytes per pixel, so both sides need that size; other
        // sizes are moved byte by byte below.
        if (sourceBytes == 4 && destinationBytes == 4)
        {
            MoveBytesOfWords(destination, source, width, height, moves);
            return;
        }
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* in = source.data + static_cast<ptrdiff_t>(y) * source.rowBytes;
            uint8_t* out = destination.data + static_cast<ptrdiff_t>(y) * destination.rowBytes;
            for (int x = 0; x < width; ++x, in += sourceBytes, out += destinationBytes)
                for (int j = 0; j < destinationBytes; ++j)
                    out[j] = moves[j] >= 0 ? in[moves[j]] : (moves[j] == kFullByte ? 0xFF : 0);
        }
        return;
    }
    const int sourceBytes = source.format.BytesPerPixel();
    // One entry for each possible source value: 256 for one byte, 65536 for two. For 3 and 4 bytes
    // entries stays 0 and the table is skipped.
    const size_t entries = sourceBytes <= 2 ? size_t(1) << (8 * sourceBytes) : 0;
    // The table costs one Convert per entry, so it is built when there are at least that many
    // pixels: a 256 x 256 image of 2-byte pixels has exactly 65536 and uses it. The product is
    // taken in 64 bits so that it cannot overflow int.
    if (entries != 0 && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) >= entries)
    {
        std::unique_ptr<uint32_t[]> table(new uint32_t[entries]);
        for (size_t value = 0; value < entries; ++value)
            table[value] = blitter.Convert(static_cast<uint32_t>(value));
        // ReadPixel of 1 or 2 bytes cannot exceed the table's last index, so the lookup has no
        // bounds test.
        const uint32_t* lookup = table.get();
        ConvertRowsWith(destination, source, width, height, [lookup](uint32_t pixel) { return lookup[pixel]; });
        return;
    }
    ConvertRowsWith(destination, source, width, height, [&blitter](uint32_t pixel) { return blitter.Convert(pixel); });
}

// Direct layouts of the float converters: integer colour formats of whole bytes per channel.
bool IsByteLayout(const PixelFormatDescriptor& format)
{
    // A format accepted here lets the float converters address a channel as the byte at LowestBit
    // / 8. Red, green and blue must exist, while alpha may be missing; the top-bit test keeps that
    // byte inside the pixel.
    if (!format.Has(kFormatInteger) || !format.Has(kFormatColor))
        return false;
    const int bytes = format.BytesPerPixel();
    if (bytes != 3 && bytes != 4)
        return false;
    for (uint32_t mask : {format.redMask, format.greenMask, format.blueMask, format.alphaMask})
        if (mask != 0 && (LowestBit(mask) % 8 != 0 || mask != 0xFFu << LowestBit(mask) || TopBit(mask) >= 8 * bytes))
            return false;
    return format.redMask != 0 && format.greenMask != 0 && format.blueMask != 0;
}

// This layout passes IsByteLayout, which ends the recursion of the two converters that use it for
// their intermediate image.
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

// A grey format's grey (kept in the blue slot) for each of red, green and blue; the channel's own
// mask otherwise.
uint32_t GreyOrChannelMask(const PixelFormatDescriptor& format, int channel)
{
    return format.Has(kFormatGrey) && channel < 3 ? format.blueMask : MaskOfChannel(format, channel);
}

// The position is the index of the mask's one bit and counts components, not bytes: a half alpha
// with mask 8 is at position 3, byte offset 6. memcpy keeps the access valid at any alignment.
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

// Mirrors ReadFloatChannel. The value is not clamped here; for a half, BlitterFloatToHalf decides
// what becomes of one outside its range.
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


// Converts through an ARGB8888 image when the integer side is not a byte layout.
void ConvertBytesToFloatImage(const BitmapImage& destination, const BitmapImage& source)
{
    // The loop below reads channels as whole bytes. Another layout, RGB565 for instance, is first
    // widened to ARGB8888, where a full red of 0x1F arrives as 0xF8 and gives 248 / 255, not 1.
    if (!IsByteLayout(source.format))
    {
        const OwnedBitmapImage intermediate(source.width, source.height, ARGB8888Layout());
        if (intermediate.data == nullptr)
            return;
        BlitBitmapImage(intermediate, source, kImageBlitModeNone);
        ConvertBytesToFloatImage(destination, intermediate);
        return;
    }
    // Nothing is scaled here: the overlap counted from the first pixel is converted, and the rest
    // of a larger destination stays as it was.
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* in = source.data + static_cast<size_t>(y) * source.rowBytes + static_cast<size_t>(x) * sourceBytes;
            uint8_t* out = destination.data + static_cast<size_t>(y) * destination.rowBytes +
                           static_cast<size_t>(x) * destinationBytes;
            float values[4]; // red, green, blue, alpha
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t sourceMask = MaskOfChannel(source.format, channel);
                // A missing channel reads as 255, so a source without alpha is opaque. The mask is
                // tested first because LowestBit of an empty mask is -1.
                values[channel] = static_cast<float>(sourceMask == 0 ? 255 : in[LowestBit(sourceMask) / 8]);
            }
            if (destination.format.Has(kFormatGrey))
            {
                // Divisions rather than the colour path's multiplication, summed in this order.
                const float grey = (values[0] / 255.0f) * 0.299f + ((values[2] / 255.0f) * 0.114f + (values[1] / 255.0f) * 0.587f);
                // Either mask may be empty in a grey format, hence the separate tests; an empty
                // one would give position -1, before the pixel.
                if (destination.format.blueMask != 0)
                    WriteFloatChannel(out, destination.format, LowestBit(destination.format.blueMask), grey);
                if (destination.format.alphaMask != 0)
                    WriteFloatChannel(out, destination.format, LowestBit(destination.format.alphaMask), values[3] / 255.0f);
                continue;
            }
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t destinationMask = MaskOfChannel(destination.format, channel);
                // The factor is 1 / 255 as a float, so a byte of 51 gives about 0.2.
                if (destinationMask != 0)
                    WriteFloatChannel(out, destination.format, LowestBit(destinationMask), values[channel] * 0.003921569f);
            }
        }
}

void ConvertFloatToBytesImage(const BitmapImage& destination, const BitmapImage& source)
{
    // Here the destination may need the ARGB8888 step, so values are rounded to 8 bits first and
    // then cut to the narrower channel: 0.5 becomes 128 and lands in a 5-bit field as 16.
    if (!IsByteLayout(destination.format))
    {
        const OwnedBitmapImage intermediate(destination.width, destination.height, ARGB8888Layout());
        if (intermediate.data == nullptr)
            return;
        ConvertFloatToBytesImage(intermediate, source);
        BlitBitmapImage(destination, intermediate, kImageBlitModeNone);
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
                // Bytes of the destination pixel that belong to no channel are skipped and keep
                // their contents.
                const uint32_t destinationMask = MaskOfChannel(destination.format, channel);
                if (destinationMask == 0)
                    continue;
                // A grey source gives its grey to red, green and blue.
                const uint32_t sourceMask = GreyOrChannelMask(source.format, channel);
                // A channel the source lacks is written as 255, colour included, unlike the
                // integer paths, where a missing colour gives 0.
                out[LowestBit(destinationMask) / 8] =
                    sourceMask == 0 ? 255 : ClampedFloatToByte(ReadFloatChannel(in, source.format, LowestBit(sourceMask)));
            }
        }
}

// Channels by name between float and half images; a missing channel gives 1.
void ConvertFloatImageChannels(const BitmapImage& destination, const BitmapImage& source)
{
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    // Equal component types allow the raw bits to be copied; between half and float the value has
    // to be converted.
    const bool sameKind = destination.format.Has(kFormatHalf) == source.format.Has(kFormatHalf);
    // Colour into grey needs the weights, while grey into grey takes the ordinary channel loop
    // below.
    const bool toGrey = destination.format.Has(kFormatGrey) && !source.format.Has(kFormatGrey);
    const int channelBytes = destination.format.Has(kFormatHalf) ? 2 : 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* in = source.data + static_cast<size_t>(y) * source.rowBytes + static_cast<size_t>(x) * sourceBytes;
            uint8_t* out = destination.data + static_cast<size_t>(y) * destination.rowBytes +
                           static_cast<size_t>(x) * destinationBytes;
            if (toGrey)
            {
                float values[4];
                for (int channel = 0; channel < 4; ++channel)
                {
                    const uint32_t sourceMask = MaskOfChannel(source.format, channel);
                    values[channel] = sourceMask == 0 ? 1.0f : ReadFloatChannel(in, source.format, LowestBit(sourceMask));
                }
                // Green and blue are summed first and red is added last; regrouping the sum can
                // change its last bits.
                if (destination.format.blueMask != 0)
                    WriteFloatChannel(out, destination.format, LowestBit(destination.format.blueMask),
                                      values[0] * 0.299f + (values[1] * 0.587f + values[2] * 0.114f));
                if (destination.format.alphaMask != 0)
                    WriteFloatChannel(out, destination.format, LowestBit(destination.format.alphaMask), values[3]);
                continue;
            }
            const bool greyToColour = source.format.Has(kFormatGrey) && !destination.format.Has(kFormatGrey);
            for (int channel = 0; channel < 4; ++channel)
            {
                const uint32_t destinationMask = MaskOfChannel(destination.format, channel);
                if (destinationMask == 0)
                    continue;
                const uint32_t sourceMask = GreyOrChannelMask(source.format, channel);
                const int to = LowestBit(destinationMask);
                // Grey spread over the colour channels goes through a float, as the formulas say.
                if (greyToColour && sourceMask != 0 && channel < 3)
                {
                    WriteFloatChannel(out, destination.format, to, ReadFloatChannel(in, source.format, LowestBit(sourceMask)));
                    continue;
                }
                if (sourceMask != 0 && sameKind) // bits kept, NaN payloads included
                    std::memcpy(out + channelBytes * to, in + channelBytes * LowestBit(sourceMask), channelBytes);
                else
                    WriteFloatChannel(out, destination.format, to,
                                      sourceMask == 0 ? 1.0f : ReadFloatChannel(in, source.format, LowestBit(sourceMask)));
            }
        }
}

const char* const kFloatBilinearOnlyRGBA = "Bilinear floating-point blitter is only supported for RGBA float formats";
const char* const kFloatBilinearDifferentFormats =
    "Bilinear floating-point blitter is not supported for different pixel formats";

// Reached when at least one side is not a full float format: equal formats then get the message
// about the supported layout, differing ones the message about the mismatch.
void ReportFloatBilinearUnsupported(const BitmapImage& destination, const BitmapImage& source)
{
    ErrorString(PixelFormatsEqual(destination.format, source.format) ? kFloatBilinearOnlyRGBA
                                                                      : kFloatBilinearDifferentFormats);
}

// Per axis, in 16.16: a smaller destination maps pixel centres onto pixel centres; a larger or
// equal one maps its first and last pixels onto the source's.
struct AxisSampling
{
    // The first sample's position and the distance between samples, in units of 1/65536 of a
    // source pixel.
    uint32_t start = 0, step = 0;
};

// Shrinking 4 pixels to 2 gives step 0x20000 and start 0x10000 - 0x8000 = 0x8000, so the samples
// lie at 0.5 and 2.5. Growing 2 to 4 gives step 0x10000 / 3 = 0x5555 and a last position of
// 0xFFFF: the division truncates, so that sample falls just short of pixel 1. BlitBitmapImage
// keeps both counts positive and below 32768, so the shift by 16 fits in 32 bits.
AxisSampling BilinearAxis(int source, int destination)
{
    AxisSampling axis;
    // The second branch meets a destination of one pixel just when the source has one pixel too;
    // the max then prevents a division by zero, and the step is 0.
    if (destination < source)
    {
        axis.step = (static_cast<uint32_t>(source) << 16) / static_cast<uint32_t>(destination);
        // A shrinking step is at least 0x10000, so half of it less 0x8000 cannot drop below 0 and
        // wrap.
        axis.start = axis.step / 2 - 0x8000;
    }
    else
        axis.step = ((static_cast<uint32_t>(source) << 16) - 0x10000) / static_cast<uint32_t>(std::max(destination - 1, 1));
    return axis;
}

// Samples the source under the centre of each destination pixel. 4 to 2 gives step 0x20000 and
// start 0x10000, so pixels 1 and 3 are taken; 2 to 4 gives 0x4000, 0xC000, 0x14000 and 0x1C000, so
// pixels 0, 0, 1 and 1.
AxisSampling PointAxis(int source, int destination)
{
    AxisSampling axis;
    axis.step = (static_cast<uint32_t>(source) << 16) / static_cast<uint32_t>(destination);
    axis.start = axis.step / 2;
    return axis;
}

// Sample index of a 16.16 position, never past the last of count.
int SampleIndex(uint32_t position, int count)
{
    // Positions are unsigned, so the lower end needs no clamp, and the shift leaves at most 65535,
    // which an int holds.
    return std::min(static_cast<int>(position >> 16), count - 1);
}

// Checks no range, so x and y must lie inside the image. Both offsets are widened before the
// multiplication so that a large image cannot overflow int.
uint8_t* PixelAt(const BitmapImage& image, int x, int y)
{
    return image.data + static_cast<ptrdiff_t>(y) * image.rowBytes +
           static_cast<ptrdiff_t>(x) * image.format.BytesPerPixel();
}

// Both images of four floats in one format; anything else is reported and nothing written.
void BilinearScaleFloatImage(const BitmapImage& destination, const BitmapImage& source)
{
    // The filter mixes the four floats by their place in the pixel without looking at the masks,
    // so both sides need the same component order.
    if (!PixelFormatsEqual(destination.format, source.format))
    {
        ErrorString(kFloatBilinearDifferentFormats);
        return;
    }
    if (source.format.BytesPerPixel() != 16 || !source.format.Has(kFormatFloat))
    {
        ErrorString(kFloatBilinearOnlyRGBA);
        return;
    }
    const AxisSampling across = BilinearAxis(source.width, destination.width);
    const AxisSampling down = BilinearAxis(source.height, destination.height);
    for (int i = 0; i < destination.height; ++i)
    {
        const uint32_t y = down.start + static_cast<uint32_t>(i) * down.step;
        const int row = SampleIndex(y, source.height);
        // The neighbour is clamped as well, so at the last row, and likewise at the last column, a
        // pixel is mixed with itself instead of with memory past the image.
        const int nextRow = std::min(row + 1, source.height - 1);
        // The low 16 bits of a position are its fraction, and the factor brings them into the
        // range from 0 to just under 1.
        const float fy = static_cast<float>(y & 0xFFFF) * 0x1p-16f;
        for (int k = 0; k < destination.width; ++k)
        {
            const uint32_t x = across.start + static_cast<uint32_t>(k) * across.step;
            const int j = SampleIndex(x, source.width);
            const int right = std::min(j + 1, source.width - 1);
            const float fx = static_cast<float>(x & 0xFFFF) * 0x1p-16f;
            float p00[4], p10[4], p01[4], p11[4], out[4];
            std::memcpy(p00, PixelAt(source, j, row), 16);
            std::memcpy(p10, PixelAt(source, right, row), 16);
            std::memcpy(p01, PixelAt(source, j, nextRow), 16);
            std::memcpy(p11, PixelAt(source, right, nextRow), 16);
            for (int c = 0; c < 4; ++c)
            {
                const float top = p10[c] * fx + p00[c] * (1.0f - fx);
                const float bottom = p11[c] * fx + p01[c] * (1.0f - fx);
                out[c] = top * (1.0f - fy) + bottom * fy;
            }
            std::memcpy(PixelAt(destination, k, i), out, 16);
        }
    }
}

// Every blit with a float or half side. Scaling exists for four-float images only; point
// sampling scales bilinearly there too.
// Whether every channel of a float or half format is one bit naming a channel inside the pixel.
bool FloatChannelsInsidePixel(const PixelFormatDescriptor& format)
{
    // A mask such as 4 names component 2 and must have no second bit, which mask & (mask - 1)
    // tests. The component's end has to fit as well: a half alpha of mask 8 ends at (3 + 1) * 2 =
    // 8 bytes, exactly the size of a 64-bit pixel.
    const int channelBytes = format.Has(kFormatHalf) ? 2 : 4;
    for (uint32_t mask : {format.redMask, format.greenMask, format.blueMask, format.alphaMask})
        if (mask != 0 && ((mask & (mask - 1)) != 0 || (LowestBit(mask) + 1) * channelBytes > format.BytesPerPixel()))
            return false;
    return true;
}

// Handles integer to float, float to integer and float to float. A side that is neither an integer
// format nor a float one with its channels inside the pixel matches none of these, and the
// destination stays as it was without a message.
void BlitFloatBitmapImage(const BitmapImage& destination, const BitmapImage& source, int mode)
{
    const uint32_t floatKinds = kFormatFloat | kFormatHalf;
    const bool sourceInteger = source.format.Has(kFormatInteger), destinationInteger = destination.format.Has(kFormatInteger);
    // Component offsets come straight from the masks, so a format whose channels reach past its
    // pixel is refused before ReadFloatChannel or WriteFloatChannel can use it.
    const bool sourceFloat = !sourceInteger && source.format.Has(floatKinds) && FloatChannelsInsidePixel(source.format);
    const bool destinationFloat =
        !destinationInteger && destination.format.Has(floatKinds) && FloatChannelsInsidePixel(destination.format);
    const bool scaling = mode != kImageBlitModeNone && (destination.width != source.width || destination.height != source.height);
    if (sourceInteger && destinationFloat)
    {
        if (!scaling)
            ConvertBytesToFloatImage(destination, source);
        else if (!destination.format.Has(kFormatFloat))
            ErrorString(kFloatBilinearOnlyRGBA);
        else
        {
            // Converts first and scales second, because the filter needs four floats on both
            // sides. The intermediate image therefore has the source's size and the destination's
            // format.
            const OwnedBitmapImage converted(source.width, source.height, destination.format);
            if (converted.data == nullptr)
                return;
            ConvertBytesToFloatImage(converted, source);
            BilinearScaleFloatImage(destination, converted);
        }
    }
    else if (sourceFloat && destinationInteger)
    {
        if (!scaling)
            ConvertFloatToBytesImage(destination, source);
        else if (!source.format.Has(kFormatFloat))
            ErrorString(kFloatBilinearOnlyRGBA);
        else
        {
            // Scales first and converts second, so rounding to bytes happens after the filtering
            // and not before it.
            const OwnedBitmapImage scaled(destination.width, destination.height, source.format);
            if (scaled.data == nullptr)
                return;
            BilinearScaleFloatImage(scaled, source);
            ConvertFloatToBytesImage(destination, scaled);
        }
    }
    else if (sourceFloat && destinationFloat)
    {
        if (!scaling)
            ConvertFloatImageChannels(destination, source);
        else if (destination.format.Has(kFormatFloat) && source.format.Has(kFormatFloat))
            BilinearScaleFloatImage(destination, source);
        else
            ReportFloatBilinearUnsupported(destination, source);
    }
}

// Point sampling of one format: pixel bytes copied from their sampled positions.
void PointScaleRow(uint8_t* out, const uint8_t* row, int width, int bytes, AxisSampling across, int sourceWidth)
{
    // Copies whole pixels as bytes, so any pixel size works as long as both rows share a format.
    // memcpy requires that the two pixels do not overlap.
    for (int i = 0; i < width; ++i)
        std::memcpy(out + static_cast<ptrdiff_t>(i) * bytes,
                    row + static_cast<ptrdiff_t>(SampleIndex(across.start + static_cast<uint32_t>(i) * across.step, sourceWidth)) * bytes,
                    static_cast<size_t>(bytes));
}

// Bilinear filter of one channel on an 8-bit working value: the window of eight bits from the
// channel's top bit down (a narrow channel's window also holds the bits below it).
struct BilinearChannel
{
    // The defaults describe an absent channel: the right shift of 32 makes Working return 0, and
    // the empty mask makes Place return 0.
    uint32_t leftShift = 0, rightShift = 32, mask = 0;

    // Green at 0x0F00 has top bit 11, so d = -4 and the window is bits 4 to 11, with green above
    // whatever lies in bits 4 to 7. Alpha at 0x000F has top bit 3, so d = 4 and its four bits move
    // to the top of the window with zeros below.
    static BilinearChannel Of(uint32_t channelMask)
    {
        BilinearChannel channel;
        if (channelMask == 0)
            return channel;
        const int d = 7 - TopBit(channelMask);
        channel.leftShift = static_cast<uint32_t>(std::max(d, 0));
        channel.rightShift = static_cast<uint32_t>(std::max(-d, 0));
        // Limits writing to bits that are both in the channel and in the window: a channel wider
        // than 8 bits keeps its top 8, and its lower bits come out as 0.
        channel.mask = channelMask & ((0xFFu >> channel.leftShift) << channel.rightShift);
        return channel;
    }
    // Bits from below a narrow channel take part in the mixing and can carry into the channel's
    // own bits. Place then masks them away, so they do not reach the neighbouring channel.
    uint32_t Working(uint32_t pixel) const { return ShiftLeft(ShiftRight(pixel, rightShift), leftShift) & 0xFF; }
    uint32_t Place(uint32_t value) const { return mask & ShiftLeft(value >> leftShift, rightShift); }
};

// A channel filtered at its own width with weights of `weightBits` bits, truncating after each
// stage: the layouts with filters of their own.
struct FieldChannel
{
    // Values stay at the field's own width: with 5 weight bits, 31 mixed half and half with 0
    // gives (31 * 16 + 0 * 16) >> 5 = 15.
    uint32_t low = 0, fieldMask = 0, weightBits = 8;
    bool copied = false; // taken from the top-left pixel

    uint32_t Field(uint32_t pixel) const { return (pixel >> low) & fieldMask; }
};

struct BilinearLayout
{
    int channelCount = 0;
    FieldChannel channels[4];
};

// The layouts of the dedicated bilinear filters, matched by masks; channelCount 0 otherwise.
BilinearLayout DedicatedBilinearLayout(const PixelFormatDescriptor& format)
{
    struct Known
    {
        int bits;
        uint32_t red, green, blue, alpha;
        uint32_t weightBits;
        bool alphaCopied;
    };
    // A 1-bit alpha mixed with truncation would fall to 0 as soon as a neighbour with any weight
    // is 0, so ARGB1555 copies it instead.
    static const Known known[] = {
        {16, 0xF800, 0x7E0, 0x1F, 0, 5, false},              // RGB565
        {24, 0xFF0000, 0xFF00, 0xFF, 0, 8, false},           // RGB888
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, 5, true},          // ARGB1555
        {16, 0xF00, 0xF0, 0xF, 0xF000, 4, false},            // ARGB4444
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 8, false},  // ARGB8888
    };
    BilinearLayout layout;
    for (const Known& k : known)
    {
        // Compares whole descriptors, flags included, so the same masks in a format of another
        // kind do not match.
        if (!PixelFormatsEqual(format, BuildColorPixelFormat(k.bits, k.red, k.green, k.blue, k.alpha, kFormatInteger)))
            continue;
        for (uint32_t mask : {k.red, k.green, k.blue, k.alpha})
        {
            if (mask == 0)
                continue;
            // Channels are packed without gaps, so RGB565, which has no alpha, ends with a
            // channelCount of 3.
            FieldChannel& channel = layout.channels[layout.channelCount++];
            channel.low = static_cast<uint32_t>(LowestBit(mask));
            channel.fieldMask = mask >> channel.low;
            channel.weightBits = k.weightBits;
            channel.copied = k.alphaCopied && mask == k.alpha;
        }
        break;
    }
    return layout;
}

// Same-format bilinear scaling of an integer image onto the whole destination.
// The sampled columns of a row, the same for every row: left and right source pixel and the
// 16-bit fraction.
struct BilinearColumn
{
    // Both index source pixels, and they are equal at the right edge, where right is clamped. The
    // fraction is the weight of the right pixel.
    int left, right;
    uint32_t fraction;
};

// Computed once per image, so the row loop does not repeat the position arithmetic. left cannot
// decrease from one column to the next, which BilinearScaleByteChannels relies on.
std::vector<BilinearColumn> BilinearColumns(int sourceWidth, int destinationWidth)
{
    const AxisSampling across = BilinearAxis(sourceWidth, destinationWidth);
    std::vector<BilinearColumn> columns(static_cast<size_t>(destinationWidth));
    for (int k = 0; k < destinationWidth; ++k)
    {
        const uint32_t x = across.start + static_cast<uint32_t>(k) * across.step;
        const int j = SampleIndex(x, sourceWidth);
        columns[static_cast<size_t>(k)] = {j, std::min(j + 1, sourceWidth - 1), x & 0xFFFF};
    }
    return columns;
}

// One output pixel of the byte filter: each row's pair mixed with 8-bit weights and truncated,
// then the two rows likewise.
template <int Bytes>
void FilterBytePixel(const uint8_t* top, const uint8_t* bottom, const BilinearColumn& column, uint32_t fyw, uint8_t* out)
{
    // The weights 256 - fxw and fxw add up to 256, so equal pixels keep their value exactly, while
    // 255 beside 0 at half way gives 255 * 128 >> 8 = 127.
    const uint32_t fxw = column.fraction >> 8;
    const uint8_t *p00 = top + column.left * Bytes, *p10 = top + column.right * Bytes;
    const uint8_t *p01 = bottom + column.left * Bytes, *p11 = bottom + column.right * Bytes;
    for (int c = 0; c < Bytes; ++c)
    {
        const uint32_t upper = (p00[c] * (256 - fxw) + p10[c] * fxw) >> 8;
        const uint32_t lower = (p01[c] * (256 - fxw) + p11[c] * fxw) >> 8;
        out[c] = static_cast<uint8_t>((upper * (256 - fyw) + lower * fyw) >> 8);
    }
}

// The same filter on two 4-byte pixels at once in 16-bit lanes: every product and sum is at most
// 255 x 256, so the lanes hold the scalar filter's values exactly. Each column's two source pixels
// are adjacent (but at the right edge, where the scalar filter takes over); its weights are
// (256 - fraction) for the left pixel's four lanes and the fraction for the right one's.
struct PairedColumns
{
    // The alignment is what _mm_load_si128 in WeightsOf demands: it needs an address that is a
    // multiple of 16.
    struct Weights
    {
        alignas(16) int16_t lanes[8];
    };
    // Byte offsets into a row, not pixel indices; PairColumns has already multiplied them by 4.
    std::vector<int> left;
    std::vector<Weights> weights;

    __m128i WeightsOf(size_t k) const { return _mm_load_si128(reinterpret_cast<const __m128i*>(weights[k].lanes)); }
};

// count must stop before the first column whose right pixel is clamped, because the filter loads 8
// bytes from left and takes the second four as the right pixel.
PairedColumns PairColumns(const std::vector<BilinearColumn>& columns, size_t count)
{
    PairedColumns paired;
    for (size_t k = 0; k < count; ++k)
    {
        // The weight is 0 to 255 and its inverse 1 to 256, so both fit a signed 16-bit lane.
        const int16_t w = static_cast<int16_t>(columns[k].fraction >> 8), inverse = static_cast<int16_t>(256 - w);
        paired.left.push_back(columns[k].left * 4);
        paired.weights.push_back({{inverse, inverse, inverse, inverse, w, w, w, w}});
    }
    return paired;
}

// Handles columns k and k + 1. Each load takes a left and a right pixel and widens their bytes to
// 16-bit lanes; after the multiplication the low half holds the left products and the high half
// the right ones.
inline __m128i MixFourBytePairOfRow(const uint8_t* row, const PairedColumns& columns, size_t k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns.left[k])), zero),
        columns.WeightsOf(k));
    const __m128i second = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + columns.left[k + 1])), zero),
        columns.WeightsOf(k + 1));
    // Regroups the halves so that one addition joins left and right products: the low four lanes
    // become column k, the high four column k + 1. The shift has to be logical, because a sum of
    // up to 255 * 256 = 65280 uses the lane's top bit.
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second)), 8);
}

// Four output pixels from columns k to k + 3.
inline void FilterFourBytePixels(const uint8_t* top, const uint8_t* bottom, const PairedColumns& columns, size_t k,
                                 __m128i rowWeights, __m128i rowWeightsInverse, uint8_t* out)
{
    // Mixes both rows across and then down for two columns, so the calls for k and k + 2 cover the
    // four pixels.
    auto mixRows = [&](size_t at) {
        const __m128i upper = MixFourBytePairOfRow(top, columns, at), lower = MixFourBytePairOfRow(bottom, columns, at);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(upper, rowWeightsInverse), _mm_mullo_epi16(lower, rowWeights)),
                              8);
    };
    const __m128i firstPair = mixRows(k), secondPair = mixRows(k + 2);
    // Packing with saturation alters nothing here, as each lane is at most 255. The unaligned
    // store lets the output row start at any address.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(firstPair, secondPair));
}

// RGB888 and ARGB8888, whose channels are the pixel's bytes: 8-bit weights on each byte.
template <int Bytes>
void BilinearScaleByteChannels(const BitmapImage& destination, const BitmapImage& source)
{
    const std::vector<BilinearColumn> columns = BilinearColumns(source.width, destination.width);
    const AxisSampling down = BilinearAxis(source.height, destination.height);
    // Columns up to `paired` have their right pixel next to their left one.
    size_t paired = 0;
    // Stops at the first column whose left pixel is the last of the row. Positions do not decrease
    // along the row, so the columns after it are clamped too.
    while (paired < columns.size() && columns[paired].right == columns[paired].left + 1)
        ++paired;
    // Just the 4-byte filter reads the pairs, so the 3-byte instance leaves them empty.
    const PairedColumns pairs = Bytes == 4 ? PairColumns(columns, paired) : PairedColumns();
    for (int i = 0; i < destination.height; ++i)
    {
        const uint32_t y = down.start + static_cast<uint32_t>(i) * down.step;
        const int row = SampleIndex(y, source.height);
        const uint8_t* top = source.data + static_cast<ptrdiff_t>(row) * source.rowBytes;
        const uint8_t* bottom = source.data + static_cast<ptrdiff_t>(std::min(row + 1, source.height - 1)) * source.rowBytes;
        const uint32_t fyw = (y & 0xFFFF) >> 8;
        uint8_t* out = destination.data + static_cast<ptrdiff_t>(i) * destination.rowBytes;
        size_t k = 0;
        if constexpr (Bytes == 4)
        {
            const __m128i rowWeights = _mm_set1_epi16(static_cast<int16_t>(fyw));
            const __m128i rowWeightsInverse = _mm_set1_epi16(static_cast<int16_t>(256 - fyw));
            // Takes groups of four while all four columns are paired. k and out advance together,
            // so the scalar loop picks up at the right pixel.
            for (; k + 4 <= paired; k += 4, out += 16)
                FilterFourBytePixels(top, bottom, pairs, k, rowWeights, rowWeightsInverse, out);
        }
        // Finishes the paired columns left over and the clamped ones, or does the whole row for
        // 3-byte pixels.
        for (; k < columns.size(); ++k, out += Bytes)
            FilterBytePixel<Bytes>(top, bottom, columns[k], fyw, out);
    }
}

void BilinearScaleIntegerImage(const BitmapImage& destination, const BitmapImage& source)
{
    const int bytes = source.format.BytesPerPixel();
    const BilinearLayout dedicated = DedicatedBilinearLayout(source.format);
    // True for RGB888 and ARGB8888, whose 3 and 4 channels equal their pixel sizes. RGB565 has 3
    // channels in 2 bytes and goes on to the loop below, as does a layout without a dedicated
    // filter, whose count is 0.
    if (dedicated.channelCount == bytes && dedicated.channels[0].weightBits == 8)
    {
        if (bytes == 4)
            BilinearScaleByteChannels<4>(destination, source);
        else
            BilinearScaleByteChannels<3>(destination, source);
        return;
    }
    BilinearChannel generic[4];
    const uint32_t masks[4] = {source.format.redMask, source.format.greenMask, source.format.blueMask, source.format.alphaMask};
    for (int c = 0; c < 4; ++c)
        generic[c] = BilinearChannel::Of(masks[c]);
    const AxisSampling across = BilinearAxis(source.width, destination.width);
    const AxisSampling down = BilinearAxis(source.height, destination.height);
    for (int i = 0; i < destination.height; ++i)
    {
        const uint32_t y = down.start + static_cast<uint32_t>(i) * down.step;
        const int row = SampleIndex(y, source.height);
        const int nextRow = std::min(row + 1, source.height - 1);
        const uint32_t fy = y & 0xFFFF;
        for (int k = 0; k < destination.width; ++k)
        {
            const uint32_t x = across.start + static_cast<uint32_t>(k) * across.step;
            const int j = SampleIndex(x, source.width);
            const int right = std::min(j + 1, source.width - 1);
            const uint32_t fx = x & 0xFFFF;
            const uint32_t p00 = ReadPixel(PixelAt(source, j, row), bytes), p10 = ReadPixel(PixelAt(source, right, row), bytes);
            const uint32_t p01 = ReadPixel(PixelAt(source, j, nextRow), bytes), p11 = ReadPixel(PixelAt(source, right, nextRow), bytes);
            uint32_t out = 0;
            if (dedicated.channelCount != 0)
                for (int c = 0; c < dedicated.channelCount; ++c)
                {
                    const FieldChannel& channel = dedicated.channels[c];
                    // For a copied channel this is already the final value; the others replace it
                    // with the mixed one.
                    uint32_t value = channel.Field(p00);
                    if (!channel.copied)
                    {
                        // The weights are the top b bits of the fraction: with b = 5 a fraction of
                        // 0x8000 gives 0x8000 >> 11 = 16 out of 32.
                        const uint32_t b = channel.weightBits, whole = 1u << b;
                        const uint32_t fxw = fx >> (16 - b), fyw = fy >> (16 - b);
                        const uint32_t top = (channel.Field(p00) * (whole - fxw) + channel.Field(p10) * fxw) >> b;
                        const uint32_t bottom = (channel.Field(p01) * (whole - fxw) + channel.Field(p11) * fxw) >> b;
                        value = (top * (whole - fyw) + bottom * fyw) >> b;
                    }
                    out |= value << channel.low;
                }
            else
                for (const BilinearChannel& channel : generic)
                {
                    // The generic filter uses the full 16-bit fraction as its weight, out of
                    // 65536, and also truncates after each stage.
                    const uint64_t top = (uint64_t(channel.Working(p00)) * (65536 - fx) + uint64_t(channel.Working(p10)) * fx) >> 16;
                    const uint64_t bottom = (uint64_t(channel.Working(p01)) * (65536 - fx) + uint64_t(channel.Working(p11)) * fx) >> 16;
                    out |= channel.Place(static_cast<uint32_t>((top * (65536 - fy) + bottom * fy) >> 16));
                }
            WritePixel(PixelAt(destination, k, i), bytes, out);
        }
    }
}
}
// The size shares one word with the flags. For an integer kind the masks are bits of the pixel
// value; for a float or half kind each is a single bit whose index is the component's place. A
// mask of 0 means that the channel is absent.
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

// Integer masks refer to the value with the first byte lowest, so a red of 0xFF is the pixel's
// first byte in memory. A number without a case gives a default-constructed descriptor, not an
// error.
PixelFormatDescriptor BuildPixelFormatDescriptor(int textureFormat)
{
    switch (textureFormat)
    {
    case 1:
    {
        PixelFormatDescriptor alpha8;
        alpha8.bitsPerPixelAndFlags = kFormatInteger | kFormatGrey | 8;
        alpha8.alphaMask = 0xFF;
        // BuildColorPixelFormat would add kFormatColor to this grey format, so it is filled by
        // hand and the ranges have to be derived here.
        DeriveChannelRanges(alpha8);
        return alpha8;
    }
    case 2: return BuildColorPixelFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kFormatInteger);
    case 3: return BuildColorPixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0, kFormatInteger);
    case 4: return BuildColorPixelFormat(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kFormatInteger);
    case 5: return BuildColorPixelFormat(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kFormatInteger);
    // Four-byte components: alpha has bit 0 and comes first, then red, green and blue at byte
    // offsets 4, 8 and 12.
    case 6: return BuildColorPixelFormat(128, 2, 4, 8, 1, kFormatFloat);
    case 7: return BuildColorPixelFormat(16, 0xF800, 0x07E0, 0x001F, 0, kFormatInteger);
    case 8: return BuildColorPixelFormat(24, 0xFF0000, 0xFF00, 0xFF, 0, kFormatInteger);
    case 13: return BuildColorPixelFormat(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kFormatInteger);
    case 14: return BuildColorPixelFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kFormatInteger);
    // Two-byte components in the order red, green, blue, alpha, the last at byte offset 6.
    case 17: return BuildColorPixelFormat(64, 1, 2, 4, 8, kFormatHalf);
    default: return PixelFormatDescriptor();
    }
}

// The channel ranges are left out because they follow from the masks. Formats with the same masks
// but different flags count as different, so a blit between them is a conversion, not a copy.
bool PixelFormatsEqual(const PixelFormatDescriptor& a, const PixelFormatDescriptor& b)
{
    return a.bitsPerPixelAndFlags == b.bitsPerPixelAndFlags && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

void BitmapImage::Init(int w, int h, int pitch, const PixelFormatDescriptor& descriptor, uint8_t* pixels)
{
    // Stores the pointer without copying pixels, so they must outlive the view. The pitch may
    // exceed the bytes of one row, as it does in the cropped views of BlitBitmapImageAt.
    width = w;
    height = h;
    rowBytes = pitch;
    format = descriptor;
    data = pixels;
}

OwnedBitmapImage::OwnedBitmapImage(int w, int h, const PixelFormatDescriptor& descriptor)
{
    const size_t bytes = static_cast<size_t>(descriptor.BytesPerPixel());
    // A refused size returns before Init, which the converters detect by testing data. The row
    // limit exists because the pitch is an int.
    if (w <= 0 || h <= 0 || bytes == 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * bytes >= (uint64_t(1) << 40) ||
        static_cast<uint64_t>(w) * bytes > INT32_MAX)
        return;
    // The trailing parentheses zero the buffer, which has room for one pixel beyond the last row.
    // Rows are packed without padding.
    Init(w, h, static_cast<int>(static_cast<size_t>(w) * bytes), descriptor,
         new uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h) * bytes + bytes]());
}

OwnedBitmapImage::~OwnedBitmapImage()
{
    delete[] data;
}

bool IntersectRects(IntRect& out, const IntRect& a, const IntRect& b)
{
    // In 64 bits, so that rectangles near the int range cannot wrap into an overlap.
    const int64_t aRight = int64_t(a.x) + a.width - 1, aBottom = int64_t(a.y) + a.height - 1;
    const int64_t bRight = int64_t(b.x) + b.width - 1, bBottom = int64_t(b.y) + b.height - 1;
    // Edges are inclusive, so rectangles that merely touch do not overlap: x 0 with width 4 ends
    // at 3, and a neighbour at x 4 is apart. An empty rectangle overlaps nothing, and out is not
    // written in either case.
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0 || aRight < b.x || aBottom < b.y ||
        a.x > bRight || a.y > bBottom)
        return false;
    out.x = std::max(a.x, b.x);
    out.y = std::max(a.y, b.y);
    const int64_t right = std::min(aRight, bRight), bottom = std::min(aBottom, bBottom);
    if (right < out.x || bottom < out.y)
        return false;
    // The + 1 turns inclusive edges back into a size: {0, 0, 10, 10} and {-3, 2, 5, 5} share x 0
    // to 1 and y 2 to 6, which gives {0, 2, 2, 5}.
    out.width = static_cast<int32_t>(right - out.x + 1);
    out.height = static_cast<int32_t>(bottom - out.y + 1);
    return true;
}

// mode has an effect just when the sizes differ. Empty images and null pixels are ignored without
// a message. The order of the tests matters, since each narrows the formats for the code after it:
// the plain copy suits any pixel size, while the integer paths need 1 to 4 bytes.
void BlitBitmapImage(const BitmapImage& destination, const BitmapImage& source, int mode)
{
    if (destination.width <= 0 || destination.height <= 0 || destination.data == nullptr || source.width <= 0 ||
        source.height <= 0 || source.data == nullptr)
        return;
    const bool sameFormat = PixelFormatsEqual(destination.format, source.format);
    const bool sizesDiffer = destination.width != source.width || destination.height != source.height;
    uint32_t operation = sameFormat ? 0u : uint32_t(kBlitConvert);
    if (sizesDiffer && mode == kImageBlitModeBilinear)
        operation |= kBlitScale | kBlitBilinear;
    else if (sizesDiffer && mode == kImageBlitModePoint)
        operation |= kBlitScale;
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    if (operation == 0)
    {
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(source.format.BytesPerPixel());
        // Copies row by row because the two pitches may differ; memmove also allows a row to
        // overlap its own destination.
        for (int y = 0; y < height; ++y)
            std::memmove(destination.data + static_cast<ptrdiff_t>(y) * destination.rowBytes,
                         source.data + static_cast<ptrdiff_t>(y) * source.rowBytes, rowBytes);
        return;
    }
    // Sample positions are 16.16 in 32 bits, so each side has to stay below 32768. A blit without
    // scaling has no such limit.
    if ((operation & kBlitScale) != 0 && std::max({destination.width, destination.height, source.width, source.height}) >= 32768)
    {
        ErrorString("Scaling images of 32768 pixels or more per side is not supported");
        return;
    }
    // Comes before the size test below because float pixels may be larger than 4 bytes: four
    // floats take 16.
    if (!destination.format.Has(kFormatInteger) || !source.format.Has(kFormatInteger))
    {
        BlitFloatBitmapImage(destination, source, mode);
        return;
    }
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    // ReadPixel and WritePixel hold a pixel in 32 bits, so other sizes end here without a message.
    if (sourceBytes < 1 || sourceBytes > 4 || destinationBytes < 1 || destinationBytes > 4)
        return;
    // The integer filters work within one format, so a bilinear request between different formats
    // becomes point sampling with conversion.
    if (!sameFormat)
        operation &= ~kBlitBilinear;
    if ((operation & kBlitBilinear) != 0)
    {
        BilinearScaleIntegerImage(destination, source);
        return;
    }
    PixelBlitter blitter;
    blitter.Setup(destination.format, source.format);
    if ((operation & kBlitScale) == 0)
    {
        ConvertRows(destination, source, width, height, blitter);
        return;
    }
    const AxisSampling across = PointAxis(source.width, destination.width);
    const AxisSampling down = PointAxis(source.height, destination.height);
    for (int i = 0; i < destination.height; ++i)
    {
        const uint8_t* in = source.data +
                            static_cast<ptrdiff_t>(SampleIndex(down.start + static_cast<uint32_t>(i) * down.step, source.height)) * source.rowBytes;
        uint8_t* out = destination.data + static_cast<ptrdiff_t>(i) * destination.rowBytes;
        if (sameFormat)
        {
            PointScaleRow(out, in, destination.width, sourceBytes, across, source.width);
            continue;
        }
        for (int k = 0; k < destination.width; ++k)
        {
            const int j = SampleIndex(across.start + static_cast<uint32_t>(k) * across.step, source.width);
            WritePixel(out + k * destinationBytes, destinationBytes, blitter.Convert(ReadPixel(in + j * sourceBytes, sourceBytes)));
        }
    }
}

// Differs from an unscaled BlitBitmapImage in how narrower channels widen: a 5-bit 0x1F becomes
// 0xFF, not 0xF8. Images of different sizes are cropped to their overlap. Equal formats, float
// formats and unusable images go to BlitBitmapImage, which makes its own checks.
void BlitBitmapImageAsGLSamples(const BitmapImage& destination, const BitmapImage& source)
{
    const int sourceBytes = source.format.BytesPerPixel(), destinationBytes = destination.format.BytesPerPixel();
    if (destination.width <= 0 || destination.height <= 0 || destination.data == nullptr || source.width <= 0 ||
        source.height <= 0 || source.data == nullptr || PixelFormatsEqual(destination.format, source.format) ||
        !destination.format.Has(kFormatInteger) || !source.format.Has(kFormatInteger) || sourceBytes < 1 ||
        sourceBytes > 4 || destinationBytes < 1 || destinationBytes > 4)
    {
        BlitBitmapImage(destination, source, kImageBlitModeNone);
        return;
    }
    PixelBlitter blitter;
    blitter.Setup(destination.format, source.format, Widening::kAsGLSamples);
    ConvertRows(destination, source, std::min(destination.width, source.width),
                std::min(destination.height, source.height), blitter);
}

// x and y place the source in the destination and may be negative; what falls outside is cut off.
// A source 5 wide at x = -3 puts its columns 3 and 4 on destination columns 0 and 1.
void BlitBitmapImageAt(const BitmapImage& destination, int x, int y, const BitmapImage& source)
{
    IntRect r;
    if (!IntersectRects(r, IntRect{0, 0, destination.width, destination.height}, IntRect{x, y, source.width, source.height}))
        return;
    // Both views share the pixels and the pitch of the images they are cut from, so stepping from
    // row to row stays right. The intersection has to come first, since PixelAt checks no range.
    BitmapImage to, from;
    to.Init(r.width, r.height, destination.rowBytes, destination.format, PixelAt(destination, r.x, r.y));
    from.Init(r.width, r.height, source.rowBytes, source.format, PixelAt(source, r.x - x, r.y - y));
    BlitBitmapImage(to, from, kImageBlitModeNone);
}

// Swaps rows in place from both ends toward the middle; with 3 rows the first and last change
// places and the middle one stays.
void FlipBitmapImageY(const BitmapImage& image)
{
    if (image.width <= 0 || image.height <= 0 || image.data == nullptr)
        return;
    const int bytes = image.format.BytesPerPixel();
    const bool rowUnit = image.format.Has(kFormatHalf) || image.format.Has(kFormatFloat) ||
                         (image.format.Has(kFormatInteger) && bytes >= 1 && bytes <= 4);
    if (!rowUnit)
        return;
    // Just the bytes of the pixels are exchanged; padding up to the pitch stays in its row.
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(bytes);
    uint8_t* top = image.data;
    uint8_t* bottom = image.data + static_cast<ptrdiff_t>(image.height - 1) * image.rowBytes;
    while (top < bottom)
    {
        std::swap_ranges(top, top + rowBytes, bottom);
        top += image.rowBytes;
        bottom -= image.rowBytes;
    }
}

namespace
{
// The colour word's channel moved so that its top bit lands on the mask's, limited to the mask;
// low bits a wider channel has beyond the colour's stay 0.
uint32_t AlignOnTopBit(uint32_t value, int valueTopBit, uint32_t mask)
{
    if (mask == 0)
        return 0;
    // The value's top bit is passed in because that bit may itself be clear. A red of 0x400000
    // still counts from bit 23, so onto 0xF800 the shift is 15 - 23 = -8 and the result 0x4000.
    const int shift = TopBit(mask) - valueTopBit;
    return (shift >= 0 ? ShiftLeft(value, static_cast<uint32_t>(shift)) : ShiftRight(value, static_cast<uint32_t>(-shift))) & mask;
}
}

// The colour word holds alpha in its top byte, then red, green and blue. clearMode selects alpha,
// the colour channels or both, and the bits of an unselected channel keep their contents.
void ClearBitmapImage(const BitmapImage& image, uint32_t colour, int clearMode)
{
    const PixelFormatDescriptor& format = image.format;
    if (!format.Has(kFormatInteger))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const int bytes = format.BytesPerPixel();
    if (image.width <= 0 || image.height <= 0 || image.data == nullptr || bytes < 1 || bytes > 4)
        return;
    uint32_t channels = (clearMode & kClearAlpha) != 0 ? format.alphaMask : 0;
    uint32_t value = AlignOnTopBit(colour & 0xFF000000u, 31, format.alphaMask);
    if (format.Has(kFormatGrey))
    {
        if ((clearMode & kClearColor) != 0)
            channels |= format.blueMask;
        // Uses the same truncated weights as PixelBlitter, so an 8-bit grey cleared to white gets
        // 254, just as a converted white would.
        const uint32_t grey = static_cast<uint32_t>(BitmapLuminance((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
        value |= AlignOnTopBit(grey, 7, format.blueMask);
    }
    else
    {
        if ((clearMode & kClearColor) != 0)
            channels |= format.redMask | format.greenMask | format.blueMask;
        value |= AlignOnTopBit(colour & 0xFF0000u, 23, format.redMask) | AlignOnTopBit(colour & 0xFF00u, 15, format.greenMask) |
                 AlignOnTopBit(colour & 0xFFu, 7, format.blueMask);
    }
    // Without this step the new colour's bits in an unselected channel would be ORed into the bits
    // the pixel keeps.
    value &= channels;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            uint8_t* pixel = PixelAt(image, x, y);
            WritePixel(pixel, bytes, value | (ReadPixel(pixel, bytes) & ~channels));
        }
}

uint8_t ClampedFloatToByte(float value)
{
    if (!(value >= 0.0f)) // NaN too
        return 0;
    // Catches infinity as well; converting a float too large for unsigned would be undefined in
    // C++.
    if (value > 1.0f)
        return 255;
    // Adding 0.5 before the truncating cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(static_cast<unsigned>(value * 255.0f + 0.5f));
}

int BitmapLuminance(int red, int green, int blue)
{
    const LuminanceTable& table = GetLuminanceTable();
    return table[blue & 0xFF][0] + table[green & 0xFF][1] + table[red & 0xFF][2];
}

// Moves the exponent from a bias of 127 to one of 15, hence the 112, and rounds the 23-bit
// mantissa to 10 bits, with halfway cases going away from zero. 1.0 has exponent 127 and gives 15
// << 10 = 0x3C00.
uint16_t BlitterFloatToHalf(float value)
{
    // -0.0 compares equal to 0.0, so both zeros give 0.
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
    // What remains is too small for a normal half, has the largest half exponent or more, or is
    // infinite or NaN. In the path above, a carry from rounding runs into the exponent through the
    // addition.
    int exponent = floatExponent - 112;
    if (exponent <= 0)
    {
        // Below 2^-25 a value is less than half of the smallest half, 2^-24, and rounds to 0.
        if (exponent < -10)
            return 0;
        // A subnormal half has no implied leading one, so it is added as 0x800000 and shifted down
        // with the rest. 2^-15 has exponent 0 and gives 0x800000 >> 1 >> 13 = 0x200, that is 512
        // steps of 2^-24.
        mantissa = (mantissa | 0x800000) >> (1 - exponent);
        if ((mantissa & 0x1000) != 0)
            mantissa += 0x2000;
        return static_cast<uint16_t>(sign | (mantissa >> 13));
    }
    if (floatExponent == 255)
    {
        // A NaN whose payload sits only in the dropped low bits would otherwise read as infinity.
        const uint32_t payload = mantissa != 0 && (mantissa >> 13) == 0 ? 0x200 : mantissa >> 13;
        return static_cast<uint16_t>(sign | 0x7C00 | payload);
    }
    if ((f & 0x1000) != 0)
    {
        // Rounding up from 0x7FF000 or more overflows the mantissa, which then becomes 0 while the
        // exponent goes up by one. So 65520 ends as infinity, while 65519 stays at 65504, the
        // largest half.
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
    // Exponent 31 marks infinity and NaN. The mantissa is carried over, so infinity stays infinity
    // and a NaN keeps its payload.
    if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | static_cast<uint32_t>(exponent + 112) << 23 | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // A subnormal half is normalised for the float: the mantissa moves up until bit 10 is set,
        // and the exponent drops by one each time. The pattern 0x0001 takes 10 moves and ends at
        // -9, so the float exponent is 103 and the value 2^-24.
        exponent = 1;
        while ((mantissa & 0x400) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        // The leading one is implied in a float, so it is removed before the mantissa is placed.
        mantissa &= 0x3FF;
        bits = sign | static_cast<uint32_t>(exponent + 112) << 23 | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
