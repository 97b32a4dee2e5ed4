// The heightmap: clamped sample reads, heights and normals inside a cell split on its diagonal,
// per-patch error and height ranges, patch vertices, the physics sample words and the check of
// stored grids after loading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Terrain/Heightmap.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Tests the heightmap against a second, plain implementation of its sampling rules and against
// small grids whose results can be worked out by hand. Samples lie at z + x * side in a square
// grid of 16 * 2^levels + 1 a side, and heights are raw * scale.y / 32766. SetHeights stores a
// grid and derives the error and height range of each patch; the Stored accessors write the arrays
// directly, so those tests must call RecomputeInvalidPatches or CheckAfterLoad before the derived
// values fit. Many comparisons are exact, so the reference has to round just as the heightmap
// does.
constexpr float kStale = std::numeric_limits<float>::infinity();

// One sample more than cells: 0 levels give 17, 5 levels give 16 * 32 + 1 = 513.
int Side(int levels)
{
    return 16 * (1 << levels) + 1;
}

// A hill and valley: smooth but different in every sample, so reads show which sample they took.
std::vector<int16_t> HillHeights(int levels)
{
    const int side = Side(levels);
    std::vector<int16_t> heights(static_cast<size_t>(side) * side);
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
        {
            // Stays within int16_t up to level 5: at most 12000 + 9000 + 7 * 512 + 3 * 512 =
            // 26120, and never below 3000.
            const double h = 12000.0 + 9000.0 * std::sin(x * 0.031) * std::cos(z * 0.017) + 7.0 * x + 3.0 * z;
            heights[static_cast<size_t>(z + x * side)] = static_cast<int16_t>(h);
        }
    return heights;
}

float RawWorldHeight(const std::vector<int16_t>& heights, int side, float scaleY, int x, int z)
{
    // Each axis is clamped by itself, so a read past one edge still follows the other coordinate.
    x = std::min(std::max(x, 0), side - 1);
    z = std::min(std::max(z, 0), side - 1);
    return static_cast<float>(heights[static_cast<size_t>(z + x * side)]) * scaleY / 32766.0f;
}

// The reference: the cell's two triangles either side of the (x, z)-(x + 1, z + 1) diagonal.
float ReferenceHeight(const std::vector<int16_t>& heights, int side, float scaleY, float u, float v)
{
    const float fx = u * static_cast<float>(side - 1);
    const float fz = v * static_cast<float>(side - 1);
    // The cast cuts towards zero, so the fraction is negative below the grid: fx = -2.5 gives cell
    // -2 and a = -0.5. At the far edge u = 1 gives the last sample and a = 0, and the read one
    // further on is clamped.
    const int ix = static_cast<int>(fx);
    const int iz = static_cast<int>(fz);
    const float a = fx - static_cast<float>(ix);
    const float b = fz - static_cast<float>(iz);
    const float h00 = RawWorldHeight(heights, side, scaleY, ix, iz);
    const float h10 = RawWorldHeight(heights, side, scaleY, ix + 1, iz);
    const float h01 = RawWorldHeight(heights, side, scaleY, ix, iz + 1);
    const float h11 = RawWorldHeight(heights, side, scaleY, ix + 1, iz + 1);
    // Below the diagonal the path runs from h00 over h10 to h11, above it over h01. Both formulas
    // give the same plane height where a = b; a tie takes the second one.
    if (a > b)
        return h00 + a * (h10 - h00) + b * (h11 - h10);
    return h00 + a * (h11 - h01) + b * (h01 - h00);
}

// The tolerance is absolute and applies to each component by itself.
void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The hill is 513 samples a side, 2 units apart. It is built anew for each test, so a test may
// overwrite its samples.
class HeightmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hill.SetScale(Vector3f(2.0f, 600.0f, 2.0f));
        hill.SetHeights(5, hillHeights);
    }

    std::vector<int16_t> hillHeights = HillHeights(5);
    Heightmap hill;
};
} // namespace

