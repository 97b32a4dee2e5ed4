// Camera rendering on the recording device: the render messages around the loop and a script's
// re-entry, and the level's render settings and a camera's sky saved and read back.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Rendering/RenderingTestClasses.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char kReentry[] =
    "Attempting to render from a camera that is currently rendering. Create a copy of the camera "
    "(Camear.CopyFrom) if you wish to do this.";

class CameraRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        renderingtest::MessageLog().clear();
    }
    void TearDown() override
    {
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
        ++attempts;
    };
    ovrintest::LogCapture log;
    CameraCullResults results;
    CameraCull(camera, CullFlagsForCamera(camera), results);
    CameraRender(camera, results, kRenderFlagSetTarget);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(log.CountMessagesContaining(kReentry), 1u);
    EXPECT_FALSE(camera.IsRendering()) << "the frame's render completed";
    EXPECT_EQ(renderingtest::MessageLog(), (std::vector<std::string>{"Eye.OnPreCull", "Eye.OnPreRender",
                                                                     "Eye.OnPostRender", "Eye.OnPreCull"}));

    // Flag 0x20 (a replacement-shader render) sends no messages.
    renderingtest::OnMessage() = nullptr;
    renderingtest::MessageLog().clear();
    CameraRender(camera, results, kRenderFlagSetTarget | kRenderFlagNoMessages);
    EXPECT_TRUE(renderingtest::MessageLog().empty()) << ::testing::PrintToString(renderingtest::MessageLog());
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
