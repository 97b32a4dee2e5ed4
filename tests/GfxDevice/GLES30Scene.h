#pragma once
// The OpenGL ES 3.0 device drawing into a small framebuffer of the test's own, with a synchronous
// debug-output callback that counts GL errors (none may occur unless a test expects them), and
// the raw GL peer scenes are compared with.

#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ovrintest
{
constexpr int kSceneSize = 16;
using Pixel = std::array<int, 4>;

// A scene's back buffer size in pixels: the small square unless a test needs more room.
struct FrameSize
{
    int width = kSceneSize;
    int height = kSceneSize;
    size_t Bytes() const { return size_t(width) * size_t(height) * 4; }
};

class GLES30SceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void ClearTo(float r, float g, float b);
    // Fixed-function draws sample no texture (binding one makes its unit in use).
    void UseNoTextureStages();
    // A quad over x in [left, right], y in [-1, 1], at depth z, in one colour.
    void ImmediateQuad(float left, float right, float z, const float color[4]);
    static std::vector<uint8_t> ReadFrame() { return ReadFrame(FrameSize{}); }
    static std::vector<uint8_t> ReadFrame(FrameSize frame);
    // The texture's level 0 as RGBA bytes, drawn texel for texel into a framebuffer of its size.
    std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height);
    static Pixel At(const std::vector<uint8_t>& frame, int x, int y);
    // GL errors reported so far; a test that provokes one takes it back.
    static int GLErrorCount();
    static void ForgetGLErrors(int count);
    // Destroys the context with everything in it and makes a new one, with a new back buffer,
    // then lets the device restore itself (or leaves that to the caller).
    void LoseContext(bool restore = true);

    // Set before SetUp for a back buffer other than the small square.
    FrameSize m_Frame;
    std::unique_ptr<GLESTestContext> m_Context;
    TemporaryFolder m_Home;
    GraphicsCaps m_SavedCaps;
    GfxDeviceGLES30* m_Device = nullptr;
    unsigned m_Framebuffer = 0;
    unsigned m_Renderbuffers[2] = {};
    RenderSurfaceGLES* m_BackColor = nullptr;
    RenderSurfaceGLES* m_BackDepth = nullptr;

private:
    // The test's framebuffer, registered as the platform's back buffer.
    void MakeBackBuffer();
    void DropBackBuffer();
    static void CountGLErrorsFromNowOn();
};

// The plain start of a frame on the back buffer: the whole scene's viewport, identity view and
// projection, opaque, no lighting, fog or texture stages, cleared to black. The world matrix is
// the caller's.
void PrepareUnlitOpaqueFrame(GfxDevice& device);
// Through any device's immediate mode: a quad over x in [left, right], y in [-1, 1], at depth z,
// in one colour.
void DrawImmediateQuad(GfxDevice& device, float left, float right, float z, const float color[4]);

// ImageMagick's count of pixels of two images that differ by more than fuzzPercent, as it prints it.
std::string DifferingPixels(const std::string& a, const std::string& b, int fuzzPercent = 1);

// Each channel within 1% of full scale.
void ExpectNear(const Pixel& actual, const Pixel& expected, const char* what);
// The same quad in raw GL: a constant colour over x in [left, right].
std::vector<uint8_t> RawQuadFrame(float left, float right, const float color[4]);
struct RawQuad
{
    float left, right;
    float color[4];
    float bottom = -1, top = 1;
};
// Quads over x in [left, right], y in [bottom, top], drawn in order onto black.
std::vector<uint8_t> RawQuadsFrame(const RawQuad* quads, int count);
// An image of the scene's size (RGBA, bottom row first) drawn texel for texel, alpha-blended onto black.
std::vector<uint8_t> RawImageFrame(const std::vector<uint8_t>& rgba);
// A texture as raw GL uploads and samples it: RGBA bytes, bottom row first.
struct RawTexture
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool bilinear = true;
    bool repeat = false;
};
// A part of a texture on screen: its edges in pixels from the frame's top-left corner, the texture
// coordinates at those edges, and the colour its texels are multiplied by.
struct RawTexturedQuad
{
    const RawTexture* texture = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0;
    float uLeft = 0, uRight = 1, vTop = 1, vBottom = 0;
    float color[4] = {1, 1, 1, 1};
};
// Textured quads drawn in order, alpha-blended onto black, into a frame of the given size.
std::vector<uint8_t> RawTexturedQuadsFrame(const RawTexturedQuad* quads, int count, FrameSize frame);
// Expects pngcheck to find the file clean.
void ExpectCleanPNG(const std::string& path);
// Writes a frame read back as RGBA (bottom row first; the scene's size unless given) as PNG,
// checked clean by pngcheck; answers the path.
std::string WriteScenePNG(const std::string& path, const std::vector<uint8_t>& frame, int width = kSceneSize,
                          int height = kSceneSize);
// Writes both frames into the folder as "<name>.png" and "<name>-raw.png" and expects ImageMagick's
// compare to find no pixel differing by more than 1%.
void ExpectSceneMatches(const std::vector<uint8_t>& drawn, const std::vector<uint8_t>& reference,
                        const TemporaryFolder& folder, const std::string& name, FrameSize frame = {});
}
