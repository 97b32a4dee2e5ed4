// A camera's frame at 1024 × 768 through a chain of three image filters, each blitting its source
// inverted into its destination, drawn by the render manager on the OpenGL ES 3.0 device inside the
// device's frame, as the player's render step draws it (the frame's start clears the back buffer),
// against what a user would write in raw GL for the same picture: the clear into a first
// framebuffer, then three full-screen quads, each sampling the one before through two framebuffers,
// the last onto the back buffer. Both frames end when the GPU is done; both read back the same
// pixels. llvmpipe runs with LP_NUM_THREADS=2 so both sides rasterise alike on a loaded machine.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/GLESBench.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kFilters = 3;
constexpr float kClear[4] = {0.2f, 0.5f, 0.7f, 1.0f};

Material* s_InvertMaterial = nullptr;

void InvertFilter(Behaviour&, Object* source, Object* destination)
{
    ImageFilters::Blit(static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination),
                       s_InvertMaterial, -1, true);
}

// The user's chain: two framebuffers with colour textures of the frame's size, a program that
// inverts what it samples, and a quad covering the target.
class RawFilterChain
{
public:
    explicit RawFilterChain(GLuint backBuffer) : m_BackBuffer(backBuffer)
    {
        m_Program = LinkBenchProgram(
            "#version 300 es\nin vec2 p;\nout vec2 uv;\n"
            "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n",
            "#version 300 es\nprecision mediump float;\nuniform sampler2D source;\n"
            "in vec2 uv;\nout vec4 o;\nvoid main() { o = vec4(1.0) - texture(source, uv); }\n",
            {"p"});
        glGenTextures(2, m_Textures);
        glGenFramebuffers(2, m_Framebuffers);
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        for (int i = 0; i < 2; ++i)
        {
            glBindTexture(GL_TEXTURE_2D, m_Textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Textures[i], 0);
            if (i == 0) // the camera's picture has depth
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          m_Depth);
        }
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenBuffers(1, &m_Quad);
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    }
    RawFilterChain(const RawFilterChain&) = delete;
    RawFilterChain& operator=(const RawFilterChain&) = delete;
    ~RawFilterChain()
    {
        glDeleteBuffers(1, &m_Quad);
        glDeleteFramebuffers(2, m_Framebuffers);
        glDeleteRenderbuffers(1, &m_Depth);
        glDeleteTextures(2, m_Textures);
        glDeleteProgram(m_Program);
    }

    // The frame: the clear, then each filter a full-screen quad from one framebuffer into the other,
    // the last onto the back buffer; finished.
    __attribute__((noinline)) void Frame() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[0]);
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glClearColor(kClear[0], kClear[1], kClear[2], kClear[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_Program);
        glActiveTexture(GL_TEXTURE0);
        glBindBuffer(GL_ARRAY_BUFFER, m_Quad);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        for (int filter = 0; filter < kFilters; ++filter)
        {
            const int from = filter % 2;
            glBindFramebuffer(GL_FRAMEBUFFER,
                              filter + 1 == kFilters ? m_BackBuffer : m_Framebuffers[1 - from]);
            glBindTexture(GL_TEXTURE_2D, m_Textures[from]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }

private:
    GLuint m_BackBuffer;
    GLuint m_Program = 0, m_Quad = 0, m_Depth = 0;
    GLuint m_Textures[2] = {}, m_Framebuffers[2] = {};
};

void BM_ThreeFilterChain1024x768_ES3VsRawGLQuads(benchmark::State& state)
{
    setenv("LP_NUM_THREADS", "2", 1);
    // The player's engine start, as the program's other benchmarks make it: a start of some areas
    // after it would register their classes a second time.
    InitEngineRuntimeOnce();
    InitializeEngine();
    static ES3Target target(kGLESPlatformHeadless, kWidth, kHeight);
    if (target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    target.MakeCurrent();
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kWidth), float(kHeight)));

    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(
        "Shader \"Bench/Invert\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { "
        "Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } "
        "SetTexture [_MainTex] { combine one - texture } } } Fallback Off }");
    s_InvertMaterial = Material::CreateMaterialForShader(shader, 0);
    GameObject* eye = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
    eye->AddComponentInternal(*CreateObjectFromCode<Transform>());
    Camera* camera = CreateObjectFromCode<Camera>();
    eye->AddComponentInternal(*camera);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(kClear[0], kClear[1], kClear[2], kClear[3]));
    camera->SetRenderingPathSetting(kRenderPathForward);
    eye->Activate();
    // The camera owns the filters, as a script behaviour on its object would.
    for (int i = 0; i < kFilters; ++i)
        camera->AddImageFilter({camera, &InvertFilter, false, false});
    RawFilterChain peer(target.framebuffer);

    // The player draws its cameras inside the device's frame (its render step): the filters' blits
    // then draw into that frame, where outside one each blit opens a frame of its own, whose start
    // clears the whole back buffer.
    auto ours = [&]
    {
        target.device->BeginFrame();
        target.RenderCameras();
        target.device->EndFrame();
    };
    auto raw = [&] { peer.Frame(); };
    const std::vector<uint8_t> ourPixels = target.DrawAndRead(ours);
    const std::vector<uint8_t> peerPixels = target.DrawAndRead(raw);
    int largest = 0;
    for (size_t i = 0; i < ourPixels.size(); ++i)
        largest = std::max(largest, std::abs(int(ourPixels[i]) - int(peerPixels[i])));
    // Three inversions of the clear colour: once inverted, within a rounding.
    if (largest > 1 || std::abs(int(ourPixels[0]) - int(255 - 255 * kClear[0] + 0.5f)) > 1)
        state.SkipWithError("the frames read back different pixels");
    else
        PairedSideBySide(state, 10, double(kWidth) * kHeight, 1.2, ours, raw,
                         [&] { target.device->InvalidateState(); });
    state.counters["largest_difference"] = largest;

    DestroyGameObjectImmediate(*eye);
    // The filters' temporary buffers are this context's: pooled past the benchmark, the pool's later
    // clean-up would delete their names in another benchmark's context, whatever holds them there.
    RenderBufferManager::Get().Cleanup();
    Object::DeleteObject(s_InvertMaterial);
    s_InvertMaterial = nullptr;
    Object::DeleteObject(shader);
}
BENCHMARK(BM_ThreeFilterChain1024x768_ES3VsRawGLQuads)->Unit(benchmark::kMicrosecond);
}
