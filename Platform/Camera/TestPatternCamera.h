#pragma once
// A capture service of our own for a machine without a camera: one back-facing device, "Test
// Pattern", whose frames are eight colour bars moving two pixels a frame to the right above a
// black band with the frame's number, so that every frame can be named. It captures nothing by
// itself: each DeliverFrame hands the next frame to the running session, so a run that delivers
// one frame per engine frame shows the same pictures every time.

#include "Platform/Camera/CaptureService.h"

#include <cstdint>
#include <mutex>

namespace capture
{
class TestPatternDevice final : public Device
{
public:
    std::string LocalizedName() const override { return "Test Pattern"; }
    int Position() const override { return 1; }
    // 30 frames a second, fixed.
    std::optional<std::vector<FrameRateRange>> ActiveFormatFrameRateRanges() const override;
    bool LockForConfiguration() override { return true; }
    void UnlockForConfiguration() override {}
    void SetActiveVideoMinFrameDuration(CMTime) override {}
    void SetActiveVideoMaxFrameDuration(CMTime) override {}
    void SetOutputMinFrameDuration(CMTime) override {}
    // The presets that name a size ("…352x288") and the high one (640 x 480).
    bool CanUseSessionPreset(const std::string& preset) const override;
    void SetSessionPreset(const std::string& preset) override;
    void StartRunning(std::function<void(std::shared_ptr<const VideoFrame>)> onFrame) override;
    void StopRunning() override;

    // The next frame to the running session; nothing while stopped. Any thread.
    void DeliverFrame();
    int FrameWidth() const;
    int FrameHeight() const;
    // Frames delivered so far, also the number the next one shows.
    uint32_t FramesDelivered() const;

private:
    mutable std::mutex m_Mutex;
    int m_Width = 640;
    int m_Height = 480;
    uint32_t m_Frame = 0;
    std::function<void(std::shared_ptr<const VideoFrame>)> m_OnFrame;
};

// The picture of one frame: width x height BGRA, rows top first and tightly packed.
std::shared_ptr<VideoFrame> MakeTestPatternFrame(int width, int height, uint32_t frameNumber);
// The bar colour (0xRRGGBB) at column x of a frame, the bars having moved two pixels a frame.
uint32_t TestPatternBarColor(int width, int x, uint32_t frameNumber);

class TestPatternService final : public Service
{
public:
    int AuthorizationStatus(int) const override { return 1; }
    std::vector<Device*> VideoDevices() override { return {&m_Device}; }
    TestPatternDevice& Camera() { return m_Device; }

private:
    TestPatternDevice m_Device;
};
}
