// Camera culling against a plain loop of GLM box-frustum tests on random scenes; the culling
// cases (re-entry, layers, distances, LOD); occlusion data, portals and the scene settings.

#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/Occlusion/OcclusionKit.h"
#include "Runtime/Rendering/OcclusionArea.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/Pipeline.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/SceneSettings.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{
// Runs camera culling against small scenes built in code and checks the visible lists, the visible
// nodes and the log. A test makes a camera and renderers through the helpers, calls CameraCull
// with a results object, and compares what was kept by instance ID. The renderer scene, the render
// manager, the settings slot and the message hook are shared by the whole process, so SetUp and
// TearDown put them in a known state around each test. Renderers reach the renderer scene through
// RendererUpdateList::UpdateAll, which must run before their scene handles are used.
class CullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        renderingtest::MessageLog().clear();
        // The 4:3 window gives the cameras their aspect ratio. The random-scene test computes its
        // own projection with 640/480, so the two have to change together.
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    }
    // Order matters. The hook goes first, because test lambdas capture locals of a test body that
    // has already returned, and destroying the scene could still send messages. The settings slot
    // is then emptied, and the shared renderer scene is told so and run through an empty camera
    // render, so that covered renderers and gates from this test do not carry into the next.
    void TearDown() override
    {
        renderingtest::OnMessage() = nullptr;
        m_Scene.reset();
        SetGameManagerSlot(kSceneSettingsSlot, nullptr);
        GetRendererScene().MarkOcclusionDataChanged();
        GetRendererScene().BeginCameraRender();
        GetRendererScene().EndCameraRender();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    }

    // The message probe sits on the camera's own game object, so messages sent to the camera also
    // reach the OnMessage hook. A test's hook therefore has to filter by message name.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& gameObject = m_Scene->MakeActive("camera");
        gameObject.FindTransform()->SetPosition(position);
        gameObject.FindTransform()->SetRotation(rotation);
        m_Scene->AddComponent<RenderingMessageProbe>(gameObject);
        return m_Scene->AddComponent<Camera>(gameObject);
    }

    // Extents are half sizes around the object's position: a box at z = 45 with a z extent of 8
    // runs from 37 to 53. A probe is added on request, for tests that need the renderer to hear
    // its callbacks.
    TestRenderer& MakeRenderer(const char* name, const Vector3f& position, const Vector3f& extents,
                               int layer = 0, bool withProbe = false)
    {
        GameObject& gameObject = m_Scene->MakeActive(name);
        gameObject.SetLayer(uint32_t(layer));
        gameObject.FindTransform()->SetPosition(position);
        if (withProbe)
            m_Scene->AddComponent<RenderingMessageProbe>(gameObject);
        TestRenderer& renderer = m_Scene->AddComponent<TestRenderer>(gameObject);
        renderer.SetLocalBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), extents));
        // Puts the new renderer into the renderer scene at once. Callers use GetSceneHandle
        // straight after this returns, to edit the node or check its order.
        RendererUpdateList::UpdateAll();
        return renderer;
    }

    // The instance IDs of the renderers culling kept.
    static std::set<int32_t> VisibleIDs(const CameraCullResults& results)
    {
        // A set makes comparisons independent of the order of the nodes, which changes when
        // renderers become covered. Nodes whose pointer is not a Renderer are skipped.
        std::set<int32_t> ids;
        for (const VisibleNode& node : results.nodes)
            if (auto* renderer = dynamic_cast<Renderer*>(node.renderer))
                ids.insert(renderer->GetInstanceID());
        return ids;
    }

    std::unique_ptr<ovrintest::TestScene> m_Scene = std::make_unique<ovrintest::TestScene>();
};

// Components are in x, y, z, w order, whereas GLM's quaternion constructor takes w first. With
// this rotation the camera looks along +z.
const Quaternionf kIdentityRotation(0.0f, 0.0f, 0.0f, 1.0f);
}

