// Shadow maps and cascades: cascade counts, splits and atlas tiles, map sizes, formats and the
// memory budget, lights without a usable range, texel snapping (also of flat extents), and cascades
// fitted for a camera: a camera moved by a quarter texel moves the projection only in whole texels,
// a close-fit cascade holds the receivers it shadows, and a cascade of no range is skipped.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowMaps.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

TEST(ShadowCascades, CountsSplitsAndTiles)
{
    // No setting yields three cascades: 3 falls to 2, and from 4 up the answer stays 4, even for 1
    // << 30. Zero and negative settings count as one cascade.
    const int counts[][2] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {8, 4}, {1 << 30, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(ShadowCascadeCountForQuality(c[0]), c[1]) << c[0];
    EXPECT_EQ(CascadeAtlasLayout(2).columns, 2);
    EXPECT_EQ(CascadeAtlasLayout(2).rows, 1) << "two tiles side by side in a 2:1 map";
    EXPECT_EQ(CascadeAtlasLayout(4).rows, 2);
    EXPECT_EQ(CascadeAtlasLayout(1).columns, 1);

    float distances[5] = {}, fractions[5] = {};
    // Each cascade is twice as long as the one before. The range of 150 divides into 1, 2, 4 and 8
    // fifteenths, so 10, 20, 40 and 80 added up from 1 give 11, 31, 71 and 151. A fraction is
    // measured within the range and not from the camera: (31 - 1) / 150 = 0.2.
    ComputeCascadeSplits(1.0f, 151.0f, 4, distances, fractions);
    const float wanted[5] = {1.0f, 11.0f, 31.0f, 71.0f, 151.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(distances[i], wanted[i], 1e-4f) << i;
    EXPECT_FLOAT_EQ(fractions[2], 0.2f);
    // Three cascades take two, never a split table of four entries half filled.
    float three[5] = {-1, -1, -1, -1, -1}, threeFractions[5] = {-1, -1, -1, -1, -1};
    // The two cascades share 30 as 1 to 2, which puts the border at 10. The -1 left in entry 3
    // shows that code reading the array must go by the cascade count in use, not by the count it
    // asked for.
    ComputeCascadeSplits(0.0f, 30.0f, 3, three, threeFractions);
    EXPECT_FLOAT_EQ(three[1], 10.0f);
    EXPECT_FLOAT_EQ(three[2], 30.0f);
    EXPECT_EQ(three[3], -1.0f);
}

TEST(ShadowMapSize, ByLightTypeViewAndDevice)
{
    GraphicsCaps small;
    small.videoMemoryMB = 256.0f;
    small.maxRenderTextureSize = 4096;
    small.maxCubeMapSize = 4096;
    GraphicsCaps large = small;
    // The two devices differ in video memory alone. In the table 512 MB doubles the limits of the
    // small one, from 2048 to 4096 for directional and from 1024 to 2048 for spot lights.
    large.videoMemoryMB = 512.0f;
    const Rectf tenth(0, 0, 0.1f, 0.1f), whole(0, 0, 1, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int type;
        float width, height;
        Rectf rect;
        int shift;
        const GraphicsCaps* caps;
        int size;
    };
    // A spot light asks for twice the larger side it covers and a point light for that side
    // itself, rounded up to a power of two: a tenth of 640 is 64, giving 128 and 64. The shift
    // comes before the cap, as 4096 >> 3 is the 512 expected, while the capped 2048 would give
    // 256. At the low end a directional map stops at 32, also for a NaN view, and a spot map at
    // 16.
    const Case cases[] = {
        {"directional, capped", kLightDirectional, 640, 480, whole, 0, &small, 2048},
        {"directional, large device", kLightDirectional, 640, 480, whole, 0, &large, 4096},
        {"directional, shifted", kLightDirectional, 640, 480, whole, 3, &small, 512},
        {"directional, tiny view", kLightDirectional, 2, 2, whole, 3, &small, 32},
        {"directional, NaN view", kLightDirectional, nan, nan, whole, 0, &small, 32},
        {"spot, a tenth of the view", kLightSpot, 640, 480, tenth, 0, &small, 128},
        {"spot, whole view, capped", kLightSpot, 640, 480, whole, 0, &small, 1024},
        {"spot, large device", kLightSpot, 2000, 480, whole, 0, &large, 2048},
        {"spot, nothing on screen", kLightSpot, 640, 480, Rectf(0, 0, 0, 0), 0, &small, 16},
        {"point, capped", kLightPoint, 640, 480, whole, 0, &small, 512},
        {"point, a tenth", kLightPoint, 640, 480, tenth, 0, &small, 64},
        {"area", kLightArea, 640, 480, whole, 0, &small, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowMapSize(c.type, c.width, c.height, c.rect, c.shift, *c.caps), c.size) << c.name;
    GraphicsCaps smallCube = small;
    smallCube.maxCubeMapSize = 256;
    EXPECT_EQ(ShadowMapSize(kLightPoint, 640, 480, whole, 0, smallCube), 256)
        << "the cube size caps point maps";
}

TEST(ShadowMapFormat, NativeMapsDepthAndCubes)
{
    GraphicsCaps caps;
    // A point light gets ARGB32 even on a device with native shadow maps. noNativeSpotShadows
    // takes the native format from spot lights alone, and without hasNativeShadowMap the
    // directional light falls to the depth format too.
    caps.hasNativeShadowMap = true;
    EXPECT_EQ(ShadowMapFormat(kLightDirectional, caps), kRTFormatShadowMap);
    EXPECT_EQ(ShadowMapFormat(kLightSpot, caps), kRTFormatShadowMap);
    EXPECT_EQ(ShadowMapFormat(kLightPoint, caps), kRTFormatARGB32) << "encoded depth in a cube";
    caps.noNativeSpotShadows = true;
    EXPECT_EQ(ShadowMapFormat(kLightSpot, caps), kRTFormatDepth);
    EXPECT_EQ(ShadowMapFormat(kLightDirectional, caps), kRTFormatShadowMap);
    caps.hasNativeShadowMap = false;
    EXPECT_EQ(ShadowMapFormat(kLightDirectional, caps), kRTFormatDepth);
}

TEST(ShadowMapBudget, MapsHalveUntilTheyFitThirtyPercentOfTheFreeMemory)
{
    ovrintest::StartEngineForTests();
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.videoMemoryMB = 16.0f;
    caps.hasNativeShadowMap = false;
    caps.hasNativeDepthTexture = false;
    // In kilobytes: 16 MB is 16384, and three tenths of that is 4915.2.
    const float budget = 16.0f * 1024.0f * 0.3f;
    const auto kilobytes = [](int width, int height)
    {
        return float(RenderTexture::GetRuntimeMemorySize(width, height, 1, kRTFormatDepth, 1,
                                                         kRenderTexture2D, false) /
                     1024);
    };
    int width = 2048, height = 1024;
    EXPECT_TRUE(FitShadowMapToBudget(width, height, kRTFormatDepth, false, caps, 0));
    EXPECT_LT(kilobytes(width, height), budget);
    // Doubling both sides again must break the budget, or the map was halved once too often. Each
    // halving cuts both sides, so the map keeps its 2:1 shape and loses three quarters of its
    // pixels.
    EXPECT_GE(kilobytes(width * 2, height * 2), budget) << "halved no further than needed";
    EXPECT_EQ(width, 2 * height);

    // With the memory spent the map shrinks until its height is 9 or less.
    width = 2048;
    height = 1024;
    // 20 MB in use against 16 MB of memory leaves less than nothing, so no size can fit. Seven
    // halvings take 2048 by 1024 to 16 by 8, where the height ends it with the width still above
    // 9. The answer is true all the same, so it doesn't mean that the map is within the budget.
    EXPECT_TRUE(FitShadowMapToBudget(width, height, kRTFormatDepth, false, caps, int64_t(20) << 20));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    width = height = 8;
    caps.videoMemoryMB = 0.0f;
    EXPECT_TRUE(FitShadowMapToBudget(width, height, kRTFormatDepth, false, caps, 0));
    EXPECT_EQ(width, 8) << "below 10 wide it is not halved again";
    caps = saved;
}

TEST(ShadowTexels, SnappingLandsOnTheGridAndLeavesFlatAxesAlone)
{
    const Vector3f x(1, 0, 0), y(0, 1, 0);
    // A texel is the extent over the pixels, 8 / 16 and 4 / 8, so 0.5 along both axes, and x and y
    // must come out as multiples of it. z lies along neither axis and stays exactly 7.
    const Vector3f snapped = SnapToShadowTexels(Vector3f(10.3f, -4.05f, 7.0f), x, y, 8.0f, 4.0f, 16, 8);
    EXPECT_NEAR(std::fmod(double(snapped.x), 0.5), 0.0, 1e-5);
    EXPECT_NEAR(std::fabs(std::fmod(double(snapped.y), 0.5)), 0.0, 1e-5);
    EXPECT_EQ(snapped.z, 7.0f);
    // An extent of 0 makes a texel 0 wide, and dividing by it would give NaN or infinity. That
    // axis keeps its value exactly, while y is still handled by its own extent.
    const Vector3f flat = SnapToShadowTexels(Vector3f(10.3f, -4.05f, 7.0f), x, y, 0.0f, 4.0f, 16, 8);
    EXPECT_EQ(flat.x, 10.3f) << "no extent along x: no texels, no NaN";
    EXPECT_TRUE(std::isfinite(flat.y));
    const Vector3f both = SnapToShadowTexels(Vector3f(1, 2, 3), x, y, 0.0f, 0.0f, 16, 8);
    EXPECT_EQ(both.x, 1.0f);
    EXPECT_EQ(both.y, 2.0f);
}

namespace
{
// Fit takes one camera position through the whole chain: set the hook, move the camera, cull,
// compute the splits, prepare the input and fit a single cascade. The order matters, since culling
// needs the camera in place and the later steps read the cull data. The near clip of 0.5, the 60
// degree view and the shadow distance of 40 are the numbers that the tests' limits rest on.
class CascadeFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        GetRenderingHooks().qualityShadowDistance = [] { return 40.0f; };
        GameObject& object = m_Scene.MakeActive("camera");
        m_Camera = &m_Scene.AddComponent<Camera>(object);
        m_Camera->SetNear(0.5f);
        m_Camera->SetFar(100.0f);
        m_Camera->SetFieldOfView(60.0f);
    }
    void TearDown() override
    {
        GetRenderingHooks().qualityShadowDistance = nullptr;
        GetRenderingHooks().qualityShadowProjection = nullptr;
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
    }

    // The cascade for the camera at position, with a floor of receivers and a box of casters.
    CascadeInfo Fit(const Vector3f& position, bool stableFit, int cascades, int index)
    {
        // The two lambdas have different types. The unary plus turns both into plain function
        // pointers, so the conditional has one type.
        GetRenderingHooks().qualityShadowProjection = stableFit ? +[] { return 1; } : +[] { return 0; };
        m_Camera->GetGameObject().FindTransform()->SetPosition(position);
        CameraCullResults results;
        CameraCull(*m_Camera, kCullLightsAndShadows, results);
        ShadowCullData& data = results.shadowCullData;
        data.cascadeCount = cascades;
        ComputeCascadeSplits(data.projNear, data.shadowDistance, cascades, data.splitDistances,
                             data.splitFractions);
        CascadeFitInput input;
        PrepareCascadeFitInput(*m_Camera, data, m_Rotation, input);
        input.stableFit = stableFit;
        // The scene holds a camera and no renderers, so receivers and casters are given by hand,
        // after the input is prepared and before the cascade is fitted to them.
        input.receiverBox.Encapsulate(AABB(Vector3f(0, -1, 20), Vector3f(30, 0.1f, 30)));
        input.casterBox.Encapsulate(AABB(Vector3f(0, 1, 10), Vector3f(2, 2, 2)));
        input.tileWidth = 1024 / CascadeAtlasLayout(cascades).columns;
        input.tileHeight = 1024 / CascadeAtlasLayout(cascades).rows;
        CascadeInfo cascade;
        FitDirectionalCascade(input, index, cascade);
        m_Receivers = input.receiverBox;
        return cascade;
    }

    ovrintest::TestScene m_Scene;
    Camera* m_Camera = nullptr;
    // The light looks down, tilted.
    Quaternionf m_Rotation = Quaternionf(0.6532815f, 0.2705981f, -0.2705981f, 0.6532815f);
    MinMaxBox m_Receivers;
};
}

TEST_F(CascadeFitTest, AQuarterTexelCameraMoveMovesTheProjectionOnlyInWholeTexels)
{
    for (int cascades : {1, 2, 4})
    {
        SCOPED_TRACE(cascades);
        const CascadeInfo first = Fit(Vector3f(0, 0, 0), true, cascades, 0);
        ASSERT_TRUE(first.enabled);
        // With stable fit the projection spans the sphere's diameter, so a texel is 2r over the
        // tile's width in pixels: 2r / 1024 for one cascade and 2r / 512 for two. The texel size
        // thus depends on the cascade count, and each count is tried.
        const float texelX = 2.0f * first.sphereRadius / float(1024 / CascadeAtlasLayout(cascades).columns);
        const Vector3f axisX = RotateVectorByQuat(m_Rotation, Vector3f(1, 0, 0));
        int changes = 0;
        float previous = 0.0f;
        for (int step = 1; step <= 3; ++step)
        {
            const CascadeInfo moved = Fit(axisX * (0.25f * texelX * float(step)), true, cascades, 0);
            ASSERT_TRUE(moved.enabled);
            // The light's view origin moved along x by a whole number of texels.
            const Vector3f shift = moved.worldToLight.GetPosition() - first.worldToLight.GetPosition();
            // The matrix takes world points into light space, so its translation runs against the
            // movement of the light's origin. The minus sign makes a move along the light's +x a
            // positive number of texels.
            const float texels = -shift.x / texelX;
            EXPECT_NEAR(texels, std::round(texels), 2e-2f) << step;
            EXPECT_NEAR(shift.y, 0.0f, 1e-3f * texelX);
            // Counts how often the rounded offset changes, starting from 0 at the first position.
            // The moves are 0.25, 0.5 and 0.75 of a texel, so 0, 0, 1 or 0, 1, 1 is one crossing,
            // while 0, 1, 0 would be jitter and count as two.
            changes += std::round(texels) != previous;
            previous = std::round(texels);
            // All of the change has to be in worldToLight. If the projection's size varied with
            // the position too, texels would change their width and snapping could no longer keep
            // shadow edges still.
            EXPECT_TRUE(moved.projection.ApproximatelyEqual(first.projection, 1e-6f));
        }
        EXPECT_LE(changes, 1) << "three quarter-texel moves cross at most one texel edge";
    }
}

TEST_F(CascadeFitTest, ACloseFitCascadeHoldsTheReceiversItShadows)
{
    // This is the second of two cascades. The range from 0.5 to 40 is shared 1 to 2, so it runs
    // from about 13.7 to 40, and the points from z 13 to 38 cover nearly all of it.
    const CascadeInfo cascade = Fit(Vector3f(0, 0, 0), false, 2, 1);
    ASSERT_TRUE(cascade.enabled);
    EXPECT_LT(cascade.sphereRadius, 0.0f) << "no sphere without stable fit";
    // The receivers' corners inside the slice map into the unit cube of the texture.
    int inside = 0;
    for (float x = -20.0f; x <= 20.0f; x += 2.0f)
        for (float z = 13.0f; z <= 38.0f; z += 1.0f)
        {
            const Vector3f point(x, -0.9f, z);
            const Matrix4x4f& m = cascade.worldToShadow;
            // Elements are stored by column, so row r of the product uses r, r + 4, r + 8 and r +
            // 12. A directional light's projection is orthographic and w stays 1, so there is no
            // division.
            const float u = m[0] * point.x + m[4] * point.y + m[8] * point.z + m[12];
            const float v = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
            const float d = m[2] * point.x + m[6] * point.y + m[10] * point.z + m[14];
            // The tangent of 30 degrees is about 0.58, so points up to half of z to the side are
            // well within a 60 degree view.
            if (std::fabs(x) > 0.5f * z) // outside the camera's view
                continue;
            ++inside;
            EXPECT_GE(d, 0.0f);
            EXPECT_LE(d, 1.0f);
            // Depth must be in range for each point in view, but u and v only inside this cascade,
            // one unit clear of its ends, since nearer points belong to cascade 0.
            if (z > cascade.nearDistance + 1.0f && z < cascade.farDistance - 1.0f)
            {
                EXPECT_GE(u, -1e-3f) << x << " " << z;
                EXPECT_LE(u, 1.0f + 1e-3f) << x << " " << z;
                EXPECT_GE(v, -1e-3f) << x << " " << z;
                EXPECT_LE(v, 1.0f + 1e-3f) << x << " " << z;
            }
        }
    EXPECT_GT(inside, 50);
}

TEST_F(CascadeFitTest, ACascadeOfNoRangeIsSkippedWithAnIdentityMatrix)
{
    GetRenderingHooks().qualityShadowDistance = [] { return 0.5f; }; // the near clip: nothing in range
    for (bool stable : {false, true})
    {
        const CascadeInfo cascade = Fit(Vector3f(0, 0, 0), stable, 1, 0);
        EXPECT_FALSE(cascade.enabled);
        EXPECT_TRUE(cascade.worldToShadow.IsIdentity());
    }
}

TEST(ShadowLightRange, SpotAndPointLightsWithoutAUsableRangeCastNoShadow)
{
    ovrintest::StartEngineForTests();
    ovrintest::TestScene scene;
    Light& light = scene.AddComponent<Light>(scene.MakeActive("light"));
    const float values[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(), 10.0f};
    for (int type : {int(kLightSpot), int(kLightPoint), int(kLightDirectional)})
        for (float range : values)
        {
            light.SetType(type);
            light.SetRange(range);
            // A directional light has no use for a range, so even NaN leaves it usable. For the
            // others 10 is the one value of the five that is both finite and above zero.
            const bool usable = type == kLightDirectional || range == 10.0f;
            EXPECT_EQ(LightHasShadowableRange(light), usable) << type << " " << range;
        }
}

namespace
{
// The recording device with surfaces for render textures, so that shadow maps are made, keeping
// the faces and viewports it was given.
class SurfaceDevice : public ovrintest::FakeGfxDevice
{
public:
    SurfaceDevice() { makesSurfaces = true; }
    void SetUpright(bool upright) { m_UprightRenderTargets = upright; }
    // Records the face without passing the call to the base class, unlike SetViewport, which does
    // both. The list can hold negative faces, which the cube test filters out.
    void SetRenderTargets(int, RenderSurfaceHandle*, RenderSurfaceHandle, int, int face) override
    {
        faces.push_back(face);
    }
    void SetViewport(int x, int y, int width, int height) override
    {
        FakeGfxDevice::SetViewport(x, y, width, height);
        viewports.push_back({x, y, width, height});
    }

    std::vector<int> faces;
    std::vector<std::array<int, 4>> viewports;
};

const char* const kCasterShader = "Shader \"Test/Caster\" { SubShader { Pass { } "
                                  "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";

// Renders shadow maps through SurfaceDevice, with one object of a caster shader in front of the
// camera. Render notes each texture it gets in m_Taken and TearDown gives them back to the pool,
// so a test must not release them itself. The caps start with the shadow features switched on, and
// a test takes away the one it is about.
class ShadowMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = 512.0f;
        caps.maxRenderTextureSize = 4096;
        caps.maxCubeMapSize = 1024;
        caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasNativeShadowMap = true;
        caps.hasNativeDepthTexture = true;
        caps.hasScreenSpaceShadows = true;
        caps.noNativeSpotShadows = false;
        caps.npotRenderTextures = 2;
        for (int format : {kRTFormatARGB32, kRTFormatDepth, kRTFormatShadowMap})
            caps.supportsRenderTextureFormat[format] = true;
        m_Device.makesCombiners = true;
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        Fragmora::InitializeGlobals();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        GetRenderingHooks().qualityShadowDistance = [] { return 40.0f; };
        GetRenderingHooks().qualityShadowCascades = [] { return s_Cascades; };
        GameObject& eye = m_Scene->MakeActive("camera");
        m_Camera = &m_Scene->AddComponent<Camera>(eye);
        m_Camera->SetNear(0.5f);
        m_Camera->SetFar(100.0f);
        m_Shader = &m_Scene->MakeDetached<Shader>();
        m_Shader->SetScript(kCasterShader);
        AddObject(*m_Shader, Vector3f(0, 0, 10));
        RendererUpdateList::UpdateAll();
        m_Receivers.Encapsulate(AABB(Vector3f(0, -1, 15), Vector3f(20, 0.1f, 15)));
    }
    void TearDown() override
    {
        // The active texture is let go first, then the pool gets its textures back and is cleaned
        // up, then the scene goes, all while m_Device is still current. m_Device is a member of
        // the fixture, so the earlier device must be set again before the fixture is destroyed.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Taken)
            RenderBufferManager::Get().ReleaseTempBuffer(texture);
        RenderBufferManager::Get().Cleanup();
        m_Scene.reset();
        GetRenderingHooks().qualityShadowDistance = nullptr;
        GetRenderingHooks().qualityShadowCascades = nullptr;
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        SetCurrentGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
        s_Cascades = 1;
    }

    // Makes a light with hard shadows (type 1), a range of 30 and a 90 degree cone, with all bits
    // of the culling mask set. The shadow fields are written directly and not through setters, so
    // the light's derived state is refreshed by hand at the end.
    Light& MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& object = m_Scene->MakeActive("light");
        object.FindTransform()->SetPosition(position);
        object.FindTransform()->SetRotation(rotation);
        Light& light = m_Scene->AddComponent<Light>(object);
        light.SetType(type);
        light.SetRange(30.0f);
        light.SetSpotAngle(90.0f);
        light.SetCullingMask(~0u);
        light.m_Shadows.m_Type = 1;
        light.m_Shadows.m_Resolution = 3;
        light.RefreshDerivedState();
        light.RefreshTransformCache();
        return light;
    }

    // A fresh scene: the camera and two objects of the shader in front of it.
    void StartScene(const std::string& shaderText)
    {
        // The new scene is built before the assignment destroys the old one. Lights of the old
        // scene go with it, so a test makes its light after this call.
        m_Scene = std::make_unique<ovrintest::TestScene>();
        m_Camera = &m_Scene->AddComponent<Camera>(m_Scene->MakeActive("camera"));
        m_Camera->SetNear(0.5f);
        m_Camera->SetFar(100.0f);
        Shader& shader = m_Scene->MakeDetached<Shader>();
        shader.SetScript(shaderText);
        for (const Vector3f& position : {Vector3f(0, 0, 10), Vector3f(0, -1, 11)})
            AddObject(shader, position);
        RendererUpdateList::UpdateAll();
    }

    void AddObject(Shader& shader, const Vector3f& position)
    {
        GameObject& object = m_Scene->MakeActive("object");
        object.FindTransform()->SetPosition(position);
        TestRenderer& renderer = m_Scene->AddComponent<TestRenderer>(object);
        Material* material = Material::CreateMaterialForShader(&shader, 0);
        m_Scene->Track(*material);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
    }

    // Culls again on each call, so changes to the light, caps or hooks take effect, then renders
    // one map. The lists are cleared after culling and hold the calls of this map alone. The
    // result is null when there is nothing to shadow.
    RenderTexture* Render(Light& light, Matrix4x4f matrices[4])
    {
        CameraCull(*m_Camera, kCullLightsAndShadows, m_Results);
        ActiveLight active;
        active.light = &light;
        active.screenRect = Rectf(0, 0, 1, 1);
        m_Device.faces.clear();
        m_Device.viewports.clear();
        RenderTexture* texture =
            RenderLightShadowMap(m_Results.shadowCullData, active, m_Receivers, false, matrices);
        if (texture != nullptr)
            m_Taken.push_back(texture);
        return texture;
    }

    // The viewports set after the map's activation (which sets the whole map's).
    std::vector<std::array<int, 4>> Tiles() const
    {
        if (m_Device.viewports.empty())
            return {};
        return std::vector<std::array<int, 4>>(m_Device.viewports.begin() + 1, m_Device.viewports.end());
    }

    static inline int s_Cascades = 1;
    SurfaceDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    std::unique_ptr<ovrintest::TestScene> m_Scene = std::make_unique<ovrintest::TestScene>();
    Camera* m_Camera = nullptr;
    Shader* m_Shader = nullptr;
    MinMaxBox m_Receivers;
    CameraCullResults m_Results;
    std::vector<RenderTexture*> m_Taken;
};

