// Vertex welding: exact duplicates merge into their first occurrence, everything else stays.

#include "Runtime/Physics/VertexWelding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
TEST(VertexWeldingTest, OnlyExactlyEqualPositionsMerge)
{
    // A NaN never compares equal, not even to itself, so the "NaN twice" row expects two bitwise
    // identical positions to stay apart.
    const float nan = std::nanf("");
    struct Row
    {
        const char* what;
        std::vector<Vector3f> positions;
        std::vector<uint16_t> indices;
        bool merged;
        std::vector<Vector3f> expectedPositions;
        std::vector<uint16_t> expectedRemap;
        std::vector<uint16_t> expectedIndices;
    };
    const Vector3f o(0, 0, 0), x(1, 0, 0);
    // In the last row the fourth position repeats the second, so its remap entry is 1 and the
    // index list {3, 2, 1} becomes {1, 2, 1}. Where nothing merges, the remap is the identity and
    // the call returns false.
    const Row rows[] = {
        {"two pairs", {o, x, o, x}, {0, 1, 2, 3}, true, {o, x}, {0, 1, 0, 1}, {0, 1, 0, 1}},
        {"plus and minus zero", {o, Vector3f(-0.0f, 0, 0)}, {1, 0, 1}, true, {o}, {0, 0}, {0, 0, 0}},
        {"1e-7 apart", {o, Vector3f(0.0000001f, 0, 0)}, {0, 1, 1}, false, {o, Vector3f(0.0000001f, 0, 0)}, {0, 1}, {0, 1, 1}},
        {"three distinct", {o, x, Vector3f(0, 1, 0)}, {0, 1, 2}, false, {o, x, Vector3f(0, 1, 0)}, {0, 1, 2}, {0, 1, 2}},
        {"empty", {}, {}, false, {}, {}, {}},
        {"NaN twice", {Vector3f(nan, 0, 0), Vector3f(nan, 0, 0)}, {0, 1, 0}, false, {Vector3f(nan, 0, 0), Vector3f(nan, 0, 0)}, {0, 1}, {0, 1, 0}},
        {"a later duplicate", {x, o, Vector3f(0, 1, 0), o}, {3, 2, 1}, true, {x, o, Vector3f(0, 1, 0)}, {0, 1, 2, 1}, {1, 2, 1}},
    };
    for (const Row& row : rows)
    {
        std::vector<Vector3f> positions = row.positions;
        std::vector<uint16_t> indices = row.indices;
        // Seven stale entries are more than the four positions a row has at most, so the call must
        // resize the remap as well as fill it; the empty row expects it emptied.
        std::vector<uint16_t> remap{9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(WeldVertexPositions(positions, indices, remap), row.merged) << row.what;
        EXPECT_EQ(remap, row.expectedRemap) << row.what;
        EXPECT_EQ(indices, row.expectedIndices) << row.what;
        // Bit for bit: which zero was kept and NaNs count too.
        ASSERT_EQ(positions.size(), row.expectedPositions.size()) << row.what;
        // An empty vector's data() may be null, which memcmp must not be given even for zero
        // bytes.
        if (!positions.empty())
            EXPECT_EQ(std::memcmp(positions.data(), row.expectedPositions.data(), positions.size() * sizeof(Vector3f)), 0)
                << row.what;
    }
}

TEST(VertexWeldingTest, ThePlusZeroOrMinusZeroThatCameFirstIsKept)
{
    std::vector<Vector3f> positions{Vector3f(-0.0f, 0, 0), Vector3f(0, 0, 0)};
    std::vector<uint16_t> indices{0, 1};
    std::vector<uint16_t> remap;
    ASSERT_TRUE(WeldVertexPositions(positions, indices, remap));
    ASSERT_EQ(positions.size(), 1u);
    // -0.0f == 0.0f holds, so comparing values could not tell which zero survived; the sign bit
    // can.
    EXPECT_TRUE(std::signbit(positions[0].x));
}

TEST(VertexWeldingTest, AFullSixteenBitMeshOfCopiesWeldsToItsDistinctPositions)
{
    std::vector<Vector3f> positions;
    for (int i = 0; i < 65536; ++i)
        positions.push_back(Vector3f(float(i % 1000), float(i % 7), 0));
    // 65535 is the largest index 16 bits can hold. It repeats the vertex added at 2535, as 65535 =
    // 9 * 7000 + 2535, and both are (535, 1, 0).
    std::vector<uint16_t> indices{0, 999, 65535};
    std::vector<uint16_t> remap;
    ASSERT_TRUE(WeldVertexPositions(positions, indices, remap));
    EXPECT_EQ(positions.size(), 7000u); // lcm(1000, 7) distinct pairs
    EXPECT_EQ(positions[indices[2]], Vector3f(float(65535 % 1000), float(65535 % 7), 0));
}
} // namespace
