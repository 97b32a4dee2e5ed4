// The light manager's choice per object: the ranking cases (per-pixel, vertex and harmonic lights,
// cross-fades, the vertex-lit limit), the keyword, and spherical harmonics of directional, point and
// ambient light against values computed here from the published real-SH basis constants.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
// The real-SH basis of bands 0 to 2 with the published constants.
std::array<double, 9> PublishedBasis(double x, double y, double z)
{
    // The order is band 0, then y, z and x of band 1, then the five terms of band 2. The direction
    // must have length 1, because the term 3z² - 1 relies on it. For (0, 0, -1) the terms are
    // 0.282095 at index 0, -0.488603 at index 2 and 0.315392 * 2 at index 6, and the rest are 0.
    return {0.282095,
            -0.488603 * y,
            0.488603 * z,
            -0.488603 * x,
            1.092548 * x * y,
            -1.092548 * y * z,
            0.315392 * (3 * z * z - 1),
            -1.092548 * x * z,
            0.546274 * (x * x - y * y)};
}

// Runs the per-object light choice without the culling step: AddLight makes a real light and
// writes its culling record by hand, and Choose offers those records to one small object at the
// origin. The tests inspect the block that comes back, or pass it to SetupForwardBaseLights and
// SetupForwardAddLight and read the shader values that arrive in a fake device. The current device
// and the graphics caps are global, so SetUp saves them and TearDown restores them. Tests that
// need several sets assign an empty ActiveLights between them.
class LightManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        m_Caps = GetGraphicsCaps();
        // Pins the light limit, so that the vertex-lit test does not depend on the caps of the
        // machine it runs on.
        GetGraphicsCaps().maxLights = 8;
        m_Node.transform.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f));
        m_Node.transform.localAABB = m_Node.transform.worldAABB;
        m_Node.transform.invScale = 1.0f;
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Caps;
        // The fake device is a member and dies with the fixture, so the global pointer has to be
        // put back before that happens.
        SetCurrentGfxDevice(m_Previous);
    }

    // A white light of the intensity, its record appended (kind groups are the caller's order).
    Light& AddLight(int type, float intensity, const Vector3f& position = Vector3f(0, 0, 0),
                    int renderMode = kLightRenderAuto)
    {
        GameObject& object = m_Scene.MakeActive("light");
        object.FindTransform()->SetLocalPosition(position);
        Light& light = m_Scene.AddComponent<Light>(object);
        light.SetType(type);
        light.SetIntensity(intensity);
        light.SetRange(10.0f);
        light.SetRenderMode(renderMode);
        light.SetCullingMask(~0u);
        light.RefreshDerivedState();
        light.RefreshTransformCache();
        // The record is filled by hand, so fields not set here keep their defaults; a test that
        // needs another one, such as hasCookie, sets it on the record afterwards. A type other
        // than directional is counted as an on-screen point light, which suffices because the
        // tests add just these two kinds.
        ActiveLight record;
        record.light = &light;
        record.lightType = type;
        record.renderMode = renderMode;
        record.cullingMask = ~0u;
        m_Lights.records.push_back(record);
        if (type == kLightDirectional)
            ++m_Lights.numDirLights;
        else
            ++m_Lights.numOnscreenPointLights;
        return light;
    }

    // Offers the records in the order they were added and returns a reference into m_Buffer. The
    // next call clears that buffer, so a block must not be used after Choose has run again.
    const ForwardLightsBlock& Choose(int pixelLightCount, bool vertexLitOnly = false)
    {
        std::vector<int32_t> indices(m_Lights.records.size());
        std::iota(indices.begin(), indices.end(), 0);
        ForwardLightsRequest request;
        request.indices = indices.data();
        request.count = int(indices.size());
        request.pixelLightCount = pixelLightCount;
        request.vertexLitOnly = vertexLitOnly;
        for (int i = 0; i < 4; ++i)
            request.ambient[i] = m_Ambient[i];
        m_Buffer.clear();
        const size_t offset = FindForwardLightsForObject(m_Buffer, m_Lights, m_Node, request);
        return ForwardLightsAt(m_Buffer, offset);
    }

    ovrintest::FakeGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    ovrintest::TestScene m_Scene;
    ActiveLights m_Lights;
    VisibleNode m_Node;
    std::vector<uint8_t> m_Buffer;
    float m_Ambient[4] = {0, 0, 0, 0};
};

