// Projectors on the recording device: the queue they join at, the repairs of their planes and
// sizes, their matrices, and which renderers they draw again (ignored layers, "IgnoreProjector",
// one draw per sub-set and pass) with the device's matrices put back.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Projector.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Runs projectors against a recording graphics device and checks the key they are listed under,
// the repairs to their values, their matrices and the draws they issue. The fixture swaps its own
// device in as the current one and puts the earlier one back afterwards. Materials and projectors
// come from its helpers; a projector enters the render manager as soon as it is made. The drawing
// test fills the cull results by hand, calls the projector directly and counts draw entries in the
// device's log.
class ProjectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        // Read after the engine has started, so the device put back in TearDown is the one current
        // at that point.
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        SetCurrentGfxDevice(&device);
    }
    void TearDown() override
    {
        // Runs while the recording device is still current. The list holds all materials ahead of
        // all shaders, so no shader is deleted before a material made from it.
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        // The recording device is a member of the fixture and dies with it, so the global pointer
        // has to leave it here.
        SetCurrentGfxDevice(m_Previous);
    }
    Material* MakeProjectorMaterial(const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(shader);
        // A shader text that fails to parse is reported with the text itself, but the test goes
        // on.
        EXPECT_TRUE(shader->SetScript(text)) << text;
        Material* material = Material::CreateMaterialForShader(shader, 0);
        // Goes to the front while shaders go to the back, which gives TearDown its deletion order.
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    Projector& MakeProjector(Material* material)
    {
        GameObject& object = scene.MakeActive("Projector");
        Projector& projector = scene.AddComponent<Projector>(object);
        projector.m_Material = PPtr<Material>(material);
        // Comes after the material is set, because the key the projector is listed under depends
        // on the material's queue. A null material is accepted.
        projector.AddToManager();
        return projector;
    }
    // The renderables' key the projector is listed under, or -1.
    static int ListedKey(Projector& projector)
    {
        // Searches by address, since the key is the value being asked for. The -1 for an absent
        // projector differs from every key the tests expect.
        for (const auto& entry : RenderManagerInstance().GetRenderables())
            if (entry.second == &projector)
                return entry.first;
        return -1;
    }

    ovrintest::FakeGfxDevice device;
    ovrintest::TestScene scene;

private:
    GfxDevice* m_Previous = nullptr;
    std::vector<Object*> m_Objects;
};

const char* const kOnePassShader = "Shader \"P\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";
}

// 2000 (and no material) join after the opaque geometry, at 2501; other queues at their own.
TEST_F(ProjectorTest, ProjectorsJoinAtTheirMaterialsQueueAndAfterTheOpaqueGeometryForTheGeometryQueue)
{
    struct Case
    {
        int queue; // -1: no material
        int key;
    };
    // 2450 is also below 2501 yet keeps its own key, so the shift applies to 2000 and not to
    // everything under 2501.
    for (const Case& c : {Case{2000, 2501}, Case{3000, 3000}, Case{2450, 2450}, Case{-1, 2501}})
    {
        SCOPED_TRACE(c.queue);
        Material* material = nullptr;
        if (c.queue >= 0)
        {
            material = MakeProjectorMaterial(kOnePassShader);
            // The queue must be set before MakeProjector, which lists the projector at once.
            material->SetCustomRenderQueue(c.queue);
        }
        Projector& projector = MakeProjector(material);
        EXPECT_EQ(ListedKey(projector), c.key);
        projector.RemoveFromManager();
        EXPECT_EQ(ListedKey(projector), -1);
    }
}

