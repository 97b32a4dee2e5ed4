// A light pre-pass camera's frame on the recording device: the stencil marks the base pass writes
// per object, the stencil tests of each light's pass, the objects without pre-pass passes drawn by
// the forward loop, and every target of the frame back in the pool.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/PrePassRenderLoop.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/DefaultShaderLoaded.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
// Records each stencil state set with its reference.
class StencilRecordingDevice : public ovrintest::FakeGfxDevice
{
public:
    struct StencilCall
    {
        GfxStencilStateDescriptor state;
        int reference;
    };
    DeviceStencilState* CreateStencilState(const void* descriptor) override
    {
        FakeGfxDevice::CreateStencilState(descriptor);
        m_States.push_back(*static_cast<const GfxStencilStateDescriptor*>(descriptor));
        return reinterpret_cast<DeviceStencilState*>(&m_States.back());
    }
    void SetStencilState(const DeviceStencilState* state, int reference) override
    {
        FakeGfxDevice::SetStencilState(state, reference);
        calls.push_back({*reinterpret_cast<const GfxStencilStateDescriptor*>(state), reference});
        if (calls.back().state.enabled && calls.back().state.frontComparison == 3 && onLightPass)
            onLightPass();
    }
    void SetSRGBWrite(bool enable) override
    {
        FakeGfxDevice::SetSRGBWrite(enable);
        sRGBWrites.push_back(enable);
    }
    std::vector<StencilCall> calls;
    std::vector<bool> sRGBWrites;
    // Called as each light pass sets its stencil test, after its pass was set up.
    std::function<void()> onLightPass;

private:
    std::deque<GfxStencilStateDescriptor> m_States;
};

const char* const kPrePassShader = "Shader \"PrePassObject\" { SubShader { "
                                   "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Color (1, 1, 1, 1) } "
                                   "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } Color (1, 1, 1, 1) } } }";
const char* const kForwardShader = "Shader \"ForwardObject\" { SubShader { Pass { Tags { \"LightMode\" = "
                                   "\"ForwardBase\" } Color (1, 0, 0, 1) } } }";
const char* const kPrePassCasterShader = "Shader \"PrePassCaster\" { SubShader { "
                                         "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Color (1, 1, 1, 1) } "
                                         "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } Color (1, 1, 1, 1) } "
                                         "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
const char* const kLightingShader =
    "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";

class PrePassLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        Fragmora::InitializeGlobals();
        m_Previous = CurrentGfxDevice();
        device.makesCombiners = true;
        device.makesSurfaces = true;
        SetCurrentGfxDevice(&device);
        m_SavedCaps = GetGraphicsCaps();
        // A pre-pass camera draws into the image filters' first texture: the device takes any size.
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRenderTextures = 2;
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth] = true;
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
        RenderBufferManager::Get().Cleanup();
        // Made by the volume pass, which draws with it.
        Object::DeleteObject(Material::GetBuiltinMaterial());
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
        GetGraphicsCaps() = m_SavedCaps;
        SetCurrentGfxDevice(m_Previous);
    }
    template <class T> T* Keep(T* object)
    {
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }
    Shader* MakeShader(const char* text)
    {
        Shader* shader = Keep(CreateObjectFromCode<Shader>());
        EXPECT_TRUE(shader->SetScript(text)) << text;
        return shader;
    }
    Material* MakeMaterial(const char* text) { return Keep(Material::CreateMaterialForShader(MakeShader(text), 0)); }
    Mesh& Quad()
    {
        if (m_Quad == nullptr)
        {
            m_Quad = Keep(CreateObjectFromCode<Mesh>());
            const Vector3f positions[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
            m_Quad->SetVertices(positions, 4);
            const uint32_t triangles[6] = {0, 3, 2, 0, 2, 1};
            EXPECT_TRUE(m_Quad->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
        }
        return *m_Quad;
    }
    MeshRenderer& MakeRenderer(const Vector3f& position, Material* material, uint32_t layer)
    {
        GameObject& object = scene.MakeActive("object");
        object.SetLayer(layer);
        object.FindTransform()->SetLocalPosition(position);
        MeshFilter& filter = scene.AddComponent<MeshFilter>(object);
        MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(object);
        filter.SetSharedMesh(PPtr<Mesh>(&Quad()));
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
        return renderer;
    }
    Light& MakeLight(int type, const Vector3f& position, uint32_t cullingMask)
    {
        GameObject& object = scene.MakeActive("light");
        object.FindTransform()->SetLocalPosition(position);
        Light& light = scene.AddComponent<Light>(object);
        light.SetType(type);
        light.SetCullingMask(cullingMask);
        light.RefreshDerivedState();
        return light;
    }
    Camera& MakeCamera()
    {
        Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Camera"));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetCullingMask(~0u);
        camera.SetRenderingPathSetting(kRenderPathPrePass);
        return camera;
    }
    // A pre-pass camera, two shadow casters before it and a spot light with hard shadows (range 20)
    // lighting them, on a device with native shadow maps.
    Light& MakeShadowedSpotScene()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = caps.hasRenderToCubemap = true;
        caps.npotRenderTextures = 1;
        caps.supportsRenderTextureFormat[kRTFormatShadowMap] = true;
        m_Mapper->AddShader(MakeShader(kLightingShader), "Hidden/Internal-PrePassLighting");
        MakeCamera();
        Material* casting = MakeMaterial(kPrePassCasterShader);
        MakeRenderer(Vector3f(0, 0, 6), casting, 0).SetCastShadows(true);
        MakeRenderer(Vector3f(0.2f, 0, 5), casting, 0).SetCastShadows(true);
        Light& spot = MakeLight(kLightSpot, Vector3f(0, 0, 1), ~0u);
        spot.SetRange(20.0f);
        spot.SetSpotAngle(60.0f);
        spot.m_Shadows.m_Type = 1;
        spot.RefreshDerivedState();
        spot.RefreshTransformCache();
        return spot;
    }
    void Frame()
    {
        UpdateAllRenderers();
        device.log.clear();
        device.calls.clear();
        RenderManagerInstance().RenderCameras();
    }
    // The references set with the base pass's stencil state (always passing, replacing).
    std::vector<int> BaseReferences() const
    {
        std::vector<int> references;
        for (const auto& call : device.calls)
            if (call.state.enabled && call.state.frontComparison == 8 && call.state.frontPass == 2)
                references.push_back(call.reference);
        return references;
    }
    // (reference, read mask) of each light pass's stencil test.
    std::vector<std::pair<int, int>> LightTests() const
    {
        std::vector<std::pair<int, int>> tests;
        for (const auto& call : device.calls)
            if (call.state.enabled && call.state.frontComparison == 3)
                tests.emplace_back(call.reference, call.state.readMask);
        return tests;
    }

    StencilRecordingDevice device;
    ovrintest::TestScene scene;
    ScriptMapper* m_Mapper = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    Mesh* m_Quad = nullptr;
    std::vector<Object*> m_Objects;
};
} // namespace

// Two lights leave layers 8 and 9 unlit: objects there carry the layers' stencil bits (3 and 2),
// each light's pass tests the bits of the layers it excludes, and the object without pre-pass
// passes is drawn by the forward loop. Nothing is logged.
TEST_F(PrePassLoopTest, LayersALightExcludesAreMarkedInTheBaseAndTestedByItsPass)
{
    ovrintest::LogCapture capture;
    m_Mapper->AddShader(MakeShader(kLightingShader), "Hidden/Internal-PrePassLighting");
    Camera& camera = MakeCamera();
    ASSERT_EQ(camera.GetRenderingPath(), kRenderPathPrePass);
    Material* prePass = MakeMaterial(kPrePassShader);
    Material* forward = MakeMaterial(kForwardShader);
    MakeRenderer(Vector3f(0, 0, 5), prePass, 0);
    MakeRenderer(Vector3f(1, 0, 5), prePass, 8);
    MakeRenderer(Vector3f(-1, 0, 5), prePass, 9);
    MakeRenderer(Vector3f(0, 1, 5), forward, 0);
    MakeLight(kLightPoint, Vector3f(0, 0, 4), ~(1u << 8));
    MakeLight(kLightPoint, Vector3f(0.5f, 0, 4), ~(1u << 9));
    const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
    Frame();

    std::vector<int> base = BaseReferences();
    std::sort(base.begin(), base.end());
    EXPECT_EQ(base, (std::vector<int>{0xC0, 0xC4, 0xC8})) << ::testing::PrintToString(device.log);
    std::vector<std::pair<int, int>> tests = LightTests();
    std::sort(tests.begin(), tests.end());
    EXPECT_EQ(tests, (std::vector<std::pair<int, int>>{{0x80, 0x84}, {0x80, 0x88}}));
    // The last stencil state set is the disabled one: the materials' own states apply again.
    ASSERT_FALSE(device.calls.empty());
    EXPECT_EQ(device.calls.back().state.enabled, 0);
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
    for (const ovrintest::CapturedLogEntry& entry : capture.Entries())
        ADD_FAILURE() << entry.message;
    ASSERT_EQ(camera.GetRenderLoop().GetOpaqueObjects().Size(), 4u);
}

