// The patch index lists: every stitch mask covers the 16 x 16 cells once in one winding, stitched
// edges use only their even vertices, and the cached strip draws exactly the mask's triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"
#include "Runtime/Terrain/PatchIndices.h"

namespace
{
// Twice the signed area of a triangle in the patch's (x, z) plane, positive in the interior
// quads' winding (x, z) -> (x, z + 1) -> (x + 1, z + 1).
int DoubledArea(uint32_t a, uint32_t b, uint32_t c)
{
    const int ax = int(a / 17), az = int(a % 17), bx = int(b / 17), bz = int(b % 17), cx = int(c / 17),
              cz = int(c % 17);
    return (cx - ax) * (bz - az) - (bx - ax) * (cz - az);
}

// A triangle with its smallest index first, its winding kept.
std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<std::array<uint32_t, 3>> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<std::array<uint32_t, 3>> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(out.begin(), out.end());
    return out;
}

bool IsOddBorderVertex(uint32_t v)
{
    const int x = int(v / 17), z = int(v % 17);
    const bool border = x == 0 || x == 16 || z == 0 || z == 16;
    return border && ((x == 0 || x == 16) ? z % 2 == 1 : x % 2 == 1);
}
} // namespace

TEST(PatchIndices, EveryMaskCoversEachCellOnceInOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint32_t> triangles = BuildPatchTriangles(mask);
        ASSERT_EQ(triangles.size() % 3, 0u);
        int area = 0;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            const int doubled = DoubledArea(triangles[i], triangles[i + 1], triangles[i + 2]);
            // One winding (the interior's), and no degenerate triangle.
            ASSERT_GT(doubled, 0) << "triangle " << i / 3;
            area += doubled;
            for (int k = 0; k < 3; ++k)
            {
                const uint32_t v = triangles[i + k];
                ASSERT_LT(v, 289u);
                const int x = int(v / 17), z = int(v % 17);
                // A stitched edge has no odd vertex: it matches its coarser neighbour's edge.
                const bool onStitched = ((mask & 1) == 0 && x == 0) || ((mask & 2) == 0 && x == 16) ||
                                        ((mask & 4) == 0 && z == 16) || ((mask & 8) == 0 && z == 0);
                if (onStitched)
                    EXPECT_FALSE(IsOddBorderVertex(v)) << "vertex " << x << ", " << z;
            }
        }
        EXPECT_EQ(area, 2 * 256);
        if (mask == 15)
            EXPECT_EQ(triangles.size() / 3, 512u);
        if (mask == 0)
            EXPECT_EQ(triangles.size() / 3, 480u);
        // No cell is covered twice: every cell's centre lies in exactly one triangle.
        for (int cx = 0; cx < 16; ++cx)
            for (int cz = 0; cz < 16; ++cz)
            {
                int inside = 0;
                for (size_t i = 0; i < triangles.size(); i += 3)
                {
                    // A point inside the cell off both its diagonals, in quadrupled coordinates.
                    {
                        const int px = 4 * cx + 2, pz = 4 * cz + 1;
                        auto edge = [&](uint32_t a, uint32_t b) {
                            const int ax = 4 * int(a / 17), az = 4 * int(a % 17), bx = 4 * int(b / 17),
                                      bz = 4 * int(b % 17);
                            return (px - ax) * (bz - az) - (bx - ax) * (pz - az);
                        };
                        const uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
                        if (edge(a, b) > 0 && edge(b, c) > 0 && edge(c, a) > 0)
                            ++inside;
                    }
                }
                ASSERT_EQ(inside, 1) << "cell " << cx << ", " << cz;
            }
    }
}

TEST(PatchIndices, TheCachedStripDrawsTheMasksTrianglesAndIsShared)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint16_t>& strip = GetPatchIndices(mask);
        ASSERT_FALSE(strip.empty());
        std::vector<uint32_t> drawn;
        DestripifyToVector(strip.data(), uint32_t(strip.size()), drawn);
        EXPECT_EQ(SortedTriangles(drawn), SortedTriangles(BuildPatchTriangles(mask)));
        // The same array on every request; only the low four bits choose it.
        EXPECT_EQ(&GetPatchIndices(mask), &strip);
        EXPECT_EQ(&GetPatchIndices(mask | 16), &strip);
    }
    EXPECT_EQ(&GetPatchIndices(31), &GetPatchIndices(15));
}
