// The battle manager's music and jingles: each clip a resource under "Audio/", named by the local
// data's sound keys, played through the game's one music source and logged as it starts.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamebattle
{
namespace
{
// "Audio/" and the local data's name under the key; an absent key is logged and gives no path, so
// that a table without it costs the music and not the battle.
std::string SoundPath(const char* key)
{
    StringRef name = gamedata::ConfigsData::Getcfg_LocalData(tavrec::vm::String::New(key));
    if (name.Get() == nullptr || name->length == 0)
    {
        gamelogin::Debuger::LogError(tavrec::vm::String::New(
            ("ZemmoManager: no sound named by the local data's " + std::string(key)).c_str()));
        return {};
    }
    return "Audio/" + tavrec::vm::String::ToUtf8(name);
}

Ref<ovrinengine::AudioClip> SoundClip(const std::string& path)
{
    if (path.empty())
        return nullptr;
    return tavrec::vm::As<ovrinengine::AudioClip>(ovrinengine::Resources::Load(tavrec::vm::String::New(path.c_str())));
}

void SoundStarted(const char* what, const std::string& path, Ref<ovrinengine::AudioClip> clip)
{
    if (path.empty())
        return; // its missing name is logged already
    gamelogin::Debuger::Log(tavrec::vm::String::New(
        ("ZemmoManager: " + std::string(what) + " " + path + (ovrinengine::Object::op_Implicit(clip) ? "" : " (missing)")).c_str()));
}
}

void ZemmoManager::OnPlaySoundBG()
{
    std::string path;
    switch (wartype)
    {
    case WarType::Chapter:
    case WarType::Wanted:
        path = SoundPath("SoundWarChapter");
        break;
    case WarType::Arena:
        path = SoundPath("SoundWarArena");
        break;
    case WarType::Contend:
    case WarType::functionaltest:
        path = SoundPath("SoundWarContend");
        break;
    default:
        path = "Audio/bg_zhanduo";
        break;
    }
    Battle_bgm = SoundClip(path);
    SoundStarted("music", path, Battle_bgm);
    gameui::SoundBase::SoleBGAudioClip(Battle_bgm);
}

void ZemmoManager::OnPlaySoundWin()
{
    const std::string path = SoundPath("SoundWin");
    if (!ovrinengine::Object::op_Implicit(Battle_Win))
        Battle_Win = SoundClip(path);
    SoundStarted("jingle", path, Battle_Win);
    gameui::SoundBase::SoleOneBGAudioClip(Battle_Win);
}

void ZemmoManager::OnPlaySoundFail()
{
    const std::string path = SoundPath("SoundFail");
    if (!ovrinengine::Object::op_Implicit(Battle_Lose))
        Battle_Lose = SoundClip(path);
    SoundStarted("jingle", path, Battle_Lose);
    gameui::SoundBase::SoleOneBGAudioClip(Battle_Lose);
}
}
