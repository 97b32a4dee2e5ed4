// Render targets of the OpenGL ES 3.0 device: render textures and buffers, the framebuffer cache,
// draw-buffer lists with gaps, incomplete targets, discards, multisampled resolves, screenshots
// and a lost context.

#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GLES3VBO.h"
#include "Runtime/GfxDevice/GraphicsResources.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Image/ImageReference.h"
#include "tests/Support/TestPropertySheet.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/TextureCombinerScenes.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl3.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
using GLES30TargetTest = GLES30SceneTest;

// Surface format arguments are plain integers here. Colour format 0 reads back as four 8-bit
// channels, while depth format 0 yields a placeholder surface, as the discard test checks.
constexpr int kColorFormatRGBA8 = 0;
constexpr int kDepth24 = 2;

// Asks GL itself rather than the device, so a test can notice when the device's record and the
// real binding differ. The starting -1 matches no framebuffer name, so a query that writes nothing
// cannot pass for a match.
GLint CurrentFramebuffer()
{
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// Follows one colour and depth pair through its whole life: bound, drawn into, left for the back
// buffer, bound again, captured and destroyed. The scene is 16 pixels wide, so a quad from -1 to 0
// in x fills columns 0 to 7; column 3 samples the quad and column 12 the clear.
TEST_F(GLES30TargetTest, ARenderTextureTakesTheDrawsAndOneFramebufferServesEachSet)
{
    const TextureID texture = 7001;
    RenderSurfaceHandle color =
        m_Device->CreateRenderColorSurface(texture, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, kSceneSize, kSceneSize, 1, 2, kDepth24, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_NE(TextureIdMap::Query(texture), 0) << "the texture has storage";

    GfxDeviceStats& stats = m_Device->GetFrameStats();
    // The counters start from zero here, so the totals checked below come from this test's own
    // switches and not from the setup.
    stats.ResetDrawCounters();
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    // The same set a second time must be recognised as already bound: the change count stays at 1
    // and the cache still holds a single framebuffer.
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    EXPECT_EQ(stats.renderTargetChanges, 1);
    EXPECT_EQ(m_Device->Framebuffers().GetFramebufferCount(), 1u);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), depth);
    EXPECT_NE(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer));

    ClearTo(1.0f, 0.0f, 0.0f);
    UseNoTextureStages();
    const float green[4] = {0, 1, 0, 1};
    ImmediateQuad(-1.0f, 0.0f, 0.0f, green);
    std::vector<uint8_t> frame = ReadFrame();
    EXPECT_EQ(At(frame, 3, 8), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(frame, 12, 8), (Pixel{255, 0, 0, 255}));

    // The back buffer: bound once, one more switch; the texture keeps what was drawn.
    RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
    m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
    m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
    EXPECT_EQ(stats.renderTargetChanges, 2);
    EXPECT_EQ(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer));
    // The back buffer is reported as no active colour surface at all, although a handle for it was
    // passed to SetRenderTargets.
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), nullptr);
    EXPECT_EQ(At(ReadFrame(), 3, 8), (Pixel{0, 0, 0, 255})) << "the back buffer was not drawn into";

    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    // CaptureScreenshot reads the current target, so the texture is bound again first. Its pixels
    // must still be those drawn before the back buffer took over.
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kSceneSize, kSceneSize, pixels.data()));
    EXPECT_EQ(At(pixels, 3, 8), (Pixel{0, 255, 0, 255}));
    LogCapture log;
    // Starting at 8 with a size of 16 ends at 24, past the 16 pixels of the target in both
    // directions, so the capture must report failure.
    EXPECT_FALSE(m_Device->CaptureScreenshot(8, 8, kSceneSize, kSceneSize, pixels.data()))
        << "a rectangle past the target";

    // The surface is destroyed while it is still the target. The handle is set to null, the cached
    // framebuffer that refers to it goes too although the depth surface is still alive, and the
    // binding falls back to the back buffer.
    m_Device->DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(TextureIdMap::Query(texture), 0) << "a 2D texture surface deletes its texture";
    EXPECT_EQ(m_Device->Framebuffers().GetFramebufferCount(), 0u);
    EXPECT_EQ(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer)) << "the back buffer again";
    m_Device->DestroyRenderSurface(depth);
}

