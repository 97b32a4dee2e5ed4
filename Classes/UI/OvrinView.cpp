/*
 * Keeps the engine's idea of screen size and orientation in step with the main view, and rebuilds
 * the drawing surface when they part. Layout and rotation only record changes and set
 * _recreateView; the rebuild itself happens in didRotate or recreateGLESSurfaceIfNeeded, and
 * recreateGLESSurface clears the mark. The view controllers forward the platform's rotation calls
 * to the view, and the autorotation functions at the end answer which orientations are allowed.
 */
#include "Classes/UI/OvrinView.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/Ovrin/GLESHelper.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ShellEngine.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/MotionSensors.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"

const char* const kOvrinViewWillRotate = "kOvrinViewWillRotate";
const char* const kOvrinViewDidRotate = "kOvrinViewDidRotate";
const char* const kOvrinMainViewWillAppear = "kOvrinMainViewWillAppear";
const char* const kOvrinMainViewDidAppear = "kOvrinMainViewDidAppear";
const char* const kOvrinMainViewWillDisappear = "kOvrinMainViewWillDisappear";
const char* const kOvrinMainViewDidDisappear = "kOvrinMainViewDidDisappear";

namespace
{
// Null before the app controller exists or when it has no delegate, so callers test the result
// each time.
RenderPluginDelegate* RenderDelegate()
{
    OvrinAppController* controller = OvrinAppController::Instance();
    return controller != nullptr ? controller->renderDelegate() : nullptr;
}
}

std::unique_ptr<OvrinView> OvrinView::initFromMainScreen()
{
    const PlatformScreen* screen = GetMainPlatformScreen();
    return std::make_unique<OvrinView>(screen->width, screen->height, screen->nativeScale);
}

OvrinView::OvrinView(float width, float height, float scale) : OvrinRenderingView(width, height, scale)
{
    onUpdateSurfaceSize(width, height);
}

void OvrinView::onUpdateSurfaceSize(float width, float height)
{
    _surfaceWidth = width;
    _surfaceHeight = height;
    // The fraction is cut off: 100.5 points at scale 1.5 are 150.75, reported as 150 pixels. An
    // orientation still at its initial 0 is reported as 1.
    const unsigned pixelWidth = static_cast<unsigned>(width * contentScaleFactor);
    const unsigned pixelHeight = static_cast<unsigned>(height * contentScaleFactor);
    UpdateSystemSurfaceSize(pixelWidth, pixelHeight, EngineOrientationFromInterface(contentOrientation()));
}

void OvrinView::layoutSubviews()
{
    // Compare first: onUpdateSurfaceSize overwrites the stored size, and after it no difference
    // could be seen.
    if (_surfaceWidth != boundsWidth || _surfaceHeight != boundsHeight)
        _recreateView = true;
    onUpdateSurfaceSize(boundsWidth, boundsHeight);
}

void OvrinView::willRotateTo(int orientation)
{
    // Stored before the delegate and the observers are told, so that contentOrientation() already
    // gives them the new value. The surface is left as it is until didRotate.
    _curOrientation = orientation;
    // The sensors' thread turns its samples by its own copy of the orientation.
    SetMotionContentOrientation(orientation);
    if (RenderPluginDelegate* delegate = RenderDelegate())
        delegate->onOrientationChange(orientation);
    NotificationCenter::Default().Post(kOvrinViewWillRotate, this);
}

void OvrinView::didRotate()
{
    if (_recreateView)
    {
        recreateGLESSurface();
        // The rebuild paints its own frame with skipPresent set; this further one is painted with
        // the flag cleared.
        if (engineStarted && !GetShellEngine().IsPlayerPaused())
            RepaintFrameNow();
    }
    // The engine's orientation follows the content even when the size stays.
    onUpdateSurfaceSize(_surfaceWidth, _surfaceHeight);
    NotificationCenter::Default().Post(kOvrinViewDidRotate, this);
}

