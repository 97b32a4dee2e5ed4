#pragma once
// The Metal device over a FakeMetal, driven by the shell's own drawing-surface code: one display
// whose layer is the fake's, its target, depth and stencil textures and engine records made by the
// shell, and each frame run the way the shell's repaint runs it: prepare (the device's frame
// start), the device's frame (the drawable acquired at BeginFrame, present), the display's end and
// the commit.

#include "Classes/Ovrin/MetalHelper.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "tests/Support/FakeMetalRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace ovrintest
{
// The display's sizes: the system (drawable) size and the size the engine renders at.
struct MetalTestDisplay
{
    uint32_t systemW = 320;
    uint32_t systemH = 480;
    uint32_t targetW = 320;
    uint32_t targetH = 480;
    int msaaSamples = 0;
};

class MetalTestPlatform
{
public:
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 480;

    // Installs the platform hooks, makes the display (when the device asks for main-display
    // rendering) and the device (kind 16 through the factory).
    explicit MetalTestPlatform(FakeMetal& fake, const MetalTestDisplay& display = MetalTestDisplay{});
    // Destroys the display and the device and gives up the platform's objects.
    ~MetalTestPlatform();

    GfxDeviceMetal* Device() const { return m_Device; }
    OvrinDisplaySurfaceMTL* Display() const { return m_Display; }
    // Frame preparation: the frame counter moves on and the device begins the frame.
    void PrepareFrame();
    // The engine's side: BeginFrame (acquires the drawable), a clear, EndFrame, present.
    void RunFrame(bool clear = true);
    // The display's end, then the commit: the command buffer taken, its completion handler added.
    void CommitFrame();
    int32_t FrameCounter() const;
    // A texture of the fake device.
    metal::Id NewTexture(int pixelFormat, int width, int height, int mipCount = 1, int samples = 1);
    int ClearQuads() const;

private:
    FakeMetal& m_Fake;
    GfxDeviceMetal* m_Device = nullptr;
    OvrinDisplaySurfaceMTL* m_Display = nullptr;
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
