// Renderers in the renderer scene: handles, swaps, deferred removals, visibility notifications,
// the update list (a refused addition stays queued), materials, sub-sets and sorting keys; the
// render-loop helpers; one-frame renderers.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
class RendererSceneTest : public ::testing::Test
{
protected:
    // Handles are indices into the scene's nodes, and the tests expect the first renderer to get
    // 0. A node left over from another test would shift them all, hence the check that the scene
    // is empty.
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        renderingtest::MessageLog().clear();
        ASSERT_EQ(GetRendererScene().GetNodeCount(), 0);
    }
    // The order matters: the objects are destroyed first, then the update list is walked so that
    // nothing stays queued, and last the removals still waiting in the scene are carried out. That
    // leaves the scene empty for the next SetUp.
    void TearDown() override
    {
        renderingtest::OnMessage() = nullptr;
        m_Scene.reset();
        RendererUpdateList::UpdateAll();
        GetRendererScene().EndCameraRender();
    }

    // An active renderer that has joined the scene.
    TestRenderer& MakeRenderer(const char* name, bool withProbe = false)
    {
        // Adding the component just queues the renderer. It gets its node and handle when the
        // update list is walked, so without that walk the handle would still be -1 when the test
        // reads it.
        GameObject& gameObject = m_Scene->MakeActive(name);
        if (withProbe)
            m_Scene->AddComponent<RenderingMessageProbe>(gameObject);
        TestRenderer& renderer = m_Scene->AddComponent<TestRenderer>(gameObject);
        RendererUpdateList::UpdateAll();
        return renderer;
    }

    // Held by pointer so that TearDown can destroy the scene at a chosen moment and still clean up
    // after it.
    std::unique_ptr<ovrintest::TestScene> m_Scene = std::make_unique<ovrintest::TestScene>();
};
}

TEST_F(RendererSceneTest, RemovingAHandleMovesTheLastNodeIntoItAndTellsItsRenderer)
{
    TestRenderer* renderers[5];
    for (int i = 0; i < 5; ++i)
        renderers[i] = &MakeRenderer(("R" + std::to_string(i)).c_str());
    // Nodes are appended, so the handles follow the order of joining, 0 to 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(renderers[i]->GetSceneHandle(), i);
    renderers[2]->SetEnabled(false);
    EXPECT_EQ(renderers[2]->GetSceneHandle(), -1);
    // The nodes stay packed: handle 2 is free, so the last node, number 4, is moved into it. Its
    // renderer must be told the new handle, or it would later address a node that no longer
    // exists.
    EXPECT_EQ(renderers[4]->GetSceneHandle(), 2);
    EXPECT_EQ(GetRendererScene().GetNode(2).renderer, static_cast<BaseRenderer*>(renderers[4]));
    renderers[3]->SetEnabled(false); // the last handle: nothing moves
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 3);
    EXPECT_EQ(renderers[4]->GetSceneHandle(), 2);
}

TEST_F(RendererSceneTest, RemovalsDuringCallbacksWaitAndGoHighestFirst)
{
    TestRenderer* renderers[5];
    for (int i = 0; i < 5; ++i)
        renderers[i] = &MakeRenderer(("R" + std::to_string(i)).c_str());
    RendererScene& scene = GetRendererScene();
    // Between these two calls a removal is just marked on the node. Handles and node count stay
    // put, so code that is walking the nodes is not disturbed.
    scene.BeginCallbacks();
    scene.RemoveRenderer(1);
    scene.RemoveRenderer(3);
    scene.EndCallbacks();
    // Ending the callbacks does not remove anything yet; that happens when the camera's render
    // ends.
    EXPECT_EQ(scene.GetNodeCount(), 5);
    EXPECT_TRUE(scene.GetNode(1).removalPending);
    scene.EndCameraRender();
    // 3 went first (node 4 moved into it), then 1 (node 3, formerly 4, moved into it).
    ASSERT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(renderers[0]));
    EXPECT_EQ(scene.GetNode(1).renderer, static_cast<BaseRenderer*>(renderers[4]));
    EXPECT_EQ(scene.GetNode(2).renderer, static_cast<BaseRenderer*>(renderers[2]));
    EXPECT_EQ(renderers[4]->GetSceneHandle(), 1);
    // The renderers still think they are in; the test took their nodes away behind their backs.
    renderers[1]->SetSceneHandle(-1);
    renderers[3]->SetSceneHandle(-1);
}