const Quaternionf kDown(0.70710678f, 0.0f, 0.0f, 0.70710678f); // +z turned to -y
}

TEST_F(ShadowMapTest, TwoCascadesShareAMapTwiceAsWideAsHighInTwoTiles)
{
    s_Cascades = 2;
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kDown);
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(sun, matrices);
    ASSERT_NE(map, nullptr);
    // A single cascade would get 4096 by 4096. Two of them halve the height, so each tile is a
    // 2048 square.
    EXPECT_EQ(map->GetWidth(), 4096);
    EXPECT_EQ(map->GetHeight(), 2048);
    EXPECT_EQ(map->GetColorFormat(), kRTFormatShadowMap);
    const std::vector<std::array<int, 4>> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0], (std::array<int, 4>{0, 0, 2048, 2048}));
    EXPECT_EQ(tiles[1], (std::array<int, 4>{2048, 0, 2048, 2048}));
    // Cascade 1's matrix maps into the right half of the map.
    const Vector3f inSecond(0, -1, 30);
    const float u = matrices[1][0] * inSecond.x + matrices[1][4] * inSecond.y + matrices[1][8] * inSecond.z +
                    matrices[1][12];
    EXPECT_GE(u, 0.5f);
    EXPECT_LE(u, 1.0f);
    for (int i = 2; i < 4; ++i)
        EXPECT_EQ(matrices[i][15], 0.0f) << "matrices past the cascade count are zeroed";
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(std::isfinite(matrices[i][k]));
}

