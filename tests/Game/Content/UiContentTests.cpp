// The UI content: every screen prefab, atlas and picture of Game/Content written into a bundle,
// opened by the engine and compared with its JSON (each node's name, layer, state and place, each
// component's class and every serialized field it names); the atlases' sprites where the packer
// put them; a source error for each fault, naming its file and JSON path, with nothing written; the
// same bytes each time; the Find paths of the game's code that a layout lacks.

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/Serialization/SerializationCommands.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "libtavrec/vm/Object.h"
#include "tests/Game/Content/ContentSources.h"
#include "tests/Game/Content/ProgramRun.h"
#include "tests/Game/Content/UiNodeMatch.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/Game/GameContent.h"
#include "tools/ContentWriter/Game/PlaceholderArt.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

using contenttest::ProgramRun;
using contenttest::RunProgram;
using ovrintest::TemporaryFolder;

namespace
{
// Fixture for the tests that build content or make engine objects in this process. SetUp runs
// before each TEST_F, so StartUiContentProcess is called many times in one run and has to accept
// that. Tests that start a program, scan text or paint a picture use plain TEST and do without it.
class UiContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test's body, so no test goes on to use an
        // engine that did not start.
        ASSERT_TRUE(gamecontent::StartUiContentProcess(error)) << error;
    }
};

// Sources write resource paths in mixed case, while the bundle and the resource manager are asked
// for them in lower case: "Texture/Hero/A" is looked up as "texture/hero/a". The text is taken by
// value, so the caller's string keeps its case for messages and map keys.
std::string Lower(std::string text)
{
    // The cast to unsigned char matters: std::tolower is undefined for a negative value other than
    // EOF, which a plain char holds for bytes above 127 where char is signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The bundle's bytes opened by the engine's loader.
class OpenedBundle
{
public:
    // The whole stream is fed in one piece and the download is finished before the bundle is
    // opened from it. Opening may leave m_Bundle null, so a test asserts the object itself,
    // through operator bool, before it uses the arrow.
    explicit OpenedBundle(const std::vector<uint8_t>& stream)
    {
        m_Download = new WebStreamDownload("", 1, 0);
        // This reference is the one the destructor gives back; it keeps the download for as long
        // as the bundle opened from it is in use.
        m_Download->Retain();
        m_Download->FeedData(stream.data(), stream.size(), true);
        m_Download->FinishAndRegister();
        m_Bundle = OpenAssetBundleFromStreamFiles(m_Download, "file:///Raw/IOS/UIPrefabs/ui.assetbundle", true);
    }
    // The reverse of the constructor: the bundle is unloaded first, and then the download it was
    // opened from is released. Objects a test got from LoadNamed belong to the bundle, so they are
    // to be used while this object is in scope.
    ~OpenedBundle()
    {
        if (m_Bundle != nullptr)
            AssetBundle::Unload(m_Bundle, true);
        m_Download->Release();
    }
    AssetBundle* operator->() const { return m_Bundle; }
    explicit operator bool() const { return m_Bundle != nullptr; }

private:
    WebStreamDownload* m_Download = nullptr;
    AssetBundle* m_Bundle = nullptr;
};

using uicontenttest::NonTransformComponents;

// Reads a field of a script object by copying its bytes. T has to be the field's own
// representation: int32_t for an int or an enum, a pointer for a reference. A name the class does
// not have gives a zero value and no failure, which is why the tests assert a reference before
// they follow it.
template <class T> T FieldOf(ScriptingObject* instance, const char* name)
{
    T value{};
    // The bytes are copied with memcpy because the address has no C++ type; T must be trivially
    // copyable.
    if (void* address = ScriptingFieldAddress(instance, name))
        std::memcpy(&value, address, sizeof(T));
    return value;
}

// A content folder of one small atlas and the given screen.
void WriteScreenSources(const TemporaryFolder& folder, const std::string& screen)
{
    // The folders come first, since the files below are written into them.
    CreateDirectoryRecursive(folder.File("Atlases"));
    CreateDirectoryRecursive(folder.File("UI"));
    // "red" states its colour and "blue" leaves it out, so both forms are read by each test that
    // uses this atlas. The fault cases depend on these names: "red" is a sprite the atlas has,
    // "green" one it lacks.
    WriteStringToFile(R"({"sprites": [{"name": "red", "width": 16, "height": 16, "colour": "#e03030"},
                                      {"name": "blue", "width": 24, "height": 8}]})",
                      folder.File("Atlases/Flat.json"));
    // The name Panel.json is part of what the tests expect: error messages begin with this path,
    // and it sorts after a file such as A.json when screens are read in name order.
    WriteStringToFile(screen, folder.File("UI/Panel.json"));
}

// A screen whose root has the component and whose children are "a" (with "Label") and "b".
std::string ScreenWith(const std::string& component, const std::string& children = R"([{"name": "a", "children": [{"name": "Label"}]}, {"name": "b"}])")
{
    // The component text lands at index 0 of the root's list, so expected error paths begin with
    // /root/components/0. It is pasted in as it stands, so a caller can pass several components
    // joined by a comma; they then take indexes 0, 1 and so on. With the default children "a",
    // "a/Label" and "b" are good paths and "c" is not.
    return R"({"resource": "UIPrefabs/Panel", "root": {"name": "Panel", "components": [)" + component +
           R"(], "children": )" + children + "}}";
}
}

