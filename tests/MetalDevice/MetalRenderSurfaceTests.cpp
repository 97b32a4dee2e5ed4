/*
 * Creates colour and depth surfaces through the device and checks the textures behind them by
 * asking the fake platform for their properties, which come back as strings. Color and Depth keep
 * each new handle in made, and TearDown destroys what is listed there. The later tests cover what
 * happens to a surface afterwards: sharing a resolve texture, and destruction while it is still a
 * render target.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/Metal/MetalRenderSurfaces.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
class MetalRenderSurfaceTest : public MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        // Taken by reference because DestroyRenderSurface sets the handle it is given to null. A
        // handle that a test has already destroyed is still in the list and is passed again as
        // null.
        for (RenderSurfaceHandle& surface : made)
            Device().DestroyRenderSurface(surface);
        MetalDeviceFixture::TearDown();
    }
    MetalRenderSurface* Color(int format, uint32_t flags, int samples = 1, int dimension = 2, int size = 64)
    {
        made.push_back(Device().CreateRenderColorSurface(Device().AllocateTextureID(), size, size, samples, 0, dimension,
                                                         format, flags));
        return MetalSurface(made.back());
    }
    MetalRenderSurface* Depth(int depthFormat, uint32_t flags = 0, int samples = 1)
    {
        made.push_back(Device().CreateRenderDepthSurface(Device().AllocateTextureID(), 64, 64, samples, 2, depthFormat, flags));
        return MetalSurface(made.back());
    }
    std::string Prop(metal::Id texture, const char* name) { return fake.Property(texture, name); }

    std::vector<RenderSurfaceHandle> made;
};

TEST_F(MetalRenderSurfaceTest, ColorPixelFormats)
{
    struct Case
    {
        int format;
        uint32_t flags;
        int pixelFormat;
    };
    // The sRGB flag moves format 7 from 70 to 71 and format 0 from 80 to 81. Format 20 shares 80
    // with format 0.
    const Case cases[] = {{7, kMetalSurfaceSRGB, 71}, {7, 0, 70}, {0, 0, 80}, {0, kMetalSurfaceSRGB, 81},
                          {2, kMetalSurfaceSRGB, 115}, {16, kMetalSurfaceSRGB, 11}, {20, 0, 80}};
    for (const Case& c : cases)
    {
        MetalRenderSurface* surface = Color(c.format, c.flags);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(Prop(surface->texture, "pixelFormat"), std::to_string(c.pixelFormat)) << c.format;
        // The render texture's ID samples the surface's texture.
        EXPECT_EQ(MetalLookupNativeTexture(surface->textureID), surface->texture);
    }
}

TEST_F(MetalRenderSurfaceTest, FormatsWithoutPixelFormatAreRefused)
{
    for (int format : {1, 3, 10, 21, -1})
    {
        LogCapture log;
        EXPECT_EQ(Color(format, 0), nullptr) << format;
        EXPECT_TRUE(log.HasMessageContaining("has no Metal pixel format")) << format;
    }
    // Drops the handles of the refused surfaces, so TearDown has nothing to destroy.
    made.clear();
}

TEST_F(MetalRenderSurfaceTest, SampleCountsAndResolveTextures)
{
    struct Case
    {
        int requested, samples;
    };
    // A request for 8 samples comes down to 4, while 0 and -3 go up to 1.
    for (const Case& c : {Case{4, 4}, Case{8, 4}, Case{0, 1}, Case{-3, 1}, Case{2, 2}})
    {
        MetalRenderSurface* surface = Color(0, 0, c.requested);
        EXPECT_EQ(surface->samples, c.samples) << c.requested;
        EXPECT_EQ(Prop(surface->texture, "sampleCount"), std::to_string(c.samples));
        EXPECT_EQ(Prop(surface->texture, "textureType"), c.samples >= 2 ? "4" : "2");
        if (c.samples >= 2)
        {
            // A multisampled texture is paired with a single-sample one of the same size and pixel
            // format to resolve into; with one sample there is nothing to resolve and no second
            // texture.
            ASSERT_NE(surface->secondTexture, nullptr);
            EXPECT_EQ(Prop(surface->secondTexture, "sampleCount"), "1");
            EXPECT_EQ(Prop(surface->secondTexture, "textureType"), "2");
            EXPECT_EQ(Prop(surface->secondTexture, "pixelFormat"), "80");
            EXPECT_EQ(Prop(surface->secondTexture, "width"), "64");
        }
        else
            EXPECT_EQ(surface->secondTexture, nullptr);
    }
}

TEST_F(MetalRenderSurfaceTest, DepthAndStencilTextures)
{
    // For depth surfaces the second texture holds stencil, not a resolve result. Depth format 2
    // has one, format 1 does not.
    MetalRenderSurface* withStencil = Depth(2);
    EXPECT_EQ(Prop(withStencil->texture, "pixelFormat"), "252");
    ASSERT_NE(withStencil->secondTexture, nullptr);
    EXPECT_EQ(Prop(withStencil->secondTexture, "pixelFormat"), "253");
    MetalRenderSurface* depthOnly = Depth(1);
    EXPECT_EQ(Prop(depthOnly->texture, "pixelFormat"), "252");
    EXPECT_EQ(depthOnly->secondTexture, nullptr);
    MetalRenderSurface* none = Depth(0); // no depth buffer: no texture, no pixel format 0 asked for
    EXPECT_EQ(none->texture, nullptr);
}

TEST_F(MetalRenderSurfaceTest, CubeSurfacesWithMipsAndSizeOnlySurfaces)
{
    MetalRenderSurface* cube = Color(0, kMetalSurfaceMipmaps, 1, 4, 128);
    EXPECT_EQ(Prop(cube->texture, "textureType"), "5");
    // A full chain from 128 down: 128, 64, 32, 16, 8, 4, 2, 1 is eight levels.
    EXPECT_EQ(Prop(cube->texture, "mipmapLevelCount"), "8");
    // Without a texture the surface reports one sample though four were asked for, and texture ID
    // 0 though Color passed in an allocated one.
    MetalRenderSurface* sizeOnly = Color(0, kMetalSurfaceNoTexture, 4);
    EXPECT_EQ(sizeOnly->texture, nullptr);
    EXPECT_EQ(sizeOnly->textureID, 0);
    EXPECT_EQ(sizeOnly->samples, 1);
    EXPECT_TRUE(MetalSurfaceHasNoOwnTexture(sizeOnly));
}

TEST_F(MetalRenderSurfaceTest, BackBufferSurfacesAreNotDestroyed)
{
    RenderSurfaceHandle backBuffer = Device().GetBackBufferColorSurface();
    Device().DestroyRenderSurface(backBuffer);
    EXPECT_EQ(backBuffer, Device().GetBackBufferColorSurface());
}

TEST_F(MetalRenderSurfaceTest, ResolvedDestinationSamplesTheResolveTexture)
{
    MetalRenderSurface* source = Color(0, 0, 4);
    MetalRenderSurface* destination = Color(0, 0);
    // The destination takes over the source's resolve texture itself, and its texture ID then
    // samples that texture. The two surfaces still share it when TearDown destroys them, source
    // first.
    Device().ResolveColorSurface(MetalSurfaceHandle(source), MetalSurfaceHandle(destination));
    EXPECT_EQ(destination->texture, source->secondTexture);
    EXPECT_EQ(MetalLookupNativeTexture(destination->textureID), source->secondTexture);
}

TEST_F(MetalRenderSurfaceTest, DestroyingATargetLeavesNoDanglingTarget)
{
    platform->PrepareFrame();
    Device().BeginFrame();
    MetalRenderSurface* color = Color(0, 0);
    RenderSurfaceHandle handle = MetalSurfaceHandle(color);
    Device().SetRenderTargets(1, &handle, Device().GetBackBufferDepthSurface(), 0, 0);
    // Destroys through the stored handle, not the local copy, so that the null reaches made and
    // TearDown does not destroy the surface twice.
    Device().DestroyRenderSurface(made.back());
    EXPECT_EQ(made.back(), nullptr);
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), nullptr);
    Device().BeforeDrawCall(); // a pass without the destroyed surface
    EXPECT_TRUE(fake.Passes().back().colors.empty());
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}
}
}
