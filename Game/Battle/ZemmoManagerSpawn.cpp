// The battle manager's spawning: the wave list, the unit factories, the spawners that make the
// enemy side a unit a step, and the model preloading that ends the loading phase.
#include "Game/Battle/ZemmoManager.tav.h"

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/EffMessages.tav.h"
#include "Game/Battle/EffectRows.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Battle/HeroGameData.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/City.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/BoneKit/BoneAnimation.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using gamedata::ConfigsData;

namespace
{
// The model used when a unit's own cannot be found. A unit made from it also takes this as its
// hero_name.
constexpr const char* kSpawnFallbackModel = "hero_nvjing_09";

// What a SpawnSteps does, chosen by the factory that makes it. Kinds 0 to 3 share the wave code at
// the end of MoveNextBody, while the last three each have a branch of their own.
enum SpawnKind : int32_t
{
    kSpawnMonsters = 0,
    kSpawnActivityMonsters = 1,
    kSpawnWantedMonsters = 2,
    kSpawnCityGarrison = 3,
    kSpawnOpponentTeams = 4,
    kPreloadModels = 5,
    kPreloadRuneEffects = 6,
};

// Declared ahead because SpawnPreloadRune logs through it before its definition.
void SpawnLogError(const std::string& line);

void SpawnLoadEffect(StringRef name)
{
    if (name.Get() != nullptr)
        gamedata::LocalData::get_instance()->AddHeroEff(name, 1);
}

// A rune's effect chain from its first effect, then its buff effects.
void SpawnPreloadRune(uint32_t runeId)
{
    Ref<ConfigsData::TxtRuneSkill> rune = ConfigsData::Getcfg_runeSkill(runeId);
    if (rune.Get() == nullptr)
    {
        SpawnLogError("no rune row " + std::to_string(runeId) + ": its effects are not preloaded");
        return;
    }
    // A rune without a first effect row skips the chain quietly, and its buff effects are still
    // loaded.
    Ref<ConfigsData::TxtEff> effect = ConfigsData::Getcfg_TxtEff(rune->procedureEff);
    if (effect.Get() != nullptr)
    {
        if (effect->name.Get() != nullptr)
            gamedata::LocalData::get_instance()->FindFinGetObjEff(effect->name);
        EffectChainWalk walk(effect->id);
        // A nextid of 0 or 1 ends the chain. When effect 10 has nextid 11 and effect 11 has nextid
        // 0, one pass loads 11 and the loop stops.
        while (effect->nextid >= 2)
        {
            const uint32_t next = effect->nextid;
            Ref<ConfigsData::TxtEff> row = walk.Follow(next);
            // Follow gives no row when the chain cannot go on; what was loaded up to then stays
            // loaded.
            if (row.Get() == nullptr)
            {
                SpawnLogError(walk.StoppedAt(next));
                break;
            }
            effect = row;
            gamelogin::Debuger::Log(tavrec::vm::String::New(("txtEff" + tavrec::vm::String::ToUtf8(effect->name)).c_str()));
            SpawnLoadEffect(effect->name);
        }
    }
    // A buff of 0 is an unused slot. A buff with no table row or no effect name is passed over
    // without a log line.
    for (uint32_t buff : {rune->buff1, rune->buff2, rune->buff3})
        if (buff != 0)
            if (Ref<ConfigsData::HeroBuff> row = ConfigsData::Getcfg_herobuff(int32_t(buff)); row.Get() != nullptr && row->buffeff.Get() != nullptr)
                SpawnLoadEffect(row->buffeff);
}

void SpawnLogError(const std::string& line)
{
    gamelogin::Debuger::LogError(tavrec::vm::String::New(line.c_str()));
}

// The model prefab by name: the model cache (which loads it from the resources when missing), then
// the fallback model; none when even the fallback is missing.
Ref<ovrinengine::Object> SpawnModelOf(StringRef name, bool& fellBack)
{
    fellBack = false;
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    if (name.Get() != nullptr && tavrec::vm::String::ToUtf8(name) != "")
        if (Ref<ovrinengine::Object> model = local->FinGetObj(name); ovrinengine::Object::op_Implicit(model))
            return model;
    // Raised before the fallback is looked up, so it is true even when that is missing too; the
    // callers read it only once they have a unit.
    fellBack = true;
    return local->FinGetObj(tavrec::vm::String::New(kSpawnFallbackModel));
}

// A unit made of the model at the spawn point; none (logged) when the model cannot make one.
Ref<ZemmoHero> SpawnUnit(ZemmoManager* manager, StringRef name, bool& fellBack)
{
    // On success both manager->instance and manager->heroswar point at the new unit, and SetMon
    // returns the latter. On failure the result is empty and heroswar keeps the unit made before.
    Ref<ovrinengine::Object> model = SpawnModelOf(name, fellBack);
    if (!ovrinengine::Object::op_Implicit(model))
    {
        SpawnLogError("no model " + (name.Get() != nullptr ? tavrec::vm::String::ToUtf8(name) : std::string()) +
                      " nor the fallback: the unit is left out");
        return {};
    }
    Ref<ovrinengine::Object> made = ovrinengine::Object::Instantiate(model, manager->G_Vec3, ovrinengine::Quaternion::get_identity());
    manager->instance = tavrec::vm::As<ovrinengine::GameObject>(made.Get());
    Ref<ZemmoHero> unit;
    if (ovrinengine::Object::op_Implicit(manager->instance))
        unit = ovrinengine::ComponentAs<ZemmoHero>(manager->instance->GetComponent(ovrinengine::TypeObjectOf<ZemmoHero>()).Get());
    // A bare character (the content's bone models) becomes a unit: the unit with its buff, effect
    // and talent managers, as a hero prefab carries them.
    if (!ovrinengine::Object::op_Implicit(unit) && ovrinengine::Object::op_Implicit(manager->instance) &&
        ovrinengine::Object::op_Implicit(manager->instance->GetComponent(ovrinengine::TypeObjectOf<boneanim::BoneAnimation>())))
    {
        // Held in a local, so that the steps below stay with this object even if manager->instance
        // changes while the parts wake.
        Ref<ovrinengine::GameObject> bare = manager->instance;
        // The unit component goes on last, when the three managers are already there. The object
        // is tested again before each further part, since any of them may have ended it.
        bare->AddComponent(ovrinengine::TypeObjectOf<CBuffManager>());
        if (ovrinengine::Object::op_Implicit(bare))
            bare->AddComponent(ovrinengine::TypeObjectOf<EffMessages>());
        if (ovrinengine::Object::op_Implicit(bare))
            bare->AddComponent(ovrinengine::TypeObjectOf<CGiftMessages>());
        if (ovrinengine::Object::op_Implicit(bare))
            bare->AddComponent(ovrinengine::TypeObjectOf<ZemmoHero>());
        // Waking the parts may destroy the object.
        if (ovrinengine::Object::op_Implicit(bare))
            unit = ovrinengine::ComponentAs<ZemmoHero>(bare->GetComponent(ovrinengine::TypeObjectOf<ZemmoHero>()).Get());
    }
    if (!ovrinengine::Object::op_Implicit(unit))
    {
        SpawnLogError("model " + tavrec::vm::String::ToUtf8(name) + " has no battle unit: the unit is left out");
        // The copy is already in the scene and has to be destroyed here, or a model with no unit
        // would stay behind at the spawn point.
        if (ovrinengine::Object::op_Implicit(made))
            ovrinengine::Object::Destroy(made);
        manager->instance = nullptr;
        return {};
    }
    manager->heroswar = unit;
    return unit;
}

// The monster team row of a wave; a city wave's garrison row has the same three fields and is read
// as one. None when the table has no row.
Ref<ConfigsData::MonsterTeam> SpawnWaveRowOf(int32_t kind, uint32_t id)
{
    if (kind != kSpawnCityGarrison)
        return ConfigsData::Getcfg_monsterteam(id);
    Ref<ConfigsData::TxtCityMap> city = ConfigsData::Getcfg_CityMap(id);
    if (city.Get() == nullptr)
        return {};
    // A new row for each call, but its team is the city row's own list and not a copy: a change to
    // its entries would reach the table.
    Ref<ConfigsData::MonsterTeam> row = New<ConfigsData::MonsterTeam>();
    row->id = city->id;
    row->team = city->team;
    row->leader = city->leader;
    row->lv = city->lv;
    return row;
}

// The first three ids of a section's or activity's wave list, 0 where it lists fewer.
void SpawnFirstThreeWaves(ListOf<uint32_t> from, ListOf<uint32_t> waves)
{
    // Three entries are always added, so an index in the list is the wave's place: a list of 501
    // and 502 gives 501, 502, 0. The caller has to clear the target first.
    for (int32_t i = 0; i < 3; ++i)
        waves->Add(from.Get() != nullptr && i < from->Count() ? from->Get(i) : 0u);
}
}