TEST_F(ShadowMapTest, ASingleCascadeKeepsAOnePixelBorderAndThreeCountsAsTwo)
{
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kDown);
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(sun, matrices);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(Tiles().size(), 1u);
    EXPECT_EQ(Tiles()[0], (std::array<int, 4>{1, 1, 4094, 4094})) << "the border is only cleared";
    s_Cascades = 3;
    // The hook reads s_Cascades when it is called, so this render sees the new count without any
    // other setup.
    map = Render(sun, matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetHeight() * 2, map->GetWidth());
    EXPECT_EQ(Tiles().size(), 2u);
}

TEST_F(ShadowMapTest, SpotMapsTakeTheDepthFormatWhereNativeSpotShadowsAreUnusable)
{
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 10), kDown);
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(spot, matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetColorFormat(), kRTFormatShadowMap);
    GetGraphicsCaps().noNativeSpotShadows = true;
    map = Render(spot, matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetColorFormat(), kRTFormatDepth);
    EXPECT_EQ(map->GetWidth(), 2048) << "twice the view's larger side, to the power of two above";
}

TEST_F(ShadowMapTest, PointLightsRenderSixFacesOfACube)
{
    Light& point = MakeLight(kLightPoint, Vector3f(0, 3, 10), kDown);
    Matrix4x4f matrices[4];
    RenderTexture* map = Render(point, matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetDimension(), kRenderTextureCube);
    EXPECT_EQ(map->GetColorFormat(), kRTFormatARGB32);
    std::vector<int> faces;
    // Targets set with a negative face are no cube faces and are left out. The rest must come in
    // the order 0 to 5, each once.
    for (int face : m_Device.faces)
        if (face >= 0)
            faces.push_back(face);
    EXPECT_EQ(faces, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    const Vector4f& positionRange = m_Device.GetBuiltinParamValues().vectors[kShaderVecLightPositionRange];
    EXPECT_FLOAT_EQ(positionRange.w, 1.0f / 30.0f);
    GetGraphicsCaps().hasRenderToCubemap = false;
    EXPECT_EQ(Render(point, matrices), nullptr);
}

// A device that draws render targets upside down (inverted projection, as the GL devices do) holds
// the light's top row first: its receivers' matrices look up 1 - y of an upright device's.
TEST_F(ShadowMapTest, MatricesLookUpTheMapAsTheDeviceDrewIt)
{
    const Vector3f point(0.5f, -1.0f, 12.0f);
    // Divides by w, which a spot light's perspective matrix needs. For the directional light w is
    // 1 and the division changes nothing.
    const auto textureY = [&](const Matrix4x4f& m) {
        const float y = m[1] * point.x + m[5] * point.y + m[9] * point.z + m[13];
        const float w = m[3] * point.x + m[7] * point.y + m[11] * point.z + m[15];
        return y / w;
    };
    for (int type : {kLightSpot, kLightDirectional})
    {
        SCOPED_TRACE(type == kLightSpot ? "spot" : "directional");
        Light& light = MakeLight(type, Vector3f(0, 5, 10), kDown);
        Matrix4x4f upright[4], inverted[4];
        m_Device.SetUpright(true);
        ASSERT_NE(Render(light, upright), nullptr);
        m_Device.SetUpright(false);
        ASSERT_NE(Render(light, inverted), nullptr);
        EXPECT_TRUE(m_Device.GetInvertProjectionMatrix());
        EXPECT_NEAR(textureY(inverted[0]), 1.0f - textureY(upright[0]), 1e-5f);
        // At 0.5 the mirrored value would be the same, and the check above would pass without a
        // flip.
        EXPECT_NE(textureY(upright[0]), 0.5f) << "a point off the map's middle row";
    }
}

TEST_F(ShadowMapTest, NothingToShadowGivesNoMap)
{
    Matrix4x4f matrices[4];
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 10), kDown);
    for (float range :
         {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        spot.SetRange(range);
        EXPECT_EQ(Render(spot, matrices), nullptr) << range;
    }
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kDown);
    MinMaxBox receivers = m_Receivers;
    // The full box goes back before the mask is cleared, so the last refusal has the missing
    // casters as its only cause.
    m_Receivers = MinMaxBox();
    EXPECT_EQ(Render(sun, matrices), nullptr) << "no receivers";
    m_Receivers = receivers;
    sun.SetCullingMask(0);
    EXPECT_EQ(Render(sun, matrices), nullptr) << "no casters";
    EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), m_Taken.size()) << "every refused map went back";
}

