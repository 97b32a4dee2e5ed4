// A camera's frame on the recording device: entries split at queue 2500, the forward loop's pass
// rules and orders, small meshes merged by the batcher, the camera's clear and built-in values,
// the render settings' fog and ambient light, and the two kinds of sky.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Builds a one-subshader script with the asked number of identical passes. The passes carry no
// LightMode tag, and both the forward and the vertex-lit tests count on them being drawn.
// ShaderWithPasses("Two", 2) gives a shader in the Geometry queue whose two passes each set the
// material's _Color.
std::string ShaderWithPasses(const char* name, int passes, const char* queue = "Geometry")
{
    std::string text =
        std::string("Shader \"") + name +
        "\" { Properties { _Color (\"c\", Color) = (1, 0, 0, 1) } SubShader { Tags { \"Queue\" = \"" + queue +
        "\" } ";
    for (int i = 0; i < passes; ++i)
        text += "Pass { Color [_Color] } ";
    return text + "} }";
}

// Compares the sixteen elements exactly, with no tolerance. That suits the tests that ask whether
// a matrix was put back, since a restored matrix must hold the very same numbers.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::equal(a.GetPtr(), a.GetPtr() + 16, b.GetPtr());
}

// Counts the entries that begin with the prefix. rfind with position 0 can match only at the
// start, so an entry that merely contains the text further on is not counted, while longer entries
// with the same beginning are.
int CountOf(const std::vector<std::string>& log, const std::string& prefix)
{
    return int(std::count_if(log.begin(), log.end(),
                             [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; }));
}

// Each test gets its own recording device, scene and build settings. SetUp installs them in the
// engine's globals and TearDown takes them out again, so a test that fills another manager slot
// has to empty that slot itself before its body ends.
class RenderLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        // The device that was current before the test is remembered and put back in TearDown. The
        // recording device is a member of the fixture and dies with it, so the global must not go
        // on pointing at it.
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        SetCurrentGfxDevice(&device);
        m_Build = CreateObjectFromCode<BuildSettings>();
        // Dynamic batching is on at the start of every test here. A test that wants one logged
        // draw for each object switches it off first.
        m_Build->enableDynamicBatching = true;
        SetGameManagerSlot(kBuildSettingsSlot, m_Build);
    }
    void TearDown() override
    {
        // The list runs from the newest object to the oldest, so whatever was made last goes
        // first.
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        // The slot is emptied before its object is deleted, so the engine does not find a deleted
        // manager through it.
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(m_Build);
        SetCurrentGfxDevice(m_Previous);
    }
    // Changes the flag on the build settings already registered in the manager slot, so the next
    // Frame draws with the new value.
    void SetDynamicBatching(bool on) { m_Build->enableDynamicBatching = on; }
    // Hands the object over to TearDown, which deletes it, and returns it so that the call can
    // wrap a creation. A test must not delete a kept object itself; objects that are meant to die
    // during the test are created without Keep.
    template <class T> T* Keep(T* object)
    {
        // Inserting at the front gives the reverse order of creation. MakeMaterial keeps the
        // shader first and its material second, so the material is deleted before the shader it
        // uses.
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }
    // Each call parses a new shader, so two materials made from the same text still have different
    // shaders. To share a shader, a test takes it from one material with GetShader. A script that
    // does not parse fails the expectation and prints its text, but the test goes on.
    Material* MakeMaterial(const std::string& text)
    {
        Shader* shader = Keep(CreateObjectFromCode<Shader>());
        const bool parsed = shader->SetScript(text);
        EXPECT_TRUE(parsed) << text;
        return Keep(Material::CreateMaterialForShader(shader, 0));
    }
    // A small quad mesh: positions only, two triangles.
    Mesh& Quad()
    {
        // The mesh is made at the first call and shared by every renderer of the test, so
        // differences between draws come from materials, places and passes and not from the
        // geometry.
        if (m_Quad == nullptr)
        {
            m_Quad = Keep(CreateObjectFromCode<Mesh>());
            const Vector3f positions[4] = {
                {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            m_Quad->SetVertices(positions, 4);
            // With x to the right and y up both triangles run clockwise: bottom left, top left,
            // top right, then bottom left, top right, bottom right. They share the diagonal from
            // vertex 0 to vertex 2.
            const uint32_t triangles[6] = {0, 3, 2, 0, 2, 1};
            EXPECT_TRUE(m_Quad->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
        }
        return *m_Quad;
    }
    // Makes an active object with a filter and a renderer of one material slot. The mesh is set
    // only after both components exist, because the filter passes it on to the renderer. Names
    // need not be unique, and the material may be null when the test sets one before its first
    // frame.
    MeshRenderer& MakeRenderer(const char* name, const Vector3f& position, Material* material)
    {
        GameObject& object = scene.MakeActive(name);
        object.FindTransform()->SetLocalPosition(position);
        MeshFilter& filter = scene.AddComponent<MeshFilter>(object);
        MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(object);
        filter.SetSharedMesh(PPtr<Mesh>(&Quad())); // handed to the renderer beside it
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
        return renderer;
    }
    // Adds a light that reaches all layers. The two refresh calls come last because they take in
    // the type, range, intensity and position set above them; a setter called after them would not
    // be covered by these calls.
    Light& AddLight(int type, const Vector3f& position, float range, int renderMode, float intensity = 1.0f)
    {
        GameObject& object = scene.MakeActive("light");
        object.FindTransform()->SetLocalPosition(position);
        Light& light = scene.AddComponent<Light>(object);
        light.SetType(type);
        light.SetRange(range);
        light.SetIntensity(intensity);
        light.SetRenderMode(renderMode);
        light.SetCullingMask(~0u);
        light.RefreshDerivedState();
        light.RefreshTransformCache();
        return light;
    }
    // At the origin, looking down +z in the world.
    Camera& MakeCamera()
    {
        // The transform is left as created, which is what puts the camera at the origin. The full
        // culling mask keeps layers from hiding anything unless a test narrows it.
        GameObject& object = scene.MakeActive("Camera");
        Camera& camera = scene.AddComponent<Camera>(object);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetCullingMask(~0u);
        return camera;
    }
    // Renders one frame of all enabled cameras and leaves its record behind. The renderers are
    // updated before the log is cleared and the counters are reset, so log and batch counts hold
    // the calls of the rendering alone and start from zero at each call.
    void Frame()
    {
        UpdateAllRenderers();
        device.log.clear();
        device.GetFrameStats().ResetDrawCounters();
        RenderManagerInstance().RenderCameras();
    }

    // Calls onPassApplied at every pass application (each sets the lighting flags); with
    // logsWorldPlaces, logs each world matrix's translation after its call.
    struct PassWatchingDevice : ovrintest::FakeGfxDevice
    {
        // Empty by default, in which case the device only records. Tests set it to a lambda that
        // samples the built-in values while a frame is running, since after the frame only the
        // last values written remain.
        std::function<void()> onPassApplied;
        bool logsWorldPlaces = false;
        void SetLightingFlags(bool on, bool specular, bool colorMaterial) override
        {
            // The callback runs before the flags reach the base class, so it sees the built-in
            // values as the loop has left them at the moment it applies the pass.
            if (onPassApplied)
                onPassApplied();
            FakeGfxDevice::SetLightingFlags(on, specular, colorMaterial);
        }
        void SetWorldMatrix(const float matrix[16]) override
        {
            FakeGfxDevice::SetWorldMatrix(matrix);
            // Elements 12 to 14 hold the translation of a column-major matrix. An object at (1, 1,
            // 7) is logged as "at 1.000000 1.000000 7.000000", which lets two logs differ when an
            // object has only moved.
            if (logsWorldPlaces)
                Log("at " + std::to_string(matrix[12]) + " " + std::to_string(matrix[13]) + " " +
                    std::to_string(matrix[14]));
        }
    };
    // Declared before the scene, so it is destroyed after it: members go in reverse order, and the
    // device still exists while the scene is torn down.
    PassWatchingDevice device;
    ovrintest::TestScene scene;

private:
    GfxDevice* m_Previous = nullptr;
    BuildSettings* m_Build = nullptr;
    // Also held in m_Objects through Keep, so TearDown deletes it there and needs no line of its
    // own for it.
    Mesh* m_Quad = nullptr;
    std::vector<Object*> m_Objects;
};
}

// Queues up to 2500 sort as opaque, later ones as transparent; a renderer behind the camera is culled.
TEST_F(RenderLoopTest, QueuesUpTo2500AreOpaqueAndCulledObjectsCostNoDraw)
{
    Camera& camera = MakeCamera();
    Material* opaque = MakeMaterial(ShaderWithPasses("Opaque", 1));
    Material* edge = MakeMaterial(ShaderWithPasses("Edge", 1));
    edge->SetCustomRenderQueue(2500);
    Material* transparent = MakeMaterial(ShaderWithPasses("Transparent", 1));
    transparent->SetCustomRenderQueue(2501);
    MakeRenderer("A", Vector3f(0, 0, 5), opaque);
    MakeRenderer("B", Vector3f(0.2f, 0, 6), edge);
    MakeRenderer("C", Vector3f(-0.2f, 0, 7), transparent);
    // Five units behind a camera that looks down +z. It shares the opaque material with A, so if
    // it were not culled the opaque list would hold three entries and not two.
    MakeRenderer("Behind", Vector3f(0, 0, -5), opaque);
    Frame();
    // The camera's loop keeps its entry lists after the frame, so they can be read here without
    // rendering again.
    const RenderLoop& loop = camera.GetRenderLoop();
    ASSERT_EQ(loop.GetOpaqueObjects().Size(), 2u);
    ASSERT_EQ(loop.GetTransparentObjects().Size(), 1u);
    EXPECT_EQ(loop.GetTransparentObjects()[0].queue, 2501);
    // Three visible objects of three materials: three draws; the one behind the camera none.
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 3) << ::testing::PrintToString(device.log);
    EXPECT_EQ(CountOf(device.log, "Clear"), 1) << "the solid-colour camera clears once";
    EXPECT_FALSE(camera.IsRendering());
}

