// Shadows of lights drawn in "Diffuse"'s additive pass on the OpenGL ES 3.0 and 2.0 devices: a wall
// facing the camera behind a box, lit by a spot, a point or a second directional light that casts
// hard or soft shadows. Each wall pixel is classified by the test's own geometry (the segment from
// the light to the wall point against the box, grown and shrunk by a margin for the map's texels
// and the filtered rim): sure-lit pixels read as the frame drawn with the light's shadows off,
// sure-shadowed ones as the frame without the light, each within 2 of 255. An ES 2.0 device without
// depth textures cannot shadow: its frames are those with shadows off.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GLES/GLESCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2Caps.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowKeywords.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/DefaultShaderLoaded.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/QuadMeshes.h"
#include "tests/Support/RayShapes.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"

#include <GLES3/gl3.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace ovrintest
{
namespace
{
constexpr int kShadowFrameSize = 96;
constexpr float kWallDepth = 6.0f, kWallHalfSize = 5.0f;
const glm::vec3 kBoxCentre(0.9f, 0.55f, 3.1f);
constexpr float kBoxHalfSize = 0.45f;
const glm::vec3 kLightPosition(2.4f, 1.5f, 0.4f);
constexpr float kLightRange = 20.0f, kSpotAngle = 70.0f, kLightIntensity = 2.0f;
const float kWallColor[4] = {0.8f, 0.75f, 0.7f, 1.0f};
const float kAmbient[4] = {0.2f, 0.2f, 0.25f, 1.0f};

// The wall facing the camera (its normal -z), centred on the view axis.
Mesh* WallMesh()
{
    const float h = kWallHalfSize;
    QuadGeometry wall;
    wall.AddQuad({Vector3f(-h, -h, 0), Vector3f(-h, h, 0), Vector3f(h, h, 0), Vector3f(h, -h, 0)});
    return MakeQuadMesh(wall);
}

// Whether the segment from a to b passes through the box about centre of that half size.
bool SegmentHitsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& centre, float half)
{
    float enter = 0.0f, leave = 0.0f;
    return RayThroughBox(a, b - a, centre, half, enter, leave) && enter < 1.0f;
}

enum class WallPixel
{
    kUnsure,
    kLit,
    kShadowed,
};

// Where the light shines from, toward the wall behind the box.
const glm::vec3 kLightAim(-0.4f, -0.2f, kWallDepth);

// The wall point a pixel (counted from the bottom left) shows through the camera at the origin
// looking along +z (vertical field of view 60 degrees), and whether the light reaches it: sure when
// the box grown by the margin misses the segment to the light (for a directional light, to a point
// far back along its direction), or the box shrunk by it hits it. Pixels that show the box (grown)
// are unsure, but for those well inside a face turned toward the light (more than grazing it):
// the box never shadows those, so they are lit.
WallPixel ClassifyWallPixel(int x, int y, int lightType, float margin)
{
    const float t = std::tan(glm::radians(30.0f));
    const glm::vec3 ray((2.0f * (x + 0.5f) / kShadowFrameSize - 1.0f) * t,
                        (2.0f * (y + 0.5f) / kShadowFrameSize - 1.0f) * t, 1.0f);
    const glm::vec3 wall = ray * kWallDepth;
    const glm::vec3 light = lightType == kLightDirectional
                                ? wall - glm::normalize(kLightAim - kLightPosition) * 100.0f
                                : kLightPosition;
    if (SegmentHitsBox(glm::vec3(0.0f), wall, kBoxCentre, kBoxHalfSize + margin))
    {
        float enter = 0.0f, leave = 0.0f;
        if (!RayThroughBox(glm::vec3(0.0f), ray, kBoxCentre, kBoxHalfSize, enter, leave))
            return WallPixel::kUnsure;
        const glm::vec3 local = ray * enter - kBoxCentre;
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(local[a]) > std::fabs(local[axis]))
                axis = a;
        for (int a = 0; a < 3; ++a)
            if (a != axis && std::fabs(local[a]) > kBoxHalfSize - 2.0f * margin)
                return WallPixel::kUnsure;
        glm::vec3 normal(0.0f);
        normal[axis] = local[axis] > 0.0f ? 1.0f : -1.0f;
        const glm::vec3 toward = glm::normalize(light - ray * enter);
        return glm::dot(normal, toward) > 0.2f ? WallPixel::kLit : WallPixel::kUnsure;
    }
    if (!SegmentHitsBox(light, wall, kBoxCentre, kBoxHalfSize + margin))
        return WallPixel::kLit;
    if (SegmentHitsBox(light, wall, kBoxCentre, kBoxHalfSize - margin))
        return WallPixel::kShadowed;
    return WallPixel::kUnsure;
}

