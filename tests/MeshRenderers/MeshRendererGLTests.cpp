// Mesh renderers on the OpenGL ES 3.0 device on Mesa: a run of small meshes drawn as one dynamic
// batch reads back as the same instances drawn one by one, and as the same quads in raw GL
// (ImageMagick's compare, 1% fuzz, counting no pixel apart).

#include "Platform/Graphics/PNGFile.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// One quad of the scene: its x range and vertex colour. The three ranges are each 0.5 wide with
// gaps of 0.25 between them, so a quad drawn in the wrong place changes pixels, and the green one
// covers x = 0.
struct QuadCase
{
    float left, right;
    ColorRGBA32 color;
};
const QuadCase kQuads[] = {{-1.0f, -0.5f, {255, 0, 0, 255}},
                           {-0.25f, 0.25f, {0, 255, 0, 255}},
                           {0.5f, 1.0f, {0, 0, 255, 255}}};

// A quad over x in [0, width], y in [-1, 1] in one vertex colour, clockwise as the device culls.
Mesh* MakeQuad(float width, ColorRGBA32 color)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f positions[4] = {{0, -1, 0}, {width, -1, 0}, {width, 1, 0}, {0, 1, 0}};
    const ColorRGBA32 colors[4] = {color, color, color, color};
    mesh->SetVertices(positions, 4);
    mesh->SetColors32(colors, 4);
    // Both triangles share the diagonal from corner 0 to corner 2. 0, 3, 2 goes up the left edge
    // and then right, which is clockwise; turning either one round would get it culled.
    const uint32_t triangles[6] = {0, 3, 2, 0, 2, 1};
    EXPECT_TRUE(mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    return mesh;
}

// Answers the text compare prints, "0" when the frames agree. EXPECT is used because ASSERT cannot
// return from a function with a result, so a failed write still reaches the command.
std::string ComparedPixels(const std::string& folder, const std::string& name, const std::vector<uint8_t>& drawn,
                           const std::vector<uint8_t>& peer)
{
    const std::string drawnPath = folder + "/" + name + "-drawn.png", peerPath = folder + "/" + name + "-peer.png";
    std::string error;
    EXPECT_TRUE(WritePNGFile(drawnPath, kSceneSize, kSceneSize, drawn, error)) << error;
    EXPECT_TRUE(WritePNGFile(peerPath, kSceneSize, kSceneSize, peer, error)) << error;
    // compare prints its metric on the error stream, hence the redirection; null: discards the
    // difference image.
    return RunCommandOutput("compare -metric AE -fuzz 1% " + drawnPath + " " + peerPath + " null: 2>&1");
}

class MeshRendererGL : public GLES30SceneTest
{
protected:
    // The engine must run before any object is created, and the base's device must exist before it
    // is made current.
    void SetUp() override
    {
        StartEngineForTests();
        GLES30SceneTest::SetUp();
        SetCurrentGfxDevice(m_Device);
        m_Settings = CreateObjectFromCode<BuildSettings>();
        SetGameManagerSlot(kBuildSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The slot is emptied before the settings it points to are deleted, and the objects go
        // while the device is still current.
        for (Mesh* mesh : m_Meshes)
            Object::DeleteObject(mesh);
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(m_Settings);
        SetCurrentGfxDevice(nullptr);
        GLES30SceneTest::TearDown();
    }
    // Draws the same instances on each call, with only the setting changed, and answers the frame
    // read back. batches receives the count for this call alone, since the counters are reset
    // before the draw.
    std::vector<uint8_t> DrawRun(bool dynamicBatching, int& batches)
    {
        m_Settings->enableDynamicBatching = dynamicBatching;
        PrepareUnlitOpaqueFrame(*m_Device);
        VertexChannelAssigns channels;
        channels.Bind(kVertexChannelPosition, 1);
        channels.Bind(kVertexChannelColor, 2);
        GfxDeviceStats& stats = m_Device->GetFrameStats();
        stats.ResetDrawCounters();
        MeshRenderer::RenderBatch(m_Instances.data(), int(m_Instances.size()), channels);
        batches = stats.batches;
        m_Device->FinishRendering();
        return ReadFrame();
    }

    TestScene m_Scene;
    // Owned by the fixture and deleted in TearDown, before m_Scene and its renderers are destroyed
    // as members.
    std::vector<Mesh*> m_Meshes;
    std::vector<BatchInstance> m_Instances;

private:
    BuildSettings* m_Settings = nullptr;
};

TEST_F(MeshRendererGL, ADynamicBatchReadsBackAsTheInstancesDrawnOneByOneAndAsRawGL)
{
    std::vector<RawQuad> raw;
    for (const QuadCase& quad : kQuads)
    {
        m_Meshes.push_back(MakeQuad(quad.right - quad.left, quad.color));
        GameObject& object = m_Scene.MakeActive("Quad");
        m_Scene.AddComponent<MeshFilter>(object).SetSharedMesh(PPtr<Mesh>(m_Meshes.back()));
        MeshRenderer& renderer = m_Scene.AddComponent<MeshRenderer>(object);
        BatchInstance instance{};
        // The mesh starts at x = 0 and the instance's matrix moves it: the green quad's 0 to 0.5
        // becomes -0.25 to 0.25. A batch that ignored the matrices would pile up all three.
        instance.worldMatrix.SetTranslate(Vector3f(quad.left, 0, 0));
        instance.renderer = &renderer;
        m_Instances.push_back(instance);
        raw.push_back({quad.left, quad.right, {quad.color.r / 255.0f, quad.color.g / 255.0f, quad.color.b / 255.0f, 1}});
    }
    int batches = 0;
    const std::vector<uint8_t> batched = DrawRun(true, batches);
    EXPECT_EQ(batches, 1);
    const std::vector<uint8_t> single = DrawRun(false, batches);
    // Instances drawn one by one do not count as batches.
    EXPECT_EQ(batches, 0);
    const std::vector<uint8_t> peer = RawQuadsFrame(raw.data(), int(raw.size()));
    EXPECT_EQ(ComparedPixels(m_Home.Path(), "batched-single", batched, single), "0");
    EXPECT_EQ(ComparedPixels(m_Home.Path(), "batched-raw", batched, peer), "0");
    // Three equally blank frames would also compare as "0"; the green centre shows that something
    // was drawn.
    EXPECT_EQ(At(batched, kSceneSize / 2, kSceneSize / 2), (Pixel{0, 255, 0, 255}));
}
}
}
