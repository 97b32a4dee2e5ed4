/*
 * Reads pixels back from surfaces through the device and compares them byte for byte with values
 * worked out from their position. A filled source texture holds its own column and row in each
 * texel, and BeforeDrawCall opens the pass that the read then interrupts. Requests count rows from
 * the bottom while textures store the top row first, so the expected values flip the row.
 * PresentFrame and CommitFrame end the frame before the fixture releases the textures.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/Metal/MetalReadback.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/ImageReference.h"
#include "tests/Support/LogCapture.h"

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
        // All four surfaces are released whether or not the test gave them textures, and before
        // the base TearDown runs, since the textures came from its platform.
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
                // Rows are packed without padding at four bytes a texel: column 1 of row 2 in a
                // surface 4 wide starts at byte (2 * 4 + 1) * 4 = 36.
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
    MetalSetBackBuffer(&backBuffer, nullptr);
    Device().BeforeDrawCall();
    struct Case
    {
        int left, bottom, width, height;
    };
    // The whole surface, a strip inside it, and the right column. For the strip at (1, 1), row 0
    // is texture row 3 - 1 - 1 = 1, so its first pixel is (1, 1, 11, 255) in memory and must come
    // back as (11, 1, 1, 255).
    for (const Case& c : {Case{0, 0, 4, 3}, Case{1, 1, 2, 1}, Case{3, 0, 1, 3}})
    {
        // No expected byte is 0xEE, so a pixel that the capture leaves unwritten fails the
        // comparison.
        Bytes rgba(size_t(c.width) * c.height * 4, 0xEE);
        ASSERT_TRUE(Device().CaptureScreenshot(c.left, c.bottom, c.width, c.height, rgba.data()));
        for (int row = 0; row < c.height; ++row)
            for (int col = 0; col < c.width; ++col)
            {
                const int texRow = 3 - 1 - (c.bottom + row); // the bottom row is the texture's last
                const uint8_t* pixel = rgba.data() + (size_t(row) * c.width + col) * 4;
                EXPECT_EQ(Bytes(pixel, pixel + 4), (Bytes{uint8_t(10 + texRow), uint8_t(texRow), uint8_t(c.left + col), 255}))
                    << c.left << "," << c.bottom << " row " << row << " col " << col;
            }
    }
    Bytes outside(64);
    // Columns 2 to 5 pass the right edge of a surface 4 wide; the capture is refused, not clipped.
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
    // Load action 1 is Metal's load: the new pass keeps the pixels drawn before the screenshot
    // ended the first one.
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
    Device().BeforeDrawCall();
    Device().GrabIntoRenderTexture(MetalSurfaceHandle(&halfFormat), nullptr, 1, 0, 2, 2); // read back, converted
    // The bottom-left 2 x 2 from column 1: texture rows 2 and 3, top first.
    const Bytes expected = {1, 2, 12, 255, 2, 2, 12, 255, 1, 3, 13, 255, 2, 3, 13, 255};
    EXPECT_EQ(fake.Bytes(sameFormat.texture), expected);
    // The expected halves come from the image code's own conversion of the same four pixels; the
    // copy is needed because expected is const. A row of two 8-byte texels gives the pitch of 16.
    Bytes asHalves(32), source = expected;
    ImageReference(2, 2, 16, 17, asHalves.data()).BlitImage(ImageReference(2, 2, 8, kTexFormatRGBA32, source.data()));
    EXPECT_EQ(fake.Bytes(halfFormat.texture), asHalves);
    Device().BeforeDrawCall();
    EXPECT_TRUE(Device().IsDrawPrepared());
    EndFrame();
}

TEST_F(MetalReadbackTest, ReadbackImageLandsBottomRowFirstAtTheDestinationConverted)
{
    MakeSurface(target, 80, 4, 3, true); // BGRA: memory (B, G, R, A)
    BeginFrameOn(target);
    // A 2 x 2 read from (1, 0) into a 4 x 3 RGB24 image at (2, 1).
    Bytes pixels(4 * 3 * 3, 0xEE);
    ImageReference image(4, 3, 12, kTexFormatRGB24, pixels.data());
    ASSERT_TRUE(Device().ReadbackImage(image, 1, 0, 2, 2, 2, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* pixel = pixels.data() + y * 12 + x * 3;
            // The 2 x 2 block at (2, 1) ends at the image's far corner, so two lower bounds
            // describe it. Pixel (2, 1) is texture row 2, column 1, and reads (12, 2, 1); pixels
            // outside must keep 0xEE.
            const bool inside = x >= 2 && y >= 1;
            const int texRow = 3 - 1 - (y - 1); // image row 1 is the surface's bottom row
            const Bytes expected = inside ? Bytes{uint8_t(10 + texRow), uint8_t(texRow), uint8_t(1 + x - 2)}
                                          : Bytes{0xEE, 0xEE, 0xEE};
            EXPECT_EQ(Bytes(pixel, pixel + 3), expected) << x << "," << y;
        }
    Device().BeforeDrawCall();
    EXPECT_TRUE(Device().IsDrawPrepared()) << "the frame goes on after the read";

    LogCapture log;
    const int commandBuffers = fake.MadeCount("commandBuffer");
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, 2, 2, 3, 0)) << "past the image's right edge";
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, 2, 3, 0, 1)) << "past its top";
    // This offset plus the width of 2 does not fit a 32-bit int, so the refusal must not depend on
    // that sum.
    EXPECT_FALSE(Device().ReadbackImage(image, 0, 0, 2, 2, 2147483647, 0));
    ImageReference compressed(4, 4, 8, kTexFormatDXT1, pixels.data());
    EXPECT_FALSE(Device().ReadbackImage(compressed, 0, 0, 2, 2, 0, 0));
    // Four reads are refused but the message comes three times: it belongs to the size checks, not
    // to the compressed format.
    EXPECT_EQ(log.CountMessagesContaining("does not fit an image"), 3u);
    EXPECT_EQ(fake.MadeCount("commandBuffer"), commandBuffers) << "refusals end no pass";
    EndFrame();
}
}
}
