// The detail renderer: the patch window around the camera, patches built once and kept, drawn by
// distance and frustum with the waving values per mode, dropped when they leave the window or
// their database patch changes, and the draws in a camera's list left holding no deleted mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
// The fixture tests run the detail renderer over a flat 16-unit terrain on a fake device, then
// read the camera's draw list and the renderer's patch records. Fill writes the detail database,
// Make builds the renderer over it, NewCamera adds a camera that looks down, and Render turns
// patches near that camera into draws. The list keeps its draws until cleared, so tests clear it
// between frames they count apart. A draw loses its mesh when the patch behind it is dropped,
// which DrawsWithoutMesh counts. The window arithmetic is tested on plain numbers, without the
// fixture.
class DetailRendererTest : public terraintest::FakeDeviceTest
{
protected:
    void SetUp() override
    {
        FakeDeviceTest::SetUp();
        // The detail shaders are registered before a renderer exists; tests that need some of them
        // absent replace this mapper before they call Make.
        shaders = std::make_unique<terraintest::TestShaderMapper>();
        for (const char* name : {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                 "Hidden/TerrainEngine/Details/Vertexlit", "Hidden/TerrainEngine/Details/WavingDoublePass"})
            shaders->Add(terraintest::ShaderText(name, {"_MainTex"}, ""));
        scene = std::make_unique<ovrintest::TestScene>();
        data = CreateObjectFromCode<TerrainData>();
        // 64 cells of 0.25: a terrain 16 units wide.
        data->GetHeightmap().SetScale(Vector3f(0.25f, 10.0f, 0.25f));
        // Level 2 needs 16 * 4 + 1 = 65 samples a side, and zeros keep the ground flat at height
        // 0.
        data->GetHeightmap().SetHeights(2, std::vector<int16_t>(65 * 65, 0));
        texture = NewTexture2DObject(0, kMemTerrain);
        texture->Resize(8, 8, kTexFormatARGB32, false);
        std::memset(texture->GetRawImageData(), 0x80, 8 * 8 * 4);
    }
    void TearDown() override
    {
        // The renderer goes first, while the terrain data it refers to and the scene with its
        // cameras still exist. The data goes before the texture its prototypes refer to.
        renderer.reset();
        Object::DeleteObject(data);
        Object::DeleteObject(texture);
        scene.reset();
        shaders.reset();
        FakeDeviceTest::TearDown();
    }
    // A grid of patches × patches, each holding one grass and one billboard layer of one per cell.
    void Fill(int patches)
    {
        DetailDatabase& details = data->GetDetailDatabase();
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(texture);
        DetailPrototype billboard = grass;
        billboard.renderMode = DetailPrototype::kBillboardGrass;
        details.GetDetailPrototypes() = {grass, billboard};
        details.SetPatchCount(patches);
        details.SetPatchSamples(4);
        DetailPatch patch;
        // The indices pick the two prototypes set above. With 4 x 4 samples a patch, two layers
        // need 2 * 16 = 32 counts.
        patch.layerIndices = {0, 1};
        patch.numberOfObjects.assign(32, 1);
        details.GetPatches().assign(size_t(patches) * size_t(patches), patch);
        details.MarkPrototypesChanged();
    }
    DetailRenderer& Make()
    {
        // Destroys a renderer made earlier, so a reference from a former call then dangles. The
        // zero origin makes world and terrain coordinates the same.
        renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(data), Vector3f(0.0f, 0.0f, 0.0f), 255);
        return *renderer;
    }
    Camera& NewCamera(const Vector3f& position)
    {
        GameObject& gameObject = scene->MakeActive("camera");
        gameObject.FindTransform()->SetPosition(position);
        // Looking straight down.
        gameObject.FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 3.14159265f / 2.0f));
        Camera& camera = scene->AddComponent<Camera>(gameObject);
        camera.SetFar(5000.0f);
        // Wide enough to see the whole terrain from its middle: at 20 units up, half of 120
        // degrees reaches 20 * tan(60) = 34.6 units, and the terrain's edges are 8 away.
        camera.SetFieldOfView(120.0f);
        camera.SetCullingMask(0xFFFFFFFFu);
        return camera;
    }
    // Counts records, not meshes: a patch with nothing to draw can have a record too, marked
    // empty.
    static size_t Built(const DetailRenderer& r, int mode) { return r.GetPatches(mode).size(); }
    // Draws in the camera's list whose mesh went with its patch.
    static size_t DrawsWithoutMesh(const IntermediateRenderers& list)
    {
        size_t lost = 0;
        // The cast is unchecked and holds only because the detail renderer fills these lists, with
        // mesh draws. Each comparison adds 0 or 1.
        for (size_t i = 0; i < list.Count(); ++i)
            lost += static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer)->GetMesh() == nullptr;
        return lost;
    }

    std::unique_ptr<terraintest::TestShaderMapper> shaders;
    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainData* data = nullptr;
    Texture2D* texture = nullptr;
    std::unique_ptr<DetailRenderer> renderer;
};
} // namespace

