#pragma once
// The platform side of the Metal device for tests: a display with a layer, a colour record around
// each frame's drawable and a depth texture, over a FakeMetal. It runs the frame the way the
// shell's repaint does: prepare (MetalBeginFrame), the device's frame, present, commit.

#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "tests/Support/FakeMetalRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace ovrintest
{
class MetalTestPlatform
{
public:
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 480;

    // Installs the platform hooks and makes the device (kind 16 through the factory).
    explicit MetalTestPlatform(FakeMetal& fake);
    // Destroys the device and gives up the platform's objects.
    ~MetalTestPlatform();

    GfxDeviceMetal* Device() const { return m_Device; }
    // Frame preparation: the frame counter moves on and the device begins it.
    void PrepareFrame();
    // The engine's side: BeginFrame (acquires the drawable), a clear, EndFrame, present.
    void RunFrame(bool clear = true);
    // The platform takes the command buffer, adds the completion handler and commits.
    void CommitFrame();
    int32_t FrameCounter() const { return m_FrameCounter; }
    // A texture of the fake device.
    metal::Id NewTexture(int pixelFormat, int width, int height, int mipCount = 1, int samples = 1);
    int ClearQuads() const;

private:
    FakeMetal& m_Fake;
    GfxDeviceMetal* m_Device = nullptr;
    int32_t m_FrameCounter = 0;
    MetalRenderSurface m_Color;
    MetalRenderSurface m_Depth;
};

// A test with the fake, the platform and the device; at the end every reference count balances.
class MetalDeviceFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        platform.reset();
        EXPECT_EQ(fake.Problems(), "");
    }
    GfxDeviceMetal& Device() { return *platform->Device(); }

    FakeMetal fake;
    std::unique_ptr<MetalTestPlatform> platform = std::make_unique<MetalTestPlatform>(fake);
};
}