// Each slot's entry takes its own material's shader, queue and instance IDs, also where the slots
// alternate between materials, and the next frame sees a material's shader or queue changed.
TEST_F(RenderLoopTest, EntriesFollowEachSlotsMaterialAndItsChangesBetweenFrames)
{
    Camera& camera = MakeCamera();
    Material* opaque = MakeMaterial(ShaderWithPasses("Opaque", 1));
    Material* transparent = MakeMaterial(ShaderWithPasses("Transparent", 1, "Transparent"));
    // Only the shader of this material is wanted, for the switch between the two frames. Its
    // AlphaTest queue still falls into the opaque list, as the four opaque entries of the second
    // frame show.
    Shader* other = MakeMaterial(ShaderWithPasses("Other", 1, "AlphaTest"))->GetShader();
    MeshRenderer& mixed = MakeRenderer("Mixed", Vector3f(0, 0, 5), opaque);
    // Slots 0 and 2 are opaque and slot 1 is transparent, so neighbouring slots never share a
    // material. Anything carried over from the slot before would end up in the wrong entry.
    mixed.SetMaterialCount(3);
    mixed.SetMaterialAtIndex(PPtr<Material>(transparent), 1);
    mixed.SetMaterialAtIndex(PPtr<Material>(opaque), 2);
    MakeRenderer("Plain", Vector3f(0.5f, 0, 6), opaque);
    const RenderLoop& loop = camera.GetRenderLoop();
    // Every entry against its own slot's material as it stands.
    const auto expectEntriesOfTheirSlots = [&](const RenderObjectList& entries)
    {
        for (const RenderObjectEntry& entry : entries)
        {
            const BaseRenderer& renderer = *entry.node->renderer;
            Material* material = renderer.GetMaterial(entry.materialIndex).Resolve();
            // An ASSERT inside a lambda leaves only the lambda, so after a failure here the test
            // still goes on to its next checks.
            ASSERT_NE(material, nullptr);
            EXPECT_EQ(entry.material, material) << "slot " << entry.materialIndex;
            EXPECT_EQ(entry.shader, material->GetShader()) << "slot " << entry.materialIndex;
            EXPECT_EQ(entry.shaderInstanceID, material->GetShader()->GetInstanceID());
            EXPECT_EQ(entry.materialInstanceID, material->GetInstanceID());
            // A custom queue of zero or more wins; a negative one means that the material has none
            // and the default queue of its shader counts.
            const int queue = material->GetCustomRenderQueue() >= 0
                                  ? material->GetCustomRenderQueue()
                                  : material->GetShader()->GetShaderLabShader()->GetDefaultRenderQueue();
            EXPECT_EQ(entry.queue, queue) << "slot " << entry.materialIndex;
        }
    };
    Frame();
    // The opaque entries are slots 0 and 2 of Mixed and the one slot of Plain; the transparent
    // entry is slot 1 of Mixed.
    ASSERT_EQ(loop.GetOpaqueObjects().Size(), 3u);
    ASSERT_EQ(loop.GetTransparentObjects().Size(), 1u);
    EXPECT_EQ(loop.GetTransparentObjects()[0].materialIndex, 1);
    expectEntriesOfTheirSlots(loop.GetOpaqueObjects());
    expectEntriesOfTheirSlots(loop.GetTransparentObjects());

    // A queue of 2000 moves slot 1 from the transparent list to the opaque one, which gives four
    // opaque entries and no transparent one. Both edits touch only materials and no renderer, so
    // the entries have to be made from the materials' present state.
    transparent->SetCustomRenderQueue(2000);
    opaque->SetShader(other);
    Frame();
    ASSERT_EQ(loop.GetOpaqueObjects().Size(), 4u);
    EXPECT_EQ(loop.GetTransparentObjects().Size(), 0u);
    expectEntriesOfTheirSlots(loop.GetOpaqueObjects());
    int ofOther = 0;
    for (const RenderObjectEntry& entry : loop.GetOpaqueObjects())
        ofOther += entry.shader == other ? 1 : 0;
    EXPECT_EQ(ofOther, 3) << "the opaque material's three slots draw with its new shader";
}

// Four small meshes sharing one material become one batch; with dynamic batching off, four draws.
TEST_F(RenderLoopTest, SmallMeshesOfOneMaterialMergeIntoOneDrawUnlessBatchingIsOff)
{
    Camera& camera = MakeCamera();
    Material* material = MakeMaterial(ShaderWithPasses("Shared", 1));
    // Four quads one unit wide at x -1.5, -0.5, 0.5 and 1.5, side by side in view and all at the
    // same depth.
    for (int i = 0; i < 4; ++i)
        MakeRenderer("Q", Vector3f(float(i) - 1.5f, 0, 6), material);
    Frame();
    // Merging happens when the entries are drawn, so the list still has one entry for each object.
    // The merged draw does not appear in the log as VBO::DrawVBO, which is why the batch counter
    // is checked beside the log.
    EXPECT_EQ(camera.GetRenderLoop().GetOpaqueObjects().Size(), 4u);
    EXPECT_EQ(device.GetFrameStats().batches, 1) << ::testing::PrintToString(device.log);
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 0);

    SetDynamicBatching(false);
    Frame();
    EXPECT_EQ(device.GetFrameStats().batches, 0);
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 4);
}

TEST_F(RenderLoopTest, OpaqueListsDrawEveryFirstPassBeforeSecondOnesAndTransparentObjectsKeepThemTogether)
{
    Material* material = MakeMaterial(ShaderWithPasses("Two", 2));
    RenderObjectList entries;
    VisibleNode nodes[2];
    for (int i = 0; i < 2; ++i)
    {
        RenderObjectEntry entry{};
        entry.material = material;
        entry.shader = material->GetShader();
        entry.queue = 2000;
        // Sort distances are negative and grow towards the camera: -1 is nearer than -16.
        entry.sortDistance = i == 0 ? -1.0f : -16.0f; // object 0 is nearer
        entry.node = &nodes[i];
        entries.PushBack(entry);
    }
    std::vector<RenderPassEntry> passes;
    // The low byte of passData is the pass index, with flags above it: one for an object that has
    // several passes, and one for the first of them.
    for (int object = 0; object < 2; ++object)
        for (uint32_t pass = 0; pass < 2; ++pass)
            passes.push_back({object, kPassMultiFlag | (pass == 0 ? kPassFirstFlag : 0u) | pass});
    auto order = [&](bool opaque)
    {
        std::vector<RenderPassEntry> sorted = passes;
        std::sort(sorted.begin(), sorted.end(),
                  [&](const RenderPassEntry& a, const RenderPassEntry& b) {
                      return opaque ? CompareForwardOpaque(entries, a, b)
                                    : CompareForwardTransparent(entries, a, b);
                  });
        std::string text;
        // Each pass is written as object.pass, so "1.0" is the first pass of object 1.
        for (const RenderPassEntry& entry : sorted)
            text += std::to_string(entry.objectIndex) + "." + std::to_string(entry.passData & 0xFF) + " ";
        return text;
    };
    EXPECT_EQ(order(true), "0.0 1.0 0.1 1.1 ");
    EXPECT_EQ(order(false), "1.0 1.1 0.0 0.1 ");
}

// The packed keys the forward loop sorts by give the comparators' order, field by field: every
// entry differs from the others in a few keys drawn from small sets of edge values (negative
// layers and orders, both zeros, static batches beside unbatched slots, large instance IDs).
TEST(ForwardRenderPassKeys, SortLikeTheComparators)
{
    // The ends of the 16-bit range and the values around zero: a signed field packed into a key
    // without care for its sign would put -1 after 1.
    const int16_t smalls[] = {-32768, -1, 0, 1, 32767};
    const int32_t ids[] = {std::numeric_limits<int32_t>::min(), -7, 0, 7,
                           std::numeric_limits<int32_t>::max()};
    // The two zeros compare equal as floats but differ in their bits, so a key made from the raw
    // bits would rank them apart where a float comparison leaves the decision to the next field.
    const float distances[] = {-std::numeric_limits<float>::infinity(), -16.0f, -0.0f, 0.0f, 1e-30f, 3.5f};
    RenderObjectList entries;
    std::vector<RenderPassEntry> passes;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so every run sorts the same entries. The unsigned
    // arithmetic wraps by definition, and the upper 16 bits are used because the low bits of such
    // a generator repeat after few steps.
    auto pick = [&](int count) { return int((seed = seed * 1103515245u + 12345u) >> 16) % count; };
    for (int i = 0; i < 400; ++i)
    {
        RenderObjectEntry entry{};
        // A layer or order other than zero is drawn only about once in four times. If each entry
        // had its own value here, these first fields would settle nearly all comparisons and the
        // later ones would hardly be tried.
        entry.sortingLayer = pick(4) == 0 ? smalls[pick(5)] : 0;
        entry.sortingOrder = pick(4) == 0 ? smalls[pick(5)] : 0;
        entry.queue = int16_t(pick(3) == 0 ? 2501 + pick(2) : 2000 + pick(2));
        entry.lightmapIndex = uint16_t(pick(3) == 0 ? pick(2) * 65535 : 255);
        entry.staticBatchIndex = pick(3) == 0 ? ids[pick(5)] : 0;
        // Gives 0, 32767 or 65534, values on both sides of the sign bit of a 16-bit number.
        entry.materialIndex = uint16_t(pick(3) * 32767);
        entry.shaderInstanceID = ids[pick(5)];
        entry.materialInstanceID = ids[pick(5)];
        entry.sortDistance = distances[pick(6)];
        entry.distanceSortOrder = uint16_t(pick(3) == 0 ? 65535 : pick(2));
        entries.PushBack(entry);
        // An entry has one or two passes. The second gets index 255, the largest the low byte can
        // hold, so an index that spilled into the neighbouring bits would show.
        for (uint32_t pass = 0, count = 1 + uint32_t(pick(2)); pass < count; ++pass)
            passes.push_back({i, (count > 1 ? kPassMultiFlag : 0u) | (pass == 0 ? kPassFirstFlag : 0u) |
                                     (pass * 255u) | (4u << 8)});
    }
    // All entries are sorted by both orders, whatever their queue, so each comparator is tried on
    // opaque and transparent queues alike.
    for (bool opaque : {true, false})
    {
        std::vector<RenderPassEntry> expected = passes;
        // This order is the reference. std::sort does not keep equal elements in place, so
        // comparing position by position works only when the comparators and the keys settle ties
        // between two passes in the same way.
        std::sort(expected.begin(), expected.end(),
                  [&](const RenderPassEntry& a, const RenderPassEntry& b) {
                      return opaque ? CompareForwardOpaque(entries, a, b)
                                    : CompareForwardTransparent(entries, a, b);
                  });
        std::vector<ForwardPassKey> keyed;
        for (const RenderPassEntry& pass : passes)
            keyed.push_back(MakeForwardPassKey(entries[uint32_t(pass.objectIndex)], pass, opaque));
        std::sort(keyed.begin(), keyed.end());
        ASSERT_EQ(keyed.size(), expected.size());
        for (size_t i = 0; i < keyed.size(); ++i)
        {
            // The object index alone is not enough, because both passes of one entry share it;
            // passData tells them apart.
            ASSERT_EQ(keyed[i].objectIndex, expected[i].objectIndex)
                << (opaque ? "opaque" : "transparent") << " order, position " << i;
            ASSERT_EQ(keyed[i].passData, expected[i].passData);
        }
    }
}

