/*
 * Runs a capture device for a webcam texture: a controller configures the device, starts it and
 * attaches each frame it delivers to the texture's record. The device's callback only queues a
 * frame on the run loop; there a liveness token and the running flag decide whether it is still
 * wanted. start needs a successful initCapture, and stop gives up both the device and the GL
 * textures. The free functions wrap this life cycle, and the one for stopping also deletes the
 * controller.
 */
#include "Classes/Ovrin/CameraCapture.h"

#include "Classes/OvrinAppController.h"
#include "Platform/Application/RunLoop.h"
#include "Runtime/Audio/BaseVideoTexture.h"
#include "Runtime/IOSPlatform/DeviceModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

const char* const kCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

namespace
{
const CapturePreset kPresets[kCapturePresetCount] = {
    {"AVCaptureSessionPreset352x288", 352},
    {"AVCaptureSessionPreset640x480", 640},
    {"AVCaptureSessionPreset1280x720", 1280},
    {"AVCaptureSessionPreset1920x1080", 1920},
};

void ReportAssertion(const char* text)
{
    std::printf("Assertion failed: %s (Classes/Ovrin/CameraCapture)\n", text);
}
}

const CapturePreset* CapturePresets()
{
    return kPresets;
}

CameraCaptureController::CameraCaptureController() : _alive(std::make_shared<bool>(true))
{
}

CameraCaptureController::~CameraCaptureController()
{
    // Expires the weak references held by queued frames, so one that runs after the destructor
    // returns before it touches the object.
    _alive.reset();
    // The device is null after stop or a failed initCapture, so the textures are not released
    // twice, nor when they were never made.
    if (_captureDevice != nullptr)
        stop();
}

bool CameraCaptureController::initCapture(capture::Device* device, int32_t width, int32_t height, float fps)
{
    if (OvrinMediaAuthorizationStatus(1) == 2)
        return false;
    // Stored before the configuration below because both pick methods query _captureDevice.
    _captureDevice = device;
    _hasInput = _hasOutput = device != nullptr;
    if (!_hasInput || !_hasOutput)
    {
        _captureDevice = nullptr;
        return false;
    }
    // Failing to get the lock is not fatal: only the frame rate setup is skipped, and the preset
    // and sampler are still set up.
    if (device->LockForConfiguration())
    {
        // There are three outcomes. A picked range sets both durations; a device that reports no
        // range list gets a minimum duration of 1/fps, so 30 gives 1/30 second; an empty list sets
        // nothing.
        if (std::optional<capture::FrameRateRange> range = pickFrameRateRange(fps))
        {
            device->SetActiveVideoMinFrameDuration(range->minFrameDuration);
            device->SetActiveVideoMaxFrameDuration(range->maxFrameDuration);
        }
        else if (!device->ActiveFormatFrameRateRanges().has_value())
            device->SetOutputMinFrameDuration(CMTimeMake(1, static_cast<int32_t>(fps)));
        device->UnlockForConfiguration();
    }
    device->SetSessionPreset(pickPresetFromWidth(width, height));
    CMVideoSampling_Initialize(&_cmVideoSampling);
    _width = _height = 0;
    return true;
}

void CameraCaptureController::start()
{
    // A repeated start, or one after stop, does nothing, so the device is not given a second
    // callback while running.
    if (_captureDevice == nullptr || _running)
        return;
    _running = true;
    std::weak_ptr<bool> alive = _alive;
    // Frames arrive on the main dispatch queue: converted and attached between engine frames.
    _captureDevice->StartRunning([this, alive](std::shared_ptr<const VideoFrame> frame) {
        // The copied shared pointer keeps the pixels alive until the run loop gets here. The token
        // is tested first because reading _running needs a live object; _running then drops frames
        // still queued when capture was paused.
        RunLoopPerformLater([this, alive, frame] {
            if (!alive.expired() && _running)
                captureOutput(frame);
        });
    });
}

void CameraCaptureController::pause()
{
    // Keeps the device, the textures and the last frame, so the picture can still be read while
    // paused and start can resume.
    if (_captureDevice != nullptr && _running)
        _captureDevice->StopRunning();
    _running = false;
}

void CameraCaptureController::stop()
{
    // Has to come before the device pointer is cleared, because pause stops the device through it.
    pause();
    _hasInput = _hasOutput = false;
    _captureDevice = nullptr;
    CMVideoSampling_Uninitialize(&_cmVideoSampling);
}

std::string CameraCaptureController::pickPresetFromWidth(int32_t width, int32_t)
{
    // The starting width lies far from ordinary requests, so the first usable preset replaces it.
    // For a width of 1000 the distances are 648, 360, 280 and 920, so 1280 wins, or 640 if the
    // device refuses 1280. The strict comparison keeps the smaller preset on a tie: 496 is 144
    // away from both 352 and 640 and gives 352.
    int bestWidth = -10000, bestIndex = -1;
    for (int i = 0; i < kCapturePresetCount; ++i)
        if (std::abs(width - kPresets[i].width) < std::abs(width - bestWidth) && _captureDevice->CanUseSessionPreset(kPresets[i].preset))
        {
            bestWidth = kPresets[i].width;
            bestIndex = i;
        }
    if (bestIndex < 0)
    {
        ReportAssertion("Cannot pick capture preset");
        return kCaptureSessionPresetHigh;
    }
    return kPresets[bestIndex].preset;
}

