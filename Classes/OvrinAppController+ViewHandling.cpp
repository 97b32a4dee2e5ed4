// The application controller's views: the main view, the root view controller and how the
// shell follows the orientation the engine requests.

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OvrinView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"

#include <cstdio>

namespace
{
bool SystemAtLeast8()
{
    return CompareSystemVersions(OvrinShellSystemLevel(), "8.0") >= 0;
}
}

OvrinView* OvrinAppController::initOvrinView()
{
    _ovrinView = OvrinView::initFromMainScreen();
    _ovrinView->contentScaleFactor = GetMainPlatformScreen()->nativeScale;
    _ovrinView->autoresizingMask = 18;
    return _ovrinView.get();
}

// Needs the main view and the window; if either is missing it prints which, the view first, and
// builds nothing. The window's root controller is not set here: showGameUI does that after hiding
// the splash screen.
void OvrinAppController::createViewHierarchy()
{
    if (_ovrinView == nullptr || _window == nullptr)
    {
        std::printf("Assertion failed: %s\n", _ovrinView == nullptr ? "_ovrinView should be inited at this point" : "_window should be inited at this point");
        return;
    }
    _rootView = _ovrinView.get();
    _rootController = createRootViewController();
    _rootView->contentScaleFactor = GetMainPlatformScreen()->nativeScale;
    _rootView->autoresizingMask = 18;
    _rootController->view = _rootView;
    _rootController->assignOvrinView(_ovrinView.get());
    _window->visible = true;
    ShowSplashScreen(_window);
    ShowActivityIndicator(_rootView, LoadingActivityIndicatorStyle());
}

void OvrinAppController::releaseViewHierarchy()
{
    HideActivityIndicator();
    HideSplashScreen();
}

// A request of 5 stands for autorotation. A request of 3 gives a controller fixed at 3 from system
// 8.0 on, while older systems get the autorotating one for every request.
std::unique_ptr<OvrinViewControllerBase> OvrinAppController::createRootViewController()
{
    const int requested = GetRequestedOrientation();
    if (!SystemAtLeast8() || requested == 5)
        return createAutorotatingOvrinViewController();
    return createOvrinViewControllerForOrientation(requested);
}

std::unique_ptr<OvrinViewControllerBase> OvrinAppController::createAutorotatingOvrinViewController()
{
    auto controller = std::make_unique<OvrinDefaultViewController>();
    controller->assignOvrinView(_ovrinView.get());
    // The interface keeps the orientation it shows until the device turns.
    controller->interfaceOrientation = _ovrinView != nullptr && _ovrinView->contentOrientation() != 0 ? _ovrinView->contentOrientation() : 1;
    return controller;
}

// A fixed controller comes back for any input: 1 to 4 are kept, 0 quietly becomes 1, and a value
// such as 7 becomes 1 after the message.
std::unique_ptr<OvrinViewControllerBase> OvrinAppController::createOvrinViewControllerForOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
    {
        // Before the player settings are read the request is 0: portrait, as an unset orientation
        // converts.
        if (orientation != 0)
            std::printf("Assertion failed: bad ScreenOrientation provided\n");
        orientation = 1;
    }
    auto controller = std::make_unique<OvrinFixedOrientationViewController>(orientation);
    controller->assignOvrinView(_ovrinView.get());
    return controller;
}

void OvrinAppController::transitionToViewController(std::unique_ptr<OvrinViewControllerBase> controller)
{
    // The old controller lets go of the view before the move below destroys it.
    if (_rootController != nullptr)
        _rootController->view = nullptr;
    controller->view = _rootView;
    _rootController = std::move(controller);
    // The window holds a plain pointer, so it must be given the new controller; the old address is
    // no longer valid after the assignment above, and the parameter is empty by now.
    if (_window != nullptr)
        _window->rootViewController = _rootController.get();
    if (_rootView != nullptr)
        _rootView->layoutSubviews();
}

// Runs at each repaint, so it acts on changes. Starting with the flag false, requests 5, 5, 3, 5
// go like this: the first 5 swaps in a new root controller, the second does nothing, 3 turns the
// view if it shows another orientation and clears the flag, and the last 5 swaps again.
void OvrinAppController::checkOrientationRequest()
{
    const int requested = GetRequestedOrientation();
    if (requested != 5)
    {
        if (requested >= 1 && requested <= 4 && _ovrinView != nullptr && requested != _ovrinView->contentOrientation())
            orientOvrin(requested);
        wasAutorotating = false;
        return;
    }
    if (!wasAutorotating)
    {
        transitionToViewController(createRootViewController());
        OvrinAttemptRotationToDeviceOrientation();
    }
    wasAutorotating = true;
}

void OvrinAppController::orientOvrin(int orientation)
{
    // The turns made by startOvrin and at the top of showGameUI come before engineStarted is set,
    // so they skip this step.
    if (engineStarted)
        FinishRenderingBeforeRotation();
    onForcedOrientation(orientation);
}

void OvrinAppController::onForcedOrientation(int orientation)
{
    _ovrinView->willRotateTo(orientation);
    std::unique_ptr<OvrinViewControllerBase> controller = createRootViewController();
    // The new controller follows the engine's request, which may differ from the orientation
    // forced here: with request 0 and orientation 3 on system 8.0, it is made for 1 and then set
    // to 3. An autorotating one keeps the orientation it was created with.
    if (!controller->isAutorotating())
        controller->interfaceOrientation = orientation;
    transitionToViewController(std::move(controller));
    _ovrinView->didRotate();
}

void OvrinAppController::updateOrientationFromController(OvrinViewControllerBase* controller)
{
    // Read before orientOvrin runs, because that call replaces the root controller and so destroys
    // the one passed in when it is the root.
    const int orientation = EngineOrientationFromInterface(controller != nullptr ? controller->interfaceOrientation : 0);
    if (_renderDelegate != nullptr)
        _renderDelegate->onOrientationChange(orientation);
    orientOvrin(orientation);
}

void OvrinAppController::deviceOrientationDidChange(int orientation)
{
    OvrinViewControllerBase* controller = _rootController.get();
    if (controller == nullptr || !controller->isAutorotating() || orientation == controller->interfaceOrientation)
        return;
    if ((controller->supportedInterfaceOrientations() & InterfaceOrientationMask(orientation)) == 0)
        return;
    // Saved for the last call: turning from 1 to 3 announces 3, sets the field to 3, then reports
    // 1 as the orientation left behind.
    const int from = controller->interfaceOrientation;
    controller->willRotateToInterfaceOrientation(orientation);
    controller->interfaceOrientation = orientation;
    controller->didRotateFromInterfaceOrientation(from);
}

void OvrinAttemptRotationToDeviceOrientation()
{
    // The device's orientation is the interface's until the device turns (deviceOrientationDidChange).
}