TEST_F(HeightmapTest, SampleReadsClampIntoTheGrid)
{
    ASSERT_EQ(hill.GetWidth(), 513);
    ASSERT_EQ(hill.GetHeight(), 513);
    struct Case
    {
        int x, z, expectX, expectZ;
    };
    const Case cases[] = {
        {-5, 1000, 0, 512}, {1000, -5, 512, 0},
        {0, 0, 0, 0},       {512, 512, 512, 512},
        {10, 20, 10, 20},   {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hill.GetHeight(c.x, c.z), RawWorldHeight(hillHeights, 513, 600.0f, c.expectX, c.expectZ))
            << c.x << ", " << c.z;
    // The divisor is 32766: that sample value is the full height.
    Heightmap top;
    // The scale is left at its default, so a full sample reads as exactly 1.
    top.SetHeights(0, std::vector<int16_t>(17 * 17, 32766));
    EXPECT_EQ(top.GetHeight(3, 3), 1.0f);
    EXPECT_EQ(hill.GetSize(), Vector3f(1024.0f, 600.0f, 1024.0f));
}

TEST_F(HeightmapTest, InterpolatedHeightsMatchTheDiagonalSplitAtSeededPoints)
{
    std::mt19937 random(20270101);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 10000; ++i)
    {
        const float u = unit(random);
        const float v = unit(random);
        // Compared without tolerance: the heightmap must do the same float operations in the same
        // order as the reference. The fixed seed repeats the same points in each run.
        ASSERT_EQ(hill.GetInterpolatedHeight(u, v), ReferenceHeight(hillHeights, 513, 600.0f, u, v))
            << u << ", " << v;
    }
}

TEST_F(HeightmapTest, InterpolatedHeightEdgeCases)
{
    // Fractions 0 at the far corner: the last sample exactly.
    EXPECT_EQ(hill.GetInterpolatedHeight(1.0f, 1.0f), hill.GetHeight(512, 512));
    EXPECT_EQ(hill.GetInterpolatedHeight(0.0f, 0.0f), hill.GetHeight(0, 0));

    // One cell whose two triangles disagree: h00 = 0, h10 = 100, h01 = 0, h11 = 0 (scale.y 32766).
    std::vector<int16_t> heights(17 * 17, 0);
    heights[0 + 1 * 17] = 100;
    Heightmap cell;
    // With scale.y equal to the divisor, world heights are the raw sample values.
    cell.SetScale(Vector3f(1.0f, 32766.0f, 1.0f));
    cell.SetHeights(0, heights);
    struct Case
    {
        float a, b, expected;
    };
    // The first case is 50 - 25 = 25. Dividing a and b by 16 is exact in binary, so a = b really
    // lands on the diagonal and tests the tie.
    const Case cases[] = {
        {0.5f, 0.25f, 0.5f * 100.0f + 0.25f * (0.0f - 100.0f)}, // a > b: through h10
        {0.5f, 0.5f, 0.0f},                                     // a = b: the upper triangle, h10 unread
        {0.25f, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell.GetInterpolatedHeight(c.a / 16.0f, c.b / 16.0f), c.expected) << c.a << ", " << c.b;
}

TEST_F(HeightmapTest, UnusableCoordinatesFromScriptsStayInsideTheGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float u, v;
        float expected;
    };
    // Not-a-number counts as 0, and infinite or huge values go to the border on their side, each
    // axis by itself. Casting such values to int unclamped would be undefined.
    const Case cases[] = {
        {nan, nan, hill.GetHeight(0, 0)},         {inf, -inf, hill.GetHeight(512, 0)},
        {1e30f, 1e30f, hill.GetHeight(512, 512)}, {-1e30f, 0.0f, hill.GetHeight(0, 0)},
        {nan, 1.0f, hill.GetHeight(0, 512)},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(hill.GetInterpolatedHeight(c.u, c.v), c.expected) << c.u << ", " << c.v;
        const Vector3f normal = hill.GetInterpolatedNormal(c.u, c.v);
        EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
    }
    // Moderately out of range keeps the clamped reads with the fractions as computed.
    const float u = -2.5f / 512.0f;
    EXPECT_EQ(hill.GetInterpolatedHeight(u, 0.0f), ReferenceHeight(hillHeights, 513, 600.0f, u, 0.0f));
}