TEST_F(LightManagerTest, ThreeAutomaticPointLightsWithOnePixelLightGiveOnePerPixelAndTwoVertexLights)
{
    Light& first = AddLight(kLightPoint, 0.9f);
    Light& second = AddLight(kLightPoint, 0.5f);
    Light& third = AddLight(kLightPoint, 0.1f);
    const ForwardLightsBlock& block = Choose(1);
    EXPECT_EQ(block.mainLight, nullptr);
    ASSERT_EQ(block.addLightCount, 1);
    ASSERT_EQ(block.vertexLightCount, 2);
    EXPECT_EQ(block.Lights()[0]->light, &first);
    EXPECT_EQ(block.VertexLights()[0]->light, &second);
    EXPECT_EQ(block.VertexLights()[1]->light, &third);
    // The one pixel place goes to the brightest light, which is both first and last among the
    // pixel lights, so no cross-fade takes place and both fades are exactly 1.
    EXPECT_EQ(block.addLightFade, 1.0f);
    EXPECT_EQ(block.vertexLightFade, 1.0f);
}

TEST_F(LightManagerTest, BeyondFourVertexLightsAndForAutomaticDirectionalLightsTheRestGoesToHarmonics)
{
    // One important light, then five automatic point lights at the object's centre: four vertex
    // lights, the fifth in the harmonics. Without a direction only the constant terms change:
    // coefficient 0 and the z² - 1/3 term of coefficient 6.
    AddLight(kLightPoint, 0.2f, Vector3f(0, 0, 0), kLightRenderImportant);
    for (float intensity : {0.9f, 0.8f, 0.7f, 0.6f, 0.5f})
        AddLight(kLightPoint, intensity);
    // The pixel light count is 0, and still the important light becomes a per-pixel light; it is
    // also the dimmest of the six, so its render mode decides and not its intensity.
    const ForwardLightsBlock& block = Choose(0);
    EXPECT_EQ(block.addLightCount, 1);
    EXPECT_EQ(block.vertexLightCount, 4);
    EXPECT_GT(block.sh[0], 0.0f);
    // The 27 values are nine coefficients of three colour channels, so i / 3 is the coefficient
    // and i % 3 the channel. The loop starts past coefficient 0 and skips 18 to 20, the channels
    // of coefficient 6.
    for (int i = 3; i < 27; ++i)
        if (i / 3 != 6)
            EXPECT_EQ(block.sh[i], 0.0f) << i;
    // With no direction, z is 0 and 3z² - 1 leaves -1, hence a negative value.
    EXPECT_LT(block.sh[18], 0.0f);

    // A second automatic directional light past the pixel light count: harmonics, never a vertex light.
    m_Lights = ActiveLights();
    // Without this flag the set has no main light, as in the point light cases above.
    m_Lights.hasMainLight = true;
    Light& sun = AddLight(kLightDirectional, 1.0f);
    AddLight(kLightDirectional, 0.4f);
    const ForwardLightsBlock& directional = Choose(0);
    EXPECT_EQ(directional.mainLight->light, &sun);
    EXPECT_EQ(directional.addLightCount, 0);
    EXPECT_EQ(directional.vertexLightCount, 0);
    // Index 6 is the red channel of coefficient 2, the z term of band 1, which a light along -z
    // makes nonzero.
    EXPECT_NE(directional.sh[6], 0.0f) << "the second light, along -z, in coefficient 2";
}

TEST_F(LightManagerTest, VertexLitObjectsTakeAtMostEightLightsWithoutHarmonics)
{
    for (int i = 0; i < 9; ++i)
        AddLight(kLightPoint, 0.1f * float(i + 1));
    // A nonzero ambient makes the zeros below meaningful: for a vertex-lit object it must not
    // enter the harmonics either.
    m_Ambient[0] = 0.5f;
    // Nine lights are offered for eight places. The pixel light count of 4 has no effect here,
    // since the expected count of per-pixel lights is 0.
    const ForwardLightsBlock& block = Choose(4, true);
    EXPECT_EQ(block.mainLight, nullptr);
    EXPECT_EQ(block.addLightCount, 0);
    EXPECT_EQ(block.vertexLightCount, 8);
    for (float coefficient : block.sh)
        EXPECT_EQ(coefficient, 0.0f);
}

