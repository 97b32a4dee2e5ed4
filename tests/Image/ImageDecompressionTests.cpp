// Block decoders: blocks written by the outside encoders where this machine has them (etc1tool),
// otherwise blocks assembled here field by field, each mode with colours worked out by hand.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/ImageDecompression.h"
#include "Runtime/Image/ImageReference.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using RGBA = std::array<uint8_t, 4>;

// A 64-bit ETC block from its fields, stored big-endian.
struct BlockBits
{
    uint64_t value = 0;
    // Bits high down to low take the field, which must fit them.
    BlockBits& Set(int high, int low, uint64_t field)
    {
        EXPECT_EQ(field >> (high - low + 1), 0u) << "field of bits " << high << " to " << low;
        value |= field << low;
        return *this;
    }
    // Pixel (x, y) takes the two-bit index.
    BlockBits& Index(int x, int y, int index)
    {
        const int bit = x * 4 + y;
        value |= uint64_t(index & 1) << bit | uint64_t(index >> 1) << (16 + bit);
        return *this;
    }
    void AppendTo(std::vector<uint8_t>& out) const
    {
        for (int i = 7; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
};

std::vector<RGBA> Decode(int format, int width, int height, const std::vector<uint8_t>& blocks, int outWidth,
                         int outHeight)
{
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4, 0xCC);
    EXPECT_TRUE(DecodeCompressedTextureToRGBA32(format, width, height, blocks.data(), outWidth, outHeight, out.data()));
    std::vector<RGBA> pixels(out.size() / 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = {out[4 * i], out[4 * i + 1], out[4 * i + 2], out[4 * i + 3]};
    return pixels;
}

TEST(ImageDecompressionTest, ETC2ModesDecodeToTheirColours)
{
    // Planar: blue overflows; origin, horizontal and vertical colours all (0, 0, 63) give a flat block.
    BlockBits planar;
    planar.Set(33, 33, 1).Set(47, 45, 7).Set(48, 48, 1).Set(44, 43, 3).Set(41, 39, 7).Set(24, 24, 1).Set(23, 19, 31).Set(5, 0, 63);
    // T: red overflows (31 + 1); paints c1, c2 + 3, c2, c2 - 3 chosen per pixel.
    BlockBits t;
    t.Set(63, 61, 7).Set(60, 59, 3).Set(57, 56, 1).Set(33, 33, 1).Set(43, 40, 8);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            t.Index(x, y, (x + y) % 4);
    // H: green overflows (29 + 3); c1 (8, 0, 14) is above c2 (0, 15, 0), so the distance is 6;
    // paints c1 + 6, c1 - 6, c2 + 6, c2 - 6.
    BlockBits h;
    h.Set(62, 59, 8).Set(55, 53, 7).Set(51, 51, 1).Set(49, 48, 3).Set(42, 39, 15).Set(33, 33, 1);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            h.Index(x, y, (x + y) % 4);
    std::vector<uint8_t> blocks;
    planar.AppendTo(blocks);
    t.AppendTo(blocks);
    h.AppendTo(blocks);
    const std::vector<RGBA> pixels = Decode(kTexFormatETC2_RGB, 12, 4, blocks, 12, 4);
    const RGBA tPaints[4] = {{221, 0, 0, 255}, {3, 139, 3, 255}, {0, 136, 0, 255}, {0, 133, 0, 255}};
    const RGBA hPaints[4] = {{142, 6, 244, 255}, {130, 0, 232, 255}, {6, 255, 6, 255}, {0, 249, 0, 255}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            EXPECT_EQ(pixels[y * 12 + x], (RGBA{0, 0, 255, 255})) << "planar " << x << ", " << y;
            EXPECT_EQ(pixels[y * 12 + 4 + x], tPaints[(x + y) % 4]) << "T mode " << x << ", " << y;
            EXPECT_EQ(pixels[y * 12 + 8 + x], hPaints[(x + y) % 4]) << "H mode " << x << ", " << y;
        }
}

TEST(ImageDecompressionTest, PunchThroughAndEACAlpha)
{
    // Differential block, opaque bit clear: index 2 is transparent and the small modifier is 0.
    BlockBits colour;
    colour.Set(63, 59, 16).Set(55, 51, 8).Set(47, 43, 4);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            colour.Index(x, y, x);
    std::vector<uint8_t> punch;
    colour.AppendTo(punch);
    const std::vector<RGBA> pixels = Decode(kTexFormatETC2_RGBA1, 4, 4, punch, 4, 4);
    const RGBA byColumn[4] = {{132, 66, 33, 255}, {140, 74, 41, 255}, {0, 0, 0, 0}, {124, 58, 25, 255}};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], byColumn[i % 4]) << "pixel " << i;

