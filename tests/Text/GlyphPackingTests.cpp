// Glyph packing: corner order, sliding, cells in order, a full texture, and the stored orientation
// of a glyph's bitmap.

#include "Runtime/Text/GlyphPacking.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Placed
{
    int32_t x;
    int32_t y;
    bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& placed)
{
    return out << "(" << placed.x << ", " << placed.y << ")";
}

Placed Place(GlyphPacking& packing, int32_t width, int32_t height)
{
    const std::optional<GlyphPosition> position = packing.PlaceGlyphBox(width, height);
    EXPECT_TRUE(position.has_value()) << width << " x " << height;
    return position ? Placed{position->x, position->y} : Placed{-1, -1};
}

// The state a resize leaves, with the given sizes.
void Resized(GlyphPacking& packing, uint32_t textureWidth, uint32_t textureHeight, uint32_t cellSize)
{
    packing.m_TextureWidth = textureWidth;
    packing.m_TextureHeight = textureHeight;
    packing.ResetPacking();
    packing.m_CellIndex = 0;
    packing.m_CellSize = cellSize;
}

TEST(GlyphPacking, ANewFontPacksIntoOneCellOfOnePixel)
{
    GlyphPacking packing;
    EXPECT_EQ(packing.m_TextureWidth, 256u);
    EXPECT_EQ(packing.m_TextureHeight, 256u);
    EXPECT_EQ(packing.m_CellSize, 1u);
    EXPECT_EQ(packing.m_CellIndex, 0u);
    EXPECT_EQ(packing.GetCellCount(), 65536u);
    EXPECT_EQ(Place(packing, 1, 1), (Placed{0, 0}));
    // The next box does not fit in the used cell: it goes to cell 1, one pixel to the right.
    EXPECT_EQ(Place(packing, 1, 1), (Placed{1, 0}));
    EXPECT_EQ(packing.m_CellIndex, 1u);
}

TEST(GlyphPacking, BoxesGoToTheNearestCornerAlongTheDiagonal)
{
    GlyphPacking packing;
    Resized(packing, 64, 64, 64);
    EXPECT_EQ(Place(packing, 10, 14), (Placed{0, 0}));
    // Corners (10, 0) and (0, 14), sums 10 and 14: the first is tried first.
    EXPECT_EQ(Place(packing, 10, 14), (Placed{10, 0}));
    // (20, 0) would fit as well, but (0, 14) sums less.
    EXPECT_EQ(Place(packing, 10, 14), (Placed{0, 14}));
}

TEST(GlyphPacking, EqualSumsAreTriedByAscendingX)
{
    GlyphPacking packing;
    Resized(packing, 64, 64, 64);
    Place(packing, 20, 20); // corners (20, 0) and (0, 20)
    EXPECT_EQ(Place(packing, 5, 5), (Placed{0, 20}));
    EXPECT_EQ(Place(packing, 5, 5), (Placed{20, 0}));
}

TEST(GlyphPacking, ABoxSlidesLeftAsFarAsColumnOneButNotToZero)
{
    GlyphPacking packing;
    Resized(packing, 64, 64, 64);
    EXPECT_EQ(Place(packing, 12, 30), (Placed{0, 0}));  // corners (12, 0), (0, 30)
    EXPECT_EQ(Place(packing, 20, 30), (Placed{12, 0})); // cursor on (0, 30); corners (32, 0), (12, 30)
    // Too tall for (0, 30): goes to (32, 0) and leaves the cursor on (12, 30).
    EXPECT_EQ(Place(packing, 32, 40), (Placed{32, 0}));
    // At (12, 30) the pixels to the left are free down to x = 0: the box stops at x = 1, and
    // cannot move up into the first box.
    EXPECT_EQ(Place(packing, 5, 5), (Placed{1, 30}));
    EXPECT_TRUE(packing.IsBoxFree({0, 30, 1, 5}));
}

TEST(GlyphPacking, ABoxAsWideAsTheCellFitsOnlyAtColumnZero)
{
    GlyphPacking packing;
    Resized(packing, 64, 64, 64);
    Place(packing, 10, 10);
    EXPECT_EQ(Place(packing, 64, 5), (Placed{0, 10}));
    EXPECT_FALSE(packing.IsBoxFree({1, 20, 64, 5}));
}

