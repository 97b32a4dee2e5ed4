// The blitter on bitmaps: rectangles, blits at a position, clears, conversions between every pair
// of integer formats (against pixman and a per-channel model), point and bilinear scaling, and the
// float paths, each case worked out from the formulas by hand.

#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace ovrintest
{
namespace
{
constexpr int kBGR24 = 8, kARGBFloat = 6, kRGBAHalf = 17;

BitmapImage Bitmap(int width, int height, int format, std::vector<uint8_t>& pixels, int rowBytes = 0)
{
    const PixelFormatDescriptor descriptor = BuildPixelFormatDescriptor(format);
    if (rowBytes == 0)
        rowBytes = width * descriptor.BytesPerPixel();
    pixels.resize(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    BitmapImage image;
    image.Init(width, height, rowBytes, descriptor, pixels.data());
    return image;
}

TEST(BitmapRectTest, IntersectionsOfTheEdgeCases)
{
    struct Case
    {
        IntRect a, b;
        bool overlaps;
        IntRect expected;
    };
    const Case cases[] = {
        {{0, 0, 4, 4}, {2, 2, 4, 4}, true, {2, 2, 2, 2}},
        {{0, 0, 4, 4}, {4, 0, 2, 2}, false, {}},
        {{0, 0, 4, 4}, {1, 1, 0, 2}, false, {}},
        {{0, 0, 4, 4}, {-1, -1, 4, 4}, true, {0, 0, 3, 3}},
        {{0, 0, 4, 4}, {1, 1, 1, -3}, false, {}},
        {{0, 0, 8, 8}, {2, 3, 2, 1}, true, {2, 3, 2, 1}},
        // Ends past the int range do not wrap into an overlap.
        {{0, 0, 4, 4}, {INT32_MAX - 1, 0, INT32_MAX, 4}, false, {}},
        {{INT32_MIN, 0, INT32_MAX, 4}, {0, 0, 4, 4}, false, {}},
    };
    for (const Case& c : cases)
    {
        IntRect out;
        ASSERT_EQ(IntersectRects(out, c.a, c.b), c.overlaps) << c.b.x << ", " << c.b.y << ", " << c.b.width;
        if (c.overlaps)
        {
            EXPECT_EQ(out.x, c.expected.x);
            EXPECT_EQ(out.y, c.expected.y);
            EXPECT_EQ(out.width, c.expected.width);
            EXPECT_EQ(out.height, c.expected.height);
        }
    }
}

TEST(BitmapDescriptorTest, EachChannelsCountRunsFromItsLowestSetBitToItsTopOne)
{
    // Masks as the descriptor's red slot sees them: the count spans holes, an empty mask has no
    // top bit (255) and no bits.
    const struct
    {
        uint32_t mask;
        int bits;
        int topBit;
    } cases[] = {{0xF800, 5, 15}, {0x07E0, 6, 10}, {0x1, 1, 0},           {0x80000000u, 1, 31},
                 {0x0F0F, 12, 11}, {0xFFFFFFFFu, 32, 31}, {0, 0, 255}};
    for (const auto& c : cases)
    {
        const PixelFormatDescriptor format = BuildColorPixelFormat(32, c.mask, 0, 0, 0, kFormatInteger);
        EXPECT_EQ(c.bits, format.channelBits[2]) << std::hex << c.mask;
        EXPECT_EQ(c.topBit, format.channelTopBit[2]) << std::hex << c.mask;
        EXPECT_EQ(0, format.channelBits[0]);
        EXPECT_EQ(255, format.channelTopBit[3]);
    }
    // RGB565's slots are blue, green, red and alpha in that order.
    const PixelFormatDescriptor rgb565 = BuildPixelFormatDescriptor(kTexFormatRGB565);
    const int bits[4] = {5, 6, 5, 0}, tops[4] = {4, 10, 15, 255};
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(bits[slot], rgb565.channelBits[slot]) << slot;
        EXPECT_EQ(tops[slot], rgb565.channelTopBit[slot]) << slot;
    }
    EXPECT_TRUE(rgb565.Has(kFormatColor));
    EXPECT_EQ(0x10000000u, uint32_t(kFormatColor));
}

TEST(BitmapBlitAtTest, ThePartInsideTheDestinationLandsAtItsPlace)
{
    std::vector<uint8_t> sourcePixels, destinationPixels;
    const BitmapImage source = Bitmap(4, 4, kTexFormatAlpha8, sourcePixels);
    for (int i = 0; i < 16; ++i)
        sourcePixels[i] = static_cast<uint8_t>(i + 1);
    // Padded rows: the destination's pitch is 6.
    const BitmapImage destination = Bitmap(4, 4, kTexFormatAlpha8, destinationPixels, 6);
    BlitBitmapImageAt(destination, -1, -1, source);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(destinationPixels[y * 6 + x], x < 3 && y < 3 ? (y + 1) * 4 + x + 2 : 0) << x << ", " << y;

    // Converting at a position, and wholly outside: nothing written.
    std::vector<uint8_t> rgbaPixels;
    const BitmapImage rgba = Bitmap(3, 2, kTexFormatRGBA32, rgbaPixels);
    BlitBitmapImageAt(rgba, 2, 1, source);
    EXPECT_EQ((std::vector<uint8_t>(rgbaPixels.begin() + 20, rgbaPixels.end())), (std::vector<uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(std::count(rgbaPixels.begin(), rgbaPixels.end(), 0), 23);
    BlitBitmapImageAt(rgba, 3, 0, source);
    BlitBitmapImageAt(rgba, -4, 0, source);
    EXPECT_EQ(std::count(rgbaPixels.begin(), rgbaPixels.end(), 0), 23);
}

TEST(BitmapFlipTest, RowsSwapAroundTheMiddleRow)
{
    std::vector<uint8_t> pixels;
    const BitmapImage image = Bitmap(1, 3, kBGR24, pixels);
    for (int i = 0; i < 9; ++i)
        pixels[i] = static_cast<uint8_t>(i);
    FlipBitmapImageY(image);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
    BitmapImage one = image;
    one.height = 1;
    FlipBitmapImageY(one);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{6, 7, 8, 3, 4, 5, 0, 1, 2}));
}

TEST(BitmapClearTest, ChannelsAlignOnTheirTopBitsAndTheRestIsKept)
{
    struct Case
    {
        const char* name;
        int format;
        std::vector<uint8_t> before;
        uint32_t colour; // B in bits 0-7, G, R, A in 24-31
        int mode;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        {"RGB565 red ff green 80 blue 01", kTexFormatRGB565, {0x12, 0x34}, 0xFFFF8001, kClearColor | kClearAlpha, {0x00, 0xFC}},
        {"RGB24 alpha only changes nothing", kTexFormatRGB24, {1, 2, 3}, 0xFFFFFFFF, kClearAlpha, {1, 2, 3}},
        {"Alpha8 colour only changes nothing", kTexFormatAlpha8, {0x33}, 0x80FFFFFF, kClearColor, {0x33}},
        {"Alpha8 alpha takes the alpha byte", kTexFormatAlpha8, {0x33}, 0x80FFFFFF, kClearAlpha, {0x80}},
        {"ARGB4444 alpha only", kTexFormatARGB4444, {0x34, 0x12}, 0xFF000000, kClearAlpha, {0x34, 0xF2}},
        {"RGBA32 colour keeps alpha", kTexFormatRGBA32, {1, 2, 3, 4}, 0x11223344, kClearColor, {0x22, 0x33, 0x44, 4}},
        {"ARGB32 both", kTexFormatARGB32, {1, 2, 3, 4}, 0x11223344, kClearColor | kClearAlpha, {0x11, 0x22, 0x33, 0x44}},
        {"BGR24 colour", kBGR24, {1, 2, 3}, 0x00A0B0C0, kClearColor, {0xC0, 0xB0, 0xA0}},
        {"RGBA4444 keeps the colour's top nibbles", kTexFormatRGBA4444, {0, 0}, 0x9FABCDEF, kClearColor | kClearAlpha, {0xE9, 0xAC}},
        {"nothing named changes nothing", kTexFormatRGBA32, {1, 2, 3, 4}, 0xFFFFFFFF, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> pixels;
        // Two pixels over two rows with padding between them: every pixel cleared, padding kept.
        const int bytes = BuildPixelFormatDescriptor(c.format).BytesPerPixel();
        const BitmapImage image = Bitmap(1, 2, c.format, pixels, bytes + 1);
        std::memcpy(pixels.data(), c.before.data(), bytes);
        pixels[bytes] = 0x5A;
        std::memcpy(pixels.data() + bytes + 1, c.before.data(), bytes);
        ClearBitmapImage(image, c.colour, c.mode);
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + bytes), c.after) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + bytes + 1, pixels.begin() + 2 * bytes + 1), c.after) << c.name;
        EXPECT_EQ(pixels[bytes], 0x5A) << c.name;
    }
}