TEST_F(RendererSceneTest, AHandleOutsideTheNodesIsAnError)
{
    MakeRenderer("R");
    // With one node the valid handle is 0, so these are the nearest values on either side. Each
    // gets its own log capture, so each must report exactly one error.
    for (int handle : {-1, 1})
    {
        ovrintest::LogCapture log;
        EXPECT_EQ(GetRendererScene().RemoveRenderer(handle), nullptr);
        EXPECT_EQ(log.CountMessagesContaining("Invalid SceneHandle"), 1u);
    }
    EXPECT_EQ(GetRendererScene().GetNodeCount(), 1);
}

TEST_F(RendererSceneTest, ARefusedAdditionStaysQueuedForTheNextWalk)
{
    GameObject& gameObject = m_Scene->MakeActive("Late");
    TestRenderer& renderer = m_Scene->AddComponent<TestRenderer>(gameObject);
    // While callbacks run the scene takes no new nodes, so the walk below meets a refusal.
    GetRendererScene().BeginCallbacks();
    RendererUpdateList::UpdateAll();
    GetRendererScene().EndCallbacks();
    EXPECT_FALSE(renderer.IsInScene());
    // The renderer must stay in the list after the refusal. Nothing else would queue it again, and
    // it would never be drawn.
    EXPECT_TRUE(renderer.IsInUpdateList());
    RendererUpdateList::UpdateAll();
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
}

TEST_F(RendererSceneTest, BecameVisibleOnceForTwoCamerasAndBecameInvisibleNextFrame)
{
    TestRenderer& renderer = MakeRenderer("Seen", true);
    RendererScene& scene = GetRendererScene();
    // Visibility is reported as a list of scene handles, here with a single entry.
    const int32_t visible[] = {renderer.GetSceneHandle()};
    scene.NotifyVisible(nullptr, 0, visible, 1);
    // The second call plays a second camera in the same frame. The renderer is already marked
    // visible, so no second message goes out.
    scene.NotifyVisible(nullptr, 0, visible, 1);
    EXPECT_EQ(renderingtest::MessageLog(), (std::vector<std::string>{"Seen.OnBecameVisible"}));
    EXPECT_TRUE(renderer.IsVisibleInAnyCamera());
    scene.ApplyPendingChanges(); // seen this frame: nothing yet
    // Seen again in the next frame, the renderer simply stays visible and the log still holds one
    // message.
    scene.NotifyVisible(nullptr, 0, visible, 1);
    EXPECT_EQ(renderingtest::MessageLog().size(), 1u);
    // This step closes the frame in which the renderer was last seen. The one after it closes a
    // frame without any sighting, and that is when the invisible message is sent.
    scene.ApplyPendingChanges();
    scene.ApplyPendingChanges(); // not seen in the frame between
    EXPECT_EQ(renderingtest::MessageLog(),
              (std::vector<std::string>{"Seen.OnBecameVisible", "Seen.OnBecameInvisible"}));
    EXPECT_FALSE(renderer.IsVisibleInAnyCamera());
}

TEST_F(RendererSceneTest, LeavingTheSceneWhileVisibleSendsBecameInvisibleOnce)
{
    // The two ways out of the scene are deactivating the object and clearing the renderer's
    // visible flag. Each round makes a fresh renderer under the same name, so the log is cleared
    // to keep the rounds apart.
    for (int way = 0; way < 2; ++way)
    {
        renderingtest::MessageLog().clear();
        TestRenderer& renderer = MakeRenderer("Leaving", true);
        const int32_t visible[] = {renderer.GetSceneHandle()};
        GetRendererScene().NotifyVisible(nullptr, 0, visible, 1);
        if (way == 0)
            renderer.GetGameObject().SetActive(false);
        else
            renderer.SetSceneVisibleFlag(false);
        // Two frame ends in a row: leaving already accounts for the message, and neither step may
        // send it again.
        GetRendererScene().ApplyPendingChanges();
        GetRendererScene().ApplyPendingChanges();
        EXPECT_EQ(renderingtest::MessageLog(),
                  (std::vector<std::string>{"Leaving.OnBecameVisible", "Leaving.OnBecameInvisible"}));
        EXPECT_FALSE(renderer.IsInScene());
    }
}

