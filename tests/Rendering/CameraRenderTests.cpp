// Camera rendering on the recording device: the render messages around the loop and a script's
// re-entry, both eyes of a stereo screen, the flare layer, and the level's render settings and a
// camera's sky saved and read back.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Looked for as a substring of the captured log, so it has to match the engine's warning letter
// for letter, its spelling included.
const char kReentry[] =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
    "(Camear.CopyFrom) if you wish to do this.";

// Puts a recording device in place of the current one, so a test can read from m_Device what
// reached the device. m_Scene is declared after m_Device and is therefore destroyed before it,
// though after TearDown has put the earlier device back.
class CameraRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        // The message log outlives a test and the checks compare it whole, so it has to be empty
        // at the start.
        renderingtest::MessageLog().clear();
    }
    void TearDown() override
    {
        // The handler may hold references to the finished test's locals, so it is dropped before
        // the scene's objects are destroyed.
        renderingtest::OnMessage() = nullptr;
        SetCurrentGfxDevice(m_Previous);
    }

    ovrintest::FakeGfxDevice m_Device;
    ovrintest::TestScene m_Scene;

private:
    GfxDevice* m_Previous = nullptr;
};
}

TEST_F(CameraRenderTest, RenderMessagesSurroundTheLoopAndARenderFromOnPostRenderIsRefusedWithTheWarning)
{
    GameObject& object = m_Scene.MakeActive("Eye");
    m_Scene.AddComponent<RenderingMessageProbe>(object);
    Camera& camera = m_Scene.AddComponent<Camera>(object);
    int attempts = 0;
    // Runs inside the message, while the camera's render is still on the stack. Acting on
    // OnPostRender alone also keeps the OnPreCull sent by the nested cull from starting a further
    // attempt.
    renderingtest::OnMessage() = [&](Component& receiver, const std::string& message)
    {
        if (message != "OnPostRender")
            return;
        Camera* same = receiver.GetGameObject().QueryComponent<Camera>();
        ASSERT_NE(same, nullptr);
        EXPECT_TRUE(same->IsRendering());
        CameraCullResults again;
        CameraCull(*same, CullFlagsForCamera(*same), again);
        CameraRender(*same, again, kRenderFlagSetTarget);
        // Counted after the refused call has returned, so 1 means that the refusal came back
        // normally and that no second OnPostRender was sent.
        ++attempts;
    };
    ovrintest::LogCapture log;
    CameraCullResults results;
    CameraCull(camera, CullFlagsForCamera(camera), results);
    CameraRender(camera, results, kRenderFlagSetTarget);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(log.CountMessagesContaining(kReentry), 1u);
    EXPECT_FALSE(camera.IsRendering()) << "the frame's render completed";
    // The first three messages come from the outer cull and render. The last OnPreCull comes from
    // the nested cull, which is allowed during a render; no OnPreRender follows it because
    // CameraRender gives up before sending one.
    EXPECT_EQ(renderingtest::MessageLog(), (std::vector<std::string>{"Eye.OnPreCull", "Eye.OnPreRender",
                                                                     "Eye.OnPostRender", "Eye.OnPreCull"}));

    // Flag 0x20 (a replacement-shader render) sends no messages.
    renderingtest::OnMessage() = nullptr;
    renderingtest::MessageLog().clear();
    // The earlier results are rendered again without a new cull, so OnPreRender and OnPostRender
    // are the messages the flag has to hold back here.
    CameraRender(camera, results, kRenderFlagSetTarget | kRenderFlagNoMessages);
    EXPECT_TRUE(renderingtest::MessageLog().empty()) << ::testing::PrintToString(renderingtest::MessageLog());
}

