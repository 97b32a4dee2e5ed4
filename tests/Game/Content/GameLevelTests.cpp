// The game's levels as the content writer writes them, run as the player in a child process: the
// first level "Logo" comes up with every field its source gives (read back through the behaviours'
// own transfers) and the packaged resources a writer added found by Resources.Load, its logo loads "Login" by the build settings' name after 2 s, scripts load a level by
// its index and by name on the loading thread (the main city's with its copy of the hero card
// prefab), and a name the build lacks is an error that leaves the level as it was.

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.h"
#include "Game/UI/CUILoad.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Content/ContentSources.h"
#include "tools/ContentWriter/Game/GameDataFolder.h"
#include "tests/Game/Content/PlayerChildRun.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using ovrintest::CapturedLogEntry;
using ovrintest::LogCapture;
using ovrintest::TemporaryFolder;

namespace
{
namespace engine = ovrinengine;
const char kChildLinePrefix[] = "level test: ";
const char* const kShopPrefab = R"({"name": "Shop", "layer": "UI",
    "scripts": [{"class": "UIButton", "fields": {"tweenTarget": "bt_exit/Label"}}],
    "children": [{"name": "bt_exit", "children": [{"name": "Label"}]}]})";

void Say(const std::string& line)
{
    playerchildrun::Say(kChildLinePrefix, line);
}

std::string LoadedLevel()
{
    return tavrec::vm::String::ToUtf8(engine::Application::get_loadedLevelName());
}

// The live game object at the path ("/UI Root/Camera"), null when there is none.
GameObject* FindObject(const char* path)
{
    tavrec::vm::Ref<engine::GameObject> found = engine::GameObject::Find(tavrec::vm::String::New(path));
    return found.Get() != nullptr ? ScriptingWrapperTo<GameObject>(Wrapper(found.Get())) : nullptr;
}

// The instance of the object's behaviour running the script class; null when it has none.
ScriptingObject* ScriptOn(GameObject* object, const char* className)
{
    for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
        if (auto* behaviour = ObjectCast<MonoBehaviour>(object->GetComponentAtIndex(i));
            behaviour != nullptr && behaviour->GetScript() != nullptr &&
            behaviour->GetScript()->GetScriptClassName() == className && behaviour->IsInstanceBound())
            return behaviour->GetInstance();
    return nullptr;
}

template <class T>
std::string FieldText(ScriptingObject* instance, const char* field)
{
    auto* value = static_cast<T*>(ScriptingFieldAddress(instance, field));
    if (value == nullptr)
        return "(no field)";
    if constexpr (std::is_same_v<T, TavrecString*>)
        return ScriptingStringToUtf8(*value);
    else
        return std::to_string(*value);
}

// The game object of a behaviour field's value (a script instance), null when unset.
GameObject* ObjectOfField(ScriptingObject* instance, const char* field)
{
    auto* value = instance != nullptr ? static_cast<ScriptingObject**>(ScriptingFieldAddress(instance, field)) : nullptr;
    auto* behaviour = value != nullptr && *value != nullptr ? ScriptingWrapperTo<MonoBehaviour>(*value) : nullptr;
    if (behaviour != nullptr)
        return behaviour->GetGameObjectPtr();
    return value != nullptr && *value != nullptr ? ScriptingWrapperTo<GameObject>(*value) : nullptr;
}

