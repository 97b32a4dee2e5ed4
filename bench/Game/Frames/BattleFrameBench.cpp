// A frame of the battle level as the player runs it (the "MainGame" level of the game's content as
// WriteGameContent writes it: the camera, the battle scene with both grids, the manager and the
// battle screen) with 18 fighters on the field, nine a side on every cell of both grids, each
// playing its standing clip on its bones, against a frame of the sample writer's level
// (SampleFramePeer.h). The fight is paused once the teams stand on their cells, so that every timed
// frame draws all 18 (a turn would walk one off and the fallen would fade). Both are whole player
// frames at the same size, finished on the device. The goal is at most 1.5.
//
// Second, the three-wave chapter battle of tests/Game/Battle/battles/chapter3waves.json shown on the
// battle level at 8 times its speed, headless (its cameras off: no frame draws), from the fight's
// start to its result on the headless player's clock, against the plain C++ loop of the same battle
// over structs (plainloop::Battle: the rules, targets and waves this battle takes, the same
// generator in the same order). Before timing, the plain loop must play the bout system's actions
// as the battle screen plays them (the fight tool's run, tests/Game/Battle/Tool/Fight.h, whose
// records the battle milestone holds equal to the shown battle's) hit for hit, and the shown battle
// as many; the bout system's own computation is timed beside. The goal is at most 3: the units'
// components (walks, clips, strikes) cost the rest.
//
// Third, the switch from the main city to the battle level of the three-wave battle through the
// loading screen, as the navigation makes it (UIQuickEnter::LoadMainGame: the city's screenshot
// behind the loading level's tip and bar, the battle level loaded under it, the bar's creep of at
// most 0.02 a frame, its half second full, the wait for the battle's set-up, the screen's close),
// from the call to the loading screen gone, against the player's plain load of the same level from
// the same city (the level loaded whole, as a game without a loading screen switches, then its
// frames to the same set-up). Each run starts from the settled city, untimed; every frame is drawn,
// on the headless player's clock. The goal is at most 1.3.
//
// Fourth, 200 floating combat texts as the bars make them (the bar's text prefab, UI-kit labels)
// against 200 texts of the engine's canvas (Managed/UI's Text under one screen overlay canvas) of
// the same strings, font, size, colour and screen places, on the paused battle level of the first
// benchmark with its bars and effects hidden, the screen sized as the player's view sizes it. Each
// side's texts are made untimed; its frames, the first one's text building included, are timed.
// The goal is at most 1.5.
//
// Fifth, the opening story battle's frame (the "GuideGame" level: the camp screen confirmed, the
// story's heroes made, then its cutscene as it plays: the right team running in, the scenery's
// scroll, the first line typing in the dialogue box) against the battle level's frame with the same
// heroes on the same cells, paused in its fight as in the first benchmark. Every table of the
// content is handed over as the sign-in's configuration bundle hands it. Each iteration loads the
// story afresh, untimed to its cutscene, and times kStoryFrames frames; the peer times as many
// frames of the battle level. The goal is at most 1.2.

#include "Game/Battle/BattleFile.h"
#include "Game/Battle/CGameShowdata.tav.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/EffMessages.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/UIShowHp.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoManager2.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/CUILoad.tav.h"
#include "Game/UI/Guide/CUIGuide.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "bench/Game/Frames/SampleFramePeer.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/RemovedAtExit.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/LevelUnloadedAtEnd.h"
#include "tests/Game/Battle/Tool/Fight.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <fstream>
#include <memory>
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

// Tables of the content's, read as a sign-in's download leaves them.
void LoadTables(std::initializer_list<const char*> names)
{
    for (const char* name : names)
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

// The battle level in an arena battle of these two teams (nine against nine unless given), run to
// its fight and paused there once every fighter stands on the field; what went wrong otherwise.
std::string EnterBattle(const Started& started, tavrec::vm::ListOf<HeroProperty> left = nullptr,
                        tavrec::vm::ListOf<HeroProperty> right = nullptr)
{
    if (left == nullptr)
        left = NineHeroes();
    if (right == nullptr)
        right = NineHeroes();
    // What the battle level reads without a sign-in's download: the arena's map and the maps' scenery.
    LoadTables({"LocalData", "SceneMap"});
    UIGlobal::Reset();
    UIGlobal::playerdata = New<msg::PlayerData>();
    UIGlobal::warType = int32_t(gamebattle::WarType::Arena);
    UIGlobal::enemyData = New<tavrec::vm::corlib::List<FightData>>();
    UIGlobal::enemyData->Add(TeamOf(right));
    gamedata::LocalData::get_instance()->LoadRun = true;
    gamedata::LocalData::get_instance()->Load = false;
    GetTimeManager().SetFixedFrameStep(kFrameStep);
    if (!LoadLevel("MainGame"))
        return "no level MainGame";
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!engine::Object::op_Implicit(battle))
        return "the battle level has no battle manager";
    // The left side as the opening screens would leave the player's formation.
    battle->GameData->OneselfData->Clear();
    battle->GameData->OneselfData->Add(TeamOf(left));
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
    if (const int fighters = FightersOnTheField(battle); fighters != left->Count() + right->Count())
        return std::to_string(fighters) + " fighters on the field";
    return {};
}

// Forked before this process starts anything of the engine's.
const SamplePlayer& Sample()
{
    static const SamplePlayer s_Sample;
    return s_Sample;
}

// The game's player on its own data folder, started once; null when it did not start.
const Started* Game()
{
    static RemovedAtExit s_Game;
    static Started s_Battle;
    static const bool s_Started = [] {
        s_Game.path = (std::filesystem::temp_directory_path() / ("ovrin-battle-frame-bench-" + std::to_string(getpid()))).string();
        // The models are loaded from the data folder's bundles through web requests, as the player loads them.
        InstallWebRequestScriptHooks();
        return StartGame(s_Battle, s_Game.path);
    }();
    return s_Started ? &s_Battle : nullptr;
}

// Each iteration's run of both sides: reported as the medians of each side's runs and, as "ratio",
// the median of the iterations' own ratios.
struct PairedRuns
{
    std::vector<double> ours, peer, ratios;

    void Add(double oursSeconds, double peerSeconds)
    {
        ours.push_back(oursSeconds);
        peer.push_back(peerSeconds);
        ratios.push_back(peerSeconds > 0 ? oursSeconds / peerSeconds : 0);
    }
    void Report(benchmark::State& state, double items, double goal) const
    {
        ReportRatio(state, MedianOf(ours), MedianOf(peer), items, goal);
        state.counters["ratio"] = MedianOf(ratios);
    }
};

// The game's player on the battle level, its fight of 18 paused (EnterBattle); null, the benchmark
// skipped with why, otherwise.
const Started* GameInBattle(benchmark::State& state)
{
    const Started* game = Game();
    if (game == nullptr)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return nullptr;
    }
    if (const std::string failed = EnterBattle(*game); !failed.empty())
    {
        state.SkipWithError(("the battle level did not reach its fight with 18 fighters: " + failed).c_str());
        return nullptr;
    }
    return game;
}

