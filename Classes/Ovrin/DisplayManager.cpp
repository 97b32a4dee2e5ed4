/*
 * Keeps one connection per platform screen, holding its view, window and GLES surface, and takes
 * them through the stages of a frame. A single manager registers the screens present when it is
 * created and follows connect and disconnect notifications from then on. Surfaces are made on
 * demand: the free functions that need one go through EnsureRendering, which creates the view and
 * surface on first use. recreateSurface compares a request with the current state and rebuilds
 * just the parts that differ, while a connection's own resolution requests wait until its next
 * present.
 */
#include "Classes/Ovrin/DisplayManager.h"

#include "Classes/Ovrin/GLESHelper.h"
#include "Classes/OvrinAppController.h"
#include "Classes/UI/OvrinView.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/Screen.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// Owns the manager. It is null before Initialize and after Release, which is why the free
// functions test Instance first.
std::unique_ptr<DisplayManager> s_Manager;
}

DisplayConnection::DisplayConnection(PlatformScreen* screen) : _screen(screen)
{
    // The size in pixels is the screen's size times its native scale: a width of 1024 at scale 2
    // gives 2048. Once a view exists, updateScreenSize works from the view's bounds instead.
    _screenWidth = screen->width * screen->nativeScale;
    _screenHeight = screen->height * screen->nativeScale;
}

DisplayConnection::~DisplayConnection()
{
    if (_surface != nullptr)
    {
        // The GL objects are released before their context is destroyed, and the surface struct
        // that names them all goes last.
        ReleaseSystemSurfaceGLES(_surface);
        ReleaseTargetSurfaceGLES(_surface);
        ReleaseDepthBufferGLES(_surface);
        ReleaseEngineBuffersGLES(_surface);
        GLESContext::Destroy(_surface->context);
        delete _surface;
    }
}

OvrinDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // The mismatch is only printed; the surface is returned either way.
    if (_surface != nullptr && _surface->api == apiMetal)
        std::printf("Assertion failed: _surface->api != apiMetal\n");
    return _surface;
}

void DisplayConnection::updateScreenSize()
{
    // Without a view the size taken from the screen in the constructor stays in force.
    if (_view == nullptr)
        return;
    _screenWidth = _view->boundsWidth * _screen->nativeScale;
    _screenHeight = _view->boundsHeight * _screen->nativeScale;
}