TEST(BitmapClearTest, GreyTakesTheLuminanceAndFloatImagesAreRefused)
{
    EXPECT_EQ(BitmapLuminance(255, 255, 255), 254);
    EXPECT_EQ(BitmapLuminance(128, 128, 128), 127);
    EXPECT_EQ(BitmapLuminance(1, 1, 1), 0);

    PixelFormatDescriptor grey;
    grey.bitsPerPixelAndFlags = kFormatInteger | kFormatGrey | 16;
    grey.blueMask = 0xFF00;
    grey.alphaMask = 0xFF;
    uint8_t pixel[2] = {0x11, 0x22};
    BitmapImage image;
    image.Init(1, 1, 2, grey, pixel);
    ClearBitmapImage(image, 0x80FFFFFF, kClearColor);
    EXPECT_EQ(pixel[1], 254);
    EXPECT_EQ(pixel[0], 0x11);

    for (int format : {kARGBFloat, kRGBAHalf})
    {
        std::vector<uint8_t> pixels(16, 0x77);
        const BitmapImage floats = Bitmap(1, 1, format, pixels);
        LogCapture log;
        ClearBitmapImage(floats, 0xFFFFFFFF, kClearColor | kClearAlpha);
        EXPECT_EQ(log.CountMessagesContaining("Clearing float images not supported in player"), 1u) << format;
        EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0x77));
    }
}

// The formats pixman shares, as the little-endian words our layouts read.
struct PixmanPair
{
    int format;
    pixman_format_code_t pixman;
};
const PixmanPair kPixmanFormats[] = {
    {kTexFormatAlpha8, PIXMAN_a8},         {kTexFormatARGB4444, PIXMAN_a4r4g4b4}, {kTexFormatRGB24, PIXMAN_b8g8r8},
    {kTexFormatRGBA32, PIXMAN_a8b8g8r8},   {kTexFormatARGB32, PIXMAN_b8g8r8a8},   {kTexFormatRGB565, PIXMAN_r5g6b5},
    {kBGR24, PIXMAN_r8g8b8},               {kTexFormatBGRA32, PIXMAN_a8r8g8b8},
};
const int kIntegerFormats[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24,    kTexFormatRGBA32, kTexFormatARGB32,
                               kTexFormatRGB565, kBGR24,             kTexFormatRGBA4444, kTexFormatBGRA32};

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    // The extremes of every channel come first.
    for (size_t i = 0; i < std::min<size_t>(count, 8); ++i)
        bytes[i] = i < 4 ? 0xFF : 0x00;
    return bytes;
}

constexpr int kPixelsPerRow = 64;

std::vector<uint8_t> Convert(int to, int from, const std::vector<uint8_t>& source, int width = kPixelsPerRow, int height = 1)
{
    std::vector<uint8_t> in = source, out;
    const BitmapImage destination = Bitmap(width, height, to, out);
    BitmapImage image = Bitmap(width, height, from, in);
    BlitBitmapImage(destination, image, kImageBlitModeNone);
    return out;
}

// The channel rule, written out: a channel's top bit lands on the destination channel's top bit,
// mask = destination mask & ((source mask >> right) << left); bits the destination has beyond the
// source stay 0.
struct RuleShift
{
    int left = 0, right = 0;
    uint32_t mask = 0;
};

