// LOD groups claim their renderers; the manager selects one level mask per group and camera.

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds LOD groups in a small test scene and checks two results: the level mask the manager
// computes per group for a camera, and the mask and group index written into the scene nodes of
// claimed renderers. MakeGroup fills in the levels before it activates the object, because
// activation is when the group registers and claims its renderers. MaskAt then runs the selection
// for one camera and reads the slot at the group's manager index. Bias and maximum level live in
// the shared manager instance, so SetUp and TearDown both put them back to 1 and 0.
class LODTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        LODGroupManagerInstance().SetLODBias(1.0f);
        LODGroupManagerInstance().SetMaximumLODLevel(0);
    }
    void TearDown() override
    {
        LODGroupManagerInstance().SetLODBias(1.0f);
        LODGroupManagerInstance().SetMaximumLODLevel(0);
    }

    // A group of size size at the origin with the given level heights; renderers[i] lists level i.
    LODGroup& MakeGroup(const char* name, float size, std::vector<float> heights, float transition = 0.0f,
                        std::vector<std::vector<Renderer*>> renderers = {})
    {
        GameObject& gameObject = m_Scene.MakeGameObject(name);
        LODGroup& group = m_Scene.AddComponent<LODGroup>(gameObject);
        group.SetSize(size);
        group.SetScreenRelativeTransitionHeight(transition);
        std::vector<LOD> lods(heights.size());
        for (size_t i = 0; i < heights.size(); ++i)
        {
            lods[i].screenRelativeHeight = heights[i];
            // renderers may be shorter than heights; levels past its end simply stay without
            // renderers.
            if (i < renderers.size())
                for (Renderer* renderer : renderers[i])
                    lods[i].renderers.push_back({PPtr<Renderer>(renderer)});
        }
        group.SetLODs(lods);
        gameObject.Activate();
        return group;
    }

    TestRenderer& MakeRenderer(const char* name)
    {
        TestRenderer& renderer = m_Scene.AddComponent<TestRenderer>(m_Scene.MakeActive(name));
        // Runs the pending renderer updates, so that callers can look up the new renderer's node
        // through its scene handle.
        RendererUpdateList::UpdateAll();
        return renderer;
    }

    // Returns the group's mask, bit i for level i, for a camera on the z axis at the given
    // distance from the origin. With a projection factor of 1, a level of height h in a group of
    // size s ends at distance s / h; for an orthographic camera 2 * size takes the place of the
    // distance.
    static uint8_t MaskAt(const LODGroup& group, float cameraDistance, bool orthographic = false, float size = 5.0f)
    {
        LODParameters parameters;
        // A field of view whose projection factor 2 tan(fov / 2) is 1: distances read as they are.
        parameters.fieldOfView = float(2.0 * std::atan(0.5) * 180.0 / 3.14159265358979);
        parameters.cameraPosition = Vector3f(0.0f, 0.0f, -cameraDistance);
        parameters.isOrthographic = orthographic;
        parameters.orthographicSize = size;
        // The manager fills one byte per entry, slot 0 included, which belongs to no group; a
        // shorter array would be written past its end.
        std::vector<uint8_t> masks(size_t(LODGroupManagerInstance().GetEntryCount()));
        LODGroupManagerInstance().CalculateLODMasks(parameters, masks.data());
        EXPECT_EQ(masks[0], 0);
        return masks[size_t(group.GetManagerIndex())];
    }

    ovrintest::TestScene m_Scene;
};
}

TEST_F(LODTest, TheCrossFadeBandDrawsTwoLevels)
{
    // W = 3, h0 = 0.6, T = 0.1: distance 5 and band width 3 / 0.5 - 3 / 0.6 = 1.
    LODGroup& group = MakeGroup("G", 3.0f, {0.6f, 0.3f}, 0.1f);
    EXPECT_NEAR(LODGroupManagerInstance().GetEntry(group.GetManagerIndex()).crossFadeWidth, 1.0f, 1e-5f);
    // The band lies before the switch distance, from 4 to 5, so 4.5 draws both levels and 3.9
    // level 0 alone. Level 1 ends at 3 / 0.3 = 10: 7 draws it alone and 11 draws nothing.
    EXPECT_EQ(MaskAt(group, 4.5f), 0b11);
    EXPECT_EQ(MaskAt(group, 3.9f), 0b01);
    EXPECT_EQ(MaskAt(group, 7.0f), 0b10);
    EXPECT_EQ(MaskAt(group, 11.0f), 0);
    // Orthographic: by the size alone (factor 2 * size), wherever the camera is.
    EXPECT_EQ(MaskAt(group, 100.0f, true, 2.25f), 0b11);
    EXPECT_EQ(MaskAt(group, 1.0f, true, 1.95f), 0b01);
}

