// Render textures and the temporary pool on a device that records the surfaces it is asked for:
// creation's refusals and messages, the surfaces, ids and flags made for each kind of texture,
// activation, grabs, the memory estimate, release, and the pool's sizes, reuse, names and ageing.

#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "tests/MeshTexture/TextureTestSupport.h"

#include <string>
#include <vector>

namespace texturetest
{
namespace
{
// The tests install a recording device as both the current and the real one; it keeps each surface
// and grab request in a vector, so they can check what a render texture asked for without drawing.
// The fixture saves the capabilities, hooks and devices, switches the capabilities on, and puts
// everything back in TearDown; a test then narrows single capabilities before it creates a
// texture. Textures belong either to the fixture's list or to the pool, and both are emptied while
// the recording device is still installed.
struct SurfaceCall
{
    // True for a colour surface and false for a depth one, in which case format holds the depth
    // format.
    bool color;
    TextureID texture;
    int width, height, samples, dimension, format;
    uint32_t flags;
};

// The rectangle as it reaches the device, which is after the texture has clipped it.
struct GrabCall
{
    RenderSurfaceHandle color;
    int x, y, width, height;
};

// The overrides record their arguments, count calls or hand back what was set. The surfaces are
// real heap objects, so each one made has to come back through DestroyRenderSurface.
class SurfaceRecordingDevice : public TextureRecordingDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                 int dimension, int format, uint32_t flags) override
    {
        // Recorded before failure is decided, so a request that gets null still shows up in the
        // vector.
        surfaces.push_back({true, texture, width, height, samples, dimension, format, flags});
        return failColor ? nullptr : Make(texture, width, height, samples);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension,
                                                 int depthFormat, uint32_t flags) override
    {
        surfaces.push_back({false, texture, width, height, samples, dimension, depthFormat, flags});
        return Make(texture, width, height, samples);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        // Counts calls, including one for a null handle. The handle is a reference, so the
        // caller's copy is cleared and cannot be used after the delete.
        ++destroyed;
        delete surface;
        surface = nullptr;
    }
    void SetRenderTargets(int, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int, int) override
    {
        // Reads the first handle whatever the count says, so callers must pass at least one. The
        // getters below return these two handles, which lets code that asks for the active
        // surfaces see its own last switch.
        activeColor = colors[0];
        activeDepth = depth;
        ++targetSwitches;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return activeColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return activeDepth; }
    void SetViewport(int x, int y, int width, int height) override { viewport = {x, y, width, height}; }
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                               int height) override
    {
        grabs.push_back({color, x, y, width, height});
    }
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override { ++resolves; }
    // Counts one per surface handle, not one per texture.
    void DiscardContents(RenderSurfaceHandle&) override { ++discards; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override { ++hints; }

    std::vector<SurfaceCall> surfaces;
    std::vector<GrabCall> grabs;
    std::vector<int> viewport;
    RenderSurfaceHandle activeColor = nullptr, activeDepth = nullptr;
    int destroyed = 0, targetSwitches = 0, resolves = 0, discards = 0, hints = 0;
    bool failColor = false;

private:
    // Fills in just the fields it is given; the others keep the defaults of RenderSurfaceBase. The
    // caller owns the result.
    static RenderSurfaceHandle Make(TextureID texture, int width, int height, int samples)
    {
        RenderSurfaceBase* surface = new RenderSurfaceBase();
        surface->textureID = texture;
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        return surface;
    }
};

// Read by the colour space hook, whose lambda captures nothing and so needs a global. The tests
// use 0 for gamma and 1 for linear; SetUp resets it so that no test inherits the value of another.
int g_ColorSpace = 0;

class RenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // Capabilities and hooks are shared by the whole process, so they are copied before
        // anything below changes them.
        m_SavedCaps = GetGraphicsCaps();
        m_SavedHooks = GetTextureHooks();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasMipMappedRenderTextures = true;
        caps.hasMultisampledRenderTextures = caps.hasSampledDepthBuffer = caps.hasNativeDepthTexture = true;
        caps.hasHalfFloatFiltering = true;
        caps.npotRenderTextures = 2;
        caps.maxRenderTextureSize = 4096;
        std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), true);
        g_ColorSpace = 0;
        GetTextureHooks().activeColorSpace = [] { return g_ColorSpace; };
        // Pool sizes of zero or less are worked out from this camera size, so the expected sizes
        // in the pool tests depend on 1024 by 768.
        GetTextureHooks().currentCameraPixelSize = [](int& width, int& height)
        {
            width = 1024;
            height = 768;
            return true;
        };
        // Both old devices must be read before either is replaced.
        m_Previous = CurrentGfxDevice();
        m_PreviousReal = RealGfxDevice();
        SetCurrentGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        // The pool and the list are emptied before the devices are put back, so a surface released
        // here goes to the device that allocated it.
        pool.Cleanup();
        for (RenderTexture* texture : m_Textures)
            Object::DeleteObject(texture);
        SetCurrentGfxDevice(m_Previous);
        // A real device that was the same as the current one is put back as null, not as a second
        // pointer to it.
        SetRealGfxDevice(m_PreviousReal == m_Previous ? nullptr : m_PreviousReal);
        GetGraphicsCaps() = m_SavedCaps;
        GetTextureHooks() = m_SavedHooks;
    }
    // Sets the fields only: no surface exists until Create or SetActive. The fixture deletes the
    // texture, so one obtained from the pool must not be added to this list.
    RenderTexture* NewRenderTexture(int width = 64, int height = 64, int format = 0, int depthFormat = 2)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        m_Textures.push_back(texture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(format);
        texture->SetDepthFormat(depthFormat);
        return texture;
    }
    // Finds the first recorded call of the kind, so a test with several textures clears the vector
    // before the next one. The pointer goes into that vector and does not survive a further
    // surface request.
    const SurfaceCall* Surface(bool color) const
    {
        for (const SurfaceCall& call : device.surfaces)
            if (call.color == color)
                return &call;
        return nullptr;
    }

    SurfaceRecordingDevice device;
    RenderBufferManager pool;
    ovrintest::LogCapture log;

private:
    std::vector<RenderTexture*> m_Textures;
    GraphicsCaps m_SavedCaps;
    TextureHooks m_SavedHooks;
    GfxDevice* m_Previous = nullptr;
    GfxDevice* m_PreviousReal = nullptr;
};

