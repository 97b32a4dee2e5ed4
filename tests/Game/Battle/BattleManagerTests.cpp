// The battle manager on a stepped clock, headless: the states from the scene's start to the fight,
// each mode's input, preparation and creation, the turn pacing, the units spawned from the model
// cache, the turn ring, fallen teams and waves, and the battles that cannot be set up.

#include "Game/Battle/BattleFile.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/SceneSprite.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Game/Battle/RuneFixture.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace battletest
{
namespace
{
using gamebattle::FightData;
using gamebattle::HeroProperty;
using gamebattle::WarType;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoHeroState;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoRuneField;
using gamebattle::ZemmoTeam;
using gameui::UIGlobal;
using tavrec::vm::New;
namespace String = tavrec::vm::String;

// Twenty frames a second. Times are measured in whole frames, so the tolerances below are given in
// multiples of this step.
constexpr float kStep = 0.05f;

// Reads the file whole, line breaks included; a file that cannot be opened gives an empty string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hands the rows to the game's own config reader under the table's name. Tests load a table again
// to put other rows under ids the set-up has used.
void LoadTable(const char* name, const std::string& rows)
{
    gamedata::ConfigsData::ReadConfigText(String::New(name), String::New(rows.c_str()));
}

// The card doubles as the name, and the spawners look the model up by it, so a test picks a model
// by the card it gives. The cell is not checked here: a test passes 0 and 10 on purpose.
Ref<HeroProperty> HeroOn(uint32_t cell, const char* card, uint32_t leader = 0)
{
    Ref<HeroProperty> hero = New<HeroProperty>();
    hero->formatSlot = cell;
    hero->leader = leader;
    hero->cardName = String::New(card);
    hero->name = String::New(card);
    hero->con = 1000;
    hero->attack = 100;
    return hero;
}

// FightData is copied by value while its lists are shared handles. Both lists are created here,
// empty if nothing is given, so a caller can add to them at once, even through a copy.
FightData TeamOf(std::initializer_list<Ref<HeroProperty>> heroes, uint32_t owner = 0)
{
    FightData team{};
    team.PlayerID = owner;
    team.hero = New<tavrec::vm::corlib::List<Ref<HeroProperty>>>();
    team.rune = New<tavrec::vm::corlib::List<Ref<msg::Rune>>>();
    for (const Ref<HeroProperty>& hero : heroes)
        team.hero->Add(hero);
    return team;
}

// Lays out small tables, a model cache and a player, and opens battles the way the scene does.
// Several tests with a table of cases call SetUp and TearDown again around each case, so both must
// stand being run twice in a row.
class BattleManagerTest : public BattleTest
{
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        UIGlobal::Reset();
        // The recorded calls are later compared as a whole list, so those of an earlier test must
        // be gone.
        gameui::ClearRecordedCalls();
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        local->Load = false;
        local->LoadRun = true;
        local->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
        // The monsters of the battle tables (9001 a wolf, 9002 a shade), a team of each with the wolf
        // leading, and a section of three waves on map 20001.
        LoadTable("Monster", FileText(std::string(OVRIN_BATTLE_TABLES) + "/Monster.csv"));
        // After the name come the six cells, each an id and a type, then the leader's cell. So
        // 7001 has units on cells 1, 2 and 4 with cell 1 leading, and 7002 on cells 1 and 6 with
        // leader cell 0, for none.
        LoadTable("MonsterTeam", "7001,wolves,9001:1,9002:1,0:0,9001:1,0:0,0:0,1,3\n"
                                 "7002,shades,9002:1,0:0,0:0,0:0,0:0,9002:1,0,4\n");
        LoadTable("FB_Section", "30001,three waves,c,1,5,3,7001,7002,7001,0,0,0,0,0,1,s,,20001\n"
                                "30002,one wave,c,1,5,1,7002,0,0,0,0,0,0,0,1,s,,20002\n");
        // The modes without a section take their maps from these entries: 20010 for the arena and
        // versus, 20020 for the boss, 20040 for a city.
        LoadTable("LocalData", "ArenaID,20010\nBossMapID,20020\nGuideMapID,20030\nCityMap1ID,20040\n");
        // City 10001's two garrison rows (a wolf pack and a shade) and another city's.
        LoadTable("CityMap", "8001,10001,9001:1,9001:1,0:0,0:0,0:0,0:0,0,3\n8002,10002,9002:1,0:0,0:0,0:0,0:0,0:0,0,3\n"
                             "8003,10001,9002:1,0:0,0:0,0:0,0:0,0:0,0,3\n");
        // hero_nvjing_09 is the model a unit falls back on when its own is missing, so it has to
        // be in the cache too.
        for (const char* model : {"mon_wolf", "mon_shade", "hero_a", "hero_nvjing_09"})
            AddModel(model);
        UIGlobal::playerdata = New<msg::PlayerData>();
        UIGlobal::playerdata->set_PlayerId(77);
        UIGlobal::playerdata->set_Lv(50);
    }

    void TearDown() override
    {
        // KeepUnits adds a living unit again on each call, so the list is full of repeats. Once
        // destroyed, a unit converts to false and its other entries are skipped.
        for (auto& made : m_Units)
            if (engine::Object::op_Implicit(made))
                engine::Object::DestroyImmediate(made);
        m_Units.clear();
        gamedata::LocalData::get_instance()->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
        gamedata::LocalData::get_instance()->Load = false;
        UIGlobal::Reset();
        BattleTest::TearDown();
    }

    // A model the cache found nowhere (kept as none, not looked for again).
    void AddMissingModel(const char* name)
    {
        // The entry has a name and no object, which is how the cache says that a model was looked
        // for and not found.
        Ref<gamedata::GameHero> entry = New<gamedata::GameHero>();
        entry->name = String::New(name);
        entry->num = 1;
        gamedata::LocalData::get_instance()->heros->Add(entry);
    }

    // A model in the cache: an inactive object with the unit's components.
    void AddModel(const char* name)
    {
        Ref<engine::GameObject> model = MakeObject(name);
        // The model is switched off before it gets its components, so they are not woken on the
        // object that units are made from.
        model->SetActive(false);
        model->AddComponent(engine::TypeObjectOf<ZemmoHero>());
        model->AddComponent(engine::TypeObjectOf<gamebattle::CBuffManager>());
        model->AddComponent(engine::TypeObjectOf<gamebattle::CGiftMessages>());
        Ref<gamedata::GameHero> entry = New<gamedata::GameHero>();
        entry->name = String::New(name);
        entry->obj = model;
        entry->num = 1;
        gamedata::LocalData::get_instance()->heros->Add(entry);
    }

    // The battle scene's manager for the mode, woken as the scene loads.
    Ref<ZemmoManager> OpenBattle(WarType mode, bool onlong = true)
    {
        // The manager takes its mode and the player's input as it wakes, so the mode and what the
        // test puts into UIGlobal must be set before the scene is switched on below.
        UIGlobal::warType = int32_t(mode);
        Ref<engine::GameObject> scene = MakeObject("battle");
        // While the object is inactive the new component does not wake, which leaves time to set
        // Onlong.
        scene->SetActive(false);
        Ref<ZemmoManager> battle =
            engine::ComponentAs<ZemmoManager>(scene->AddComponent(engine::TypeObjectOf<ZemmoManager>()).Get());
        battle->Onlong = onlong;
        scene->SetActive(true);
        // The opening screen's team for the left: three heroes on the first column.
        if (auto teams = battle->GameData->OneselfData; teams->Count() == 1 && teams->Get(0).hero->Count() == 0)
        {
            // Get returns a copy of the team. Replacing its hero list changes that copy alone, so
            // it has to be written back with Set.
            FightData own = teams->Get(0);
            own.hero = TeamOf({HeroOn(1, "hero_a"), HeroOn(2, "hero_a"), HeroOn(3, "hero_a")}).hero;
            teams->Set(0, own);
        }
        return battle;
    }

    // Frames until the condition holds, at most the seconds given; the states passed, in order.
    std::vector<int> RunUntil(Ref<ZemmoManager> battle, const std::function<bool()>& done, float seconds)
    {
        // The first entry is the state at the call. The state is looked at after each frame, so
        // one entered and left within a frame is not listed.
        std::vector<int> states{battle->warstate};
        // The condition is asked before each frame: if it holds already, no frame runs. Running
        // out of time is not reported, so callers check the outcome themselves.
        for (float t = 0; t < seconds && !done(); t += kStep)
        {
            Frame(kStep);
            if (states.back() != battle->warstate)
                states.push_back(battle->warstate);
            KeepUnits(battle);
        }
        return states;
    }

    // Lists the units of both sides for destruction. It has to run while the teams still hold
    // them, which is why RunUntil calls it after each frame.
    void KeepUnits(Ref<ZemmoManager> battle)
    {
        for (auto teams : {battle->Oneselfhero, battle->ZemmoMonsterTeam})
            for (int32_t i = 0; i < teams->Count(); ++i)
                teams->Get(i)->heroteam->ForEach([this](int32_t, Ref<ZemmoHero> hero) {
                    if (engine::Object::op_Implicit(hero))
                        m_Units.push_back(hero->get_gameObject().Get());
                });
    }

    static std::vector<int> Cells(Ref<ZemmoTeam> team)
    {
        std::vector<int> cells;
        team->heroteam->ForEach([&cells](int32_t cell, Ref<ZemmoHero>) { cells.push_back(cell); });
        return cells;
    }

    tavrec::gc::ScannedVector<engine::Object*> m_Units;
};

TEST_F(BattleManagerTest, EachModePreparesItsInputAndSceneAndCreatesBothSides)
{
    struct Case
    {
        const char* what;
        WarType mode;
        int vsSlot;
        // Expected: the map, the waves, the left teams, the right teams, the local player's side,
        // whether this client computes, its player number, whether runes are used.
        uint32_t map;
        int waves;
        int leftTeams;
        int rightTeams;
        int playerLR;
        bool computes;
        int playerNumber;
        bool runes;
        // The opponents the opening screen gives (a player's team, or a city's garrison).
        bool opponents = true;
    };
    // With no slot chosen the client computes as player 1 on the left; slot 2 makes it player 2 on
    // the right, not computing. The city without garrison gets two teams, from rows 8001 and 8003,
    // as row 8002 belongs to city 10002.
    const Case cases[] = {
        {"a chapter of three waves", WarType::Chapter, 0, 20001, 3, 1, 3, 1, false, 0, true},
        {"an arena battle", WarType::Arena, 0, 20010, 1, 1, 1, 1, false, 0, true},
        {"versus, no side chosen: this client computes", WarType::VSMODE, 0, 20010, 1, 1, 1, 1, true, 1, true},
        {"versus on the right", WarType::VSPVP, 2, 20010, 1, 1, 1, 2, false, 2, true},
        // Without its boss row the boss battle has no right side (and leaves, as below).
        {"the boss battle: no runes", WarType::BossMode, 0, 20020, 1, 1, 0, 1, false, 0, false},
        {"a city without garrison: one wave, a team of each of its map rows", WarType::Contend, 0, 20040, 1, 1, 2, 1, false, 0,
         true, false},
        {"a garrisoned city: its garrison's team", WarType::Contend, 0, 20040, 1, 1, 1, 1, false, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture's own set-up has run already; this one gives each case fresh tables, models
        // and globals.
        SetUp();
        // Section, versus team and city are set for each mode alike, so the expected maps also
        // show that a mode reads its own input and not another's.
        UIGlobal::curSection = New<msg::Section>();
        UIGlobal::curSection->set_SectionId(30001);
        UIGlobal::VS_Slot = c.vsSlot;
        UIGlobal::VSHero = TeamOf({HeroOn(2, "hero_a"), HeroOn(5, "hero_a")});
        if (c.opponents)
            UIGlobal::enemyData->Add(TeamOf({HeroOn(1, "hero_a")}));
        UIGlobal::curCity = New<msg::City>();
        UIGlobal::curCity->set_CityId(10001);
        Ref<ZemmoManager> battle = OpenBattle(c.mode);
        // Checked before a frame has run: these values are settled once the manager has woken.
        EXPECT_EQ(battle->GameData->PlayerLR, c.playerLR);
        EXPECT_EQ(battle->Servercline->IS_Server, c.computes);
        EXPECT_EQ(battle->Servercline->players_ID, c.playerNumber);
        EXPECT_EQ(battle->mfuwen->Is_useFuwen, c.runes);
        // The map id is known by the time the manager has left Loading_ and Ready; the units of
        // both sides come over the following frames.
        RunUntil(battle, [&] { return battle->warstate != ZemmoManager::Ready && battle->warstate != ZemmoManager::Loading_; }, 1);
        EXPECT_EQ(battle->Map_ID, c.map);
        EXPECT_EQ(battle->UIShowFuwen, !c.runes);
        RunUntil(battle, [&] { return battle->LoadLeft && battle->LoadRight; }, 2);
        EXPECT_TRUE(battle->LoadLeft);
        EXPECT_TRUE(battle->LoadRight) << "the right side is complete";
        EXPECT_EQ(battle->m_monwar_num, c.waves);
        EXPECT_EQ(battle->Oneselfhero->Count(), c.leftTeams);
        EXPECT_EQ(battle->ZemmoMonsterTeam->Count(), c.rightTeams);
        TearDown();
    }
}

TEST_F(BattleManagerTest, AChapterRunsFromTheSceneToTheFightAndItsTurnsArePaced)
{
    UIGlobal::curSection = New<msg::Section>();
    UIGlobal::curSection->set_SectionId(30002);
    Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter);
    EXPECT_EQ(battle->warstate, ZemmoManager::Loading_) << "woken";
    EXPECT_TRUE(ReferenceEquals(ZemmoManager::_instance, battle));
    const std::vector<int> states = RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
    // Start makes it ready and the same frame's update prepares the battle.
    EXPECT_EQ(states, (std::vector<int>{ZemmoManager::Loading_, ZemmoManager::Init, ZemmoManager::Takesplace, ZemmoManager::War}));
    EXPECT_FALSE(battle->Loading) << "the preloading ended the loading";
    EXPECT_TRUE(battle->is_GameInit);
    // The wave of two shades on cells 1 and 6 faces the player's six placeholder heroes off real data.
    EXPECT_EQ(Cells(battle->ZemmoTeamRight), (std::vector<int>{1, 6}));
    EXPECT_FALSE(battle->ZemmoTeamRight->Is_hasLeader) << "leader cell 0";
    battle->ZemmoTeamRight->heroteam->ForEach([](int32_t cell, Ref<ZemmoHero> unit) {
        EXPECT_EQ(unit->Leader, 0);
        EXPECT_EQ(int32_t(unit->m_pos_ID), cell);
        EXPECT_EQ(unit->TeamID, 2);
        EXPECT_TRUE(unit->get_gameObject()->get_activeSelf()) << "on the field";
        EXPECT_EQ(unit->herostate, ZemmoHeroState::stand);
    });

    // The first turn 2.0 s after the fight starts, the next 0.5 s after the hero stopped acting.
    auto turns = [&] { return battle->mainwar.Get() != nullptr ? battle->mainwar->H_luenhui + 100 * battle->mainwar->m_bout : 0; };
    // Runs frames until the turn number changes and gives the time that took. The number adds 100
    // for each round to the turn within it, so turn 3 of round 1 reads 103 and a turn counter that
    // starts over is still seen as a change. If none comes, the result is about the limit and the
    // caller's comparison fails.
    auto secondsToNextTurn = [&](float most) {
        const int before = turns();
        float waited = 0;
        for (; turns() == before && waited < most; waited += kStep)
            Frame(kStep);
        return waited;
    };
    // Accepts 2.0 to 2.1 s, that is 40 to 42 frames: the turn comes with the frame that passes the
    // pause, and one more is allowed.
    EXPECT_NEAR(secondsToNextTurn(3), 2.0f + kStep, kStep + 1e-3f);
    ASSERT_TRUE(engine::Object::op_Implicit(battle->m_at_Zemmo));
    // Held chosen to act (the action itself would end within the frames below).
    battle->m_at_Zemmo->herostate = ZemmoHeroState::attack_reserve;
    const int acting = turns();
    // Twenty frames are one second, twice the 0.5 s pause, so a turn that ignored the acting hero
    // would show.
    for (int i = 0; i < 20; ++i)
        Frame(kStep);
    EXPECT_EQ(turns(), acting) << "no turn while the hero acts";
    battle->m_at_Zemmo->herostate = ZemmoHeroState::stand;
    EXPECT_NEAR(secondsToNextTurn(2), 0.5f + kStep, kStep + 1e-3f);

    // Paused: the units stand, no turn runs.
    battle->IsPlay = false;
    const int paused = turns();
    for (int i = 0; i < 40; ++i)
        Frame(kStep);
    EXPECT_EQ(turns(), paused);
}

TEST_F(BattleManagerTest, ABattleThatCannotBeSetUpLeavesForThePreviousScreen)
{
    struct Case
    {
        const char* what;
        WarType mode;
        bool onlong;
        const char* logged;
    };
    const Case cases[] = {
        {"a mode without a creation step", WarType::Tiltyard, true, "battle mode 3 has no creation step"},
        {"no mode at all", WarType::None, true, "battle mode 0 has no creation step"},
        {"a wave list of only zeros", WarType::Chapter, true, "the battle has no right team"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        UIGlobal::curSection = New<msg::Section>();
        UIGlobal::curSection->set_SectionId(30002);
        // The row takes the place of the set-up's 30002: it still announces one wave, but its wave
        // ids are all 0. A later SetUp loads the good row again.
        if (c.mode == WarType::Chapter)
            LoadTable("FB_Section", "30002,no wave,c,1,5,1,0,0,0,0,0,0,0,0,1,s,,20002\n");
        ovrintest::LogCapture log;
        Ref<ZemmoManager> battle = OpenBattle(c.mode, c.onlong);
        RunUntil(battle, [&] { return battle->Is_GameOver; }, 3);
        EXPECT_TRUE(battle->Is_GameOver) << "never stuck in Init";
        // Half a second more, to see that the manager does not start over or leave a second time:
        // the comparison below allows a single call.
        for (int i = 0; i < 10; ++i)
            Frame(kStep);
        EXPECT_EQ(battle->warstate, ZemmoManager::Loading_) << "standing still until the level changes";
        EXPECT_TRUE(log.HasMessageContaining(c.logged));
        EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade2(MainUI)"});
        TearDown();
    }
}

TEST_F(BattleManagerTest, ABattleOffPlaceholderDataStillLoadsAndStarts)
{
    UIGlobal::curSection = New<msg::Section>();
    UIGlobal::curSection->set_SectionId(30002);
    ovrintest::LogCapture log;
    Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter, false);
    RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
    EXPECT_EQ(battle->warstate, ZemmoManager::War);
    EXPECT_TRUE(log.HasMessageContaining("runs off placeholder data"));
    EXPECT_EQ(battle->listHers->Count(), 6) << "the six placeholder records";
}

TEST_F(BattleManagerTest, AShownBattleIsFoughtByItsHeroesActionsToItsResult)
{
    // The fight's skills, and the monsters' normal attacks as copies of its plain strike.
    std::string skills = FileText(std::string(OVRIN_BATTLE_FOLDER) + "/battles/tables/HeroSkill.csv");
    // The first row with its line break. Below, what follows its first comma is put behind a new
    // id, so a row "3001,x,y" would give "3002,x,y" and "3003,x,y".
    const std::string first = skills.substr(0, skills.find('\n') + 1);
    for (const char* id : {"3002", "3003"})
        skills += id + first.substr(first.find(','));
    LoadTable("HeroSkill", skills);
    UIGlobal::curSection = New<msg::Section>();
    UIGlobal::curSection->set_SectionId(30002);
    Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter);
    // own is a copy, but its hero list is the stored one, so the changes to the heroes reach the
    // battle without writing the team back.
    FightData own = battle->GameData->OneselfData->Get(0);
    // Strong enough to end the wave within a few rounds.
    for (int32_t i = 0; i < own.hero->Count(); ++i)
    {
        Ref<HeroProperty>(own.hero->Get(i))->id_Pugong = 3001;
        Ref<HeroProperty>(own.hero->Get(i))->attack = 1500;
        Ref<HeroProperty>(own.hero->Get(i))->hit = 5000;
    }
    RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
    ASSERT_EQ(battle->warstate, ZemmoManager::War);
    ASSERT_FALSE(battle->AIData) << "shown: the rules leave the life to the strikes";

    // Every acting hero walks off its place and back; the life changes only with its strikes.
    int walks = 0, deaths = 0;
    // A fallen hero stays in the dead state for many frames and the condition runs before each;
    // the list makes sure that a hero counts as one death.
    tavrec::gc::ScannedVector<ZemmoHero*> seenDead;
    // The condition also does the watching: it runs once a frame and looks at both sides' heroes
    // before it says whether the fight is decided.
    RunUntil(battle, [&] {
        for (auto teams : {battle->Oneselfhero, battle->ZemmoMonsterTeam})
            for (int32_t i = 0; i < teams->Count(); ++i)
                teams->Get(i)->heroteam->ForEach([&](int32_t, Ref<ZemmoHero> hero) {
                    if (!engine::Object::op_Implicit(hero))
                        return;
                    // This counts frames with a hero at that point and not separate walks, so the
                    // total is merely checked for being above 0.
                    if (hero->herostate == ZemmoHeroState::attack_runing && hero->m_jingshen)
                        ++walks;
                    if (hero->herostate == ZemmoHeroState::dead &&
                        std::find(seenDead.begin(), seenDead.end(), hero.Get()) == seenDead.end())
                    {
                        seenDead.push_back(hero.Get());
                        ++deaths;
                    }
                });
        return battle->warstate == ZemmoManager::Win || battle->warstate == ZemmoManager::Fail;
    }, 120);
    EXPECT_TRUE(battle->warstate == ZemmoManager::Win || battle->warstate == ZemmoManager::Fail) << battle->warstate;
    EXPECT_GT(walks, 0) << "heroes reached their striking places";
    EXPECT_GE(deaths, 1) << "the fallen side's heroes died on the field";
    Ref<ZemmoTeam> fallen = battle->warstate == ZemmoManager::Win ? battle->ZemmoTeamRight : battle->ZemmoTeamLeft;
    EXPECT_TRUE(fallen->OnIsFail());
}