RuleShift RuleFor(uint32_t fromMask, uint32_t toMask)
{
    RuleShift shift;
    if (fromMask == 0 || toMask == 0)
        return shift;
    const int d = (31 - __builtin_clz(toMask)) - (31 - __builtin_clz(fromMask));
    shift.left = d > 0 ? d : 0;
    shift.right = d <= 0 ? -d : 0;
    shift.mask = toMask & ((fromMask >> shift.right) << shift.left);
    return shift;
}

uint32_t RuleChannel(uint32_t pixel, uint32_t fromMask, uint32_t toMask)
{
    const RuleShift shift = RuleFor(fromMask, toMask);
    return shift.mask & ((pixel >> shift.right) << shift.left);
}

// A widening that repeats the source's bit string down the destination channel, as GL normalises
// a narrower channel (and the dedicated pairs widen alpha); narrowing keeps the top bits.
uint32_t RepeatedChannel(uint32_t pixel, uint32_t fromMask, uint32_t toMask)
{
    if (toMask == 0 || fromMask == 0)
        return 0;
    const int fromLow = __builtin_ctz(fromMask), toLow = __builtin_ctz(toMask);
    const int fromBits = __builtin_popcount(fromMask), toBits = __builtin_popcount(toMask);
    std::string bits;
    const uint32_t field = (pixel & fromMask) >> fromLow;
    for (int i = fromBits - 1; i >= 0; --i)
        bits += (field >> i & 1) ? '1' : '0';
    std::string repeated;
    while (static_cast<int>(repeated.size()) < toBits)
        repeated += bits;
    return static_cast<uint32_t>(std::stoul(repeated.substr(0, static_cast<size_t>(toBits)), nullptr, 2)) << toLow;
}

// The texture formats of the six layouts with dedicated converters: ARGB4444, RGB565, RGB888 (BGR24)
// and ARGB8888 (BGRA32). Between two of them alpha widens by repeating its bits.
bool IsDedicatedLayout(int format)
{
    return format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kBGR24 || format == kTexFormatBGRA32;
}

enum class Widen
{
    kRule,
    kAsGLSamples,
};

// The converted pixel: alpha full when the source has none, dropped when the destination has none;
// grey destinations here (Alpha8, an empty grey mask) keep alpha alone.
uint32_t ExpectedPixel(uint32_t in, int from, int to, Widen widen)
{
    const PixelFormatDescriptor f = BuildPixelFormatDescriptor(from), t = BuildPixelFormatDescriptor(to);
    const bool repeatAlpha = widen == Widen::kAsGLSamples || (from != to && IsDedicatedLayout(from) && IsDedicatedLayout(to));
    auto colour = widen == Widen::kAsGLSamples ? RepeatedChannel : RuleChannel;
    uint32_t expected = f.alphaMask == 0 ? t.alphaMask
                                         : (repeatAlpha ? RepeatedChannel : RuleChannel)(in, f.alphaMask, t.alphaMask);
    if (!t.Has(kFormatGrey))
    {
        const bool fromGrey = f.Has(kFormatGrey);
        expected |= colour(in, fromGrey ? f.blueMask : f.redMask, t.redMask) |
                    colour(in, fromGrey ? f.blueMask : f.greenMask, t.greenMask) | colour(in, f.blueMask, t.blueMask);
    }
    return expected;
}

// The bits of a destination pixel the rule can set: pixman repeats a widened channel's bits below
// them, and agrees above.
uint32_t BitsTheRuleSets(int from, int to)
{
    const PixelFormatDescriptor f = BuildPixelFormatDescriptor(from), t = BuildPixelFormatDescriptor(to);
    const bool fromGrey = f.Has(kFormatGrey);
    uint32_t bits = f.alphaMask == 0 || (from != to && IsDedicatedLayout(from) && IsDedicatedLayout(to))
                        ? t.alphaMask
                        : RuleFor(f.alphaMask, t.alphaMask).mask;
    if (!t.Has(kFormatGrey))
        bits |= RuleFor(fromGrey ? f.blueMask : f.redMask, t.redMask).mask |
                RuleFor(fromGrey ? f.blueMask : f.greenMask, t.greenMask).mask | RuleFor(f.blueMask, t.blueMask).mask;
    return bits;
}

uint32_t ReadWord(const uint8_t* pixel, int bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, pixel, static_cast<size_t>(bytes));
    return value;
}

TEST(BitmapConvertTest, EveryPairOfSharedFormatsConvertsAsPixmanDoesAboveTheZeroLowBits)
{
    // A short row converts pixel by pixel; 256 rows of 256 (as many pixels as 16-bit values)
    // through the blitter's table of every source value or its byte moves.
    for (int rows : {1, 256})
        for (const PixmanPair& from : kPixmanFormats)
            for (const PixmanPair& to : kPixmanFormats)
            {
                const int width = rows == 1 ? kPixelsPerRow : 256;
                const int fromBytes = BuildPixelFormatDescriptor(from.format).BytesPerPixel();
                const int toBytes = BuildPixelFormatDescriptor(to.format).BytesPerPixel();
                // Rows of whole words for pixman, tight for us: the widths give both at once.
                const std::vector<uint8_t> source =
                    RandomBytes(static_cast<size_t>(width * rows * fromBytes), 7u * from.format + to.format);
                std::vector<uint32_t> in((source.size() + 3) / 4), out((static_cast<size_t>(width * rows * toBytes) + 3) / 4);
                std::memcpy(in.data(), source.data(), source.size());
                pixman_image_t* src = pixman_image_create_bits(from.pixman, width, rows, in.data(), width * fromBytes);
                pixman_image_t* dst = pixman_image_create_bits(to.pixman, width, rows, out.data(), width * toBytes);
                pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, rows);
                pixman_image_unref(src);
                pixman_image_unref(dst);
                std::vector<uint8_t> expected(static_cast<size_t>(width * rows * toBytes));
                std::memcpy(expected.data(), out.data(), expected.size());
                const uint32_t kept = from.format == to.format ? ~0u : BitsTheRuleSets(from.format, to.format);
                for (size_t i = 0; i < expected.size(); i += static_cast<size_t>(toBytes))
                    for (int b = 0; b < toBytes; ++b)
                        expected[i + static_cast<size_t>(b)] &= static_cast<uint8_t>(kept >> (8 * b));
                EXPECT_EQ(Convert(to.format, from.format, source, width, rows), expected)
                    << from.format << " to " << to.format << ", " << rows << " rows";
            }
}