// Non-finite stored fog and flare values take their defaults in the consistency check; finite
// ones, even odd ones, stay as stored.
TEST_F(CameraRenderTest, StoredNonFiniteFogAndFlareValuesTakeTheirDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float stored;
        bool kept;
    };
    const Case cases[] = {{nan, false}, {infinity, false}, {-infinity, false}, {-2.0f, true}, {40.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        RenderSettings& settings = m_Scene.MakeDetached<RenderSettings>();
        settings.Reset();
        settings.m_FlareStrength = settings.m_FlareFadeSpeed = c.stored;
        settings.m_LinearFogStart = settings.m_LinearFogEnd = c.stored;
        RenderSettings& loaded = m_Scene.MakeDetached<RenderSettings>();
        // The value goes through the stored bytes into a second object, so the check meets it as
        // data just read, not as a value set by code.
        ovrintest::ReadObject(loaded, ovrintest::WriteObject(settings));
        loaded.CheckConsistency();
        // Exact comparison works even for the NaN row: there the default is the expected value,
        // and NaN, which equals nothing, is not compared against. An infinity row gives fog from 0
        // to 300; the 40 row gives 40 for both ends.
        EXPECT_EQ(loaded.m_FlareStrength, c.kept ? c.stored : RenderSettings::kDefaultFlareStrength);
        EXPECT_EQ(loaded.m_FlareFadeSpeed, c.kept ? c.stored : RenderSettings::kDefaultFlareFadeSpeed);
        EXPECT_EQ(loaded.m_LinearFogStart, c.kept ? c.stored : 0.0f);
        EXPECT_EQ(loaded.m_LinearFogEnd, c.kept ? c.stored : 300.0f);
    }
}

TEST_F(CameraRenderTest, RenderSettingsAndSkyboxesLoadBackEqual)
{
    RenderSettings& settings = m_Scene.MakeDetached<RenderSettings>();
    settings.Reset();
    settings.m_Fog = true;
    settings.m_FogMode = 2;
    settings.m_FogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    settings.m_FogDensity = 0.25f;
    settings.m_LinearFogStart = 3;
    settings.m_LinearFogEnd = 70;
    settings.m_AmbientLight = ColorRGBAf(0.5f, 0.6f, 0.7f, 1);
    settings.m_HaloStrength = 0.75f;
    settings.m_FlareStrength = 0.5f;
    settings.m_FlareFadeSpeed = 2;
    settings.m_SkyboxMaterial = PPtr<Material>(4321);
    settings.m_SpotCookie = PPtr<Texture2D>(99);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(settings);
    RenderSettings& loaded = m_Scene.MakeDetached<RenderSettings>();
    ovrintest::ReadObject(loaded, bytes);
    // Equal bytes cover the stored fields that are not read one by one below. A field missing from
    // both the writing and the reading would pass here, which is why some are also compared
    // directly.
    EXPECT_EQ(ovrintest::WriteObject(loaded), bytes);
    EXPECT_TRUE(loaded.m_Fog);
    EXPECT_EQ(loaded.m_FogMode, 2);
    EXPECT_EQ(loaded.m_LinearFogEnd, 70.0f);
    EXPECT_EQ(loaded.m_AmbientLight.g, 0.6f);
    EXPECT_EQ(loaded.m_SkyboxMaterial.GetInstanceID(), 4321);
    EXPECT_EQ(loaded.m_SpotCookie.GetInstanceID(), 99);

    Skybox& sky = m_Scene.MakeDetached<Skybox>();
    sky.m_CustomSkybox = PPtr<Material>(777);
    const std::vector<uint8_t> skyBytes = ovrintest::WriteObject(sky);
    Skybox& loadedSky = m_Scene.MakeDetached<Skybox>();
    ovrintest::ReadObject(loadedSky, skyBytes);
    EXPECT_EQ(ovrintest::WriteObject(loadedSky), skyBytes);
    EXPECT_EQ(loadedSky.m_CustomSkybox.GetInstanceID(), 777);
}

namespace
{
// What the device held when each eye's "OnPreRender" arrived.
struct EyeRecord
{
    Matrix4x4f view, projection;
    size_t cameraIntermediates = 0;
    std::string lastStereoTarget;
};

// Walks the log from its end, so the newest match wins; rfind with position 0 tests for a prefix.
// With "SetStereoTarget 0" logged before "SetStereoTarget 1" it returns the latter, and with no
// match an empty string.
std::string LastLogged(const std::vector<std::string>& log, const std::string& prefix)
{
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->rfind(prefix, 0) == 0)
            return *it;
    return std::string();
}

void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " element " << i;
}
}

