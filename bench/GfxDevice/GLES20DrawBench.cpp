// 1,000 fixed-function draws with a changing world matrix through the OpenGL ES 2.0 device
// (recorded state, generated program, per-draw matrices, immediate mode), against the same draws
// made with raw GL calls (one program, a matrix and three vertices per draw). Goal: at most 1.3
// times the raw calls. Then the same scene through the OpenGL ES 2.0 device against the OpenGL ES
// 3.0 device on the same context (goal 1.3 either way), each device getting its capabilities and
// state block back before its turn, as only one device lives at a time in the player. Mesa fixes
// its OpenGL ES version at the first context of the process, which the other benchmarks of this
// executable may make; the ES 2.0 device runs on whatever version that is (ES 2.0 with
// MESA_GLES_VERSION_OVERRIDE=2.0 and a filter for the first benchmark alone; the comparison needs
// ES 3). llvmpipe runs with LP_NUM_THREADS=2, as in the other device benchmarks.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2Caps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3Caps.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "bench/Support/BenchRatio.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int kDraws = 1000;
constexpr int kTargetSize = 64;

const char* const kRawVertex = "attribute highp vec4 _glesVertex;\nattribute lowp vec4 _glesColor;\n"
                               "uniform highp mat4 glstate_matrix_mvp;\nvarying lowp vec4 v_color;\n"
                               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_color = _glesColor; }\n";
const char* const kRawFragment = "varying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

// A headless context with a small framebuffer, the capability step and the device on it.
struct DrawScene
{
    GLESContext* context = nullptr;
    std::unique_ptr<GfxDeviceGLES20> device;
    GLuint rawProgram = 0;
    GLint rawMVP = -1;
    GraphicsCaps es2Caps;
    GraphicsCaps es3Caps;
    std::unique_ptr<GfxDeviceGLES30> es3Device; // made for the comparison on an ES 3 context

    DrawScene()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}))
            return;
        context = GetCurrentGLESContext();
        if (context == nullptr)
        {
            context = GLESContext::Create(kGLESAPI2, nullptr);
            if (context == nullptr || !SetCurrentGLESContext(context))
                return;
        }
        GLuint color = 0, framebuffer = 0;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, kTargetSize, kTargetSize);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glViewport(0, 0, kTargetSize, kTargetSize);
        // The framebuffer is the devices' back buffer.
        RegisterFramebufferGLES(
            CreateColorSurfaceRecordGLES(2, nullptr, 0, color, kTargetSize, kTargetSize, true, 1, 1),
            CreateDepthSurfaceRecordGLES(2, nullptr, 0, 0, kTargetSize, kTargetSize, true, 1, 1), framebuffer);
        InitGLES20Caps(GetGraphicsCaps());
        es2Caps = GetGraphicsCaps();
        device = std::make_unique<GfxDeviceGLES20>();
        rawProgram = glCreateProgram();
        for (auto [stage, text] : {std::pair{GL_VERTEX_SHADER, kRawVertex}, std::pair{GL_FRAGMENT_SHADER, kRawFragment}})
        {
            GLuint shader = glCreateShader(stage);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(rawProgram, shader);
            glDeleteShader(shader);
        }
        glBindAttribLocation(rawProgram, 0, "_glesVertex");
        glBindAttribLocation(rawProgram, 1, "_glesColor");
        glLinkProgram(rawProgram);
        rawMVP = glGetUniformLocation(rawProgram, "glstate_matrix_mvp");
    }
};

DrawScene& Scene()
{
    static DrawScene scene;
    return scene;
}

// The device's capabilities and state block, as when it is the only device.
void UseES2(DrawScene& scene)
{
    GetGraphicsCaps() = scene.es2Caps;
    gGLESDeviceState = &scene.device->GetState();
    scene.device->InvalidateState();
}

void UseES3(DrawScene& scene)
{
    GetGraphicsCaps() = scene.es3Caps;
    gGLESDeviceState = &scene.es3Device->GetState().shared;
    scene.es3Device->InvalidateState();
}

Matrix4x4f WorldOf(int draw)
{
    Matrix4x4f world;
    world.SetIdentity();
    world[0] = world[5] = 0.1f;
    world[12] = static_cast<float>(draw % 20) * 0.1f - 1.0f;
    world[13] = static_cast<float>(draw / 20 % 20) * 0.1f - 1.0f;
    return world;
}

const float kPositions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const uint8_t kColors[12] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};

// The scene: a triangle per draw, moved by the world matrix.
void DrawThroughDevice(GfxDevice& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.InvalidateState();
    // As a render loop does: the targets are bound again with the device's own rectangle.
    device.SetViewport(0, 0, kTargetSize, kTargetSize);
    device.SetViewMatrix(identity.GetPtr());
    device.SetProjectionMatrix(identity);
    for (int draw = 0; draw < kDraws; ++draw)
    {
        const Matrix4x4f world = WorldOf(draw);
        device.SetWorldMatrix(world.GetPtr());
        device.ImmediateBegin(kPrimitiveTriangles);
        for (int vertex = 0; vertex < 3; ++vertex)
        {
            device.ImmediateColor(kColors[vertex * 4] / 255.0f, kColors[vertex * 4 + 1] / 255.0f,
                                  kColors[vertex * 4 + 2] / 255.0f, 1.0f);
            device.ImmediateVertex(kPositions[vertex * 3], kPositions[vertex * 3 + 1], kPositions[vertex * 3 + 2]);
        }
        device.ImmediateEnd();
    }
    glFinish();
}

void BM_FixedFunctionDraws1000_VsRawGL(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (scene.device == nullptr || scene.rawMVP < 0)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    UseES2(scene);
    GfxDeviceGLES20& device = *scene.device;
    auto ours = [&] { DrawThroughDevice(device); };
    auto peer = [&] {
        glUseProgram(scene.rawProgram);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            const Matrix4x4f world = WorldOf(draw);
            glUniformMatrix4fv(scene.rawMVP, 1, GL_FALSE, world.GetPtr());
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, kPositions);
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, kColors);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(1);
        glFinish();
    };
    ours(); // the generated program is made once, outside the timing
    SideBySide(state, 1, 1.3, ours, peer);
}
BENCHMARK(BM_FixedFunctionDraws1000_VsRawGL)->Unit(benchmark::kMillisecond);

void BM_FixedFunctionDraws1000_ES2VsES3Device(benchmark::State& state)
{
    DrawScene& scene = Scene();
    if (scene.device == nullptr || scene.context->GetMajorVersion() < 3)
    {
        state.SkipWithError("no OpenGL ES 3 context");
        return;
    }
    InitGLES3Capabilities(GetGraphicsCaps());
    scene.es3Caps = GetGraphicsCaps();
    scene.es3Device = std::make_unique<GfxDeviceGLES30>();
    auto es2 = [&] {
        UseES2(scene);
        DrawThroughDevice(*scene.device);
    };
    auto es3 = [&] {
        UseES3(scene);
        DrawThroughDevice(*scene.es3Device);
    };
    es2(); // each device's generated program is made once, outside the timing
    es3();
    SideBySide(state, 1, 1.3, es2, es3);
    // The ES 3.0 programs belong to this context: the next ES 3.0 benchmark makes its own.
    scene.es3Device.reset();
    GfxDeviceGLES30::DeleteFixedFunctionPrograms();
    UseES2(scene);
}
BENCHMARK(BM_FixedFunctionDraws1000_ES2VsES3Device)->Unit(benchmark::kMillisecond);
}
