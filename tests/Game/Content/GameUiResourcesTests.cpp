// The game's UI content as the player finds it: the whole of Game/Content written into a data folder
// and run as the player in a child process, each screen prefab loaded by Resources.Load holding
// every widget and field of its source, each atlas reaching its material, texture and shader, and
// each prefab instantiated with no missing script, component, sprite or texture in the log; after
// those frames (a level load and its unused-asset clean-up) each prefab, loaded again, still holds
// its source.

#include "Game/Login/L_Gameupdatabase.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Platform/Application/RunLoop.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Content/UiNodeMatch.h"
#include "tests/Game/Content/PlayerChildRun.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/Game/GameContent.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using ovrintest::CapturedLogEntry;
using ovrintest::LogCapture;
using ovrintest::TemporaryFolder;

namespace
{
namespace engine = ovrinengine;
const char kChildLinePrefix[] = "ui resources: ";

void Say(const std::string& line)
{
    playerchildrun::Say(kChildLinePrefix, line);
}

template <class T> T* Loaded(const std::string& path)
{
    tavrec::vm::Ref<engine::Object> found = engine::Resources::Load(tavrec::vm::String::New(path.c_str()));
    return found.Get() != nullptr ? dynamic_cast<T*>(ScriptingWrapperTo<Object>(Wrapper(found.Get()))) : nullptr;
}

// What an atlas draws with, each link of prefab → atlas → material → texture → shader.
std::string AtlasChain(GameObject* atlas)
{
    if (atlas == nullptr)
        return "no prefab";
    for (Component* component : uicontenttest::NonTransformComponents(*atlas))
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(component);
        auto** material = behaviour != nullptr && behaviour->IsInstanceBound()
                              ? static_cast<ScriptingObject**>(ScriptingFieldAddress(behaviour->GetInstance(), "material"))
                              : nullptr;
        if (material == nullptr)
            continue;
        auto* drawnWith = *material != nullptr ? dynamic_cast<Material*>(ScriptingObjectGetNativePointer(*material)) : nullptr;
        if (drawnWith == nullptr)
            return "no material";
        auto* texture = static_cast<Texture*>(drawnWith->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture);
        if (texture == nullptr)
            return "no texture";
        return drawnWith->GetShader() != nullptr ? "material, texture, shader" : "no shader";
    }
    return "no UIAtlas";
}

// The update panel's script on its prefab: the progress, the error popup and its retry button.
void SayTheUpdatePanel(tavrec::vm::Ref<engine::Object> clone)
{
    tavrec::vm::Ref<engine::GameObject> panel = tavrec::vm::As<engine::GameObject>(clone);
    tavrec::vm::Ref<gamelogin::L_Gameupdatabase> script =
        panel.Get() != nullptr ? panel->GetComponent<gamelogin::L_Gameupdatabase>() : nullptr;
    if (!engine::Object::op_Implicit(script) || !engine::Object::op_Implicit(script->popSDErr) ||
        !engine::Object::op_Implicit(script->lable) || !engine::Object::op_Implicit(script->progress) ||
        !engine::Object::op_Implicit(script->bt_retry))
    {
        Say("update panel: its script or a field is missing");
        return;
    }
    const auto popup = [&] { return std::string(script->popSDErr->get_activeSelf() ? "shown" : "hidden"); };
    for (const float progress : {0.5f, 0.125f, 1.0f / 3.0f})
    {
        script->GetProgress(progress);
        char value[32];
        std::snprintf(value, sizeof value, "%g", double(script->progress->get_value()));
        Say("update panel " + std::string(value) + ": " + tavrec::vm::String::ToUtf8(script->lable->get_text().Get()));
    }
    Say("update panel error at start: " + popup());
    script->GetSdEFF(true);
    Say("update panel error: " + popup());
    script->OnRetry();
    Say("update panel after retry: " + popup());
}