GameObject* ParentOf(GameObject* object)
{
    Transform* parent = object != nullptr ? object->QueryComponent<Transform>()->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// The main city's hero card, a copy of the card prefab in the level: where it is, and whether the
// references inside it lead into the copy rather than into the packaged prefab.
std::string HeroCardOfTheLevel()
{
    GameObject* card = ObjectOfField(ScriptOn(FindObject("/UI Root/Screens"), "UIPopupManager"), "heroCard");
    if (card == nullptr)
        return "missing";
    std::string said = std::string(card->GetName()) + " under " +
                       (ParentOf(card) != nullptr ? ParentOf(card)->GetName() : std::string("nothing")) +
                       (card->IsSelfActive() ? ", shown" : ", hidden");
    GameObject* name = ObjectOfField(ScriptOn(card, "UIHeroCardBase"), "lb_name");
    said += std::string(", its name label ") + (name != nullptr && ParentOf(name) == card ? "in the copy" : "elsewhere");
    Transform* mask = card->QueryComponent<Transform>()->FindTransformByPathRecursive("mask");
    auto* closes = mask != nullptr ? static_cast<ScriptingObject**>(ScriptingFieldAddress(
                                         ScriptOn(mask->GetGameObjectPtr(), "UIActivateOnClick"), "target"))
                                   : nullptr;
    said += std::string(", its mask closes ") +
            (closes != nullptr && *closes != nullptr && ScriptingWrapperTo<GameObject>(*closes) == card ? "the copy" : "another");
    tavrec::vm::Ref<engine::Object> prefab = engine::Resources::Load(tavrec::vm::String::New("UIPrefabs/HeroCard"));
    GameObject* packaged = prefab.Get() != nullptr ? ScriptingWrapperTo<GameObject>(Wrapper(prefab.Get())) : nullptr;
    GameObject* packagedName = ObjectOfField(ScriptOn(packaged, "UIHeroCardBase"), "lb_name");
    return said + ", the prefab's own " +
           (packaged != nullptr && packaged != card && ParentOf(packagedName) == packaged ? "kept" : "changed");
}

// The engine and the script runtime up, as the player starts them, before any content is written.
void StartEngine()
{
    StartScriptingRuntime();
    const char* const arguments[] = {"OvrinPlayer"};
    ParseCommandLine(1, arguments);
    CreatePersistentManager();
    InitializeEngine();
}

// The written data folder under the bundle run as the player, its first level loaded.
void RunAsThePlayer(const TemporaryFolder& bundle)
{
    InitApplicationNoGraphics(bundle.Path().c_str());
    if (!PlayerInitEngineGraphics())
        Say("the global managers did not load");
    LoadApplication();
}

// Frames until the level is the named one; false when it never is (a load that failed).
bool StepUntilLevel(const std::string& name)
{
    // The logo's delayed call comes due on the game clock: a bound of real time, not of frames.
    const auto start = std::chrono::steady_clock::now();
    while (LoadedLevel() != name && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        PlayerLoopStep();
    return LoadedLevel() == name;
}

// In the child: writes the game's content, runs its data folder as the player and says what the
// scripts and the levels show.
[[noreturn]] void RunTheGameLevels()
{
    TemporaryFolder sources, bundle;
    gamecontenttest::WriteSources(sources);
    // The logo level reads the tables before it goes on: the game's own, which read whole.
    for (const auto& table : std::filesystem::directory_iterator(std::string(OVRIN_GAME_CONTENT) + "/Tables"))
        std::filesystem::copy_file(table.path(), sources.File("Tables/" + table.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
    // A reference field of a kit behaviour, set by its path in the level.
    gamecontenttest::EditSource(sources, "Scenes/Logo.json", R"("class": "UILogo")",
                                R"("class": "UIButton", "fields": {"tweenTarget": "UI Root/Camera"}}, {"class": "UILogo")");
    StartEngine();
    std::string error;
    {
        LogCapture writerLog;
        gamecontent::OutputFiles files;
        std::vector<std::string> resourcePaths;
        // A writer's packaged resources: a prefab (a root with a child) and a text asset.
        auto addResources = [](gamecontent::GameDataFolder& folder, std::string& error) {
            GameObject* prefab = folder.Made().Keep(CreateActiveGameObjectWithComponents("Probe Prefab", "Transform", nullptr));
            GameObject* child = folder.Made().Keep(CreateActiveGameObjectWithComponents("Child", "Transform", nullptr));
            child->QueryComponent<Transform>()->SetParent(prefab->QueryComponent<Transform>(), kLocalPositionStays);
            folder.AddPackagedResource("UIPrefabs/Probe", {prefab, prefab->QueryComponent<Transform>(), child,
                                                           child->QueryComponent<Transform>()});
            auto* note = folder.Made().Keep(CreateObjectFromCode<TextAsset>());
            note->SetName("Note");
            note->SetScriptText("packaged");
            folder.AddPackagedResource("Config/Note", {note});
            // A screen's prefab from its source, a reference inside it by its path below the root.
            return folder.AddPrefab("UIPrefabs/Shop", "Shop.json", nlohmann::json::parse(kShopPrefab), error);
        };
        {
            gamecontent::GameDataFolder unwritten;
            std::string refused;
            nlohmann::json bad = nlohmann::json::parse(kShopPrefab);
            bad["scripts"][0]["fields"]["tweenTarget"] = "Nowhere";
            unwritten.AddPrefab("UIPrefabs/Bad", "Bad.json", bad, refused);
            Say("bad prefab: " + refused);
        }
        if (!gamecontent::BuildGameContent(sources.Path(), files, error, &resourcePaths, addResources) ||
            !gamecontent::WriteOutputFiles(bundle.File("Data"), files, error))
            Say("not written: " + error);
        // The writer's own, after the UI content the levels' widgets name (its font, atlases and
        // pictures).
        std::string listed;
        for (const std::string& path : resourcePaths)
            if (path.rfind("Fonts/", 0) != 0 && path.rfind("Atlases/", 0) != 0 && path.rfind("Texture/", 0) != 0)
                listed += " " + path;
        Say("packaged:" + listed);
    }
    LogCapture log;
    RunAsThePlayer(bundle);

    // The first level as written, before its first frame starts the logo.
    Say("first: " + LoadedLevel());
    GameObject* root = FindObject("/UI Root");
    GameObject* eye = FindObject("/UI Root/Camera");
    GameObject* logo = FindObject("/Logo");
    Say("root manualHeight " + FieldText<int32_t>(ScriptOn(root, "UIRoot"), "manualHeight"));
    Say("root layer " + std::to_string(root != nullptr ? root->GetLayer() : -1));
    Camera* camera = eye != nullptr ? eye->QueryComponent<Camera>() : nullptr;
    Say("camera " + std::string(camera == nullptr ? "none" : camera->GetOrthographic() ? "orthographic" : "perspective") +
        " tag " + std::to_string(eye != nullptr ? eye->GetTag() : -1));
    Say("camera mask " + FieldText<uint32_t>(ScriptOn(eye, "UICamera"), "eventReceiverMask"));
    Say("logo time " + FieldText<float>(ScriptOn(logo, "UILogo"), "time"));
    auto* target = static_cast<ScriptingObject**>(ScriptingFieldAddress(ScriptOn(logo, "UIButton"), "tweenTarget"));
    Say(std::string("button target ") +
        (target != nullptr && *target != nullptr && ScriptingWrapperTo<GameObject>(*target) == eye ? "the camera" : "another"));

    // The packaged resources by their paths, in any case.
    tavrec::vm::Ref<engine::Object> prefab = engine::Resources::Load(tavrec::vm::String::New("UIPREFABS/probe"));
    auto* prefabObject = prefab.Get() != nullptr ? ScriptingWrapperTo<GameObject>(Wrapper(prefab.Get())) : nullptr;
    Say("prefab " + (prefabObject != nullptr ? std::string(prefabObject->GetName()) + " children " +
                                                   std::to_string(prefabObject->QueryComponent<Transform>()->GetChildrenCount())
                                             : std::string("missing")));
    tavrec::vm::Ref<engine::Object> shop = engine::Resources::Load(tavrec::vm::String::New("UIPrefabs/Shop"));
    GameObject* shopObject = shop.Get() != nullptr ? ScriptingWrapperTo<GameObject>(Wrapper(shop.Get())) : nullptr;
    auto* shopTarget = static_cast<ScriptingObject**>(ScriptingFieldAddress(ScriptOn(shopObject, "UIButton"), "tweenTarget"));
    Say("shop target " + (shopTarget != nullptr && *shopTarget != nullptr
                              ? std::string(ScriptingWrapperTo<GameObject>(*shopTarget)->GetName())
                              : std::string("missing")));
    tavrec::vm::Ref<engine::Object> note = engine::Resources::Load(tavrec::vm::String::New("Config/Note"));
    auto* noteAsset = note.Get() != nullptr ? ScriptingWrapperTo<TextAsset>(Wrapper(note.Get())) : nullptr;
    Say("note " + (noteAsset != nullptr ? noteAsset->GetScriptText() : std::string("missing")));
    Say(std::string("no such resource: ") +
        (engine::Resources::Load(tavrec::vm::String::New("UIPrefabs/None")).Get() == nullptr ? "null" : "an object"));

    // The logo loads "Login" by name; then a level by its index, and by name on the loading thread.
    // Its delayed call comes due on the game clock's first frame at 2 s or later, and the level is
    // there on that frame or the next (counted in frames: a loaded machine makes uneven ones).
    float dueAt = -1.0f;
    int framesAfterDue = 0;
    const auto start = std::chrono::steady_clock::now();
    while (LoadedLevel() != "Login" && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
    {
        PlayerLoopStep();
        if (dueAt >= 0.0f)
            ++framesAfterDue;
        else if (engine::Time::get_time() >= 2.0f)
            dueAt = engine::Time::get_time();
    }
    Say(std::string("the logo loaded Login: ") + (LoadedLevel() == "Login" ? "yes" : "no"));
    Say(std::string("after 2 s: ") + (dueAt >= 0.0f && framesAfterDue <= 1
                                          ? "yes"
                                          : "no, at " + std::to_string(engine::Time::get_time()) + " after " +
                                                std::to_string(framesAfterDue) + " frames from 2 s"));
    Say(std::string("login has its root and manager: ") +
        (FindObject("/UI Root") != nullptr && ScriptOn(FindObject("/Manager"), "ConfigsData") != nullptr ? "yes" : "no"));
    Say(std::string("logo gone: ") + (FindObject("/Logo") == nullptr ? "yes" : "no"));
    engine::Application::LoadLevel(2);
    Say(std::string("by index 2: ") + (StepUntilLevel("LoadScene") ? "LoadScene" : LoadedLevel()));
    tavrec::vm::Ref<engine::AsyncOperation> mainUI = engine::Application::LoadLevelAsync(tavrec::vm::String::New("MainUI"));
    Say(std::string("async MainUI: ") + (mainUI.Get() != nullptr && StepUntilLevel("MainUI") ? "MainUI" : LoadedLevel()));
    Say(std::string("async done: ") + (mainUI.Get() != nullptr && mainUI->get_isDone() ? "yes" : "no"));
    Say("hero card: " + HeroCardOfTheLevel());
    engine::Application::LoadLevel(tavrec::vm::String::New("NoSuchLevel"));
    tavrec::vm::Ref<engine::AsyncOperation> missing = engine::Application::LoadLevelAsync(tavrec::vm::String::New("NoSuchLevel"));
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoopStep();
    Say(std::string("missing: ") + (missing.Get() == nullptr ? "null" : "an operation") + ", level " + LoadedLevel());
    Say("missing errors: " + std::to_string(log.CountMessagesContaining("Level 'NoSuchLevel' (-1) couldn't be loaded because "
                                                                        "it has not been added to the build settings.")));
    for (const CapturedLogEntry& entry : log.Entries())
        std::fprintf(stderr, "log: %s\n", entry.message.c_str());
    // Nothing of the engine is torn down: the process ends here.
    ovrintest::EndChildProcess(0);
}
}

TEST(GameLevels, ThePlayerStartsOnLogoAsWrittenItsStandInLoadsLoginAndScriptsLoadLevelsByIndexAndName)
{
    std::string output;
    OVRIN_RUN_PLAYER_CHILD(RunTheGameLevels, output);
    const std::vector<std::string> expected = {
        "bad prefab: Bad.json: /scripts/0/fields/tweenTarget: no object \"Nowhere\" in the prefab",
        "packaged: UIPrefabs/CommonTips GameScene/UI/FuwenCellFrame GameScene/UI/Guide UIPrefabs/HeroCard UIPrefabs/Notice "
        "GameScene/UI/WarMainUI UIPrefabs/Probe Config/Note UIPrefabs/Shop",
        "first: Logo",
        "root manualHeight 640",
        "root layer 5",
        "camera orthographic tag 5",
        "camera mask 32",
        "logo time 2.000000",
        "button target the camera",
        "prefab Probe Prefab children 1",
        "shop target Label",
        "note packaged",
        "no such resource: null",
        "the logo loaded Login: yes",
        "after 2 s: yes",
        "login has its root and manager: yes",
        "logo gone: yes",
        "by index 2: LoadScene",
        "async MainUI: MainUI",
        "async done: yes",
        "hero card: HeroCard under BoxPanel, hidden, its name label in the copy, its mask closes the copy, the prefab's own kept",
        "missing: null, level MainUI",
        "missing errors: 2",
    };
    EXPECT_EQ(playerchildrun::ChildLines(kChildLinePrefix, output), expected) << output;
}

// The loading screen over the level it loads: the switch as the game makes it (the loading level,
// which loads the battle level additively under its screen), stopped while the screen is up. The
// loading screen is drawn by its own camera alone, last, and none of the level's screens by it: a
// level camera that drew the loading screen too drew its full-screen background a second time each
// frame and kept the screen up after its camera was turned off.
namespace loadingover
{
int32_t LayersBelow(tavrec::vm::Ref<engine::Transform> at)
{
    int32_t layers = 1 << at->get_gameObject()->get_layer();
    for (int32_t i = 0; i < at->get_childCount(); ++i)
        layers |= LayersBelow(at->GetChild(i));
    return layers;
}

bool Under(tavrec::vm::Ref<engine::Transform> at, tavrec::vm::Ref<engine::Transform> root)
{
    for (; at.Get() != nullptr; at = at->get_parent())
        if (at.Get() == root.Get())
            return true;
    return false;
}

[[noreturn]] void RunTheLoadingScreenOverTheBattleLevel()
{
    TemporaryFolder sources, bundle;
    gamecontenttest::WriteSources(sources);
    StartEngine();
    std::string error;
    gamecontent::OutputFiles files;
    if (!gamecontent::BuildGameContent(sources.Path(), files, error) || !gamecontent::WriteOutputFiles(bundle.File("Data"), files, error))
        Say("not written: " + error);
    RunAsThePlayer(bundle);
    gameui::UIGlobal::LoadMap = tavrec::vm::String::New("MainGame");
    engine::Application::LoadLevel(tavrec::vm::String::New("LoadScene"));
    const auto start = std::chrono::steady_clock::now();
    while (FindObject("/Main Camera") == nullptr && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        PlayerLoopStep();
    tavrec::vm::Ref<gameui::CUILoad> screen =
        tavrec::vm::As<gameui::CUILoad>(engine::Object::FindObjectOfType(engine::TypeObjectOf<gameui::CUILoad>()).Get());
    if (!engine::Object::op_Implicit(screen) || FindObject("/Main Camera") == nullptr)
        Say("the battle level did not come under the loading screen");
    else
    {
        const int32_t loading = LayersBelow(screen->get_transform());
        int32_t levelScreens = 0;
        auto panels = engine::Object::FindObjectsOfType(engine::TypeObjectOf<uikit::UIPanel>());
        for (int32_t i = 0; i < panels->Length(); ++i)
            if (tavrec::vm::Ref<uikit::UIPanel> panel = tavrec::vm::As<uikit::UIPanel>(panels->Data()[i].Get());
                !Under(panel->get_transform(), screen->get_transform()))
                levelScreens |= LayersBelow(panel->get_transform());
        tavrec::vm::Ref<engine::Camera> own = screen->C_camera;
        auto cameras = engine::Object::FindObjectsOfType(engine::TypeObjectOf<engine::Camera>());
        for (int32_t i = 0; i < cameras->Length(); ++i)
        {
            tavrec::vm::Ref<engine::Camera> camera = tavrec::vm::As<engine::Camera>(cameras->Data()[i].Get());
            const bool isOwn = camera.Get() == own.Get();
            std::string line = isOwn ? "the loading camera" : tavrec::vm::String::ToUtf8(camera->get_gameObject()->get_name());
            line += std::string(" draws the loading screen: ") + ((camera->get_cullingMask() & loading) != 0 ? "yes" : "no");
            if (isOwn)
                line += std::string(", the level's screens: ") + ((camera->get_cullingMask() & levelScreens) != 0 ? "yes" : "no");
            else
                line += std::string(", before the loading camera: ") + (camera->get_depth() < own->get_depth() ? "yes" : "no");
            Say(line);
        }
    }
    ovrintest::EndChildProcess(0);
}
}

TEST(GameLevels, TheLoadingScreenIsDrawnByItsOwnCameraAloneAfterTheCamerasOfTheLevelItLoads)
{
    std::string output;
    OVRIN_RUN_PLAYER_CHILD(loadingover::RunTheLoadingScreenOverTheBattleLevel, output);
    std::vector<std::string> lines = playerchildrun::ChildLines(kChildLinePrefix, output);
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> expected = {
        "Camera draws the loading screen: no, before the loading camera: yes",
        "Main Camera draws the loading screen: no, before the loading camera: yes",
        "the loading camera draws the loading screen: yes, the level's screens: no",
    };
    EXPECT_EQ(lines, expected) << output;
}
