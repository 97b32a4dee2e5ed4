// The main road of a screen-space text: "Ovrin 中文 label" as a pixel-correct GUIText drawn by a
// camera's GUI layer on the OpenGL ES 3.0 and 2.0 devices (Mesa, headless), read back and written
// as a PNG that pngcheck accepts. Each run of it matches hb-view of the same face, size and text
// (kerning and ligatures off): ink box within a pixel, RMSE after a light blur under 0.12.

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tests/Text/FontFaceTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The frame size serves the renderbuffers, the viewport, the window rectangle and the readback
// alike. If these differed, the label would be scaled, shifted or cut off.
constexpr int kWidth = 256;
constexpr int kHeight = 32;
constexpr int kFontSize = 16;
constexpr double kRmseBound = 0.12;

// Stands in for the platform's surface hook and reports success without doing anything, because
// DrawLabel supplies its own framebuffer to draw into.
bool AcceptSurface(int)
{
    return true;
}

// The GUIText over a camera of the whole frame, drawn by its GUI layer; the frame's red channel
// top row first.
facetest::GreyImage DrawLabel(GLESAPI api, int deviceAPI, const ovrintest::TemporaryFolder& folder)
{
    facetest::GreyImage result;
    ovrintest::StartEngineForTests();
    // The context is a local of the whole function, so it is still there for the GL clean-up at
    // the end.
    ovrintest::GLESTestContext context(api);
    EXPECT_TRUE(context.IsCurrent()) << context.Error();
    if (!context.IsCurrent())
        return result;
    setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
    // The capabilities are global and are copied before the device is created, so that the end of
    // the function can put them back for later tests.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    SetGfxDevicePlatformHooks({AcceptSurface, nullptr, nullptr, nullptr, nullptr});
    EXPECT_TRUE(CreateGfxDeviceForPlayer(deviceAPI));
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return result;

    // An offscreen framebuffer takes the place of a window surface, so the frame can be drawn and
    // read back without a display.
    GLuint framebuffer = 0, renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    // Core OpenGL ES 2.0 has no RGBA8 renderbuffer format, so that path uses RGB565. Its red
    // channel has only 5 bits, which makes the grey levels coarser than on 3.0.
    glRenderbufferStorage(GL_RENDERBUFFER, api == kGLESAPI2 ? GL_RGB565 : 0x8058 /* GL_RGBA8 */, kWidth,
                          kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The device works with surface records, not raw GL names. These wrap the two renderbuffers,
    // are tied to the framebuffer and then become the back buffer, which is what the device hands
    // out just below.
    RenderSurfaceGLES* color = CreateColorSurfaceRecordGLES(deviceAPI, nullptr, 0, renderbuffers[0], kWidth,
                                                            kHeight, api != kGLESAPI2, 1, 1);
    RenderSurfaceGLES* depth =
        CreateDepthSurfaceRecordGLES(deviceAPI, nullptr, 0, renderbuffers[1], kWidth, kHeight, false, 1, 1);
    RegisterFramebufferGLES(color, depth, framebuffer);
    ActivateBackBufferGLES(color, depth);
    {
        RenderSurfaceHandle colors[1] = {device->GetBackBufferColorSurface()};
        device->SetRenderTargets(1, colors, device->GetBackBufferDepthSurface(), 0, 0);
        device->SetViewport(0, 0, kWidth, kHeight);
        // The text keeps its default opaque white, so over black the red channel directly gives
        // how much of each pixel the glyphs cover.
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);

        // One face for every run: the machine's WenQuanYi Micro Hei, which has the Latin letters too.
        Font* font = CreateObjectFromCode<Font>();
        // One texture is shared by the font, which is given it for its glyphs, and the material,
        // which samples it as _MainTex. Two different textures would leave the label without its
        // glyphs.
        Texture2D* glyphs = NewTexture2DObject(0, kMemTexture);
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontSize(kFontSize);
        font->SetTexture(glyphs);
        const std::vector<uint8_t> bytes = facetest::ReadFileBytes(facetest::kWenQuanYiPath);
        font->GetFontData().Assign(reinterpret_cast<const char*>(bytes.data()),
                                   reinterpret_cast<const char*>(bytes.data() + bytes.size()));
        // Runs after the size, texture and font bytes are set, so the font is loaded with all of
        // them in place.
        font->AfterLoad(0);
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(FindContentShaderText("Font.shader")));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        material->SetTexture(Fragmora::PropertyID("_MainTex"), glyphs);
        font->SetMaterial(material);

        // Normalised positions scale by this rectangle, so the height of 0.5 used below means 0.5
        // * 32 = 16, the middle of the frame.
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        ovrintest::TestScene scene;
        GameObject& cameraObject = scene.MakeActive("camera");
        scene.AddComponent<Camera>(cameraObject);
        GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
        GameObject& textObject = scene.MakeActive("label");
        textObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0.5f, 0));
        GUIText& text = scene.AddComponent<GUIText>(textObject);
        // Comes before the setters so that the font, anchor, offset and text given below are the
        // ones in force when drawing.
        text.Reset();
        text.SetFont(font);
        text.SetAnchor(3); // middle left
        // Moves the label 4 pixels in from the left edge, so the first letter is not cut off
        // there.
        text.SetPixelOffset(Vector2f(4, 0));
        text.SetText("Ovrin 中文 label");
        // The text is still only queued for the GUI list; this one call both applies the queue and
        // draws it.
        layer.RenderGUIElements();
        device->FinishRendering();

        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        result.width = kWidth;
        result.height = kHeight;
        result.pixels.resize(size_t(kWidth) * kHeight);
        // GL returns the bottom row first, so the rows are flipped: y = 0 reads GL row 31, which
        // starts at byte 31 * 256 * 4 = 31744. The factor 4 steps over whole RGBA pixels and lands
        // on red.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                result.pixels[size_t(y) * kWidth + x] = rgba[(size_t(kHeight - 1 - y) * kWidth + x) * 4];

        TextMeshGenerator::Flush();
        Object::DeleteObject(material);
        Object::DeleteObject(shader);
        Object::DeleteObject(font);
        Object::DeleteObject(glyphs);
    }
    // Taken down from the top: the device lets go of the surfaces, then the records go, then the
    // GL objects they wrapped, and the device itself last.
    ActivateBackBufferGLES(nullptr, nullptr);
    DestroyColorSurfaceRecordGLES(color);
    DestroyDepthSurfaceRecordGLES(depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, renderbuffers);
    DestroyGfxDevice();
    SetGfxDevicePlatformHooks({});
    GetGraphicsCaps() = savedCaps;
    return result;
}