void DisplayConnection::createView(bool useRenderingView, bool showRightAway)
{
    if (_view != nullptr)
        return;
    _window = DisplayWindow{_screen, false, nullptr};
    // The main screen uses the app controller's view, which is not held in _ownedView. Other
    // screens, and the main one while there is no controller, get a view that this connection
    // owns. _view points at whichever applies, so the rest of the class need not tell them apart.
    if (_screen == GetMainPlatformScreen() && OvrinAppController::Instance() != nullptr)
        _view = OvrinAppController::Instance()->initOvrinView();
    else
    {
        if (useRenderingView)
            _ownedView = std::make_unique<OvrinRenderingView>(_screen->width, _screen->height, _screen->nativeScale);
        else
            _ownedView = std::make_unique<PlatformView>(_screen->width, _screen->height, _screen->nativeScale);
        _view = _ownedView.get();
    }
    _view->contentScaleFactor = _screen->nativeScale;
    updateScreenSize();
    if (showRightAway)
    {
        _view->inWindow = true;
        _window.visible = true;
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    _window.visible = show;
    // A hidden window is also detached from its screen, and showing it attaches it again.
    _window.screen = show ? _screen : nullptr;
}

void DisplayConnection::initRendering()
{
    if (_surface != nullptr)
        return;
    _surface = new OvrinDisplaySurfaceGLES{};
    // The layer is read once, here, so the view has to be created before the surface for the
    // surface to get a layer.
    _surface->layer = _view != nullptr ? _view->layer() : nullptr;
    _surface->context = CreateSharedGLContext(OvrinGetMainGLContext());
    _surface->api = OvrinSelectedRenderingAPI();
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    // Does nothing when a surface exists, so this method serves both the first build and later
    // changes.
    initRendering();
    updateScreenSize();
    _requestedParams = params;
    _hasRequestedParams = true;
    OvrinDisplaySurfaceGLES* surface = _surface;
    const bool multisample = GetGLESCapabilities().multisampleAvailable;
    const uint32_t newSystemW = static_cast<uint32_t>(_screenWidth), newSystemH = static_cast<uint32_t>(_screenHeight);
    // The comparisons from here on read the surface's old values, so they must stay ahead of the
    // assignments further down; after those, a change could no longer be seen.
    const bool systemSizeChanged = newSystemW != surface->systemW || newSystemH != surface->systemH;
    const bool msaaChanged = multisample && params.msaaSamples != surface->msaaSamples;
    // A requested size of 0 or less means following the system size. Such a request counts as
    // unchanged only if the target already equals the old system size: with a target of 1280 on a
    // system width of 2048, asking for -1 is a change, because the target must become 2048. A
    // positive request has to equal the current target, and a change of system size always counts
    // as a change.
    const bool sizeUnchanged = (params.renderW <= 0 || static_cast<uint32_t>(params.renderW) == surface->targetW) &&
                               (params.renderH <= 0 || static_cast<uint32_t>(params.renderH) == surface->targetH) &&
                               (params.renderW > 0 || surface->targetW == surface->systemW) &&
                               (params.renderH > 0 || surface->targetH == surface->systemH) && !systemSizeChanged;
    // Both stay true when the size changed. At an unchanged size each depends on its own setting,
    // and a new sample count affects both.
    bool targetRebuild = true, depthRebuild = true;
    if (sizeUnchanged)
    {
        targetRebuild = msaaChanged || (surface->useCVTextureCache != 0) != params.useCVTextureCache;
        depthRebuild = msaaChanged || (surface->use24bitDepth != 0) != params.use24bitDepth;
    }
    // A change of colour depth needs new system storage as well.
    const bool colorChanged = (surface->use32bitColor != 0) != params.use32bitColor;
    surface->use32bitColor = params.use32bitColor;
    surface->use24bitDepth = params.use24bitDepth;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->systemW = newSystemW;
    surface->systemH = newSystemH;
    surface->targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : surface->systemW;
    surface->targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : surface->systemH;
    // Without multisampling support the stored count is 0, and msaaChanged ignores the request, so
    // asking for samples does not cause a rebuild on each call.
    surface->msaaSamples = multisample ? params.msaaSamples : 0;

    // A system renderbuffer name of 0 means the storage was never made, so the first call on a new
    // surface builds everything.
    const bool systemRebuild = systemSizeChanged || colorChanged || surface->systemColorRB == 0;
    if (systemRebuild)
        RecreateSystemSurfaceGLES(surface);
    // New system storage brings a new target, and a new target brings a new depth buffer. A change
    // of depth alone leaves the colour target in place.
    if (targetRebuild || systemRebuild)
    {
        RecreateTargetSurfaceGLES(surface);
        RecreateDepthBufferGLES(surface);
    }
    else if (depthRebuild)
        RecreateDepthBufferGLES(surface);
    // Comes last, so the engine's buffers are remade after whichever GL objects they go with have
    // been replaced.
    if (systemRebuild || targetRebuild || depthRebuild)
        RecreateEngineBuffersGLES(surface);
}

void DisplayConnection::present()
{
    if (_surface == nullptr)
        return;
    PreparePresentGLES(_surface);
    PresentGLES(_surface);
    // Applied after presenting, so the finished frame still goes out on the surface it was drawn
    // into. Sample count and formats are carried over from the current surface; the requested size
    // is the new part.
    if (_needRecreateSurface)
    {
        RenderingSurfaceParams params{_surface->msaaSamples, static_cast<int32_t>(_requestedRenderingWidth),
                                      static_cast<int32_t>(_requestedRenderingHeight), _surface->use32bitColor != 0,
                                      _surface->use24bitDepth != 0, _surface->cvTextureCache != nullptr};
        recreateSurface(params);
        _needRecreateSurface = false;
        // Reads back the size actually in use: a request of -1 on a system width of 2048 is now
        // recorded as 2048.
        _requestedRenderingWidth = static_cast<float>(_surface->targetW);
        _requestedRenderingHeight = static_cast<float>(_surface->targetH);
    }
}

void DisplayConnection::requestRenderingResolution(float width, float height)
{
    // Only records the request; if several arrive before the next present, the last one wins.
    _requestedRenderingWidth = width;
    _requestedRenderingHeight = height;
    _needRecreateSurface = true;
}

DisplayManager::DisplayManager()
{
    // The handlers look the manager up instead of capturing it, so a notification that arrives
    // while there is no instance is ignored.
    NotificationCenter& center = NotificationCenter::Default();
    center.AddObserver(this, kScreenDidConnectNotification, [](const Notification& notification) {
        if (DisplayManager* manager = DisplayManager::Instance())
            manager->screenDidConnect(static_cast<PlatformScreen*>(const_cast<void*>(notification.object)));
    });
    center.AddObserver(this, kScreenDidDisconnectNotification, [](const Notification& notification) {
        if (DisplayManager* manager = DisplayManager::Instance())
            manager->screenDidDisconnect(static_cast<PlatformScreen*>(const_cast<void*>(notification.object)));
    });
    // Notifications tell only of later changes, so the screens already attached are registered
    // here. This has to precede the lookup of the main display, which finds nothing until its
    // screen has a connection.
    for (PlatformScreen* screen : GetPlatformScreens())
        registerScreen(screen);
    _mainDisplay = display(GetMainPlatformScreen());
}

DisplayManager::~DisplayManager()
{
    // The observers were added under this pointer and are removed by it, before the object is
    // gone.
    NotificationCenter::Default().RemoveObserver(this);
}

void DisplayManager::Initialize()
{
    if (s_Manager != nullptr)
    {
        std::printf("Assertion failed: [DisplayManager Initialize] called after creating handler\n");
        return;
    }
    s_Manager.reset(new DisplayManager());
}

DisplayManager* DisplayManager::Instance()
{
    return s_Manager.get();
}

void DisplayManager::Release()
{
    s_Manager.reset();
}

DisplayConnection* DisplayManager::display(PlatformScreen* screen) const
{
    auto found = _displayConnection.find(screen);
    return found != _displayConnection.end() ? found->second.get() : nullptr;
}

void DisplayManager::registerScreen(PlatformScreen* screen)
{
    // A known screen keeps its connection. Replacing it would destroy its view and surface and,
    // for the main screen, leave _mainDisplay pointing at a deleted object.
    if (screen != nullptr && display(screen) == nullptr)
        _displayConnection[screen] = std::make_unique<DisplayConnection>(screen);
}

std::vector<DisplayConnection*> DisplayManager::displaysInScreenOrder() const
{
    std::vector<DisplayConnection*> connections;
    // Walks the platform's list rather than the map, whose order need not match it, and skips
    // screens without a connection.
    for (PlatformScreen* screen : GetPlatformScreens())
        if (DisplayConnection* connection = display(screen))
            connections.push_back(connection);
    return connections;
}

void DisplayManager::prepareFrameRendering()
{
    if (_mainDisplay != nullptr && _mainDisplay->surface() != nullptr)
        PrepareFrameRenderingGLES(_mainDisplay->surface());
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection* connection) { StartFrameRenderingGLES(connection->surface()); });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* connection) { connection->present(); });
}