void BM_BattleLevelFrame18Fighters_VsSampleLevelFrame(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const SamplePlayer& sample = Sample();
    const Started* game = Game();
    if (game == nullptr || sample.pid < 0)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    if (const std::string failed = EnterBattle(*game); !failed.empty())
    {
        state.SkipWithError(("the battle level did not reach its fight with 18 fighters: " + failed).c_str());
        return;
    }
    FramesAgainstTheSample(state, *game, sample);
    state.counters["fighters"] = FightersOnTheField(ZemmoManager::_instance);
    state.counters["battle_draw_calls"] = GetLastFrameDrawCalls();
}
BENCHMARK(BM_BattleLevelFrame18Fighters_VsSampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

const std::string kThreeWaves = std::string(OVRIN_BATTLE_FILES) + "/chapter3waves.json";
constexpr float kBattleSpeed = 8.0f;
// Frames the shown battle may take at its speed.
constexpr int kMostBattleFrames = 2000;

// The shown battle on a freshly loaded battle level, run to its fight with every camera off, then
// timed to its result; its seconds, the actions it played and the frames they took, or negative
// seconds and why not.
double ShownBattleSeconds(const Started& started, int& actions, int& fightFrames, std::string& failed)
{
    if (!gamebattle::ReadBattleFile(kThreeWaves, failed))
        return -1;
    // As the loading screen leaves it: the battle's set-up has not run.
    gamedata::LocalData::get_instance()->Load = false;
    GetTimeManager().SetFixedFrameStep(kFrameStep);
    if (!LoadLevel("MainGame"))
    {
        failed = "no level MainGame";
        return -1;
    }
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!engine::Object::op_Implicit(battle))
    {
        failed = "the battle level has no battle manager";
        return -1;
    }
    battle->G_time = kBattleSpeed;
    auto cameras = engine::Object::FindObjectsOfType(engine::TypeObjectOf<engine::Camera>());
    for (int32_t i = 0; i < cameras->Length(); ++i)
        if (Ref<engine::Camera> camera = tavrec::vm::As<engine::Camera>(cameras->Data()[i].Get()); engine::Object::op_Implicit(camera))
            camera->set_enabled(false);
    auto ended = [](Ref<ZemmoManager> b) { return !engine::Object::op_Implicit(b) || b->warstate == ZemmoManager::Win || b->warstate == ZemmoManager::Fail; };
    int frames = 0;
    for (; frames < kMostBattleFrames && !ended(battle) && battle->warstate != ZemmoManager::War; ++frames)
    {
        Frame(started);
        battle = ZemmoManager::_instance;
    }
    const int fightStart = frames;
    const double seconds = SecondsOf([&] {
        for (; frames < kMostBattleFrames && !ended(battle); ++frames)
        {
            Frame(started);
            battle = ZemmoManager::_instance;
        }
    });
    fightFrames = frames - fightStart;
    if (!engine::Object::op_Implicit(battle) || battle->warstate != ZemmoManager::Win)
    {
        failed = "the shown battle did not win within " + std::to_string(kMostBattleFrames) + " frames";
        return -1;
    }
    actions = battle->ID_war;
    return seconds;
}

// The same battle computed by the bout system alone, the fight tool's run without presentation:
// its seconds (the set-up not timed) and its actions.
double ComputedBattleSeconds(int& actions, std::string& failed)
{
    battletool::Fight fight;
    if (!fight.SetUp(kThreeWaves, failed, battletool::Computing::Unshown))
        return -1;
    const double seconds = SecondsOf([&] { fight.Run(); });
    actions = int(fight.Actions().size());
    return seconds;
}

namespace plainloop
{
// The three-wave battle as the plain C++ loop a user would write for it over structs (glibc's
// heap): the ring alternating the sides in cell order, the dead dropped as it is walked, the round
// counted where it comes round; the skill at 100 rage; the target rules of the battle's skills (the
// lane rule or the least life for the first target, alone, with its column or with its whole side);
// the base damage of attack over defence scaled by 90 to 109, the skill's ratio and flat harm, the
// dodge, block and critical rolls; 25 rage to the struck and to a normal attack's attacker; each
// fallen wave followed by the next, the ring built again and the rounds counted afresh. The same
// generator in the same order as the scripts'. The fighters' numbers are the game's own, read from
// the battle's set-up (not timed), as are the skills' rows.
struct Skill
{
    int ratio = 0, flat = 0;
    // 1 physical (against phydef), 2 magic (against magdef).
    int kind = 0;
    // The first target: 0 the lane rule, 1 the least life; then who else: 0 or 1 the first alone,
    // 2 its whole side (the first first), 5 the first's column.
    int firstRule = 0, areaRule = 0;
};

struct Fighter
{
    int team = 0, cell = 0, life = 0, fury = 0;
    int attack = 0, phydef = 0, magdef = 0, hit = 0, rat = 0, blo = 0, pen = 0, cri = 0, res = 0, criadd = 0;
    // 1 or 2: immune to physical or magic hits.
    int immunity = 0;
    float carxishu = 150;
    bool leader = false;
    Skill normal, skill;
};

struct Hit
{
    int team, cell, kind, hurt, fury;
};

// As the game's records number them: 1 normal attack, 2 skill; hits 2 and 3 immune, 4 dodge,
// 5 block, 6 critical, 8 hit.
struct Action
{
    int round, turn, team, cell, type, fury;
    int hitCount;
    std::array<Hit, 9> hits;
};

template <class T>
using Vector = std::vector<T, GlibcAllocator<T>>;

constexpr int kLaneOrders[3][9] = {{1, 4, 7, 2, 5, 8, 3, 6, 9}, {2, 5, 8, 1, 4, 7, 3, 6, 9}, {3, 6, 9, 2, 5, 8, 1, 4, 7}};

inline int Chance(int difference)
{
    return std::min(difference > -10 ? difference / 10 : 0, 100);
}

inline int Range(ScriptRandomState& random, int low, int high)
{
    return int(uint32_t(low) + ScriptRandomStep(random) % (uint32_t(high) - uint32_t(low)));
}

inline int Trunc(float value)
{
    return int(value);
}

struct Battle : GlibcHeapObject
{
    uint32_t seed = 0;
    int roundLimit = 20;
    Vector<Fighter> left;
    Vector<Vector<Fighter>> waves;
    Vector<Action> actions;

