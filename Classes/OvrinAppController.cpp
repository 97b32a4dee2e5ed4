/*
 * Turns system events into engine calls, in an order kept by process-wide flags. Launch prepares
 * the engine, the rendering API and the views; the first activation queues startOvrin, which loads
 * the application and lets showGameUI replace the splash screen and draw before the display link
 * takes over. From then on, activation and resignation change the player's focus and pause.
 * Notifications and URLs are posted to listeners, and notifications then go on to the player.
 * Deferred work and the free functions reach the controller through one shared instance pointer,
 * which may be null.
 */
#include "Classes/OvrinAppController.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/ShellEngine.h"
#include "Classes/UI/MoviePlayerContext.h"
#include "Classes/UI/OvrinView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/DisplayLink.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/ObjectModel/Memory/LoadRegion.h"

#include <cstdio>

bool gfxInited = false;
bool engineStarted = false;
bool didResignActive = false;
bool startScheduled = false;
bool skipPresent = false;
bool wasAutorotating = false;

namespace
{
OvrinAppController* s_Instance = nullptr;

void Log(const char* line)
{
    std::puts(line);
    // Flushed at once so the line is out even if the process ends abruptly right after.
    std::fflush(stdout);
}
}

OvrinAppController::OvrinAppController()
{
    s_Instance = this;
}

OvrinAppController::~OvrinAppController()
{
    releaseViewHierarchy();
    _displayLink.reset();
    // The displays draw into views this controller owns.
    DisplayManager::Release();
    // A controller made later has taken over s_Instance; destroying an older one must not clear
    // it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

OvrinAppController* OvrinAppController::Instance()
{
    return s_Instance;
}

bool OvrinAppController::paused() const
{
    return GetShellEngine().IsPlayerPaused();
}

void OvrinAppController::setPaused(bool paused)
{
    GetShellEngine().PausePlayer(paused);
}

// The order matters: the displays come after the choice of rendering API, and createViewHierarchy
// builds nothing unless the window and the main view are already there.
void OvrinAppController::DidFinishLaunching()
{
    Log("-> applicationDidFinishLaunching()");
    GetShellEngine().InitApplicationNoGraphics(bundlePath.c_str());
    selectRenderingAPI();
    DisplayManager::Initialize();
    _mainDisplay = DisplayManager::Instance()->mainDisplay();
    _mainDisplay->createView(true, false);
    _window = _mainDisplay->window();
    createViewHierarchy();
    preStartOvrin();
}

void OvrinAppController::DidBecomeActive()
{
    Log("-> applicationDidBecomeActive()");
    if (engineStarted)
    {
        // The pause is lifted just after a resignation, so a repeated activation leaves a pause
        // made through setPaused alone.
        if (didResignActive)
            GetShellEngine().PausePlayer(false);
        GetShellEngine().SetPlayerFocus(true);
    }
    else if (!startScheduled)
    {
        // Keeps a second activation from queuing another start before the first has run, since
        // engineStarted stays false until showGameUI.
        startScheduled = true;
        // On a later turn of the run loop, once launching has finished. The controller may be gone
        // by then.
        RunLoopPerformLater([] {
            if (OvrinAppController* controller = OvrinAppController::Instance())
                controller->startOvrin();
        });
    }
    didResignActive = false;
}

void OvrinAppController::startOvrin()
{
    if (engineStarted)
    {
        std::printf("Assertion failed: [OvrinAppController startOvrin:] called after Ovrin has been initialized\n");
        return;
    }
    ShellEngine& engine = GetShellEngine();
    engine.InitApplicationGraphics();
    DisplayManager::Instance()->updateDisplayListInOvrin();
    // The engine takes the orientation the splash screen is shown in: the window's own.
    updateOrientationFromController(_rootController.get());
    engine.LoadApplication();
    showGameUI();
    // Made after showGameUI, so the first frames come from direct calls and no tick arrives before
    // the game view is set up.
    createDisplayLink();
    engine.SetPlayerFocus(true);
}

void OvrinAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // Loading may have changed the requested orientation since startOvrin applied it, so the root
    // controller is made again.
    updateOrientationFromController(_rootController.get());
    _ovrinView->recreateGLESSurface();
    if (_window != nullptr)
        _window->rootViewController = _rootController.get();
    if (_rootView != nullptr)
        _rootView->inWindow = true;
    engineStarted = true;
    // The first frame is rendered but not presented; repaint then draws a second with presenting
    // allowed. A paused player draws neither.
    skipPresent = true;
    if (!paused())
        RepaintFrame(kRepaintNormal);
    skipPresent = false;
    repaint();
}