TEST_F(CullingTest, RandomScenesMatchAPlainLoopOfGLMBoxFrustumTests)
{
    // A fixed seed, so a failing scene number can be reproduced by running the same build again.
    std::mt19937 random(58);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int compared = 0;
    for (int sceneIndex = 0; sceneIndex < 200; ++sceneIndex)
    {
        // Replacing the scene destroys the previous iteration's objects, so the boxes of one scene
        // are not candidates in the next.
        m_Scene = std::make_unique<ovrintest::TestScene>();
        const glm::dvec3 cameraPosition(unit(random) * 20, unit(random) * 20, unit(random) * 20);
        const glm::dquat rotation =
            glm::normalize(glm::dquat(unit(random), unit(random), unit(random), unit(random)));
        Camera& camera = MakeCamera(
            Vector3f(float(cameraPosition.x), float(cameraPosition.y), float(cameraPosition.z)),
            Quaternionf(float(rotation.x), float(rotation.y), float(rotation.z), float(rotation.w)));
        // Every fifth scene is orthographic. Spherical distances below go by odd and even scenes,
        // so both modes are tried with both projections: scene 4 is orthographic and planar, scene
        // 9 orthographic and spherical.
        const bool orthographic = sceneIndex % 5 == 4;
        camera.SetOrthographic(orthographic);
        // The draws are in -1 to 1, which gives fields of view of 40 to 100 degrees. Likewise the
        // orthographic size is 4 to 12, the near plane 0.1 to 0.9 and the far plane 40 to 80.
        camera.SetFieldOfView(float(40.0 + 30.0 * (unit(random) + 1.0)));
        camera.SetOrthographicSize(float(8.0 + 4.0 * unit(random)));
        camera.SetNear(float(0.5 + 0.4 * unit(random)));
        camera.SetFar(float(60.0 + 20.0 * unit(random)));
        // Hides one of layers 0 to 7 in turn. Boxes use the same eight layers, so each scene has a
        // masked layer that its boxes can fall on.
        camera.SetCullingMask(0xFFFFFFFFu & ~(1u << (sceneIndex % 8)));
        // Zero means the layer has no distance of its own. Only layers 3 (15 to 35) and 5 (10 to
        // 20) get one here, both shorter than the nearest far plane of 40, so they cut before it
        // does.
        float distances[32] = {};
        distances[3] = float(25.0 + 10.0 * unit(random));
        distances[5] = float(15.0 + 5.0 * unit(random));
        camera.SetLayerCullDistances(distances);
        const bool spherical = sceneIndex % 2 == 1;
        camera.SetLayerCullSpherical(spherical);

        // One LOD group with two levels in front of the camera.
        const glm::dvec3 forward = glm::mat3_cast(rotation) * glm::dvec3(0, 0, 1);
        // Between 10 and 70 units ahead, a range wide enough to give the first level, the second
        // level, or neither.
        const glm::dvec3 groupPoint = cameraPosition + forward * (10.0 + 30.0 * (unit(random) + 1.0));
        struct Box
        {
            glm::dvec3 centre, extents;
            int layer;
            int level; // -1: not in the group
            int32_t id;
        };
        std::vector<Box> boxes;
        std::vector<TestRenderer*> levelRenderers[2];
        for (int i = 0; i < 40; ++i)
        {
            Box box;
            box.centre = cameraPosition + glm::dvec3(unit(random), unit(random), unit(random)) * 60.0;
            box.extents = glm::dvec3(unit(random) + 1.5, unit(random) + 1.5, unit(random) + 1.5);
            // Maps -1 to 1 onto 0 to 8 and truncates, so the layer is 0 to 7 and indexes the
            // distances and the mask bits without going out of range.
            box.layer = int(unit(random) * 4 + 4);
            // The first six boxes alternate between the two levels, three in each. They are then
            // moved to within 3 units of the group's point on each axis, while the rest stay
            // scattered up to 60 units from the camera.
            box.level = i < 6 ? i % 2 : -1;
            if (box.level >= 0)
                box.centre = groupPoint + glm::dvec3(unit(random), unit(random), unit(random)) * 3.0;
            TestRenderer& renderer = MakeRenderer(
                "box", Vector3f(float(box.centre.x), float(box.centre.y), float(box.centre.z)),
                Vector3f(float(box.extents.x), float(box.extents.y), float(box.extents.z)), box.layer);
            box.id = renderer.GetInstanceID();
            if (box.level >= 0)
                levelRenderers[box.level].push_back(&renderer);
            boxes.push_back(box);
        }
        GameObject& groupObject = m_Scene->MakeGameObject("group");
        groupObject.FindTransform()->SetPosition(
            Vector3f(float(groupPoint.x), float(groupPoint.y), float(groupPoint.z)));
        LODGroup& group = m_Scene->AddComponent<LODGroup>(groupObject);
        const double groupSize = 4.0;
        const double heights[2] = {0.3, 0.1};
        group.SetSize(float(groupSize));
        std::vector<LOD> lods(2);
        for (int level = 0; level < 2; ++level)
        {
            lods[size_t(level)].screenRelativeHeight = float(heights[level]);
            for (TestRenderer* renderer : levelRenderers[level])
                lods[size_t(level)].renderers.push_back({PPtr<Renderer>(renderer)});
        }
        group.SetLODs(lods);
        // Activated last, so the group comes alive with its position, size and levels already in
        // place.
        groupObject.Activate();

        CameraCullResults results;
        CameraCull(camera, CullFlagsForCamera(camera), results);
        ASSERT_TRUE(results.culled);
        const std::set<int32_t> visible = VisibleIDs(results);

        // The plain loop: GLM's matrices, the box against each plane, then layer, distance and LOD.
        const double aspect = 640.0 / 480.0;
        const glm::dmat4 projection =
            orthographic
                ? glm::ortho(-camera.GetOrthographicSize() * aspect, camera.GetOrthographicSize() * aspect,
                             -double(camera.GetOrthographicSize()), double(camera.GetOrthographicSize()),
                             double(camera.GetNear()), double(camera.GetFar()))
                : glm::perspective(glm::radians(double(camera.GetFieldOfView())), aspect,
                                   double(camera.GetNear()), double(camera.GetFar()));
        // The camera's placement in the world, translation after rotation; its inverse is the view
        // matrix.
        const glm::dmat4 model = glm::translate(glm::dmat4(1.0), cameraPosition) * glm::mat4_cast(rotation);
        // GLM's projections look down -z while this camera looks down +z, so z is negated between
        // the view and the projection. Without the flip the planes would describe the space behind
        // the camera.
        const glm::dmat4 clip =
            projection * glm::scale(glm::dmat4(1.0), glm::dvec3(1, 1, -1)) * glm::inverse(model);
        glm::dvec4 planes[6];
        // A point is inside when -w <= x, y, z <= w in clip space. Each half of that is a plane,
        // row 3 plus or minus row i, whose positive side is inside. GLM indexes the column first,
        // so a row has to be gathered across the four columns.
        for (int i = 0; i < 3; ++i)
        {
            const glm::dvec4 row3(clip[0][3], clip[1][3], clip[2][3], clip[3][3]);
            const glm::dvec4 row(clip[0][i], clip[1][i], clip[2][i], clip[3][i]);
            planes[2 * i] = row3 + row;
            planes[2 * i + 1] = row3 - row;
        }
        // Twice the tangent of half the field of view, which turns a distance into the height of
        // the view there. At 60 degrees it is about 1.155, so a group 30 units away is compared as
        // 34.6.
        const double projectionFactor =
            orthographic ? 2.0 * camera.GetOrthographicSize()
                         : 2.0 * std::tan(glm::radians(double(camera.GetFieldOfView())) / 2.0);
        // Orthographic cameras select by their size alone.
        const double groupDistance =
            orthographic ? projectionFactor : glm::length(groupPoint - cameraPosition) * projectionFactor;
        // Works out the expected answer in double precision from the same inputs. A box close to
        // any limit is marked borderline, because the culler's float rounding could fairly put it
        // on the other side.
        for (const Box& box : boxes)
        {
            bool inside = true;
            bool borderline = false;
            // The plane is taken by value because it is normalised in place. With a unit normal,
            // reach is a distance in world units, which is what the borderline tolerance is
            // measured in.
            for (glm::dvec4 plane : planes)
            {
                plane /= glm::length(glm::dvec3(plane));
                // The farthest corner along the normal decides.
                const double reach = glm::dot(glm::dvec3(plane), box.centre) + plane.w +
                                     glm::dot(glm::abs(glm::dvec3(plane)), box.extents);
                borderline = borderline || std::fabs(reach) < 1e-4 * std::max(1.0, glm::length(box.centre));
                // A box is rejected only when it lies wholly behind one plane. One that is outside
                // near a frustum corner, yet behind no single plane, counts as kept; this is the
                // answer expected of the culler too.
                inside = inside && reach >= 0.0;
            }
            if ((camera.GetCullingMask() & (1u << box.layer)) == 0)
                inside = false;
            const double layerDistance = distances[box.layer];
            // Spherical mode measures to the box's centre and ignores its extents. A zero distance
            // adds no limit here, and the far plane has already been tested above.
            if (spherical && layerDistance != 0.0)
            {
                const double d = glm::length(box.centre - cameraPosition);
                borderline = borderline || std::fabs(d - layerDistance) < 1e-4 * layerDistance;
                inside = inside && d <= layerDistance;
            }
            if (!spherical)
            {
                // Planar mode measures along the view direction to the nearest point of the box,
                // and a layer without its own distance falls back to the far plane. With a limit
                // of 20, a box centred 21 ahead and reaching 1.5 towards the camera starts at 19.5
                // and is kept, though spherical mode would drop it.
                const double limit = layerDistance != 0.0 ? layerDistance : double(camera.GetFar());
                const double nearest =
                    glm::dot(forward, box.centre - cameraPosition) - glm::dot(glm::abs(forward), box.extents);
                borderline = borderline || std::fabs(nearest - limit) < 1e-4 * limit;
                inside = inside && nearest <= limit;
            }
            if (box.level >= 0)
            {
                // Stays -1 when the group is beyond both switch distances, and then neither
                // level's boxes are expected.
                int chosen = -1;
                for (int level = 0; level < 2 && chosen < 0; ++level)
                {
                    // The switch distances are 4 / 0.3 = 13.33 and 4 / 0.1 = 40, and the first one
                    // above the group's distance wins. So 11.5 picks level 0, 34.6 picks level 1
                    // and 80 picks nothing. An orthographic size of 6 counts as 12 and picks level
                    // 0, wherever the group stands.
                    const double switchDistance = groupSize / heights[level];
                    borderline =
                        borderline || std::fabs(groupDistance - switchDistance) < 1e-4 * switchDistance;
                    if (groupDistance < switchDistance)
                        chosen = level;
                }
                inside = inside && chosen == box.level;
            }
            if (borderline)
                continue;
            ++compared;
            EXPECT_EQ(visible.count(box.id) == 1, inside)
                << "scene " << sceneIndex << " layer " << box.layer << " level " << box.level;
        }
    }
    // There are 200 scenes of 40 boxes, 8000 in all. The floor makes sure that skipping borderline
    // boxes has not quietly emptied the comparison.
    EXPECT_GT(compared, 7000);
}

