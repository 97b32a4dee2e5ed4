// Shadow keywords and the blur: the keyword set per light type, shadow type and device flags, the
// device's shadow support and the soft-shadow switch, the cascade values the shaders read, the blur
// radius scale, and the blur handing its input back when there is no blur shader.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowKeywords.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// EnabledShadowKeywords cuts the first eight characters off by position, so a name added here must
// also begin with SHADOWS_. The order here is the order of the words the tests compare with,
// whatever order the keywords were enabled in.
const char* const kNames[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                              "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};

// The enabled shadow keywords as "OFF DEPTH ..." in table order.
std::string EnabledShadowKeywords()
{
    std::string out;
    for (const char* name : kNames)
        if (GlobalShaderKeywords().IsEnabled(ShaderKeywordMap::GetOrCreate(name)))
            out += (out.empty() ? "" : " ") + std::string(name + 8);
    return out;
}

// Graphics caps, rendering hooks and global keywords are shared by the whole process, so a change
// made by one test would reach the next. SetUp copies the caps once the engine has started;
// TearDown puts them back, clears the three hooks and leaves OFF as the one shadow keyword
// enabled.
class ShadowKeywordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Saved = GetGraphicsCaps();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Saved;
        GetRenderingHooks().qualityShadowProjection = nullptr;
        GetRenderingHooks().qualityShadows = nullptr;
        GetRenderingHooks().qualityShadowDistance = nullptr;
        SetShadowsOffKeywords();
    }
    GraphicsCaps m_Saved;
};
}

TEST_F(ShadowKeywordTest, TheKeywordTable)
{
    struct Case
    {
        int lightType, shadowType;
        bool screenSpace, softAllowed, native, screenOnDevice, noNativeSpot, stableFit;
        const char* keywords;
    };
    // SOFT needs type 2 and softAllowed: the third row has type 2 without it and gets none.
    // SPLIT_SPHERES comes with stable fit, but only in screen space, as the seventh row has stable
    // fit and gets DEPTH NATIVE. In screen space NATIVE appears where screenOnDevice is off, and a
    // spot light loses it through noNativeSpot. The point rows get CUBE, alone or with SOFT,
    // although native is set.
    const Case cases[] = {
        {kLightDirectional, 1, true, true, true, true, false, true, "SCREEN SPLIT_SPHERES"},
        {kLightDirectional, 2, true, true, true, true, false, true, "SCREEN SOFT SPLIT_SPHERES"},
        {kLightDirectional, 2, true, false, true, true, false, false, "SCREEN"},
        {kLightDirectional, 1, true, true, true, false, false, false, "SCREEN NATIVE"},
        {kLightDirectional, 1, false, true, true, false, false, false, "DEPTH NATIVE"},
        {kLightDirectional, 1, false, true, false, false, false, false, "DEPTH"},
        {kLightDirectional, 0, false, true, true, false, false, true, "DEPTH NATIVE"},
        {kLightSpot, 1, false, true, true, true, false, true, "DEPTH NATIVE"},
        {kLightSpot, 1, false, true, true, true, true, true, "DEPTH"},
        {kLightSpot, 2, false, true, false, true, false, true, "DEPTH SOFT"},
        {kLightPoint, 1, false, true, true, true, false, true, "CUBE"},
        {kLightPoint, 2, false, true, true, true, false, true, "CUBE SOFT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keywords);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = c.native;
        caps.hasScreenSpaceShadows = c.screenOnDevice;
        caps.noNativeSpotShadows = c.noNativeSpot;
        // The hook is a lambda without captures, which can read a static local but not c, so the
        // row's value passes through this variable.
        static bool stable;
        stable = c.stableFit;
        GetRenderingHooks().qualityShadowProjection = [] { return stable ? 1 : 0; };
        // Each row starts from OFF alone, so a keyword left by the row before can't pass for one
        // that SetShadowKeywords set. No expected string holds OFF, so that call has to turn it
        // off as well.
        SetShadowsOffKeywords();
        EXPECT_EQ(EnabledShadowKeywords(), "OFF");
        SetShadowKeywords(c.lightType, c.shadowType, c.screenSpace, c.softAllowed);
        EXPECT_EQ(EnabledShadowKeywords(), c.keywords);
    }
}

TEST_F(ShadowKeywordTest, DeviceSupportAndSoftShadows)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderCapsLevel = 20;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    caps.npotRenderTextures = 1;
    EXPECT_TRUE(DeviceSupportsShadows());
    // Changes one capability in the global caps, which DeviceSupportsShadows reads without an
    // argument, asks again and puts the caps back. Each refusal below thus has a single cause, and
    // the next call starts from the full set.
    const auto without = [&](auto change)
    {
        GraphicsCaps saved = caps;
        change(caps);
        const bool supported = DeviceSupportsShadows();
        caps = saved;
        return supported;
    };
    EXPECT_FALSE(without([](GraphicsCaps& c) { c.shaderCapsLevel = 19; }));
    EXPECT_FALSE(without([](GraphicsCaps& c) { c.hasRenderToTexture = false; }));
    EXPECT_FALSE(without([](GraphicsCaps& c) { c.hasRenderToCubemap = false; }));
    EXPECT_FALSE(without([](GraphicsCaps& c) { c.supportsRenderTextureFormat[kRTFormatDepth] = false; }));
    EXPECT_FALSE(without([](GraphicsCaps& c) { c.npotRenderTextures = 0; }));

    static int shadows;
    static float distance;
    GetRenderingHooks().qualityShadows = [] { return shadows; };
    GetRenderingHooks().qualityShadowDistance = [] { return distance; };
    struct Case
    {
        int shadows;
        float distance;
        bool noSoft, enabled;
    };
    // The first row alone is enabled. Each later one differs from it in one value: quality 1 for
    // 2, distance 0 for 50, or the device's noSoftShadows flag.
    const Case cases[] = {
        {2, 50.0f, false, true}, {1, 50.0f, false, false}, {2, 0.0f, false, false}, {2, 50.0f, true, false}};
    for (const Case& c : cases)
    {
        shadows = c.shadows;
        distance = c.distance;
        caps.noSoftShadows = c.noSoft;
        EXPECT_EQ(SoftShadowsEnabled(), c.enabled) << c.shadows << " " << c.distance << " " << c.noSoft;
    }
}