void DisplayManager::teardownRendering()
{
    // The displays end their frames first; the teardown that follows concerns the main surface
    // alone.
    enumerateDisplaysWithBlock([](DisplayConnection* connection) { EndDisplayFrameGLES(connection->surface()); });
    if (_mainDisplay != nullptr && _mainDisplay->surface() != nullptr)
        TeardownFrameRenderingGLES(_mainDisplay->surface());
}

void DisplayManager::updateDisplayListInOvrin()
{
    std::vector<const void*> available;
    // Scripts receive the screen pointers as opaque handles, in the platform's order and limited
    // to the available screens.
    for (PlatformScreen* screen : GetPlatformScreens())
        if (displayAvailable(screen))
            available.push_back(screen);
    UpdateDisplayListInScripts(available.data(), static_cast<int>(available.size()));
}

void DisplayManager::screenDidConnect(PlatformScreen* screen)
{
    registerScreen(screen);
    updateDisplayListInOvrin();
}

void DisplayManager::screenDidDisconnect(PlatformScreen* screen)
{
    DisplayConnection* connection = display(screen);
    // The main connection outlives its screen's disconnection because _mainDisplay is a plain
    // pointer into the map. Unknown screens are ignored too.
    if (connection == nullptr || connection == _mainDisplay)
        return;
    // Cameras may still target this surface's buffers, so they are reset while the buffers exist;
    // the erase below destroys the connection and its surface.
    if (OvrinDisplaySurfaceBase* surface = connection->surface())
        ResetCamerasOfDisplaySurface(surface->engineColorBuffer, surface->engineDepthBuffer);
    _displayConnection.erase(screen);
    updateDisplayListInOvrin();
}

