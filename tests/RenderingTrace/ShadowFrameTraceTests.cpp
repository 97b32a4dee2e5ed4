// A frame with one directional light casting hard shadows on the OpenGL ES 3.0 device, run again
// under "apitrace trace --api egl" in a child mode: the GL calls between the frame's marks, split
// where another framebuffer is bound, show the map cleared and its one caster drawn, then the
// screen-space texture cleared and the two receivers' collector passes drawn, then the two lit base
// passes on the back buffer, as many draws as the device counts. With the light's shadows off, or
// the quality's, the frame records no shadow pass: the same calls either way, on the back buffer
// alone, and those the frame made before shadows were drawn ("ShadowsOffFrame.txt").

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/QuadMeshes.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kShadowTraceSize = 32;
// A call no device makes (and apitrace keeps, unlike queries), written into the trace around the frame.
void MarkShadowTrace()
{
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_DONT_CARE);
}
constexpr char kShadowMark[] = "glHint(target = GL_FRAGMENT_SHADER_DERIVATIVE_HINT";

int HardShadows()
{
    return 1;
}

int NoShadows()
{
    return 0;
}

// Which frame the child draws: the sun's hard shadows, the sun's shadow type none, or hard shadows
// on the sun with the quality's shadows off.
constexpr char kVariantVariable[] = "OVRIN_SHADOW_TRACE_VARIANT";
enum class ShadowVariant
{
    kHard,
    kLightOff,
    kQualityOff,
};
const char* const kVariantNames[] = {"hard", "light-off", "quality-off"};

ShadowVariant ChildVariant()
{
    const char* name = std::getenv(kVariantVariable);
    for (int i = 0; i < 3; ++i)
        if (name != nullptr && std::string(name) == kVariantNames[i])
            return ShadowVariant(i);
    return ShadowVariant::kHard;
}

// The frame: a box above a floor under the sun, both in "Diffuse"; the floor casts no shadow. The
// device's draw count of the second frame goes to the file named by the parent.
void DrawTheShadowedFrame(const char* countFile)
{
    const ShadowVariant variant = ChildVariant();
    ovrintest::StartEngineForTests();
    const ovrintest::HeadlessPlayerDevice player(kShadowTraceSize);
    ASSERT_NE(player.Device(), nullptr) << player.Error();
    GfxDevice& device = *player.Device();
    Fragmora::InitializeGlobals();
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    build->enableDynamicBatching = false;
    SetGameManagerSlot(kBuildSettingsSlot, build);
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kShadowTraceSize), float(kShadowTraceSize)));
    GetRenderingHooks().qualityShadows = variant == ShadowVariant::kQualityOff ? &NoShadows : &HardShadows;
    std::vector<Object*> owned;
    {
        ovrintest::TestScene scene;
        const char* text = FindContentShaderText("Diffuse.shader");
        ASSERT_NE(text, nullptr);
        Shader* shader = CreateObjectFromCode<Shader>();
        ASSERT_TRUE(shader->SetScript(text));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        Mesh* box = ovrintest::MakeQuadMesh(ovrintest::BoxGeometry(0.4f));
        const float h = 3.0f;
        ovrintest::QuadGeometry ground;
        ground.AddQuad({Vector3f(-h, 0, -h), Vector3f(-h, 0, h), Vector3f(h, 0, h), Vector3f(h, 0, -h)});
        Mesh* floor = ovrintest::MakeQuadMesh(ground);
        owned = {box, floor, material, shader};
        Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Camera"));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetRenderingPathSetting(kRenderPathForward);
        GameObject& sunObject = scene.MakeActive("Sun");
        sunObject.FindTransform()->SetLocalRotation(NormalizeSafe(Quaternionf(0.45f, -0.25f, 0.05f, 0.85f)));
        Light& sun = scene.AddComponent<Light>(sunObject);
        sun.SetType(kLightDirectional);
        sun.SetCullingMask(~0u);
        sun.m_Shadows.m_Type = variant == ShadowVariant::kLightOff ? 0 : 1;
        sun.RefreshDerivedState();
        sun.RefreshTransformCache();
        const struct
        {
            Mesh* mesh;
            Vector3f position;
            bool casts;
        } objects[] = {{box, {0.2f, -0.3f, 3.0f}, true}, {floor, {0.0f, -0.72f, 3.5f}, false}};
        for (const auto& placed : objects)
        {
            GameObject& object = scene.MakeActive("Object");
            object.FindTransform()->SetLocalPosition(placed.position);
            scene.AddComponent<MeshFilter>(object).SetSharedMesh(PPtr<Mesh>(placed.mesh));
            MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(object);
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
            renderer.SetCastShadows(placed.casts);
        }
        UpdateAllRenderers();
        // A first frame makes the programs, buffers and pooled textures; the second is the one counted.
        RenderManagerInstance().RenderCameras();
        glFinish();
        device.GetFrameStats().ResetDrawCounters();
        MarkShadowTrace();
        RenderManagerInstance().RenderCameras();
        glFinish();
        MarkShadowTrace();
        std::ofstream(countFile) << device.GetFrameStats().drawCalls << " "
                                 << device.GetFrameStats().shadowCasters;
    }
    RenderBufferManager::Get().Cleanup();
    GetRenderingHooks().qualityShadows = nullptr;
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
    for (Object* object : owned)
        Object::DeleteObject(object);
    DestroyBuiltinTextures();
}