// Every 16-bit value as a source pixel (in the low bytes; wider pixels carry a scramble of it above),
// 256 x 256 of them.
std::vector<uint8_t> EverySixteenBitValue(int format)
{
    const int bytes = BuildPixelFormatDescriptor(format).BytesPerPixel();
    std::vector<uint8_t> pixels(size_t(65536) * static_cast<size_t>(bytes));
    for (uint32_t v = 0; v < 65536; ++v)
    {
        const uint32_t word = v | ((v * 0x9E3779B1u) >> 16) << 16;
        std::memcpy(pixels.data() + v * static_cast<size_t>(bytes), &word, static_cast<size_t>(bytes));
    }
    return pixels;
}

// All 72 ordered pairs of the integer formats, each over every 16-bit source value, through every
// integer path: the table of every value, pixel by pixel, byte moves, and point-sampled scaling.
TEST(BitmapConvertTest, EveryPairOfIntegerFormatsFollowsTheChannelRuleForEverySixteenBitValue)
{
    int pairs = 0;
    for (int from : kIntegerFormats)
        for (int to : kIntegerFormats)
        {
            if (from == to)
                continue;
            ++pairs;
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            const int fromBytes = BuildPixelFormatDescriptor(from).BytesPerPixel();
            const int toBytes = BuildPixelFormatDescriptor(to).BytesPerPixel();
            const std::vector<uint8_t> source = EverySixteenBitValue(from);
            auto expectedAt = [&](size_t i) { return ExpectedPixel(ReadWord(&source[i * size_t(fromBytes)], fromBytes), from, to, Widen::kRule); };

            const std::vector<uint8_t> whole = Convert(to, from, source, 256, 256);
            std::vector<uint8_t> rows;
            for (int y = 0; y < 256; ++y)
            {
                const std::vector<uint8_t> row(source.begin() + y * 256 * fromBytes, source.begin() + (y + 1) * 256 * fromBytes);
                const std::vector<uint8_t> converted = Convert(to, from, row, 256, 1);
                rows.insert(rows.end(), converted.begin(), converted.end());
            }
            for (size_t i = 0; i < 65536; ++i)
            {
                ASSERT_EQ(ReadWord(&whole[i * size_t(toBytes)], toBytes), expectedAt(i)) << "whole image, value " << i;
                ASSERT_EQ(ReadWord(&rows[i * size_t(toBytes)], toBytes), expectedAt(i)) << "row by row, value " << i;
            }
            // Point sampling 256 to 128 takes the odd pixels of the odd rows.
            std::vector<uint8_t> in = source, scaled;
            const BitmapImage destination = Bitmap(128, 128, to, scaled);
            BlitBitmapImage(destination, Bitmap(256, 256, from, in), kImageBlitModePoint);
            for (size_t y = 0; y < 128; ++y)
                for (size_t x = 0; x < 128; ++x)
                    ASSERT_EQ(ReadWord(&scaled[(y * 128 + x) * size_t(toBytes)], toBytes), expectedAt((2 * y + 1) * 256 + 2 * x + 1))
                        << "point sampled at " << x << ", " << y;
        }
    EXPECT_EQ(72, pairs);
}

// What the ES 2.0 upload converts on the CPU is widened as GL samples the native layout: every
// channel repeats its bits, for every 16-bit value of the 4-bit and 5-6-5 layouts.
TEST(BitmapConvertTest, TheGLSamplingConversionRepeatsTheBitsOfEveryWidenedChannel)
{
    for (int from : {kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatRGB565})
        for (int to : {kTexFormatRGBA32, kTexFormatBGRA32, kTexFormatRGB24})
        {
            SCOPED_TRACE(testing::Message() << from << " to " << to);
            const int toBytes = BuildPixelFormatDescriptor(to).BytesPerPixel();
            std::vector<uint8_t> in = EverySixteenBitValue(from), out;
            const BitmapImage destination = Bitmap(256, 256, to, out);
            BlitBitmapImageAsGLSamples(destination, Bitmap(256, 256, from, in));
            for (uint32_t v = 0; v < 65536; ++v)
                ASSERT_EQ(ReadWord(&out[v * size_t(toBytes)], toBytes), ExpectedPixel(v, from, to, Widen::kAsGLSamples))
                    << "value " << v;
        }
    // 5-bit 13 and 6-bit 45, as GL normalises them: 13 * 255 / 31 = 106.9, 45 * 255 / 63 = 182.1.
    std::vector<uint8_t> in = {0xAD, 0x6D}, out;
    BlitBitmapImageAsGLSamples(Bitmap(1, 1, kTexFormatRGBA32, out), Bitmap(1, 1, kTexFormatRGB565, in));
    EXPECT_EQ(out, (std::vector<uint8_t>{107, 182, 107, 0xFF}));
    // The shared blitter is not changed by it: the same pixel widens with zero low bits.
    BlitBitmapImage(Bitmap(1, 1, kTexFormatRGBA32, out), Bitmap(1, 1, kTexFormatRGB565, in), kImageBlitModeNone);
    EXPECT_EQ(out, (std::vector<uint8_t>{104, 180, 104, 0xFF}));
}

// Rows of single bytes through Alpha8 make sampled positions visible as the source's values.
std::vector<uint8_t> Scale(int width, int height, const std::vector<uint8_t>& source, int sourceWidth, int sourceHeight,
                           int mode, int format = kTexFormatAlpha8)
{
    std::vector<uint8_t> in = source, out;
    const BitmapImage destination = Bitmap(width, height, format, out);
    BlitBitmapImage(destination, Bitmap(sourceWidth, sourceHeight, format, in), mode);
    return out;
}