namespace
{
std::string LitShader(const char* queue)
{
    // The queue goes into both the name and the tag, so each text gives a shader with a name of
    // its own. ForwardBase lights the object, ShadowCaster draws it into the map, and
    // ShadowCollector draws it as a receiver into the screen-space texture.
    return std::string("Shader \"Test/Lit") + queue + "\" { SubShader { Tags { \"Queue\" = \"" + queue +
           "\" } Pass { Tags { \"LightMode\" = \"ForwardBase\" } } "
           "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } "
           "Pass { Tags { \"LightMode\" = \"ShadowCollector\" } } } }";
}
}

TEST_F(ShadowMapTest, TheForwardLoopShadowsOpaqueReceiversOfTheMainLightOnly)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderCapsLevel = 30;
    GetRenderingHooks().qualityShadows = [] { return 1; };
    struct Case
    {
        const char* name;
        const char* queue;
        float strength;
        size_t texturesUsed; // the map and the screen-space texture
    };
    const Case cases[] = {
        {"opaque", "Geometry", 1.0f, 2},
        {"shadow strength 0", "Geometry", 0.0f, 0},
        {"transparent", "Transparent", 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartScene(LitShader(c.queue));
        Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kDown);
        sun.SetIntensity(1.0f);
        sun.m_Shadows.m_Strength = c.strength;
        // The pool is emptied so that its free count after the render is the number of textures
        // this row used. An opaque receiver needs two; strength 0 and the transparent queue take
        // none.
        RenderBufferManager::Get().Cleanup();
        CameraCullResults results;
        CameraCull(*m_Camera, CullFlagsForCamera(*m_Camera), results);
        ASSERT_FALSE(results.activeLights.records.empty());
        CameraRender(*m_Camera, results, kRenderFlagSetTarget);
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), 0u) << "every shadow texture went back";
        EXPECT_EQ(RenderBufferManager::Get().GetFreeCount(), c.texturesUsed);
        RenderTexture::SetActive(nullptr); // this device has no back buffer to go back to
    }
    GetRenderingHooks().qualityShadows = nullptr;
}

