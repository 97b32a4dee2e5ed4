// The shadow map pass of a directional light over 500 casters ("Diffuse"'s caster pass on 500
// cubes in front of the camera) on the OpenGL ES 3.0 device, against raw GL drawing the same cube
// depth-only, with the same biased depth program, through the same light matrix into a depth
// texture of the same size: a user's shadow pass with nothing to choose. Ours takes its temporary
// map, culls and sorts the casters, fits the cascade and sets the caster pass; dynamic batching is
// off, so both sides make 500 draws. llvmpipe runs with LP_NUM_THREADS=2 so both sides rasterise
// alike on a loaded machine.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowMaps.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/GLESBench.h"
#include "tests/Support/QuadMeshes.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kCasters = 500;
// At 3.8 times the view, 256 gives 972.8 texels, which rounds up to 1024; a larger view would
// enlarge the map on both sides, since the peer copies its size.
constexpr int kViewSize = 256; // a 1024-texel map: the view's 3.8 times, to the next power of two
constexpr float kCubeHalf = 0.3f;
constexpr float kShadowDistance = 40.0f;

void StartEngineForShadowMaps()
{
    // The initialiser of a function-local static runs once per process, so later calls do nothing.
    // Both variables are set before the engine starts and before any GL context is made, as the
    // driver reads them while loading. The 0 keeps a LIBGL_ALWAYS_SOFTWARE the caller has set,
    // while the 1 overrides the thread count.
    static const bool s_Started = []
    {
        InitEngineRuntimeOnce();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        return InitializeEngine();
    }();
    (void)s_Started;
}

// Installed in the rendering hooks for the run. 40 reaches past the farthest cube, whose back face
// is at 19 + 0.3 = 19.3, so the distance drops no caster.
float ShadowDistanceForBench()
{
    return kShadowDistance;
}
// One cascade, stable fit, whatever quality levels an earlier benchmark's player start-up installed.
int OneCascadeForBench()
{
    return 1;
}
int StableFitForBench()
{
    return 1;
}

// The peer's pass: the caster program of "Diffuse" written out (the light's bias in clip depth,
// casters before the near plane clamped onto it), one vertex array of the cube, a depth texture of
// the map's size in a framebuffer of its own.
struct RawShadowPass
{
    // GL ignores deletion of the name 0 and a uniform set at location -1, so these defaults are
    // harmless before the constructor fills them.
    GLuint program = 0, vertexArray = 0, buffers[2] = {}, depth = 0, framebuffer = 0;
    GLint mvp = -1, bias = -1;
    int width = 0, height = 0;

