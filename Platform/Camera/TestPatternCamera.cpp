/*
 * Draws numbered colour-bar frames and hands them to a capture session one call at a time.
 * SetSessionPreset picks the frame size, StartRunning stores the handler, and DeliverFrame then
 * renders the next frame and passes it on. One mutex guards the size, the handler and the frame
 * counter. The counter is untouched by stopping, starting or a new preset, so the numbering runs
 * on through all of them.
 */
#include "Platform/Camera/TestPatternCamera.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace capture
{
namespace
{
// White, yellow, cyan, green, magenta, red, blue, black.
const std::array<uint32_t, 8> kBars = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
const int kBarStep = 2; // pixels a frame

// Digits 0-9 as five rows of three bits, the top row first.
const std::array<std::array<uint8_t, 5>, 10> kDigits = {{
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
}};

void Put(VideoFrame& frame, int x, int y, uint32_t rgb)
{
    // Clipping here lets callers draw past the edges: large digits on a narrow frame are cut off,
    // and the separator line vanishes when the height is under 4.
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return;
    uint8_t* pixel = frame.bgra.data() + size_t(y) * size_t(frame.bytesPerRow) + size_t(x) * 4;
    pixel[0] = uint8_t(rgb);
    pixel[1] = uint8_t(rgb >> 8);
    pixel[2] = uint8_t(rgb >> 16);
    pixel[3] = 0xFF;
}

// The number in white, each font pixel a scale x scale block, from (left, top).
void DrawNumber(VideoFrame& frame, uint32_t number, int left, int top, int scale)
{
    // A 32-bit number has at most ten digits, so the text fits with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%u", number);
    for (int c = 0; text[c] != 0; ++c)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if ((kDigits[size_t(text[c] - '0')][size_t(row)] >> (2 - column)) & 1)
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            Put(frame, left + (c * 4 + column) * scale + dx, top + row * scale + dy, 0xFFFFFF);
}

// Reads the size from a preset name such as "AVCaptureSessionPreset352x288". The extra %c catches
// trailing text: "352x288" converts two fields and passes, "352x288a" converts three and fails. On
// false, width and height may already be overwritten, so callers pass locals.
bool SizeOfPreset(const std::string& preset, int& width, int& height)
{
    if (preset == "AVCaptureSessionPresetHigh")
    {
        width = 640;
        height = 480;
        return true;
    }
    const std::string prefix = "AVCaptureSessionPreset";
    char tail = 0;
    return preset.compare(0, prefix.size(), prefix) == 0 &&
           std::sscanf(preset.c_str() + prefix.size(), "%dx%d%c", &width, &height, &tail) == 2 && width > 0 &&
           height > 0 && width <= 4096 && height <= 4096;
}
}

uint32_t TestPatternBarColor(int width, int x, uint32_t frameNumber)
{
    const int64_t barWidth = std::max(1, width / int(kBars.size()));
    // C++'s remainder keeps the sign, so a negative one is moved up by a full cycle. At width 640
    // the bars are 80 wide; for x 0 in frame 1, -2 becomes 638, and 638 / 80 picks bar 7, black.
    const int64_t shifted = (int64_t(x) - int64_t(frameNumber) * kBarStep) % (barWidth * int64_t(kBars.size()));
    const int64_t position = shifted < 0 ? shifted + barWidth * int64_t(kBars.size()) : shifted;
    return kBars[size_t(position / barWidth)];
}

std::shared_ptr<VideoFrame> MakeTestPatternFrame(int width, int height, uint32_t frameNumber)
{
    auto frame = std::make_shared<VideoFrame>();
    frame->width = width;
    frame->height = height;
    frame->bytesPerRow = width * 4;
    frame->presentationTime = CMTimeMake(int64_t(frameNumber), 30);
    frame->bgra.assign(size_t(frame->bytesPerRow) * size_t(height), 0);
    // The lowest quarter is the number's band.
    const int band = height / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Put(*frame, x, y, y < height - band ? TestPatternBarColor(width, x, frameNumber) : 0x000000);
    // A digit is five font pixels tall, which leaves a margin of one above it. At height 480 the
    // band is 120 rows and the scale 17, so digits cover rows 377 to 461.
    const int scale = std::max(1, band / 7);
    DrawNumber(*frame, frameNumber, scale, height - band + scale, scale);
    for (int x = 0; x < width; ++x)
        Put(*frame, x, height - band, 0x808080);
    return frame;
}

std::optional<std::vector<FrameRateRange>> TestPatternDevice::ActiveFormatFrameRateRanges() const
{
    return std::vector<FrameRateRange>{{30.0, 30.0, CMTimeMake(1, 30), CMTimeMake(1, 30)}};
}

bool TestPatternDevice::CanUseSessionPreset(const std::string& preset) const
{
    int width = 0, height = 0;
    return SizeOfPreset(preset, width, height);
}

void TestPatternDevice::SetSessionPreset(const std::string& preset)
{
    int width = 0, height = 0;
    if (!SizeOfPreset(preset, width, height))
        return; // a preset it cannot use leaves the size as it was
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Width = width;
    m_Height = height;
}

void TestPatternDevice::StartRunning(std::function<void(std::shared_ptr<const VideoFrame>)> onFrame)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OnFrame = std::move(onFrame);
}

void TestPatternDevice::StopRunning()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OnFrame = nullptr;
}

void TestPatternDevice::DeliverFrame()
{
    // The handler is copied and the frame numbered under one lock, so concurrent calls get
    // different numbers. A call that has copied the handler still runs it if StopRunning comes in
    // between.
    std::function<void(std::shared_ptr<const VideoFrame>)> onFrame;
    std::shared_ptr<VideoFrame> frame;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_OnFrame)
            return;
        onFrame = m_OnFrame;
        frame = MakeTestPatternFrame(m_Width, m_Height, m_Frame++);
    }
    // Outside the lock: the session may stop from its handler.
    onFrame(std::move(frame));
}

int TestPatternDevice::FrameWidth() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Width;
}

int TestPatternDevice::FrameHeight() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Height;
}

uint32_t TestPatternDevice::FramesDelivered() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Frame;
}
}
