/*
 * Drives the Metal device over a fake Metal that logs messages, records the attachments of render
 * passes and counts references, then compares these with what is expected. Frames go through
 * PrepareFrame, BeginFrame, targets, clears and draws, PresentFrame and CommitFrame, in that
 * order. Setting targets opens nothing by itself: the pass is opened by the next clear or
 * BeforeDrawCall, which is why tests call BeforeDrawCall where a real draw would stand. Attachment
 * actions are compared as Metal's numbers: load 0 is don't care, 1 load, 2 clear; store 1 is
 * store, 2 multisample resolve. The constant ring and the fog buffer are also driven directly,
 * partly outside a frame.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

namespace ovrintest
{
namespace
{
using Lines = std::vector<std::string>;

// Counts lines, not occurrences: a line that holds the text twice adds one.
int Count(const Lines& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// Adds render surfaces to the shared fixture. The tests get plain pointers, and the fixture object
// keeps the surfaces alive and gives their textures back at the end.
class MetalDeviceTest : public MetalDeviceFixture
{
protected:
    void TearDown() override
    {
        // The textures belong to the surfaces made here, so they go before the base TearDown;
        // released later, they would still be held when the fake's leaks are looked at.
        for (MetalRenderSurface& surface : surfaces)
            MetalReleaseSurfaceTextures(surface);
        MetalDeviceFixture::TearDown();
    }
    // A render-texture surface with its own texture (and resolve texture when multisampled).
    MetalRenderSurface* Surface(int width, int height, int samples = 1, uint32_t flags = 0, int mipCount = 1)
    {
        surfaces.emplace_back();
        MetalRenderSurface& surface = surfaces.back();
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        surface.flags = flags;
        surface.isColor = 1;
        surface.texture = platform->NewTexture(80, width, height, mipCount, samples);
        // Only a multisampled surface gets a second texture. The mip count and the sample count go
        // to the first one alone.
        if (samples >= 2)
            surface.secondTexture = platform->NewTexture(80, width, height);
        return &surface;
    }
    // Unlike Surface, this leaves isColor, samples and flags at the values a new
    // MetalRenderSurface has.
    MetalRenderSurface* DepthSurface(int width, int height)
    {
        surfaces.emplace_back();
        MetalRenderSurface& surface = surfaces.back();
        surface.width = width;
        surface.height = height;
        surface.texture = platform->NewTexture(252, width, height);
        return &surface;
    }
    // Binds one colour target. A null depth gives a pass without a depth attachment; mip and face
    // are passed on as they are, so a test can hand the device a face out of range.
    void SetTarget(MetalRenderSurface* color, MetalRenderSurface* depth, int mip = 0, int face = 0)
    {
        RenderSurfaceHandle handle = MetalSurfaceHandle(color);
        Device().SetRenderTargets(1, &handle, MetalSurfaceHandle(depth), mip, face);
    }
    void ClearColor()
    {
        // These values are exact in binary, so the fake's text for them is the short
        // "0.25,0.5,0.75,1" that tests compare.
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        Device().Clear(kMetalClearColor, color, 1.0f, 0);
    }

    // A deque, because emplace_back leaves references to its existing elements valid. Tests hold a
    // colour surface's pointer while DepthSurface adds another; a vector could move the surfaces
    // and leave that pointer dangling.
    std::deque<MetalRenderSurface> surfaces;
};

TEST_F(MetalDeviceTest, FactoryMakesKind16WithMetalCapabilities)
{
    ASSERT_NE(platform->Device(), nullptr);
    EXPECT_EQ(Device().GetRenderer(), kRendererMetal);
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.rendererString, "Fake GPU");
    EXPECT_EQ(caps.vendorString, "Apple");
    EXPECT_EQ(caps.versionString, "Metal");
    EXPECT_EQ(caps.shaderCapsLevel, 30);
    EXPECT_EQ(caps.maxLights, 8);
    EXPECT_EQ(caps.maxTexUnits, 16);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.npotTextures, 2);
    for (int format = 0; format < 20; ++format)
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], format != 7 && format != 9 && format != 10) << format;
    // Created with its default stream of four ones and the fog buffer.
    const std::vector<uint8_t>& ones = fake.Bytes(Device().GetDefaultVertexStream());
    // Stops the test before the memcpy, which would read past the end of a shorter buffer.
    ASSERT_EQ(ones.size(), 16u);
    float values[4];
    std::memcpy(values, ones.data(), sizeof(values));
    EXPECT_EQ(values[3], 1.0f);
    EXPECT_EQ(fake.Property(Device().GetFogConstantBuffer(), "label"), "FogConstantBuffer");
    EXPECT_EQ(fake.Bytes(Device().GetFogConstantBuffer()).size(), 32768u);
}

// A plain TEST, not the fixture, since the fixture brings a platform with a device. The hooks are
// reset to empty ones first, so nothing can supply a Metal device and creation has to give null
// without leaving objects behind in the fake.
TEST(MetalDeviceCreation, NoPlatformDeviceMakesNoDevice)
{
    FakeMetal fake;
    GetMetalPlatformHooks() = MetalPlatformHooks{};
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_EQ(fake.Problems(), "");
}

// Prepare, begin (drawable), a clear as load actions, present, commit.
TEST_F(MetalDeviceTest, OneFrameCallLog)
{
    // Throws away the messages of device creation, so that the comparison starts with
    // PrepareFrame.
    fake.TakeLog();
    platform->PrepareFrame();
    platform->RunFrame();
    platform->CommitFrame();
    // The number in a name counts the objects of that kind made so far, creation included: buffer4
    // follows three buffers made before this frame. Making one more object earlier, or moving a
    // call, changes the names or the order and fails the comparison. Stencil has load action 0
    // while colour and depth have 2, because the frame clears only those two.
    const Lines expected = {
        "commandQueue2 commandBuffer",
        "device1 newBufferWithLength:options: 524288 0",
        "buffer4 setLabel: \"ConstBuffer_1\"",
        "buffer4 contents",
        "layer1 nextDrawable",
        "drawable1 texture",
        "MTLRenderPassDescriptor new",
        "MTLRenderPassDescriptor1 colorAttachments",
        "MTLRenderPassColorAttachmentDescriptor new",
        "MTLRenderPassColorAttachmentDescriptor1 setTexture: texture3",
        "MTLRenderPassColorAttachmentDescriptor1 setSlice: 0",
        "MTLRenderPassColorAttachmentDescriptor1 setLevel: 0",
        "MTLRenderPassColorAttachmentDescriptor1 setClearColor: 0 0 0 1",
        "MTLRenderPassColorAttachmentDescriptor1 setLoadAction: 2",
        "MTLRenderPassColorAttachmentDescriptor1 setStoreAction: 1",
        "array1 setObject:atIndexedSubscript: MTLRenderPassColorAttachmentDescriptor1 0",
        "MTLRenderPassDepthAttachmentDescriptor new",
        "MTLRenderPassDepthAttachmentDescriptor1 setTexture: texture1",
        "MTLRenderPassDepthAttachmentDescriptor1 setSlice: 0",
        "MTLRenderPassDepthAttachmentDescriptor1 setClearDepth: 1",
        "MTLRenderPassDepthAttachmentDescriptor1 setLoadAction: 2",
        "MTLRenderPassDepthAttachmentDescriptor1 setStoreAction: 1",
        "MTLRenderPassDescriptor1 setDepthAttachment: MTLRenderPassDepthAttachmentDescriptor1",
        "MTLRenderPassStencilAttachmentDescriptor new",
        "MTLRenderPassStencilAttachmentDescriptor1 setTexture: texture2",
        "MTLRenderPassStencilAttachmentDescriptor1 setSlice: 0",
        "MTLRenderPassStencilAttachmentDescriptor1 setClearStencil: 0",
        "MTLRenderPassStencilAttachmentDescriptor1 setLoadAction: 0",
        "MTLRenderPassStencilAttachmentDescriptor1 setStoreAction: 1",
        "MTLRenderPassDescriptor1 setStencilAttachment: MTLRenderPassStencilAttachmentDescriptor1",
        "commandBuffer1 renderCommandEncoderWithDescriptor: MTLRenderPassDescriptor1",
        "renderEncoder1 setViewport: 0 0 320 480 0 1",
        "renderEncoder1 setScissorRect: 0 0 320 480",
        "renderEncoder1 endEncoding",
        "commandBuffer1 presentDrawable: drawable1",
        "commandBuffer1 addCompletedHandler:",
        "commandBuffer1 commit",
    };
    EXPECT_EQ(fake.TakeLog(), expected);
    // The completed index is stored by the handler on another thread, so it can be read for
    // certain only after this wait.
    fake.WaitForCompletions();
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 1);
}

TEST_F(MetalDeviceTest, BackBufferIsNeverLoadedAtFrameStartAndDrawsLoadAfterwards)
{
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall(); // a draw without a clear opens the pass
    ASSERT_EQ(fake.Passes().size(), 1u);
    EXPECT_EQ(fake.Passes()[0].colors[0].at("loadAction"), "0");
    EXPECT_EQ(fake.Passes()[0].depth.at("loadAction"), "0");
    // A target change and back: the back buffer's contents are loaded now.
    MetalRenderSurface* target = Surface(64, 64);
    // The new target needs its own pass, as does the return to the back buffer, which gives three
    // passes with the back buffer at indices 0 and 2.
    SetTarget(target, DepthSurface(64, 64));
    Device().BeforeDrawCall();
    SetTarget(&GetMetalContext().backBufferColor, &GetMetalContext().backBufferDepth);
    Device().BeforeDrawCall();
    ASSERT_EQ(fake.Passes().size(), 3u);
    EXPECT_EQ(fake.Passes()[2].colors[0].at("loadAction"), "1");
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

// Setting targets that are already bound must cost nothing: the change counter stays, no encoder
// ends and no second pass is opened. Ending the pass here would make the device store and load the
// same textures again.
TEST_F(MetalDeviceTest, SameTargetsTwiceKeepTheEncoderAndState)
{
    MetalRenderSurface* color = Surface(64, 64);
    MetalRenderSurface* depth = DepthSurface(64, 64);
    platform->PrepareFrame();
    Device().BeginFrame();
    SetTarget(color, depth);
    Device().BeforeDrawCall();
    const int changes = Device().GetFrameStats().renderTargetChanges;
    fake.TakeLog();
    SetTarget(color, depth);
    Device().BeforeDrawCall();
    EXPECT_EQ(Device().GetFrameStats().renderTargetChanges, changes);
    EXPECT_EQ(Count(fake.TakeLog(), "endEncoding"), 0);
    EXPECT_EQ(fake.Passes().size(), 1u);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, ClearAfterTargetChangeIsALoadActionAndAfterADrawAQuad)
{
    MetalRenderSurface* color = Surface(64, 64);
    platform->PrepareFrame();
    Device().BeginFrame();
    SetTarget(color, DepthSurface(64, 64));
    ClearColor();
    // The clear alone has opened the pass, with no draw yet.
    ASSERT_EQ(fake.Passes().size(), 1u);
    EXPECT_EQ(fake.Passes()[0].colors[0].at("loadAction"), "2");
    EXPECT_EQ(fake.Passes()[0].colors[0].at("clearColor"), "0.25,0.5,0.75,1");
    EXPECT_EQ(fake.Passes()[0].depth.at("loadAction"), "1"); // depth not cleared: loaded
    EXPECT_EQ(platform->ClearQuads(), 0);
    Device().BeforeDrawCall();
    // The pass now has a draw in it, so a load action would come too late. The same call becomes a
    // quad inside the open encoder, and the number of passes stays at one.
    ClearColor();
    EXPECT_EQ(platform->ClearQuads(), 1);
    EXPECT_EQ(fake.Passes().size(), 1u);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, MultisampledTargetAlwaysResolvesIntoItsResolveTexture)
{
    MetalRenderSurface* color = Surface(64, 64, 4);
    // The hint asks for the contents to be dropped, yet the store action must still be 2: without
    // the resolve, the texture that is read later would never get the samples.
    color->storeHint = kMetalStoreHintDontCare;
    platform->PrepareFrame();
    Device().BeginFrame();
    SetTarget(color, DepthSurface(64, 64));
    Device().BeforeDrawCall();
    ASSERT_EQ(fake.Passes().size(), 1u);
    EXPECT_EQ(fake.Passes()[0].colors[0].at("storeAction"), "2");
    EXPECT_EQ(fake.Passes()[0].colors[0].at("resolveTexture"), fake.Name(color->secondTexture));
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, DiscardHintIsUsedOnce)
{
    MetalRenderSurface* color = Surface(64, 64);
    MetalRenderSurface* other = Surface(64, 64);
    platform->PrepareFrame();
    Device().BeginFrame();
    RenderSurfaceHandle handle = MetalSurfaceHandle(color);
    Device().DiscardContents(handle);
    // Alternating two targets makes four passes, with the discarded surface in passes 0 and 2. The
    // first of these uses up the hint and skips the load; the second must load again, or contents
    // drawn in pass 0 would be lost.
    for (int pass = 0; pass < 2; ++pass)
    {
        SetTarget(color, nullptr);
        Device().BeforeDrawCall();
        SetTarget(other, nullptr);
        Device().BeforeDrawCall();
    }
    const std::vector<FakePass> passes = fake.Passes();
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[0].colors[0].at("loadAction"), "0");
    EXPECT_EQ(passes[2].colors[0].at("loadAction"), "1");
    EXPECT_TRUE(passes[0].depth.empty()); // no depth surface: no depth attachment
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, EndingAMipmappedRenderTexturePassRegeneratesItsMips)
{
    // Both surfaces have the seven levels of a 64 by 64 chain (64, 32, 16, 8, 4, 2, 1). They
    // differ only in the auto flag, so that flag decides whether mips are generated.
    MetalRenderSurface* mipmapped = Surface(64, 64, 1, kMetalSurfaceMipmaps | kMetalSurfaceAutoMipmaps, 7);
    MetalRenderSurface* plain = Surface(64, 64, 1, kMetalSurfaceMipmaps, 7);
    platform->PrepareFrame();
    Device().BeginFrame();
    SetTarget(plain, nullptr);
    Device().BeforeDrawCall();
    SetTarget(mipmapped, nullptr);
    Device().BeforeDrawCall();
    fake.TakeLog();
    // Setting another target ends the open encoder at once, without waiting for a draw. The blit
    // must come after endEncoding, because a command buffer has one active encoder at a time.
    SetTarget(plain, nullptr);
    const Lines expected = {"renderEncoder2 endEncoding", "commandBuffer1 blitCommandEncoder",
                            "blitEncoder1 generateMipmapsForTexture: " + fake.Name(mipmapped->texture),
                            "blitEncoder1 endEncoding"};
    EXPECT_EQ(fake.TakeLog(), expected);
    // The plain surface's pass ended earlier, when the mipmapped target was set, and made no blit
    // encoder.
    EXPECT_EQ(fake.MadeCount("blitEncoder"), 1);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, ViewportAndFaceFollowTheTargetSet)
{
    MetalRenderSurface* target = Surface(256, 128, 1, kMetalSurfaceMipmaps, 8);
    platform->PrepareFrame();
    Device().BeginFrame();
    struct Case
    {
        int mip, face, expectedFace, width, height;
    };
    // The viewport is the size of the chosen level: mip 2 of 256 by 128 is 64 by 32. Faces are
    // clamped to 0..5, so 9 becomes 5 and -3 becomes 0.
    const Case cases[] = {{2, 0, 0, 64, 32}, {0, 9, 5, 256, 128}, {1, -3, 0, 128, 64}};
    for (const Case& c : cases)
    {
        SetTarget(target, nullptr, c.mip, c.face);
        int viewport[4];
        Device().GetViewport(viewport);
        EXPECT_EQ(viewport[2], c.width) << c.mip;
        EXPECT_EQ(viewport[3], c.height) << c.mip;
        EXPECT_EQ(GetMetalContext().targets.face, c.expectedFace);
        Device().BeforeDrawCall();
        EXPECT_EQ(fake.Passes().back().colors[0].at("slice"), std::to_string(c.expectedFace));
        EXPECT_EQ(fake.Passes().back().colors[0].at("level"), std::to_string(c.mip));
    }
    // Viewport and scissor reach an open encoder at once.
    fake.TakeLog();
    Device().SetViewport(1, 2, 3, 4);
    Device().SetScissorRect(5, 6, 7, 8);
    EXPECT_EQ(fake.TakeLog(), (Lines{"renderEncoder3 setViewport: 1 2 3 4 0 1", "renderEncoder3 setScissorRect: 5 6 7 8"}));
    EXPECT_FALSE(Device().IsScissorEnabled());
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

// Once the encoder has been ended from outside, neither a draw nor a clear reopens a pass for the
// same targets. The draw reports itself as not prepared, and the pass count stays at one.
TEST_F(MetalDeviceTest, DrawAfterTheEncoderEndedWithoutNewTargetsIsSkipped)
{
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall();
    MetalEndCurrentEncoder();
    Device().BeforeDrawCall();
    EXPECT_FALSE(Device().IsDrawPrepared());
    ClearColor();
    EXPECT_EQ(fake.Passes().size(), 1u);
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

// The ring has four slots, picked by frame number modulo four. A slot's buffer is reused only when
// the frame that last used it has completed; otherwise it is replaced, since the GPU may still be
// reading it.
TEST_F(MetalDeviceTest, FirstFrameConstantsAndRingSlotsInFlightAreReplaced)
{
    MetalConstantRing& ring = Device().GetConstantRing();
    metal::Id frameZeroBuffer = ring.CurrentBuffer();
    EXPECT_EQ(fake.Property(frameZeroBuffer, "label"), "ConstBuffer_0");
    // Waiting inside the frame matters: a completion handler that ran later would overwrite the
    // completed index the test sets by hand.
    auto frame = [this] {
        platform->PrepareFrame();
        platform->RunFrame();
        platform->CommitFrame();
        fake.WaitForCompletions();
        fake.Drain();
    };
    for (int i = 0; i < 3; ++i)
        frame(); // frames 1..3 take the other three slots
    // Frame 4 comes back to frame 0's slot: complete, so the buffer is reused.
    Device().SetCompletedFrame(0);
    const int buffers = fake.MadeCount("buffer");
    frame();
    EXPECT_EQ(fake.MadeCount("buffer"), buffers);
    // Frame 5 comes to frame 1's slot while frame 1 is still in flight: a new buffer.
    Device().SetCompletedFrame(0);
    // Frames 1 to 3 made the last three buffers, one each. With six made, number 4 is the one of
    // frame 1.
    metal::Id frameOneBuffer = fake.Made("buffer", buffers - 2);
    ASSERT_EQ(fake.Property(frameOneBuffer, "label"), "ConstBuffer_1");
    platform->PrepareFrame();
    EXPECT_EQ(fake.MadeCount("buffer"), buffers + 1);
    EXPECT_EQ(fake.Property(ring.CurrentBuffer(), "label"), "ConstBuffer_5");
    // The ring has let go of the replaced buffer, and no finished command buffer holds it any
    // more.
    EXPECT_EQ(fake.References(frameOneBuffer), 0);
    platform->RunFrame();
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, ConstantBlocksStartFromThePreviousDrawsBytes)
{
    MetalConstantRing& ring = Device().GetConstantRing();
    ring.BeginLayout();
    ring.AddStage(1, 48);
    ring.AddStage(2, 20);
    ASSERT_TRUE(ring.EndLayout());
    EXPECT_EQ(ring.BlockSize(), 128); // 68 rounded up to 64s
    EXPECT_EQ(ring.StageOffset(2), 48);
    // Only stage 1 is written. After Commit the next block must already hold these bytes, so a
    // draw that changes a few constants keeps the rest.
    std::memset(ring.StageData(1), 0xAB, 48);
    ring.Commit();
    ring.BeginLayout();
    ring.AddStage(1, 48);
    ring.AddStage(2, 20);
    ASSERT_TRUE(ring.EndLayout());
    EXPECT_EQ(ring.BlockOffset(), 128);
    EXPECT_EQ(ring.StageData(1)[47], 0xAB);
    // Binding uses the block and stage offsets.
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall();
    // There is no BeginLayout here: BeforeDrawCall has just run, and the stages are added to the
    // layout it leaves. The expected offsets 0 and 48 show that this layout starts empty, in a new
    // buffer.
    ring.AddStage(1, 48);
    ring.AddStage(2, 20);
    ASSERT_TRUE(ring.EndLayout());
    fake.TakeLog();
    ring.Bind(1, GetMetalContext().renderEncoder);
    ring.Bind(2, GetMetalContext().renderEncoder);
    const std::string buffer = fake.Name(ring.CurrentBuffer());
    EXPECT_EQ(fake.TakeLog(), (Lines{"renderEncoder1 setVertexBuffer:offset:atIndex: " + buffer + " 0 0",
                                     "renderEncoder1 setFragmentBuffer:offset:atIndex: " + buffer + " 48 0"}));
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, ConstantBlockThatWouldPassTheBufferEndMovesToTheNextBuffer)
{
    MetalConstantRing& ring = Device().GetConstantRing();
    // Two such blocks leave 128 bytes of the buffer, far too few for a third. The size is chosen
    // so that the second Commit, not the first, has to change buffers.
    const int32_t blockBytes = MetalConstantRing::kBufferBytes / 2 - 64;
    ring.BeginLayout();
    ring.AddStage(1, blockBytes);
    ASSERT_TRUE(ring.EndLayout());
    ring.StageData(1)[0] = 7;
    ring.Commit();
    ring.BeginLayout();
    ring.AddStage(1, blockBytes);
    ASSERT_TRUE(ring.EndLayout());
    metal::Id first = ring.CurrentBuffer();
    ring.Commit(); // a third block would end beyond the buffer: copied to the start of the next
    EXPECT_NE(ring.CurrentBuffer(), first);
    ring.BeginLayout();
    ring.AddStage(1, blockBytes);
    ASSERT_TRUE(ring.EndLayout());
    EXPECT_EQ(ring.BlockOffset(), 0);
    // The 7 was written to the first block only, so it has come through two copies: into the
    // second block, then across to the new buffer.
    EXPECT_EQ(ring.StageData(1)[0], 7);
}

TEST_F(MetalDeviceTest, FailedConstantBufferSkipsDrawsAndIsLoggedOnce)
{
    LogCapture log;
    // PrepareFrame uses up the first failure and the two skipped draws one each, since
    // BeforeDrawCall tries the allocation again. The third draw therefore succeeds within the same
    // frame.
    fake.FailNext("newBufferWithLength:options:", 3); // the frame's buffer and two draws' retries
    platform->PrepareFrame();
    Device().BeginFrame();
    Device().BeforeDrawCall();
    EXPECT_FALSE(Device().IsDrawPrepared());
    Device().BeforeDrawCall();
    EXPECT_FALSE(Device().IsDrawPrepared());
    EXPECT_EQ(log.CountMessagesContaining("could not allocate a constant buffer"), 1u);
    EXPECT_EQ(Count({log.ConsoleText()}, "draw skipped"), 1);
    // The next attempt allocates again and draws.
    Device().BeforeDrawCall();
    EXPECT_TRUE(Device().IsDrawPrepared());
    Device().PresentFrame(nullptr);
    platform->CommitFrame();
}

TEST_F(MetalDeviceTest, ReferenceCountsBalanceOverARunOfFrames)
{
    // Multisampled with automatic mipmaps, so each frame goes through a resolve, a mipmap blit and
    // a change to the back buffer. Twelve frames also take the constant ring's four slots round
    // three times.
    MetalRenderSurface* color = Surface(64, 64, 4, kMetalSurfaceMipmaps | kMetalSurfaceAutoMipmaps, 7);
    for (int frame = 0; frame < 12; ++frame)
    {
        platform->PrepareFrame();
        Device().BeginFrame();
        SetTarget(color, DepthSurface(64, 64));
        ClearColor();
        Device().BeforeDrawCall();
        SetTarget(&GetMetalContext().backBufferColor, &GetMetalContext().backBufferDepth);
        Device().BeforeDrawCall();
        Device().EndFrame();
        Device().PresentFrame(nullptr);
        platform->CommitFrame();
        // Releases what the frame autoreleased, as a run loop would between frames.
        fake.Drain();
    }
    fake.WaitForCompletions();
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 12);
    // Problems() at teardown: no leak, no over-release.
}
}
}

namespace ovrintest
{
namespace
{
// Each change of fog writes a new 32-byte record instead of overwriting the last, which earlier
// draws may still read. The 32,768-byte buffer holds 1,024 of them.
TEST_F(MetalDeviceTest, FogRecordsStartAt32AndWrapAfter1024)
{
    GfxFogParams fog{};
    fog.mode = 1;
    fog.start = 10.0f;
    fog.end = 20.0f;
    fog.color[0] = 1.0f;
    fog.color[3] = 0.5f;
    Device().EnableFog(fog);
    EXPECT_EQ(Device().GetFogBufferOffset(), 32);
    const std::vector<uint8_t>& bytes = fake.Bytes(Device().GetFogConstantBuffer());
    float parameters[4];
    std::memcpy(parameters, bytes.data() + 32, 16);
    // Linear fog as scale and offset: -1 / (20 - 10) is -0.1 and 20 / (20 - 10) is 2. Distance 10
    // then gives 1, no fog, and distance 20 gives 0, full fog.
    EXPECT_EQ(parameters[2], -0.1f);
    EXPECT_EQ(parameters[3], 2.0f);
    // The colour follows the four floats as little-endian half floats, red first: 1, 0, 0 and 0.5.
    const uint8_t halves[8] = {0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 48, bytes.begin() + 56), std::vector<uint8_t>(halves, halves + 8));
    Device().EnableFog(fog); // the same values: the record stays
    EXPECT_EQ(Device().GetFogBufferOffset(), 32);
    // The first record is at 32, so 1,023 more changes reach 32 * 1024, the buffer's size, which
    // becomes offset 0. Density alone counts as a change, even in this mode.
    for (int change = 1; change < 1024; ++change)
    {
        fog.density = float(change);
        Device().EnableFog(fog);
    }
    EXPECT_EQ(Device().GetFogBufferOffset(), 0); // the 1,024th record wraps to the start
    // Differs from the last density, 1023; an equal value would write no record and leave the
    // offset at 0.
    fog.density = -1.0f;
    Device().EnableFog(fog);
    EXPECT_EQ(Device().GetFogBufferOffset(), 32);
    Device().DisableFog();
    EXPECT_EQ(Device().GetFogParams().mode, 0);
}
}
}