TEST_F(BattleManagerTest, ItsSetUpDealsThePlayersRunesAndGivesAnAutoBattleItsRunePlayer)
{
    struct Case
    {
        bool autoBattle;
        WarType mode;
        int cards; // each hand after the set-up
    };
    const Case cases[] = {{false, WarType::Chapter, 2}, {true, WarType::Chapter, 2}, {false, WarType::BossMode, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.mode)) + (c.autoBattle ? " auto" : ""));
        // Emptied for each case, so that runes 41 and 42 are the whole table.
        gamedata::ConfigsData::cfg_runeSkill->Clear();
        // Each battle's start empties the model cache: the next one finds its models again.
        gamedata::LocalData::get_instance()->Load = false;
        gamedata::LocalData::get_instance()->heros = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
        for (const char* model : {"mon_wolf", "mon_shade", "hero_a", "hero_nvjing_09"})
            AddModel(model);
        // One rune for the own team's deck, one for the other's.
        RuneSkillRow(41, 1);
        RuneSkillRow(42, 2);
        UIGlobal::curSection = New<msg::Section>();
        UIGlobal::curSection->set_SectionId(30002);
        Ref<ZemmoManager> battle = OpenBattle(c.mode);
        battle->mainui = MakeScreen();
        FightData own = battle->GameData->OneselfData->Get(0);
        own.rune = RuneList({41, 42});
        own.AI_play = c.autoBattle;
        // Unlike the hero edits of the test above, the new rune list and the AI_play flag live in
        // the copy, so the team has to be stored again.
        battle->GameData->OneselfData->Set(0, own);
        RunUntil(battle, [&] { return battle->warstate == ZemmoManager::Takesplace; }, 5);
        if (c.mode == WarType::BossMode)
        {
            // This battle has no boss row and leaves without reaching Takesplace, so the run above
            // ends by time and the checks on the field do not apply.
            EXPECT_EQ(ZemmoRuneField::HandCount(battle, 1), 0) << "the boss battle plays no runes";
            engine::Object::DestroyImmediate(battle->get_gameObject());
            continue;
        }
        ASSERT_EQ(battle->warstate, ZemmoManager::Takesplace);
        Ref<ZemmoRuneField> runes = battle->runefield;
        ASSERT_TRUE(engine::Object::op_Implicit(runes));
        EXPECT_TRUE(ReferenceEquals(runes->get_gameObject(), battle->get_gameObject()));
        EXPECT_EQ(ZemmoRuneField::HandCount(battle, 1), c.cards);
        EXPECT_EQ(ZemmoRuneField::HandCount(battle, 2), c.cards);
        EXPECT_EQ(engine::Object::op_Implicit(runes->cruneonselfAI), c.autoBattle) << "auto battle's rune player";
        EXPECT_FALSE(engine::Object::op_Implicit(runes->cruneEnemyAI)) << "the monsters' side plays no runes";
        // The cases share one set-up, so the manager is destroyed here; otherwise it would go on
        // being updated beside the next one.
        engine::Object::DestroyImmediate(battle->get_gameObject());
    }
    gamedata::ConfigsData::cfg_runeSkill->Clear();
}