TEST_F(HeightmapTest, InterpolatedHeightsWhereInnerCellsMeetTheBorder)
{
    // The first and last cells, their outer edges and just beyond, on both axes: inner cells are read
    // without clamping, the rest with it, and both agree with the reference.
    const float coordinates[] = {-0.5f / 512.0f,   0.0f, 0.25f / 512.0f,      1.0f / 512.0f, 510.5f / 512.0f,
                                 511.75f / 512.0f, 1.0f, 1.0f + 0.5f / 512.0f};
    for (float u : coordinates)
        for (float v : coordinates)
            EXPECT_EQ(hill.GetInterpolatedHeight(u, v), ReferenceHeight(hillHeights, 513, 600.0f, u, v))
                << u << ", " << v;
}

TEST(Heightmap, FlatGridHasUpNormalsAndNoErrorOnAnyLevel)
{
    // Sums of equal heights round to a few ulps off zero above the ground.
    for (int16_t level : {int16_t{0}, int16_t{5000}})
    {
        Heightmap flat;
        flat.SetScale(Vector3f(3.0f, 200.0f, 0.5f));
        flat.SetHeights(3, std::vector<int16_t>(static_cast<size_t>(Side(3)) * Side(3), level));
        for (int x : {0, 1, 64, 128})
            ExpectVectorNear(flat.ComputeNormal(x, x), Vector3f(0.0f, 1.0f, 0.0f), 1e-6f);
        ExpectVectorNear(flat.GetInterpolatedNormal(0.3f, 0.7f), Vector3f(0.0f, 1.0f, 0.0f), 1e-6f);
        for (float error : flat.GetPrecomputedErrors())
            EXPECT_EQ(error, 0.0f);
        // Patch ranges are stored as fractions of scale.y, about 0.1526 for 5000. Multiplying by
        // 200 and dividing again is kept here because the comparison is exact.
        const float normalised = static_cast<float>(level) * 200.0f / 32766.0f / 200.0f;
        for (const auto& [lowest, highest] : flat.GetMinMaxPatchHeights())
        {
            EXPECT_EQ(lowest, normalised);
            EXPECT_EQ(highest, normalised);
        }
    }
}

TEST_F(HeightmapTest, NormalsFollowTheSlopeAndBlendInsideCells)
{
    // A ramp rising along x by 1 world unit per sample: gx = 8, gz = 0.
    Heightmap ramp;
    std::vector<int16_t> heights(17 * 17);
    for (int x = 0; x < 17; ++x)
        for (int z = 0; z < 17; ++z)
            heights[static_cast<size_t>(z + x * 17)] = static_cast<int16_t>(x * 100);
    // A step of 100 raw units times 327.66 / 32766 is 1 world unit.
    ramp.SetScale(Vector3f(1.0f, 327.66f, 1.0f));
    ramp.SetHeights(0, heights);
    const float s = 1.0f / std::sqrt(2.0f);
    ExpectVectorNear(ramp.ComputeNormal(8, 8), Vector3f(-s, s, 0.0f), 1e-5f);
    // At the border the clamped read halves the difference.
    const Vector3f edge = Normalize(Vector3f(-4.0f, 8.0f, 0.0f));
    // The left read clamps to column 0 itself, so the difference spans one sample instead of two:
    // 4 against the unchanged 8 upwards.
    ExpectVectorNear(ramp.ComputeNormal(0, 8), edge, 1e-5f);
    // Inside a cell the corner normals blend.
    const Vector3f blended = ramp.GetInterpolatedNormal(0.5f / 16.0f, 8.0f / 16.0f);
    // Halfway between columns 0 and 1 and exactly on row 8, so just two corner normals count, half
    // each, and the sum is normalised again.
    ExpectVectorNear(blended, Normalize(edge * 0.5f + Vector3f(-s, s, 0.0f) * 0.5f), 1e-5f);
}