TEST_F(ProjectorTest, ConsistencyRepairsThePlanesAndTheSizes)
{
    struct Case
    {
        bool orthographic;
        float nearPlane, farPlane, expectedNear, expectedFar;
    };
    // Far is kept at least 0.01 from near, on the side it was already on when orthographic: 5.001
    // becomes 5.01 and 4.995 becomes 4.99. In perspective, near is first raised to 0.01 and far
    // must lie beyond it, so 0 and 0 give 0.01 and 0.02, and 2 and 1 give 2 and 2.01. The last row
    // is already valid and stays.
    const Case cases[] = {
        {true, 5.0f, 5.001f, 5.0f, 5.01f},  {true, 5.0f, 4.995f, 5.0f, 4.99f},
        {false, 0.0f, 0.0f, 0.01f, 0.02f},  {false, -3.0f, 100.0f, 0.01f, 100.0f},
        {false, 2.0f, 1.0f, 2.0f, 2.01f},   {true, 1.0f, 10.0f, 1.0f, 10.0f},
    };
    Projector& projector = MakeProjector(nullptr);
    for (const Case& c : cases)
    {
        // The repair writes back into the same fields, so each case sets all three inputs again.
        projector.m_Orthographic = c.orthographic;
        projector.m_NearClipPlane = c.nearPlane;
        projector.m_FarClipPlane = c.farPlane;
        projector.CheckConsistency();
        EXPECT_FLOAT_EQ(projector.m_NearClipPlane, c.expectedNear) << c.nearPlane << " " << c.farPlane;
        EXPECT_FLOAT_EQ(projector.m_FarClipPlane, c.expectedFar) << c.nearPlane << " " << c.farPlane;
    }
    // Values too close to zero are pushed out to 1e-8 with their sign kept, so -1e-12 becomes
    // -1e-8. A size of 2 is left alone.
    projector.m_FieldOfView = 0.0f;
    projector.m_AspectRatio = -1e-12f;
    projector.m_OrthographicSize = 2.0f;
    projector.CheckConsistency();
    EXPECT_EQ(projector.m_FieldOfView, 1e-8f);
    EXPECT_EQ(projector.m_AspectRatio, -1e-8f);
    EXPECT_EQ(projector.m_OrthographicSize, 2.0f);
    // Far was 10 and the size 2 before this call, so the values checked next can only come from
    // Reset.
    projector.Reset();
    EXPECT_EQ(projector.m_FarClipPlane, 100.0f);
    EXPECT_EQ(projector.m_OrthographicSize, 10.0f);
}

// A projector at the origin looking down +z: a point on its axis lands at the texture's centre,
// one on the top edge of its field at v = 1; the distance and clip matrices give the depth as a
// fraction of far and of the near-to-far range.
TEST_F(ProjectorTest, MatricesMapTheFrustumOntoTheTexture)
{
    Projector& projector = MakeProjector(nullptr);
    projector.m_NearClipPlane = 0.5f;
    projector.m_FarClipPlane = 20.0f;
    ProjectorMatrices matrices;
    projector.ComputeMatrices(nullptr, matrices);
    // Multiplies by the column-major matrix and divides by w. The third row is skipped because
    // only the two texture coordinates matter here.
    auto project = [&](const Vector3f& p)
    {
        const float* m = matrices.projector.GetPtr();
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return Vector3f(x / w, y / w, w);
    };
    const Vector3f centre = project(Vector3f(0, 0, 10));
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // Half of a 60 degree field is 30 degrees, so at depth 10 the top edge is at y = 10 * tan(30),
    // about 5.77. The field of view is not set here, so this relies on its default.
    const Vector3f top = project(Vector3f(0, 10.0f * std::tan(30.0f * 3.14159265f / 180.0f), 10));
    EXPECT_NEAR(top.y, 1.0f, 1e-4f);
    // Both depth fractions come out in x: 10 / 20 = 0.5 here, and 9.5 / 19.5, about 0.487, for the
    // clip matrix.
    EXPECT_NEAR(matrices.distance.MultiplyPoint3(Vector3f(0, 0, 10)).x, 0.5f, 1e-6f);
    EXPECT_NEAR(matrices.clip.MultiplyPoint3(Vector3f(0, 0, 10)).x, (10.0f - 0.5f) / 19.5f, 1e-6f);
}