// Without the lighting shader, or without lights, no light is drawn: the final pass reads the 16 x 16
// empty light buffer, the lightmap fade ends as (x, y, 1, 1) without dual lightmaps, and an LDR frame
// leaves the HDR keyword off.
TEST_F(PrePassLoopTest, WithoutLightsTheFinalPassReadsTheSixteenPixelEmptyLightBuffer)
{
    MakeCamera();
    MakeRenderer(Vector3f(0, 0, 5), MakeMaterial(kPrePassShader), 0);
    Light& light = MakeLight(kLightPoint, Vector3f(0, 0, 4), ~0u);
    for (bool withShader : {false, true})
    {
        SCOPED_TRACE(withShader ? "lighting shader, no light" : "a light, no lighting shader");
        if (withShader)
        {
            m_Mapper->AddShader(MakeShader(kLightingShader), "Hidden/Internal-PrePassLighting");
            light.SetEnabled(false);
        }
        const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
        GfxDevice& gfx = device;
        gfx.GetBuiltinParamValues().vectors[kShaderVecLightmapFade] = Vector4f(0, 0, 0, 0);
        Frame();
        EXPECT_EQ(BaseReferences(), (std::vector<int>{0xC0}));
        EXPECT_TRUE(LightTests().empty());
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
        Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
        ASSERT_NE(global, nullptr);
        const Fragmora::TexEnv* buffer = global->GetTexEnv(Fragmora::PropertyID("_LightBuffer"));
        ASSERT_NE(buffer, nullptr);
        ASSERT_NE(buffer->GetTexture(), nullptr);
        EXPECT_EQ(buffer->GetTexture()->GetDataWidth(), 16);
        EXPECT_EQ(buffer->GetTexture()->GetDataHeight(), 16);
        const Vector4f& fade = gfx.GetBuiltinParamValues().vectors[kShaderVecLightmapFade];
        EXPECT_EQ(fade.z, 1.0f);
        EXPECT_EQ(fade.w, 1.0f);
        EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(ShaderKeywordMap::GetOrCreate("HDR_LIGHT_PREPASS_ON")));
    }
}

int HardAndSoftShadows()
{
    return 2;
}

// A shadowed spot light first renders its shadow map, fitted to the receivers, and hands it to the
// lighting pass with its world-to-shadow matrix and texel offsets; the map goes back to the pool. With
// the quality's shadows off the same light draws unshadowed.
TEST_F(PrePassLoopTest, AShadowedSpotLightRendersItsMapBeforeItsPass)
{
    Light& spot = MakeShadowedSpotScene();
    for (bool shadows : {true, false})
    {
        SCOPED_TRACE(shadows ? "shadows on" : "the quality's shadows off");
        GetRenderingHooks().qualityShadows = shadows ? &HardAndSoftShadows : nullptr;
        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        std::fill(builtins.matrices[kShaderMatWorldToShadow].GetPtr(),
                  builtins.matrices[kShaderMatWorldToShadow].GetPtr() + 16, 7.0f);
        builtins.vectors[kShaderVecShadowOffsets0] = Vector4f(0, 0, 0, 0);
        const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
        Frame();
        GetRenderingHooks().qualityShadows = nullptr;
        EXPECT_EQ(LightTests(), (std::vector<std::pair<int, int>>{{0x80, 0x80}}));
        EXPECT_EQ(builtins.matrices[kShaderMatWorldToShadow].Get(0, 0) != 7.0f, shadows);
        EXPECT_EQ(builtins.vectors[kShaderVecShadowOffsets0].x < 0.0f, shadows);
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
    }
}