TEST(BitmapScaleTest, PointAndBilinearSamplePositionsOfTheFormulas)
{
    // Point: 4 to 2 samples 1 and 3; 2 to 4 samples 0, 0, 1, 1.
    EXPECT_EQ(Scale(2, 1, {10, 20, 30, 40}, 4, 1, kImageBlitModePoint), (std::vector<uint8_t>{20, 40}));
    EXPECT_EQ(Scale(4, 1, {10, 20}, 2, 1, kImageBlitModePoint), (std::vector<uint8_t>{10, 10, 20, 20}));
    EXPECT_EQ(Scale(1, 3, {10, 20}, 1, 2, kImageBlitModePoint), (std::vector<uint8_t>{10, 10, 20}));
    // Bilinear (generic filter for Alpha8): 2 to 3 samples 0, 0.5, 1; 4 to 2 samples 0.5 and 2.5;
    // one pixel from four samples the centre, 1.5.
    EXPECT_EQ(Scale(3, 1, {10, 20}, 2, 1, kImageBlitModeBilinear), (std::vector<uint8_t>{10, 15, 20}));
    EXPECT_EQ(Scale(2, 1, {10, 20, 30, 40}, 4, 1, kImageBlitModeBilinear), (std::vector<uint8_t>{15, 35}));
    EXPECT_EQ(Scale(1, 1, {10, 20, 30, 40}, 4, 1, kImageBlitModeBilinear), (std::vector<uint8_t>{25}));
    // One source row scaled to two uses that row as its own next row.
    EXPECT_EQ(Scale(3, 2, {10, 20}, 2, 1, kImageBlitModeBilinear), (std::vector<uint8_t>{10, 15, 20, 10, 15, 20}));
    // 2x2 to 3x3: the centre is the average of the four.
    EXPECT_EQ(Scale(3, 3, {0, 100, 200, 40}, 2, 2, kImageBlitModeBilinear),
              (std::vector<uint8_t>{0, 50, 100, 100, 85, 70, 200, 120, 40}));
    // Mode none never scales: only the overlap is written.
    EXPECT_EQ(Scale(3, 1, {10, 20}, 2, 1, kImageBlitModeNone), (std::vector<uint8_t>{10, 20, 0}));
}

TEST(BitmapScaleTest, PointScalingConvertsEachSampledPixel)
{
    // BGRA32 0x80402010 to ARGB4444 is 0x8421 in every sampled pixel; bilinear between two
    // formats samples points as well.
    std::vector<uint8_t> source;
    for (int i = 0; i < 9; ++i)
        source.insert(source.end(), {0x10, 0x20, 0x40, 0x80});
    for (int mode : {kImageBlitModePoint, kImageBlitModeBilinear})
    {
        std::vector<uint8_t> in = source, out;
        const BitmapImage destination = Bitmap(2, 2, kTexFormatARGB4444, out);
        BlitBitmapImage(destination, Bitmap(3, 3, kTexFormatBGRA32, in), mode);
        EXPECT_EQ(out, (std::vector<uint8_t>{0x21, 0x84, 0x21, 0x84, 0x21, 0x84, 0x21, 0x84})) << mode;
    }
    std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8}, out;
    const BitmapImage destination = Bitmap(4, 1, kTexFormatBGRA32, out);
    BlitBitmapImage(destination, Bitmap(2, 1, kTexFormatRGBA32, rgba), kImageBlitModeBilinear);
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 2, 1, 4, 3, 2, 1, 4, 7, 6, 5, 8, 7, 6, 5, 8}));
}

TEST(BitmapScaleTest, DedicatedLayoutsFilterWithTheirOwnWeights)
{
    // RGB565, 5-bit weights: red 0 and 31 at a quarter (fraction 0x4000, weight 8 of 32) gives
    // (0 * 24 + 31 * 8) >> 5 = 7; 2 to 5 samples 0, 0.25, 0.5, 0.75, 1.
    std::vector<uint8_t> source = {0x00, 0x00, 0x00, 0xF8}, out;
    const BitmapImage destination = Bitmap(5, 1, kTexFormatRGB565, out);
    std::vector<uint8_t> in = source;
    BlitBitmapImage(destination, Bitmap(2, 1, kTexFormatRGB565, in), kImageBlitModeBilinear);
    const uint16_t reds[] = {0, 7, 15, 23, 31};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((out[2 * i] | out[2 * i + 1] << 8) >> 11, reds[i]) << i;

    // ARGB4444, 4-bit weights on every channel: 0 and 15 at a quarter is (15 * 4) >> 4 = 3.
    std::vector<uint8_t> argb = {0x00, 0x00, 0xFF, 0xFF}, out4444;
    const BitmapImage d4444 = Bitmap(5, 1, kTexFormatARGB4444, out4444);
    BlitBitmapImage(d4444, Bitmap(2, 1, kTexFormatARGB4444, argb), kImageBlitModeBilinear);
    EXPECT_EQ(out4444[2], 0x33);
    EXPECT_EQ(out4444[3], 0x33);

    // ARGB1555 (no texture format) keeps the top-left pixel's alpha and filters the colour.
    const PixelFormatDescriptor argb1555 = BuildColorPixelFormat(16, 0x7C00, 0x3E0, 0x1F, 0x8000, kFormatInteger);
    uint8_t pixels1555[4] = {0x00, 0x80, 0x1F, 0x00}, out1555[6] = {};
    BitmapImage s1555, d1555;
    s1555.Init(2, 1, 4, argb1555, pixels1555);
    d1555.Init(3, 1, 6, argb1555, out1555);
    BlitBitmapImage(d1555, s1555, kImageBlitModeBilinear);
    EXPECT_EQ(out1555[0] | out1555[1] << 8, 0x8000);
    EXPECT_EQ(out1555[2] | out1555[3] << 8, 0x800F); // blue (0 * 16 + 31 * 16) >> 5 = 15, alpha of the left pixel
    EXPECT_EQ(out1555[4] | out1555[5] << 8, 0x001F);

    // BGRA32 (the ARGB8888 layout) filters its four bytes with 8-bit weights.
    std::vector<uint8_t> bgra = {0, 0, 0, 0, 200, 100, 40, 255}, outBgra;
    const BitmapImage dBgra = Bitmap(5, 1, kTexFormatBGRA32, outBgra);
    BlitBitmapImage(dBgra, Bitmap(2, 1, kTexFormatBGRA32, bgra), kImageBlitModeBilinear);
    EXPECT_EQ((std::vector<uint8_t>(outBgra.begin() + 4, outBgra.begin() + 8)), (std::vector<uint8_t>{50, 25, 10, 63}));
    // BGR24 (the RGB888 layout) likewise on its three bytes.
    std::vector<uint8_t> bgr = {0, 0, 0, 200, 100, 40}, outBgr;
    const BitmapImage dBgr = Bitmap(5, 1, kBGR24, outBgr);
    BlitBitmapImage(dBgr, Bitmap(2, 1, kBGR24, bgr), kImageBlitModeBilinear);
    EXPECT_EQ((std::vector<uint8_t>(outBgr.begin() + 3, outBgr.begin() + 9)), (std::vector<uint8_t>{50, 25, 10, 100, 50, 20}));
}

