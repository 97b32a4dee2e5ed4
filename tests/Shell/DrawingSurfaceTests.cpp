/*
 * Runs the main display's drawing surface against a real GL driver. A typical test starts the
 * shell, may rebuild the surface with another size or sample count, draws a red picture with a
 * green corner into the engine's colour buffer, presents through the app controller and checks the
 * pixels the layer kept. The same drawing and checking helpers serve the plain, stretched and
 * multisampled paths, so each path must deliver the same picture. The screen size, hidden
 * extensions and driver override reach beyond one test, so the tests that change them put them
 * back.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Classes/Ovrin/DisplayManager.h"
#include "Classes/Ovrin/GLESHelper.h"
#include "Classes/OvrinAppController.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/UI/OvrinView.h"
#include "Platform/Application/Screen.h"
#include "Platform/Graphics/PNGFile.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IOSPlatform/GfxDevicePlatformHooks.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ScreenShot.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/TestSupport.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ovrintest
{
namespace
{
using RGBA = std::vector<uint8_t>;
const RGBA kRed{255, 0, 0, 255};
const RGBA kGreen{0, 255, 0, 255};

OvrinDisplaySurfaceGLES* MainSurface()
{
    // Tests hold this pointer across surface rebuilds, so it relies on a rebuild changing the
    // surface object in place, not replacing it.
    return DisplayManager::Instance()->mainDisplay()->surfaceGLES();
}

// Clears the engine's colour buffer red with a green lower-left quarter, as a renderer would.
void DrawRedWithGreenQuarter(OvrinDisplaySurfaceGLES* surface)
{
    ScopedGLContext scope(surface->context);
    RenderSurfaceGLES* color = surface->engineColorBuffer;
    // The engine's buffer wraps the system, target or multisample framebuffer depending on how the
    // surface was built, so this one binding draws into whichever is in use.
    glBindFramebuffer(GL_FRAMEBUFFER, color->framebuffer);
    glViewport(0, 0, color->width, color->height);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear ignores the viewport but obeys the scissor box, so the box is what confines the
    // green. GL counts rows from the bottom, which makes (0, 0) the lower-left corner: at 640x480
    // the box covers 320x240 pixels there.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, color->width / 2, color->height / 2);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, the test would also clip later clears and framebuffer blits, the present's
    // included.
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The presented frame: red, with the lower-left quarter green (rows top first).
void ExpectRedWithGreenQuarter(const GLESDrawable& layer)
{
    const int w = layer.GetWidth(), h = layer.GetHeight();
    const RGBA& pixels = layer.LastFramePixels();
    // Checked first because the lookups below index into this buffer; 640x480 needs 1,228,800
    // bytes.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // At 640x480 this reads (160, 360), in the lower half because rows run top first. A vertically
    // flipped frame would have its green at (160, 120) instead, and both this check and the one
    // for that point would fail.
    EXPECT_EQ(PixelAt(pixels, w, w / 4, h * 3 / 4), kGreen);
    EXPECT_EQ(PixelAt(pixels, w, w * 3 / 4, h * 3 / 4), kRed);
    EXPECT_EQ(PixelAt(pixels, w, w / 4, h / 4), kRed);
    EXPECT_EQ(PixelAt(pixels, w, w - 1, 0), kRed);
}

void Present()
{
    OvrinAppController::Instance()->callbackPresent(nullptr, 0);
}

// The members are built before a test's body and destroyed after it, so the clock and engine are
// in place before a ShellRun starts and outlast it.
struct SurfaceTest : ::testing::Test
{
    FakeClock clock;
    RecordingEngine engine;
};

TEST_F(SurfaceTest, ATargetOfTheSystemSizeRendersStraightIntoTheSystemFramebuffer)
{
    ShellRun run;
    run.Start();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    EXPECT_EQ(surface->systemW, 640u);
    EXPECT_EQ(surface->systemH, 480u);
    // Zero names mean that no intermediate target exists: the engine's buffer is the system
    // framebuffer itself and presenting has nothing to stretch.
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(surface->targetColorRT, 0u);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(surface->systemDepthBuffer, nullptr);
    EXPECT_EQ(surface->engineColorBuffer->framebuffer, surface->systemFB);
    EXPECT_EQ(GetActiveColorSurfaceGLES(), surface->engineColorBuffer);
    DrawRedWithGreenQuarter(surface);
    Present();
    ExpectRedWithGreenQuarter(*surface->layer);
}

TEST_F(SurfaceTest, ALowerResolutionRendersIntoATargetThatIsStretchedOntoTheDisplay)
{
    ShellRun run;
    run.Start();
    RequestRenderingResolution(320, 240);
    // The size asked for above reaches the surface through this rebuild, so it has to come before
    // any size is read.
    run.controller->ovrinView()->recreateGLESSurfaceIfNeeded();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    EXPECT_EQ(surface->targetW, 320u);
    EXPECT_EQ(surface->targetH, 240u);
    EXPECT_NE(surface->targetFB, 0u);
    EXPECT_NE(surface->targetColorRT, 0u);
    ASSERT_NE(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(surface->engineColorBuffer->width, 320);
    EXPECT_EQ(surface->systemColorBuffer->width, 640);
    DrawRedWithGreenQuarter(surface);
    Present();
    // The layer keeps its full width while the engine drew at 320. The green 160x120 corner of the
    // target has to grow to 320x240, or the sample points, which are scaled to the layer, miss it.
    EXPECT_EQ(surface->layer->GetWidth(), 640);
    ExpectRedWithGreenQuarter(*surface->layer);
}

// A render delegate's onFrameResolved may run raw GL on the context the engine's device draws on:
// the device forgets what it recorded, so its next frame draws with its own program again.
TEST_F(SurfaceTest, TheDeviceDrawsWithItsOwnStateAfterTheDelegatesFrameResolved)
{
    struct RawGLDelegate : RenderPluginDelegate
    {
        int resolved = 0;
        void onFrameResolved() override
        {
            ++resolved;
            // Changes GL state behind the device's back. A device still trusting its record would
            // skip binding its program again, and the second frame would draw without one.
            glUseProgram(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
    } delegate;
    ShellRun run;
    run.Start();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    ASSERT_TRUE(IsGfxDeviceCreated());
    GfxDevice& device = *RealGfxDevice();
    run.controller->setRenderDelegate(&delegate);
    const int w = static_cast<int>(surface->systemW), h = static_cast<int>(surface->systemH);
    Matrix4x4f identity;
    identity.SetIdentity();
    auto drawWholeFrame = [&](float r, float g, float b) {
        ScopedGLContext scope(surface->context);
        device.BeginFrame();
        device.SetViewport(0, 0, w, h);
        // Identity matrices leave the quad's coordinates in clip space, where -1 to 1 spans the
        // whole frame, so the centre pixel has to carry the quad's colour.
        device.SetViewMatrix(identity.GetPtr());
        device.SetProjectionMatrix(identity);
        device.SetWorldMatrix(identity.GetPtr());
        const float color[4] = {r, g, b, 1.0f};
        DrawImmediateQuad(device, -1.0f, 1.0f, 0.0f, color);
        device.EndFrame();
    };
    drawWholeFrame(1, 0, 0);
    Present();
    EXPECT_EQ(PixelAt(surface->layer->LastFramePixels(), w, w / 2, h / 2), kRed);
    // A colour different from the first frame's is needed: if this draw were lost, leftover red
    // could otherwise pass for success.
    drawWholeFrame(0, 1, 0);
    Present();
    EXPECT_EQ(PixelAt(surface->layer->LastFramePixels(), w, w / 2, h / 2), kGreen) << "the frame after the callback";
    EXPECT_EQ(delegate.resolved, 2);
    // The delegate is a local of this test, so the controller must let go of its address before
    // the test returns.
    run.controller->setRenderDelegate(nullptr);
}

// The lower resolution's target texture is made on the context the engine's device draws on,
// between its frames: the device records each unit's texture and skips a bind it thinks done, so
// making the target leaves the active unit's texture bound as it was.
TEST_F(SurfaceTest, MakingALowerResolutionTargetLeavesTheActiveUnitsTextureBound)
{
    ShellRun run;
    run.Start();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    GLuint texture = 0;
    {
        ScopedGLContext scope(surface->context);
        glGenTextures(1, &texture);
        // Unit 1 is used because unit 0 is GL's default: code that merely went back to unit 0
        // after making its target would be caught by the check on the active unit.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    RequestRenderingResolution(320, 240);
    run.controller->ovrinView()->recreateGLESSurfaceIfNeeded();
    ASSERT_NE(surface->targetColorRT, 0u);
    ScopedGLContext scope(surface->context);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // This query answers for the active unit only, so it means something just together with the
    // check that unit 1 is still active.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE1);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
}

TEST_F(SurfaceTest, MultisampledSurfacesResolveIntoThePresentedBufferAndOnlyTheirTargetAndDepthAreRebuilt)
{
    ShellRun run;
    run.Start();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    // Kept to show that a change of sample count alone leaves the system colour renderbuffer as it
    // is.
    const uint32_t systemRB = surface->systemColorRB;
    // The first value is the sample count and the next two the target size; -1 names no size of
    // its own.
    DisplayManager::Instance()->mainDisplay()->recreateSurface(RenderingSurfaceParams{4, -1, -1, false, true, false});
    EXPECT_EQ(surface->msaaSamples, 4);
    EXPECT_NE(surface->msaaFB, 0u);
    EXPECT_EQ(surface->systemColorRB, systemRB);
    EXPECT_NE(surface->depthRB, 0u);
    EXPECT_EQ(surface->depthFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8));
    EXPECT_EQ(surface->engineColorBuffer->framebuffer, surface->msaaFB);
    EXPECT_EQ(surface->engineColorBuffer->samples, 4);
    DrawRedWithGreenQuarter(surface);
    // The picture so far exists only in the multisample framebuffer, so it reaches the layer only
    // if presenting resolves it first.
    Present();
    ExpectRedWithGreenQuarter(*surface->layer);
}

// The device's last draw of a frame may leave the scissor test on (a camera's viewport, a clipped
// control): the resolve copies the whole picture regardless, and leaves the test as it was.
TEST_F(SurfaceTest, AMultisampledSurfaceResolvesWholeUnderTheScissorTheFrameLeftOn)
{
    ShellRun run;
    run.Start();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    DisplayManager::Instance()->mainDisplay()->recreateSurface(RenderingSurfaceParams{4, -1, -1, false, true, false});
    ASSERT_NE(surface->msaaFB, 0u);
    DrawRedWithGreenQuarter(surface);
    {
        ScopedGLContext scope(surface->context);
        glEnable(GL_SCISSOR_TEST);
        // Framebuffer blits obey the scissor test. A resolve clipped to this box would copy 64
        // pixels, and the points checked after the present all lie outside it.
        glScissor(0, 0, 8, 8);
    }
    Present();
    ExpectRedWithGreenQuarter(*surface->layer);
    ScopedGLContext scope(surface->context);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Index 2 is the box's width. Checking it shows that the box survived too, not just the enable
    // flag.
    EXPECT_EQ(box[2], 8);
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(SurfaceTest, AMultisampledSurfaceThatCannotBeMadeIsReportedAndThePlainOneDraws)
{
    ShellRun run;
    run.Start();
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    testing::internal::CaptureStdout();
    // llvmpipe offers at most 4 samples.
    DisplayManager::Instance()->mainDisplay()->recreateSurface(RenderingSurfaceParams{64, -1, -1, true, false, false});
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Multisampled surface with 64 samples could not be created; rendering without anti-aliasing"), std::string::npos)
        << output;
    // The failed attempt must leave no trace: no multisample framebuffer, a sample count of 0, and
    // the engine's buffer back on the system framebuffer, so drawing goes on as on a plain
    // surface.
    EXPECT_EQ(surface->msaaFB, 0u);
    EXPECT_EQ(surface->msaaSamples, 0);
    ASSERT_NE(surface->engineColorBuffer, nullptr);
    EXPECT_EQ(surface->engineColorBuffer->framebuffer, surface->systemFB);
    DrawRedWithGreenQuarter(surface);
    Present();
    ExpectRedWithGreenQuarter(*surface->layer);
}

TEST_F(SurfaceTest, AZeroSizedDisplayIsReportedAndNothingDrawsIntoIt)
{
    // Set before the run exists, since the surface takes its size from the screen when the shell
    // starts.
    SetMainPlatformScreen(0.0f, 0.0f, 1.0f);
    testing::internal::CaptureStdout();
    {
        // The inner scope ends the run while stdout is still captured, so messages from its
        // shutdown are searched as well as those from its start.
        ShellRun run;
        run.Start();
        OvrinDisplaySurfaceGLES* surface = MainSurface();
        EXPECT_EQ(surface->systemColorRB, 0u);
        EXPECT_EQ(surface->systemFB, 0u);
        EXPECT_EQ(surface->engineColorBuffer, nullptr);
        EXPECT_EQ(GetActiveColorSurfaceGLES(), nullptr);
        // With no engine buffer to draw into, a repaint has to return without presenting; the
        // count staying at 0 shows it.
        RepaintFrameNow();
        EXPECT_EQ(surface->layer->GetPresentCount(), 0);
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Drawing surface of 0x0 pixels could not be created; the display shows nothing"), std::string::npos) << output;
    EXPECT_EQ(output.find("OpenGLES error"), std::string::npos) << output;
    // The screen is shared by the whole process, so a later test run in it would otherwise start
    // with a display of no size.
    SetMainPlatformScreen(640.0f, 480.0f, 1.0f);
}

TEST_F(SurfaceTest, ScreenshotsAreWrittenAsPNGFromThePresentedSurface)
{
    ShellRun run;
    run.Start();
    TemporaryFolder folder;
    const std::string path = folder.File("shot.png");
    // The request stays pending until a frame is presented, so it is made before the present and
    // must be cleared after it.
    RequestScreenShot(path);
    DrawRedWithGreenQuarter(MainSurface());
    Present();
    EXPECT_FALSE(IsScreenShotRequested());
    int width = 0, height = 0;
    RGBA pixels;
    std::string error;
    ASSERT_TRUE(ReadPNGFile(path, width, height, pixels, error)) << error;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(pixels, MainSurface()->layer->LastFramePixels());
    // ImageMagick agrees that no pixel differs from the presented frame.
    const std::string expected = folder.File("expected.png");
    ASSERT_TRUE(WritePNGFile(expected, 640, 480, MainSurface()->layer->LastFramePixels(), error)) << error;
    // compare writes its count of differing pixels to stderr, which 2>&1 brings into the pipe;
    // null: discards the difference image.
    const std::string command = "compare -metric AE '" + path + "' '" + expected + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char answer[64] = {};
    ASSERT_NE(fgets(answer, sizeof(answer), pipe), nullptr);
    pclose(pipe);
    // The match is exact: fgets would keep a trailing newline, so the tool must print the bare
    // digit.
    EXPECT_STREQ(answer, "0");
}

TEST_F(SurfaceTest, OpenGLES3IsChosenOnMesa)
{
    // Constructing the run is enough to choose the API and make the main context; nothing here
    // needs Start.
    ShellRun run;
    EXPECT_EQ(OvrinSelectedRenderingAPI(), apiOpenGLES3);
    EXPECT_EQ(OvrinGetMainGLContext()->GetMajorVersion(), 3);
}

// ctest runs every test in a process of its own: the driver reads the override when EGL starts.
TEST_F(SurfaceTest, OpenGLES2IsChosenWhenTheDriverCannotGiveES3)
{
    if (IsGLESPlatformInitialized())
        GTEST_SKIP() << "EGL started before the override could apply";
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 1);
    ShellRun run;
    run.Start();
    // Removed once the driver has started, so nothing later in the process inherits the override.
    unsetenv("MESA_GLES_VERSION_OVERRIDE");
    EXPECT_EQ(OvrinSelectedRenderingAPI(), apiOpenGLES2);
    EXPECT_EQ(OvrinGetMainGLContext()->GetMajorVersion(), 2);
    // llvmpipe's ES 2 has no multisampling extension: anti-aliasing requests render plain.
    EXPECT_FALSE(GetGLESCapabilities().multisampleAvailable);
    DisplayManager::Instance()->mainDisplay()->recreateSurface(RenderingSurfaceParams{4, 320, 240, false, true, false});
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    // The two halves of the request are handled apart: the 4 samples are dropped, while the
    // 320x240 target is still made and stretched.
    EXPECT_EQ(surface->msaaSamples, 0);
    EXPECT_NE(surface->targetFB, 0u);
    DrawRedWithGreenQuarter(surface);
    Present();
    ExpectRedWithGreenQuarter(*surface->layer);
}

TEST_F(SurfaceTest, TheDeviceGivesUpAndTakesBackTheMainDisplaysContext)
{
    ShellRun run;
    run.Start();
    GLES2ClearCurrentContext();
    EXPECT_EQ(GetCurrentGLESContext(), nullptr);
    GLES2MakeContextCurrent();
    // The device takes the display's context, not the main one. The shared group checked below is
    // what lets objects such as textures made on one be used on the other.
    EXPECT_EQ(GetCurrentGLESContext(), OvrinMainDisplayContext());
    EXPECT_NE(OvrinMainDisplayContext(), OvrinGetMainGLContext());
    EXPECT_EQ(OvrinMainDisplayContext()->GetShareGroup(), OvrinGetMainGLContext()->GetShareGroup());
}

TEST_F(SurfaceTest, AViewOfANewSizeRebuildsTheSurfaceAtItsNextRotation)
{
    ShellRun run;
    run.Start();
    OvrinView* view = run.controller->ovrinView();
    view->boundsWidth = 320.0f;
    view->boundsHeight = 400.0f;
    // The new bounds are applied by this callback. Afterwards the view must consider its surface
    // up to date, or it would ask for another rebuild.
    run.controller->rootViewController()->didRotateFromInterfaceOrientation(1);
    OvrinDisplaySurfaceGLES* surface = MainSurface();
    EXPECT_EQ(surface->systemW, 320u);
    EXPECT_EQ(surface->systemH, 400u);
    EXPECT_FALSE(view->needsRecreate());
    DrawRedWithGreenQuarter(surface);
    Present();
    EXPECT_EQ(surface->layer->GetWidth(), 320);
    ExpectRedWithGreenQuarter(*surface->layer);
}

TEST_F(SurfaceTest, ExtensionsOnTheHideListAreReportedAbsent)
{
    ShellRun run;
    run.Start();
    ScopedGLContext scope(OvrinGetMainGLContext());
    ASSERT_TRUE(GLESExtensionSupported("GL_OES_packed_depth_stencil"));
    // A prefix of a name the driver does offer. A plain substring search of the extension list
    // would accept it, so names have to be matched whole.
    EXPECT_FALSE(GLESExtensionSupported("GL_OES_packed_depth"));
    SetHiddenGLESExtensions({"GL_OES_packed_depth_stencil"});
    EXPECT_FALSE(GLESExtensionSupported("GL_OES_packed_depth_stencil"));
    // glGetString exists in any GL, so a null result can only come from its extension being
    // hidden.
    EXPECT_EQ(GetGLESProcAddress("GL_OES_packed_depth_stencil", "glGetString"), nullptr);
    // The hide list outlives this test, so it is emptied again.
    SetHiddenGLESExtensions({});
}
}
}
