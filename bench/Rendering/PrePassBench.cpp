// A light pre-pass camera's frame of 200 "Diffuse" cubes under 8 point lights, drawn by the render
// manager on the OpenGL ES 3.0 device, against what a user would write in raw GL for the same
// picture: the cubes' normals and depth into a framebuffer, each light's sphere accumulating 2^-light
// into a light buffer from them, the cubes again reading it into a framebuffer of their own with the
// same depth, and that copied onto the back buffer. Both frames end when the GPU is done and read
// back the same picture within two steps. llvmpipe runs with LP_NUM_THREADS=2 so both sides
// rasterise alike on a loaded machine.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/GLESBench.h"
#include "tests/Support/DefaultShaderLoaded.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Both sides draw from this one set of numbers and from the three functions below: the scene's
// objects and camera take them through setters, the raw passes through uniforms. A value changed
// for one side alone would push the two pictures apart and fail the comparison before any timing.
constexpr int kWidth = 256, kHeight = 192;
constexpr int kCubes = 200, kLights = 8;
constexpr float kNear = 0.3f, kFar = 50.0f, kRange = 3.0f, kIntensity = 0.8f;
constexpr float kAmbient[3] = {0.2f, 0.2f, 0.25f};
constexpr float kCubeColor[4] = {0.9f, 0.7f, 0.5f, 1.0f};

// The grid is centred on the view axis: cube 0 sits at (-11.4, -5.4, 12) and cube 199, column 19
// of row 9, at (11.4, 5.4, 13). The integer division picks the row and the remainder the column.
Vector3f CubePosition(int i)
{
    // 20 columns by 10 rows facing the camera, every other row a step deeper; the outer columns fall
    // outside the view.
    return Vector3f(-11.4f + 1.2f * float(i % 20), -5.4f + 1.2f * float(i / 20), 12.0f + float((i / 20) % 2));
}
// The lights run left to right in front of the grid, from (-7, -1.5, 10.5) for light 0 to (7, 1.5,
// 10.5) for light 7. The cubes' centres lie 1.5 or 2.5 deeper, inside the range of 3.
Vector3f LightPosition(int i)
{
    return Vector3f(-7.0f + 2.0f * float(i), -1.5f + 1.0f * float(i % 4), 10.5f);
}
// The colours differ per light, so swapped or missing lights change the picture: light 7 gets red
// 0.92, green 0.51 and blue 0.65, since 7 % 3 is 1.
ColorRGBAf LightColor(int i)
{
    return ColorRGBAf(0.5f + 0.06f * float(i), 1.0f - 0.07f * float(i), 0.6f + 0.05f * float(i % 3), 1.0f);
}

// The falloff lookup's texels, as the built-in texture holds them.
std::vector<uint8_t> FalloffTexels()
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < 1024; ++i)
    {
        // x is the squared distance over the squared range, which is how the lighting shader
        // indexes the lookup. The curve is 1 / (25x + 1) and from x = 0.64 a linear factor pulls
        // it down to zero at the range. Texel 0 holds 255, texel 512 (x = 0.5) holds 19, and the
        // last one rounds to 0.
        const double x = i / 1024.0, a = 1.0 / (25.0 * x + 1.0);
        texels.push_back(uint8_t(int((x < 0.64 ? a : a * (1.0 - (x - 0.64) / 0.36)) * 255.0 + 0.5)));
    }
    return texels;
}

