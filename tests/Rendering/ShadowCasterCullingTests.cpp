// Shadow caster culling: the caster volume of a light holds every point that can throw a shadow
// into the view (checked by sampling), straddling planes and the ten-plane cap, the caster filter's
// table, caster parts from shaders with and without a caster pass and through a replacement tag,
// cascade masks, and the fit sphere and fade values.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"
#include "Runtime/Rendering/ShadowVolumeGeometry.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace
{
// Both sides are column-major, so column c, row r goes to c * 4 + r; the x translation m[3][0]
// lands at index 12.
Matrix4x4f FromGlm(const glm::mat4& m)
{
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = m[c][r];
    return out;
}

// The planes, the inverse matrix and the eye all describe one view and are passed together to
// BuildCasterCullPlanes, so they must come from the same MakeFrustum call. The normals point
// inward: a positive distance is inside.
struct Frustum
{
    Plane planes[6];
    Matrix4x4f clipToWorld;
    Vector3f eye;
};

Frustum MakeFrustum(const glm::vec3& eye, const glm::vec3& target, float fov, float nearClip, float farClip)
{
    // Planes taken from projection times view are in world space. The up vector is +y, so eye and
    // target must not lie on one vertical line, or lookAt has no sideways axis.
    const glm::mat4 clip = glm::perspective(glm::radians(fov), 1.25f, nearClip, farClip) *
                           glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    Frustum frustum;
    ExtractProjectionPlanes(FromGlm(clip), frustum.planes);
    frustum.clipToWorld = FromGlm(glm::inverse(clip));
    frustum.eye = Vector3f(eye.x, eye.y, eye.z);
    return frustum;
}

// Turns clip coordinates between -1 and 1 into a world point inside the view. The inverse
// projection leaves w different from 1, so the division is what places the point at its true
// depth.
Vector3f ClipToWorld(const Frustum& frustum, float x, float y, float z)
{
    const Matrix4x4f& m = frustum.clipToWorld;
    const glm::vec4 p = glm::mat4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11],
                                  m[12], m[13], m[14], m[15]) *
                        glm::vec4(x, y, z, 1.0f);
    return Vector3f(p.x / p.w, p.y / p.w, p.z / p.w);
}

// The smallest signed distance to the planes: with 4, -2 and 7 it is -2, so the point is outside.
// Zero or more means inside all of them. An empty set gives 1e30, which counts as inside.
float WorstDistance(const CasterCullPlanes& planes, const Vector3f& point)
{
    float worst = 1e30f;
    for (int i = 0; i < planes.count; ++i)
        worst = std::min(worst, planes.planes[i].GetDistanceToPoint(point));
    return worst;
}

const bool kNoSkip[6] = {};
}

TEST(ShadowCasterVolume, EveryPointThatShadowsTheViewIsInsideAndTenPlanesAreTheMost)
{
    // The fixed seed repeats the same scenes from run to run of one build, so a failing scene
    // number can be looked at again.
    std::mt19937 random(130);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int mostPlanes = 0;
    for (int scene = 0; scene < 400; ++scene)
    {
        SCOPED_TRACE(scene);
        // The eye's z stays within 5 of the origin and the target's z is 20, so the view never
        // runs straight up or down, which MakeFrustum needs.
        const Frustum frustum = MakeFrustum(glm::vec3(unit(random) * 5, unit(random) * 5, unit(random) * 5),
                                            glm::vec3(unit(random) * 5, unit(random) * 5, 20.0f),
                                            50.0f + 20.0f * unit(random), 0.5f, 30.0f);
        const bool directional = scene % 2 == 0;
        // The vector has two meanings: for a directional light it is the unit direction in which
        // light travels, for a point light its position, up to 40 away from (0, 0, 10) on an axis,
        // so inside or outside the view.
        Vector3f light(unit(random), unit(random), unit(random));
        if (directional)
            light = Normalize(light);
        else
            light = light * 40.0f + Vector3f(0, 0, 10);
        CasterCullPlanes planes;
        BuildCasterCullPlanes(frustum.planes, frustum.clipToWorld, frustum.eye, 1.0f, 1.0f,
                              directional ? kLightDirectional : kLightPoint, light, planes, kNoSkip);
        // Has to stop the test, because WorstDistance below reads as many entries as count says.
        ASSERT_LE(planes.count, kMaxCasterCullPlanes);
        mostPlanes = std::max(mostPlanes, planes.count);
        for (int sample = 0; sample < 40; ++sample)
        {
            // Scaling by 0.99 keeps the receiver a little inside the view, so that rounding in the
            // inverse matrix does not push it across a plane.
            const Vector3f receiver =
                ClipToWorld(frustum, 0.99f * unit(random), 0.99f * unit(random), 0.99f * unit(random));
            // A caster between the light and the receiver.
            const float t = 0.5f * (unit(random) + 1.0f);
            // t runs from 0 to 1. For a directional light, the caster lies up to 30 units upstream
            // of the receiver, 15 at t = 0.5. For a point light, it lies on the segment to the
            // light: the receiver itself at 0, halfway at 0.5, the light at 1.
            const Vector3f caster =
                directional ? receiver - light * (30.0f * t) : receiver + (light - receiver) * t;
            // The receiver has to be inside too, because objects in the view cast as well. The
            // margin allows for float error in planes built from computed corners.
            EXPECT_GE(WorstDistance(planes, receiver), -1e-2f);
            EXPECT_GE(WorstDistance(planes, caster), -1e-2f);
        }
    }
    // Guards the checks above against passing for nothing: with no planes WorstDistance returns
    // 1e30 and the samples would all count as inside.
    EXPECT_GE(mostPlanes, 6);
}