TEST(Heightmap, BorderNormalsOfLinkedTerrainsAgree)
{
    // One hill over two 33 x 33 terrains side by side along x (shared column 32 / 0) and a third
    // above the first along z.
    auto height = [](int x, int z)
    { return static_cast<int16_t>(8000.0 + 5000.0 * std::sin(x * 0.2) * std::cos(z * 0.15)); };
    // The origin shifts each map within one common hill, so column 32 of a and column 0 of b hold
    // equal samples.
    auto make = [&](Heightmap& map, int originX, int originZ)
    {
        std::vector<int16_t> heights(33 * 33);
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[static_cast<size_t>(z + x * 33)] = height(originX + x, originZ + z);
        map.SetScale(Vector3f(1.0f, 50.0f, 1.0f));
        map.SetHeights(1, heights);
    };
    Heightmap a, b, c;
    make(a, 0, 0);
    make(b, 32, 0);
    make(c, 0, 32);
    HeightmapNeighbourhood linkA{&a}, linkB{&b}, linkC{&c};
    // Links are set in both directions because each side needs the other: a reads past its column
    // 32 into b, and b reads before its column 0 into a.
    linkA.right = &linkB;
    linkB.left = &linkA;
    linkA.top = &linkC;
    linkC.bottom = &linkA;
    // The corners 0 and 32 are left out, since reads there leave the grid along the second axis as
    // well.
    for (int z = 1; z < 32; ++z)
    {
        EXPECT_EQ(a.ComputeNormalAcrossNeighbours(32, z, &linkA),
                  b.ComputeNormalAcrossNeighbours(0, z, &linkB))
            << z;
        EXPECT_EQ(a.ComputeNormalAcrossNeighbours(z, 32, &linkA),
                  c.ComputeNormalAcrossNeighbours(z, 0, &linkC))
            << z;
    }
    // Unlinked or with the neighbour's asset gone, the clamped read of the terrain's own samples.
    HeightmapNeighbourhood gone{nullptr};
    HeightmapNeighbourhood linkToGone{&a};
    linkToGone.right = &gone;
    EXPECT_EQ(a.ComputeNormalAcrossNeighbours(32, 5, &linkToGone), a.ComputeNormal(32, 5));
    EXPECT_EQ(a.ComputeNormalAcrossNeighbours(32, 5, nullptr), a.ComputeNormal(32, 5));
    // Shows that the link matters; if it were ignored, the two checks above would pass all the
    // same.
    EXPECT_NE(a.ComputeNormalAcrossNeighbours(32, 5, &linkA), a.ComputeNormal(32, 5));
}

TEST_F(HeightmapTest, PatchIndicesRunLevelByLevelRowByRow)
{
    // Level 0 has 32 x 32 patches and each level a quarter of the one before: 1024 + 256 + 64 + 16
    // + 4 + 1 = 1365. An index is the size of the finer levels plus x + y * width, so (3, 2) on
    // level 1 is 1024 + 3 + 2 * 16 = 1059.
    EXPECT_EQ(hill.GetPatchCount(), (4096 - 1) / 3);
    EXPECT_EQ(hill.GetPrecomputedErrors().size(), 1365u);
    struct Case
    {
        int x, y, level, index;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0, 0, 1},
        {0, 1, 0, 32},
        {31, 31, 0, 1023},
        {0, 0, 1, 1024},
        {3, 2, 1, 1024 + 3 + 2 * 16},
        {0, 0, 4, 1024 + 256 + 64 + 16},
        {0, 0, 5, 1364},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hill.GetPatchIndex(c.x, c.y, c.level), c.index) << c.x << ", " << c.y << ", " << c.level;
    struct Counts
    {
        int levels, patches;
    };
    for (const Counts& c : {Counts{0, 1}, Counts{1, 5}, Counts{5, 1365}, Counts{6, 5461}})
        EXPECT_EQ(Heightmap::PatchCountForLevels(c.levels), c.patches);
}

