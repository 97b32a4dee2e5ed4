// The managed GUI drawn through the OpenGL ES 3.0 device on Mesa: the default skin's button, drawn
// by a script's GUI.Button over the whole 16 x 16 frame, in its normal, hover and active states,
// and a window dragged by synthetic events. Each frame is written as PNG (clean under pngcheck) and
// ImageMagick's compare finds no pixel differing by more than 1% from raw GL's drawing of the same:
// the state's skin image texel for texel, the window's quad where it was dragged to, two
// overlapping windows' quads in their order after each click on the one behind.

#include "Managed/Engine/GUI.h"
#include "Managed/Engine/GUIStyle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IMGUI/GUISkinDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/GUIScripts.tav.h"
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/SampleContent/SampleDataFolder.h"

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
        }
    return shader;
}

// The scene fixture's context, device and back buffer, held by the script fixture.
class Scene : public GLES30SceneTest
{
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES30& Device() { return *m_Device; }
    void Clear() { ClearTo(0, 0, 0); }
    std::vector<uint8_t> Read() { return ReadFrame(); }
    void TestBody() override {}
};

class GUIReadbackTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        m_Scene.Start();
        ASSERT_FALSE(HasFatalFailure());
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(float(kSceneSize), float(kSceneSize));
        GetGUIGlobalState().hotControl = 0;
        // The default resources as the player finds them, written by the sample writer.
        ASSERT_TRUE(WriteSampleDataFolder(m_Bundle.Path()));
        AccessMonoManager()->AfterLoad(0);
        GetPersistentManager()->AddPathRemap("library/ovrin default resources", "");
        GetPersistentManager()->AddPathRemap("library/ovrin default resources",
                                             JoinPath(JoinPath(m_Bundle.Path(), "Data"), kSampleDefaultResourcesFile));
        m_Resources.InitializeResources();
        SetBuiltinShaderLoader(&LoadContentShader);
    }
    void TearDown() override
    {
        s_Style = nullptr;
        GetGUIGlobalState().hotControl = 0;
        BridgeTest::TearDown();
        // The clip materials' programs live in this context.
        for (Material* material : {GetGUITextClipMaterial(), GetGUITextureClipMaterial()})
            if (material != nullptr)
                Object::DeleteObject(material);
        SetBuiltinShaderLoader(nullptr);
        for (const auto& [name, shader] : s_Shaders)
            if (shader != nullptr)
                Object::DeleteObject(shader);
        s_Shaders.clear();
        ReleaseScreenManager();
        GetPersistentManager()->CloseSerializedFile("library/ovrin default resources");
        m_Scene.Stop();
    }

    template <class T>
    T* Resource(const char* name)
    {
        return ObjectCast<T>(m_Resources.GetResource(T::kClassID, name));
    }

    // A repaint with the pointer at (x, y), read back.
    std::vector<uint8_t> Repaint(float x, float y)
    {
        m_Scene.Clear();
        m_Scene.Device().InvalidateState();
        DispatchGUIEvent(kGUIEventRepaint, x, y);
        return m_Scene.Read();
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
        m_Scene.Device().InvalidateState();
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

    Scene m_Scene;
    TemporaryFolder m_Bundle;
    TemporaryFolder m_Frames;
    BuiltinResourceManager m_Resources;
};

TEST_F(GUIReadbackTest, TheDefaultSkinsButtonDrawsItsNormalHoverAndActiveImages)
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
TEST_F(GUIReadbackTest, AWindowDraggedBySyntheticEventsDrawsAtItsNewPlace)
{
    tavrec::vm::Ref<engine::GUISkin> skin = NewScriptSkin();
    if (::Object* native = ScriptingObjectGetNativePointer(ToScriptingObject(skin.Get())))
        m_Objects.push_back(native->GetInstanceID());
    Texture2D& green = SolidTexture(ColorRGBA32(0, 255, 0, 255));
    GUIStyle& window = *skin->get_window()->m_Ptr;
    for (int state : {GUIStyle::kNormal, GUIStyle::kOnNormal})
        window.m_States[state].m_Background = PPtr<Texture2D>(&green);
    bridgetest::GUIWindowScript::skin = skin;
    bridgetest::GUIWindowScript::windowRect = RectAt(0, 0, 8, float(kSceneSize));
    bridgetest::GUIWindowScript::declare = true;
    AddScript(MakeGameObject("W"), Script("GUIWindowScript"));

    const RawQuad left{-1.0f, 0.0f, {0, 1, 0, 1}}, right{0.0f, 1.0f, {0, 1, 0, 1}};
    std::vector<uint8_t> before = Repaint(100, 100);
    ExpectSceneMatches(before, RawQuadsFrame(&left, 1), m_Frames, "window-before");
    m_Scene.Device().InvalidateState();
    DispatchGUIEvent(kGUIEventMouseDown, 2, 2);
    DispatchGUIEvent(kGUIEventMouseDrag, 10, 2, Vector2f(8, 0));
    DispatchGUIEvent(kGUIEventMouseUp, 10, 2);
    EXPECT_EQ(bridgetest::GUIWindowScript::windowRect.Get().get_x(), 8);
    std::vector<uint8_t> after = Repaint(100, 100);
    ExpectSceneMatches(after, RawQuadsFrame(&right, 1), m_Frames, "window-dragged");
    m_Scene.Device().InvalidateState();
    bridgetest::GUIWindowScript::skin = nullptr;
}

// Windows 1 red (0, 0, 12, 16) and 2 green (4, 0, 12, 16), new in the same frame (in no set
// order): a click where only the one behind shows brings it in front, each in turn.
TEST_F(GUIReadbackTest, AClickOnTheWindowBehindBringsItInFront)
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
    m_Scene.Device().InvalidateState();
    auto clickAt = [](float x) {
        DispatchGUIEvent(kGUIEventMouseDown, x, 2);
        DispatchGUIEvent(kGUIEventMouseUp, x, 2);
    };
    clickAt(1);
    ExpectSceneMatches(Repaint(100, 100), RawQuadsFrame(firstInFront, 2), m_Frames, "windows-first-clicked");
    m_Scene.Device().InvalidateState();
    clickAt(14);
    ExpectSceneMatches(Repaint(100, 100), RawQuadsFrame(secondInFront, 2), m_Frames, "windows-second-clicked");
    m_Scene.Device().InvalidateState();
    clickAt(1);
    ExpectSceneMatches(Repaint(100, 100), RawQuadsFrame(firstInFront, 2), m_Frames, "windows-first-again");
    m_Scene.Device().InvalidateState();
    // Neither window moved: the click only changed the order.
    EXPECT_EQ(GUITwoWindowsScript::firstRect.Get().get_x(), 0);
    EXPECT_EQ(GUITwoWindowsScript::secondRect.Get().get_x(), 4);
    GUITwoWindowsScript::firstSkin = nullptr;
    GUITwoWindowsScript::secondSkin = nullptr;
}
}
}
