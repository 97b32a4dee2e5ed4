/*
 * Reads rendered pixels back through the Metal device, by screenshot and by grabs into render
 * textures, and checks the pixel converter by itself. The device tests fill a surface with bytes
 * that name their own column and row, so a flipped row or shifted column shows up in the values. A
 * read happens inside a frame: prepare, BeginFrame, choose the surface, BeforeDrawCall to open a
 * pass, read, then EndFrame.
 */
#include "tests/GfxDevice/MetalTestPlatform.h"

#include "Runtime/GfxDevice/Metal/MetalReadback.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
using Bytes = std::vector<uint8_t>;

class MetalReadbackTest : public MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        // The textures go before the base class resets the platform and asks the fake for
        // problems, since one still held would upset the count. Surfaces a test never filled in
        // pass through here too, with no texture made.
        for (MetalRenderSurface* surface : {&backBuffer, &target, &sameFormat, &halfFormat})
            MetalReleaseSurfaceTextures(*surface);
        MetalDeviceFixture::TearDown();
    }
    // A surface whose texel (column c, row r from the top) holds (c, r, 10 + r, 255) in memory order.
    void MakeSurface(MetalRenderSurface& surface, int pixelFormat, int width, int height, bool fill)
    {
        surface.width = width;
        surface.height = height;
        surface.isColor = 1;
        surface.texture = platform->NewTexture(pixelFormat, width, height);
        if (!fill)
            return;
        Bytes& bytes = fake.Bytes(surface.texture);
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                // Assumes four bytes a texel, so only such formats may be filled. In a surface 4
                // wide, column 1 of row 2 starts at byte (2 * 4 + 1) * 4 = 36 and holds 1, 2, 12,
                // 255.
                uint8_t* texel = bytes.data() + (size_t(r) * width + c) * 4;
                texel[0] = uint8_t(c);
                texel[1] = uint8_t(r);
                texel[2] = uint8_t(10 + r);
                texel[3] = 255;
            }
    }
    void BeginFrameOn(MetalRenderSurface& color)
    {
        platform->PrepareFrame();
        Device().BeginFrame();
        RenderSurfaceHandle handle = MetalSurfaceHandle(&color);
        Device().SetRenderTargets(1, &handle, nullptr, 0, 0);
        Device().BeforeDrawCall();
    }
    void EndFrame()
    {
        // Present comes first because its hook adds the drawable to the current command buffer,
        // which CommitFrame then takes away and commits.
        Device().PresentFrame(nullptr);
        platform->CommitFrame();
    }

    MetalRenderSurface backBuffer, target, sameFormat, halfFormat;
};

TEST_F(MetalReadbackTest, ScreenshotRowsComeBottomFirstAsRGBA)
{
    MakeSurface(backBuffer, 80, 4, 3, true); // BGRA: memory (B, G, R, A)
    platform->PrepareFrame();
    Device().BeginFrame();
    // BeginFrame installs the drawable's record as the back buffer, so the test's own surface can
    // only replace it afterwards.
    MetalSetBackBuffer(&backBuffer, nullptr);
    Device().BeforeDrawCall();
    struct Case
    {
        int left, bottom, width, height;
    };
    for (const Case& c : {Case{0, 0, 4, 3}, Case{1, 1, 2, 1}, Case{3, 0, 1, 3}})
    {
        // The filler makes a byte that the capture leaves unwritten stand out.
        Bytes rgba(size_t(c.width) * c.height * 4, 0xEE);
        ASSERT_TRUE(Device().CaptureScreenshot(c.left, c.bottom, c.width, c.height, rgba.data()));
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < c.width; ++col)
            {
                // For the case {1, 1, 2, 1}, row 0 is texture row 3 - 1 - 1 = 1 and its first
                // pixel is column 1: stored as 1, 1, 11, 255 and expected as 11, 1, 1, 255.
                const int texRow = 3 - 1 - (c.bottom + row); // the bottom row is the texture's last
                const uint8_t* pixel = rgba.data() + (size_t(row) * c.width + col) * 4;
                EXPECT_EQ(Bytes(pixel, pixel + 4), (Bytes{uint8_t(10 + texRow), uint8_t(texRow), uint8_t(c.left + col), 255}))
                    << c.left << "," << c.bottom << " row " << row << " col " << col;
            }
    }
    Bytes outside(64);
    // Columns 2 to 5 run past a surface 4 wide. The buffer has room for the 16 bytes asked for, so
    // the rectangle alone is the reason to refuse.
    EXPECT_FALSE(Device().CaptureScreenshot(2, 0, 4, 1, outside.data()));
    EndFrame();
}