    // EAC: base 100, multiplier 2, row 0 (-3 ... 14); pixel (x, y) takes index x * 2.
    BlockBits alpha;
    alpha.Set(63, 56, 100).Set(55, 52, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            alpha.value |= uint64_t(x * 2) << (45 - 3 * (x * 4 + y));
    std::vector<uint8_t> rgba8;
    alpha.AppendTo(rgba8);
    BlockBits().AppendTo(rgba8); // individual mode, black bases, modifier +2
    const std::vector<RGBA> withAlpha = Decode(kTexFormatETC2_RGBA8, 4, 4, rgba8, 4, 4);
    const uint8_t alphas[4] = {94, 82, 104, 116}; // -3, -9, 2 and 8, times 2, on 100
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(withAlpha[i], (RGBA{2, 2, 2, alphas[i % 4]})) << "pixel " << i;
}

TEST(ImageDecompressionTest, BorderBlocksWriteOnlyInsideTheDestination)
{
    // A 6 x 6 image is 2 x 2 blocks; exact-size destinations make any overrun an ASan report.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        BlockBits().AppendTo(blocks);
    for (int format : {kTexFormatETC2_RGB, kTexFormatDXT1})
    {
        const std::vector<RGBA> six = Decode(format, 6, 6, blocks, 6, 6);
        const std::vector<RGBA> eight = Decode(format, 6, 6, blocks, 8, 8);
        EXPECT_EQ(six.size(), 36u);
        for (const RGBA& pixel : eight)
            EXPECT_NE(pixel, (RGBA{0xCC, 0xCC, 0xCC, 0xCC})) << "the whole 8 x 8 of the blocks is written";
    }
}

TEST(ImageDecompressionTest, DXT1ThreeAndFourColourBlocks)
{
    // c0 red > c1 blue: four colours; swapped: three colours and opaque black at index 3, as the
    // GPUs sample the RGB format.
    const std::vector<uint8_t> blocks = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4,
                                         0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
    const std::vector<RGBA> pixels = Decode(kTexFormatDXT1, 8, 4, blocks, 8, 4);
    EXPECT_EQ(pixels[0], (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixels[1], (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixels[2], (RGBA{170, 0, 85, 255}));
    EXPECT_EQ(pixels[4 + 2], (RGBA{127, 0, 127, 255}));
    EXPECT_EQ(pixels[4 + 3], (RGBA{0, 0, 0, 255}));
}

TEST(ImageDecompressionTest, DXT3AndDXT5AlphaBlocks)
{
    // The first four pixels' alpha parts over a black colour block. DXT5 selectors 0, 1, 2 and 7
    // (bits 0x0E88): with alpha 0 above alpha 1 the six between them in sevenths, else four in
    // fifths then 0 and 255. DXT3 nibbles 0, 15, 5 and 7 times 17.
    struct Case
    {
        int format;
        uint8_t alphaPart[4];
        uint8_t alphas[4];
    };
    const Case cases[] = {
        {kTexFormatDXT5, {255, 0, 0x88, 0x0E}, {255, 0, 218, 36}},
        {kTexFormatDXT5, {0, 255, 0x88, 0x0E}, {0, 255, 51, 255}},
        {11, {0xF0, 0x75, 0, 0}, {0, 255, 85, 119}}, // DXT3
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> block(16, 0);
        std::copy(std::begin(c.alphaPart), std::end(c.alphaPart), block.begin());
        const std::vector<RGBA> pixels = Decode(c.format, 4, 4, block, 4, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixels[i], (RGBA{0, 0, 0, c.alphas[i]})) << "format " << c.format << " pixel " << i;
    }
}

TEST(ImageDecompressionTest, PVRTCFlatBlocksAndPunchThrough)
{
    struct Case
    {
        int format, width, height;
        uint32_t modulation, colour;
        RGBA expected;
    };
    // Colours A and B both opaque red: every pixel red whatever the modulation. Translucent A and B
    // in punch-through mode with every value 2: alpha 0.
    const Case cases[] = {
        {kTexFormatPVRTC_RGBA4, 8, 8, 0x1B1B1B1Bu, 0xFC00FC00u, {255, 0, 0, 255}},
        {kTexFormatPVRTC_RGBA4, 4, 4, 0xFFFFFFFFu, 0xFC00FC00u, {255, 0, 0, 255}},
        {kTexFormatPVRTC_RGBA2, 16, 8, 0x12345678u, 0xFC00FC00u, {255, 0, 0, 255}},
        {kTexFormatPVRTC_RGBA2, 16, 8, 0x12345679u, 0xFC00FC01u, {255, 0, 0, 255}},
        {kTexFormatPVRTC_RGBA4, 8, 8, 0xAAAAAAAAu, 0x7F007F01u, {255, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height);
        std::vector<uint8_t> blocks(CalculateImageSize(c.width, c.height, c.format));
        for (size_t i = 0; i < blocks.size(); i += 8)
            for (int b = 0; b < 4; ++b)
            {
                blocks[i + b] = static_cast<uint8_t>(c.modulation >> (8 * b));
                blocks[i + 4 + b] = static_cast<uint8_t>(c.colour >> (8 * b));
            }
        for (const RGBA& pixel : Decode(c.format, c.width, c.height, blocks, c.width, c.height))
            ASSERT_EQ(pixel, c.expected);
    }
}

TEST(ImageDecompressionTest, PVRTCColoursBlendBilinearlyBetweenBlockCentres)
{
    // Grids of 2 x 2 and 2 x 4 blocks, all modulation 0 (colour A only): block (0, 0) opaque red,
    // block (1, 0) opaque green, the others opaque black. A pixel mixes the blocks whose centres
    // surround it, each by its weight in sixteenths, the grid wrapping at its edges: red falls off
    // from (2, 2), green from (6, 2), and the top rows also take them from below the last row.
    struct Case
    {
        int height, x, y;
        uint8_t red, green;
    };
    const Case cases[] = {{8, 2, 2, 255, 0},   {8, 3, 2, 191, 63},  {8, 2, 5, 63, 0},   {8, 4, 4, 63, 63},
                          {8, 0, 0, 63, 63},   {8, 6, 6, 0, 0},     {16, 2, 2, 255, 0}, {16, 6, 1, 0, 191},
                          {16, 2, 0, 127, 0},  {16, 2, 15, 63, 0},  {16, 2, 14, 0, 0},  {16, 2, 8, 0, 0}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> blocks(CalculateImageSize(8, c.height, kTexFormatPVRTC_RGBA4));
        for (size_t i = 0; i < blocks.size(); i += 8)
            blocks[i + 5] = 0x80;
        blocks[5] = 0xFC;  // block (0, 0): red 31
        blocks[12] = 0xE0; // block (1, 0), second in the grid's order: green 31
        blocks[13] = 0x83;
        const std::vector<RGBA> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, c.height, blocks, 8, c.height);
        EXPECT_EQ(pixels[static_cast<size_t>(c.y * 8 + c.x)], (RGBA{c.red, c.green, 0, 255}))
            << "8x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST(ImageDecompressionTest, PseudoRandomBlocksDecodeAsTheyAlwaysHave)
{
    // Digests of decoding fixed pseudo-random data, recorded from the decoders before they were
    // rewritten for speed: every mode, clamp, PVRTC interpolation and border of the formats, with
    // destinations smaller and larger than the image (untouched bytes stay 0xCC; 13 x 7 PVRTC 4
    // bits per pixel has no block order and writes nothing).
    const int sizes[][4] = {{4, 4, 4, 4}, {16, 8, 16, 8}, {13, 7, 16, 9}, {32, 32, 20, 12}, {64, 16, 64, 16}};
    const struct
    {
        int format;
        uint64_t digests[5];
    } expected[] = {
        // DXT1 since three-colour blocks decode index 3 as opaque black.
        {10, {0x9f912e2a9f55834fu, 0x64804724c47593ccu, 0x47eedb27bf3690f9u, 0xa74cf8b9a50e5656u, 0xbb7b717efaacf530u}},
        {11, {0xa78e56495010cc99u, 0x39ead9125f99c8bau, 0x344a89b925427ac7u, 0x9c1db2071927e072u, 0x54965c6eb3babc9du}},
        {12, {0x100a93ad655653aau, 0xc9eb99ae7cf1967fu, 0x7f3b155b4303e3a8u, 0x5cf2cc70a5d6763cu, 0x6855e5f67af4c797u}},
        {30, {0xb86af1edf964ca47u, 0x3bf55351df671b7fu, 0xd59b4ca009542117u, 0x0334d9d496776131u, 0x00cd65fd4f4f1b1cu}},
        {31, {0xd240714a55743847u, 0x7a781c0589d7391du, 0xd9d77f40db32e55cu, 0x8aae86d2039ef9f3u, 0xa7a76670855b4b50u}},
        {32, {0x1ff2fa024666d255u, 0x40406f9aa85e47a1u, 0x4b52d7566a7fc725u, 0xdbe14fb9f9d9d8b1u, 0x7b5650da45fda0bcu}},
        {33, {0x292a56fc919db25au, 0xc29b12406aa49ca2u, 0x4b52d7566a7fc725u, 0x7ea1406a86d167a2u, 0xcdb0ee61aea2dcbau}},
        {34, {0x0e80fe38234bb1f5u, 0xd91872c5ff8c6c48u, 0x8a2dc1bbb8a14910u, 0xa64e5f11c8e19b14u, 0x2044f5a6b5d1d7b3u}},
        {45, {0xec28df29518801aeu, 0x01332e16046bb4e9u, 0xdd8b243d2f76590fu, 0xeedfff8b1c7dc484u, 0xfa4fb13f6c61ba51u}},
        {46, {0x2258230c2036135cu, 0x21a823d36adb00ccu, 0xb2e73ba0b372ccfdu, 0x5f477fcf96f15f30u, 0x612e82d8f250d20bu}},
        {47, {0x16759d9c39952fb1u, 0x43662044c9425eaeu, 0x7719ed6deaefc7f6u, 0xc3a3668891c39435u, 0x99a7c4ec175963f9u}},
    };
    for (const auto& e : expected)
        for (int i = 0; i < 5; ++i)
        {
            const auto& s = sizes[i];
            std::vector<uint8_t> blocks(CalculateImageSize(s[0], s[1], e.format));
            uint32_t state = 12345u + static_cast<uint32_t>(e.format) * 7u + static_cast<uint32_t>(s[0]);
            for (uint8_t& byte : blocks)
            {
                state = state * 1664525u + 1013904223u;
                byte = static_cast<uint8_t>(state >> 24);
            }
            std::vector<uint8_t> out(static_cast<size_t>(s[2]) * static_cast<size_t>(s[3]) * 4, 0xCC);
            DecodeCompressedTextureToRGBA32(e.format, s[0], s[1], blocks.data(), s[2], s[3], out.data());
            uint64_t digest = 14695981039346656037u; // FNV-1a
            for (uint8_t byte : out)
                digest = (digest ^ byte) * 1099511628211u;
            EXPECT_EQ(digest, e.digests[i]) << "format " << e.format << " " << s[0] << "x" << s[1] << " into " << s[2]
                                            << "x" << s[3];
        }
}

TEST(ImageDecompressionTest, FormatsWithoutADecoderAnswerFalseAndWriteNothing)
{
    std::vector<uint8_t> blocks(64, 0x5A), out(16 * 4, 0xCC);
    // A PVRTC grid of 6 x 2 blocks has no defined order.
    const int cases[][3] = {{kTexFormatEAC_R, 4, 4}, {kTexFormatATC_RGB4, 4, 4},
                            {kTexFormatASTC_RGBA_4x4, 4, 4}, {kTexFormatRGBA32, 4, 4},
                            {kTexFormatPVRTC_RGB4, 24, 8}, {kTexFormatDXT1, 0, 4}};
    for (const auto& c : cases)
    {
        EXPECT_FALSE(DecodeCompressedTextureToRGBA32(c[0], c[1], c[2], blocks.data(), 4, 4, out.data())) << c[0];
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xCC));
    }
    EXPECT_TRUE(CanDecodeCompressedTexture(kTexFormatETC_RGB4));
    EXPECT_FALSE(DecodeCompressedTextureToRGBA32(kTexFormatDXT1, 4, 4, nullptr, 4, 4, out.data()));
    EXPECT_FALSE(DecodeCompressedTextureToRGBA32(kTexFormatDXT1, 4, 4, blocks.data(), 0, 4, out.data()));
    EXPECT_TRUE(CanDecodeCompressedTexture(kTexFormatPVRTC_RGBA2));
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ImageDecompressionTest, ETC1BlocksFromEtc1toolDecodeAsItsDecoderDoes)
{
    TemporaryFolder home;
    for (int size : {8, 6})
    {
        SCOPED_TRACE(testing::Message() << size << "x" << size);
        const std::string png = home.File("in.png"), pkm = home.File("in.pkm"), decoded = home.File("out.png"),
                          rgba = home.File("out.rgba");
        const std::string commands = "convert -size " + std::to_string(size) + "x" + std::to_string(size) +
                                     " plasma:fractal -seed 7 " + png + " && etc1tool " + png + " --encode -o " + pkm +
                                     " && etc1tool " + pkm + " --decode -o " + decoded + " && convert " + decoded +
                                     " -depth 8 rgba:" + rgba;
        ASSERT_EQ(std::system((commands + " >/dev/null 2>&1").c_str()), 0) << commands;
        const std::vector<uint8_t> file = ReadFile(pkm), reference = ReadFile(rgba);
        ASSERT_EQ(file.size(), 16u + CalculateImageSize(size, size, kTexFormatETC_RGB4)) << "header and whole blocks";
        ASSERT_EQ(reference.size(), static_cast<size_t>(size * size * 4));
        const std::vector<uint8_t> blocks(file.begin() + 16, file.end());
        // ETC1 data read as ETC1 and as the ETC2 RGB data it also is.
        for (int format : {kTexFormatETC_RGB4, kTexFormatETC2_RGB})
        {
            const std::vector<RGBA> pixels = Decode(format, size, size, blocks, size, size);
            for (size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(pixels[i], (RGBA{reference[4 * i], reference[4 * i + 1], reference[4 * i + 2], 255}))
                    << "format " << format << " pixel " << i;
        }
    }
}
}
}
