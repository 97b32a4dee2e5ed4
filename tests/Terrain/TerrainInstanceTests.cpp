// The terrain instance and the terrain manager's camera pass: change notices applied now or
// before the next render, the detail density's clamps, renderers kept 100 frames after their
// camera's last use and remade when the terrain moves, the enabled list and the active terrain,
// layer culling, the height-map-only render flag, and heights relative to the terrain.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
class TerrainInstanceTest : public terraintest::FakeDeviceTest
{
protected:
    // The fake device comes first, then the window size, the scene and the manager. The window is
    // set to 640 x 480 so that the cameras have a known area to render into, and TearDown sets it
    // to 128 x 128 for later tests.
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        scene = std::make_unique<ovrintest::TestScene>();
        manager = GetTerrainManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // The order matters. The manager keeps plain pointers, so each terrain is taken off its
        // list before it is destroyed, and terrains go before the scene that owns their game
        // objects. The assets go last because terrains refer to them. Removing a terrain that was
        // never added does nothing.
        for (auto& terrain : instances)
            manager->RemoveTerrain(terrain.get());
        instances.clear();
        GetRendererScene().GetIntermediateRenderers().Clear();
        scene.reset();
        for (TerrainData* data : assets)
            Object::DeleteObject(data);
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        FakeDeviceTest::TearDown();
    }

    // Builds a level 2 asset: 65 x 65 samples 2 units apart, so 128 units wide. Samples are stored
    // with z running fastest. The vertical scale makes one sample step 0.001 units: the highest
    // corner is 100 * 64 + 50 * 64 = 9600, or 9.6 units. The fixture deletes the asset.
    TerrainData* NewAsset()
    {
        TerrainData* data = CreateObjectFromCode<TerrainData>();
        std::vector<int16_t> heights(65 * 65);
        for (int x = 0; x < 65; ++x)
            for (int z = 0; z < 65; ++z)
                heights[size_t(z + x * 65)] = int16_t(100 * x + 50 * z);
        data->GetHeightmap().SetScale(Vector3f(2.0f, 32766.0f / 1000.0f, 2.0f));
        data->GetHeightmap().SetHeights(2, heights);
        assets.push_back(data);
        return data;
    }
    // The terrain is not added to the manager; tests that need the camera pass do that themselves.
    // Each instance is held by its own pointer, so the returned reference stays valid when the
    // vector grows.
    TerrainInstance& NewTerrain(TerrainData* data, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f),
                                int layer = 0)
    {
        GameObject& gameObject = scene->MakeActive("terrain");
        gameObject.SetLayer(uint32_t(layer));
        gameObject.FindTransform()->SetPosition(position);
        instances.push_back(std::make_unique<TerrainInstance>(&gameObject));
        instances.back()->SetTerrainData(PPtr<TerrainData>(data));
        return *instances.back();
    }
    Camera& NewCamera(const Vector3f& position, uint32_t cullingMask = 0xFFFFFFFFu)
    {
        GameObject& gameObject = scene->MakeActive("camera");
        gameObject.FindTransform()->SetPosition(position);
        Camera& camera = scene->AddComponent<Camera>(gameObject);
        camera.SetCullingMask(cullingMask);
        return camera;
    }

    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainManager* manager = nullptr;
    std::vector<TerrainData*> assets;
    std::vector<std::unique_ptr<TerrainInstance>> instances;
};
} // namespace