// Gives a team in every case: a missing list makes an empty one, and a hero that cannot be made is
// left out while the others still join.
Ref<ZemmoTeam> ZemmoManager::CreatHeroTeam(ListOf<HeroProperty> Herslist, bool AI_play)
{
    Ref<ZemmoTeam> team = New<ZemmoTeam>();
    for (int32_t i = 0; Herslist.Get() != nullptr && i < Herslist->Count(); ++i)
        AddHeroToTeam(Herslist->Get(i), team);
    team->AI_Play = AI_play;
    return team;
}

// Makes the unit, fills it from the record, marks the leader and files it under its cell. An empty
// record, a bad cell or a missing model gives no unit and leaves the team as it was.
Ref<ZemmoHero> ZemmoManager::AddHeroToTeam(Ref<HeroProperty> record, Ref<ZemmoTeam> team)
{
    if (record.Get() == nullptr)
        return {};
    if (record->formatSlot < 1 || record->formatSlot > 9)
    {
        SpawnLogError("hero " + tavrec::vm::String::ToUtf8(record->name) + " stands on cell " +
                      std::to_string(record->formatSlot) + ", outside 1 to 9: left out");
        return {};
    }
    bool fellBack = false;
    Ref<ZemmoHero> unit = SpawnUnit(this, record->cardName, fellBack);
    if (unit.Get() == nullptr)
        return {};
    // The unit takes the fallback's name; the record is the screens' own and keeps its card.
    StringRef model = fellBack ? StringRef(tavrec::vm::String::New(kSpawnFallbackModel)) : record->cardName;
    // Set here and again after InitHero, so the name is in place during both calls and stands
    // afterwards whatever they write to it.
    unit->hero_name = model;
    unit->In_name = record->name;
    unit->m_pos_ID = record->formatSlot;
    unit->SetData(record);
    // Marked before InitHero runs. If several records claim the lead, the last of them becomes the
    // team's Leader.
    if (record->leader == 1)
    {
        team->Leader = unit;
        team->Is_hasLeader = true;
        unit->Leader = 1;
    }
    else
        unit->Leader = 0;
    unit->InitHero();
    unit->hero_name = model;
    // Units are made hidden and stay so until something outside the spawning shows them.
    unit->get_gameObject()->SetActive(false);
    // The cell is the key, so a later record for the same cell takes the earlier one's place in
    // the team.
    team->heroteam->Set(int32_t(record->formatSlot), unit);
    return unit;
}

