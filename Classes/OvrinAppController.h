#pragma once
// The application controller: the delegate of the application's life cycle. It orders start-up
// (engine without graphics, the rendering API, displays and views; then, on a later run-loop turn
// after the first activation, graphics, the first level, two frames and the display link), turns
// life-cycle events into player-interface calls, paces frames from the display link and presents
// every display when the graphics device presents.

#include "Platform/Application/Application.h"
#include "Platform/Application/PlatformValue.h"

#include <memory>
#include <string>
#include <vector>

class DisplayConnection;
class DisplayLink;
class GLESContext;
class OvrinView;
class OvrinViewControllerBase;
class PlatformView;
class RenderPluginDelegate;
struct DisplayWindow;

// Process-wide shell flags, all false at start.
extern bool gfxInited;       // the graphics device exists
extern bool engineStarted;   // the player runs and the display link exists
extern bool didResignActive; // inactive: display-link ticks skip the frame
extern bool startScheduled;  // startOvrin has been scheduled
extern bool skipPresent;     // the frame renders but is not presented
extern bool wasAutorotating; // the last orientation check found autorotation requested

class OvrinAppController : public ApplicationDelegate
{
public:
    OvrinAppController();
    ~OvrinAppController() override;
    // The controller the application runs with; null before one exists.
    static OvrinAppController* Instance();

    // Life cycle.
    void DidFinishLaunching() override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;
    // What the system hands the application: each is posted for native plug-ins (object: this
    // controller), then given to the player. A null error reads "unknown error".
    void didReceiveRemoteNotification(const PlatformValue& payload);
    void didRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken);
    void didFailToRegisterForRemoteNotifications(const char* error);
    // A URL given to this application; the arguments that are null are left out of the posting.
    bool openURL(const char* url, const char* sourceApplication, const PlatformValue* annotation);
    void startOvrin();
    void showGameUI();
    // Empty hooks for subclasses, called at fixed points of start-up.
    virtual void preStartOvrin() {}
    virtual void shouldAttachRenderDelegate() {}

    // Rendering.
    void selectRenderingAPI();
    int renderingAPI() const;
    void callbackGfxInited();
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    // Presents every display. The frame-statistics record (laid out by FrameStatsWord) is for
    // subclasses, which read it and call this.
    virtual void callbackPresent(const int* frameStats, int wordCount);
    void callbackFramerateChange(int frameRate);

    // View handling.
    OvrinView* initOvrinView();
    void createViewHierarchy();
    void releaseViewHierarchy();
    std::unique_ptr<OvrinViewControllerBase> createRootViewController();
    std::unique_ptr<OvrinViewControllerBase> createAutorotatingOvrinViewController();
    std::unique_ptr<OvrinViewControllerBase> createOvrinViewControllerForOrientation(int orientation);
    void transitionToViewController(std::unique_ptr<OvrinViewControllerBase> controller);
    void checkOrientationRequest();
    void orientOvrin(int orientation);
    void onForcedOrientation(int orientation);
    void updateOrientationFromController(OvrinViewControllerBase* controller);
    // The device turned: an autorotating root controller that allows the orientation rotates.
    void deviceOrientationDidChange(int orientation);

    OvrinView* ovrinView() const { return _ovrinView.get(); }
    DisplayLink* displayLink() const { return _displayLink.get(); }
    DisplayWindow* window() const { return _window; }
    PlatformView* rootView() const { return _rootView; }
    OvrinViewControllerBase* rootViewController() const { return _rootController.get(); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    RenderPluginDelegate* renderDelegate() const { return _renderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate) { _renderDelegate = delegate; }
    bool paused() const;
    void setPaused(bool paused);

    // The bundle the engine starts from (the executable's folder unless configured).
    std::string bundlePath;
    // The display link fires at every run-loop turn instead of at the refresh (DisplayLink::SetUnpaced).
    bool unpacedFrames = false;

private:
    std::unique_ptr<OvrinView> _ovrinView;
    std::unique_ptr<DisplayLink> _displayLink;
    DisplayWindow* _window = nullptr;
    PlatformView* _rootView = nullptr;
    std::unique_ptr<OvrinViewControllerBase> _rootController;
    DisplayConnection* _mainDisplay = nullptr;
    RenderPluginDelegate* _renderDelegate = nullptr; // not owned
};

// For other shell code.
OvrinViewControllerBase* OvrinGetRootViewController();
OvrinView* OvrinGetMainView();
int OvrinCurrentOrientation();

// The rendering state chosen once at launch.
int OvrinSelectedRenderingAPI();
GLESContext* OvrinGetMainGLContext();
// The graphics device's start-up: the preset's resolution is requested, the main display starts
// rendering and its context becomes current.
void OvrinInitMainDisplayRendering(int* width, int* height);
void OvrinAttemptRotationToDeviceOrientation();

// One frame: input, the displays' preparation, a player step (normal or, after a pause, the
// unchecked one) and the displays' teardown.
enum RepaintMode
{
    kRepaintNormal,
    kRepaintAfterPause,
};
void RepaintFrame(RepaintMode mode);
void RepaintFrameNow();
void RepaintFrameAfterPause();

// The display-link interval for a target frame rate, at creation (rate below 1 gives 30 frames
// a second, above 60 gives 60) and on a change by scripts (below 1 gives the full rate).
int FrameIntervalAtCreation(int frameRate);
int FrameIntervalOnChange(int frameRate);

// Installs the engine's hooks into the shell (present, frame rate, graphics start-up, ...).
void InstallShellHooks();
// Forgets the rendering API, the main context and the shell flags (tests).
void ResetShellStateForTests();
