// The managed GUI drawn through the OpenGL ES 3.0 device on Mesa: the default skin's button, drawn
// by a script's GUI.Button over the whole 16 x 16 frame, in its normal, hover and active states.
// Each frame is written as PNG (clean under pngcheck) and ImageMagick's compare finds no pixel
// differing by more than 1% from the state's skin image drawn texel for texel by raw GL.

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
#include "tests/ScriptBridge/GUITestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <map>
#include <memory>
#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::operator""_managed;

// The button style the probe's OnGUI draws with (the collector sees globals).
engine::GUIStyle* s_ButtonStyle = nullptr;

void DrawSkinButton(engine::MonoBehaviour*, const char*)
{
    engine::GUI::Button(RectAt(0, 0, float(kSceneSize), float(kSceneSize)), engine::GUIContent::Temp(u""_managed),
                        s_ButtonStyle);
}

Shader* LoadContentShader(const char* name)
{
    static std::map<std::string, Shader*> shaders;
    Shader*& shader = shaders[name];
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
        s_ButtonStyle = nullptr;
        GetGUIGlobalState().hotControl = 0;
        BridgeTest::TearDown();
        // The clip materials' programs live in this context.
        for (Material* material : {GetGUITextClipMaterial(), GetGUITextureClipMaterial()})
            if (material != nullptr)
                Object::DeleteObject(material);
        SetBuiltinShaderLoader(nullptr);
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
    s_ButtonStyle = skin->get_button().Get();
    ASSERT_NE(s_ButtonStyle, nullptr);
    AddScript(MakeGameObject("B"), Script("GUIProbe"));
    bridgetest::BridgeHook() = &DrawSkinButton;

    // The pointer away, over the button, then pressed on it (the button takes the hot control).
    ExpectSceneMatches(Repaint(100, 100), RawImage("GameSkin/button.png"), m_Frames, "normal");
    ExpectSceneMatches(Repaint(8, 8), RawImage("GameSkin/button hover.png"), m_Frames, "hover");
    DispatchGUIEvent(kGUIEventMouseDown, 8, 8);
    EXPECT_NE(GetGUIGlobalState().hotControl, 0);
    ExpectSceneMatches(Repaint(8, 8), RawImage("GameSkin/button active.png"), m_Frames, "active");
}
}
}