// The platform binds its back buffer at the start of a frame behind the device, which may still
// have a render texture as its target (a camera rendering into one last, a script's active texture
// left set): the next switch to that texture binds it again, and its draws land in it.
TEST_F(GLES30TargetTest, ARenderTextureStillTheTargetWhenTheFrameRebindsTheBackBufferTakesTheNextDraws)
{
    const TextureID texture = 7002;
    RenderSurfaceHandle color =
        m_Device->CreateRenderColorSurface(texture, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, kSceneSize, kSceneSize, 1, 2, kDepth24, 0);
    ASSERT_NE(color, nullptr);
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    // Blue marks what the texture held before the rebind. Were the later red clear to miss the
    // texture, column 12 would still read blue.
    ClearTo(0.0f, 0.0f, 1.0f);

    // This goes to the platform function directly, so GL's binding changes without a
    // SetRenderTargets call on the device.
    ActivateBackBufferGLES(m_BackColor, m_BackDepth);
    EXPECT_EQ(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer));
    // The arguments equal those of the device's last switch. If the call were skipped as
    // redundant, the red clear and green quad below would land in the back buffer.
    m_Device->SetRenderTargets(1, &color, depth, 0, -1);
    ClearTo(1.0f, 0.0f, 0.0f);
    UseNoTextureStages();
    const float green[4] = {0, 1, 0, 1};
    ImmediateQuad(-1.0f, 0.0f, 0.0f, green);

    // The texture is read by its ID and the back buffer is checked separately afterwards, so the
    // test shows both where the draws went and where they did not.
    const std::vector<uint8_t> drawn = ReadTexture(texture, kSceneSize, kSceneSize);
    EXPECT_EQ(At(drawn, 3, 8), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(drawn, 12, 8), (Pixel{255, 0, 0, 255}));
    RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
    m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
    EXPECT_EQ(At(ReadFrame(), 3, 8), (Pixel{0, 0, 0, 255})) << "the back buffer was not drawn into";
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

// A shadow map takes no colour: the blend state set while it is bound writes none, and the same
// state set again on the back buffer writes colour again.
TEST_F(GLES30TargetTest, TheSameBlendStateWritesColourAgainOnTheBackBufferAfterADepthOnlyTarget)
{
    PrepareUnlitOpaqueFrame(*m_Device);
    // Another state first, so that the one under test is new on the depth-only target.
    GfxBlendStateDescriptor additive{};
    // Factor 1 for source and destination adds the two colours, and mask 15 enables all four
    // channels. The state tested later differs only in its destination factors of 0.
    additive.sourceColor = additive.sourceAlpha = additive.destColor = additive.destAlpha = 1;
    additive.writeMask = 15;
    m_Device->SetBlendState(m_Device->CreateBlendState(&additive), 0.0f);
    constexpr uint32_t kNoStorage = 64, kShadowMap = 8;
    // The target list still needs a colour handle, so a surface flagged as having no storage fills
    // the slot and the shadow map is the one real attachment.
    RenderSurfaceHandle noColor =
        m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, kNoStorage);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(7004, kSceneSize, kSceneSize, 1, 2, 1, kShadowMap);
    m_Device->SetRenderTargets(1, &noColor, depth, 0, -1);
    GfxBlendStateDescriptor opaque{};
    opaque.sourceColor = opaque.sourceAlpha = 1;
    opaque.destColor = opaque.destAlpha = 0;
    opaque.writeMask = 15;
    // The same state pointer is set on both targets. That repeat is the point of the test, since a
    // state cache could take the second call for a change to nothing.
    const DeviceBlendState* state = m_Device->CreateBlendState(&opaque);
    m_Device->SetBlendState(state, 0.0f);
    UseNoTextureStages();
    const float green[4] = {0, 1, 0, 1};
    ImmediateQuad(-1.0f, 1.0f, 0.0f, green);
    // The mask starts as all true, so the check for false holds only if GL really reports colour
    // writes as off.
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_FALSE) << "the depth-only target takes no colour";

    RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
    m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
    // The state is unchanged but the target is not. If this call were dropped as a repeat, the
    // write mask would stay off and the quad would leave no green in column 3.
    m_Device->SetBlendState(state, 0.0f);
    ImmediateQuad(-1.0f, 0.0f, 0.0f, green);
    const std::vector<uint8_t> frame = ReadFrame();
    EXPECT_EQ(At(frame, 3, 8), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(At(frame, 12, 8), (Pixel{0, 0, 0, 255}));
    m_Device->DestroyRenderSurface(noColor);
    m_Device->DestroyRenderSurface(depth);
}

