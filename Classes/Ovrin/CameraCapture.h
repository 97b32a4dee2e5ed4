#pragma once
// Camera frames for the engine's webcam textures: one controller per texture over a capture
// device, at the session preset nearest the requested width and the frame-rate range nearest the
// requested rate. Each frame is turned into a texture on the main thread and handed to the
// texture at once. The engine calls the C functions below, on the main thread.

#include "Classes/Ovrin/CMVideoSampling.h"
#include "Platform/Camera/CaptureService.h"

#include <cstdint>
#include <optional>
#include <string>

struct WebCamCaptureRecord;

class CameraCaptureController
{
public:
    CameraCaptureController();
    ~CameraCaptureController();
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    bool initCapture(capture::Device* device, int32_t width, int32_t height, float fps);
    void start();
    void pause();
    void stop();
    // The preset for the width (only the width takes part); the high-quality one when none can be used.
    std::string pickPresetFromWidth(int32_t width, int32_t height);
    // The first range whose clamp of the rate is nearest the rate; none without an active format.
    std::optional<capture::FrameRateRange> pickFrameRateRange(float fps);
    // The per-frame callback, on the main thread.
    void captureOutput(std::shared_ptr<const VideoFrame> frame);

    capture::Device* captureDevice() const { return _captureDevice; }
    bool running() const { return _running; }
    const CMVideoSampling& sampling() const { return _cmVideoSampling; }
    WebCamCaptureRecord* _userData = nullptr;
    uint32_t _width = 0;
    uint32_t _height = 0;

private:
    capture::Device* _captureDevice = nullptr; // the platform's
    bool _hasInput = false;
    bool _hasOutput = false;
    bool _running = false;
    CMVideoSampling _cmVideoSampling{};
    std::shared_ptr<bool> _alive; // what frames queued for the main thread check first
};

// The capture presets by index: session preset name and width.
struct CapturePreset
{
    const char* preset;
    int width;
};
const CapturePreset* CapturePresets();
const int kCapturePresetCount = 4;
extern const char* const kCaptureSessionPresetHigh;

void OvrinCameraCaptureListDevices(void* userData, void (*callback)(void* userData, const char* name, int frontFacing));
CameraCaptureController* OvrinCameraCaptureCreate(int deviceIndex, int width, int height, int fps, WebCamCaptureRecord* userData);
void OvrinCameraCaptureStart(CameraCaptureController* controller);
void OvrinCameraCapturePause(CameraCaptureController* controller);
void OvrinCameraCaptureStop(CameraCaptureController* controller);
void OvrinCameraCaptureFrameSize(CameraCaptureController* controller, int* width, int* height);
// Copies the last frame bottom-up as 32-bit BGRA; the size must be the last frame's.
void OvrinCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height);
int OvrinCameraCaptureVideoRotationDeg(CameraCaptureController* controller);
// By the main view's content orientation: how far the picture must turn.
int CameraRotationDegrees(int contentOrientation, bool frontFacing);
bool OvrinCameraCaptureIsFlipped(CameraCaptureController* controller);