// "OnPreCull" runs before the guard is set, so the guard catches a cull of the same camera from
// the callbacks that run inside culling.
TEST_F(CullingTest, ReentryDuringCullingIsRefused)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), kIdentityRotation);
    TestRenderer& renderer = MakeRenderer("ahead", Vector3f(0, 0, 10), Vector3f(1, 1, 1), 0, true);
    // The flag on the node asks culling to send OnWillRenderObject for this renderer. Its probe
    // then passes the message to the hook, which starts the inner cull while the outer one is
    // still running.
    GetRendererScene().EditNode(renderer.GetSceneHandle()).needsWillRenderCallback = true;
    CameraCullResults innerResults;
    renderingtest::OnMessage() = [&](Component&, const std::string& message)
    {
        if (message == "OnWillRenderObject")
            CameraCull(camera, CullFlagsForCamera(camera), innerResults);
    };
    ovrintest::LogCapture log;
    CameraCullResults results;
    CameraCull(camera, CullFlagsForCamera(camera), results);
    EXPECT_EQ(log.CountMessagesContaining("Recursive culling with the same camera is not possible."), 1u);
    // The refused call leaves its own results marked as not culled, and the outer cull still
    // finishes with its one renderer.
    EXPECT_FALSE(innerResults.culled);
    EXPECT_TRUE(results.culled);
    EXPECT_EQ(results.nodes.size(), 1u);
}