// The turn that takes +z (a light's forward) to a direction.
glm::quat TurnTowards(const glm::vec3& direction)
{
    const glm::vec3 from(0, 0, 1), to = glm::normalize(direction);
    const glm::vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + glm::dot(from, to), axis.x, axis.y, axis.z));
}

// How the frame's light is drawn.
enum class LightState
{
    kAbsent,
    kUnshadowed,
    kHardShadows,
    kSoftShadows,
};

int HardAndSoftShadowsQuality()
{
    return 2;
}

int NoShadowsQuality()
{
    return 0;
}

// What the frames of either device need: the render manager's window of the frame's size, build
// settings, hard and soft shadows in the quality, the built-in textures and "Diffuse"; put back at the end.
class ShadowFrameSetup
{
public:
    explicit ShadowFrameSetup(GfxDevice& device)
    {
        Fragmora::InitializeGlobals();
        m_Build = CreateObjectFromCode<BuildSettings>();
        SetGameManagerSlot(kBuildSettingsSlot, m_Build);
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kShadowFrameSize), float(kShadowFrameSize)));
        GetRenderingHooks().qualityShadows = &HardAndSoftShadowsQuality;
        SetCurrentGfxDevice(&device);
        CreateBuiltinTextures();
        AssignBuiltinTexturesToDevice();
        m_Diffuse = CreateObjectFromCode<Shader>();
        const char* text = FindContentShaderText("Diffuse.shader");
        EXPECT_TRUE(text != nullptr && m_Diffuse->SetScript(text));
    }
    ~ShadowFrameSetup()
    {
        // The shadow maps' pooled textures, before the device goes.
        RenderBufferManager::Get().Cleanup();
        Object::DeleteObject(m_Diffuse);
        DestroyBuiltinTextures();
        GetRenderingHooks().qualityShadows = nullptr;
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(m_Build);
    }
    ShadowFrameSetup(const ShadowFrameSetup&) = delete;
    ShadowFrameSetup& operator=(const ShadowFrameSetup&) = delete;

    Shader& Diffuse() const { return *m_Diffuse; }

private:
    BuildSettings* m_Build = nullptr;
    Shader* m_Diffuse = nullptr;
};

