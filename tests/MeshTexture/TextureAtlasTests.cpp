// Atlas packing: sizes and places of the edge cases, rectangles that never overlap, DXT inputs
// copied block for block, scaling on copy, padding between places and the shrinking limit.

#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Image/TextureAtlas.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace ovrintest
{
namespace
{
// The input borrows the pixel pointer, so the vector passed in must outlive the copy into the
// atlas; null stands for a texture without readable pixels. The fixed name is what the log check
// in the random test searches for.
AtlasInput Input(int width, int height, int format, const std::vector<uint8_t>* data = nullptr, int mipCount = 1)
{
    AtlasInput input;
    input.width = width;
    input.height = height;
    input.format = format;
    input.mipCount = mipCount;
    input.data = data != nullptr ? data->data() : nullptr;
    input.name = "probe";
    return input;
}

// Strict comparisons let rectangles share an edge: spans 0 to 0.5 and 0.5 to 1 do not overlap,
// since 0.5 < 0.5 is false.
bool Overlap(const AtlasRect& a, const AtlasRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(TextureAtlasTest, FourEqualTexturesTakeAQuarterEach)
{
    // Planning works from sizes and formats here, with no pixels given. Four times 64x64 is
    // exactly the area of 128x128, so the expected size leaves no room for waste.
    const std::vector<AtlasInput> inputs(4, Input(64, 64, kTexFormatARGB32));
    AtlasPlan plan;
    ASSERT_TRUE(PlanTextureAtlas(inputs, 2048, 0, {}, plan));
    EXPECT_EQ(plan.width, 128);
    EXPECT_EQ(plan.height, 128);
    EXPECT_EQ(plan.format, kTexFormatARGB32);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(plan.rects[i].width, 0.5f);
        EXPECT_FLOAT_EQ(plan.rects[i].height, 0.5f);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(plan.rects[i], plan.rects[j])) << i << ", " << j;
    }
}

TEST(TextureAtlasTest, ATooLargeTextureHalvesAndIsScaledOnCopy)
{
    // 300x300 DXT1 with a maximum of 256: 150x150 in an uncompressed 256x256 atlas.
    std::vector<uint8_t> blocks(CalculateImageSize(300, 300, kTexFormatDXT1));
    for (size_t i = 0; i < blocks.size(); i += 8)
    {
        // A DXT1 block is two little-endian RGB565 colours and then two-bit indices. Both colours
        // are 0xF800, pure red, and index 0 picks the first, so all 16 texels decode to red.
        const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        std::memcpy(&blocks[i], red, 8);
    }
    const std::vector<AtlasInput> inputs = {Input(300, 300, kTexFormatDXT1, &blocks)};
    AtlasPlan plan;
    ASSERT_TRUE(PlanTextureAtlas(inputs, 256, 0, {}, plan));
    EXPECT_EQ(plan.width, 256);
    EXPECT_EQ(plan.height, 256);
    // Halved pixels cannot be taken over as whole compressed blocks, so the plan has to leave DXT1
    // for a format that can hold scaled pixels.
    EXPECT_EQ(plan.format, kTexFormatARGB32);
    EXPECT_EQ(plan.placements[0].width, 150);
    EXPECT_FLOAT_EQ(plan.rects[0].width, 150.0f / 256.0f);
    // Starting from zero makes bytes that the copy never touched recognisable in the check outside
    // the texture.
    std::vector<uint8_t> atlas(AtlasDataSize(plan), 0);
    CopyTexturesIntoAtlas(plan, inputs, 0, atlas.data());
    // ARGB32 red inside the copy, zero outside it.
    const auto pixel = [&](int x, int y) { return std::vector<uint8_t>(&atlas[(y * 256 + x) * 4], &atlas[(y * 256 + x) * 4 + 4]); };
    // The bytes are in A, R, G, B order. Column 149 is the last one of the 150-pixel copy and
    // column 150 the first beyond it, so an error of one pixel in the scaled size shows up.
    EXPECT_EQ(pixel(149, 149), (std::vector<uint8_t>{255, 255, 0, 0}));
    EXPECT_EQ(pixel(150, 10), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(TextureAtlasTest, DXTInputsKeepTheirBlocks)
{
    // Three DXT1 textures of distinct blocks: a DXT1 atlas, places on whole blocks, each block
    // found at its place. With one DXT5 among them, DXT1 blocks gain an opaque alpha half.
    std::vector<std::vector<uint8_t>> data;
    // These are 8, 4 and 3 blocks, or 64, 32 and 24 bytes. The fill below gives them the values 1
    // to 64, 65 to 96 and 129 to 152, so no byte repeats and none is zero; a misplaced or missing
    // block cannot match by chance.
    const int sizes[3][2] = {{16, 8}, {8, 8}, {4, 12}};
    for (int t = 0; t < 3; ++t)
    {
        std::vector<uint8_t> blocks(CalculateImageSize(sizes[t][0], sizes[t][1], kTexFormatDXT1));
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = static_cast<uint8_t>(t * 64 + i + 1);
        data.push_back(blocks);
    }
    for (bool withDXT5 : {false, true})
    {
        std::vector<AtlasInput> inputs;
        for (int t = 0; t < 3; ++t)
            inputs.push_back(Input(sizes[t][0], sizes[t][1], kTexFormatDXT1, &data[t]));
        // Declared outside the condition because the input keeps a pointer to it until the copy is
        // done.
        std::vector<uint8_t> dxt5(CalculateImageSize(8, 4, kTexFormatDXT5), 0x5A);
        if (withDXT5)
            inputs.push_back(Input(8, 4, kTexFormatDXT5, &dxt5));
        AtlasPlan plan;
        ASSERT_TRUE(PlanTextureAtlas(inputs, 2048, 1, {}, plan));
        ASSERT_EQ(plan.format, withDXT5 ? kTexFormatDXT5 : kTexFormatDXT1);
        std::vector<uint8_t> atlas(AtlasDataSize(plan), 0);
        CopyTexturesIntoAtlas(plan, inputs, 1, atlas.data());
        const size_t blockBytes = withDXT5 ? 16 : 8, blocksAcross = static_cast<size_t>(plan.width) / 4;
        for (int t = 0; t < 3; ++t)
        {
            const AtlasPlacement& p = plan.placements[static_cast<size_t>(t)];
            // Blocks can only be copied whole to positions that are multiples of four, and this
            // must hold although the padding asked for is 1.
            ASSERT_EQ(static_cast<int>(p.x) % 4, 0);
            ASSERT_EQ(static_cast<int>(p.y) % 4, 0);
            for (int by = 0; by < sizes[t][1] / 4; ++by)
                for (int bx = 0; bx < sizes[t][0] / 4; ++bx)
                {
                    // Pixel positions become block indices. For a place at (16, 8) in a
                    // 64-pixel-wide DXT1 atlas, the first block is (2 * 16 + 4) * 8 = byte 288.
                    const uint8_t* block = &atlas[((static_cast<size_t>(p.y) / 4 + by) * blocksAcross + static_cast<size_t>(p.x) / 4 + bx) * blockBytes];
                    const uint8_t* expected = &data[static_cast<size_t>(t)][(static_cast<size_t>(by) * (sizes[t][0] / 4) + bx) * 8];
                    if (withDXT5)
                    {
                        // A DXT5 block has 8 alpha bytes ahead of its colour half. With all of
                        // them 0xFF, both alpha endpoints are 255 and each index is 7, which
                        // decodes to 255; the colour half is then compared with the DXT1 source.
                        EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(8, 0xFF));
                        block += 8;
                    }
                    EXPECT_EQ(std::memcmp(block, expected, 8), 0) << t << " block " << bx << ", " << by;
                }
        }
    }
}

TEST(TextureAtlasTest, RectanglesNeverOverlapAndStayInside)
{
    // A fixed seed makes each round repeatable, so the round number in a failure message is enough
    // to find the case again.
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round)
    {
        std::vector<AtlasInput> inputs;
        // All 30 slots exist up front, so filling later ones does not move the pixel data that
        // earlier inputs point to.
        std::vector<std::vector<uint8_t>> pixels(30);
        const int count = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i)
        {
            // Every other texture has pixels (and a chain of levels), the rest none.
            const int width = 1 + static_cast<int>(random() % 200), height = 1 + static_cast<int>(random() % 200);
            // Indices 0, 4, 8 carry a full mip chain, 2, 6, 10 a single level, and odd ones pass
            // no data at all.
            const int levels = i % 4 == 0 ? CalculateMipMapCount3D(width, height, 1) : 1;
            pixels[i].assign(CalculateMipChainSize(width, height, kTexFormatARGB32, levels), static_cast<uint8_t>(i + 1));
            inputs.push_back(Input(width, height, kTexFormatARGB32, i % 2 == 0 ? &pixels[i] : nullptr, levels));
        }
        // Padding runs from 0 to 3 and the maximum is 64, 128, 256 or 512, so textures of up to
        // 200 pixels often have to shrink to fit.
        const int padding = static_cast<int>(random() % 4), maximum = 64 << (random() % 4);
        AtlasPlan plan;
        ASSERT_TRUE(PlanTextureAtlas(inputs, maximum, padding, {}, plan));
        EXPECT_LE(plan.width, maximum);
        EXPECT_LE(plan.height, maximum);
        for (size_t i = 0; i < plan.rects.size(); ++i)
        {
            const AtlasRect& r = plan.rects[i];
            // The small slack absorbs float rounding where a normalised rectangle ends exactly at
            // the atlas edge.
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 1.0001f && r.y + r.height <= 1.0001f) << round << ", " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(r, plan.rects[j])) << round << ": " << i << ", " << j;
        }
        std::vector<uint8_t> atlas(AtlasDataSize(plan), 0);
        LogCapture log; // no data: the input is logged and left out
        CopyTexturesIntoAtlas(plan, inputs, padding, atlas.data());
        // Inputs with odd indices lack data, which is the count halved and rounded down: five
        // inputs give two messages, for indices 1 and 3. One message per input is expected, not
        // one per level.
        EXPECT_EQ(log.CountMessagesContaining("Could not read texture data for texture 'probe'"), inputs.size() / 2);
    }
}

