// A camera's 500 halos drawn by the halo manager through the OpenGL ES 3.0 device with the built-in
// halo shader, against what a user would write in raw GL for the same glows: each halo moved into
// view space by the camera's matrix, skipped when too close or outside the culling mask and faded
// between one and two sizes, its vertices (position, packed colour, UV) written into one array,
// uploaded with glBufferData and drawn at once with the same falloff texture and additive blending.
// The peer draws each halo as one quad over indices made once (the goal's peer), and beside it as
// the same 21-vertex strip of eight triangles the halos are (the engine's own cost, the rasteriser's
// work being equal). Both frames end when the GPU is done. llvmpipe runs with LP_NUM_THREADS=2 so both
// sides rasterise alike on a loaded machine.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/GLESBench.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kHalos = 500;
constexpr int kTargetSize = 256;

// The user's halo batch: a program and a texture of its own, a vertex buffer filled whole each frame
// and the quads' indices made once.
class RawHaloPeer
{
public:
    struct Vertex
    {
        float position[3];
        uint32_t color;
        float uv[2];
    };

    explicit RawHaloPeer(const Texture2D& falloff)
    {
        m_Program = LinkBenchProgram(
            "#version 300 es\nuniform mat4 projection;\nin vec3 p;\nin vec4 c;\nin vec2 t;\nout vec4 v;\n"
            "out vec2 uv;\nvoid main() { v = c; uv = t; gl_Position = projection * vec4(p, 1.0); }\n",
            "#version 300 es\nprecision mediump float;\nuniform sampler2D falloff;\nin vec4 v;\nin vec2 uv;\n"
            "out vec4 o;\nvoid main() { o = v * texture(falloff, uv).r; }\n",
            {"p", "c", "t"});
        m_Projection = glGetUniformLocation(m_Program, "projection");
        glGenTextures(1, &m_Texture);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, falloff.GetDataWidth(), falloff.GetDataHeight(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, falloff.GetRawImageData());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        std::vector<uint16_t> indices;
        for (uint16_t quad = 0; quad < kHalos; ++quad)
            for (uint16_t corner : {0, 1, 2, 0, 2, 3})
                indices.push_back(uint16_t(4 * quad + corner));
        glGenBuffers(1, &m_Vertices);
        glGenBuffers(1, &m_Indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    RawHaloPeer(const RawHaloPeer&) = delete;
    RawHaloPeer& operator=(const RawHaloPeer&) = delete;
    ~RawHaloPeer()
    {
        glDeleteBuffers(1, &m_Vertices);
        glDeleteBuffers(1, &m_Indices);
        glDeleteTextures(1, &m_Texture);
        glDeleteProgram(m_Program);
    }

    enum Shape
    {
        kQuads,
        kStrips,
    };

    // The frame: every halo the camera sees in the shape, uploaded and drawn at once, finished.
    __attribute__((noinline)) void Frame(Shape shape, const std::vector<HaloRecord>& halos,
                                         const Matrix4x4f& view, const Matrix4x4f& projection,
                                         uint32_t cullingMask)
    {
        m_Written.clear();
        for (const HaloRecord& halo : halos)
        {
            const float s = halo.size;
            const Vector3f v = view.MultiplyPoint3(halo.position);
            if (!(v.z <= -s) || (halo.layerMask & cullingMask) == 0)
                continue;
            ColorRGBA32 color = halo.color;
            if (v.z > -2.0f * s)
            {
                const int k = std::clamp(int(-255.0f * v.z / s - 255.0f + 0.5f), 0, 255);
                color = ColorRGBA32(uint8_t(color.r * (k + 1) >> 8), uint8_t(color.g * (k + 1) >> 8),
                                    uint8_t(color.b * (k + 1) >> 8), uint8_t(color.a * (k + 1) >> 8));
            }
            const uint32_t packed = color.GetPacked();
            if (shape == kQuads)
            {
                m_Written.push_back({{v.x - s, v.y - s, v.z}, packed, {0, 0}});
                m_Written.push_back({{v.x + s, v.y - s, v.z}, packed, {1, 0}});
                m_Written.push_back({{v.x + s, v.y + s, v.z}, packed, {1, 1}});
                m_Written.push_back({{v.x - s, v.y + s, v.z}, packed, {0, 1}});
                continue;
            }
            // A fan of eight triangles around the centre pulled toward the camera, as a strip
            // joined to the next halo's by its doubled centres.
            const Vertex centre = {{v.x, v.y, v.z + 0.333f * s}, packed, {0.5f, 0.5f}};
            static const float kRim[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                             {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
            m_Written.push_back(centre);
            for (int corner = 0; corner <= 8; ++corner)
            {
                const float* r = kRim[corner % 8];
                m_Written.push_back(centre);
                m_Written.push_back({{v.x + r[0] * s, v.y + r[1] * s, v.z},
                                     packed,
                                     {0.5f + 0.5f * r[0], 0.5f + 0.5f * r[1]}});
            }
            m_Written.push_back(centre);
            m_Written.push_back(centre);
        }
        glViewport(0, 0, kTargetSize, kTargetSize);
        glUseProgram(m_Program);
        glUniformMatrix4fv(m_Projection, 1, GL_FALSE, projection.GetPtr());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_Written.size() * sizeof(Vertex)), m_Written.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Indices);
        for (GLuint location = 0; location < 3; ++location)
            glEnableVertexAttribArray(location);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(16));
        if (shape == kQuads)
            glDrawElements(GL_TRIANGLES, GLsizei(m_Written.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        else
            glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_Written.size()));
        glFinish();
    }

private:
    GLuint m_Program = 0, m_Texture = 0, m_Vertices = 0, m_Indices = 0;
    GLint m_Projection = -1;
    std::vector<Vertex> m_Written;
};

// The sum of the frame's red channel: both sides must add glow.
uint64_t RedSum(const std::vector<uint8_t>& frame)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < frame.size(); i += 4)
        sum += frame[i];
    return sum;
}

