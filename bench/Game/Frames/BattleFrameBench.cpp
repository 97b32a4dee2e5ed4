// A frame of the battle level as the player runs it (the "MainGame" level of the game's content as
// WriteGameContent writes it: the camera, the battle scene with both grids, the manager and the
// battle screen) with 18 fighters on the field, nine a side on every cell of both grids, each
// playing its standing clip on its bones, against a frame of the sample writer's level
// (SampleFramePeer.h). The fight is paused once the teams stand on their cells, so that every timed
// frame draws all 18 (a turn would walk one off and the fallen would fade). Both are whole player
// frames at the same size, finished on the device. The goal is at most 1.5.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "bench/Game/Frames/SampleFramePeer.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebattle::FightData;
using gamebattle::HeroProperty;
using gamebattle::ZemmoManager;
using gameui::UIGlobal;
using tavrec::vm::New;
using tavrec::vm::Ref;
using namespace gameframes;

constexpr int kFightersASide = 9;
// Frames the battle may take from the level's start to its fight (the models' preloading, the
// teams' entry), on the headless player's clock: a thirtieth of a second a frame.
constexpr int kMostFramesToTheFight = 600;
constexpr float kFrameStep = 1.0f / 30.0f;

// Nine heroes, one a cell, of the content's characters in turn.
tavrec::vm::ListOf<HeroProperty> NineHeroes()
{
    static const char* const models[] = {"knight", "archer", "mage", "hero_nvjing_09"};
    auto heroes = New<tavrec::vm::corlib::List<Ref<HeroProperty>>>();
    for (uint32_t cell = 1; cell <= kFightersASide; ++cell)
    {
        Ref<HeroProperty> hero = New<HeroProperty>();
        hero->formatSlot = cell;
        hero->cardName = tavrec::vm::String::New(models[cell % 4]);
        hero->name = hero->cardName;
        hero->con = 10000;
        hero->attack = 100;
        hero->AttackType = 1;
        heroes->Add(hero);
    }
    return heroes;
}

FightData TeamOf(tavrec::vm::ListOf<HeroProperty> heroes)
{
    FightData team{};
    team.hero = heroes;
    team.rune = New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    return team;
}

// The content's tables the battle level reads without a sign-in's download: the arena's map and
// the maps' scenery.
void LoadBattleTables()
{
    for (const char* name : {"LocalData", "SceneMap"})
    {
        std::ifstream file(std::string(OVRIN_GAME_CONTENT) + "/Tables/" + name + ".csv");
        std::ostringstream rows;
        rows << file.rdbuf();
        gamedata::ConfigsData::ReadConfigText(tavrec::vm::String::New(name), tavrec::vm::String::New(rows.str().c_str()));
    }
}

// Active fighters of both teams on the field.
int FightersOnTheField(Ref<ZemmoManager> battle)
{
    int count = 0;
    for (Ref<gamebattle::ZemmoTeam> team : {battle->ZemmoTeamLeft, battle->ZemmoTeamRight})
    {
        tavrec::vm::ListOf<gamebattle::ZemmoHero> heroes = team->Heroes();
        for (int32_t i = 0; i < heroes->Count(); ++i)
            count += heroes->Get(i)->get_gameObject()->get_activeInHierarchy() ? 1 : 0;
    }
    return count;
}

// The battle level in an arena battle of nine against nine, run to its fight and paused there;
// what went wrong otherwise.
std::string EnterBattle(const Started& started)
{
    LoadBattleTables();
    UIGlobal::Reset();
    UIGlobal::playerdata = New<msg::PlayerData>();
    UIGlobal::warType = int32_t(gamebattle::WarType::Arena);
    UIGlobal::enemyData = New<tavrec::vm::corlib::List<FightData>>();
    UIGlobal::enemyData->Add(TeamOf(NineHeroes()));
    gamedata::LocalData::get_instance()->LoadRun = true;
    GetTimeManager().SetFixedFrameStep(kFrameStep);
    if (!LoadLevel("MainGame"))
        return "no level MainGame";
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!engine::Object::op_Implicit(battle))
        return "the battle level has no battle manager";
    // The left side as the opening screens would leave the player's formation.
    battle->GameData->OneselfData->Clear();
    battle->GameData->OneselfData->Add(TeamOf(NineHeroes()));
    for (int i = 0; i < kMostFramesToTheFight && battle->warstate != ZemmoManager::War; ++i)
    {
        Frame(started);
        battle = ZemmoManager::_instance;
        if (!engine::Object::op_Implicit(battle))
            return "the battle ended before its fight";
    }
    if (battle->warstate != ZemmoManager::War)
        return "the battle stands in state " + std::to_string(battle->warstate) + ", not in its fight";
    battle->IsPlay = false;
    for (int i = 0; i < kSettlingFrames; ++i)
        Frame(started);
    if (const int fighters = FightersOnTheField(battle); fighters != 2 * kFightersASide)
        return std::to_string(fighters) + " fighters on the field";
    return {};
}

void BM_BattleLevelFrame18Fighters_VsSampleLevelFrame(benchmark::State& state)
{
    // Forked before this process starts anything of the engine's.
    static const SamplePlayer s_Sample;
    static RemovedAtExit s_Game;
    static Started s_Battle;
    static const bool s_Started = [] {
        s_Game.path = (std::filesystem::temp_directory_path() / ("ovrin-battle-frame-bench-" + std::to_string(getpid()))).string();
        // The models are loaded from the data folder's bundles through web requests, as the player loads them.
        InstallWebRequestScriptHooks();
        return StartGame(s_Battle, s_Game.path);
    }();
    if (!s_Started || s_Sample.pid < 0)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    if (const std::string failed = EnterBattle(s_Battle); !failed.empty())
    {
        state.SkipWithError(("the battle level did not reach its fight with 18 fighters: " + failed).c_str());
        return;
    }
    if (s_Sample.Run() < 0)
    {
        state.SkipWithError("the sample's player did not start on an OpenGL ES 3.0 device");
        return;
    }
    std::vector<double> battleRuns, sampleRuns, ratios;
    for (auto _ : state)
    {
        const double battle = TimedFrames(s_Battle);
        const double sample = s_Sample.Run();
        battleRuns.push_back(battle);
        sampleRuns.push_back(sample);
        ratios.push_back(sample > 0 ? battle / sample : 0);
    }
    ReportRatio(state, MedianOf(battleRuns), MedianOf(sampleRuns), kTimedFrames, 1.5);
    state.counters["ratio"] = MedianOf(ratios);
    state.counters["fighters"] = FightersOnTheField(ZemmoManager::_instance);
    state.counters["battle_draw_calls"] = GetLastFrameDrawCalls();
}
BENCHMARK(BM_BattleLevelFrame18Fighters_VsSampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
}
