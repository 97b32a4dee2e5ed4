// Image views and buffers: the data rule, sizes, clipping, flipping and blits between the formats
// the devices read back and upload, each against pixels worked out by hand.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/BitmapBlitter.h"
#include "Runtime/Image/ImageReference.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ovrintest
{
namespace
{
constexpr int kBGR24 = 8, kRGBAHalf = 17, kARGBFloat = 6, kDXT3 = 11;

TEST(ImageReferenceTest, KeepsDataOnlyForUncompressedFormatsAndRealSizes)
{
    uint8_t pixels[64] = {};
    struct Case
    {
        int format, width, height;
        void* data;
        bool kept;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, 2, 2, pixels, true},   {kTexFormatAlpha8, 1, 1, pixels, true},
        {kRGBAHalf, 1, 1, pixels, true},          {9, 2, 2, pixels, false} /* Alpha16 */,
        {15, 2, 2, pixels, false},                {kTexFormatDXT1, 4, 4, pixels, false},
        {kTexFormatRGBA32, 0, 2, pixels, false},  {kTexFormatRGBA32, 2, -1, pixels, false},
        {kTexFormatRGBA32, 2, 2, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
        ImageReference image(c.width, c.height, c.width * 4, c.format, c.data);
        EXPECT_EQ(image.IsEmpty(), !c.kept);
        EXPECT_EQ(image.GetFormat(), c.format);
    }
}

TEST(ImageReferenceTest, ImageSizesOfEveryKind)
{
    struct Case
    {
        int width, height, format;
        size_t bytes;
    };
    const Case cases[] = {
        {4, 4, kTexFormatRGBA32, 64},        {3, 5, kTexFormatRGB24, 45},       {2, 2, kARGBFloat, 64},
        {2, 2, kRGBAHalf, 32},               {5, 5, kTexFormatDXT1, 32},        {4, 4, kDXT3, 16},
        {1, 1, kTexFormatETC_RGB4, 8},       {4, 4, kTexFormatETC_RGB4, 8},     {1, 1, kTexFormatETC2_RGBA8, 16},
        {1, 1, kTexFormatPVRTC_RGBA2, 32},   {1, 1, kTexFormatPVRTC_RGB4, 32},  {32, 16, kTexFormatPVRTC_RGB2, 128},
        {10, 10, kTexFormatASTC_RGBA_8x8, 64}, {0, 4, kTexFormatRGBA32, 0},     {4, 4, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32, 3), 64u + 16u + 4u);
    // An empty image's chain holds nothing, whatever its level count; so does a count of 0.
    struct ChainCase
    {
        int width, height, format, levels;
        size_t bytes;
    };
    const ChainCase chains[] = {
        {0, 0, kTexFormatRGBA32, 1, 0},  {0, 0, kTexFormatRGBA32, 5, 0}, {0, 8, kTexFormatRGBA32, 4, 0},
        {8, 0, kTexFormatDXT1, 4, 0},    {-4, 4, kTexFormatRGB24, 3, 0}, {4, 4, kTexFormatRGBA32, 0, 0},
        {1, 1, kTexFormatRGBA32, 3, 12}, {4, 1, kTexFormatRGB24, 3, 12 + 6 + 3},
        // Levels past the chain are 1 x 1 however many there are (a shift by 32 would give 4 x 4).
        {4, 4, kTexFormatRGBA32, 40, 64 + 16 + 4 + 37 * 4},
        {1, 1, kTexFormatRGBA32, 2147483647, size_t{4} * 2147483647},
        {8, 8, kTexFormatDXT1, 64, 32 + 8 + 8 + 8 + 60 * 8},
    };
    for (const ChainCase& c : chains)
        EXPECT_EQ(CalculateMipChainSize(c.width, c.height, c.format, c.levels), c.bytes)
            << c.width << "x" << c.height << " format " << c.format << ", " << c.levels << " levels";
    EXPECT_EQ(CalculateImageSizeWithMips(0, 0, kTexFormatRGBA32), 0u);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(5, kTexFormatRGB565), 10u);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(5, kTexFormatDXT5), 32u) << "a row of blocks";
}