void HaloFrames(benchmark::State& state, RawHaloPeer::Shape shape)
{
    setenv("LP_NUM_THREADS", "2", 1);
    // The player's engine start, as the program's other benchmarks make it: a start of some areas
    // after it would register their classes a second time.
    InitEngineRuntimeOnce();
    InitializeEngine();
    static ES3Target target(kGLESPlatformHeadless, kTargetSize, kTargetSize);
    if (target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    target.MakeCurrent();
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();

    std::vector<Object*> owned;
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    owned.push_back(mapper);
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    Shader* shader = CreateObjectFromCode<Shader>();
    owned.push_back(shader);
    shader->SetScript(FindContentShaderText("Internal-Halo.shader"));
    mapper->AddShader(shader, "Hidden/Internal-Halo");
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    owned.push_back(settings);
    settings->ApplyHaloTexture();
    HaloManager* halos = CreateObjectFromCode<HaloManager>();
    owned.push_back(halos);
    GameObject* eye = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
    eye->AddComponentInternal(*CreateObjectFromCode<Transform>());
    Camera* camera = CreateObjectFromCode<Camera>();
    eye->AddComponentInternal(*camera);
    eye->Activate();
    // 25 columns by 20 rows, 10 to 19 units away, each a few pixels across: the frame's cost is the
    // halos' own, not the rasteriser's (a halo fading in, between one and two sizes away, fills the
    // whole view).
    for (int i = 0; i < kHalos; ++i)
    {
        const float depth = 10.0f + float(i % 10);
        const Vector3f position((float(i % 25) - 12.0f) * depth / 20.0f,
                                (float(i / 25) - 9.5f) * depth / 20.0f, depth);
        halos->UpdateHalo(halos->AddHalo(), position, ColorRGBA32(200, 120, 60, 255), 0.3f, 1);
    }
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));
    RenderManagerInstance().SetCurrentCamera(camera);
    CameraCullResults results;
    RawHaloPeer peer(*Texture2D::GetBuiltinRadialFalloffTexture());
    const Matrix4x4f view = camera->GetWorldToCameraMatrix();
    const Matrix4x4f projection = camera->GetProjectionMatrix();
    // Black and the far depth, outside the device's state record.
    auto clear = [&]
    {
        target.device->InvalidateState();
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        target.device->InvalidateState();
    };
    // The camera's matrices on the device over the whole target, as its render step sets them.
    auto ours = [&]
    {
        camera->SetupRender(0);
        target.device->SetViewport(0, 0, kTargetSize, kTargetSize);
        halos->RenderRenderable(results);
        target.device->FinishRendering();
        glFinish();
    };
    auto raw = [&] { peer.Frame(shape, halos->GetRecords(), view, projection, camera->GetCullingMask()); };
    clear();
    ours();
    const uint64_t ourGlow = RedSum(target.ReadFrame());
    clear();
    raw();
    const uint64_t peerGlow = RedSum(target.ReadFrame());
    if (ourGlow == 0 || peerGlow == 0)
    {
        static std::string error;
        error =
            "a side drew no glow (" + std::to_string(ourGlow) + " against " + std::to_string(peerGlow) + ")";
        state.SkipWithError(error.c_str());
    }
    else
        PairedSideBySide(state, 10, double(kHalos), 1.5, ours, raw,
                         [&] { target.device->InvalidateState(); });
    // Our frame's summed glow over the peer's: 1 for the strips, the quads' corners a shade apart.
    state.counters["glow_ratio"] = peerGlow > 0 ? double(ourGlow) / double(peerGlow) : 0;

    RenderManagerInstance().SetCurrentCamera(nullptr);
    Object::DeleteObject(GetHaloMaterial());
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    DestroyGameObjectImmediate(*eye);
    for (Object* object : owned)
        Object::DeleteObject(object);
    DestroyBuiltinTextures();
}

void BM_500Halos_ES3VsRawGLQuadBatch(benchmark::State& state)
{
    HaloFrames(state, RawHaloPeer::kQuads);
}
BENCHMARK(BM_500Halos_ES3VsRawGLQuadBatch)->Unit(benchmark::kMicrosecond);

void BM_500Halos_ES3VsRawGLStripBatch(benchmark::State& state)
{
    HaloFrames(state, RawHaloPeer::kStrips);
}
BENCHMARK(BM_500Halos_ES3VsRawGLStripBatch)->Unit(benchmark::kMicrosecond);
}