TEST(ShadowCasterVolume, AWholeCasterSetIsCulledBehindTheViewFromADirectionalLight)
{
    const Frustum frustum = MakeFrustum(glm::vec3(0, 0, 0), glm::vec3(0, 0, 10), 60.0f, 0.5f, 30.0f);
    // The light enters through the top plane, so that plane must not be in the set, or it would
    // cull casters above the view. The bottom plane stays. At z = 10 the view reaches only about
    // 5.8 up or down (10 * tan 30°), so y = 50 and y = -50 are both far outside it, with opposite
    // results.
    const Vector3f down(0.0f, -1.0f, 0.0f);
    CasterCullPlanes planes;
    BuildCasterCullPlanes(frustum.planes, frustum.clipToWorld, frustum.eye, 1.0f, 1.0f, kLightDirectional,
                          down, planes, kNoSkip);
    EXPECT_GE(WorstDistance(planes, Vector3f(0, 50, 10)), 0.0f)
        << "above the view, the light shines through it";
    EXPECT_LT(WorstDistance(planes, Vector3f(0, -50, 10)), 0.0f) << "below the view";
    EXPECT_LT(WorstDistance(planes, Vector3f(0, 0, -20)), 0.0f) << "behind the camera";
}

TEST(ShadowCasterVolume, ALightStraddlingAPlaneKeepsItThroughTheLightAndMakesNoSilhouetteWithIt)
{
    const Frustum frustum = MakeFrustum(glm::vec3(0, 0, 0), glm::vec3(0, 0, 10), 60.0f, 0.5f, 30.0f);
    const Plane& left = frustum.planes[kPlaneFrustumLeft];
    const Plane& bottom = frustum.planes[kPlaneFrustumBottom];
    // A point below the bottom plane and on the left plane's line, then moved across it.
    const Vector3f base =
        Vector3f(0, 0, 10) - bottom.normal * (bottom.GetDistanceToPoint(Vector3f(0, 0, 10)) + 2.0f);
    // The bottom plane is 5 away from (0, 0, 10), so base moved 7 along the normal and lies 2
    // outside. Subtracting the distance to the left plane then projects it onto that plane. This
    // lowers z as well, which takes the point further below the bottom plane, so bottom clearly
    // faces away in all four cases.
    const Vector3f onLeft = base - left.normal * left.GetDistanceToPoint(base);
    struct Case
    {
        float offset; // signed distance of the light from the left plane
        bool leftAdded, leftMoved, leftSilhouettes;
    };
    const Case cases[] = {
        {-0.005f, true, true, false}, // within 0.01 outside: kept, moved, unusable
        {0.005f, true, false, false}, // within 0.01 inside: kept as it is, unusable
        {0.02f, true, false, true},   // clearly inside: usable
        {-0.02f, false, false, true}, // clearly outside: not added, usable
    };
    int counts[4];
    for (int i = 0; i < 4; ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.offset);
        const Vector3f light = onLeft + left.normal * c.offset;
        // Checks the construction itself: the offsets are as small as 0.005, so an error in the
        // starting point could put the light in a different case.
        ASSERT_NEAR(left.GetDistanceToPoint(light), c.offset, 1e-4f);
        CasterCullPlanes planes;
        BuildCasterCullPlanes(frustum.planes, frustum.clipToWorld, frustum.eye, 1.0f, 1.0f, kLightPoint,
                              light, planes, kNoSkip);
        counts[i] = planes.count;
        // Looks for the left plane in the first entry alone, which relies on it being the first
        // plane considered. The count is tested first, since an empty set has no first entry to
        // read.
        const bool added = planes.count > 0 && SqrMagnitude(planes.planes[0].normal - left.normal) < 1e-10f;
        EXPECT_EQ(added, c.leftAdded);
        // A plane moved through the light has distance 0 to it: the light at -0.005 reads 0 here,
        // while the one at 0.005 still reads 0.005.
        if (added)
            EXPECT_NEAR(planes.planes[0].GetDistanceToPoint(light), c.leftMoved ? 0.0f : c.offset, 1e-4f);
    }
    // The left plane's silhouettes (with the bottom, which faces away) come only with a usable plane.
    EXPECT_LT(counts[0], counts[2]);
    // Both lights within 0.01 keep the left plane and get no silhouettes from it. Moving the plane
    // changes its position, not the number of planes.
    EXPECT_EQ(counts[0], counts[1]);
}