// The byte layouts' bilinear filter in the Part's words: 16.16 positions (centres onto centres
// when shrinking, ends onto ends otherwise), each row's pair mixed with 8-bit weights and
// truncated, then the rows.
std::vector<uint8_t> ByteBilinearModel(const std::vector<uint8_t>& in, int sw, int sh, int dw, int dh, int bytes)
{
    auto axis = [](int source, int destination, uint32_t& start, uint32_t& step) {
        if (destination < source)
        {
            step = (uint32_t(source) << 16) / uint32_t(destination);
            start = step / 2 - 0x8000;
        }
        else
        {
            step = ((uint32_t(source) << 16) - 0x10000) / uint32_t(std::max(destination - 1, 1));
            start = 0;
        }
    };
    uint32_t sx, stepX, sy, stepY;
    axis(sw, dw, sx, stepX);
    axis(sh, dh, sy, stepY);
    std::vector<uint8_t> out(size_t(dw * dh * bytes));
    for (int i = 0; i < dh; ++i)
        for (int k = 0; k < dw; ++k)
        {
            const uint32_t x = sx + uint32_t(k) * stepX, y = sy + uint32_t(i) * stepY;
            const int j = std::min(int(x >> 16), sw - 1), r = std::min(int(y >> 16), sh - 1);
            const int j1 = std::min(j + 1, sw - 1), r1 = std::min(r + 1, sh - 1);
            const uint32_t fx = (x & 0xFFFF) >> 8, fy = (y & 0xFFFF) >> 8;
            for (int c = 0; c < bytes; ++c)
            {
                auto at = [&](int px, int py) { return uint32_t(in[size_t((py * sw + px) * bytes + c)]); };
                const uint32_t upper = (at(j, r) * (256 - fx) + at(j1, r) * fx) >> 8;
                const uint32_t lower = (at(j, r1) * (256 - fx) + at(j1, r1) * fx) >> 8;
                out[size_t((i * dw + k) * bytes + c)] = uint8_t((upper * (256 - fy) + lower * fy) >> 8);
            }
        }
    return out;
}

TEST(BitmapScaleTest, ByteLayoutsFilterAsTheModelAtEverySize)
{
    std::mt19937 random(57);
    const int sizes[][4] = {{64, 64, 32, 32}, {1024, 8, 512, 4}, {7, 5, 3, 2}, {5, 3, 11, 7}, {2, 2, 1, 1},
                            {33, 17, 33, 17}, {1, 1, 4, 3},  {100, 60, 128, 64}, {9, 9, 4, 5}};
    for (const auto& size : sizes)
        for (const auto& [format, bytes] : {std::pair<int, int>{kTexFormatBGRA32, 4}, std::pair<int, int>{kBGR24, 3}})
        {
            std::vector<uint8_t> in(size_t(size[0] * size[1] * bytes)), out;
            for (uint8_t& byte : in)
                byte = uint8_t(random());
            std::vector<uint8_t> source = in;
            BlitBitmapImage(Bitmap(size[2], size[3], format, out), Bitmap(size[0], size[1], format, source),
                            kImageBlitModeBilinear);
            EXPECT_EQ(out, ByteBilinearModel(in, size[0], size[1], size[2], size[3], bytes))
                << size[0] << "x" << size[1] << " to " << size[2] << "x" << size[3] << " bytes " << bytes;
        }
}

TEST(BitmapScaleTest, SidesFrom32768AreRefused)
{
    uint8_t pixel = 1, out = 0;
    BitmapImage source, destination;
    source.Init(32768, 1, 32768, BuildPixelFormatDescriptor(kTexFormatAlpha8), &pixel);
    destination.Init(1, 1, 1, BuildPixelFormatDescriptor(kTexFormatAlpha8), &out);
    LogCapture log;
    BlitBitmapImage(destination, source, kImageBlitModePoint);
    EXPECT_EQ(log.CountMessagesContaining("32768 pixels or more"), 1u);
    EXPECT_EQ(out, 0);
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST(BitmapFloatTest, BytesFloatsAndHalvesConvertAsTheFormulasSay)
{
    std::vector<uint8_t> rgba = {255, 128, 0, 255}, floats, halves;
    BlitBitmapImage(Bitmap(1, 1, kARGBFloat, floats), Bitmap(1, 1, kTexFormatRGBA32, rgba), kImageBlitModeNone);
    float argb[4];
    std::memcpy(argb, floats.data(), 16);
    EXPECT_EQ(argb[0], 1.0f);
    EXPECT_EQ(argb[1], 1.0f);
    EXPECT_EQ(FloatBits(argb[2]), 0x3F008081u);
    EXPECT_EQ(argb[3], 0.0f);
    BlitBitmapImage(Bitmap(1, 1, kRGBAHalf, halves), Bitmap(1, 1, kTexFormatRGBA32, rgba), kImageBlitModeNone);
    uint16_t h[4];
    std::memcpy(h, halves.data(), 8);
    EXPECT_EQ(h[0], 0x3C00);
    EXPECT_EQ(h[1], 0x3804);
    EXPECT_EQ(h[2], 0x0000);
    EXPECT_EQ(h[3], 0x3C00);

    const float values[4] = {0.0019f, 1.5f, -0.2f, 0.5f}; // A, R, G, B
    std::vector<uint8_t> source(16), bytes;
    std::memcpy(source.data(), values, 16);
    BlitBitmapImage(Bitmap(1, 1, kTexFormatRGBA32, bytes), Bitmap(1, 1, kARGBFloat, source), kImageBlitModeNone);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255, 0, 128, 0}));
}

