#pragma once
// Views and view controllers as geometry: a view has bounds in points, a content scale and a
// transform; a rendering view also has the layer it draws into. OvrinView is the engine's main
// view: it reports its pixel size and orientation to the engine and decides when the drawing
// surface is rebuilt. Root view controllers either rotate automatically or hold one orientation.

#include "Classes/UI/Orientation.h"
#include "Platform/Graphics/GLESPlatform.h"

#include <memory>

extern const char* const kOvrinViewWillRotate;
extern const char* const kOvrinViewDidRotate;
extern const char* const kOvrinMainViewWillAppear;
extern const char* const kOvrinMainViewDidAppear;
extern const char* const kOvrinMainViewWillDisappear;
extern const char* const kOvrinMainViewDidDisappear;

class PlatformView
{
public:
    PlatformView(float width, float height, float scale) : boundsWidth(width), boundsHeight(height), contentScaleFactor(scale) {}
    virtual ~PlatformView() = default;
    // Rendering views have a layer; plain views none.
    virtual GLESDrawable* layer() { return nullptr; }
    virtual void layoutSubviews() {}

    float boundsWidth;
    float boundsHeight;
    float contentScaleFactor;
    Transform2D transform{1.0f, 0.0f, 0.0f, 1.0f};
    int autoresizingMask = 0;
    bool inWindow = false;
};

class OvrinRenderingView : public PlatformView
{
public:
    using PlatformView::PlatformView;
    GLESDrawable* layer() override { return &m_Layer; }

private:
    GLESDrawable m_Layer;
};

class OvrinView : public OvrinRenderingView
{
public:
    // The main screen's bounds at its native scale.
    static std::unique_ptr<OvrinView> initFromMainScreen();
    OvrinView(float width, float height, float scale);

    // Reports the pixel size (truncated) and the content orientation to the engine.
    void onUpdateSurfaceSize(float width, float height);
    // A bounds size that differs from the last reported one marks the surface for rebuilding.
    void layoutSubviews() override;
    void willRotateTo(int orientation);
    void didRotate();
    int contentOrientation() const { return _curOrientation; }
    // Rebuilds when the wanted size, formats or anti-aliasing differ from the surface's.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();

    float surfaceWidth() const { return _surfaceWidth; }
    float surfaceHeight() const { return _surfaceHeight; }
    bool needsRecreate() const { return _recreateView; }

private:
    float _surfaceWidth = 0.0f;
    float _surfaceHeight = 0.0f;
    int _curOrientation = 0;
    bool _recreateView = false;
};

class OvrinViewControllerBase
{
public:
    virtual ~OvrinViewControllerBase() = default;
    // Interface-orientation mask (1 << orientation) the controller allows.
    virtual int supportedInterfaceOrientations() const = 0;
    virtual bool shouldAutorotate() const { return true; }
    virtual bool isAutorotating() const { return false; }

    void assignOvrinView(OvrinView* view) { _ovrinView = view; }
    OvrinView* ovrinView() const { return _ovrinView; }
    // The platform rotates the interface: the game view follows the new orientation.
    void willRotateToInterfaceOrientation(int orientation);
    void didRotateFromInterfaceOrientation(int fromOrientation);

    PlatformView* view = nullptr;
    int interfaceOrientation = 0;

protected:
    OvrinView* _ovrinView = nullptr;
};

// Autorotating: the orientations the engine enables for autorotation, or the requested one.
class OvrinDefaultViewController : public OvrinViewControllerBase
{
public:
    int supportedInterfaceOrientations() const override;
    bool isAutorotating() const override { return true; }
};

// One fixed orientation (1 to 4).
class OvrinFixedOrientationViewController : public OvrinViewControllerBase
{
public:
    explicit OvrinFixedOrientationViewController(int orientation) : m_Orientation(orientation) { interfaceOrientation = orientation; }
    int supportedInterfaceOrientations() const override { return InterfaceOrientationMask(m_Orientation); }
    int orientation() const { return m_Orientation; }

private:
    int m_Orientation;
};

// The autorotation answers: the union of the masks of the orientations enabled for autorotation
// when autorotation is requested, else the requested orientation's mask (2 outside 1 to 4).
int ShellSupportedInterfaceOrientations();
bool ShellShouldAutorotateToInterfaceOrientation(int orientation);