TEST(ShadowCasterVolume, SkippedPlanesAreNeitherAddedNorEdgesOfSilhouettes)
{
    const Frustum frustum = MakeFrustum(glm::vec3(0, 0, 0), glm::vec3(0, 0, 10), 60.0f, 0.5f, 30.0f);
    const Vector3f direction = Normalize(Vector3f(0.3f, -1.0f, 0.2f));
    // Entries 0 to 3 are the four sides, so near and far alone can contribute planes and edges.
    const bool sidesSkipped[6] = {true, true, true, true, false, false};
    CasterCullPlanes planes;
    BuildCasterCullPlanes(frustum.planes, frustum.clipToWorld, frustum.eye, 1.0f, 1.0f, kLightDirectional,
                          direction, planes, sidesSkipped);
    // Equal normals would give a squared difference of about 0, so more than 1e-8 shows that no
    // side plane got in.
    for (int i = 0; i < planes.count; ++i)
        for (int side = 0; side < 4; ++side)
            EXPECT_GT(SqrMagnitude(planes.planes[i].normal - frustum.planes[side].normal), 1e-8f) << i;
    const bool all[6] = {true, true, true, true, true, true};
    // The same set is filled again, so a count of 0 also requires the call to start over instead
    // of adding to the previous planes.
    BuildCasterCullPlanes(frustum.planes, frustum.clipToWorld, frustum.eye, 1.0f, 1.0f, kLightDirectional,
                          direction, planes, all);
    EXPECT_EQ(planes.count, 0) << "an empty set culls nothing";
}