TEST(BitmapFloatTest, OnlyFourFloatImagesScale)
{
    // 2x2 to 3x3: corners kept, the centre the average of the four.
    const float corners[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::vector<uint8_t> source(64), out;
    std::memcpy(source.data(), corners, 64);
    BlitBitmapImage(Bitmap(3, 3, kARGBFloat, out), Bitmap(2, 2, kARGBFloat, source), kImageBlitModeBilinear);
    float scaled[9][4];
    std::memcpy(scaled, out.data(), sizeof scaled);
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(scaled[0][c], corners[0][c]);
        EXPECT_EQ(scaled[2][c], corners[1][c]);
        EXPECT_EQ(scaled[6][c], corners[2][c]);
        EXPECT_EQ(scaled[8][c], corners[3][c]);
        EXPECT_EQ(scaled[4][c], 0.25f);
    }

    struct Refusal
    {
        int to, from;
        const char* message;
    };
    const Refusal refusals[] = {
        {kRGBAHalf, kRGBAHalf, "only supported for RGBA float formats"},
        {kRGBAHalf, kARGBFloat, "not supported for different pixel formats"},
        {kARGBFloat, kRGBAHalf, "not supported for different pixel formats"},
        {kTexFormatRGBA32, kRGBAHalf, "only supported for RGBA float formats"},
        {kRGBAHalf, kTexFormatRGBA32, "only supported for RGBA float formats"},
    };
    for (const Refusal& r : refusals)
        for (int mode : {kImageBlitModePoint, kImageBlitModeBilinear})
        {
            std::vector<uint8_t> in(2 * 2 * 16, 0x3C), written;
            const BitmapImage destination = Bitmap(3, 3, r.to, written);
            LogCapture log;
            BlitBitmapImage(destination, Bitmap(2, 2, r.from, in), mode);
            EXPECT_EQ(log.CountMessagesContaining(r.message), 1u) << r.from << " to " << r.to;
            EXPECT_EQ(std::count(written.begin(), written.end(), 0), static_cast<long>(written.size())) << r.from << " to " << r.to;
        }

    // Bytes scale through floats: RGBA32 2x1 into format 6 of 3x1.
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 255, 255, 255, 255}, floats;
    BlitBitmapImage(Bitmap(3, 1, kARGBFloat, floats), Bitmap(2, 1, kTexFormatRGBA32, bytes), kImageBlitModeBilinear);
    float middle[4];
    std::memcpy(middle, floats.data() + 16, 16);
    EXPECT_EQ(middle[1], 0.5f);
}
TEST(BitmapFloatTest, DescriptorsWithChannelsOutsideTheirPixelAreLeftAlone)
{
    // A three-byte "byte layout" whose alpha sits in a fourth byte, and four-float pixels whose
    // red names channel 5: read as given they run past the pixels (ASan sees it).
    const PixelFormatDescriptor wideAlpha = BuildColorPixelFormat(24, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kFormatInteger);
    const PixelFormatDescriptor farRed = BuildColorPixelFormat(128, 1u << 5, 4, 8, 1, kFormatFloat);
    const PixelFormatDescriptor twoBits = BuildColorPixelFormat(64, 3, 4, 8, 0, kFormatHalf);
    for (const PixelFormatDescriptor& odd : {wideAlpha, farRed, twoBits})
        for (int other : {kARGBFloat, int(kTexFormatRGBA32)})
        {
            std::vector<uint8_t> oddPixels(static_cast<size_t>(odd.BytesPerPixel()), 0x3C), otherPixels;
            BitmapImage oddImage;
            oddImage.Init(1, 1, odd.BytesPerPixel(), odd, oddPixels.data());
            const BitmapImage otherImage = Bitmap(1, 1, other, otherPixels);
            BlitBitmapImage(otherImage, oddImage, kImageBlitModeNone);
            BlitBitmapImage(oddImage, otherImage, kImageBlitModeNone);
        }
}
// The float paths against numpy in float32 on random pixels: bytes to floats and halves, floats
// and halves to bytes, and the bilinear scaling of four-float images, each in the formulas' order.
const char* const kFloatModel = R"(
import numpy as np, sys
f32 = np.float32
data = np.fromfile(sys.argv[1], dtype=np.uint8)
rgba = data[:4096].reshape(-1, 4)                 # 1024 RGBA32 pixels
floats = data[4096:4096 + 16 * 1024].view(f32).reshape(-1, 4)  # 1024 ARGB float pixels
# bytes to format 6 (A R G B) and 17 (R G B A)
argb = np.stack([rgba[:, 3], rgba[:, 0], rgba[:, 1], rgba[:, 2]], 1).astype(f32) * f32(0.003921569)
halves = (rgba.astype(f32) * f32(0.003921569)).astype(np.float16)
# format 6 to RGBA32: 0 below 0 (and NaN), 255 above 1, else int(v * 255 + 0.5)
def to_byte(v):
    out = np.where(v > f32(1), f32(255), np.floor(v * f32(255) + f32(0.5)))
    return np.where(v >= f32(0), out, f32(0)).astype(np.uint8)
back = np.stack([to_byte(floats[:, 1]), to_byte(floats[:, 2]), to_byte(floats[:, 3]), to_byte(floats[:, 0])], 1)
# bilinear 32x32 to 19x45 of the first 1024 float pixels
def axis(s, d):
    if d < s:
        step = (s << 16) // d
        return step // 2 - 0x8000, step
    return 0, ((s << 16) - 0x10000) // max(d - 1, 1)