// A size of 1000 over 16 patches makes a patch 62.5 wide, so position 500 has centre 500 / 62.5 =
// 8. The expected radii fit the distance in patches, rounded up, plus one: 80 / 62.5 = 1.28 gives
// 3, and 10 / 62.5 = 0.16 gives 2. The range is the centre less and plus the radius, kept within 0
// to 15, so 8 gives 5 to 11.
TEST(DetailWindow, CentreRadiusAndClampByCase)
{
    struct Case
    {
        const char* name;
        Vector3f rel;
        Vector3f size;
        int patches;
        float distance;
        DetailRenderer::Window expected;
    };
    // The centre is not clamped, only the range: -5000 / 62.5 = -80 and 90000 / 62.5 = 1440 stay,
    // while both ends of their ranges move to border patch 0 or 15. For -40 the quotient is -0.64
    // and the centre -1, so the range ends at 1; cutting towards zero would give 0 and an end of
    // 2.
    const Case cases[] = {
        {"camera at the origin", Vector3f(0, 0, 0), Vector3f(1000, 10, 1000), 16, 80.0f, {0, 0, 3, 3, 0, 3, 0, 3}},
        {"D = 80, P = 16, size 1000 gives rx = 3", Vector3f(500, 0, 500), Vector3f(1000, 10, 1000), 16, 80.0f,
         {8, 8, 3, 3, 5, 11, 5, 11}},
        {"far outside clamps to the border", Vector3f(-5000, 0, 90000), Vector3f(1000, 10, 1000), 16, 80.0f,
         {-80, 1440, 3, 3, 0, 0, 15, 15}},
        {"just below zero rounds down", Vector3f(-40, 0, 0), Vector3f(1000, 10, 1000), 16, 10.0f,
         {-1, 0, 2, 2, 0, 1, 0, 2}},
    };
    for (const Case& c : cases)
    {
        const DetailRenderer::Window w = DetailRenderer::ComputeWindow(c.rel, c.size, c.patches, c.distance);
        const DetailRenderer::Window& e = c.expected;
        EXPECT_EQ(w.centreX, e.centreX) << c.name;
        EXPECT_EQ(w.centreZ, e.centreZ) << c.name;
        EXPECT_EQ(w.radiusX, e.radiusX) << c.name;
        EXPECT_EQ(w.minX, e.minX) << c.name;
        EXPECT_EQ(w.maxX, e.maxX) << c.name;
        EXPECT_EQ(w.minZ, e.minZ) << c.name;
        EXPECT_EQ(w.maxZ, e.maxZ) << c.name;
    }
}

TEST_F(DetailRendererTest, NoPatchesDrawsNothingWhileTheCounterRuns)
{
    // Without details no detail shader is looked for.
    shaders.reset();
    // With an empty mapper a shader lookup would fail and log an error, so the empty log below
    // shows that none was tried.
    shaders = std::make_unique<terraintest::TestShaderMapper>();
    ovrintest::LogCapture log;
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(8.0f, 20.0f, 8.0f));
    r.Render(camera, 80.0f, 0, 1.0f, true);
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
    EXPECT_EQ(r.GetMaterial(0), nullptr);
    r.Render(camera, 80.0f, 0, 1.0f, true);
    EXPECT_EQ(r.GetRenderCounter(), 2);
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 0u);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(Built(r, mode), 0u);
    camera.GetIntermediateRenderers().Clear();
}

