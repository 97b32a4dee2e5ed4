// The heightmap's physics height field: its description, made once and reloaded in place, ray casts
// onto it agreeing with the interpolated heights, and no field without a physics module.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/Terrain/Heightmap.h"
#include "tests/Support/EngineTestSupport.h"

namespace
{
// Checks that the physics height field built from a heightmap has the same shape as the heightmap
// itself. Hill makes the samples, SetHeights stores them, and GetNxHeightField makes the field on
// first use and then returns the same object, which UpdatePhysics reloads from the current
// samples. The field works in grid units and raw sample values, so tests scale its results before
// comparing them with interpolated heights. The fixture needs a started engine with a physics
// module; one test takes that module away and puts it back.
std::vector<int16_t> Hill(int side, double phase)
{
    std::vector<int16_t> heights(static_cast<size_t>(side) * side);
    // Values stay within int16_t for the sides used here: at side 129 the largest possible is 9000
    // + 8000 + 13 * 128 = 18664, the smallest 1000.
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            heights[static_cast<size_t>(z + x * side)] = static_cast<int16_t>(
                9000.0 + 8000.0 * std::sin(x * 0.11 + phase) * std::cos(z * 0.07) + 13.0 * z);
    return heights;
}

class HeightmapPhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        sdk = PhysicsKit::GetSdk();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use sdk without
        // checking it.
        ASSERT_NE(sdk, nullptr);
        ASSERT_NE(GetIPhysics(), nullptr);
    }

    PhysicsKit::Sdk* sdk = nullptr;
};
} // namespace

TEST_F(HeightmapPhysicsTest, TheDescriptionFollowsTheGrid)
{
    Heightmap map;
    map.SetHeights(1, Hill(33, 0.0));
    // The description points into this vector instead of copying it, so the samples must outlive
    // the description.
    const std::vector<uint32_t> samples = map.MakePhysicsSamples(map.GetMaterialIndex());
    const PhysicsKit::HeightFieldDesc desc = map.MakeHeightFieldDesc(samples);
    EXPECT_EQ(desc.nbRows, 33u);
    EXPECT_EQ(desc.nbColumns, 33u);
    EXPECT_EQ(desc.format, 1u);
    EXPECT_EQ(desc.sampleStride, 4u);
    EXPECT_EQ(desc.samples, samples.data());
    EXPECT_EQ(desc.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(desc.verticalExtent, 0.0f);
    EXPECT_EQ(desc.thickness, 0.0f);
    EXPECT_EQ(desc.flags, 0u);
}

TEST_F(HeightmapPhysicsTest, TheFieldIsMadeOnceAndReloadedInPlace)
{
    // Counted relative to the start, so fields held elsewhere do not matter.
    const uint32_t before = sdk->GetNbHeightFields();
    {
        Heightmap map;
        map.SetHeights(1, Hill(33, 0.0));
        PhysicsKit::HeightField* field = map.GetNxHeightField();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(map.GetNxHeightField(), field);
        EXPECT_EQ(sdk->GetNbHeightFields(), before + 1);
        EXPECT_EQ(field->GetNbRows(), 33u);
        EXPECT_EQ(field->GetConvexEdgeThreshold(), 4.0f);
        // Sample (x, z) of the heightmap is (row, column) of the field.
        EXPECT_EQ(field->GetHeight(7, 20), map.GetHeights()[20 + 7 * 33]);
        EXPECT_TRUE(field->SplitsOnRisingDiagonal());

        // New samples, even of a new size, reload the same object.
        map.SetHeights(2, Hill(65, 1.0));
        map.UpdatePhysics();
        EXPECT_EQ(map.GetNxHeightField(), field);
        EXPECT_EQ(sdk->GetNbHeightFields(), before + 1);
        EXPECT_EQ(field->GetNbRows(), 65u);
        EXPECT_EQ(field->GetHeight(40, 3), map.GetHeights()[3 + 40 * 65]);
    }
    // The heightmap releases its field.
    EXPECT_EQ(sdk->GetNbHeightFields(), before);
}

TEST_F(HeightmapPhysicsTest, RaysDownOntoTheFieldAgreeWithInterpolatedHeights)
{
    Heightmap map;
    const float scaleY = 600.0f;
    map.SetScale(Vector3f(1.0f, scaleY, 1.0f));
    map.SetHeights(3, Hill(129, 0.5));
    const PhysicsKit::HeightField* field = map.GetNxHeightField();
    ASSERT_NE(field, nullptr);
    std::mt19937 random(513);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 10000; ++i)
    {
        const float u = unit(random);
        const float v = unit(random);
        float raw = 0.0f;
        // The ray position is in cells, 128 for 129 samples, and the result is a raw sample value.
        // Multiplying by scaleY / kMaxSampleValue turns it into world height.
        ASSERT_TRUE(field->RaycastDown(u * 128.0f, v * 128.0f, raw)) << u << ", " << v;
        ASSERT_NEAR(raw * scaleY / Heightmap::kMaxSampleValue, map.GetInterpolatedHeight(u, v), 1e-4f)
            << u << ", " << v;
    }
}

TEST_F(HeightmapPhysicsTest, OneCellTakesTheHeightmapsDiagonal)
{
    // Only h10 is raised: the triangle below the (x, z)-(x + 1, z + 1) diagonal holds it, so the
    // field must split the cell the same way to agree on both sides.
    std::vector<int16_t> heights(17 * 17, 0);
    heights[0 + 1 * 17] = 1000;
    Heightmap map;
    map.SetScale(Vector3f(1.0f, Heightmap::kMaxSampleValue, 1.0f));
    map.SetHeights(0, heights);
    const PhysicsKit::HeightField* field = map.GetNxHeightField();
    ASSERT_NE(field, nullptr);
    struct Case
    {
        float a, b;
    };
    // By the heightmap's split (0.75, 0.25) gives 0.75 * 1000 - 0.25 * 1000 = 500 and (0.25, 0.75)
    // gives 0. Split along the other diagonal, the second point would be at 250, so a wrong split
    // cannot pass.
    for (const Case& c : {Case{0.75f, 0.25f}, Case{0.5f, 0.1f}, Case{0.25f, 0.75f}, Case{0.1f, 0.6f}})
    {
        // Starts at a value no case expects: two of the cases expect 0, which an untouched zero
        // would match.
        float raw = -1.0f;
        ASSERT_TRUE(field->RaycastDown(c.a, c.b, raw));
        EXPECT_NEAR(raw, map.GetInterpolatedHeight(c.a / 16.0f, c.b / 16.0f), 1e-3f) << c.a << ", " << c.b;
    }
    float outside = 0.0f;
    EXPECT_FALSE(field->RaycastDown(-0.5f, 3.0f, outside));
    EXPECT_FALSE(field->RaycastDown(3.0f, 16.5f, outside));
}

TEST_F(HeightmapPhysicsTest, WithoutAPhysicsModuleThereIsNoField)
{
    IPhysics* physics = GetIPhysics();
    // The module is global, so it must be put back for later tests. The checks in between are
    // EXPECTs, which carry on after a failure; a failing ASSERT would return before the restore.
    SetIPhysics(nullptr);
    {
        Heightmap map;
        map.SetHeights(1, Hill(33, 0.0));
        EXPECT_EQ(map.GetNxHeightField(), nullptr);
        map.UpdatePhysics();
        EXPECT_EQ(map.GetNxHeightField(), nullptr);
    }
    SetIPhysics(physics);
}