TEST_F(RendererSceneTest, MaterialCountsAndSubsetIndices)
{
    TestRenderer& renderer = MakeRenderer("R");
    renderer.SetMaterialCount(3);
    // Each new slot starts with its own position as its sub-mesh, so three materials give 0, 1, 2.
    EXPECT_EQ(renderer.GetSubsetIndex(2), 2);
    renderer.SetSubsetIndex(1, 5);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 5, 2}));
    // Slot 7 lies beyond the three that exist; the call is ignored and does not grow the list.
    renderer.SetSubsetIndex(7, 4);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 5, 2}));
    EXPECT_TRUE(GetRendererScene().GetNode(renderer.GetSceneHandle()).dirtyBounds);
    // Clears the dirty mark so that the next check shows the effect of the next call alone.
    GetRendererScene().UpdateDirtyBounds();

    // The same count marks nothing; another always does.
    renderer.SetMaterialCount(3);
    EXPECT_FALSE(GetRendererScene().GetNode(renderer.GetSceneHandle()).dirtyBounds);
    renderer.ClearSubsetIndices();
    // The mark is cleared again here, so the one found below comes from the changed count.
    GetRendererScene().UpdateDirtyBounds();
    renderer.SetMaterialCount(2);
    EXPECT_TRUE(GetRendererScene().GetNode(renderer.GetSceneHandle()).dirtyBounds);

    renderer.SetSubsetIndex(0, 3);
    renderer.SetSubsetIndex(1, 4);
    // Growing keeps the chosen values 3 and 4 and fills the new slots with their positions, 2 and
    // 3. Shrinking cuts from the end, which leaves just the 3.
    renderer.SetMaterialCount(4);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{3, 4, 2, 3}));
    renderer.SetMaterialCount(1);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{3}));
}

TEST_F(RendererSceneTest, SortingKeyLightmapIndexAndPropertyBlockHash)
{
    TestRenderer& renderer = MakeRenderer("R");
    renderer.SetSortingOrder(2);
    // The sorting order sits above the low 16 bits, so an order of 2 gives 131072. The low half is
    // zero here, with the layer ID at 0.
    EXPECT_EQ(renderer.GetSortingKey(), 2 << 16);
    EXPECT_EQ(renderer.GetSortingLayerID(), 0u);

    struct Case
    {
        int index;
        int stored;
        bool logged;
    };
    // Values outside the range, 256 and -7, are reported and stored as -1. 255 also ends as -1 but
    // silently, like -1 itself, since both are accepted ways of saying that there is no lightmap.
    for (const Case& c : {Case{256, -1, true}, Case{255, -1, false}, Case{-1, -1, false}, Case{253, 253, false},
                          Case{-7, -1, true}})
    {
        ovrintest::LogCapture log;
        renderer.SetLightmapIndex(c.index);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.stored) << c.index;
        EXPECT_EQ(log.CountMessagesContaining("Lightmap index must be less than 256"), c.logged ? 1u : 0u) << c.index;
    }
    // 254 is kept as an index without counting as lightmapped, so the two queries give different
    // answers for it. 253 does count as lightmapped.
    renderer.SetLightmapIndex(254);
    EXPECT_FALSE(renderer.IsLightmapped());
    EXPECT_TRUE(renderer.HasLightmapIndex());
    renderer.SetLightmapIndex(253);
    EXPECT_TRUE(renderer.IsLightmapped());

    // Zero stands for a renderer without property overrides. Adding one value must move the hash
    // away from it, or the two would look alike.
    EXPECT_EQ(renderer.ComputePropertyBlockHash(), 0u);
    PropertyOverrideBlock& block = renderer.GetPropertyBlockForEdit();
    block.AddFloat(7, 1.0f);
    EXPECT_NE(renderer.ComputePropertyBlockHash(), 0u);
}

TEST_F(RendererSceneTest, ASavedRendererLoadsBackEqual)
{
    TestRenderer& source = MakeRenderer("R");
    // The values are chosen to differ from one another and from plain zeros, so that a skipped or
    // swapped field would show up.
    source.SetMaterialCount(2);
    // Just the instance ID matters here; it is compared as a number and the material is not looked
    // up.
    source.SetMaterialAtIndex(PPtr<Material>(1234), 1);
    source.SetSubsetIndex(0, 6);
    source.SetCastShadows(false);
    source.SetLightmapIndex(7);
    source.SetLightmapTilingOffset(Vector4f(2.0f, 3.0f, 0.25f, 0.5f));
    source.SetUseLightProbes(true);
    source.SetSortingOrder(-3);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(source);
    TestRenderer& loaded = m_Scene->MakeDetached<TestRenderer>();
    ovrintest::ReadObject(loaded, bytes);
    // Writing the loaded renderer again and comparing bytes covers the saved fields that have no
    // check of their own below, such as shadows, tiling and light probes.
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    EXPECT_EQ(loaded.GetMaterials()[1].GetInstanceID(), 1234);
    // Slot 0 was set to 6, and slot 1 kept its default of 1.
    EXPECT_EQ(loaded.GetSubsetIndices(), (std::vector<uint32_t>{6, 1}));
    EXPECT_EQ(loaded.GetLightmapIndex(), 7);
    EXPECT_EQ(loaded.GetSortingOrder(), -3);
}