Mesh* s_VolumeStandIn = nullptr;
std::vector<std::string> s_AskedMeshes;
Mesh* StandInVolumeMesh(const char* name)
{
    s_AskedMeshes.emplace_back(name);
    return s_VolumeStandIn;
}
// A point light between the clip planes with its sphere mesh first marks its volume (always passing,
// inverting bit 4 where the faces fail the depth test) with the default shader, then shades only the
// marked pixels, clearing the mark. A small light takes the coarse sphere; without the default shader
// nothing marks the volume and the light's pass shades all it covers; a mesh the player lacks is asked
// for once.
TEST_F(PrePassLoopTest, APointLightBetweenTheClipPlanesMarksItsVolumeBeforeItsPass)
{
    std::optional<ovrintest::DefaultShaderLoaded> loaded(std::in_place, ovrintest::kPlainErrorShader);
    m_Mapper->AddShader(MakeShader(kLightingShader), "Hidden/Internal-PrePassLighting");
    MakeCamera();
    MakeRenderer(Vector3f(0, 0, 30), MakeMaterial(kPrePassShader), 0);
    Light& lamp = MakeLight(kLightPoint, Vector3f(0, 0, 29.5f), ~0u);
    lamp.SetRange(1.0f);
    lamp.RefreshDerivedState();
    // Any closed mesh stands in for the sphere here: the draws' states are what is checked.
    Mesh* volume = CreateObjectFromCode<Mesh>();
    const Vector3f corners[4] = {{0, 0, 1}, {1, 0, -1}, {-1, 1, -1}, {-1, -1, -1}};
    volume->SetVertices(corners, 4);
    const uint32_t faces[12] = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    ASSERT_TRUE(volume->SetTriangles(faces, 12, 0, kPrimitiveTriangles));
    s_VolumeStandIn = volume;
    s_AskedMeshes.clear();
    GetRenderingHooks().builtinMesh = &StandInVolumeMesh;
    Frame();
    GetRenderingHooks().builtinMesh = nullptr;
    int volumePasses = 0;
    for (const auto& call : device.calls)
        if (call.state.enabled && call.state.frontComparison == 8 && call.state.frontDepthFail == 5)
        {
            ++volumePasses;
            EXPECT_EQ(call.reference, 0xC0);
            EXPECT_EQ(call.state.writeMask, 0x10);
        }
    EXPECT_EQ(volumePasses, 1);
    ASSERT_EQ(LightTests(), (std::vector<std::pair<int, int>>{{0x90, 0x90}}));
    for (const auto& call : device.calls)
        if (call.state.enabled && call.state.frontComparison == 3)
        {
            EXPECT_EQ(call.state.writeMask, 0x10);
            EXPECT_EQ(call.state.frontPass, 1);
            EXPECT_EQ(call.state.backDepthFail, 1);
        }
    ASSERT_FALSE(s_AskedMeshes.empty());
    EXPECT_EQ(s_AskedMeshes[0], "icosahedron.fbx");

    loaded.reset();
    ASSERT_EQ(Shader::GetDefault(), nullptr);
    Frame();
    EXPECT_EQ(LightTests(), (std::vector<std::pair<int, int>>{{0x80, 0x80}}));

    // Without the mesh the light is its screen rectangle: no volume pass, the plain test.
    s_VolumeStandIn = nullptr;
    Object::DeleteObject(volume);
    GetRenderingHooks().builtinMesh = &StandInVolumeMesh;
    s_AskedMeshes.clear();
    Frame();
    Frame();
    GetRenderingHooks().builtinMesh = nullptr;
    EXPECT_EQ(s_AskedMeshes, (std::vector<std::string>{"icosahedron.fbx"}));
    EXPECT_EQ(LightTests(), (std::vector<std::pair<int, int>>{{0x80, 0x80}}));

}