TEST_F(ShadowMapTest, AdditivePassesThatTakeShadowsGetTheSpotLightsMap)
{
    GetGraphicsCaps().shaderCapsLevel = 30;
    GetRenderingHooks().qualityShadows = [] { return 1; };
    for (bool supportsShadows : {true, false})
    {
        SCOPED_TRACE(supportsShadows);
        StartScene(std::string("Shader \"Test/Add\" { SubShader { ") +
                   "Pass { Tags { \"LightMode\" = \"ForwardBase\" } } "
                   "Pass { Tags { \"LightMode\" = \"ForwardAdd\" " +
                   (supportsShadows ? "\"SHADOWSUPPORT\" = \"True\" " : "") +
                   "} } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }");
        Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 10), kDown);
        // An important light gets an additive pass of its own, and that is the pass the
        // SHADOWSUPPORT tag is on.
        spot.SetRenderMode(kLightRenderImportant);
        spot.SetIntensity(1.0f);
        RenderBufferManager::Get().Cleanup();
        CameraCullResults results;
        CameraCull(*m_Camera, CullFlagsForCamera(*m_Camera), results);
        CameraRender(*m_Camera, results, kRenderFlagSetTarget);
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), 0u);
        // One texture is the map alone: a spot light needs no screen-space texture beside it, as
        // the sun does. Without the tag no map is rendered at all.
        EXPECT_EQ(RenderBufferManager::Get().GetFreeCount(), supportsShadows ? 1u : 0u);
        RenderTexture::SetActive(nullptr);
    }
    GetRenderingHooks().qualityShadows = nullptr;
}

// A point light's cube sets no matrix; what the caller's array held before must neither reach the
// receivers nor decide whether the map is kept (a map refused for the caller's garbage left the
// light unshadowed, or unlit, on some runs and not others).
TEST_F(ShadowMapTest, APointLightsMapDoesNotDependOnTheCallersMatrices)
{
    Light& point = MakeLight(kLightPoint, Vector3f(0, 3, 10), kDown);
    // NaN and infinity would fail a check for finite numbers, while 1.0 would pass it and could
    // reach the receivers unnoticed. Both kinds are tried, and all four matrices must come back
    // zeroed each time.
    for (float held : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0f})
    {
        SCOPED_TRACE(held);
        Matrix4x4f matrices[4];
        for (Matrix4x4f& matrix : matrices)
            std::fill(matrix.GetPtr(), matrix.GetPtr() + 16, held);
        ASSERT_NE(Render(point, matrices), nullptr);
        for (const Matrix4x4f& matrix : matrices)
            EXPECT_TRUE(std::all_of(matrix.GetPtr(), matrix.GetPtr() + 16,
                                    [](float value) { return value == 0.0f; }));
    }
}