TEST_F(RendererSceneTest, DrawMeshSubsetRangeDrawsOnlySubMeshesThatExist)
{
    std::vector<std::string> log;
    ovrintest::FakeVBO vbo(log);
    Mesh& mesh = m_Scene->MakeDetached<Mesh>();
    VertexChannelAssigns channels;
    // With no sub-mesh there is no last one to fall back on, so the call must return without
    // drawing.
    mesh.SetSubMeshCount(0, false);
    DrawMeshSubsetRange(vbo, mesh, channels, 0); // no sub-mesh at all
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.SetVertices(positions, 4);
    mesh.SetSubMeshCount(2, false);
    const uint32_t first[3] = {0, 1, 2};
    const uint32_t second[3] = {1, 2, 3};
    mesh.SetTriangles(first, 3, 0, kPrimitiveTriangles);
    mesh.SetTriangles(second, 3, 1, kPrimitiveTriangles);
    // A negative index draws nothing, while one past the end is brought back to the last sub-mesh:
    // 5 becomes 1 here.
    DrawMeshSubsetRange(vbo, mesh, channels, -1);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    DrawMeshSubsetRange(vbo, mesh, channels, 5); // past the last: the last
    DrawMeshSubsetRange(vbo, mesh, channels, 0);
    ASSERT_EQ(log.size(), 2u);
    // The fake buffer logs one line per draw. The two lines differ in their first and fourth
    // numbers, which shows that index 5 drew the second sub-mesh and index 0 the first.
    EXPECT_EQ(log[0], "VBO::DrawVBO 6 3 0 1 3");
    EXPECT_EQ(log[1], "VBO::DrawVBO 0 3 0 0 3");
}

TEST_F(RendererSceneTest, OneFrameRenderersForAllCamerasOrOne)
{
    Mesh& mesh = m_Scene->MakeDetached<Mesh>();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    mesh.SetSubMeshCount(2, false);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
    mesh.SetTriangles(triangle, 3, 1, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    Matrix4x4f matrix;
    // A scale of 2 on all axes makes the transform uniformly scaled with an inverse scale of 0.5;
    // both are checked further down.
    matrix.SetScale(Vector3f(2.0f, 2.0f, 2.0f));

    struct Case
    {
        int subMesh;
        int expected;
    };
    // The mesh has two sub-meshes, so 3 and -1 are out of range and become 0. This differs from
    // DrawMeshSubsetRange, which takes the last sub-mesh for an index past the end.
    for (const Case& c : {Case{3, 0}, Case{-1, 0}, Case{1, 1}})
    {
        MeshIntermediateRenderer* renderer =
            CreateMeshIntermediateRenderer(matrix, &mesh, PPtr<Material>(), 4, true, false, c.subMesh, nullptr);
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.expected) << c.subMesh;
    }
    // Layer 40 is outside the 32 layers and becomes 0, whose mask is 1 shifted by 0, that is 1.
    // Without a mesh the bounds are an empty box at the origin, and the renderer still counts as
    // visible.
    MeshIntermediateRenderer* wide = CreateMeshIntermediateRenderer(matrix, nullptr, PPtr<Material>(), 40, false,
                                                                    false, 2, nullptr);
    EXPECT_EQ(wide->GetLayer(), 0);
    EXPECT_EQ(wide->GetLayerMask(), 1u);
    EXPECT_EQ(wide->GetWorldAABB(), AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EXPECT_TRUE(wide->IsVisibleInScene());
    IntermediateRenderers& global = GetRendererScene().GetIntermediateRenderers();
    // Three from the loop and the one without a mesh: a null camera puts a renderer into the
    // scene's own list, which is drawn for all cameras. They keep the order of creation, so the
    // first has layer 4.
    ASSERT_EQ(global.Count(), 4u);
    EXPECT_EQ(global.GetNodes()[0].layer, 4);
    // This reference is valid until the list is cleared below, since clearing deletes the
    // renderer.
    const MeshIntermediateRenderer& first = *static_cast<MeshIntermediateRenderer*>(global.GetNodes()[0].renderer);
    EXPECT_EQ(first.GetTransformInfo().transformType, int(kUniformScaleKind));
    EXPECT_FLOAT_EQ(first.GetTransformInfo().invScale, 0.5f);

    // The mesh going away leaves them drawing nothing; the frame's end deletes them.
    global.NotifyAll(kIntermediateMeshLost);
    EXPECT_EQ(first.GetMesh(), nullptr);
    IntermediateRenderersClear();
    EXPECT_EQ(global.Count(), 0u);

    Camera& camera = m_Scene->MakeDetached<Camera>();
    // Given a camera, the renderer goes into that camera's list and the scene's list stays empty.
    // The 7 is the distance sorting order read back below.
    CreateSortedMeshIntermediateRenderer(matrix, &mesh, 7, mesh.GetBounds(), PPtr<Material>(), 0, true, true, 0, &camera);
    ASSERT_EQ(camera.GetIntermediateRenderers().Count(), 1u);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetNodes()[0].renderer->GetDistanceSortingOrder(), 7);
    EXPECT_EQ(global.Count(), 0u);
}