// The frame's calls from one framebuffer binding to the next.
struct TargetRun
{
    std::string framebuffer;
    int clears = 0, draws = 0;
    bool clearedFirst = false; // a clear before the run's first draw
};

// The GL calls between the two marks of a trace's dump, without their call numbers, and their runs.
struct TracedFrame
{
    int marks = 0, draws = 0;
    std::vector<std::string> calls;
    std::vector<TargetRun> runs{1};

    std::string Text() const
    {
        std::string text;
        for (const std::string& call : calls)
            text += call + "\n";
        return text;
    }
    std::vector<TargetRun> Drawing() const
    {
        std::vector<TargetRun> drawing;
        for (const TargetRun& target : runs)
            if (target.draws > 0)
                drawing.push_back(target);
        return drawing;
    }
};

TracedFrame ReadTracedFrame(const std::string& dump)
{
    TracedFrame frame;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(kShadowMark) != std::string::npos)
        {
            ++frame.marks;
            continue;
        }
        const size_t call = line.find(" gl");
        if (frame.marks != 1 || call == std::string::npos)
            continue;
        frame.calls.push_back(line.substr(call + 1));
        std::vector<TargetRun>& runs = frame.runs;
        static const std::string kBind = "glBindFramebuffer(target = GL_FRAMEBUFFER, framebuffer = ";
        const size_t bind = line.find(kBind);
        if (bind != std::string::npos)
        {
            const size_t from = bind + kBind.size();
            const std::string name = line.substr(from, line.find(')', from) - from);
            if (name != runs.back().framebuffer)
                runs.push_back({name});
        }
        else if (line.find("glClear(") != std::string::npos)
        {
            ++runs.back().clears;
            runs.back().clearedFirst = runs.back().clearedFirst || runs.back().draws == 0;
        }
        else if (line.find("glDrawElements") != std::string::npos ||
                 line.find("glDrawArrays") != std::string::npos)
        {
            ++runs.back().draws;
            ++frame.draws;
        }
    }
    return frame;
}

struct TracedVariant
{
    TracedFrame frame;
    int deviceDraws = -1, casters = -1;
};