namespace
{
// Builds cameras, lights and renderers in a real scene and runs the culling steps a shadowed light
// goes through. Tests place objects, call Casters and compare names; m_Results and m_Parts then
// hold the data of the latest call.
class ShadowCasterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        m_Device.makesCombiners = true;
        SetCurrentGfxDevice(&m_Device);
        Fragmora::InitializeGlobals();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    }
    void TearDown() override
    {
        // The hooks are global. Left in place, a test's shadow distance or projection would apply
        // to the tests after it.
        GetRenderingHooks().qualityShadowProjection = nullptr;
        GetRenderingHooks().qualityShadowDistance = nullptr;
        // The scene is held by pointer so that it can be destroyed here, while the fake device is
        // still current. As a plain member it would outlive TearDown and be destroyed under the
        // previous device.
        m_Scene.reset();
        GetRendererScene().BeginCameraRender();
        GetRendererScene().EndCameraRender();
        RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
        SetCurrentGfxDevice(m_Previous);
    }

    // The camera stays at the origin and looks down +z. With a field of view of 60 degrees it sees
    // about 5.8 units up and down at z = 10, which the tests' positions rely on.
    Camera& MakeCamera()
    {
        GameObject& object = m_Scene->MakeActive("camera");
        Camera& camera = m_Scene->AddComponent<Camera>(object);
        camera.SetNear(0.5f);
        camera.SetFar(100.0f);
        camera.SetFieldOfView(60.0f);
        return camera;
    }

    // With range 30 and a spot angle of 60, a spot reaches 30 units and opens 30 degrees to each
    // side. Tests use these numbers to place objects inside or outside.
    Light& MakeLight(int type, const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& object = m_Scene->MakeActive("light");
        object.FindTransform()->SetPosition(position);
        object.FindTransform()->SetRotation(rotation);
        Light& light = m_Scene->AddComponent<Light>(object);
        light.SetType(type);
        light.SetRange(30.0f);
        light.SetSpotAngle(60.0f);
        light.SetCullingMask(~0u);
        // Written straight to the field, so the refreshes have to come after it and after the
        // position and rotation; the light is culled with the state they compute.
        light.m_Shadows.m_Type = 1;
        light.RefreshDerivedState();
        light.RefreshTransformCache();
        return light;
    }

    Shader& MakeShader(const char* text)
    {
        Shader& shader = m_Scene->MakeDetached<Shader>();
        shader.SetScript(text);
        return shader;
    }

    // Makes a unit cube around the position. A null shader leaves the renderer without any
    // material.
    TestRenderer& MakeRenderer(const char* name, const Vector3f& position, Shader* shader, int layer = 0)
    {
        GameObject& object = m_Scene->MakeActive(name);
        object.SetLayer(uint32_t(layer));
        object.FindTransform()->SetPosition(position);
        TestRenderer& renderer = m_Scene->AddComponent<TestRenderer>(object);
        renderer.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        if (shader != nullptr)
        {
            Material* material = Material::CreateMaterialForShader(shader, 0);
            m_Scene->Track(*material);
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
        }
        // Without this the following cull could still see the bounds and position from before the
        // changes above.
        RendererUpdateList::UpdateAll();
        return renderer;
    }

    // The names of the casters the light keeps for the camera.
    std::set<std::string> Casters(Camera& camera, const Light& light, Shader* replacement = nullptr,
                                  const char* tag = nullptr, std::vector<ShadowCasterData>* keep = nullptr)
    {
        // Runs the whole path: the camera cull fills shadowCullData, the light's cull picks nodes
        // from it, and CollectCasterParts turns those into casters and drawable parts. The order
        // is fixed, as each step reads the output of the one before.
        CullRequest request;
        request.flags = m_CullFlags;
        // Gives three cases: no replacement, a replacement matched by tag, and a replacement
        // without a tag, where hasReplacementTag is false and the ID is left at 0.
        if (replacement != nullptr)
        {
            request.replacementShader = PPtr<Shader>(replacement);
            request.hasReplacementTag = tag != nullptr;
            request.replacementTagID = tag != nullptr ? Fragmora::GetShaderTagID(tag) : 0;
        }
        // A new object per call keeps old results out. It is a member because tests read its
        // shadowCullData and parameters after this method has returned.
        m_Results = std::make_unique<CameraCullResults>();
        CameraCull(camera, request, *m_Results);
        CameraCullResults lists;
        CullCastersForLight(light, m_Results->shadowCullData, false, lists);
        std::vector<ShadowCasterData> casters;
        m_Parts.clear();
        MinMaxBox inView;
        CollectCasterParts(light, m_Results->shadowCullData, lists, inView, casters, m_Parts);
        // A set ignores the order of the casters and merges repeated names, so a test that cares
        // about the number of parts has to look at m_Parts.
        std::set<std::string> names;
        for (const ShadowCasterData& caster : casters)
            names.insert(dynamic_cast<Renderer*>(caster.node->renderer)->GetGameObject().GetName());
        if (keep != nullptr)
            *keep = casters;
        return names;
    }

    ovrintest::FakeGfxDevice m_Device;
    std::unique_ptr<ovrintest::TestScene> m_Scene = std::make_unique<ovrintest::TestScene>();
    std::unique_ptr<CameraCullResults> m_Results;
    std::vector<ShadowCasterPart> m_Parts;
    // Occlusion is off by default; tests that install scene settings add kCullWithOcclusion
    // themselves.
    uint8_t m_CullFlags = kCullLightsAndShadows;

private:
    GfxDevice* m_Previous = nullptr;
};

const char* const kCasting =
    "Shader \"Test/Casting\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } "
    "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
const char* const kNotCasting =
    "Shader \"Test/NotCasting\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
    "Pass { } } }";
// Has a caster pass but no "RenderType", so it casts normally and drops out only when a
// replacement asks for that tag.
const char* const kUntagged = "Shader \"Test/Untagged\" { SubShader { Pass { } "
                              "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
// A quarter turn about x: the sine and cosine of 45 degrees are both 0.7071, with w last.
const Quaternionf kPointDown(0.70710678f, 0.0f, 0.0f, 0.70710678f); // +z turned to -y
}

