// Light culling: the main directional light, the intensity floor, the fade of lights just outside
// the view, and screen rectangles equal to the light's box projected with GLM.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
// Places lights in front of a fixed camera, runs CullLights and checks which records come out, in
// what order and with what screen rectangle, fade and flags. The camera sits at the origin and
// looks along -z with a square 60 degree view, so its world-to-clip matrix is the GLM projection
// alone, and GLM can serve as the independent reference. SetUp derives the camera's culling planes
// and the shadow planes from that one matrix, which keeps the two sets in agreement. MakeLight
// gives each light range 1, so distances read as multiples of the range, and Cull starts from an
// empty result each time.
class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Clip = glm::perspective(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
        // GLM indexes by column and then row, and the target array is filled column by column, so
        // c * 4 + r keeps the matrix as it is; swapping the indices would transpose it.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                m_Shadow.cameraWorldToClip[c * 4 + r] = m_Clip[c][r];
        m_Shadow.viewDirection = Vector3f(0, 0, -1);
        m_Shadow.projNear = 0.3f;
        m_Shadow.projFar = 100.0f;
        m_Shadow.shadowDistance = 50.0f;
        ExtractProjectionPlanes(m_Shadow.cameraWorldToClip, m_Shadow.shadowPlanes);
        ExtractProjectionPlanes(m_Shadow.cameraWorldToClip, m_Parameters.cullingPlanes);
        m_Parameters.cullingPlaneCount = kPlaneFrustumCount;
        m_Parameters.cullingMask = ~0u;
    }

    Light& MakeLight(int type, float intensity, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The object is active before the light is added, so the light joins with its initial
        // values and each setter after that has to carry its change through to culling.
        GameObject& object = m_Scene.MakeActive("light");
        object.FindTransform()->SetLocalPosition(position);
        Light& light = m_Scene.AddComponent<Light>(object);
        light.SetType(type);
        light.SetIntensity(intensity);
        light.SetRange(1.0f);
        light.SetCullingMask(~0u);
        light.RefreshDerivedState();
        light.RefreshTransformCache();
        return light;
    }

    // The records hold pointers to the lights, so a result must not be read after one of its
    // lights has been destroyed.
    ActiveLights Cull() const
    {
        ActiveLights lights;
        CullLights(m_Parameters, m_Shadow, lights);
        return lights;
    }

    glm::mat4 m_Clip;
    ShadowCullData m_Shadow;
    SceneCullingParameters m_Parameters;
    ovrintest::TestScene m_Scene;
};

TEST_F(LightCullingTest, TheBrightestDirectionalLightComesFirstAndTheEarlierOfTwoEqualOnesWins)
{
    Light& dim = MakeLight(kLightDirectional, 0.5f);
    Light& bright = MakeLight(kLightDirectional, 0.9f);
    Light& asBright = MakeLight(kLightDirectional, 0.9f);
    MakeLight(kLightDirectional, 0.009f);
    Light& floor = MakeLight(kLightDirectional, 0.01f);
    ActiveLights lights = Cull();
    ASSERT_EQ(lights.records.size(), 4u) << "0.009 is never active, 0.01 is";
    EXPECT_TRUE(lights.hasMainLight);
    EXPECT_EQ(lights.numDirLights, 4);
    // The main light moves to the front and the others keep the order in which they were made:
    // dim, asBright, floor. They are not sorted by intensity, or asBright would come before dim.
    EXPECT_EQ(lights.records[0].light, &bright);
    EXPECT_EQ(lights.records[1].light, &dim);
    EXPECT_EQ(lights.records[2].light, &asBright);
    EXPECT_EQ(lights.records[3].light, &floor);
    EXPECT_EQ(lights.records[0].screenRect.width, 1.0f);

    // Shadows weigh sixteen times.
    dim.m_Shadows.m_Type = 1;
    // 0.5 * 16 = 8 now beats the 0.9 of the two lights without shadows.
    EXPECT_EQ(Cull().records[0].light, &dim);

    // A light marked not important cannot be the main light, yet it still counts as an active
    // directional light.
    for (Light* light : {&dim, &bright, &asBright, &floor})
        light->SetRenderMode(kLightRenderNotImportant);
    lights = Cull();
    EXPECT_FALSE(lights.hasMainLight);
    EXPECT_EQ(lights.numDirLights, 4);
}

