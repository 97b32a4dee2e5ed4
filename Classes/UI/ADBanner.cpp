/*
 * Drives the two kinds of ads and ties them to the engine's pause state and to script events. A
 * banner stays in its parent view, and every change of layout code, centre, visibility or
 * orientation ends in layout(), which works out its place anew. An interstitial is tracked by one
 * state shared across the shell: show() arms it, and the main view's disappearing and reappearing
 * then pause and resume the player. Ad callbacks raise the script hooks, and each finished
 * interstitial is replaced or given up.
 */
#include "Classes/UI/ADBanner.h"

#include "Classes/OvrinAppController.h"
#include "Classes/ShellEngine.h"
#include "Classes/UI/Orientation.h"
#include "Classes/UI/OvrinView.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"

#include <cstdio>

namespace
{
// The pending platform events deliver each to scripts once per frame.
AdScriptEventHooks s_Hooks{SetPendingBannerWasClicked, SetPendingBannerWasLoaded, SetPendingInterstitialWasLoaded};
// show() sets 1, the main view's disappearing turns 1 into 2, and its return turns 2 into 0. Other
// orders are ignored.
int s_InterstitialState = 0;

const int kFlexibleWidthAndHeight = 18;

void Raise(void (*raiser)())
{
    if (raiser != nullptr)
        raiser();
}

// Does nothing without an app controller or a root view controller, so ad callbacks may call it
// when neither is there.
void UpdateOrientationFromRootController()
{
    if (OvrinAppController* controller = OvrinAppController::Instance())
        if (controller->rootViewController() != nullptr)
            controller->updateOrientationFromController(controller->rootViewController());
}
}

AdScriptEventHooks& GetAdScriptEventHooks()
{
    return s_Hooks;
}

// The parent is kept as a raw pointer and read in every layout, so it must outlive the banner. The
// banner starts off-screen, since _showingBanner is still false when layout() first runs.
OvrinADBanner::OvrinADBanner(PlatformView* parent, int layout, ads::AdType type) : _bannerLayout(layout), _parent(parent)
{
    _view = std::make_unique<ads::BannerView>(type);
    PlatformScreen* screen = GetMainPlatformScreen();
    _view->contentScaleFactor = screen != nullptr ? screen->nativeScale : 1.0f;
    _view->bounds = ads::Size{parent->boundsWidth, parent->boundsHeight};
    _view->autoresizingMask = kFlexibleWidthAndHeight;
    _view->delegate = this;
    // Autorotation bits: 1 portrait, 2 upside down, 4 and 8 the landscapes.
    if (IsAutorotationEnabled(1) || IsAutorotationEnabled(2))
        _view->requiredContentSizeIdentifiers.insert(ads::kContentSizeIdentifierPortrait);
    if (IsAutorotationEnabled(4) || IsAutorotationEnabled(8))
        _view->requiredContentSizeIdentifiers.insert(ads::kContentSizeIdentifierLandscape);
    _view->inSuperview = true;
    // An orientation of 0 is replaced by 1, portrait; orient() would otherwise take it for a
    // landscape.
    const int orientation = OvrinCurrentOrientation();
    orient(orientation != 0 ? orientation : 1);
    // Written with this-> because the constructor's parameter of the same name hides the method.
    this->layout();
    NotificationCenter::Default().AddObserver(this, kOvrinViewWillRotate, [this](const Notification&) { _view->hidden = true; });
    NotificationCenter::Default().AddObserver(this, kOvrinViewDidRotate, [this](const Notification& notification) {
        if (_showingBanner)
            _view->hidden = false;
        // The cast is unchecked: the notification's object has to be an OvrinView or null. Null is
        // taken as portrait.
        const auto* main = static_cast<const OvrinView*>(notification.object);
        orient(main != nullptr ? EngineOrientationFromInterface(main->contentOrientation()) : 1);
        this->layout();
    });
}

