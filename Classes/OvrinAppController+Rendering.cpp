// The application controller's rendering: the choice of rendering API, the display link that
// paces frames, one frame, and presenting when the graphics device presents.

#include "Classes/Ovrin/CameraCapture.h"
#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/Ovrin/GLESHelper.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Ovrin/Keyboard.h"
#include "Classes/ShellEngine.h"
#include "Classes/UI/OvrinView.h"
#include "Platform/Application/DisplayLink.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Application/Screen.h"
#include "Platform/Graphics/GLESPlatform.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/Audio/WebCamDevices.h"
#include "Runtime/IOSPlatform/DeviceModel.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/IOSPlatform/WWW.h"

#include <cstdio>

namespace
{
// apiNone means no choice has been made yet; selectRenderingAPI refuses to run in any other state.
int s_SelectedAPI = apiNone;
GLESContext* s_MainContext = nullptr;
}

// Counts display refreshes per frame at 60 a second, rounding down: 25 gives 60 / 25 = 2.4, so 2,
// and 45 gives 1.33, so 1. A rate of 0 becomes 30 and gives 2. Without the upper clamp, a rate
// above 60 would truncate to 0.
int FrameIntervalAtCreation(int frameRate)
{
    // The rate as GetTargetFrameRate clamps it; the interval is then at least 1.
    const int rate = frameRate < 1 ? 30 : (frameRate > 60 ? 60 : frameRate);
    return static_cast<int>(60.0f / static_cast<float>(rate));
}

// Clamps the result instead of the rate: 120 gives 0.5, truncated to 0 and raised to 1. The early
// return also keeps 0 out of the division. A rate of -1 gives 1 here but 2 at creation.
int FrameIntervalOnChange(int frameRate)
{
    if (frameRate < 1)
        return 1;
    const int interval = static_cast<int>(60.0f / static_cast<float>(frameRate));
    return interval < 1 ? 1 : interval;
}

// Stops at the first candidate that is allowed and whose context can be created, so a device that
// cannot make an OpenGL ES 3 context falls through to 2. The context and the choice are stored
// together; if every candidate is refused, both keep their initial values.
void OvrinAppController::selectRenderingAPI()
{
    if (s_SelectedAPI != apiNone)
    {
        std::printf("Assertion failed: [OvrinAppController selectRenderingApi] called twice\n");
        return;
    }
    // Metal comes first where the machine has it. This one has no Metal framework
    // (metal::IsMetalAvailable answers false) and its displays draw through OpenGL ES only, so the
    // choice is OpenGL ES 3, then 2, as the player settings allow.
    if (IsRenderingAPIAllowed(apiMetal) && metal::IsMetalAvailable())
        std::printf("Metal is available but the displays of this build draw through OpenGL ES\n");
    const struct
    {
        int api;
        GLESAPI gles;
    } candidates[] = {{apiOpenGLES3, kGLESAPI3}, {apiOpenGLES2, kGLESAPI2}};
    for (const auto& candidate : candidates)
    {
        if (!IsRenderingAPIAllowed(candidate.api))
            continue;
        if (GLESContext* context = GLESContext::Create(candidate.gles, nullptr))
        {
            s_MainContext = context;
            s_SelectedAPI = candidate.api;
            return;
        }
    }
}

int OvrinAppController::renderingAPI() const
{
    if (s_SelectedAPI == apiNone)
        std::printf("Assertion failed: [OvrinAppController renderingAPI] called before [OvrinAppController selectRenderingApi]\n");
    return s_SelectedAPI;
}

void OvrinAppController::callbackGfxInited()
{
    InitRenderingGLES(s_SelectedAPI);
    gfxInited = true;
    // Subclasses can set the render delegate in this call, so it has to run before the delegate is
    // tested and told about the main display.
    shouldAttachRenderDelegate();
    if (_renderDelegate != nullptr && _mainDisplay != nullptr)
        _renderDelegate->mainDisplayInited(_mainDisplay->surface());
    if (_ovrinView != nullptr)
        _ovrinView->recreateGLESSurface();
    if (_mainDisplay != nullptr && _mainDisplay->surface() != nullptr)
        _mainDisplay->surface()->capturesScreenshots = 1;
}