TEST_F(TerrainInstanceTest, ChangeNoticesApplyNowOrBeforeTheNextRender)
{
    struct Case
    {
        const char* what;
        int32_t flags;
        bool flushed;
        int32_t pending;
        int dirtyDetailRemovals;
    };
    // The flag values are written as numbers to pin them. 8 | 1 ends with nothing pending, because
    // the flush discards the renderers and with them the need for the height map update. 16 | 4
    // removes the dirty details at once yet keeps both bits, hence 20 pending.
    const Case cases[] = {
        {"flush drops the other bits", 8 | 1, true, 0, 0},
        {"dirty details at once, the rest waits", 16 | 4, false, 20, 1},
        {"heightmap waits", 1, false, 1, 0},
        {"trees wait", 2, false, 2, 0},
        {"nothing", 0, false, 0, 0},
        {"destruction is the collider's", 256, false, 256, 0},
    };
    TerrainData* data = NewAsset();
    for (const Case& c : cases)
    {
        // A new terrain for each case, since the removal and drop counters only add up over an
        // instance's life.
        TerrainInstance& terrain = NewTerrain(data);
        Camera& camera = NewCamera(Vector3f(0.0f, 10.0f, 0.0f));
        // Renderers have to exist beforehand, otherwise the emptiness check after a flush would
        // pass without a flush.
        ASSERT_NE(terrain.GetRenderers(camera, 1), nullptr) << c.what;
        terrain.OnTerrainChanged(c.flags);
        EXPECT_EQ(terrain.GetCameraRenderers().empty(), c.flushed) << c.what;
        EXPECT_EQ(terrain.GetPendingChangedFlags(), c.pending) << c.what;
        EXPECT_EQ(terrain.GetDirtyDetailRemovals(), c.dirtyDetailRemovals) << c.what;
        terrain.ApplyDelayedChanges();
        EXPECT_EQ(terrain.GetPendingChangedFlags(), 0) << c.what;
        // Only the heightmap bit drops the detail patches.
        EXPECT_EQ(terrain.GetDetailPatchDrops(), (c.pending & 1) != 0 ? 1 : 0) << c.what;
    }
}

TEST_F(TerrainInstanceTest, ADelayedHeightmapUpdateRereadsThePatchErrors)
{
    TerrainData* data = NewAsset();
    TerrainInstance& terrain = NewTerrain(data);
    Camera& camera = NewCamera(Vector3f(0.0f, 10.0f, 0.0f));
    TerrainRenderer& renderer = *terrain.GetRenderers(camera, 1)->heightmap;
    const float before = renderer.GetNodes().back().maximumError;
    // Only the stored error is changed, behind the renderer's back. The renderer must keep its old
    // copy until the delayed change is applied, and must then update its nodes in place, as the
    // same renderer is read afterwards.
    data->GetHeightmap().StoredPrecomputedError().back() = before + 7.0f;
    terrain.OnTerrainChanged(kTerrainDelayedHeightmapUpdate);
    EXPECT_EQ(renderer.GetNodes().back().maximumError, before);
    terrain.ApplyDelayedChanges();
    EXPECT_EQ(renderer.GetNodes().back().maximumError, before + 7.0f);
}

TEST_F(TerrainInstanceTest, TheDetailDensityIsClampedAndDropsPatchesOnlyWhenItChanges)
{
    TerrainInstance& terrain = NewTerrain(NewAsset());
    struct Case
    {
        float set, stored;
        int drops;
    };
    // The drop counts are running totals, so the order of the cases matters. 1.5 is clamped to 1
    // before it is compared with the current value, which is already 1, so nothing is dropped. The
    // repeated 0.5 drops nothing either. NaN has to become 0, because a stored NaN would differ
    // from every later value, even itself.
    const Case cases[] = {{1.5f, 1.0f, 0}, {-0.2f, 0.0f, 1}, {0.5f, 0.5f, 2}, {0.5f, 0.5f, 2},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f, 3}};
    for (const Case& c : cases)
    {
        terrain.SetDetailObjectDensity(c.set);
        EXPECT_EQ(terrain.detailObjectDensity, c.stored) << c.set;
        EXPECT_EQ(terrain.GetDetailPatchDrops(), c.drops) << c.set;
    }
}

