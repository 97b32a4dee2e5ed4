// A frame of 1,000 draws over 10 materials of one shader on the OpenGL ES 3.0 device: each draw
// sets its material's pass and draws a quad, against the same glUseProgram, glUniform4fv (the
// colour), matrix upload and draw made raw with the program bound and the mesh set up once.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/BenchRatio.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kDraws = 1000;
// Draw i uses material i % 10, so neighbouring draws never share a material and each one is set
// 100 times in a frame of 1,000 draws.
constexpr int kMaterials = 10;
constexpr int kTargetSize = 64;

// Kept at file scope because the device hooks below are plain functions that receive no context to
// work on.
GLESContext* s_PassContext = nullptr;
bool AcceptPassSurface(int)
{
    return true;
}
void MakePassContextCurrent()
{
    SetCurrentGLESContext(s_PassContext);
}
void ClearPassContext()
{
    SetCurrentGLESContext(nullptr);
}

// Reads the whole shader file as text. A file that cannot be opened gives an empty string here
// rather than an error.
std::string UnlitColorText()
{
    std::ifstream file(std::string(OVRIN_SHADER_FOLDER) + "/Unlit-Color.shader");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Everything both frames draw with, built once by the constructor. Each failure it checks for
// leaves device null, either by returning before device is assigned or by setting it back, and the
// benchmark tests only that pointer before drawing.
struct MaterialScene
{
    GfxDeviceGLES30* device = nullptr;
    GLuint framebuffer = 0, color = 0;
    GLESDrawable drawable;
    VBO* mesh = nullptr;
    Shader* shader = nullptr;
    std::vector<Material*> materials;
    // Entry i holds the same four floats that were given to material i, so both sides upload equal
    // colours.
    std::vector<std::vector<float>> colors;
    GLuint rawProgram = 0, rawVertices = 0, rawIndices = 0;
    GLint rawMatrix = -1, rawColor = -1;

    MaterialScene()
    {
        // Both variables have to be set before the platform starts, since the GL driver reads them
        // from the environment as it loads. The last argument differs: 0 keeps a value the user
        // has already set, 1 replaces it.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", kTargetSize, kTargetSize}))
            return;
        s_PassContext = GLESContext::Create(kGLESAPI3, nullptr);
        if (s_PassContext == nullptr || !SetCurrentGLESContext(s_PassContext))
            return;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        if (!drawable.AllocateStorage(color, kTargetSize, kTargetSize, true))
            return;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        // The hooks are installed while the context is already current and before the device is
        // created further down.
        SetGfxDevicePlatformHooks({AcceptPassSurface, nullptr, MakePassContextCurrent, ClearPassContext, nullptr});
        // The engine's classes, so that materials find their shader.
        InitEngineRuntimeOnce();
        InitializeEngine();
        if (!CreateGfxDeviceForPlayer(3))
            return;
        device = dynamic_cast<GfxDeviceGLES30*>(CurrentGfxDevice());
        device->SetViewport(0, 0, kTargetSize, kTargetSize);
        Fragmora::InitializeGlobals();
        shader = CreateObjectFromCode<Shader>();
        if (!shader->SetScript(UnlitColorText()))
        {
            device = nullptr;
            return;
        }
        const int32_t colorID = Fragmora::PropertyID("_Color");
        for (int i = 0; i < kMaterials; ++i)
        {
            Material* material = Material::CreateMaterialForShader(shader, 0);
            // Gives every material its own colour: for i = 3 the shade is 0.3 and the colour (0.3,
            // 0.7, 0.5, 1).
            const float shade = static_cast<float>(i) / kMaterials;
            material->SetColor(colorID, ColorRGBAf(shade, 1.0f - shade, 0.5f, 1.0f));
            materials.push_back(material);
            colors.push_back({shade, 1.0f - shade, 0.5f, 1.0f});
        }
        MakeMesh();
        MakeRawPeer();
        if (materials[0]->SetPass(0, 0) == nullptr)
            device = nullptr; // nothing to draw with
    }

    void MakeMesh()
    {
        mesh = device->CreateVBO();
        // Static, so the pointer stored in data.buffer outlives this call. Four corners of three
        // floats make the 12-byte stride and 48 bytes in all.
        static float positions[4][3] = {{0, 0, 0}, {0, 0.05f, 0}, {0.05f, 0.05f, 0}, {0.05f, 0, 0}};
        VertexBufferData data = {};
        data.channels[0] = {0, 0, 0, 3};
        data.streams[0] = {1u, 0, 0, 12, 0};
        data.buffer = reinterpret_cast<uint8_t*>(&positions[0][0]);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        mesh->UpdateVertexData(data);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->UpdateIndexData(IndexBufferData{indices, 6, 1u << kPrimitiveTriangles});
    }

    // The shader's program written by hand: the matrix and the colour as plain uniforms.
    void MakeRawPeer()
    {
        // The vertex buffer supplies only three floats for v; GL fills the missing w with 1, which
        // is what lets the matrix's translation move the quad.
        const char* vertex = "#version 300 es\nuniform highp mat4 m;\nin highp vec4 v;\nvoid main() { gl_Position = m * v; }\n";
        const char* fragment = "#version 300 es\nuniform lowp vec4 c;\nout lowp vec4 o;\nvoid main() { o = c; }\n";
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        glShaderSource(shaders[0], 1, &vertex, nullptr);
        glShaderSource(shaders[1], 1, &fragment, nullptr);
        rawProgram = glCreateProgram();
        for (GLuint one : shaders)
        {
            glCompileShader(one);
            glAttachShader(rawProgram, one);
            // Deleting an attached shader only marks it; GL keeps it until the program lets go of
            // it, so the link below still works.
            glDeleteShader(one);
        }
        // A bound location takes effect only at the next link, so this must come before
        // glLinkProgram. RawFrame relies on v being attribute 0.
        glBindAttribLocation(rawProgram, 0, "v");
        glLinkProgram(rawProgram);
        rawMatrix = glGetUniformLocation(rawProgram, "m");
        rawColor = glGetUniformLocation(rawProgram, "c");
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

    // Shared by both frames so that they place the quads alike. Draw 0 lands at x = -1, draw 500
    // at 0 and draw 999 at 0.998; with quads 0.05 wide, neighbours overlap.
    static void PlaceDraw(Matrix4x4f& world, int i)
    {
        world.SetTranslate(Vector3f(-1.0f + 0.002f * static_cast<float>(i % 1000), 0.0f, 0.0f));
    }

    // World matrix, pass and draw are issued afresh for every quad. The vertex channels returned
    // by SetPass go straight into the draw, which covers 6 indices over 4 vertices.
    void MaterialFrame()
    {
        Matrix4x4f world = Matrix4x4f::identity;
        for (int i = 0; i < kDraws; ++i)
        {
            PlaceDraw(world, i);
            device->SetWorldMatrix(world.GetPtr());
            const VertexChannelAssigns* channels = materials[i % kMaterials]->SetPass(0, 0);
            mesh->DrawVBO(*channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        device->FinishRendering();
    }

    // Calls GL directly, without the device knowing. Buffers and vertex layout are set once per
    // frame; program, colour, matrix and draw are repeated for each quad, even though the program
    // never changes, to mirror a SetPass per draw.
    void RawFrame()
    {
        Matrix4x4f world = Matrix4x4f::identity;
        glBindBuffer(GL_ARRAY_BUFFER, rawVertices);
        glEnableVertexAttribArray(0);
        // With a buffer bound, the null pointer means offset 0 into it, and GL records that buffer
        // for attribute 0 at this call.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rawIndices);
        for (int i = 0; i < kDraws; ++i)
        {
            PlaceDraw(world, i);
            glUseProgram(rawProgram);
            glUniform4fv(rawColor, 1, colors[i % kMaterials].data());
            glUniformMatrix4fv(rawMatrix, 1, GL_FALSE, world.GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits until GL has completed the frame, so the measured time includes the rendering and
        // not just the queuing of commands.
        glFinish();
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
};

void BM_Frame1000SetPassDraws_MaterialsVsRawGL(benchmark::State& state)
{
    // Static because the benchmark library may enter this function several times while it settles
    // the iteration count; the context, device and materials are then built only on the first
    // entry.
    static MaterialScene scene;
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device or the shader did not build");
        return;
    }
    // The device forgets what the raw frame changed behind it outside either side's time.
    PairedSideBySide(state, 4, kDraws, 1.2, [&] { scene.MaterialFrame(); }, [&] { scene.RawFrame(); },
                     [&] { scene.device->InvalidateState(); });
}
// Real time is used because a software renderer draws on worker threads, whose work the main
// thread's CPU clock would not count.
BENCHMARK(BM_Frame1000SetPassDraws_MaterialsVsRawGL)->Unit(benchmark::kMillisecond)->UseRealTime();
}
