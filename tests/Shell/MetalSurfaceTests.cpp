/*
 * Runs the shell's Metal display surfaces over a recording fake of the Metal runtime and compares
 * the messages sent, the render passes and the surface's fields with written-out expectations. The
 * fixture's Build makes a platform with the wanted target size and sample count, and Frame
 * prepares, runs and commits one frame and returns the filtered log. The fake numbers objects of a
 * kind in the order they are made, so a name such as texture4 in an expectation depends on
 * everything made before it. The last test swaps process-wide hooks and reads the result through
 * file statics.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/MetalHelper.h"
#include "Classes/OvrinAppController.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/Metal/MetalContext.h"
#include "Runtime/GfxDevice/Metal/MetalVBO.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/PlayerLoop/Player/LowerResBlitTexture.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "tests/Support/FakeMetalRuntime.h"
#include "tests/Support/MetalTestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using Calls = std::vector<std::string>;

// The messages of a frame that show the shell's part in it: the drawable, the passes and what
// they draw, the texture the final blit samples, presentation and the commit.
bool ShowsTheShellsPart(const std::string& call)
{
    // Drops the receiver: "layer1 nextDrawable" gives "nextDrawable". A call without a space is
    // kept whole, because npos + 1 wraps to 0.
    const std::string selector = call.substr(call.find(' ') + 1);
    // These must match in full: as a prefix, "texture" would also let through the descriptor
    // message texture2DDescriptorWithPixelFormat:.
    for (const char* shown : {"nextDrawable", "texture", "commandBuffer"})
        if (selector == shown)
            return true;
    // Most of these are logged with their arguments after the selector, so only the beginning is
    // compared; rfind from position 0 can match nowhere else.
    for (const char* shown : {"renderCommandEncoderWithDescriptor:", "drawPrimitives:", "drawIndexedPrimitives:", "endEncoding",
                              "presentDrawable:", "addCompletedHandler:", "commit", "setFragmentTexture:"})
        if (selector.rfind(shown, 0) == 0)
            return true;
    return false;
}

// The shell's display surfaces (system size 640x480) over the real Metal device on the fake.
struct MetalSurfaceTest : ::testing::Test
{
    void TearDown() override
    {
        // The platform goes first, so that what it holds is given up before the fake is asked what
        // is left over. The surface pointer must not be used after this.
        platform.reset();
        EXPECT_EQ(fake.Problems(), "") << "every texture, queue, drawable and command buffer given up";
    }
    // A target smaller than 640x480 gets its own colour texture and a final blit; at the system
    // size there is neither. A sample count of 0 means no anti-aliased texture.
    void Build(uint32_t targetW, uint32_t targetH, int samples)
    {
        MetalTestDisplay display;
        display.systemW = 640;
        display.systemH = 480;
        display.targetW = targetW;
        display.targetH = targetH;
        display.msaaSamples = samples;
        platform = std::make_unique<MetalTestPlatform>(fake, display);
        surface = platform->Display();
        // Throws away the messages of the set-up, so that a test's expected list starts with what
        // it does itself. The object numbers go on counting.
        fake.TakeLog();
    }
    // One frame as the repaint runs it, the engine clearing its targets; the shell's part of its log.
    Calls Frame()
    {
        // The three steps belong together in this order: the commit sends off the command buffer
        // the frame was recorded into.
        platform->PrepareFrame();
        platform->RunFrame();
        platform->CommitFrame();
        Calls shown;
        for (const std::string& call : fake.TakeLog())
            if (ShowsTheShellsPart(call))
                shown.push_back(call);
        return shown;
    }
    std::string Name(metal::Id object) const { return fake.Name(object); }

    // Declared before the platform, which is built on it: members are destroyed in reverse order,
    // so the fake outlives the platform even without TearDown.
    FakeMetal fake;
    std::unique_ptr<MetalTestPlatform> platform;
    // Not owned; it comes from the platform in Build and is null until then.
    OvrinDisplaySurfaceMTL* surface = nullptr;
};

TEST_F(MetalSurfaceTest, ASmallerTargetIsStretchedOntoTheDrawableByTheFinalBlit)
{
    // Half the system size each way and no samples: a plain target texture, no anti-aliased one,
    // and two passes in the frame.
    Build(320, 240, 0);
    EXPECT_EQ(Name(surface->targetColorRT), "texture1");
    EXPECT_EQ(surface->targetAAColorRT, nullptr);
    const Calls expected = {
        "commandQueue2 commandBuffer",
        "layer1 nextDrawable",
        "drawable1 texture",
        "commandBuffer1 renderCommandEncoderWithDescriptor: MTLRenderPassDescriptor1",
        "renderEncoder1 endEncoding",
        "commandBuffer1 renderCommandEncoderWithDescriptor: MTLRenderPassDescriptor2",
        "renderEncoder2 setFragmentTexture:atIndex: texture1 0",
        "renderEncoder2 drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset: 3 6 0 buffer11 0",
        "renderEncoder2 endEncoding",
        "commandBuffer1 presentDrawable: drawable1",
        "commandBuffer1 addCompletedHandler:",
        "commandBuffer1 commit",
    };
    EXPECT_EQ(Frame(), expected);
    const std::vector<FakePass> passes = fake.Passes();
    ASSERT_EQ(passes.size(), 2u);
    // The engine renders into the target texture; the blit clears the drawable's texture and
    // draws the target over it.
    EXPECT_EQ(passes[0].colors.at(0).at("texture"), "texture1");
    // The drawable's texture is asked for during the frame, so its number follows those of the
    // textures made in Build.
    EXPECT_EQ(passes[1].colors.at(0).at("texture"), "texture4");
    // 2 is Metal's clear load action.
    EXPECT_EQ(passes[1].colors.at(0).at("loadAction"), "2");
    EXPECT_EQ(passes[1].colors.at(0).at("clearColor"), "0,0,0,0");
    EXPECT_TRUE(passes[1].depth.empty()) << "the system depth record has no texture";
    // The quad covers the drawable with the target sampled upside down: the bottom-left corner
    // reads the top of the texture.
    DynamicMetalVBO& dynamic = static_cast<DynamicMetalVBO&>(platform->Device()->GetDynamicVBO());
    // The quad goes through the device's dynamic vertex buffer, so its vertices can be read back
    // from the slot in use once the frame has run.
    const std::vector<uint8_t>& bytes = fake.Bytes(dynamic.VertexSlot(dynamic.CurrentSlot()).buffer);
    // Stops here when the buffer is too short, as the copy below reads four whole vertices.
    ASSERT_GE(bytes.size(), 4 * sizeof(MetalImmediateVertex));
    MetalImmediateVertex corners[4];
    std::memcpy(corners, bytes.data(), sizeof(corners));
    // v is 1 - y in each corner: (1, 0) samples (1, 1) and (1, 1) samples (1, 0), while u equals
    // x.
    const float expectedCorners[4][4] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {0, 1, 0, 0}}; // x y u v
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((std::vector<float>{corners[i].position[0], corners[i].position[1], corners[i].texCoords[0][0], corners[i].texCoords[0][1]}),
                  std::vector<float>(expectedCorners[i], expectedCorners[i] + 4))
            << "corner " << i;
    // The quad's generated fragment program samples the target and takes its colour and alpha.
    std::string blitProgram;
    // The fake counts from 1, so the last library is included. A later match replaces an earlier
    // one, and with no match the string stays empty and the check below fails.
    for (int n = 1; n <= fake.MadeCount("library"); ++n)
        if (fake.Source(fake.Made("library", n)).find("tex0.sample(smp0, mtl_i.texcoord0.xy)") != std::string::npos)
            blitProgram = fake.Source(fake.Made("library", n));
    EXPECT_NE(blitProgram.find("        color = (texture).rgba;\n"), std::string::npos) << blitProgram;
    // After the commit the surface keeps neither the drawable nor its texture; the next frame asks
    // for a new one.
    EXPECT_EQ(surface->drawable, nullptr);
    EXPECT_EQ(surface->systemColorRB, nullptr);
}

// The screen manager's blit texture describes what the final blit samples: the target's size,
// the flipped texel size and the engine texture ID the target is registered under.
TEST_F(MetalSurfaceTest, TheFinalBlitDescribesTheScreenManagersBlitTexture)
{
    InitEngineRuntimeOnce(); // the blit texture is an engine object
    // The manager has to exist before the frame, since the final blit writes its description into
    // the manager's texture.
    InitScreenManager();
    Build(320, 240, 0);
    // Run for its effect on the blit texture; the log is not looked at.
    Frame();
    const LowerResBlitTexture& texture = GetScreenManager()->GetLowerResBlitTexture();
    EXPECT_EQ(texture.GetDataWidth(), 320);
    EXPECT_EQ(texture.GetDataHeight(), 240);
    EXPECT_EQ(texture.GetTexelSizeX(), 1.0f / 320.0f);
    // Negative because the target is sampled upside down: a height of 240 gives -1/240, while the
    // width of 320 gives a plain 1/320.
    EXPECT_EQ(texture.GetTexelSizeY(), -1.0f / 240.0f);
    EXPECT_NE(texture.GetTextureID(), 0);
    EXPECT_EQ(texture.GetTextureID(), MetalBlitTextureID());
    // The ID must lead back to the very texture the engine rendered into, not just to one of the
    // same size.
    EXPECT_EQ(MetalLookupNativeTexture(texture.GetTextureID()), surface->targetColorRT);
    // Comes after the last use of the texture reference, which was got from the manager.
    ReleaseScreenManager();
}

TEST_F(MetalSurfaceTest, AntiAliasingAtTheSystemSizeResolvesStraightIntoTheDrawable)
{
    // The target has the system size, so no separate target texture is made and one pass is
    // enough: the four-sample texture resolves into the drawable's, with no blit quad.
    Build(640, 480, 4);
    EXPECT_EQ(surface->targetColorRT, nullptr);
    EXPECT_EQ(Name(surface->targetAAColorRT), "texture1");
    const Calls expected = {
        "commandQueue2 commandBuffer",
        "layer1 nextDrawable",
        "drawable1 texture",
        "commandBuffer1 renderCommandEncoderWithDescriptor: MTLRenderPassDescriptor1",
        "renderEncoder1 endEncoding",
        "commandBuffer1 presentDrawable: drawable1",
        "commandBuffer1 addCompletedHandler:",
        "commandBuffer1 commit",
    };
    EXPECT_EQ(Frame(), expected);
    const std::vector<FakePass> passes = fake.Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].colors.at(0).at("texture"), "texture1");
    EXPECT_EQ(passes[0].colors.at(0).at("resolveTexture"), "texture4");
    // 2 is Metal's multisample resolve store action; the resolve texture above is the drawable's.
    EXPECT_EQ(passes[0].colors.at(0).at("storeAction"), "2");
    EXPECT_EQ(passes[0].depth.at("texture"), "texture2");
    EXPECT_EQ(passes[0].stencil.at("texture"), "texture3");
}

TEST_F(MetalSurfaceTest, TexturesAreMadeWithTheirTypesFormatsAndLabels)
{
    // Both a smaller target and samples, so that the plain and the anti-aliased colour textures
    // are made, besides depth and stencil.
    Build(320, 240, 2);
    // The log follows the order of these calls: the layer's settings, the two colour textures,
    // then depth and stencil.
    RecreateSystemSurfaceMTL(surface);
    RecreateTargetSurfaceMTL(surface);
    RecreateDepthBufferMTL(surface);
    // Build already made four textures with a descriptor each, so the new ones start at 5. Texture
    // type 2 is a plain 2D texture and 4 a multisampled one, which is why only the type 4
    // descriptors get a sample count.
    const Calls expected = {
        "layer1 setPresentsWithTransaction: 0", "layer1 setDrawsAsynchronously: 1", "layer1 setBackgroundColor: 0 0 0 1",
        "layer1 setDevice: device1", "layer1 setPixelFormat: 80", "layer1 setFramebufferOnly: 0",
        "MTLTextureDescriptor new", "MTLTextureDescriptor5 setTextureType: 2", "MTLTextureDescriptor5 setWidth: 320",
        "MTLTextureDescriptor5 setHeight: 240", "MTLTextureDescriptor5 setDepth: 1", "MTLTextureDescriptor5 setPixelFormat: 80",
        "MTLTextureDescriptor5 setArrayLength: 1", "MTLTextureDescriptor5 setMipmapLevelCount: 1",
        "device1 newTextureWithDescriptor: MTLTextureDescriptor5", "texture5 setLabel: \"targetColorRT\"",
        "MTLTextureDescriptor new", "MTLTextureDescriptor6 setTextureType: 4", "MTLTextureDescriptor6 setWidth: 320",
        "MTLTextureDescriptor6 setHeight: 240", "MTLTextureDescriptor6 setDepth: 1", "MTLTextureDescriptor6 setPixelFormat: 80",
        "MTLTextureDescriptor6 setArrayLength: 1", "MTLTextureDescriptor6 setMipmapLevelCount: 1",
        "MTLTextureDescriptor6 setSampleCount: 2", "device1 newTextureWithDescriptor: MTLTextureDescriptor6",
        "texture6 setLabel: \"targetAAColorRT\"",
        "MTLTextureDescriptor texture2DDescriptorWithPixelFormat:width:height:mipmapped: 252 320 240 0",
        "MTLTextureDescriptor7 setTextureType: 4", "MTLTextureDescriptor7 setSampleCount: 2",
        "device1 newTextureWithDescriptor: MTLTextureDescriptor7",
        "MTLTextureDescriptor texture2DDescriptorWithPixelFormat:width:height:mipmapped: 253 320 240 0",
        "MTLTextureDescriptor8 setTextureType: 4", "MTLTextureDescriptor8 setSampleCount: 2",
        "device1 newTextureWithDescriptor: MTLTextureDescriptor8",
    };
    EXPECT_EQ(fake.TakeLog(), expected);
    // The same format as the 80 in the messages above.
    EXPECT_EQ(surface->colorFormat, kMetalPixelFormatBGRA8Unorm);
}

TEST_F(MetalSurfaceTest, CommandBuffersCompletingOutOfOrderReportTheirOwnFrames)
{
    Build(640, 480, 0);
    // Keeps the completion handlers back, so that the test chooses the order in which the two
    // command buffers finish.
    fake.HoldCompletions(true);
    for (int frame = 1; frame <= 2; ++frame)
    {
        platform->PrepareFrame();
        platform->RunFrame();
        platform->CommitFrame();
    }
    EXPECT_EQ(CurrentMetalFrameNumber(), 2);
    // Held buffers are counted from 0, so this finishes the second frame first.
    ASSERT_TRUE(fake.CompleteHeld(1));
    fake.WaitForCompletions();
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 2);
    ASSERT_TRUE(fake.CompleteHeld(0));
    fake.WaitForCompletions();
    // The value is that of the buffer that finished last, not the highest so far: it goes from 2
    // back to 1 here.
    EXPECT_EQ(GetMetalContext().completedFrame.load(), 1) << "the first frame's buffer reports its own frame";
    fake.HoldCompletions(false);
}

TEST_F(MetalSurfaceTest, WithoutADrawableNothingIsPresented)
{
    Build(640, 480, 0);
    // Set after Build, so that the failure meets the request made by the frame below.
    fake.FailNext("nextDrawable");
    for (const std::string& call : Frame())
        EXPECT_EQ(call.find("presentDrawable:"), std::string::npos) << call;
}

TEST_F(MetalSurfaceTest, ATextureCacheThatCannotBeMadeIsReportedAndPlainTexturesServe)
{
    Build(640, 480, 0);
    // Switched on only after Build, so the recreation below is the first to try the cache.
    surface->useCVTextureCache = 1;
    ::testing::internal::CaptureStdout();
    RecreateTargetSurfaceMTL(surface);
    // The whole captured output is compared, so the error must be printed once and nothing else
    // with it.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreate: -6661\n");
    // The fallback is a usable target: the failed cache leaves its pointer null but not the
    // texture.
    EXPECT_NE(surface->targetColorRT, nullptr);
    EXPECT_EQ(surface->cvTextureCache, nullptr);
}

TEST(MetalAvailability, ThisMachineHasNoMetalAndTheChoiceIsOpenGLES)
{
    EXPECT_FALSE(metal::IsMetalAvailable());
    EXPECT_EQ(metal::LookUpClass("MTLTextureDescriptor"), nullptr);
    ASSERT_TRUE(StartHeadlessGLES());
    // The shell's state is shared by the tests of the process, so it is reset before the
    // controller chooses and again at the end.
    ResetShellStateForTests();
    OvrinAppController controller;
    controller.selectRenderingAPI();
    EXPECT_NE(controller.renderingAPI(), apiMetal);
    EXPECT_NE(controller.renderingAPI(), apiNone);
    ResetShellStateForTests();
}

// The shell's present hook in place of the application delegate's: keeps the record and presents
// the display as the delegate's present does.
OvrinDisplaySurfaceMTL* s_PresentedSurface = nullptr;
// A copy, so that the words can be checked after the frame.
std::vector<int> s_PresentedRecord;

// A plain function, because the hook is a function pointer and cannot capture the fixture; the
// surface and the record therefore live in file statics.
void RecordAndPresentMTL(const int* record, int words)
{
    s_PresentedRecord.assign(record, record + words);
    PreparePresentMTL(s_PresentedSurface);
    PresentMTL(s_PresentedSurface);
}

// The Metal device's present reaches the shell's present hook through the player's wiring, with the
// player's timing and the Metal device's own counters, as the OpenGL ES devices' presents do.
TEST_F(MetalSurfaceTest, TheMetalDevicePresentsThroughThePlayersPresentHook)
{
    Build(640, 480, 0);
    // Cleared before the player's hooks are installed, so that the present is seen to come through
    // the player's wiring.
    GetMetalPlatformHooks().presentFrameWithStats = nullptr; // the test platform's present out of the way
    InstallGfxDevicePlatformHooks();
    ShellHooks& hooks = GetShellHooks();
    // Kept to be put back at the end, as the hook table outlives this test.
    void (*const shellPresent)(const int*, int) = hooks.present;
    hooks.present = RecordAndPresentMTL;
    s_PresentedSurface = surface;
    s_PresentedRecord.clear();
    *GetFrameTimingStats() = FrameTimingStats{};
    // A mark set after the timing was zeroed: the 3 found in the record shows that it carries the
    // player's timing.
    GetFrameTimingStats()->fixedStepCount = 3;

    const Calls calls = Frame();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "commandBuffer1 presentDrawable: drawable1"), calls.end());
    // Must hold before the record is indexed below.
    ASSERT_EQ(s_PresentedRecord.size(), static_cast<size_t>(kFrameStatsWordCount));
    EXPECT_EQ(s_PresentedRecord[kFrameStatsFixedStepCount], 3);
    EXPECT_EQ(s_PresentedRecord[kFrameStatsDrawCalls], platform->Device()->GetFrameStats().drawCalls);

    // Put back before the surface pointer is cleared, so the recording hook is not left to run
    // with a null surface.
    hooks.present = shellPresent;
    *GetFrameTimingStats() = FrameTimingStats{};
    s_PresentedSurface = nullptr;
}
}
}
