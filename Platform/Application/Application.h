#pragma once
// The application's life cycle on this machine: launch, become active, resign active, enter the
// background, come back to the foreground, memory warnings and termination. The platform sends
// each event to the application delegate and then posts its notification (object: the delegate).
// Termination is asked for by SIGTERM, SIGINT, the window's close button or the program itself;
// it is carried out between run-loop turns as resign (when active), background, terminate.

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual void DidFinishLaunching() {}
    virtual void DidBecomeActive() {}
    virtual void WillResignActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void DidReceiveMemoryWarning() {}
    virtual void WillTerminate() {}
};

extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationWillTerminateNotification;

enum ApplicationState
{
    kApplicationNotRunning,
    kApplicationInactive,
    kApplicationActive,
    kApplicationBackground,
    kApplicationTerminated,
};

// Launches (finish launching, then become active) and turns the run loop until termination is
// asked for; returns 0 after the terminate event.
int ApplicationMain(ApplicationDelegate& delegate);
ApplicationDelegate* GetApplicationDelegate();
ApplicationState GetApplicationState();

// Asks for termination; async-signal-safe and callable from any thread.
void RequestApplicationTermination();
bool IsApplicationTerminationRequested();
// SIGTERM, SIGINT and SIGHUP ask for termination (installed by ApplicationMain).
void InstallTerminationSignalHandlers();
// Polled every turn; true means the user closed the window. Null: none.
void SetApplicationCloseRequestPoller(bool (*poller)());

// The events as the platform sends them; each is ignored when the state does not allow it (a
// resign while not active, a foreground while not in the background, anything after terminate).
void ApplicationLaunch(ApplicationDelegate& delegate);
void ApplicationBecomeActive();
void ApplicationResignActive();
void ApplicationEnterBackground();
void ApplicationEnterForeground();
void ApplicationReceiveMemoryWarning();
void ApplicationTerminate();
// Back to not running, without events (tests).
void ResetApplicationForTests();