TEST_F(LightManagerTest, VertexLightOnIsSetForAnObjectWithVertexLightsAndClearedForTheNext)
{
    AddLight(kLightPoint, 0.9f);
    SetupForwardBaseLights(Choose(0));
    EXPECT_TRUE(GlobalShaderKeywords().IsEnabled(VertexLightKeyword()));
    // An object without lights still has to go through the setup. The keyword and the light colour
    // are global values, so the next object would otherwise be drawn with those of the previous
    // one.
    m_Lights = ActiveLights();
    SetupForwardBaseLights(Choose(0));
    EXPECT_FALSE(GlobalShaderKeywords().IsEnabled(VertexLightKeyword()));
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[kShaderVecPixelLightColor0], Vector4f(0, 0, 0, 0));
}

TEST_F(LightManagerTest, HarmonicsOfDirectionalPointAndAmbientLightMatchThePublishedBasis)
{
    const double kPi = 3.14159265358979;
    // Ambient: coefficient 0 holds it times 2 sqrt(pi).
    m_Ambient[0] = 0.2f;
    m_Ambient[1] = 0.4f;
    m_Ambient[2] = 0.6f;
    {
        const ForwardLightsBlock& block = Choose(0);
        // The basis value of coefficient 0 is 1 / (2 sqrt(pi)), so multiplying by 2 sqrt(pi) makes
        // the evaluated harmonics return the ambient colour itself. For red, 0.2 * 3.5449 =
        // 0.70898, and 0.70898 * 0.282095 = 0.2.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(block.sh[c], m_Ambient[c] * 2.0 * std::sqrt(kPi), 1e-5);
    }
    m_Ambient[0] = m_Ambient[1] = m_Ambient[2] = 0.0f;

    // A turned directional light, added directly with weight 0.75.
    Light& sun = AddLight(kLightDirectional, 0.8f);
    sun.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    // The glm::quat constructor takes w first, while Quaternionf is given x, y, z, w below;
    // passing the four numbers in the same order to both would describe two different turns.
    const glm::quat turn = glm::normalize(glm::quat(0.9f, 0.2f, -0.35f, 0.1f));
    sun.GetGameObject().FindTransform()->SetLocalRotation(Quaternionf(turn.x, turn.y, turn.z, turn.w));
    // AddLightToSH adds to what the array already holds, so it has to start at zero.
    float sh[27] = {};
    AddLightToSH(m_Node, sun, sh, 0.75f);
    // An unturned light shines along +z, so the direction towards it, which the harmonics use, is
    // -z turned with the object.
    const glm::vec3 toward = turn * glm::vec3(0, 0, -1);
    const auto basis = PublishedBasis(toward.x, toward.y, toward.z);
    const double colour[3] = {1.0, 0.5, 0.25};
    // The product is colour, intensity, the factor 2, the weight and the scale 16 pi / 17, times
    // the basis value. For red in coefficient 0 that is 1.0 * 0.8 * 2 * 0.75 * 2.9568 * 0.282095,
    // about 1.001.
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(sh[3 * i + c], colour[c] * 0.8 * 2.0 * 0.75 * (16.0 * kPi / 17.0) * basis[size_t(i)],
                        1e-5)
                << i << " " << c;

    // A point light off the centre: its direction and the distance attenuation.
    const glm::vec3 at(2.0f, -1.0f, 3.0f);
    Light& lamp = AddLight(kLightPoint, 1.5f, Vector3f(at.x, at.y, at.z));
    float pointSH[27] = {};
    AddLightToSH(m_Node, lamp, pointSH, 1.0f);
    const glm::vec3 direction = glm::normalize(at);
    // The squared distance is 4 + 1 + 9 = 14 and 100 is the square of the range 10 set by
    // AddLight, so the attenuation is 1 / (1 + 14 * 25 / 100) = 1 / 4.5, about 0.222.
    const double attenuation = 1.0 / (1.0 + double(glm::dot(at, at)) * 25.0 / 100.0);
    const auto pointBasis = PublishedBasis(direction.x, direction.y, direction.z);
    // The light is white, so checking the red channel of each coefficient is enough.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(pointSH[3 * i], 1.5 * attenuation * 2.0 * (16.0 * kPi / 17.0) * pointBasis[size_t(i)],
                    1e-5)
            << i;
}