TEST_F(ShadowCasterTest, OnlyRenderersWithACasterPassInTheLightsVolumeCast)
{
    Camera& camera = MakeCamera();
    Shader& casting = MakeShader(kCasting);
    Shader& notCasting = MakeShader(kNotCasting);
    // Confirms that the two shaders differ in their caster pass; otherwise a missing "noPass"
    // below would prove nothing.
    ASSERT_NE(casting.GetShadowCasterPass(casting.GetActiveSubShaderIndex()), nullptr);
    ASSERT_EQ(notCasting.GetShadowCasterPass(notCasting.GetActiveSubShaderIndex()), nullptr);
    const Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kPointDown);
    MakeRenderer("inView", Vector3f(0, 0, 10), &casting);
    MakeRenderer("aboveView", Vector3f(0, 30, 10), &casting);  // shadows the view from above
    MakeRenderer("belowView", Vector3f(0, -30, 10), &casting); // below: its shadow falls away
    MakeRenderer("behind", Vector3f(0, 0, -20), &casting);
    // The next three are in view, so what drops them is the missing pass, the missing material or
    // the switched-off flag, not their position.
    MakeRenderer("noPass", Vector3f(1, 0, 10), &notCasting);
    MakeRenderer("noMaterial", Vector3f(-1, 0, 10), nullptr);
    TestRenderer& off = MakeRenderer("castsNoShadows", Vector3f(2, 0, 10), &casting);
    off.SetCastShadows(false);
    EXPECT_EQ(Casters(camera, sun), (std::set<std::string>{"inView", "aboveView"}));
    // Two casters with one material each, and one caster pass per material, make two parts.
    ASSERT_EQ(m_Parts.size(), 2u);
    EXPECT_EQ(m_Parts[0].shader, &casting);
}

TEST_F(ShadowCasterTest, WithOcclusionDataTheKitCullsDirectionalCastersAndAnUnusableQueryGivesTheFrustumSet)
{
    Camera& camera = MakeCamera();
    Shader& casting = MakeShader(kCasting);
    const Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kPointDown);
    const Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 10), kPointDown);
    MakeRenderer("inView", Vector3f(0, 0, 10), &casting);
    MakeRenderer("aboveView", Vector3f(0, 30, 10), &casting);
    MakeRenderer("belowView", Vector3f(0, -30, 10), &casting);
    // These two lie outside the light's volume: one is behind the camera, the other at x = 60,
    // where the view at z = 10 is less than 10 wide to each side. They can only cast if occlusion
    // data brings them in.
    TestRenderer& behind = MakeRenderer("behind", Vector3f(0, 0, -20), &casting);
    TestRenderer& side = MakeRenderer("side", Vector3f(60, 0, 10), &casting);
    const std::set<std::string> frustum = {"inView", "aboveView"};
    // The spot is at y = 5 and points down: "aboveView" is behind it, and "belowView", 35 units
    // away, is past its range of 30.
    const std::set<std::string> spotFrustum = {"inView"};
    // Records the results without occlusion data first, so differences in the loop come from the
    // tome.
    ASSERT_EQ(Casters(camera, sun), frustum);
    ASSERT_EQ(Casters(camera, spot), spotFrustum);
    m_CullFlags = kCullLightsAndShadows | kCullWithOcclusion;
    const struct
    {
        const char* name;
        uint32_t clusters;
        std::set<std::string> sunCasters;
    } cases[] = {
        // Our kit casts every covered (static) object, and the dynamic boxes the frustum pass keeps.
        {"the kit answers", 1, {"inView", "aboveView", "behind", "side"}},
        {"the portal query answers 5: the frustum pass", 0, frustum},
    };
    for (const auto& occlusionCase : cases)
    {
        SCOPED_TRACE(occlusionCase.name);
        // Makes "behind" and "side" the covered objects and leaves the other three dynamic. With
        // one cluster, the covered ones cast without a frustum test, while "belowView" is still
        // dropped by it.
        renderingtest::InstallSceneSettings(*m_Scene, {&behind, &side}, {}, occlusionCase.clusters);
        EXPECT_EQ(Casters(camera, sun), occlusionCase.sunCasters);
        // Reads the results of the sun's call, so it must stand before the spot's call, which
        // replaces m_Results.
        EXPECT_EQ(m_Results->parameters.occlusionDataPresent, occlusionCase.clusters != 0);
        EXPECT_EQ(Casters(camera, spot), spotFrustum) << "spot and point lights cull by their planes alone";
    }
    // The settings belong to the scene that TearDown destroys, so the slot is emptied first and
    // the renderer scene is told that its coverage is out of date.
    SetGameManagerSlot(kSceneSettingsSlot, nullptr);
    GetRendererScene().MarkOcclusionDataChanged();
}

