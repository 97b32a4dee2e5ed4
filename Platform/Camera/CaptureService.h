#pragma once
// The platform's camera capture: video devices with their frame-rate ranges and session presets,
// and a session that delivers frames while it runs. This machine has no camera: without an
// installed service there is no device and no access.

#include "Platform/Video/MediaTime.h"
#include "Platform/Video/MovieFile.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace capture
{
struct FrameRateRange
{
    double minFrameRate;
    double maxFrameRate;
    CMTime minFrameDuration;
    CMTime maxFrameDuration;
};

// 2: the device faces the user.
const int kPositionFront = 2;

// What the capture session asks of a device and its output.
class Device
{
public:
    virtual ~Device() = default;
    virtual std::string LocalizedName() const = 0;
    virtual int Position() const = 0;
    // The active format's ranges; none without an active format.
    virtual std::optional<std::vector<FrameRateRange>> ActiveFormatFrameRateRanges() const = 0;
    virtual bool LockForConfiguration() = 0;
    virtual void UnlockForConfiguration() = 0;
    virtual void SetActiveVideoMinFrameDuration(CMTime duration) = 0;
    virtual void SetActiveVideoMaxFrameDuration(CMTime duration) = 0;
    // Without an active format: the output's minimum frame duration.
    virtual void SetOutputMinFrameDuration(CMTime duration) = 0;
    virtual bool CanUseSessionPreset(const std::string& preset) const = 0;
    virtual void SetSessionPreset(const std::string& preset) = 0;
    // Frames (32-bit BGRA), late ones discarded, on any thread while running.
    virtual void StartRunning(std::function<void(std::shared_ptr<const VideoFrame>)> onFrame) = 0;
    virtual void StopRunning() = 0;
};

class Service
{
public:
    virtual ~Service() = default;
    // 0 not asked yet, 1 allowed, 2 not allowed (kind 1 video, 2 audio).
    virtual int AuthorizationStatus(int kind) const = 0;
    virtual std::vector<Device*> VideoDevices() = 0;
};

// The installed service, or null: this machine has none.
Service* GetService();
void SetService(Service* service);
}