TEST_F(LightManagerTest, TheMainLightAndAnAdditiveLightReachTheForwardPassesValuesByName)
{
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecPixelLightColor0), "_LightColor0");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecWorldSpaceLightPos0), "_WorldSpaceLightPos0");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecSHAr), "ovrin_SHAr");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecSHC), "ovrin_SHC");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVec4LightPosX0), "ovrin_4LightPosX0");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVec4LightAtten0), "ovrin_4LightAtten0");
    m_Lights.hasMainLight = true;
    Light& sun = AddLight(kLightDirectional, 0.5f);
    sun.m_Color = ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f);
    sun.RefreshDerivedState();
    Light& lamp = AddLight(kLightPoint, 1.0f, Vector3f(1, 2, 3), kLightRenderImportant);
    const ForwardLightsBlock& block = Choose(0);
    ASSERT_EQ(block.mainLight->light, &sun);
    ASSERT_EQ(block.addLightCount, 1);
    SetupForwardBaseLights(block);
    // This is a reference to the device's own values, so the checks after SetupForwardAddLight see
    // the new ones. The sun's values must be checked first, because the additive light overwrites
    // the same two vectors.
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    const ColorRGBAf& sunColor = sun.GetFinalColor();
    EXPECT_EQ(values.vectors[kShaderVecPixelLightColor0],
              Vector4f(sunColor.r, sunColor.g, sunColor.b, sunColor.a));
    EXPECT_EQ(values.vectors[kShaderVecWorldSpaceLightPos0], Vector4f(0, 0, -1, 0));
    SetupForwardAddLight(*block.Lights()[0]->light, 0.5f);
    // The fourth component tells the kinds apart: 0 means the vector is a direction towards the
    // light, 1 means it is a position.
    EXPECT_EQ(values.vectors[kShaderVecWorldSpaceLightPos0], Vector4f(1, 2, 3, 1));
    const ColorRGBAf& lampColor = lamp.GetFinalColor();
    EXPECT_EQ(values.vectors[kShaderVecPixelLightColor0].x, lampColor.r * 0.5f);
}

// The base pass reads the main light's direction from the light's cached transform: turned after
// it joined, the pass sees the turn. Its type keyword replaces any other type's and leaves the rest.
TEST_F(LightManagerTest, ATurnedMainLightReachesTheBasePassWithOnlyItsTypeKeyword)
{
    m_Lights.hasMainLight = true;
    Light& sun = AddLight(kLightDirectional, 1.0f);
    const glm::quat turn = glm::normalize(glm::quat(0.7f, -0.3f, 0.5f, 0.2f));
    // AddLight refreshed the transform cache before this turn and the test does not refresh it
    // again, so the new rotation has to reach the light through the transform change itself.
    sun.GetGameObject().FindTransform()->SetLocalRotation(Quaternionf(turn.x, turn.y, turn.z, turn.w));
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    const int point = ShaderKeywordMap::GetOrCreate("POINT");
    const int directional = ShaderKeywordMap::GetOrCreate("DIRECTIONAL");
    const int other = ShaderKeywordMap::GetOrCreate("LIGHTMAP_OFF");
    // Each keyword starts in a state that makes the outcome telling: POINT must be switched off,
    // DIRECTIONAL switched on, and LIGHTMAP_OFF, which is not a light type, left on.
    keywords.Enable(point);
    keywords.Enable(other);
    keywords.Disable(directional);

    const ForwardLightsBlock& block = Choose(0);
    ASSERT_EQ(block.mainLight->light, &sun);
    SetupForwardBaseLights(block);
    const Vector4f& toward = m_Device.GetBuiltinParamValues().vectors[kShaderVecWorldSpaceLightPos0];
    const glm::vec3 expected = turn * glm::vec3(0, 0, -1);
    EXPECT_NEAR(toward.x, expected.x, 1e-6f);
    EXPECT_NEAR(toward.y, expected.y, 1e-6f);
    EXPECT_NEAR(toward.z, expected.z, 1e-6f);
    EXPECT_EQ(toward.w, 0.0f);
    EXPECT_TRUE(keywords.IsEnabled(directional));
    EXPECT_FALSE(keywords.IsEnabled(point));
    EXPECT_TRUE(keywords.IsEnabled(other));
    // The keyword set is shared by the whole process, so what is still enabled here would leak
    // into later tests.
    keywords.Disable(other);
    keywords.Disable(directional);
}