TEST_F(ShadowCasterTest, MoreThan496DynamicBoxesTakeTheirScratchFromTheHeapAndCastTheSame)
{
    // Tries both sides of the limit: kOnStack entries still fit on the stack, one more goes to the
    // heap. Filling the whole buffer touches its last element, where a size that is too small
    // would show.
    for (int count : {0, 1, ScratchIndices::kOnStack, ScratchIndices::kOnStack + 1, 2000})
    {
        ScratchIndices scratch(count);
        EXPECT_EQ(scratch.OnHeap(), count > ScratchIndices::kOnStack) << count;
        for (int i = 0; i < count; ++i)
            scratch.Data()[i] = i;
    }
    Camera& camera = MakeCamera();
    Shader& casting = MakeShader(kCasting);
    const Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kPointDown);
    // Behind the camera, yet expected to cast, because covered objects do not go through the
    // frustum pass.
    TestRenderer& covered = MakeRenderer("covered", Vector3f(0, 0, -20), &casting);
    m_CullFlags = kCullLightsAndShadows | kCullWithOcclusion;
    std::set<std::string> expected = {"covered"};
    // The second round adds to the first one's boxes, and expected grows with them. With a limit
    // of 496 the rounds have 495 and 497 dynamic boxes, so the same scene is culled with either
    // kind of scratch memory.
    for (int count : {ScratchIndices::kOnStack - 1, ScratchIndices::kOnStack + 1})
    {
        SCOPED_TRACE(count);
        // Every other dynamic box in view, the rest behind the camera.
        while (int(GetRendererScene().GetNodeCount()) < count + 1)
        {
            // The node count doubles as the box number. "covered" is node 0, so the boxes start at
            // 1, and the even ones are in view: box 8 goes to (-2, 1, 10), box 9 to z = -20.
            const int i = int(GetRendererScene().GetNodeCount());
            const std::string name = "box" + std::to_string(i);
            MakeRenderer(name.c_str(),
                         Vector3f(float(i % 7) - 3.0f, float(i % 5) - 2.0f, i % 2 == 0 ? 10.0f : -20.0f),
                         &casting);
            if (i % 2 == 0)
                expected.insert(name);
        }
        // Installed again after the boxes were added, so that the covered and dynamic nodes are
        // sorted out for the new total.
        renderingtest::InstallSceneSettings(*m_Scene, {&covered}, {}, 1);
        // The number of dynamic nodes is what decides between stack and heap, so it has to be
        // exact for the round to test its side of the limit.
        ASSERT_EQ(GetRendererScene().GetNodeCount() - GetRendererScene().GetCoveredCount(), count);
        EXPECT_EQ(Casters(camera, sun), expected);
    }
    SetGameManagerSlot(kSceneSettingsSlot, nullptr);
    GetRendererScene().MarkOcclusionDataChanged();
}

TEST_F(ShadowCasterTest, PointAndSpotLightsCastOnlyWhatTheyReach)
{
    Camera& camera = MakeCamera();
    Shader& casting = MakeShader(kCasting);
    MakeRenderer("near", Vector3f(0, 0, 10), &casting);
    MakeRenderer("far", Vector3f(0, 0, 60), &casting);
    MakeRenderer("side", Vector3f(8, 0, 12), &casting);
    // "near" is about 5.4 away and "side" about 9.4, both within the range of 30; "far" is more
    // than 48 away.
    const Light& point = MakeLight(kLightPoint, Vector3f(0, 5, 12), kPointDown);
    EXPECT_EQ(Casters(camera, point), (std::set<std::string>{"near", "side"}));
    // The spot looks straight down from above "near": "side" is outside its cone.
    const Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 10), kPointDown);
    EXPECT_EQ(Casters(camera, spot), (std::set<std::string>{"near"}));
}

TEST_F(ShadowCasterTest, AReplacementTagTheShaderLacksSkipsTheSlot)
{
    Camera& camera = MakeCamera();
    Shader& casting = MakeShader(kCasting);
    Shader& untagged = MakeShader(kUntagged);
    // The replacement has the same text as the casting shader but is a separate object, so the
    // pointer check on the part shows which of the two was used.
    Shader& replacement = MakeShader(kCasting);
    MakeRenderer("tagged", Vector3f(0, 0, 10), &casting);
    MakeRenderer("untagged", Vector3f(1, 0, 10), &untagged);
    const Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kPointDown);
    EXPECT_EQ(Casters(camera, sun, &replacement, "RenderType"), (std::set<std::string>{"tagged"}));
    ASSERT_EQ(m_Parts.size(), 1u);
    EXPECT_EQ(m_Parts[0].shader, &replacement);
    EXPECT_EQ(Casters(camera, sun, &replacement, nullptr), (std::set<std::string>{"tagged", "untagged"}))
        << "without a tag every slot takes subshader 0 of the replacement";
}