TEST(ImageReferenceTest, ClipImageKeepsThePartInsideTheSource)
{
    std::vector<uint8_t> pixels(10 * 10 * 4);
    const ImageReference source(10, 10, 40, kTexFormatRGBA32, pixels.data());
    struct Case
    {
        int x, y, width, height;
        int clippedWidth, clippedHeight;
        size_t offset;
    };
    const Case cases[] = {
        {8, 8, 5, 5, 2, 2, 8 * 40 + 8 * 4},        {-3, 2, 5, 5, 5, 5, 2 * 40},
        {0, 0, 10, 10, 10, 10, 0},                  {3, 4, 2147483647, 2147483647, 7, 6, 4 * 40 + 3 * 4},
        {12, 0, 4, 4, 0, 4, 0},                     {2, 2, -4, 3, 0, 3, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") " << c.width << "x" << c.height);
        const ImageReference clipped = source.ClipImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(clipped.GetWidth(), c.clippedWidth);
        EXPECT_EQ(clipped.GetHeight(), c.clippedHeight);
        EXPECT_EQ(clipped.GetRowBytes(), 40);
        if (c.clippedWidth > 0 && c.clippedHeight > 0)
            EXPECT_EQ(clipped.GetImageData(), pixels.data() + c.offset);
        else
            EXPECT_TRUE(clipped.IsEmpty());
    }
    EXPECT_TRUE(ImageReference().ClipImage(0, 0, 4, 4).IsEmpty());
}

TEST(ImageReferenceTest, FlipReversesRowsAndLeavesTheRowPadding)
{
    for (int height : {1, 2, 3, 4, 5})
    {
        SCOPED_TRACE(testing::Message() << height << " rows");
        // Rows of 3 RGB24 pixels padded to 12 bytes; each row filled with its number.
        std::vector<uint8_t> pixels(static_cast<size_t>(height) * 12, 0xEE);
        for (int row = 0; row < height; ++row)
            std::memset(pixels.data() + row * 12, row, 9);
        ImageReference image(3, height, 12, kTexFormatRGB24, pixels.data());
        image.FlipImageY();
        for (int row = 0; row < height; ++row)
        {
            EXPECT_EQ(pixels[row * 12], height - 1 - row);
            EXPECT_EQ(pixels[row * 12 + 8], height - 1 - row);
            EXPECT_EQ(pixels[row * 12 + 9], 0xEE) << "padding is not moved";
        }
    }
}

TEST(ImageReferenceTest, BuffersAreAlignedTightAndPadded)
{
    ImageBuffer buffer(5, 3, kTexFormatRGB24);
    ASSERT_FALSE(buffer.IsEmpty());
    EXPECT_EQ(buffer.GetRowBytes(), 15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetImageData()) % 16, 0u);
    // The padding belongs to the buffer: ASan catches a write past it.
    std::memset(buffer.GetImageData(), 1, 15 * 3 + GetImageAlignmentPadding());
    buffer.Init(2, 2, kTexFormatDXT1);
    EXPECT_TRUE(buffer.IsEmpty()) << "block formats get no storage";
    buffer.Init(2, 2, kRGBAHalf);
    EXPECT_EQ(buffer.GetRowBytes(), 16);
    EXPECT_FALSE(buffer.IsEmpty());
}