TEST_F(HeightmapTest, PatchErrorsAreZeroOnlyOnTheFinestLevelAndBoundsHoldTheSamples)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(hill.GetPrecomputedError(x, y, 0), 0.0f);
    // Coarser levels skip samples of a curved hill: some error, growing towards the root.
    float previous = 0.0f;
    // Follows the corner patch up to the root; each must have a larger error than the finer ones
    // before it.
    for (int level = 1; level <= 5; ++level)
    {
        const float error = hill.GetPrecomputedError(0, 0, level);
        EXPECT_GT(error, previous) << level;
        EXPECT_TRUE(std::isfinite(error));
        previous = std::max(previous, error);
    }
    // The bounds of a level-0 patch hold exactly its 289 samples.
    const int px = 3, py = 7;
    // The loops run to 16 inclusive because neighbouring patches share their edge samples: 17 * 17
    // = 289.
    float lowest = 1e30f, highest = -1e30f;
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
        {
            const float h = hill.GetHeight(px * 16 + i, py * 16 + j);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    const AABB bounds = hill.GetPatchBounds(px, py, 0);
    EXPECT_FLOAT_EQ(bounds.GetMin().y, lowest);
    EXPECT_FLOAT_EQ(bounds.GetMax().y, highest);
    EXPECT_EQ(bounds.GetMin().x, 3 * 16 * 2.0f);
    EXPECT_EQ(bounds.GetMax().x, 4 * 16 * 2.0f);
    EXPECT_EQ(bounds.GetMin().z, 7 * 16 * 2.0f);
    EXPECT_EQ(bounds.GetMax().z, 8 * 16 * 2.0f);
    const AABB root = hill.GetPatchBounds(0, 0, 5);
    // The root spans 1024 units, so both its centre and its half-size are 512.
    EXPECT_EQ(root.GetCenter().x, 512.0f);
    EXPECT_EQ(root.GetExtent().z, 512.0f);
}

TEST_F(HeightmapTest, OnlyStalePatchesAreRecomputed)
{
    // The samples change under every patch, but only the +infinity entries are recomputed.
    hill.StoredHeights().assign(hill.StoredHeights().size(), 0);
    const int stale[] = {hill.GetPatchIndex(2, 3, 0), hill.GetPatchIndex(1, 1, 2),
                         hill.GetPatchIndex(0, 0, 5)};
    const std::vector<float> before = hill.GetPrecomputedErrors();
    // Positive infinity is the mark that makes an entry due for recomputing.
    for (int index : stale)
        hill.StoredPrecomputedError()[static_cast<size_t>(index)] = kStale;
    // Filled with leftovers to show that the call empties the list before adding to it.
    std::vector<int> changed{99, 98};
    hill.RecomputeInvalidPatches(changed);
    // Reported in rising index order: 2 + 3 * 32 = 98, then 1024 + 256 + 1 + 8 = 1289, then 1364.
    EXPECT_EQ(changed, std::vector<int>(std::begin(stale), std::end(stale)));
    for (size_t i = 0; i < before.size(); ++i)
    {
        const bool wasStale =
            std::find(std::begin(stale), std::end(stale), static_cast<int>(i)) != std::end(stale);
        // The new samples are flat, so a recomputed error is 0, while the others keep the hill's
        // values although the samples under them changed.
        EXPECT_EQ(hill.GetPrecomputedErrors()[i], wasStale ? 0.0f : before[i]) << i;
    }
    EXPECT_EQ(hill.GetMinMaxPatchHeights()[static_cast<size_t>(stale[2])],
              (std::pair<float, float>{0.0f, 0.0f}));
    hill.RecomputeInvalidPatches(changed);
    EXPECT_TRUE(changed.empty());
}

