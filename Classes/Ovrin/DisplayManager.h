#pragma once
// One display connection per screen, each with its window, view and drawing surface, collected
// by the display manager. The manager follows screens connecting and disconnecting, tells the
// engine when the list changes, and runs the per-display steps of every frame (prepare, start,
// present, teardown) for each display that has a surface.

#include "Classes/Ovrin/DisplaySurface.h"

#include <map>
#include <vector>
#include <memory>

struct PlatformScreen;
class PlatformView;
class OvrinViewControllerBase;

struct DisplayWindow
{
    PlatformScreen* screen; // null while hidden
    bool visible;
    OvrinViewControllerBase* rootViewController;
};

class DisplayConnection
{
public:
    explicit DisplayConnection(PlatformScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    PlatformScreen* screen() const { return _screen; }
    DisplayWindow* window() { return &_window; }
    PlatformView* view() const { return _view; }
    OvrinDisplaySurfaceBase* surface() const { return _surface; }
    OvrinDisplaySurfaceGLES* surfaceGLES() const;
    float screenWidth() const { return _screenWidth; }
    float screenHeight() const { return _screenHeight; }

    // The view layer's bounds size times the screen's native scale.
    void updateScreenSize();
    void createView(bool useRenderingView, bool showRightAway = true);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(RenderingSurfaceParams params);
    void present();
    // Applied at the end of the next present.
    void requestRenderingResolution(float width, float height);
    float requestedWidth() const { return _requestedRenderingWidth; }
    // The parameters of the last rebuild as asked, before any fallback.
    const RenderingSurfaceParams& requestedParams() const { return _requestedParams; }
    bool hasRequestedParams() const { return _hasRequestedParams; }
    float requestedHeight() const { return _requestedRenderingHeight; }

private:
    bool _needRecreateSurface = false;
    float _requestedRenderingWidth = -1.0f;
    float _requestedRenderingHeight = -1.0f;
    PlatformScreen* _screen;
    DisplayWindow _window{};
    PlatformView* _view = nullptr; // the main view belongs to the application controller
    std::unique_ptr<PlatformView> _ownedView;
    float _screenWidth = 0.0f;
    float _screenHeight = 0.0f;
    OvrinDisplaySurfaceGLES* _surface = nullptr;
    RenderingSurfaceParams _requestedParams{};
    bool _hasRequestedParams = false;
};

class DisplayManager
{
public:
    // The one manager; Initialize fails when it exists already.
    static void Initialize();
    static DisplayManager* Instance();
    static void Release();
    ~DisplayManager();

    int displayCount() const { return static_cast<int>(_displayConnection.size()); }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    DisplayConnection* display(PlatformScreen* screen) const;
    bool displayAvailable(PlatformScreen* screen) const { return display(screen) != nullptr; }
    void registerScreen(PlatformScreen* screen);
    template <class Block>
    void enumerateDisplaysWithBlock(Block block) const
    {
        for (DisplayConnection* connection : displaysInScreenOrder())
            if (connection->surface() != nullptr)
                block(connection);
    }
    void prepareFrameRendering();
    void startFrameRendering();
    void present();
    void teardownRendering();
    void updateDisplayListInOvrin();
    void screenDidConnect(PlatformScreen* screen);
    void screenDidDisconnect(PlatformScreen* screen);

private:
    DisplayManager();
    std::vector<DisplayConnection*> displaysInScreenOrder() const;

    std::map<PlatformScreen*, std::unique_ptr<DisplayConnection>> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
};

// The engine's display bindings.
int OvrinDisplayCount();
bool OvrinDisplayAvailable(PlatformScreen* screen);
void OvrinDisplaySystemExtents(PlatformScreen* screen, int* width, int* height);
void OvrinDisplayRenderingBuffers(PlatformScreen* screen, RenderSurfaceGLES** color, RenderSurfaceGLES** depth);
void OvrinDisplaySetRenderingResolution(PlatformScreen* screen, int width, int height);
GLESContext* OvrinMainDisplayContext();
void OvrinStartFrameRendering();