// Every prefab of Game/Content, through a bundle and the engine's loader, holds what its JSON says.
TEST_F(UiContentTest, EveryPrefabLoadedByThePlayerHoldsItsJson)
{
    // Copies of the sources, declared outside the block below because they are the expected values
    // after the content that held them is destroyed.
    std::vector<gamecontent::ScreenSource> screens;
    std::vector<gamecontent::AtlasSource> atlases;
    std::vector<gamecontent::TextureSource> textures;
    std::vector<gamecontent::SoundSource> sounds;
    std::vector<uint8_t> stream;
    {
        gamecontent::UiContent content;
        std::string error;
        ASSERT_TRUE(gamecontent::BuildUiContent(OVRIN_GAME_CONTENT, content, error)) << error;
        screens = content.screens;
        atlases = content.atlases;
        textures = content.textures;
        sounds = content.sounds;
        stream = gamecontent::WriteUiBundle(content, "ui");
    } // the objects made for writing are gone: what follows is what the engine loaded
    ASSERT_FALSE(stream.empty());
    // A lower bound that keeps the loops below from passing on an almost empty list.
    ASSERT_GE(screens.size(), 4u);
    OpenedBundle bundle(stream);
    ASSERT_TRUE(bundle);

    std::map<std::string, GameObject*> atlasObjects;
    // Paints the expected pictures afresh from name, size and colour, to be compared with the
    // bytes that went through the atlas, the bundle and the loader.
    const gamecontent::PlaceholderPainter painter;
    for (const gamecontent::AtlasSource& atlas : atlases)
    {
        // The static_cast rests on the class ID passed to LoadNamed, which asks for a GameObject;
        // a missing entry is caught by the assertion after it.
        auto* object = static_cast<GameObject*>(bundle->LoadNamed(Lower("Atlases/" + atlas.name), GameObject::kClassID));
        ASSERT_NE(object, nullptr) << atlas.name;
        atlasObjects[atlas.name] = object;
        // Each sprite listed with its size, and its pixels where the list says: the colour just
        // inside its rim, counted from the top left.
        auto* behaviour = dynamic_cast<MonoBehaviour*>(NonTransformComponents(*object).at(0));
        ASSERT_NE(behaviour, nullptr);
        ScriptingObject* instance = behaviour->GetInstance();
        // A script List keeps its element count in _size and its elements in the array _items,
        // which may have room for more than the count. The count is therefore checked through
        // _size, and the loop below stays within it.
        auto* list = FieldOf<ScriptingObject*>(instance, "mSprites");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(FieldOf<int32_t>(list, "_size"), int32_t(atlas.sprites.size())) << atlas.name;
        auto* items = FieldOf<char*>(list, "_items");
        // The elements start kArrayDataOffset bytes into the array object, after its header, and
        // each is a reference to a sprite object.
        auto** sprites = reinterpret_cast<TavrecObjectHeader**>(items + tavrec::vm::kArrayDataOffset);
        ScriptingObject* material = FieldOf<ScriptingObject*>(instance, "material");
        ASSERT_NE(material, nullptr);
        // The field holds the script side's object; the engine's Material is reached through its
        // native pointer. The atlas picture is then the material's _MainTex.
        auto* drawnWith = dynamic_cast<Material*>(ScriptingObjectGetNativePointer(material));
        ASSERT_NE(drawnWith, nullptr) << atlas.name;
        Texture2D* texture = dynamic_cast<Texture2D*>(
            static_cast<Texture*>(drawnWith->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture));
        ASSERT_NE(texture, nullptr) << atlas.name;
        EXPECT_EQ(texture->GetName(), atlas.name);
        for (size_t i = 0; i < atlas.sprites.size(); ++i)
        {
            ScriptingObject* sprite = ToScriptingObject(sprites[i]);
            EXPECT_EQ(ScriptingStringToUtf8(FieldOf<TavrecString*>(sprite, "name")), atlas.sprites[i].name);
            EXPECT_EQ(FieldOf<int32_t>(sprite, "width"), atlas.sprites[i].width) << atlas.sprites[i].name;
            EXPECT_EQ(FieldOf<int32_t>(sprite, "height"), atlas.sprites[i].height) << atlas.sprites[i].name;
            // Three pixels in from the left and the top is past the two-pixel rim, so the sprite's
            // own colour is expected there.
            const int x = FieldOf<int32_t>(sprite, "x") + 3, fromTop = FieldOf<int32_t>(sprite, "y") + 3;
            // Sprite places count rows from the top, texture data from the bottom, so the row is
            // flipped. With a 512 by 256 texture and a sprite at x 20, y 10: the column is 23,
            // fromTop is 13, the row is 256 - 1 - 13 = 242, and the byte offset is 4 * (242 * 512
            // + 23) = 495708.
            const uint8_t* argb = texture->GetRawImageData() +
                                  4 * (size_t(texture->GetDataHeight() - 1 - fromTop) * size_t(texture->GetDataWidth()) + size_t(x));
            // Byte 0 of a pixel is alpha, so red, green and blue are bytes 1 to 3, matched with
            // rgb[0] to rgb[2].
            EXPECT_EQ(argb[1], atlas.sprites[i].rgb[0]) << atlas.sprites[i].name;
            EXPECT_EQ(argb[2], atlas.sprites[i].rgb[1]) << atlas.sprites[i].name;
            EXPECT_EQ(argb[3], atlas.sprites[i].rgb[2]) << atlas.sprites[i].name;
            // The whole rectangle is the sprite's placeholder picture, row for row.
            const gamecontent::AtlasSpriteSource& source = atlas.sprites[i];
            // Paint gives tightly packed rows of width * 4 bytes, bottom row first like the
            // texture's data, so row n of one is compared with row n of the other with no flip
            // between them.
            const std::vector<uint8_t> picture = painter.Paint(source.name, source.width, source.height, source.rgb);
            // The sprite's lowest row in texture data. In a texture 256 high, a sprite at y 10 and
            // 96 high starts at row 256 - 10 - 96 = 150 and ends at row 245, which is the tenth
            // row below the top one.
            const int bottom = texture->GetDataHeight() - FieldOf<int32_t>(sprite, "y") - source.height;
            for (int row = 0; row < source.height; ++row)
            {
                // An atlas row is as wide as the texture, not the sprite, so the start of each row
                // is worked out anew and the rectangle cannot be compared in one piece.
                const uint8_t* placed = texture->GetRawImageData() +
                                        4 * (size_t(bottom + row) * size_t(texture->GetDataWidth()) + size_t(FieldOf<int32_t>(sprite, "x")));
                // An assertion, so the first wrong row ends the test and a misplaced sprite does
                // not report a failure for each of its rows.
                ASSERT_EQ(std::memcmp(placed, &picture[size_t(row) * size_t(source.width) * 4], size_t(source.width) * 4), 0)
                    << source.name << " row " << row;
            }
        }
    }
    // Keyed by the path as the JSON spells it, in mixed case, because a screen's fields are
    // resolved against these keys; lower case is for the bundle's lookup alone.
    std::map<std::string, Object*> pictures;
    for (const gamecontent::TextureSource& picture : textures)
    {
        auto* texture = static_cast<Texture2D*>(bundle->LoadNamed(Lower(picture.resourcePath), Texture2D::kClassID));
        ASSERT_NE(texture, nullptr) << picture.resourcePath;
        EXPECT_EQ(texture->GetDataWidth(), picture.width) << picture.resourcePath;
        EXPECT_EQ(texture->GetDataHeight(), picture.height) << picture.resourcePath;
        pictures[picture.resourcePath] = texture;
    }
    // A picture the content is required to have. The loop above checks what the list holds and
    // would not notice an entry taken off it.
    EXPECT_EQ(pictures.count("Texture/Hero/hero_nvjing_09"), 1u);
    ASSERT_FALSE(sounds.empty());
    std::map<std::string, Object*> clips;
    for (const gamecontent::SoundSource& sound : sounds)
    {
        auto* clip = static_cast<AudioClip*>(bundle->LoadNamed(Lower(sound.resourcePath), AudioClip::kClassID));
        ASSERT_NE(clip, nullptr) << sound.resourcePath;
        clips[sound.resourcePath] = clip;
        // A 16-bit mono WAV at 22,050 frames a second: its header and two bytes a frame.
        EXPECT_EQ(clip->GetAudioData().size(), 44u + 2u * size_t(sound.seconds * 22050.0f)) << sound.resourcePath;
        // The load mode comes from the sound's own source, so both modes are checked against what
        // the content asks for.
        EXPECT_EQ(clip->GetLoadMode(), sound.compressedInMemory ? AudioClip::kCompressedInMemory : AudioClip::kDecompressOnLoad)
            << sound.resourcePath;
    }
    // The city's music is kept compressed: its load decodes none of it.
    for (const char* music : {"Sound/bg_main", "Sound/bg_dungeon", "Sound/bg_default"})
        EXPECT_EQ(static_cast<AudioClip*>(clips.at(music))->GetLoadMode(), AudioClip::kCompressedInMemory) << music;
    Object* font = bundle->LoadNamed("fonts/uifont", Font::kClassID);
    ASSERT_NE(font, nullptr);
    // All prefabs are loaded before the first is compared, because a screen's field may name
    // another screen's prefab. One that did not load stays null in the map and is reported when
    // its own screen's turn comes.
    std::map<std::string, GameObject*> prefabs;
    for (const gamecontent::ScreenSource& screen : screens)
        prefabs[screen.resourcePath] = static_cast<GameObject*>(bundle->LoadNamed(Lower(screen.resourcePath), GameObject::kClassID));
    for (const gamecontent::ScreenSource& screen : screens)
    {
        auto* root = prefabs[screen.resourcePath];
        ASSERT_NE(root, nullptr) << screen.resourcePath;
        // The scope is what a JSON reference is looked up in: paths from this root, atlases by
        // name, the font, and pictures and clips by resource path. It has to hold the loaded
        // objects, since references are compared by the object they point to.
        gamecontent::UiReferenceScope scope{root, &atlasObjects, font, &pictures, &clips};
        scope.prefabs = &prefabs;
        std::vector<Object*> character;
        // Characters are not loaded by name as the pictures and clips above are; they are sought
        // through the bone animations under this root, and that has to come before NodeDifferences
        // reads the scope.
        uicontenttest::FindCharactersThroughBoneAnimations(scope, *root, character);
        std::vector<std::string> differences;
        uicontenttest::NodeDifferences(screen.root, *root, scope, screen.file + ": ", differences);
        // Compared with an empty list, not tested for emptiness, so that gtest prints the
        // differences when there are some.
        EXPECT_EQ(differences, std::vector<std::string>{});
        // The probes below hold literal values of this one layout, so the other screens stop here.
        if (screen.resourcePath != "UIPrefabs/TestScreen")
            continue;
        // The comparison tells a value, a text and a reference other than the loaded ones.
        auto* bg = dynamic_cast<MonoBehaviour*>(
            NonTransformComponents(root->QueryComponent<Transform>()->GetChild(0)->GetGameObject()).at(0));
        ASSERT_NE(bg, nullptr);
        // One JSON fragment and whether the comparison should accept it. The rejecting probes show
        // that the empty list of differences above means something: a comparison that accepted
        // anything would fail here.
        struct Probe
        {
            const char* fields;
            bool same;
        };
        // The comparison looks at the fields a fragment names and ignores the rest, so three
        // fields of a larger component are enough for a match. Each rejecting probe changes a
        // single value: a number, a text, a reference to another atlas, and a reference to null.
        for (const Probe& probe : {Probe{R"({"mWidth": 640, "mSpriteName": "ui_bg_panel", "mAtlas": {"atlas": "Common"}})", true},
                                   Probe{R"({"mWidth": 641})", false}, Probe{R"({"mSpriteName": "ui_bg"})", false},
                                   Probe{R"({"mAtlas": {"atlas": "HeroIcon"}})", false}, Probe{R"({"mAtlas": null})", false}})
        {
            std::string difference;
            EXPECT_EQ(gamecontent::ScriptFieldsMatch(bg->GetInstance(), nlohmann::json::parse(probe.fields), scope, difference),
                      probe.same)
                << probe.fields << " " << difference;
        }
        // And a List and an array of references, element by element.
        auto* window = dynamic_cast<MonoBehaviour*>(NonTransformComponents(*root).at(2));
        ASSERT_NE(window, nullptr);
        // The rejecting probes cover a count too small, a count too large, and a right count whose
        // element is null where the loaded one is an object.
        for (const Probe& probe : {Probe{R"({"bt_close": [{"path": "bt_exit"}], "tw": [{"path": ""}]})", true},
                                   Probe{R"({"bt_close": []})", false}, Probe{R"({"tw": [{"path": ""}, {"path": ""}]})", false},
                                   Probe{R"({"tw": [null]})", false}})
        {
            std::string difference;
            EXPECT_EQ(gamecontent::ScriptFieldsMatch(window->GetInstance(), nlohmann::json::parse(probe.fields), scope, difference),
                      probe.same)
                << probe.fields << " " << difference;
        }
    }
}

