// The light component: its light texture, keyword and spot terms by type, the repairs of its stored values,
// the colour in linear space, the fixed-function record and the light manager's list.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Builds lights in a scene of the test's own while a fake graphics device is the current one, then
// compares what a light computed, or what it sent to that device, with numbers worked out by hand.
// MakeLight refreshes the derived state once, so a test that changes the cookie afterwards
// refreshes again before it reads the texture kind or keyword. The current device, the colour
// space query and the global keywords are shared by the whole process; the first two are put back
// after each test.
class LightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine starts before the current device is read, so TearDown restores whatever
        // device was current after the start.
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The query outlives the fixture: left in place, one test's linear answer would change the
        // colours of the next.
        SetColorSpaceQuery(nullptr);
        SetCurrentGfxDevice(m_Previous);
    }

    Light& MakeLight(int type)
    {
        Light& light = m_Scene.AddComponent<Light>(m_Scene.MakeActive("light"));
        light.SetType(type);
        light.RefreshDerivedState();
        return light;
    }

    ovrintest::FakeGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    ovrintest::TestScene m_Scene;
};

bool InLightList(Light& light)
{
    const std::vector<Light*>& all = GetLightManager().GetAllLights();
    return std::find(all.begin(), all.end(), &light) != all.end();
}
} // namespace

TEST_F(LightTest, EachTypeChoosesItsTextureKindAndKeyword)
{
    Light& point = MakeLight(kLightPoint);
    EXPECT_EQ(kLightTexturePoint, point.GetLightTextureKind());
    EXPECT_EQ(3, point.GetTypeKeyword()); // POINT
    Texture2D* falloff = Texture2D::GetBuiltinFalloffLookupTexture();
    // The expected ID falls back to 0 when there is no built-in falloff texture.
    EXPECT_EQ(falloff != nullptr ? falloff->GetInstanceID() : 0, point.GetLightTextureInstanceID());

    Cubemap& cube = m_Scene.MakeDetached<Cubemap>();
    point.SetCookie(PPtr<Texture>(&cube));
    point.RefreshDerivedState();
    EXPECT_EQ(4, point.GetTypeKeyword()); // POINT_COOKIE
    EXPECT_EQ(cube.GetInstanceID(), point.GetLightTextureInstanceID());

    Light& directional = MakeLight(kLightDirectional);
    EXPECT_EQ(kLightTextureNone, directional.GetLightTextureKind());
    EXPECT_EQ(0, directional.GetLightTextureInstanceID());
    EXPECT_EQ(1, directional.GetTypeKeyword()); // DIRECTIONAL
    // A directional light without a cookie has no texture to map, so the matrix must not be
    // written. The scale of 7 makes a write of zeros or identity show up.
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(7, 7, 7));
    const Matrix4x4f before = untouched;
    directional.ComputeLightTextureMatrix(Matrix4x4f::identity, untouched);
    EXPECT_EQ(0, std::memcmp(before.GetPtr(), untouched.GetPtr(), sizeof(float) * 16));

    directional.EnableTypeKeyword();
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(1));
    // Type keywords exclude one another: switching on the point light's keyword 4 also clears the
    // directional keyword 1.
    point.EnableTypeKeyword();
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(1));
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(4));
}

TEST_F(LightTest, StoredValuesAreRepairedAndTheSpotTermsFollowTheAngle)
{
    Light& spot = MakeLight(kLightSpot);
    // These are cot 15° and 1 / cos 15°: the terms use half the spot angle, and a new light starts
    // at 30°.
    EXPECT_NEAR(3.7320508f, spot.GetSpotCotangent(), 1e-5f);
    EXPECT_NEAR(1.0352762f, spot.GetSpotSecant(), 1e-6f);
    struct Case
    {
        float angle, expected;
    };
    // The angle is held within 1 to 179 degrees. NaN becomes 1, although a NaN compares false with
    // both limits.
    for (const Case& c : {Case{0.0f, 1.0f}, Case{200.0f, 179.0f}, Case{NAN, 1.0f}, Case{45.0f, 45.0f}})
    {
        spot.SetSpotAngle(c.angle);
        spot.CheckConsistency();
        EXPECT_EQ(c.expected, spot.GetSpotAngle()) << c.angle;
    }
    spot.SetRange(-3.0f);
    spot.m_Shadows.m_Softness = 20.0f;
    spot.m_Shadows.m_SoftnessFade = 0.0f;
    spot.CheckConsistency();
    EXPECT_EQ(0.0f, spot.GetRange());
    EXPECT_EQ(8.0f, spot.m_Shadows.m_Softness);
    EXPECT_EQ(0.1f, spot.m_Shadows.m_SoftnessFade);

    // A spot cookie must be square; a cube map is a point light's only.
    Texture2D& wide = m_Scene.MakeDetached<Texture2D>();
    ASSERT_TRUE(wide.InitTexture(8, 4, kTexFormatRGBA32, 0, 1, 0));
    spot.SetCookie(PPtr<Texture>(&wide));
    // The capture starts after the cookie is set, so the message comes from the repair. The 8 by 4
    // texture is refused and the reference emptied.
    ovrintest::LogCapture log;
    spot.CheckConsistency();
    EXPECT_TRUE(
        log.HasMessageContaining("Spotlight cookies must be square (width and height must be equal)"));
    EXPECT_TRUE(spot.GetCookie() == PPtr<Texture>());
    Light& point = MakeLight(kLightPoint);
    point.SetCookie(PPtr<Texture>(&wide));
    point.CheckConsistency();
    EXPECT_TRUE(point.GetCookie() == PPtr<Texture>());

    // Validity by type and size.
    spot.SetRange(0.0005f);
    // A range above zero is not enough: 0.0005 is refused for this spot light, 1e-9 for the point
    // light.
    EXPECT_FALSE(spot.IsValidToRender());
    point.SetRange(1e-9f);
    EXPECT_FALSE(point.IsValidToRender());
    EXPECT_TRUE(MakeLight(kLightDirectional).IsValidToRender());
}