// Checks the pass filter alone, without a frame. ForwardAdd needs additive passes to be asked for.
// For a vertex-lit object ForwardBase drops out and Vertex or VertexLM takes over, depending on
// whether it is lightmapped. In the last row the first argument is 0 and 1 is required, which
// rules out even an Always pass.
TEST_F(RenderLoopTest, ForwardPassesByLightMode)
{
    using namespace Fragmora;
    struct Case
    {
        int lightMode;
        bool lightmapped, vertexLit, addPasses;
        uint32_t required;
        bool drawn;
    };
    const Case cases[] = {
        {kLightModeAlways, false, false, false, 0, true},
        {kLightModeForwardBase, false, false, false, 0, true},
        {kLightModeForwardAdd, false, false, false, 0, false},
        {kLightModeForwardAdd, false, false, true, 0, true},
        {kLightModeVertex, false, false, false, 0, false},
        {kLightModePrepassBase, false, false, false, 0, false},
        {kLightModeVertex, false, true, false, 0, true},
        {kLightModeVertex, true, true, false, 0, false},
        {kLightModeVertexLM, true, true, false, 0, true},
        {kLightModeVertexLMRGBM, true, true, false, 0, false},
        {kLightModeForwardBase, false, true, false, 0, false},
        {kLightModeAlways, false, false, false, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldRenderForwardPass(0, c.required, c.lightMode, c.lightmapped, false, c.vertexLit,
                                          c.addPasses),
                  c.drawn)
            << LightModeName(c.lightMode) << " lightmapped " << c.lightmapped << " vertex-lit "
            << c.vertexLit;
}

// Checks two pure mappings first, then the values that SetCameraShaderProps writes to the device
// without any frame being rendered, and last the names of four built-in vectors.
TEST_F(RenderLoopTest, ClearFlagsMapToMasksAndTheShadersSeeTheCamerasValues)
{
    // Flags 1 and 2 clear everything. Flag 3 leaves out the lowest bit, so 7 becomes 6, and flag 4
    // clears nothing. The value 7 lies past these four and gets the full mask.
    EXPECT_EQ(ClearMaskForClearFlags(1), 7u);
    EXPECT_EQ(ClearMaskForClearFlags(2), 7u);
    EXPECT_EQ(ClearMaskForClearFlags(3), 6u);
    EXPECT_EQ(ClearMaskForClearFlags(4), 0u);
    EXPECT_EQ(ClearMaskForClearFlags(7), 7u);
    // The delta time is held between 0.005 and 0.2 seconds: 0.001 is raised, 1.0 is lowered, and
    // 0.02 lies within the range and stays as it is.
    EXPECT_EQ(ClampShaderDeltaTime(0.001f), 0.005f);
    EXPECT_EQ(ClampShaderDeltaTime(1.0f), 0.2f);
    EXPECT_EQ(ClampShaderDeltaTime(0.02f), 0.02f);

    Camera& camera = MakeCamera();
    camera.SetNear(0.3f);
    camera.SetFar(1000.0f);
    camera.SetCameraShaderProps();
    const Vector4f& z = device.GetBuiltinParamValues().vectors[kShaderVecZBufferParams];
    // With near 0.3 and far 1000 the ratio far / near is 3333.33. x is one minus the ratio, y is
    // the ratio itself, and z is x divided by the far distance, about -3.332.
    EXPECT_NEAR(z.x, 1.0f - 3333.3333f, 0.01f);
    EXPECT_NEAR(z.y, 3333.3333f, 0.01f);
    EXPECT_NEAR(z.z, (1.0f - 3333.3333f) / 1000.0f, 0.0001f);
    const Vector4f& projection = device.GetBuiltinParamValues().vectors[kShaderVecProjectionParams];
    EXPECT_EQ(projection.y, 0.3f);
    EXPECT_EQ(projection.z, 1000.0f);
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecZBufferParams), "_ZBufferParams");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecFogColor), "ovrin_FogColor");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecCameraWorldClipPlanes0), "ovrin_CameraWorldClipPlanes0");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecDeltaTime), "ovrin_DeltaTime");
}

// Calls the settings' methods directly and reads what they leave on the device. Fog is tried
// switched off, on with mode 0, and on with the linear mode 1; the ambient light and the
// consistency check follow on the same object.
TEST_F(RenderLoopTest, RenderSettingsFogAndAmbient)
{
    RenderSettings* settings = Keep(CreateObjectFromCode<RenderSettings>());
    settings->Reset();
    // Points at the device's live values, so each ApplyFog in the loop is seen through it without
    // fetching it again.
    const Vector4f* vectors = device.GetBuiltinParamValues().vectors;
    struct Case
    {
        bool fog;
        int mode;
        float start, end, density;
    };
    // All three cases store the same start 5, end 50 and density 0.25. Only the third, with fog on
    // and mode 1, passes them on; the others must write 10000, 20000 and 0, a range and a density
    // with which fog has practically no effect.
    for (const Case& c :
         {Case{false, 2, 10000, 20000, 0}, Case{true, 0, 10000, 20000, 0}, Case{true, 1, 5, 50, 0.25f}})
    {
        settings->m_Fog = c.fog;
        settings->m_FogMode = c.mode;
        settings->m_LinearFogStart = 5;
        settings->m_LinearFogEnd = 50;
        settings->m_FogDensity = 0.25f;
        settings->m_FogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 1);
        settings->ApplyFog();
        // The three numbers are read from x, w and y in turn, so each must stand in the component
        // checked here and not just in the first one.
        EXPECT_EQ(vectors[kShaderVecFogStart].x, c.start);
        EXPECT_EQ(vectors[kShaderVecFogEnd].w, c.end);
        EXPECT_EQ(vectors[kShaderVecFogDensity].y, c.density);
        EXPECT_FLOAT_EQ(vectors[kShaderVecFogColor].z, 0.3f) << "the colour is written with fog off too";
    }
    settings->m_Fog = true;
    settings->m_FogDensity = 0.01f;
    // Density 0.01 over a distance of 100 gives an exponent of 1, so the factor is 1 - 1/e, about
    // 0.632. The mode is still 1 from the last case of the loop.
    EXPECT_NEAR(settings->FogDensityFactor(100.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    settings->m_Fog = false;
    EXPECT_EQ(settings->FogDensityFactor(100.0f), 0.0f);

    settings->m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    settings->ApplyToShaders();
    // The ambient colour reaches the device halved, alpha included: 0.2 becomes 0.1 and 1.0
    // becomes 0.5.
    EXPECT_FLOAT_EQ(device.ambient[0], 0.1f);
    EXPECT_FLOAT_EQ(device.ambient[3], 0.5f);

    // Both values lie outside their range on purpose. The check brings the halo strength down from
    // 1.5 to 1 and the negative density up to 0.
    settings->m_HaloStrength = 1.5f;
    settings->m_FogDensity = -0.1f;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_HaloStrength, 1.0f);
    EXPECT_EQ(settings->m_FogDensity, 0.0f);
}

// Draws the sky by direct calls, so the log holds nothing but the sky's own work, and tells the
// two kinds apart by the device calls they use.
TEST_F(RenderLoopTest, SkiesOfSixPassesDrawFaceByFaceAndOthersAsACubeWithTheMatricesRestored)
{
    Camera& camera = MakeCamera();
    camera.SetFar(1000.0f);
    // The translation makes this matrix differ from any the sky is likely to leave behind, so a
    // world matrix that was not put back shows in the comparison.
    const Matrix4x4f world = Matrix4x4f().SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world.GetPtr());
    const Matrix4x4f projection = device.GetProjectionMatrix();

    device.log.clear();
    Skybox::RenderSkybox(MakeMaterial(ShaderWithPasses("Six", 6)), camera);
    // Six passes mean one chunk of the dynamic vertex buffer for each face, and no immediate
    // vertices.
    EXPECT_EQ(CountOf(device.log, "DynamicVBO::DrawChunk"), 6);
    EXPECT_EQ(CountOf(device.log, "ImmediateVertex"), 0);
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(device.GetProjectionMatrix(), projection));

    device.log.clear();
    Skybox::RenderSkybox(MakeMaterial(ShaderWithPasses("Cube", 1)), camera);
    EXPECT_EQ(CountOf(device.log, "DynamicVBO::DrawChunk"), 0);
    // The cube goes through immediate vertices: six faces of four vertices make 24.
    EXPECT_EQ(CountOf(device.log, "ImmediateVertex"), 24);
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), world));

    device.log.clear();
    Skybox::RenderSkybox(nullptr, camera);
    EXPECT_TRUE(device.log.empty()) << "no material changes nothing";
}

// Renders one disabled camera outside the normal camera loop. The current camera and the world
// matrix are set to known values beforehand, because the call has to leave both as it found them.
TEST_F(RenderLoopTest, ARenderFromScriptDrawsADisabledCameraAndRestoresTheDevice)
{
    Camera& main = MakeCamera();
    GameObject& other = scene.MakeActive("Other");
    Camera& scripted = scene.AddComponent<Camera>(other);
    scripted.SetCullingMask(~0u);
    // The normal loop passes over a disabled camera, but a render asked for by a script has to
    // draw with it all the same.
    scripted.SetEnabled(false);
    Material* material = MakeMaterial(ShaderWithPasses("Shared", 1));
    MakeRenderer("Q", Vector3f(0, 0, 6), material);
    // This test does not go through Frame, which would otherwise bring the renderers up to date,
    // so it has to do that itself before it renders.
    UpdateAllRenderers();
    RenderManagerInstance().SetCurrentCamera(&main);
    const Matrix4x4f world = Matrix4x4f().SetTranslate(Vector3f(4, 5, 6));
    device.SetWorldMatrix(world.GetPtr());
    device.log.clear();
    scripted.RenderFromScript(0, nullptr, std::string());
    // The one quad is drawn once, by the scripted camera. The main camera is enabled but nobody
    // asks it to render here.
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 1) << ::testing::PrintToString(device.log);
    EXPECT_EQ(RenderManagerInstance().GetCurrentCamera(), &main);
    EXPECT_TRUE(SameMatrix(device.GetWorldMatrix(), world));
    EXPECT_FALSE(scripted.IsRendering());
}

namespace
{
// The built-in clear shader from the content folder; no other built-in shader.
Shader* LoadContentShader(const char* name)
{
    if (std::string(name) != "Internal-Clear.shader")
        return nullptr;
    // The shader is read from the source tree, so the test needs the sources where SourceDir
    // points. If the file cannot be opened the text stays empty, and the caller's check of the
    // shader's name then shows it.
    std::ifstream file(ovrintest::SourceDir() + "/tools/ContentWriter/Shaders/" + name);
    std::stringstream text;
    text << file.rdbuf();
    // Not handed to Keep: this function stands outside the fixture, and the test that installs it
    // deletes the shader at its end.
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(text.str());
    return shader;
}
}