TEST_F(HeightmapTest, PatchVerticesFillStridedStreams)
{
    struct Vertex
    {
        Vector3f position;
        float uv[2];
        Vector3f normal;
    };
    std::vector<Vertex> vertices(289);
    const int px = 1, py = 2, level = 2;
    // The three streams share one array: each starts at its own member of the first vertex and
    // steps by the whole struct. With no neighbours given, normals match ComputeNormal.
    hill.FillPatchVertices(&vertices[0].position, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex),
                           vertices[0].uv, sizeof(Vertex), px, py, level, nullptr);
    for (int i : {0, 5, 16})
        for (int j : {0, 9, 16})
        {
            const Vertex& v = vertices[static_cast<size_t>(i * 17 + j)];
            // A level-2 patch takes each fourth sample, so i = 5 in patch 1 reads column (16 + 5)
            // * 4 = 84. Texture coordinates are that column over 512.
            const int sx = (px * 16 + i) * 4, sz = (py * 16 + j) * 4;
            EXPECT_EQ(v.position, Vector3f(sx * 2.0f, hill.GetHeight(sx, sz), sz * 2.0f));
            EXPECT_EQ(v.normal, hill.ComputeNormal(sx, sz));
            EXPECT_FLOAT_EQ(v.uv[0], sx / 512.0f);
            EXPECT_FLOAT_EQ(v.uv[1], sz / 512.0f);
        }
    // The root patch reaches both far edges.
    hill.FillPatchVertices(&vertices[0].position, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex),
                           vertices[0].uv, sizeof(Vertex), 0, 0, 5, nullptr);
    // Vertex 288 is 16 * 17 + 16, the last one. The root steps by 32 samples, and 16 * 32 = 512 is
    // the far edge.
    EXPECT_EQ(vertices[288].uv[0], 1.0f);
    EXPECT_EQ(vertices[288].uv[1], 1.0f);
    EXPECT_EQ(vertices[288].position, Vector3f(1024.0f, hill.GetHeight(512, 512), 1024.0f));
}

TEST(Heightmap, PhysicsSampleWordsCarryHeightMaterialAndTessellationFlag)
{
    struct Case
    {
        int16_t height;
        int material;
        uint32_t word;
    };
    // The low 16 bits hold the height, and -1 must stay 0xFFFF there without spreading its sign
    // upwards. The material's low 7 bits appear twice, from bit 16 and from bit 24, with the flag
    // at bit 23: material 130 is cut to 2 and gives 0x0282, material 5 gives 0x0585.
    const Case cases[] = {
        {0, 0, 0x00800000u},     {1234, 0, 0x008004D2u},  {-1, 0, 0x0080FFFFu},
        {32766, 5, 0x05857FFEu}, {100, 130, 0x02820064u}, {7, 127, 0x7FFF0007u},
    };
    for (const Case& c : cases)
    {
        const uint32_t word = Heightmap::PhysicsSampleWord(c.height, c.material);
        EXPECT_EQ(word, c.word) << c.height << ", " << c.material;
        EXPECT_EQ((word >> 16) & 0x7Fu, static_cast<uint32_t>(c.material & 0x7F));
        EXPECT_EQ((word >> 24) & 0x7Fu, static_cast<uint32_t>(c.material & 0x7F));
        EXPECT_NE(word & Heightmap::kTessellationFlag, 0u);
    }
    Heightmap map;
    std::vector<int16_t> heights = HillHeights(0);
    map.SetHeights(0, heights);
    const std::vector<uint32_t> samples = map.MakePhysicsSamples(130);
    ASSERT_EQ(samples.size(), heights.size());
    for (size_t i = 0; i < heights.size(); ++i)
        ASSERT_EQ(samples[i], Heightmap::PhysicsSampleWord(heights[i], 130));
}