TEST_F(ShadowKeywordTest, CascadeValuesReachTheDeviceBuiltIns)
{
    ovrintest::FakeGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    Matrix4x4f matrices[4];
    for (int i = 0; i < 4; ++i)
    {
        matrices[i].SetIdentity();
        // Element 12 is the x translation, so i marks which matrix arrived in which slot. Matrix 0
        // holds 0 there, as an untouched identity would, and the check below starts from 1.
        matrices[i][12] = float(i);
    }
    // Five borders bound four cascades: cascade i runs from splits[i] to splits[i + 1]. The near
    // vector takes entries 0 to 3 and the far vector 1 to 4, which makes near.w 14, far.x 2 and
    // far.w 30.
    const float splits[5] = {0.5f, 2.0f, 6.0f, 14.0f, 30.0f};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12),
                                 Vector4f(13, 14, 15, 16)};
    SetCascadeShaderParams(matrices, splits, spheres);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_STREQ(BuiltinMatrixParamName(kShaderMatWorldToShadow + 3), "_World2Shadow3");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(values.matrices[kShaderMatWorldToShadow + i][12], float(i));
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecLightSplitsNear), "_LightSplitsNear");
    EXPECT_EQ(values.vectors[kShaderVecLightSplitsNear].w, 14.0f);
    EXPECT_EQ(values.vectors[kShaderVecLightSplitsFar].x, 2.0f);
    EXPECT_EQ(values.vectors[kShaderVecLightSplitsFar].w, 30.0f);
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecShadowSplitSpheres0 + 2), "ovrin_ShadowSplitSpheres2");
    EXPECT_EQ(values.vectors[kShaderVecShadowSplitSpheres0 + 2].y, 10.0f);
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecShadowSplitSqRadii), "ovrin_ShadowSplitSqRadii");
    // The radii vector gathers the w of the spheres, one per component. The third gives 12 and not
    // 144, so w is passed on as it is, without being squared on the way.
    EXPECT_EQ(values.vectors[kShaderVecShadowSplitSqRadii].z, 12.0f);
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecLightPositionRange), "_LightPositionRange");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecLightShadowData), "_LightShadowData");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecLightShadowBias), "ovrin_LightShadowBias");
    EXPECT_STREQ(BuiltinShaderVectorName(kShaderVecShadowFadeCenterAndType), "ovrin_ShadowFadeCenterAndType");
    SetCurrentGfxDevice(previous);
}