TEST_F(LODTest, BiasAndMaximumLevelMoveTheSelection)
{
    LODGroup& group = MakeGroup("G", 3.0f, {0.6f, 0.3f});
    // The switches lie at 3 / 0.6 = 5 and 3 / 0.3 = 10, so 7 falls in level 1. Bias 2 moves them
    // to 10 and 20, bias 0.5 to 2.5 and 5.
    EXPECT_EQ(MaskAt(group, 7.0f), 0b10);
    LODGroupManagerInstance().SetLODBias(2.0f); // every switch distance doubled
    EXPECT_EQ(MaskAt(group, 7.0f), 0b01);
    LODGroupManagerInstance().SetLODBias(0.5f);
    EXPECT_EQ(MaskAt(group, 4.0f), 0b10);
    LODGroupManagerInstance().SetLODBias(1.0f);
    LODGroupManagerInstance().SetMaximumLODLevel(1);
    // Distance 0 would pick level 0, but the maximum level bars it and level 1 takes over. A
    // maximum of 2 lies past this group's last level, so nothing is left to draw.
    EXPECT_EQ(MaskAt(group, 0.0f), 0b10);
    LODGroupManagerInstance().SetMaximumLODLevel(2);
    EXPECT_EQ(MaskAt(group, 0.0f), 0);
}

TEST_F(LODTest, ClaimsWriteTheLevelMaskIntoTheSceneNodes)
{
    TestRenderer& early = MakeRenderer("early");
    LODGroup& group = MakeGroup("G", 1.0f, {0.6f, 0.3f, 0.1f}, 0.0f, {{&early}, {}, {&early}});
    const SceneNode& node = GetRendererScene().GetNode(early.GetSceneHandle());
    EXPECT_EQ(node.lodMask, 0b101u);
    EXPECT_EQ(node.lodGroupIndex, group.GetManagerIndex());

    // Joining the scene after the group registered computes the same.
    GameObject& lateObject = m_Scene.MakeGameObject("late");
    TestRenderer& late = m_Scene.AddComponent<TestRenderer>(lateObject);
    LODGroup& second = MakeGroup("H", 1.0f, {0.5f, 0.2f}, 0.0f, {{}, {&late}});
    // The group has registered by now while this object was still inactive, so the new node must
    // take its mask from the claim already made.
    lateObject.Activate();
    RendererUpdateList::UpdateAll();
    EXPECT_EQ(GetRendererScene().GetNode(late.GetSceneHandle()).lodMask, 0b10u);
    EXPECT_EQ(GetRendererScene().GetNode(late.GetSceneHandle()).lodGroupIndex, second.GetManagerIndex());

    // Deactivating the group releases its renderers.
    group.GetGameObject().SetActive(false);
    // No UpdateAll runs in between, so the release itself must reach the node. A released renderer
    // reads mask 0, whereas one that was never claimed reads mask 1; both have group index 0.
    EXPECT_EQ(GetRendererScene().GetNode(early.GetSceneHandle()).lodMask, 0u);
    EXPECT_EQ(GetRendererScene().GetNode(early.GetSceneHandle()).lodGroupIndex, 0);
    EXPECT_EQ(early.GetLODGroup(), nullptr);
}

TEST_F(LODTest, ADisabledGroupKeepsIndexZero)
{
    TestRenderer& renderer = MakeRenderer("r");
    GameObject& gameObject = m_Scene.MakeGameObject("G");
    LODGroup& group = m_Scene.AddComponent<LODGroup>(gameObject);
    group.SetEnabled(false);
    std::vector<LOD> lods(1);
    lods[0].screenRelativeHeight = 0.5f;
    lods[0].renderers.push_back({PPtr<Renderer>(&renderer)});
    group.SetLODs(lods);
    gameObject.Activate();
    EXPECT_EQ(group.GetManagerIndex(), 0);
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).lodGroupIndex, 0);
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).lodMask, 1u);
}