// Clears with the same arguments twice, first with a viewport that covers the 16 by 16 target and
// then with its left half. The first may use the device's own clear; the second must draw a quad,
// so that the other half keeps its contents.
TEST_F(RenderLoopTest, ClearsCoverTheTargetThroughTheDeviceAndAPartialViewportWithTheClearShadersQuad)
{
    // The loader has to be in place before the first partial clear, which is what asks for the
    // clear shader.
    SetBuiltinShaderLoader(&LoadContentShader);
    device.targetWidth = device.targetHeight = 16;
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    device.SetViewport(0, 0, 16, 16);
    device.log.clear();
    ClearRenderTargetOrViewport(7, color, 1.0f, 0);
    EXPECT_EQ(CountOf(device.log, "Clear"), 1);
    EXPECT_EQ(CountOf(device.log, "ImmediateVertex"), 0);

    device.SetViewport(0, 0, 8, 16);
    device.log.clear();
    ClearRenderTargetOrViewport(7, color, 1.0f, 0);
    EXPECT_EQ(CountOf(device.log, "Clear"), 0);
    // One quad of four vertices replaces the device's clear.
    EXPECT_EQ(CountOf(device.log, "ImmediateVertex"), 4) << ::testing::PrintToString(device.log);
    ASSERT_NE(Shader::GetClearShader(), nullptr);
    Shader* clear = Shader::GetClearShader();
    EXPECT_STREQ(clear->GetName(), "Hidden/Internal-Clear");
    // The loader is a global, so it is taken out again before the next test.
    SetBuiltinShaderLoader(nullptr);
    // The clear shader and its hidden material live until shutdown; this test is the shutdown.
    std::vector<Object*> materials;
    // The materials are collected before any is deleted, so that deleting does not disturb the
    // search. Only those that use the clear shader go, and they go before the shader itself.
    Object::FindObjectsOfClassID(Material::kClassID, &materials, false);
    for (Object* object : materials)
        if (static_cast<Material*>(object)->GetShader() == clear)
            Object::DeleteObject(object);
    Object::DeleteObject(clear);
}

namespace
{
// Writes its name into the log it is given. With the device's own log, its calls and the draws
// stand in one sequence and their order can be compared. It holds a reference and a bare pointer,
// so the log and the name must outlive it.
struct RecordingRenderable : Renderable
{
    explicit RecordingRenderable(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
    void RenderRenderable(const CameraCullResults&) override { log.push_back(std::string(name)); }
    std::vector<std::string>& log;
    const char* name;
};
}

// One object sits in the Geometry queue and one at 4000, with a renderable registered at 2000 and
// another at 3000. Nothing is drawn at 3000, so that renderable has to run when the loop passes
// its queue on the way to 4000.
TEST_F(RenderLoopTest, CameraRenderablesRunOnceAtTheirQueuesBetweenTheDraws)
{
    MakeCamera();
    Material* opaque = MakeMaterial(ShaderWithPasses("Opaque", 1));
    Material* overlay = MakeMaterial(ShaderWithPasses("Overlay", 1));
    overlay->SetCustomRenderQueue(4000);
    MakeRenderer("A", Vector3f(0, 0, 5), opaque);
    MakeRenderer("B", Vector3f(0, 0, 6), overlay);
    RecordingRenderable atGeometry(device.log, "renderable 2000"),
        atTransparent(device.log, "renderable 3000");
    RenderManagerInstance().AddCameraRenderable(atGeometry, 2000);
    RenderManagerInstance().AddCameraRenderable(atTransparent, 3000);
    Frame();
    // The renderables are locals of this test, so the manager has to forget them before they go
    // out of scope.
    RenderManagerInstance().RemoveCameraRenderable(atGeometry);
    RenderManagerInstance().RemoveCameraRenderable(atTransparent);
    // Everything but the renderables' entries and the draws is dropped, and each draw is shortened
    // to one word, so the comparison does not depend on the details of a draw's log text.
    std::vector<std::string> order;
    for (const std::string& entry : device.log)
        if (entry.rfind("renderable", 0) == 0 || entry.rfind("VBO::DrawVBO", 0) == 0)
            order.push_back(entry.rfind("renderable", 0) == 0 ? entry : "draw");
    // Queue 2000 starts with its renderable; the transparent list's queue 4000 runs the 3000 one first.
    EXPECT_EQ(order, (std::vector<std::string>{"renderable 2000", "draw", "renderable 3000", "draw"}));
}

namespace
{
// A renderable whose call runs a script's change in the middle of the frame.
struct ChangingRenderable : Renderable
{
    // Takes any function, so a test can change lights or settings, or delete objects, between two
    // queues of a running frame. What the function captures by reference must still exist when the
    // frame runs.
    explicit ChangingRenderable(std::function<void()> change) : change(std::move(change)) {}
    void RenderRenderable(const CameraCullResults&) override { change(); }
    std::function<void()> change;
};
}

// The loop sets the ambient light and a base pass's harmonics and main light only when they may
// differ from what it set last: each base pass must still see the values of its own frame, after an
// additive pass wrote its light over the main light's, after a queue's callback changed the ambient
// and the sun, and in the next frame after the sun changed between frames.
TEST_F(RenderLoopTest, EveryBasePassSeesItsAmbientAndMainLightAfterAddPassesCallbacksAndChangesBetweenFrames)
{
    MakeCamera();
    const std::string lit =
        "Shader \"Lit\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
        "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Color (1, 1, 1, 1) } } }";
    Material* geometry = MakeMaterial(lit);
    Material* later = MakeMaterial(lit);
    // Queue 2100 puts C behind the callback registered at 2100, while A and B in the default queue
    // are drawn before it.
    later->SetCustomRenderQueue(2100);
    // A is drawn first and alone reaches the point light (a base and an additive pass); B follows in
    // the same queue (base only), C in a later queue (the sorting orders keep them in that order).
    MakeRenderer("A", Vector3f(-2, 0, 5), geometry);
    // The sorting orders 0, 1 and 2 settle the order, since A and B are equally far from the
    // camera and distance could not.
    MakeRenderer("B", Vector3f(2, 0, 5), geometry).SetSortingOrder(1);
    MakeRenderer("C", Vector3f(0, 2, 5), later).SetSortingOrder(2);
    RenderSettings* settings = Keep(CreateObjectFromCode<RenderSettings>());
    settings->Reset();
    settings->m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    // The loop reads the settings through this slot. It is emptied at the end of the test, before
    // TearDown deletes the object.
    SetGameManagerSlot(kRenderSettingsSlot, settings);
    Light& sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), 1.5f, kLightRenderAuto);
    sun.SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Stands at A's centre with a range of 1.5. B is four units away, and even the nearest corner
    // of C, at (-0.5, 1.5), is about 2.1 away, so A alone gets an additive pass.
    AddLight(kLightPoint, Vector3f(-2, 0, 5), 1.5f, kLightRenderImportant);

    // What each pass application sees: the ambient, the pixel light's colour and position.
    struct Seen
    {
        float ambient;
        float lightRed;
        // The w of the light position is 0 for the directional sun and 1 for a point light, so it
        // tells which light a pass was given.
        float lightW;
    };
    std::vector<Seen> seen;
    device.onPassApplied = [&]
    {
        const Vector4f* vectors = device.GetBuiltinParamValues().vectors;
        seen.push_back({device.ambient[0], vectors[kShaderVecPixelLightColor0].x,
                        vectors[kShaderVecWorldSpaceLightPos0].w});
    };
    // Runs between B and C. The ambient goes from 0.2 to 0.6, which the device sees as 0.1 and
    // 0.3, and the sun's red is halved. A and B have been drawn by then and must have seen the
    // older values.
    ChangingRenderable change(
        [&]
        {
            settings->m_AmbientLight = ColorRGBAf(0.6f, 0.6f, 0.6f, 1.0f);
            sun.SetColor(ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f));
        });
    RenderManagerInstance().AddCameraRenderable(change, 2100);
    Frame();
    RenderManagerInstance().RemoveCameraRenderable(change);
    // Read after the frame, so this is the sun as the callback left it. The passes before the
    // callback must show twice this red.
    const float red = sun.GetFinalColor().r;
    ASSERT_EQ(seen.size(), 4u) << "A's base and additive passes, B's and C's base passes";
    EXPECT_EQ(seen[0].lightW, 0.0f) << "A's base pass: the sun";
    EXPECT_EQ(seen[1].lightW, 1.0f) << "A's additive pass: the point light";
    EXPECT_EQ(seen[2].lightW, 0.0f) << "B's base pass: the sun again, after A's additive pass";
    EXPECT_FLOAT_EQ(seen[2].lightRed, seen[0].lightRed);
    EXPECT_FLOAT_EQ(seen[2].ambient, 0.1f);
    EXPECT_EQ(seen[3].lightW, 0.0f);
    EXPECT_FLOAT_EQ(seen[3].lightRed, red) << "C's base pass: the sun as the callback left it";
    EXPECT_FLOAT_EQ(seen[3].ambient, 0.3f) << "C's base pass: the ambient as the callback left it";
    EXPECT_FLOAT_EQ(seen[0].lightRed, 2.0f * red) << "the callback halved the sun";

    seen.clear();
    // The callback is no longer registered, so this frame has one sun and one ambient from start
    // to end: 0.4 is seen as 0.2 by every base pass.
    sun.SetColor(ColorRGBAf(0.25f, 0.0f, 0.0f, 1.0f));
    settings->m_AmbientLight = ColorRGBAf(0.4f, 0.4f, 0.4f, 1.0f);
    Frame();
    ASSERT_EQ(seen.size(), 4u);
    // Pass 1 is A's additive pass, which carries the point light's colour, so it is left out.
    for (size_t pass : {size_t(0), size_t(2), size_t(3)})
    {
        EXPECT_FLOAT_EQ(seen[pass].lightRed, sun.GetFinalColor().r) << "pass " << pass;
        EXPECT_FLOAT_EQ(seen[pass].ambient, 0.2f) << "pass " << pass;
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
}