// Nested objects and Lists of them by their fields' names, through a bundle and the engine's
// loader: the bag's tabs (a game class holding a reference and an enum, one left at its defaults)
// and an atlas's sprite data (the kit's class of strings and numbers).
TEST_F(UiContentTest, NestedObjectsAndListsOfThemLoadAsTheirJson)
{
    TemporaryFolder folder;
    // The second tab names its fields in the other order, so they have to be matched by name and
    // not by position. The third names none and must still become an object holding its defaults.
    const std::string bag = R"({"class": "UIBackSackManager", "fields": {"curType": 3, "toggleList": [
        {"toggle": {"path": "a"}, "type": 1}, {"type": 6, "toggle": {"path": "b"}}, {}]}})";
    const std::string sprites = R"({"class": "UIAtlas", "fields": {"mSprites": [{"name": "red", "x": 2, "width": 16, "borderLeft": 3},
        {"name": "blue", "height": 8}]}})";
    // The first toggle starts disabled, as a tween a screen plays later does.
    WriteScreenSources(folder, ScreenWith(bag + ", " + sprites, R"([{"name": "a", "components": [{"class": "UIToggle", "enabled": false}]},
                                                                   {"name": "b", "components": [{"class": "UIToggle"}]}])"));
    std::vector<gamecontent::ScreenSource> screens;
    std::vector<uint8_t> stream;
    {
        // The content is destroyed at the end of this block, so what is checked below can come
        // from the bundle alone.
        gamecontent::UiContent content;
        std::string error;
        ASSERT_TRUE(gamecontent::BuildUiContent(folder.Path(), content, error)) << error;
        screens = content.screens;
        stream = gamecontent::WriteUiBundle(content, "ui");
    }
    OpenedBundle bundle(stream);
    ASSERT_TRUE(bundle);
    // The key is the atlas's name as the JSON uses it; the lookup uses the lower-case resource
    // path.
    std::map<std::string, GameObject*> atlases{
        {"Flat", static_cast<GameObject*>(bundle->LoadNamed("atlases/flat", GameObject::kClassID))}};
    auto* root = static_cast<GameObject*>(bundle->LoadNamed("uiprefabs/panel", GameObject::kClassID));
    ASSERT_NE(root, nullptr);
    // The font, pictures and clips are left unset, since this screen refers to objects of its own
    // tree and nothing else.
    const gamecontent::UiReferenceScope scope{root, &atlases};
    std::vector<std::string> differences;
    uicontenttest::NodeDifferences(screens.at(0).root, *root, scope, "", differences);
    EXPECT_EQ(differences, std::vector<std::string>{});

    // Components keep the order they were passed to ScreenWith, so index 0 is the bag and index 1
    // the atlas.
    auto* manager = dynamic_cast<MonoBehaviour*>(NonTransformComponents(*root).at(0));
    ASSERT_NE(manager, nullptr);
    auto* list = FieldOf<ScriptingObject*>(manager->GetInstance(), "toggleList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(FieldOf<int32_t>(list, "_size"), 3);
    auto** tabs = reinterpret_cast<TavrecObjectHeader**>(FieldOf<char*>(list, "_items") + tavrec::vm::kArrayDataOffset);
    auto* toggleA = dynamic_cast<MonoBehaviour*>(NonTransformComponents(root->QueryComponent<Transform>()->GetChild(0)->GetGameObject()).at(0));
    ASSERT_NE(toggleA, nullptr);
    // A disabled component must come through as disabled and still be a good target for the
    // reference checked next.
    EXPECT_FALSE(toggleA->GetEnabled());
    // Identity, not equality: the tab has to hold the very instance that sits on child "a", not
    // another object with the same values.
    EXPECT_EQ(FieldOf<ScriptingObject*>(ToScriptingObject(tabs[0]), "toggle"), toggleA->GetInstance());
    EXPECT_EQ(FieldOf<int32_t>(ToScriptingObject(tabs[1]), "type"), 6);
    ASSERT_NE(tabs[2], nullptr); // left at its defaults, still an object
    EXPECT_EQ(FieldOf<ScriptingObject*>(ToScriptingObject(tabs[2]), "toggle"), nullptr);

    // The comparison tells an element's field, a reference and a count other than the loaded ones.
    struct Probe
    {
        const char* fields;
        bool same;
        const char* difference;
    };
    for (const Probe& probe : {
             // An empty element matches anything, as it names no field, but it still counts. The
             // probes therefore pad to three elements, so that a wrong value is reported and not a
             // wrong count. The third element's type of 0 in the accepting probe is its default.
             Probe{R"({"toggleList": [{"type": 1}, {"type": 6}, {"type": 0}]})", true, ""},
             Probe{R"({"toggleList": [{"type": 1}, {"type": 5}, {}]})", false, "toggleList/1/type: differs from 5"},
             Probe{R"({"toggleList": [{"toggle": {"path": "b"}}, {}, {}]})", false, "toggleList/0/toggle: holds another object"},
             Probe{R"({"toggleList": [{}, {}]})", false, "toggleList: holds 3 elements, not 2"},
         })
    {
        std::string difference;
        EXPECT_EQ(gamecontent::ScriptFieldsMatch(manager->GetInstance(), nlohmann::json::parse(probe.fields), scope, difference),
                  probe.same)
            << probe.fields;
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a test for a prefix; the message may go on after it.
        EXPECT_EQ(difference.rfind(probe.difference, 0), 0u) << probe.fields << " " << difference;
    }
}

