/*
 * Checks the camera capture controller against fake devices, and the test-pattern camera both
 * alone and through that controller. A test installs a capture service, creates a controller by
 * device index, and has the fake deliver a frame; the frame passes the device's handler and the
 * main run loop before it shows in the webcam texture's record. Nothing arrives until the
 * controller is started and the run loop has run. The fakes keep what the controller set on them,
 * so presets and frame durations can be read back afterwards.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/CameraCapture.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/Camera/CaptureService.h"
#include "Platform/Camera/TestPatternCamera.h"
#include "Classes/OvrinAppController.h"
#include "Runtime/Audio/WebCamDevices.h"
#include "Runtime/Audio/WebCamTexture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <set>

namespace ovrintest
{
namespace
{
// A camera under the test's control: the public fields decide what it claims to support, and the
// setters store what the controller chose. It produces no frames by itself; Deliver hands one to
// the handler given to StartRunning.
class FakeCamera : public capture::Device
{
public:
    FakeCamera(std::string name, int position) : m_Name(std::move(name)), m_Position(position) {}
    std::string LocalizedName() const override { return m_Name; }
    int Position() const override { return m_Position; }
    std::optional<std::vector<capture::FrameRateRange>> ActiveFormatFrameRateRanges() const override { return ranges; }
    bool LockForConfiguration() override { return lockable; }
    void UnlockForConfiguration() override {}
    void SetActiveVideoMinFrameDuration(CMTime duration) override { minDuration = duration; }
    void SetActiveVideoMaxFrameDuration(CMTime duration) override { maxDuration = duration; }
    void SetOutputMinFrameDuration(CMTime duration) override { outputMinDuration = duration; }
    bool CanUseSessionPreset(const std::string& preset) const override { return unusable.count(preset) == 0; }
    void SetSessionPreset(const std::string& chosen) override { preset = chosen; }
    void StartRunning(std::function<void(std::shared_ptr<const VideoFrame>)> handler) override { onFrame = std::move(handler); }
    // Dropping the handler is what makes a stopped camera silent, since Deliver checks for it
    // before handing over a frame.
    void StopRunning() override { onFrame = nullptr; }

    // A frame of the size whose row r is filled with the value r (every channel), from any thread.
    void Deliver(int width, int height)
    {
        auto frame = std::make_shared<VideoFrame>();
        frame->width = width;
        frame->height = height;
        // At width 4 a row takes 16 bytes of pixels and 8 of padding, 24 in all. The padding keeps
        // the value 0xEE, so a reader that takes rows as packed would pick up bytes no pixel row
        // holds in a small frame.
        frame->bytesPerRow = width * 4 + 8; // rows padded, as camera buffers are
        frame->bgra.assign(static_cast<size_t>(frame->bytesPerRow) * static_cast<size_t>(height), 0xEE);
        // The row number is cut to a byte, so rows can be told apart up to a height of 256.
        for (int r = 0; r < height; ++r)
            std::fill_n(frame->bgra.begin() + r * frame->bytesPerRow, width * 4, static_cast<uint8_t>(r));
        if (onFrame)
            onFrame(frame);
    }

    // Without a value the device has no active format, and the controller has to set the output's
    // minimum duration instead.
    std::optional<std::vector<capture::FrameRateRange>> ranges;
    bool lockable = true;
    // Session presets the device refuses; when empty it accepts any name.
    std::set<std::string> unusable;
    std::string preset;
    CMTime minDuration{}, maxDuration{}, outputMinDuration{};
    // Empty while the camera is stopped.
    std::function<void(std::shared_ptr<const VideoFrame>)> onFrame;

private:
    std::string m_Name;
    int m_Position;
};

// Hands out two cameras in a fixed order, so index 0 is the back one and index 1 the front one.
// The pointers lead to its own members and are good for as long as the service lives.
class FakeCaptureService : public capture::Service
{
public:
    int AuthorizationStatus(int) const override { return authorization; }
    std::vector<capture::Device*> VideoDevices() override { return {&back, &front}; }
    // The tests get a controller with 1 and with 0, and none with 2.
    int authorization = 1;
    FakeCamera back{"Back Camera", 1};
    FakeCamera front{"Front Camera", capture::kPositionFront};
};

// Builds a range from whole frame rates. Durations are the inverse of rates, so the highest rate
// gives the shortest duration: Range(2, 30) holds 1/30 s as its minimum and 1/2 s as its maximum.
// A fractional rate would lose its fraction in the casts, and a rate below 1 would give a
// timescale of 0.
capture::FrameRateRange Range(double lowest, double highest)
{
    return {lowest, highest, CMTimeMake(1, static_cast<int32_t>(highest)), CMTimeMake(1, static_cast<int32_t>(lowest))};
}

// Makes the fake service the process's capture service for the length of a test. The service is a
// member, so it is still alive when TearDown takes it out again.
struct CameraTest : ::testing::Test
{
    void SetUp() override { capture::SetService(&service); }
    void TearDown() override
    {
        capture::SetService(nullptr);
        // A frame still queued refers to a controller and record of the finished test, so it is
        // thrown away, not run.
        RunLoopDiscardPendingCalls();
    }
    // Frames end up in a GL texture, which needs a current context.
    CurrentGLESContext context;
    FakeCaptureService service;
};

// Runs without the fixture, so the calls go to the service in place when no test has set one.
TEST(CameraCapture, ThisMachineHasNoCamera)
{
    int listed = 0;
    // The list function passes its first argument through to the callback, which has no captures
    // and so counts through that pointer.
    OvrinCameraCaptureListDevices(&listed, [](void* count, const char*, int) { ++*static_cast<int*>(count); });
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(OvrinCameraCaptureCreate(0, 640, 480, 30, nullptr), nullptr);
}

TEST_F(CameraTest, DevicesAreListedInOrderWithTheirFacing)
{
    std::vector<std::pair<std::string, int>> listed;
    OvrinCameraCaptureListDevices(&listed, [](void* out, const char* name, int front) {
        static_cast<std::vector<std::pair<std::string, int>>*>(out)->emplace_back(name, front);
    });
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{{"Back Camera", 0}, {"Front Camera", 1}}));
}

TEST_F(CameraTest, TheShellHandsItsCamerasToTheWebcamTextures)
{
    const WebCamCaptureHooks saved = GetWebCamCaptureHooks();
    InstallShellHooks();
    const std::vector<WebCamDevice> devices = EnumerateWebCamDevices();
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // otherwise leave the shell's hooks in place for later tests.
    GetWebCamCaptureHooks() = saved;
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].m_Name, "Back Camera");
    EXPECT_EQ(devices[0].m_Flags, 0);
    EXPECT_EQ(devices[1].m_Name, "Front Camera");
    EXPECT_EQ(devices[1].m_Flags, kWebCamFrontFacing);
}

TEST_F(CameraTest, ThePresetNearestTheWidthThatTheSessionCanUseWins)
{
    // The choice goes by the distance between widths. For 800, 640 is 160 away and 1280 is 480
    // away, so 640x480 wins; 960 is 320 away from both. With 640x480 refused, 700 goes to 352 (348
    // away) before 1280 (580 away). When all four sized presets are refused, the High preset is
    // left.
    const struct
    {
        int width;
        std::set<std::string> unusable;
        const char* preset;
    } cases[] = {
        {800, {}, "AVCaptureSessionPreset640x480"},
        {960, {}, "AVCaptureSessionPreset640x480"}, // a tie goes to the smaller
        {5000, {}, "AVCaptureSessionPreset1920x1080"},
        {100, {}, "AVCaptureSessionPreset352x288"},
        {700, {"AVCaptureSessionPreset640x480"}, "AVCaptureSessionPreset352x288"}, // the next nearest usable
        {800, {"AVCaptureSessionPreset352x288", "AVCaptureSessionPreset640x480", "AVCaptureSessionPreset1280x720",
               "AVCaptureSessionPreset1920x1080"},
         "AVCaptureSessionPresetHigh"},
    };
    for (const auto& c : cases)
    {
        service.back.unusable = c.unusable;
        CameraCaptureController* controller = OvrinCameraCaptureCreate(0, c.width, 100, 30, nullptr);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(service.back.preset, c.preset) << c.width;
        OvrinCameraCaptureStop(controller);
    }
}

TEST_F(CameraTest, TheFrameRateRangeNearestTheRateWins)
{
    service.back.ranges = std::vector<capture::FrameRateRange>{Range(2, 30), Range(2, 60)};
    // The results fit a comparison with the top rate of a range. A rate of 24 lies within both
    // ranges but is 6 from 30 and 36 from 60, so the first wins; 120 is nearer to 60, and 1 is
    // nearer to 30. The timescale of the minimum duration, 1/30 or 1/60, tells which range was
    // taken.
    const struct
    {
        int fps;
        int32_t minDurationTimescale; // of the chosen range
    } cases[] = {{60, 60}, {120, 60}, {24, 30}, {1, 30}};
    for (const auto& c : cases)
    {
        CameraCaptureController* controller = OvrinCameraCaptureCreate(0, 640, 480, c.fps, nullptr);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(service.back.minDuration.timescale, c.minDurationTimescale) << c.fps;
        OvrinCameraCaptureStop(controller);
    }
    // Without an active format the output's minimum duration is 1 / rate.
    service.back.ranges.reset();
    CameraCaptureController* controller = OvrinCameraCaptureCreate(0, 640, 480, 15, nullptr);
    EXPECT_EQ(service.back.outputMinDuration.value, 1);
    EXPECT_EQ(service.back.outputMinDuration.timescale, 15);
    OvrinCameraCaptureStop(controller);
}

TEST_F(CameraTest, DeniedAccessOrAMissingDeviceMakesNoController)
{
    // Two devices are listed, so 2 is the first index past the end.
    EXPECT_EQ(OvrinCameraCaptureCreate(2, 640, 480, 30, nullptr), nullptr);
    EXPECT_EQ(OvrinCameraCaptureCreate(-1, 640, 480, 30, nullptr), nullptr);
    service.authorization = 2;
    EXPECT_EQ(OvrinCameraCaptureCreate(0, 640, 480, 30, nullptr), nullptr);
    service.authorization = 0; // not asked yet: goes on
    CameraCaptureController* controller = OvrinCameraCaptureCreate(0, 640, 480, 30, nullptr);
    EXPECT_NE(controller, nullptr);
    OvrinCameraCaptureStop(controller);
}

TEST_F(CameraTest, FramesReachTheWebcamTextureOnTheMainThreadWhileRunning)
{
    WebCamCaptureRecord record{nullptr, 0, 7, false, false};
    CameraCaptureController* controller = OvrinCameraCaptureCreate(1, 640, 480, 30, &record);
    ASSERT_NE(controller, nullptr);
    // Starting from -1 shows that the 0 by 0 read before any frame is written by the call.
    int width = -1, height = -1;
    OvrinCameraCaptureFrameSize(controller, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    service.front.Deliver(4, 3);
    EXPECT_FALSE(record.frameReady) << "not running yet";
    OvrinCameraCaptureStart(controller);
    service.front.Deliver(4, 3);
    EXPECT_FALSE(record.frameReady) << "delivered through the main run loop";
    // The handler merely queues the frame; texture and record change when the run loop runs the
    // queued call on the main thread.
    RunLoopRunUntilIdle();
    EXPECT_TRUE(record.frameReady);
    EXPECT_NE(record.nativeTexture, 0);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(record.nativeTexture)));
    OvrinCameraCaptureFrameSize(controller, &width, &height);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);

    // Bottom-up: the frame's top row lands in the last destination row, rows packed.
    std::vector<uint8_t> pixels(4 * 3 * 4, 0x55);
    OvrinCameraCaptureReadToMemory(controller, pixels.data(), 4, 3);
    // A packed row is 4 * 4 = 16 bytes, so offsets 0, 16 and 32 begin the three destination rows,
    // which hold source rows 2, 1 and 0. Byte 47 is the last of the buffer and shows that neither
    // padding (0xEE) nor the initial 0x55 is left there.
    EXPECT_EQ(pixels[0], 2);
    EXPECT_EQ(pixels[16], 1);
    EXPECT_EQ(pixels[32], 0);
    EXPECT_EQ(pixels[47], 0);
    // A size other than the frame's copies nothing.
    std::vector<uint8_t> untouched(8 * 8 * 4, 0x55);
    OvrinCameraCaptureReadToMemory(controller, untouched.data(), 8, 8);
    EXPECT_EQ(untouched[0], 0x55);
    EXPECT_FALSE(OvrinCameraCaptureIsFlipped(controller));

    OvrinCameraCapturePause(controller);
    // Cleared by hand, so that a frame getting through the pause would set it again.
    record.frameReady = false;
    service.front.Deliver(4, 3);
    RunLoopRunUntilIdle();
    EXPECT_FALSE(record.frameReady) << "paused";
    OvrinCameraCaptureStop(controller);
}

TEST(CameraCapture, RotationFollowsTheContentOrientationAndTheFacing)
{
    // Facing matters in orientations 3 and 4 alone, where the front camera is turned 180 degrees
    // from the back one; in 1 and 2 both give the same angle.
    const struct
    {
        int orientation;
        int back;
        int front;
    } cases[] = {{1, 90, 90}, {2, 270, 270}, {3, 0, 180}, {4, 180, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CameraRotationDegrees(c.orientation, false), c.back) << c.orientation;
        EXPECT_EQ(CameraRotationDegrees(c.orientation, true), c.front) << c.orientation;
    }
}
}
}

namespace ovrintest
{
// The test-pattern camera: the session preset sizes its frames, each delivered frame is the next
// number's picture (bars moving two pixels a frame, the number in the band below), and nothing is
// delivered while the session is stopped. Through the shell's controller a frame reaches the
// webcam texture's record like a camera's.
TEST(TestPatternCamera, FramesAreNumberedMovingBarsAtThePresetsSize)
{
    capture::TestPatternService service;
    capture::TestPatternDevice& camera = service.Camera();
    const struct
    {
        const char* preset;
        bool usable;
        int width, height;
    } presets[] = {
        {"AVCaptureSessionPreset352x288", true, 352, 288},
        {"AVCaptureSessionPresetHigh", true, 640, 480},
        {"AVCaptureSessionPreset0x10", false, 640, 480},
        {"AVCaptureSessionPresetPhoto", false, 640, 480},
    };
    // The last preset leaves the camera at 640 by 480, the size on which the pixel positions below
    // rest.
    for (const auto& p : presets)
    {
        EXPECT_EQ(camera.CanUseSessionPreset(p.preset), p.usable) << p.preset;
        camera.SetSessionPreset(p.preset);
        EXPECT_EQ(camera.FrameWidth(), p.width) << p.preset;
        EXPECT_EQ(camera.FrameHeight(), p.height) << p.preset;
    }

    std::vector<std::shared_ptr<const VideoFrame>> frames;
    camera.DeliverFrame();
    EXPECT_EQ(camera.FramesDelivered(), 0u) << "stopped: nothing captured";
    camera.StartRunning([&](std::shared_ptr<const VideoFrame> frame) { frames.push_back(std::move(frame)); });
    camera.DeliverFrame();
    camera.DeliverFrame();
    camera.StopRunning();
    // Delivered after the stop, this must neither reach the handler nor raise the count, which
    // stays at 2.
    camera.DeliverFrame();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(camera.FramesDelivered(), 2u);
    const VideoFrame& second = *frames[1];
    ASSERT_EQ(second.width, 640);
    ASSERT_EQ(second.bytesPerRow, 640 * 4);
    // Frame 1's bars stand two pixels right of frame 0's: white from x 2, then yellow at 82.
    auto rgb = [&](const VideoFrame& frame, int x, int y) {
        // Pixels are stored blue, green, red, alpha; the result is packed as 0xRRGGBB.
        const uint8_t* p = &frame.bgra[static_cast<size_t>(y) * static_cast<size_t>(frame.bytesPerRow) + static_cast<size_t>(x) * 4];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    EXPECT_EQ(rgb(*frames[0], 0, 10), 0xFFFFFFu);
    EXPECT_EQ(rgb(second, 1, 10), 0x000000u) << "black wrapped round from the right";
    EXPECT_EQ(rgb(second, 2, 10), 0xFFFFFFu);
    EXPECT_EQ(rgb(second, 82, 10), 0xFFFF00u);
    // Bars are 640 / 8 = 80 pixels wide. Frame 1 is shifted by 2, so x 82 shows what frame 0 has
    // at 80, the first column of the second bar.
    EXPECT_EQ(capture::TestPatternBarColor(640, 82, 1), 0xFFFF00u);
    // The band holds the number in white: the digit 1 of frame 1, none of it in frame 0's 0 there.
    size_t whiteInBand[2] = {0, 0};
    // Counts white pixels in the leftmost 120 columns of the lowest 120 rows, where the digit
    // stands.
    for (int f = 0; f < 2; ++f)
        for (int y = 480 - 120; y < 480; ++y)
            for (int x = 0; x < 120; ++x)
                whiteInBand[f] += rgb(*frames[static_cast<size_t>(f)], x, y) == 0xFFFFFFu;
    EXPECT_GT(whiteInBand[0], 0u);
    EXPECT_GT(whiteInBand[1], 0u);
    EXPECT_NE(whiteInBand[0], whiteInBand[1]) << "0 and 1 draw differently";
}

TEST_F(CameraTest, TheTestPatternCameraDeliversThroughTheShellsController)
{
    capture::TestPatternService pattern;
    capture::SetService(&pattern);
    WebCamCaptureRecord record{nullptr, 0, 9, false, false};
    // The requested width of 352 selects the 352x288 preset, which in turn gives the frame size
    // read back below.
    CameraCaptureController* controller = OvrinCameraCaptureCreate(0, 352, 288, 30, &record);
    ASSERT_NE(controller, nullptr);
    OvrinCameraCaptureStart(controller);
    pattern.Camera().DeliverFrame();
    RunLoopRunUntilIdle();
    EXPECT_TRUE(record.frameReady);
    int width = 0, height = 0;
    OvrinCameraCaptureFrameSize(controller, &width, &height);
    EXPECT_EQ(width, 352);
    EXPECT_EQ(height, 288);
    OvrinCameraCaptureStop(controller);
    // The pattern service is a local and ends with this body, before TearDown runs, so the
    // fixture's service is put back first.
    capture::SetService(&service);
}
}