// A camera keeps its objects' light indices and light choices from one frame to the next while
// nothing they read changed. After each change the engine allows between two frames, the kept
// camera's base passes must see the very values a camera drawing for the first time sees.
TEST_F(RenderLoopTest, LightChoicesKeptBetweenFramesFollowEveryChangeOfLightsRenderersAndCamera)
{
    const std::string vertexLit =
        "Shader \"VertexLights\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
        "Color (1, 1, 1, 1) } } }";
    // Used by the change that swaps a material: the object then has an additive pass as well,
    // which the shader of the first material lacks.
    const std::string withAdd =
        "Shader \"WithAdd\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
        "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Color (1, 1, 1, 1) } } }";
    Material* material = MakeMaterial(vertexLit);
    Material* other = MakeMaterial(withAdd);
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
        renderers.push_back(
            &MakeRenderer("Lit", Vector3f(-2.5f + float(i), 0.5f * float(i % 2), 6), material));
    // One directional light and two point lights marked not important, so the point lights are
    // meant to reach the objects through the vertex lights and harmonics and not through a pixel
    // light of their own.
    Light& sun = AddLight(kLightDirectional, Vector3f(0, 0, 0), 3.0f, kLightRenderAuto, 0.5f);
    Light& near = AddLight(kLightPoint, Vector3f(-1.5f, 0, 5), 3.0f, kLightRenderNotImportant, 0.8f);
    Light& far = AddLight(kLightPoint, Vector3f(1.5f, 0, 5), 3.0f, kLightRenderNotImportant, 0.4f);

    // Every built-in value a base pass reads of its lights, at each pass application.
    std::vector<std::vector<float>> seen;
    device.onPassApplied = [&]
    {
        const Vector4f* vectors = device.GetBuiltinParamValues().vectors;
        std::vector<float> values;
        // Each vector adds its four floats, x to w, so two passes are equal only when every
        // component is the same.
        for (int v : {int(kShaderVecWorldSpaceLightPos0), int(kShaderVecPixelLightColor0)})
            values.insert(values.end(), &vectors[v].x, &vectors[v].x + 4);
        for (int v = kShaderVecLightColor0; v < kShaderVecLightColor0 + 4; ++v)
            values.insert(values.end(), &vectors[v].x, &vectors[v].x + 4);
        // The loops here and below walk ranges of the built-in vector list with both ends
        // included. They rely on the vectors between the two names standing next to each other in
        // that list.
        for (int v = kShaderVec4LightPosX0; v <= kShaderVec4LightAtten0; ++v)
            values.insert(values.end(), &vectors[v].x, &vectors[v].x + 4);
        for (int v = kShaderVecSHAr; v <= kShaderVecSHC; ++v)
            values.insert(values.end(), &vectors[v].x, &vectors[v].x + 4);
        seen.push_back(values);
    };
    Camera& kept = MakeCamera();
    // Renders the same scene with a camera that has no history. The kept camera is switched off
    // meanwhile so that only one camera's passes are recorded. The new camera takes over the kept
    // one's position but not its rotation, so a change that turned the kept camera would have to
    // be copied here too.
    auto freshFrame = [&]
    {
        kept.SetEnabled(false);
        GameObject& object = scene.MakeActive("Fresh camera");
        object.FindTransform()->SetLocalPosition(kept.GetGameObject().FindTransform()->GetLocalPosition());
        Camera& fresh = scene.AddComponent<Camera>(object);
        fresh.SetClearFlags(kCameraClearSolidColor);
        fresh.SetCullingMask(~0u);
        seen.clear();
        Frame();
        // Destroyed at once, so the next step again begins with a camera that has never drawn.
        DestroyGameObjectImmediate(object);
        kept.SetEnabled(true);
        return seen;
    };
    // The first frame makes the light choices and the second runs with them already there, so the
    // first change meets a warm camera.
    Frame();
    Frame();

    struct Change
    {
        const char* what;
        std::function<void()> make;
    };
    // The changes build on one another and none is undone except where a later step does so, as
    // with renderer 0, disabled and later enabled. Renderer 3 is destroyed halfway while its
    // pointer stays in the vector, so no step after that may touch it.
    const Change changes[] = {
        {"nothing", [] {}},
        {"a renderer moved",
         [&] { renderers[1]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(2.5f, 0.5f, 9.0f)); }},
        {"a light moved",
         [&] { near.GetGameObject().FindTransform()->SetLocalPosition(Vector3f(2.0f, 0.2f, 5.5f)); }},
        {"a light's intensity changed", [&] { far.SetIntensity(0.05f); }},
        {"a light's range changed", [&] { far.SetRange(1.0f); }},
        {"the sun turned",
         [&] {
             // The squares of the four components add up to 1.0025, so the rotation is normalized
             // before it is set.
             sun.GetGameObject().FindTransform()->SetLocalRotation(NormalizeSafe(Quaternionf(0.3f, 0.1f, 0, 0.95f)));
         }},
        {"a renderer left the sun's layers",
         [&]
         {
             // Two edits that work only together: the renderer moves to layer 5 and the sun's mask
             // drops bit 5. The sun must then vanish from this one object's values and stay for
             // the others.
             renderers[2]->GetGameObject().SetLayer(5);
             sun.SetCullingMask(~(1u << 5));
         }},
        {"a light was added",
         [&] { AddLight(kLightPoint, Vector3f(0, 0.5f, 5.5f), 3.0f, kLightRenderNotImportant, 0.9f); }},
        {"a light was disabled", [&] { near.SetEnabled(false); }},
        {"a renderer was disabled", [&] { renderers[0]->SetEnabled(false); }},
        {"a renderer was destroyed", [&] { DestroyGameObjectImmediate(renderers[3]->GetGameObject()); }},
        {"a renderer's material changed", [&] { renderers[4]->SetMaterialAtIndex(PPtr<Material>(other), 0); }},
        {"the camera moved",
         [&] { kept.GetGameObject().FindTransform()->SetLocalPosition(Vector3f(0.3f, -0.2f, 0.4f)); }},
        {"a renderer was enabled", [&] { renderers[0]->SetEnabled(true); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.make();
        seen.clear();
        Frame();
        const std::vector<std::vector<float>> ofKept = seen;
        // Two empty recordings would compare equal, so at least one pass must have been seen.
        ASSERT_FALSE(ofKept.empty());
        EXPECT_EQ(ofKept, freshFrame());
        // The kept camera's next frame, now warm with the change.
        seen.clear();
        Frame();
        EXPECT_EQ(seen, ofKept);
    }
}

// A camera keeps its last cull's visible lists while nothing they depend on changed: after each
// change below, its frame (device calls, world places and entries) equals one culled from scratch.
TEST_F(RenderLoopTest, AKeptCullFollowsEveryChangeOfRenderersTransformsCameraAndSettings)
{
    // With batching off every visible renderer gives its own draw in the log, so the number of
    // draws is the number of visible renderers.
    SetDynamicBatching(false);
    device.logsWorldPlaces = true;
    Material* material = MakeMaterial(ShaderWithPasses("Kept", 1));
    Material* other = MakeMaterial(ShaderWithPasses("Other", 1));
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
        renderers.push_back(&MakeRenderer("Seen", Vector3f(-2.5f + float(i), 0.3f * float(i % 3), 6), material));
    // Two levels of one group at 8 units: the far level is drawn until the bias doubles the distances.
    MeshRenderer& nearLevel = MakeRenderer("Near level", Vector3f(0, -1, 8), material);
    MeshRenderer& farLevel = MakeRenderer("Far level", Vector3f(0.5f, -1, 8), other);
    // The group is made inactive and activated only after its size and levels are set.
    GameObject& groupObject = scene.MakeGameObject("Group");
    groupObject.FindTransform()->SetLocalPosition(Vector3f(0, -1, 8));
    LODGroup& group = scene.AddComponent<LODGroup>(groupObject);
    group.SetSize(1.0f);
    // At 8 units and with a field of view of 60 degrees, a height of 1 covers about 0.108 of the
    // screen: below the near level's 0.15 and above the far level's 0.01. Doubled, it is 0.216 and
    // reaches the near level.
    std::vector<LOD> levels(2);
    levels[0].screenRelativeHeight = 0.15f;
    levels[0].renderers.push_back({PPtr<Renderer>(&nearLevel)});
    levels[1].screenRelativeHeight = 0.01f;
    levels[1].renderers.push_back({PPtr<Renderer>(&farLevel)});
    group.SetLODs(levels);
    groupObject.Activate();
    // The bias belongs to a global manager, so it is set to 1 here and again at the end of the
    // test.
    LODGroupManagerInstance().SetLODBias(1.0f);
    Camera& camera = MakeCamera();
    Transform& eye = *camera.GetGameObject().FindTransform();

    // Renders a frame and returns the device log followed by a line for each entry: object name,
    // material ID, queue and sort distance. A difference in culling, in places or in the keys
    // therefore shows as a difference between two lists of strings.
    const auto record = [&]
    {
        Frame();
        std::vector<std::string> calls = device.log;
        for (const RenderObjectList* list :
             {&camera.GetRenderLoop().GetOpaqueObjects(), &camera.GetRenderLoop().GetTransparentObjects()})
            for (uint32_t i = 0; i < list->Size(); ++i)
            {
                const RenderObjectEntry& entry = (*list)[i];
                // A node's renderer need not be a component of the scene: for the mesh drawn for
                // one frame the cast gives null and a fixed label stands in for the name.
                const auto* drawn = dynamic_cast<const Renderer*>(entry.node->renderer);
                calls.push_back(std::string(drawn != nullptr ? drawn->GetGameObject().GetName() : "one-frame") +
                                " " + std::to_string(entry.materialInstanceID) + " " +
                                std::to_string(entry.queue) + " " + std::to_string(entry.sortDistance));
            }
        return calls;
    };
    // Taking the results moves them out of the loop, so they must be handed back. Otherwise the
    // next frame would have no last cull to start from, and asking would change what is being
    // measured. The flag is read before the move, after which the pointer is empty.
    const auto keptCull = [&]
    {
        std::unique_ptr<CameraCullResults> kept = camera.GetRenderLoop().TakeCullResults();
        const bool listsKept = kept != nullptr && kept->visibleListCache.kept;
        camera.GetRenderLoop().KeepCullResults(std::move(kept));
        return listsKept;
    };
    const auto fromScratch = [&]
    {
        // The returned results are dropped on the spot, which destroys them, so the frame that
        // follows has to cull the whole scene anew.
        camera.GetRenderLoop().TakeCullResults();
        return record();
    };
    // The last cull's visible lists of the scene's nodes, which say who becomes visible.
    const auto visibleLists = [&]
    {
        std::unique_ptr<CameraCullResults> results = camera.GetRenderLoop().TakeCullResults();
        std::vector<std::vector<int32_t>> lists;
        // Copies the lists from the first up to and including kCullListScene. As in keptCull, the
        // results go back afterwards so that the next frame can still use them.
        if (results != nullptr)
            lists.assign(std::begin(results->visibleIndices),
                         std::begin(results->visibleIndices) + kCullListScene + 1);
        camera.GetRenderLoop().KeepCullResults(std::move(results));
        return lists;
    };
    // The first frame culls from nothing and the second finds the scene unchanged, so from the
    // second on the lists must count as kept.
    record();
    std::vector<std::string> last = record();
    ASSERT_TRUE(keptCull());
    // The six quads of the row and one of the two detail levels.
    ASSERT_EQ(CountOf(last, "VBO::DrawVBO"), 7);

    struct Change
    {
        const char* what;
        std::function<void()> make;
        // Tells whether the frame must differ from the one before it. Without this check a change
        // that had no effect would pass, since the kept and the fresh frame would agree anyway.
        bool showsInFrame;
    };
    float distances[Camera::kLayerCount] = {};
    const Change changes[] = {
        {"nothing", [] {}, false},
        {"a renderer moved", [&] { renderers[1]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(1, 1, 7)); },
         true},
        {"a renderer moved out of view",
         [&] { renderers[2]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(0, 0, -4)); }, true},
        {"a renderer moved back into view",
         [&] { renderers[2]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(-0.5f, 0.6f, 6)); },
         true},
        {"one renderer moved out of view and another within it",
         [&]
         {
             // One renderer changes its visibility and the other only its place, in the same
             // frame, so the lists have to lose an index while a renderer that stays in them has
             // moved.
             renderers[2]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(0, 0, -4));
             renderers[5]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(2, 0.3f, 7));
         },
         true},
        {"a renderer moved into view and out again",
         [&]
         {
             // The renderer ends where it started, behind the camera, so the frame must look like
             // the last one although the transform was changed twice.
             Transform& moved = *renderers[2]->GetGameObject().FindTransform();
             moved.SetLocalPosition(Vector3f(1, 1, 7));
             moved.SetLocalPosition(Vector3f(0, 0, -4));
         },
         false},
        {"the renderer moved within the view went back",
         [&] { renderers[5]->GetGameObject().FindTransform()->SetLocalPosition(Vector3f(2.5f, 0.6f, 6)); },
         true},
        {"a renderer was disabled", [&] { renderers[0]->SetEnabled(false); }, true},
        {"a renderer was enabled", [&] { renderers[0]->SetEnabled(true); }, true},
        {"a renderer was destroyed", [&] { DestroyGameObjectImmediate(renderers[3]->GetGameObject()); }, true},
        {"a renderer was added", [&] { MakeRenderer("Added", Vector3f(0.5f, 0.5f, 5), material); }, true},
        {"the camera's mask left out a layer no renderer is on", [&] { camera.SetCullingMask(~(1u << 5)); }, false},
        {"a renderer moved to that layer", [&] { renderers[4]->GetGameObject().SetLayer(5); }, true},
        {"the camera's mask took the layer back", [&] { camera.SetCullingMask(~0u); }, true},
        {"a renderer's material changed", [&] { renderers[5]->SetMaterialAtIndex(PPtr<Material>(other), 0); },
         true},
        {"a material's queue changed", [&] { other->SetCustomRenderQueue(3000); }, true},
        {"a light was added", [&] { AddLight(kLightPoint, Vector3f(0, 0, 5), 3.0f, kLightRenderNotImportant); },
         false},
        {"the camera moved", [&] { eye.SetLocalPosition(Vector3f(1.5f, 0, 0)); }, true},
        {"the camera's far plane came nearer", [&] { camera.SetFar(2.0f); }, true},
        {"the camera's far plane went back", [&] { camera.SetFar(1000.0f); }, true},
        {"the camera's field of view narrowed", [&] { camera.SetFieldOfView(20.0f); }, true},
        {"the camera turned", [&] { eye.SetLocalRotation(NormalizeSafe(Quaternionf(0, 0.38f, 0, 0.92f))); },
         true},
        {"the camera went back",
         [&]
         {
             // Undoes the turn, the move and the narrower view together, so the steps that follow
             // start from a camera at the origin that looks down +z.
             camera.SetFieldOfView(60.0f);
             camera.SetFar(1000.0f);
             eye.SetLocalRotation(Quaternionf(0, 0, 0, 1));
             eye.SetLocalPosition(Vector3f(0, 0, 0));
         },
         true},
        {"the camera's viewport narrowed", [&] { camera.SetNormalizedViewportRect(Rectf(0, 0, 0.3f, 1)); }, true},
        {"the camera's viewport widened", [&] { camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1)); }, true},
        {"the LOD bias doubled the switch distances", [&] { LODGroupManagerInstance().SetLODBias(2.0f); }, true},
        // Set for every layer: with the camera at the origin the planar and spherical distances
        // are the same numbers, and only the mode tells them apart.
        {"a layer's cull distance",
         [&]
         {
             // Every layer gets the limit of 1000 and then layer 0 gets 6.5, a distance between
             // the quads that stand at z 6 and the objects at z 7 and 8.
             std::fill(std::begin(distances), std::end(distances), 1000.0f);
             distances[0] = 6.5f;
             camera.SetLayerCullDistances(distances);
         },
         true},
        {"the layer distances turned spherical", [&] { camera.SetLayerCullSpherical(true); }, true},
        {"a layer's spherical distance grew",
         [&]
         {
             distances[0] = 7.5f;
             camera.SetLayerCullDistances(distances);
         },
         true},
        {"a mesh drawn for one frame",
         [&]
         {
             Matrix4x4f place;
             place.SetTranslate(Vector3f(-0.5f, 0, 5));
             CreateMeshIntermediateRenderer(place, &Quad(), PPtr<Material>(material), 0, true, true, 0, nullptr);
             // Two frames are rendered inside this step: one with the extra mesh and one after it
             // has been cleared, which must have exactly one draw less. When the loop records its
             // own frame the scene is back as it was, so nothing may differ from the last step.
             const int before = CountOf(record(), "VBO::DrawVBO");
             IntermediateRenderersClear();
             EXPECT_EQ(CountOf(record(), "VBO::DrawVBO"), before - 1);
         },
         false},
        {"the camera took a view of its own",
         [&] { camera.SetWorldToCameraMatrix(camera.GetWorldToCameraMatrix()); }, false},
        // The spherical distances are measured from the transform, the planes from the view.
        {"the camera's transform moved under it", [&] { eye.SetLocalPosition(Vector3f(-2.0f, 0, 0)); }, true},
        {"the layer distances turned planar again", [&] { camera.SetLayerCullSpherical(false); }, true},
        // The same planes through a view turned a quarter about its y axis and a projection turned
        // back (exact in floats): only the forward axis that planar distances are measured along moves.
        {"the view turned a quarter and the projection back",
         [&]
         {
             Matrix4x4f turn, back;
             QuaternionToMatrix4x4(Quaternionf(0, 0.70710678f, 0, 0.70710678f), turn);
             // The entries of a quarter turn are 0, 1 or -1. Rounding removes what the float
             // quaternion left beside them, so the products below lose no precision.
             for (float& value : turn.m_Data)
                 value = std::round(value);
             turn.InvertAffine(back);
             // The inverse turn goes on the right of the projection and the turn on the left of
             // the view, so in projection times view the two cancel and the frustum planes stay
             // the same. Each matrix has changed all the same.
             camera.SetProjectionMatrix(camera.GetProjectionMatrix() * back);
             camera.SetWorldToCameraMatrix(turn * camera.GetWorldToCameraMatrix());
         },
         true},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.make();
        // The order matters: the kept frame and its lists are taken first, then the cull is
        // dropped and the same scene is rendered from scratch, and the second call of visibleLists
        // reads the lists of that fresh cull.
        const std::vector<std::string> kept = record();
        const std::vector<std::vector<int32_t>> keptLists = visibleLists();
        const std::vector<std::string> fresh = fromScratch();
        EXPECT_EQ(kept, fresh);
        EXPECT_EQ(keptLists, visibleLists());
        if (change.showsInFrame)
            EXPECT_NE(fresh, last);
        // Warm again with the change: the still frame keeps its lists and draws the same.
        EXPECT_EQ(record(), fresh);
        EXPECT_TRUE(keptCull());
        // The fresh frame becomes the reference against which the next change must show or not
        // show.
        last = fresh;
    }
    LODGroupManagerInstance().SetLODBias(1.0f);
}