TEST(Heightmap, StoredGridsOfTheWrongFormAreRefusedNamingTheAsset)
{
    struct Case
    {
        const char* what;
        int width, height, levels;
        size_t samples;
    };
    // The checks must take the numbers as they were stored. Level 40 has to be refused before it
    // is used as a shift on an int, and two negative sizes multiply to a positive 289, so a test
    // of the product alone would not show their sign.
    const Case cases[] = {
        {"sample count", 33, 33, 1, 33 * 33 - 1},
        {"no samples", 33, 33, 1, 0},
        {"size not 16 * 2^levels + 1", 32, 32, 1, 32 * 32},
        {"levels do not match the size", 33, 33, 2, 33 * 33},
        {"not square", 33, 17, 1, 33 * 17},
        {"negative levels", 33, 33, -1, 33 * 33},
        {"huge levels", 33, 33, 40, 33 * 33},
        {"negative size", -17, -17, 0, 0},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        Heightmap map;
        // Non-zero samples, so the zeros expected below can only come from the replaced grid.
        map.StoredHeights().assign(c.samples, 123);
        map.SetStoredSize(c.width, c.height, c.levels);
        EXPECT_FALSE(map.CheckAfterLoad("Broken Hills", 77)) << c.what;
        // An ASSERT, because the entry is read by index just below.
        ASSERT_EQ(log.EntryCount(), 1u) << c.what;
        EXPECT_TRUE(log.HasMessageContaining("'Broken Hills'")) << c.what;
        EXPECT_EQ(log.Entries()[0].instanceID, 77);
        // An empty, flat terrain that every read can use.
        EXPECT_EQ(map.GetWidth(), 17);
        EXPECT_EQ(map.GetHeight(), 17);
        EXPECT_EQ(map.GetLevels(), 0);
        EXPECT_EQ(map.GetHeights(), std::vector<int16_t>(17 * 17, 0));
        EXPECT_EQ(map.GetInterpolatedHeight(0.5f, 0.5f), 0.0f);
        EXPECT_EQ(map.GetPrecomputedError(0, 0, 0), 0.0f);
        EXPECT_EQ(map.GetPatchBounds(0, 0, 0).GetExtent().x, 8.0f);
    }
}

TEST(Heightmap, WrongPerPatchArraysAloneAreRecomputedSilently)
{
    Heightmap reference;
    reference.SetScale(Vector3f(1.0f, 300.0f, 1.0f));
    reference.SetHeights(2, HillHeights(2));
    struct Case
    {
        const char* what;
        size_t errors, minMax;
    };
    // A 65-sample grid has 16 + 4 + 1 = 21 patches. One array of the wrong length is enough to
    // recompute both, so the pair still fits together.
    const Case cases[] = {
        {"both empty", 0, 0}, {"errors short", 20, 21}, {"min/max long", 21, 400}, {"right", 21, 21}};
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        Heightmap map;
        map.SetScale(Vector3f(1.0f, 300.0f, 1.0f));
        map.StoredHeights() = HillHeights(2);
        map.SetStoredSize(65, 65, 2);
        // Zeros of the stated length differ from the real values of this hill, which shows whether
        // an array was kept or recomputed.
        map.StoredPrecomputedError().assign(c.errors, 0.0f);
        map.StoredMinMaxPatchHeights().assign(c.minMax, {0.0f, 0.0f});
        EXPECT_TRUE(map.CheckAfterLoad("Hills", 1)) << c.what;
        EXPECT_EQ(log.EntryCount(), 0u) << c.what;
        if (c.errors == 21 && c.minMax == 21)
        {
            // Arrays of the right length are the stored ones, kept as they are.
            EXPECT_EQ(map.GetPrecomputedErrors(), std::vector<float>(21, 0.0f));
            continue;
        }
        EXPECT_EQ(map.GetPrecomputedErrors(), reference.GetPrecomputedErrors()) << c.what;
        EXPECT_EQ(map.GetMinMaxPatchHeights(), reference.GetMinMaxPatchHeights()) << c.what;
    }
}