TEST_F(RenderTextureTest, CreationRefusesWhatTheDeviceCannotMake)
{
    struct Case
    {
        int width, height, dimension, format, maxSize;
        bool npot, cubes;
        const char* message;
    };
    // 300 by 200 is refused against a limit of 256, where the next test sees 512 by 512 halved:
    // only power-of-two sizes are shrunk. The two rows with the same cube map text differ in
    // cause: in one the device lacks cube maps, in the other format 1 cannot be a cube.
    const Case cases[] = {
        {0, 64, 2, 0, 4096, true, true, "RenderTexture.Create failed: width & height must be larger than 0"},
        {128, 64, 4, 0, 4096, true, true,
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {300, 200, 2, 0, 256, true, true, "RenderTexture.Create failed: requested size is too large."},
        {8, 8, 2, 0, 2, true, true, "RenderTexture.Create failed: maxRenderTextureSize is too small"},
        {64, 64, 2, 20, 4096, true, true, "RenderTexture.Create failed: format unsupported."},
        {100, 64, 2, 0, 4096, false, true, "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        {64, 64, 4, 0, 4096, true, false, "RenderTexture.Create failed: cubemap not supported."},
        {64, 64, 4, 1, 4096, true, true, "RenderTexture.Create failed: cubemap not supported."},
        {64, 64, 3, 0, 4096, true, true, "RenderTexture.Create failed: volume texture not supported."},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().maxRenderTextureSize = c.maxSize;
        GetGraphicsCaps().npotRenderTextures = c.npot ? 2 : 0;
        GetGraphicsCaps().hasRenderToCubemap = c.cubes;
        RenderTexture* texture = NewRenderTexture(c.width, c.height, c.format);
        texture->SetDimension(c.dimension);
        // Cleared for each row, since a message left by an earlier row could satisfy this one.
        log.Clear();
        EXPECT_FALSE(texture->Create()) << c.message;
        EXPECT_FALSE(texture->IsCreated());
        EXPECT_TRUE(log.HasMessageContaining(c.message)) << c.message;
    }
    // Every refusal comes before the first surface request, so there is nothing to undo.
    EXPECT_TRUE(device.surfaces.empty());
}

TEST_F(RenderTextureTest, OversizedPowerOfTwoTexturesAreHalvedUntilTheyFit)
{
    GetGraphicsCaps().maxRenderTextureSize = 256;
    RenderTexture* texture = NewRenderTexture(512, 512);
    ASSERT_TRUE(texture->Create());
    // One halving takes 512 to 256. The texture's own size changes, not just that of its surface,
    // so code that reads the size afterwards sees the smaller one.
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 256);
    EXPECT_EQ(Surface(true)->width, 256);
}

TEST_F(RenderTextureTest, ACubeMapTakesItsWidthAsHeightOnLoad)
{
    RenderTexture* texture = NewRenderTexture(128, 64);
    texture->SetDimension(kRenderTextureCube);
    // 128 by 64 is not square, so creation is refused until AfterLoad copies the width into the
    // height.
    EXPECT_FALSE(texture->Create());
    texture->AfterLoad(0);
    EXPECT_EQ(texture->GetHeight(), 128);
    EXPECT_TRUE(texture->Create());
    EXPECT_EQ(Surface(true)->dimension, kRenderTextureCube);
}

TEST_F(RenderTextureTest, SurfacesIdsAndFlagsFollowTheKindOfTexture)
{
    // A depth format with no depth buffer is given a 16-bit one, and its colour surface no storage.
    RenderTexture* depth = NewRenderTexture(64, 64, kRTFormatDepth, 0);
    ASSERT_TRUE(depth->Create());
    EXPECT_TRUE(log.HasMessageContaining("Changing to a 16 bit depth buffer."));
    EXPECT_EQ(depth->GetDepthFormat(), 1);
    EXPECT_EQ(Surface(true)->texture, 0);
    EXPECT_EQ(Surface(true)->flags & 0x40u, 0x40u);
    // For a depth format the texture's main id sits on the depth surface, so sampling the texture
    // reads depth.
    EXPECT_EQ(Surface(false)->texture, depth->GetTextureID());

    // A plain texture: its own id on the colour surface, the sampled depth on the secondary id.
    device.surfaces.clear();
    RenderTexture* plain = NewRenderTexture(64, 64);
    plain->SetMipMap(true);
    plain->SetTempBufferDepthOption(true);
    ASSERT_TRUE(plain->Create());
    EXPECT_EQ(Surface(true)->texture, plain->GetTextureID());
    // Compared whole, so an unexpected extra flag fails as well, unlike the masked check on the
    // depth texture above.
    EXPECT_EQ(Surface(true)->flags, 0x82u);
    EXPECT_EQ(Surface(false)->texture, plain->GetSecondaryTextureID());
    EXPECT_EQ(Surface(false)->flags, 0x20u);
    EXPECT_TRUE(plain->IsSampledDepth());
    // The first texture is still created, so the frame statistic is the sum of both.
    EXPECT_EQ(device.GetFrameStats().renderTextureBytes, depth->GetExtraMemorySize() + plain->GetExtraMemorySize());

    // Four samples without multisampled render textures: one.
    device.surfaces.clear();
    GetGraphicsCaps().hasMultisampledRenderTextures = false;
    RenderTexture* single = NewRenderTexture();
    single->SetAntiAliasing(4);
    ASSERT_TRUE(single->Create());
    EXPECT_EQ(Surface(true)->samples, 1);
    EXPECT_EQ(single->GetResolveSurface(), nullptr);

    // With them but not as textures: a resolve surface holds the texture, and grabs go there.
    device.surfaces.clear();
    GetGraphicsCaps().hasMultisampledRenderTextures = true;
    RenderTexture* multi = NewRenderTexture();
    multi->SetAntiAliasing(4);
    ASSERT_TRUE(multi->Create());
    // The order is the four-sample surface without an id, the one-sample surface that carries the
    // texture's id, then a third one without an id. The indexed checks below rely on it.
    ASSERT_EQ(device.surfaces.size(), 3u);
    EXPECT_EQ(device.surfaces[0].samples, 4);
    EXPECT_EQ(device.surfaces[0].texture, 0);
    EXPECT_EQ(device.surfaces[1].samples, 1);
    EXPECT_EQ(device.surfaces[1].texture, multi->GetTextureID());
    EXPECT_EQ(device.surfaces[2].texture, 0);
    multi->GrabFromFramebuffer(0, 0, 8, 8);
    ASSERT_EQ(device.grabs.size(), 1u);
    EXPECT_EQ(device.grabs[0].color, multi->GetResolveSurface());
}

TEST_F(RenderTextureTest, AFailedSurfaceDestroysWhatWasMade)
{
    // Only colour creation fails; the depth method still works, so there is one surface to give
    // back and no memory left in the statistics.
    device.failColor = true;
    RenderTexture* texture = NewRenderTexture();
    EXPECT_FALSE(texture->Create());
    EXPECT_TRUE(log.HasMessageContaining("RenderTexture.Create failed"));
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(device.destroyed, 1);
    EXPECT_EQ(device.GetFrameStats().renderTextureBytes, 0);
}

TEST_F(RenderTextureTest, SettersAreRefusedWhileCreated)
{
    RenderTexture* texture = NewRenderTexture();
    // An invalid sample count is refused even before creation, and the old value of 1 stays.
    texture->SetAntiAliasing(3);
    EXPECT_TRUE(log.HasMessageContaining("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    ASSERT_TRUE(texture->Create());
    struct Case
    {
        // A plain function pointer is enough because the lambdas capture nothing; each row gets
        // the texture as its argument.
        void (*set)(RenderTexture&);
        const char* message;
    };
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(32); }, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetHeight(32); }, "Resizing of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Setting depth of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetColorFormat(2); }, "Changing format of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetDimension(4); },
         "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(4); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetMipMap(true); },
         "Setting mipmap mode of render texture that is loaded not supported!"},
        {[](RenderTexture& t) { t.SetSRGBReadWrite(true); },
         "Changing srgb mode of render texture that is loaded not supported!"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        c.set(*texture);
        EXPECT_TRUE(log.HasMessageContaining(c.message)) << c.message;
    }
    // The refused setters must leave the values alone, not merely log.
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDimension(), 2);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_FALSE(texture->GetMipMap());
}

