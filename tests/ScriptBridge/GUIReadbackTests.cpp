// The managed GUI drawn through each OpenGL ES device on Mesa (the ES 2.0 one in the ES 2.0
// child): the default skin's button, drawn by a script's GUI.Button over the whole 16 x 16 frame,
// in its normal, hover and active states, and a window dragged by synthetic events. Each frame is written as PNG (clean under pngcheck) and
// ImageMagick's compare finds no pixel differing by more than 1% from raw GL's drawing of the same:
// the state's skin image texel for texel, the window's quad where it was dragged to, two
// overlapping windows' quads in their order after each click on the one behind. A label cut by a
// clip edge equals its whole rendering cropped by ImageMagick.

#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/UserAuthorizationDialog.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IMGUI/GUISkinDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/UserAuthorizationState.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/GUIScripts.tav.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::operator""_managed;

// The style the probe's OnGUI draws with (the collector sees globals).
engine::GUIStyle* s_Style = nullptr;

void DrawSkinButton(engine::MonoBehaviour*, const char*)
{
    engine::GUI::Button(RectAt(0, 0, float(kSceneSize), float(kSceneSize)), engine::GUIContent::Temp(u""_managed),
                        s_Style);
}

// The label's clip edge (x in screen pixels; none when 0), the clip's scroll, and its text.
float s_LabelClipRight = 0;
float s_LabelClipScroll = 0;
void DrawLabel(engine::MonoBehaviour*, const char*)
{
    GUIState& state = GetGUIState();
    if (s_LabelClipRight > 0)
        state.m_Clip.Push(state.GetEvent(), Rectf(0, 0, s_LabelClipRight, float(kSceneSize)), Vector2f(s_LabelClipScroll, 0),
                          Vector2f(0, 0), false);
    engine::GUI::Label(RectAt(0, 0, float(kSceneSize), float(kSceneSize)), engine::GUIContent::Temp(u"W"_managed),
                       s_Style);
    if (s_LabelClipRight > 0)
        state.m_Clip.Pop(state.GetEvent());
}

// The content folder's shaders, made in the test's context and destroyed with it.
std::map<std::string, Shader*> s_Shaders;
Shader* LoadContentShader(const char* name)
{
    Shader*& shader = s_Shaders[name];
    if (shader == nullptr)
        if (const char* text = FindContentShaderText(name))
        {
            shader = CreateObjectFromCode<Shader>();
            shader->SetScript(text);
            // The GUI's clip shaders must really draw on this device, not fall back.
            EXPECT_TRUE(shader->IsSupported()) << name;
        }
    return shader;
}

// The scene fixture's context, device and back buffer, held by the script fixture.
class Scene : public GLES30SceneTest
{
public:
    explicit Scene(FrameSize frame) { m_Frame = frame; }
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES30& Device() { return *m_Device; }
    void Clear() { ClearTo(0, 0, 0); }
    void TestBody() override {}
};

bool IsES2Child()
{
    return std::getenv("OVRIN_GLES2_CHILD") != nullptr;
}