TEST(GlyphPacking, CellsFillTheTextureRowByRow)
{
    GlyphPacking packing;
    Resized(packing, 256, 512, 128);
    EXPECT_EQ(packing.GetCellCount(), 8u);
    const std::pair<uint32_t, Placed> origins[] = {
        {0, {0, 0}}, {1, {128, 0}}, {2, {0, 128}}, {3, {128, 128}}, {7, {128, 384}}};
    for (const auto& [cell, origin] : origins)
    {
        const GlyphPosition position = packing.GetCellOrigin(cell);
        EXPECT_EQ((Placed{position.x, position.y}), origin) << cell;
    }
    // A full cell moves the next box to the next cell, whose packing starts afresh.
    EXPECT_EQ(Place(packing, 128, 128), (Placed{0, 0}));
    EXPECT_EQ(Place(packing, 100, 100), (Placed{128, 0}));
    // (100, 0) and (0, 100) tie: x 0 first.
    EXPECT_EQ(Place(packing, 28, 28), (Placed{128, 100}));
    EXPECT_EQ(packing.m_CellIndex, 1u);
}

TEST(GlyphPacking, ABoxLargerThanTheCellLeavesTheLastCellCurrent)
{
    GlyphPacking packing;
    Resized(packing, 256, 256, 128);
    EXPECT_FALSE(packing.PlaceGlyphBox(129, 1).has_value());
    EXPECT_EQ(packing.m_CellIndex, 3u);
    // The cells left empty on the way are never come back to: a small box goes to the last one.
    EXPECT_EQ(Place(packing, 1, 1), (Placed{128, 128}));
    EXPECT_FALSE(packing.PlaceGlyphBox(128, 128).has_value());
    // Only a resize starts over.
    Resized(packing, 256, 256, 128);
    EXPECT_EQ(Place(packing, 1, 1), (Placed{0, 0}));
}

TEST(GlyphPacking, HugeAndNegativeBoxesAreRefusedWithoutWrapping)
{
    GlyphPacking packing;
    Resized(packing, 256, 256, 256);
    EXPECT_FALSE(packing.PlaceGlyphBox(INT32_MAX, INT32_MAX).has_value());
    Resized(packing, 256, 256, 256);
    EXPECT_FALSE(packing.IsBoxFree({INT32_MAX, 0, INT32_MAX, 1}));
    EXPECT_FALSE(packing.IsBoxFree({-1, 0, 2, 2}));
    packing.m_CellSize = 0;
    EXPECT_EQ(packing.GetCellCount(), 0u);
    EXPECT_FALSE(packing.PlaceGlyphBox(1, 1).has_value());
}

TEST(GlyphPacking, AWideBitmapIsStoredTransposedAndATallOneCompacted)
{
    // A 10 x 4 bitmap with 12-byte rows: pixel (x, y) holds 16 y + x.
    std::vector<uint8_t> wide(12 * 4, 0xEE);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            wide[size_t(y * 12 + x)] = uint8_t(16 * y + x);
    const StoredGlyphImage flipped(wide.data(), 10, 4, 12);
    EXPECT_TRUE(flipped.flipped);
    EXPECT_EQ(flipped.width, 4);
    EXPECT_EQ(flipped.height, 10);
    // Pixel (x, y) goes to column rows - 1 - y and row width - 1 - x.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(flipped.pixels[size_t((9 - x) * 4 + (3 - y))], uint8_t(16 * y + x)) << x << "," << y;

    // 3 x 5 with 4-byte rows: copied without the padding.
    std::vector<uint8_t> tall(4 * 5, 0xEE);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            tall[size_t(y * 4 + x)] = uint8_t(16 * y + x);
    const StoredGlyphImage compacted(tall.data(), 3, 5, 4);
    EXPECT_FALSE(compacted.flipped);
    EXPECT_EQ(compacted.width, 3);
    EXPECT_EQ(compacted.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(compacted.pixels[size_t(y * 3 + x)], uint8_t(16 * y + x));

    // Rows already tight: the bitmap itself, not a copy.
    const StoredGlyphImage direct(tall.data(), 4, 5, 4);
    EXPECT_EQ(direct.pixels, tall.data());

    const StoredGlyphImage empty(nullptr, 0, 0, 0);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.pixels, nullptr);
}

TEST(GlyphPacking, TheTextureRectangleRunsUpwardFromTheGlyphsLastRow)
{
    // Stored at (16, 32), 4 x 10 with padding 1 in a 256 x 128 texture.
    const GlyphTextureRect uv = GlyphTextureRectangle({16, 32}, 4, 10, 1, 256, 128);
    EXPECT_FLOAT_EQ(uv.x, 16.0f / 256);
    EXPECT_FLOAT_EQ(uv.y, 44.0f / 128);
    EXPECT_FLOAT_EQ(uv.width, 6.0f / 256);
    EXPECT_FLOAT_EQ(uv.height, -12.0f / 128);
}
}