TEST_F(TerrainInstanceTest, RenderersAreKeptAHundredFramesAfterTheirCamerasLastUse)
{
    TerrainInstance& terrain = NewTerrain(NewAsset());
    Camera& first = NewCamera(Vector3f(0.0f, 10.0f, 0.0f));
    Camera& second = NewCamera(Vector3f(5.0f, 10.0f, 0.0f));
    TerrainInstance::CameraRenderers* entry = terrain.GetRenderers(first, 10);
    ASSERT_NE(entry, nullptr);
    // Asking again returns the same entry and moves its last use to frame 12, from which the 100
    // frames are counted.
    EXPECT_EQ(terrain.GetRenderers(first, 12), entry);
    ASSERT_NE(terrain.GetRenderers(second, 50), nullptr);
    EXPECT_EQ(terrain.GetCameraRenderers().size(), 2u);
    // At frame 112 the first camera was last used exactly 100 frames ago and is still kept; at 113
    // it is 101 and goes. The second, used at frame 50, would last until 150.
    terrain.CollectUnusedRenderers(112);
    EXPECT_EQ(terrain.GetCameraRenderers().size(), 2u);
    terrain.CollectUnusedRenderers(113);
    ASSERT_EQ(terrain.GetCameraRenderers().size(), 1u);
    EXPECT_EQ(terrain.GetCameraRenderers()[0].cameraID, second.GetInstanceID());
    // A destroyed camera's entry goes at the next collection.
    DestroyObjectImmediate(&second);
    terrain.CollectUnusedRenderers(114);
    EXPECT_TRUE(terrain.GetCameraRenderers().empty());
    // Without an asset no renderers are made.
    terrain.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(terrain.GetRenderers(first, 115), nullptr);
}

TEST_F(TerrainInstanceTest, EnablingKeepsOneEntryPerTerrainAndTheLastEnabledActive)
{
    TerrainData* data = NewAsset();
    TerrainInstance& a = NewTerrain(data);
    TerrainInstance& b = NewTerrain(data);
    manager->AddTerrain(&a);
    manager->AddTerrain(&b);
    // Adding a listed terrain again neither duplicates nor moves it in the list, but does make it
    // the active one.
    manager->AddTerrain(&a);
    EXPECT_EQ(*manager->GetActiveTerrains(), (std::vector<TerrainInstance*>{&a, &b}));
    EXPECT_EQ(manager->GetActiveTerrain(), &a);
    manager->RemoveTerrain(&a);
    EXPECT_EQ(*manager->GetActiveTerrains(), (std::vector<TerrainInstance*>{&b}));
    // Removing the active terrain leaves none active; the manager does not fall back to b,
    // although b is still listed.
    EXPECT_EQ(manager->GetActiveTerrain(), nullptr);
    // Removing one that is not listed changes nothing.
    manager->RemoveTerrain(&a);
    EXPECT_EQ(manager->GetActiveTerrains()->size(), 1u);
    // The users set follows enabling.
    a.OnEnable();
    EXPECT_TRUE(data->HasUser(a.GetGameObject()));
    a.OnDisable();
    EXPECT_FALSE(data->HasUser(a.GetGameObject()));
}

TEST_F(TerrainInstanceTest, TheCameraPassDrawsOnlyTerrainsOnItsLayersAndRemakesMovedOnes)
{
    TerrainData* data = NewAsset();
    TerrainInstance& seen = NewTerrain(data, Vector3f(0.0f, 0.0f, 0.0f), 0);
    TerrainInstance& hidden = NewTerrain(data, Vector3f(128.0f, 0.0f, 0.0f), 5);
    // The asset is 128 units wide, so the second terrain touches the first on its right. The links
    // are set both ways, as for terrains that both get drawn.
    seen.SetNeighbors(nullptr, nullptr, &hidden, nullptr);
    hidden.SetNeighbors(&seen, nullptr, nullptr, nullptr);
    manager->AddTerrain(&seen);
    manager->AddTerrain(&hidden);
    // The mask holds every layer but 5, the hidden terrain's.
    Camera& camera = NewCamera(Vector3f(64.0f, 100.0f, 64.0f), ~(1u << 5));
    manager->CullAllTerrains(camera, camera.GetCullingMask());
    EXPECT_EQ(manager->GetVisibleTerrains(), (std::vector<TerrainInstance*>{&seen}));
    EXPECT_TRUE(hidden.GetCameraRenderers().empty());
    ASSERT_EQ(seen.GetCameraRenderers().size(), 1u);
    // The neighbour is linked but was culled, so it has no renderer for this camera and the right
    // side must stay empty.
    EXPECT_EQ(seen.GetCameraRenderers()[0].heightmap->GetRight(), nullptr);
    EXPECT_GT(camera.GetIntermediateRenderers().Count(), 0u);
    // Emptied by hand after each pass, so that the draws of one pass do not pile up on those of
    // the next.
    camera.GetIntermediateRenderers().Clear();

    // Moved: the renderers are made again at the new place.
    const TerrainRenderer* before = seen.GetCameraRenderers()[0].heightmap.get();
    seen.GetGameObject()->FindTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    manager->CullAllTerrains(camera, camera.GetCullingMask());
    ASSERT_EQ(seen.GetCameraRenderers().size(), 1u);
    const TerrainRenderer* after = seen.GetCameraRenderers()[0].heightmap.get();
    EXPECT_EQ(after->GetPosition().x, 3.0f);
    EXPECT_NE(before, nullptr);
    camera.GetIntermediateRenderers().Clear();
}