// A script may destroy a mesh it asked to be drawn before the cameras draw it (in a later
// update, or a camera's callbacks): the one-frame renderer then draws nothing.
// Colliders and navigation size themselves from what an object draws: its renderer while that is
// in the scene, else its mesh filter's mesh, else nothing.
TEST_F(RendererSceneTest, RendererBoundsComeFromTheDrawingRendererOrElseTheMeshFilter)
{
    Mesh& mesh = m_Scene->MakeDetached<Mesh>();
    // These two corners give a box with centre (1, 2, 4) and extent (2, 2, 2), the numbers
    // expected later when the filter's mesh is used.
    const Vector3f positions[2] = {{-1, 0, 2}, {3, 4, 6}};
    mesh.SetVertices(positions, 2);

    TestRenderer& renderer = MakeRenderer("drawn");
    GameObject& drawn = renderer.GetGameObject();
    // The scale exposes a mix-up of spaces: in world space the centre (1, 0, 0) would come out as
    // (2, 0, 0).
    drawn.FindTransform()->SetLocalScale(Vector3f(2, 2, 2));
    renderer.SetLocalBounds(AABB(Vector3f(1, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    AABB bounds;
    ASSERT_TRUE(GetGameObjectRendererBounds(drawn, bounds));
    EXPECT_TRUE(bounds.GetCenter() == Vector3f(1, 0, 0)) << "in the object's own space";

    MeshFilter& filter = m_Scene->AddComponent<MeshFilter>(drawn);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    ASSERT_TRUE(GetGameObjectRendererBounds(drawn, bounds));
    // The filter's mesh is centred at (1, 2, 4), so an unchanged centre means the filter was not
    // consulted.
    EXPECT_TRUE(bounds.GetCenter() == Vector3f(1, 0, 0)) << "the drawing renderer comes first";

    for (const char* hiding : {"hidden", "disabled", "inactive"})
    {
        SCOPED_TRACE(hiding);
        if (std::string(hiding) == "hidden")
            renderer.SetSceneVisibleFlag(false);
        else if (std::string(hiding) == "disabled")
            renderer.SetEnabled(false);
        else
            drawn.Deactivate(0);
        ASSERT_TRUE(GetGameObjectRendererBounds(drawn, bounds));
        // The centre is now that of the mesh, half way between (-1, 0, 2) and (3, 4, 6), again
        // without the object's scale of 2.
        EXPECT_TRUE(bounds.GetCenter() == Vector3f(1, 2, 4));
        EXPECT_TRUE(bounds.GetExtent() == Vector3f(2, 2, 2));
        renderer.SetSceneVisibleFlag(true);
        renderer.SetEnabled(true);
        drawn.Activate();
    }

    filter.SetSharedMesh(PPtr<Mesh>());
    renderer.SetEnabled(false);
    // Filled with nines beforehand, so the zeros checked below prove that the function resets the
    // box even when it returns false.
    bounds = AABB(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    EXPECT_FALSE(GetGameObjectRendererBounds(drawn, bounds)) << "a filter without a mesh draws nothing";
    EXPECT_TRUE(bounds.GetCenter() == Vector3f(0, 0, 0));
    EXPECT_TRUE(bounds.GetExtent() == Vector3f(0, 0, 0));
}

TEST_F(RendererSceneTest, AMeshDestroyedBeforeItsOneFrameDrawIsNotDrawn)
{
    Mesh& mesh = m_Scene->MakeDetached<Mesh>();
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.SetVertices(positions, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetTriangles(triangle, 3, 0, kPrimitiveTriangles);
    Matrix4x4f identity;
    identity.SetIdentity();
    MeshIntermediateRenderer* renderer =
        CreateMeshIntermediateRenderer(identity, &mesh, PPtr<Material>(), 0, false, false, 0, nullptr);
    ASSERT_EQ(renderer->GetMesh(), &mesh);
    // The one-frame renderer holds a pointer to this mesh. Destroying the mesh must clear that
    // pointer without any call from the test, or the draw below would read freed memory.
    Object::DeleteObject(&mesh);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    VertexChannelAssigns channels;
    // There is nothing to compare: the call has to return without touching a mesh.
    renderer->Render(0, channels);
    // The renderer sits in the scene's shared list, which TearDown does not empty, so the test
    // clears it here.
    IntermediateRenderersClear();
}

TEST_F(RendererSceneTest, ObjectScaleAndLODFadeReachTheDeviceAndTheKeyword)
{
    ovrintest::FakeGfxDevice device;
    // Looks up the keyword's number, creating it if need be, so that its state can be read after
    // each call.
    const int keyword = ShaderKeywordMap::GetOrCreate("ENABLE_LOD_FADE");
    ApplyObjectScaleAndLODFade(device, 0.25f, 2.0f);
    // The fade goes into the third component and the object's scale into the fourth; the first two
    // stay zero.
    EXPECT_EQ(device.GetBuiltinParamValues().objectVector, Vector4f(0.0f, 0.0f, 0.25f, 2.0f));
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(keyword));
    // A fade of 0.999 is close enough to 1 to count as none, so the keyword turned on by the
    // previous call must go off again.
    ApplyObjectScaleAndLODFade(device, 0.999f, 1.0f);
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(keyword));
}

TEST_F(RendererSceneTest, ADeferredRemovalFollowsItsNodeWhenAnotherRemovalMovesIt)
{
    TestRenderer* renderers[4];
    for (int i = 0; i < 4; ++i)
        renderers[i] = &MakeRenderer(("R" + std::to_string(i)).c_str());
    RendererScene& scene = GetRendererScene();
    scene.BeginCallbacks();
    // Disabling during callbacks leaves node 3 in place with its removal pending, recorded against
    // handle 3.
    renderers[3]->SetEnabled(false); // the last node: deferred
    scene.EndCallbacks();
    renderers[0]->SetEnabled(false); // at once: the waiting last node moves into handle 0
    // The node waiting for removal now sits at handle 0, and the record of its removal has to
    // follow it there. Left at 3, it would point past the three nodes that remain.
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(renderers[3]));
    // Carries out the waiting removal at handle 0: the last node, belonging to the third renderer,
    // moves from 2 into 0, and two nodes are left.
    scene.EndCameraRender();
    ASSERT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(renderers[1]->GetSceneHandle(), 1);
    EXPECT_EQ(renderers[2]->GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(0).renderer, static_cast<BaseRenderer*>(renderers[2]));
    EXPECT_EQ(scene.GetNode(1).renderer, static_cast<BaseRenderer*>(renderers[1]));
}

// The player's shutdown runs from an exit handler that may be registered before the update list is
// first used; the list must still be there when the handler clears it after the statics are gone.
TEST(RendererUpdateListExit, ClearingFromAnExitHandlerRegisteredBeforeFirstUseIsSound)
{
    // In this style the child process runs the test binary afresh, so the list has not been used
    // when the statement starts, whatever other tests did before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers and destructors of statics run in reverse order of registration. The handler
    // is registered before the list's first use, so it runs after anything that use registers.
    // Exit code 0 therefore needs two things: the list is empty, and clearing it that late does
    // not crash.
    EXPECT_EXIT(
        {
            std::atexit([] { RendererUpdateList::Get().Clear(); });
            RendererUpdateList::Get();
            std::exit(RendererUpdateList::Get().IsEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
