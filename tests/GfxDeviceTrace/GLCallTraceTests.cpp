// Each test runs itself again under "apitrace trace --api egl" in a child mode that does the GL
// work, then counts the calls in "apitrace dump" of the trace.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GLES/UniformCacheGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2Caps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Caps.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "tests/Support/TestPropertySheet.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace ovrintest
{
namespace
{
const char* const kVertex = "#version 300 es\nin vec4 v;\nvoid main() { gl_Position = v; }\n";
const char* const kFragment = "#version 300 es\nprecision mediump float;\nuniform vec4 u_Tint;\nout vec4 c;\n"
                              "void main() { c = u_Tint; }\n";

// An ES 2.0 context needs the child's environment to carry MESA_GLES_VERSION_OVERRIDE=2.0.
bool MakeContextCurrent(GLESAPI api = kGLESAPI3)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
        return false;
    GLESContext* context = GLESContext::Create(api, nullptr);
    return context != nullptr && SetCurrentGLESContext(context) && context->GetMajorVersion() == api;
}

GLuint CompileAndLink()
{
    GLuint program = glCreateProgram();
    for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}})
    {
        GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

int Count(const std::string& text, const std::string& call)
{
    int count = 0;
    for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + call.size()))
        ++count;
    return count;
}

// The calls the child made, as "apitrace dump" lists them.
std::string TraceChild(const TemporaryFolder& folder, const char* test, const char* mode, const char* name,
                       const std::string& environment = "")
{
    const TracedChild run = TraceTestInAChild(folder, test, mode, name, environment);
    EXPECT_NE(Count(run.dump, "eglMakeCurrent"), 0) << "nothing was traced:\n" << run.output << run.dump;
    return run.dump;
}

const char* ChildMode()
{
    return std::getenv("OVRIN_TRACE_CHILD");
}

TEST(GLCallTrace, UnchangedUniformValuesSendNoCall)
{
    if (ChildMode() != nullptr)
    {
        ASSERT_TRUE(MakeContextCurrent());
        GLuint program = CompileAndLink();
        glUseProgram(program);
        GpuProgramParameters parameters;
        parameters.AddVectorParam(glGetUniformLocation(program, "u_Tint"), kShaderParamFloat, 4, "u_Tint", -1, nullptr);
        UniformCacheGLES cache;
        cache.Create(parameters, -1, -1);
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        for (int frame = 0; frame < 3; ++frame)
            cache.Set4(false, parameters.GetValueParams()[0].index, tint);
        glFinish();
        return;
    }
    TemporaryFolder folder;
    std::string dump = TraceChild(folder, "GLCallTrace.UnchangedUniformValuesSendNoCall", "uniforms", "uniforms");
    EXPECT_EQ(Count(dump, "glUniform4fv("), 1) << dump;
}

class ES3Device : public NullGfxDevice
{
public:
    ES3Device() { m_RendererKind = kRendererGLES30; }
};