// A nested class's own field, and nested objects inside a List's elements, by name on an instance
// of the engine's event class (what a component holding an event is written with).
TEST_F(UiContentTest, FieldsOfObjectsNestedInNestedObjectsAreSetByName)
{
    TavrecClass* eventClass = ScriptingFindClass("OvrinEngine.Events", "OvrinEvent");
    ASSERT_NE(eventClass, nullptr);
    // The object is made directly, with no component, source file or bundle around it, so this
    // test covers the setting and comparing of fields alone.
    ScriptingObject* event = ToScriptingObject(NewScriptObject(eventClass));
    // Three levels deep: an object, a List inside it, and an object inside the List's first
    // element. The second element names one field, to show what becomes of the others.
    const nlohmann::json fields = nlohmann::json::parse(R"({"m_TypeName": "T", "m_PersistentCalls": {"m_Calls": [
        {"m_MethodName": "OnClick", "m_Mode": 3, "m_Arguments": {"m_IntArgument": 7, "m_StringArgument": "x"}},
        {"m_CallState": 0}]}})");
    // No field here is a reference to an engine object, so an empty scope is enough.
    const gamecontent::UiReferenceScope scope{};
    // TransferFields reports the place and the reason apart. The tests join them with a colon, the
    // form that errors from BuildUiContent have after the file's name.
    std::string field, problem;
    ASSERT_TRUE(gamecontent::TransferFields(event, fields, scope, true, field, problem)) << field << ": " << problem;
    auto* group = FieldOf<ScriptingObject*>(event, "m_PersistentCalls");
    ASSERT_NE(group, nullptr);
    auto* calls = FieldOf<ScriptingObject*>(group, "m_Calls");
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(FieldOf<int32_t>(calls, "_size"), 2);
    auto** items = reinterpret_cast<TavrecObjectHeader**>(FieldOf<char*>(calls, "_items") + tavrec::vm::kArrayDataOffset);
    ScriptingObject* first = ToScriptingObject(items[0]);
    EXPECT_EQ(ScriptingStringToUtf8(FieldOf<TavrecString*>(first, "m_MethodName")), "OnClick");
    EXPECT_EQ(FieldOf<int32_t>(first, "m_Mode"), 3);
    auto* arguments = FieldOf<ScriptingObject*>(first, "m_Arguments");
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(FieldOf<int32_t>(arguments, "m_IntArgument"), 7);
    // An element's fields left out keep the constructor's values.
    ScriptingObject* second = ToScriptingObject(items[1]);
    EXPECT_EQ(FieldOf<int32_t>(second, "m_CallState"), 0);
    // The arguments object was not in the JSON for this element, so it can only have come from
    // construction; a null here would mean the element was made without it.
    EXPECT_NE(FieldOf<ScriptingObject*>(second, "m_Arguments"), nullptr);

    std::string difference;
    EXPECT_TRUE(gamecontent::ScriptFieldsMatch(event, fields, scope, difference)) << difference;
    // The second, empty element keeps the count at two, so what gets reported is the nested value,
    // 7 loaded against 8 asked for, with its full path.
    EXPECT_FALSE(gamecontent::ScriptFieldsMatch(
        event, nlohmann::json::parse(R"({"m_PersistentCalls": {"m_Calls": [{"m_Arguments": {"m_IntArgument": 8}}, {}]}})"), scope,
        difference));
    EXPECT_EQ(difference.rfind("m_PersistentCalls/m_Calls/0/m_Arguments/m_IntArgument: differs from 8", 0), 0u) << difference;
    // A JSON array where an object belongs. This call comes last because it writes to the same
    // event that the checks above read.
    EXPECT_FALSE(gamecontent::TransferFields(event, nlohmann::json::parse(R"({"m_PersistentCalls": {"m_Calls": [{"m_Arguments": []}]}})"),
                                             scope, true, field, problem));
    EXPECT_EQ(field + ": " + problem,
              "m_PersistentCalls/m_Calls/0/m_Arguments: an object of the fields of ArgumentCache is expected, not []");
}

// The content is built twice in one process and the first is destroyed before the second starts.
// Addresses and instance IDs may differ between the two rounds, and none of that may reach the
// bytes.
TEST_F(UiContentTest, TheSameSourcesGiveTheSameBytes)
{
    std::vector<uint8_t> streams[2];
    for (std::vector<uint8_t>& stream : streams)
    {
        gamecontent::UiContent content;
        std::string error;
        ASSERT_TRUE(gamecontent::BuildUiContent(OVRIN_GAME_CONTENT, content, error)) << error;
        stream = gamecontent::WriteUiBundle(content, "ui");
    }
    // Two empty streams would be equal, so the first is checked for content before the comparison.
    ASSERT_FALSE(streams[0].empty());
    // Written as a plain truth test so that a failure does not print two whole bundles.
    EXPECT_TRUE(streams[0] == streams[1]);
}

// The one call a data folder's writer makes: every object placed, one local ID each, every
// resource listed under its lower-case path, and the file written.
TEST_F(UiContentTest, PlacingListsEveryResourceAndPlacesEveryObject)
{
    gamecontent::UiContent content;
    std::string error;
    ASSERT_TRUE(gamecontent::BuildUiContent(OVRIN_GAME_CONTENT, content, error)) << error;
    auto* resources = CreateObjectFromCode<ResourceManager>();
    auto* mapper = CreateObjectFromCode<ScriptMapper>();
    {
        ContentFileSet files;
        files.AddFile("resources.assets", "resources.assets");
        // PlaceUiResources takes this by reference and moves it on by one for each object placed.
        // Starting at 2, ten objects take IDs 2 to 11 and leave 12, which is what the next check
        // works out from the size of content.objects.
        int32_t localID = 2;
        gamecontent::PlaceUiResources(content, files, "resources.assets", localID, *resources, mapper);
        EXPECT_EQ(localID, int32_t(2 + content.objects.size()));
        for (const gamecontent::UiResource& resource : content.resources)
        {
            // The result is a range of entries for one path; equal ends mean the path is not
            // listed. The first entry must be the object itself, compared by instance ID.
            const auto range = resources->GetResourcesInPath(Lower(resource.path));
            ASSERT_NE(range.first, range.second) << resource.path;
            EXPECT_EQ(range.first->second.GetInstanceID(), resource.object->GetInstanceID()) << resource.path;
        }
        EXPECT_NE(resources->GetResourcesInPath("gamescene/ui/loginmainui").first,
                  resources->GetResourcesInPath("gamescene/ui/loginmainui").second);
        // Shaders are found by exact name through the mapper, so a renamed one comes back null
        // here.
        for (const char* name : {"Unlit/Transparent Colored", "Unlit/Transparent Colored (SoftClip)", "GUI/Text Shader",
                                 "GUI/Text Shader (SoftClip)", "Unlit/Transparent Vertex Colored",
                                 "Unlit/Transparent Vertex Colored (SoftClip)", "Unlit/Opaque Colored", "Unlit/Opaque Texture",
                                 "Particles/Alpha Blended"})
        {
            Shader* shader = mapper->FindShader(name);
            ASSERT_NE(shader, nullptr) << name;
            // A name in the mapper is not enough: the shader must also be among the objects that
            // get placed in the file, or the mapper would refer to one the file does not hold.
            EXPECT_NE(std::find(content.objects.begin(), content.objects.end(), shader), content.objects.end()) << name;
        }
        TemporaryFolder folder;
        // Written while the content, the resource manager and the mapper are all still alive,
        // since the file set refers to objects and does not stand in for them.
        EXPECT_TRUE(files.WriteAll(folder.Path()));
        EXPECT_TRUE(IsRegularFile(folder.File("resources.assets")));
    }
    // Both were created by this test and belong to nobody else. They go after the block, once the
    // file set is gone.
    DestroyObjectImmediate(resources);
    DestroyObjectImmediate(mapper);
}