// Renderers in the frustum draw once per pass and sub-set; an ignored layer, an "IgnoreProjector"
// material and a renderer outside the frustum draw nothing; the device's matrices come back.
TEST_F(ProjectorTest, ProjectorsDrawTheRenderersInTheirFrustumOncePerPassAndSubsetAndRestoreTheMatrices)
{
    Mesh* quad = CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    quad->SetVertices(positions, 4);
    const uint32_t triangles[6] = {0, 3, 2, 0, 2, 1};
    // The mesh has a single triangle list, so the two-slot objects below get their second sub-set
    // from the material count, not from the mesh.
    ASSERT_TRUE(quad->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    Material* plain = MakeProjectorMaterial(kOnePassShader);
    Material* ignoring = MakeProjectorMaterial(
        "Shader \"I\" { SubShader { Tags { \"IgnoreProjector\" = \"True\" } Pass { Color (1, 1, 1, 1) } } }");
    Material* twoPasses = MakeProjectorMaterial(
        "Shader \"Two\" { SubShader { Pass { Color (1, 1, 1, 1) } Pass { Color (0, 0, 0, 1) } } }");
    GameObject& cameraObject = scene.MakeActive("Camera");
    Camera& camera = scene.AddComponent<Camera>(cameraObject);
    camera.SetCullingMask(~0u);
    RenderManagerInstance().SetCurrentCamera(&camera);

    struct Placed
    {
        Vector3f position;
        int layer;
        std::vector<Material*> slots;
    };
    const Placed placed[] = {
        {{0, 0, 5}, 0, {plain}},            // drawn
        {{0.5f, 0, 6}, 0, {plain, plain}},  // two sub-sets: twice
        {{0, 0.5f, 7}, 9, {plain}},         // ignored layer
        {{-0.5f, 0, 8}, 0, {ignoring}},     // "IgnoreProjector"
        {{0, 0, -5}, 0, {plain}},           // behind the projector
        {{0, 0, 4}, 0, {ignoring, plain}},  // one of two sub-sets
    };
    CameraCullResults results;
    for (const Placed& p : placed)
    {
        GameObject& object = scene.MakeActive("Object");
        object.SetLayer(p.layer);
        object.FindTransform()->SetLocalPosition(p.position);
        scene.AddComponent<MeshFilter>(object).SetSharedMesh(PPtr<Mesh>(quad));
        MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(object);
        renderer.SetMaterialCount(int(p.slots.size()));
        for (size_t i = 0; i < p.slots.size(); ++i)
            renderer.SetMaterialAtIndex(PPtr<Material>(p.slots[i]), int(i));
        // Run once the renderer is complete and before its transform is read, so that the node
        // carries the position set above.
        UpdateAllRenderers();
        // Nodes are added without any culling, so even the object behind the projector is handed
        // over and the projector must reject it itself.
        VisibleNode node;
        node.renderer = &renderer;
        node.transform = renderer.GetUpdatedTransformInfo();
        results.nodes.push_back(node);
    }
    Projector& projector = MakeProjector(twoPasses);
    // Bit 9 matches the one object placed on layer 9.
    projector.m_IgnoreLayers.m_Bits = 1u << 9;
    // Two different matrices, neither of them identity, so a reset to identity or a mix-up of the
    // two would show.
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetScale(Vector3f(2, 2, 2));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    // Counts the log entries that start with the draw call's name; rfind from position 0 matches
    // only at the start.
    auto draws = [&] { return int(std::count_if(device.log.begin(), device.log.end(), [](const std::string& e) {
                           return e.rfind("VBO::DrawVBO", 0) == 0;
                       })); };
    device.log.clear();
    projector.RenderRenderable(results);
    // Two passes over 1 + 2 + 1 sub-sets.
    EXPECT_EQ(draws(), 8) << ::testing::PrintToString(device.log);
    // Compares all 16 floats exactly, so the device must get the same values back, not nearly
    // equal ones.
    EXPECT_TRUE(std::equal(view.GetPtr(), view.GetPtr() + 16, device.GetViewMatrix().GetPtr()));
    EXPECT_TRUE(std::equal(world.GetPtr(), world.GetPtr() + 16, device.GetWorldMatrix().GetPtr()));

    // A camera that does not see the projector's layer, a replacement shader, a projector of
    // infinite far plane: nothing.
    camera.SetCullingMask(~1u);
    device.log.clear();
    projector.RenderRenderable(results);
    EXPECT_EQ(draws(), 0);
    camera.SetCullingMask(~0u);
    projector.m_FarClipPlane = std::numeric_limits<float>::infinity();
    device.log.clear();
    projector.RenderRenderable(results);
    EXPECT_EQ(draws(), 0);
    projector.m_FarClipPlane = 100.0f;
    // Tried last, since the results keep the replacement shader.
    results.replacementShader = PPtr<Shader>(plain->GetShader());
    device.log.clear();
    projector.RenderRenderable(results);
    EXPECT_EQ(draws(), 0);
    // The render manager is shared beyond this test, so the camera and the projector are taken out
    // of it. The quad is not in the fixture's list and is deleted by hand.
    RenderManagerInstance().SetCurrentCamera(nullptr);
    projector.RemoveFromManager();
    Object::DeleteObject(quad);
}