// A test whose name ends so runs its body on the ES 2.0 device, in the ES 2.0 child.
bool IsES2Test()
{
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string suffix = "OnES2";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class GUIReadbackTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        // The parent of the ES 2.0 child only runs the child.
        m_Inactive = IsES2Test() && !IsES2Child();
        if (m_Inactive)
            return;
        BridgeTest::SetUp();
        if (IsES2Test())
        {
            m_ES2Scene = std::make_unique<GLES20Scene>(m_Frame);
            ASSERT_TRUE(m_ES2Scene->Start()) << m_ES2Scene->Error();
        }
        else
        {
            m_Scene = std::make_unique<Scene>(m_Frame);
            m_Scene->Start();
        }
        ASSERT_FALSE(HasFatalFailure());
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(float(m_Frame.width), float(m_Frame.height));
        GetGUIGlobalState().hotControl = 0;
        // The GUI's colours as a player starts with them: another test may have left its own.
        GUIState& state = GetGUIState();
        state.m_Color = state.m_BackgroundColor = state.m_ContentColor = ColorRGBAf(1, 1, 1, 1);
        // The default resources as the player finds them, written by the sample writer.
        ASSERT_TRUE(WriteSampleDataFolder(m_Bundle.Path()));
        AccessMonoManager()->AfterLoad(0);
        DropDefaultResources();
        GetPersistentManager()->AddPathRemap("library/ovrin default resources", "");
        GetPersistentManager()->AddPathRemap("library/ovrin default resources",
                                             JoinPath(JoinPath(m_Bundle.Path(), "Data"), kSampleDefaultResourcesFile));
        // The process-wide table, as the player has it: the engine's own scripts (the authorization
        // dialog) and the built-in font look there.
        GetBuiltinResourceManager().InitializeResources();
        SetBuiltinShaderLoader(&LoadContentShader);
    }
    void TearDown() override
    {
        if (m_Inactive)
            return;
        s_Style = nullptr;
        s_LabelClipRight = 0;
        s_LabelClipScroll = 0;
        GetGUIGlobalState().hotControl = 0;
        BridgeTest::TearDown();
        // The clip materials' programs and the clip mask's texture live in this context: the next
        // test's context must make its own (a stale mask name samples as opaque and clips nothing).
        for (Material* material : {GetGUITextClipMaterial(), GetGUITextureClipMaterial()})
            if (material != nullptr)
                Object::DeleteObject(material);
        if (Texture2D* mask = GetGUIClipTexture())
            Object::DeleteObject(mask);
        // So are the default resources' textures and font.
        DropDefaultResources();
        SetBuiltinShaderLoader(nullptr);
        for (const auto& [name, shader] : s_Shaders)
            if (shader != nullptr)
                Object::DeleteObject(shader);
        s_Shaders.clear();
        ReleaseScreenManager();
        if (m_Scene != nullptr)
            m_Scene->Stop();
        m_Scene.reset();
        m_ES2Scene.reset();
    }

    // Unloads the default resources loaded from the file last mapped (another test's, or this
    // one's, their textures made in a context that goes) and forgets where they lived: this test
    // reads its own file afresh.
    static void DropDefaultResources()
    {
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.InitializeResources();
        resources.UnloadResources();
        GetPersistentManager()->CloseSerializedFile("library/ovrin default resources");
        GetPersistentManager()->ForgetFileObjects("library/ovrin default resources");
    }

    GfxDevice& Device()
    {
        if (m_ES2Scene != nullptr)
            return *m_ES2Scene->device;
        return m_Scene->Device();
    }

    template <class T>
    T* Resource(const char* name)
    {
        return ObjectCast<T>(GetBuiltinResourceManager().GetResource(T::kClassID, name));
    }

    // A repaint with the pointer at (x, y), read back.
    std::vector<uint8_t> Repaint(float x, float y)
    {
        if (m_ES2Scene != nullptr)
            m_ES2Scene->ClearToBlack();
        else
            m_Scene->Clear();
        Device().InvalidateState();
        DispatchGUIEvent(kGUIEventRepaint, x, y);
        return GLES20Scene::ReadFrame(m_Frame);
    }

    // The skin image as raw GL draws it, from its pixels as the texture reads them.
    std::vector<uint8_t> RawImage(const char* name)
    {
        Texture2D* image = Resource<Texture2D>(name);
        EXPECT_NE(image, nullptr) << name;
        std::vector<uint8_t> rgba(size_t(kSceneSize) * kSceneSize * 4);
        if (image == nullptr)
            return rgba;
        EXPECT_EQ(image->GetDataWidth(), kSceneSize) << name;
        for (int y = 0; y < kSceneSize; ++y)
            for (int x = 0; x < kSceneSize; ++x)
            {
                const ColorRGBAf c = image->GetPixel(0, x, y);
                const float channels[4] = {c.r, c.g, c.b, c.a};
                for (int i = 0; i < 4; ++i)
                    rgba[size_t((y * kSceneSize + x) * 4 + i)] = uint8_t(channels[i] * 255.0f + 0.5f);
            }
        std::vector<uint8_t> frame = RawImageFrame(rgba);
        Device().InvalidateState();
        return frame;
    }

    // A texture of one colour, uploaded, destroyed with the fixture.
    Texture2D& SolidTexture(ColorRGBA32 colour)
    {
        Texture2D* texture = NewTexture2DObject(0, kMemTexture);
        m_Objects.push_back(texture->GetInstanceID());
        texture->InitTexture(kSceneSize, kSceneSize, kTexFormatRGBA32, 0, 1, 0);
        uint8_t* pixels = texture->GetRawImageData();
        for (int i = 0; i < kSceneSize * kSceneSize; ++i)
            std::memcpy(pixels + 4 * i, &colour, 4);
        texture->UpdateImageDataKeepMips();
        return *texture;
    }

    // Each read-back on both devices: the ES 2.0 one in the ES 2.0 child.
    void ButtonStates();
    void ClippedLabel();
    void DraggedWindow();
    void ClickedWindowOrder();

    // The back buffer and screen size: set by a derived fixture's constructor for more room.
    FrameSize m_Frame;
    bool m_Inactive = false;
    std::unique_ptr<Scene> m_Scene;
    std::unique_ptr<GLES20Scene> m_ES2Scene;
    TemporaryFolder m_Bundle;
    TemporaryFolder m_Frames;
};