// The wall and the box in "Diffuse" under the ambient light and (unless absent) the light of
// that type at kLightPosition aimed at the wall behind the box.
std::vector<uint8_t> DrawShadowFrame(GfxDevice& device, Shader& diffuse, int lightType, LightState state,
                                     const std::function<std::vector<uint8_t>()>& read,
                                     int renderingPath = kRenderPathForward)
{
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
        owned.push_back(settings);
        settings->Reset();
        settings->m_Fog = false;
        settings->m_AmbientLight = ColorRGBAf(kAmbient[0], kAmbient[1], kAmbient[2], kAmbient[3]);
        SetGameManagerSlot(kRenderSettingsSlot, settings);
        settings->ApplyFog();
        Material* material = Material::CreateMaterialForShader(&diffuse, 0);
        owned.push_back(material);
        material->SetColor(Fragmora::PropertyID("_Color"),
                           ColorRGBAf(kWallColor[0], kWallColor[1], kWallColor[2], kWallColor[3]));

        Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Camera"));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetRenderingPathSetting(renderingPath);

        // A directional light of the additive pass: the main light, brighter, shines along the wall
        // and lights none of it.
        if (lightType == kLightDirectional)
        {
            GameObject& object = scene.MakeActive("Main light");
            const glm::quat along = TurnTowards(glm::vec3(1.0f, 0.0f, 0.0f));
            object.FindTransform()->SetLocalRotation(Quaternionf(along.x, along.y, along.z, along.w));
            Light& main = scene.AddComponent<Light>(object);
            main.SetType(kLightDirectional);
            main.SetIntensity(1.0f);
            main.SetCullingMask(~0u);
            main.m_Shadows.m_Type = 1; // a shadowed light outranks an unshadowed one as main light
            main.RefreshDerivedState();
            main.RefreshTransformCache();
        }
        if (state != LightState::kAbsent)
        {
            GameObject& object = scene.MakeActive("Light");
            const glm::quat turn = TurnTowards(kLightAim - kLightPosition);
            object.FindTransform()->SetLocalPosition(
                Vector3f(kLightPosition.x, kLightPosition.y, kLightPosition.z));
            object.FindTransform()->SetLocalRotation(Quaternionf(turn.x, turn.y, turn.z, turn.w));
            Light& light = scene.AddComponent<Light>(object);
            light.SetType(lightType);
            light.m_Color = ColorRGBAf(1.0f, 0.95f, 0.9f, 1.0f);
            light.SetIntensity(lightType == kLightDirectional ? 0.3f : kLightIntensity);
            light.SetRange(kLightRange);
            light.SetSpotAngle(kSpotAngle);
            light.SetRenderMode(kLightRenderImportant);
            light.SetCullingMask(~0u);
            light.m_Shadows.m_Type = state == LightState::kHardShadows   ? 1
                                     : state == LightState::kSoftShadows ? 2
                                                                         : 0;
            light.m_Shadows.m_Resolution = 3; // the full size
            light.RefreshDerivedState();
            light.RefreshTransformCache();
        }
        const auto addObject = [&](Mesh* mesh, const glm::vec3& position, bool casts)
        {
            owned.push_back(mesh);
            GameObject& gameObject = scene.MakeActive("Object");
            gameObject.FindTransform()->SetLocalPosition(Vector3f(position.x, position.y, position.z));
            scene.AddComponent<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
            MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(gameObject);
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
            renderer.SetCastShadows(casts);
        };
        addObject(WallMesh(), glm::vec3(0.0f, 0.0f, kWallDepth), false);
        addObject(MakeQuadMesh(BoxGeometry(kBoxHalfSize)), kBoxCentre, true);
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        frame = read();
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    return frame;
}

class ShadowFrameGL : public GLES30SceneTest
{
protected:
    void SetUp() override
    {
        m_Frame = {kShadowFrameSize, kShadowFrameSize};
        StartEngineForTests();
        GLES30SceneTest::SetUp();
    }
};

