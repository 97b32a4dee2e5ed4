// The battle characters as the player finds them: the whole of Game/Content written into a data
// folder and run as the player in a child process, each hero model loaded from its shipped bundle
// through the game's own URL and loader and from the packaged resources the model loader falls back
// on, instantiated, its clips played on the engine clock and drawn through its atlas material; and
// a picture of each texture kind from its shipped bundle at the game's URL.

#include "Game/Data/ResourcePaths.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Content/PlayerChildRun.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/Game/CharacterContent.h"
#include "tools/ContentWriter/Game/GameContent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <cstdlib>
#include <string>
#include <vector>

using ovrintest::CapturedLogEntry;
using ovrintest::LogCapture;
using ovrintest::TemporaryFolder;

namespace
{
namespace engine = ovrinengine;
using boneanim::BoneAnimation;
const char kChildLinePrefix[] = "characters: ";
// The game's hero models, the last the fallback that stands in for a missing one.
const char* const kCharacters[] = {"archer", "knight", "mage", "hero_nvjing_09"};

void Say(const std::string& line)
{
    playerchildrun::Say(kChildLinePrefix, line);
}

tavrec::vm::StringRef Managed(const std::string& text)
{
    return tavrec::vm::String::New(text.c_str());
}

// A damaged character (the kit logs it by name), something missing, a script's exception.
bool IsFaultLine(const std::string& message)
{
    return playerchildrun::IsMissingLine(message) || message.find("BoneAnimation") != std::string::npos ||
           message.find("xception") != std::string::npos;
}

// What the instantiated model shows: its clips, a clip played three frames on, its mesh and what
// its renderer draws with. name is the model's, from says where it came from.
void ReportCharacter(const std::string& name, const std::string& from, tavrec::vm::Ref<engine::Object> prefab)
{
    if (prefab.Get() == nullptr)
    {
        Say(name + " " + from + ": missing");
        return;
    }
    tavrec::vm::Ref<engine::GameObject> clone = tavrec::vm::As<engine::GameObject>(engine::Object::Instantiate(prefab).Get());
    if (clone.Get() == nullptr)
    {
        Say(name + " " + from + ": not instantiated");
        return;
    }
    tavrec::vm::Ref<BoneAnimation> animation =
        engine::ComponentAs<BoneAnimation>(clone->GetComponent(engine::TypeObjectOf<BoneAnimation>()).Get());
    if (animation.Get() == nullptr)
    {
        Say(name + " " + from + ": no BoneAnimation");
        return;
    }
    const std::string stand = name + "_stand";
    const bool played = animation->Play(Managed(stand));
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoopStep();
    // What the renderer draws with, on the engine's side.
    auto* object = ScriptingWrapperTo<GameObject>(Wrapper(clone.Get()));
    auto* renderer = object != nullptr ? object->QueryComponent<MeshRenderer>() : nullptr;
    Material* material = renderer != nullptr && renderer->GetMaterialCount() > 0 ? static_cast<Material*>(renderer->GetMaterial(0)) : nullptr;
    auto* texture = material != nullptr
                        ? static_cast<Texture*>(material->GetSavedProperties().GetOrAddTexEnv(Fragmora::PropertyID("_MainTex")).m_Texture)
                        : nullptr;
    const bool textured = texture != nullptr;
    Say(name + " " + from + ": " + std::to_string(animation->GetClipCount()) + " clips, " + stand + (played ? " played" : " not played") +
        (animation->IsPlaying(Managed(stand)) ? " and playing" : " and stopped") +
        (animation->get_meshWrites() > 0 ? ", mesh written" : ", mesh never written") +
        (textured ? ", drawn with its atlas" : ", no atlas material") + ", texture " +
        (textured ? std::string(texture->GetName()) : std::string("none")));
}

// The main asset of the shipped bundle at the address the game builds for a name and kind, its file
// read and opened by the engine's bundle loader (the bundle is released, its objects stay, as the
// game's loader leaves them).
tavrec::vm::Ref<engine::Object> ShippedAsset(const std::string& name, gamedata::LoadType kind)
{
    const std::string url = tavrec::vm::String::ToUtf8(gamedata::L_wwwLoad::GetPath(Managed(name), kind).Get());
    const std::string scheme = "file://";
    std::string bytes;
    if (url.compare(0, scheme.size(), scheme) != 0 || !ReadFileToString(&bytes, url.substr(scheme.size())))
    {
        Say(name + " bundle: no file at " + url);
        return nullptr;
    }
    auto* download = new WebStreamDownload("", 1, 0);
    download->Retain();
    download->FeedData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
    download->FinishAndRegister();
    tavrec::vm::Ref<engine::Object> model;
    if (AssetBundle* bundle = OpenAssetBundleFromStreamFiles(download, url, true))
    {
        if (Object* main = bundle->GetMainAsset())
            model = tavrec::vm::As<engine::Object>(ToManagedObject(ObjectToScriptingWrapper(main)));
        AssetBundle::Unload(bundle, false);
    }
    download->Release();
    return model;
}

// A picture asked for by name and kind (a hero's card, its colour's frame and background, a city),
// as the texture loaders ask for them: the fallback card among them.
void ReportPicture(const std::string& name, gamedata::LoadType kind)
{
    tavrec::vm::Ref<engine::Object> asset = ShippedAsset(name, kind);
    auto* texture = asset.Get() != nullptr ? ScriptingWrapperTo<Texture2D>(Wrapper(asset.Get())) : nullptr;
    Say("picture " + std::to_string(static_cast<int>(kind)) + " " + name + ": " +
        (texture != nullptr ? std::string(texture->GetName()) + " " + std::to_string(texture->GetDataWidth()) + "x" +
                                  std::to_string(texture->GetDataHeight())
                            : std::string("no texture")));
}

[[noreturn]] void RunTheCharacters()
{
    TemporaryFolder bundle;
    // The application's data path is the bundle's "Data", where the game's addresses point.
    setenv("OVRIN_BUNDLE_PATH", bundle.Path().c_str(), 1);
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
    } // the writer's objects are gone: what follows is what the player loaded
    LogCapture log;
    InitApplicationNoGraphics(bundle.Path().c_str());
    if (!PlayerInitEngineGraphics())
        Say("the global managers did not load");
    LoadApplication();
    // The first level finishes loading first: the game loads its heroes in a running level.
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoopStep();
    for (const char* name : kCharacters)
    {
        try
        {
            ReportCharacter(name, "bundle", ShippedAsset(name, gamedata::LoadType::HERO_MODE));

            ReportCharacter(name, "packaged", engine::Resources::Load(Managed(gamecontent::CharacterResourcePath(name))));
        }
        catch (const TavrecExceptionWrapper& thrown)
        {
            TavrecString* message = tavrec::vm::Exception::MessageOf(thrown.GetException());
            Say(std::string(name) + ": threw " + (message != nullptr ? tavrec::vm::String::ToUtf8(message) : std::string()));
        }
        catch (const std::exception& e)
        {
            Say(std::string(name) + ": threw " + e.what());
        }
        catch (...)
        {
            Say(std::string(name) + ": threw");
        }
    }
    using Kind = gamedata::LoadType;
    for (const auto& [name, kind] : {std::pair{"hero_nvjing_09", Kind::TE_HeroCard}, std::pair{"ui_kp_c", Kind::TE_HeroColor},
                                     std::pair{"herobg_lv_01", Kind::TE_HeroBg}, std::pair{"item_chengzhen_02", Kind::TE_City}})
        ReportPicture(name, kind);
    for (const CapturedLogEntry& entry : log.Entries())
        if (IsFaultLine(entry.message))
            Say("log: " + entry.message);
    playerchildrun::EndChild();
}
}