void GUIReadbackTest::ButtonStates()
{
    auto* host = Resource<MonoBehaviour>("GameSkin/GameSkin.guiskin");
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(host->IsInstanceBound());
    auto* skin = static_cast<engine::GUISkin*>(ToManagedObject(host->GetInstance()));
    s_Style = skin->get_button().Get();
    ASSERT_NE(s_Style, nullptr);
    AddScript(MakeGameObject("B"), Script("GUIProbe"));
    bridgetest::BridgeHook() = &DrawSkinButton;

    // The pointer away, over the button, then pressed on it (the button takes the hot control).
    ExpectSceneMatches(Repaint(100, 100), RawImage("GameSkin/button.png"), m_Frames, "normal");
    ExpectSceneMatches(Repaint(8, 8), RawImage("GameSkin/button hover.png"), m_Frames, "hover");
    DispatchGUIEvent(kGUIEventMouseDown, 8, 8);
    EXPECT_NE(GetGUIGlobalState().hotControl, 0);
    ExpectSceneMatches(Repaint(8, 8), RawImage("GameSkin/button active.png"), m_Frames, "active");
}

// A window (0, 0, 8, 16) of a skin whose window style is one opaque green, pressed in its drag
// area and dragged 8 pixels right: the next repaint draws it over the right half of the frame.
void GUIReadbackTest::DraggedWindow()
{
    tavrec::vm::Ref<engine::GUISkin> skin = NewScriptSkin();
    if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin.Get())))
        m_Objects.push_back(native->GetInstanceID());
    Texture2D& green = SolidTexture(ColorRGBA32(0, 255, 0, 255));
    GUIStyle& window = *skin->get_window()->m_Ptr;
    for (int state : {GUIStyle::kNormal, GUIStyle::kOnNormal})
        window.m_States[state].m_Background = PPtr<Texture2D>(&green);
    // Only the quad: the title would be drawn in the built-in font.
    window.m_ImagePosition = GUIStyle::kImageOnly;
    bridgetest::GUIWindowScript::skin = skin;
    bridgetest::GUIWindowScript::windowRect = RectAt(0, 0, 8, float(kSceneSize));
    bridgetest::GUIWindowScript::declare = true;
    AddScript(MakeGameObject("W"), Script("GUIWindowScript"));

    const RawQuad left{-1.0f, 0.0f, {0, 1, 0, 1}}, right{0.0f, 1.0f, {0, 1, 0, 1}};
    std::vector<uint8_t> before = Repaint(100, 100);
    ExpectSceneMatches(before, RawQuadsFrame(&left, 1), m_Frames, "window-before");
    Device().InvalidateState();
    DispatchGUIEvent(kGUIEventMouseDown, 2, 2);
    DispatchGUIEvent(kGUIEventMouseDrag, 10, 2, Vector2f(8, 0));
    DispatchGUIEvent(kGUIEventMouseUp, 10, 2);
    EXPECT_EQ(bridgetest::GUIWindowScript::windowRect.Get().get_x(), 8);
    std::vector<uint8_t> after = Repaint(100, 100);
    ExpectSceneMatches(after, RawQuadsFrame(&right, 1), m_Frames, "window-dragged");
    Device().InvalidateState();
    bridgetest::GUIWindowScript::skin = nullptr;
}