    // Into actions; true when the left side won.
    [[gnu::noinline]] bool Play()
    {
        ScriptRandomState random = ScriptRandomStateFromSeed(seed);
        actions.clear();
        Vector<Fighter> field = left;
        const size_t heroes = field.size();
        Vector<int> ring;
        // Each side's cells: the fighter's index into field, -1 when empty.
        std::array<std::array<int, 10>, 3> cells{};
        for (size_t wave = 0; wave < waves.size(); ++wave)
        {
            field.resize(heroes);
            field.insert(field.end(), waves[wave].begin(), waves[wave].end());
            for (auto& side : cells)
                side.fill(-1);
            for (size_t i = 0; i < field.size(); ++i)
                cells[size_t(field[i].team)][size_t(field[i].cell)] = int(i);
            ring.clear();
            for (size_t l = 0, r = heroes; l < heroes || r < field.size();)
            {
                for (; l < heroes; ++l)
                    if (field[l].life >= 1)
                    {
                        ring.push_back(int(l++));
                        break;
                    }
                for (; r < field.size(); ++r)
                    if (field[r].life >= 1)
                    {
                        ring.push_back(int(r++));
                        break;
                    }
            }
            int cursor = 0, turn = 0, round = 0;
            while (Stands(field, 1) && Stands(field, 2))
            {
                int at = cursor, acting = -1;
                while (!ring.empty())
                {
                    at %= int(ring.size());
                    if (field[size_t(ring[size_t(at)])].life >= 1)
                    {
                        acting = ring[size_t(at)];
                        cursor = at + 1;
                        break;
                    }
                    ring.erase(ring.begin() + at);
                }
                ++turn;
                if (at == 0)
                {
                    turn = 1;
                    ++round;
                }
                if (acting < 0 || round > roundLimit)
                    return false;
                Act(field, cells, acting, round, turn, random);
            }
            if (!Stands(field, 1))
                return false;
        }
        return true;
    }

    static bool Stands(const Vector<Fighter>& field, int team)
    {
        bool leader = false, living = false;
        for (const Fighter& f : field)
            if (f.team == team)
            {
                if (f.leader)
                {
                    leader = true;
                    if (f.life >= 1)
                        return true;
                }
                living = living || f.life >= 1;
            }
        return !leader && living;
    }

    void Act(Vector<Fighter>& field, const std::array<std::array<int, 10>, 3>& cells, int acting, int round, int turn,
             ScriptRandomState& random)
    {
        Fighter& actor = field[size_t(acting)];
        const bool skill = actor.fury >= 100;
        const Skill& use = skill ? actor.skill : actor.normal;
        Action& action = actions.emplace_back();
        action = Action{round, turn, actor.team, actor.cell, skill ? 2 : 1, skill ? 0 : 25, 0, {}};
        if (skill)
            actor.fury = 0;
        const auto& other = cells[size_t(actor.team == 1 ? 2 : 1)];
        auto living = [&](int cell) { return other[size_t(cell)] >= 0 && field[size_t(other[size_t(cell)])].life >= 1 ? other[size_t(cell)] : -1; };
        int first = -1;
        if (use.firstRule == 1)
        {
            for (int cell = 0; cell <= 9; ++cell)
                if (int i = living(cell); i >= 0 && (first < 0 || field[size_t(i)].life < field[size_t(first)].life))
                    first = i;
        }
        else
            for (int cell : kLaneOrders[(actor.cell - 1) % 3])
                if ((first = living(cell)) >= 0)
                    break;
        std::array<int, 9> struck{};
        int count = 0;
        if (use.areaRule == 2)
        {
            for (int cell = 1; cell <= 9; ++cell)
                if (int i = living(cell); i >= 0)
                    struck[size_t(count++)] = i;
            for (int k = count - 1; k >= 0; --k)
                if (struck[size_t(k)] == first)
                {
                    std::swap(struck[0], struck[size_t(k)]);
                    break;
                }
        }
        else if (use.areaRule == 5)
        {
            if (first >= 0)
                for (int lane = 0; lane < 3; ++lane)
                    if (int i = living(3 * ((field[size_t(first)].cell - 1) / 3) + lane + 1); i >= 0)
                        struck[size_t(count++)] = i;
        }
        else if (first >= 0)
            struck[size_t(count++)] = first;
        for (int k = 0; k < count; ++k)
        {
            Fighter& target = field[size_t(struck[size_t(k)])];
            Hit& hit = action.hits[size_t(action.hitCount++)];
            hit = Hit{target.team, target.cell, 0, 0, 0};
            // An immune target: its kind recorded, no hurt, no rage.
            if (target.immunity == use.kind)
            {
                hit.kind = use.kind == 1 ? 2 : 3;
                continue;
            }
            const int defence = use.kind == 1 ? target.phydef : target.magdef;
            int base = Trunc(float((actor.attack - defence) * Range(random, 90, 110)) * 0.01f);
            base = base < 0 ? 1 : base;
            const int raw = Trunc(float(base) * (float(use.ratio) * 0.01f)) + use.flat;
            const int y = Trunc(float(100 * Trunc(float(100 * raw) * 0.01f)) * 0.01f);
            const int damage = y >= 1 ? y + 30 : 31;
            if (Chance(actor.hit - target.rat) < Range(random, 0, 100))
                hit.kind = 4;
            else if (Chance(target.blo - actor.pen) > Range(random, 0, 100))
            {
                hit.kind = 5;
                hit.hurt = Trunc(float(damage) * 0.5f);
            }
            else if (Chance(actor.cri - target.res) > Range(random, 0, 100))
            {
                hit.kind = 6;
                hit.hurt = Trunc(float(target.criadd) + float(damage) * target.carxishu * 0.01f);
            }
            else
            {
                hit.kind = 8;
                hit.hurt = damage;
            }
            hit.hurt = std::max(hit.hurt, 1);
            hit.fury = 25;
            if (hit.kind != 4)
                target.life -= hit.hurt;
            target.fury += 25;
        }
        actor.fury += action.fury;
    }
};
}