// An HDR frame turns the final passes' HDR keyword on; the next LDR frame turns it off again.
TEST_F(PrePassLoopTest, AnHDRFrameTurnsTheFinalPassesHDRKeywordOn)
{
    GetGraphicsCaps().supportsRenderTextureFormat[2] = true;
    m_Mapper->AddShader(MakeShader(kLightingShader), "Hidden/Internal-PrePassLighting");
    Camera& camera = MakeCamera();
    MakeRenderer(Vector3f(0, 0, 5), MakeMaterial(kPrePassShader), 0);
    MakeLight(kLightPoint, Vector3f(0, 0, 4), ~0u);
    const int hdrKeyword = ShaderKeywordMap::GetOrCreate("HDR_LIGHT_PREPASS_ON");
    for (bool hdr : {true, false})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        camera.SetHDR(hdr);
        const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
        Frame();
        EXPECT_EQ(GlobalShaderKeywords().IsEnabled(hdrKeyword), hdr);
        EXPECT_EQ(LightTests().size(), 1u);
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
    }
}

// A shadowed point light first renders its distance cube and hands it to its pass with the cube
// keyword on and the light's position and range for the lookup; the cube goes back to the pool.
// With the quality's shadows off the same light's pass has the shadows off.
TEST_F(PrePassLoopTest, AShadowedPointLightsPassReadsItsCubeWithTheCubeKeyword)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToCubemap = true;
    caps.npotRenderTextures = 1;
    caps.maxCubeMapSize = 64;
    Shader* lightingShader = MakeShader("Shader \"Hidden/Internal-PrePassLighting\" { Properties { "
                                        "_ShadowMapTexture (\"\", any) = \"\" {} } "
                                        "SubShader { Pass { Color (1, 1, 1, 1) } } }");
    m_Mapper->AddShader(lightingShader, "Hidden/Internal-PrePassLighting");
    MakeCamera();
    Material* casting = MakeMaterial(kPrePassCasterShader);
    MakeRenderer(Vector3f(0, 0, 6), casting, 0).SetCastShadows(true);
    MakeRenderer(Vector3f(0.2f, 0, 5), casting, 0).SetCastShadows(true);
    Light& lamp = MakeLight(kLightPoint, Vector3f(0, 0, 1), ~0u);
    lamp.SetRange(20.0f);
    lamp.m_Shadows.m_Type = 1;
    lamp.RefreshDerivedState();
    lamp.RefreshTransformCache();
    const int cube = ShaderKeywordMap::GetOrCreate("SHADOWS_CUBE"), off = ShaderKeywordMap::GetOrCreate("SHADOWS_OFF");
    struct LightPass
    {
        bool cubeKeyword, offKeyword;
        int shadowDimension;
        Vector4f positionRange;
    };
    std::vector<LightPass> passes;
    device.onLightPass = [&]
    {
        std::vector<Object*> materials;
        Object::FindObjectsOfClassID(Material::kClassID, &materials, false);
        int dimension = 0;
        for (Object* object : materials)
            if (auto* material = static_cast<Material*>(object); material->GetShader() == lightingShader)
                if (Texture* map = material->GetTexture(Fragmora::PropertyID("_ShadowMapTexture")))
                    dimension = map->GetDimension();
        passes.push_back({GlobalShaderKeywords().IsEnabled(cube), GlobalShaderKeywords().IsEnabled(off), dimension,
                          device.GetBuiltinParamValues().vectors[kShaderVecLightPositionRange]});
    };
    for (bool shadows : {true, false})
    {
        SCOPED_TRACE(shadows ? "shadows on" : "the quality's shadows off");
        GetRenderingHooks().qualityShadows = shadows ? &HardAndSoftShadows : nullptr;
        passes.clear();
        device.GetBuiltinParamValues().vectors[kShaderVecLightPositionRange] = Vector4f(0, 0, 0, 0);
        const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
        Frame();
        GetRenderingHooks().qualityShadows = nullptr;
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].cubeKeyword, shadows);
        EXPECT_EQ(passes[0].offKeyword, !shadows);
        if (shadows)
        {
            EXPECT_EQ(passes[0].shadowDimension, int(kRenderTextureCube));
            EXPECT_EQ(passes[0].positionRange, Vector4f(0, 0, 1, 1.0f / 20.0f));
        }
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
    }
    device.onLightPass = nullptr;
}

