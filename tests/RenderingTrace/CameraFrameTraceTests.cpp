// A camera's frame on the OpenGL ES 3.0 device, run again under "apitrace trace --api egl" in a
// child mode: the draws in "apitrace dump" of the frame are the device's own count, culled objects
// cost none and small meshes of one material merge into one dynamic batch.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kSize = 16;
// A call no device makes (and apitrace keeps, unlike queries), written into the trace around the frame.
void MarkTrace()
{
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_DONT_CARE);
}
constexpr char kMark[] = "glHint(target = GL_FRAGMENT_SHADER_DERIVATIVE_HINT";

std::string ColorShader()
{
    return "Shader \"Test/Color\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { "
           "Program \"vp\" { SubProgram \"gles3 \" { Bind \"vertex\" Vertex Matrix 0 [glstate_matrix_mvp] "
           "Vector 5 [_Color] \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform "
           "highp mat4 glstate_matrix_mvp;\nvoid main () { gl_Position = (glstate_matrix_mvp * _glesVertex); "
           "}\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 _glesFragColor;\nvoid main "
           "() "
           "{ _glesFragColor = _Color; }\n#endif\n\" } } } } Fallback Off }";
}

// A grid of (columns + 1) x (columns + 1) vertices in the xy plane, of half size 0.1.
Mesh* MakeGrid(int columns)
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    for (int y = 0; y <= columns; ++y)
        for (int x = 0; x <= columns; ++x)
            positions.emplace_back(-0.1f + 0.2f * float(x) / float(columns),
                                   -0.1f + 0.2f * float(y) / float(columns), 0.0f);
    for (int y = 0; y < columns; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const uint32_t a = uint32_t(y * (columns + 1) + x), b = a + uint32_t(columns + 1);
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                indices.push_back(i);
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    EXPECT_TRUE(mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
    return mesh;
}

// The frame: four small quads of one material in view (one batch), three more behind the camera
// and far to the side (culled), and two grids of 400 vertices, too large to batch (one draw each).
// The device's draw count goes to the file named by the parent.
void DrawTheFrame(const char* countFile)
{
    ovrintest::StartEngineForTests();
    const ovrintest::HeadlessPlayerDevice player(kSize);
    ASSERT_NE(player.Device(), nullptr) << player.Error();
    GfxDevice& device = *player.Device();
    Fragmora::InitializeGlobals();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    build->enableDynamicBatching = true;
    SetGameManagerSlot(kBuildSettingsSlot, build);
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kSize), float(kSize)));
    std::vector<Object*> owned;
    {
        ovrintest::TestScene scene;
        Shader* shader = CreateObjectFromCode<Shader>();
        ASSERT_TRUE(shader->SetScript(ColorShader()));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(0.2f, 0.8f, 0.4f, 1.0f));
        Mesh* quad = MakeGrid(1);
        Mesh* grid = MakeGrid(19);
        owned = {quad, grid, material, shader};
        GameObject& cameraObject = scene.MakeActive("Camera");
        Camera& camera = scene.AddComponent<Camera>(cameraObject);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetRenderingPathSetting(kRenderPathForward);
        struct Placed
        {
            Mesh* mesh;
            Vector3f position;
        };
        const Placed objects[] = {
            {quad, {-0.3f, 0.0f, 2.0f}},  {quad, {-0.1f, 0.2f, 2.0f}}, {quad, {0.1f, -0.2f, 2.0f}},
            {quad, {0.3f, 0.0f, 2.0f}},   {quad, {0.0f, 0.0f, -2.0f}}, {quad, {40.0f, 0.0f, 2.0f}},
            {quad, {0.0f, -40.0f, 2.0f}}, {grid, {-0.2f, 0.0f, 3.0f}}, {grid, {0.2f, 0.0f, 3.0f}}};
        for (const Placed& placed : objects)
        {
            GameObject& object = scene.MakeActive("Object");
            object.FindTransform()->SetLocalPosition(placed.position);
            scene.AddComponent<MeshFilter>(object).SetSharedMesh(PPtr<Mesh>(placed.mesh));
            MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(object);
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
        }
        UpdateAllRenderers();
        // A first frame makes the programs and buffers; the second is the one counted.
        RenderManagerInstance().RenderCameras();
        glFinish();
        device.GetFrameStats().ResetDrawCounters();
        MarkTrace();
        RenderManagerInstance().RenderCameras();
        glFinish();
        MarkTrace();
        std::ofstream(countFile) << device.GetFrameStats().drawCalls << " " << device.GetFrameStats().batches
                                 << " " << device.GetFrameStats().batchedDrawCalls;
    }
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
    for (Object* object : owned)
        Object::DeleteObject(object);
}

TEST(CameraFrameTrace, CulledObjectsCostNoDrawAndBatchableDrawsMergeAsTheDeviceCounts)
{
    if (const char* countFile = std::getenv("OVRIN_TRACE_CHILD"))
    {
        DrawTheFrame(countFile);
        return;
    }
    ovrintest::TemporaryFolder folder;
    const std::string counts = folder.File("counts.txt");
    const ovrintest::TracedChild run = ovrintest::TraceTestInAChild(
        folder, "CameraFrameTrace.CulledObjectsCostNoDrawAndBatchableDrawsMergeAsTheDeviceCounts", counts, "frame");
    ASSERT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    int deviceDraws = -1, batches = -1, batchedObjects = -1;
    std::ifstream(counts) >> deviceDraws >> batches >> batchedObjects;

    std::istringstream lines(run.dump);
    int marks = 0, glDraws = 0;
    std::string frame;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(kMark) != std::string::npos)
            ++marks;
        else if (marks == 1 && line.find(" gl") != std::string::npos)
        {
            frame += line + "\n";
            glDraws += line.find("glDrawElements") != std::string::npos ||
                       line.find("glDrawArrays") != std::string::npos;
        }
    }
    ASSERT_EQ(marks, 2) << run.output;
    // The four quads in view as one batch, the two grids one by one; the three culled quads nowhere.
    EXPECT_EQ(glDraws, 3) << frame;
    EXPECT_EQ(deviceDraws, glDraws) << frame;
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(batchedObjects, 4);
}
}
