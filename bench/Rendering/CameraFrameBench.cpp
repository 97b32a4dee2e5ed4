// A camera's frame of 1,000 mesh renderers over 10 materials, culled and drawn through the render
// manager, against the loop a user would write by hand for the same visible set with the same
// device calls: a box-frustum test per object, then per material Material::SetPass and per visible
// object SetWorldMatrix and DrawVBO. On the OpenGL ES 3.0 device into a small target (both frames
// read back equal), and on a device that draws nothing (the CPU cost alone). The same frames lit by
// the sun and four point lights: the hand loop then also picks each object's lamps (sphere against
// box, ranked by importance) and writes its four vertex lights before the draw. Beside them, the
// ES 3.0 frame against eglretrace replaying apitrace's recording of it. llvmpipe runs with
// LP_NUM_THREADS=2 so all sides rasterise alike on a loaded machine.
// The scene stands still between frames: the hand loop tests every box every frame, while the
// camera takes its last cull's visible lists again when no edit of the renderer scene came between
// and its culling inputs compare equal (it skips the steps whose inputs provably did not change;
// its entries, sort keys, pass state and draws are made every frame).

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
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/EglretracePeer.h"
#include "bench/Support/NothingDrawnVBO.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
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
class NothingDrawnDevice : public NullGfxDevice
{
public:
    VBO* CreateVBO() override { return new NothingDrawnVBO(); }
    // Every pass application sets the lighting flags: counted, to show how often each side sets a pass.
    int passApplications = 0;
    void SetLightingFlags(bool on, bool specular, bool colorMaterial) override
    {
        ++passApplications;
        NullGfxDevice::SetLightingFlags(on, specular, colorMaterial);
    }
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

// The lit frames' shader: its base pass lit by the ambient light (harmonics), the main directional
// light per pixel and up to four vertex lights; on a device without programs, a fixed-function pass.
std::string LitProgram(bool vertexLights)
{
    std::string text =
        std::string("SubProgram \"gles3 \" { Keywords { \"LIGHTMAP_OFF\"") +
        (vertexLights ? " \"VERTEXLIGHT_ON\"" : "") +
        " } Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp "
        "vec4 "
        "_glesVertex;\nin highp vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\nuniform highp "
        "mat4 "
        "_Object2World;\nuniform highp vec4 ovrin_SHAr;\nuniform highp vec4 ovrin_SHAg;\nuniform highp vec4 "
        "ovrin_SHAb;\n";
    if (vertexLights)
        text += "uniform highp vec4 ovrin_4LightPosX0;\nuniform highp vec4 ovrin_4LightPosY0;\nuniform highp "
                "vec4 "
                "ovrin_4LightPosZ0;\nuniform highp vec4 ovrin_4LightAtten0;\nuniform highp vec4 "
                "ovrin_LightColor0;\nuniform highp vec4 ovrin_LightColor1;\nuniform highp vec4 "
                "ovrin_LightColor2;\nuniform highp vec4 ovrin_LightColor3;\n";
    text +=
        "out highp vec3 xlv_NORMAL;\nout highp vec3 xlv_LIGHT;\nvoid main () { gl_Position = "
        "(glstate_matrix_mvp * _glesVertex); highp vec3 n = normalize(mat3(_Object2World) * _glesNormal); "
        "xlv_NORMAL = n; highp vec4 n1 = vec4(n, 1.0); xlv_LIGHT = vec3(dot(ovrin_SHAr, n1), "
        "dot(ovrin_SHAg, n1), dot(ovrin_SHAb, n1));";
    if (vertexLights)
        text +=
            " highp vec3 w = (_Object2World * _glesVertex).xyz; highp vec4 toX = ovrin_4LightPosX0 - w.x; "
            "highp vec4 toY = ovrin_4LightPosY0 - w.y; highp vec4 toZ = ovrin_4LightPosZ0 - w.z; highp vec4 "
            "lengthSq = max(toX * toX + toY * toY + toZ * toZ, vec4(1e-12)); highp vec4 d = max(vec4(0.0), "
            "(toX * n.x + toY * n.y + toZ * n.z) * inversesqrt(lengthSq)) / (1.0 + lengthSq * "
            "ovrin_4LightAtten0); xlv_LIGHT += ovrin_LightColor0.xyz * d.x + ovrin_LightColor1.xyz * d.y + "
            "ovrin_LightColor2.xyz * d.z + ovrin_LightColor3.xyz * d.w;";
    return text +
           " }\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 "
           "_WorldSpaceLightPos0;\nuniform mediump vec4 _LightColor0;\nin highp vec3 xlv_NORMAL;\nin highp "
           "vec3 xlv_LIGHT;\nout lowp vec4 _glesFragColor;\nvoid main () { highp float nDotL = max(0.0, "
           "dot(normalize(xlv_NORMAL), _WorldSpaceLightPos0.xyz)); _glesFragColor = vec4(_Color.rgb * "
           "(_LightColor0.rgb * nDotL * 2.0 + xlv_LIGHT), _Color.a); }\n#endif\n\" } ";
}

std::string LitShader()
{
    return "Shader \"Bench/Lit\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { "
           "Tags { "
           "\"LightMode\" = \"ForwardBase\" } Program \"vp\" { " +
           LitProgram(false) + LitProgram(true) +
           "} } } SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color [_Color] } } Fallback "
           "Off }";
}

// A cube of half size 0.2, with its faces' normals for the lit frames.
Mesh* MakeCube(bool withNormals)
{
    std::vector<Vector3f> positions, normals;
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
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            normals.emplace_back(n[0], n[1], n[2]);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    if (withNormals)
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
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

// The hand loops' draw: the object's one sub-mesh from its shared buffer.
inline void DrawFirstSubMesh(Mesh& mesh, const VertexChannelAssigns& channels)
{
    if (VBO* vbo = mesh.GetSharedVBO(channels.sourceMask))
    {
        const SubMesh& part = mesh.GetSubMesh(0);
        vbo->DrawVBO(channels, part.firstByte, part.indexCount, part.topology, part.firstVertex, part.vertexCount);
    }
}

// A visible object of the lit hand loop and its squared distance from the camera.
struct NearFirst
{
    float distance;
    const PlainObject* object;
};

// The lit frames' lamps: four point lights among the cubes, each reaching a few hundred of them and
// overlapping, none important (vertex lights of the base pass).
struct LampSpec
{
    Vector3f position;
    ColorRGBAf color;
};
const LampSpec kLamps[] = {{Vector3f(-7.0f, -2.0f, 14.0f), ColorRGBAf(1.0f, 0.6f, 0.3f, 1.0f)},
                           {Vector3f(-2.0f, 2.5f, 17.0f), ColorRGBAf(0.3f, 0.9f, 0.5f, 1.0f)},
                           {Vector3f(3.0f, -2.5f, 15.0f), ColorRGBAf(0.4f, 0.5f, 1.0f, 1.0f)},
                           {Vector3f(6.0f, 2.0f, 18.0f), ColorRGBAf(0.9f, 0.9f, 0.4f, 1.0f)}};
constexpr float kLampRange = 6.0f, kLampIntensity = 0.9f;
const ColorRGBAf kLitAmbient(0.2f, 0.2f, 0.25f, 1.0f);

// The scene: a camera at the origin looking along +z, 1,000 cubes on a grid of which about a
// third lie outside its frustum, the materials in runs of 100 objects; lit, also the sun and the
// lamps.
struct FrameScene
{
    GfxDevice& device;
    bool lit;
    std::vector<Object*> owned;
    std::vector<int32_t> gameObjects;
    std::vector<Material*> materials;
    std::vector<PlainObject> plain[kMaterials];
    Camera* camera = nullptr;
    BuildSettings* build = nullptr;
    RenderSettings* settings = nullptr;
    Light* sun = nullptr;
    std::vector<const Light*> lamps;
    Plane planes[kPlaneFrustumCount];
    // The lit hand loop's visible set of one material, kept between frames.
    std::vector<NearFirst> nearFirst;

    FrameScene(GfxDevice& target, bool withLights) : device(target), lit(withLights)
    {
        SetCurrentGfxDevice(&device);
        Fragmora::InitializeGlobals();
        build = CreateObjectFromCode<BuildSettings>();
        build->enableDynamicBatching = false;
        SetGameManagerSlot(kBuildSettingsSlot, build);
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kTargetSize), float(kTargetSize)));
        if (lit)
        {
            settings = CreateObjectFromCode<RenderSettings>();
            settings->Reset();
            settings->m_Fog = false;
            settings->m_AmbientLight = kLitAmbient;
            SetGameManagerSlot(kRenderSettingsSlot, settings);
            settings->ApplyFog();
            sun = &AddLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1.0f, 0.95f, 0.8f, 1.0f), 0.7f);
            for (const LampSpec& lamp : kLamps)
                lamps.push_back(&AddLight(kLightPoint, lamp.position, lamp.color, kLampIntensity));
        }
        Shader* shader = CreateObjectFromCode<Shader>();
        shader->SetScript(lit ? LitShader() : ObjectShader());
        owned.push_back(shader);
        for (int m = 0; m < kMaterials; ++m)
        {
            Material* material = Material::CreateMaterialForShader(shader, 0);
            const float shade = 0.1f + 0.09f * float(m);
            material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(shade, 1.0f - shade, 0.5f, 1.0f));
            materials.push_back(material);
            owned.push_back(material);
        }
        Mesh* cube = MakeCube(lit);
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
        if (settings != nullptr)
        {
            SetGameManagerSlot(kRenderSettingsSlot, nullptr);
            Object::DeleteObject(settings);
        }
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

    Light& AddLight(int type, const Vector3f& position, const ColorRGBAf& color, float intensity)
    {
        GameObject& object = MakeGameObject("Light");
        object.FindTransform()->SetLocalPosition(position);
        // The sun shines down and away from the camera, across the grid.
        object.FindTransform()->SetLocalRotation(NormalizeSafe(Quaternionf(0.35f, -0.2f, 0.05f, 0.91f)));
        Light* light = CreateObjectFromCode<Light>();
        object.AddComponentInternal(*light);
        light->SetType(type);
        light->m_Color = color;
        light->SetIntensity(intensity);
        light->SetRange(kLampRange);
        light->SetRenderMode(type == kLightDirectional ? kLightRenderAuto : kLightRenderNotImportant);
        light->SetCullingMask(~0u);
        object.Activate();
        light->RefreshDerivedState();
        return *light;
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
        if (lit)
            HandLitLoop(device, planes, materials.data(), plain, camera->GetTransformPosition(), nearFirst,
                        *sun, lamps.data(), int(lamps.size()));
        else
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
                    DrawFirstSubMesh(*object.mesh, *channels);
            }
        }
    }

    // The lit loop a user would write: the ambient light and the sun once, then per material its
    // visible objects nearest first (the order that lets depth testing reject what lies behind,
    // the engine's opaque order), and per object
    // the lamps whose sphere reaches its box, ranked by importance (brightness over the quadratic
    // falloff at its centre), as the four vertex lights, the last faded toward the next one out.
    // The device reads built-in values when a pass is set: the pass is set again when the lights
    // change.
    __attribute__((noinline)) static void HandLitLoop(GfxDevice& target, const Plane* frustum,
                                                      Material* const* passes,
                                                      const std::vector<PlainObject>* objects,
                                                      const Vector3f& eye, std::vector<NearFirst>& visible,
                                                      const Light& sun, const Light* const* lamps,
                                                      int lampCount)
    {
        static const int s_VertexLightsOn = ShaderKeywordMap::GetOrCreate("VERTEXLIGHT_ON");
        static const int s_LightmapOff = ShaderKeywordMap::GetOrCreate("LIGHTMAP_OFF");
        ShaderKeywordSet& keywords = GlobalShaderKeywords();
        keywords.Enable(s_LightmapOff);
        sun.EnableTypeKeyword();
        float sh[27] = {};
        for (int channel = 0; channel < 3; ++channel)
            sh[channel] = (&kLitAmbient.r)[channel] * 3.5449078f;
        SetSHConstants(sh);
        Vector4f* vectors = target.GetBuiltinParamValues().vectors;
        const Vector3f toward = DirectionTowardLight(sun);
        vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(toward.x, toward.y, toward.z, 0.0f);
        const ColorRGBAf& sunColor = sun.GetFinalColor();
        vectors[kShaderVecPixelLightColor0] = Vector4f(sunColor.r, sunColor.g, sunColor.b, sunColor.a);
        const float sunImportance =
            sun.GetIntensity() * (0.3f * sun.m_Color.r + 0.59f * sun.m_Color.g + 0.11f * sun.m_Color.b);
        for (int m = 0; m < kMaterials; ++m)
        {
            const VertexChannelAssigns* channels = nullptr;
            const Light* previous[4] = {};
            int previousCount = -1;
            float previousFade = 1.0f;
            visible.clear();
            for (const PlainObject& object : objects[m])
                if (IntersectAABBFrustum(object.bounds, frustum))
                    visible.push_back({SqrMagnitude(object.bounds.GetCenter() - eye), &object});
            // Of equally distant objects (mirror images across the view axis) the later one first,
            // as the scene lists them.
            std::sort(visible.begin(), visible.end(),
                      [](const NearFirst& a, const NearFirst& b)
                      { return a.distance != b.distance ? a.distance < b.distance : a.object > b.object; });
            for (const NearFirst& near : visible)
            {
                const PlainObject& object = *near.object;
                // Ranked after the sun, brightest first.
                const Light* reaching[4];
                float importance[5] = {sunImportance};
                int count = 0;
                const Vector3f centre = object.bounds.GetCenter();
                for (int l = 0; l < lampCount; ++l)
                {
                    const Light& lamp = *lamps[l];
                    if (!IntersectAABBSphere(object.bounds, Sphere{lamp.GetWorldPosition(), lamp.GetRange()}))
                        continue;
                    const float d2 = SqrMagnitude(lamp.GetWorldPosition() - centre);
                    float weight = lamp.GetIntensity() *
                                   (0.3f * lamp.m_Color.r + 0.59f * lamp.m_Color.g + 0.11f * lamp.m_Color.b);
                    weight *= 1.0f / (1.0f + d2 * (25.0f / (lamp.GetRange() * lamp.GetRange())));
                    weight -= 1000.0f;
                    int at = count++;
                    for (; at > 0 && importance[at] < weight; --at)
                    {
                        importance[at + 1] = importance[at];
                        reaching[at] = reaching[at - 1];
                    }
                    importance[at + 1] = weight;
                    reaching[at] = &lamp;
                }
                float lastFade = 1.0f;
                const int k = count - 1;
                if (k >= 1 && importance[k - 1] - importance[k + 1] < 1000.0f)
                    lastFade = std::clamp((importance[k] - importance[k + 1]) /
                                              (importance[k - 1] - importance[k + 1] + 0.001f),
                                          0.0f, 1.0f);
                const bool changed = channels == nullptr || count != previousCount ||
                                     lastFade != previousFade ||
                                     !std::equal(reaching, reaching + count, previous);
                if (changed && count > 0)
                {
                    float x[4] = {}, y[4] = {}, z[4] = {}, attenuation[4] = {1, 1, 1, 1};
                    for (int j = 0; j < 4; ++j)
                    {
                        Vector4f color(0, 0, 0, 0);
                        if (j < count)
                        {
                            const Light& lamp = *reaching[j];
                            const float t = lamp.GetIntensity() * 2.0f * (j == count - 1 ? lastFade : 1.0f);
                            const ColorRGBAf& c = lamp.m_Color;
                            color = Vector4f(c.r * t, c.g * t, c.b * t, c.a * t);
                            attenuation[j] = 25.0f / (lamp.GetRange() * lamp.GetRange());
                            x[j] = lamp.GetWorldPosition().x;
                            y[j] = lamp.GetWorldPosition().y;
                            z[j] = lamp.GetWorldPosition().z;
                        }
                        vectors[kShaderVecLightColor0 + j] = color;
                    }
                    vectors[kShaderVec4LightPosX0] = Vector4f(x[0], x[1], x[2], x[3]);
                    vectors[kShaderVec4LightPosX0 + 1] = Vector4f(y[0], y[1], y[2], y[3]);
                    vectors[kShaderVec4LightPosX0 + 2] = Vector4f(z[0], z[1], z[2], z[3]);
                    vectors[kShaderVec4LightAtten0] =
                        Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]);
                }
                if (changed)
                {
                    if (count > 0)
                        keywords.Enable(s_VertexLightsOn);
                    else
                        keywords.Disable(s_VertexLightsOn);
                    channels = passes[m]->SetPass(0);
                    std::copy(reaching, reaching + count, previous);
                    previousCount = count;
                    previousFade = lastFade;
                }
                target.SetWorldMatrix(object.world.GetPtr());
                if (channels != nullptr)
                    DrawFirstSubMesh(*object.mesh, *channels);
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

// Ours and the hand loop, side by side; both must make the same number of draws (on ES 3.0, the
// same pixels; on the counting device, as many pass applications) or the benchmark says so.
void CompareFrames(benchmark::State& state, FrameScene& scene, const ES3Target* target,
                   NothingDrawnDevice* counting = nullptr, double goal = 1.2)
{
    const int passesBefore = counting != nullptr ? counting->passApplications : 0;
    const int ourDraws = scene.DrawsOf(&FrameScene::EngineFrame);
    const int ourPasses = counting != nullptr ? counting->passApplications - passesBefore : 0;
    const std::vector<uint8_t> ourPixels = target != nullptr ? target->ReadFrame() : std::vector<uint8_t>();
    const int handDraws = scene.DrawsOf(&FrameScene::HandFrame);
    const int handPasses = counting != nullptr ? counting->passApplications - passesBefore - ourPasses : 0;
    if (counting != nullptr)
    {
        state.counters["passes"] = ourPasses;
        state.counters["peer_passes"] = handPasses;
    }
    if (ourPasses != handPasses)
    {
        static std::string error;
        error = "the frames applied passes " + std::to_string(ourPasses) + " and " +
                std::to_string(handPasses) + " times";
        state.SkipWithError(error.c_str());
        return;
    }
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
        state, 10, kRenderers, goal, [&] { scene.EngineFrame(); }, [&] { scene.HandFrame(); },
        [&] { scene.device.InvalidateState(); });
    state.counters["draws"] = ourDraws;
}