// A program made through the factory, drawn three times with the same values and once with one
// vector changed: four sends of that vector would mean the cache is not consulted.
TEST(GLCallTrace, AProgramAppliedAgainSendsOnlyChangedValues)
{
    if (ChildMode() != nullptr)
    {
        ASSERT_TRUE(MakeContextCurrent());
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &GetGraphicsCaps().glesMaxVertexAttribs);
        GetGraphicsCaps().glesHasUniformBuffers = true;
        ES3Device device;
        SetCurrentGfxDevice(&device);
        DeviceStateGLES state;
        gGLESDeviceState = &state;
        SetGlslGpuProgramMaker(CreateGlslGpuProgramGLES);
        GpuProgramParameterInfo info;
        std::unique_ptr<GpuProgram> made(CreateGpuProgram(
            "!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp vec4 _Offset;\n"
            "void main() { gl_Position = _glesVertex + _Offset; }\n#endif\n#ifdef FRAGMENT\n"
            "uniform lowp vec4 _Tint;\nuniform lowp float _Gloss;\nout lowp vec4 c;\n"
            "void main() { c = _Tint * _Gloss; }\n#endif\n",
            info));
        auto* program = static_cast<GlslGpuProgramGLES*>(made.get());
        ASSERT_TRUE(program != nullptr && program->IsSupported());
        TestPropertySheet sheet;
        const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        const float offset[4] = {0.0f, 0.0f, 0.5f, 0.0f};
        sheet.SetVector(Fragmora::PropertyID("_Tint"), tint);
        sheet.SetVector(Fragmora::PropertyID("_Offset"), offset);
        sheet.SetFloat(Fragmora::PropertyID("_Gloss"), 0.5f);
        GpuProgramParameters& parameters = *info.parameters;
        parameters.EnsureNamesResolved();
        std::vector<uint8_t> values(static_cast<size_t>(parameters.GetPreparedSize()));
        for (int frame = 0; frame < 4; ++frame)
        {
            if (frame == 3)
                sheet.SetFloat(Fragmora::PropertyID("_Gloss"), 0.75f);
            parameters.PrepareValues(sheet, values.data(), values.data() + values.size());
            program->ApplyForFog(parameters, values.data());
        }
        glFinish();
        made.reset();
        SetCurrentGfxDevice(nullptr);
        return;
    }
    TemporaryFolder folder;
    std::string dump = TraceChild(folder, "GLCallTrace.AProgramAppliedAgainSendsOnlyChangedValues", "program", "program");
    EXPECT_EQ(Count(dump, "glUniform4fv("), 2) << "_Tint and _Offset once each\n" << dump;
    EXPECT_EQ(Count(dump, "glUniform1fv("), 2) << "_Gloss, and again once changed\n" << dump;
    EXPECT_EQ(Count(dump, "glUseProgram("), 1) << "the program stays current\n" << dump;
}

// Under apitrace the driver reports no program binary format (a traced binary could not be
// replayed), so the binary cache is checked in the GL tests of the sanitized build instead.

// Four states applied three times and then InvalidateState, twice over.
template <class Device> void ApplyStatesAroundInvalidation(Device& device)
{
    const GfxBlendStateDescriptor blend = {5, 10, 5, 10, 0, 0, 15, 0, 0};
    const GfxDepthStateDescriptor depth = {1, {0, 0, 0}, 2};
    const GfxStencilStateDescriptor stencil = {1, 255, 255, 0, 8, 2, 0, 0, 8, 2, 0, 0};
    const GfxRasterStateDescriptor raster = {2, 1, 1.0f};
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 3; ++i)
        {
            device.SetBlendState(device.CreateBlendState(&blend), 0.5f);
            device.SetDepthState(device.CreateDepthState(&depth));
            device.SetStencilState(device.CreateStencilState(&stencil), 1);
            device.SetRasterState(device.CreateRasterState(&raster));
        }
        device.InvalidateState();
    }
}

// Each of those states reached GL once per round.
void ExpectStatesOncePerInvalidation(const std::string& dump)
{
    for (const char* call : {"glBlendFuncSeparate(", "glBlendEquationSeparate(", "glColorMask(", "glEnable(cap = GL_BLEND)",
                             "glDepthFunc(func = GL_LESS)", "glEnable(cap = GL_DEPTH_TEST)", "glStencilMask(mask = 255)",
                             "glCullFace(", "glPolygonOffset(", "glEnable(cap = GL_CULL_FACE)"})
        EXPECT_EQ(Count(dump, call), 2) << call;
    EXPECT_EQ(Count(dump, "glStencilFuncSeparate("), 4) << "front and back";
}

// States applied three times cost one GL call each; after InvalidateState each kind reaches GL
// once more, and only once.
TEST(GLCallTrace, CachedStatesReachGLOncePerInvalidation)
{
    if (ChildMode() != nullptr)
    {
        ASSERT_TRUE(MakeContextCurrent());
        InitGLES3Capabilities(GetGraphicsCaps());
        GfxDeviceGLES30 device;
        ApplyStatesAroundInvalidation(device);
        glFinish();
        return;
    }
    TemporaryFolder folder;
    std::string dump = TraceChild(folder, "GLCallTrace.CachedStatesReachGLOncePerInvalidation", "states", "states");
    ExpectStatesOncePerInvalidation(dump);
}