TEST_F(CullingTest, LayersDistancesAndDisabledCameras)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), kIdentityRotation);
    // Layer 8 has no distance set, so the mask alone decides whether this one is kept.
    TestRenderer& onEight = MakeRenderer("eight", Vector3f(0, 0, 10), Vector3f(1, 1, 1), 8);
    // Layer 9 at 50: its box starts 60 in front (planar drops it); its centre is at 61.
    float distances[32] = {};
    distances[9] = 50.0f;
    camera.SetLayerCullDistances(distances);
    TestRenderer& far = MakeRenderer("far", Vector3f(0, 0, 61), Vector3f(1, 1, 1), 9);
    // Its box starts at 45 - 8 = 37, well within the limit of 50, though its back reaches 53.
    TestRenderer& near = MakeRenderer("near", Vector3f(0, 0, 45), Vector3f(1, 1, 8), 9);
    camera.SetCullingMask(~(1u << 8));
    CameraCullResults planar;
    CameraCull(camera, CullFlagsForCamera(camera), planar);
    EXPECT_EQ(VisibleIDs(planar), (std::set<int32_t>{near.GetInstanceID()}));

    // Spherical: by the distance to the centre (45 passes, 61 does not), whatever the extents.
    camera.SetLayerCullSpherical(true);
    // Lets layer 8 back in, so the spherical result gains that renderer while the far one on layer
    // 9 stays out.
    camera.SetCullingMask(~0u);
    CameraCullResults sphere;
    CameraCull(camera, CullFlagsForCamera(camera), sphere);
    EXPECT_EQ(VisibleIDs(sphere), (std::set<int32_t>{onEight.GetInstanceID(), near.GetInstanceID()}));
    (void)far;

    // A disabled camera culls only when asked to.
    camera.SetEnabled(false);
    CameraCullResults skipped;
    CameraCull(camera, CullFlagsForCamera(camera), skipped);
    EXPECT_FALSE(skipped.culled);
    CameraCullResults forced;
    // The cast is needed because combining the flags with | promotes them to int.
    CameraCull(camera, uint8_t(CullFlagsForCamera(camera) | kCullEvenWhenDisabled), forced);
    EXPECT_TRUE(forced.culled);
}