OvrinADBanner::~OvrinADBanner()
{
    // The observers capture this, so they are removed before anything else is taken apart.
    NotificationCenter::Default().RemoveObserver(this);
    _view->delegate = nullptr;
    _view->inSuperview = false;
}

void OvrinADBanner::orient(int orientation)
{
    _view->currentContentSizeIdentifier =
        orientation == 1 || orientation == 2 ? ads::kContentSizeIdentifierPortrait : ads::kContentSizeIdentifierLandscape;
}

void OvrinADBanner::layoutBanner(int layout)
{
    _bannerLayout = layout;
    this->layout();
}

// The centre is stored under any layout code but has an effect only where the code asks for the
// user centre.
void OvrinADBanner::positionForUserLayout(float x, float y)
{
    _userLayoutCenter[0] = x;
    _userLayoutCenter[1] = y;
    layout();
}

void OvrinADBanner::showBanner(bool show)
{
    // Hiding is not done with this flag: showBanner(false) clears it too, and layout() then moves
    // the banner below the parent. The flag covers the time of a rotation.
    _view->hidden = false;
    _showingBanner = show;
    layout();
}

void OvrinADBanner::layout()
{
    const ads::Size parent{_parent->boundsWidth, _parent->boundsHeight};
    const bool mediumRectangle = _view->adType == ads::kAdTypeMediumRectangle;
    // Without a size that fits the parent, the size belonging to the current orientation is used,
    // so orient() has to run before layout().
    std::optional<ads::Size> fits = _view->SizeThatFits(parent);
    const ads::Size size = fits.has_value() ? *fits : _view->SizeOfContentSizeIdentifier(_view->currentContentSizeIdentifier);
    const bool user = _bannerLayout == kADBannerUserLayout;
    // Code 9 is binary 1001: horizontal 2, vertical 1. A 300 by 250 medium rectangle in a 320 by
    // 480 parent then has its centre at x = 160 and y = 480 - 125 = 355.
    const int horizontal = (_bannerLayout >> 2) & 3;
    // Final for a standard banner, which stays centred across the parent; the horizontal bits and
    // the user's x count for a medium rectangle alone.
    float x = parent.width / 2.0f;
    if (mediumRectangle && !user)
        x = horizontal == 0 ? size.width / 2.0f : horizontal == 1 ? parent.width - size.width / 2.0f : horizontal == 2 ? parent.width / 2.0f : _userLayoutCenter[0];
    else if (mediumRectangle)
        x = _userLayoutCenter[0];
    // The value is a centre, so a banner 50 high in a parent 480 high sits at 530 with its top
    // edge at 505.
    float y = parent.height + size.height; // below the visible area
    if (_showingBanner)
    {
        // A standard banner is never centred vertically.
        const int vertical = _bannerLayout & (mediumRectangle ? 3 : 1);
        y = user ? _userLayoutCenter[1]
                 : vertical == 0 ? size.height / 2.0f : vertical == 1 ? parent.height - size.height / 2.0f : vertical == 2 ? parent.height / 2.0f : _userLayoutCenter[1];
    }
    _view->centerX = x;
    _view->centerY = y;
    _view->bounds = size;
    _parent->layoutSubviews();
}

bool OvrinADBanner::bannerViewActionShouldBegin(ads::BannerView*, bool willLeaveApplication)
{
    // An action that leaves the application does not pause the player here.
    if (!willLeaveApplication)
        GetShellEngine().PausePlayer(true);
    return true;
}

void OvrinADBanner::bannerViewActionDidFinish(ads::BannerView*)
{
    // Runs before the player resumes, so that its first frame after the ad has the current
    // orientation.
    UpdateOrientationFromRootController();
    GetShellEngine().PausePlayer(false);
    // The click reaches scripts when the action is over, not when it begins.
    Raise(s_Hooks.bannerWasClicked);
}

void OvrinADBanner::bannerViewDidLoadAd(ads::BannerView*)
{
    Raise(s_Hooks.bannerWasLoaded);
}