// Renders one lit object first with the sun alone and then with two more pixel lights, and
// compares the draw and scissor counts of the two frames.
TEST_F(RenderLoopTest, BaseAndAddPassesDrawTheBaseOnceAndOneAddDrawPerExtraPixelLightWithinItsRectangle)
{
    MakeCamera();
    Material* material = MakeMaterial(
        "Shader \"Lit\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
        "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Color (1, 1, 1, 1) } } }");
    MakeRenderer("Lit", Vector3f(0, 0, 5), material);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 4.0f, kLightRenderAuto);
    // Without extra per-pixel lights the add pass is not drawn.
    Frame();
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 1) << ::testing::PrintToString(device.log);
    // The frame sets a number of scissor rectangles even without point lights. Taking that number
    // off later leaves those that belong to the lights.
    const int scissorsWithoutPointLights = CountOf(device.log, "SetScissorRect");

    // Both lights are about one unit from the quad with a range of 4, so both reach it. One base
    // draw and two additive draws make three.
    AddLight(kLightPoint, Vector3f(1, 0, 5), 4.0f, kLightRenderImportant);
    AddLight(kLightPoint, Vector3f(-1, 0.5f, 5), 4.0f, kLightRenderImportant);
    Frame();
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 3) << ::testing::PrintToString(device.log);
    EXPECT_EQ(CountOf(device.log, "SetScissorRect") - scissorsWithoutPointLights, 2)
        << "each point light draws within its rectangle";
    // The built-in values stay on the device after the frame, so they show the light of the draw
    // that came last.
    const Vector4f& lastPosition = device.GetBuiltinParamValues().vectors[kShaderVecWorldSpaceLightPos0];
    EXPECT_EQ(lastPosition.w, 1.0f) << "the last draw was a point light's";
}