// Each screen prefab against its source, with the atlases, pictures and font it references, all
// looked up afresh: an unused-asset clean-up may have unloaded what an earlier look-up found, and
// a reference then reaches the object loaded again, never the one that went.
void CompareScreens(const std::vector<gamecontent::ScreenSource>& screens, const std::vector<std::string>& atlasNames,
                    const std::vector<std::string>& picturePaths, const std::vector<std::string>& soundPaths, const std::string& when)
{
    for (const gamecontent::ScreenSource& screen : screens)
    {
        GameObject* root = Loaded<GameObject>(screen.resourcePath);
        if (root == nullptr)
        {
            Say(screen.resourcePath + when + ": missing");
            continue;
        }
        std::map<std::string, GameObject*> atlases;
        for (const std::string& name : atlasNames)
            atlases[name] = Loaded<GameObject>("Atlases/" + name);
        std::map<std::string, Object*> pictures;
        for (const std::string& path : picturePaths)
            pictures[path] = Loaded<Texture2D>(path);
        std::map<std::string, Object*> sounds;
        for (const std::string& path : soundPaths)
            sounds[path] = Loaded<AudioClip>(path);
        std::map<std::string, GameObject*> prefabs;
        for (const gamecontent::ScreenSource& other : screens)
            prefabs[other.resourcePath] = Loaded<GameObject>(other.resourcePath);
        gamecontent::UiReferenceScope scope{root, &atlases, Loaded<Font>("Fonts/UIFont"), &pictures, &sounds};
        scope.prefabs = &prefabs;
        std::vector<Object*> character;
        uicontenttest::FindCharactersThroughBoneAnimations(scope, *root, character);
        std::vector<std::string> differences;
        uicontenttest::NodeDifferences(screen.root, *root, scope, "", differences);
        Say(screen.resourcePath + when + ": " + (differences.empty() ? "as its source" : differences.front()));
    }
}

// The main city's atlas manager: the prefab sets every atlas, so it loads none and has finished.
void SayTheAtlasManager()
{
    tavrec::vm::Ref<gameui::UIAtlasManager> manager = gameui::UIAtlasManager::instance;
    if (!engine::Object::op_Implicit(manager))
    {
        Say("atlas manager: none");
        return;
    }
    std::string unset;
    for (const auto& [name, field] : {std::pair{"heroAtlas", &gameui::UIAtlasManager::heroAtlas},
                                      {"heroAtlas_bing", &gameui::UIAtlasManager::heroAtlas_bing},
                                      {"item_equip", &gameui::UIAtlasManager::item_equip},
                                      {"item_gem", &gameui::UIAtlasManager::item_gem},
                                      {"item_other", &gameui::UIAtlasManager::item_other}})
        if (!engine::Object::op_Implicit(manager.Get()->*field))
            unset += std::string(" ") + name;
    Say(std::string("atlas manager: ") + (manager->finish ? "finished" : "waiting") +
        (unset.empty() ? ", every atlas set" : ", unset:" + unset) + ", " + std::to_string(manager->allAtlas->Count()) +
        " in all, " + std::to_string(manager->itemAtlas->Count()) + " for items");
}

[[noreturn]] void RunTheUiResources()
{
    TemporaryFolder bundle;
    StartScriptingRuntime();
    const char* const arguments[] = {"OvrinPlayer"};
    ParseCommandLine(1, arguments);
    CreatePersistentManager();
    InitializeEngine();
    std::vector<gamecontent::ScreenSource> screens;
    std::vector<std::string> atlasNames, picturePaths, soundPaths;
    {
        gamecontent::UiContent ui;
        gamecontent::OutputFiles files;
        std::string error;
        if (!gamecontent::BuildGameContent(OVRIN_GAME_CONTENT, files, error, nullptr, {}, &ui) ||
            !gamecontent::WriteOutputFiles(bundle.File("Data"), files, error))
            Say("not written: " + error);
        screens = ui.screens;
        for (const gamecontent::AtlasSource& atlas : ui.atlases)
            atlasNames.push_back(atlas.name);
        for (const gamecontent::TextureSource& picture : ui.textures)
            picturePaths.push_back(picture.resourcePath);
        for (const gamecontent::SoundSource& sound : ui.sounds)
            soundPaths.push_back(sound.resourcePath);
    } // the writer's objects are gone: what follows is what the player loaded
    LogCapture log;
    InitApplicationNoGraphics(bundle.Path().c_str());
    if (!PlayerInitEngineGraphics())
        Say("the global managers did not load");
    LoadApplication();

    for (const std::string& name : atlasNames)
        Say("atlas " + name + ": " + AtlasChain(Loaded<GameObject>("Atlases/" + name)));
    for (const std::string& path : picturePaths)
        if (Loaded<Texture2D>(path) == nullptr)
            Say("picture missing: " + path);
    Say(std::string("font ") + (Loaded<Font>("Fonts/UIFont") != nullptr ? "loaded" : "missing"));
    CompareScreens(screens, atlasNames, picturePaths, soundPaths, "");
    // Each instantiated and run a few frames: the kit's and the game's components wake and draw.
    for (const gamecontent::ScreenSource& screen : screens)
    {
        tavrec::vm::Ref<engine::Object> clone =
            engine::Object::Instantiate(engine::Resources::Load(tavrec::vm::String::New(screen.resourcePath.c_str())));
        Say(screen.resourcePath + (clone.Get() != nullptr ? " instantiated" : " not instantiated"));
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoopStep();
        if (screen.resourcePath == "GameScene/UI/GameUpdata")
            SayTheUpdatePanel(clone);
        if (screen.resourcePath == "UIPrefabs/MainUI")
            SayTheAtlasManager();
    }
    // The frames ran a level load, whose clean-up unloads every asset nothing holds: the prefabs
    // and atlases load again, as new objects, and still hold what their sources say.
    CompareScreens(screens, atlasNames, picturePaths, soundPaths, " after the frames");
    for (const CapturedLogEntry& entry : log.Entries())
        if (playerchildrun::IsMissingLine(entry.message))
            Say("log: " + entry.message);
    playerchildrun::EndChild();
}