// The columns of each run: ink separated by at least minimumGap empty columns.
std::vector<facetest::GreyImage> Runs(const facetest::GreyImage& frame, int minimumGap)
{
    std::vector<facetest::GreyImage> runs;
    // A start of -1 means no run is open. While one is open, lastInk is its rightmost inked column
    // so far.
    int start = -1, lastInk = -1;
    // Copies the columns from start to lastInk, both included, at full frame height: 4 to 9 gives
    // a width of 6. Blank columns after the last ink are left out.
    auto close = [&]
    {
        facetest::GreyImage run;
        run.width = lastInk - start + 1;
        run.height = frame.height;
        for (int y = 0; y < frame.height; ++y)
            for (int x = start; x <= lastInk; ++x)
                run.pixels.push_back(frame.pixels[size_t(y) * frame.width + x]);
        runs.push_back(run);
    };
    for (int x = 0; x < frame.width; ++x)
    {
        bool ink = false;
        // Stops at the first inked pixel of the column. The threshold skips faint antialiased
        // edges: a value of 24 counts as blank, 25 as ink.
        for (int y = 0; y < frame.height && !ink; ++y)
            ink = frame.pixels[size_t(y) * frame.width + x] > 24;
        if (!ink)
            continue;
        // Counts the empty columns in between. With a minimum of 3 and the last ink at column 10,
        // ink at 13 leaves 2 and continues the run, while ink at 14 leaves 3 and starts a new one.
        if (start >= 0 && x - lastInk - 1 >= minimumGap)
        {
            close();
            start = -1;
        }
        if (start < 0)
            start = x;
        lastInk = x;
    }
    // No later ink closes the final run, so it is closed here. A blank frame never opens one and
    // gives an empty list.
    if (start >= 0)
        close();
    return runs;
}

void ExpectRunsMatchHarfBuzz(const facetest::GreyImage& frame, const ovrintest::TemporaryFolder& folder)
{
    ASSERT_EQ(frame.width, kWidth);
    facetest::WriteGreyImage(folder.File("label.pgm"), frame);
    // Starts as a failure value, so the check below cannot pass unless the command's status was
    // really written.
    int status = -1;
    ovrintest::RunCommandOutput(
        "convert '" + folder.File("label.pgm") + "' '" + folder.File("label.png") + "'", &status);
    ASSERT_EQ(status, 0);
    ovrintest::RunCommandOutput("pngcheck -q '" + folder.File("label.png") + "'", &status);
    EXPECT_EQ(status, 0) << "pngcheck";

    // Three empty columns must be more than any gap between letters of a word and no more than a
    // space leaves. Otherwise a word splits or two merge, and the count below is no longer 3.
    const std::vector<facetest::GreyImage> runs = Runs(frame, 3);
    const char* const texts[] = {"Ovrin", "中文", "label"};
    ASSERT_EQ(runs.size(), 3u) << "three runs separated by spaces";
    for (size_t i = 0; i < runs.size(); ++i)
    {
        // Each run is compared with a reference of its own word, so the width of the spaces does
        // not affect the result. The two differences are filled in by the RMSE call.
        int widthDifference = 0, heightDifference = 0;
        const facetest::GreyImage reference =
            facetest::HarfBuzzView(folder, facetest::kWenQuanYiPath, 0, kFontSize, texts[i]);
        const double rmse =
            facetest::RmseAgainstReference(folder, runs[i], reference, &widthDifference, &heightDifference);
        EXPECT_LE(widthDifference, 1) << texts[i];
        EXPECT_LE(heightDifference, 1) << texts[i];
        EXPECT_LT(rmse, kRmseBound) << texts[i];
    }
}
} // namespace

TEST(GUITextPixelTest, MixedLabelMatchesHarfBuzzOnGLES30)
{
    // The same folder is the user data path while drawing and holds the images for the comparison,
    // so it has to outlive both calls.
    ovrintest::TemporaryFolder folder;
    ExpectRunsMatchHarfBuzz(DrawLabel(kGLESAPI3, 3, folder), folder);
}

TEST(GUITextPixelTest, MixedLabelMatchesHarfBuzzOnGLES20)
{
    // The body runs only where this returns true; elsewhere the test ends here without drawing.
    if (!ovrintest::InES2ChildProcess())
        return;
    ovrintest::TemporaryFolder folder;
    ExpectRunsMatchHarfBuzz(DrawLabel(kGLESAPI2, 2, folder), folder);
}