TEST_F(LightManagerTest, TheLastAutomaticPixelLightFadesAndIsAlsoTheFirstVertexLight)
{
    // Importances 0.9, 0.6 and 0.2 (white lights at the centre), two pixel lights: the second one
    // fades by how close it is to the third, and lights the vertices with the rest of its share.
    AddLight(kLightPoint, 0.9f);
    Light& second = AddLight(kLightPoint, 0.6f);
    Light& third = AddLight(kLightPoint, 0.2f);
    const ForwardLightsBlock& block = Choose(2);
    ASSERT_EQ(block.addLightCount, 2);
    ASSERT_EQ(block.vertexLightCount, 2);
    // The fade is the last pixel light's lead over the next light, divided by the first one's
    // lead: 0.4 / 0.701, about 0.571. The added 0.001 keeps the divisor above zero when the
    // importances are equal, in which case the fade is 0.
    EXPECT_NEAR(block.addLightFade, (0.6f - 0.2f) / (0.9f - 0.2f + 0.001f), 1e-5f);
    EXPECT_EQ(block.Lights()[1]->light, &second);
    EXPECT_EQ(block.VertexLights()[0]->light, &second);
    EXPECT_EQ(block.VertexLights()[1]->light, &third);

    // In the base pass the faded light's vertex colour takes 1 - fade of its intensity.
    SetupForwardBaseLights(block);
    const Vector4f& first = m_Device.GetBuiltinParamValues().vectors[kShaderVecLightColor0];
    // The vertex share is 1 - 0.571 = 0.429, so the expected value is 0.6 * 2 * 0.429, about
    // 0.515. Together the two shares make up the light's full strength.
    EXPECT_NEAR(first.x, 0.6f * 2.0f * (1.0f - block.addLightFade), 1e-5f);
}

// Where each light of a set goes; every light lands somewhere (none is lost).
enum LightPass : int
{
    // The values are separate bits because one light can be in two places at once: a cross-faded
    // light is kPixel | kVertex.
    kMain = 1,
    kPixel = 2,
    kVertex = 4,
    kHarmonics = 8,
};

struct LightSpec
{
    int type;
    float intensity;
    int renderMode;
    bool cookie;
    int expected; // LightPass bits
};

struct LightSetCase
{
    const char* what;
    // Copied into ActiveLights. It permits a main light but does not promise one: a set holding
    // just a cookie sun has the flag and still expects no kMain.
    bool hasMainLight;
    int pixelLightCount;
    std::vector<LightSpec> lights; // in record order
};

