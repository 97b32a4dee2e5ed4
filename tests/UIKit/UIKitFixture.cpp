/*
 * Starts the engine, the scripting runtime and the shaders once per process, then builds the
 * objects that tests ask for. The Make methods depend on that start: materials find their shader
 * by a name registered there. What they create is noted in m_Made, which TearDown walks backwards
 * to destroy, so a test need not clean up after itself.
 */
#include "tests/UIKit/UIKitFixture.h"

#include "Managed/Engine/Animation/AnimationClip.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "tests/Animation/LegacyClipSupport.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Shaders/PassTestDevice.h"
#include "libtavrec/vm/Runtime.h"

#include <fstream>
#include <sstream>

namespace uikittest
{
namespace
{
// A file that cannot be opened gives an empty string here rather than an error.
std::string ReadShader(const char* file)
{
    std::ifstream in(std::string(OVRIN_SHADER_FOLDER) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the first call does anything, so the device passed then serves every later test. The steps
// are ordered: the runtime before the managers, and the device and the script mapper before the
// shaders.
void StartKitOnce(GfxDevice& device)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    // Set before the work begins, so a start that fails part way is not tried again by the next
    // test.
    s_Started = true;
    ovrintest::StartEngineForTests();
    StartScriptingRuntime();
    tavrec::vm::Runtime::ExpectAssemblies({"OvrinEngine", "UIKit", "UIKitTests"});
    MonoManager* manager = nullptr;
    {
        ovrintest::LogCapture quiet; // made before its assembly list is set, it reports the list empty
        manager = CreateObjectFromCode<MonoManager>();
    }
    // The names must be in place before AfterLoad, which would otherwise run with the empty list
    // mentioned above.
    manager->SetAssemblyNames(KitTestAssemblyFiles());
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    // The clock and the delayed calls that destroying from scripts goes through.
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
    SetCurrentGfxDevice(&device);
    Fragmora::InitializeGlobals();
    auto* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    for (const char* file : {"Unlit-TransparentColored.shader", "Unlit-TransparentColoredSoftClip.shader",
                             "Unlit-TransparentVertexColored.shader", "Unlit-TransparentVertexColoredSoftClip.shader",
                             "Unlit-OpaqueColored.shader", "Unlit-OpaqueTexture.shader"})
    {
        Shader* shader = nullptr;
        {
            ovrintest::LogCapture quiet; // a new shader reports its empty text
            shader = CreateObjectFromCode<Shader>();
        }
        EXPECT_TRUE(shader->SetScript(ReadShader(file))) << file;
        // The name is read after SetScript has taken the text; MakeAtlas and MakeFont later look
        // up "Unlit/Transparent Colored" through Shader::Find.
        mapper->AddShader(shader, shader->GetName());
    }
    // The first game object reports the component rules between classes these tests do not register.
    ovrintest::LogCapture quiet;
    engine::Object::DestroyImmediate(tavrec::vm::New<engine::GameObject>());
}
}

void UIKitTest::SetUp()
{
    // The device stays current for the process: the shaders were made on it.
    static ovrintest::ApplyLogDevice s_Device;
    StartKitOnce(s_Device);
}

void UIKitTest::TearDown()
{
    // Goes from newest to oldest, so a child made under a parent is destroyed before it. The
    // op_Implicit test skips objects that are already gone, such as those a test destroyed itself.
    // Counting i down to 1 and indexing with i - 1 keeps the unsigned index from wrapping, also
    // when the list is empty.
    for (size_t i = m_Made.size(); i > 0; --i)
        if (engine::Object::op_Implicit(m_Made[i - 1]))
            engine::Object::DestroyImmediate(m_Made[i - 1]);
    m_Made.clear();
    Frame();
}

tavrec::vm::StringRef UIKitTest::Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

// Passing false to SetParent keeps the local transform, so the new object sits at its parent's
// origin and takes on its scale and rotation. Without a parent it stays at the root of the scene.
Ref<engine::GameObject> UIKitTest::MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    m_Made.push_back(go.Get());
    return go;
}

Ref<uikit::UIPanel> UIKitTest::MakePanel(const char* name, int depth, engine::GameObject* parent)
{
    Ref<uikit::UIPanel> panel = Add<uikit::UIPanel>(MakeObject(name, parent));
    panel->set_depth(depth);
    return panel;
}

Ref<engine::Texture2D> UIKitTest::MakeTexture(int width, int height)
{
    auto texture = tavrec::vm::New<engine::Texture2D>(width, height);
    m_Made.push_back(texture.Get());
    return texture;
}

// Lays the sprites out as 16 x 16 cells in one row from x = 0, in the order given: three names
// land at x = 0, 16 and 32. The texture must then be at least 48 wide and 16 high for all of them
// to lie inside it.
Ref<uikit::UIAtlas> UIKitTest::MakeAtlas(const char* name, std::initializer_list<const char*> sprites, int textureWidth,
                                         int textureHeight)
{
    Ref<uikit::UIAtlas> atlas = Add<uikit::UIAtlas>(MakeObject(name));
    auto material = tavrec::vm::New<engine::Material>(engine::Shader::Find(Text("Unlit/Transparent Colored")));
    m_Made.push_back(material.Get());
    material->set_mainTexture(MakeTexture(textureWidth, textureHeight));
    atlas->set_spriteMaterial(material);
    int x = 0;
    for (const char* spriteName : sprites)
    {
        auto sprite = tavrec::vm::New<uikit::UISpriteData>();
        sprite->name = Text(spriteName);
        sprite->x = x;
        sprite->y = 0;
        sprite->width = 16;
        sprite->height = 16;
        atlas->get_spriteList()->Add(sprite);
        x += 16;
    }
    return atlas;
}

// spriteName serves twice, as the name of the game object and as the sprite to look up in the
// atlas.
Ref<uikit::UISprite> UIKitTest::MakeSprite(engine::GameObject* parent, uikit::UIAtlas* atlas, const char* spriteName, int depth)
{
    Ref<uikit::UISprite> sprite = Add<uikit::UISprite>(MakeObject(spriteName, parent));
    sprite->set_atlas(atlas);
    sprite->set_spriteName(Text(spriteName));
    sprite->set_depth(depth);
    return sprite;
}

// Assembles a native font by hand from the bytes of a font file, then returns its managed wrapper.
// An unreadable or empty file fails the test through EXPECT_FALSE, but the method still runs to
// its end.
Ref<engine::Font> UIKitTest::MakeFont(const char* path, int size)
{
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(size);
    font->SetTexture(texture);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << path;
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    auto material = tavrec::vm::New<engine::Material>(engine::Shader::Find(Text("Unlit/Transparent Colored")));
    // The managed material is unwrapped because the native font takes a native one; both then
    // share the same texture.
    auto* native = static_cast<Material*>(ScriptingObjectGetNativePointer(ToScriptingObject(material.Get())));
    native->SetTexture(Fragmora::PropertyID("_MainTex"), texture);
    font->SetMaterial(native);
    // Comes last, once the size, texture, file bytes and material have all been set on the font.
    font->AfterLoad(0);
    auto managed = engine::ComponentAs<engine::Font>(ToManagedObject(ObjectToScriptingWrapper(font)));
    // All three are noted separately; TearDown's backward walk destroys the texture first, then
    // the font, then the material.
    m_Made.push_back(material.Get());
    m_Made.push_back(managed.Get());
    m_Made.push_back(engine::ComponentAs<engine::Object>(ToManagedObject(ObjectToScriptingWrapper(texture))).Get());
    return managed;
}

// Gives one pair per draw call, in the panel's order: the render queue, then the number of
// widgets. A call at queue 3000 that holds two widgets yields (3000, 2).
std::vector<std::pair<int, int>> UIKitTest::CallsOf(uikit::UIPanel* panel)
{
    std::vector<std::pair<int, int>> calls;
    for (int32_t i = 0; i < panel->drawCalls->Count(); ++i)
        calls.emplace_back(panel->drawCalls->Get(i)->get_renderQueue(), panel->drawCalls->Get(i)->widgets->Count());
    return calls;
}

// Takes a mesh vertex from the draw call's space to world space and on into the panel's space, so
// the result does not depend on where the panel stands. With an unscaled, unrotated panel at x =
// 100, a vertex at world x = 130 comes back as 30. The index must be below the mesh's vertex
// count.
engine::Vector3 UIKitTest::DrawnVertex(uikit::UIDrawCall* call, int vertex)
{
    const engine::Vector3 world = call->get_transform()->get_localToWorldMatrix().MultiplyPoint3x4(call->mMesh->get_vertices()->Data()[vertex]);
    return call->panel->get_transform()->get_worldToLocalMatrix().MultiplyPoint3x4(world);
}

Ref<engine::Animation> UIKitTest::AddRiseAnimation(engine::GameObject* go, const char* clipName)
{
    Ref<engine::Animation> anim = Add<engine::Animation>(go);
    // When no component could be added the result is null and no clip has been made, so callers
    // have to check it.
    if (!engine::Object::op_Implicit(anim))
        return nullptr;
    AnimationClip* clip = animationtest::MakeRisingClip(clipName);
    auto managedClip = static_cast<engine::AnimationClip*>(ToManagedObject(ObjectToScriptingWrapper(clip)));
    m_Made.push_back(managedClip);
    // The clip is added under clipName, so it can be played by that name, and then also becomes
    // the default clip.
    anim->AddClip(managedClip, tavrec::vm::String::New(clipName));
    anim->set_clip(managedClip);
    return anim;
}
}
