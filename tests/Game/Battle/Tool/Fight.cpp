/*
 * Builds a battle from a JSON file, plays it to a result without a screen and keeps a text
 * transcript along with the actions as plain numbers. SetUp must succeed before Run: it creates
 * the manager, the two teams, the fighters, the turn ring and the optional runes, then seeds the
 * script generator. Run calls the bout system in a bounded loop, copies the record of an action it
 * made, and then either plays that action out or only advances the manager's countdown, depending
 * on the Computing mode. Both share the global ZemmoManager::_instance, which the destructor
 * clears, so two fights must not overlap in time. The loop reads that pointer again after steps
 * that can end the battle.
 */
#include "tests/Game/Battle/Tool/Fight.h"

#include "Game/Battle/BattleFile.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FuwenManager.tav.h"
#include "Game/Battle/Rules/CALGSKILL.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/Cringnode.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "libtavrec/vm/String.h"
#include "tests/Game/Battle/Tool/PlayerJson.h"
#include "tests/Game/Battle/Tool/ToolText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace battletool
{
namespace
{
namespace engine = ovrinengine;
using gamebattle::CBuffManager;
using gamebattle::CGiftMessages;
using gamebattle::Cringnode;
using gamebattle::MainWarManager;
using gamebattle::WarALG;
using gamebattle::WarData;
using gamebattle::ZemmoAtSkill;
using gamebattle::ZemmoHero;
using gamebattle::ZemmoManager;
using gamebattle::ZemmoTeam;
using gamedata::ConfigsData;
using tavrec::vm::ListOf;
using tavrec::vm::New;

// The kind is an index into the table, so the order of the names matters: 8 gives "hit", while -1
// or 10 gives "unknown" instead of reading outside the array.
const char* HurtKindName(int kind)
{
    static const char* const names[] = {"nothing", "invincible", "physical-immune", "magic-immune", "dodge",
                                        "block",   "critical",   "heal",            "hit",          "absorbed"};
    return kind >= 0 && kind <= 9 ? names[kind] : "unknown";
}

const char* ActionKindName(int type)
{
    return type == 1 ? "attack" : type == 2 ? "skill" : "none";
}

// The fighter's two instances from its skill ids, its life from its record and its talents.
bool ArmFighter(Ref<ZemmoHero> hero, std::string& error)
{
    // Both instances have to exist before the loop below, which copies the two references into its
    // pairs.
    hero->zemmoatpugong = New<ZemmoAtSkill>();
    hero->zemmoatskill = New<ZemmoAtSkill>();
    for (auto [use, id] : {std::pair{Ref<ZemmoAtSkill>(hero->zemmoatpugong), hero->ID_pugong},
                           std::pair{Ref<ZemmoAtSkill>(hero->zemmoatskill), hero->ID_skill}})
    {
        use->Init(id, hero);
        // A missing row shows up only after Init, as a null skill. The normal attack is tested
        // first, so when both ids are bad the error names that one.
        if (use->skill.Get() == nullptr)
        {
            error = "fighter " + std::to_string(hero->TeamID) + ":" + std::to_string(hero->m_pos_ID) + " has no skill row " +
                    std::to_string(id);
            return false;
        }
    }
    // A fighter starts with the normal attack selected, so useSkill is already set before the
    // first turn.
    hero->useSkill = hero->zemmoatpugong;
    hero->Mam_lift = int32_t(hero->life);
    hero->GiftMessages->InitHero(hero->GiftID, hero->color, hero);
    // Current life is read through the getter after the talents are set up, so a change they make
    // to the getter's result counts from the start.
    hero->Cur_lift = hero->get_getMamlift();
    return true;
}

// Falls back for a missing key and also for a value of another type: "Lv": "5" or "Lv": 5.0 yields
// the fallback, since only JSON integers are accepted.
int Number(const nlohmann::json& object, const char* key, int otherwise)
{
    auto found = object.find(key);
    return found != object.end() && found->is_number_integer() ? found->get<int>() : otherwise;
}

// The stats come through the hero's getters at the moment of the call, so the line shows the
// values in force then. The name falls back from In_name to hero_name and then to "?".
std::string FighterLine(Ref<ZemmoHero> hero)
{
    const std::string name = hero->In_name.Get() != nullptr ? tavrec::vm::String::ToUtf8(hero->In_name)
                             : hero->hero_name.Get() != nullptr ? tavrec::vm::String::ToUtf8(hero->hero_name)
                                                                : "?";
    std::ostringstream line;
    line << "fighter " << hero->TeamID << ":" << hero->m_pos_ID << " " << name << " life " << hero->Cur_lift << " attack "
         << hero->get_getAttacak() << " phydef " << hero->get_getPhydef() << " magdef " << hero->get_getMagdef() << " hit "
         << hero->get_getHit() << " rat " << hero->get_getRat() << " blo " << hero->get_getBlo() << " pen " << hero->get_getPen()
         << " cri " << hero->get_getCri() << " res " << hero->get_getRes() << " criadd " << hero->get_getCriadd() << " carxishu "
         << hero->Carxishu << " rage " << hero->m_fury;
    return line.str();
}

// Copies the record into plain values, so a stored action does not depend on the script objects or
// on what later turns do to them. The turn is passed in because it comes from the bout system, not
// from the record.
FightAction Kept(Ref<WarALG> record, int turn)
{
    FightAction action{record->Rounds, turn, record->Team, record->Pos_cell, record->War_type, record->Fury, {}};
    for (int32_t i = 0; i < record->warData->Count(); ++i)
    {
        Ref<WarData> hit = record->warData->Get(i);
        FightHit kept{hit->Team, hit->Pos_cell, hit->hurttype, hit->hurt, hit->Drains, hit->hurtrebound, hit->Fury, {}};
        for (int32_t b = 0; b < hit->buffData->Count(); ++b)
        {
            Ref<gamebattle::BuffData> buff = hit->buffData->Get(b);
            // Buff 12 on team 2, cell 5, with a count of 3 becomes "12@2:5x3".
            kept.buffs.push_back(std::to_string(buff->ID) + "@" + std::to_string(buff->Team) + ":" + std::to_string(buff->pos_cell) +
                                 "x" + std::to_string(buff->Buff_num));
        }
        action.hits.push_back(std::move(kept));
    }
    return action;
}

// A side stands while its leader, or without one any of its heroes, lives (the game's own rule).
bool HasLiving(Ref<ZemmoTeam> side)
{
    // A missing team counts as fallen, which spares the callers a null test.
    return side.Get() != nullptr && !side->OnIsFail();
}
}

void PlayShownAction(Ref<ZemmoHero> acting)
{
    if (acting.Get() == nullptr || acting->useSkill.Get() == nullptr)
        return;
    // The local reference keeps the strikes and the rage gain below on the same instance, even if
    // useSkill is changed meanwhile.
    Ref<ZemmoAtSkill> use = acting->useSkill;
    // Rage is spent before the strikes, so they run with it at 0 and the gain further down is
    // added to what is left. A skill whose Fury is 20 ends with 20 if nothing else touched the
    // rage.
    if (acting->IsSkillAt)
        acting->m_fury = 0;
    for (int32_t strike = 0; strike < use->Sum_Skill; ++strike)
        use->OnAttack();
    // A hero its own action felled (a rebound) never walks home: no rage, no attack's end.
    if (!engine::Object::op_Implicit(acting) || acting->Cur_lift < 1)
        return;
    acting->m_fury += use->Fury;
    // The state is set first so that OnAttackEnd runs with the hero already in attack_end.
    acting->herostate = gamebattle::ZemmoHeroState::attack_end;
    acting->OnAttackEnd();
}

// The hero and its two managers sit on one game object and refer to each other, so both directions
// are bound before the fighter is returned. The side is looked up at the time of the call, so the
// intended team must already be installed in the battle. The cell is used directly as the index
// into heroteam.
Ref<ZemmoHero> NewFighter(int team, int cell)
{
    auto go = New<engine::GameObject>(tavrec::vm::String::New("fighter"));
    auto hero = engine::ComponentAs<ZemmoHero>(go->AddComponent(engine::TypeObjectOf<ZemmoHero>()).Get());
    Ref<CBuffManager> buffs = engine::ComponentAs<CBuffManager>(go->AddComponent(engine::TypeObjectOf<CBuffManager>()).Get());
    Ref<CGiftMessages> talents = engine::ComponentAs<CGiftMessages>(go->AddComponent(engine::TypeObjectOf<CGiftMessages>()).Get());
    hero->c_buffmanager = buffs;
    hero->GiftMessages = talents;
    buffs->hero = hero;
    talents->Zemmo = hero;
    hero->TeamID = team;
    hero->m_pos_ID = uint32_t(cell);
    if (Ref<ZemmoTeam> side = ZemmoTeam::OfSide(team); side.Get() != nullptr)
        side->heroteam->Set(cell, hero);
    return hero;
}

// Teardown goes from the users to the used: the bout system is released, then the runes' objects,
// then the manager and the fighters. The global pointers are cleared too, so a later Fight does
// not find this one's objects.
Fight::~Fight()
{
    m_Bouts = nullptr;
    // The list of made objects belongs to m_Runes, so it is walked before the reset. Objects
    // already destroyed during the battle convert to false and are skipped.
    if (m_Runes != nullptr)
        for (ovrinengine::Object* made : m_Runes->Made())
            if (engine::Object::op_Implicit(made))
                engine::Object::DestroyImmediate(made);
    m_Runes.reset();
    gamebattle::FuwenManager::_inst = nullptr;
    for (ovrinengine::Object* made : m_Made)
        if (engine::Object::op_Implicit(made))
            engine::Object::DestroyImmediate(made);
    m_Made.clear();
    ZemmoManager::_instance = nullptr;
}

// Keeps the game object rather than the component, so destroying it takes the hero and its
// managers along.
void Fight::Add(Ref<ZemmoHero> hero)
{
    m_Made.push_back(hero->get_gameObject().Get());
}

// Works in two passes: all cells are checked before the first fighter is made, then the fighters
// are created in cell order. A bad id is found only in the second pass, so fighters made before it
// stay in m_Made for the destructor.
bool Fight::AddWave(const nlohmann::json& monsters, const std::string& path, std::string& error)
{
    std::vector<std::pair<int, const nlohmann::json*>> byCell;
    for (const nlohmann::json& monster : monsters)
    {
        // A monster that is no object, or has no integer "Cell", gets 0 and fails the range test
        // below.
        const int cell = monster.is_object() ? Number(monster, "Cell", 0) : 0;
        if (cell < 1 || cell > 9 ||
            std::any_of(byCell.begin(), byCell.end(), [cell](const auto& taken) { return taken.first == cell; }))
        {
            error = path + ": a monster needs a \"Cell\" of 1 to 9 of its own";
            return false;
        }
        // Stores a pointer into the caller's JSON, which must stay unchanged until the wave is
        // built.
        byCell.emplace_back(cell, &monster);
    }
    // The order in the file does not matter: cells 7, 2, 5 are created as 2, 5, 7.
    std::sort(byCell.begin(), byCell.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [cell, monster] : byCell)
    {
        const int id = Number(*monster, "Id", 0);
        auto rows = ConfigsData::cfg_Monster.Get();
        // The sign is tested before the cast, because a negative id would wrap to a large unsigned
        // key.
        if (id <= 0 || rows == nullptr || !rows->ContainsKey(uint32_t(id)))
        {
            error = path + ": no monster row " + std::to_string(id);
            return false;
        }
        Ref<ZemmoHero> hero = NewFighter(2, cell);
        // Registered before anything can fail, so the destructor also finds a fighter whose setup
        // was broken off.
        Add(hero);
        hero->Initmon(id, float(Number(*monster, "Lv", 1)), Number(*monster, "Kind", 0));
        if (!ArmFighter(hero, error))
            return false;
        // A wave with a leader falls with it, as the game's monster teams do.
        if (Number(*monster, "Leader", 0) == 1)
        {
            // ZemmoTeamRight is the team of the wave being built, since SetUp installs a fresh one
            // before each AddWave call.
            Ref<ZemmoTeam> team = ZemmoManager::_instance->ZemmoTeamRight;
            team->Leader = hero;
            team->Is_hasLeader = true;
            hero->Leader = 1;
        }
    }
    return true;
}

// The order of the steps matters: tables before rows are looked up, the manager and teams before
// fighters, the fighters before the ring, and the seed before the opening rules. On failure the
// objects made so far remain registered, and the destructor removes them.
bool Fight::SetUp(const std::string& path, std::string& error, Computing computing)
{
    m_Computing = computing;
    nlohmann::json root;
    std::string tables;
    if (!gamebattle::ParseBattleFile(path, root, tables, error) || !gamebattle::LoadBattleTables(tables, error))
        return false;
    // The runes name their tables from the file's folder.
    const std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);

    Ref<ZemmoManager> battle = ZemmoManager::Standalone();
    m_Made.push_back(battle->get_gameObject().Get());
    battle->warstate = ZemmoManager::War;
    battle->wartype = gamebattle::WarType::Chapter;
    battle->AIData = computing == Computing::Unshown;
    battle->ZemmoTeamLeft = New<ZemmoTeam>();
    battle->ZemmoTeamRight = New<ZemmoTeam>();
    // Must be set before the fighters are made: AddWave reads its team through this pointer.
    ZemmoManager::_instance = battle;

    // The player's side: the placed heroes' combined records, in cell order.
    ListOf<msg::Hero> heroes;
    // A file without "player" is read as an empty object; whether that is acceptable is left to
    // ReadPlayer, which reports failure with a null team.
    const nlohmann::json player = root.contains("player") ? root["player"] : nlohmann::json::object();
    Ref<msg::HeroTeam> team = ReadPlayer(player.dump(), heroes, error);
    if (team.Get() == nullptr)
        return false;
    ListOf<gamebattle::HeroProperty> placed = gamebattle::CHeroData::GetFormatHeros(heroes, team);
    // A formation that names heroes yet places none lacks their rows: no battle, not an empty side.
    const nlohmann::json& cells = Items(player, "formation");
    const bool names = std::any_of(cells.begin(), cells.end(), [](const nlohmann::json& c) {
        return c.is_object() && battletool::Number(c, "Id") != 0;
    });
    if (names && (placed.Get() == nullptr || placed->Count() == 0))
    {
        error = path + ": the player's formation places no hero the tables hold (see the log)";
        return false;
    }
    auto left = New<tavrec::vm::corlib::List<Ref<ZemmoHero>>>();
    // Scanning the records once per cell gives cell order without sorting. A record whose
    // formatSlot lies outside 1 to 9 is not placed.
    for (int cell = 1; cell <= 9; ++cell)
        for (int32_t i = 0; placed.Get() != nullptr && i < placed->Count(); ++i)
            if (Ref<gamebattle::HeroProperty> record = placed->Get(i); record->formatSlot == uint32_t(cell))
            {
                Ref<ZemmoHero> hero = NewFighter(1, cell);
                Add(hero);
                hero->ID = int32_t(Ref<msg::Hero>(record->hero.Get())->get_Cid());
                hero->In_name = record->name;
                hero->Leader = int32_t(record->leader);
                hero->SetData(record);
                if (!ArmFighter(hero, error))
                    return false;
                left->Add(hero);
            }

    // The monsters, each wave a team of the right side on its own cells; the first one fights first.
    const nlohmann::json none = nlohmann::json::array();
    // Holds pointers into root, or to the empty array above for a value that is no array.
    // "monsters" is the first entry, so a file with two "waves" yields three teams, and a
    // malformed wave still takes its place as an empty one.
    std::vector<const nlohmann::json*> waves{root.contains("monsters") && root["monsters"].is_array() ? &root["monsters"] : &none};
    if (root.contains("waves") && root["waves"].is_array())
        for (const nlohmann::json& wave : root["waves"])
            waves.push_back(wave.is_array() ? &wave : &none);
    for (size_t w = 0; w < waves.size(); ++w)
    {
        battle->ZemmoTeamRight = New<ZemmoTeam>();
        battle->ZemmoMonsterTeam->Add(battle->ZemmoTeamRight);
        if (!AddWave(*waves[w], path, error))
            return false;
    }
    // The loop leaves the last wave's team installed, so the first is put back before its heroes
    // are taken for the ring.
    battle->ZemmoTeamRight = battle->ZemmoMonsterTeam->Get(0);
    battle->m_monwar_num = battle->ZemmoMonsterTeam->Count();
    ListOf<ZemmoHero> right = battle->ZemmoTeamRight->Heroes();

    // The ring is built from the left side and the first wave only; later waves enter during Run.
    battle->Heroring = New<Cringnode>();
    battle->Heroring->Build(left, right, gamebattle::WarType::Chapter, battle->GameData->PlayerLR);
    m_Bouts = New<MainWarManager>();
    m_Bouts->InitCringnode();
    // Placements the battle receives resolve through the same round system as the actions.
    battle->mainwar = Ref<MainWarManager>(m_Bouts);
    for (ListOf<ZemmoHero> side : {left, right})
        for (int32_t i = 0; i < side->Count(); ++i)
            m_Lines.push_back(FighterLine(side->Get(i)));
    // Seeded after the fighters are built, so random draws made during their setup cannot shift
    // the sequence. The opening rules and the runes below already draw from the seeded state.
    GetScriptRandomState() = ScriptRandomStateFromSeed(root["seed"].get<uint32_t>());
    battle->OnAllgongjiliL();
    if (root.contains("runes"))
    {
        // Owned by the fight before its own SetUp runs, so objects made by a failed setup are
        // still reached by the destructor.
        m_Runes = std::make_unique<FightRunes>();
        if (!m_Runes->SetUp(root["runes"], folder, error))
        {
            error = path + ": " + error;
            return false;
        }
        m_Runes->OpeningDeal(m_Lines);
    }
    return true;
}