// All six faces are drawn in one pass and read in a second one, so a draw that went to the wrong
// face shows up as a damaged colour or quad on another.
TEST_F(GLES30TargetTest, EachCubeFaceTakesItsOwnDraws)
{
    const TextureID texture = 7002;
    RenderSurfaceHandle cube =
        m_Device->CreateRenderColorSurface(texture, kSceneSize, kSceneSize, 1, 0, 4, kColorFormatRGBA8, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, kSceneSize, kSceneSize, 1, 2, kDepth24, 0);
    ASSERT_NE(cube, nullptr);
    UseNoTextureStages();
    // The bits of the face number choose the channels, which gives six different colours. Face 5
    // is binary 101: red 1, green 0, blue 1. Face 2 is binary 010: red 0, green 1, blue 0.5.
    auto faceColor = [](int face) {
        return std::array<float, 4>{(face & 1) ? 1.0f : 0.0f, (face & 2) ? 1.0f : 0.0f, (face & 4) ? 1.0f : 0.5f, 1.0f};
    };
    for (int face = 0; face < 6; ++face)
    {
        m_Device->SetRenderTargets(1, &cube, depth, 0, face);
        const std::array<float, 4> color = faceColor(face);
        ClearTo(color[0], color[1], color[2]);
        const float white[4] = {1, 1, 1, 1};
        // A step of 0.25 is two of the 16 columns, so the quad's width also identifies the face:
        // face 0 covers columns 0 and 1, face 5 covers columns 0 to 11. Column 15 keeps the clear
        // colour on each face.
        ImmediateQuad(-1.0f, -1.0f + 0.25f * static_cast<float>(face + 1), 0.0f, white);
    }
    // Read again after all six were drawn: each kept its own clear and quad.
    std::vector<uint8_t> pixels(kSceneSize * kSceneSize * 4);
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE("face " + std::to_string(face));
        m_Device->SetRenderTargets(1, &cube, depth, 0, face);
        ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kSceneSize, kSceneSize, pixels.data()));
        const std::array<float, 4> color = faceColor(face);
        // Blue may be 0.5, which is 127.5 of 255; adding 0.5 before the cast gives 128. Red and
        // green are 0 or 1 and need no rounding.
        const Pixel cleared = {static_cast<int>(color[0] * 255), static_cast<int>(color[1] * 255),
                               static_cast<int>(color[2] * 255 + 0.5f), 255};
        ExpectNear(At(pixels, kSceneSize - 1, 8), cleared, "cleared");
        // The column with the face's own number always lies in its quad, which is 2 * (face + 1)
        // columns wide: column 5 for face 5, whose quad ends at column 11.
        ExpectNear(At(pixels, face, 8), {255, 255, 255, 255}, "the face's quad");
    }
    RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
    m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
    m_Device->DestroyRenderSurface(cube);
    m_Device->DestroyRenderSurface(depth);
    EXPECT_NE(TextureIdMap::Query(texture), 0) << "a cube surface leaves its texture to the owner";
    // Unlike the 2D surface in the first test, destroying the cube surface keeps the texture, so
    // the test deletes it as its owner.
    m_Device->DeleteTexture(texture);
}

// OpenGL ES 3.0 lets draw buffer i name only colour attachment i or none. The empty middle slot
// must therefore stay as GL_NONE; closing the gap would put the third surface where shader output
// 1 writes.
TEST_F(GLES30TargetTest, DrawBufferGapsKeepTheirPlaces)
{
    RenderSurfaceHandle colors[3] = {
        m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0), nullptr,
        m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0)};
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, kSceneSize, kSceneSize, 1, 2, kDepth24, 0);
    m_Device->SetRenderTargets(3, colors, depth, 0, -1);
    GLint drawBuffers[3] = {};
    // The GL_DRAW_BUFFER enums are consecutive, so adding i asks for the draw buffer of slot i.
    for (int i = 0; i < 3; ++i)
        glGetIntegerv(GL_DRAW_BUFFER0 + i, &drawBuffers[i]);
    EXPECT_EQ(drawBuffers[0], GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(drawBuffers[1], GL_NONE);
    EXPECT_EQ(drawBuffers[2], GL_COLOR_ATTACHMENT2);
    // The loop goes by reference so that the array's own handles are cleared. It also passes the
    // null middle entry, so DestroyRenderSurface has to accept a null handle.
    for (RenderSurfaceHandle& surface : colors)
        m_Device->DestroyRenderSurface(surface);
    m_Device->DestroyRenderSurface(depth);
}

