/*
 * Drives the shell's life cycle inside the test process and compares the engine calls each step
 * causes, in order, with an expected list. RecordingEngine collects those calls and Take() hands
 * over the ones since the last Take(), so a Take() whose result is dropped marks where the next
 * check begins. Making a ShellRun covers launch and Start() carries it through to the first
 * frames; the tests then send application events or call the controller directly. Application,
 * notification and splash state is global, so tests that change it put it back. The last test runs
 * ApplicationMain with a delegate of its own instead of the controller.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/Application.h"
#include "Platform/Application/DisplayLink.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/PlatformValue.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using Calls = std::vector<std::string>;

TEST(ShellLifeCycle, StartUpRunsEngineWithoutGraphicsThenGraphicsLevelTwoFramesAndTheDisplayLinkOnALaterTurn)
{
    FakeClock clock;
    RecordingEngine engine;
    // Set before the ShellRun, whose launch already shows the splash and its indicator. The style
    // is global, so the test ends by setting it to -1.
    SetLoadingActivityIndicatorStyle(0);
    ShellRun run;
    // Launching: the engine without graphics, the API, displays and views; the splash shows.
    EXPECT_EQ(RecordingEngine::Take(), Calls{"InitApplicationNoGraphics"});
    EXPECT_EQ(OvrinSelectedRenderingAPI(), 3);
    ASSERT_NE(DisplayManager::Instance(), nullptr);
    EXPECT_NE(run.controller->ovrinView(), nullptr);
    EXPECT_TRUE(IsSplashScreenShown());
    EXPECT_TRUE(IsActivityIndicatorShown());
    // At this point the start is only queued: the engine has no graphics and there is no display
    // link until the run loop turns.
    EXPECT_TRUE(startScheduled);
    EXPECT_FALSE(engineStarted);
    EXPECT_EQ(run.controller->displayLink(), nullptr);

    run.Start();
    EXPECT_EQ(RecordingEngine::Take(), (Calls{"InitApplicationGraphics", "LoadApplication", "PlayerLoopStep", "PlayerLoopStep",
                                              "SetPlayerFocus(true)"}));
    EXPECT_TRUE(gfxInited);
    EXPECT_TRUE(engineStarted);
    EXPECT_FALSE(IsSplashScreenShown());
    EXPECT_FALSE(IsActivityIndicatorShown());
    ASSERT_NE(run.controller->displayLink(), nullptr);
    // Of the two frames only the second is presented.
    OvrinDisplaySurfaceGLES* surface = DisplayManager::Instance()->mainDisplay()->surfaceGLES();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->layer->GetPresentCount(), 1);
    SetLoadingActivityIndicatorStyle(-1);
}

// Launch has already queued the start, and the resign and activation come while it is still
// pending. If every activation queued a start, InitApplicationGraphics would be counted twice.
TEST(ShellLifeCycle, ASecondActivationBeforeTheStartSchedulesNothingMore)
{
    RecordingEngine engine;
    ShellRun run;
    ApplicationResignActive();
    ApplicationBecomeActive();
    RecordingEngine::Take();
    // Runs until nothing is left to do, so a second queued start would also have run before the
    // count.
    RunLoopRunUntilIdle();
    const Calls calls = RecordingEngine::Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "InitApplicationGraphics"), 1);
}

TEST(ShellLifeCycle, ResignPausesWithAnUncheckedFrameAndBecomingActiveResumesOnlyAfterAResign)
{
    FakeClock clock;
    RecordingEngine engine;
    ShellRun run;
    run.Start();
    RecordingEngine::Take();

    ApplicationResignActive();
    // The order matters: focus goes first, then the pause, then one last frame stepped after the
    // pause.
    EXPECT_EQ(RecordingEngine::Take(), (Calls{"SetPlayerFocus(false)", "PausePlayer(true)", "PlayerLoopStepUnchecked"}));
    EXPECT_TRUE(didResignActive);
    ApplicationBecomeActive();
    EXPECT_EQ(RecordingEngine::Take(), (Calls{"PausePlayer(false)", "SetPlayerFocus(true)"}));
    EXPECT_FALSE(didResignActive);

    // Background and foreground alone change nothing in the engine; terminate shuts it down.
    ApplicationEnterBackground();
    // The application was active, so entering the background resigns first; these three calls are
    // the resign's.
    EXPECT_EQ(RecordingEngine::Take(), (Calls{"SetPlayerFocus(false)", "PausePlayer(true)", "PlayerLoopStepUnchecked"}));
    ApplicationEnterForeground();
    EXPECT_EQ(RecordingEngine::Take(), Calls{});
    ApplicationBecomeActive();
    RecordingEngine::Take();
    ApplicationTerminate();
    // Terminating while active also passes through the resign, and only ShutdownApplication is
    // added.
    EXPECT_EQ(RecordingEngine::Take(), (Calls{"SetPlayerFocus(false)", "PausePlayer(true)", "PlayerLoopStepUnchecked", "ShutdownApplication"}));
}

TEST(ShellLifeCycle, AnActivationNotPrecededByAResignOnlySetsTheFocus)
{
    RecordingEngine engine;
    ShellRun run;
    run.Start();
    RecordingEngine::Take();
    // Called on the controller directly, with no resign before it, so there is no pause to lift
    // and PausePlayer(false) must not appear.
    run.controller->DidBecomeActive();
    EXPECT_EQ(RecordingEngine::Take(), Calls{"SetPlayerFocus(true)"});
}

// What the system hands the application reaches native plug-ins first, as a notification from
// the controller, and then the player.
TEST(ShellLifeCycle, TheSystemsHandOversArePostedForPlugInsBeforeThePlayerGetsThem)
{
    RecordingEngine engine;
    ShellRun run;
    ResetPlatformNotifications();
    // A copy of what the observer saw, with the player's state at that moment in the three
    // "Before" fields.
    struct Posting
    {
        std::string name;
        const void* object;
        std::vector<std::string> keys;
        size_t remoteBefore;
        size_t tokenBefore;
        std::string errorBefore;
    };
    std::vector<Posting> postings;
    // Only its address is used, as the key that registers the observer and later removes it.
    int observer = 0;
    for (const char* name : {kOvrinOnOpenURL, kOvrinDidReceiveRemoteNotification,
                             kOvrinDidRegisterForRemoteNotificationsWithDeviceToken,
                             kOvrinDidFailToRegisterForRemoteNotificationsWithError})
        NotificationCenter::Default().AddObserver(&observer, name, [&postings](const Notification& notification) {
            // Reading the player's state inside the callback is what proves the order: had the
            // player been given the remote notification first, remoteBefore would be 1, not 0.
            Posting posting{notification.name, notification.object, {}, GetReceivedRemoteNotifications().size(),
                            GetDeviceToken().size(), GetNotificationRegistrationError()};
            // Only for this name is userInfo read as a PlatformValue; for the others it is left
            // alone.
            if (notification.name == kOvrinOnOpenURL)
                for (const PlatformValueField& field : static_cast<const PlatformValue*>(notification.userInfo)->fields)
                    posting.keys.push_back(field.key + "=" + (field.value.type == PlatformValue::kText ? field.value.text : "?"));
            postings.push_back(posting);
        });

    // A null source and annotation leave their keys out, so this posting carries the url field
    // alone.
    EXPECT_TRUE(run.controller->openURL("ovrin://battle/7", nullptr, nullptr));
    PlatformValue note;
    note.type = PlatformValue::kText;
    note.text = "from the shop";
    EXPECT_TRUE(run.controller->openURL("ovrin://shop", "com.example.shop", &note));
    PlatformValue payload;
    ASSERT_TRUE(ParsePlatformValueJSON(R"({"aps":{"alert":"Hello","badge":3}})", payload));
    run.controller->didReceiveRemoteNotification(payload);
    run.controller->didRegisterForRemoteNotifications({1, 2, 3});
    run.controller->didFailToRegisterForRemoteNotifications(nullptr);
    // The callback refers to the local postings, so it must be gone from the shared centre before
    // the test returns.
    NotificationCenter::Default().RemoveObserver(&observer);

    // Two URLs and one each of the other three, indexed below in the order of the calls above.
    ASSERT_EQ(postings.size(), 5u);
    for (const Posting& posting : postings)
        EXPECT_EQ(posting.object, run.controller.get()) << posting.name;
    EXPECT_EQ(postings[0].keys, std::vector<std::string>{"url=ovrin://battle/7"});
    EXPECT_EQ(postings[1].keys, (std::vector<std::string>{"url=ovrin://shop", "sourceApplication=com.example.shop",
                                                          "annotation=from the shop"}));
    EXPECT_EQ(postings[2].name, kOvrinDidReceiveRemoteNotification);
    EXPECT_EQ(postings[2].remoteBefore, 0u);
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_EQ(GetReceivedRemoteNotifications()[0].alertBody, "Hello");
    EXPECT_EQ(GetReceivedRemoteNotifications()[0].badgeNumber, 3);
    EXPECT_EQ(postings[3].tokenBefore, 0u);
    EXPECT_EQ(GetDeviceToken(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(postings[4].errorBefore, "");
    // The null error passed above still leaves a readable text.
    EXPECT_EQ(GetNotificationRegistrationError(), "unknown error");
    ResetPlatformNotifications();
}

TEST(ShellLifeCycle, TerminationSignalsAndTheCloseRequestEndTheRunLoopThroughTerminate)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signal);
        RecordingEngine engine;
        // Clears any earlier request, so each signal has to set it by itself.
        ResetApplicationForTests();
        InstallTerminationSignalHandlers();
        // raise returns only after the handler has run, so the request can be checked at once.
        // Without the handlers, the default action of these signals would end the test process.
        std::raise(signal);
        EXPECT_TRUE(IsApplicationTerminationRequested());
        ResetApplicationForTests();
    }
    struct Delegate : ApplicationDelegate
    {
        std::vector<std::string> events;
        void DidFinishLaunching() override { events.push_back("launch"); }
        void DidBecomeActive() override { events.push_back("active"); }
        void WillResignActive() override { events.push_back("resign"); }
        void DidEnterBackground() override { events.push_back("background"); }
        void WillTerminate() override { events.push_back("terminate"); }
    } delegate;
    // Must be set before ApplicationMain, which returns only once termination is requested.
    // Although the poller says yes from the first time it is asked, the delegate still gets the
    // full sequence, with resign and background before terminate.
    SetApplicationCloseRequestPoller([] { return true; });
    EXPECT_EQ(ApplicationMain(delegate), 0);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"launch", "active", "resign", "background", "terminate"}));
    ResetApplicationForTests();
}
}
}