TEST_F(CullingTest, RenderersAddedDuringWillRenderWaitAndRemovedOnesGoAfterTheCamera)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), kIdentityRotation);
    TestRenderer& watcher = MakeRenderer("watcher", Vector3f(0, 0, 10), Vector3f(1, 1, 1), 0, true);
    TestRenderer& victim = MakeRenderer("victim", Vector3f(1, 0, 10), Vector3f(1, 1, 1));
    GetRendererScene().EditNode(watcher.GetSceneHandle()).needsWillRenderCallback = true;
    // Made active before the cull, so that the component added inside the callback belongs to a
    // live object straight away.
    GameObject& lateObject = m_Scene->MakeActive("late");
    TestRenderer* late = nullptr;
    renderingtest::OnMessage() = [&](Component&, const std::string& message)
    {
        if (message != "OnWillRenderObject")
            return;
        // The victim stands in the frustum and was a candidate for this cull. Deactivating it from
        // another renderer's callback must take it out of the results without freeing its node
        // while culling still walks the nodes.
        victim.GetGameObject().SetActive(false);
        late = &m_Scene->AddComponent<TestRenderer>(lateObject);
        // Even an explicit update during the cull must not insert the new renderer, since that
        // would change the node list under the running cull.
        RendererUpdateList::UpdateAll();
    };
    const int before = GetRendererScene().GetNodeCount();
    CameraCullResults results;
    CameraCull(camera, CullFlagsForCamera(camera), results);
    renderingtest::OnMessage() = nullptr;
    EXPECT_EQ(VisibleIDs(results), (std::set<int32_t>{watcher.GetInstanceID()}));
    // Neither the removal nor the addition has touched the list yet. One of each would also leave
    // the count equal, so the late renderer is checked separately below.
    EXPECT_EQ(GetRendererScene().GetNodeCount(), before);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->IsInScene());
    // Ending the camera's render carries out the held-back removal, so the count falls by one. The
    // late renderer enters with the update after that.
    GetRendererScene().EndCameraRender();
    EXPECT_EQ(GetRendererScene().GetNodeCount(), before - 1);
    RendererUpdateList::UpdateAll();
    EXPECT_TRUE(late->IsInScene());
}