TEST_F(RenderTextureTest, SRGBIsStoredOnlyInLinearColorSpaceAndNotForTheHDRFormat)
{
    RenderTexture* texture = NewRenderTexture();
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    g_ColorSpace = 1;
    // The flag is settled when it is set, from the colour space of that moment, so it is set again
    // after the switch to linear.
    texture->SetSRGBReadWrite(true);
    EXPECT_TRUE(texture->GetSRGBReadWrite());
    // The format is changed first, because the setter below has to see the HDR format to turn the
    // request down.
    texture->SetColorFormat(device.GetDefaultHDRRenderTextureFormat());
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
}

TEST_F(RenderTextureTest, MemoryEstimates)
{
    struct Case
    {
        int width, height, depth, format, depthFormat, dimension;
        bool mips;
        int expected;
    };
    // In the first row 256 * 256 texels at 4 bytes give 262144 for colour, the mip levels add a
    // third of that, 87381, and depth adds 262144 with no mips. The cube row counts 8 bytes a
    // texel over six faces. In the volume row colour is counted for all 8 slices but depth for
    // one. A negative size gives 0.
    const Case cases[] = {
        {256, 256, 1, 0, 2, 2, true, 262144 + 87381 + 262144},
        {256, 256, 1, 0, 2, 2, false, 262144 + 262144},
        {64, 64, 1, 2, 0, 4, false, 64 * 64 * 8 * 6},
        {16, 16, 8, 16, 1, 3, false, 16 * 16 * 8 + 16 * 16 * 2},
        // A native depth texture's colour is on the depth surface.
        {32, 32, 1, 1, 1, 2, false, 32 * 32 * 2},
        // Sizes read from a file saturate instead of wrapping.
        {1 << 30, 1 << 30, 1 << 30, 11, 2, 3, true, INT32_MAX},
        {-64, 64, 1, 0, 2, 2, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderTexture::GetRuntimeMemorySize(c.width, c.height, c.depth, c.format, c.depthFormat, c.dimension,
                                                      c.mips),
                  c.expected)
            << c.format << " " << c.dimension;
    RenderTexture* texture = NewRenderTexture(256, 256);
    texture->SetAntiAliasing(4);
    // Samples multiply colour and depth alike: 4 * 524288 = 2097152 bytes. The texture need not be
    // created for the estimate.
    EXPECT_EQ(texture->GetExtraMemorySize(), 4 * (262144 + 262144));
}

TEST_F(RenderTextureTest, ActivationBindsSurfacesAndReleasingTheActiveOneLogs)
{
    RenderTexture* texture = NewRenderTexture(64, 32);
    // Nothing has called Create here: activation makes the surfaces itself when they are missing.
    EXPECT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), texture);
    EXPECT_EQ(device.activeColor, texture->GetColorSurface());
    EXPECT_EQ(device.viewport, (std::vector<int>{0, 0, 64, 32}));
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    // The same surfaces again change nothing.
    EXPECT_FALSE(RenderTexture::SetActive(texture));

    texture->Release();
    EXPECT_TRUE(log.HasMessageContaining("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_FALSE(texture->IsCreated());

    // Release has already cleared the active texture, yet this still counts as a change and
    // returns true. After it the projection is no longer inverted.
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
}

TEST_F(RenderTextureTest, GrabsAreClippedToTheTextureAndCounted)
{
    RenderTexture* texture = NewRenderTexture(64, 64);
    const int before = device.GetGrabCount();
    // Starting at -10 costs 10 of the 100 columns, and the remaining 90 are cut to the texture's
    // 64. The height of 50 already fits and passes through.
    texture->GrabFromFramebuffer(-10, 0, 100, 50);
    ASSERT_EQ(device.grabs.size(), 1u);
    EXPECT_EQ(device.grabs[0].x, 0);
    EXPECT_EQ(device.grabs[0].y, 0);
    EXPECT_EQ(device.grabs[0].width, 64);
    EXPECT_EQ(device.grabs[0].height, 50);
    EXPECT_EQ(device.GetGrabCount(), before + 1);
}

TEST_F(RenderTextureTest, ReleaseAllDropsEverySurfaceAndTheTarget)
{
    RenderTexture* a = NewRenderTexture();
    RenderTexture* b = NewRenderTexture();
    // NewRenderTexture does not call AfterLoad, so the test does it for both textures before it
    // relies on ReleaseAll.
    a->AfterLoad(0);
    b->AfterLoad(0);
    ASSERT_TRUE(RenderTexture::SetActive(a));
    // Created but never made active, which shows that the release also reaches textures other than
    // the current target.
    ASSERT_TRUE(b->Create());
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(device.GetFrameStats().renderTextureBytes, 0);
    // The next use makes them again.
    EXPECT_TRUE(RenderTexture::SetActive(a));
    EXPECT_TRUE(a->IsCreated());
}

TEST_F(RenderTextureTest, PoolSizesFollowTheCameraAndRefuseBadDescriptions)
{
    struct Case
    {
        int width, height, flags, antiAliasing;
        bool made;
        int expectedWidth, expectedHeight;
    };
    // Zero takes the camera's full size and -2 half of it, for each side on its own: 100 and -2
    // give 100 by 384. A cube from the camera is refused because 1024 by 768 is not square.
    const Case cases[] = {
        {-2, -2, 0, 1, true, 512, 384}, {0, 0, 0, 1, true, 1024, 768}, {100, -2, 0, 1, true, 1024, 384},
        {128, 64, kTempBufferCube, 1, false, 0, 0}, {0, 0, kTempBufferCube, 1, false, 0, 0},
        {64, 64, 0, 3, false, 0, 0}, {64, 64, 0, 8, true, 64, 64}, {64, 64, kTempBufferCube, 1, true, 64, 64},
    };
    for (const Case& c : cases)
    {
        RenderTexture* texture = pool.GetTempBuffer(c.width, c.height, 0, 0, c.flags, 0, c.antiAliasing);
        ASSERT_EQ(texture != nullptr, c.made) << c.width << " " << c.height;
        if (texture == nullptr)
            continue;
        EXPECT_EQ(texture->GetWidth(), c.expectedWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectedHeight);
    }
    // With no camera to ask, a relative size cannot be worked out and the pool returns null.
    // TearDown puts the saved hook back.
    GetTextureHooks().currentCameraPixelSize = [](int&, int&) { return false; };
    EXPECT_EQ(pool.GetTempBuffer(-1, -1, 0, 0, 0), nullptr);
}

TEST_F(RenderTextureTest, PoolReusesNamesAndAgesItsTextures)
{
    RenderTexture* first = pool.GetTempBuffer(64, 64, 2, 0, 0);
    // The first texture is still taken, so an equal description has to make a second one.
    RenderTexture* second = pool.GetTempBuffer(64, 64, 2, 0, 0);
    ASSERT_NE(first, second);
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_STREQ(second->GetName(), "TempBuffer 2");
    pool.ReleaseTempBuffer(first);
    // Another description does not match it.
    RenderTexture* other = pool.GetTempBuffer(64, 64, 0, 0, 0);
    EXPECT_NE(other, first);
    // The first texture was made with flags 0, so the discard flag plays no part in matching.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 2, 0, kTempBufferDiscardContents), first);
    // Gives the texture surfaces, so that there is something to discard when it is reused.
    first->Create();
    const int discards = device.discards;
    pool.ReleaseTempBuffer(first);
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 2, 0, kTempBufferDiscardContents), first);
    // Counted from before the release, so the two discards cover the release and the reuse
    // together.
    EXPECT_EQ(device.discards, discards + 2);

    // Released at frame 10: alive at the collection that makes the frame 25, gone at 26.
    for (int frame = 0; frame < 10; ++frame)
        pool.GarbageCollect(15);
    // The ID is kept because the pointer must not be used once the pool has deleted the texture.
    const int id = first->GetInstanceID();
    pool.ReleaseTempBuffer(first);
    // Each collection advances the frame by one, and its argument is the greatest age kept: 25 -
    // 10 = 15 stays, while 26 - 10 = 16 goes.
    while (pool.GetCurrentFrame() < 25)
        pool.GarbageCollect(15);
    EXPECT_NE(Object::FindByInstanceIDUnlocked(id), nullptr);
    pool.GarbageCollect(15);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);

    const int secondID = second->GetInstanceID();
    pool.ReleaseTempBuffer(second);
    // With an allowed age of 0 the single frame that this call adds is enough to drop the texture.
    pool.GarbageCollect(0);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(secondID), nullptr);
}