TEST(GameCharacterResources, EachHeroModelAndPictureKindLoadsFromItsShippedBundleAndTheModelsPlayAClip)
{
    std::string output;
    OVRIN_RUN_PLAYER_CHILD(RunTheCharacters, output);
    const std::vector<std::string> expected = {
        "archer bundle: 6 clips, archer_stand played and playing, mesh written, drawn with its atlas, texture archer_atlas",
        "archer packaged: 6 clips, archer_stand played and playing, mesh written, drawn with its atlas, texture archer_atlas",
        "knight bundle: 4 clips, knight_stand played and playing, mesh written, drawn with its atlas, texture knight_atlas",
        "knight packaged: 4 clips, knight_stand played and playing, mesh written, drawn with its atlas, texture knight_atlas",
        "mage bundle: 7 clips, mage_stand played and playing, mesh written, drawn with its atlas, texture mage_atlas",
        "mage packaged: 7 clips, mage_stand played and playing, mesh written, drawn with its atlas, texture mage_atlas",
        "hero_nvjing_09 bundle: 7 clips, hero_nvjing_09_stand played and playing, mesh written, drawn with its atlas, "
        "texture hero_nvjing_09_atlas",
        "hero_nvjing_09 packaged: 7 clips, hero_nvjing_09_stand played and playing, mesh written, drawn with its atlas, "
        "texture hero_nvjing_09_atlas",
        "picture 1 hero_nvjing_09: hero_nvjing_09 128x192",
        "picture 2 ui_kp_c: ui_kp_c 128x192",
        "picture 3 herobg_lv_01: herobg_lv_01 128x192",
        "picture 4 item_chengzhen_02: item_chengzhen_02 128x128",
    };
    EXPECT_EQ(playerchildrun::ChildLines(kChildLinePrefix, output), expected) << output;
}