TEST_F(LODTest, ARendererClaimedByAnotherGroupIsWarnedAboutAndStays)
{
    TestRenderer& renderer = MakeRenderer("shared");
    LODGroup& first = MakeGroup("First", 1.0f, {0.5f}, 0.0f, {{&renderer}});
    ovrintest::LogCapture log;
    // The renderer sits in level 1 here: had this group taken it over, its mask would turn from 1
    // into 0b10.
    LODGroup& second = MakeGroup("Second", 1.0f, {0.5f, 0.2f}, 0.0f, {{}, {&renderer}});
    EXPECT_EQ(log.CountMessagesContaining("Renderer 'shared' is registered with more than one LODGroup ('Second' and 'First')."), 1u);
    EXPECT_EQ(renderer.GetLODGroup(), &first);
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).lodMask, 1u);
    EXPECT_TRUE(second.GetClaimedRenderers().empty());
    second.AfterLoad(0); // registers again: warned again
    EXPECT_EQ(log.CountMessagesContaining("more than one LODGroup"), 2u);
}

TEST_F(LODTest, RemovingAGroupMovesTheLastEntryAndItsRenderersFollow)
{
    TestRenderer& renderer = MakeRenderer("r");
    LODGroup& a = MakeGroup("A", 1.0f, {0.5f});
    LODGroup& b = MakeGroup("B", 1.0f, {0.5f});
    LODGroup& c = MakeGroup("C", 1.0f, {0.5f}, 0.0f, {{&renderer}});
    // The groups register in the order a, b, c, so c holds the last slot. Removing b moves c's
    // entry into the freed slot; c's own index and its renderer's node must follow, or they would
    // name a slot past the end.
    const int freed = b.GetManagerIndex();
    const int count = LODGroupManagerInstance().GetEntryCount();
    b.GetGameObject().SetActive(false);
    EXPECT_EQ(b.GetManagerIndex(), LODGroup::kNotRegistered);
    EXPECT_EQ(c.GetManagerIndex(), freed);
    EXPECT_EQ(LODGroupManagerInstance().GetEntryCount(), count - 1);
    EXPECT_EQ(LODGroupManagerInstance().GetEntry(freed).group, &c);
    EXPECT_EQ(GetRendererScene().GetNode(renderer.GetSceneHandle()).lodGroupIndex, freed);
    EXPECT_GE(a.GetManagerIndex(), 1);
}

TEST_F(LODTest, ScalingRecomputesDistancesAndMovingOnlyTheReferencePoint)
{
    LODGroup& group = MakeGroup("G", 2.0f, {0.5f});
    const int index = group.GetManagerIndex();
    EXPECT_FLOAT_EQ(LODGroupManagerInstance().GetEntry(index).distances[0], 4.0f);
    Transform* transform = group.GetGameObject().FindTransform();
    transform->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(LODGroupManagerInstance().GetEntry(index).worldReferencePoint, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(LODGroupManagerInstance().GetEntry(index).distances[0], 4.0f);
    transform->SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
    // The size is scaled by the largest absolute component: 2 * 3 / 0.5 = 12. Comparing signed
    // values would pick 2 and give 8.
    EXPECT_FLOAT_EQ(LODGroupManagerInstance().GetEntry(index).distances[0], 12.0f);
}

TEST_F(LODTest, DefaultsConsistencyAndSaving)
{
    LODGroup& group = m_Scene.MakeDetached<LODGroup>();
    group.Reset();
    group.SetDefaultLODs();
    ASSERT_EQ(group.GetLODs().size(), 3u);
    EXPECT_FLOAT_EQ(group.GetLODs()[1].screenRelativeHeight, 0.3f);
    std::vector<LOD> many(10);
    // The pointer is made from a bare instance ID, which is enough here because it is just written
    // out and read back.
    many[0].renderers.push_back({PPtr<Renderer>(77)});
    group.SetLODs(many);
    group.CheckConsistency();
    // A mask has eight bits, one per level, so CheckConsistency cuts the ten levels to eight.
    EXPECT_EQ(group.GetLODs().size(), 8u);
    group.SetLocalReferencePoint(Vector3f(1.0f, 2.0f, 3.0f));
    group.SetScreenRelativeTransitionHeight(0.25f);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(group);
    LODGroup& loaded = m_Scene.MakeDetached<LODGroup>();
    ovrintest::ReadObject(loaded, bytes);
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    // Equal bytes would not reveal a field missing from both writes, so the ID is also checked on
    // the loaded object.
    EXPECT_EQ(loaded.GetLODs()[0].renderers[0].renderer.GetInstanceID(), 77);
}