TEST_F(GLES30TargetTest, AnIncompleteTargetIsNotCachedAndDrawingStaysOnTheBackBuffer)
{
    // A depth texture as a colour attachment cannot be rendered to.
    RenderSurfaceHandle notColor = m_Device->CreateRenderDepthSurface(7002, kSceneSize, kSceneSize, 1, 2, 1, 8);
    ASSERT_NE(notColor, nullptr);
    // The second attempt shows that the failure was not cached: it must report both messages
    // again, and the framebuffer count must still be 0.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        LogCapture log;
        m_Device->SetRenderTargets(1, &notColor, nullptr, 0, -1);
        EXPECT_NE(log.ConsoleText().find("Framebuffer is not complete: INCOMPLETE_ATTACHMENT"), std::string::npos)
            << log.ConsoleText();
        EXPECT_NE(log.ConsoleText().find("Could not switch to the render target"), std::string::npos);
        EXPECT_EQ(m_Device->Framebuffers().GetFramebufferCount(), 0u);
        EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), nullptr);
        EXPECT_EQ(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer));
    }
    // After the two failures a plain full-screen quad must reach the back buffer, which shows that
    // the device was left ready to draw.
    const float white[4] = {1, 1, 1, 1};
    UseNoTextureStages();
    ImmediateQuad(-1.0f, 1.0f, 0.0f, white);
    EXPECT_EQ(At(ReadFrame(), 8, 8), (Pixel{255, 255, 255, 255}));
    m_Device->DestroyRenderSurface(notColor);
}

// A surface that is bound can be invalidated immediately. One that is not has no framebuffer bound
// to invalidate it through, so the request is kept as a pending flag until the next bind.
TEST_F(GLES30TargetTest, DiscardsHappenNowOnTheBoundTargetOrAtTheNextBind)
{
    RenderSurfaceHandle a = m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
    RenderSurfaceHandle b = m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
    RenderSurfaceHandle placeholderDepth = m_Device->CreateRenderDepthSurface(0, kSceneSize, kSceneSize, 1, 2, 0, 0);
    // Returns the masked flag bits, not a bool, so the checks compare with 0.
    auto pending = [](RenderSurfaceHandle surface) {
        return RenderSurfaceGLES30::FromHandle(surface)->pendingFlags & kSurfacePendingDiscard;
    };
    EXPECT_EQ(RenderSurfaceGLES30::FromHandle(placeholderDepth)->type, RenderSurfaceGLES30::kPlaceholder)
        << "depth format 0";
    m_Device->SetRenderTargets(1, &a, placeholderDepth, 0, -1);
    m_Device->DiscardContents(a);
    EXPECT_EQ(pending(a), 0u) << "invalidated at once";
    m_Device->DiscardContents(b);
    // The placeholder depth is bound at this moment and is discarded as well, which covers a depth
    // surface made with format 0 on the immediate path.
    m_Device->DiscardContents(placeholderDepth);
    EXPECT_NE(pending(b), 0u);
    // Binding b carries out the discard noted above and clears its flag; a flag left set would
    // discard new contents at a later bind.
    m_Device->SetRenderTargets(1, &b, placeholderDepth, 0, -1);
    EXPECT_EQ(pending(b), 0u) << "invalidated when bound";
    // Pointers to the variables are used because DestroyRenderSurface nulls the handle it is
    // given; looping over copies would leave a, b and placeholderDepth dangling.
    for (RenderSurfaceHandle* surface : {&a, &b, &placeholderDepth})
        m_Device->DestroyRenderSurface(*surface);
}

// GL ES cannot read pixels straight from a multisampled framebuffer, so both the screenshot and
// the texture need the samples resolved first.
TEST_F(GLES30TargetTest, AMultisampledTargetResolvesIntoATextureAndForScreenshots)
{
    ASSERT_GE(GetGraphicsCaps().glesMaxSamples, 4);
    // Eight samples are requested; on a driver whose limit is 4 the surface gets 4. Although a
    // texture ID is passed, the multisampled surface is backed by a renderbuffer.
    RenderSurfaceHandle msaa =
        m_Device->CreateRenderColorSurface(7003, kSceneSize, kSceneSize, 8, 0, 2, kColorFormatRGBA8, 0);
    ASSERT_NE(msaa, nullptr);
    EXPECT_EQ(RenderSurfaceGLES30::FromHandle(msaa)->type, RenderSurfaceGLES30::kRenderBuffer);
    EXPECT_EQ(msaa->samples, GetGraphicsCaps().glesMaxSamples) << "clamped to the driver's limit";
    RenderSurfaceHandle resolved =
        m_Device->CreateRenderColorSurface(7004, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
    m_Device->SetRenderTargets(1, &msaa, nullptr, 0, -1);
    ClearTo(0.0f, 0.0f, 1.0f);
    std::vector<uint8_t> pixels(10 * 10 * 4);
    // The rectangle starts away from the origin and ends at 15 and 12, inside the 16 pixel target,
    // so the resolve has to honour an offset.
    ASSERT_TRUE(m_Device->CaptureScreenshot(5, 2, 10, 10, pixels.data()));
    // The captured block is 10 pixels wide, not the scene's 16. Just its first pixel is looked at,
    // whose position does not depend on the row width.
    EXPECT_EQ(At(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4 * 4), 0, 0), (Pixel{0, 0, 255, 255}));

    m_Device->ResolveColorSurface(msaa, resolved);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), msaa) << "the target stays bound";
    // The resolve leaves the multisampled surface bound, so the resolved texture has to be made
    // the target before ReadFrame can see it.
    m_Device->SetRenderTargets(1, &resolved, nullptr, 0, -1);
    EXPECT_EQ(At(ReadFrame(), 8, 8), (Pixel{0, 0, 255, 255}));
    m_Device->DestroyRenderSurface(msaa);
    m_Device->DestroyRenderSurface(resolved);
}