void OvrinAppController::createDisplayLink()
{
    const int interval = FrameIntervalAtCreation(GetShellEngine().GetTargetFrameRate());
    _displayLink = std::make_unique<DisplayLink>([] {
        if (OvrinAppController* controller = OvrinAppController::Instance())
            controller->repaintDisplayLink();
    }, interval);
    _displayLink->SetUnpaced(unpacedFrames);
}

// A tick does not draw; it pauses the link and queues one frame on the run loop. The link stays
// paused until that frame is over, so slow frames do not pile up in the queue.
void OvrinAppController::repaintDisplayLink()
{
    _displayLink->SetPaused(true);
    // Never inside the display link's own callout; the controller may be gone by then.
    RunLoopPerformLater([] {
        OvrinAppController* controller = OvrinAppController::Instance();
        if (controller == nullptr)
            return;
        // While inactive the frame is skipped but the link is still resumed below, so drawing
        // restarts by itself once didResignActive is cleared.
        if (!didResignActive)
            controller->repaint();
        // Looked up again because the frame runs player code that may have destroyed the
        // controller; the pointer from before repaint must not be used here.
        controller = OvrinAppController::Instance();
        if (controller != nullptr && controller->displayLink() != nullptr)
            controller->displayLink()->SetPaused(false);
    });
}

// Orientation comes first so that the surface check sees the view after any turn. Both run even
// while the player is paused; just the player's frame is held back then.
void OvrinAppController::repaint()
{
    checkOrientationRequest();
    if (_ovrinView != nullptr)
        _ovrinView->recreateGLESSurfaceIfNeeded();
    if (!paused())
        RepaintFrame(kRepaintNormal);
}

// Presenting is separate from rendering: with either flag set, a frame that was drawn is dropped
// here. showGameUI uses skipPresent this way for its first frame.
void OvrinAppController::callbackPresent(const int*, int)
{
    if (skipPresent || didResignActive)
        return;
    DisplayManager::Instance()->present();
}

// Without a display link the change is ignored; createDisplayLink asks the engine for the rate
// when it makes one.
void OvrinAppController::callbackFramerateChange(int frameRate)
{
    if (_displayLink != nullptr)
        _displayLink->SetFrameInterval(FrameIntervalOnChange(frameRate));
}

void RepaintFrame(RepaintMode mode)
{
    ShellEngine& engine = GetShellEngine();
    engine.UpdateShellInput();
    DisplayManager::Instance()->prepareFrameRendering();
    // WillResignActive pauses the player before it asks for this mode, so the step has to run on a
    // paused player.
    if (mode == kRepaintAfterPause)
        engine.PlayerLoopStepUnchecked();
    else
        engine.PlayerLoopStep();
    // Looked up anew because the player step may have released the displays, which leaves nothing
    // to tear down.
    if (DisplayManager* displays = DisplayManager::Instance())
        displays->teardownRendering();
}

void RepaintFrameNow()
{
    RepaintFrame(kRepaintNormal);
}

void RepaintFrameAfterPause()
{
    RepaintFrame(kRepaintAfterPause);
}

// Returns apiNone quietly before the selection, where renderingAPI prints a message as well.
int OvrinSelectedRenderingAPI()
{
    return s_SelectedAPI;
}

GLESContext* OvrinGetMainGLContext()
{
    return s_MainContext;
}

void OvrinInitMainDisplayRendering(int* width, int* height)
{
    int w = 0, h = 0;
    GetResolutionForPreset(w, h);
    RequestRenderingResolution(static_cast<unsigned>(w), static_cast<unsigned>(h));
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    main->initRendering();
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    SetCurrentGLContext(main->surfaceGLES()->context);
}