// The test run again under apitrace drawing the variant's frame.
TracedVariant TraceVariant(const std::string& test, ShadowVariant variant)
{
    ovrintest::TemporaryFolder folder;
    const std::string counts = folder.File("counts.txt");
    const char* name = kVariantNames[int(variant)];
    const ovrintest::TracedChild run = ovrintest::TraceTestInAChild(
        folder, "ShadowFrameTrace." + test, counts, name, std::string(kVariantVariable) + "=" + name);
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    TracedVariant traced;
    traced.frame = ReadTracedFrame(run.dump);
    EXPECT_EQ(traced.frame.marks, 2) << run.output;
    std::ifstream(counts) >> traced.deviceDraws >> traced.casters;
    return traced;
}

TEST(ShadowFrameTrace, TheMapsClearAndCastersThenTheCollectionThenTheLitPassesInThatOrder)
{
    if (const char* countFile = std::getenv("OVRIN_TRACE_CHILD"))
    {
        DrawTheShadowedFrame(countFile);
        return;
    }
    const TracedVariant traced = TraceVariant(
        "TheMapsClearAndCastersThenTheCollectionThenTheLitPassesInThatOrder", ShadowVariant::kHard);
    const std::string frame = traced.frame.Text();
    const std::vector<TargetRun> drawing = traced.frame.Drawing();
    ASSERT_EQ(drawing.size(), 3u) << frame;
    // The map: cleared, the box's caster pass.
    EXPECT_TRUE(drawing[0].clearedFirst) << frame;
    EXPECT_EQ(drawing[0].draws, 1) << frame;
    // The screen-space shadows: cleared, both receivers' collector passes.
    EXPECT_TRUE(drawing[1].clearedFirst) << frame;
    EXPECT_EQ(drawing[1].draws, 2) << frame;
    // The back buffer: both base passes, reading the collected shadows.
    EXPECT_EQ(drawing[2].draws, 2) << frame;
    EXPECT_NE(drawing[0].framebuffer, drawing[1].framebuffer);
    EXPECT_NE(drawing[1].framebuffer, drawing[2].framebuffer);
    EXPECT_NE(drawing[0].framebuffer, drawing[2].framebuffer);
    EXPECT_EQ(traced.casters, 1);
    EXPECT_EQ(traced.deviceDraws, traced.frame.draws) << frame;
}

TEST(ShadowFrameTrace, WithShadowsOffTheFrameRecordsNoShadowPassAndTheSameCallsEitherWay)
{
    if (const char* countFile = std::getenv("OVRIN_TRACE_CHILD"))
    {
        DrawTheShadowedFrame(countFile);
        return;
    }
    const std::string test = "WithShadowsOffTheFrameRecordsNoShadowPassAndTheSameCallsEitherWay";
    const TracedVariant lightOff = TraceVariant(test, ShadowVariant::kLightOff);
    const TracedVariant qualityOff = TraceVariant(test, ShadowVariant::kQualityOff);
    const std::string frame = lightOff.frame.Text();
    EXPECT_EQ(frame, qualityOff.frame.Text());
    // The calls the same frame made before the forward loop had shadow steps, recorded from that
    // build on this driver.
    std::ifstream file(ovrintest::SourceDir() + "/tests/RenderingTrace/ShadowsOffFrame.txt");
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(frame, expected.str());
    // One target, the back buffer: no map cleared or drawn, no collection, no other framebuffer
    // bound, one clear (the camera's).
    for (const TracedVariant* traced : {&lightOff, &qualityOff})
    {
        const std::string text = traced->frame.Text();
        const std::vector<TargetRun> drawing = traced->frame.Drawing();
        ASSERT_EQ(drawing.size(), 1u) << text;
        EXPECT_EQ(drawing[0].draws, 2) << text;
        EXPECT_LE(traced->frame.runs.size(), 2u) << text;
        int clears = 0;
        for (const TargetRun& target : traced->frame.runs)
            clears += target.clears;
        EXPECT_EQ(clears, 1) << text;
        EXPECT_EQ(traced->casters, 0);
        EXPECT_EQ(traced->deviceDraws, traced->frame.draws);
    }
}
}