TEST_F(DetailRendererTest, VisiblePatchesAreDrawnOncePerModeWithTheirWavingValues)
{
    Fill(2);
    data->GetDetailDatabase().SetWavingGrassAmount(0.25f);
    data->GetDetailDatabase().SetWavingGrassSpeed(0.5f);
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(8.0f, 20.0f, 8.0f));
    r.Render(camera, 80.0f, 3, 1.0f, true);
    EXPECT_FALSE(data->GetDetailDatabase().ArePrototypesChanged());
    // Four patches of grass and four of billboards; the vertex-lit mode has none.
    EXPECT_EQ(r.GetLastStats().drawnPatches, 8);
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.Count(), 8u);
    const int32_t waveID = Fragmora::PropertyID("_WaveAndDistance");
    for (size_t i = 0; i < list.Count(); ++i)
    {
        auto* draw = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
        ASSERT_NE(draw->GetMesh(), nullptr);
        const float* wave = draw->GetEmbeddedPropertyBlock().FindVector(waveID);
        ASSERT_NE(wave, nullptr);
        EXPECT_FLOAT_EQ(wave[1], 0.2f);
        EXPECT_FLOAT_EQ(wave[2], 1.5f);
        // The last value is the squared detail distance, 80 * 80; the first one is not compared.
        EXPECT_FLOAT_EQ(wave[3], 6400.0f);
        EXPECT_EQ(list.GetNodes()[i].layer, 3);
    }
    // No prototype uses this mode, yet each of the four patches gets a record. The empty mark
    // tells it from a patch whose mesh is still to be built.
    EXPECT_EQ(Built(r, DetailPrototype::kVertexLit), 4u);
    EXPECT_TRUE(r.GetPatches(DetailPrototype::kVertexLit).begin()->second.empty);
    // The meshes are kept: a second frame builds nothing new.
    Mesh* first = r.GetPatches(DetailPrototype::kGrass).begin()->second.mesh.Get();
    list.Clear();
    r.Render(camera, 80.0f, 3, 1.0f, true);
    EXPECT_EQ(r.GetPatches(DetailPrototype::kGrass).begin()->second.mesh.Get(), first);
    list.Clear();
}

// A destroy of every live object (or a script's, of all it finds) between culling and drawing may
// take the patches' hidden meshes: the draws waiting in the camera's list draw nothing, the next
// frame makes the meshes again, and the renderer deletes only meshes that still live.
TEST_F(DetailRendererTest, PatchMeshesDestroyedByAnotherAreNotDrawnAndAreMadeAgain)
{
    Fill(2);
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(8.0f, 20.0f, 8.0f));
    r.Render(camera, 80.0f, 3, 1.0f, true);
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.Count(), 8u);
    // IDs are kept instead of pointers, which would dangle after the deletes; the IDs are also
    // compared with those of the new meshes later.
    std::vector<int> destroyed;
    // Vertex-lit records have no mesh and fall out at the null test, which leaves 2 modes * 4
    // patches = 8.
    for (int mode = 0; mode < 3; ++mode)
        for (const auto& [index, patch] : r.GetPatches(mode))
            if (const Mesh* mesh = patch.mesh.Get())
                destroyed.push_back(mesh->GetInstanceID());
    ASSERT_EQ(destroyed.size(), 8u);
    for (int id : destroyed)
        Object::DeleteObject(Object::FindByInstanceIDUnlocked(id));
    EXPECT_EQ(DrawsWithoutMesh(list), 8u);
    VertexChannelAssigns channels;
    for (size_t i = 0; i < list.Count(); ++i)
        list.GetNodes()[i].renderer->Render(0, channels); // draws nothing, reads no freed mesh
    list.Clear();

    // The records are still there but their meshes are gone, so this frame has to build again
    // instead of reusing what it kept.
    r.Render(camera, 80.0f, 3, 1.0f, true);
    EXPECT_EQ(r.GetLastStats().drawnPatches, 8) << "the lost meshes were made again";
    ASSERT_EQ(list.Count(), 8u);
    EXPECT_EQ(DrawsWithoutMesh(list), 0u);
    for (size_t i = 0; i < list.Count(); ++i)
    {
        const int id = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer)->GetMesh()->GetInstanceID();
        EXPECT_EQ(std::find(destroyed.begin(), destroyed.end(), id), destroyed.end());
    }
    list.Clear();
}

TEST_F(DetailRendererTest, NegativeDensityLeavesEmptyRecordsUntilDropped)
{
    Fill(2);
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(8.0f, 20.0f, 8.0f));
    r.Render(camera, 80.0f, 0, -1.0f, true);
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 0u);
    // This loop would also pass with no records at all. The next frame shows that they exist: at
    // density 1 it still draws nothing.
    for (const auto& [index, patch] : r.GetPatches(DetailPrototype::kGrass))
        EXPECT_TRUE(patch.empty);
    // A later density does not rebuild them; a drop does.
    r.Render(camera, 80.0f, 0, 1.0f, true);
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 0u);
    r.DropAllPatches();
    r.Render(camera, 80.0f, 0, 1.0f, true);
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 8u);
    camera.GetIntermediateRenderers().Clear();
}