void Fight::Run()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle.Get() == nullptr || m_Bouts.Get() == nullptr)
        return;
    // Every call moves the ring; past the round limit no call acts. Each wave starts the count again.
    auto callsOfWave = [&] { return (m_Bouts->m_Zhonbout + 1) * std::max(battle->Heroring->get_Count(), 1) + 1; };
    // An upper bound that keeps the loop finite even when calls produce no action. With m_Zhonbout
    // at 20 and six in the ring it is 21 * 6 + 1 = 127.
    int most = callsOfWave();
    for (int call = 0; call < most; ++call)
    {
        // The action counter before the turn; comparing it afterwards tells whether Boutsystem
        // recorded an action.
        const int32_t before = m_Bouts->AlgSkill->warAlg->ID_war;
        // The runes due fire before the turn; they may end the battle.
        if (m_Runes != nullptr)
            m_Runes->BeforeTurn(before, m_Lines);
        // Read again because the runes may have ended the battle and cleared or replaced the
        // manager.
        battle = ZemmoManager::_instance;
        if (battle.Get() == nullptr || battle->warstate != ZemmoManager::War)
            break;
        if (battle->OnWinfail())
        {
            // A fallen wave with another to come: it enters as the shown battle brings it in, and
            // the fight starts again as after the scenery's scroll (the talents and auras afresh).
            if (battle->FXServer != 2)
                break;
            battle->OnButtonJixv();
            battle->Onreset();
            battle->warstate = ZemmoManager::War;
            m_Lines.push_back("wave " + std::to_string(battle->m_Curwar_num));
            ListOf<ZemmoHero> entered = battle->ZemmoTeamRight->Heroes();
            for (int32_t i = 0; i < entered->Count(); ++i)
                m_Lines.push_back(FighterLine(entered->Get(i)));
            // The bound counts from the current call: a wave that falls at call 40, with 127 calls
            // for the next, moves it to 167. The lambda captures by reference, so it uses the ring
            // as it is now.
            most = call + callsOfWave();
            continue;
        }
        // The battle manager's turn hooks for the runes on the field: a due rune effect fires
        // before the turn (the turn waits for it), and each action moves the refill countdown.
        if (!battle->RunesLetTurnRun(before))
            continue;
        m_Bouts->Boutsystem();
        // An unchanged counter means the call made no action. The turn is skipped without a line,
        // though it still uses up one call of the bound.
        if (m_Bouts->AlgSkill->warAlg->ID_war == before)
            continue;
        // Copied before the action is played out below, so the line shows the record as the bout
        // system left it.
        m_Actions.push_back(Kept(m_Bouts->waralg, m_Bouts->H_luenhui));
        m_Lines.push_back(ActionLine(m_Actions.back()));
        // Shown, the hero's attack's end moves the refill countdown.
        if (m_Computing == Computing::Shown)
            PlayShownAction(m_Bouts->m_at_Zemmo);
        else if (Ref<ZemmoManager> still = ZemmoManager::_instance; still.Get() != nullptr)
            still->OnSetm_luenhuishu();
        // Receives the count including the action just kept, so the first action arrives as 1.
        if (m_Runes != nullptr)
            m_Runes->AfterAction(int(m_Actions.size()), m_Bouts.Get(), m_Lines);
    }
    m_Lines.push_back(ResultLine());
    for (const FighterEnd& end : Ends())
        m_Lines.push_back("end " + std::to_string(end.team) + ":" + std::to_string(end.cell) + " life " + std::to_string(end.life) +
                          " rage " + std::to_string(end.fury));
}