ES3Target& HeadlessTarget()
{
    static ES3Target target(kGLESPlatformHeadless, kTargetSize, kTargetSize);
    return target;
}

void ES3Frames(benchmark::State& state, bool lit)
{
    StartEngine();
    ES3Target& target = HeadlessTarget();
    if (target.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    FrameScene scene(*target.device, lit);
    CompareFrames(state, scene, &target);
}

void BM_CameraFrame1000Renderers_ES3VsHandLoop(benchmark::State& state)
{
    ES3Frames(state, false);
}
BENCHMARK(BM_CameraFrame1000Renderers_ES3VsHandLoop)->Unit(benchmark::kMicrosecond);

void BM_CameraFrame1000LitRenderers_ES3VsHandLoop(benchmark::State& state)
{
    ES3Frames(state, true);
}
BENCHMARK(BM_CameraFrame1000LitRenderers_ES3VsHandLoop)->Unit(benchmark::kMicrosecond);

void NothingDrawnFrames(benchmark::State& state, bool lit)
{
    StartEngine();
    // Its passes are fixed-function: the device has no programs to compile. It claims the shader
    // level of the ES 3.0 device, else the camera falls back to the vertex-lit path, which skips the
    // lit shader's forward base pass and draws nothing.
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasFixedFunction = true;
    GetGraphicsCaps().shaderCapsLevel = 30;
    {
        NothingDrawnDevice device;
        FrameScene scene(device, lit);
        // The lit hand loop does every step of the frame (cull, lamps per object, order, pass
        // state, draw), so what it leaves is our overhead: allowed twice its time. The unlit loop
        // leaves out the order, so the same bound is stricter there.
        CompareFrames(state, scene, nullptr, &device, 2.0);
    }
    GetGraphicsCaps() = saved;
}

void BM_CameraFrame1000Renderers_NothingDrawnVsHandLoop(benchmark::State& state)
{
    NothingDrawnFrames(state, false);
}
BENCHMARK(BM_CameraFrame1000Renderers_NothingDrawnVsHandLoop)->Unit(benchmark::kMicrosecond);

void BM_CameraFrame1000LitRenderers_NothingDrawnVsHandLoop(benchmark::State& state)
{
    NothingDrawnFrames(state, true);
}
BENCHMARK(BM_CameraFrame1000LitRenderers_NothingDrawnVsHandLoop)->Unit(benchmark::kMicrosecond);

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
            FrameScene scene(*target.device, false);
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
    FrameScene scene(*target.device, false);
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