// Each fault of a source is an error naming the file and the JSON path where it is.
TEST_F(UiContentTest, EachFaultIsAnErrorWithItsFileAndPath)
{
    // A correct component for the cases whose fault lies in a child node, so that the node is the
    // one thing wrong. It also serves as the correct screen at the end.
    const std::string sprite = R"({"class": "UISprite", "fields": {"mAtlas": {"atlas": "Flat"}, "mSpriteName": "red"}})";
    struct Case
    {
        const char* fault;
        std::string screen;
        // Matched as a prefix, so a row may stop before the part of the message that lists
        // alternatives or quotes the value.
        const char* expected; // after "<folder>/UI/Panel.json: "
    };
    // Each row holds a single fault. Where two could be reported the row fixes which one is: the
    // child with "nmae" is told that its name is missing, not that a field is unknown. 4294967296
    // is 2 to the 32nd, which would become 0 if cut to 32 bits, so the range has to be checked
    // before the value is stored. The last row refers to its own prefab, which is not written
    // before itself.
    const Case cases[] = {
        {"a field the class does not declare", ScreenWith(R"({"class": "UISprite", "fields": {"mNoSuch": 1}})"),
         "/root/components/0/fields/mNoSuch: not a serialized field of UISprite"},
        {"a class that is no component", ScreenWith(R"({"class": "UINoSuch"})"),
         "/root/components/0/class: \"UINoSuch\" is not a component of the kit or the game"},
        {"a wrong type", ScreenWith(R"({"class": "UISprite", "fields": {"mWidth": "wide"}})"),
         "/root/components/0/fields/mWidth: an integer of int32_t is expected, not \"wide\""},
        {"an integer out of range", ScreenWith(R"({"class": "UISprite", "fields": {"mWidth": 4294967296}})"),
         "/root/components/0/fields/mWidth: an integer of int32_t is expected"},
        {"a vector of the wrong length", ScreenWith(R"({"class": "UIPanel", "fields": {"mClipSoftness": [1, 2, 3]}})"),
         "/root/components/0/fields/mClipSoftness: an array of 2 numbers is expected"},
        {"an array field given one value", ScreenWith(R"({"class": "UIWindowAnimation", "fields": {"tw": {"path": "a"}}})"),
         "/root/components/0/fields/tw: an array is expected"},
        {"an array element of the wrong type", ScreenWith(R"({"class": "UIWindowAnimation", "fields": {"bt_close": [null, 1]}})"),
         "/root/components/0/fields/bt_close: [1]: a reference is null or one of"},
        {"an array element naming no object of its class",
         ScreenWith(R"({"class": "UIWindowAnimation", "fields": {"bt_close": [{"path": "b"}]}})"),
         "/root/components/0/fields/bt_close: [0]: names no UIButton"},
        {"a reference outside the tree", ScreenWith(R"({"class": "UIButton", "fields": {"tweenTarget": {"path": "c"}}})"),
         "/root/components/0/fields/tweenTarget: \"c\" is not a path inside the tree"},
        {"a reference to an object without the field's class",
         ScreenWith(R"({"class": "UIInput", "fields": {"label": {"path": "a/Label"}}})"),
         "/root/components/0/fields/label: names no UILabel"},
        {"a sprite its atlas lacks", ScreenWith(R"({"class": "UISprite", "fields": {"mAtlas": {"atlas": "Flat"}, "mSpriteName": "green"}})"),
         "/root/components/0/fields/mSpriteName: the atlas \"Flat\" has no sprite \"green\""},
        {"an atlas named by a number", ScreenWith(R"({"class": "UISprite", "fields": {"mAtlas": {"atlas": 5}, "mSpriteName": "red"}})"),
         "/root/components/0/fields/mSpriteName: the sprite \"red\" has no atlas to come from"},
        {"a sprite name of the wrong type", ScreenWith(R"({"class": "UISprite", "fields": {"mAtlas": {"atlas": "Flat"}, "mSpriteName": {"sprite": 5}}})"),
         "/root/components/0/fields/mSpriteName: a string is expected"},
        {"an atlas the content lacks", ScreenWith(R"({"class": "UISprite", "fields": {"mAtlas": {"atlas": "Round"}}})"),
         "/root/components/0/fields/mAtlas: \"Round\" is not an atlas of the content"},
        {"a sound the content lacks", ScreenWith(R"({"class": "UIBgAudio", "fields": {"mainClip": {"sound": "Sound/nosuch"}}})"),
         "/root/components/0/fields/mainClip: \"Sound/nosuch\" is not a sound of the content"},
        {"a duplicate child name a path reads through",
         ScreenWith(R"({"class": "UIButton", "fields": {"tweenTarget": {"path": "a/Label"}}})",
                    R"([{"name": "a", "children": [{"name": "Label"}]}, {"name": "a"}])"),
         "/root/components/0/fields/tweenTarget: \"a/Label\" passes two children of one name"},
        {"a nested object's field its class does not declare",
         ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": [{"type": 1}, {"toogle": null}]}})"),
         "/root/components/0/fields/toggleList/1/toogle: not a serialized field of Directory"},
        {"a list of nested objects given one", ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": {"type": 1}}})"),
         "/root/components/0/fields/toggleList: an array is expected"},
        {"a nested object given as a number", ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": [5]}})"),
         "/root/components/0/fields/toggleList/0: an object of the fields of Directory is expected, not 5"},
        {"a nested field of the wrong type", ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": [{"type": "GEM"}]}})"),
         "/root/components/0/fields/toggleList/0/type: an integer of int32_t is expected"},
        {"a nested reference outside the tree",
         ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": [{"toggle": {"path": "c"}}]}})"),
         "/root/components/0/fields/toggleList/0/toggle: \"c\" is not a path inside the tree"},
        {"a nested reference to an object without the field's class",
         ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": [{"toggle": {"path": "b"}}]}})"),
         "/root/components/0/fields/toggleList/0/toggle: names no UIToggle"},
        {"a nested reference through a duplicate child name",
         ScreenWith(R"({"class": "UIBackSackManager", "fields": {"toggleList": [{"toggle": {"path": "a/Label"}}]}})",
                    R"([{"name": "a", "children": [{"name": "Label"}]}, {"name": "a"}])"),
         "/root/components/0/fields/toggleList/0/toggle: \"a/Label\" passes two children of one name"},
        {"an array element through a duplicate child name",
         ScreenWith(R"({"class": "UIWindowAnimation", "fields": {"bt_close": [{"path": "a/Label"}]}})",
                    R"([{"name": "a", "children": [{"name": "Label"}]}, {"name": "a"}])"),
         "/root/components/0/fields/bt_close/0: \"a/Label\" passes two children of one name"},
        {"a nested sprite name with no atlas", ScreenWith(R"({"class": "UIAtlas", "fields": {"mSprites": [{"name": {"sprite": "green"}}]}})"),
         "/root/components/0/fields/mSprites/0/name: the sprite \"green\" has no atlas to come from"},
        {"a list of a class the kit does not serialize", ScreenWith(R"({"class": "UIButton", "fields": {"onClick": [{}]}})"),
         "/root/components/0/fields/onClick: not a serialized field of UIButton"},
        {"an item card without its tween", ScreenWith(R"({"class": "UIItemCard", "fields": {"item": {"path": "a"}}})",
                                                      R"([{"name": "a", "components": [{"class": "UIItemBase"}]}])"),
         "/root/components/0/fields/tw: a UIItemCard needs it set"},
        {"an item card whose frame is null",
         ScreenWith(R"({"class": "UIItemCard", "fields": {"item": {"path": "a"}, "tw": {"path": "a"}, "sp_itemColor": null}})",
                    R"([{"name": "a", "components": [{"class": "UIItemBase"}, {"class": "TweenRotation"}]}])"),
         "/root/components/0/fields/sp_itemColor: a UIItemCard needs it set"},
        {"an enabled flag that is no boolean", ScreenWith(R"({"class": "UIPanel", "enabled": 0})"),
         "/root/components/0/enabled: true or false is expected"},
        {"a disabled box collider", ScreenWith(R"({"class": "BoxCollider", "enabled": false})"),
         "/root/components/0/enabled: a BoxCollider is always enabled"},
        {"a node field that is no node's", ScreenWith(sprite, R"([{"nmae": "a"}])"), "/root/children/0/name: missing"},
        {"a misspelt node field", ScreenWith(sprite, R"([{"name": "a", "postion": [0, 0, 0]}])"),
         "/root/children/0/postion: unknown field"},
        {"a name with a slash", ScreenWith(sprite, R"([{"name": "a/b"}])"), "/root/children/0/name: a game object's name"},
        {"a tag no screen carries", ScreenWith(sprite, R"([{"name": "a", "tag": "Player"}])"),
         "/root/children/0/tag: \"Player\" is not a screen's tag"},
        {"a resource path leaving the resources", R"({"resource": "../Panel", "root": {"name": "Panel"}})",
         "/resource: a resource path"},
        {"not JSON", "{\"resource\": ", ""},
        {"a prefab no earlier screen is", ScreenWith(R"({"class": "UIShowHp", "fields": {"m_howlift": {"prefab": "UIPrefabs/Panel"}}})"),
         "/root/components/0/fields/m_howlift: \"UIPrefabs/Panel\" is not a screen prefab of the UI content written before this screen"},
    };
    for (const Case& row : cases)
    {
        // A new folder for each row, so no file of an earlier case can be read by a later one.
        TemporaryFolder folder;
        WriteScreenSources(folder, row.screen);
        gamecontent::UiContent content;
        std::string error;
        EXPECT_FALSE(gamecontent::BuildUiContent(folder.Path(), content, error)) << row.fault;
        // The message has to start with the file's full path, then the JSON path: an error about
        // the right fault in the wrong place fails too.
        EXPECT_EQ(error.rfind(folder.File("UI/Panel.json") + ": " + row.expected, 0), 0u) << row.fault << "\n" << error;
    }
    // The same sources otherwise build.
    TemporaryFolder folder;
    // The control: the same helper and folder with a correct screen build, so the failures above
    // come from the faults and not from the setup they share.
    WriteScreenSources(folder, ScreenWith(sprite));
    gamecontent::UiContent content;
    std::string error;
    EXPECT_TRUE(gamecontent::BuildUiContent(folder.Path(), content, error)) << error;
}