TEST_F(BattleManagerTest, AChapterTalksOnlyTheFirstTime)
{
    // The second entry does not touch curTalk. It finds the 0 the first battle left there, which
    // is what stops the talk from coming again.
    for (int entry : {1, 2})
    {
        SCOPED_TRACE(entry);
        UIGlobal::curSection = New<msg::Section>();
        UIGlobal::curSection->set_SectionId(30002);
        if (entry == 1)
            UIGlobal::curTalk = 1;
        Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter);
        RunUntil(battle, [&] { return battle->warstate == ZemmoManager::Init; }, 1);
        EXPECT_EQ(battle->has_Dialogue, entry == 1);
        EXPECT_EQ(UIGlobal::curTalk, 0);
        engine::Object::DestroyImmediate(battle->get_gameObject());
    }
}

TEST_F(BattleManagerTest, TheCameraIsRepositionedOrTheMainCameraFitted)
{
    for (bool preset : {true, false})
    {
        SCOPED_TRACE(preset ? "a preset camera" : "the main camera");
        UIGlobal::curSection = New<msg::Section>();
        UIGlobal::curSection->set_SectionId(30002);
        // No tag is set, so without a preset the manager has the name and the camera component to
        // find it by.
        Ref<engine::GameObject> camera = MakeObject(preset ? "preset" : "Main Camera");
        camera->AddComponent(engine::TypeObjectOf<engine::Camera>());
        Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter);
        if (preset)
            battle->GameCamera = camera;
        RunUntil(battle, [&] { return battle->warstate == ZemmoManager::Init; }, 1);
        ASSERT_TRUE(ReferenceEquals(battle->GameCamera, camera));
        Ref<engine::Camera> lens = engine::ComponentAs<engine::Camera>(camera->GetComponent(engine::TypeObjectOf<engine::Camera>()).Get());
        // A preset camera is moved to a fixed place. The main camera gets a size that falls as the
        // view widens: an aspect of 1.6 gives 320, an aspect of 2 gives 256.
        if (preset)
        {
            const engine::Vector3 at = camera->get_transform()->get_position();
            EXPECT_EQ(at.x, 0.0f);
            EXPECT_EQ(at.y, 1000.0f);
            EXPECT_EQ(at.z, -600.0f);
        }
        else
            EXPECT_NEAR(lens->get_orthographicSize(), 1.6f / lens->get_aspect() * 320.0f, 1e-3f);
        EXPECT_TRUE(ReferenceEquals(gamedata::LocalData::get_instance()->GameCamera, lens));
        engine::Object::DestroyImmediate(battle->get_gameObject());
        engine::Object::DestroyImmediate(camera);
    }
}
}
}