TEST_F(RenderTextureTest, PoolReleaseErrorsAndCleanup)
{
    // Releasing null is ignored without a message.
    pool.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);
    RenderTexture* texture = pool.GetTempBuffer(32, 32, 0, 0, 0);
    pool.ReleaseTempBuffer(texture);
    // The first release moved the texture out of the taken ones, so the second no longer finds it
    // there and logs.
    pool.ReleaseTempBuffer(texture);
    EXPECT_EQ(log.CountMessagesContaining("Attempting to release RenderTexture that were not gotten as a temp buffer"),
              1u);
    // A free texture destroyed behind the pool's back is skipped, then dropped.
    const int freeID = texture->GetInstanceID();
    Object::DeleteObject(texture);
    RenderTexture* fresh = pool.GetTempBuffer(32, 32, 0, 0, 0);
    // IDs are compared because a new object may be given the address of the deleted one.
    EXPECT_NE(fresh->GetInstanceID(), freeID);
    // The dead entry is still counted as free, since looking for a match steps over it without
    // removing it.
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    // Far too early for the age limit of 15, so the entry goes because its object no longer
    // exists.
    pool.GarbageCollect(15);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    pool.ReleaseTempBuffer(fresh);
    pool.Cleanup();
    EXPECT_EQ(pool.GetFreeCount() + pool.GetTakenCount(), 0u);
}