// The same check for sources other than screens. Each row writes one file, and the folders hold
// nothing else, so the error must come from it.
TEST_F(UiContentTest, AtlasAndPictureFaultsAreErrorsWithTheirFileAndPath)
{
    struct Case
    {
        const char* file;
        const char* text;
        const char* expected;
    };
    // A duplicate is reported at its second entry, index 1, where the name or path repeats. The
    // sprite 100 wide cannot fit an atlas limited to 64, although its own size is within 1 to
    // 4096, so the error is given for the list of sprites and not for one width.
    const Case cases[] = {
        {"Atlases/Flat.json", R"({"sprites": [{"name": "a", "width": 8, "height": 8}, {"name": "a", "width": 8, "height": 8}]})",
         "/sprites/1/name: the atlas has a sprite \"a\" already"},
        {"Atlases/Flat.json", R"({"sprites": [{"name": "a", "width": 0, "height": 8}]})", "/sprites/0/width: 0 is outside 1..4096"},
        {"Atlases/Flat.json", R"({"sprites": [{"name": "a", "width": 8, "height": 8, "colour": "red"}]})",
         "/sprites/0/colour: \"#rrggbb\" is expected"},
        {"Atlases/Flat.json", R"({"maximumSize": 64, "sprites": [{"name": "a", "width": 100, "height": 8}]})",
         "/sprites"},
        {"Textures/List.json", R"({"textures": [{"path": "Texture/Hero/../x", "width": 8, "height": 8}]})",
         "/textures/0/path: a resource path"},
        {"Textures/List.json", R"({"textures": [{"path": "Texture/Hero/a", "width": 8, "height": 8}, {"path": "Texture/Hero/a", "width": 8, "height": 8}]})",
         "/textures/1/path: listed twice"},
        {"Sounds/List.json", R"({"sounds": [{"path": "HeroSound/a", "frequency": 5}]})", "/sounds/0/frequency: 20 to 20000 hertz"},
        {"Sounds/List.json", R"({"sounds": [{"path": "HeroSound/a", "seconds": 60}]})", "/sounds/0/seconds: above 0 and up to 10"},
        {"Sounds/List.json", R"({"sounds": [{"path": "/HeroSound/a"}]})", "/sounds/0/path: a resource path"},
        {"Sounds/List.json", R"({"sounds": [{"path": "HeroSound/a", "loud": true}]})", "/sounds/0/loud: unknown field"},
        {"Sounds/List.json", R"({"sounds": [{"path": "HeroSound/a", "load": "stream"}]})",
         "/sounds/0/load: \"decompressOnLoad\" or \"compressedInMemory\""},
    };
    for (const Case& row : cases)
    {
        TemporaryFolder folder;
        CreateDirectoryRecursive(folder.File("Atlases"));
        CreateDirectoryRecursive(folder.File("Textures"));
        CreateDirectoryRecursive(folder.File("Sounds"));
        WriteStringToFile(row.text, folder.File(row.file));
        gamecontent::UiContent content;
        std::string error;
        EXPECT_FALSE(gamecontent::BuildUiContent(folder.Path(), content, error)) << row.expected;
        EXPECT_EQ(error.rfind(folder.File(row.file) + ": " + row.expected, 0), 0u) << error;
    }
}

// The program over sources with a faulty screen reports it and writes nothing.
TEST(UiContentWriter, AFaultyScreenWritesNothing)
{
    TemporaryFolder sources, out;
    gamecontenttest::WriteSources(sources);
    // Added to the sources written just before, so the program has other content it could write
    // and still must write none of it.
    WriteScreenSources(sources, ScreenWith(R"({"class": "UISprite", "fields": {"mNoSuch": 1}})"));
    // RunProgram hands the command to a shell, so the paths are put in quotes. The output folder
    // named here does not exist yet, which is what lets the last check tell that the program did
    // not create it.
    const ProgramRun run =
        RunProgram(std::string(OVRIN_WRITE_GAME_CONTENT) + " '" + sources.Path() + "' '" + out.Path() + "/out'");
    EXPECT_EQ(run.status, 1) << run.output;
    // Searched for, not compared whole, because other lines may be printed around the error.
    EXPECT_NE(run.output.find(sources.File("UI/Panel.json") + ": /root/components/0/fields/mNoSuch: not a serialized field"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(IsDirectory(out.File("out")));
}

TEST(UiFindPaths, LiteralPathsAreReadFromTransformFinds)
{
    struct Case
    {
        const char* code;
        std::vector<std::string> paths;
    };
    // Both script and C++ spellings count, with spaces allowed around the arrow and the brackets.
    // GameObject.Find and a Find given a variable yield nothing. An escaped quote does not end the
    // literal, and the path keeps its backslash as written in the code. Several calls on a line
    // come out in their order.
    const Case cases[] = {
        {R"(lb_name = transform.Find("top/lb_name").GetComponent<UILabel>();)", {"top/lb_name"}},
        {R"(get_transform()->Find(u"bt_exit"_managed);)", {"bt_exit"}},
        {R"(go->get_transform() -> Find ( u"a/b"_managed ) )", {"a/b"}},
        {R"(GameObject.Find("UI Root"); transform.Find(name);)", {}},
        {R"(transform.Find("a\"b"); transform.Find("x") + transform.Find("y"))", {"a\\\"b", "x", "y"}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(gamecontent::LiteralFindPaths(row.code), row.paths) << row.code;
}

// Per screen, the paths of its classes' code that its layout lacks, tried from each object that
// carries the class; a path through two children of one name is lacking too.
TEST(UiFindPaths, TheCheckReportsPerScreenThePathsALayoutLacks)
{
    TemporaryFolder game;
    // One source lies in a subfolder and ends in .cpp, another in .tav, so the check has to search
    // folders below the one given and read both kinds.
    CreateDirectoryRecursive(game.File("Login"));
    WriteStringToFile(R"(void L_Panelbase::Init() { transform.Find("a/Label"); transform.Find("b"); transform.Find("missing"); })",
                      game.File("Login/L_Panelbase.cpp"));
    WriteStringToFile(R"(transform.Find("Label");)", game.File("Login/L_Childbase.tav"));
    // No screen lists this class in findFrom, so its path must not show up in the report.
    WriteStringToFile(R"(transform.Find("nowhere");)", game.File("Login/Unrelated.cpp"));
    // L_Panelbase sits on no node, and its paths are tried from the root, where "a/Label" is
    // found. L_Childbase sits on "a", so its "Label" is found below that node, though the root has
    // no child of that name. The two children called "b" make that path ambiguous.
    const char* const text = R"({"resource": "UIPrefabs/Panel", "findFrom": ["L_Panelbase", "L_Childbase"], "root": {"name": "Panel",
        "children": [{"name": "a", "components": [{"class": "L_Childbase"}], "children": [{"name": "Label"}]}, {"name": "b"}, {"name": "b"}]}})";
    std::vector<gamecontent::ScreenSource> screens(1);
    std::string error;
    ASSERT_TRUE(gamecontent::ReadScreenSource("Panel.json", text, screens[0], error)) << error;
    const std::vector<gamecontent::MissingFindPath> missing = gamecontent::CheckFindPaths(screens, game.Path());
    std::vector<std::string> reported;
    for (const gamecontent::MissingFindPath& path : missing)
        reported.push_back(path.screen + " " + path.className + " " + path.path);
    // The whole report in the order the code reads the paths. The absence of L_Childbase and of
    // "a/Label" is part of what is checked.
    EXPECT_EQ(reported, (std::vector<std::string>{"Panel.json L_Panelbase b", "Panel.json L_Panelbase missing"}));

    // The program prints the same per screen and fails.
    TemporaryFolder content;
    CreateDirectoryRecursive(content.File("UI"));
    WriteStringToFile(text, content.File("UI/Panel.json"));
    // Run on files this time: the content folder first, the game's code second. The screen's text
    // is the same, so the findings must be too.
    const ProgramRun run = RunProgram(std::string(OVRIN_CHECK_SCREEN_PATHS) + " '" + content.Path() + "' '" + game.Path() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    // Compared whole, so a further line, or one in another order, is a failure.
    EXPECT_EQ(run.output, content.File("UI/Panel.json") +
                              ": L_Panelbase reads \"b\", which the layout has only through two children of one name\n" +
                              content.File("UI/Panel.json") + ": L_Panelbase reads \"missing\", which the layout lacks\n");
    // This flag separates the two kinds of finding, and so the two wordings above: a path that
    // exists but is ambiguous, and one that is not there.
    EXPECT_TRUE(missing[0].throughDuplicate);
    EXPECT_FALSE(missing[1].throughDuplicate);
}