// Windows 1 red (0, 0, 12, 16) and 2 green (4, 0, 12, 16), new in the same frame (in no set
// order): a click where only the one behind shows brings it in front, each in turn.
void GUIReadbackTest::ClickedWindowOrder()
{
    using bridgetest::GUITwoWindowsScript;
    auto skinOf = [this](ColorRGBA32 colour) {
        tavrec::vm::Ref<engine::GUISkin> skin = NewScriptSkin();
        if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin.Get())))
            m_Objects.push_back(native->GetInstanceID());
        Texture2D& texture = SolidTexture(colour);
        GUIStyle& window = *skin->get_window()->m_Ptr;
        for (int state : {GUIStyle::kNormal, GUIStyle::kOnNormal})
            window.m_States[state].m_Background = PPtr<Texture2D>(&texture);
        return skin;
    };
    GUITwoWindowsScript::firstSkin = skinOf(ColorRGBA32(255, 0, 0, 255));
    GUITwoWindowsScript::secondSkin = skinOf(ColorRGBA32(0, 255, 0, 255));
    GUITwoWindowsScript::firstRect = RectAt(0, 0, 12, float(kSceneSize));
    GUITwoWindowsScript::secondRect = RectAt(4, 0, 12, float(kSceneSize));
    AddScript(MakeGameObject("W"), Script("GUITwoWindowsScript"));

    const RawQuad first{-1.0f, 0.5f, {1, 0, 0, 1}}, second{-0.5f, 1.0f, {0, 1, 0, 1}};
    const RawQuad firstInFront[] = {second, first}, secondInFront[] = {first, second};
    Repaint(100, 100);
    Device().InvalidateState();
    auto clickAt = [](float x) {
        DispatchGUIEvent(kGUIEventMouseDown, x, 2);
        DispatchGUIEvent(kGUIEventMouseUp, x, 2);
    };
    clickAt(1);
    ExpectSceneMatches(Repaint(100, 100), RawQuadsFrame(firstInFront, 2), m_Frames, "windows-first-clicked");
    Device().InvalidateState();
    clickAt(14);
    ExpectSceneMatches(Repaint(100, 100), RawQuadsFrame(secondInFront, 2), m_Frames, "windows-second-clicked");
    Device().InvalidateState();
    clickAt(1);
    ExpectSceneMatches(Repaint(100, 100), RawQuadsFrame(firstInFront, 2), m_Frames, "windows-first-again");
    Device().InvalidateState();
    // Neither window moved: the click only changed the order.
    EXPECT_EQ(GUITwoWindowsScript::firstRect.Get().get_x(), 0);
    EXPECT_EQ(GUITwoWindowsScript::secondRect.Get().get_x(), 4);
    GUITwoWindowsScript::firstSkin = nullptr;
    GUITwoWindowsScript::secondSkin = nullptr;
}

// A white "W" in the built-in font, drawn whole and then inside a clip whose right edge cuts
// through it: the clipped frame equals the whole one cropped at the edge by ImageMagick and
// extended with the cleared black (copied, not composited: blended text leaves alpha below one),
// pixel for pixel. A scrolled clip moves its content by the scroll: the whole frame is cropped that
// much further right.
void GUIReadbackTest::ClippedLabel()
{
    tavrec::vm::Ref<engine::GUISkin> skin = NewScriptSkin();
    if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin.Get())))
        m_Objects.push_back(native->GetInstanceID());
    Font* font = Resource<Font>("Arial.ttf");
    ASSERT_NE(font, nullptr);
    s_Style = skin->get_label().Get();
    GUIStyle& label = *s_Style->m_Ptr;
    label.m_Font = PPtr<Font>(font);
    label.m_FontSize = 12;
    label.m_States[GUIStyle::kNormal].m_TextColor = ColorRGBAf(1, 1, 1, 1);
    AddScript(MakeGameObject("L"), Script("GUIProbe"));
    bridgetest::BridgeHook() = &DrawLabel;

    constexpr int kEdge = 6;
    const std::vector<uint8_t> whole = Repaint(100, 100);
    for (int scroll : {0, 2})
    {
        SCOPED_TRACE("scrolled by " + std::to_string(scroll));
        s_LabelClipRight = float(kEdge);
        s_LabelClipScroll = float(-scroll);
        const std::vector<uint8_t> clipped = Repaint(100, 100);
        // The glyph lies on both sides of the edge, so the clip has something to cut.
        int inside = 0, outside = 0;
        for (int y = 0; y < kSceneSize; ++y)
            for (int x = 0; x < kSceneSize; ++x)
                (x >= scroll && x < kEdge + scroll ? inside : outside) +=
                    whole[size_t((y * kSceneSize + x) * 4)] > 0;
        EXPECT_GT(inside, 0);
        EXPECT_GT(outside, 0);

        const std::string wholePath = WriteScenePNG(m_Frames.File("label-whole.png"), whole);
        const std::string clippedPath = WriteScenePNG(m_Frames.File("label-clipped.png"), clipped);
        const std::string croppedPath = m_Frames.File("label-cropped.png");
        int status = -1;
        const std::string convert = RunCommandOutput(
            "convert " + wholePath + " -crop " + std::to_string(kEdge) + "x" + std::to_string(kSceneSize) +
                "+" + std::to_string(scroll) + "+0 +repage -background black -compose Copy -extent " +
                std::to_string(kSceneSize) + "x" + std::to_string(kSceneSize) + " " + croppedPath + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << convert;
        EXPECT_EQ(RunCommandOutput("compare -metric AE " + clippedPath + " " + croppedPath + " null: 2>&1"),
                  "0");
    }
}

