// The level's render settings, a camera's sky, the camera and three lights read from arbitrary bytes
// through the asset reader, woken, the quality level's shadow values taken from the bytes after
// them, and a whole frame rendered on the recording device: clear, shadow maps and their
// collection, forward loop over an opaque quad (whose additive lights cast shadows as well), a
// transparent and a shadowed quad, sky and fog, through any rendering path the camera reads (the
// light pre-pass loop's stencil marks, lights and final pass over a quad of its own), and
// image filters of any order and kind whose calls blit, add or remove filters, and a projector of
// any planes, sizes, layers and queue casting onto the quads, and a lens flare (its asset read as
// well) and a halo of any sizes, colours and settings. No input may crash
// or overflow a cast, no shadow, projector or light matrix handed to the shaders is other than finite, and every
// temporary texture goes back to the pool.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/Halo.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/LensFlare.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/Projector.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using fuzzscene::AddTo;
using fuzzscene::MakeActive;
using fuzzscene::ReadPiece;

struct Objects
{
    // Everything made once stays reachable from here for the process's life (a pointer, so that no
    // destructor at exit drops it before the leak check).
    std::vector<Object*>* kept;
    ovrintest::FakeGfxDevice* device;
    RenderSettings* settings;
    Skybox* skybox;
    Camera* camera;
    Light* lights[3];
    Projector* projector;
    Flare* flare;
    LensFlare* lensFlare;
    Halo* halo;
};

// The texture made for the flare asset, put back when the bytes name none.
int32_t g_FlareTextureID = 0;

// The quality level's shadow values of the current input, any integers and any distance.
struct ShadowQuality
{
    int shadows = 0, cascades = 1, projection = 1;
    float distance = 15.0f;
} g_Quality;

void InstallShadowQuality()
{
    RenderingHooks& hooks = GetRenderingHooks();
    hooks.qualityShadows = [] { return g_Quality.shadows; };
    hooks.qualityShadowCascades = [] { return g_Quality.cascades; };
    hooks.qualityShadowProjection = [] { return g_Quality.projection; };
    hooks.qualityShadowDistance = [] { return g_Quality.distance; };
    hooks.qualityShadowResolution = [] { return 3; };
    // A device that draws every kind of shadow.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderCapsLevel = 30;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNativeShadowMap = caps.hasNativeDepthTexture =
        true;
    caps.hasScreenSpaceShadows = true;
    caps.npotRenderTextures = 2;
    caps.videoMemoryMB = 256.0f;
    caps.maxRenderTextureSize = 4096;
    caps.maxCubeMapSize = 1024;
    for (int format : {0, 1, 3})
        caps.supportsRenderTextureFormat[format] = true;
}

// What each filter call of the current input does, in call order (cycling).
struct FilterScript
{
    Camera* camera = nullptr;
    Material* material = nullptr;
    std::vector<uint8_t> actions;
    size_t calls = 0;
} g_FilterScript;

void ScriptedFilter(Behaviour& behaviour, Object* source, Object* destination)
{
    FilterScript& script = g_FilterScript;
    const uint8_t action = script.actions.empty() ? 0 : script.actions[script.calls++ % script.actions.size()];
    auto* from = static_cast<RenderTexture*>(source);
    auto* to = static_cast<RenderTexture*>(destination);
    const ImageFilter self = {&behaviour, &ScriptedFilter, (action & 0x10) != 0, (action & 0x20) != 0};
    switch (action & 7)
    {
    case 1:
        ImageFilters::Blit(from, to, script.material, int(int8_t(action)) >> 6, true);
        break;
    case 2:
        script.camera->RemoveImageFilter(self);
        break;
    case 3:
        if (script.calls < 64)
            script.camera->AddImageFilter(self);
        break;
    case 4:
        ImageFilters::BlitCopy(from, to);
        break;
    default:
        break; // writes nothing
    }
}

Material* MakeMaterial(std::vector<Object*>& kept, const char* text)
{
    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(text);
    Material* material = Material::CreateMaterialForShader(shader, 0);
    kept.push_back(shader);
    kept.push_back(material);
    return material;
}

void AddQuad(Mesh& mesh, const Vector3f& position, Material* material)
{
    GameObject& object = MakeActive("quad");
    object.FindTransform()->SetPosition(position);
    MeshFilter& filter = AddTo<MeshFilter>(object);
    MeshRenderer& renderer = AddTo<MeshRenderer>(object);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    renderer.SetMaterialCount(1);
    renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
}