TEST(TextureAtlasTest, PaddingSeparatesPlacesAndTooManyTexturesFail)
{
    const std::vector<AtlasInput> two(2, Input(16, 16, kTexFormatARGB32));
    AtlasPlan plan;
    ASSERT_TRUE(PlanTextureAtlas(two, 2048, 2, {}, plan));
    // The packer may place inputs in another order than given, so the pair is looked up through
    // the plan's order.
    const AtlasPlacement &a = plan.placements[plan.order[0]], &b = plan.placements[plan.order[1]];
    // The second place may lie beside or below the first, hence the larger of the two distances:
    // 16 pixels plus 2 of padding.
    EXPECT_EQ(std::max(b.x - a.x, b.y - a.y), 18.0f) << "the second starts p pixels past the first";

    // Four-bit layouts keep a 16-bit atlas where the device takes one.
    const std::vector<AtlasInput> nibbles = {Input(8, 8, kTexFormatARGB4444), Input(8, 8, kTexFormatRGBA4444)};
    // This call refills the plan that a and b refer into, so neither may be read from here on.
    ASSERT_TRUE(PlanTextureAtlas(nibbles, 64, 0, {false, true}, plan));
    EXPECT_EQ(plan.format, kTexFormatRGBA4444);
    ASSERT_TRUE(PlanTextureAtlas(nibbles, 64, 0, {}, plan));
    EXPECT_EQ(plan.format, kTexFormatARGB32);

    // A hundred textures that cannot shrink below 4 pixels into at most 8x8.
    const std::vector<AtlasInput> many(100, Input(8, 8, kTexFormatARGB32));
    // Even at 4x4 pixels, 100 textures need 1600 pixels while 8x8 offers 64, so planning must
    // report failure.
    EXPECT_FALSE(PlanTextureAtlas(many, 8, 0, {}, plan));
}
}
}
