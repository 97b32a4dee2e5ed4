// The terrain manager behind ITerrainManager: made by TerrainData's class initialisation, it answers
// height queries from a real terrain asset, the far edges inside and anything else outside.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "tests/Support/EngineTestSupport.h"

namespace
{
class TerrainManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        data = CreateObjectFromCode<TerrainData>();
        ASSERT_NE(data, nullptr);
        // A 33 x 33 ramp rising along x: sample (x, z) = 1000 * x, 2 world units apart.
        std::vector<int16_t> heights(33 * 33);
        // The remainder restarts the ramp at x = 30: samples climb to 29000 at x = 29, then read
        // 0, 1000 and 2000 up to the far edge. Values along z are constant.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[static_cast<size_t>(z + x * 33)] = static_cast<int16_t>(1000 * (x % 30));
        data->GetHeightmap().SetScale(Vector3f(2.0f, 100.0f, 2.0f));
        data->GetHeightmap().SetHeights(1, heights);
    }
    void TearDown() override { Object::DeleteObject(data); }

    TerrainData* data = nullptr;
};
} // namespace

TEST_F(TerrainManagerTest, TheClassInitialisationInstallsTheManager)
{
    // The cast gives null both when no manager is installed and when it is of another type, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<TerrainManager*>(GetITerrainManager()), nullptr);
}

TEST_F(TerrainManagerTest, HeightQueriesAnswerFromTheTerrainAsset)
{
    const ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(manager, nullptr);
    const Vector3f origin(10.0f, 5.0f, -20.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Heightmap& map = data->GetHeightmap();
    struct Case
    {
        const char* what;
        Vector3f point;
        bool inside;
        float expected;
    };
    // The asset spans 32 cells of 2 units, 64 in all, so x = 74 is u = (74 - 10) / 64 = 1 and z =
    // 44 is v = (44 + 20) / 64 = 1. Both edges count as inside. The origin's y of 5 is added to
    // each height, and the point's own y, such as 99, plays no part.
    const Case cases[] = {
        {"the near corner", {10.0f, 0.0f, -20.0f}, true, 5.0f + map.GetHeight(0, 0)},
        {"the far edge, u = 1",
         {74.0f, 0.0f, 0.0f},
         true,
         5.0f + map.GetInterpolatedHeight(1.0f, 20.0f / 64.0f)},
        {"just beyond u = 1", {74.01f, 0.0f, 0.0f}, false, 0.0f},
        {"before u = 0", {9.99f, 0.0f, 0.0f}, false, 0.0f},
        {"the far edge, v = 1",
         {20.0f, 0.0f, 44.0f},
         true,
         5.0f + map.GetInterpolatedHeight(10.0f / 64.0f, 1.0f)},
        {"just beyond v = 1", {20.0f, 0.0f, 44.01f}, false, 0.0f},
        {"inside a cell",
         {13.0f, 99.0f, -19.0f},
         true,
         5.0f + map.GetInterpolatedHeight(3.0f / 64.0f, 1.0f / 64.0f)},
        {"NaN x", {nan, 0.0f, 0.0f}, false, 0.0f},
        {"NaN z", {20.0f, 0.0f, nan}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The odd starting value shows that a query outside leaves the caller's height untouched
        // instead of writing zero.
        float height = -1234.0f;
        EXPECT_EQ(manager->GetInterpolatedHeight(data, origin, c.point, height), c.inside) << c.what;
        EXPECT_EQ(height, c.inside ? c.expected : -1234.0f) << c.what;
    }
    // A ramp of 1000 per sample at scale 100: 3 world units along x climb 1.5 samples.
    float height = 0.0f;
    ASSERT_TRUE(manager->GetInterpolatedHeight(data, origin, {13.0f, 0.0f, -20.0f}, height));
    // 1.5 samples are 1500 stored units, and 32766 units make the full scale of 100, so the climb
    // is about 4.578 and the result about 9.578. This works the height out by hand, while the
    // table relies on the map's own interpolation.
    EXPECT_NEAR(height, 5.0f + 1500.0f * 100.0f / 32766.0f, 1e-4f);
}

TEST_F(TerrainManagerTest, ObjectsThatAreNoTerrainGiveNoHeight)
{
    const ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(manager, nullptr);
    float height = -1.0f;
    EXPECT_FALSE(manager->GetInterpolatedHeight(nullptr, Vector3f::zero, Vector3f::zero, height));
    // An object of another class is passed through the same parameter as an asset, so the manager
    // must check the type before it reads any heights. Neither call may write to the height.
    Object* probe = CreateObjectFromCode<ObjectTestProbe>();
    EXPECT_FALSE(manager->GetInterpolatedHeight(probe, Vector3f::zero, Vector3f::zero, height));
    EXPECT_EQ(height, -1.0f);
    Object::DeleteObject(probe);
}
