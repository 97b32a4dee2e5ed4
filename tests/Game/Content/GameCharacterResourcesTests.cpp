// The battle characters as the player finds them: the whole of Game/Content written into a data
// folder and run as the player in a child process, each character's hero-model prefab loaded from
// the packaged resources where the game's model loader looks, instantiated, its clips played on the
// engine clock and drawn through its atlas material.

#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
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
// The game's characters and a clip each has.
const char* const kCharacters[] = {"archer", "knight", "mage"};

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

// What the instantiated character shows: its clips, a clip played three frames on, its mesh and
// what its renderer draws with.
void ReportCharacter(const std::string& name)
{
    tavrec::vm::Ref<engine::Object> prefab = engine::Resources::Load(Managed(gamecontent::CharacterResourcePath(name)));
    if (prefab.Get() == nullptr)
    {
        Say(name + ": missing");
        return;
    }
    tavrec::vm::Ref<engine::GameObject> clone = tavrec::vm::As<engine::GameObject>(engine::Object::Instantiate(prefab).Get());
    if (clone.Get() == nullptr)
    {
        Say(name + ": not instantiated");
        return;
    }
    tavrec::vm::Ref<BoneAnimation> animation =
        engine::ComponentAs<BoneAnimation>(clone->GetComponent(engine::TypeObjectOf<BoneAnimation>()).Get());
    if (animation.Get() == nullptr)
    {
        Say(name + ": no BoneAnimation");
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
    Say(name + ": " + std::to_string(animation->GetClipCount()) + " clips, " + stand + (played ? " played" : " not played") +
        (animation->IsPlaying(Managed(stand)) ? " and playing" : " and stopped") +
        (animation->get_meshWrites() > 0 ? ", mesh written" : ", mesh never written") +
        (textured ? ", drawn with its atlas" : ", no atlas material") + ", texture " +
        (textured ? std::string(texture->GetName()) : std::string("none")));
}

[[noreturn]] void RunTheCharacters()
{
    TemporaryFolder bundle;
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
            ReportCharacter(name);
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
    for (const CapturedLogEntry& entry : log.Entries())
        if (IsFaultLine(entry.message))
            Say("log: " + entry.message);
    playerchildrun::EndChild();
}
}

TEST(GameCharacterResources, EachCharacterLoadsFromItsHeroModelResourceAndPlaysAClip)
{
    std::string output;
    OVRIN_RUN_PLAYER_CHILD(RunTheCharacters, output);
    const std::vector<std::string> expected = {
        "archer: 6 clips, archer_stand played and playing, mesh written, drawn with its atlas, texture archer_atlas",
        "knight: 4 clips, knight_stand played and playing, mesh written, drawn with its atlas, texture knight_atlas",
        "mage: 7 clips, mage_stand played and playing, mesh written, drawn with its atlas, texture mage_atlas",
    };
    EXPECT_EQ(playerchildrun::ChildLines(kChildLinePrefix, output), expected) << output;
}