namespace plainloop
{
Fighter FighterOf(Ref<gamebattle::ZemmoHero> hero, bool leader, std::string& failed)
{
    auto skillOf = [&failed](Ref<gamebattle::ZemmoAtSkill> use) {
        Skill skill;
        if (use.Get() == nullptr || (use->type2 != 1 && use->type2 != 2) || use->target_term > 1 ||
            (use->pos != 0 && use->pos != 1 && use->pos != 2 && use->pos != 5))
        {
            failed = "a fighter's skill takes a rule the plain loop does not have";
            return skill;
        }
        skill.ratio = int(use->harmratio);
        skill.flat = int(use->harm_num);
        skill.kind = int(use->type2);
        skill.firstRule = int(use->target_term);
        skill.areaRule = int(use->pos);
        return skill;
    };
    Fighter f;
    f.team = hero->TeamID;
    f.cell = int(hero->m_pos_ID);
    f.life = hero->Cur_lift;
    f.fury = hero->m_fury;
    f.attack = hero->get_getAttacak();
    f.phydef = hero->get_getPhydef();
    f.magdef = hero->get_getMagdef();
    f.hit = hero->get_getHit();
    f.rat = hero->get_getRat();
    f.blo = hero->get_getBlo();
    f.pen = hero->get_getPen();
    f.cri = hero->get_getCri();
    f.res = hero->get_getRes();
    f.criadd = hero->get_getCriadd();
    f.immunity = hero->immunity;
    f.carxishu = hero->Carxishu;
    f.leader = leader;
    f.normal = skillOf(hero->zemmoatpugong);
    f.skill = skillOf(hero->zemmoatskill);
    return f;
}

void AddTeam(Ref<gamebattle::ZemmoTeam> team, Vector<Fighter>& into, std::string& failed)
{
    tavrec::vm::ListOf<gamebattle::ZemmoHero> heroes = team->Heroes();
    for (int32_t i = 0; i < heroes->Count(); ++i)
    {
        Ref<gamebattle::ZemmoHero> hero = heroes->Get(i);
        into.push_back(FighterOf(hero, team->Is_hasLeader && ReferenceEquals(team->Leader, hero), failed));
    }
    std::sort(into.begin(), into.end(), [](const Fighter& a, const Fighter& b) { return a.cell < b.cell; });
}

// The battle's fighters, skills and seed as the fight tool sets the battle up, and the actions the
// bout system plays for it as the battle screen plays them (the shown battle's records); false
// with why. Both untimed.
bool SetUp(Battle& plain, std::vector<battletool::FightAction>& played, std::string& failed)
{
    nlohmann::json root;
    std::string tables;
    if (!gamebattle::ParseBattleFile(kThreeWaves, root, tables, failed))
        return false;
    plain.seed = root["seed"].get<uint32_t>();
    battletool::Fight fight;
    if (!fight.SetUp(kThreeWaves, failed, battletool::Computing::Shown))
        return false;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    plain.left.clear();
    plain.waves.clear();
    AddTeam(battle->ZemmoTeamLeft, plain.left, failed);
    for (int32_t w = 0; w < battle->ZemmoMonsterTeam->Count(); ++w)
        AddTeam(battle->ZemmoMonsterTeam->Get(w), plain.waves.emplace_back(), failed);
    if (!failed.empty())
        return false;
    fight.Run();
    played = fight.Actions();
    return true;
}

// Whether the plain loop played the bout system's actions, actor, kind, rage and every hit alike.
bool SameActions(const Vector<Action>& ours, const std::vector<battletool::FightAction>& theirs)
{
    if (ours.size() != theirs.size())
        return false;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const Action& a = ours[i];
        const battletool::FightAction& b = theirs[i];
        if (a.round != b.round || a.turn != b.turn || a.team != b.team || a.cell != b.cell || a.type != b.type || a.fury != b.fury ||
            size_t(a.hitCount) != b.hits.size())
            return false;
        for (size_t k = 0; k < b.hits.size(); ++k)
        {
            const Hit& h = a.hits[k];
            const battletool::FightHit& g = b.hits[k];
            if (h.team != g.team || h.cell != g.cell || h.kind != g.kind || h.hurt != g.hurt || h.fury != g.fury || g.drains != 0 ||
                g.rebound != 0 || !g.buffs.empty())
                return false;
        }
    }
    return true;
}

// Plays to take a plain battle's seconds over: one lasts a few microseconds.
constexpr int kPlays = 10000;

double Seconds(Battle& plain)
{
    return SecondsOf([&] {
               for (int i = 0; i < kPlays; ++i)
               {
                   benchmark::DoNotOptimize(plain.Play());
                   benchmark::DoNotOptimize(plain.actions.data());
               }
           }) /
           kPlays;
}
}

// The goal's peer is the plain C++ loop of the same battle over structs; the bout system's own
// computation of it is reported beside, as "bout_system_ms".
void BM_ThreeWaveBattleAt8xHeadless_VsPlainStructLoop(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Started* game = Game();
    if (game == nullptr)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    int shownActions = 0, computedActions = 0, fightFrames = 0;
    std::string failed;
    std::unique_ptr<plainloop::Battle> plain(new plainloop::Battle);
    std::vector<battletool::FightAction> played;
    if (ShownBattleSeconds(*game, shownActions, fightFrames, failed) < 0 || ComputedBattleSeconds(computedActions, failed) < 0 ||
        !plainloop::SetUp(*plain, played, failed))
    {
        state.SkipWithError(failed.c_str());
        return;
    }
    if (!plain->Play() || !plainloop::SameActions(plain->actions, played))
    {
        state.SkipWithError("the plain loop does not play the bout system's actions: not the same battle");
        return;
    }
    if (shownActions != int(plain->actions.size()) || computedActions != shownActions)
    {
        state.SkipWithError("the shown, the computed and the plain battle play different numbers of actions: not the same battle");
        return;
    }
    PairedRuns runs;
    std::vector<double> computedRuns;
    for (auto _ : state)
    {
        int ignored = 0;
        const double shown = ShownBattleSeconds(*game, ignored, fightFrames, failed);
        const double computed = ComputedBattleSeconds(ignored, failed);
        if (shown < 0 || computed < 0)
        {
            state.SkipWithError(failed.c_str());
            return;
        }
        runs.Add(shown, plainloop::Seconds(*plain));
        computedRuns.push_back(computed);
    }
    runs.Report(state, shownActions, 3.0);
    state.counters["actions"] = shownActions;
    state.counters["frames"] = fightFrames;
    state.counters["bout_system_ms"] = MedianOf(computedRuns) * 1e3;
}
BENCHMARK(BM_ThreeWaveBattleAt8xHeadless_VsPlainStructLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace switching
{
// The settled city, the three-wave battle's inputs read as the opening screens leave them; what went
// wrong otherwise.
std::string EnterCity(const Started& started)
{
    if (!LoadLevel("MainUI"))
        return "no level MainUI";
    gamedata::LocalData::get_instance()->LoadRun = true;
    for (int i = 0; i < kSettlingFrames; ++i)
        Frame(started);
    std::string failed;
    if (!gamebattle::ReadBattleFile(kThreeWaves, failed))
        return failed;
    return {};
}

bool BattleSetUp()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return engine::Object::op_Implicit(battle) && gamedata::LocalData::get_instance()->Load;
}

bool LoadingScreenUp()
{
    return engine::Object::op_Implicit(engine::Object::FindObjectOfType(engine::TypeObjectOf<gameui::CUILoad>()));
}

// Frames until done() or the battle's most frames; the frames run, or why not in failed.
template <class Done>
int FramesUntil(const Started& started, Done&& done, const char* what, std::string& failed)
{
    int frames = 0;
    for (; frames < kMostFramesToTheFight && !done(); ++frames)
        Frame(started);
    if (!done() && failed.empty())
        failed = std::string("the battle level was not ") + what + " within " + std::to_string(kMostFramesToTheFight) + " frames";
    return frames;
}
}