// The final pass converts to sRGB only for an LDR frame in linear colour space into the back buffer or an
// sRGB target: an HDR frame keeps the light buffer's range unconverted even in linear space and turns the
// HDR keyword on. The pass leaves sRGB writing off behind it.
TEST_F(PrePassLoopTest, TheFinalPassWritesSRGBOnlyForLinearLDRFramesIntoTheBackBufferOrSRGBTargets)
{
    Camera& camera = MakeCamera();
    // A texture keeps its sRGB flag only when made in linear colour space.
    TextureHooks& hooks = GetTextureHooks();
    const TextureHooks savedHooks = hooks;
    hooks.activeColorSpace = [] { return 1; };
    const auto makeTarget = [&](bool sRGB)
    {
        RenderTexture* texture = Keep(CreateObjectFromCode<RenderTexture>());
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetSRGBReadWrite(sRGB);
        EXPECT_EQ(texture->GetSRGBReadWrite(), sRGB);
        return texture;
    };
    RenderTexture* sRGBTarget = makeTarget(true);
    RenderTexture* plainTarget = makeTarget(false);
    hooks = savedHooks;
    const int hdrKeyword = ShaderKeywordMap::GetOrCreate("HDR_LIGHT_PREPASS_ON");
    const struct
    {
        bool hdr, linear;
        RenderTexture* target;
        bool sRGBWrite;
    } cases[] = {
        {false, false, nullptr, false},  {false, false, sRGBTarget, false}, {false, true, nullptr, true},
        {false, true, sRGBTarget, true}, {false, true, plainTarget, false}, {true, true, nullptr, false},
        {true, true, sRGBTarget, false}, {true, false, sRGBTarget, false},
    };
    const RenderObjectList noEntries(kMemDynamicArray);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << (c.hdr ? "HDR" : "LDR") << (c.linear ? ", linear" : ", gamma") << ", "
                     << (c.target == nullptr      ? "back buffer"
                         : c.target == sRGBTarget ? "sRGB target"
                                                  : "plain target"));
        device.sRGBWrites.clear();
        PrePassRenderLoop::RenderFinalPass(camera.GetRenderLoop(), noEntries, c.target, nullptr, c.hdr,
                                           c.linear);
        EXPECT_EQ(device.sRGBWrites, (std::vector<bool>{c.sRGBWrite, false}));
        EXPECT_EQ(GlobalShaderKeywords().IsEnabled(hdrKeyword), c.hdr);
    }
    RenderTexture::SetActive(nullptr);
    GlobalShaderKeywords().Disable(hdrKeyword);
}

// A spot light whose map is drawn and then refused (a range so long that its matrices do not hold
// in floats) still lights through the light buffer with the camera's view, unshadowed, as the light
// whose map is kept does: the map's target and view must not outlive the map.
TEST_F(PrePassLoopTest, ALightWhoseMapIsRefusedAfterItsCastersLightsIntoTheLightBuffer)
{
    Light& spot = MakeShadowedSpotScene();
    const int off = ShaderKeywordMap::GetOrCreate("SHADOWS_OFF");
    struct LightPass
    {
        bool intoAShadowMap;
        Matrix4x4f view;
        bool offKeyword;
    };
    std::vector<LightPass> passes;
    device.onLightPass = [&]
    {
        const RenderTexture* active = RenderTexture::GetActive();
        passes.push_back({active != nullptr && active->GetColorFormat() == kRTFormatShadowMap,
                          device.GetViewMatrix(), GlobalShaderKeywords().IsEnabled(off)});
    };
    GetRenderingHooks().qualityShadows = &HardAndSoftShadows;
    const struct
    {
        const char* name;
        float range;
        bool refused;
    } cases[] = {{"kept", 20.0f, false}, {"refused", 3e38f, true}};
    std::vector<Matrix4x4f> views;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        spot.SetRange(c.range);
        spot.RefreshDerivedState();
        spot.RefreshTransformCache();
        passes.clear();
        const size_t takenBefore = RenderBufferManager::Get().GetTakenCount();
        Frame();
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_FALSE(passes[0].intoAShadowMap);
        EXPECT_EQ(passes[0].offKeyword, c.refused);
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), takenBefore);
        views.push_back(passes[0].view);
    }
    EXPECT_TRUE(std::equal(views[0].GetPtr(), views[0].GetPtr() + 16, views[1].GetPtr()))
        << "the camera's view";
    GetRenderingHooks().qualityShadows = nullptr;
    device.onLightPass = nullptr;
}
