// A camera's frame of 1,000 mesh renderers over 10 materials, culled and drawn through the render
// manager, against the loop a user would write by hand for the same visible set with the same
// device calls: a box-frustum test per object, then per material Material::SetPass and per visible
// object SetWorldMatrix and DrawVBO. On the OpenGL ES 3.0 device into a small target (both frames
// read back equal), and on a device that draws nothing (the CPU cost alone). Beside them, the ES 3.0
// frame against eglretrace replaying apitrace's recording of it. llvmpipe runs with
// LP_NUM_THREADS=2 so all sides rasterise alike on a loaded machine.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/EglretracePeer.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRenderers = 1000;
constexpr int kMaterials = 10;
constexpr int kTargetSize = 64;

// A device that keeps meshes as buffers that draw nothing: the frame's CPU cost without a driver.
class NothingDrawnVBO : public VBO
{
public:
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelAssigns&, uint32_t, uint32_t indexCount, int topology, uint32_t,
                 uint32_t vertexCount) override
    {
        if (GfxDevice* device = CurrentGfxDevice())
            device->GetFrameStats().AddDrawCall(int(indexCount), topology, int(vertexCount), 0);
    }
    void MarkBuffersLost() override {}
    void Recreate() override {}
    bool MapVertexStream(VertexStreamData&, int) override { return false; }
    void UnmapVertexStream(int) override {}
    void DrawCustomIndexed(const VertexChannelAssigns&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    int GetRuntimeMemorySize() const override { return 0; }
};

class NothingDrawnDevice : public NullGfxDevice
{
public:
    VBO* CreateVBO() override { return new NothingDrawnVBO(); }
    void DeleteVBO(VBO* buffer) override { delete buffer; }
    // Fixed-function passes need combiners to be supported; nothing is behind this one.
    TextureCombinersHandle* CreateTextureCombiners(int, const Fragmora::TexEnvDescription*,
                                                   const Fragmora::DevicePropertySheet*, bool, bool) override
    {
        static char s_Combiners;
        return reinterpret_cast<TextureCombinersHandle*>(&s_Combiners);
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override { combiners = nullptr; }
};

void StartEngine()
{
    static const bool s_Started = []
    {
        InitEngineRuntimeOnce();
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 1);
        return InitializeEngine();
    }();
    (void)s_Started;
}

std::string ObjectShader()
{
    return "Shader \"Bench/Object\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { "
           "Program \"vp\" { SubProgram \"gles3 \" { Bind \"vertex\" Vertex Matrix 0 [glstate_matrix_mvp] "
           "Vector 5 [_Color] \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform "
           "highp mat4 glstate_matrix_mvp;\nvoid main () { gl_Position = (glstate_matrix_mvp * _glesVertex); "
           "}\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nout lowp vec4 _glesFragColor;\nvoid main "
           "() "
           "{ _glesFragColor = _Color; }\n#endif\n\" } } } } SubShader { Pass { Color [_Color] } } Fallback "
           "Off }";
}