void BM_CityToBattleLevelThroughTheLoadingScreen_VsPlainLevelLoad(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Started* game = Game();
    if (game == nullptr)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    GetTimeManager().SetFixedFrameStep(kFrameStep);
    std::string failed = switching::EnterCity(*game);
    int oursFrames = 0, peerFrames = 0;
    auto ours = [&] {
        gameui::UIQuickEnter::LoadMainGame();
        oursFrames = switching::FramesUntil(
            *game, [] { return switching::BattleSetUp() && gamedata::LocalData::get_instance()->LoadRun && !switching::LoadingScreenUp(); },
            "set up with the loading screen gone", failed);
    };
    auto peer = [&] {
        gamedata::LocalData::get_instance()->Load = false;
        if (!LoadLevel("MainGame"))
            failed = "no level MainGame";
        peerFrames = switching::FramesUntil(*game, switching::BattleSetUp, "set up", failed);
    };
    auto backToTheCity = [&] {
        if (const std::string entered = switching::EnterCity(*game); failed.empty())
            failed = entered;
    };
    if (!failed.empty())
    {
        state.SkipWithError(failed.c_str());
        return;
    }
    PairedSideBySide(state, 1, 1, 1.3, ours, peer, backToTheCity);
    if (!failed.empty())
        state.SkipWithError(failed.c_str());
    state.counters["frames"] = oursFrames;
    state.counters["peer_frames"] = peerFrames;
}
BENCHMARK(BM_CityToBattleLevelThroughTheLoadingScreen_VsPlainLevelLoad)->Unit(benchmark::kMillisecond)->Iterations(9);

// A battle frame as it looks in a fight: the 18 fighters of the first benchmark with their life
// bars, 40 live effects (the content's shipped effect rows in turn, each from a fighter to the fighter
// facing it) and a floating hit text over every bar, against the same level's frame with the same
// fighters and neither bars, effects nor texts (the battle level before the bars and effects came).
// Effects end on their own clock and texts after half a second, so both are topped up between the
// frames, untimed: every timed frame of ours draws 40 effects and 18 texts, checked as it goes, and
// every frame of the peer none. The goal is at most 1.5.
namespace shown
{
constexpr int kLiveEffects = 40;
// The content's effect rows whose prefabs it ships (slash, arrow, burst).
constexpr uint32_t kContentEffectRows[] = {1, 2, 4};

tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>> Fighters(Ref<ZemmoManager> battle)
{
    tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>> fighters;
    for (Ref<gamebattle::ZemmoTeam> team : {battle->ZemmoTeamLeft, battle->ZemmoTeamRight})
    {
        tavrec::vm::ListOf<gamebattle::ZemmoHero> heroes = team->Heroes();
        for (int32_t i = 0; i < heroes->Count(); ++i)
            fighters.push_back(heroes->Get(i));
    }
    return fighters;
}

int LiveEffects(const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>>& fighters)
{
    int count = 0;
    for (const Ref<gamebattle::ZemmoHero>& hero : fighters)
        if (Ref<gamebattle::EffMessages> effects = hero->ZemmoEffMessages; engine::Object::op_Implicit(effects))
            for (int32_t i = 0; i < effects->list_eff->Count(); ++i)
                count += engine::Object::op_Implicit(effects->list_eff->Get(i)) ? 1 : 0;
    return count;
}

int LiveTexts(Ref<gamebattle::UIShowHp> bar)
{
    int count = 0;
    for (int32_t i = 0; i < bar->showObject->Count(); ++i)
        count += engine::Object::op_Implicit(bar->showObject->Get(i)) ? 1 : 0;
    return count;
}

// The effects up to kLiveEffects, the k-th from fighter k mod 18 to the one facing it, and a hit
// text on every bar without one; what went wrong otherwise.
std::string TopUp(const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>>& fighters)
{
    const int half = int(fighters.size()) / 2;
    for (int k = LiveEffects(fighters); k < kLiveEffects; ++k)
    {
        Ref<gamebattle::ZemmoHero> from = fighters[size_t(k % int(fighters.size()))];
        Ref<gamebattle::ZemmoHero> to = fighters[size_t((k + half) % int(fighters.size()))];
        Ref<gamedata::ConfigsData::TxtEff> row = gamedata::ConfigsData::Getcfg_TxtEff(kContentEffectRows[size_t(k) % std::size(kContentEffectRows)]);
        Ref<gamebattle::EffMessages> effects = from->ZemmoEffMessages;
        if (row.Get() == nullptr || !engine::Object::op_Implicit(effects))
            return "no effect row or effect manager";
        Ref<engine::GameObject> prefab = effects->FindObject(row->name);
        if (!engine::Object::op_Implicit(prefab))
            return "no effect prefab " + tavrec::vm::String::ToUtf8(row->name);
        const engine::Vector3 target = to->get_transform()->get_position();
        effects->CreatEFF(prefab, row, from->get_transform()->get_position(), target, target, 0);
    }
    if (const int live = LiveEffects(fighters); live != kLiveEffects)
        return std::to_string(live) + " live effects";
    for (const Ref<gamebattle::ZemmoHero>& hero : fighters)
    {
        Ref<gamebattle::UIShowHp> bar = hero->herosHp;
        if (!engine::Object::op_Implicit(bar))
            return "a fighter without a bar";
        if (LiveTexts(bar) == 0)
        {
            bar->OnLiftadjust(-35, 1);
            // The fight is paused, so a text's clock stands at 0 and its pop-in at scale 0 (nothing
            // drawn): the text is set where its pop-in ends, full size, as a paused fight's text is
            // once it has popped in.
            for (int32_t i = 0; i < bar->showObject->Count(); ++i)
                if (Ref<engine::GameObject> text = bar->showObject->Get(i); engine::Object::op_Implicit(text))
                    if (Ref<gamebattle::CGameShowdata> shown = uikit::ComponentOf<gamebattle::CGameShowdata>(text->get_transform().Get());
                        engine::Object::op_Implicit(shown))
                        shown->m_cleattime = std::max(shown->m_cleattime, 1.0f);
        }
        if (LiveTexts(bar) == 0)
            return "a bar shows no hit text";
    }
    return {};
}

void ShowBars(const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>>& fighters, bool shown)
{
    for (const Ref<gamebattle::ZemmoHero>& hero : fighters)
        if (Ref<gamebattle::UIShowHp> bar = hero->herosHp; engine::Object::op_Implicit(bar))
            bar->get_gameObject()->SetActive(shown);
}

// The effects and texts gone at once, as the peer's frames have none.
void ClearShows(const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>>& fighters)
{
    for (const Ref<gamebattle::ZemmoHero>& hero : fighters)
    {
        if (Ref<gamebattle::EffMessages> effects = hero->ZemmoEffMessages; engine::Object::op_Implicit(effects))
        {
            for (int32_t i = 0; i < effects->list_eff->Count(); ++i)
                if (Ref<engine::GameObject> effect = effects->list_eff->Get(i); engine::Object::op_Implicit(effect))
                    engine::Object::DestroyImmediate(effect.Get());
            effects->list_eff->Clear();
        }
        if (Ref<gamebattle::UIShowHp> bar = hero->herosHp; engine::Object::op_Implicit(bar))
        {
            for (int32_t i = 0; i < bar->showObject->Count(); ++i)
                if (Ref<engine::GameObject> text = bar->showObject->Get(i); engine::Object::op_Implicit(text))
                    engine::Object::DestroyImmediate(text.Get());
            bar->showObject->Clear();
        }
    }
}

// The seconds of kTimedFrames frames, each timed alone, with the shows topped up before each
// frame when `shows`; what went wrong in `failed`.
double Frames(const Started& started, const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>>& fighters, bool shows,
              std::string& failed)
{
    double seconds = 0;
    for (int i = 0; i < kTimedFrames && failed.empty(); ++i)
    {
        if (shows)
            failed = TopUp(fighters);
        else if (LiveEffects(fighters) != 0)
            failed = "the peer's frame has effects";
        seconds += SecondsOf([&] { Frame(started); });
    }
    return seconds;
}
}