void OvrinADBanner::bannerViewDidFailToReceiveAd(ads::BannerView*, const std::string& description)
{
    std::printf("ADBannerView error: %s\n", description.c_str());
    // A later successful load does not bring the banner back by itself: showBanner(true) has to be
    // called again.
    _showingBanner = false;
    layout();
}

OvrinInterstitialAd::OvrinInterstitialAd(const void* presentController, bool autoReload)
    : _presentController(presentController), _autoReload(autoReload)
{
    NotificationCenter::Default().AddObserver(this, kOvrinMainViewDidDisappear, [this](const Notification&) { viewDidDisappear(); });
    NotificationCenter::Default().AddObserver(this, kOvrinMainViewWillAppear, [this](const Notification&) { viewWillAppear(); });
    _view = std::make_unique<ads::InterstitialAd>();
    _view->delegate = this;
}

OvrinInterstitialAd::~OvrinInterstitialAd()
{
    NotificationCenter::Default().RemoveObserver(this);
    if (_view != nullptr)
        _view->delegate = nullptr;
}

void OvrinInterstitialAd::show()
{
    // Set before presenting, so that viewDidDisappear finds it even if the main view goes away
    // during the call.
    s_InterstitialState = 1;
    if (_view != nullptr)
        _view->PresentFromViewController(_presentController);
}

void OvrinInterstitialAd::viewDidDisappear()
{
    // The main view can disappear for reasons other than an ad; the player is paused here only
    // after show().
    if (s_InterstitialState != 1)
        return;
    GetShellEngine().PausePlayer(true);
    s_InterstitialState = 2;
}

void OvrinInterstitialAd::viewWillAppear()
{
    // Resumes only a pause made by viewDidDisappear, so the view's ordinary appearances leave the
    // player's state alone.
    if (s_InterstitialState != 2)
        return;
    GetShellEngine().PausePlayer(false);
    s_InterstitialState = 0;
}

void OvrinInterstitialAd::unloadAD()
{
    if (_view == nullptr)
        return;
    // Cut off first, so the ad cannot call back into this object while it waits to be released.
    _view->delegate = nullptr;
    // Unloading runs from the ad's own callbacks: it is given up on a later turn, not under them.
    std::shared_ptr<ads::InterstitialAd> released(std::move(_view));
    // The empty lambda exists to own the ad. A shared pointer keeps it copyable, which a captured
    // unique_ptr would not. With _view now null, a second unloadAD returns at once.
    RunLoopPerformLater([released] {});
}

void OvrinInterstitialAd::reloadAD()
{
    unloadAD();
    _view = std::make_unique<ads::InterstitialAd>();
    _view->delegate = this;
}

bool OvrinInterstitialAd::interstitialAdActionShouldBegin(ads::InterstitialAd*, bool)
{
    return true;
}

void OvrinInterstitialAd::interstitialAdDidFail(ads::InterstitialAd*, const std::string& description)
{
    std::printf("ADInterstitialAd error: %s\n", description.c_str());
    // A failed ad is replaced whatever _autoReload says; that setting is read in afterAd alone.
    reloadAD();
}

// The common end of an ad, whether it was unloaded or its action finished. Without auto reload
// _view stays null until reloadAD is called.
void OvrinInterstitialAd::afterAd()
{
    UpdateOrientationFromRootController();
    if (_autoReload)
        reloadAD();
    else
        unloadAD();
}

void OvrinInterstitialAd::interstitialAdDidUnload(ads::InterstitialAd*)
{
    afterAd();
}

void OvrinInterstitialAd::interstitialAdActionDidFinish(ads::InterstitialAd*)
{
    afterAd();
}

void OvrinInterstitialAd::interstitialAdDidLoad(ads::InterstitialAd*)
{
    Raise(s_Hooks.interstitialWasLoaded);
}

int InterstitialPresentationState()
{
    return s_InterstitialState;
}

void ResetInterstitialStateForTests()
{
    // The state is not tied to an ad object, so without this one test's presentation would carry
    // over into the next.
    s_InterstitialState = 0;
}