TEST_F(LightManagerTest, EachLightOfASetTakesThePassItsRankGivesAndNoneIsLost)
{
    const int D = kLightDirectional, P = kLightPoint;
    const int A = kLightRenderAuto, I = kLightRenderImportant, N = kLightRenderNotImportant;
    // In the cross-fade case two pixel places go to 0.9 and 0.6. The 0.6 light also takes a vertex
    // place, so 0.5, 0.4 and 0.3 fill the remaining three of four and 0.2 falls to the harmonics.
    // Where the lights exactly fill the pixel places, there is no next light to fade towards, so
    // none is doubled. In the cookie cases the first directional light is passed over as main
    // light, and the important one behind it is taken instead.
    const LightSetCase cases[] = {
        {"a cookie sun first, a dimmer important directional main, room for a pixel light",
         true, 1, {{D, 1.0f, A, true, kPixel}, {D, 0.5f, I, false, kMain}}},
        {"the same without room: the cookie sun goes into the harmonics",
         true, 0, {{D, 1.0f, A, true, kHarmonics}, {D, 0.5f, I, false, kMain}}},
        {"a cookie sun alone is ranked like the rest", true, 1, {{D, 1.0f, A, true, kPixel}}},
        {"a plain sun first is the main light; an important directional after it is per-pixel",
         true, 1, {{D, 1.0f, A, false, kMain}, {D, 0.5f, I, false, kPixel}}},
        {"the cross-fade pushes the fourth vertex light into the harmonics",
         false, 2,
         {{P, 0.9f, A, false, kPixel},
          {P, 0.6f, A, false, kPixel | kVertex},
          {P, 0.5f, A, false, kVertex},
          {P, 0.4f, A, false, kVertex},
          {P, 0.3f, A, false, kVertex},
          {P, 0.2f, A, false, kHarmonics}}},
        {"five automatic lights after an important one: four vertex lights, the fifth in the harmonics",
         false, 0,
         {{P, 0.2f, I, false, kPixel},
          {P, 0.9f, A, false, kVertex},
          {P, 0.8f, A, false, kVertex},
          {P, 0.7f, A, false, kVertex},
          {P, 0.6f, A, false, kVertex},
          {P, 0.5f, A, false, kHarmonics}}},
        {"important lights past the pixel light count stay per-pixel",
         false, 1, {{P, 0.5f, I, false, kPixel}, {P, 0.4f, I, false, kPixel}, {P, 0.9f, A, false, kVertex}}},
        {"a not-important light never takes a pixel place", false, 4, {{P, 0.9f, N, false, kVertex}}},
        {"pixel places exactly filled: no cross-fade", false, 2, {{P, 0.9f, A, false, kPixel}, {P, 0.6f, A, false, kPixel}}},
        {"an automatic directional past the pixel places goes into the harmonics",
         true, 0, {{D, 1.0f, A, false, kMain}, {D, 0.4f, A, false, kHarmonics}}},
    };
    for (const LightSetCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Lights from earlier cases stay in the scene, but without a record they are not offered
        // to the object.
        m_Lights = ActiveLights();
        m_Lights.hasMainLight = c.hasMainLight;
        std::vector<Light*> lights;
        for (const LightSpec& wanted : c.lights)
        {
            // Points above the object, so that each has a direction; all at the same distance.
            lights.push_back(&AddLight(wanted.type, wanted.intensity, Vector3f(0, 2, 0), wanted.renderMode));
            // The cookie is marked on the record alone, and this has to happen before Choose reads
            // the records.
            m_Lights.records.back().hasCookie = wanted.cookie;
        }
        const ForwardLightsBlock& block = Choose(c.pixelLightCount);
        float expectedSH[27] = {};
        for (size_t i = 0; i < lights.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "light " << i);
            // Collects each place that holds the light, so a light that turns up in one place too
            // many fails just like one that is missing.
            int got = 0;
            if (block.mainLight != nullptr && block.mainLight->light == lights[i])
                got |= kMain;
            for (int j = 0; j < block.addLightCount; ++j)
                got |= block.Lights()[j]->light == lights[i] ? kPixel : 0;
            for (int j = 0; j < block.vertexLightCount; ++j)
                got |= block.VertexLights()[j]->light == lights[i] ? kVertex : 0;
            const int expected = c.lights[i].expected;
            // The harmonics keep a sum and not a list of lights, so membership cannot be read from
            // the block. The expected lights are summed here instead, with weight 1 because a
            // light that goes there goes with its full strength.
            if ((expected & kHarmonics) != 0)
                AddLightToSH(m_Node, *lights[i], expectedSH, 1.0f);
            // The harmonics bit is masked off because got can never contain it; that part is
            // settled by comparing the sums after the loop, where a lost light or an extra one
            // shifts the coefficients.
            EXPECT_EQ(got, expected & ~kHarmonics);
        }
        // The harmonics hold exactly the lights expected there (ambient is 0).
        for (int k = 0; k < 27; ++k)
            EXPECT_NEAR(block.sh[k], expectedSH[k], 1e-5f) << "coefficient " << k;
    }
}
}