TEST_F(CameraRenderTest, AStereoScreenRendersTheLeftThenTheRightEyeAndKeepsOneFrameRenderersForTheSecond)
{
    RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    GameObject& object = m_Scene.MakeActive("Eye");
    object.FindTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    m_Scene.AddComponent<RenderingMessageProbe>(object);
    Camera& camera = m_Scene.AddComponent<Camera>(object);
    camera.SetStereoSeparation(0.5f);
    camera.SetStereoConvergence(4.0f);
    camera.SetAspect(2.0f);

    // An explicit projection stays the camera's after both eyes; the implicit view comes back.
    Matrix4x4f explicitProjection;
    // A field of view of 45 against the camera's 60 lets the expected skew show which of the two
    // the eyes are computed from.
    explicitProjection.SetPerspective(45.0f, 2.0f, 0.5f, 50.0f);
    camera.SetProjectionMatrix(explicitProjection);
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();

    std::vector<EyeRecord> eyes;
    renderingtest::OnMessage() = [&](Component& receiver, const std::string& message)
    {
        if (message != "OnPreRender")
            return;
        Camera* rendered = receiver.GetGameObject().QueryComponent<Camera>();
        ASSERT_NE(rendered, nullptr);
        // By the time of this message the eye's matrices and target are already on the device.
        // They are copied here because after the frame the camera has its own matrices back.
        eyes.push_back({m_Device.view, m_Device.projection, rendered->GetIntermediateRenderers().Count(),
                        LastLogged(m_Device.log, "SetStereoTarget")});
    };
    Matrix4x4f identity;
    identity.SetIdentity();
    CreateMeshIntermediateRenderer(identity, nullptr, PPtr<Material>(), 0, false, false, 0, &camera);

    GetRenderingHooks().isStereoscopic = [] { return true; };
    ASSERT_TRUE(camera.IsStereoEnabled());
    m_Device.log.clear();
    RenderCameras();
    GetRenderingHooks().isStereoscopic = nullptr;

    ASSERT_EQ(eyes.size(), 2u);
    // The skew follows the camera's field of view (60), not the explicit projection's.
    const float skew = 0.25f / (4.0f * std::tan(60.0f * 3.1415927f / 180.0f * 0.5f) * 2.0f);
    for (int eye = 0; eye < 2; ++eye)
    {
        const float s = eye == 0 ? -1.0f : 1.0f;
        Matrix4x4f expectedView = view, expectedProjection = explicitProjection;
        // Element 12 is the x translation of a column-major matrix. With the camera at x = 1 it is
        // -1, so the left eye expects -1.25 and the right -0.75.
        expectedView[12] += s * 0.25f;
        // Element 8 is column 2, row 0: x in terms of depth, 0 in the symmetric projection. The
        // skew is 0.25 / (4 * tan 30 * 2), about 0.054, so the left eye gets +0.054 and the right
        // -0.054; with 45 degrees it would be about 0.075.
        expectedProjection[8] -= s * skew;
        SCOPED_TRACE(eye);
        ExpectMatrixNear(eyes[eye].view, expectedView, "view");
        ExpectMatrixNear(eyes[eye].projection, expectedProjection, "projection");
        EXPECT_EQ(eyes[eye].lastStereoTarget, "SetStereoTarget " + std::to_string(eye));
        EXPECT_EQ(eyes[eye].cameraIntermediates, 1u) << "the first eye keeps the one-frame renderers";
    }
    EXPECT_EQ(camera.GetIntermediateRenderers().Count(), 0u) << "the second eye clears them";
    // Chosen once for the left eye and once more after the right eye, to put the target back.
    EXPECT_EQ(m_Device.Count("SetStereoTarget 0"), 2);
    EXPECT_EQ(m_Device.Count("SetStereoTarget 1"), 1);
    EXPECT_EQ(LastLogged(m_Device.log, "SetStereoTarget"), "SetStereoTarget 0") << "the left eye's target after";
    // Both eyes are culled before either is rendered, hence the two OnPreCull at the start; the
    // remaining pairs are the left and then the right eye.
    EXPECT_EQ(renderingtest::MessageLog(),
              (std::vector<std::string>{"Eye.OnPreCull", "Eye.OnPreCull", "Eye.OnPreRender", "Eye.OnPostRender",
                                        "Eye.OnPreRender", "Eye.OnPostRender"}));

    // A view with the right numbers that had become explicit would stop following the transform,
    // so the flags are checked as well as the matrices.
    EXPECT_TRUE(camera.IsWorldToCameraImplicit());
    EXPECT_FALSE(camera.IsProjectionImplicit());
    ExpectMatrixNear(camera.GetWorldToCameraMatrix(), view, "restored view");
    ExpectMatrixNear(camera.GetProjectionMatrix(), explicitProjection, "restored projection");

    // A mono screen renders once and selects no eye.
    eyes.clear();
    m_Device.log.clear();
    RenderCameras();
    EXPECT_EQ(eyes.size(), 1u);
    EXPECT_EQ(m_Device.Count("SetStereoTarget 0") + m_Device.Count("SetStereoTarget 1"), 0);
    RenderManagerInstance().SetWindowRect(Rectf(0.0f, 0.0f, 128.0f, 128.0f));
}