// The vertex-lit counterpart of the forward filter's table. Always passes are drawn either way,
// Vertex only without a lightmap, VertexLM only with one that is not RGBM, and VertexLMRGBM only
// with one that is. Forward and prepass modes are never drawn here, and a required value of 1
// against a first argument of 0 excludes the pass.
TEST_F(RenderLoopTest, VertexLitPassesByLightMode)
{
    using namespace Fragmora;
    struct Case
    {
        int lightMode;
        bool lightmapped, rgbm;
        uint32_t required;
        bool drawn;
    };
    const Case cases[] = {
        {kLightModeAlways, false, false, 0, true},        {kLightModeAlways, true, false, 0, true},
        {kLightModeVertex, false, false, 0, true},        {kLightModeVertex, true, false, 0, false},
        {kLightModeVertexLM, true, false, 0, true},       {kLightModeVertexLM, false, false, 0, false},
        {kLightModeVertexLM, true, true, 0, false},       {kLightModeVertexLMRGBM, true, true, 0, true},
        {kLightModeVertexLMRGBM, true, false, 0, false},  {kLightModeForwardBase, false, false, 0, false},
        {kLightModeForwardAdd, false, false, 0, false},   {kLightModePrepassBase, false, false, 0, false},
        {kLightModePrepassFinal, false, false, 0, false}, {kLightModeVertex, false, false, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldRenderVertexLitPass(0, c.required, c.lightMode, c.lightmapped, c.rgbm), c.drawn)
            << LightModeName(c.lightMode) << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm;
}

// First passes of an opaque queue before second ones; a transparent object's passes together,
// farthest first; static batches ascending (the forward loop runs them descending).
TEST_F(RenderLoopTest, VertexLitOrdersKeepTransparentPassesTogetherAndStaticBatchesAscending)
{
    Material* material = MakeMaterial(ShaderWithPasses("Two", 2));
    RenderObjectList entries;
    VisibleNode nodes[3];
    for (int i = 0; i < 3; ++i)
    {
        RenderObjectEntry entry{};
        entry.material = material;
        entry.shader = material->GetShader();
        entry.queue = 2000;
        // The keys are -1, -16 and -31, from nearest to farthest.
        entry.sortDistance = -1.0f - float(i) * 15.0f; // object 0 is nearest
        entry.node = &nodes[i];
        entries.PushBack(entry);
    }
    std::vector<RenderPassEntry> passes;
    // Only objects 0 and 1 take part in the first two orders; the third entry is there for the
    // static batches below.
    for (int object = 0; object < 2; ++object)
        for (uint32_t pass = 0; pass < 2; ++pass)
            passes.push_back({object, kVertexLitPassMultiFlag | (pass == 0 ? kVertexLitPassFirstFlag : 0u) | pass});
    auto order = [&](bool opaque)
    {
        std::vector<RenderPassEntry> sorted = passes;
        std::sort(sorted.begin(), sorted.end(),
                  [&](const RenderPassEntry& a, const RenderPassEntry& b) {
                      return opaque ? CompareVertexLitOpaque(entries, a, b)
                                    : CompareVertexLitTransparent(entries, a, b);
                  });
        std::string text;
        for (const RenderPassEntry& entry : sorted)
            text += std::to_string(entry.objectIndex) + "." + std::to_string(entry.passData & 0xFF) + " ";
        return text;
    };
    EXPECT_EQ(order(true), "0.0 1.0 0.1 1.1 ");
    EXPECT_EQ(order(false), "1.0 1.1 0.0 0.1 ");

    // Batched slots: the lower batch index first here, the higher in the forward loop.
    passes = {{1, kVertexLitPassFirstFlag}, {2, kVertexLitPassFirstFlag}};
    // Entry 1 is nearer but has the higher batch index, and the expected order "2.0 1.0" puts
    // entry 2 first. The batch index thus outranks the distance. The lambda holds passes by
    // reference and so sorts the two new ones.
    entries[1].staticBatchIndex = 7;
    entries[2].staticBatchIndex = 3;
    EXPECT_EQ(order(true), "2.0 1.0 ");
    // The same two entries under the forward comparator: batch 7 comes before batch 3.
    const RenderPassEntry forwardA = {1, kPassFirstFlag}, forwardB = {2, kPassFirstFlag};
    EXPECT_TRUE(CompareForwardOpaque(entries, forwardA, forwardB));
}

namespace
{
// A vertex-lit pass that lights (the device gets a material) and a lightmapped one that does not.
const char* kVertexAndLightmapPasses =
    "Shader \"VertexLit\" { SubShader { "
    "Pass { Tags { \"LightMode\" = \"Vertex\" } Material { Diffuse (1, 1, 1, 1) } Lighting On } "
    "Pass { Tags { \"LightMode\" = \"VertexLM\" } Color (1, 1, 1, 1) } } }";
}

// The vertex-lit path draws both lists with the vertex-lit loop: forward-only passes draw nothing,
// "ALWAYS" passes draw in both lists.
TEST_F(RenderLoopTest, AVertexLitCameraDrawsBothListsWithTheVertexLitPassesOnly)
{
    Camera& camera = MakeCamera();
    Material* forwardOnly = MakeMaterial("Shader \"F\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                                         "Color (1, 1, 1, 1) } } }");
    Material* always = MakeMaterial(ShaderWithPasses("Always", 1));
    Material* alwaysTransparent = MakeMaterial(ShaderWithPasses("AlwaysTransparent", 1, "Transparent"));
    MakeRenderer("F", Vector3f(0, 0, 5), forwardOnly);
    MakeRenderer("A", Vector3f(0.2f, 0, 6), always);
    MakeRenderer("T", Vector3f(-0.2f, 0, 7), alwaysTransparent);
    // Switched off so that the number of logged draws is the number of passes drawn.
    SetDynamicBatching(false);
    camera.SetRenderingPathSetting(kRenderPathForward);
    Frame();
    // On the forward path all three objects draw: the ForwardBase pass and the two passes without
    // a light mode.
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 3) << ::testing::PrintToString(device.log);
    camera.SetRenderingPathSetting(kRenderPathVertexLit);
    // The setting is what the camera asks for and GetRenderingPath is what it uses, so the test
    // goes on only if the two agree.
    ASSERT_EQ(camera.GetRenderingPath(), kRenderPathVertexLit);
    Frame();
    // The forward-only object is still in the opaque list. Its pass is turned away only when the
    // list is drawn, so there are three entries but two draws.
    EXPECT_EQ(camera.GetRenderLoop().GetOpaqueObjects().Size(), 2u);
    EXPECT_EQ(camera.GetRenderLoop().GetTransparentObjects().Size(), 1u);
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 2) << ::testing::PrintToString(device.log);
    EXPECT_EQ(CountOf(device.log, "Clear"), 1);
    // The wireframe state is read once and put back once.
    EXPECT_EQ(CountOf(device.log, "GetWireframe"), 1);
    EXPECT_EQ(CountOf(device.log, "SetWireframe"), 1);
}

// Lightmapped here means an index into the lightmap list whose entry has its texture: index 0
// draws "VERTEXLM"; 1 (below 254 but past the list), 254 and 255 draw "VERTEX", lit by the scene's
// light.
TEST_F(RenderLoopTest, VertexLitLightmapIndicesPastTheListDrawTheVertexPass)
{
    Camera& camera = MakeCamera();
    camera.SetRenderingPathSetting(kRenderPathVertexLit);
    Texture2D* lightmap = Keep(CreateObjectFromCode<Texture2D>());
    LightmapSettings* lightmaps = Keep(CreateObjectFromCode<LightmapSettings>());
    lightmaps->m_Lightmaps.push_back({PPtr<Texture2D>(lightmap), {}, {}});
    // The table is built from the list of lightmaps, so it has to be rebuilt after the list is
    // filled.
    lightmaps->RebuildTextureIdTable();
    SetGameManagerSlot(kLightmapSettingsSlot, lightmaps);
    Material* material = MakeMaterial(kVertexAndLightmapPasses);
    MeshRenderer& renderer = MakeRenderer("Lit", Vector3f(0, 0, 5), material);
    GameObject& lamp = scene.MakeActive("Lamp");
    Light& light = scene.AddComponent<Light>(lamp);
    light.SetType(kLightDirectional);
    light.SetCullingMask(~0u);
    light.RefreshDerivedState();
    light.RefreshTransformCache();
    for (int index : {0, 1, 254, 255})
    {
        SCOPED_TRACE(index);
        renderer.SetLightmapIndex(index);
        Frame();
        // The shader has one pass for each case and exactly one of them qualifies, so there is a
        // single draw whatever the index. SetMaterial tells which pass it was, because only the
        // Vertex pass has a Material block.
        EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 1) << ::testing::PrintToString(device.log);
        EXPECT_EQ(CountOf(device.log, "SetMaterial"), index == 0 ? 0 : 1) << "the lit pass";
        EXPECT_GE(CountOf(device.log, "SetLight"), 1) << "the vertex lights, in either pass";
    }
    // The slot is emptied before TearDown deletes the kept settings.
    SetGameManagerSlot(kLightmapSettingsSlot, nullptr);
}

// A queue's callback may destroy the render and lightmap settings in the middle of a frame: the
// objects drawn after it are drawn without them, never through what the loop read before (the
// sanitizer's build reports such a read).
TEST_F(RenderLoopTest, SettingsDestroyedByAQueuesCallbackMidFrameAreNotReachedByTheLaterObjects)
{
    Camera& camera = MakeCamera();
    Texture2D* lightmap = Keep(CreateObjectFromCode<Texture2D>());
    const std::string forwardBase =
        "Shader \"Base\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } } }";
    // A in the geometry queue, C in a later one whose callback runs first.
    MeshRenderer& a = MakeRenderer("A", Vector3f(-1, 0, 5), nullptr);
    MeshRenderer& c = MakeRenderer("C", Vector3f(1, 0, 5), nullptr);
    a.SetLightmapIndex(0);
    c.SetLightmapIndex(0);
    // Both rendering paths read the settings while they draw, so the same scene is run through
    // each with a shader that its loop accepts.
    const RenderingPath paths[] = {kRenderPathForward, kRenderPathVertexLit};
    for (RenderingPath path : paths)
    {
        SCOPED_TRACE(path == kRenderPathForward ? "forward" : "vertex-lit");
        camera.SetRenderingPathSetting(path);
        const std::string shader = path == kRenderPathForward ? forwardBase : std::string(kVertexAndLightmapPasses);
        Material* later = MakeMaterial(shader);
        later->SetCustomRenderQueue(2100);
        a.SetMaterialAtIndex(PPtr<Material>(MakeMaterial(shader)), 0);
        c.SetMaterialAtIndex(PPtr<Material>(later), 0);
        // Neither settings object is handed to Keep, because the callback deletes them and
        // TearDown would then delete them a second time. The lightmap texture outlives both and is
        // kept.
        RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
        settings->Reset();
        SetGameManagerSlot(kRenderSettingsSlot, settings);
        LightmapSettings* lightmaps = CreateObjectFromCode<LightmapSettings>();
        lightmaps->m_Lightmaps.push_back({PPtr<Texture2D>(lightmap), {}, {}});
        lightmaps->RebuildTextureIdTable();
        SetGameManagerSlot(kLightmapSettingsSlot, lightmaps);
        // Runs after A is drawn and before C. Setting the pointers to null afterwards is how the
        // test learns that the callback ran.
        ChangingRenderable destroy(
            [&]
            {
                Object::DeleteObject(settings);
                Object::DeleteObject(lightmaps);
                settings = nullptr;
                lightmaps = nullptr;
            });
        RenderManagerInstance().AddCameraRenderable(destroy, 2100);
        Frame();
        RenderManagerInstance().RemoveCameraRenderable(destroy);
        EXPECT_EQ(settings, nullptr) << "the callback ran";
        // The test does not empty the slots in this case, so a null here means that deleting a
        // manager also takes it out of its slot.
        EXPECT_EQ(GetRenderSettingsPtr(), nullptr);
        EXPECT_EQ(LightmapSettingsInstance(), nullptr);
        // C is still drawn after the settings have gone, so the count is one draw for each object.
        EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 2) << ::testing::PrintToString(device.log);
        // Does something only when the callback did not run. The settings are then still alive, so
        // the slots are emptied and the objects deleted here.
        for (Object* left : {static_cast<Object*>(settings), static_cast<Object*>(lightmaps)})
            if (left != nullptr)
            {
                SetGameManagerSlot(kRenderSettingsSlot, nullptr);
                SetGameManagerSlot(kLightmapSettingsSlot, nullptr);
                Object::DeleteObject(left);
            }
    }
}