// The atlas manager's bundles (kind AL_HEROICON, "Atlases/"), each a placeholder atlas of one
// sprite, and the manager's field each fills.
struct AtlasBundle
{
    const char* name;
    tavrec::vm::Ref<uikit::UIAtlas> gameui::UIAtlasManager::*field;
};
const AtlasBundle kAtlasBundles[] = {
    {"HeroIconAtlas", &gameui::UIAtlasManager::heroAtlas},    {"HeroIcon_bingAtlas", &gameui::UIAtlasManager::heroAtlas_bing},
    {"Item_EqAtlas", &gameui::UIAtlasManager::item_equip},    {"Item_GemAtlas", &gameui::UIAtlasManager::item_gem},
    {"Item_OtherAtlas", &gameui::UIAtlasManager::item_other},
};

// The player on the game's content with the shipped copies of the atlas manager's bundles and a
// downloaded copy of the first alone: the manager's loads take the downloaded copy where there is
// one and else the shipped one, through the bundles' real paths, and fill its fields.
void RunTheAtlasBundles()
{
    TemporaryFolder bundle, user;
    setenv("OVRIN_BUNDLE_PATH", bundle.Path().c_str(), 1);
    setenv("OVRIN_USER_DATA_PATH", user.Path().c_str(), 1);
    StartScriptingRuntime();
    const char* const arguments[] = {"OvrinPlayer"};
    ParseCommandLine(1, arguments);
    CreatePersistentManager();
    InitializeEngine();
    {
        gamecontent::OutputFiles files;
        std::string error;
        if (!gamecontent::BuildGameContent(OVRIN_GAME_CONTENT, files, error) ||
            !gamecontent::WriteOutputFiles(bundle.File("Data"), files, error))
            Say("not written: " + error);
    }
    LogCapture log;
    InitApplicationNoGraphics(bundle.Path().c_str());
    if (!PlayerInitEngineGraphics())
        Say("the global managers did not load");
    // The player's web requests, as its start-up installs them: the loads are file:// requests.
    InstallWebRequestScriptHooks();
    LoadApplication();
    // Written by the UI content writer as the player runs: each atlas's own bundle in the shipped
    // folder, where the manager's second load looks, and the first atlas's also in the downloaded
    // one (the persistent data path's), where its first load looks, with a sprite of another name.
    const auto writeAtlasBundle = [&](const std::string& name, const std::string& sprite, const std::string& folder) {
        gamecontent::UiSourceTexts sources;
        sources.atlases.push_back({name + ".json", R"({"sprites": [{"name": ")" + sprite + R"(", "width": 16, "height": 16}]})"});
        gamecontent::UiContent content;
        std::string error;
        if (!gamecontent::BuildUiContentFromTexts(sources, content, error))
            Say(name + " not built: " + error);
        const std::vector<uint8_t> bytes = gamecontent::WriteUiBundle(content, name, "Atlases/" + name);
        CreateDirectoryRecursive(folder);
        std::ofstream(folder + "/" + name + ".assetbundle", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    for (const AtlasBundle& atlas : kAtlasBundles)
        writeAtlasBundle(atlas.name, std::string(atlas.name) + "_shipped", bundle.File("Data/Raw/IOS/Atlases"));
    writeAtlasBundle(kAtlasBundles[0].name, std::string(kAtlasBundles[0].name) + "_downloaded", user.File("Documents/IOS/Atlases"));
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("Atlases"));
    go->SetActive(false);
    tavrec::vm::Ref<gameui::UIAtlasManager> manager =
        engine::ComponentAs<gameui::UIAtlasManager>(go->AddComponent(engine::TypeObjectOf<gameui::UIAtlasManager>()).Get());
    go->SetActive(true); // Awake starts the loads
    // The requests end on the network layer's thread and reach the player through the main run
    // loop: a turn of it, then a frame, until the manager says it is done (at most 20 s).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!manager->finish && std::chrono::steady_clock::now() < giveUp)
    {
        RunLoopRunOnce(false);
        PlayerLoopStep();
    }
    Say(manager->finish ? "finished" : "not finished");
    for (const AtlasBundle& atlas : kAtlasBundles)
    {
        tavrec::vm::Ref<uikit::UIAtlas> loaded = (manager.Get()->*atlas.field);
        auto sprites = engine::Object::op_Implicit(loaded) ? loaded->get_spriteList() : nullptr;
        Say(std::string(atlas.name) + ": " +
            (sprites.Get() != nullptr && sprites->Count() > 0
                 ? tavrec::vm::String::ToUtf8(tavrec::vm::Ref<uikit::UISpriteData>(sprites->Get(0))->name.Get())
                 : std::string("none")));
    }
    Say("all " + std::to_string(manager->allAtlas->Count()) + ", item icons " + std::to_string(manager->itemAtlas->Count()));
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("UIAtlasManager") != std::string::npos || playerchildrun::IsMissingLine(entry.message))
            Say("log: " + entry.message);
    playerchildrun::EndChild();
}
}