namespace battletest
{
namespace
{
// The preloading's and the spawners' steps, driven by hand: one MoveNext a step.
class SpawningTest : public BattleManagerTest
{
protected:
    // A manager of the mode that the frame does not run, its input given by the test.
    Ref<ZemmoManager> HandBattle(WarType mode)
    {
        // The mode is set on the manager itself and not through UIGlobal. A test fills in the wave
        // list, teams and player that its coroutine uses.
        Ref<ZemmoManager> battle = ZemmoManager::Standalone();
        m_Units.push_back(battle->get_gameObject().Get());
        battle->wartype = mode;
        ZemmoManager::_instance = battle;
        return battle;
    }

    // Steps the coroutine to its end; the waits it yielded, in seconds.
    static std::vector<float> Steps(Ref<tavrec::vm::corlib::IEnumerator> steps)
    {
        std::vector<float> waits;
        // The limit of 100 ends the loop for a coroutine that never finishes, so the test fails on
        // the number of waits and does not hang.
        while (steps->MoveNext() && waits.size() < 100)
        {
            // A yield that is not a WaitForSeconds is recorded as -1, which matches no expected
            // wait.
            Ref<engine::WaitForSeconds> wait = tavrec::vm::As<engine::WaitForSeconds>(steps->get_Current().Get());
            waits.push_back(wait.Get() != nullptr ? wait->m_Seconds : -1.0f);
        }
        return waits;
    }
};

TEST_F(SpawningTest, WavesSpawnAUnitAStepAndSkipZeros)
{
    struct Case
    {
        const char* what;
        std::vector<uint32_t> waves;
        size_t waits;
        std::vector<std::vector<int>> cells;
        std::vector<int> leaderCell; // 0: no leader
    };
    // A team costs one wait for each of its six cells, filled or not: 7001 spawns three units in
    // six waits, and two teams take twelve. A 0 in place of a team costs nothing.
    const Case cases[] = {
        {"[t, 0, 0]: one team, six waits, the wolf leading", {7001, 0, 0}, 6, {{1, 2, 4}}, {1}},
        {"[0, 0, 0]: none, at once", {0, 0, 0}, 0, {}, {}},
        {"two teams: a monster id 0 still costs its wait", {7001, 7002}, 12, {{1, 2, 4}, {1, 6}}, {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoManager> battle = HandBattle(WarType::Chapter);
        for (uint32_t id : c.waves)
            battle->MonsterTeam->Add(id);
        const std::vector<float> waits = Steps(battle->CreatMon());
        KeepUnits(battle);
        EXPECT_EQ(waits, std::vector<float>(c.waits, 0.02f));
        EXPECT_TRUE(battle->LoadRight);
        ASSERT_EQ(battle->ZemmoMonsterTeam->Count(), int32_t(c.cells.size()));
        for (size_t t = 0; t < c.cells.size(); ++t)
        {
            Ref<ZemmoTeam> team = battle->ZemmoMonsterTeam->Get(int32_t(t));
            EXPECT_EQ(Cells(team), c.cells[t]);
            EXPECT_EQ(team->Is_hasLeader, c.leaderCell[t] != 0);
            team->heroteam->ForEach([&](int32_t cell, Ref<ZemmoHero> unit) {
                EXPECT_EQ(unit->Leader, cell == c.leaderCell[t] ? 1 : 0) << cell;
                EXPECT_FALSE(unit->get_gameObject()->get_activeSelf()) << "out of sight until the wave enters";
                EXPECT_EQ(unit->get_transform()->get_position().x, 1000.0f);
            });
            if (c.leaderCell[t] != 0)
                EXPECT_TRUE(ReferenceEquals(team->Leader, team->Find(c.leaderCell[t])));
        }
        // In this order the fixture's own set-up serves the first case, and the set-up after the
        // last case is undone by the fixture's own tear-down.
        TearDown();
        SetUp();
    }
}

TEST_F(SpawningTest, AnActivityWaveWithoutALeaderIsShuffledInTheTableAndOneWithAKeepsItsOrder)
{
    Ref<ZemmoManager> battle = HandBattle(WarType::ChapterMode);
    battle->MonsterTeam->Add(7002);
    battle->MonsterTeam->Add(7001);
    // Reads the ids of a wave's cells from the table itself, since it is the row that the shuffle
    // changes.
    auto order = [](uint32_t id) {
        std::vector<uint32_t> ids;
        Ref<gamedata::ConfigsData::MonsterTeam> row = gamedata::ConfigsData::Getcfg_monsterteam(id);
        for (int32_t k = 0; k < row->team->Count(); ++k)
            ids.push_back(row->team->Get(k)->id);
        return ids;
    };
    const std::vector<uint32_t> led = order(7001);
    bool shuffled = false;
    // A shuffle can leave the row looking the same: two equal shades on six cells make just 15
    // different layouts. Up to eight battles are therefore tried before the test calls the row
    // unshuffled.
    for (int battleNumber = 0; battleNumber < 8 && !shuffled; ++battleNumber)
    {
        // Taken anew each time, because a change made by one battle stays in the table for the
        // next.
        const std::vector<uint32_t> before = order(7002);
        // The units of the battle before are already listed by KeepUnits, so dropping the teams
        // loses none of them.
        battle->ZemmoMonsterTeam->Clear();
        Steps(battle->CreatMonChapterMode());
        KeepUnits(battle);
        shuffled = order(7002) != before;
        EXPECT_EQ(order(7001), led) << "a team with a leader keeps the table's order";
    }
    EXPECT_TRUE(shuffled) << "the leaderless row's cells move in the table";
}

TEST_F(SpawningTest, AMissingModelFallsBackOnTheUnitOnlyAndABadCellIsLeftOut)
{
    Ref<ZemmoManager> battle = HandBattle(WarType::Arena);
    AddMissingModel("no_such_model");
    tavrec::vm::ListOf<HeroProperty> records = TeamOf({HeroOn(1, "no_such_model"), HeroOn(10, "hero_a"), HeroOn(0, "hero_a"),
                                           HeroOn(5, "hero_a", 1)}).hero;
    ovrintest::LogCapture log;
    Ref<ZemmoTeam> team = battle->CreatHeroTeam(records, true);
    KeepUnits(battle);
    // The team is returned to the caller, and KeepUnits looks in the battle's two lists alone, so
    // its units are listed here as well.
    for (int32_t i = 0; i < team->HeroCount(); ++i)
        m_Units.push_back(team->Heroes()->Get(i)->get_gameObject().Get());
    EXPECT_EQ(Cells(team), (std::vector<int>{1, 5})) << "cells 10 and 0 are left out";
    EXPECT_EQ(log.CountMessagesContaining("outside 1 to 9"), 2u);
    EXPECT_EQ(String::ToUtf8(team->Find(1)->hero_name), "hero_nvjing_09") << "the unit takes the fallback";
    EXPECT_EQ(String::ToUtf8(records->Get(0)->cardName), "no_such_model") << "the screens' record keeps its own card";
    EXPECT_TRUE(team->AI_Play);
    EXPECT_TRUE(ReferenceEquals(team->Leader, team->Find(5)));
    EXPECT_EQ(team->Find(5)->Leader, 1);
}

// The battle's records are the attribute cache's: a model the content lacks falls back on the units
// alone, and the records the team screen reads keep each hero's own card.
TEST_F(SpawningTest, AMissingModelLeavesTheScreensRecordsTheirOwnCards)
{
    std::string error;
    ASSERT_TRUE(gamebattle::ReadBattleFile(std::string(OVRIN_BATTLE_FOLDER) + "/battles/short.json", error)) << error;
    const std::pair<uint32_t, const char*> cards[] = {{1, "card_Aric"}, {2, "card_Bela"}, {3, "card_Cato"}};
    // The three cards are put into the cache as not found, which forces each of the three units
    // onto the fallback model.
    for (const auto& [cid, card] : cards)
        AddMissingModel(card);
    Ref<ZemmoManager> battle = HandBattle(WarType::Chapter);
    Ref<ZemmoTeam> team = battle->CreatHeroTeam(gamebattle::CHeroData::GetFormatHeros(), false);
    for (int32_t i = 0; i < team->HeroCount(); ++i)
        m_Units.push_back(team->Heroes()->Get(i)->get_gameObject().Get());
    ASSERT_EQ(team->HeroCount(), 3);
    team->heroteam->ForEach([](int32_t, Ref<ZemmoHero> unit) { EXPECT_EQ(String::ToUtf8(unit->hero_name), "hero_nvjing_09"); });
    for (const auto& [cid, card] : cards)
    {
        // The record is fetched again from the attribute cache after the units exist: had the
        // spawner written the fallback into the record, its name would show here.
        Ref<HeroProperty> shown = gamebattle::CHeroData::GetHeroPro(cid);
        ASSERT_NE(shown.Get(), nullptr) << cid;
        EXPECT_EQ(String::ToUtf8(shown->cardName), card);
    }
}

TEST_F(SpawningTest, ThePreloadingLoadsEveryModelAStepAndThenEndsTheLoading)
{
    Ref<ZemmoManager> battle = HandBattle(WarType::Chapter);
    battle->Chapter_num = 30002; // one wave of two shades
    for (const char* name : {"hero_b", "foe_a", "foe_b"})
        AddModel(name);
    battle->GameData->OneselfData->Add(TeamOf({HeroOn(1, "hero_a"), HeroOn(2, "hero_b")}));
    // foe_a is there twice on purpose: it costs a step of its own, yet must not get a second entry
    // in the cache.
    battle->GameData->enemyData->Add(TeamOf({HeroOn(1, "foe_a"), HeroOn(2, "foe_b"), HeroOn(3, "foe_a")}));
    Ref<tavrec::vm::corlib::IEnumerator> steps = battle->AddHeromoxing();
    ASSERT_TRUE(steps->MoveNext()) << "the names are collected and the wave list read in the first step";
    // The section's three wave columns are taken as they stand, 7002, 0 and 0, so the list has
    // three entries for one wave.
    EXPECT_EQ(battle->MonsterTeam->Count(), 3);
    EXPECT_TRUE(battle->Loading);
    // Counts the waits after the first MoveNext, which has already given one.
    int loads = 0;
    while (steps->MoveNext())
    {
        ++loads;
        Ref<engine::WaitForSeconds> wait = tavrec::vm::As<engine::WaitForSeconds>(steps->get_Current().Get());
        ASSERT_NE(wait.Get(), nullptr);
        EXPECT_FLOAT_EQ(wait->m_Seconds, 0.01f) << "a name a hundredth of a second";
    }
    // 2 own + 3 opponents' + 2 monsters, one a step: seven waits in all, the last load ends it.
    EXPECT_EQ(loads + 1, 7);
    EXPECT_FALSE(battle->Loading);
    // Adds one for each entry with a wanted name, so a name cached twice would bring the sum above
    // 5.
    size_t cached = 0;
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    for (const char* name : {"hero_a", "hero_b", "foe_a", "foe_b", "mon_shade"})
        for (int32_t i = 0; i < local->heros->Count(); ++i)
            cached += String::ToUtf8(local->heros->Get(i)->name) == name ? 1 : 0;
    EXPECT_EQ(cached, 5u) << "each name once in the cache";
}

TEST_F(SpawningTest, AnEmptyPreloadingEndsAtOnce)
{
    Ref<ZemmoManager> battle = HandBattle(WarType::Arena);
    // With no teams and no waves there is no name to load, so the first step ends the coroutine.
    EXPECT_FALSE(battle->AddHeromoxing()->MoveNext());
    EXPECT_FALSE(battle->Loading);
}
}
}

namespace battletest
{
namespace
{
TEST_F(BattleManagerTest, ThreeWavesComeInOneSecondAfterEachFallThenTheBattleIsWon)
{
    UIGlobal::curSection = New<msg::Section>();
    UIGlobal::curSection->set_SectionId(30001);
    Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter);
    RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
    ASSERT_EQ(battle->warstate, ZemmoManager::War);
    for (int wave = 1; wave <= 3; ++wave)
    {
        SCOPED_TRACE(wave);
        EXPECT_EQ(battle->m_Curwar_num, wave);
        // The wave number counts from 1 and the list of teams from 0.
        EXPECT_TRUE(ReferenceEquals(battle->ZemmoTeamRight, battle->ZemmoMonsterTeam->Get(wave - 1)));
        // The life is set to 0 directly, without a blow, so the wave falls when the fight looks at
        // the teams for its next turn.
        tavrec::vm::ListOf<ZemmoHero> foes = battle->ZemmoTeamRight->Heroes();
        for (int32_t i = 0; i < foes->Count(); ++i)
            foes->Get(i)->Cur_lift = 0;
        RunUntil(battle, [&] { return battle->warstate != ZemmoManager::War; }, 3);
        ASSERT_EQ(battle->warstate, ZemmoManager::Haswar) << "the wave fell at the next turn";
        if (wave == 3)
        {
            RunUntil(battle, [&] { return battle->warstate != ZemmoManager::Haswar; }, 1);
            EXPECT_EQ(battle->FXServer, 5);
            EXPECT_EQ(battle->warstate, ZemmoManager::Win);
            EXPECT_TRUE(battle->Is_GameOver) << "the result panel comes after the third wave";
            break;
        }
        // A fallen wave with another behind it leaves 2 here, the last one 5 as checked above.
        EXPECT_EQ(battle->FXServer, 2);
        float waited = 0;
        for (; battle->warstate == ZemmoManager::Haswar && waited < 2; waited += kStep)
            Frame(kStep);
        // The frame that passes the second brings the wave in; the next one ends the scroll.
        EXPECT_GE(waited, 1.0f) << "the next wave one second after the fall";
        EXPECT_LE(waited, 1.0f + 3 * kStep + 1e-3f);
        EXPECT_EQ(battle->warstate, ZemmoManager::Over);
        Frame(kStep);
        EXPECT_EQ(battle->warstate, ZemmoManager::War) << "the scroll is over at once without scenery";
        EXPECT_EQ(battle->m_bout, 0) << "the round counter starts again";
        if (battle->mainwar.Get() != nullptr)
            EXPECT_EQ(battle->mainwar->m_bout, 0);
        // The frames of this wait were run without RunUntil, so the units are listed by hand.
        KeepUnits(battle);
    }
}
}
}

namespace battletest
{
namespace
{
// The next wave rides in on the scenery: the grids shifted one section right on the front layer,
// which scrolls back over 1 / (0.3 x 1.2) s while the wave stands on its cells; the fight then
// goes on with the grids where they stood.
TEST_F(BattleManagerTest, TheNextWaveComesInAsTheSceneryScrolls)
{
    UIGlobal::curSection = New<msg::Section>();
    UIGlobal::curSection->set_SectionId(30001);
    Ref<ZemmoManager> battle = OpenBattle(WarType::Chapter);
    // Builds the scenery by hand: a front layer, the holder of the grids under it, and nine
    // markers a side at x -100 and 100, ten units apart in height. As the markers hang under the
    // layer, moving it carries the cells along.
    Ref<gamebattle::WarScene> scene =
        engine::ComponentAs<gamebattle::WarScene>(MakeObject("war scene")->AddComponent(engine::TypeObjectOf<gamebattle::WarScene>()).Get());
    Ref<engine::GameObject> front = MakeObject("front layer");
    scene->m_SSceneSpriteqian =
        engine::ComponentAs<gamebattle::SceneSprite>(front->AddComponent(engine::TypeObjectOf<gamebattle::SceneSprite>()).Get());
    scene->m_CellMove = MakeObject("cells");
    scene->m_CellMove->get_transform()->set_parent(front->get_transform());
    for (auto cells : {scene->CellLeft, scene->CellRight})
        for (int i = 0; i < 9; ++i)
        {
            Ref<engine::GameObject> marker = MakeObject("cell");
            marker->get_transform()->set_parent(scene->m_CellMove->get_transform());
            marker->get_transform()->set_localPosition(engine::Vector3{cells.Get() == scene->CellLeft.Get() ? -100.0f : 100.0f, float(10 * i), 0});
            cells->Add(marker);
        }
    battle->warscene = scene;
    RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
    ASSERT_EQ(battle->warstate, ZemmoManager::War);
    // The quad is made by the sprite and not by MakeObject, so it is listed here for destruction.
    if (Ref<engine::GameObject> quad = scene->m_SSceneSpriteqian->GetObject_Scene(); quad.Get() != nullptr)
        m_Units.push_back(quad.Get());
    const engine::Vector3 rest = front->get_transform()->get_localPosition();
    tavrec::vm::ListOf<ZemmoHero> foes = battle->ZemmoTeamRight->Heroes();
    for (int32_t i = 0; i < foes->Count(); ++i)
        foes->Get(i)->Cur_lift = 0;
    RunUntil(battle, [&] { return battle->warstate == ZemmoManager::Over; }, 5);
    ASSERT_EQ(battle->warstate, ZemmoManager::Over);
    // The holder is moved one section of 512 to the right, so the cells start off to the side and
    // come back with the layer; with the layer at rest on 0 this reads 512.
    EXPECT_FLOAT_EQ(scene->m_CellMove->get_transform()->get_localPosition().x, 512.0f - rest.x);
    float scrolled = 0;
    for (; battle->warstate == ZemmoManager::Over && scrolled < 5; scrolled += kStep)
    {
        // Each frame the wave is put on its cells, then the scenery moves.
        tavrec::vm::ListOf<ZemmoHero> wave = battle->ZemmoTeamRight->Heroes();
        // The wave is placed before the scenery moves in the same frame, so it stands where its
        // cells were before the frame. Comparing with the cells afterwards would be off by one
        // step of the scroll.
        std::vector<float> cellsBefore;
        for (int32_t i = 0; i < wave->Count(); ++i)
            cellsBefore.push_back(wave->Get(i)->m_pos_cell->get_transform()->get_position().x);
        Frame(kStep);
        KeepUnits(battle);
        for (int32_t i = 0; i < wave->Count(); ++i)
            EXPECT_FLOAT_EQ(wave->Get(i)->get_transform()->get_position().x, cellsBefore[size_t(i)]) << "the wave stands on its cells";
    }
    // 1 / 0.36 is about 2.78 s, and one frame of slack is allowed.
    EXPECT_NEAR(scrolled, 1.0f / (0.3f * 1.2f), kStep + 1e-3f);
    EXPECT_EQ(battle->warstate, ZemmoManager::War);
    // The layer ends 512 further left, which cancels the holder's shift: a right cell is at 100 +
    // 512 - 512 = 100 again.
    EXPECT_FLOAT_EQ(front->get_transform()->get_localPosition().x, rest.x - 512.0f);
    EXPECT_FLOAT_EQ(scene->CellOf(2, 1)->get_transform()->get_position().x, 100.0f) << "the grids end where they stood";
    EXPECT_EQ(battle->m_Curwar_num, 2);
}
}
}

namespace battletest
{
namespace
{
// The effect is named "e" and its id, and the following effect stands in the eighth column:
// EffectRow(5001, 5002) starts with 5001,e5001 and leads on to 5002.
std::string EffectRow(uint32_t id, uint32_t next)
{
    return std::to_string(id) + ",e" + std::to_string(id) + ",0,0,0,0,0," + std::to_string(next) + ",0,0,0,0\n";
}

std::string RuneRow(uint32_t id, uint32_t firstEffect)
{
    return std::to_string(id) + ",rune,1,1,1,d,i,1,1,1,0,0,0,0,0," + std::to_string(firstEffect) + ",r,0,0,0,1,0\n";
}

TEST_F(SpawningTest, EveryRuneEffectChainIsPreloadedAndBoundedLastRuneFirst)
{
    // 5001 -> 5002 -> end; 6001 -> 6002 -> 6001 again; 7001 -> ... -> 7030; 8001 -> a missing 8999.
    std::string effects = EffectRow(5001, 5002) + EffectRow(5002, 0) + EffectRow(6001, 6002) + EffectRow(6002, 6001) +
                          EffectRow(8001, 8999) + EffectRow(4001, 1);
    // Thirty rows in a line, the last ending in 0: a chain that does end, but is longer than the
    // twenty rows followed.
    for (uint32_t id = 7001; id <= 7030; ++id)
        effects += EffectRow(id, id < 7030 ? id + 1 : 0);
    LoadTable("TxtEff", effects);
    LoadTable("RuneSkill", RuneRow(1, 5001) + RuneRow(2, 6001) + RuneRow(3, 7001) + RuneRow(4, 8001) + RuneRow(5, 4001));
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    local->Effhe = New<tavrec::vm::corlib::List<Ref<gamedata::GameHero>>>();
    // Each effect outside the long chain gets an entry of its name in the effect cache; 8999 has
    // neither a row nor an entry.
    for (uint32_t id : {4001u, 5001u, 5002u, 6001u, 6002u, 8001u})
    {
        Ref<gamedata::GameHero> entry = New<gamedata::GameHero>();
        entry->name = String::New(("e" + std::to_string(id)).c_str());
        local->Effhe->Add(entry);
    }
    for (uint32_t id = 7001; id <= 7030; ++id)
    {
        Ref<gamedata::GameHero> entry = New<gamedata::GameHero>();
        entry->name = String::New(("e" + std::to_string(id)).c_str());
        local->Effhe->Add(entry);
    }
    struct Case
    {
        const char* what;
        uint32_t rune;
        std::vector<std::string> followed;
        bool stopped;
    };
    // A rune's first effect is not in the expected list, just those reached from it. A next effect
    // of 1 ends a chain like 0: rune 5 starts at 4001, whose next is 1, and no message is expected
    // though this test loads no row 1.
    const Case cases[] = {
        {"an effect ending its chain at once", 5, {}, false},
        {"5001 -> 5002 -> end", 1, {"txtEffe5002"}, false},
        {"a chain coming back to an effect visited", 2, {"txtEffe6002"}, true},
        {"a chain naming a missing effect", 4, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoManager> battle = HandBattle(WarType::Chapter);
        // A new list for each case, as there is no reset between them and the number of waits
        // depends on the number of runes.
        UIGlobal::runesData->set_Rune(New<tavrec::vm::corlib::List<Ref<msg::Rune>>>());
        Ref<msg::Rune> rune = New<msg::Rune>();
        rune->set_Id(c.rune);
        UIGlobal::runesData->get_Rune()->Add(rune);
        ovrintest::LogCapture log;
        const std::vector<float> waits = Steps(battle->AddfewenEff());
        EXPECT_EQ(waits, std::vector<float>(2, 0.02f)) << "the first wait and one a rune";
        std::vector<std::string> followed;
        for (const auto& entry : log.Entries())
            if (entry.message.rfind("txtEff", 0) == 0)
                followed.push_back(entry.message.substr(0, entry.message.find('\n')));
        EXPECT_EQ(followed, c.followed);
        EXPECT_EQ(log.HasMessageContaining("does not end"), c.stopped);
    }

    SCOPED_TRACE("a chain of 30 rows, after an opponent's rune: the opponent's first");
    Ref<ZemmoManager> battle = HandBattle(WarType::Chapter);
    Ref<msg::Rune> theirs = New<msg::Rune>();
    theirs->set_Id(1);
    battle->GameData->enemyData->Add(TeamOf({}));
    // Get gives a copy of the team, but the rune list in it is shared, so the rune lands in the
    // stored team.
    battle->GameData->enemyData->Get(0).rune->Add(theirs);
    // The player's rune of the last case is still there and becomes rune 3, whose chain starts at
    // 7001.
    UIGlobal::runesData->get_Rune()->Get(0)->set_Id(3);
    ovrintest::LogCapture log;
    EXPECT_EQ(Steps(battle->AddfewenEff()).size(), 3u);
    std::vector<std::string> followed;
    for (const auto& entry : log.Entries())
        if (entry.message.rfind("txtEff", 0) == 0)
            followed.push_back(entry.message.substr(0, entry.message.find('\n')));
    // One effect of the opponent's rune and 19 of the long chain: of its twenty rows 7001 to 7020
    // the first is not logged. The walk stops before 7021.
    ASSERT_EQ(followed.size(), 1u + 19u);
    EXPECT_EQ(followed.front(), "txtEffe5002") << "the opponent's rune first";
    EXPECT_EQ(followed.back(), "txtEffe7020") << "twenty rows of the long chain";
    EXPECT_TRUE(log.HasMessageContaining("the effect chain of effect 7001 does not end at 7021"));
}
}
}

namespace battletest
{
namespace
{
TEST_F(SpawningTest, TheWantedBossTakesItsWavesLeaderCellAtThePlayersLevel)
{
    // A double-size boss 9003 (the shade's row with size 2) and a wave of wolves led from cell 2.
    std::string monsters = FileText(std::string(OVRIN_BATTLE_TABLES) + "/Monster.csv");
    std::string shade = monsters.substr(monsters.find("9002,"));
    shade = shade.substr(0, shade.find('\n'));
    // Keeps the shade's row from the comma after the id to just before the last comma, and gives
    // it id 9003 and a last column of 2. With "9002,a,b,1" the result would be "9003,a,b,2".
    monsters += "9003" + shade.substr(4, shade.rfind(',') - 4) + ",2\n";
    LoadTable("Monster", monsters);
    // 7003 has wolves on all six cells, so a cell emptied by a double boss shows.
    LoadTable("MonsterTeam", "7001,wolves,9001:1,9002:1,0:0,9001:1,0:0,0:0,1,3\n"
                             "7003,pack,9001:1,9001:1,9001:1,9001:1,9001:1,9001:1,2,5\n");
    struct Case
    {
        const char* what;
        std::vector<uint32_t> waves;
        uint32_t boss;
        size_t bossWave;
        std::vector<int> bossWaveCells;
    };
    // The boss goes to the last wave that is not 0, onto its leader's cell, here 2. A boss of size
    // 2 also empties the other cell of the row, 2 + 3 = 5, so the wolf there is missing.
    const Case cases[] = {
        {"[a, 0, 0]: the first wave; a double boss empties its row's other cell", {7003, 0, 0}, 9003, 0, {1, 2, 3, 4, 6}},
        {"[a, b, 0]: the second wave", {7001, 7003, 0}, 9003, 1, {1, 2, 3, 4, 6}},
        {"a boss of size 1 empties nothing", {7003, 0, 0}, 9002, 0, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<ZemmoManager> battle = HandBattle(WarType::Wanted);
        battle->GameData->playerdata = UIGlobal::playerdata; // level 50
        battle->GameData->WantedMonster = c.boss;
        battle->GameData->Wantedintensity = 2;
        for (uint32_t id : c.waves)
            battle->MonsterTeam->Add(id);
        Steps(battle->CreatMonWantedMode());
        KeepUnits(battle);
        ASSERT_EQ(battle->ZemmoMonsterTeam->Count(), int32_t(c.bossWave + 1));
        Ref<ZemmoTeam> wave = battle->ZemmoMonsterTeam->Get(int32_t(c.bossWave));
        EXPECT_EQ(Cells(wave), c.bossWaveCells);
        Ref<ZemmoHero> boss = wave->Find(2);
        ASSERT_NE(boss.Get(), nullptr);
        EXPECT_EQ(boss->ID, int32_t(c.boss));
        EXPECT_EQ(boss->lv, 50.0f) << "the boss at the player's level";
        EXPECT_TRUE(ReferenceEquals(wave->Leader, boss));
        EXPECT_EQ(wave->Find(1)->lv, 40.0f) << "the others at four fifths";
        if (c.bossWave == 1)
            EXPECT_EQ(battle->ZemmoMonsterTeam->Get(0)->Find(1)->ID, 9001) << "an earlier wave keeps its own leader";
        TearDown();
        SetUp();
    }
}
}
}

namespace battletest
{
namespace
{
// A fallen hero fades for 4 s of battle time and is switched off, whatever state the fight has moved
// on to meanwhile: the result, the knock-out banner of a versus battle, and its wait for the server's
// end record (none of them updates the fallen's team as the fight does).
TEST_F(BattleManagerTest, AFallenHeroFadesAndGoesAfterTheFightHasEnded)
{
    struct Case
    {
        const char* what;
        WarType mode;
        int state;      // the state the fight moves to as the hero falls
        bool rightSide; // whose hero falls
    };
    const Case cases[] = {
        {"a won chapter: the last foe", WarType::Chapter, ZemmoManager::Win, true},
        {"a lost chapter: the player's hero", WarType::Chapter, ZemmoManager::Fail, false},
        {"a lost chapter: a foe fallen before", WarType::Chapter, ZemmoManager::Fail, true},
        {"a versus battle's knock-out", WarType::VSPVP, ZemmoManager::Haswar, true},
        {"a versus battle waiting for its end record", WarType::VSPVP, ZemmoManager::Over, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        UIGlobal::curSection = New<msg::Section>();
        UIGlobal::curSection->set_SectionId(30002);
        UIGlobal::VS_Slot = 2;
        UIGlobal::VSHero = TeamOf({HeroOn(2, "hero_a")});
        UIGlobal::enemyData->Add(TeamOf({HeroOn(1, "hero_a")}));
        Ref<ZemmoManager> battle = OpenBattle(c.mode);
        RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
        ASSERT_EQ(battle->warstate, ZemmoManager::War);
        Ref<ZemmoHero> fallen = (c.rightSide ? battle->ZemmoTeamRight : battle->ZemmoTeamLeft)->Heroes()->Get(0);
        // The loss is far above the life of 1000 that HeroOn gives, so one call is enough for the
        // dead state asserted next.
        fallen->OnHurtHp(-1000000, nullptr, 1);
        ASSERT_EQ(fallen->herostate, ZemmoHeroState::dead);
        // The state is moved by hand right after the fall and before a frame runs, so the fight
        // has no chance to answer the fall first.
        battle->FXServer = 0;
        battle->warstate = c.state;
        // Half a second beyond the 4 s of the fade.
        RunUntil(battle, [&] { return !fallen->get_gameObject()->get_activeSelf(); }, 4.5f);
        EXPECT_FALSE(fallen->get_gameObject()->get_activeSelf()) << "still in view in state " << battle->warstate;
        EXPECT_EQ(fallen->herostate, ZemmoHeroState::cleat);
        EXPECT_NE(battle->warstate, ZemmoManager::War) << "the fight did not start again";
        TearDown();
    }
}
}
}

namespace battletest
{
namespace
{
// The computing client of a networked battle takes a fallen side as soon as it is ready for the
// next turn, without the other side's acknowledgement of the last action, which paces turns only:
// the knock-out then comes as many frames after the fall however late that acknowledgement is.
TEST_F(BattleManagerTest, TheComputingClientTakesAFallWithoutWaitingForTheOtherSidesAcknowledgement)
{
    UIGlobal::VS_Slot = 2;
    UIGlobal::VSHero = TeamOf({HeroOn(2, "hero_a")});
    UIGlobal::enemyData->Add(TeamOf({HeroOn(1, "hero_a")}));
    Ref<ZemmoManager> battle = OpenBattle(WarType::VSPVP);
    RunUntil(battle, [&] { return battle->warstate == ZemmoManager::War; }, 5);
    ASSERT_EQ(battle->warstate, ZemmoManager::War);
    Ref<gamebattle::ServerClinet> link = battle->Servercline;
    // Networking is switched on after the fight was reached, so the set-up needed no messages.
    // IS_Server is set too, since opening with slot 2 leaves it false.
    link->internet = true;
    link->IS_Server = true;
    link->begin = true;
    battle->begin = true;
    battle->ZemmoTeamRight->Heroes()->Get(0)->OnHurtHp(-1000000, nullptr, 1);
    // Three seconds cover the 2.0 s pause before the first turn, when the manager is next ready.
    const std::vector<int> states = RunUntil(battle, [&] { return battle->warstate != ZemmoManager::War; }, 3);
    EXPECT_EQ(battle->warstate, ZemmoManager::Haswar) << "the fall taken within the first turn's wait";
    // Nothing in the test sends the other side's message, so the flag staying false shows that the
    // fall was taken without it.
    EXPECT_FALSE(link->Team_Right) << "no acknowledgement came";
    EXPECT_EQ(battle->FXServer, 5);
}
}
}