TEST(ShadowBlur, RadiusScaleAndNoShader)
{
    // The expected values fit the pixel count divided by that of 640 by 480 and held between 1 and
    // 2. 800 by 600 gives 480000 / 307200 = 1.5625; 2048 by 1536 would give 10.24 and stops at 2;
    // 320 by 480 would give 0.5 and rises to 1, as does an empty size.
    EXPECT_EQ(ShadowBlurRadiusScale(2048, 1536), 2.0f);
    EXPECT_EQ(ShadowBlurRadiusScale(320, 480), 1.0f);
    EXPECT_EQ(ShadowBlurRadiusScale(640, 480), 1.0f);
    EXPECT_FLOAT_EQ(ShadowBlurRadiusScale(800, 600), 1.5625f);
    EXPECT_EQ(ShadowBlurRadiusScale(0, 0), 1.0f);
    ovrintest::StartEngineForTests();
    ovrintest::FakeGfxDevice device;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    ovrintest::TestScene scene;
    RenderTexture& input = scene.MakeDetached<RenderTexture>();
    EXPECT_EQ(BlurScreenSpaceShadows(&input, 100.0f, 4.0f, 1.0f), &input)
        << "no blur shader: the input unblurred";
    SetCurrentGfxDevice(previous);
}

// The blur's hidden material may be destroyed by a script that destroys every material it finds
// (or by an engine restart): the next blur makes another rather than drawing with the freed one.
TEST(ShadowBlur, ABlurMaterialDestroyedByAnotherIsMadeAgain)
{
    ovrintest::StartEngineForTests();
    Fragmora::InitializeGlobals();
    ovrintest::FakeGfxDevice device;
    device.makesCombiners = true;
    GfxDevice* previous = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    ovrintest::TestScene scene;
    Shader& shader = scene.MakeDetached<Shader>();
    ASSERT_TRUE(shader.SetScript("Shader \"Hidden/Shadow-ScreenBlur\" { SubShader { Pass { Color (1, 1, 1, 1) } } }"));
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    mapper->AddShader(&shader, "Hidden/Shadow-ScreenBlur");
    // The blurred texture takes the current camera's size.
    Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Eye"));
    RenderManagerInstance().SetCurrentCamera(&camera);

    // The first round makes the material and deletes it; the second is the one that would draw
    // with a stale pointer. Getting the input back would mean that no blur was drawn, so both
    // rounds must return another texture.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        RenderTexture* input = RenderBufferManager::Get().GetTempBuffer(64, 64, 0, kRTFormatARGB32, 0);
        ASSERT_NE(input, nullptr);
        RenderTexture* blurred = BlurScreenSpaceShadows(input, 100.0f, 4.0f, 1.0f);
        ASSERT_NE(blurred, nullptr);
        EXPECT_NE(blurred, input) << "blurred with the material";
        RenderBufferManager::Get().ReleaseTempBuffer(blurred);
        std::vector<int> materials;
        // The IDs are gathered first and the objects deleted afterwards, so the search is over
        // before anything goes away. With an empty list the round would have deleted nothing and
        // the next would prove nothing.
        Object::FindInstanceIDsOfClassID(Material::kClassID, &materials, true);
        EXPECT_FALSE(materials.empty());
        for (int id : materials)
            Object::DeleteObject(Object::FindByInstanceIDUnlocked(id));
    }
    RenderManagerInstance().SetCurrentCamera(nullptr);
    // The slot is emptied before its mapper is deleted, and the pool is cleaned up while the fake
    // device is still the current one.
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
    RenderBufferManager::Get().Cleanup();
    SetCurrentGfxDevice(previous);
}