// A mesh's positions, normals and triangles in a vertex and an index buffer, bound in a vertex
// array of their own as a user of ES 3.0 keeps them.
struct RawBuffers
{
    GLuint vertexArray = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
    // Needs a current GL context. The mesh is a temporary source: its vertices and triangles are
    // copied into vectors, so it can be deleted before the uploads start.
    explicit RawBuffers(PrimitiveMeshKind kind)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        BuildPrimitiveMesh(*mesh, kind);
        const VertexData& data = mesh->GetVertexData();
        const StrideIterator<Vector3f> p = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
        const StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
        std::vector<float> interleaved;
        for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v)
            interleaved.insert(interleaved.end(), {p[v].x, p[v].y, p[v].z, n[v].x, n[v].y, n[v].z});
        std::vector<uint32_t> triangles;
        mesh->GetAllTriangles(triangles);
        // The indices are narrowed to 16 bits to match GL_UNSIGNED_SHORT in Draw. That holds while
        // the mesh has at most 65,536 vertices; a larger index would wrap around.
        std::vector<uint16_t> shorts(triangles.begin(), triangles.end());
        count = GLsizei(shorts.size());
        Object::DeleteObject(mesh);
        glGenVertexArrays(1, &vertexArray);
        // The vertex array is bound before the buffers because the index buffer binding and the
        // attribute pointers are recorded in it. Binding 0 at the end keeps later index buffer
        // bindings from changing this record.
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * 4), interleaved.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shorts.size() * 2), shorts.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // A vertex is six floats, so the stride is 24 bytes and the normal starts 12 bytes in.
        // Attributes 0 and 1 follow the order in which the programs list their inputs, p and then
        // nIn.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
        glBindVertexArray(0);
    }
    ~RawBuffers()
    {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
    }
    void Bind() const { glBindVertexArray(vertexArray); }
    // Bind must have been called first: the null pointer means offset 0 in the index buffer that
    // the bound vertex array remembers.
    void Draw() const { glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr); }
};