// An object with two qualifying passes never merges with the previous draw; one pass of one
// material does.
TEST_F(RenderLoopTest, VertexLitObjectsOfTwoPassesAreNotBatched)
{
    Camera& camera = MakeCamera();
    camera.SetRenderingPathSetting(kRenderPathVertexLit);
    Material* two = MakeMaterial(ShaderWithPasses("Two", 2));
    Material* one = MakeMaterial(ShaderWithPasses("One", 1));
    for (int i = 0; i < 4; ++i)
        MakeRenderer("Q", Vector3f(float(i) - 1.5f, 0, 6), one);
    Frame();
    EXPECT_EQ(device.GetFrameStats().batches, 1) << ::testing::PrintToString(device.log);
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 0);
    for (int i = 0; i < 4; ++i)
        MakeRenderer("Q", Vector3f(float(i) - 1.5f, 1, 6), two);
    // The four single-pass objects still make their one batch. The new row of four objects with
    // two passes each adds eight single draws.
    Frame();
    EXPECT_EQ(device.GetFrameStats().batches, 1);
    EXPECT_EQ(CountOf(device.log, "VBO::DrawVBO"), 8);
}

// The distance key of the camera's transparency sort mode: camera-space depth when it sorts
// orthographically (mode 2, or mode 0 on an orthographic camera), minus the squared distance from
// the camera otherwise (mode 1, or mode 0 on a perspective camera). Larger is nearer.
TEST_F(RenderLoopTest, TransparentKeysAreDepthForOrthographicSortingAndSquaredDistanceOtherwise)
{
    Camera& camera = MakeCamera();
    Material* transparent = MakeMaterial(ShaderWithPasses("Transparent", 1, "Transparent"));
    MakeRenderer("Ahead", Vector3f(0, 0, 5), transparent);
    MakeRenderer("Aside", Vector3f(2.5f, 0, 4.5f), transparent);
    const struct
    {
        int mode;
        bool orthographic;
        // Ahead lies at (0, 0, 5): depth -5, squared distance -25. Aside lies at (2.5, 0, 4.5):
        // depth -4.5, squared distance -(6.25 + 20.25) = -26.5. By depth Aside is nearer, by
        // distance Ahead is, so a mix-up of the two kinds of key also turns the order around.
        float ahead, aside;
    } cases[] = {{2, false, -5.0f, -4.5f}, {0, true, -5.0f, -4.5f}, {1, true, -25.0f, -26.5f},
                 {0, false, -25.0f, -26.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.orthographic ? ", orthographic" : ""));
        camera.SetTransparencySortMode(c.mode);
        camera.SetOrthographic(c.orthographic);
        // Large enough to keep both objects in view when the camera is orthographic.
        camera.SetOrthographicSize(10.0f);
        Frame();
        const RenderObjectList& entries = camera.GetRenderLoop().GetTransparentObjects();
        ASSERT_EQ(entries.Size(), 2u);
        // The entries' order in the list is not part of this check, so the keys are sorted before
        // they are compared.
        std::vector<float> keys{entries[0].sortDistance, entries[1].sortDistance};
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<float>{std::min(c.ahead, c.aside), std::max(c.ahead, c.aside)}));
    }
}

// The loop tries the last frame's order before it sorts: frames in a row, with the objects still,
// moved so that the depth order turns around, and with one more object, each draw their
// transparent objects farthest first.
TEST_F(RenderLoopTest, TransparentObjectsDrawFarthestFirstWhetherTheyStayMoveOrAreAdded)
{
    Camera& camera = MakeCamera();
    Material* transparent = MakeMaterial(ShaderWithPasses("Transparent", 1, "Transparent"));
    MakeRenderer("Opaque", Vector3f(0, 1, 6), MakeMaterial(ShaderWithPasses("Opaque", 1)));
    std::vector<MeshRenderer*> renderers;
    // The depths are 5, 6, 7 and 8, so the object made last is the farthest and has to be drawn
    // first.
    for (int i = 0; i < 4; ++i)
        renderers.push_back(&MakeRenderer("T", Vector3f(0.3f * float(i), 0, 5.0f + float(i)), transparent));
    const auto expectFarthestFirst = [&](size_t count)
    {
        RenderLoop& loop = camera.GetRenderLoop();
        const RenderObjectList& entries = loop.GetTransparentObjects();
        // The keys as made, drawn in the transparent list's order.
        const std::vector<ForwardPassKey>& keys = loop.GetForwardScratch().keyedPasses[0].keys;
        // Each element is a position in keys and not an entry index. The way to a drawn entry is
        // therefore from order to keys, from there to objectIndex, and then into the entries.
        // Every object has one pass, so all three have the same size.
        const std::vector<uint32_t>& order = loop.GetForwardScratch().keyedPasses[0].sortedPositions;
        ASSERT_EQ(entries.Size(), count);
        ASSERT_EQ(keys.size(), count);
        ASSERT_EQ(order.size(), count);
        for (size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(entries[uint32_t(keys[order[i - 1]].objectIndex)].sortDistance,
                      entries[uint32_t(keys[order[i]].objectIndex)].sortDistance)
                << "draw " << i;
    };
    Frame();
    expectFarthestFirst(4);
    // Nothing has changed, so the order of the frame before is still right.
    Frame();
    expectFarthestFirst(4);
    // The depths become 8, 7, 6 and 5, which turns the order round completely: the last order is
    // now wrong at every pair of neighbours.
    for (int i = 0; i < 4; ++i)
        renderers[size_t(i)]->GetGameObject().FindTransform()->SetLocalPosition(
            Vector3f(0.3f * float(i), 0, 8.0f - float(i)));
    Frame();
    expectFarthestFirst(4);
    // Depth 6.5 falls between the objects at 6 and 7, so the new object belongs in the middle of
    // the order and cannot just be added at one end.
    MakeRenderer("T", Vector3f(-0.3f, 0, 6.5f), transparent);
    Frame();
    expectFarthestFirst(5);
}

// The pass keys a list keeps between frames are, after any edit, the keys this frame's entries make,
// and are drawn in their order: edits that leave the entry count alone (a sorting order, a queue, a
// material, a lightmap index, a move), and ones that shift the entries (a renderer disabled, then
// enabled).
TEST_F(RenderLoopTest, KeptPassKeysAreTheKeysOfEachFramesEntriesAfterEveryEdit)
{
    Camera& camera = MakeCamera();
    Material* first = MakeMaterial(ShaderWithPasses("First", 2));
    Material* second = MakeMaterial(ShaderWithPasses("Second", 1));
    Material* transparent = MakeMaterial(ShaderWithPasses("Glass", 1, "Transparent"));
    std::vector<MeshRenderer*> renderers;
    // Objects 0 and 1 have two passes, 2 and 3 one pass, and 4 and 5 are transparent, so both
    // lists are filled and the opaque one has more keys than entries.
    for (int i = 0; i < 6; ++i)
        renderers.push_back(&MakeRenderer("R", Vector3f(0.4f * float(i % 3), 0.2f * float(i), 5.0f + float(i)),
                                          i < 2 ? first : i < 4 ? second : transparent));
    const auto expectFreshKeysInOrder = [&](const char* step)
    {
        RenderLoop& loop = camera.GetRenderLoop();
        for (bool opaque : {false, true})
        {
            const RenderObjectList& entries = opaque ? loop.GetOpaqueObjects() : loop.GetTransparentObjects();
            const ForwardLoopScratch::KeyedPasses& kept = loop.GetForwardScratch().keyedPasses[opaque ? 1 : 0];
            ASSERT_EQ(kept.sortedPositions.size(), kept.keys.size()) << step;
            for (size_t k = 0; k < kept.keys.size(); ++k)
            {
                const ForwardPassKey& key = kept.keys[k];
                ASSERT_LT(uint32_t(key.objectIndex), entries.Size()) << step;
                // The key is made again from this frame's entry and the kept pass. A kept key that
                // missed an edit of its entry differs from it in at least one word.
                const ForwardPassKey fresh = MakeForwardPassKey(entries[uint32_t(key.objectIndex)],
                                                                {key.objectIndex, key.passData}, opaque);
                EXPECT_TRUE(std::equal(std::begin(key.words), std::end(key.words), std::begin(fresh.words)))
                    << step << (opaque ? ": opaque" : ": transparent") << " key " << k;
            }
            // The comparison is strict, so the kept order must be ascending and no two passes may
            // have equal keys.
            for (size_t i = 1; i < kept.sortedPositions.size(); ++i)
                EXPECT_LT(kept.keys[kept.sortedPositions[i - 1]], kept.keys[kept.sortedPositions[i]])
                    << step << " draw " << i;
        }
    };
    const auto transformOf = [&](int i) { return renderers[size_t(i)]->GetGameObject().FindTransform(); };
    // The edits add up from step to step. At the last one objects 0, 2 and 3 all use the second
    // material, so queue 3100 moves them together to the transparent list: five entries there, and
    // only object 1 left among the opaque ones.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"first frame", [] {}},
        {"still", [] {}},
        {"sorting order", [&] { renderers[3]->SetSortingOrder(-2); }},
        {"custom queue", [&] { second->SetCustomRenderQueue(1990); }},
        {"material", [&] { renderers[0]->SetMaterialAtIndex(PPtr<Material>(second), 0); }},
        {"lightmap index", [&] { renderers[2]->SetLightmapIndex(3); }},
        {"moved", [&] { transformOf(1)->SetLocalPosition(Vector3f(0, 0, 12.0f)); }},
        {"disabled", [&] { renderers[0]->SetEnabled(false); }},
        {"enabled", [&] { renderers[0]->SetEnabled(true); }},
        {"to transparent", [&] { second->SetCustomRenderQueue(3100); }},
    };
    for (const auto& [step, edit] : steps)
    {
        edit();
        Frame();
        expectFreshKeysInOrder(step);
    }
}