void BM_BattleFrame40Effects18BarsAndTexts_VsBattleLevelFrame(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Started* game = GameInBattle(state);
    if (game == nullptr)
        return;
    LoadTables({"TxtEff"});
    const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>> fighters = shown::Fighters(ZemmoManager::_instance);
    std::string failed;
    // A run of each before the timing: the effects' prefabs loaded, the texts' font grown.
    shown::Frames(*game, fighters, true, failed);
    shown::ClearShows(fighters);
    PairedRuns runs;
    int oursDrawCalls = 0, peerDrawCalls = 0;
    for (auto _ : state)
    {
        shown::ShowBars(fighters, false);
        const double peer = shown::Frames(*game, fighters, false, failed);
        peerDrawCalls = GetLastFrameDrawCalls();
        shown::ShowBars(fighters, true);
        const double ours = shown::Frames(*game, fighters, true, failed);
        oursDrawCalls = GetLastFrameDrawCalls();
        shown::ClearShows(fighters);
        if (!failed.empty())
        {
            state.SkipWithError(failed.c_str());
            return;
        }
        runs.Add(ours, peer);
    }
    runs.Report(state, kTimedFrames, 1.5);
    state.counters["effects"] = shown::kLiveEffects;
    state.counters["fighters"] = double(fighters.size());
    state.counters["draw_calls"] = oursDrawCalls;
    state.counters["peer_draw_calls"] = peerDrawCalls;
}
BENCHMARK(BM_BattleFrame40Effects18BarsAndTexts_VsBattleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

namespace floating
{
constexpr int kTexts = 200;
// The texts' screen places: a grid of 10 columns and 20 rows over the frame.
constexpr int kColumns = 10, kRows = kTexts / kColumns;
// The bar's text prefab's label, in world units.
constexpr float kLabelFontSize = 28, kLabelWidth = 220, kLabelHeight = 36;
constexpr const char* kToolkitAssembly = "OvrinEngine.UI.dll";
constexpr const char* kCanvasTextShader = "UI/Default Font";

int32_t AmountOf(int k)
{
    return -(100 + k);
}

// The string a life-change text shows for AmountOf(k).
tavrec::vm::StringRef StringOf(int k)
{
    return tavrec::vm::String::New(std::to_string(AmountOf(k)).c_str());
}

engine::Vector2 ScreenPlaceOf(int k)
{
    return engine::Vector2{(float(k % kColumns) + 0.5f) * float(kWidth) / kColumns, (float(k / kColumns) + 0.5f) * float(kHeight) / kRows};
}

// The engine's canvas text as a game that uses it ships it: the toolkit's assembly listed after the
// game's, and its text shader mapped by name. False when either is missing.
bool StartCanvasText()
{
    MonoManager* manager = AccessMonoManager();
    if (manager == nullptr)
        return false;
    std::vector<std::string> names = manager->GetAssemblyNames();
    if (std::find(names.begin(), names.end(), kToolkitAssembly) == names.end())
    {
        names.push_back(kToolkitAssembly);
        manager->SetAssemblyNames(names);
        manager->AfterLoad(0);
    }
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
        return false;
    if (mapper->FindShader(kCanvasTextShader) == nullptr)
    {
        std::ifstream in(std::string(OVRIN_SHADER_FOLDER) + "/UI-DefaultFont.shader");
        std::stringstream text;
        text << in.rdbuf();
        auto* shader = CreateObjectFromCode<Shader>();
        if (!shader->SetScript(text.str()))
            return false;
        mapper->AddShader(shader, shader->GetName());
    }
    return manager->IsScriptingReady() && mapper->FindShader(kCanvasTextShader) != nullptr;
}

// Each side's texts, made untimed, then drawn over timed frames (`EachFrame` runs in the frame's
// time, the texts' own per-frame work where it lies outside the player's frame), then destroyed.
struct Side
{
    virtual ~Side() = default;
    virtual std::string Make() = 0;
    virtual void EachFrame() {}
    virtual void Destroy() = 0;
};

// The bar's way (UIShowHp's spawn of a life change): the text prefab instantiated at the place, sent
// "Onlift" with the amount. The battle is paused, so each text is set where its pop-in ends (its
// clock at 1: full size) and stays there, as a paused battle's texts do.
struct KitTexts final : Side
{
    tavrec::gc::Root<engine::GameObject> prefab;
    tavrec::gc::Root<engine::Camera> camera;
    float z = 0;
    tavrec::gc::ScannedVector<Ref<engine::GameObject>> made;

    std::string Make() override
    {
        for (int k = 0; k < kTexts; ++k)
        {
            const engine::Vector2 screen = ScreenPlaceOf(k);
            engine::Vector3 at = camera->ScreenToWorldPoint(engine::Vector3{screen.x, screen.y, 0});
            at.z = z;
            Ref<engine::GameObject> text = tavrec::vm::As<engine::GameObject>(
                engine::Object::Instantiate(prefab.Get(), at, engine::Quaternion::get_identity()).Get());
            if (!engine::Object::op_Implicit(text))
                return "the text prefab did not instantiate";
            int32_t amount = AmountOf(k);
            text->SendMessage(tavrec::vm::String::New("Onlift"), tavrec::vm::ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &amount)),
                              engine::SendMessageOptions::DontRequireReceiver);
            Ref<gamebattle::CGameShowdata> shown = uikit::ComponentOf<gamebattle::CGameShowdata>(text->get_transform().Get());
            if (!engine::Object::op_Implicit(shown) || !engine::Object::op_Implicit(shown->label))
                return "the text prefab has no floating text";
            if (tavrec::vm::String::ToUtf8(shown->label->get_text()) != std::to_string(AmountOf(k)))
                return "a floating text shows " + tavrec::vm::String::ToUtf8(shown->label->get_text());
            shown->m_cleattime = 1;
            text->get_transform()->set_position(at);
            made.push_back(text);
        }
        return {};
    }
    void Destroy() override
    {
        for (const Ref<engine::GameObject>& text : made)
            if (engine::Object::op_Implicit(text))
                engine::Object::DestroyImmediate(text.Get());
        made.clear();
    }
};

