/*
 * Runs the shell to check its display connections, content orientation and launch image names, and
 * how render plugin delegates are forwarded to. Display tests connect a second screen and follow
 * it through extents, resolution, buffers and disconnect, with listeners noting the screen list
 * and the camera targets that were reset. Orientation tests put a request to the screen manager
 * and then repaint, since the request takes effect in the repaint. The last tests need no running
 * shell and call the conversion, naming and forwarding code directly.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/Ovrin/GLESHelper.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OvrinView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ScreenManagerIPhone.h"
#include "Runtime/IOSPlatform/ShellHooks.h"

#include "Runtime/IOSPlatform/MotionSensors.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
// Holds the latest list alone, as the listener overwrites it, while s_ResetTargets below grows
// with each reset by a colour and a depth surface.
std::vector<const void*> s_DisplayList;
std::vector<RenderSurfaceGLES*> s_ResetTargets;

// Installs the two listeners around a test and removes them afterwards. They write to
// namespace-scope vectors, which are emptied first because they keep the values of the test
// before.
struct DisplayTest : ::testing::Test
{
    FakeClock clock;
    RecordingEngine engine;
    void SetUp() override
    {
        s_DisplayList.clear();
        s_ResetTargets.clear();
        SetDisplayListListener([](const void* const* screens, int count) { s_DisplayList.assign(screens, screens + count); });
        SetCameraTargetResetHook([](RenderSurfaceGLES* color, RenderSurfaceGLES* depth) {
            s_ResetTargets.push_back(color);
            s_ResetTargets.push_back(depth);
        });
    }
    void TearDown() override
    {
        SetDisplayListListener(nullptr);
        SetCameraTargetResetHook(nullptr);
    }
};

TEST_F(DisplayTest, TheMainScreenHasAConnectionWithWindowViewAndSurface)
{
    ShellRun run;
    run.Start();
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    EXPECT_EQ(main->screen(), GetMainPlatformScreen());
    EXPECT_TRUE(main->window()->visible);
    EXPECT_EQ(main->view(), run.controller->ovrinView());
    ASSERT_NE(main->surface(), nullptr);
    EXPECT_EQ(main->surface()->capturesScreenshots, 1);
    EXPECT_EQ(OvrinDisplayCount(), 1);
    EXPECT_EQ(s_DisplayList, std::vector<const void*>{GetMainPlatformScreen()});
    EXPECT_TRUE(ConsumePendingDisplaysUpdated());
}

TEST_F(DisplayTest, ASecondScreenConnectsRendersAtItsRequestAndResetsCamerasWhenItGoes)
{
    ShellRun run;
    run.Start();
    // The connection is looked up by this object's address, which serves as the screen's identity
    // in all the calls below.
    PlatformScreen external{1920.0f, 1080.0f, 1.0f, 1.0f};
    ConnectPlatformScreen(&external);
    ASSERT_TRUE(OvrinDisplayAvailable(&external));
    EXPECT_EQ(OvrinDisplayCount(), 2);
    EXPECT_EQ(s_DisplayList, (std::vector<const void*>{GetMainPlatformScreen(), &external}));
    // Its window stays hidden until the engine shows it; asking for its buffers starts rendering.
    DisplayConnection* connection = DisplayManager::Instance()->display(&external);
    EXPECT_EQ(connection->view(), nullptr);
    EXPECT_FALSE(connection->window()->visible);
    int width = 0, height = 0;
    // After this query the window is visible, so reading the extents is not free of side effects.
    OvrinDisplaySystemExtents(&external, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_TRUE(connection->window()->visible);

    // The call just stores the request: the surface is still 1920 wide after it and becomes 1280
    // by 720 in the next present.
    OvrinDisplaySetRenderingResolution(&external, 1280, 720);
    EXPECT_EQ(connection->surface()->targetW, 1920u);
    DisplayManager::Instance()->present();
    EXPECT_EQ(connection->surface()->targetW, 1280u);
    EXPECT_EQ(connection->surface()->targetH, 720u);
    EXPECT_EQ(connection->requestedWidth(), 1280.0f);

    // Kept for the check after the disconnect, where the two pointers are compared and not
    // followed.
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    OvrinDisplayRenderingBuffers(&external, &color, &depth);
    ASSERT_NE(color, nullptr);

    // What the display bindings read through the shell's hooks: the same extents, and the
    // display's render surfaces as its buffers; an unknown screen reads as 0 by 0 without buffers.
    const ShellHooks& hooks = GetShellHooks();
    ASSERT_NE(hooks.displaySystemExtents, nullptr);
    hooks.displaySystemExtents(&external, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    RenderSurfaceGLES* hookColor = nullptr;
    RenderSurfaceGLES* hookDepth = nullptr;
    hooks.displayRenderingBuffers(&external, &hookColor, &hookDepth);
    EXPECT_EQ(hookColor, connection->surface()->engineColorBuffer);
    EXPECT_EQ(hookDepth, connection->surface()->engineDepthBuffer);
    EXPECT_EQ(hookColor, color);
    // This screen is never connected. Width, height and both buffer pointers still hold the
    // external screen's values, so the zeros and nulls show that the hooks write their outputs for
    // an unknown screen too.
    PlatformScreen unknown{800.0f, 600.0f, 1.0f, 1.0f};
    hooks.displaySystemExtents(&unknown, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    hooks.displayRenderingBuffers(&unknown, &hookColor, &hookDepth);
    EXPECT_EQ(hookColor, nullptr);
    EXPECT_EQ(hookDepth, nullptr);
    DisconnectPlatformScreen(&external);
    // Cameras are reset once for the screen, with the colour and depth surfaces handed out
    // earlier.
    EXPECT_EQ(s_ResetTargets, (std::vector<RenderSurfaceGLES*>{color, depth}));
    EXPECT_FALSE(OvrinDisplayAvailable(&external));
    EXPECT_EQ(s_DisplayList, std::vector<const void*>{GetMainPlatformScreen()});
    // A disconnect of a screen without a connection is ignored.
    DisconnectPlatformScreen(&external);
    // Still the one pair from the first disconnect.
    EXPECT_EQ(s_ResetTargets.size(), 2u);
}

// Adds nothing to the display fixture; it gives the orientation tests a suite name of their own.
struct OrientationTest : DisplayTest
{
};

TEST_F(OrientationTest, AForcedOrientationRotatesTheContentWithoutRebuildingWhenTheSizeStays)
{
    ShellRun run;
    run.Start();
    OvrinView* view = run.controller->ovrinView();
    // The name of the system's colour renderbuffer stands for the surface's identity: a rebuild
    // would be expected to show as another name.
    const uint32_t systemRB = DisplayManager::Instance()->mainDisplay()->surfaceGLES()->systemColorRB;
    int rotations = 0;
    // The address of the counter is the observer's key, used again for the removal at the end.
    NotificationCenter::Default().AddObserver(&rotations, kOvrinViewDidRotate, [&](const Notification&) { ++rotations; });
    GetScreenManager()->RequestOrientation(2);
    run.controller->repaint();
    EXPECT_EQ(view->contentOrientation(), 2);
    EXPECT_EQ(rotations, 1);
    EXPECT_FALSE(view->needsRecreate());
    EXPECT_EQ(DisplayManager::Instance()->mainDisplay()->surfaceGLES()->systemColorRB, systemRB);
    // The same orientation again does nothing.
    run.controller->repaint();
    EXPECT_EQ(rotations, 1);
    // The screen state takes the orientation to the aspect of the surface (640 x 480 is landscape).
    EXPECT_EQ(GetScreenState().screenOrientation, 4);
    // The observer refers to a local of this test, so it must be gone before the test returns; a
    // later rotation would otherwise write to a dead variable.
    NotificationCenter::Default().RemoveObserver(&rotations);
}

// Without motion hardware the device's attitude reads as none, so what the frame stores is the
// orientation's correction alone.
TEST_F(OrientationTest, MotionFollowsEveryChangeOfTheContentOrientation)
{
    ShellRun run;
    run.Start();
    // The attitudes are quaternions with w last. Orientation 2 is a half turn about z. For 3, the
    // half angle has sine 0.707 and cosine -0.707, so it is 135 degrees and the turn 270; 4 is the
    // negated form of a 90 degree turn. Orientation 1 comes last, so that the identity has to
    // result from a change and not from the state at the start.
    const struct
    {
        int orientation;
        float attitude[4];
    } cases[] = {{2, {0, 0, 1, 0}},
                 {3, {0, 0, 0.70710677f, -0.70710677f}},
                 {4, {0, 0, -0.70710677f, -0.70710677f}},
                 {1, {0, 0, 0, 1}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        GetScreenManager()->RequestOrientation(c.orientation);
        run.controller->repaint();
        ASSERT_EQ(run.controller->ovrinView()->contentOrientation(), c.orientation);
        // The motion state is refreshed by polling, so it is read after this call.
        PollMotionSensors();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(GetDeviceMotionState().attitude[i], c.attitude[i]) << i;
    }
}

TEST_F(OrientationTest, AutorotationSwapsInTheAutorotatingControllerOnceAndFollowsTheDevice)
{
    ShellRun run;
    run.Start();
    // Both landscape directions are allowed before autorotation is requested with 5; portrait is
    // left out for the refusals below.
    GetScreenManager()->SetAutorotationAllowed(kAutorotateToLandscapeLeft, true);
    GetScreenManager()->SetAutorotationAllowed(kAutorotateToLandscapeRight, true);
    GetScreenManager()->RequestOrientation(5);
    run.controller->repaint();
    OvrinViewControllerBase* autorotating = run.controller->rootViewController();
    ASSERT_TRUE(autorotating->isAutorotating());
    // The second repaint, with the request unchanged, must keep the same controller object and not
    // swap in another.
    run.controller->repaint();
    EXPECT_EQ(run.controller->rootViewController(), autorotating);
    // Interface masks use the orientation number as the bit: 3 and 4 give 8 + 16 = 24.
    EXPECT_EQ(ShellSupportedInterfaceOrientations(), (1 << 3) | (1 << 4));
    EXPECT_FALSE(ShellShouldAutorotateToInterfaceOrientation(1));

    run.controller->deviceOrientationDidChange(4);
    EXPECT_EQ(run.controller->ovrinView()->contentOrientation(), 4);
    // Portrait is not allowed: the interface stays.
    run.controller->deviceOrientationDidChange(1);
    EXPECT_EQ(run.controller->ovrinView()->contentOrientation(), 4);

    // A fixed orientation ends autorotation: the repaint puts in a controller that supports just
    // this one, with mask 1 << 1 = 2.
    GetScreenManager()->RequestOrientation(1);
    run.controller->repaint();
    EXPECT_FALSE(run.controller->rootViewController()->isAutorotating());
    EXPECT_EQ(run.controller->rootViewController()->supportedInterfaceOrientations(), 2);
}

TEST(Orientation, ConversionsMasksAndRotations)
{
    int mask = 0;
    // An orientation of 0 falls back to 1. The engine's mask counts bits from orientation 1, so 1
    // gives 1 and 4 gives 1 << 3 = 8, one bit lower than the interface masks above.
    EXPECT_EQ(EngineOrientationAndMask(0, &mask), 1);
    EXPECT_EQ(mask, 1);
    EXPECT_EQ(EngineOrientationAndMask(4, &mask), 4);
    EXPECT_EQ(mask, 8);
    // A number outside the known orientations falls back to 1 as well.
    EXPECT_EQ(EngineOrientationFromInterface(7), 1);
    // For 5, which names no single direction, the rotation is the identity.
    const Transform2D identity = RotationForOrientation(5);
    EXPECT_EQ(identity.a, 1.0f);
    EXPECT_EQ(identity.b, 0.0f);
    // Compared exactly, so the quarter turn must hold a true 0 and 1; a cosine worked out in
    // floating point would leave a small remainder.
    const Transform2D quarter = RotationForOrientation(3);
    EXPECT_EQ(quarter.a, 0.0f);
    EXPECT_EQ(quarter.b, 1.0f);
    // From an orientation to itself there is nothing to turn, so the quarter turn cancels out.
    const Transform2D back = RelativeRotation(3, 3);
    EXPECT_EQ(back.a, 1.0f);
    EXPECT_EQ(back.c, 0.0f);
}

TEST(SplashScreen, LaunchImageNamesFollowDeviceScaleSystemAndOrientation)
{
    // The first and last rows differ in the scale alone, 2 against 3, and give the same name: at a
    // height of 667 the suffix stays @2x. The landscape row keeps the portrait height, 736h, in
    // its name.
    const struct
    {
        LaunchImageQuery query;
        const char* name;
    } cases[] = {
        {{false, 2.0f, 375, 667, true, true, false, 1, true, false}, "LaunchImage-800-667h@2x"},
        {{false, 3.0f, 414, 736, true, true, true, 3, false, true}, "LaunchImage-800-Landscape-736h@3x"},
        {{true, 2.0f, 768, 1024, true, false, true, 1, true, true}, "LaunchImage-700-Portrait@2x~ipad"},
        {{false, 1.0f, 320, 480, false, false, false, 1, true, false}, "LaunchImage"},
        {{false, 3.0f, 375, 667, true, true, false, 1, true, false}, "LaunchImage-800-667h@2x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaunchImageName(c.query), c.name);
}

TEST(RenderPluginDelegates, TheArrayForwardsEveryHookInOrderAndSkipsWhatAnElementLeavesOut)
{
    struct Recorder : RenderPluginDelegate
    {
        explicit Recorder(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
        void onFrameResolved() override { log.push_back(std::string(name) + " resolved"); }
        void onOrientationChange(int o) override { log.push_back(std::string(name) + " orientation " + std::to_string(o)); }
        void didBecomeActive() override { log.push_back(std::string(name) + " active"); }
        // A reference to one log shared by both recorders, so the order of calls between them can
        // be seen.
        std::vector<std::string>& log;
        const char* name;
    };
    // Overrides nothing, so the array has to get past it between the two recorders without
    // stopping.
    struct OnlyInited : RenderPluginDelegate
    {
    };
    std::vector<std::string> log;
    Recorder first(log, "first"), second(log, "second");
    OnlyInited plain;
    RenderPluginArrayDelegate array;
    array.delegateArray = {&first, &plain, &second};
    OvrinDisplaySurfaceBase surface{};
    // Passes the surface to the elements as well, including the plain one, which stores it through
    // the base class.
    array.mainDisplayInited(&surface);
    EXPECT_EQ(plain.mainDisplaySurface, &surface);
    array.onFrameResolved();
    array.onOrientationChange(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first resolved", "second resolved", "first orientation 3", "second orientation 3"}));
    // The array is not called after this; the entries below come from the notification alone.
    log.clear();
    // Every element subscribed to the life-cycle notifications when the main display was ready.
    NotificationCenter::Default().Post("ApplicationDidBecomeActiveNotification", nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first active", "second active"}));
}
}
}