// Column-major 4 x 4 matrices for the raw side.
struct Mat4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
// The user's three passes.
class RawPrePass
{
public:
    // Builds the meshes, programs, textures and framebuffers once, in the context current at the
    // time, so that Frame has no resources to create. The back buffer's name is borrowed and is
    // not deleted here.
    explicit RawPrePass(GLuint backBuffer) : m_BackBuffer(backBuffer), m_Cube(PrimitiveMeshKind::Cube),
                                             m_Sphere(PrimitiveMeshKind::FineSphere)
    {
        const char* objectVertex =
            "#version 300 es\nin vec3 p;\nin vec3 nIn;\nuniform mat4 viewProjection;\nuniform vec3 at;\n"
            "out vec3 n;\nout vec4 clip;\nvoid main() { n = nIn; clip = viewProjection * vec4(p + at, 1.0);"
            " gl_Position = clip; }\n";
        // The normals go into an unsigned 8-bit target, so their components are moved from -1..1
        // to 0..1: -1 is stored as 0 and 1 as 1. The lighting shader reverses this with * 2.0 -
        // 1.0 and normalizes again to remove the rounding in length.
        m_Normals = LinkBenchProgram(objectVertex,
                                     "#version 300 es\nprecision highp float;\nin vec3 n;\nin vec4 clip;\n"
                                     "out vec4 o;\nvoid main() { o = vec4(normalize(n) * 0.5 + 0.5, 0.0); }\n",
                                     {"p", "nIn"});
        // The depth sampler is highp: a fragment shader's samplers default to lowp, which llvmpipe
        // honours, and a lowp depth rebuilds the surfaces far enough off to light them up to a fifth
        // too brightly.
        m_Lighting = LinkBenchProgram(
            "#version 300 es\nin vec3 p;\nuniform mat4 viewProjection;\nuniform vec4 light;\nout vec4 clip;\n"
            "void main() { clip = viewProjection * vec4(light.xyz + p * light.w, 1.0); gl_Position = clip; }\n",
            "#version 300 es\nprecision highp float;\nuniform highp sampler2D depth;\nuniform sampler2D normals;\n"
            "uniform sampler2D falloff;\nuniform mat4 clipToWorld;\nuniform vec4 light;\nuniform vec3 colour;\n"
            "in vec4 clip;\nout vec4 o;\nvoid main() { vec2 uv = clip.xy / clip.w * 0.5 + 0.5;"
            " vec4 w = clipToWorld * vec4(uv * 2.0 - 1.0, texture(depth, uv).x * 2.0 - 1.0, 1.0);"
            " vec3 toLight = light.xyz - w.xyz / w.w; vec3 n = normalize(texture(normals, uv).xyz * 2.0 - 1.0);"
            " float a = texture(falloff, vec2(dot(toLight, toLight) / (light.w * light.w), 0.5)).a;"
            " o = exp2(-vec4(colour * max(0.0, dot(n, normalize(toLight))) * a, 0.0)); }\n",
            {"p"});
        // The light buffer holds 2^-light, so -log2 gives back the sum of the lights. The floor of
        // 1/1024 keeps log2 away from zero and caps the sum at 10. The buffer is read at the
        // fragment's own screen position, taken from its clip coordinates.
        m_Final = LinkBenchProgram(objectVertex,
                                   "#version 300 es\nprecision highp float;\nuniform sampler2D lights;\n"
                                   "uniform vec4 albedo;\nuniform vec3 ambient;\nin vec3 n;\nin vec4 clip;\n"
                                   "out vec4 o;\nvoid main() { vec2 uv = clip.xy / clip.w * 0.5 + 0.5;"
                                   " vec3 l = -log2(max(texture(lights, uv).rgb, vec3(1.0 / 1024.0)));"
                                   " o = vec4(albedo.rgb * (l + ambient), albedo.a); }\n",
                                   {"p", "nIn"});
        glGenTextures(5, m_Textures);
        // These targets have one mip level, so the default minifying filter would leave them
        // incomplete for sampling. Nearest filtering also returns exactly the pixel written at
        // that position, without mixing depths or normals across a cube's edge.
        auto texture = [](GLuint name, GLenum format, GLenum layout, GLenum type)
        {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), kWidth, kHeight, 0, layout, type, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        };
        texture(m_Textures[0], GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);                          // normals
        texture(m_Textures[1], GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8); // depth
        texture(m_Textures[2], GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);                          // lights
        texture(m_Textures[3], GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);                          // picture
        const std::vector<uint8_t> falloff = FalloffTexels();
        glBindTexture(GL_TEXTURE_2D, m_Textures[4]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The falloff goes into the alpha channel, which the lighting shader reads as .a.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 1024, 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE, falloff.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A light's sphere also covers pixels whose surface lies beyond its range, because it is
        // drawn without a depth test. Their lookup coordinate exceeds 1 and clamps to the last
        // texel, which is 0, so they receive no light. Repeating would wrap round to the bright
        // end.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(3, m_Framebuffers);
        const GLuint colours[3] = {m_Textures[0], m_Textures[2], m_Textures[3]};
        for (int i = 0; i < 3; ++i)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colours[i], 0);
            // The lighting framebuffer gets no depth attachment because its pass samples that very
            // texture, and reading a texture attached to the current framebuffer is undefined. The
            // other two share the depth, so the final pass can test against what the normals pass
            // wrote.
            if (i != 1)
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_Textures[1], 0);
        }
    }
    // The object owns GL names that its destructor deletes, so a copy would delete them a second
    // time.
    RawPrePass(const RawPrePass&) = delete;
    RawPrePass& operator=(const RawPrePass&) = delete;
    ~RawPrePass()
    {
        glDeleteFramebuffers(3, m_Framebuffers);
        glDeleteTextures(5, m_Textures);
        for (GLuint program : {m_Normals, m_Lighting, m_Final})
            glDeleteProgram(program);
    }

    // Must run before Frame, otherwise both matrices are still the identity. The 16 floats are
    // copied as they lie and uploaded without transposing. The inverse lets the lighting pass turn
    // a pixel's position and depth back into a world position.
    void SetCamera(const Matrix4x4f& worldToClip)
    {
        std::copy(worldToClip.GetPtr(), worldToClip.GetPtr() + 16, m_ViewProjection.m);
        Matrix4x4f inverse;
        worldToClip.InvertGeneral(inverse);
        std::copy(inverse.GetPtr(), inverse.GetPtr() + 16, m_ClipToWorld.m);
    }

    // Runs the three passes and the copy in the order their inputs need. The engine draws in the
    // same context, so the frame sets the state it relies on and does not assume what was left
    // behind. Keeping it out of line leaves it as a real call in the timing.
    __attribute__((noinline)) void Frame() const
    {
        glViewport(0, 0, kWidth, kHeight);
        // The scissor box and the colour mask limit clears as well as draws, and the scissor also
        // limits the final blit, so both are reset before the first clear.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Clockwise triangles count as the front. The cube passes cull the back faces, and the
        // light pass switches to culling the front ones.
        glFrontFace(GL_CW);
        // The normals and the depth.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[0]);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The lighting pass of the previous frame left depth writes off, and glClear obeys this
        // mask. Without this line the old depth would survive the clear from the second frame on.
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(m_Normals);
        glUniformMatrix4fv(glGetUniformLocation(m_Normals, "viewProjection"), 1, GL_FALSE, m_ViewProjection.m);
        const GLint normalsAt = glGetUniformLocation(m_Normals, "at");
        DrawCubes(normalsAt);
        // Each light's sphere, seen from inside as well: its back faces, no depth test.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[1]);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        // White is 2^0, which stands for no light. It is also the neutral start for the
        // multiplying blend below.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glCullFace(GL_FRONT);
        glEnable(GL_BLEND);
        // The new colour is multiplied by what the buffer holds, so the exponents add up. Lights
        // of 0.5 and 1.0 write about 0.707 and 0.5; their product 0.354 decodes to 1.5 in the
        // final pass.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glUseProgram(m_Lighting);
        glUniformMatrix4fv(glGetUniformLocation(m_Lighting, "viewProjection"), 1, GL_FALSE, m_ViewProjection.m);
        glUniformMatrix4fv(glGetUniformLocation(m_Lighting, "clipToWorld"), 1, GL_FALSE, m_ClipToWorld.m);
        glUniform1i(glGetUniformLocation(m_Lighting, "depth"), 0);
        glUniform1i(glGetUniformLocation(m_Lighting, "normals"), 1);
        glUniform1i(glGetUniformLocation(m_Lighting, "falloff"), 2);
        // The order must match the sampler uniforms just set: unit 0 gets the depth (texture 1),
        // unit 1 the normals (texture 0) and unit 2 the falloff (texture 4).
        for (int unit = 0; unit < 3; ++unit)
        {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, m_Textures[unit == 0 ? 1 : unit == 1 ? 0 : 4]);
        }
        const GLint lightAt = glGetUniformLocation(m_Lighting, "light"), colourAt = glGetUniformLocation(m_Lighting, "colour");
        m_Sphere.Bind();
        for (int i = 0; i < kLights; ++i)
        {
            const Vector3f at = LightPosition(i);
            const ColorRGBAf colour = LightColor(i);
            // The fourth component is the range. The vertex shader scales the sphere by it, and
            // the fragment shader divides the squared distance by its square.
            glUniform4f(lightAt, at.x, at.y, at.z, kRange);
            // The colour is scaled by intensity and then doubled: light 0's red of 0.5 becomes 0.5
            // * 0.8 * 2 = 0.8.
            glUniform3f(colourAt, colour.r * kIntensity * 2.0f, colour.g * kIntensity * 2.0f, colour.b * kIntensity * 2.0f);
            m_Sphere.Draw();
        }
        // The cubes under the light buffer, onto the picture with the normals pass's depth.
        glDisable(GL_BLEND);
        glCullFace(GL_BACK);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[2]);
        glClearColor(0, 0, 0, 1);
        // The colour alone is cleared. The depth still holds the normals pass's surfaces, and the
        // final pass draws the same geometry with the same matrix, so its front fragments come out
        // equal and pass GL_LEQUAL while hidden ones fail.
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_Final);
        glUniformMatrix4fv(glGetUniformLocation(m_Final, "viewProjection"), 1, GL_FALSE, m_ViewProjection.m);
        glUniform4fv(glGetUniformLocation(m_Final, "albedo"), 1, kCubeColor);
        glUniform3fv(glGetUniformLocation(m_Final, "ambient"), 1, kAmbient);
        glUniform1i(glGetUniformLocation(m_Final, "lights"), 0);
        // Unit 0 still holds the depth texture from the lighting pass, so the light buffer has to
        // replace it before the cubes are drawn.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Textures[2]);
        const GLint finalAt = glGetUniformLocation(m_Final, "at");
        DrawCubes(finalAt);
        glBindVertexArray(0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[2]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_BackBuffer);
        // Source and destination have the same size, so this copies pixel for pixel without
        // scaling.
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Waits for the GPU, so that the measured time covers the rendering and not just the
        // queuing of commands.
        glFinish();
    }