TEST_F(LightCullingTest, APointLightJustOutsideASidePlaneFadesAndFartherOutIsCulled)
{
    // A point on the left plane ten units ahead, and the plane's inward normal.
    const Plane& left = m_Parameters.cullingPlanes[kPlaneFrustumLeft];
    // The half angle is 30 degrees, so ten units ahead the left plane lies at x = -10 * tan(30°),
    // about -5.77.
    const Vector3f onPlane(-10.0f * std::tan(glm::radians(30.0f)), 0.0f, -10.0f);
    ASSERT_NEAR(left.GetDistanceToPoint(onPlane), 0.0f, 1e-4f);
    struct Case
    {
        float outside; // multiples of the range
        int records;
        bool onScreen;
        float fade;
    };
    // The fade is 1 up to one range outside the plane and falls to 0 at two ranges: at 1.5 it is 2
    // - 1.5 = 0.5 and the light counts as off screen, and at 2.01 it is gone. At 0.9 the sphere
    // still reaches into the view.
    const Case cases[] = {{1.5f, 1, false, 0.5f}, {2.01f, 0, false, 0.0f}, {0.9f, 1, true, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.outside);
        Light& light = MakeLight(kLightPoint, 1.0f, onPlane - left.normal * c.outside);
        const ActiveLights lights = Cull();
        ASSERT_EQ(int(lights.records.size()), c.records);
        if (c.records == 1)
        {
            EXPECT_EQ(lights.records[0].light, &light);
            EXPECT_EQ(lights.records[0].isOffscreen, !c.onScreen);
            EXPECT_EQ(lights.numOffscreenPointLights, c.onScreen ? 0 : 1);
            EXPECT_NEAR(lights.records[0].fade, c.fade, 1e-4f);
        }
        // Each case expects at most its own light, so this one must be gone before the next cull.
        DestroyGameObjectImmediate(light.GetGameObject());
    }
}

TEST_F(LightCullingTest, APointLightsScreenRectangleIsItsBoxProjectedWithGLM)
{
    const glm::vec3 centre(0.7f, -0.4f, -8.0f);
    MakeLight(kLightPoint, 1.0f, Vector3f(centre.x, centre.y, centre.z));
    const ActiveLights lights = Cull();
    ASSERT_EQ(lights.records.size(), 1u);
    const ActiveLight& record = lights.records[0];
    EXPECT_TRUE(record.visibleOnScreen);
    glm::vec2 low(std::numeric_limits<float>::infinity()), high(-std::numeric_limits<float>::infinity());
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner choose the sign on x, y and z, which visits the eight corners
        // of the box with half size 1, the light's range.
        const glm::vec3 p = centre + glm::vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1, corner & 4 ? 1 : -1);
        const glm::vec4 clip = m_Clip * glm::vec4(p, 1.0f);
        low = glm::min(low, glm::vec2(clip) / clip.w);
        high = glm::max(high, glm::vec2(clip) / clip.w);
    }
    // Clip space runs from -1 to 1 and the rectangle from 0 to 1, hence (v + 1) / 2 for a position
    // and half the difference for a size. In x the box spans -0.3 to 1.7 and its nearest face is 7
    // ahead: low.x is about -0.074 and high.x about 0.421, giving x = 0.463 and width = 0.247.
    EXPECT_NEAR(record.screenRect.x, (low.x + 1) / 2, 1e-5f);
    EXPECT_NEAR(record.screenRect.y, (low.y + 1) / 2, 1e-5f);
    EXPECT_NEAR(record.screenRect.width, (high.x - low.x) / 2, 1e-5f);
    EXPECT_NEAR(record.screenRect.height, (high.y - low.y) / 2, 1e-5f);
    EXPECT_EQ(record.bounds.GetExtent().x, 1.0f);
    EXPECT_FALSE(record.intersectsNear);
    EXPECT_TRUE(record.insideShadowRange);
}

