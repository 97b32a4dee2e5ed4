// Side by side, to read as ratios: frames of 1,000 and 10,000 mesh draws through the OpenGL ES 3.0
// device against two raw-GL peers that draw the same pixels (goal 1.3 against each): one that binds
// once and then only sets the matrix and draws, and one that makes, raw, the eight calls per draw the
// device made before it learnt to skip unchanged bindings. Beside them: eglretrace replaying the
// device's frames as apitrace recorded them, the same frame recorded by the threaded client and
// replayed on its render thread against the device called directly, and the ARGB32 to RGBA32 upload
// conversion against memcpy of the same bytes. llvmpipe runs with LP_NUM_THREADS=2 so all sides
// rasterise alike on a loaded machine.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3TextureUpload.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/EglretracePeer.h"
#include "bench/Support/GLESBench.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kDraws = 1000;
constexpr int kTargetSize = 64;

bool AcceptSurface(int)
{
    return true;
}

// The context the scene draws on, handed between the threads with the device's ownership.
GLESContext* s_BenchContext = nullptr;
void MakeBenchContextCurrent()
{
    SetCurrentGLESContext(s_BenchContext);
}
void ClearBenchContext()
{
    SetCurrentGLESContext(nullptr);
}

// The device on a headless context, drawing into a small framebuffer.
struct DeviceScene
{
    GLESContext* context = nullptr;
    GfxDeviceGLES30* device = nullptr;
    GLuint framebuffer = 0, color = 0;
    GLESDrawable drawable;
    GLES3VBO* mesh = nullptr;
    VertexChannelAssigns channels;
    GLuint rawProgram = 0, rawBlockProgram = 0, rawVertices = 0, rawIndices = 0, rawBlock = 0;
    GLint rawMatrix = -1;