// Hooks that need the controller or the displays fetch them when called, so neither has to exist
// at installation. The three that forward to the controller do nothing while there is none.
void InstallShellHooks()
{
    InstallKeyboardHooks();
    InstallWebRequestScriptHooks();
    WebCamCaptureHooks& webcam = GetWebCamCaptureHooks();
    webcam.listDevices = OvrinCameraCaptureListDevices;
    // The engine holds the capture controller as an untyped pointer: what this returns comes back
    // as the first argument of the webcam hooks that take a controller, which cast it to its real
    // type.
    webcam.create = [](int index, int width, int height, int fps, WebCamCaptureRecord* record) -> void* {
        return OvrinCameraCaptureCreate(index, width, height, fps, record);
    };
    webcam.start = [](void* controller) { OvrinCameraCaptureStart(static_cast<CameraCaptureController*>(controller)); };
    webcam.pause = [](void* controller) { OvrinCameraCapturePause(static_cast<CameraCaptureController*>(controller)); };
    webcam.stop = [](void* controller) { OvrinCameraCaptureStop(static_cast<CameraCaptureController*>(controller)); };
    webcam.frameSize = [](void* controller, int* width, int* height) {
        OvrinCameraCaptureFrameSize(static_cast<CameraCaptureController*>(controller), width, height);
    };
    webcam.readToMemory = [](void* controller, void* destination, int width, int height) {
        OvrinCameraCaptureReadToMemory(static_cast<CameraCaptureController*>(controller), destination, width, height);
    };
    webcam.videoRotationDegrees = [](void* controller) {
        return OvrinCameraCaptureVideoRotationDeg(static_cast<CameraCaptureController*>(controller));
    };
    webcam.isFlipped = [](void* controller) { return OvrinCameraCaptureIsFlipped(static_cast<CameraCaptureController*>(controller)); };
    // This machine has no video texture cache: webcam textures stay readable.
    webcam.textureCacheAvailable = [] { return false; };
    webcam.selectedRenderingAPI = OvrinSelectedRenderingAPI;
    ShellHooks& hooks = GetShellHooks();
    hooks.gfxInited = [] {
        if (OvrinAppController* controller = OvrinAppController::Instance())
            controller->callbackGfxInited();
    };
    hooks.present = [](const int* stats, int words) {
        if (OvrinAppController* controller = OvrinAppController::Instance())
            controller->callbackPresent(stats, words);
    };
    hooks.framerateChange = [](int rate) {
        if (OvrinAppController* controller = OvrinAppController::Instance())
            controller->callbackFramerateChange(rate);
    };
    hooks.initMainDisplayRendering = OvrinInitMainDisplayRendering;
    hooks.mainDisplayContext = OvrinMainDisplayContext;
    hooks.mainGLContext = OvrinGetMainGLContext;
    hooks.selectedRenderingAPI = OvrinSelectedRenderingAPI;
    hooks.attemptRotationToDeviceOrientation = OvrinAttemptRotationToDeviceOrientation;
    hooks.displaySystemExtents = [](void* screen, int* width, int* height) {
        OvrinDisplaySystemExtents(static_cast<PlatformScreen*>(screen), width, height);
    };
    hooks.displayRenderingBuffers = [](void* screen, RenderSurfaceGLES** color, RenderSurfaceGLES** depth) {
        OvrinDisplayRenderingBuffers(static_cast<PlatformScreen*>(screen), color, depth);
    };
    hooks.displaySetRenderingResolution = [](void* screen, int width, int height) {
        OvrinDisplaySetRenderingResolution(static_cast<PlatformScreen*>(screen), width, height);
    };
    // Writes 0 for both sizes while there is no main display, and otherwise drops any fraction.
    // Both pointers must be valid.
    hooks.mainScreenSize = [](int* width, int* height) {
        DisplayManager* displays = DisplayManager::Instance();
        DisplayConnection* main = displays != nullptr ? displays->mainDisplay() : nullptr;
        *width = main != nullptr ? static_cast<int>(main->screenWidth()) : 0;
        *height = main != nullptr ? static_cast<int>(main->screenHeight()) : 0;
    };
}

void ResetShellStateForTests()
{
    DisplayManager::Release();
    GLESContext::Destroy(s_MainContext);
    s_MainContext = nullptr;
    // Back to apiNone so that selectRenderingAPI can run again in the next test.
    s_SelectedAPI = apiNone;
    gfxInited = engineStarted = didResignActive = startScheduled = skipPresent = wasAutorotating = false;
    ResetGLESCapabilitiesForTests();
}