// A volume that reaches behind the near plane takes the clipping path: one around the camera covers
// the screen; a spot light ahead has its pyramid's rectangle, within the screen.
TEST_F(LightCullingTest, VolumesThatReachTheNearPlaneAreClippedAndTheRestAreProjected)
{
    // Half a unit ahead with range 3, this sphere contains the camera. Corners behind the camera
    // have a negative w, so a plain projection of the box would give a wrong rectangle.
    Light& around = MakeLight(kLightPoint, 1.0f, Vector3f(0.1f, -0.2f, -0.5f));
    around.SetRange(3.0f);
    Light& spot = MakeLight(kLightSpot, 1.0f, Vector3f(0.0f, 0.0f, -20.0f));
    spot.SetRange(5.0f);
    ActiveLights lights = Cull();
    ASSERT_EQ(lights.records.size(), 2u);
    ASSERT_EQ(lights.numOnscreenSpotLights, 1);
    ASSERT_EQ(lights.numOnscreenPointLights, 1);
    // The spot light was made second but comes first: the records are grouped by kind, with spot
    // lights before point lights.
    const ActiveLight& spotRecord = lights.records[0];
    const ActiveLight& pointRecord = lights.records[1];
    EXPECT_EQ(pointRecord.light, &around);
    EXPECT_TRUE(pointRecord.intersectsNear);
    EXPECT_EQ(pointRecord.screenRect.x, 0.0f);
    EXPECT_EQ(pointRecord.screenRect.y, 0.0f);
    EXPECT_EQ(pointRecord.screenRect.width, 1.0f);
    EXPECT_EQ(pointRecord.screenRect.height, 1.0f);
    EXPECT_EQ(spotRecord.light, &spot);
    EXPECT_FALSE(spotRecord.intersectsNear);
    Rectf direct;
    ASSERT_TRUE(CalculateLightScreenRect(m_Shadow, spot, LightToWorldNoScale(spot), direct));
    // The comparison is exact, so culling and CalculateLightScreenRect must arrive at the same
    // floats.
    EXPECT_EQ(spotRecord.screenRect.x, direct.x) << "culling and the single query agree";
    EXPECT_EQ(spotRecord.screenRect.width, direct.width);
    EXPECT_GT(spotRecord.screenRect.width, 0.0f);
    EXPECT_LE(spotRecord.screenRect.x + spotRecord.screenRect.width, 1.0f);
}

TEST_F(LightCullingTest, PerObjectListsKeepLightsByLayerBoxAndSphereAndSpritesByBoxAlone)
{
    Light& sun = MakeLight(kLightDirectional, 1.0f);
    sun.SetCullingMask(1u << 3);
    // A point light of range 1 near a box corner: the boxes overlap, the sphere misses the box.
    MakeLight(kLightPoint, 1.0f, Vector3f(1.8f, 1.8f, -8.2f));
    const ActiveLights lights = Cull();
    ASSERT_EQ(lights.records.size(), 2u);
    ASSERT_EQ(lights.numOnscreenPointLights, 1);
    struct Case
    {
        uint8_t rendererType;
        uint32_t layerBit;
        std::vector<int32_t> expected;
    };
    // The expected values are indices into the records: 0 is the sun, which lights layer 3 alone,
    // and 1 is the point light. The nearest box corner is (1, 1, -9), 0.8 away on each axis:
    // within the light's box of half size 1, but sqrt(3) * 0.8 = 1.39 away and so outside its
    // sphere. Renderer type 4 is tested by box alone and keeps the light; type 1 drops it.
    const Case cases[] = {{1, 1u << 3, {0}}, {1, 1u << 0, {}}, {4, 1u << 0, {1}}, {4, 1u << 3, {0, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.rendererType) << " " << c.layerBit);
        LightReceiver receiver;
        // The transform, the local box and the world box describe the same placement; they are set
        // separately, so a change to one needs the others changed too.
        receiver.localToWorld.SetTranslate(Vector3f(0.0f, 0.0f, -10.0f));
        receiver.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        receiver.worldBounds = AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1));
        receiver.rendererType = c.rendererType;
        receiver.layerBit = c.layerBit;
        std::vector<int32_t> indices;
        CullPerObjectLights(lights, receiver, false, indices);
        EXPECT_EQ(indices, c.expected);
    }
}