// A cube of half size 0.2.
Mesh* MakeCube()
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face / 2;
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        const uint32_t base = uint32_t(positions.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            float p[3] = {0, 0, 0};
            p[axis] = sign * 0.2f;
            p[(axis + 1) % 3] = (corner == 0 || corner == 3 ? -0.2f : 0.2f) * sign;
            p[(axis + 2) % 3] = corner < 2 ? -0.2f : 0.2f;
            positions.emplace_back(p[0], p[1], p[2]);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// What the hand-written loop keeps of an object: its box, matrix and mesh.
struct PlainObject
{
    AABB bounds;
    Matrix4x4f world;
    Mesh* mesh;
};

// The scene: a camera at the origin looking along +z, 1,000 cubes on a grid of which about a
// third lie outside its frustum, the materials in runs of 100 objects.
struct FrameScene
{
    GfxDevice& device;
    std::vector<Object*> owned;
    std::vector<int32_t> gameObjects;
    std::vector<Material*> materials;
    std::vector<PlainObject> plain[kMaterials];
    Camera* camera = nullptr;
    BuildSettings* build = nullptr;
    Plane planes[kPlaneFrustumCount];

    explicit FrameScene(GfxDevice& target) : device(target)
    {
        SetCurrentGfxDevice(&device);
        Fragmora::InitializeGlobals();
        build = CreateObjectFromCode<BuildSettings>();
        build->enableDynamicBatching = false;
        SetGameManagerSlot(kBuildSettingsSlot, build);
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(ObjectShader());
        owned.push_back(shader);
        for (int m = 0; m < kMaterials; ++m)
        {
            Material* material = Material::CreateMaterialForShader(shader, 0);
            const float shade = 0.1f + 0.09f * float(m);
            material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(shade, 1.0f - shade, 0.5f, 1.0f));
            materials.push_back(material);
            owned.push_back(material);
        }
        Mesh* cube = MakeCube();
        owned.push_back(cube);

        GameObject& cameraObject = MakeGameObject("Camera");
        camera = CreateObjectFromCode<Camera>();
        cameraObject.AddComponentInternal(*camera);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetRenderingPathSetting(kRenderPathForward);
        camera->SetFar(100.0f);
        cameraObject.Activate();
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject& object = MakeGameObject("Cube");
            // 40 columns by 25 rows, 10 deep: the outer columns fall outside the 60-degree view.
            const Vector3f position(-14.0f + 0.7f * float(i % 40), -6.0f + 0.5f * float((i / 40) % 25),
                                    12.0f + 1.0f * float(i % 10));
            object.FindTransform()->SetLocalPosition(position);
            MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
            MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
            object.AddComponentInternal(*filter);
            object.AddComponentInternal(*renderer);
            filter->SetSharedMesh(PPtr<Mesh>(cube));
            renderer->SetMaterialCount(1);
            Material* material = materials[size_t(i / (kRenderers / kMaterials))];
            renderer->SetMaterialAtIndex(PPtr<Material>(material), 0);
            object.Activate();
            Matrix4x4f world;
            world.SetTranslate(position);
            plain[i / (kRenderers / kMaterials)].push_back(
                {AABB(position, Vector3f(0.2f, 0.2f, 0.2f)), world, cube});
        }
        UpdateAllRenderers();
        ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    }

    ~FrameScene()
    {
        for (auto id = gameObjects.rbegin(); id != gameObjects.rend(); ++id)
            if (GameObject* object = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(*id)))
                DestroyGameObjectImmediate(*object);
        for (Object* object : owned)
            Object::DeleteObject(object);
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(build);
        SetCurrentGfxDevice(nullptr);
    }
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    GameObject& MakeGameObject(const char* name)
    {
        GameObject* object = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
        object->SetName(name);
        object->AddComponentInternal(*CreateObjectFromCode<Transform>());
        gameObjects.push_back(object->GetInstanceID());
        return *object;
    }

    void EngineFrame()
    {
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
    }

    // The hand-written frame: the camera's clear and matrices, then the loop.
    void HandFrame()
    {
        const float black[4] = {0, 0, 0, 1};
        device.SetViewport(0, 0, kTargetSize, kTargetSize);
        device.Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
        device.SetProjectionMatrix(camera->GetProjectionMatrix());
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        HandLoop(device, planes, materials.data(), plain);
        device.FinishRendering();
    }

    // Out of the optimiser's reach: what a user's loop would be, called through no inlining.
    __attribute__((noinline)) static void HandLoop(GfxDevice& target, const Plane* frustum,
                                                   Material* const* passes,
                                                   const std::vector<PlainObject>* objects)
    {
        for (int m = 0; m < kMaterials; ++m)
        {
            const VertexChannelAssigns* channels = nullptr;
            for (const PlainObject& object : objects[m])
            {
                if (!IntersectAABBFrustum(object.bounds, frustum))
                    continue;
                if (channels == nullptr)
                    channels = passes[m]->SetPass(0);
                target.SetWorldMatrix(object.world.GetPtr());
                if (channels != nullptr)
                    if (VBO* vbo = object.mesh->GetSharedVBO(channels->sourceMask))
                    {
                        const SubMesh& part = object.mesh->GetSubMesh(0);
                        vbo->DrawVBO(*channels, part.firstByte, part.indexCount, part.topology,
                                     part.firstVertex, part.vertexCount);
                    }
            }
        }
    }

    int DrawsOf(void (FrameScene::*frame)())
    {
        const int before = device.GetFrameStats().drawCalls;
        (this->*frame)();
        return device.GetFrameStats().drawCalls - before;
    }
};