// One pixel of each format as its bytes in memory.
struct Pixel
{
    int format;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Blit(const Pixel& from, int to)
{
    std::vector<uint8_t> source = from.bytes;
    std::vector<uint8_t> out(16, 0xCC);
    const int toBytes = GetBytesFromTextureFormat(to);
    ImageReference destination(1, 1, toBytes, to, out.data());
    destination.BlitImage(ImageReference(1, 1, static_cast<int>(source.size()), from.format, source.data()));
    out.resize(static_cast<size_t>(toBytes));
    return out;
}

TEST(ImageBlitTest, ConversionsKeepTopBitsWhenNarrowingAndLeaveLowBitsZeroWhenWidening)
{
    struct Case
    {
        const char* name;
        Pixel from;
        int to;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"RGB565 white to BGRA32 is 0xfff8fcf8", {kTexFormatRGB565, {0xFF, 0xFF}}, kTexFormatBGRA32, {0xF8, 0xFC, 0xF8, 0xFF}},
        // 5-bit 13 and 6-bit 45 moved onto the top bits: 13 << 3, 45 << 2.
        {"RGB565 mid values to RGBA32", {kTexFormatRGB565, {0xAD, 0x6D}}, kTexFormatRGBA32, {104, 180, 104, 0xFF}},
        {"RGB565 red to RGBA32", {kTexFormatRGB565, {0x00, 0xF8}}, kTexFormatRGBA32, {0xF8, 0, 0, 0xFF}},
        {"ARGB4444 0xf00f to BGRA32 repeats alpha only (dedicated)", {kTexFormatARGB4444, {0x0F, 0xF0}},
         kTexFormatBGRA32, {0xF0, 0, 0, 0xFF}},
        {"an ARGB4444 red of 0xf becomes 0xf0 in BGRA32", {kTexFormatARGB4444, {0x00, 0x0F}}, kTexFormatBGRA32,
         {0, 0, 0xF0, 0}},
        {"ARGB4444 white to RGBA32 (generic)", {kTexFormatARGB4444, {0xFF, 0xFF}}, kTexFormatRGBA32, {0xF0, 0xF0, 0xF0, 0xF0}},
        {"RGBA4444 0x000f to RGBA32 (generic): alpha 0xf0", {kTexFormatRGBA4444, {0x0F, 0x00}}, kTexFormatRGBA32,
         {0, 0, 0, 0xF0}},
        {"RGB24 to RGBA32 gains opaque alpha", {kTexFormatRGB24, {10, 20, 30}}, kTexFormatRGBA32, {10, 20, 30, 255}},
        {"RGBA32 to RGB24 drops alpha", {kTexFormatRGBA32, {10, 20, 30, 40}}, kTexFormatRGB24, {10, 20, 30}},
        {"Alpha8 to RGBA32", {kTexFormatAlpha8, {0x7F}}, kTexFormatRGBA32, {0, 0, 0, 0x7F}},
        {"RGB24 to Alpha8 is opaque", {kTexFormatRGB24, {1, 2, 3}}, kTexFormatAlpha8, {0xFF}},
        {"RGBA32 to Alpha8 keeps alpha", {kTexFormatRGBA32, {1, 2, 3, 0x42}}, kTexFormatAlpha8, {0x42}},
        {"BGRA32 to ARGB4444", {kTexFormatBGRA32, {0x10, 0x20, 0x40, 0x80}}, kTexFormatARGB4444, {0x21, 0x84}},
        {"ARGB32 to RGBA32", {kTexFormatARGB32, {1, 2, 3, 4}}, kTexFormatRGBA32, {2, 3, 4, 1}},
        {"RGBA32 to ARGB32", {kTexFormatRGBA32, {2, 3, 4, 1}}, kTexFormatARGB32, {1, 2, 3, 4}},
        {"RGBA32 to BGR24", {kTexFormatRGBA32, {1, 2, 3, 4}}, kBGR24, {3, 2, 1}},
        {"RGBA32 to RGB565", {kTexFormatRGBA32, {0xFF, 0x80, 0x01, 0}}, kTexFormatRGB565, {0x00, 0xFC}},
        {"RGBA32 to RGBA4444", {kTexFormatRGBA32, {0x12, 0x34, 0x56, 0x78}}, kTexFormatRGBA4444, {0x57, 0x13}},
        {"RGBA32 to RGBA half", {kTexFormatRGBA32, {255, 0, 255, 0}}, kRGBAHalf, {0, 0x3C, 0, 0, 0, 0x3C, 0, 0}},
        {"RGB24 to RGBA half is opaque", {kTexFormatRGB24, {0, 0, 0}}, kRGBAHalf, {0, 0, 0, 0, 0, 0, 0, 0x3C}},
        {"RGBA half to RGBA32 rounds and clamps", {kRGBAHalf, {0x00, 0x3C, 0x00, 0x38, 0x00, 0xBC, 0x00, 0x40}},
         kTexFormatRGBA32, {255, 128, 0, 255}},
        {"RGBA half NaN to BGRA32 is zero", {kRGBAHalf, {0x01, 0x7E, 0, 0, 0, 0x3C, 0, 0x3C}}, kTexFormatBGRA32,
         {255, 0, 0, 255}},
        {"RGBA half to RGB565 through bytes", {kRGBAHalf, {0, 0x3C, 0, 0, 0, 0x3C, 0, 0x3C}}, kTexFormatRGB565,
         {0x1F, 0xF8}},
        {"ARGB4444 to RGBA half through bytes", {kTexFormatARGB4444, {0x00, 0xF0}}, kRGBAHalf,
         {0, 0, 0, 0, 0, 0, 0x00, 0x3C}},
        {"RGBA half to ARGB float reorders", {kRGBAHalf, {0, 0x3C, 0, 0, 0, 0, 0, 0x38}}, kARGBFloat,
         {0, 0, 0, 0x3F, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Blit(c.from, c.to), c.expected) << c.name;
}

TEST(ImageBlitTest, ModeZeroFillsTheOverlappingCornerOnly)
{
    std::vector<uint8_t> source(2 * 2 * 4, 0x11), out(4 * 3 * 3, 0);
    ImageReference destination(4, 3, 12, kTexFormatRGB24, out.data());
    destination.BlitImage(ImageReference(2, 2, 8, kTexFormatRGBA32, source.data()));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * 12 + x * 3], x < 2 && y < 2 ? 0x11 : 0) << x << ", " << y;