// Goes through the teams installed now, by cell, and leaves out cells where no hero is found. A
// hero at 0 life is still listed as long as its team finds it.
std::vector<FighterEnd> Fight::Ends() const
{
    std::vector<FighterEnd> ends;
    for (int side = 1; side <= 2; ++side)
        for (int cell = 1; cell <= 9; ++cell)
            if (Ref<ZemmoTeam> team = ZemmoTeam::OfSide(side); team.Get() != nullptr)
                if (Ref<ZemmoHero> hero = team->Find(cell); hero.Get() != nullptr)
                    ends.push_back({side, cell, hero->Cur_lift, hero->m_fury});
    return ends;
}

// Gives, for example, "round 1 turn 3 1:2 skill rage 20 | 2:5 hit hurt 130 drains 0 rebound 0 rage
// 10 buffs 12@2:5x3". Several buffs are joined by commas, and a hit without any prints "-".
std::string Fight::ActionLine(const FightAction& action)
{
    std::ostringstream line;
    line << "round " << action.round << " turn " << action.turn << " " << action.team << ":" << action.cell << " "
         << ActionKindName(action.type) << " rage " << action.fury;
    for (const FightHit& hit : action.hits)
    {
        line << " | " << hit.team << ":" << hit.cell << " " << HurtKindName(hit.kind) << " hurt " << hit.hurt << " drains " << hit.drains
             << " rebound " << hit.rebound << " rage " << hit.fury << " buffs ";
        if (hit.buffs.empty())
            line << "-";
        for (size_t b = 0; b < hit.buffs.size(); ++b)
            line << (b > 0 ? "," : "") << hit.buffs[b];
    }
    return line.str();
}

// The cases are tested in order: no manager, then the manager's Fail or Win state, and only then
// which side still stands. The state therefore outranks the living heroes, so a left side with
// survivors still loses when it is Fail.
std::string Fight::ResultLine() const
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    const std::string after = " after " + std::to_string(m_Actions.size()) + " actions in round " +
                              std::to_string(m_Bouts.Get() != nullptr ? m_Bouts->m_bout : 0);
    if (battle.Get() == nullptr)
        return "result none: the battle ended outside its manager" + after;
    if (battle->warstate == ZemmoManager::Fail)
        return "result left loses on the round limit" + after;
    if (battle->warstate == ZemmoManager::Win)
        return "result left wins on the round limit" + after;
    const bool left = HasLiving(battle->ZemmoTeamLeft), right = HasLiving(battle->ZemmoTeamRight);
    if (left && !right)
        return "result left wins" + after;
    if (right && !left)
        return "result right wins" + after;
    // Both flags are equal here. Two standing sides are undecided, which can happen when Run uses
    // up its calls.
    return left ? "result undecided" + after : "result both sides fell" + after;
}
}