// The first atlas from its downloaded copy; the others, whose downloaded copies are missing, from
// their shipped ones: the manager finishes with all five and logs nothing.
TEST(GameUiResources, TheAtlasManagerTakesTheDownloadedCopyElseTheShippedOne)
{
    std::string output;
    OVRIN_RUN_PLAYER_CHILD(RunTheAtlasBundles, output);
    EXPECT_EQ(playerchildrun::ChildLines(kChildLinePrefix, output),
              (std::vector<std::string>{"finished", "HeroIconAtlas: HeroIconAtlas_downloaded",
                                        "HeroIcon_bingAtlas: HeroIcon_bingAtlas_shipped", "Item_EqAtlas: Item_EqAtlas_shipped",
                                        "Item_GemAtlas: Item_GemAtlas_shipped", "Item_OtherAtlas: Item_OtherAtlas_shipped",
                                        "all 5, item icons 4"}))
        << output;
}

TEST(GameUiResources, EveryPrefabLoadsInThePlayerAsItsSourceAndInstantiatesWithNothingMissing)
{
    std::string output;
    OVRIN_RUN_PLAYER_CHILD(RunTheUiResources, output);
    // The screens in their files' order (Game/Content/UI), each compared, instantiated, and
    // compared again after the frames; the update panel also shows its progress and error.
    const char* const screens[] = {"UIPrefabs/Achievement",
                                   "UIPrefabs/ActivityFB",
                                   "UIPrefabs/AddPower",      "UIPrefabs/Altar",
                                   "UIPrefabs/Arena",         "GameScene/UI/AutoLogin",  "UIPrefabs/Bag",
                                   "GameScene/HeroShowdata",
                                   "UIPrefabs/Boss",
                                   "UIPrefabs/BossFinish",
                                   "GameScene/BOSSHeroPanel",
                                   "UIPrefabs/BoxInfo",       "UIPrefabs/BoxesTest",
                                   "UIPrefabs/BroadcastTips", "UIPrefabs/BubblingTips",  "UIPrefabs/Chat",
                                   "UIPrefabs/Checkerboard",
                                   "UIPrefabs/City",
                                   "UIPrefabs/Closing",
                                   "UIPrefabs/CommonShop",    "UIPrefabs/CommonTips",
                                   "UIPrefabs/Compound",      "UIPrefabs/ConfirmTips",   "UIPrefabs/DailyQuiz",
                                   "GameScene/UI/UI_diaoxiang",
                                   "UIPrefabs/Dungeon",
                                   "Effects/eff/eff_arrow",
                                   "Effects/eff/eff_burst",
                                   "Effects/eff/eff_slash",
                                   "Effects/eff/eff_spark",
                                   "UIPrefabs/Equipment",
                                   "UIPrefabs/FightReady",
                                   "GameScene/UI/fightingicon",
                                   "UIPrefabs/FrameworkTest",
                                   "UIPrefabs/FrameworkTestTask",
                                   "UIPrefabs/Friend",
                                   "GameScene/UI/FuwenCellFrame",
                                   "GameScene/GameUIDialogue",
                                   "GameScene/UI/GameUpdata", "UIPrefabs/GetItemGuide",  "UIPrefabs/GetItemRow",
                                   "UIPrefabs/GrowUp",                "GameScene/UI/Guide",
                                   "UIPrefabs/HallOfFame",
                                   "UIPrefabs/HeadMsg",
                                   "UIPrefabs/Hero",          "UIPrefabs/HeroAdvanced",
                                   "UIPrefabs/HeroCard",
                                   "UIPrefabs/HeroLvUp",
                                   "GameScene/HeroPanel",
                                   "UIPrefabs/Hero'sArms",
                                   "UIPrefabs/ItemMsg",
                                   "UIPrefabs/JewelInlay",
                                   "GameScene/UI/KO",
                                   "UIPrefabs/LevelUpRewards", "UIPrefabs/Liveness",
                                   "UIPrefabs/LockedButton",
                                   "GameScene/UI/LoginMainUI", "UIPrefabs/LuckyRoller",  "UIPrefabs/Mail",         "UIPrefabs/MainUI",
                                   "UIPrefabs/MonCheckIn",
                                   "UIPrefabs/Notice",
                                   "UIPrefabs/OnlineRewards",
                                   "UIPrefabs/OpenServiceActivities",
                                   "UIPrefabs/PlayerHeroRow",
                                   "UIPrefabs/PlayerInfo",
                                   "UIPrefabs/Reconnect",
                                   "UIPrefabs/Rune",
                                   "UIPrefabs/RuneDrag",
                                   "UIPrefabs/Section",       "UIPrefabs/Setting",
                                   "UIPrefabs/Shop",
                                   "UIPrefabs/ShowGetItems",
                                   "GameScene/UI/UI_tiaoguo",
                                   "UIPrefabs/Task",          "UIPrefabs/Team",
                                   "UIPrefabs/TeamPVP",
                                   "UIPrefabs/TestScreen",
                                   "UIPrefabs/VS",
                                   "GameScene/UI/VSPanel",
                                   "UIPrefabs/Vip",
                                   "GameScene/UI/UI_OnWait",
                                   "UIPrefabs/Wanted",
                                   "GameScene/UI/WarMainUI"};
    std::vector<std::string> expected = {
        "atlas Activity: material, texture, shader",
        "atlas ActivityFB: material, texture, shader",
        "atlas Arena: material, texture, shader",
        "atlas BattleFx: material, texture, shader",
        "atlas Common: material, texture, shader",
        "atlas Dungeon: material, texture, shader",
        "atlas DungeonMap: material, texture, shader",
        "atlas EquipIcon: material, texture, shader",
        "atlas Faces: material, texture, shader",
        "atlas HeroIcon: material, texture, shader",
        "atlas HeroRoad: material, texture, shader",
        "atlas HeroStar: material, texture, shader",
        "atlas ItemGuide: material, texture, shader",
        "atlas ItemIcon: material, texture, shader",
        "atlas Jewel: material, texture, shader",
        "atlas MainCity: material, texture, shader",
        "atlas Rewards: material, texture, shader",
        "atlas Rune: material, texture, shader",
        "atlas RuneGrey: material, texture, shader",
        "atlas Social: material, texture, shader",
        "atlas Wanted: material, texture, shader",
        "font loaded",
    };
    for (const char* screen : screens)
        expected.push_back(std::string(screen) + ": as its source");
    for (const char* screen : screens)
    {
        expected.push_back(std::string(screen) + " instantiated");
        if (std::string(screen) == "UIPrefabs/MainUI")
            expected.push_back("atlas manager: finished, every atlas set, 3 in all, 2 for items");
        if (std::string(screen) == "GameScene/UI/GameUpdata")
            expected.insert(expected.end(), {"update panel 0.5: 50%", "update panel 0.125: 12.5%",
                                             "update panel 0.333333: 33.33334%", // the single-precision product
                                             "update panel error at start: hidden", "update panel error: shown",
                                             "update panel after retry: hidden"});
    }
    for (const char* screen : screens)
        expected.push_back(std::string(screen) + " after the frames: as its source");
    EXPECT_EQ(playerchildrun::ChildLines(kChildLinePrefix, output), expected) << output;
}