    // Needs the device's context to be current, as do the destructor and Draw. It leaves its
    // framebuffer bound.
    RawShadowPass(const ovrintest::QuadGeometry& cube, int mapWidth, int mapHeight)
        : width(mapWidth), height(mapHeight)
    {
        // Only x and y of the bias are used: x shifts the depth, y switches the clamp. With w = 1,
        // z = -1.2 and x = 0.05 the depth becomes -1.15; y = 1 lifts it to -1, on the near plane,
        // while y = 0 leaves it to be clipped. The vertex array below feeds attribute 0, so p has
        // to sit at that location.
        program = LinkBenchProgram(
            "#version 300 es\nin highp vec4 p;\nuniform highp mat4 mvp;\nuniform highp vec4 bias;\n"
            "void main() { highp vec4 clip = mvp * p; clip.z += bias.x;"
            " clip.z = mix(clip.z, max(clip.z, -clip.w), bias.y); gl_Position = clip; }\n",
            "#version 300 es\nout mediump vec4 o;\nvoid main() { o = vec4(0.0); }\n", {"p"});
        mvp = glGetUniformLocation(program, "mvp");
        bias = glGetUniformLocation(program, "bias");
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cube.positions.size() * sizeof(Vector3f)),
                     cube.positions.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3f), nullptr);
        // The element buffer binding is part of the vertex array's state, so it is made while the
        // array is bound, and the array is unbound before other code can bind a different index
        // buffer into it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // Indices are 16 bits wide, hence the 2 bytes each and GL_UNSIGNED_SHORT in Draw.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cube.indices.size() * 2), cube.indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        glGenTextures(1, &depth);
        glBindTexture(GL_TEXTURE_2D, depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        // The default minifying filter expects mipmaps, and this texture has level 0 only.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        // There is no colour attachment, so colour output is turned off. The setting belongs to
        // the framebuffer object and need not be repeated in Draw.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
    }
    ~RawShadowPass()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &depth);
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(program);
    }
    // A copy would delete the same GL names a second time.
    RawShadowPass(const RawShadowPass&) = delete;
    RawShadowPass& operator=(const RawShadowPass&) = delete;

    bool Complete() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    // Out of the optimiser's reach: the pass a user would write.
    __attribute__((noinline)) static void Draw(const RawShadowPass& pass, const Matrix4x4f& viewProjection,
                                               const std::vector<Matrix4x4f>& worlds,
                                               const Vector4f& casterBias)
    {
        // The engine's pass runs between calls and leaves its own state, so everything the pass
        // depends on is set again each time.
        glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
        glViewport(0, 0, pass.width, pass.height);
        glDisable(GL_BLEND);
        // glClear obeys the scissor rectangle and the depth mask, so both are set before the
        // clear; otherwise old depths could survive and reject casters.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glClearDepthf(1.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(pass.program);
        glUniform4f(pass.bias, casterBias.x, casterBias.y, casterBias.z, casterBias.w);
        glBindVertexArray(pass.vertexArray);
        for (const Matrix4x4f& world : worlds)
        {
            // The product is made on the CPU for each cube, as part of the measured cost of a
            // plain pass.
            const Matrix4x4f mvp = viewProjection * world;
            glUniformMatrix4fv(pass.mvp, 1, GL_FALSE, mvp.GetPtr());
            // A cube has 6 faces of 2 triangles, so 36 indices; the null pointer is offset 0 in
            // the vertex array's index buffer.
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindVertexArray(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Waits for the rasterising to end, so the time covers the work and not just its
        // submission. RenderMap does the same through FinishRendering.
        glFinish();
    }
};

// A camera at the origin looking along +z, the sun looking down across 500 cubes on a grid
// 10 to 20 ahead, and the floor below them as the receivers.
struct ShadowScene
{
    // Instance IDs rather than pointers, so that the destructor can look each object up and skip
    // one that is already gone.
    std::vector<int32_t> gameObjects;
    std::vector<Object*> owned;
    // The cubes' matrices for the peer, in the order the casters were created.
    std::vector<Matrix4x4f> worlds;
    BuildSettings* build = nullptr;
    Camera* camera = nullptr;
    Light* sun = nullptr;
    MinMaxBox receivers;
    CameraCullResults results;

    explicit ShadowScene(GfxDevice& device)
    {
        // The device is made current before anything else is created, and the destructor takes it
        // away last, after the objects that may hold its resources.
        SetCurrentGfxDevice(&device);
        Fragmora::InitializeGlobals();
        build = CreateObjectFromCode<BuildSettings>();
        build->enableDynamicBatching = false;
        SetGameManagerSlot(kBuildSettingsSlot, build);
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kViewSize), float(kViewSize)));
        Shader* shader = CreateObjectFromCode<Shader>();
        owned.push_back(shader);
        if (const char* text = FindContentShaderText("Diffuse.shader"))
            shader->SetScript(text);
        Material* material = Material::CreateMaterialForShader(shader, 0);
        owned.push_back(material);
        Mesh* cube = ovrintest::MakeQuadMesh(ovrintest::BoxGeometry(kCubeHalf));
        owned.push_back(cube);

        GameObject& eye = MakeGameObject("Camera");
        camera = CreateObjectFromCode<Camera>();
        eye.AddComponentInternal(*camera);
        camera->SetFar(100.0f);
        eye.Activate();
        GameObject& light = MakeGameObject("Sun");
        // The squares of the components sum to 0.998, so the quaternion is normalised first. It
        // turns +z to about (-0.29, -0.86, 0.42): mostly down and a little forward.
        light.FindTransform()->SetLocalRotation(NormalizeSafe(Quaternionf(0.5f, -0.2f, 0.05f, 0.84f)));
        sun = CreateObjectFromCode<Light>();
        light.AddComponentInternal(*sun);
        sun->SetType(kLightDirectional);
        sun->SetCullingMask(~0u);
        sun->m_Shadows.m_Type = 1;
        sun->m_Shadows.m_Resolution = 3;
        light.Activate();
        // The shadow fields above are written directly, so the derived state is refreshed after
        // them.
        sun->RefreshDerivedState();
        // Cube 137 is in column 12, row 5 and depth step 7, which puts it at (0, -1.75, 17). Rows
        // are 0.25 apart because 0.5 is applied twice. The centres span x from -6 to 6, y from -3
        // to 1.75 and z from 10 to 19.
        for (int i = 0; i < kCasters; ++i)
        {
            GameObject& object = MakeGameObject("Caster");
            // 25 columns by 20 rows, 10 deep.
            const Vector3f position(-6.0f + 0.5f * float(i % 25), -3.0f + 0.5f * float((i / 25) % 20) * 0.5f,
                                    10.0f + 1.0f * float(i % 10));
            object.FindTransform()->SetLocalPosition(position);
            MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
            MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
            object.AddComponentInternal(*filter);
            object.AddComponentInternal(*renderer);
            // All cubes share one mesh and one material, so the draws differ only in their matrix.
            filter->SetSharedMesh(PPtr<Mesh>(cube));
            renderer->SetMaterialCount(1);
            renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
            object.Activate();
            // A translation alone matches the transform, which is given no rotation or scale. A
            // change to the casters' placement has to be made in both places, or the two sides
            // draw different scenes.
            Matrix4x4f world;
            world.SetTranslate(position);
            worlds.push_back(world);
        }
        // The floor is centred at y = -4, below the lowest cube bottom at -3 - 0.3 = -3.3.
        receivers.Encapsulate(AABB(Vector3f(0.0f, -4.0f, 15.0f), Vector3f(12.0f, 0.1f, 10.0f)));
        UpdateAllRenderers();
        // The camera is culled once, here, so its cost stays out of the timing; RenderMap reuses
        // these results on every run.
        CameraCull(*camera, kCullLightsAndShadows, results);
    }
    ~ShadowScene()
    {
        // The active target is let go before the pool frees its buffers, and both happen while the
        // device is still current.
        RenderTexture::SetActive(nullptr);
        RenderBufferManager::Get().Cleanup();
        // Newest first: the casters, then the sun, then the camera. The shader, material and mesh
        // follow only when no renderer refers to them.
        for (auto id = gameObjects.rbegin(); id != gameObjects.rend(); ++id)
            if (GameObject* object = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(*id)))
                DestroyGameObjectImmediate(*object);
        for (Object* object : owned)
            Object::DeleteObject(object);
        // The slot is emptied before the settings are deleted, so it never points at a dead
        // object.
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(build);
        SetCurrentGfxDevice(nullptr);
    }
    ShadowScene(const ShadowScene&) = delete;
    ShadowScene& operator=(const ShadowScene&) = delete;

    GameObject& MakeGameObject(const char* name)
    {
        // The object is returned with a transform but inactive; the caller adds the other
        // components and then calls Activate.
        GameObject* object = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
        object->SetName(name);
        object->AddComponentInternal(*CreateObjectFromCode<Transform>());
        gameObjects.push_back(object->GetInstanceID());
        return *object;
    }

    // The light's map, rendered and handed back to the pool; its matrix and the casters drawn.
    int RenderMap(GfxDevice& device, Matrix4x4f (&matrices)[4], int& mapWidth, int& mapHeight)
    {
        ActiveLight active;
        active.light = sun;
        active.screenRect = Rectf(0, 0, 1, 1);
        // The device's counter is read before and after, and the difference is this pass's share:
        // from 500 to 1000 means 500 casters drawn.
        const int before = device.GetFrameStats().shadowCasters;
        RenderTexture* map = RenderLightShadowMap(results.shadowCullData, active, receivers, false, matrices);
        // Without a map the size arguments keep their old values and the result is 0, which the
        // benchmark reports as an error.
        if (map == nullptr)
            return 0;
        // The size is read before the release, after which the pool may hand the map to someone
        // else. Releasing it on each run lets the next one reuse it.
        mapWidth = map->GetWidth();
        mapHeight = map->GetHeight();
        RenderBufferManager::Get().ReleaseTempBuffer(map);
        RenderTexture::SetActive(nullptr);
        device.FinishRendering();
        return device.GetFrameStats().shadowCasters - before;
    }
};

