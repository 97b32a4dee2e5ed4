#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/ObjectModel/Utilities/VoxelHashMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace
{
TEST(HashVoxelMap, KeyIsTheHashedCellWithTheDirectionInItsLowBits)
{
    // Cell (1, -1, 2) of size 0.5: the vertical cell is 2.0 tall.
    const int32_t cell[3] = {1, -1, 2};
    uint8_t bytes[12];
    std::memcpy(bytes, cell, sizeof(bytes)); // little-endian host, as the key is defined
    uint64_t hash = MurmurHash64A(bytes, 12, 0xDEADBEEF186726FEull);
    EXPECT_EQ(VoxelCellKey({0.7f, -0.1f, 1.2f}, {0, 0, -1}, 0.5f), hash ^ 5);
    EXPECT_EQ(VoxelCellKey({0.5f, -2.0f, 1.0f}, {1, 0, 0}, 0.5f), hash ^ 0);
}

TEST(HashVoxelMap, DirectionsPickTheDominantAxisAndSign)
{
    const std::pair<Vector3f, uint64_t> cases[] = {
        {{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 2, 1}, 2}, {{0, -2, 1}, 3},
        {{0, 0, 3}, 4}, {{0, 0, -3}, 5}, {{1, 1, 1}, 0}, {{-1, 1, 1}, 1}, // ties go to x
        {{0, 1, 1}, 2}, {{0, 0, 0}, 1},                                   // zero is not > 0
    };
    const Vector3f point{3.3f, 4.4f, 5.5f};
    uint64_t base = VoxelCellKey(point, {1, 0, 0}, 1.0f);
    for (const auto& [direction, index] : cases)
        EXPECT_EQ(VoxelCellKey(point, direction, 1.0f), base ^ index)
            << direction.x << "," << direction.y << "," << direction.z;
}

TEST(HashVoxelMap, InsertReplacesAndFindReturnsTheEntry)
{
    VoxelHashMap map;
    EXPECT_EQ(map.BucketCount(), 32u);
    const float first[4] = {1, 2, 3, 4}, second[4] = {5, 6, 7, 8};
    EXPECT_EQ(map.Insert({0.1f, 0.1f, 0.1f}, {0, 1, 0}, first, 7, 8, 1.0f), 1);
    // Same cell, same direction: replaced.
    EXPECT_EQ(map.Insert({0.9f, 3.9f, 0.9f}, {0, 1, 0}, second, 9, 10, 1.0f), 1);
    // Same cell, opposite direction: a different key.
    EXPECT_EQ(map.Insert({0.5f, 0.5f, 0.5f}, {0, -1, 0}, first, 1, 2, 1.0f), 1);
    EXPECT_EQ(map.Size(), 2u);

    float values[4] = {};
    int32_t a = 0, b = 0;
    EXPECT_EQ(map.Find({0.2f, 0.2f, 0.2f}, {0, 1, 0}, values, a, b, 1.0f), 1);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[3], 8);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 10);
    EXPECT_EQ(map.Find({0.2f, 0.2f, 0.2f}, {0, -1, 0}, values, a, b, 1.0f), 1);
    EXPECT_EQ(a, 1);
    a = 77;
    EXPECT_EQ(map.Find({1.2f, 0.2f, 0.2f}, {0, 1, 0}, values, a, b, 1.0f), 0);
    EXPECT_EQ(a, 77);
}

TEST(HashVoxelMap, ManyCellsGrowTheTable)
{
    VoxelHashMap map;
    const float values[4] = {};
    for (int i = 0; i < 1000; ++i)
        map.Insert({float(i), 0, 1}, {1, 0, 0}, values, i, -i, 1.0f);
    EXPECT_EQ(map.Size(), 1000u);
    float out[4];
    int32_t a = 0, b = 0;
    EXPECT_EQ(map.Find({999.5f, 0, 1}, {1, 0, 0}, out, a, b, 1.0f), 1);
    EXPECT_EQ(b, -999);
}

TEST(HashVoxelMap, MarkerCellsAndExtremePointsAreHandled)
{
    VoxelHashMap map;
    const float values[4] = {};
    float out[4];
    int32_t a = 0, b = 0;
    // Cell (0, 0, 0) in direction 0 hashes to the deleted marker: it cannot be stored.
    EXPECT_EQ(VoxelCellKey({0.5f, 0.5f, 0.5f}, {1, 0, 0}, 1.0f), VoxelHashMap::DeletedKey());
    EXPECT_EQ(map.Insert({0.5f, 0.5f, 0.5f}, {1, 0, 0}, values, 1, 1, 1.0f), 0);
    EXPECT_EQ(map.Find({0.5f, 0.5f, 0.5f}, {1, 0, 0}, out, a, b, 1.0f), 0);
    EXPECT_EQ(map.Size(), 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(map.Insert({1e30f, -1e30f, 5}, {0, 0, 1}, values, 2, 2, 1.0f), 1);
    EXPECT_EQ(map.Insert({inf, 0, 0}, {0, 0, 1}, values, 3, 3, 1.0f), 1);
    EXPECT_EQ(map.Find({1e30f, -1e30f, 5}, {0, 0, 1}, out, a, b, 1.0f), 1);
    EXPECT_EQ(a, 2);
    // NaN coordinates count as cell 0; a zero cell size makes every coordinate infinite or NaN.
    EXPECT_EQ(VoxelCellKey({nan, nan, nan}, {0, 1, 0}, 1.0f), VoxelCellKey({0, 0, 0}, {0, 1, 0}, 1.0f));
    VoxelCellKey({1, 2, 3}, {nan, nan, nan}, 0.0f);
}
}
