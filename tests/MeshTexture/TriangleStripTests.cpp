// Triangle strips: stripping a list and converting it back keeps every triangle and its winding;
// strips back to lists drop degenerate triangles; vertex normals.

#include "Runtime/MeshTexture/Mesh/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace
{
using Triangle = std::array<uint32_t, 3>;

// The triangle turned so its smallest index leads: the same triangle with the same winding compares equal.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // The triangle is only rotated, never mirrored, so one that was turned over still compares
    // unequal: 2, 0, 1 becomes 0, 1, 2, while 0, 2, 1 stays as it is.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// Sorting makes the order of triangles irrelevant, and repeated ones are kept, so a lost or
// doubled triangle still shows in a comparison.
std::vector<Triangle> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

std::vector<uint32_t> StripBack(const std::vector<uint32_t>& strip)
{
    // DestripifyToVector reads 16-bit indices, so tests must keep theirs at or below 65535; the
    // random grids reach at most 99.
    const std::vector<uint16_t> narrow(strip.begin(), strip.end());
    std::vector<uint32_t> list;
    DestripifyToVector(narrow.data(), uint32_t(narrow.size()), list);
    return list;
}

// Nine indices for the separate pair can be 0 1 2 2 3 3 3 4 5. With only two 3s the triangle 3 4 5
// would start at odd position 5 and come back turned over; the extra index moves it to position 6.
TEST(TriangleStrips, SmallListsStripAsExpected)
{
    const struct
    {
        const char* name;
        std::vector<uint32_t> list;
        size_t stripLength;
    } cases[] = {
        {"one triangle", {0, 1, 2}, 3},
        {"two sharing an edge", {0, 1, 2, 2, 1, 3}, 4},
        {"two apart, joined by degenerate triangles", {0, 1, 2, 3, 4, 5}, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> strip;
        ASSERT_TRUE(Stripify(c.list.data(), uint32_t(c.list.size()), strip));
        EXPECT_EQ(strip.size(), c.stripLength);
        EXPECT_EQ(SortedTriangles(StripBack(strip)), SortedTriangles(c.list));
    }
}

TEST(TriangleStrips, AnEdgeOfThreeTrianglesOrNoTrianglesRefuse)
{
    const std::vector<uint32_t> threeOnOneEdge = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    // The leftover 7 shows that a refusal empties the output instead of leaving old contents.
    std::vector<uint32_t> strip = {7};
    EXPECT_FALSE(Stripify(threeOnOneEdge.data(), 9, strip));
    EXPECT_TRUE(strip.empty());
    EXPECT_FALSE(Stripify(nullptr, 0, strip));
}

TEST(TriangleStrips, RandomListsComeBackWithTheirWinding)
{
    std::mt19937 random(56);
    for (int round = 0; round < 200; ++round)
    {
        // Triangles of a grid, some dropped, some turned over, each rotated, in random order.
        const uint32_t width = 2 + random() % 9, height = 2 + random() % 9;
        std::vector<Triangle> triangles;
        for (uint32_t y = 0; y + 1 < height; ++y)
            for (uint32_t x = 0; x + 1 < width; ++x)
            {
                // For width 3 and x = 1, y = 0 the corners are 1, 2, 4 and 5. Both triangles share
                // the edge b-c, and no grid edge has more than two triangles, so Stripify has no
                // three-triangle edge to refuse.
                const uint32_t a = y * width + x, b = a + 1, c = a + width, d = c + 1;
                for (Triangle t : {Triangle{a, c, b}, Triangle{b, c, d}})
                {
                    if (random() % 5 == 0)
                        continue;
                    if (random() % 7 == 0)
                        std::swap(t[1], t[2]);
                    std::rotate(t.begin(), t.begin() + random() % 3, t.end());
                    triangles.push_back(t);
                }
            }
        std::shuffle(triangles.begin(), triangles.end(), random);
        std::vector<uint32_t> list;
        for (const Triangle& t : triangles)
            list.insert(list.end(), t.begin(), t.end());
        std::vector<uint32_t> strip;
        const bool stripped = Stripify(list.data(), uint32_t(list.size()), strip);
        // On a 2 by 2 grid both triangles may be dropped; the list is then empty, Stripify must
        // return false, and the next check compares two empty results.
        ASSERT_EQ(stripped, !list.empty()) << round;
        EXPECT_EQ(SortedTriangles(StripBack(strip)), SortedTriangles(list)) << round;
    }
}

// Winding follows a triangle's position in the strip, degenerate ones counted: in 0 0 1 2 the
// triangle 0 1 2 starts at odd position 1, so it comes out as 1 0 2.
TEST(TriangleStrips, StripsBackToListsDropDegenerateTriangles)
{
    const struct
    {
        std::vector<uint16_t> strip;
        std::vector<uint32_t> list;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 1, 2}, {}},
        {{0, 0, 1, 2}, {1, 0, 2}},
        {{4, 5}, {}},
    };
    for (const auto& c : cases)
    {
        // The 99 stands for earlier contents: the call must append after it, and the erase below
        // removes it before the comparison.
        std::vector<uint32_t> list = {99};
        DestripifyToVector(c.strip.data(), uint32_t(c.strip.size()), list);
        list.erase(list.begin());
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(CountStripTriangles(c.strip.data(), uint32_t(c.strip.size())), c.list.size() / 3);
        std::vector<uint16_t> narrow(c.list.size());
        StripToTriangleList(c.strip.data(), uint32_t(c.strip.size()), narrow.data());
        EXPECT_TRUE(std::equal(narrow.begin(), narrow.end(), c.list.begin()));
    }
}

TEST(TriangleStrips, UnusedVerticesAndDegenerateTrianglesLeaveNormalsZero)
{
    Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    Vector3f normals[4];
    // Vertex 3 belongs only to the degenerate second triangle, which has no area, so its normal
    // must stay zero and not become NaN through normalizing.
    const uint32_t triangles[6] = {0, 1, 2, 3, 3, 1};
    CalculateVertexNormals(StrideIterator<Vector3f>(positions, sizeof(Vector3f)), triangles, 4, 2,
                           StrideIterator<Vector3f>(normals, sizeof(Vector3f)));
    EXPECT_TRUE(normals[0] == Vector3f(0, 0, 1));
    EXPECT_TRUE(normals[3] == Vector3f::zero);
}
}