void OvrinView::recreateGLESSurfaceIfNeeded()
{
    DisplayManager* displays = DisplayManager::Instance();
    DisplayConnection* main = displays != nullptr ? displays->mainDisplay() : nullptr;
    OvrinDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    // With no surface, or no earlier request to compare with, there is nothing to keep, so it is
    // built unconditionally.
    if (surface == nullptr || !main->hasRequestedParams())
        return recreateGLESSurface();
    // Compared with what was asked for last, not with what was built: a surface that fell back
    // (no multisampling, no lower-resolution target) must not be rebuilt on every frame.
    const RenderingSurfaceParams& last = main->requestedParams();
    unsigned renderW = 0, renderH = 0, systemW = 0, systemH = 0;
    GetRenderingResolution(renderW, renderH);
    GetSystemResolution(systemW, systemH);
    // Formats and rendering size are checked against the last request, the system size against the
    // surface itself. A pending _recreateView forces a rebuild even when all the numbers agree.
    const bool same = last.use32bitColor == Use32bitColorBuffer() && last.use24bitDepth == Use24bitDepthBuffer() &&
                      static_cast<unsigned>(last.renderW) == renderW && static_cast<unsigned>(last.renderH) == renderH &&
                      surface->systemW == systemW && surface->systemH == systemH && !_recreateView;
    // Without multisampling support the level is left out of the decision: going from 0 to 4
    // samples then causes no rebuild.
    const bool sameMSAA = !GetGLESCapabilities().multisampleAvailable || GetAntiAliasingLevel(0) == last.msaaSamples;
    if (!same || !sameMSAA)
        recreateGLESSurface();
}

void OvrinView::recreateGLESSurface()
{
    // Before graphics are initialised nothing is built and just the mark is cleared.
    if (gfxInited)
    {
        RenderingSurfaceParams params{};
        params.msaaSamples = GetAntiAliasingLevel(0);
        unsigned width = 0, height = 0;
        GetRenderingResolution(width, height);
        params.renderW = static_cast<int32_t>(width);
        params.renderH = static_cast<int32_t>(height);
        params.use32bitColor = Use32bitColorBuffer();
        params.use24bitDepth = Use24bitDepthBuffer();
        params.useCVTextureCache = false;
        // The delegate gets the address of the parameters, so whatever it changes in them goes
        // into recreateSurface below.
        if (RenderPluginDelegate* delegate = RenderDelegate())
            delegate->onBeforeMainDisplaySurfaceRecreate(&params);
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        main->recreateSurface(params);
        // The engine is given the color and depth buffers of the rebuilt surface before the
        // delegate's after-call and the repaint, which may both draw to them.
        SetMainBackBuffer(main->surface()->engineColorBuffer, main->surface()->engineDepthBuffer);
        if (RenderPluginDelegate* delegate = RenderDelegate())
            delegate->onAfterMainDisplaySurfaceRecreate();
        if (engineStarted)
        {
            // The flag covers only this repaint and is lowered again at once, so later frames are
            // not affected.
            skipPresent = true;
            if (!GetShellEngine().IsPlayerPaused())
                RepaintFrameNow();
            skipPresent = false;
        }
    }
    _recreateView = false;
}

void OvrinViewControllerBase::willRotateToInterfaceOrientation(int orientation)
{
    if (_ovrinView != nullptr)
        _ovrinView->willRotateTo(EngineOrientationFromInterface(orientation));
}

void OvrinViewControllerBase::didRotateFromInterfaceOrientation(int)
{
    // Layout goes first because it may mark the surface for rebuilding, which didRotate then
    // carries out. The orientation rotated from is not needed: willRotateTo has stored the new
    // one.
    if (view != nullptr)
        view->layoutSubviews();
    if (_ovrinView != nullptr)
        _ovrinView->didRotate();
}

int ShellSupportedInterfaceOrientations()
{
    const int requested = GetRequestedOrientation();
    // A request of 3 gives 1 << 3 = 8; one outside 1 to 5, such as 0, falls back to portrait, 2.
    if (requested != 5)
        return InterfaceOrientationMask(requested >= 1 && requested <= 4 ? requested : 1);
    // Each orientation is asked about by its autorotation bit but added by its interface bit. With
    // 1 and 3 enabled, the bits asked are 1 and 4 and the result is 2 | 8 = 10; with none enabled
    // it is 0.
    int mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation)
        if (IsAutorotationEnabled(1 << (orientation - 1)))
            mask |= InterfaceOrientationMask(orientation);
    return mask;
}

bool ShellShouldAutorotateToInterfaceOrientation(int orientation)
{
    const int requested = GetRequestedOrientation();
    // The range check comes first, so the shift is never made with a negative count.
    if (requested == 5)
        return orientation >= 1 && orientation <= 4 && IsAutorotationEnabled(1 << (orientation - 1));
    return orientation == requested;
}

int OvrinDefaultViewController::supportedInterfaceOrientations() const
{
    return ShellSupportedInterfaceOrientations();
}