TEST_F(ShadowCasterTest, TheFilterTable)
{
    Camera& camera = MakeCamera();
    // A distance of 0 means no limit for the layer, so layer 3 alone is limited, to 5 units.
    float distances[32] = {};
    distances[3] = 5.0f;
    camera.SetLayerCullDistances(distances);
    Shader& casting = MakeShader(kCasting);
    TestRenderer& renderer = MakeRenderer("r", Vector3f(0, 0, 0), &casting);
    CameraCullResults results;
    CameraCull(camera, kCullLightsAndShadows, results);
    // A reference into the camera's results: the loop changes the spherical flag in place, and the
    // filter of each row reads it.
    ShadowCullData& data = results.shadowCullData;
    struct Case
    {
        const char* name;
        bool castShadows, lightmapped, excludeLightmapped;
        int layer;
        uint32_t mask;
        bool spherical;
        float distanceAlongView;
        bool passes;
    };
    const Case cases[] = {
        {"plain", true, false, false, 0, ~0u, false, 10.0f, true},
        {"casts no shadows", false, false, false, 0, ~0u, false, 10.0f, false},
        {"lightmapped, kept", true, true, false, 0, ~0u, false, 10.0f, true},
        {"lightmapped, excluded", true, true, true, 0, ~0u, false, 10.0f, false},
        {"layer outside the mask", true, false, false, 4, ~(1u << 4), false, 10.0f, false},
        {"cull distance 0 passes at any distance", true, false, false, 0, ~0u, false, 1e6f, true},
        {"within the layer's distance", true, false, false, 3, ~0u, false, 4.0f, true},
        {"beyond the layer's distance", true, false, false, 3, ~0u, false, 7.0f, false},
        {"spherical, within", true, false, false, 3, ~0u, true, 4.0f, true},
        {"spherical, beyond", true, false, false, 3, ~0u, true, 7.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer.SetCastShadows(c.castShadows);
        // Index 255 stands for no lightmap, and 0 is a real one, so the rows differ in nothing
        // else.
        renderer.SetLightmapIndex(c.lightmapped ? 0 : 255);
        data.layerCullSpherical = c.spherical;
        SceneNode node;
        node.renderer = &renderer;
        // The renderer's own object stays on layer 0. The layer rows work because the filter takes
        // the layer from the node.
        node.layer = c.layer;
        // The camera looks down +z from the origin.
        const AABB box(Vector3f(0, 0, c.distanceAlongView), Vector3f(0.5f, 0.5f, 0.5f));
        // The box comes from the row, not from the renderer. At 4 it spans 3.5 to 4.5 and at 7 it
        // spans 6.5 to 7.5, so it lies wholly on one side of the limit of 5, by depth or by
        // radius.
        const CasterFilter filter{&data, c.excludeLightmapped, c.mask};
        EXPECT_EQ(PassesCasterFilter(filter, node, box), c.passes);
    }
}

TEST_F(ShadowCasterTest, CascadeMasks)
{
    Camera& camera = MakeCamera();
    Shader& casting = MakeShader(kCasting);
    MakeRenderer("near", Vector3f(0, 0, 3), &casting);
    MakeRenderer("far", Vector3f(0, 0, 40), &casting);
    const Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), kPointDown);
    GetRenderingHooks().qualityShadowDistance = [] { return 50.0f; };
    const Quaternionf rotation = sun.GetGameObject().FindTransform()->GetRotation();
    // Must agree with the rotation: it is +z turned by kPointDown.
    const Vector3f direction(0, -1, 0);

    // Close fit, one cascade: every mask stays 1.
    GetRenderingHooks().qualityShadowProjection = [] { return 0; };
    std::vector<ShadowCasterData> casters;
    ASSERT_EQ(Casters(camera, sun, nullptr, nullptr, &casters).size(), 2u);
    CascadeCullInfo one[1];
    one[0].enabled = true;
    // Starting from 7, a value that a single cascade would not produce, shows that the call leaves
    // the masks alone.
    for (ShadowCasterData& caster : casters)
        caster.visibleInMask = 7;
    CullCastersPerCascade(casters, one, 1, rotation, direction, m_Results->shadowCullData);
    for (const ShadowCasterData& caster : casters)
        EXPECT_EQ(caster.visibleInMask, 7u) << "left as it was";

    // Two cascades split at 10: the near caster is drawn into the first, the far one into the second.
    ASSERT_EQ(Casters(camera, sun, nullptr, nullptr, &casters).size(), 2u);
    // The casters were collected again just before, which removes the 7 set by hand. Bit i stands
    // for cascade i, so the first cascade is 1 and the second is 2.
    CascadeCullInfo two[2];
    two[0].enabled = two[1].enabled = true;
    two[0].nearDistance = 0.5f;
    two[0].farDistance = two[1].nearDistance = 10.0f;
    two[1].farDistance = 50.0f;
    CullCastersPerCascade(casters, two, 2, rotation, direction, m_Results->shadowCullData);
    for (const ShadowCasterData& caster : casters)
    {
        // Tells the casters apart by their position, because their order in the list is not
        // assumed.
        const float z = caster.bounds->GetCenter().z;
        EXPECT_EQ(caster.visibleInMask, z < 10.0f ? 1u : 2u) << z;
    }
    // A disabled cascade keeps its bit.
    two[1].enabled = false;
    CullCastersPerCascade(casters, two, 2, rotation, direction, m_Results->shadowCullData);
    for (const ShadowCasterData& caster : casters)
        EXPECT_NE(caster.visibleInMask & 2u, 0u);
}

