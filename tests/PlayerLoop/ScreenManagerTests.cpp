/*
 * Checks the screen manager against a recording platform: a subclass overrides the platform hooks
 * and turns each call into a line of text, so a test can compare what the base asked for and in
 * what order. The first tests work on local managers and cover resolution requests, defaults,
 * cursor state and orientation. The fixture-based ones need the engine running, since they use the
 * player settings slot, the process-wide screen manager and the blit texture's object lifetime.
 */
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/PlayerLoop/Player/LowerResBlitTexture.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "tests/Support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// Records what the base asks of the platform.
class PlatformScreen : public ScreenManager
{
public:
    void SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        calls.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) +
                        (fullscreen ? " full " : " window ") + std::to_string(refreshRate));
        // The base compares a later full-screen request with this flag, so the recorder has to
        // store it as a platform would; otherwise the last step of the resolution test would not
        // start from a known windowed state.
        m_IsFullscreen = fullscreen;
    }
    void SetShowCursor(bool show) override { calls.push_back(show ? "show cursor" : "hide cursor"); }
    void SetCursorLock(bool lock) override { calls.push_back(lock ? "lock" : "unlock"); }
    void RequestOrientation(int orientation) override
    {
        calls.push_back("orientation " + std::to_string(orientation));
    }

    std::vector<std::string> calls;
};

TEST(ScreenManagerTest, ARequestedSizeWaitsForBothFieldsWhileFullScreenAppliesAlone)
{
    PlatformScreen screen;
    // A height of -1 means not requested, so the size is incomplete: the recorded call carries 0x0
    // and rate 0 instead of 640 and 60, and only the full-screen change goes through.
    screen.RequestResolution(640, -1, 1, 60);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"resolution 0x0 full 0"});
    // Applying consumes the request, so a second call finds nothing to do.
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    screen.calls.clear();
    screen.RequestResolution(640, 960, 2, 30); // only 1 means full screen
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"resolution 640x960 window 30"});
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    // A full-screen request equal to the current state changes nothing, yet counts as applied.
    screen.calls.clear();
    screen.RequestResolution(-1, -1, 0, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.calls.empty());
}

TEST(ScreenManagerTest, BaseDefaultsAndSizes)
{
    ScreenManager screen;
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    EXPECT_EQ(screen.GetRequestedOrientation(), 0);
    EXPECT_TRUE(screen.GetAllowCursorLock());
    EXPECT_FALSE(screen.GetCursorInsideWindow());
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_TRUE(screen.GetResolutions().empty());
    // Sizes round to the nearest whole number: 319.5 becomes 320, where truncation would give 319,
    // and 480.4 becomes 480.
    screen.SetScreenSize(319.5f, 480.4f);
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(screen.GetHeight(), 480);
    ScreenResolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.refreshRate, 0);
}

TEST(ScreenManagerTest, CursorStateGoesThroughThePlatform)
{
    PlatformScreen screen;
    screen.SetCursorInsideWindow(true);
    screen.SetCursorInsideWindow(true);
    // Repeating the same state is still passed on, not filtered. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"show cursor", "show cursor"}));
    screen.calls.clear();
    // Allowing the lock records nothing; only withdrawing the permission makes the platform
    // unlock.
    screen.SetAllowCursorLock(true);
    screen.SetAllowCursorLock(false);
    EXPECT_EQ(screen.calls, std::vector<std::string>{"unlock"});
    EXPECT_FALSE(screen.GetAllowCursorLock());
}

int s_RotationAttempts = 0;

TEST(ScreenManagerTest, AutorotationBitsAndDefaultOrientation)
{
    SetAttemptRotationToDeviceOrientation([] { ++s_RotationAttempts; });
    PlatformScreen screen;
    for (int bit : {1, 2, 4, 8})
        screen.SetAutorotationAllowed(bit, true);
    // The four bits add up to 15; clearing this one, worth 8, leaves 7. Clearing attempts a
    // rotation just as setting does, hence five attempts.
    screen.SetAutorotationAllowed(kAutorotateToLandscapeRight, false);
    EXPECT_EQ(screen.GetAutorotationMask(), 7u);
    EXPECT_EQ(s_RotationAttempts, 5);
    // The hook outlives this screen manager, so it is removed before other tests run.
    SetAttemptRotationToDeviceOrientation(nullptr);

    // Indexed by the setting's value: 2 gives landscape right and 3 landscape left. Values outside
    // 0 to 3 request nothing.
    const int expected[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    for (int setting = 0; setting < 4; ++setting)
    {
        screen.calls.clear();
        screen.ApplyDefaultOrientation(setting);
        EXPECT_EQ(screen.calls, std::vector<std::string>{"orientation " + std::to_string(expected[setting])});
    }
    screen.calls.clear();
    screen.ApplyDefaultOrientation(4);
    screen.ApplyDefaultOrientation(-1);
    EXPECT_TRUE(screen.calls.empty());
}

using ScreenSettingsTest = ManagerTest;

TEST_F(ScreenSettingsTest, AutorotationFollowsThePlayerSettings)
{
    ScreenManager screen;
    screen.InitAutorotationFromPlayerSettings(); // no settings yet: nothing
    EXPECT_EQ(screen.GetAutorotationMask(), 0u);
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    // Only two flags are turned off; the expected mask relies on the other two being on by
    // default.
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeRight = false;
    SetGameManagerSlot(kPlayerSettingsSlot, settings);
    screen.InitAutorotationFromPlayerSettings();
    EXPECT_EQ(screen.GetAutorotationMask(), static_cast<unsigned>(kAutorotateToPortrait | kAutorotateToLandscapeLeft));
}

TEST_F(ScreenSettingsTest, EngineStartUpMakesTheOneScreenManager)
{
    EXPECT_NE(GetScreenManager(), nullptr);
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
    InitScreenManager(std::make_unique<PlatformScreen>());
    EXPECT_NE(dynamic_cast<PlatformScreen*>(GetScreenManager()), nullptr);
    // Replaces the recorder with a default manager, so later tests do not meet it.
    InitScreenManager();
}

TEST_F(ScreenSettingsTest, TheLowerResolutionBlitTextureLivesWithTheScreenManager)
{
    // Declared outside the block so the texture can still be looked up once its screen manager is
    // gone.
    int id = 0;
    {
        ScreenManager screen;
        LowerResBlitTexture& texture = screen.GetLowerResBlitTexture();
        EXPECT_EQ(&screen.GetLowerResBlitTexture(), &texture);
        EXPECT_EQ(texture.GetHideFlags(), 13u);
        EXPECT_EQ(texture.GetDimension(), 2);
        EXPECT_EQ(texture.CountMipmaps(), 1);
        texture.SetDataSize(160, 240);
        EXPECT_EQ(texture.GetDataWidth(), 160);
        id = texture.GetInstanceID();
        EXPECT_LT(id, 0);

        // Destroyed by someone else: the next request makes a new one.
        Object::DeleteObject(&texture);
        LowerResBlitTexture& again = screen.GetLowerResBlitTexture();
        // IDs are compared rather than addresses, because a new object may reuse the freed memory.
        EXPECT_NE(again.GetInstanceID(), id);
        id = again.GetInstanceID();
    }
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
}
}
}