namespace
{
// The connection with a view and a surface whose system buffer exists.
DisplayConnection* EnsureRendering(PlatformScreen* screen)
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* connection = manager != nullptr ? manager->display(screen) : nullptr;
    if (connection == nullptr)
        return nullptr;
    if (connection->view() == nullptr)
        connection->createView(true);
    // The usual path after first use: an existing system buffer means nothing is rebuilt and the
    // current context is left alone.
    if (connection->surface() != nullptr && connection->surface()->systemColorBuffer != nullptr)
        return connection;
    // Zero samples, and -1 for both sizes so that the target follows the system size.
    connection->recreateSurface(RenderingSurfaceParams{0, -1, -1, Use32bitColorBuffer(), Use24bitDepthBuffer(), false});
    // Makes the main display's context current after the work on this surface and starts its frame
    // rendering, so that the caller continues on the main display.
    SetCurrentGLContext(OvrinMainDisplayContext());
    if (manager->mainDisplay()->surface() != nullptr)
        StartFrameRenderingGLES(manager->mainDisplay()->surface());
    return connection;
}
}

int OvrinDisplayCount()
{
    return DisplayManager::Instance() != nullptr ? DisplayManager::Instance()->displayCount() : 0;
}

bool OvrinDisplayAvailable(PlatformScreen* screen)
{
    return DisplayManager::Instance() != nullptr && DisplayManager::Instance()->displayAvailable(screen);
}

void OvrinDisplaySystemExtents(PlatformScreen* screen, int* width, int* height)
{
    // This query can have side effects: the first call for a screen creates its view and surface
    // so that there is a size to report. A screen without a connection gives 0 by 0.
    DisplayConnection* connection = EnsureRendering(screen);
    OvrinDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    *width = surface != nullptr ? static_cast<int>(surface->systemW) : 0;
    *height = surface != nullptr ? static_cast<int>(surface->systemH) : 0;
}

void OvrinDisplayRenderingBuffers(PlatformScreen* screen, RenderSurfaceGLES** color, RenderSurfaceGLES** depth)
{
    DisplayConnection* connection = EnsureRendering(screen);
    OvrinDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    // Either output may be null when the caller wants only the other one; without a surface the
    // requested ones are set to null.
    if (color != nullptr)
        *color = surface != nullptr ? surface->engineColorBuffer : nullptr;
    if (depth != nullptr)
        *depth = surface != nullptr ? surface->engineDepthBuffer : nullptr;
}

void OvrinDisplaySetRenderingResolution(PlatformScreen* screen, int width, int height)
{
    DisplayConnection* connection = EnsureRendering(screen);
    if (connection == nullptr)
        return;
    // The main display's size goes through the application-wide request, while other displays
    // store it on their connection until they next present.
    if (connection == DisplayManager::Instance()->mainDisplay())
        RequestRenderingResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
    else
        connection->requestRenderingResolution(static_cast<float>(width), static_cast<float>(height));
}

GLESContext* OvrinMainDisplayContext()
{
    DisplayManager* manager = DisplayManager::Instance();
    DisplayConnection* main = manager != nullptr ? manager->mainDisplay() : nullptr;
    // Null until the main display has a surface, so a caller cannot count on a context early in
    // start-up.
    return main != nullptr && main->surface() != nullptr ? main->surfaceGLES()->context : nullptr;
}

void OvrinStartFrameRendering()
{
    if (DisplayManager* manager = DisplayManager::Instance())
        manager->startFrameRendering();
}