TEST_F(ShadowCasterTest, FitSphereAndFade)
{
    Camera& camera = MakeCamera();
    GetRenderingHooks().qualityShadowDistance = [] { return 40.0f; };
    // The factor falls as the field of view widens: 0.4 * (1 - 60/180) is about 0.267, and at 179
    // degrees just 0.4/180, about 0.002.
    EXPECT_NEAR(ShadowSphereOffsetFactor(camera), 0.4f * (1.0f - 60.0f / 180.0f), 1e-6f);
    camera.SetFieldOfView(179.0f);
    EXPECT_NEAR(ShadowSphereOffsetFactor(camera), 0.4f / 180.0f, 1e-6f);
    camera.SetFieldOfView(60.0f);

    GetRenderingHooks().qualityShadowProjection = [] { return 0; };
    Vector3f centre(9, 9, 9);
    // A value the computation would not give, so finding 3 again proves that the output is
    // untouched when the projection is close fit.
    float distance = 3.0f;
    EXPECT_FALSE(ComputeShadowFitSphere(camera, centre, distance));
    EXPECT_EQ(distance, 3.0f);
    Vector4f fade, centreAndType;
    EXPECT_FALSE(ComputeShadowFadeParams(camera, 0.75f, fade, centreAndType));
    // x is one minus the strength, and y the far plane over the shadow distance, 100/40 = 2.5. z
    // and w form a linear fade, depth * z + w: with a distance of 40 it is 32/8 - 4 = 0 at depth
    // 32 and 40/8 - 4 = 1 at depth 40.
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    EXPECT_FLOAT_EQ(fade.y, 100.0f / 40.0f);
    EXPECT_FLOAT_EQ(fade.z, 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(fade.w, -32.0f / 8.0f) << "fading over the last fifth";
    EXPECT_EQ(centreAndType.w, 0.0f);

    GetRenderingHooks().qualityShadowProjection = [] { return 1; };
    EXPECT_TRUE(ComputeShadowFitSphere(camera, centre, distance));
    // The offset is about 0.267, so the centre is 10.67 ahead and the radius is 29.33. Together
    // they reach 40, exactly the shadow distance.
    const float offset = ShadowSphereOffsetFactor(camera);
    EXPECT_NEAR(distance, (1.0f - offset) * 40.0f, 1e-4f);
    EXPECT_NEAR(centre.z, offset * 40.0f, 1e-4f) << "ahead of the camera, which looks down +z";
    EXPECT_TRUE(ComputeShadowFadeParams(camera, 1.0f, fade, centreAndType));
    EXPECT_EQ(centreAndType.w, 1.0f);

    // With no shadow distance the last fifth has no length to divide by. z = 0 and w = 1 make the
    // fade 1 at any depth, so shadows are fully faded, while y is 100/0 and becomes infinite.
    GetRenderingHooks().qualityShadowDistance = [] { return 0.0f; };
    ComputeShadowFadeParams(camera, 1.0f, fade, centreAndType);
    EXPECT_TRUE(std::isinf(fade.y));
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}