void BM_ShadowMapOf500Casters_ES3VsRawGL(benchmark::State& state)
{
    StartEngineForShadowMaps();
    // Static, so the context outlives this call and is made once even when the benchmark function
    // is run several times.
    static ES3Target target(kGLESPlatformHeadless, kViewSize, kViewSize);
    if (target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    RenderingHooks& hooks = GetRenderingHooks();
    // A copy, not a reference, as the hooks are global and other benchmarks of the process use
    // them. The scene's block ends before they are put back.
    const RenderingHooks saved = hooks;
    hooks.qualityShadowDistance = &ShadowDistanceForBench;
    hooks.qualityShadowCascades = &OneCascadeForBench;
    hooks.qualityShadowProjection = &StableFitForBench;
    {
        ShadowScene scene(*target.device);
        Matrix4x4f matrices[4];
        int width = 0, height = 0;
        // An untimed first run: it proves that all 500 casters are drawn, and supplies the matrix,
        // map size and bias that the peer needs.
        const int drawn = scene.RenderMap(*target.device, matrices, width, height);
        if (drawn != kCasters)
        {
            static std::string error;
            error =
                "the map drew " + std::to_string(drawn) + " of the " + std::to_string(kCasters) + " casters";
            state.SkipWithError(error.c_str());
        }
        else
        {
            // The light's view-projection from the receivers' matrix: texture space back to clip space.
            Matrix4x4f toClip;
            ShadowTextureScaleBias().InvertGeneral(toClip);
            // The light's matrix ends with the scale and bias into texture space, so multiplying
            // by their inverse on the left cancels them. With one cascade only the first matrix
            // matters.
            const Matrix4x4f viewProjection = toClip * matrices[0];
            // Read after RenderMap, whose caster pass sets this value.
            const Vector4f bias = target.device->GetBuiltinParamValues().vectors[kShaderVecLightShadowBias];
            // Declared after the scene and so destroyed before it, while the device is still
            // current.
            RawShadowPass peer(ovrintest::BoxGeometry(kCubeHalf), width, height);
            // The last callback given to PairedSideBySide drops the device's cached state. The
            // peer changes GL state behind the device's back, and a stale cache could make it
            // leave out calls it needs.
            if (!peer.Complete())
                state.SkipWithError("the peer's depth framebuffer is incomplete");
            else
                PairedSideBySide(
                    state, 10, kCasters, 1.3,
                    [&] { scene.RenderMap(*target.device, matrices, width, height); },
                    [&] { RawShadowPass::Draw(peer, viewProjection, scene.worlds, bias); },
                    [&] { target.device->InvalidateState(); });
            state.counters["casters"] = drawn;
            state.counters["map_size"] = width;
        }
    }
    hooks = saved;
}
BENCHMARK(BM_ShadowMapOf500Casters_ES3VsRawGL)->Unit(benchmark::kMicrosecond);
}