TEST_F(GLES30TargetTest, ReadbackImageConvertsIntoEachFormatAtTheDestinationAndRefusesWhatDoesNotFit)
{
    ClearTo(1.0f, 0.0f, 0.0f);
    UseNoTextureStages();
    const float green[4] = {0, 1, 0, 1};
    ImmediateQuad(-1.0f, 0.0f, 0.0f, green); // the left half
    using Bytes = std::vector<uint8_t>;
    struct Case
    {
        int format;
        int imageWidth, destX, destY;
        Bytes green, red;
    };
    // Expected pixels are given as bytes in memory order. In RGB565 green is 0x07E0 and red
    // 0xF800, stored low byte first as E0 07 and 00 F8. A half float 1.0 is 0x3C00, stored as 00
    // 3C. Alpha8 keeps the alpha alone, so both colours give 255.
    const Case cases[] = {
        {kTexFormatRGBA32, 6, 1, 1, {0, 255, 0, 255}, {255, 0, 0, 255}},
        {kTexFormatRGBA32, 4, 0, 1, {0, 255, 0, 255}, {255, 0, 0, 255}}, // whole rows: read straight in
        {kTexFormatRGB24, 6, 2, 0, {0, 255, 0}, {255, 0, 0}},
        {kTexFormatARGB32, 6, 1, 1, {255, 0, 255, 0}, {255, 255, 0, 0}},
        {kTexFormatBGRA32, 6, 1, 1, {0, 255, 0, 255}, {0, 0, 255, 255}},
        {kTexFormatRGB565, 6, 1, 1, {0xE0, 0x07}, {0x00, 0xF8}},
        {kTexFormatAlpha8, 6, 1, 1, {255}, {255}},
        {17, 6, 1, 1, {0, 0, 0, 0x3C, 0, 0, 0, 0x3C}, {0, 0x3C, 0, 0, 0, 0, 0, 0x3C}}, // RGBA half
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " at " << c.destX << "," << c.destY);
        const int pixelBytes = static_cast<int>(c.green.size());
        // The image is filled with 0xEE so that a write outside the destination rectangle shows
        // up. Three rows leave one untouched row above or below the two that are read.
        Bytes data(static_cast<size_t>(c.imageWidth * 3 * pixelBytes), 0xEE);
        ImageReference image(c.imageWidth, 3, c.imageWidth * pixelBytes, c.format, data.data());
        // Columns 6 to 9 of the two bottom rows: green, green, red, red.
        ASSERT_TRUE(m_Device->ReadbackImage(image, kSceneSize / 2 - 2, 0, 4, 2, c.destX, c.destY));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < c.imageWidth; ++x)
            {
                // The destination is 4 by 2 pixels. With destX 1 and destY 1 that is columns 1 to
                // 4 of rows 1 and 2; the first two columns must be green, the next two red, and
                // the rest still 0xEE.
                const bool inside = x >= c.destX && x < c.destX + 4 && y >= c.destY && y < c.destY + 2;
                const uint8_t* pixel = data.data() + (y * c.imageWidth + x) * pixelBytes;
                const Bytes expected = !inside ? Bytes(c.green.size(), 0xEE) : x - c.destX < 2 ? c.green : c.red;
                EXPECT_EQ(Bytes(pixel, pixel + pixelBytes), expected) << x << "," << y;
            }
    }
    LogCapture log;
    Bytes data(6 * 3 * 4, 0xEE);
    ImageReference image(6, 3, 24, kTexFormatRGBA32, data.data());
    // Column 3 plus a width of 4 ends at 7, past the 6 columns. In the next call row 2 plus a
    // height of 2 ends at 4, past the 3 rows.
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 4, 2, 3, 0)) << "past the right edge";
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 4, 2, 0, 2)) << "past the top";
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 4, 2, -1, 0));
    // Adding the size to the largest int would overflow, so the bounds check must refuse this
    // without relying on that sum.
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 4, 2, 2147483647, 2147483647));
    EXPECT_FALSE(m_Device->ReadbackImage(image, 0, 0, 0, 2, 0, 0));
    // A block-compressed image cannot take single pixels. Its rectangle would fit its 4 by 4 size,
    // so the format alone is the reason for this refusal.
    ImageReference compressed(4, 4, 8, kTexFormatDXT1, data.data());
    EXPECT_FALSE(m_Device->ReadbackImage(compressed, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(data, Bytes(data.size(), 0xEE)) << "nothing written by a refusal";
    // The five refused calls on the 6 by 3 image each log this message; the compressed one has
    // another size and is not counted.
    EXPECT_EQ(log.CountMessagesContaining("does not fit an image of 6x3"), 5u);
}

TEST_F(GLES30TargetTest, GrabsCopyTheBackBufferIntoRenderTextures)
{
    const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
    UseNoTextureStages();
    ImmediateQuad(-1.0f, 0.0f, 0.0f, green);
    ImmediateQuad(0.0f, 1.0f, 0.0f, red);
    struct Case
    {
        const char* name;
        int x;
        Pixel expected;
    };
    // At (0, 0) the texture takes a straight copy; from an offset the pixels pass through a blit.
    const Case cases[] = {{"left half at the origin", 0, {0, 255, 0, 255}}, {"right half", 8, {255, 0, 0, 255}}};
    // Each case takes the next ID, 7010 and then 7011, so neither finds the other's texture under
    // its number.
    TextureID texture = 7010;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceHandle half =
            m_Device->CreateRenderColorSurface(texture++, kSceneSize / 2, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
        m_Device->GrabIntoRenderTexture(half, nullptr, c.x, 0, kSceneSize / 2, kSceneSize);
        EXPECT_EQ(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer)) << "the back buffer stays bound";
        m_Device->SetRenderTargets(1, &half, nullptr, 0, -1);
        std::vector<uint8_t> pixels(kSceneSize / 2 * kSceneSize * 4);
        // The target is 8 by 16 pixels, half the scene's width, so it is read with its own size
        // and each texel is compared.
        glReadPixels(0, 0, kSceneSize / 2, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 0; i < pixels.size(); i += 4)
            ASSERT_EQ((Pixel{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]}), c.expected) << "texel " << i / 4;
        RenderSurfaceHandle back = m_Device->GetBackBufferColorSurface();
        // Grabs take their pixels from the back buffer, so it must be the target again before the
        // next case, and before its surface is destroyed.
        m_Device->SetRenderTargets(1, &back, m_Device->GetBackBufferDepthSurface(), 0, -1);
        m_Device->DestroyRenderSurface(half);
    }
    LogCapture log;
    // A multisampled destination is refused with a message, not resolved into.
    RenderSurfaceHandle msaa = m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 4, 0, 2, kColorFormatRGBA8, 0);
    m_Device->GrabIntoRenderTexture(msaa, nullptr, 0, 0, kSceneSize, kSceneSize);
    EXPECT_NE(log.ConsoleText().find("Grabbing to MSAA RenderSurfaces is not supported"), std::string::npos);
    m_Device->DestroyRenderSurface(msaa);
}