// What a user of the engine's canvas writes for the same texts: one overlay canvas, a Text a string,
// at the label's screen place and size, in its font and colour; each frame the user's floating-text
// script sets each text's scale from its pop-in, as the kit's texts do theirs.
struct CanvasTexts final : Side
{
    tavrec::gc::Root<engine::Font> font;
    engine::Color colour{};
    // The label's pixels per world unit of the battle's camera (an overlay canvas's unit is a pixel
    // of the screen, here the frame).
    float pixelsPerUnit = 1;
    tavrec::gc::Root<engine::GameObject> root;
    tavrec::gc::ScannedVector<Ref<ovrinengine::ui::Text>> made;

    std::string Make() override
    {
        root = tavrec::vm::New<engine::GameObject>(tavrec::vm::StringRef(tavrec::vm::String::New("FloatingTexts")));
        // A screen canvas as a level saves it: the mode is a saved setting the script API only reads.
        Ref<engine::Component> added = root->AddComponent(engine::TypeObjectOf<engine::Canvas>());
        auto* native = engine::Object::op_Implicit(added) ? dynamic_cast<::Canvas*>(::Object::FindByInstanceIDLocked(added->GetInstanceID())) : nullptr;
        if (native == nullptr)
            return "no canvas";
        native->SetRenderMode(kRenderModeScreenSpaceOverlay);
        for (int k = 0; k < kTexts; ++k)
        {
            auto go = tavrec::vm::New<engine::GameObject>();
            go->get_transform()->SetParent(root->get_transform(), false);
            Ref<ovrinengine::ui::Text> text =
                engine::ComponentAs<ovrinengine::ui::Text>(go->AddComponent(engine::TypeObjectOf<ovrinengine::ui::Text>()).Get());
            if (!engine::Object::op_Implicit(text))
                return "no canvas text: the toolkit's assembly did not load";
            Ref<engine::RectTransform> rect = text->get_rectTransform();
            const engine::Vector2 screen = ScreenPlaceOf(k);
            rect->set_anchoredPosition(engine::Vector2{screen.x - kWidth / 2.0f, screen.y - kHeight / 2.0f});
            rect->set_sizeDelta(engine::Vector2{kLabelWidth * pixelsPerUnit, kLabelHeight * pixelsPerUnit});
            text->set_font(font.Get());
            text->set_fontSize(int32_t(std::lround(kLabelFontSize * pixelsPerUnit)));
            text->set_alignment(engine::TextAnchor::MiddleCenter);
            text->set_color(colour);
            text->set_text(StringOf(k));
            made.push_back(text);
        }
        return {};
    }
    void EachFrame() override
    {
        for (const Ref<ovrinengine::ui::Text>& text : made)
            text->get_rectTransform()->set_localScale(engine::Vector3{1, 1, 1});
    }
    void Destroy() override
    {
        made.clear();
        if (engine::Object::op_Implicit(root.Get()))
            engine::Object::DestroyImmediate(root.Get());
    }
};

// The seconds of kTimedFrames frames of the side's texts; the last frame's draw calls in drawCalls.
double Frames(const Started& started, Side& side, int& drawCalls, std::string& failed)
{
    if (failed = side.Make(); !failed.empty())
        return 0;
    double seconds = 0;
    for (int i = 0; i < kTimedFrames; ++i)
        seconds += SecondsOf([&] {
            side.EachFrame();
            Frame(started);
        });
    drawCalls = GetLastFrameDrawCalls();
    side.Destroy();
    return seconds;
}
}

void BM_TwoHundredFloatingTextsAsKitLabels_VsCanvasText(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    // The screen the frame shows, as the player's view sizes it (the player owns it: started first):
    // an overlay canvas spans it.
    ScreenManager* screen = Game() != nullptr ? GetScreenManager() : nullptr;
    if (screen == nullptr)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    const int screenWidth = screen->GetWidth(), screenHeight = screen->GetHeight();
    screen->SetScreenSize(float(kWidth), float(kHeight));
    struct ScreenRestored
    {
        ScreenManager* screen;
        int width, height;
        ~ScreenRestored() { screen->SetScreenSize(float(width), float(height)); }
    } restored{screen, screenWidth, screenHeight};
    const Started* game = GameInBattle(state);
    if (game == nullptr)
        return;
    if (!floating::StartCanvasText())
    {
        state.SkipWithError("the engine's canvas text did not start (its assembly or its shader)");
        return;
    }
    const tavrec::gc::ScannedVector<Ref<gamebattle::ZemmoHero>> fighters = shown::Fighters(ZemmoManager::_instance);
    Ref<gamebattle::UIShowHp> bar = fighters.front()->herosHp;
    Ref<engine::Camera> camera = engine::Camera::get_main();
    if (!engine::Object::op_Implicit(bar) || !engine::Object::op_Implicit(bar->m_howlift) || !engine::Object::op_Implicit(camera))
    {
        state.SkipWithError("no bar with a text prefab, or no main camera");
        return;
    }
    shown::ShowBars(fighters, false);
    floating::KitTexts kit;
    kit.prefab = bar->m_howlift.Get();
    kit.camera = camera.Get();
    kit.z = fighters.front()->get_transform()->get_position().z;
    // The canvas texts take the kit's texts' font, colour and on-screen size.
    floating::CanvasTexts canvas;
    {
        std::string failed = kit.Make();
        if (failed.empty())
        {
            Ref<gamebattle::CGameShowdata> shown = uikit::ComponentOf<gamebattle::CGameShowdata>(kit.made.front()->get_transform().Get());
            canvas.font = shown->label->get_trueTypeFont().Get();
            canvas.colour = shown->label->get_color();
        }
        kit.Destroy();
        if (!failed.empty() || !engine::Object::op_Implicit(canvas.font.Get()))
        {
            state.SkipWithError(failed.empty() ? "the kit's texts have no font" : failed.c_str());
            return;
        }
    }
    canvas.pixelsPerUnit = float(kHeight) / (2.0f * camera->get_orthographicSize());
    std::string failed;
    int kitDrawCalls = 0, canvasDrawCalls = 0;
    Frame(*game);
    const int baseDrawCalls = GetLastFrameDrawCalls();
    // A run of each before the timing: the font grown for both sizes.
    floating::Frames(*game, kit, kitDrawCalls, failed);
    floating::Frames(*game, canvas, canvasDrawCalls, failed);
    PairedRuns runs;
    for (auto _ : state)
    {
        const double ours = floating::Frames(*game, kit, kitDrawCalls, failed);
        const double peer = floating::Frames(*game, canvas, canvasDrawCalls, failed);
        if (failed.empty() && (kitDrawCalls <= baseDrawCalls || canvasDrawCalls <= baseDrawCalls))
            failed = "a side's texts were not drawn";
        if (!failed.empty())
        {
            state.SkipWithError(failed.c_str());
            return;
        }
        runs.Add(ours, peer);
    }
    shown::ShowBars(fighters, true);
    runs.Report(state, kTimedFrames, 1.5);
    state.counters["texts"] = floating::kTexts;
    state.counters["base_draw_calls"] = baseDrawCalls;
    state.counters["kit_draw_calls"] = kitDrawCalls;
    state.counters["canvas_draw_calls"] = canvasDrawCalls;
}
BENCHMARK(BM_TwoHundredFloatingTextsAsKitLabels_VsCanvasText)->Unit(benchmark::kMillisecond)->Iterations(20);