const char* const kES2 = "MESA_GLES_VERSION_OVERRIDE=2.0";

// The OpenGL ES 2.0 device: repeated states cost no call, each kind reaches GL once after
// InvalidateState, and a clear's depth state needs no call when it is set afterwards.
TEST(GLCallTrace, ES2StatesReachGLOncePerInvalidation)
{
    if (ChildMode() != nullptr)
    {
        ASSERT_TRUE(MakeContextCurrent(kGLESAPI2));
        InitGLES20Caps(GetGraphicsCaps());
        GfxDeviceGLES20 device;
        ApplyStatesAroundInvalidation(device);
        // After a clear of depth, its own depth state is the current one.
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearDepth, black, 1.0f, 0);
        const GfxDepthStateDescriptor writeAlways = {1, {0, 0, 0}, 0};
        device.SetDepthState(device.CreateDepthState(&writeAlways));
        glFinish();
        return;
    }
    TemporaryFolder folder;
    std::string dump =
        TraceChild(folder, "GLCallTrace.ES2StatesReachGLOncePerInvalidation", "es2states", "es2states", kES2);
    ExpectStatesOncePerInvalidation(dump);
    EXPECT_EQ(Count(dump, "glDepthMask(flag = GL_TRUE)"), 3) << "two rounds and the clear, none for the state after it";
}

// Fixed-function state is only recorded until a draw; a state drawn twice links one program, and
// an alpha-test change compiles only a fragment shader.
TEST(GLCallTrace, ES2FixedFunctionStateReachesGLAtTheDraw)
{
    if (ChildMode() != nullptr)
    {
        ASSERT_TRUE(MakeContextCurrent(kGLESAPI2));
        InitGLES20Caps(GetGraphicsCaps());
        GfxDeviceGLES20 device;
        Matrix4x4f identity;
        identity.SetIdentity();
        const float color[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        for (int i = 0; i < 3; ++i)
        {
            device.SetWorldMatrix(identity.GetPtr());
            device.SetViewMatrix(identity.GetPtr());
            device.SetProjectionMatrix(identity);
            device.SetMaterial(color, color, color, color, 0.5f);
            device.SetColor(color);
            device.SetAmbient(color);
            device.EnableFog(GfxFogParams{0, {0, 0, 0, 0}, 0.0f, 1.0f, 0.0f});
        }
        glFlush(); // the marker between recording and drawing
        const GfxBlendStateDescriptor opaque = {1, 0, 1, 0, 0, 0, 15, 0, 0};
        const GfxBlendStateDescriptor tested = {1, 0, 1, 0, 0, 0, 15, 5, 0};
        for (const GfxBlendStateDescriptor* blend : {&opaque, &opaque, &tested})
        {
            device.SetBlendState(device.CreateBlendState(blend), 0.5f);
            device.ImmediateBegin(kPrimitiveTriangles);
            for (int vertex = 0; vertex < 3; ++vertex)
                device.ImmediateVertex(static_cast<float>(vertex), 0.0f, 0.0f);
            device.ImmediateEnd();
        }
        glFinish();
        ClearFixedFunctionProgramCaches();
        return;
    }
    TemporaryFolder folder;
    std::string dump = TraceChild(folder, "GLCallTrace.ES2FixedFunctionStateReachesGLAtTheDraw", "es2ff", "es2ff", kES2);
    const std::string recording = dump.substr(0, dump.find("glFlush("));
    for (const char* call : {"glUniform", "glUseProgram(", "glLinkProgram("})
        EXPECT_EQ(Count(recording, call), 0) << call << " while only recording";
    EXPECT_EQ(Count(dump, "glLinkProgram("), 2) << "one program per state";
    EXPECT_EQ(Count(dump, "glCompileShader("), 3) << "the alpha test keeps the vertex shader";
    EXPECT_EQ(Count(dump, "glDrawArrays("), 3);
}
}
}
