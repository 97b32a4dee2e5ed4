// The main road of a text on screen: "Ovrin 中文 label" drawn on the OpenGL ES 3.0 and 2.0 devices
// (Mesa, headless), read back and written as a PNG that pngcheck accepts. As a pixel-correct
// GUIText drawn by a camera's GUI layer, each run of it matches hb-view of the same face, size and
// text (kerning and ligatures off): ink box within a pixel, RMSE after a light blur under 0.12. As a
// TextMesh under an orthographic camera of one unit a pixel, drawn through its MeshRenderer by the
// render loop, it matches hb-view the same way and the GUIText frame within 5% in every pixel.

#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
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
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tests/Text/FontFaceTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 256;
constexpr int kHeight = 32;
constexpr int kFontSize = 16;
constexpr double kRmseBound = 0.12;

constexpr char kLabel[] = "Ovrin 中文 label";
// Both draws place the label's left edge this far in, centred vertically.
constexpr float kLeftMargin = 4;
// How far any pixel of the TextMesh frame may be from the GUIText's: more than a step of a 5-bit
// channel (the ES 2.0 frames are RGB565) and the TextMesh layout's unrounded glyph edges (a
// sixtieth of a pixel off the GUIText's rounded ones), far less than a pixel's shift.
constexpr int kFrameFuzzPercent = 5;

bool AcceptSurface(int)
{
    return true;
}

// Draws the label on the device with the font (its Font.shader material samples the glyph texture).
using LabelDraw = std::function<void(Font&)>;

// A frame of the label's size on the device of one API, registered as its back buffer and cleared
// to black, drawn by draw with the machine's WenQuanYi Micro Hei at kFontSize (one face for every
// run: it has the Latin letters too); answers it read back as RGBA, bottom row first.
std::vector<uint8_t> DrawFrame(GLESAPI api, int deviceAPI, const ovrintest::TemporaryFolder& folder,
                               const LabelDraw& draw)
{
    std::vector<uint8_t> rgba;
    ovrintest::StartEngineForTests();
    ovrintest::GLESTestContext context(api);
    EXPECT_TRUE(context.IsCurrent()) << context.Error();
    if (!context.IsCurrent())
        return rgba;
    setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    SetGfxDevicePlatformHooks({AcceptSurface, nullptr, nullptr, nullptr, nullptr});
    EXPECT_TRUE(CreateGfxDeviceForPlayer(deviceAPI));
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return rgba;

    GLuint framebuffer = 0, renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, api == kGLESAPI2 ? GL_RGB565 : 0x8058 /* GL_RGBA8 */, kWidth,
                          kHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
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
        const float black[4] = {0, 0, 0, 1};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);

        Font* font = CreateObjectFromCode<Font>();
        Texture2D* glyphs = NewTexture2DObject(0, kMemTexture);
        font->SetConvertCase(Font::kDynamicConvertCase);
        font->SetFontSize(kFontSize);
        font->SetTexture(glyphs);
        // The face's own line spacing and ascent, as an imported font carries them (one made from
        // code has a line height of 0.1, which would leave no block to anchor).
        const facetest::FaceLineMetrics metrics =
            facetest::FaceMetrics(facetest::kWenQuanYiPath, 0, kFontSize);
        font->SetLineSpacing(metrics.lineSpacing);
        font->SetAscent(metrics.ascent);
        const std::vector<uint8_t> bytes = facetest::ReadFileBytes(facetest::kWenQuanYiPath);
        font->GetFontData().Assign(reinterpret_cast<const char*>(bytes.data()),
                                   reinterpret_cast<const char*>(bytes.data() + bytes.size()));
        font->AfterLoad(0);
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(FindContentShaderText("Font.shader")));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        material->SetTexture(Fragmora::PropertyID("_MainTex"), glyphs);
        font->SetMaterial(material);

        RenderManagerInstance().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
        draw(*font);
        device->FinishRendering();

        rgba.resize(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

        TextMeshGenerator::Flush();
        Object::DeleteObject(material);
        Object::DeleteObject(shader);
        Object::DeleteObject(font);
        Object::DeleteObject(glyphs);
    }
    ActivateBackBufferGLES(nullptr, nullptr);
    DestroyColorSurfaceRecordGLES(color);
    DestroyDepthSurfaceRecordGLES(depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, renderbuffers);
    DestroyGfxDevice();
    SetGfxDevicePlatformHooks({});
    GetGraphicsCaps() = savedCaps;
    return rgba;
}

// A pixel-correct GUIText over a camera of the whole frame, drawn by its GUI layer.
void DrawGUIText(Font& font)
{
    ovrintest::TestScene scene;
    GameObject& cameraObject = scene.MakeActive("camera");
    scene.AddComponent<Camera>(cameraObject);
    GUILayer& layer = scene.AddComponent<GUILayer>(cameraObject);
    GameObject& textObject = scene.MakeActive("label");
    textObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0.5f, 0));
    GUIText& text = scene.AddComponent<GUIText>(textObject);
    text.Reset();
    text.SetFont(&font);
    text.SetAnchor(3); // middle left
    text.SetPixelOffset(Vector2f(kLeftMargin, 0));
    text.SetText(kLabel);
    layer.RenderGUIElements();
}