// Makes one monster from its table row at the given level. It does not place the unit in a team or
// run InitHero; the wave step that calls it does both.
Ref<ZemmoHero> ZemmoManager::SetMon(uint32_t id, float lv, uint32_t qu)
{
    Ref<ConfigsData::Monster> row = ConfigsData::Getcfg_moster(id);
    if (row.Get() == nullptr)
    {
        SpawnLogError("no monster row " + std::to_string(id) + ": the cell stays empty");
        return {};
    }
    bool fellBack = false;
    Ref<ZemmoHero> unit = SpawnUnit(this, row->card, fellBack);
    if (unit.Get() == nullptr)
        return {};
    unit->Initmon(int32_t(id), lv, int32_t(qu));
    // Written after Initmon, so the name of the model really used is the one that remains.
    unit->hero_name = fellBack ? StringRef(tavrec::vm::String::New(kSpawnFallbackModel)) : row->card;
    // An Aspect of 1 mirrors the unit on the x axis. Either way the prefab's own scale is
    // overwritten.
    unit->get_transform()->set_localScale(row->Aspect == 1 ? ovrinengine::Vector3{-1.0f, 1.0f, 1.0f}
                                                           : ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
    // SpawnUnit stored this unit in heroswar a moment ago.
    return heroswar;
}

// Fills the wave list that the spawners read. The list is cleared first, so a missing row leaves
// no waves, while m_monwar_num then keeps its old value. For a war type not listed here the list
// ends up empty, so OnSetContend has to fill it after this call and not before.
void ZemmoManager::initMon(uint32_t id)
{
    MonsterTeam->Clear();
    switch (wartype)
    {
    case WarType::Chapter:
    case WarType::Wanted:
        if (Ref<ConfigsData::FB_Section> row = ConfigsData::Getcfg_section(id); row.Get() != nullptr)
        {
            // The wave count is the row's own number, not the count of ids copied below.
            m_monwar_num = int32_t(row->war_num);
            SpawnFirstThreeWaves(row->MonsterTeam, MonsterTeam);
        }
        else
            SpawnLogError("no section row " + std::to_string(id) + ": no waves");
        break;
    case WarType::ChapterMode: {
        Ref<ConfigsData::TxtChallengeFB> row;
        if (auto rows = ConfigsData::cfg_ChallengeFb.Get(); rows.Get() != nullptr && rows->TryGetValue(id, &row) && row.Get() != nullptr)
        {
            m_monwar_num = int32_t(row->num);
            SpawnFirstThreeWaves(row->monster, MonsterTeam);
        }
        else
            SpawnLogError("no activity row " + std::to_string(id) + ": no waves");
        break;
    }
    case WarType::HeroWar: {
        Ref<ConfigsData::TxtHerosRoad> row;
        if (auto rows = ConfigsData::cfg_herosRoad.Get(); rows.Get() != nullptr && rows->TryGetValue(id, &row) && row.Get() != nullptr)
        {
            // A hero road battle has a single wave, whose id is a monster team row like the
            // others.
            m_monwar_num = 1;
            MonsterTeam->Add(row->monsterId);
        }
        else
            SpawnLogError("no hero road row " + std::to_string(id) + ": no waves");
        break;
    }
    default:
        break;
    }
}

// Starts the spawner for the war type. The spawner reads MonsterTeam from its first step on, so
// initMon(id) has to have filled it by then.
void ZemmoManager::initMon()
{
    switch (wartype)
    {
    case WarType::Wanted:
        StartCoroutine(CreatMonWantedMode());
        break;
    case WarType::ChapterMode:
        StartCoroutine(CreatMonChapterMode());
        break;
    default:
        StartCoroutine(CreatMon());
        break;
    }
}

// Scans the whole table, because one city can own several rows; the result holds row ids, not city
// ids. No match or no table gives an empty list.
ListOf<uint32_t> ZemmoManager::FindCityID(uint32_t city)
{
    ListOf<uint32_t> rows = New<tavrec::vm::corlib::List<uint32_t>>();
    if (auto table = ConfigsData::cfg_CityMap.Get(); table.Get() != nullptr)
        table->ForEach([&](uint32_t, Ref<ConfigsData::TxtCityMap> row) {
            if (row.Get() != nullptr && row->CityID == city)
                rows->Add(row->id);
        });
    return rows;
}

// Chooses who defends the city: the opponents' hero teams when there are any, otherwise the
// garrison from the tables.
void ZemmoManager::OnSetContend()
{
    // The flag is only raised here and never lowered, so one that was already true also leads to
    // the hero teams.
    if (GameData->enemyData->Count() >= 1)
        has_men = true;
    gamelogin::Debuger::Log(tavrec::vm::String::New((std::string("夺城怪物生成has_men=") + (has_men ? "True" : "False")).c_str()));
    if (has_men)
    {
        StartCoroutine(CreatContendhero());
        return;
    }
    m_monwar_num = 1;
    m_Curwar_num = 1;
    // One wave of every garrison row of the city.
    MonsterTeam->Clear();
    // Without a current city, 0 is looked up. If no row matches, the spawner finds no wave and
    // raises LoadRight at its first step.
    const uint32_t city = gameui::UIGlobal::curCity.Get() != nullptr ? gameui::UIGlobal::curCity->get_CityId() : 0;
    ListOf<uint32_t> rows = FindCityID(city);
    for (int32_t i = 0; i < rows->Count(); ++i)
        MonsterTeam->Add(rows->Get(i));
    StartCoroutine(CreatContendMon());
}

// Builds the enemy side in one call, with no spawner: a team of one boss on cell 5. BossZemmoHero
// has to be set before.
void ZemmoManager::InitBossData()
{
    Ref<ConfigsData::TxtBossData> row;
    if (auto rows = ConfigsData::cfg_bossData.Get(); rows.Get() == nullptr || !rows->TryGetValue(BossZemmoHero->ID, &row) || row.Get() == nullptr)
    {
        SpawnLogError("no boss row " + std::to_string(BossZemmoHero->ID) + ": the boss battle has no boss");
        // Raised without a boss too, so that the loading of the right side still counts as done.
        LoadRight = true;
        return;
    }
    Ref<HeroProperty> record = New<HeroProperty>();
    record->name = row->name;
    record->cardName = row->ACT;
    record->formatSlot = 5;
    // Without a property row the stats keep the defaults of a new record.
    if (Ref<ConfigsData::TxtProperty> p = row->property; p.Get() != nullptr)
    {
        record->con = float(p->con);
        record->attack = float(p->attack);
        record->phydef = float(p->phydef);
        record->magdef = float(p->magdef);
        record->hit = float(p->hit);
        record->rat = float(p->rat);
        record->cri = float(p->cri);
        record->criadd = float(p->criadd);
        record->res = float(p->res);
        record->blo = float(p->blo);
        record->pen = float(p->pen);
    }
    record->id_Pugong = row->norAttack;
    record->id_Skill = row->skill;
    record->camp = 0;
    record->shouji_soundname = u""_managed;
    Ref<ZemmoTeam> team = New<ZemmoTeam>();
    bool fellBack = false;
    Ref<ZemmoHero> boss = SpawnUnit(this, record->cardName, fellBack);
    // If no unit can be made, an empty team is still added below and LoadRight is still raised.
    if (boss.Get() != nullptr)
    {
        team->Is_hasLeader = true;
        team->Leader = boss;
        boss->Leader = 1;
        boss->hero_name = fellBack ? StringRef(tavrec::vm::String::New(kSpawnFallbackModel)) : record->cardName;
        boss->In_name = record->name;
        boss->SetData(record);
        team->heroteam->Set(5, boss);
        boss->m_pos_ID = 5;
        // The cell and the boss mark are set before InitHero, which can therefore read them.
        boss->Boss = true;
        boss->InitHero();
        boss->get_gameObject()->SetActive(false);
        boss->get_transform()->set_position(G_Vec3);
        // Set after InitHero, so the life brought into this battle replaces whatever InitHero
        // gave. Only the low 32 bits are kept: a value up to 2147483647 passes unchanged.
        boss->Cur_lift = int32_t(uint32_t(uint64_t(BossZemmoHero->Init_HP)));
        // Ties the boss's data to the unit on the field.
        BossZemmoHero->BossZemmoHero = boss;
    }
    ZemmoMonsterTeam->Add(team);
    LoadRight = true;
}

// Like the factories below, this only makes the stepper: no unit exists until the coroutine runs
// its first steps.
Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::CreatMon()
{
    return New<SpawnSteps>(this, kSpawnMonsters);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::CreatMonChapterMode()
{
    return New<SpawnSteps>(this, kSpawnActivityMonsters);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::CreatMonWantedMode()
{
    return New<SpawnSteps>(this, kSpawnWantedMonsters);
}

// Expects the ids in MonsterTeam to be city map rows, as OnSetContend leaves them.
Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::CreatContendMon()
{
    return New<SpawnSteps>(this, kSpawnCityGarrison);
}

Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::CreatContendhero()
{
    return New<SpawnSteps>(this, kSpawnOpponentTeams);
}

// Preloads the effects of the runes held by the player and by every opponent.
Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::AddfewenEff()
{
    return New<SpawnSteps>(this, kPreloadRuneEffects);
}

// Its last step clears Loading, and its first calls initMon, which replaces the wave list.
Ref<tavrec::vm::corlib::IEnumerator> ZemmoManager::AddHeromoxing()
{
    return New<SpawnSteps>(this, kPreloadModels);
}

void ZemmoManager::SpawnSteps::CtorBody(Ref<ZemmoManager> owner, int32_t kind)
{
    // The other fields have to start at 0 or empty: MoveNextBody tells its first step by that.
    m_Owner = owner;
    m_Kind = kind;
}

ObjectRef ZemmoManager::SpawnSteps::get_CurrentBody()
{
    // The wait set by the last step, which the engine sits out before it calls the next one; empty
    // once the spawner has ended.
    return m_Current;
}

void ZemmoManager::SpawnSteps::ResetBody()
{
    // For another run a new SpawnSteps has to be made.
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("a spawner cannot start again"));
}

namespace
{
// The wanted boss wave: the last non-zero of the first three wave ids; 0 when all are 0.
int32_t SpawnWantedBossWave(ListOf<uint32_t> waves)
{
    // Tried from the back: ids 7, 8, 0 give index 1, the second wave. The size test allows a list
    // shorter than three.
    for (int32_t j : {2, 1, 0})
        if (j < waves->Count() && waves->Get(j) != 0)
            return j;
    // Harmless when all ids are 0, because the spawner skips such waves.
    return 0;
}

// The cell in the same row of the other column, emptied for a double-size boss.
uint32_t SpawnPartnerCell(uint32_t cell)
{
    // Cells 1 to 3 face 4 to 6: 2 gives 5, and 6 gives 3. The cell has to be within 1 to 6.
    return cell <= 3 ? cell + 3 : cell - 3;
}
}

// One step of the coroutine: it does the work that the last wait was for, then sets the next wait
// and returns true, or returns false at the end. The state between steps is in the fields, and
// their meaning depends on the kind: m_Wave and m_Cell count waves and cells for the wave kinds,
// but serve as a list index or a flag for the preloads.
bool ZemmoManager::SpawnSteps::MoveNextBody()
{
    Ref<ZemmoManager> owner = m_Owner;
    // The manager may be destroyed during a wait; the spawner then ends without touching it.
    if (!ovrinengine::Object::op_Implicit(owner))
        return false;
    m_Current = nullptr;
    if (m_Kind == kPreloadRuneEffects)
    {
        // The first wait, then the ids, then a rune after each wait, the last collected first.
        if (m_Cell == 0)
        {
            // Here m_Cell is only a flag that the first wait has been asked for.
            m_Cell = 1;
            m_Current = New<ovrinengine::WaitForSeconds>(0.02f);
            return true;
        }
        if (m_Ids.Get() == nullptr)
        {
            m_Ids = New<tavrec::vm::corlib::List<uint32_t>>();
            if (Ref<msg::Runes> runes = gameui::UIGlobal::runesData.Get(); runes.Get() != nullptr && runes->get_Rune().Get() != nullptr)
                for (int32_t i = 0; i < runes->get_Rune()->Count(); ++i)
                    m_Ids->Add(runes->get_Rune()->Get(i)->get_Id());
            ListOf<FightData> opponents = owner->GameData->enemyData;
            for (int32_t t = 0; opponents.Get() != nullptr && t < opponents->Count(); ++t)
                if (ListOf<msg::Rune> runes = opponents->Get(t).rune; runes.Get() != nullptr)
                    for (int32_t i = 0; i < runes->Count(); ++i)
                        m_Ids->Add(runes->Get(i)->get_Id());
            // Counts down from the end. With two ids the collecting step leaves 1, the next loads
            // index 1 and leaves 0, and the last loads index 0 and ends. With no ids the
            // collecting step is also the last.
            m_Wave = m_Ids->Count();
        }
        else
            SpawnPreloadRune(m_Ids->Get(m_Wave));
        if (m_Wave == 0)
            return false;
        --m_Wave;
        m_Current = New<ovrinengine::WaitForSeconds>(0.02f);
        return true;
    }
    if (m_Kind == kPreloadModels)
    {
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        if (m_Names.Get() == nullptr)
        {
            m_Names = New<tavrec::vm::corlib::List<StringRef>>();
            // Both sides' hero models are collected, the player's first. A model used twice is
            // listed twice.
            for (auto teams : {owner->GameData->OneselfData, owner->GameData->enemyData})
                for (int32_t t = 0; teams.Get() != nullptr && t < teams->Count(); ++t)
                    if (ListOf<HeroProperty> heroes = teams->Get(t).hero; heroes.Get() != nullptr)
                        for (int32_t h = 0; h < heroes->Count(); ++h)
                            if (Ref<HeroProperty> hero = heroes->Get(h); hero.Get() != nullptr)
                                m_Names->Add(hero->cardName);
            // Fills MonsterTeam for the loop below, so the models of every wave are known before
            // any of them is spawned.
            owner->initMon(owner->Chapter_num);
            for (int32_t w = 0; w < owner->MonsterTeam->Count(); ++w)
            {
                const uint32_t id = owner->MonsterTeam->Get(w);
                Ref<ConfigsData::MonsterTeam> row = id != 0 ? SpawnWaveRowOf(kSpawnMonsters, id) : nullptr;
                if (row.Get() == nullptr || row->team.Get() == nullptr)
                    continue;
                // All six cells are written, with 0 for a missing entry, so no monster of the wave
                // before is counted again. The wave spawner keeps its current wave in this same
                // map, so this step must not fall between two of its steps.
                for (int32_t k = 0; k < 6; ++k)
                    owner->Cell_MonRight->Set(uint32_t(k + 1), k < row->team->Count() && row->team->Get(k).Get() != nullptr ? row->team->Get(k)->id : 0u);
                for (uint32_t cell = 1; cell <= 6; ++cell)
                {
                    uint32_t monster = 0;
                    if (owner->Cell_MonRight->TryGetValue(cell, &monster) && monster != 0)
                        if (Ref<ConfigsData::Monster> unit = ConfigsData::Getcfg_moster(monster); unit.Get() != nullptr)
                            m_Names->Add(unit->card);
                }
            }
            // From here on m_Cell is the index of the next name to load.
            m_Cell = 0;
        }
        else if (m_Cell < m_Names->Count())
            local->AddHeromoxing(m_Names->Get(m_Cell++), 1);
        // Two names take three steps: one to collect, then one for each model. With no names the
        // loading phase ends in the collecting step.
        if (m_Cell >= m_Names->Count())
        {
            owner->Loading = false;
            return false;
        }
        m_Current = New<ovrinengine::WaitForSeconds>(0.01f);
        return true;
    }

    if (m_Kind == kSpawnOpponentTeams)
    {
        ListOf<FightData> opponents = owner->GameData->enemyData;
        // Each step adds the team of the opponent before m_Wave and then waits for the next. With
        // two opponents the first step only waits, the second adds index 0, and the third adds
        // index 1 and ends.
        if (m_Wave > 0)
            owner->ZemmoMonsterTeam->Add(owner->CreatHeroTeam(opponents->Get(m_Wave - 1).hero, false));
        if (m_Wave >= opponents->Count())
        {
            // The wave count is known here, since every opponent's team is one wave.
            owner->m_monwar_num = opponents->Count();
            owner->LoadRight = true;
            return false;
        }
        ++m_Wave;
        m_Current = New<ovrinengine::WaitForSeconds>(0.01f);
        return true;
    }

    // The wave kinds from here on. m_Cell is 0 between waves and 1 to 6 while a wave is being
    // filled.
    ListOf<uint32_t> waves = owner->MonsterTeam;
    const float wait = m_Kind == kSpawnCityGarrison ? 0.01f : 0.02f;
    if (m_Cell > 0)
    {
        // The wait of this cell is over: its unit, when it has one.
        const uint32_t cell = uint32_t(m_Cell);
        // Both start at 0, so a cell the maps do not hold counts as empty. An empty cell still
        // takes its wait.
        uint32_t monster = 0, kind = 0;
        owner->Cell_MonRight->TryGetValue(cell, &monster);
        owner->Cell_MonRightsx->TryGetValue(cell, &kind);
        if (monster != 0)
        {
            // The boss is the leader's cell of the boss wave; in the other waves the leader is an
            // ordinary monster.
            const bool boss = m_Kind == kSpawnWantedMonsters && m_Wave == m_BossWave && cell == owner->mon_leader;
            float level = m_Level;
            // A wanted battle ignores the row's level and follows the player's: at level 30 the
            // boss gets 30 and the others 24. Without player data they get 1 and 0.8.
            if (m_Kind == kSpawnWantedMonsters)
            {
                const float player = owner->GameData->playerdata.Get() != nullptr ? float(owner->GameData->playerdata->get_Lv()) : 1.0f;
                level = boss ? player : player * 0.8f;
            }
            // A monster that cannot be made leaves its cell empty, and the wave goes on.
            if (Ref<ZemmoHero> unit = owner->SetMon(monster, level, kind); unit.Get() != nullptr)
            {
                // The lead is marked before InitHero, as it is for a hero's unit.
                if (cell == owner->mon_leader)
                {
                    m_Team->Leader = unit;
                    m_Team->Is_hasLeader = true;
                    unit->Leader = 1;
                }
                else
                    unit->Leader = 0;
                unit->InitHero();
                m_Team->heroteam->Set(int32_t(cell), unit);
                unit->m_pos_ID = cell;
                unit->get_gameObject()->SetActive(false);
                unit->get_transform()->set_position(owner->G_Vec3);
            }
        }
        // After cell 6 the counter reaches 7 and the wave is complete. The same step then goes on
        // to open the next wave, without a wait between.
        if (++m_Cell <= 6)
        {
            m_Current = New<ovrinengine::WaitForSeconds>(wait);
            return true;
        }
        // The team joins the list only now, so a reader never finds a half-filled wave there. It
        // is added even if all its cells stayed empty.
        owner->ZemmoMonsterTeam->Add(m_Team);
        m_Team = nullptr;
        m_Cell = 0;
        ++m_Wave;
    }
    else if (m_Wave == 0 && m_Kind == kSpawnWantedMonsters)
        m_BossWave = SpawnWantedBossWave(waves);

    // The next wave that has a team.
    Ref<ConfigsData::MonsterTeam> row;
    for (; m_Wave < waves->Count(); ++m_Wave)
    {
        const uint32_t id = waves->Get(m_Wave);
        // An id of 0 is the filler for a wave the table does not list, so it is passed over
        // without an error.
        if (id == 0)
            continue;
        row = SpawnWaveRowOf(m_Kind, id);
        if (row.Get() != nullptr && row->team.Get() != nullptr)
            break;
        // The log counts waves from 1, while m_Wave counts from 0.
        SpawnLogError("no team row " + std::to_string(id) + " for wave " + std::to_string(m_Wave + 1) + ": the wave is left out");
    }
    // Past this test the loop was left by its break, so row and its team are both present below.
    if (m_Wave >= waves->Count())
    {
        // Also reached when there was no wave to spawn at all, so the right side is reported ready
        // in every case.
        owner->LoadRight = true;
        return false;
    }
    // Kept in fields, because the steps that make the units run after this row has gone out of
    // scope.
    m_Level = row->lv;
    owner->mon_leader = row->leader;
    // Only a team without a leader is shuffled: leader is a cell number, and mixing the entries
    // would put another monster on it.
    if (m_Kind == kSpawnActivityMonsters && row->leader == 0)
        // The row itself is shuffled: the table keeps the new order for later battles.
        for (int32_t k = 0; k < 6 && row->team->Count() >= 6; ++k)
        {
            // The upper bound is excluded, so r is 0 to 5 and an entry may stay where it is. A
            // team of fewer than six entries is not shuffled.
            const int32_t r = ovrinengine::Random::Range(0, 6);
            Ref<ConfigsData::Team> held = row->team->Get(k);
            row->team->Set(k, row->team->Get(r));
            row->team->Set(r, held);
        }
    // The cell of a boss that takes up two cells, or 0 when there is none.
    uint32_t doubleBoss = 0;
    for (int32_t k = 0; k < 6; ++k)
    {
        Ref<ConfigsData::Team> entry = k < row->team->Count() ? row->team->Get(k) : Ref<ConfigsData::Team>();
        uint32_t monster = entry.Get() != nullptr ? entry->id : 0;
        uint32_t kind = entry.Get() != nullptr ? entry->type : 0;
        // The leader's entry in the boss wave is replaced by the wanted monster: with leader 2
        // this happens at k = 1. With leader 0 no cell matches and the wave stays as the table has
        // it.
        if (m_Kind == kSpawnWantedMonsters && m_Wave == m_BossWave && owner->mon_leader == uint32_t(k + 1))
        {
            monster = owner->GameData->WantedMonster;
            kind = owner->GameData->Wantedintensity;
            if (Ref<ConfigsData::Monster> boss = ConfigsData::Getcfg_moster(monster); boss.Get() != nullptr && boss->modesize >= 2)
                doubleBoss = uint32_t(k + 1);
        }
        // Every cell from 1 to 6 is written for each wave, with 0 where the team is shorter;
        // otherwise monsters of the last wave would appear again.
        owner->Cell_MonRight->Set(uint32_t(k + 1), monster);
        owner->Cell_MonRightsx->Set(uint32_t(k + 1), kind);
    }
    // Done after the loop, because the partner may come later in it: for a boss on cell 2 the loop
    // would fill cell 5 again.
    if (doubleBoss >= 1 && doubleBoss <= 6)
        owner->Cell_MonRight->Set(SpawnPartnerCell(doubleBoss), 0u);
    m_Team = New<ZemmoTeam>();
    // Marks the wave as open: the next step, after the wait, makes the unit of cell 1.
    m_Cell = 1;
    m_Current = New<ovrinengine::WaitForSeconds>(wait);
    return true;
}
}
