// Pixel reads and writes with their wrap modes, bounds checks and messages; image sizes of whole
// chains; reformatting buffers; the block helpers and CPU mip chains.

#include "Runtime/Image/ImagePixels.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace ovrintest
{
namespace
{
constexpr const char* kUnsupportedRead = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";

TEST(ImagePixelsTest, ReadsOfEveryFormatAsTheTableSays)
{
    struct Case
    {
        int format;
        std::vector<uint8_t> bytes;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {kTexFormatAlpha8, {0x42}, {255, 255, 255, 0x42}},
        {kTexFormatARGB4444, {0xFF, 0xFF}, {255, 240, 255, 240}},
        {kTexFormatARGB4444, {0x12, 0x34}, {0x44, 0x10, 0x22, 0x30}},
        {kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {kTexFormatARGB32, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {kTexFormatRGB565, {0xAD, 0x6D}, {0x6B, 0xB6, 0x6B, 255}},
        {kTexFormatRGBA4444, {0x34, 0x12}, {0x10, 0x22, 0x30, 0x44}},
        {kTexFormatBGRA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(GetPixelColor32(c.bytes.data(), 1, 1, c.format, kPixelWrapClamp, 0, 0), c.expected) << c.format;
        EXPECT_EQ(log.EntryCount(), 0u);
    }
    for (int format : {int(kTexFormatBGR24), 6, 17, int(kTexFormatETC2_RGB)})
    {
        std::vector<uint8_t> bytes(16, 0);
        LogCapture log;
        EXPECT_EQ(GetPixelColor32(bytes.data(), 1, 1, format, kPixelWrapClamp, 0, 0), ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(log.CountMessagesContaining(kUnsupportedRead), 1u) << format;
    }
}

TEST(ImagePixelsTest, RepeatWrapsAndClampHoldsTheEdge)
{
    const uint8_t row[4] = {10, 20, 30, 40};
    EXPECT_EQ(GetPixelColor32(row, 4, 1, kTexFormatAlpha8, kPixelWrapRepeat, -1, 0).a, 40);
    EXPECT_EQ(GetPixelColor32(row, 4, 1, kTexFormatAlpha8, kPixelWrapClamp, -1, 0).a, 10);
    EXPECT_EQ(GetPixelColor32(row, 4, 1, kTexFormatAlpha8, kPixelWrapRepeat, -5, 0).a, 40);
    EXPECT_EQ(GetPixelColor32(row, 4, 1, kTexFormatAlpha8, kPixelWrapRepeat, 9, 7).a, 20);
    EXPECT_EQ(GetPixelColor32(row, 4, 1, kTexFormatAlpha8, kPixelWrapClamp, INT32_MAX, INT32_MIN).a, 40);
    EXPECT_EQ(GetPixelColor32(row, 4, 1, kTexFormatAlpha8, kPixelWrapRepeat, INT32_MIN, 0).a, 10);

    // Bilinear: halfway between columns 1 and 2 of a row, and far coordinates stay in the image.
    const ColorRGBAf mid = GetPixelBilinearFromImage(row, 4, 1, kTexFormatAlpha8, kPixelWrapClamp, 0.375f, 0.0f);
    EXPECT_FLOAT_EQ(mid.a, 25.0f / 255.0f);
    EXPECT_EQ(mid.r, 1.0f);
    EXPECT_FLOAT_EQ(GetPixelBilinearFromImage(row, 4, 1, kTexFormatAlpha8, kPixelWrapClamp, 1e30f, -1e30f).a, 40.0f / 255.0f);
    EXPECT_FLOAT_EQ(GetPixelBilinearFromImage(row, 4, 1, kTexFormatAlpha8, kPixelWrapRepeat, NAN, 0).a, 10.0f / 255.0f);
    LogCapture log;
    const uint8_t word[2] = {0, 0};
    EXPECT_EQ(GetPixelBilinearFromImage(word, 1, 1, kTexFormatRGB565, kPixelWrapClamp, 0, 0), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(log.CountMessagesContaining(kUnsupportedRead), 1u);
}

TEST(ImagePixelsTest, DXTPixelsComeFromTheirDecodedBlock)
{
    // DXT1 of 8x4: the second block is solid red (colour 0 = colour 1 = 0xF800, every index 0).
    uint8_t blocks[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    EXPECT_EQ(GetPixelColor32(blocks, 8, 4, kTexFormatDXT1, kPixelWrapClamp, 5, 2), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(GetPixelColor32(blocks, 8, 4, kTexFormatDXT1, kPixelWrapClamp, 1, 2), ColorRGBA32(0, 0, 0, 255));
    ColorRGBAf read[2];
    ASSERT_TRUE(GetPixelsFloatBlock(blocks, 8, 4, kTexFormatDXT1, 3, 0, 2, 1, read));
    EXPECT_EQ(read[0], ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(read[1], ColorRGBAf(1, 0, 0, 1));
}

TEST(ImagePixelsTest, BlockReadsAndWritesCheckInTheirOrder)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    std::vector<ColorRGBAf> colours(16, ColorRGBAf(1.5f, 0.5f, -1.0f, 0.25f));
    struct Refusal
    {
        int format, x, y, width, height, count;
        const char* message;
    };
    const Refusal writes[] = {
        {kTexFormatDXT5, 0, 0, 1, 1, 16, "needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
        {kTexFormatRGBA32, 0, 0, 0, 1, 16, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 4, 4, 15, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 1, 0, 4, 1, 16, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 0, -1, 1, 1, 16, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, INT32_MAX, 0, 1, 1, 16, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 1, 1, 16, "needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    };
    for (const Refusal& r : writes)
    {
        LogCapture log;
        EXPECT_FALSE(SetPixelsFloatBlock(pixels.data(), 4, 4, r.format, r.x, r.y, r.width, r.height, r.count, colours.data()));
        EXPECT_EQ(log.CountMessagesContaining(r.message), 1u) << r.message;
        EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
    }
    // A rectangle ending at the edge is written, rows from y up, clamped and rounded.
    ASSERT_TRUE(SetPixelsFloatBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 2, 3, 2, 1, 2, colours.data()));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 56, pixels.end()), (std::vector<uint8_t>{255, 128, 0, 64, 255, 128, 0, 64}));
    uint8_t rgb565[2] = {};
    ASSERT_TRUE(SetPixelsFloatBlock(rgb565, 1, 1, kTexFormatRGB565, 0, 0, 1, 1, 1, colours.data()));
    EXPECT_EQ(rgb565[0] | rgb565[1] << 8, 31 << 11 | 32 << 5);

    const Refusal reads[] = {
        {kTexFormatRGBA32, 0, 0, 1, 0, 0, "Width and height must be positive"},
        {kTexFormatRGBA32, -2, 0, 1, 1, 0, "Texture rectangle is out of bounds (-2 < 0)"},
        {kTexFormatRGBA32, 3, -1, 2, 1, 0, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {kTexFormatRGBA32, 0, 3, 1, 2, 0, "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {kTexFormatRGBA4444, 0, 0, 1, 1, 0, kUnsupportedRead},
    };
    for (const Refusal& r : reads)
    {
        LogCapture log;
        EXPECT_FALSE(GetPixelsFloatBlock(pixels.data(), 4, 4, r.format, r.x, r.y, r.width, r.height, colours.data()));
        EXPECT_EQ(log.CountMessagesContaining(r.message), 1u) << r.message;
        EXPECT_EQ(log.EntryCount(), 1u) << "only the last failing bound is logged";
    }
    std::vector<ColorRGBAf> back(2);
    ASSERT_TRUE(GetPixelsFloatBlock(pixels.data(), 4, 4, kTexFormatRGBA32, 2, 3, 2, 1, back.data()));
    EXPECT_EQ(back[1], ColorRGBAf(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
}

TEST(ImageSizesTest, ChainsAndWidenedSizes)
{
    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32, 3), 84u);
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(100, 60, 1), 7);
    EXPECT_EQ(CalculateMipMapCount3D(4, 4, 16), 5);
    EXPECT_EQ(CalculateMipMapCount3D(0, 0, 0), 1);
    EXPECT_EQ(CalculateImageSizeWithMips(4, 4, kTexFormatRGBA32), 84u);
    EXPECT_EQ(CalculateImageSizeRGB24As32(3, 2, kTexFormatRGB24), 24u);
    EXPECT_EQ(CalculateImageSizeRGB24As32(3, 2, kTexFormatBGR24), 24u);
    EXPECT_EQ(CalculateImageSizeRGB24As32(3, 2, kTexFormatRGB565), 12u);
    EXPECT_TRUE(IsBlockCompressedFormat(kTexFormatDXT1));
    EXPECT_TRUE(IsBlockCompressedFormat(kTexFormatASTC_RGBA_12x12));
    EXPECT_FALSE(IsBlockCompressedFormat(kTexFormatRGBA32));
}

TEST(ImageBufferTest, ReformatKeepsStorageThatFitsAndBlitsWhenAsked)
{
    ImageBuffer buffer(4, 4, kTexFormatRGBA32);
    uint8_t* storage = buffer.GetImageData();
    buffer.Reformat(2, 2, kTexFormatRGB24);
    EXPECT_EQ(buffer.GetImageData(), storage) << "smaller fits";
    EXPECT_EQ(buffer.GetRowBytes(), 6);
    buffer.Reformat(4, 4, kTexFormatRGBA32, 1);
    EXPECT_EQ(buffer.GetImageData(), storage) << "the same size with force";
    buffer.Reformat(2, 2, kTexFormatRGBA32, 1);
    EXPECT_NE(buffer.GetImageData(), nullptr);
    buffer.Reformat(2, 2, kTexFormatDXT1);
    EXPECT_TRUE(buffer.IsEmpty());

    ImageBuffer image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(image.GetImageData(), pixels, 8);
    image.ReformatIfChanged(2, 1, kTexFormatRGBA32, kImageBlitModeBilinear);
    EXPECT_EQ(std::memcmp(image.GetImageData(), pixels, 8), 0);
    image.ReformatIfChanged(3, 1, kTexFormatRGB24, kImageBlitModePoint);
    ASSERT_EQ(image.GetWidth(), 3);
    const uint8_t expected[9] = {10, 20, 30, 10, 20, 30, 50, 60, 70};
    EXPECT_EQ(std::memcmp(image.GetImageData(), expected, 9), 0);
}

TEST(ImageReferenceTest, ClearAndConvertAtAPosition)
{
    uint8_t pixels[8] = {};
    ImageReference image(2, 1, 8, kTexFormatRGBA32, pixels);
    image.ClearImage(ColorRGBA32(1, 2, 3, 4), kClearColor);
    EXPECT_EQ((std::vector<uint8_t>(pixels, pixels + 8)), (std::vector<uint8_t>{1, 2, 3, 0, 1, 2, 3, 0}));
    image.ClearImage(ColorRGBA32(9, 9, 9, 0x80), kClearAlpha);
    EXPECT_EQ(pixels[7], 0x80);
    const uint8_t rgb[3] = {7, 8, 9};
    ConvertImageDataToFormat(image, 1, 0, ImageReference(1, 1, 3, kTexFormatRGB24, const_cast<uint8_t*>(rgb)));
    EXPECT_EQ((std::vector<uint8_t>(pixels + 4, pixels + 8)), (std::vector<uint8_t>{7, 8, 9, 255}));
}

TEST(ImageBlockHelpersTest, PadCopyAndExpand)
{
    // 3x2 used of a 4x3 Alpha8 image.
    uint8_t alpha[12] = {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
    PadImageByRepeatingEdges(ImageReference(4, 3, 4, kTexFormatAlpha8, alpha), 3, 2);
    EXPECT_EQ((std::vector<uint8_t>(alpha, alpha + 12)), (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6}));

    // One 8-byte block (4x4) into an 8x8 destination: two blocks a row, two rows, zeroes around.
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> padded(32, 0xEE);
    CopyCompressedBlocksPadded(kTexFormatDXT1, block, 4, 4, padded.data(), 8, 8, true);
    std::vector<uint8_t> expected(32, 0);
    std::memcpy(expected.data(), block, 8);
    EXPECT_EQ(padded, expected);

    std::vector<uint8_t> expanded(16, 0);
    ExpandOpaqueColorBlocks(block, 4, 4, expanded.data(), 4);
    EXPECT_EQ(expanded, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ImageMipChainTest, LevelsAreFilteredHalvesOfTheLevelAbove)
{
    // 4x2 Alpha8 then 2x1 then 1x1: each level the box average of the one above (truncated).
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageSizeWithMips(4, 2, kTexFormatAlpha8)), 0);
    const uint8_t top[8] = {0, 20, 40, 60, 100, 120, 140, 160};
    std::memcpy(chain.data(), top, 8);
    DownsampleMipChainInPlace(chain.data(), 4, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(chain, (std::vector<uint8_t>{0, 20, 40, 60, 100, 120, 140, 160, 60, 100, 80}));

    // Two 2x2 slices of a volume: the 1x1x1 level is the average of both slices' averages.
    std::vector<uint8_t> volume(2 * 4 + 1, 0);
    const uint8_t slices[8] = {0, 0, 0, 0, 200, 200, 200, 200};
    std::memcpy(volume.data(), slices, 8);
    DownsampleMipChainInPlace(volume.data(), 2, 2, 2, kTexFormatAlpha8);
    EXPECT_EQ(volume[8], 100);
}
TEST(ImageMipChainTest, EachLevelIsWithinOneOfImageMagicksBoxHalving)
{
    // A random 16x8 RGB image: every level against convert's box filter at 50% of the level above.
    std::vector<uint8_t> chain(CalculateImageSizeWithMips(16, 8, kTexFormatRGB24));
    uint32_t seed = 12345;
    for (size_t i = 0; i < 16 * 8 * 3; ++i)
        chain[i] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    DownsampleMipChainInPlace(chain.data(), 16, 8, 1, kTexFormatRGB24);
    char path[] = "/tmp/ovrin-mip-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    size_t offset = 0;
    for (int w = 16, h = 8; w > 1 || h > 1; w = std::max(1, w / 2), h = std::max(1, h / 2))
    {
        const size_t size = CalculateImageSize(w, h, kTexFormatRGB24);
        FILE* level = std::fopen(path, "wb");
        std::fwrite(chain.data() + offset, 1, size, level);
        std::fclose(level);
        offset += size;
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " -depth 8 rgb:" + path +
                                    " -filter box -resize " + std::to_string(nw) + "x" + std::to_string(nh) + "! rgb:-";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<uint8_t> expected(CalculateImageSize(nw, nh, kTexFormatRGB24));
        EXPECT_EQ(std::fread(expected.data(), 1, expected.size(), pipe), expected.size()) << command;
        EXPECT_EQ(pclose(pipe), 0);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(chain[offset + i], expected[i], 1) << w << "x" << h << " byte " << i;
    }
    close(fd);
    std::remove(path);
}
}
}