// BeginFrame has to switch to the back buffer and clear all of it, yet leave the viewport and
// scissor set by the caller as they were.
TEST_F(GLES30TargetTest, AFrameClearsTheBackBufferAndKeepsViewportAndScissor)
{
    // White makes the clear visible: a back buffer that was already black would pass without one.
    ClearTo(1.0f, 1.0f, 1.0f); // the back buffer
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(0, kSceneSize, kSceneSize, 1, 0, 2, kColorFormatRGBA8, 0);
    m_Device->SetRenderTargets(1, &color, nullptr, 0, -1);
    m_Device->SetViewport(2, 3, 10, 11);
    // The scissor covers columns and rows 1 to 4, so pixel (12, 12) can only turn black if the
    // clear is done with the scissor out of the way. The box and the enabled test must both be
    // back afterwards.
    m_Device->SetScissorRect(1, 1, 4, 4);
    // EndFrame advances the data buffer pool by one frame, so the count is noted before the frame
    // begins.
    const uint32_t poolFrame = DataBufferPoolGLES30::Get().GetFrame();
    m_Device->BeginFrame();
    EXPECT_TRUE(m_Device->IsInsideFrame());
    EXPECT_EQ(CurrentFramebuffer(), static_cast<GLint>(m_Framebuffer)) << "the frame starts on the back buffer";
    EXPECT_EQ(At(ReadFrame(), 12, 12), (Pixel{0, 0, 0, 255})) << "cleared whole, past the scissor";
    GLint viewport[4] = {}, scissor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{2, 3, 10, 11}));
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{1, 1, 4, 4}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    m_Device->EndFrame();
    EXPECT_FALSE(m_Device->IsInsideFrame());
    EXPECT_EQ(DataBufferPoolGLES30::Get().GetFrame(), poolFrame + 1);
    m_Device->DisableScissor();
    m_Device->DestroyRenderSurface(color);
}