src = floats.reshape(32, 32, 4)
sw, sh, dw, dh = 32, 32, 19, 45
(xs, xstep), (ys, ystep) = axis(sw, dw), axis(sh, dh)
out = np.zeros((dh, dw, 4), f32)
for i in range(dh):
    y = (ys + i * ystep) & 0xffffffff
    row = min(y >> 16, sh - 1); nxt = min(row + 1, sh - 1); fy = f32(y & 0xffff) * f32(2.0 ** -16)
    for k in range(dw):
        x = (xs + k * xstep) & 0xffffffff
        j = min(x >> 16, sw - 1); r = min(j + 1, sw - 1); fx = f32(x & 0xffff) * f32(2.0 ** -16)
        top = src[row, r] * fx + src[row, j] * (f32(1) - fx)
        bottom = src[nxt, r] * fx + src[nxt, j] * (f32(1) - fx)
        out[i, k] = top * (f32(1) - fy) + bottom * fy
sys.stdout.buffer.write(argb.tobytes() + halves.tobytes() + back.tobytes() + out.tobytes())
)";

TEST(BitmapFloatTest, ConversionsAndScalingEqualANumpyFloat32Model)
{
    std::mt19937 random(99);
    std::vector<uint8_t> rgba(4096), floatBytes(16 * 1024);
    for (uint8_t& b : rgba)
        b = static_cast<uint8_t>(random());
    std::uniform_real_distribution<float> spread(-0.25f, 1.25f);
    for (size_t i = 0; i < floatBytes.size(); i += 4)
    {
        const float v = spread(random);
        std::memcpy(&floatBytes[i], &v, 4);
    }
    char path[] = "/tmp/ovrin-float-model-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "wb");
    std::fwrite(rgba.data(), 1, rgba.size(), file);
    std::fwrite(floatBytes.data(), 1, floatBytes.size(), file);
    std::fclose(file);
    char script[] = "/tmp/ovrin-float-model-script-XXXXXX";
    const int scriptFd = mkstemp(script);
    ASSERT_GE(scriptFd, 0);
    FILE* scriptFile = fdopen(scriptFd, "w");
    std::fputs(kFloatModel, scriptFile);
    std::fclose(scriptFile);
    FILE* pipe = popen((std::string("/usr/bin/python3 ") + script + " " + path).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<uint8_t> model(16 * 1024 + 8 * 1024 + 4096 + 19 * 45 * 16);
    const size_t got = std::fread(model.data(), 1, model.size(), pipe);
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(path);
    std::remove(script);
    ASSERT_EQ(got, model.size());

    std::vector<uint8_t> in = rgba, floatsIn = floatBytes, argb, halves, bytes, scaled;
    BlitBitmapImage(Bitmap(32, 32, kARGBFloat, argb), Bitmap(32, 32, kTexFormatRGBA32, in), kImageBlitModeNone);
    BlitBitmapImage(Bitmap(32, 32, kRGBAHalf, halves), Bitmap(32, 32, kTexFormatRGBA32, in), kImageBlitModeNone);
    BlitBitmapImage(Bitmap(32, 32, kTexFormatRGBA32, bytes), Bitmap(32, 32, kARGBFloat, floatsIn), kImageBlitModeNone);
    BlitBitmapImage(Bitmap(19, 45, kARGBFloat, scaled), Bitmap(32, 32, kARGBFloat, floatsIn), kImageBlitModeBilinear);
    size_t at = 0;
    for (const std::vector<uint8_t>* ours : {&argb, &halves, &bytes, &scaled})
    {
        EXPECT_EQ(*ours, std::vector<uint8_t>(model.begin() + static_cast<ptrdiff_t>(at),
                                              model.begin() + static_cast<ptrdiff_t>(at + ours->size())))
            << "part at byte " << at;
        at += ours->size();
    }
}
TEST(BitmapFloatTest, GreyFloatImagesTakeTheWeightedGreyAndSpreadIt)
{
    // Two-float grey images: grey first, alpha second; and two-half grey images alike.
    PixelFormatDescriptor greyFloat;
    greyFloat.bitsPerPixelAndFlags = kFormatFloat | kFormatGrey | 64;
    greyFloat.blueMask = 1;
    greyFloat.alphaMask = 2;
    PixelFormatDescriptor greyHalf = greyFloat;
    greyHalf.bitsPerPixelAndFlags = kFormatHalf | kFormatGrey | 32;

    std::vector<uint8_t> rgba = {255, 128, 0, 51};
    float grey[2] = {};
    BitmapImage greyImage;
    greyImage.Init(1, 1, 8, greyFloat, reinterpret_cast<uint8_t*>(grey));
    BlitBitmapImage(greyImage, Bitmap(1, 1, kTexFormatRGBA32, rgba), kImageBlitModeNone);
    EXPECT_EQ(grey[0], (255 / 255.0f) * 0.299f + ((0 / 255.0f) * 0.114f + (128 / 255.0f) * 0.587f));
    EXPECT_EQ(grey[1], 51 / 255.0f);

    grey[0] = 0.5f;
    grey[1] = 0.25f;
    std::vector<uint8_t> bytes;
    BlitBitmapImage(Bitmap(1, 1, kTexFormatRGBA32, bytes), greyImage, kImageBlitModeNone);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{128, 128, 128, 64}));

    // Grey halves spread into format 6 (A R G B); format 6 back into grey halves.
    uint16_t halves[2] = {BlitterFloatToHalf(0.75f), BlitterFloatToHalf(0.5f)};
    BitmapImage halfImage;
    halfImage.Init(1, 1, 4, greyHalf, reinterpret_cast<uint8_t*>(halves));
    std::vector<uint8_t> argb;
    BlitBitmapImage(Bitmap(1, 1, kARGBFloat, argb), halfImage, kImageBlitModeNone);
    float colour[4];
    std::memcpy(colour, argb.data(), 16);
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(colour[1], 0.75f);
    EXPECT_EQ(colour[2], 0.75f);
    EXPECT_EQ(colour[3], 0.75f);
    const float source[4] = {0.25f, 1.0f, 0.5f, 0.0f}; // A R G B
    std::memcpy(argb.data(), source, 16);
    BlitBitmapImage(halfImage, Bitmap(1, 1, kARGBFloat, argb), kImageBlitModeNone);
    EXPECT_EQ(halves[0], BlitterFloatToHalf(1.0f * 0.299f + (0.5f * 0.587f + 0.0f * 0.114f)));
    EXPECT_EQ(halves[1], BlitterFloatToHalf(0.25f));
}
}
}