void OvrinAppController::WillResignActive()
{
    Log("-> applicationWillResignActive()");
    if (engineStarted)
    {
        ShellEngine& engine = GetShellEngine();
        engine.SetPlayerFocus(false);
        engine.PausePlayer(true);
        StopCurrentMovie();
        // Scripts see the pause within this activation.
        RepaintFrame(kRepaintAfterPause);
    }
    // Set last: callbackPresent drops frames once this is true, and the frame above should still
    // be shown.
    didResignActive = true;
}

void OvrinAppController::DidEnterBackground()
{
    Log("-> applicationDidEnterBackground()");
}

void OvrinAppController::WillEnterForeground()
{
    Log("-> applicationWillEnterForeground()");
    if (engineStarted && _ovrinView != nullptr)
        _ovrinView->recreateGLESSurfaceIfNeeded();
}

void OvrinAppController::DidReceiveMemoryWarning()
{
    Log("WARNING -> applicationDidReceiveMemoryWarning()");
    // The pages the last level's objects were loaded on, kept for the next one.
    LoadRegion::GiveBackEmptyChunks();
}

void OvrinAppController::WillTerminate()
{
    Log("-> applicationWillTerminate()");
    GetShellEngine().ShutdownApplication();
}

void OvrinAppController::didReceiveRemoteNotification(const PlatformValue& payload)
{
    NotificationCenter::Default().Post(kOvrinDidReceiveRemoteNotification, this, &payload);
    AddRemoteNotification(payload);
}

void OvrinAppController::didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken)
{
    NotificationCenter::Default().Post(kOvrinDidRegisterForRemoteNotificationsWithDeviceToken, this, &deviceToken);
    SetDeviceToken(deviceToken);
}

void OvrinAppController::didFailToRegisterForRemoteNotifications(const char* error)
{
    NotificationCenter::Default().Post(kOvrinDidFailToRegisterForRemoteNotificationsWithError, this, error);
    SetNotificationRegistrationError(error);
}

// Listeners get the address of a local dictionary, so they must copy what they want to keep after
// this returns. With a URL and two nulls it holds the single field "url". The result is true
// whether or not anyone listened.
bool OvrinAppController::openURL(const char* url, const char* sourceApplication, const PlatformValue* annotation)
{
    PlatformValue info;
    info.type = PlatformValue::kDictionary;
    auto addText = [&info](const char* key, const char* text) {
        if (text == nullptr)
            return;
        PlatformValue value;
        value.type = PlatformValue::kText;
        value.text = text;
        info.fields.push_back({key, std::move(value)});
    };
    addText("url", url);
    addText("sourceApplication", sourceApplication);
    if (annotation != nullptr)
        info.fields.push_back({"annotation", *annotation});
    NotificationCenter::Default().Post(kOvrinOnOpenURL, this, &info);
    return true;
}

OvrinViewControllerBase* OvrinGetRootViewController()
{
    return s_Instance != nullptr ? s_Instance->rootViewController() : nullptr;
}

OvrinView* OvrinGetMainView()
{
    return s_Instance != nullptr ? s_Instance->ovrinView() : nullptr;
}

// Gives 0 when there is no controller or no main view.
int OvrinCurrentOrientation()
{
    OvrinView* view = OvrinGetMainView();
    return view != nullptr ? view->contentOrientation() : 0;
}