// Draws once through a vertex buffer and once through the immediate path, before and after the
// loss, so both must rebuild their GL objects to give the same frame.
TEST_F(GLES30TargetTest, AfterALostContextTheSceneReadsBackAsBefore)
{
    auto* buffer = static_cast<GLES3VBO*>(m_Device->CreateVBO());
    const float positions[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    const uint8_t colors[4][4] = {{255, 128, 0, 255}, {255, 128, 0, 255}, {255, 128, 0, 255}, {255, 128, 0, 255}};
    // The positions take 48 bytes and the colours 16, one after the other in a block of 64; the
    // second stream therefore starts at byte 48 with a stride of 4.
    std::vector<uint8_t> block(sizeof(positions) + sizeof(colors));
    std::memcpy(block.data(), positions, sizeof(positions));
    std::memcpy(block.data() + sizeof(positions), colors, sizeof(colors));
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    // The offset of 12 would suit colours interleaved after each position. The two assignments
    // below replace it, putting the colours at the start of stream 1.
    data.channels[2] = {0, 12, 2, 1};
    // Interleaved is not needed: two streams in one block.
    data.channels[2].stream = 1;
    data.channels[2].offset = 0;
    data.streams[0] = {1u << 0, 0, 0, 12, 0};
    data.streams[1] = {1u << 2, static_cast<uint32_t>(sizeof(positions)), 0, 4, 0};
    data.buffer = block.data();
    data.dataSize = static_cast<int>(block.size());
    data.vertexCount = 4;
    buffer->UpdateVertexData(data);
    const uint16_t indices[4] = {0, 1, 2, 3};
    buffer->UpdateIndexData(indices, 4);
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    channels.Bind(2, 2);
    auto draw = [&]() {
        ClearTo(0.0f, 0.0f, 0.0f);
        buffer->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4);
        const float white[4] = {1, 1, 1, 1};
        ImmediateQuad(-1.0f, 0.0f, 0.0f, white);
        return ReadFrame();
    };
    std::vector<uint8_t> before = draw();
    EXPECT_EQ(At(before, 12, 8), (Pixel{255, 128, 0, 255}));
    EXPECT_EQ(At(before, 3, 8), (Pixel{255, 255, 255, 255}));

    // The buffer keeps no copy of its vertices: its owner gives them again.
    LoseContext();
    EXPECT_TRUE(buffer->IsVertexBufferLost());
    // The vertices are given again but the indices are not, so the next draw also shows that the
    // buffer restores its indices by itself.
    buffer->UpdateVertexData(data);
    std::vector<uint8_t> after = draw();
    EXPECT_EQ(after, before);
    m_Device->DeleteVBO(buffer);
}

// The texture manager's part of a reload: the test's one texture uploaded again.
constexpr TextureID kReloadedTexture = 900101;
// The hooks are plain functions without a context argument, so the test counts and steers them
// through these two statics.
int s_Reuploads = 0;
bool s_ContextUsable = true;

// Made in GL and handed to the device by its ID, as an upload would; a name the ID still had
// would be the lost context's.
void UploadReloadedTexture()
{
    // This also runs during the reload, so the device must have dropped its old texture IDs before
    // it calls the hook.
    EXPECT_EQ(TextureIdMap::Query(kReloadedTexture), 0);
    const uint8_t texel[4] = {0, 128, 255, 255};
    MakeOneTexelTexture(*static_cast<GfxThreadableDevice*>(CurrentGfxDevice()), kReloadedTexture, texel);
}

void ReuploadAllTextures()
{
    ++s_Reuploads;
    UploadReloadedTexture();
}

bool AcceptAnySurface(int)
{
    return true;
}

