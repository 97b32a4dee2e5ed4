/*
 * Runs the application as a state machine over s_State: an event function returns early when the
 * state does not allow the event, otherwise calls the delegate and then posts the matching
 * notification. ApplicationMain installs the signal handlers, launches, and turns the run loop
 * until it finds the termination flag set. Signals, the close poller and the program all go
 * through that flag, so a signal handler never runs delegate code itself.
 */
#include "Platform/Application/Application.h"

#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"

#include <atomic>
#include <csignal>
#include <cstring>

const char* const kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "ApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

namespace
{
ApplicationDelegate* s_Delegate = nullptr;
ApplicationState s_State = kApplicationNotRunning;
// Atomic, as a signal handler or another thread may set it while the main loop reads it.
std::atomic<bool> s_TerminationRequested{false};
bool (*s_CloseRequestPoller)() = nullptr;

void Post(const char* name)
{
    NotificationCenter::Default().Post(name, s_Delegate);
}

extern "C" void OnTerminationSignal(int)
{
    // Stored before the wake-up, so that the loop finds the flag set when it wakes.
    s_TerminationRequested.store(true);
    RunLoopWakeUp();
}
}

ApplicationDelegate* GetApplicationDelegate()
{
    return s_Delegate;
}

ApplicationState GetApplicationState()
{
    return s_State;
}

void RequestApplicationTermination()
{
    s_TerminationRequested.store(true);
    RunLoopWakeUp();
}

bool IsApplicationTerminationRequested()
{
    return s_TerminationRequested.load();
}

void InstallTerminationSignalHandlers()
{
    RunLoopWakeUp(); // makes the wake-up descriptor before a handler may need it
    struct sigaction action;
    // Zeroed flags leave SA_RESTART out, so a blocking system call that the signal interrupts can
    // return EINTR instead of resuming.
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr); // the terminal that started the player went away
}

void SetApplicationCloseRequestPoller(bool (*poller)())
{
    s_CloseRequestPoller = poller;
}

void ApplicationLaunch(ApplicationDelegate& delegate)
{
    if (s_State != kApplicationNotRunning)
        return;
    // Both are set before the callback, so DidFinishLaunching already sees its delegate and the
    // inactive state through the getters.
    s_Delegate = &delegate;
    s_State = kApplicationInactive;
    delegate.DidFinishLaunching();
    Post(kApplicationDidFinishLaunchingNotification);
    ApplicationBecomeActive();
}

void ApplicationBecomeActive()
{
    // Also covers a delegate that terminates while launching: the state is then terminated, and
    // the activation that ends ApplicationLaunch does nothing.
    if (s_State != kApplicationInactive)
        return;
    s_State = kApplicationActive;
    s_Delegate->DidBecomeActive();
    Post(kApplicationDidBecomeActiveNotification);
}

void ApplicationResignActive()
{
    if (s_State != kApplicationActive)
        return;
    s_State = kApplicationInactive;
    s_Delegate->WillResignActive();
    Post(kApplicationWillResignActiveNotification);
}

void ApplicationEnterBackground()
{
    if (s_State == kApplicationActive)
        ApplicationResignActive();
    // Read again after the resign, whose callbacks may have changed the state. From active the
    // delegate hears WillResignActive, then DidEnterBackground; from inactive, only the second.
    if (s_State != kApplicationInactive)
        return;
    s_State = kApplicationBackground;
    s_Delegate->DidEnterBackground();
    Post(kApplicationDidEnterBackgroundNotification);
}

void ApplicationEnterForeground()
{
    if (s_State != kApplicationBackground)
        return;
    // Coming back stops at inactive; ApplicationBecomeActive has to follow before the application
    // is active.
    s_State = kApplicationInactive;
    s_Delegate->WillEnterForeground();
    Post(kApplicationWillEnterForegroundNotification);
}

void ApplicationReceiveMemoryWarning()
{
    // Accepted while inactive, active or in the background, and the state stays as it is.
    if (s_State == kApplicationNotRunning || s_State == kApplicationTerminated)
        return;
    s_Delegate->DidReceiveMemoryWarning();
    Post(kApplicationDidReceiveMemoryWarningNotification);
}

void ApplicationTerminate()
{
    if (s_State == kApplicationNotRunning || s_State == kApplicationTerminated)
        return;
    ApplicationEnterBackground();
    // Set before the callback, so a nested ApplicationTerminate from WillTerminate returns at the
    // check above.
    s_State = kApplicationTerminated;
    s_Delegate->WillTerminate();
    Post(kApplicationWillTerminateNotification);
}

int ApplicationMain(ApplicationDelegate& delegate)
{
    InstallTerminationSignalHandlers();
    ApplicationLaunch(delegate);
    while (s_State != kApplicationTerminated)
    {
        if (s_CloseRequestPoller != nullptr && s_CloseRequestPoller())
            RequestApplicationTermination();
        // Tested before each turn, so a request made during launch terminates without turning the
        // loop once.
        if (s_TerminationRequested.load())
        {
            ApplicationTerminate();
            break;
        }
        RunLoopRunOnce(true);
    }
    return 0;
}

void ResetApplicationForTests()
{
    s_Delegate = nullptr;
    // Lets ApplicationLaunch be accepted again; signal handlers already installed stay in place.
    s_State = kApplicationNotRunning;
    s_TerminationRequested.store(false);
    s_CloseRequestPoller = nullptr;
}