// A TextMesh with its MeshRenderer in the font's material, one font pixel to a unit, under an
// orthographic camera of one unit to a pixel (the frame spans x in [-128, 128], y in [-16, 16]),
// drawn by the render loop: first with part of the label, so that the frame read back is of the
// mesh rebuilt after a frame drew it.
void DrawTextMesh(Font& font)
{
    ovrintest::TestScene scene;
    GameObject& cameraObject = scene.MakeActive("camera");
    Camera& camera = scene.AddComponent<Camera>(cameraObject);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kHeight / 2.0f);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    GameObject& textObject = scene.MakeActive("label");
    MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(textObject);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialAtIndex(font.GetMaterial(), 0);
    TextMesh& text = scene.AddComponent<TextMesh>(textObject);
    text.Reset();
    text.SetFont(&font);
    text.SetAnchor(3); // middle left
    text.SetCharacterSize(1.0f / font.GetPixelScale());
    text.SetText("中文");
    // The block's top edge, half its height above the anchor (one line's, whatever its text), on the
    // row where the pixel-correct GUIText puts it: that one rounds the line height, then half of it.
    const float top = text.GetOrCreateMesh()->GetBounds().GetMax().y;
    const float guiTextTop = std::floor(std::floor(font.GetLineSpacing(kFontSize) + 0.5f) * 0.5f + 0.5f);
    textObject.QueryComponent<Transform>()->SetPosition(
        Vector3f(kLeftMargin - kWidth / 2.0f, guiTextTop - top, 1));
    UpdateAllRenderers();
    RenderManagerInstance().RenderCameras();
    text.SetText(kLabel);
    UpdateAllRenderers();
    RenderManagerInstance().RenderCameras();
}

// The frame's red channel, top row first.
facetest::GreyImage RedChannel(const std::vector<uint8_t>& rgba)
{
    facetest::GreyImage result;
    if (rgba.size() != size_t(kWidth) * kHeight * 4)
        return result;
    result.width = kWidth;
    result.height = kHeight;
    result.pixels.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            result.pixels[size_t(y) * kWidth + x] = rgba[(size_t(kHeight - 1 - y) * kWidth + x) * 4];
    return result;
}

// The columns of each run: ink separated by at least minimumGap empty columns.
std::vector<facetest::GreyImage> Runs(const facetest::GreyImage& frame, int minimumGap)
{
    std::vector<facetest::GreyImage> runs;
    int start = -1, lastInk = -1;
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
        for (int y = 0; y < frame.height && !ink; ++y)
            ink = frame.pixels[size_t(y) * frame.width + x] > 24;
        if (!ink)
            continue;
        if (start >= 0 && x - lastInk - 1 >= minimumGap)
        {
            close();
            start = -1;
        }
        if (start < 0)
            start = x;
        lastInk = x;
    }
    if (start >= 0)
        close();
    return runs;
}

// Writes the frame as "<name>.png" (pngcheck accepts it) and answers its path; each run of its ink
// matches hb-view of the same text.
std::string ExpectRunsMatchHarfBuzz(const std::vector<uint8_t>& rgba,
                                    const ovrintest::TemporaryFolder& folder, const std::string& name)
{
    EXPECT_EQ(rgba.size(), size_t(kWidth) * kHeight * 4) << name;
    if (rgba.size() != size_t(kWidth) * kHeight * 4)
        return {};
    const std::string path = ovrintest::WriteScenePNG(folder.File(name + ".png"), rgba, kWidth, kHeight);

    const std::vector<facetest::GreyImage> runs = Runs(RedChannel(rgba), 3);
    const char* const texts[] = {"Ovrin", "中文", "label"};
    EXPECT_EQ(runs.size(), 3u) << name << ": three runs separated by spaces";
    for (size_t i = 0; i < runs.size() && i < 3; ++i)
    {
        int widthDifference = 0, heightDifference = 0;
        const facetest::GreyImage reference =
            facetest::HarfBuzzView(folder, facetest::kWenQuanYiPath, 0, kFontSize, texts[i]);
        const double rmse =
            facetest::RmseAgainstReference(folder, runs[i], reference, &widthDifference, &heightDifference);
        EXPECT_LE(widthDifference, 1) << name << ": " << texts[i];
        EXPECT_LE(heightDifference, 1) << name << ": " << texts[i];
        EXPECT_LT(rmse, kRmseBound) << name << ": " << texts[i];
    }
    return path;
}

void ExpectTextMeshMatchesGUIText(GLESAPI api, int deviceAPI)
{
    ovrintest::TemporaryFolder folder;
    const std::string textMesh =
        ExpectRunsMatchHarfBuzz(DrawFrame(api, deviceAPI, folder, DrawTextMesh), folder, "text-mesh");
    const std::string guiText =
        ExpectRunsMatchHarfBuzz(DrawFrame(api, deviceAPI, folder, DrawGUIText), folder, "gui-text");
    if (textMesh.empty() || guiText.empty())
        return;
    EXPECT_EQ(ovrintest::DifferingPixels(textMesh, guiText, kFrameFuzzPercent), "0");
}
} // namespace

TEST(GUITextPixelTest, MixedLabelMatchesHarfBuzzOnGLES30)
{
    ovrintest::TemporaryFolder folder;
    ExpectRunsMatchHarfBuzz(DrawFrame(kGLESAPI3, 3, folder, DrawGUIText), folder, "gui-text");
}

TEST(GUITextPixelTest, MixedLabelMatchesHarfBuzzOnGLES20)
{
    if (!ovrintest::InES2ChildProcess())
        return;
    ovrintest::TemporaryFolder folder;
    ExpectRunsMatchHarfBuzz(DrawFrame(kGLESAPI2, 2, folder, DrawGUIText), folder, "gui-text");
}

TEST(TextMeshPixelTest, MixedLabelThroughItsMeshRendererMatchesHarfBuzzAndTheGUITextOnGLES30)
{
    ExpectTextMeshMatchesGUIText(kGLESAPI3, 3);
}

TEST(TextMeshPixelTest, MixedLabelThroughItsMeshRendererMatchesHarfBuzzAndTheGUITextOnGLES20)
{
    if (!ovrintest::InES2ChildProcess())
        return;
    ExpectTextMeshMatchesGUIText(kGLESAPI2, 2);
}