const Objects& StartOnce()
{
    static const Objects objects = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes,
                                     &RegisterAssetFilesTypes, &RegisterMeshTextureTypes,
                                     &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterMeshRenderersTypes});
        Objects made;
        made.kept = new std::vector<Object*>();
        made.device = new ovrintest::FakeGfxDevice();
        made.device->makesCombiners = true;
        made.device->makesSurfaces = true;
        SetCurrentGfxDevice(made.device);
        InstallShadowQuality();
        Fragmora::InitializeGlobals();
        made.settings = CreateObjectFromCode<RenderSettings>();
        SetGameManagerSlot(kRenderSettingsSlot, made.settings);
        GameObject& eye = MakeActive("camera");
        made.camera = &AddTo<Camera>(eye);
        made.skybox = &AddTo<Skybox>(eye);
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        made.kept->push_back(mesh);
        const Vector3f corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh->SetVertices(corners, 4);
        const uint32_t triangles[6] = {0, 3, 2, 0, 2, 1};
        mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
        AddQuad(*mesh, Vector3f(0, 0, 5),
                MakeMaterial(*made.kept, "Shader \"O\" { SubShader { Pass { Color (1, 0, 0, 1) } } }"));
        AddQuad(*mesh, Vector3f(0.5f, 0, 4),
                MakeMaterial(
                    *made.kept,
                    "Shader \"T\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { Blend SrcAlpha "
                    "OneMinusSrcAlpha Color (0, 1, 0, 0.5) } Pass { Color (0, 0, 1, 1) } } }"));
        AddQuad(*mesh, Vector3f(-0.5f, 0.2f, 6),
                MakeMaterial(*made.kept,
                             "Shader \"L\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                             "Color (1, 1, 1, 1) } Pass { Tags { \"LightMode\" = \"ForwardAdd\" "
                             "\"SHADOWSUPPORT\" = \"true\" } Blend One One Color (1, 1, 1, 1) } "
                             "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }"));
        AddQuad(*mesh, Vector3f(0.2f, -0.4f, 5.5f),
                MakeMaterial(*made.kept,
                             "Shader \"C\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                             "Color (1, 1, 1, 1) } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } "
                             "Pass { Tags { \"LightMode\" = \"ShadowCollector\" } } } }"));
        // Drawn by the light pre-pass loop's base and final passes when the camera takes that path.
        AddQuad(*mesh, Vector3f(-0.3f, 0.3f, 5.2f),
                MakeMaterial(*made.kept,
                             "Shader \"P\" { SubShader { Pass { Tags { \"LightMode\" = \"PrePassBase\" } "
                             "Color (1, 1, 1, 1) } Pass { Tags { \"LightMode\" = \"PrePassFinal\" } "
                             "Color (1, 1, 1, 1) } } }"));
        // Lights the stored forms below make of any kind, range, angle, mode and mask.
        for (int i = 0; i < 3; ++i)
        {
            GameObject& lamp = MakeActive("light");
            lamp.FindTransform()->SetPosition(Vector3f(0.3f * float(i), 0.2f, 4.5f));
            made.lights[i] = &AddTo<Light>(lamp);
            made.lights[i]->SetType(i == 0 ? kLightPoint : (i == 1 ? kLightSpot : kLightDirectional));
            made.lights[i]->SetRenderMode(kLightRenderImportant);
            made.lights[i]->SetCullingMask(~0u);
        }
        Material* sky =
            MakeMaterial(*made.kept, "Shader \"S\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
        made.skybox->SetMaterial(sky);
        made.settings->SetSkyboxMaterial(sky);
        GameObject& caster = MakeActive("projector");
        caster.FindTransform()->SetPosition(Vector3f(0, 0, 1));
        made.projector = &AddTo<Projector>(caster);
        made.projector->m_Material = PPtr<Material>(MakeMaterial(
            *made.kept, "Shader \"J\" { SubShader { Pass { Blend DstColor Zero Color (0.5, 0.5, 0.5, 1) } } }"));
        // A lens flare seen by the camera's flare layer, a halo and the pre-pass lights, drawn with
        // stand-in shaders.
        ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, mapper);
        for (const char* name : {"Hidden/Internal-Flare", "Hidden/Internal-Halo", "Hidden/Internal-PrePassLighting"})
        {
            Shader* shader = CreateObjectFromCode<Shader>();
            made.kept->push_back(shader);
            shader->SetScript(std::string("Shader \"") + name + "\" { SubShader { Pass { Blend One One Color (1, 1, 1, 1) } } }");
            mapper->AddShader(shader, name);
        }
        AddTo<FlareLayer>(eye);
        Texture2D* flareTexture = CreateObjectFromCode<Texture2D>();
        made.kept->push_back(flareTexture);
        flareTexture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0);
        made.flare = CreateObjectFromCode<Flare>();
        made.kept->push_back(made.flare);
        GameObject& source = MakeActive("flare");
        source.FindTransform()->SetPosition(Vector3f(0.2f, 0.1f, 8));
        made.lensFlare = &AddTo<LensFlare>(source);
        HaloManager* halos = CreateObjectFromCode<HaloManager>();
        SetGameManagerSlot(kHaloManagerSlot, halos);
        halos->AfterLoad(0);
        GameObject& glow = MakeActive("halo");
        glow.FindTransform()->SetPosition(Vector3f(-0.2f, 0, 7));
        made.halo = &AddTo<Halo>(glow);
        g_FlareTextureID = flareTexture->GetInstanceID();
        g_FilterScript.camera = made.camera;
        g_FilterScript.material = MakeMaterial(
            *made.kept, "Shader \"B\" { SubShader { Pass { Color (1, 1, 1, 1) } Pass { Color (0, 0, 0, 1) } } }");
        for (int format : {0, 2, 7})
            GetGraphicsCaps().supportsRenderTextureFormat[format] = true;
        return made;
    }();
    return objects;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Objects& objects = StartOnce();
    ReadPiece(*objects.settings, data, size);
    ReadPiece(*objects.skybox, data, size);
    ReadPiece(*objects.camera, data, size);
    for (Light* light : objects.lights)
        ReadPiece(*light, data, size);
    ReadPiece(*objects.projector, data, size);
    // Membership as read, under the material's queue it has now.
    const bool projecting = objects.projector->GetEnabled();
    objects.projector->SetEnabled(!projecting);
    objects.projector->SetEnabled(projecting);
    g_Quality.shadows = fuzzinput::Take<int8_t>(data, size);
    g_Quality.cascades = fuzzinput::Take<int8_t>(data, size);
    g_Quality.projection = fuzzinput::Take<int8_t>(data, size);
    g_Quality.distance = fuzzinput::Take<float>(data, size);
    // Up to four filters of the camera and its sky, after opaque geometry or not, each transforming
    // to LDR or not, and what their calls do.
    Camera& camera = *objects.camera;
    for (const ImageFilter& filter : camera.GetImageFilters())
        camera.RemoveImageFilter(filter);
    g_FilterScript.actions.clear();
    g_FilterScript.calls = 0;
    const int filterCount = fuzzinput::Take<uint8_t>(data, size) % 5;
    for (int i = 0; i < filterCount; ++i)
    {
        const uint8_t kind = fuzzinput::Take<uint8_t>(data, size);
        Behaviour* behaviour = (kind & 1) != 0 ? static_cast<Behaviour*>(objects.skybox) : &camera;
        camera.AddImageFilter({behaviour, &ScriptedFilter, (kind & 2) != 0, (kind & 4) != 0});
        g_FilterScript.actions.push_back(fuzzinput::Take<uint8_t>(data, size));
    }
    // The flare asset, its source and the halo as read (any sizes, colours and settings), the
    // asset's texture kept when the bytes name none.
    ReadPiece(*objects.flare, data, size);
    if (objects.flare->m_FlareTexture.GetInstanceID() == 0)
        objects.flare->m_FlareTexture = PPtr<Texture>(g_FlareTextureID);
    ReadPiece(*objects.lensFlare, data, size);
    objects.lensFlare->m_Flare = PPtr<Flare>(objects.flare);
    ReadPiece(*objects.halo, data, size);
    for (Behaviour* owner : {static_cast<Behaviour*>(objects.lensFlare), static_cast<Behaviour*>(objects.halo)})
    {
        const bool enabled = owner->GetEnabled();
        owner->SetEnabled(!enabled);
        owner->SetEnabled(enabled);
    }
    objects.lensFlare->Refresh();
    objects.halo->Refresh();
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    UpdateAllRenderers();
    RendererSceneApplyPendingChanges();
    objects.device->log.clear();
    RenderManagerInstance().RenderOffscreenCameras();
    RenderManagerInstance().RenderCameras();
    // Whatever was read, no camera is left marked as rendering.
    fuzzinput::Require(!objects.camera->IsRendering());
    fuzzinput::Require(RenderBufferManager::Get().GetTakenCount() == takenBefore);
    const BuiltinShaderParamValues& builtins = objects.device->GetBuiltinParamValues();
    for (int m = 0; m < 4; ++m)
        for (int k = 0; k < 16; ++k)
            fuzzinput::Require(std::isfinite(builtins.matrices[kShaderMatWorldToShadow + m][k]));
    for (int m : {int(kShaderMatProjector), int(kShaderMatProjectorDistance), int(kShaderMatProjectorClip),
                  int(kShaderMatLightMatrix0)})
        for (int k = 0; k < 16; ++k)
            fuzzinput::Require(std::isfinite(builtins.matrices[m][k]));
    return 0;
}