namespace storyframe
{
using gamebattle::ZemmoManager2;
using HeroList = tavrec::vm::corlib::List<Ref<HeroProperty>>;

// Frames timed of the story's cutscene from its start, 8 s: scene 1's entrance (30 frames), the
// scenery's scroll (about 80), then the first line typing in the dialogue box, as most of the
// story's frames show it.
constexpr int kStoryFrames = 240;
// Frames the story may take from the camp's confirmation to its cutscene (the heroes are made a
// hundredth of a second apart).
constexpr int kMostFramesToTheCutscene = 300;

// Every table of the content handed over by name as the sign-in's configuration bundle hands its
// text assets over (the story's three kept for the story's start, the others read at once); once
// a process.
void LoadEveryTable()
{
    static const bool s_Loaded = KeptOnPurpose("every table of the content, which the game reads once a process", [] {
        std::vector<std::filesystem::path> tables;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(OVRIN_GAME_CONTENT) + "/Tables"))
            if (entry.path().extension() == ".csv")
                tables.push_back(entry.path());
        std::sort(tables.begin(), tables.end());
        for (const std::filesystem::path& table : tables)
        {
            std::ifstream file(table);
            std::ostringstream rows;
            rows << file.rdbuf();
            auto* asset = CreateObjectFromCode<TextAsset>();
            asset->SetName(table.stem().string().c_str());
            asset->SetScript(rows.str());
            gamedata::DispatchConfigAsset(static_cast<engine::TextAsset*>(ToManagedObject(ObjectToScriptingWrapper(asset))));
        }
        return true;
    });
    (void)s_Loaded;
}

int Fighters(Ref<ZemmoManager2> story)
{
    return story->listHers->Count() + story->listHersArena->Count();
}

// The story level loaded afresh, its camp confirmed as the camp screen's button confirms it, run to
// the first frame of its cutscene with every story hero made; null and why not otherwise.
Ref<ZemmoManager2> StartStory(const Started& started, std::string& failed)
{
    LoadEveryTable();
    UIGlobal::Reset();
    UIGlobal::playerdata = New<msg::PlayerData>();
    gamedata::LocalData::get_instance()->Load = false;
    GetTimeManager().SetFixedFrameStep(kFrameStep);
    if (!LoadLevel("GuideGame"))
    {
        failed = "no level GuideGame";
        return nullptr;
    }
    for (int i = 0; i < kSettlingFrames; ++i)
        Frame(started);
    Ref<ZemmoManager2> story = tavrec::vm::As<ZemmoManager2>(ZemmoManager::_instance.Get());
    if (!engine::Object::op_Implicit(story) || !engine::Object::op_Implicit(story->cuiGuide))
    {
        failed = "the story level has no story manager or no camp screen";
        return nullptr;
    }
    story->cuiGuide->SelectCamp();
    story->cuiGuide->OnSetName();
    for (int i = 0; i < kMostFramesToTheCutscene && story->warstate != ZemmoManager::Takesplace; ++i)
    {
        Frame(started);
        story = tavrec::vm::As<ZemmoManager2>(ZemmoManager::_instance.Get());
        if (!engine::Object::op_Implicit(story))
        {
            failed = "the story ended before its cutscene";
            return nullptr;
        }
    }
    if (story->warstate != ZemmoManager::Takesplace)
    {
        failed = "the story stands in state " + std::to_string(story->warstate) + ", not in its cutscene";
        return nullptr;
    }
    if (const int made = story->Zemmoheros->heroteam->Count() + story->ZemmoherosArena->heroteam->Count(); made != Fighters(story))
    {
        failed = std::to_string(made) + " of the story's " + std::to_string(Fighters(story)) + " heroes made";
        return nullptr;
    }
    return story;
}

void BM_StoryBattleFrame_VsBattleLevelFrame(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Started* game = Game();
    if (game == nullptr)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    PairedRuns runs;
    int storyDrawCalls = 0, battleDrawCalls = 0, fighters = 0, typed = 0;
    for (auto _ : state)
    {
        std::string failed;
        Ref<ZemmoManager2> story = StartStory(*game, failed);
        if (story == nullptr)
        {
            state.SkipWithError(("the story did not reach its cutscene: " + failed).c_str());
            return;
        }
        // The same heroes for the battle level, kept across the level's change.
        const tavrec::gc::Root<HeroList> left(story->listHers.Get()), right(story->listHersArena.Get());
        fighters = Fighters(story);
        const double storySeconds = SecondsOf([&] {
            for (int i = 0; i < kStoryFrames; ++i)
                Frame(*game);
        });
        storyDrawCalls = GetLastFrameDrawCalls();
        story = tavrec::vm::As<ZemmoManager2>(ZemmoManager::_instance.Get());
        if (!engine::Object::op_Implicit(story) || story->warstate != ZemmoManager::Takesplace)
        {
            state.SkipWithError("the story left its cutscene within the timed frames");
            return;
        }
        if (!engine::Object::op_Implicit(story->Dialogue) || story->Dialogue->mOffset == 0)
        {
            state.SkipWithError("the story's first line was not typing by the last timed frame");
            return;
        }
        typed = story->Dialogue->mOffset;
        if (failed = EnterBattle(*game, left.Get(), right.Get()); !failed.empty())
        {
            state.SkipWithError(("the battle level did not reach its fight with the story's heroes: " + failed).c_str());
            return;
        }
        const double battleSeconds = SecondsOf([&] {
            for (int i = 0; i < kStoryFrames; ++i)
                Frame(*game);
        });
        battleDrawCalls = GetLastFrameDrawCalls();
        runs.Add(storySeconds, battleSeconds);
    }
    runs.Report(state, kStoryFrames, 1.2);
    state.counters["fighters"] = fighters;
    state.counters["story_draw_calls"] = storyDrawCalls;
    state.counters["typed_characters"] = typed;
    state.counters["battle_draw_calls"] = battleDrawCalls;
}
BENCHMARK(BM_StoryBattleFrame_VsBattleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(7);
}
}