// Given the game's code, the writer refuses a screen whose code reads a path through a duplicate
// name (nothing written), and only notes a path a layout lacks.
TEST(UiFindPaths, TheWriterRefusesAFindPathThroughADuplicateName)
{
    TemporaryFolder game;
    WriteStringToFile(R"(transform.Find("a/Label");)", game.File("L_Panelbase.cpp"));
    struct Case
    {
        const char* children;
        int status;
        const char* printed;
    };
    // The three outcomes for one path, "a/Label": ambiguous, which stops the writer with status 1;
    // absent, which is printed while the content is still written; and present, which prints
    // nothing.
    const Case cases[] = {
        {R"([{"name": "a", "children": [{"name": "Label"}]}, {"name": "a"}])", 1,
         "L_Panelbase reads \"a/Label\", which the layout has only through two children of one name"},
        {R"([{"name": "b"}])", 0, "L_Panelbase reads \"a/Label\", which the layout lacks"},
        {R"([{"name": "a", "children": [{"name": "Label"}]}])", 0, ""},
    };
    for (const Case& row : cases)
    {
        TemporaryFolder content, out;
        gamecontenttest::WriteSources(content);
        CreateDirectoryRecursive(content.File("UI"));
        WriteStringToFile(std::string(R"({"resource": "UIPrefabs/Panel", "findFrom": ["L_Panelbase"], "root": {"name": "Panel", "children": )") +
                              row.children + "}}",
                          content.File("UI/Panel.json"));
        // The third argument, the folder of the game's code, is what turns the check of Find paths
        // on; the test of a faulty screen above runs the same program without it.
        const ProgramRun run = RunProgram(std::string(OVRIN_WRITE_GAME_CONTENT) + " '" + content.Path() + "' '" + out.File("out") +
                                          "' '" + game.Path() + "'");
        EXPECT_EQ(run.status, row.status) << run.output;
        if (row.printed[0] != '\0')
            EXPECT_NE(run.output.find(content.File("UI/Panel.json") + ": " + row.printed), std::string::npos) << run.output;
        else // (the audio device's absence may be reported by its library)
            EXPECT_EQ(run.output.find("WriteGameContent:"), std::string::npos) << run.output;
        // The output folder must exist exactly when the program succeeded, so a refusal leaves
        // nothing behind and a mere note does not hold the writing back.
        EXPECT_EQ(IsDirectory(out.File("out")), row.status == 0) << run.output;
    }
}

// The game's code and the screens of Game/Content agree today.
TEST(UiFindPaths, TheGamesScreensHaveEveryPathTheirCodeReads)
{
    // Runs over the real content and code, so it can fail after a change to either: a node renamed
    // in a layout or a new Find in the code. The program's output is shown on failure and names
    // the screen, the class and the path.
    const ProgramRun run =
        RunProgram(std::string(OVRIN_CHECK_SCREEN_PATHS) + " '" + OVRIN_GAME_CONTENT + "' '" + OVRIN_GAME_CODE + "'");
    EXPECT_EQ(run.status, 0) << run.output;
}

// A placeholder is its colour with a darker rim and its name printed across the middle, the same
// bytes each time; a name too long for the picture is cut, never drawn over the rim.
TEST(PlaceholderArt, APictureIsItsColourWithItsNamePrinted)
{
    gamecontent::PlaceholderPainter painter;
    // Without a font face no name could be printed, and the ink check below would fail for a
    // reason that has nothing to do with painting.
    ASSERT_TRUE(painter.HasFace());
    const uint8_t light[3] = {230, 230, 230}, dark[3] = {20, 40, 60};
    struct Case
    {
        const char* name;
        int width, height;
        // A reference to an array of three, so the size stays part of the type and nothing is
        // copied; the two colours are declared before the cases and outlive them.
        const uint8_t (&rgb)[3];
    };
    // A square, a tall picture, and one far too small for its name, over a light and a dark
    // colour, since the printing has to show on both.
    const Case cases[] = {{"ui_bb_tbk_bai", 96, 96, light}, {"hero_nvjing_09", 128, 192, dark},
                          {"a_name_much_too_long_for_sixteen_pixels", 16, 16, dark}, {"", 8, 8, light}};
    for (const Case& row : cases)
    {
        const std::vector<uint8_t> pixels = painter.Paint(row.name, row.width, row.height, row.rgb);
        // Four bytes a pixel with no padding between rows: 96 by 96 gives 36,864 bytes.
        ASSERT_EQ(pixels.size(), size_t(row.width * row.height * 4));
        EXPECT_EQ(pixels, painter.Paint(row.name, row.width, row.height, row.rgb)) << row.name;
        // Points at the first byte of a pixel, alpha, with the colours at 1 to 3. In a picture 96
        // wide, (95, 95) is at (95 * 96 + 95) * 4 = 36,860, the last pixel.
        const auto at = [&](int x, int y) { return &pixels[(size_t(y) * size_t(row.width) + size_t(x)) * 4]; };
        // The rim: half the colour, opaque.
        EXPECT_EQ(at(0, 0)[0], 255);
        // Integer halves: 230 gives 115 and 60 gives 30. Red is checked at one corner and blue at
        // the opposite one, so both ends of the rim are covered.
        EXPECT_EQ(at(0, 0)[1], row.rgb[0] / 2) << row.name;
        EXPECT_EQ(at(row.width - 1, row.height - 1)[3], row.rgb[2] / 2) << row.name;
        // Ink on the picture's inside when it has a name, none without.
        int inked = 0;
        // Starting at 2 and stopping 2 short leaves the rim out. A pixel counts as ink when its
        // red differs from the picture's own red.
        for (int y = 2; y < row.height - 2; ++y)
            for (int x = 2; x < row.width - 2; ++x)
                inked += at(x, y)[1] != row.rgb[0] ? 1 : 0;
        EXPECT_EQ(inked > 0, row.name[0] != '\0') << row.name;
        // Row 1 is the inner line of the rim, the first that printing would cross if it ran out of
        // its area; each of its pixels must still be the darker colour.
        for (int x = 0; x < row.width; ++x)
            EXPECT_EQ(at(x, 1)[1], row.rgb[0] / 2) << row.name << " rim at " << x;
    }
}

// A screen's field may name the prefab of a screen written before it (files in name order): the
// reference is that prefab's root, the one the resources hold.
TEST_F(UiContentTest, AScreenNamesAnEarlierScreensPrefab)
{
    TemporaryFolder folder;
    // The screen that refers to the prefab is written to disk first, as Panel.json, and the one it
    // refers to second, as A.json. The build still works because screens are taken in name order
    // and not in the order they were made.
    WriteScreenSources(folder, ScreenWith(R"({"class": "UIShowHp", "fields": {"m_howlift": {"prefab": "GameScene/Text"}}})"));
    WriteStringToFile(R"({"resource": "GameScene/Text", "root": {"name": "Text", "components": [{"class": "CGameShowdata"}]}})",
                      folder.File("UI/A.json"));
    gamecontent::UiContent content;
    std::string error;
    ASSERT_TRUE(gamecontent::BuildUiContent(folder.Path(), content, error)) << error;
    GameObject* text = nullptr;
    GameObject* panel = nullptr;
    // Both objects are taken from the list of resources, so the pointer compared at the end is the
    // one the content hands out under that path.
    for (const gamecontent::UiResource& resource : content.resources)
    {
        if (resource.path == "GameScene/Text")
            text = static_cast<GameObject*>(resource.object);
        if (resource.path == "UIPrefabs/Panel")
            panel = static_cast<GameObject*>(resource.object);
    }
    ASSERT_NE(text, nullptr);
    ASSERT_NE(panel, nullptr);
    ScriptingObject* bar = nullptr;
    // Panel has one script component, so the last one this loop finds is the one wanted; a second
    // script on the root would change which is taken.
    for (int i = 0; i < panel->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(panel->GetComponentAtIndex(i)); behaviour != nullptr)
            bar = behaviour->GetInstance();
    ASSERT_NE(bar, nullptr);
    ScriptingObject* named = FieldOf<ScriptingObject*>(bar, "m_howlift");
    ASSERT_NE(named, nullptr);
    // Same object, not an equal copy: the field must lead to the root that the resources list.
    EXPECT_EQ(ScriptingObjectGetNativePointer(named), static_cast<Object*>(text));
}