TEST_F(TerrainInstanceTest, TheHeightMapAloneIsDrawnWithTheSplatPassesAtAnyDistance)
{
    TerrainInstance& terrain = NewTerrain(NewAsset());
    // With distance 0 no patch is close enough for the splat passes, so a near flag can come only
    // from the height-map-only mode. There every drawn node must be near, while with all parts
    // shown none may be.
    terrain.basemapDistance = 0.0f;
    manager->AddTerrain(&terrain);
    Camera& camera = NewCamera(Vector3f(64.0f, 500.0f, 64.0f));
    for (int flags : {kTerrainRenderAll, kTerrainRenderHeightmap})
    {
        terrain.editorRenderFlags = flags;
        manager->CullAllTerrains(camera, camera.GetCullingMask());
        camera.GetIntermediateRenderers().Clear();
        int near = 0, drawn = 0;
        for (const QuadTreeNode& node : terrain.GetCameraRenderers()[0].heightmap->GetNodes())
            if (node.state == kQuadTreeNodeDrawn)
            {
                ++drawn;
                near += (node.flags & kQuadTreeNodeNear) != 0 ? 1 : 0;
            }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(near, flags == kTerrainRenderHeightmap ? drawn : 0) << flags;
    }
    // Without the height map nothing is drawn.
    terrain.editorRenderFlags = kTerrainRenderTrees;
    manager->CullAllTerrains(camera, camera.GetCullingMask());
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 0u);
}

TEST_F(TerrainInstanceTest, HeightsAreSampledRelativeToTheTerrain)
{
    TerrainData* data = NewAsset();
    TerrainInstance& terrain = NewTerrain(data, Vector3f(10.0f, 500.0f, 20.0f));
    const Heightmap& heightmap = data->GetHeightmap();
    struct Case
    {
        Vector3f point;
        float u, v;
    };
    // Positions are taken relative to the terrain and divided by its 128 units: (74 - 10) / 128 =
    // 0.5 and (138 - 10) / 128 = 1. The point's y is ignored, and the terrain's own y of 500 is
    // not added to the result.
    const Case cases[] = {
        {{10.0f, 0.0f, 20.0f}, 0.0f, 0.0f},
        {{74.0f, 900.0f, 84.0f}, 0.5f, 0.5f},
        {{138.0f, 0.0f, 148.0f}, 1.0f, 1.0f},
        // Outside: the clamped edge.
        {{-1000.0f, 0.0f, 1e9f}, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terrain.SampleHeight(c.point), heightmap.GetInterpolatedHeight(c.u, c.v)) << c.point.x;
    // A NaN or huge coordinate reads a clamped sample, never outside the grid.
    EXPECT_TRUE(std::isfinite(terrain.SampleHeight(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0.0f, 3e38f))));
    terrain.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(terrain.SampleHeight(Vector3f(74.0f, 0.0f, 84.0f)), 0.0f);
}

TEST_F(TerrainInstanceTest, NeighboursForgetATerrainThatGoesAway)
{
    TerrainData* data = NewAsset();
    TerrainInstance& a = NewTerrain(data);
    // Built outside the fixture's list so that the test can destroy it early. Only a's links are
    // set, so b has to be found and cleared in a although b itself names no neighbour.
    auto b = std::make_unique<TerrainInstance>(a.GetGameObject());
    a.SetNeighbors(b.get(), b.get(), b.get(), b.get());
    b.reset();
    EXPECT_EQ(a.GetLeft(), nullptr);
    EXPECT_EQ(a.GetTop(), nullptr);
    EXPECT_EQ(a.GetRight(), nullptr);
    EXPECT_EQ(a.GetBottom(), nullptr);
}