TEST_F(MetalReadbackTest, DrawsAfterAScreenshotOpenANewPassThatLoads)
{
    MakeSurface(backBuffer, 80, 4, 3, true);
    platform->PrepareFrame();
    Device().BeginFrame();
    MetalSetBackBuffer(&backBuffer, nullptr);
    Device().BeforeDrawCall();
    Bytes rgba(48);
    ASSERT_TRUE(Device().CaptureScreenshot(0, 0, 4, 3, rgba.data()));
    Device().BeforeDrawCall();
    ASSERT_TRUE(Device().IsDrawPrepared());
    const std::vector<FakePass> passes = fake.Passes();
    ASSERT_EQ(passes.size(), 2u);
    // Load keeps what was drawn before the screenshot; a clear here would wipe it.
    EXPECT_EQ(passes[1].colors[0].at("loadAction"), "1");
    EXPECT_EQ(fake.MadeCount("commandBuffer"), 2); // the read committed the first
    EndFrame();
}

TEST_F(MetalReadbackTest, GrabPathsGiveTheSameRowsInTheDestinationsFormat)
{
    MakeSurface(target, 70, 4, 4, true);
    MakeSurface(sameFormat, 70, 2, 2, false);
    MakeSurface(halfFormat, 115, 2, 2, false);
    BeginFrameOn(target);
    Device().GrabIntoRenderTexture(MetalSurfaceHandle(&sameFormat), nullptr, 1, 0, 2, 2); // GPU copy
    // Opens a pass again, so the second grab also has to interrupt one.
    Device().BeforeDrawCall();
    Device().GrabIntoRenderTexture(MetalSurfaceHandle(&halfFormat), nullptr, 1, 0, 2, 2); // read back, converted
    // The bottom-left 2 x 2 from column 1: texture rows 2 and 3, top first.
    const Bytes expected = {1, 2, 12, 255, 2, 2, 12, 255, 1, 3, 13, 255, 2, 3, 13, 255};
    EXPECT_EQ(fake.Bytes(sameFormat.texture), expected);
    Bytes asHalves(32);
    // The expected halves come from the converter itself, so this compares the placing of pixels;
    // the round trip below covers the values.
    ASSERT_TRUE(MetalConvertPixels(expected.data(), 4, asHalves.data(), 17, 4));
    EXPECT_EQ(fake.Bytes(halfFormat.texture), asHalves);
    Device().BeforeDrawCall();
    EXPECT_TRUE(Device().IsDrawPrepared());
    EndFrame();
}

TEST(MetalPixelConversion, RoundTripsBetweenTheReadbackFormats)
{
    const Bytes rgba = {0, 51, 255, 128};
    struct Case
    {
        int format;
        size_t bytes;
    };
    for (const Case& c : {Case{4, 4}, Case{14, 4}, Case{17, 8}})
    {
        Bytes converted(c.bytes), back(4);
        ASSERT_TRUE(MetalConvertPixels(rgba.data(), 4, converted.data(), c.format, 1));
        ASSERT_TRUE(MetalConvertPixels(converted.data(), c.format, back.data(), 4, 1));
        EXPECT_EQ(back, rgba) << c.format;
    }
    // A round trip can't notice swapped channels, as the way back undoes them, so the byte order
    // is checked directly: red 0 and blue 255 change places.
    Bytes bgra(4);
    MetalConvertPixels(rgba.data(), 4, bgra.data(), 14, 1);
    EXPECT_EQ(bgra, (Bytes{255, 51, 0, 128}));
    EXPECT_FALSE(MetalConvertPixels(rgba.data(), 4, bgra.data(), 3, 1));
}
}
}