TEST_F(CameraRenderTest, AStereoCameraDestroyedByItsFirstEyesCullStopsWithoutTouchingIt)
{
    GameObject& object = m_Scene.MakeActive("Eye");
    m_Scene.AddComponent<RenderingMessageProbe>(object);
    m_Scene.AddComponent<Camera>(object);
    // The probe is a component of its own on the same object, so it can still receive messages
    // once the camera is gone. A further OnPreCull would then find no camera to destroy but would
    // still be logged, and the comparison below would show it.
    renderingtest::OnMessage() = [](Component& receiver, const std::string& message)
    {
        if (message == "OnPreCull")
            if (Camera* camera = receiver.GetGameObject().QueryComponent<Camera>())
                DestroyObjectImmediate(camera);
    };
    GetRenderingHooks().isStereoscopic = [] { return true; };
    m_Device.log.clear();
    RenderCameras();
    GetRenderingHooks().isStereoscopic = nullptr;
    EXPECT_EQ(renderingtest::MessageLog(), (std::vector<std::string>{"Eye.OnPreCull"}));
    EXPECT_EQ(m_Device.Count("SetStereoTarget 0") + m_Device.Count("SetStereoTarget 1"), 0);
}

namespace
{
// At file scope because renderFlares is a plain function pointer, whose lambda cannot capture.
// Both hooks append here, which makes their order visible.
std::vector<std::string> s_FlareCalls;
}

TEST_F(CameraRenderTest, AnEnabledFlareLayerDrawsTheFlaresBeforeTheRenderObjectCallbacks)
{
    struct Case
    {
        const char* name;
        bool hasLayer, layerEnabled, replacement;
        std::vector<std::string> calls;
    };
    // The last row has its flare layer enabled, so its empty list shows that the replacement
    // shader alone suppresses both the flares and the callbacks.
    const Case cases[] = {
        {"no flare layer", false, false, false, {"OnRenderObject"}},
        {"disabled flare layer", true, false, false, {"OnRenderObject"}},
        {"enabled flare layer", true, true, false, {"RenderFlares Eye", "OnRenderObject"}},
        {"replacement shader", true, true, true, {}},
    };
    // The flare manager's entry goes back afterwards.
    void (*const flareManagerEntry)() = GetRenderingHooks().renderFlares;
    // Records the current camera's name too, so the expected "RenderFlares Eye" also proves that
    // the camera is current while its flares are drawn.
    GetRenderingHooks().renderFlares = [] {
        Camera* current = RenderManagerInstance().GetCurrentCamera();
        s_FlareCalls.push_back(std::string("RenderFlares ") +
                               (current != nullptr ? current->GetGameObject().GetName() : "none"));
    };
    GetRenderingHooks().callOnRenderObject = [](Behaviour&) { s_FlareCalls.push_back("OnRenderObject"); };
    Shader& replacement = m_Scene.MakeDetached<Shader>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::TestScene scene;
        GameObject& object = scene.MakeActive("Eye");
        Camera& camera = scene.AddComponent<Camera>(object);
        if (c.hasLayer)
            scene.AddComponent<FlareLayer>(object).SetEnabled(c.layerEnabled);
        // Registers the camera itself as the behaviour to call back. The node lives on the stack
        // and has to leave the manager's list, as it does below, before the row's scope ends.
        ListNode<Behaviour> callback(&camera);
        RenderManagerInstance().AddOnRenderObject(callback);
        CameraCullResults results;
        CameraCull(camera, CullFlagsForCamera(camera), results);
        if (c.replacement)
            results.replacementShader = PPtr<Shader>(&replacement);
        // Cleared after the cull, so the list holds what the render alone calls.
        s_FlareCalls.clear();
        CameraRender(camera, results, kRenderFlagSetTarget);
        EXPECT_EQ(s_FlareCalls, c.calls);
        callback.RemoveFromList();
    }
    GetRenderingHooks().renderFlares = flareManagerEntry;
    GetRenderingHooks().callOnRenderObject = nullptr;
}