// An effect prefab's engine particle system (with the renderer it brings, drawing its picture
// through the effects' shader) and a bone animation over a character of the content folder; each
// fault of them an error with its path.
TEST_F(UiContentTest, EffectPrefabsCarryAParticleSystemAndABoneAnimationOfACharacter)
{
    // The file's name, "burst", is how screens refer to this character, while "burst_atlas" is the
    // name its picture gets. The two differ so that the checks below can tell the text asset from
    // the texture.
    const std::string character = R"({"atlas": "burst_atlas", "images": {"ring": [0, 0, 1, 1]},
        "bones": [{"name": "root", "parent": ""}, {"name": "ring", "parent": "root", "image": "ring", "size": [1, 1]}],
        "clips": [{"name": "burst", "frameRate": 24, "frames": 4, "wrapMode": "once",
                   "keys": [{"bone": "ring", "frame": 3, "scale": [2, 2]}]}]})";
    // Writes the same picture and character for each screen, so a case differs by its screen
    // alone. The caller owns the folder, because it still needs the folder's path to check the
    // error after the build.
    const auto build = [&](const std::string& screen, gamecontent::UiContent& content, std::string& error,
                           const TemporaryFolder& folder) {
        WriteScreenSources(folder, screen);
        CreateDirectoryRecursive(folder.File("Textures"));
        CreateDirectoryRecursive(folder.File("Characters"));
        WriteStringToFile(R"({"textures": [{"path": "Texture/Effect/spark", "width": 8, "height": 8}]})", folder.File("Textures/Fx.json"));
        WriteStringToFile(character, folder.File("Characters/burst.json"));
        return gamecontent::BuildUiContent(folder.Path(), content, error);
    };
    // Each number differs from the others, so a setting stored in the wrong place shows up.
    const std::string particles = R"({"class": "ParticleSystem", "fields": {"texture": "Texture/Effect/spark", "duration": 0.5,
        "looping": false, "startLifetime": 0.4, "startSpeed": 200, "startSize": 12, "rate": 50, "maxParticles": 30,
        "sphereRadius": 5, "seed": 3, "tint": [1, 0.5, 0.25, 1]}})";
    const std::string animation = R"([{"name": "a", "components": [{"class": "BoneKit.BoneAnimation", "fields":
        {"characterAsset": {"character": "burst"}, "atlasTexture": {"character": "burst"}}}]}])";
    {
        TemporaryFolder folder;
        gamecontent::UiContent content;
        std::string error;
        ASSERT_TRUE(build(ScreenWith(particles, animation), content, error, folder)) << error;
        GameObject* panel = nullptr;
        Object* picture = nullptr;
        for (const gamecontent::UiResource& resource : content.resources)
        {
            if (resource.path == "UIPrefabs/Panel")
                panel = static_cast<GameObject*>(resource.object);
            if (resource.path == "Texture/Effect/spark")
                picture = resource.object;
        }
        ASSERT_NE(panel, nullptr);
        auto* system = panel->QueryComponent<ParticleSystem>();
        // The JSON asks for the particle system alone; the renderer has to come with it, or the
        // system would have nothing to draw with.
        auto* renderer = panel->QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(system, nullptr);
        ASSERT_NE(renderer, nullptr);
        // Exact comparison of floats is right here: the values are stored and not calculated with,
        // so both sides are the same decimal rounded to a float.
        EXPECT_EQ(system->GetReadOnlyState().lengthInSec, 0.5f);
        EXPECT_FALSE(system->GetReadOnlyState().looping);
        EXPECT_EQ(system->GetReadOnlyState().randomSeed, 3u) << "every run shows the same particles";
        EXPECT_EQ(system->GetInitialModule().startLifetime.scalar, 0.4f);
        EXPECT_EQ(system->GetInitialModule().startSpeed.scalar, 200.0f);
        EXPECT_EQ(system->GetInitialModule().startSize.scalar, 12.0f);
        EXPECT_EQ(system->GetInitialModule().maxNumParticles, 30);
        EXPECT_EQ(system->GetEmissionModule().GetEmissionData().rate.scalar, 50.0f);
        // The JSON has no field for the shape; giving sphereRadius is what selects a sphere.
        EXPECT_EQ(system->GetShapeModule().type, kShapeSphere);
        EXPECT_EQ(system->GetShapeModule().radius, 5.0f);
        // Any count other than one gives null, so a missing or an extra material fails at the next
        // assertion and index 0 is not read from an empty list.
        Material* material = renderer->GetMaterialCount() == 1 ? static_cast<Material*>(renderer->GetMaterial(0)) : nullptr;
        ASSERT_NE(material, nullptr);
        // Relies on the effects' shader being the last in content.shaders; a shader added behind
        // it breaks this check.
        EXPECT_EQ(material->GetShader(), content.shaders.back()) << "the effects' shader";
        EXPECT_EQ(static_cast<Object*>(material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture), picture);
        // Green and blue have different values, so swapped channels would be noticed.
        const ColorRGBAf tint = material->GetSavedProperties().GetOrAddColor(Fragmora::PropertyID("_TintColor"));
        EXPECT_EQ(tint.g, 0.5f);
        EXPECT_EQ(tint.b, 0.25f);
        // PlaceUiResources places what content.objects holds, so an object that is referred to but
        // absent from the list would not reach the file.
        for (Object* made : {static_cast<Object*>(system), static_cast<Object*>(renderer), static_cast<Object*>(material)})
            EXPECT_NE(std::find(content.objects.begin(), content.objects.end(), made), content.objects.end()) << "placed";

        Transform* child = panel->QueryComponent<Transform>()->GetChild(0);
        auto* bones = dynamic_cast<MonoBehaviour*>(NonTransformComponents(child->GetGameObject()).at(0));
        ASSERT_NE(bones, nullptr);
        // Both fields name the character "burst" in the same way, and the field decides what it
        // gets: characterAsset the compiled text, atlasTexture the picture. The casts fail if the
        // two are mixed up.
        auto* asset = dynamic_cast<TextAsset*>(ScriptingObjectGetNativePointer(FieldOf<ScriptingObject*>(bones->GetInstance(), "characterAsset")));
        auto* atlas = dynamic_cast<Texture2D*>(ScriptingObjectGetNativePointer(FieldOf<ScriptingObject*>(bones->GetInstance(), "atlasTexture")));
        ASSERT_NE(asset, nullptr);
        ASSERT_NE(atlas, nullptr);
        EXPECT_STREQ(asset->GetName(), "burst");
        EXPECT_FALSE(asset->GetScriptText().empty()) << "the compiled character";
        EXPECT_STREQ(atlas->GetName(), "burst_atlas");
        for (Object* made : {static_cast<Object*>(asset), static_cast<Object*>(atlas)})
            EXPECT_NE(std::find(content.objects.begin(), content.objects.end(), made), content.objects.end()) << "placed";
    }
    struct Case
    {
        const char* fault;
        std::string screen;
        const char* expected;
    };
    // The lifetime of 0 is reported at fields and not at startLifetime, because duration and
    // lifetime are covered by one message. The other rows name the exact field.
    const Case cases[] = {
        {"a particle system without its picture", ScreenWith(R"({"class": "ParticleSystem", "fields": {"rate": 5}})"),
         "/root/components/0/fields/texture: missing"},
        {"a picture the content lacks", ScreenWith(R"({"class": "ParticleSystem", "fields": {"texture": "Texture/Effect/none"}})"),
         "/root/components/0/fields/texture: \"Texture/Effect/none\" is not a picture of the content"},
        {"a lifetime of 0", ScreenWith(R"({"class": "ParticleSystem", "fields": {"texture": "Texture/Effect/spark", "startLifetime": 0}})"),
         "/root/components/0/fields: a particle system needs a positive duration and lifetime"},
        {"a misspelt setting", ScreenWith(R"({"class": "ParticleSystem", "fields": {"texture": "Texture/Effect/spark", "sped": 1}})"),
         "/root/components/0/fields/sped: unknown field"},
        {"a character the content lacks",
         ScreenWith(R"({"class": "BoneKit.BoneAnimation", "fields": {"characterAsset": {"character": "none"}}})"),
         "/root/components/0/fields/characterAsset: \"none\" is not a character of the content"},
    };
    for (const Case& row : cases)
    {
        TemporaryFolder folder;
        gamecontent::UiContent content;
        std::string error;
        // The picture and the character are present in these folders as well, so a failure comes
        // from the screen's own fault.
        EXPECT_FALSE(build(row.screen, content, error, folder)) << row.fault;
        EXPECT_EQ(error.rfind(folder.File("UI/Panel.json") + ": " + row.expected, 0), 0u) << row.fault << "\n" << error;
    }
}