TEST_F(DetailRendererTest, APatchLeavingTheWindowIsDrawnOnceMoreAndErased)
{
    Fill(8);
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(1.0f, 5.0f, 1.0f));
    // Detail distance 6 on 2-unit patches: a window of radius 4 around patch 1, rows and columns 0 to 5.
    r.Render(camera, 6.0f, 0, 1.0f, true);
    // Position 1 is 0.5 patches along and gives centre 1. Radius 4 reaches from -3 to 5, clamped
    // to 0 to 5, so there are 6 * 6 = 36 records.
    EXPECT_EQ(Built(r, DetailPrototype::kGrass), 36u);
    ASSERT_EQ(r.GetPatches(DetailPrototype::kGrass).count(0), 1u);
    ASSERT_TRUE(r.GetPatches(DetailPrototype::kGrass).at(0).visible);
    camera.GetIntermediateRenderers().Clear();
    camera.GetGameObjectPtr()->FindTransform()->SetPosition(Vector3f(15.0f, 5.0f, 15.0f));
    r.Render(camera, 6.0f, 0, 1.0f, true);
    // Patch 0 was not visited: it kept its flag and was drawn, then erased at the end of the call,
    // and its draws in the camera's list lost their mesh with it (grass and billboards).
    EXPECT_EQ(r.GetPatches(DetailPrototype::kGrass).count(0), 0u);
    // Position 15 is 7.5 patches along and gives centre 8. The range 4 to 12 is clamped to 4 to 7,
    // so 4 * 4 = 16 records stay and the rest of the first window is gone.
    EXPECT_EQ(Built(r, DetailPrototype::kGrass), 16u);
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    const size_t lost = DrawsWithoutMesh(list);
    // A lower bound, because other patches that left the window in the same call may have lost the
    // meshes of their draws too.
    EXPECT_GE(lost, 2u);
    list.Clear();
}

TEST_F(DetailRendererTest, WithoutCollectingEveryPatchGetsItsMeshes)
{
    Fill(4);
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(1.0f, 5.0f, 1.0f));
    // The distance is 1 unit on patches 4 units wide, yet the whole 4 x 4 grid gets records: with
    // the last argument false the visit is not held to the window.
    r.Render(camera, 1.0f, 0, 1.0f, false);
    EXPECT_EQ(Built(r, DetailPrototype::kGrass), 16u);
    EXPECT_EQ(Built(r, DetailPrototype::kBillboardGrass), 16u);
    camera.GetIntermediateRenderers().Clear();
}

TEST_F(DetailRendererTest, ChangedPatchesAreDroppedAndTheirDrawsLoseTheMesh)
{
    Fill(2);
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(8.0f, 20.0f, 8.0f));
    r.Render(camera, 80.0f, 0, 1.0f, true);
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    ASSERT_EQ(list.Count(), 8u);
    // Setting the mark changes no record by itself; DropChangedPatches reads it and erases the
    // records of patch 3, the last of the 2 x 2 grid.
    data->GetDetailDatabase().GetPatches()[3].dirty = true;
    r.DropChangedPatches();
    EXPECT_EQ(Built(r, DetailPrototype::kGrass), 3u);
    EXPECT_EQ(r.GetPatches(DetailPrototype::kGrass).count(3), 0u);
    const size_t lost = DrawsWithoutMesh(list);
    EXPECT_EQ(lost, 2u);
    r.ReleaseResources();
    EXPECT_EQ(r.GetMaterial(0), nullptr);
    // Records that outlive the release must not pass for finished ones. The loop also holds if
    // none are left.
    for (const auto& [index, patch] : r.GetPatches(DetailPrototype::kGrass))
        EXPECT_FALSE(patch.built);
    list.Clear();
}

TEST_F(DetailRendererTest, MissingShadersFallBackWithOneErrorAndNoBillboardsWithoutTheirShader)
{
    shaders.reset();
    shaders = std::make_unique<terraintest::TestShaderMapper>();
    shaders->Add(terraintest::ShaderText("Hidden/TerrainEngine/Details/WavingDoublePass", {"_MainTex"}, ""));
    Fill(2);
    ovrintest::LogCapture log;
    DetailRenderer& r = Make();
    Camera& camera = NewCamera(Vector3f(8.0f, 20.0f, 8.0f));
    r.Render(camera, 80.0f, 0, 1.0f, true);
    // Leaves only the second frame's draws for the count at the end. The single error is counted
    // over both frames.
    camera.GetIntermediateRenderers().Clear();
    r.Render(camera, 80.0f, 0, 1.0f, true);
    EXPECT_EQ(log.CountMessagesContaining("Unable to find shaders used for the terrain engine."), 1u);
    // Billboards get no records at all without their shader, while grass, whose shader is present,
    // still draws its 4 patches.
    EXPECT_EQ(Built(r, DetailPrototype::kBillboardGrass), 0u);
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 4u);
    camera.GetIntermediateRenderers().Clear();
}