// In gamma colour space an sRGB request makes a texture that holds sRGB false; the request must
// still find it again instead of making a new texture every frame.
TEST_F(RenderTextureTest, PoolFindsTheTextureAnSRGBRequestMadeInGammaSpace)
{
    RenderTexture* texture = pool.GetTempBuffer(32, 32, 0, 0, 0, kTempBufferReadWriteSRGB);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
    pool.ReleaseTempBuffer(texture);
    EXPECT_EQ(pool.GetTempBuffer(32, 32, 0, 0, 0, kTempBufferReadWriteSRGB), texture);

    g_ColorSpace = 1;
    RenderTexture* linear = pool.GetTempBuffer(32, 32, 0, 0, 0, kTempBufferReadWriteDefault);
    // In linear space the default request acts as an sRGB one, which is why the sRGB request at
    // the end finds this texture.
    EXPECT_TRUE(linear->GetSRGBReadWrite());
    pool.ReleaseTempBuffer(linear);
    // A linear request must get another texture and so leave this one free for the next line.
    EXPECT_NE(pool.GetTempBuffer(32, 32, 0, 0, 0, kTempBufferReadWriteLinear), linear);
    EXPECT_EQ(pool.GetTempBuffer(32, 32, 0, 0, 0, kTempBufferReadWriteSRGB), linear);
}
}
}