    explicit DeviceScene(GLESPlatformMode mode)
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        if (!InitializeGLESPlatform(mode, GLESWindowConfig{"", kTargetSize, kTargetSize}))
            return;
        context = GLESContext::Create(kGLESAPI3, nullptr);
        if (context == nullptr || !SetCurrentGLESContext(context))
            return;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        if (!drawable.AllocateStorage(color, kTargetSize, kTargetSize, true))
            return;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        s_BenchContext = context;
        SetGfxDevicePlatformHooks({AcceptSurface, nullptr, MakeBenchContextCurrent, ClearBenchContext, nullptr});
        if (!CreateGfxDeviceForPlayer(3))
            return;
        device = dynamic_cast<GfxDeviceGLES30*>(CurrentGfxDevice());
        device->SetViewport(0, 0, kTargetSize, kTargetSize);
        MakeMesh();
        MakeRawPeer();
    }

    void MakeMesh()
    {
        mesh = static_cast<GLES3VBO*>(device->CreateVBO());
        UploadQuad(*mesh);
        channels.Bind(0, 1);
    }

    // A small quad: the frame's cost is the CPU's, not the rasteriser's.
    static void UploadQuad(VBO& target)
    {
        static float positions[4][3] = {{0, 0, 0}, {0, 0.05f, 0}, {0.05f, 0.05f, 0}, {0.05f, 0, 0}};
        VertexBufferData data = {};
        data.channels[0] = {0, 0, 0, 3};
        data.streams[0] = {1u, 0, 0, 12, 0};
        data.buffer = reinterpret_cast<uint8_t*>(&positions[0][0]);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        target.UpdateVertexData(data);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        target.UpdateIndexData(IndexBufferData{indices, 6, 1u << kPrimitiveTriangles});
    }

    // A white quad moved by one matrix, in a plain uniform or (as the device's generated program
    // keeps it) in a uniform block.
    static GLuint LinkRawProgram(const char* vertex)
    {
        return LinkBenchProgram(
            vertex, "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", {"v"});
    }

    void MakeRawPeer()
    {
        rawProgram = LinkRawProgram("#version 300 es\nuniform mat4 m;\nin vec4 v;\nvoid main() { gl_Position = m * v; }\n");
        rawMatrix = glGetUniformLocation(rawProgram, "m");
        rawBlockProgram = LinkRawProgram("#version 300 es\nuniform Transform { mat4 m; };\nin vec4 v;\n"
                                         "void main() { gl_Position = m * v; }\n");
        glUniformBlockBinding(rawBlockProgram, glGetUniformBlockIndex(rawBlockProgram, "Transform"), 0);
        glGenBuffers(1, &rawBlock);
        glBindBuffer(GL_UNIFORM_BUFFER, rawBlock);
        glBufferData(GL_UNIFORM_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        static const float positions[12] = {0, 0, 0, 0, 0.05f, 0, 0.05f, 0.05f, 0, 0.05f, 0, 0};
        static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        glGenBuffers(1, &rawVertices);
        glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
        glGenBuffers(1, &rawIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    void DeviceFrame(int draws = kDraws) { MeshFrame(*device, *mesh, channels, draws); }

    // Where draw i puts the quad: a thousand places across the target, over and over.
    static void PlaceDraw(Matrix4x4f& world, int i)
    {
        world.SetTranslate(Vector3f(-1.0f + 0.002f * static_cast<float>(i % 1000), 0.0f, 0.0f));
    }

    // Each draw moves the quad, as renderers set a world matrix per object. The frame ends when the
    // GPU is done.
    static void MeshFrame(GfxDevice& target, VBO& quad, const VertexChannelAssigns& channels, int draws = kDraws)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        for (int i = 0; i < draws; ++i)
        {
            PlaceDraw(world, i);
            target.SetWorldMatrix(world.GetPtr());
            quad.DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        target.FinishRendering();
    }

    // A frame as apitrace delimits it: the draws, then the present (read-back, and the pbuffer's
    // swap when the platform has one).
    void PresentedFrame()
    {
        DeviceFrame();
        drawable.Present(framebuffer);
    }

    // What GL needs for these pixels: the program and the mesh bound once, then per draw the
    // matrix and the draw.
    void BoundOnceRawFrame(int draws)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        glUseProgram(rawProgram);
        glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        for (int i = 0; i < draws; ++i)
        {
            PlaceDraw(world, i);
            glUniformMatrix4fv(rawMatrix, 1, GL_FALSE, world.GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        EndRawFrame();
    }

    // The eight calls per draw the device used to make: the matrix block bound and refilled, the
    // array buffer cleared and bound, the attribute pointed, the index buffer bound, the draw, the
    // index buffer unbound.
    void EightCallsRawFrame(int draws)
    {
        Matrix4x4f world = Matrix4x4f::identity;
        glUseProgram(rawBlockProgram);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, rawBlock);
        glEnableVertexAttribArray(0);
        for (int i = 0; i < draws; ++i)
        {
            PlaceDraw(world, i);
            glBindBuffer(GL_UNIFORM_BUFFER, rawBlock);
            glBufferData(GL_UNIFORM_BUFFER, 64, world.GetPtr(), GL_DYNAMIC_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        glFinish();
        EndRawFrame();
    }

    // The device caches GL state: the raw calls changed it.
    void EndRawFrame()
    {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        device->InvalidateState();
    }
};

DeviceScene& Scene()
{
    static DeviceScene scene(kGLESPlatformHeadless);
    return scene;
}

// Frames of state.range(0) draws, the device's against a raw peer's; ratios per draw.
template <class RawFrame>
void DeviceFramesAgainst(benchmark::State& state, RawFrame&& rawFrame)
{
    DeviceScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    const int draws = static_cast<int>(state.range(0));
    // The generated program is made once, outside the timing; each run ends with the state the
    // peer leaves, so both start alike.
    PairedSideBySide(state, 4, draws, 1.3, [&] { scene.DeviceFrame(draws); }, [&] { rawFrame(scene, draws); },
                     [&] { scene.device->InvalidateState(); });
}

void BM_FrameDraws_DeviceVsBoundOnceRawGL(benchmark::State& state)
{
    DeviceFramesAgainst(state, [](DeviceScene& scene, int draws) { scene.BoundOnceRawFrame(draws); });
}
BENCHMARK(BM_FrameDraws_DeviceVsBoundOnceRawGL)->Arg(1000)->Arg(10000);

void BM_FrameDraws_DeviceVsEightCallsRawGL(benchmark::State& state)
{
    DeviceFramesAgainst(state, [](DeviceScene& scene, int draws) { scene.EightCallsRawFrame(draws); });
}
BENCHMARK(BM_FrameDraws_DeviceVsEightCallsRawGL)->Arg(1000)->Arg(10000);

// The client's render thread holds the context for the client's frame; this thread borrows it
// back, outside the timing, for the direct frame.
void BM_Frame1000Draws_ThreadedClientVsDevice(benchmark::State& state)
{
    DeviceScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    scene.DeviceFrame();
    // The ring the player's factory gives the client (the constructor itself takes 0 as its 4 KB floor).
    auto client = std::make_unique<GfxDeviceClient>(true, GfxDeviceClient::kDefaultBufferSize, nullptr);
    client->AttachExistingDevice(scene.device);
    VBO* clientMesh = client->CreateVBO();
    DeviceScene::UploadQuad(*clientMesh);
    double threaded = 0, direct = 0;
    int frames = 0;
    for (auto _ : state)
    {
        threaded += SecondsOf([&] { DeviceScene::MeshFrame(*client, *clientMesh, scene.channels); });
        client->AcquireThreadOwnership();
        direct += SecondsOf([&] { scene.DeviceFrame(); });
        client->ReleaseThreadOwnership();
        ++frames;
    }
    client->DeleteVBO(clientMesh);
    client.reset();
    ReportRatio(state, threaded, direct, frames * double(kDraws), 1.5);
}
BENCHMARK(BM_Frame1000Draws_ThreadedClientVsDevice)->UseRealTime();

// Set in the process apitrace records: draw this many presented frames after a first one, then stop.
constexpr const char* kRecordFramesVariable = "OVRIN_BENCH_RECORD_FRAMES";
constexpr const char* kEglretraceBenchmark = "BM_Frame1000Draws_DeviceVsEglretrace";

// Ours is the presented frame; the peer is eglretrace replaying the same frames' GL calls from
// apitrace's recording. Each iteration replays the short and the long trace (their difference
// cancels start-up, the first frame and the tail) and draws as many frames here, so that a loaded
// machine slows both alike. Ours presents without a pbuffer: its swap would show nothing.
void BM_Frame1000Draws_DeviceVsEglretrace(benchmark::State& state)
{
    if (const char* record = std::getenv(kRecordFramesVariable))
    {
        DeviceScene scene(kGLESPlatformHeadlessPbuffer);
        if (scene.device != nullptr)
            for (int frame = 0, frames = std::atoi(record); frame <= frames; ++frame)
                scene.PresentedFrame();
        state.SkipWithError(scene.device != nullptr ? "frames recorded" : "no OpenGL ES device on a pbuffer");
        return;
    }
    DeviceScene& scene = Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    static const eglretrace_peer::FrameTraces traces(kRecordFramesVariable, kEglretraceBenchmark);
    eglretrace_peer::TimeAgainstReplay(state, traces, [&] { scene.PresentedFrame(); }, 0);
}
BENCHMARK(BM_Frame1000Draws_DeviceVsEglretrace);

// A 256 x 256 ARGB32 image made RGBA32 for upload, against copying its bytes.
void BM_ConvertARGB32ToRGBA32_VsMemcpy(benchmark::State& state)
{
    constexpr size_t kPixels = 256 * 256;
    std::vector<uint8_t> source(kPixels * 4, 0x5A), out(kPixels * 4);
    SideBySide(
        state, 8, 4.0,
        [&] {
            ConvertGLES3Pixels(kTexFormatARGB32, kTexFormatRGBA32, source.data(), out.data(), kPixels);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            std::memcpy(out.data(), source.data(), out.size());
            benchmark::DoNotOptimize(out.data());
        });
}
BENCHMARK(BM_ConvertARGB32ToRGBA32_VsMemcpy);
}