// Two separate answers: the pointer receives whether a context was lost, and the return value says
// whether rendering is possible now. The test drives the second one through s_ContextUsable.
bool TakeLostFlag(bool* lost)
{
    *lost = TakeGLESContextLostFlag();
    return s_ContextUsable;
}

// Here the recovery must come from HandleInvalidState. It is called with nothing lost, then with
// an unusable context, then after a real loss, and only the last may upload the textures again.
TEST_F(GLES30TargetTest, AnInvalidStateAfterALostContextReloadsTheResources)
{
    SetGfxDevicePlatformHooks({AcceptAnySurface, nullptr, nullptr, nullptr, TakeLostFlag});
    SetGraphicsResourceReloadHooks({ReuploadAllTextures, nullptr, nullptr});
    // The result is ignored; the call is there to take a lost flag left over from earlier, which
    // would otherwise trigger a reload at the first HandleInvalidState.
    TakeGLESContextLostFlag();
    s_Reuploads = 0;
    UploadReloadedTexture();

    auto* buffer = static_cast<GLES3VBO*>(m_Device->CreateVBO());
    float positions[4][3] = {{0, -1, 0}, {0, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    VertexBufferData data = {};
    data.channels[0] = {0, 0, 0, 3};
    data.streams[0] = {1u << 0, 0, 0, 12, 0};
    data.buffer = reinterpret_cast<uint8_t*>(&positions[0][0]);
    data.dataSize = static_cast<int>(sizeof(positions));
    data.vertexCount = 4;
    buffer->UpdateVertexData(data);
    const uint16_t indices[4] = {0, 1, 2, 3};
    buffer->UpdateIndexData(indices, 4);
    VertexChannelAssigns channels;
    channels.Bind(0, 1);

    TestPropertySheet sheet;
    TestTexEnv environment;
    environment.textureID = kReloadedTexture;
    environment.dimension = 2;
    const int32_t property = Fragmora::PropertyID("_ReloadedTex");
    sheet.SetTexture(property, 2, environment);
    Fragmora::TexEnvDescription stage{};
    stage.textureProperty = property;
    stage.textureDimension = 2;
    stage.colorCombiner = stage.alphaCombiner = 1u << 16 | 1u << 24; // the texture, scale 1
    stage.constantColor.id = -1;
    // The right half from the buffer in the constant colour, the left half textured.
    auto draw = [&]() {
        ClearTo(0.0f, 0.0f, 0.0f);
        UseNoTextureStages();
        const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        // The buffer carries positions but no colours, so the current colour supplies the orange.
        // It is set on each draw and does not rely on surviving the reload.
        m_Device->SetColor(orange);
        buffer->DrawVBO(channels, 0, 4, kPrimitiveQuads, 0, 4);
        // The combiners are created and deleted within each draw, so the second frame looks the
        // texture up afresh and no handle is kept across the lost context.
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &sheet, false, false);
        m_Device->SetTextureCombiners(combiners, &sheet);
        const float white[4] = {1, 1, 1, 1};
        ImmediateQuad(-1.0f, 0.0f, 0.0f, white);
        m_Device->DeleteTextureCombiners(combiners);
        return ReadFrame();
    };
    const std::vector<uint8_t> before = draw();
    ExpectNear(At(before, 3, 8), {0, 128, 255, 255}, "textured");
    ExpectNear(At(before, 12, 8), {255, 128, 0, 255}, "from the buffer");

    EXPECT_TRUE(m_Device->HandleInvalidState());
    EXPECT_EQ(s_Reuploads, 0) << "nothing was lost";
    s_ContextUsable = false;
    EXPECT_FALSE(m_Device->HandleInvalidState()) << "the frame is skipped while the context cannot render";
    s_ContextUsable = true;

    LoseContext(false);
    // The flag is raised by hand, and TakeLostFlag passes it on when HandleInvalidState asks the
    // platform hook.
    MarkGLESContextLost();
    EXPECT_TRUE(m_Device->HandleInvalidState());
    EXPECT_EQ(s_Reuploads, 1);
    EXPECT_TRUE(buffer->IsVertexBufferLost()) << "the owner gives the vertices again";
    buffer->UpdateVertexData(data);
    m_Device->SetViewport(0, 0, kSceneSize, kSceneSize);
    // The whole frame must match, so the textured left half proves the upload hook worked and the
    // orange right half proves the buffer was rebuilt.
    EXPECT_EQ(draw(), before);

    m_Device->DeleteVBO(buffer);
    m_Device->DeleteTexture(kReloadedTexture);
    // Empty hooks are installed at the end so that a reload in a later test does not call this
    // test's upload function.
    SetGraphicsResourceReloadHooks({});
}
}
}