    // Bilinear between two formats samples points onto the whole destination.
    std::vector<uint8_t> corners = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0};
    destination.BlitImage(ImageReference(2, 2, 8, kTexFormatRGBA32, corners.data()), kImageBlitModeBilinear);
    const uint8_t expected[3][4] = {{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out[y * 12 + x * 3], expected[y][x]) << x << ", " << y;
}

TEST(ImageBlitTest, HalfConversionsRoundHalfUpAndKeepTheEdges)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},  {-2.0f, 0xC000},        {65504.0f, 0x7BFF},      {65520.0f, 0x7C00},
        {-0.0f, 0x0000}, {0x1p-25f, 0x0001},     {-0x1p-25f, 0x8001},     {0x1p-26f, 0x0000},
        {-0x1p-26f, 0x0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlitterFloatToHalf(c.value), c.half) << c.value;
    // Infinities stay infinities and NaNs NaNs, a payload only in the dropped low bits included.
    const uint32_t specials[][2] = {{0x7F800000, 0x7C00}, {0xFF800000, 0xFC00}, {0x7F800001, 0x7E00},
                                    {0xFF801FFF, 0xFE00}, {0x7F802000, 0x7C01}, {0x7FC00000, 0x7E00}};
    for (const auto& special : specials)
    {
        float value;
        std::memcpy(&value, &special[0], 4);
        EXPECT_EQ(BlitterFloatToHalf(value), special[1]) << std::hex << special[0];
    }
    EXPECT_EQ(BlitterHalfToFloat(0x0001), 0x1p-24f);
    EXPECT_EQ(BlitterHalfToFloat(0xFC00), -INFINITY);
    EXPECT_EQ(BlitterHalfToFloat(0x3555), 0.333251953125f);
}
}
}