// Ours and the hand loop, side by side; both must make the same number of draws (and, on ES 3.0,
// the same pixels) or the benchmark says so.
void CompareFrames(benchmark::State& state, FrameScene& scene, const ES3Target* target)
{
    const int ourDraws = scene.DrawsOf(&FrameScene::EngineFrame);
    const std::vector<uint8_t> ourPixels = target != nullptr ? target->ReadFrame() : std::vector<uint8_t>();
    const int handDraws = scene.DrawsOf(&FrameScene::HandFrame);
    if (ourDraws != handDraws || ourDraws == 0)
    {
        static std::string error;
        error =
            "the frames drew " + std::to_string(ourDraws) + " and " + std::to_string(handDraws) + " objects";
        state.SkipWithError(error.c_str());
        return;
    }
    if (target != nullptr && target->ReadFrame() != ourPixels)
    {
        state.SkipWithError("the frames read back different pixels");
        return;
    }
    PairedSideBySide(
        state, 10, kRenderers, 1.2, [&] { scene.EngineFrame(); }, [&] { scene.HandFrame(); },
        [&] { scene.device.InvalidateState(); });
    state.counters["draws"] = ourDraws;
}

ES3Target& HeadlessTarget()
{
    static ES3Target target(kGLESPlatformHeadless, kTargetSize, kTargetSize);
    return target;
}

void BM_CameraFrame1000Renderers_ES3VsHandLoop(benchmark::State& state)
{
    StartEngine();
    ES3Target& target = HeadlessTarget();
    if (target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    FrameScene scene(*target.device);
    CompareFrames(state, scene, &target);
}
BENCHMARK(BM_CameraFrame1000Renderers_ES3VsHandLoop)->Unit(benchmark::kMicrosecond);

void BM_CameraFrame1000Renderers_NothingDrawnVsHandLoop(benchmark::State& state)
{
    StartEngine();
    // Its passes are fixed-function: the device has no programs to compile.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasFixedFunction = true;
    {
        NothingDrawnDevice device;
        FrameScene scene(device);
        CompareFrames(state, scene, nullptr);
    }
    GetGraphicsCaps() = saved;
}
BENCHMARK(BM_CameraFrame1000Renderers_NothingDrawnVsHandLoop)->Unit(benchmark::kMicrosecond);

// Set in the process apitrace records: draw this many presented frames after a first one, then stop.
constexpr const char* kRecordFramesVariable = "OVRIN_BENCH_RECORD_CAMERA_FRAMES";
constexpr const char* kEglretraceBenchmark = "BM_CameraFrame1000Renderers_ES3VsEglretrace";

// Ours is the presented camera frame; the peer is eglretrace replaying the same frames' GL calls.
void BM_CameraFrame1000Renderers_ES3VsEglretrace(benchmark::State& state)
{
    StartEngine();
    if (const char* record = std::getenv(kRecordFramesVariable))
    {
        ES3Target target(kGLESPlatformHeadlessPbuffer, kTargetSize, kTargetSize);
        if (target.device != nullptr)
        {
            FrameScene scene(*target.device);
            for (int frame = 0, frames = std::atoi(record); frame <= frames; ++frame)
            {
                scene.EngineFrame();
                target.drawable.Present(target.framebuffer);
            }
        }
        state.SkipWithError(target.device != nullptr ? "frames recorded"
                                                     : "no OpenGL ES device on a pbuffer");
        return;
    }
    ES3Target& target = HeadlessTarget();
    if (target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    static const eglretrace_peer::FrameTraces traces(kRecordFramesVariable, kEglretraceBenchmark);
    FrameScene scene(*target.device);
    eglretrace_peer::TimeAgainstReplay(
        state, traces,
        [&]
        {
            scene.EngineFrame();
            target.drawable.Present(target.framebuffer);
        },
        1.0);
}
BENCHMARK(BM_CameraFrame1000Renderers_ES3VsEglretrace);
}