// A pixel of a frame of the test's size, counted from the bottom left.
Pixel PixelOf(const std::vector<uint8_t>& frame, int x, int y)
{
    const uint8_t* p = &frame[(size_t(y) * kShadowFrameSize + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

int LargestChannelDifference(const Pixel& a, const Pixel& b)
{
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(a[size_t(c)] - b[size_t(c)]));
    return largest;
}

// The shadowed frame of a light against the geometry: sure-lit wall pixels as the frame with the
// light's shadows off, sure-shadowed ones (where the light adds something) as the frame without the
// light, each within 2; at least leastShadowed of them shadowed and half the frame sure-lit.
void ExpectShadowedWhereTheGeometrySays(const std::vector<uint8_t>& shadowed, const std::vector<uint8_t>& lit,
                                        const std::vector<uint8_t>& dark, int lightType, float margin,
                                        int leastShadowed)
{
    int sureLit = 0, sureShadowed = 0, wrongLit = 0, wrongShadowed = 0;
    for (int y = 0; y < kShadowFrameSize; ++y)
        for (int x = 0; x < kShadowFrameSize; ++x)
        {
            const Pixel drawn = PixelOf(shadowed, x, y);
            switch (ClassifyWallPixel(x, y, lightType, margin))
            {
            case WallPixel::kLit:
                ++sureLit;
                if (LargestChannelDifference(drawn, PixelOf(lit, x, y)) > 2)
                    ADD_FAILURE() << "lit pixel " << x << ", " << y << " has red " << drawn[0] << ", lit "
                                  << PixelOf(lit, x, y)[0],
                        ++wrongLit;
                break;
            case WallPixel::kShadowed:
                // Only where the light adds something.
                if (LargestChannelDifference(PixelOf(lit, x, y), PixelOf(dark, x, y)) <= 4)
                    break;
                ++sureShadowed;
                if (LargestChannelDifference(drawn, PixelOf(dark, x, y)) > 2)
                    ADD_FAILURE() << "shadowed pixel " << x << ", " << y << " has red " << drawn[0]
                                  << ", unlit " << PixelOf(dark, x, y)[0],
                        ++wrongShadowed;
                break;
            case WallPixel::kUnsure:
                break;
            }
            if (wrongLit + wrongShadowed > 10)
                break;
        }
    EXPECT_EQ(wrongLit, 0);
    EXPECT_EQ(wrongShadowed, 0);
    EXPECT_GT(sureShadowed, leastShadowed);
    EXPECT_GT(sureLit, kShadowFrameSize * kShadowFrameSize / 2);
}

// Each light's shadowed frame against the geometry, on the device whose frames read gives.
void ExpectTheWallShadowedWhereTheGeometrySays(GfxDevice& device, Shader& diffuse,
                                               const std::function<std::vector<uint8_t>()>& read)
{
    const struct
    {
        const char* name;
        int lightType;
        LightState shadows;
        float margin;      // world units at the box: the map's texels there and the filtered rim
        int leastShadowed; // sure-shadowed pixels at least (a directional light's shadow is smaller)
    } cases[] = {
        {"spot light (projected depth map)", kLightSpot, LightState::kHardShadows, 0.06f, 300},
        {"point light (distance cube)", kLightPoint, LightState::kHardShadows, 0.1f, 300},
        {"soft spot light (four taps)", kLightSpot, LightState::kSoftShadows, 0.09f, 300},
        {"soft point light (four taps)", kLightPoint, LightState::kSoftShadows, 0.15f, 300},
        {"directional light of the additive pass", kLightDirectional, LightState::kHardShadows, 0.1f, 120}};
    std::vector<uint8_t> hard[3];
    TemporaryFolder folder;
    for (const auto& shadowCase : cases)
    {
        SCOPED_TRACE(shadowCase.name);
        const std::vector<uint8_t> shadowed =
            DrawShadowFrame(device, diffuse, shadowCase.lightType, shadowCase.shadows, read);
        const std::vector<uint8_t> lit =
            DrawShadowFrame(device, diffuse, shadowCase.lightType, LightState::kUnshadowed, read);
        const std::vector<uint8_t> dark =
            DrawShadowFrame(device, diffuse, shadowCase.lightType, LightState::kAbsent, read);
        WriteScenePNG(folder.File(std::string("shadowed-") + std::to_string(&shadowCase - cases) + ".png"),
                      shadowed, kShadowFrameSize, kShadowFrameSize);
        // The soft shadow's rim differs from the hard one's, on a device that draws soft shadows
        // (the ES 2.0 device flags them unsupported: they draw hard).
        if (shadowCase.shadows == LightState::kHardShadows)
            hard[shadowCase.lightType] = shadowed;
        else if (!GetGraphicsCaps().noSoftShadows)
            EXPECT_NE(shadowed, hard[shadowCase.lightType]);
        ExpectShadowedWhereTheGeometrySays(shadowed, lit, dark, shadowCase.lightType, shadowCase.margin,
                                           shadowCase.leastShadowed);
    }
}

TEST_F(ShadowFrameGL, TheAdditivePassesLightsShadowTheWallBehindTheBoxWhereTheGeometrySays)
{
    const ShadowFrameSetup setup(*m_Device);
    ExpectTheWallShadowedWhereTheGeometrySays(*m_Device, setup.Diffuse(),
                                              [this] { return ReadFrame(m_Frame); });
}

using FrameReader = std::function<std::vector<uint8_t>()>;

// The body on the ES 2.0 device with the frames' setup, in a child process whose driver gives ES 2.0.
void OnTheES2Device(
    const std::function<void(GfxDevice& device, Shader& diffuse, const FrameReader& read)>& body)
{
    if (!InES2ChildProcess())
        return;
    StartEngineForTests();
    const FrameSize frame{kShadowFrameSize, kShadowFrameSize};
    GLES20Scene scene(frame);
    ASSERT_TRUE(scene.Start()) << scene.Error();
    const ShadowFrameSetup setup(*scene.device);
    body(*scene.device, setup.Diffuse(), [frame] { return GLES20Scene::ReadFrame(frame); });
}

// The same on the ES 2.0 device (its "gles" programs: the spot light's map compared natively or by
// depth, the cube the same).
TEST(ShadowFrameES2, TheAdditivePassesLightsShadowTheWallBehindTheBoxWhereTheGeometrySays)
{
    OnTheES2Device(ExpectTheWallShadowedWhereTheGeometrySays);
}

// The caps an ES 2.0 driver without depth textures gives (nor shadow samplers, which compare them),
// filled by the device's own capability step from this driver's answers without those extensions.
void FillCapsWithoutDepthTextures()
{
    GLES2CapabilityQueries queries = GLES2DriverQueries();
    const std::function<bool(const char*)> driver = queries.extension;
    queries.extension = [driver](const char* name)
    {
        for (const char* hidden : {"GL_OES_depth_texture", "GL_GOOGLE_depth_texture",
                                   "GL_OES_depth_texture_cube_map", "GL_EXT_shadow_samplers"})
            if (std::strcmp(name, hidden) == 0)
                return false;
        return driver(name);
    };
    FillGLES20Capabilities(GetGraphicsCaps(), queries, *gGLESExtensionFunctions);
}

// Each shadowed light's frame on a device that reports no depth textures against the same frame
// with the quality's shadows off on the device as it is.
void ExpectFramesWithoutDepthTexturesAsWithShadowsOff(GfxDevice& device, Shader& diffuse,
                                                      const FrameReader& read)
{
    const auto draw = [&](int lightType, LightState state)
    { return DrawShadowFrame(device, diffuse, lightType, state, read); };
    const GraphicsCaps supporting = GetGraphicsCaps();
    ASSERT_TRUE(DeviceSupportsShadows());
    const struct
    {
        const char* name;
        int lightType;
        LightState shadows;
    } cases[] = {{"hard spot light", kLightSpot, LightState::kHardShadows},
                 {"soft spot light", kLightSpot, LightState::kSoftShadows},
                 {"hard point light", kLightPoint, LightState::kHardShadows},
                 {"soft point light", kLightPoint, LightState::kSoftShadows},
                 {"hard directional lights", kLightDirectional, LightState::kHardShadows}};
    for (const auto& shadowCase : cases)
    {
        SCOPED_TRACE(shadowCase.name);
        GetGraphicsCaps() = supporting;
        const std::vector<uint8_t> shadowed = draw(shadowCase.lightType, shadowCase.shadows);
        GetRenderingHooks().qualityShadows = &NoShadowsQuality;
        const std::vector<uint8_t> off = draw(shadowCase.lightType, shadowCase.shadows);
        GetRenderingHooks().qualityShadows = &HardAndSoftShadowsQuality;
        EXPECT_NE(shadowed, off) << "the device with depth textures shadows the wall";
        RenderBufferManager::Get().Cleanup();
        FillCapsWithoutDepthTextures();
        EXPECT_FALSE(GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDepth]);
        EXPECT_FALSE(DeviceSupportsShadows());
        EXPECT_EQ(draw(shadowCase.lightType, shadowCase.shadows), off);
        EXPECT_EQ(RenderBufferManager::Get().GetFreeCount(), 0u) << "no shadow map was made";
    }
    GetGraphicsCaps() = supporting;
}

TEST(ShadowFrameES2, WithoutDepthTexturesShadowedLightsDrawAsWithShadowsOff)
{
    OnTheES2Device(ExpectFramesWithoutDepthTexturesAsWithShadowsOff);
}

// The light pre-pass path's built-in shaders under their names, the default shader (which marks the
// lights' volumes) and the volume meshes, for one test's frames.
class PrePassShaders
{
public:
    PrePassShaders() : m_Default(FindContentShaderText("Internal-ErrorShader.shader"))
    {
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
        for (const auto& [file, name] :
             {std::pair{"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
              {"Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows"},
              {"Internal-BlitCopy.shader", "Hidden/BlitCopy"}})
        {
            Shader* shader = CreateObjectFromCode<Shader>();
            EXPECT_TRUE(shader->SetScript(FindContentShaderText(file))) << file;
            m_Mapper->AddShader(shader, name);
            m_Shaders.push_back(shader);
        }
        GetRenderingHooks().builtinMesh = &SharedPrimitiveMesh;
    }
    ~PrePassShaders()
    {
        GetRenderingHooks().builtinMesh = nullptr;
        DestroySharedPrimitiveMeshes();
        RenderBufferManager::Get().Cleanup();
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            Object::DeleteObject(shader);
    }
    PrePassShaders(const PrePassShaders&) = delete;
    PrePassShaders& operator=(const PrePassShaders&) = delete;

private:
    DefaultShaderLoaded m_Default;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

// The light pre-pass path's lighting stage reads the same shadows: a spot light's projected map and
// a point light's distance cube, each hard and soft in four taps, against the geometry as the
// additive passes are, each frame against the pre-pass frames of the light unshadowed and absent.
void ExpectThePrePassWallShadowedWhereTheGeometrySays(GfxDevice& device, Shader& diffuse, const FrameReader& read)
{
    const PrePassShaders shaders;
    const struct
    {
        const char* name;
        int lightType;
        LightState shadows;
        float margin;
    } cases[] = {{"spot light (projected depth map)", kLightSpot, LightState::kHardShadows, 0.06f},
                 {"soft spot light (four taps)", kLightSpot, LightState::kSoftShadows, 0.1f},
                 {"point light (distance cube)", kLightPoint, LightState::kHardShadows, 0.1f},
                 {"soft point light (four taps)", kLightPoint, LightState::kSoftShadows, 0.15f}};
    std::vector<uint8_t> hard; // the light's hard frame, which its soft one must differ from
    for (const auto& shadowCase : cases)
    {
        SCOPED_TRACE(shadowCase.name);
        const auto draw = [&](LightState state)
        { return DrawShadowFrame(device, diffuse, shadowCase.lightType, state, read, kRenderPathPrePass); };
        const std::vector<uint8_t> shadowed = draw(shadowCase.shadows);
        ExpectShadowedWhereTheGeometrySays(shadowed, draw(LightState::kUnshadowed), draw(LightState::kAbsent),
                                           shadowCase.lightType, shadowCase.margin, 300);
        if (shadowCase.shadows == LightState::kHardShadows)
            hard = shadowed;
        else if (!GetGraphicsCaps().noSoftShadows)
            EXPECT_FALSE(shadowed == hard) << "the soft shadow drew as the hard one";
    }
}

TEST_F(ShadowFrameGL, ThePrePassLightsShadowTheWallBehindTheBoxWhereTheGeometrySays)
{
    const ShadowFrameSetup setup(*m_Device);
    ExpectThePrePassWallShadowedWhereTheGeometrySays(*m_Device, setup.Diffuse(),
                                                     [this] { return ReadFrame(m_Frame); });
}

TEST(ShadowFrameES2, ThePrePassLightsShadowTheWallBehindTheBoxWhereTheGeometrySays)
{
    OnTheES2Device(ExpectThePrePassWallShadowedWhereTheGeometrySays);
}
}
}
