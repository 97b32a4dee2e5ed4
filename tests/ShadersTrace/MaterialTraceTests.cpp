// A material's pass set twice on the OpenGL ES 3.0 device, run again under
// "apitrace trace --api egl" in a child mode, the calls counted in "apitrace dump" of the trace.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Shaders/MaterialDrawSupport.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kSize = 16;
// A call no device makes (and apitrace keeps, unlike queries), written into the trace before each
// application and after the last.
void MarkTrace()
{
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_DONT_CARE);
}
constexpr char kMark[] = "glHint(target = GL_FRAGMENT_SHADER_DERIVATIVE_HINT";

// Sets up a context, the device, a material and a mesh, then draws with the material twice.
void DrawWithAMaterialTwice()
{
    ovrintest::StartEngineForTests();
    const ovrintest::HeadlessPlayerDevice player(kSize);
    ASSERT_NE(player.Device(), nullptr) << player.Error();
    GfxDevice* device = player.Device();
    device->SetViewport(0, 0, kSize, kSize);
    Fragmora::InitializeGlobals();
    Shader* shader = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(shader->SetScript(
        ovrintest::UnlitColorWithState("Blend SrcAlpha OneMinusSrcAlpha ZTest LEqual ZWrite Off Cull Front "
                                       "Stencil { Ref 2 Comp Always Pass Replace }")));
    Material* material = Material::CreateMaterialForShader(shader, 0);
    material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(1.0f, 0.5f, 0.25f, 0.5f));

    VBO* mesh = ovrintest::MakeFrameQuadMesh(*device);
    for (int round = 0; round < 2; ++round)
    {
        MarkTrace();
        const VertexChannelAssigns* channels = material->SetPass(0, 0);
        ASSERT_NE(channels, nullptr);
        mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    MarkTrace();
    glFinish();
    device->DeleteVBO(mesh);
    Object::DeleteObject(material);
    Object::DeleteObject(shader);
}

// The dump's call lines of each application.
struct Dump
{
    std::vector<std::string> first, second;
};
Dump SplitAtMarks(const std::string& dump)
{
    Dump parts;
    std::istringstream lines(dump);
    int marks = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(kMark) != std::string::npos)
        {
            ++marks;
            continue;
        }
        if (line.find(" gl") == std::string::npos)
            continue;
        if (marks == 1)
            parts.first.push_back(line);
        else if (marks == 2)
            parts.second.push_back(line);
    }
    return parts;
}

size_t FirstLineWith(const std::vector<std::string>& lines, const char* call)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(call) != std::string::npos)
            return i;
    return lines.size();
}

TEST(MaterialTrace, AMaterialAppliedAgainMakesNoStateCallAndStateReachesGLInOrder)
{
    if (std::getenv("OVRIN_TRACE_CHILD") != nullptr)
    {
        DrawWithAMaterialTwice();
        return;
    }
    ovrintest::TemporaryFolder folder;
    const ovrintest::TracedChild run = ovrintest::TraceTestInAChild(
        folder, "MaterialTrace.AMaterialAppliedAgainMakesNoStateCallAndStateReachesGLInOrder", "1", "material");
    ASSERT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    const Dump dump = SplitAtMarks(run.dump);
    ASSERT_FALSE(dump.first.empty()) << "nothing was traced:\n" << run.output;

    // The second time only the draw and its object's matrix, which every draw sends.
    std::string second;
    int draws = 0;
    for (const std::string& line : dump.second)
    {
        second += line + "\n";
        draws += line.find("glDrawElements(") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(draws, 1) << second;
    for (const std::string& line : dump.second)
        EXPECT_TRUE(line.find("glDrawElements(") != std::string::npos ||
                    line.find("glUniformMatrix4fv(location = 0,") != std::string::npos)
            << line << "\n"
            << second;

    // Blend, depth, raster, then stencil, as the pass hands them to the device.
    const char* const order[] = {"glBlendFuncSeparate(", "glDepthFunc(", "glCullFace(",
                                 "glStencilFuncSeparate("};
    size_t previous = 0;
    for (const char* call : order)
    {
        const size_t at = FirstLineWith(dump.first, call);
        ASSERT_LT(at, dump.first.size()) << call << " never reached GL";
        EXPECT_GE(at, previous) << call << " came before the state set ahead of it";
        previous = at;
    }
}
}