// The authorization dialog's window needs 385 x 155 pixels.
class GUIDialogReadbackTest : public GUIReadbackTest
{
protected:
    GUIDialogReadbackTest() { m_Frame = FrameSize{400, 160}; }
    void TearDown() override
    {
        GetUserAuthorizationState().Reply();
        GUIReadbackTest::TearDown();
    }
    void AuthorizationDialog();
};

// A rectangle in frame pixels, y down from the top as the GUI counts.
struct PixelRect
{
    float x, y, width, height;
    PixelRect Shrunk(float left, float right, float top, float bottom) const
    {
        return {x + left, y + top, width - left - right, height - top - bottom};
    }
    PixelRect Grown(float by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }
};

PixelRect EntryRect(engine::GUILayoutEntry& entry, const PixelRect& window)
{
    engine::Rect& r = entry.rect;
    return {window.x + r.get_x(), window.y + r.get_y(), r.get_width(), r.get_height()};
}

// A colour as the GUI's vertices carry it, in bytes.
std::array<float, 4> VertexColour(float r, float g, float b, float a)
{
    std::array<float, 4> c = {r, g, b, a};
    for (float& v : c)
        v = std::round(v * 255.0f) / 255.0f;
    return c;
}

// The image over the rectangle: sliced in nine by the border (left, right, top, bottom), the corners
// kept at the image's size, the edges and middle stretched.
void AddSlicedImage(std::vector<RawTexturedQuad>& quads, const RawTexture& image, const PixelRect& r,
                    const std::array<float, 4>& colour, const int (&border)[4])
{
    const float w = float(image.width), h = float(image.height);
    const float xs[4] = {r.x, r.x + border[0], r.x + r.width - border[1], r.x + r.width};
    const float us[4] = {0, border[0] / w, 1 - border[1] / w, 1};
    const float ys[4] = {r.y, r.y + border[2], r.y + r.height - border[3], r.y + r.height};
    // Row 0 of the image is its bottom.
    const float vs[4] = {1, 1 - border[2] / h, border[3] / h, 0};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            RawTexturedQuad q;
            q.texture = &image;
            q.left = xs[column], q.right = xs[column + 1], q.top = ys[row], q.bottom = ys[row + 1];
            q.uLeft = us[column], q.uRight = us[column + 1], q.vTop = vs[row], q.vBottom = vs[row + 1];
            std::copy(colour.begin(), colour.end(), q.color);
            if (q.right > q.left && q.bottom > q.top)
                quads.push_back(q);
        }
}

// The built-in image as raw GL uploads it, sampled as the texture is.
RawTexture RawTextureOf(Texture2D& texture)
{
    RawTexture raw;
    raw.width = texture.GetDataWidth();
    raw.height = texture.GetDataHeight();
    raw.bilinear = texture.GetSettings().m_FilterMode != 0;
    raw.repeat = texture.GetSettings().m_WrapMode == 0;
    raw.rgba.resize(size_t(raw.width) * raw.height * 4);
    for (int y = 0; y < raw.height; ++y)
        for (int x = 0; x < raw.width; ++x)
        {
            const ColorRGBAf c = texture.GetPixel(0, x, y);
            const float channels[4] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i)
                raw.rgba[size_t((y * raw.width + x) * 4 + i)] = uint8_t(channels[i] * 255.0f + 0.5f);
        }
    return raw;
}