TEST_F(LightTest, LinearSpaceConvertsColourButNotAlphaAndVertexLightsScaleTheFinalColour)
{
    SetColorSpaceQuery([] { return 1; });
    Light& light = MakeLight(kLightPoint);
    light.SetColor(ColorRGBAf(2.0f, 0.04045f, 1.0f, 0.5f));
    // Above 1 the conversion is a plain power: 2^2.4 is about 5.28, where the sRGB curve would
    // give about 4.95. At 0.04045 it is still the linear piece, a division by 12.92.
    EXPECT_NEAR(std::pow(2.0f, 2.4f), light.GetFinalColor().r, 1e-4f);
    EXPECT_NEAR(0.04045f / 12.92f, light.GetFinalColor().g, 1e-7f);
    EXPECT_EQ(0.5f, light.GetFinalColor().a);

    SetColorSpaceQuery(nullptr);
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light.SetRange(5.0f);
    // The second call must start again from red 0.5 and give 0.5 * 0.5 = 0.25. Scaling the first
    // call's record would give 0.5 * 2 * 0.5 = 0.5.
    light.SetupVertexLight(0, 2.0f);
    light.SetupVertexLight(0, 0.5f);
    EXPECT_EQ(0.25f, m_Device.lastLight.color[0]); // from the final colour, not the last record
    EXPECT_EQ(1.0f, m_Device.lastLight.color[3]);
    EXPECT_EQ(kLightPoint, m_Device.lastLight.type);
    EXPECT_EQ(1.0f, m_Device.lastLight.quadAttenuation); // 25 / 5²
    EXPECT_EQ(-1.0f, m_Device.lastLight.spotAngle);
}

TEST_F(LightTest, EnabledLightsOnActiveObjectsAreListedAndTheStoredFormComesBack)
{
    Light& light = MakeLight(kLightSpot);
    EXPECT_TRUE(InLightList(light));
    light.SetEnabled(false);
    EXPECT_FALSE(InLightList(light));
    // Enabled again first, so that only the inactive game object can explain the light's absence.
    light.SetEnabled(true);
    light.GetGameObject().Deactivate(0);
    EXPECT_FALSE(InLightList(light));

    light.SetIntensity(3.0f);
    light.SetCullingMask(0x5);
    light.m_Shadows.m_Type = 2;
    Light& read = m_Scene.MakeDetached<Light>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(light));
    EXPECT_EQ(3.0f, read.GetIntensity());
    EXPECT_EQ(0x5u, read.GetCullingMask());
    EXPECT_EQ(2, read.m_Shadows.m_Type);
    EXPECT_EQ(kLightSpot, read.GetType());
}

// A cookie of size 0 would scale by infinity: the shaders get a zero matrix instead.
TEST_F(LightTest, AZeroCookieSizeGivesAZeroLightMatrixNotInfinities)
{
    Light& directional = MakeLight(kLightDirectional);
    Texture2D& cookie = m_Scene.MakeDetached<Texture2D>();
    ASSERT_TRUE(cookie.InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    directional.SetCookie(PPtr<Texture>(&cookie));
    directional.m_CookieSize = 0.0f;
    directional.RefreshDerivedState();
    // Checked first because a light of kind none leaves the matrix alone, and the identity set
    // below would then remain.
    ASSERT_EQ(kLightTextureDirectionalCookie, directional.GetLightTextureKind());
    Matrix4x4f matrix;
    matrix.SetIdentity();
    directional.ComputeLightTextureMatrix(Matrix4x4f::identity, matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, matrix.GetPtr()[i]) << i;

    // No refresh is needed here, since the size is read when the matrix is computed. Size 4 gives
    // x / 4 + 0.5, so x from -2 to 2 covers the cookie from 0 to 1.
    directional.m_CookieSize = 4.0f;
    directional.ComputeLightTextureMatrix(Matrix4x4f::identity, matrix);
    EXPECT_EQ(0.25f, matrix.Get(0, 0));
    EXPECT_EQ(0.5f, matrix.Get(0, 3));
}