// Culling reads the light manager's records, not the lights: every way a light's culled values
// change (its setters, its transform, a read of its stored form, Reset, its object going inactive)
// shows in the next cull.
TEST_F(LightCullingTest, EveryChangeOfALightShowsInTheNextCull)
{
    Light& light = MakeLight(kLightPoint, 1.0f, Vector3f(0.0f, 0.0f, -10.0f));
    // Culls afresh on each call and returns the half size of the light's box, which equals its
    // range. It returns -1 unless exactly one point light is on screen.
    auto pointExtent = [this]() -> float
    {
        const ActiveLights lights = Cull();
        return lights.numOnscreenPointLights == 1 ? lights.records[0].bounds.GetExtent().x : -1.0f;
    };
    ASSERT_EQ(pointExtent(), 1.0f);

    light.GetGameObject().FindTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, 20.0f));
    EXPECT_EQ(pointExtent(), -1.0f) << "moved behind the camera";
    light.GetGameObject().FindTransform()->SetLocalPosition(Vector3f(0.0f, 0.0f, -10.0f));
    // at(0) throws on an empty list, so a light that was culled by mistake fails the test instead
    // of causing a read past the end.
    EXPECT_EQ(Cull().records.at(0).bounds.GetCenter().z, -10.0f);

    light.SetRange(2.5f);
    EXPECT_EQ(pointExtent(), 2.5f);
    light.SetIntensity(0.005f);
    EXPECT_TRUE(Cull().records.empty()) << "too dim";
    light.SetIntensity(1.0f);
    light.SetCullingMask(0);
    EXPECT_TRUE(Cull().records.empty()) << "no layer of the camera's";
    light.SetCullingMask(~0u);
    // Mode 2 removes the light from culling once it is actually lightmapped; mode 1, set next
    // while the light is still lightmapped, keeps it and shows in the record.
    light.SetLightmapping(2);
    light.SetActuallyLightmapped(true);
    EXPECT_TRUE(Cull().records.empty()) << "baked only";
    light.SetLightmapping(1);
    EXPECT_EQ(Cull().records.at(0).lightmapMode, 1);
    light.SetActuallyLightmapped(false);
    light.SetRenderMode(kLightRenderImportant);
    EXPECT_EQ(Cull().records.at(0).renderMode, kLightRenderImportant);

    // A spot light's sphere grows by the secant of its half angle.
    light.SetType(kLightSpot);
    light.SetSpotAngle(90.0f);
    EXPECT_EQ(Cull().numOnscreenSpotLights, 1);
    light.SetType(kLightDirectional);
    EXPECT_EQ(Cull().numDirLights, 1);
    {
        ovrintest::LogCapture log;
        light.SetType(7);
        EXPECT_TRUE(Cull().records.empty());
        EXPECT_TRUE(log.HasMessageContaining("Unsupported light type"));
    }

    // A stored form read back over later changes.
    light.SetType(kLightPoint);
    light.SetRange(4.0f);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(light);
    light.SetRange(2.0f);
    // Proves that the range of 2 had reached the records, so the 4 that follows can come from the
    // stored form alone.
    ASSERT_EQ(pointExtent(), 2.0f);
    ovrintest::ReadObject(light, stored);
    EXPECT_EQ(pointExtent(), 4.0f);

    light.Reset();
    EXPECT_EQ(pointExtent(), 10.0f) << "the default range";

    light.GetGameObject().Deactivate(0);
    // The light leaves the records with its object and comes back with its values intact.
    EXPECT_TRUE(Cull().records.empty());
    light.GetGameObject().Activate();
    EXPECT_EQ(pointExtent(), 10.0f);
    DestroyGameObjectImmediate(light.GetGameObject());
    EXPECT_TRUE(Cull().records.empty());
}
}