// Counts the pixels of the rectangle where the frames differ by more than a few levels, then
// blackens it in both: what the text draws is not raw GL's to draw.
int MaskText(std::vector<uint8_t>& drawn, std::vector<uint8_t>& raw, FrameSize frame, const PixelRect& r)
{
    int differing = 0;
    const int x0 = std::max(0, int(std::floor(r.x))), x1 = std::min(frame.width, int(std::ceil(r.x + r.width)));
    const int y0 = std::max(0, int(std::floor(r.y))), y1 = std::min(frame.height, int(std::ceil(r.y + r.height)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t at = size_t(((frame.height - 1 - y) * frame.width + x) * 4);
            bool differs = false;
            for (int i = 0; i < 4; ++i)
                differs = differs || std::abs(int(drawn[at + i]) - int(raw[at + i])) > 8;
            differing += differs;
            for (int i = 0; i < 4; ++i)
                drawn[at + i] = raw[at + i] = i == 3 ? 255 : 0;
        }
    return differing;
}

// The dialog of a web camera request on a 400 x 160 screen, the pointer away from it: its window
// centred at (8, 3), 385 x 155, in the window image sliced by the window style's border; the box
// of the icon and text tinted by the dialog's background colour (0.9, 0.9, 0.9, 0.7); the warning
// sign at its size in the icon label's padding; the three buttons in the button image. Raw GL draws
// those images at the rectangles the layout gave; outside the text (the title, the request's text
// and the button captions, each of which must show) no pixel differs by more than 1%.
void GUIDialogReadbackTest::AuthorizationDialog()
{
    GetUserAuthorizationState().Request(1, nullptr);
    MonoBehaviour& behaviour =
        AddScript(MakeGameObject("Dialog"), Script("UserAuthorizationDialog", "OvrinEngine.dll", "OvrinEngine"));
    auto* dialog = reinterpret_cast<engine::UserAuthorizationDialog*>(ToManagedObject(behaviour.GetInstance()));
    ASSERT_NE(dialog, nullptr);
    std::vector<uint8_t> drawn = Repaint(0, 0);

    const PixelRect window{dialog->windowRect.get_x(), dialog->windowRect.get_y(), dialog->windowRect.get_width(),
                           dialog->windowRect.get_height()};
    EXPECT_EQ(window.x, 8);
    EXPECT_EQ(window.y, 3);
    // The window's layout: flexible space, the box row, flexible space, the buttons' row, flexible space;
    // in the box, the icon column and the text column between flexible spaces, each label between two.
    tavrec::vm::Ref<engine::GUILayoutGroup> root = engine::GUILayoutUtility::storedWindows->Get(0)->topLevel;
    ASSERT_EQ(root->entries->Count(), 5);
    auto group = [](tavrec::vm::Ref<engine::GUILayoutGroup> parent, int index) {
        return tavrec::vm::As<engine::GUILayoutGroup>(parent->entries->Get(index));
    };
    tavrec::vm::Ref<engine::GUILayoutGroup> box = group(root, 1), buttons = group(root, 3);
    ASSERT_NE(box.Get(), nullptr);
    ASSERT_NE(buttons.Get(), nullptr);
    ASSERT_EQ(box->entries->Count(), 5);
    ASSERT_EQ(buttons->entries->Count(), 5);
    tavrec::vm::Ref<engine::GUILayoutGroup> iconColumn = group(box, 1), textColumn = group(box, 3);
    ASSERT_NE(iconColumn.Get(), nullptr);
    ASSERT_NE(textColumn.Get(), nullptr);
    const PixelRect boxRect = EntryRect(*box, window);
    const PixelRect iconLabel = EntryRect(*iconColumn->entries->Get(1), window);
    const PixelRect textLabel = EntryRect(*textColumn->entries->Get(1), window);

    Texture2D* windowImage = Resource<Texture2D>("GameSkin/window.png");
    Texture2D* boxImage = Resource<Texture2D>("GameSkin/box.png");
    Texture2D* buttonImage = Resource<Texture2D>("GameSkin/button.png");
    Texture2D* warning = Resource<Texture2D>("WarningSign.psd");
    ASSERT_TRUE(windowImage != nullptr && boxImage != nullptr && buttonImage != nullptr && warning != nullptr);
    const RawTexture windowRaw = RawTextureOf(*windowImage), boxRaw = RawTextureOf(*boxImage),
                     buttonRaw = RawTextureOf(*buttonImage), warningRaw = RawTextureOf(*warning);
    Device().InvalidateState();

    const auto white = VertexColour(1, 1, 1, 1);
    std::vector<RawTexturedQuad> quads;
    AddSlicedImage(quads, windowRaw, window, white, {8, 8, 18, 8});
    AddSlicedImage(quads, boxRaw, boxRect, VertexColour(0.9f, 0.9f, 0.9f, 0.7f), {6, 6, 6, 6});
    const PixelRect icon = iconLabel.Shrunk(6, 6, 4, 4);
    RawTexturedQuad iconQuad;
    iconQuad.texture = &warningRaw;
    iconQuad.left = icon.x, iconQuad.top = icon.y;
    iconQuad.right = icon.x + float(warningRaw.width), iconQuad.bottom = icon.y + float(warningRaw.height);
    quads.push_back(iconQuad);
    std::vector<PixelRect> texts = {textLabel.Shrunk(6, 6, 4, 4)};
    for (int index : {0, 2, 4})
    {
        const PixelRect button = EntryRect(*buttons->entries->Get(index), window);
        AddSlicedImage(quads, buttonRaw, button, white, {6, 6, 6, 6});
        texts.push_back(button.Shrunk(8, 8, 4, 4));
    }
    // The title sits in the window's top border, moved up by the style's content offset.
    const float titleHeight = dialog->m_Skin->get_window()->get_lineHeight();
    texts.push_back(PixelRect{window.x, window.y, window.width, 0}.Shrunk(8, 8, 20 - 18, 0));
    texts.back().height = titleHeight;
    std::vector<uint8_t> raw = RawTexturedQuadsFrame(quads.data(), int(quads.size()), m_Frame);
    Device().InvalidateState();

    WriteScenePNG(m_Frames.File("dialog-whole.png"), drawn, m_Frame.width, m_Frame.height);
    for (const PixelRect& text : texts)
        EXPECT_GT(MaskText(drawn, raw, m_Frame, text.Grown(1)), 0) << "no text at " << text.x << ", " << text.y;
    ExpectSceneMatches(drawn, raw, m_Frames, "dialog", m_Frame);
}

TEST_F(GUIDialogReadbackTest, TheAuthorizationDialogDrawsItsWindowBoxIconAndButtons)
{
    AuthorizationDialog();
}
TEST_F(GUIDialogReadbackTest, TheAuthorizationDialogDrawsItsWindowBoxIconAndButtonsOnES2)
{
    if (InES2ChildProcess())
        AuthorizationDialog();
}

TEST_F(GUIReadbackTest, TheDefaultSkinsButtonDrawsItsNormalHoverAndActiveImages)
{
    ButtonStates();
}
TEST_F(GUIReadbackTest, TheDefaultSkinsButtonDrawsItsNormalHoverAndActiveImagesOnES2)
{
    if (InES2ChildProcess())
        ButtonStates();
}

TEST_F(GUIReadbackTest, ALabelClippedAtAClipEdgeOrScrolledEqualsTheWholeOneCropped)
{
    ClippedLabel();
}
TEST_F(GUIReadbackTest, ALabelClippedAtAClipEdgeOrScrolledEqualsTheWholeOneCroppedOnES2)
{
    if (InES2ChildProcess())
        ClippedLabel();
}

TEST_F(GUIReadbackTest, AWindowDraggedBySyntheticEventsDrawsAtItsNewPlace)
{
    DraggedWindow();
}
TEST_F(GUIReadbackTest, AWindowDraggedBySyntheticEventsDrawsAtItsNewPlaceOnES2)
{
    if (InES2ChildProcess())
        DraggedWindow();
}

TEST_F(GUIReadbackTest, AClickOnTheWindowBehindBringsItInFront)
{
    ClickedWindowOrder();
}
TEST_F(GUIReadbackTest, AClickOnTheWindowBehindBringsItInFrontOnES2)
{
    if (InES2ChildProcess())
        ClickedWindowOrder();
}
}
}