std::optional<capture::FrameRateRange> CameraCaptureController::pickFrameRateRange(float fps)
{
    std::optional<std::vector<capture::FrameRateRange>> ranges = _captureDevice->ActiveFormatFrameRateRanges();
    if (!ranges.has_value())
        return std::nullopt;
    if (ranges->empty())
    {
        // The device's own rate then applies.
        ReportAssertion("Cannot pick frame rate range");
        return std::nullopt;
    }
    std::optional<capture::FrameRateRange> best;
    double bestDifference = std::numeric_limits<double>::infinity();
    for (const capture::FrameRateRange& range : *ranges)
    {
        // Clamps the requested rate into the range, then measures how far it had to move. For 60,
        // a range of 1 to 30 gives 30 and a difference of 30, while 1 to 60 gives 60 and a
        // difference of 0 and wins.
        const double rate = fps > range.maxFrameRate ? range.maxFrameRate : (fps > range.minFrameRate ? fps : range.minFrameRate);
        const double difference = std::fabs(fps - rate);
        if (difference < bestDifference)
        {
            bestDifference = difference;
            best = range;
        }
    }
    return best;
}

void CameraCaptureController::captureOutput(std::shared_ptr<const VideoFrame> frame)
{
    // Sampling leaves these untouched when it gets no frame or has no texture, so the recorded
    // size is then 0 by 0 and texture 0 is what gets attached.
    int width = 0, height = 0;
    const intptr_t texture = CMVideoSampling_SampleBuffer(&_cmVideoSampling, std::move(frame), &width, &height);
    _width = static_cast<uint32_t>(width);
    _height = static_cast<uint32_t>(height);
    if (_userData != nullptr)
        BaseVideoTexture::AttachNativeTexture(texture, _userData);
}

void OvrinCameraCaptureListDevices(void* userData, void (*callback)(void* userData, const char* name, int frontFacing))
{
    capture::Service* service = capture::GetService();
    if (service == nullptr)
        return;
    // Devices are reported in the order of the service's list, which is the list that deviceIndex
    // selects from on creation.
    for (capture::Device* device : service->VideoDevices())
        callback(userData, device->LocalizedName().c_str(), device->Position() == capture::kPositionFront ? 1 : 0);
}

CameraCaptureController* OvrinCameraCaptureCreate(int deviceIndex, int width, int height, int fps, WebCamCaptureRecord* userData)
{
    capture::Service* service = capture::GetService();
    std::vector<capture::Device*> devices = service != nullptr ? service->VideoDevices() : std::vector<capture::Device*>{};
    // An index outside the list is a device that is not there.
    capture::Device* device = deviceIndex >= 0 && static_cast<size_t>(deviceIndex) < devices.size() ? devices[static_cast<size_t>(deviceIndex)] : nullptr;
    auto* controller = new CameraCaptureController;
    // A bad index or an absent service arrives here as a null device, which initCapture rejects,
    // so the caller gets null.
    if (!controller->initCapture(device, width, height, static_cast<float>(fps)))
    {
        delete controller;
        return nullptr;
    }
    // Set before the caller can start the controller, since captureOutput attaches nothing while
    // the record is null.
    controller->_userData = userData;
    return controller;
}

void OvrinCameraCaptureStart(CameraCaptureController* controller)
{
    controller->start();
}

void OvrinCameraCapturePause(CameraCaptureController* controller)
{
    controller->pause();
}

void OvrinCameraCaptureStop(CameraCaptureController* controller)
{
    controller->stop();
    delete controller;
}

void OvrinCameraCaptureFrameSize(CameraCaptureController* controller, int* width, int* height)
{
    *width = static_cast<int>(controller->_width);
    *height = static_cast<int>(controller->_height);
}

void OvrinCameraCaptureReadToMemory(CameraCaptureController* controller, void* destination, int width, int height)
{
    const std::shared_ptr<const VideoFrame>& frame = controller->sampling().cvImageBuffer;
    // The caller reads the size first; a different size (or no frame) copies nothing rather than
    // reading past the frame.
    if (frame == nullptr || width != frame->width || height != frame->height || width <= 0 || height <= 0)
        return;
    // Source rows are stride bytes apart and may carry padding; the destination is packed at four
    // bytes per pixel. The loop below also reverses the rows: with a height of 3, output rows 0, 1
    // and 2 come from source rows 2, 1 and 0.
    const size_t stride = static_cast<size_t>(frame->bytesPerRow), row = static_cast<size_t>(width) * 4;
    const std::vector<uint8_t> copy(frame->bgra.begin(), frame->bgra.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(height)));
    auto* out = static_cast<uint8_t*>(destination);
    for (int r = 0; r < height; ++r)
        std::memcpy(out + static_cast<size_t>(r) * row, copy.data() + static_cast<size_t>(height - 1 - r) * stride, row);
}

int OvrinCameraCaptureVideoRotationDeg(CameraCaptureController* controller)
{
    // A controller without a device, as after stop, counts as not front-facing.
    const bool front = controller->captureDevice() != nullptr && controller->captureDevice()->Position() == capture::kPositionFront;
    return CameraRotationDegrees(OvrinCurrentOrientation(), front);
}

int CameraRotationDegrees(int contentOrientation, bool frontFacing)
{
    const bool front = frontFacing;
    // The camera's side matters only for 3 and 4, where the two results trade places: 3 gives 180
    // for a front camera and 0 otherwise. Unlisted orientations give 0.
    switch (contentOrientation)
    {
    case 1: return 90;
    case 2: return 270;
    case 3: return front ? 180 : 0;
    case 4: return front ? 0 : 180;
    default: return 0;
    }
}

bool OvrinCameraCaptureIsFlipped(CameraCaptureController*)
{
    // Only a cache texture can be flipped; this machine has no video texture cache.
    return false;
}