private:
    // Every cube, placed through the bound program's "at" uniform.
    void DrawCubes(GLint atUniform) const
    {
        m_Cube.Bind();
        for (int i = 0; i < kCubes; ++i)
        {
            const Vector3f at = CubePosition(i);
            glUniform3f(atUniform, at.x, at.y, at.z);
            m_Cube.Draw();
        }
    }

    GLuint m_BackBuffer;
    RawBuffers m_Cube, m_Sphere;
    GLuint m_Normals = 0, m_Lighting = 0, m_Final = 0;
    // The textures are, in order, normals, depth, lights, picture and falloff. The framebuffers
    // are normals, lights and picture.
    GLuint m_Textures[5] = {}, m_Framebuffers[3] = {};
    Mat4 m_ViewProjection, m_ClipToWorld;
};

// Sets up the engine's scene and the raw peer, compares one picture from each, times them if they
// agree, and then takes the scene down again.
void BM_PrePassFrame200CubesEightLamps_ES3VsRawGLThreePasses(benchmark::State& state)
{
    // The benchmark library may call this function several times, so the start-up sits in a static
    // and runs once per process. The variables are set before the target below creates its
    // context. The thread count overrides the environment, while a LIBGL_ALWAYS_SOFTWARE already
    // set is kept.
    static const bool s_Started = []
    {
        InitEngineRuntimeOnce();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        return InitializeEngine();
    }();
    // Static, so the context outlives this call and the peer's destructor can still delete its GL
    // objects at the end of the function.
    static ES3Target target(kGLESPlatformHeadless, kWidth, kHeight);
    if (!s_Started || target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    target.MakeCurrent();
    Fragmora::InitializeGlobals();
    // "_MainTex" defaults to the white texture; the lights fade through the falloff lookup.
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kWidth), float(kHeight)));
    std::vector<Object*> owned;
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    settings->Reset();
    // The raw shaders have no fog, so the scene must not have any either.
    settings->m_Fog = false;
    settings->m_AmbientLight = ColorRGBAf(kAmbient[0], kAmbient[1], kAmbient[2], 1.0f);
    SetGameManagerSlot(kRenderSettingsSlot, settings);
    settings->ApplyFog();
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    Shader* diffuse = nullptr;
    // Diffuse.shader has to stay first in the list, because the loop keeps the first shader it
    // creates as the cubes' shader.
    for (const auto& [file, name] :
         {std::pair{"Diffuse.shader", "Diffuse"}, {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
          {"Internal-BlitCopy.shader", "Hidden/BlitCopy"}})
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(FindContentShaderText(file));
        mapper->AddShader(shader, name);
        owned.push_back(shader);
        if (diffuse == nullptr)
            diffuse = shader;
    }
    GetRenderingHooks().builtinMesh = &SharedPrimitiveMesh;
    // The lights' volumes are marked with the default shader.
    std::optional<ovrintest::DefaultShaderLoaded> defaultShader(std::in_place,
                                                                FindContentShaderText("Internal-ErrorShader.shader"));
    Material* material = Material::CreateMaterialForShader(diffuse, 0);
    owned.push_back(material);
    material->SetColor(Fragmora::PropertyID("_Color"),
                       ColorRGBAf(kCubeColor[0], kCubeColor[1], kCubeColor[2], kCubeColor[3]));
    Mesh* cube = CreateObjectFromCode<Mesh>();
    BuildPrimitiveMesh(*cube, PrimitiveMeshKind::Cube);
    owned.push_back(cube);
    std::vector<GameObject*> objects;
    // The object is returned inactive. Callers add and set up its components first and call
    // Activate afterwards.
    auto makeObject = [&](const char* name, const Vector3f& position)
    {
        GameObject* object = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
        object->SetName(name);
        object->AddComponentInternal(*CreateObjectFromCode<Transform>());
        object->FindTransform()->SetLocalPosition(position);
        objects.push_back(object);
        return object;
    };
    GameObject* eye = makeObject("Camera", Vector3f(0, 0, 0));
    Camera* camera = CreateObjectFromCode<Camera>();
    eye->AddComponentInternal(*camera);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera->SetRenderingPathSetting(kRenderPathPrePass);
    camera->SetNear(kNear);
    camera->SetFar(kFar);
    eye->Activate();
    for (int i = 0; i < kLights; ++i)
    {
        GameObject* lamp = makeObject("Lamp", LightPosition(i));
        Light* light = CreateObjectFromCode<Light>();
        lamp->AddComponentInternal(*light);
        light->SetType(kLightPoint);
        light->m_Color = LightColor(i);
        light->SetIntensity(kIntensity);
        light->SetRange(kRange);
        light->SetCullingMask(~0u);
        lamp->Activate();
        // The refreshes come after the setters and the activation, so they work from the final
        // colour, range and position.
        light->RefreshDerivedState();
        light->RefreshTransformCache();
    }
    for (int i = 0; i < kCubes; ++i)
    {
        GameObject* object = makeObject("Cube", CubePosition(i));
        MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
        MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
        object->AddComponentInternal(*filter);
        object->AddComponentInternal(*renderer);
        // The 200 cubes share one mesh and one material, as the raw side shares one vertex array
        // and one colour.
        filter->SetSharedMesh(PPtr<Mesh>(cube));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
        object->Activate();
    }
    UpdateAllRenderers();
    RawPrePass peer(target.framebuffer);
    // The peer takes the engine camera's own matrix, so both sides project identically. It is
    // copied once, which suffices because the camera does not move.
    peer.SetCamera(camera->GetWorldToClipMatrix());

    auto ours = [&] { target.RenderCameras(); };
    auto raw = [&] { peer.Frame(); };
    const std::vector<uint8_t> ourPixels = target.DrawAndRead(ours);
    const std::vector<uint8_t> peerPixels = target.DrawAndRead(raw);
    // Both drew the cubes under the lamps: some pixels well above the ambient light's.
    int largest = 0, lit = 0;
    for (size_t i = 0; i < ourPixels.size(); ++i)
    {
        // Compares every byte, alpha included, and keeps the worst difference. The pixel count
        // below looks at red alone, one byte in four: ambient light gives a cube a red of about
        // 0.9 * 0.2 * 255 = 46, so a value above 100 needs a lamp.
        largest = std::max(largest, std::abs(int(ourPixels[i]) - int(peerPixels[i])));
        lit += i % 4 == 0 && ourPixels[i] > 100 && peerPixels[i] > 100 ? 1 : 0;
    }
    state.counters["largest_difference"] = largest;
    state.counters["lamp_lit_pixels"] = lit;
    // A failed comparison skips the timing but still falls through to the teardown. The last
    // callback passed to the timing drops the device's remembered state, because the raw frame
    // changes GL behind the device's back.
    if (largest > 2 || lit < 100)
        state.SkipWithError("the frames read back different pixels");
    else
        PairedSideBySide(state, 10, kCubes, 1.4, ours, raw, [&] { target.device->InvalidateState(); });

    // The teardown runs from users to the things they use. The hook is cleared before the shared
    // meshes it hands out are destroyed, and the scene's objects go before the shaders, material
    // and mesh in owned.
    GetRenderingHooks().builtinMesh = nullptr;
    Object::DeleteObject(Material::GetBuiltinMaterial());
    defaultShader.reset();
    DestroySharedPrimitiveMeshes();
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
        DestroyGameObjectImmediate(**object);
    RenderBufferManager::Get().Cleanup();
    for (Object* object : owned)
        Object::DeleteObject(object);
    // A manager's slot is emptied before the manager is deleted, so the slot does not point at a
    // dead object.
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    Object::DeleteObject(settings);
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
    DestroyBuiltinTextures();
}
BENCHMARK(BM_PrePassFrame200CubesEightLamps_ES3VsRawGLThreePasses)->Unit(benchmark::kMicrosecond);
}