TEST_F(CullingTest, CoveredRenderersComeFirstAndAnUnusableQueryGivesTheFrustumLists)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), kIdentityRotation);
    TestRenderer& a = MakeRenderer("a", Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    TestRenderer& b = MakeRenderer("b", Vector3f(0, 0, -10), Vector3f(1, 1, 1)); // behind
    TestRenderer& c = MakeRenderer("c", Vector3f(2, 0, 12), Vector3f(1, 1, 1));
    CameraCullResults frustum;
    // These flags leave occlusion out. The result is taken before any renderer is covered, when
    // handles are still different, so it is later compared by instance ID rather than by index.
    CameraCull(camera, kCullLightsAndShadows, frustum);

    // Covering c and b moves them to handles 0 and 1. Our kit sees every covered object.
    renderingtest::InstallSceneSettings(*m_Scene, {&c, &b}, {}, 1);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(b.GetSceneHandle(), 1);
    EXPECT_EQ(a.GetSceneHandle(), 2);
    EXPECT_EQ(GetRendererScene().GetCoveredCount(), 2);
    CameraCullResults occluded;
    CameraCull(camera, CullFlagsForCamera(camera), occluded);
    ASSERT_NE(occluded.occlusion, nullptr);
    // List 0 holds the covered renderers and list 1 the others, counted from the end of the
    // covered range: a has handle 2, less 2 covered, which gives index 0. Renderer b is listed
    // although it is behind the camera, because the occlusion query's answer stands for covered
    // objects.
    EXPECT_EQ(occluded.visibleIndices[0], (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(occluded.visibleIndices[1], (std::vector<int32_t>{0}));

    // A tome without clusters cannot answer: code 5, and the frustum pass's lists.
    renderingtest::InstallSceneSettings(*m_Scene, {&c, &b}, {}, 0);
    CameraCullResults fallback;
    CameraCull(camera, CullFlagsForCamera(camera), fallback);
    EXPECT_FALSE(fallback.parameters.occlusionDataPresent);
    // With the frustum deciding again, b at index 1 drops out and only c is left in the covered
    // list.
    EXPECT_EQ(fallback.visibleIndices[0], (std::vector<int32_t>{0}));
    EXPECT_EQ(fallback.visibleIndices[1], (std::vector<int32_t>{0}));
    EXPECT_EQ(VisibleIDs(fallback), VisibleIDs(frustum));
    CameraCullResults withoutOcclusion;
    CameraCull(camera, kCullLightsAndShadows, withoutOcclusion);
    // Compares every list, so the fallback has to match a cull that never asked for occlusion, not
    // just show the same renderers.
    for (int list = 0; list < kCullListCount; ++list)
        EXPECT_EQ(fallback.visibleIndices[list], withoutOcclusion.visibleIndices[list]) << list;

    // A covered renderer that leaves keeps an empty slot.
    b.SetEnabled(false);
    // Closing the gap would shift the handles after it, and covered handles have to keep the order
    // given in the settings. The slot is therefore emptied and a stays at handle 2.
    EXPECT_EQ(GetRendererScene().GetNode(1).renderer, nullptr);
    EXPECT_EQ(a.GetSceneHandle(), 2);
}

TEST_F(CullingTest, PortalsSetTheirGatesAndAnUnknownGateIsAnError)
{
    GameObject& openObject = m_Scene->MakeActive("open");
    OcclusionPortal& open = m_Scene->AddComponent<OcclusionPortal>(openObject);
    GameObject& closedObject = m_Scene->MakeActive("closed");
    OcclusionPortal& closed = m_Scene->AddComponent<OcclusionPortal>(closedObject);
    closed.SetOpen(false);
    TestRenderer& r = MakeRenderer("r", Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    // Gate 2 names no portal: it stays closed.
    renderingtest::InstallSceneSettings(*m_Scene, {&r}, {&open, &closed}, 1, {1, 2, 99});
    RendererScene& scene = GetRendererScene();
    EXPECT_EQ(open.GetPortalIndex(), 0);
    EXPECT_EQ(closed.GetPortalIndex(), 1);
    // Reads the state bytes afresh on each call, so a check sees the changes made since the
    // previous one.
    auto gate = [&scene](int index)
    { return OcclusionGateStates::IsOpen(scene.GetPortalStates(), scene.GetPortalStateBytes(), index); };
    EXPECT_TRUE(gate(0));
    EXPECT_FALSE(gate(1));
    EXPECT_FALSE(gate(2));
    // A closed portal on an inactive game object lets sight through; deactivating opens its gate.
    closedObject.SetActive(false);
    EXPECT_TRUE(closed.IsOpen());
    EXPECT_TRUE(gate(1));
    closedObject.SetActive(true);
    // On an active portal, SetOpen writes through to its gate.
    closed.SetOpen(false);
    EXPECT_FALSE(gate(1));
    ovrintest::LogCapture log;
    // Three gates have indices 0 to 2, so 3 is the first one out of range. The call logs an error
    // and returns 0.
    EXPECT_EQ(scene.SetPortalState(3, true), 0);
    EXPECT_EQ(log.CountMessagesContaining("Invalid portal index"), 1u);
}

TEST_F(CullingTest, ABadTomeIsRefusedAndWritesNothingBack)
{
    // Three objects with IDs 0 to 2, one gate with ID 3 and two clusters. The damaged versions
    // below start from these bytes, so each fails for its own damage, and the intact bytes are
    // loaded at the end as a control.
    const std::vector<uint8_t> good = OcclusionTome::Write({0, 1, 2}, {3}, 2);
    std::vector<std::vector<uint8_t>> bad = {
        std::vector<uint8_t>(good.begin(), good.begin() + 10),                // shorter than the header
        std::vector<uint8_t>(good.begin(), good.end() - 1),                   // counts beyond the bytes
        {'X', 'V', 'O', 'T', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // not our format
    };
    std::vector<uint8_t> huge = good;
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF; // an object count that would wrap a 32-bit size
    bad.push_back(huge);
    // Clusters hold no bytes, so a count past the limit is refused (0xFFFFFFFF read as an int is -1).
    std::vector<uint8_t> clusters = good;
    clusters[16] = clusters[17] = clusters[18] = clusters[19] = 0xFF;
    bad.push_back(clusters);
    for (const std::vector<uint8_t>& bytes : bad)
    {
        // Load hands back an object even for bytes it refuses, with a nonzero status and a size of
        // zero. The caller still has to free it.
        OcclusionTome* tome = OcclusionTome::Load(bytes.data(), bytes.size());
        EXPECT_NE(tome->GetStatus(), 0);
        EXPECT_EQ(tome->GetSize(), 0u);
        OcclusionTome::Free(tome);

        SceneSettings& settings = m_Scene->MakeDetached<SceneSettings>();
        ovrintest::LogCapture log;
        settings.SetOcclusionData(bytes.data(), bytes.size());
        EXPECT_EQ(log.CountMessagesContaining("Loading deprecated Occlusion Culling is not supported."), 1u);
        // The settings do not hold on to a refused tome, so bad bytes cannot be written back into
        // a saved scene.
        EXPECT_EQ(settings.GetOcclusionTome(), nullptr);
        // Saved, it writes a zero-length "m_PVSData" and the two arrays.
        EXPECT_EQ(ovrintest::WriteObject(settings), std::vector<uint8_t>(12, 0));
    }
    OcclusionTome* tome = OcclusionTome::Load(good.data(), good.size());
    EXPECT_EQ(tome->GetStatus(), 0);
    EXPECT_EQ(tome->GetObjectCount(), 3);
    EXPECT_EQ(tome->GetObjectUserID(2), 2);
    // IDs are looked up by index, and an index past the last object gives -1 rather than reading
    // on.
    EXPECT_EQ(tome->GetObjectUserID(3), -1);
    EXPECT_EQ(tome->GetGateUserID(0), 3);
    EXPECT_EQ(tome->GetGateStateBytes(), 4);
    OcclusionTome::Free(tome);
}

TEST_F(CullingTest, OcclusionAndSettingsClassesSaveAndLoadBackEqual)
{
    SceneSettings& settings = m_Scene->MakeDetached<SceneSettings>();
    const std::vector<uint8_t> tome = OcclusionTome::Write({0, 1}, {2}, 3);
    settings.SetOcclusionData(tome.data(), tome.size());
    // The IDs name no existing objects. The references are only written and read back as numbers
    // here, so they need not resolve.
    settings.SetPVSObjects({PPtr<Renderer>(11), PPtr<Renderer>(12)});
    settings.SetPVSPortals({PPtr<OcclusionPortal>(13)});
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(settings);
    // A 4-byte length and the tome, then a 4-byte count with two 8-byte references, then a 4-byte
    // count with one.
    EXPECT_EQ(bytes.size(), 4 + tome.size() + 4 + 2 * 8 + 4 + 8);
    SceneSettings& loaded = m_Scene->MakeDetached<SceneSettings>();
    ovrintest::ReadObject(loaded, bytes);
    ASSERT_NE(loaded.GetOcclusionTome(), nullptr);
    // Comparing the saved bytes covers the tome and both reference arrays at once.
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    // Reading over a tome replaces it.
    ovrintest::ReadObject(loaded, bytes);
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);

    OcclusionArea& area = m_Scene->MakeDetached<OcclusionArea>();
    // Three different values, so that swapped or dropped axes would show up in the copy.
    area.m_Size = Vector3f(2, 3, 4);
    area.m_IsViewVolume = false;
    OcclusionArea& areaCopy = m_Scene->MakeDetached<OcclusionArea>();
    ovrintest::ReadObject(areaCopy, ovrintest::WriteObject(area));
    EXPECT_EQ(areaCopy.m_Size, Vector3f(2, 3, 4));
    EXPECT_FALSE(areaCopy.m_IsViewVolume);

    OcclusionPortal& portal = m_Scene->MakeDetached<OcclusionPortal>();
    portal.SetOpen(false);
    portal.SetCenter(Vector3f(1, 2, 3));
    OcclusionPortal& portalCopy = m_Scene->MakeDetached<OcclusionPortal>();
    ovrintest::ReadObject(portalCopy, ovrintest::WriteObject(portal));
    EXPECT_FALSE(portalCopy.GetOpen());
    EXPECT_EQ(portalCopy.GetCenter(), Vector3f(1, 2, 3));

    GraphicsSettings& graphics = m_Scene->MakeDetached<GraphicsSettings>();
    // With no shaders listed, the output is just the array's 4-byte count of zero.
    EXPECT_EQ(ovrintest::WriteObject(graphics), std::vector<uint8_t>(4, 0));
    graphics.m_AlwaysIncludedShaders = {PPtr<Shader>(5), PPtr<Shader>(6)};
    GraphicsSettings& graphicsCopy = m_Scene->MakeDetached<GraphicsSettings>();
    ovrintest::ReadObject(graphicsCopy, ovrintest::WriteObject(graphics));
    EXPECT_EQ(graphicsCopy.m_AlwaysIncludedShaders.size(), 2u);
    EXPECT_EQ(ovrintest::WriteObject(graphicsCopy), ovrintest::WriteObject(graphics));

    Pipeline& pipeline = m_Scene->MakeDetached<Pipeline>();
    Pipeline& pipelineCopy = m_Scene->MakeDetached<Pipeline>();
    ovrintest::ReadObject(pipelineCopy, ovrintest::WriteObject(pipeline));
    EXPECT_EQ(ovrintest::WriteObject(pipelineCopy), ovrintest::WriteObject(pipeline));
}

TEST_F(CullingTest, ACamerasResultsAreKeptBetweenFramesAndANestedCullTakesItsOwn)
{
    Camera& camera = MakeCamera(Vector3f(0.0f, 0.0f, 0.0f), kIdentityRotation);
    TestRenderer& near = MakeRenderer("near", Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f));
    const CameraCullResults* first = nullptr;
    {
        CameraCullResultsLease outer(camera);
        // Only the address is kept, to show that a nested lease is given a different object while
        // this one is in use.
        first = &outer.Get();
        CameraCull(camera, CullFlagsForCamera(camera), outer.Get());
        ASSERT_EQ(VisibleIDs(outer.Get()), std::set<int32_t>{near.GetInstanceID()});
        {
            // A script's render of the same camera while the frame holds its results.
            CameraCullResultsLease nested(camera);
            EXPECT_NE(&nested.Get(), first);
            CameraCull(camera, CullFlagsForCamera(camera), nested.Get());
            EXPECT_EQ(VisibleIDs(nested.Get()), VisibleIDs(outer.Get()));
        }
        EXPECT_TRUE(outer.Get().culled) << "the nested cull left the frame's results alone";
        EXPECT_EQ(VisibleIDs(outer.Get()), std::set<int32_t>{near.GetInstanceID()});
    }
    {
        // The next frame takes kept results (the nested ones were kept first), emptied.
        CameraCullResultsLease next(camera);
        // Reused results must come back cleared; nodes or lights left from an earlier frame would
        // otherwise be taken for this one's.
        EXPECT_FALSE(next.Get().culled);
        EXPECT_TRUE(next.Get().nodes.empty());
        EXPECT_TRUE(next.Get().activeLights.records.empty());
        CameraCull(camera, CullFlagsForCamera(camera), next.Get());
        EXPECT_EQ(VisibleIDs(next.Get()), std::set<int32_t>{near.GetInstanceID()});
    }
    // A camera destroyed while its results are held: they are freed with the lease.
    CameraCullResultsLease held(camera);
    CameraCull(camera, CullFlagsForCamera(camera), held.Get());
    // The lease now outlives the camera whose results it holds. It must keep them readable until
    // it ends, and must not try to hand them back to the camera then.
    DestroyObjectImmediate(&camera);
    EXPECT_TRUE(held.Get().culled);
}

// A renderer moved by a script during culling ("OnBecameVisible" or "OnWillRenderObject") is drawn
// where it was moved to; without scripts the records hold the renderers' current transforms.
TEST_F(CullingTest, RecordsHoldTheTransformsAsTheCullsScriptsLeftThem)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), kIdentityRotation);
    TestRenderer& watcher = MakeRenderer("watcher", Vector3f(0, 0, 10), Vector3f(1, 1, 1), 0, true);
    TestRenderer& moved = MakeRenderer("moved", Vector3f(1, 0, 10), Vector3f(1, 1, 1));
    // Returns the centre of the bounds recorded for a renderer, which shows the transform it would
    // be drawn with. The positions are small whole numbers, exact in float, so they can be
    // compared for equality. A missing renderer is reported with ADD_FAILURE, since an ASSERT
    // returns without a value and cannot be used in a lambda that returns one.
    const auto centreOf = [&](const CameraCullResults& results, const TestRenderer& renderer)
    {
        for (const VisibleNode& node : results.nodes)
            if (node.renderer == &renderer)
                return node.transform.worldAABB.GetCenter();
        ADD_FAILURE() << "the renderer was not kept";
        return Vector3f(0, 0, 0);
    };
    const auto moveOn = [&](const char* message, const Vector3f& to)
    {
        // The message and the target position are copied because this inner lambda runs during a
        // later cull, after moveOn has returned. Only the moved renderer is held by reference, and
        // it lives as long as the test.
        renderingtest::OnMessage() = [&moved, message, to](Component&, const std::string& received)
        {
            if (received == message)
                moved.GetGameObject().FindTransform()->SetPosition(to);
        };
    };
    // The first frame tells both renderers that they became visible.
    moveOn("OnBecameVisible", Vector3f(2, 0, 11));
    CameraCullResults first;
    CameraCull(camera, CullFlagsForCamera(camera), first);
    EXPECT_EQ(centreOf(first, moved), Vector3f(2, 0, 11));

    // Seen again, nothing is told; a move between frames shows in the next one.
    GetRendererScene().EndCameraRender();
    GetRendererScene().ApplyPendingChanges();
    renderingtest::OnMessage() = nullptr;
    moved.GetGameObject().FindTransform()->SetPosition(Vector3f(1, 0, 10));
    CameraCullResults still;
    CameraCull(camera, CullFlagsForCamera(camera), still);
    EXPECT_EQ(centreOf(still, moved), Vector3f(1, 0, 10));

    // Set only now, so the two culls above ran without this callback and the last one tests it by
    // itself.
    GetRendererScene().EditNode(watcher.GetSceneHandle()).needsWillRenderCallback = true;
    moveOn("OnWillRenderObject", Vector3f(-1, 0, 12));
    CameraCullResults willRender;
    CameraCull(camera, CullFlagsForCamera(camera), willRender);
    renderingtest::OnMessage() = nullptr;
    EXPECT_EQ(centreOf(willRender, moved), Vector3f(-1, 0, 12));
    // The watcher sent the message but was not moved, so its record has to keep its original
    // place.
    EXPECT_EQ(centreOf(willRender, watcher), Vector3f(0, 0, 10));
}
