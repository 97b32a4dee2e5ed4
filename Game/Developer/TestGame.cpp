#include "Game/Developer/TestGame.tav.h"

#include "Game/Battle/BattleTestPanel.h"
#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/Rules/MFuwen.tav.h"
#include "Game/Battle/Rules/MainWarManager.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/GUI/GUILayout.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamedeveloper
{
using gamedata::ConfigsData;
using ovrinengine::Object;

namespace
{
// The combat values a hero's or a monster's row gives a record under the same names.
template <class Row> void CopyCombatValues(Ref<TestGame::HeroData> data, Ref<Row> row)
{
    data->hit = row->hit;
    data->rat = row->rat;
    data->cri = row->cri;
    data->criadd = row->criadd;
    data->res = row->res;
    data->blo = row->blo;
    data->pen = row->pen;
}

// The hero record of an id and level: the hero table's row with the hero screens' attributes for
// the level, or the monster table's with those attributes at 100.
Ref<TestGame::HeroData> RecordOf(Ref<TestGame::HeroID> entry, bool monster)
{
    auto data = New<TestGame::HeroData>();
    data->slot = 1;
    data->formatSlot = entry->formatSlot;
    data->leader = entry->leader;
    const uint32_t id = uint32_t(entry->ID);
    const uint32_t lv = uint32_t(entry->Lv);
    if (monster)
    {
        Ref<ConfigsData::Monster> row = ConfigsData::Getcfg_moster(id);
        if (row.Get() == nullptr)
            return {};
        data->attack = data->con = data->str = data->dex = data->inte = data->phydef = data->magdef = 100;
        data->stype = data->needLeader = data->sex = 1;
        data->name = row->name;
        data->cardName = row->card;
        CopyCombatValues(data, row);
        data->AttackType = row->attype;
        data->shouji_soundname = row->shoji_sounname;
        return data;
    }
    Ref<ConfigsData::Hero> row = ConfigsData::Getcfg_heros(id);
    if (row.Get() == nullptr)
        return {};
    data->attack = gameui::UIMethod::Attack(lv, id);
    data->con = gameui::UIMethod::Con(lv, id);
    data->str = gameui::UIMethod::Str(lv, id);
    data->dex = gameui::UIMethod::Dex(lv, id);
    data->inte = gameui::UIMethod::Int(lv, id);
    data->phydef = gameui::UIMethod::Phydef(lv, id);
    data->magdef = gameui::UIMethod::Magdef(lv, id);
    CopyCombatValues(data, row);
    data->cardName = row->card;
    data->iconName = row->icon;
    data->desc = row->about;
    data->name = row->name;
    data->stype = int32_t(row->stype);
    data->id_Skill = int32_t(row->id_Skill);
    data->id_Pugong = int32_t(row->id_Pugong);
    data->AttackType = row->AttackType;
    data->color = int32_t(row->color);
    data->needLeader = int32_t(row->leader);
    data->shouji_soundname = row->shouji_soundname;
    data->sound_dead = row->sound_Dead;
    data->sex = int32_t(row->sex);
    data->camp = int32_t(row->camp);
    return data;
}

void Records(ListOf<TestGame::HeroID> ids, ListOf<TestGame::HeroData> into, bool monster)
{
    into->Clear();
    for (int32_t i = 0; i < ids->Count(); ++i)
        if (Ref<TestGame::HeroID> entry = ids->Get(i); entry.Get() != nullptr)
            if (Ref<TestGame::HeroData> data = RecordOf(entry, monster); data.Get() != nullptr)
                into->Add(data);
}

void Properties(ListOf<TestGame::HeroData> from, ListOf<gamebattle::HeroProperty> into)
{
    into->Clear();
    for (int32_t i = 0; i < from->Count(); ++i)
    {
        Ref<TestGame::HeroData> data = from->Get(i);
        if (data.Get() == nullptr)
            continue;
        auto record = New<gamebattle::HeroProperty>();
        record->leader = data->leader ? 1u : 0u;
        record->slot = data->slot;
        record->formatSlot = uint32_t(data->formatSlot);
        record->str = data->str;
        record->dex = data->dex;
        record->inte = data->inte;
        record->con = data->con;
        record->attack = data->attack;
        record->phydef = data->phydef;
        record->magdef = data->magdef;
        record->hit = data->hit;
        record->rat = data->rat;
        record->cri = data->cri;
        record->criadd = data->criadd;
        record->res = data->res;
        record->blo = data->blo;
        record->pen = data->pen;
        record->cardName = data->cardName;
        record->iconName = data->iconName;
        record->desc = data->desc;
        record->name = data->name;
        record->stype = uint32_t(data->stype);
        record->id_Skill = uint32_t(data->id_Skill);
        record->id_Pugong = uint32_t(data->id_Pugong);
        record->AttackType = data->AttackType;
        record->color = uint32_t(data->color);
        record->needLeader = uint32_t(data->needLeader);
        record->skillDesc = data->skillDesc;
        record->shouji_soundname = data->shouji_soundname;
        record->sound_Dead = data->sound_dead;
        record->sex = uint32_t(data->sex);
        record->camp = uint32_t(data->camp);
        record->GiftID = uint32_t(data->GiftID);
        into->Add(record);
    }
}
}

void TestGame::Awake()
{
    Statics()->_instance = this;
}

void TestGame::Start()
{
    if (Ref<ConfigsData> tables = ConfigsData::Statics()->instance; tables.Get() != nullptr)
        tables->Init();
}

void TestGame::Update()
{
}

ListOf<msg::Rune> TestGame::get_Rune()
{
    if (m_Rune.Get() == nullptr)
        m_Rune = New<corlib::List<Ref<msg::Rune>>>();
    return m_Rune;
}

void TestGame::set_Rune(ListOf<msg::Rune> value)
{
    m_Rune = value;
}

void TestGame::SetRunt()
{
    ListOf<msg::Rune> runes = get_Rune();
    runes->Clear();
    for (ListOf<int32_t> side : {RunL, RunR})
        for (int32_t i = 0; i < side->Count(); ++i)
        {
            auto rune = New<msg::Rune>();
            rune->set_Id(uint32_t(side->Get(i)));
            runes->Add(rune);
        }
}

void TestGame::SetSystem()
{
    Records(HeroL_ID, testHeroL, false);
    Records(HeroR_ID, testHeroR, Mon);
}

void TestGame::SetEFF()
{
    for (int32_t i = 0; i < testeff->Count(); ++i)
    {
        Ref<TxtEff> entry = testeff->Get(i);
        if (entry.Get() == nullptr)
            continue;
        auto row = New<ConfigsData::TxtEff>();
        row->id = uint32_t(entry->id);
        row->name = entry->name;
        row->movetype = uint32_t(entry->movetype);
        row->shake = uint32_t(entry->shake);
        row->playtime = entry->playtime;
        row->creattype = uint32_t(entry->creattype);
        row->isaattack = uint32_t(entry->isaattack);
        row->nextid = uint32_t(entry->nextid);
        row->isWeapon = uint32_t(entry->isWeapon);
        row->isRot = uint32_t(entry->isRot);
        row->num = uint32_t(entry->num);
        row->initEff = entry->initEff;
        ConfigsData::Statics()->cfg_TxtEff->Set(row->id, row);
    }
    for (int32_t i = 0; i < skilllist->Count(); ++i)
    {
        Ref<HeroSkill> entry = skilllist->Get(i);
        if (entry.Get() == nullptr)
            continue;
        auto row = New<ConfigsData::HeroSkill>();
        row->id = uint32_t(entry->id);
        row->name = entry->name;
        row->shuoming = entry->shuoming;
        row->type1 = uint32_t(entry->type1);
        row->type2 = uint32_t(entry->type2);
        row->target = uint32_t(entry->target);
        row->pos = uint32_t(entry->pos);
        row->target_num = uint32_t(entry->target_num);
        row->target_term = uint32_t(entry->target_term);
        row->harmratio = uint32_t(entry->harmratio);
        row->harm_num = uint32_t(entry->harm_num);
        row->AttackType = uint32_t(entry->AttackType);
        row->doublehit = uint32_t(entry->doublehit);
        row->consume_num = uint32_t(entry->consume_num);
        row->consume_type = uint32_t(entry->consume_type);
        row->eff_id = uint32_t(entry->eff_id);
        row->skill_Sound = entry->skill_Sound;
        row->skill_end = entry->skill_end;
        row->buff01 = uint32_t(entry->buff01);
        row->buff02 = uint32_t(entry->buff02);
        row->buff03 = uint32_t(entry->buff03);
        row->initEff = entry->initEff;
        row->isshake = uint32_t(entry->isshake);
        row->IS_useID = uint32_t(entry->IS_useID);
        ConfigsData::Statics()->cfg_HeroSkill->Set(row->id, row);
    }
}

void TestGame::SetHero()
{
    Properties(testHeroL, listHerL);
    Properties(testHeroR, listHerR);
}
}

namespace gamedeveloper
{
namespace
{
const char16_t* const kTestButtons[] = {u"打印", u"符文重新初始化", u"重置英雄数据", u"英雄重新初始化", u"无限模式", u"特效"};
constexpr int32_t kTestButtonCount = 6;
constexpr int32_t kEndlessRounds = 9999;
constexpr int32_t kEndlessLife = 99999999;

void TestPanelOf(gamebattle::ZemmoManager* battle)
{
    TestGame::OnTestPanel(battle);
}

// The panel is the battle manager's in every developer build.
[[maybe_unused]] const bool s_Registered = (gamebattle::SetBattleTestPanel(&TestPanelOf), true);
}

void TestGame::OnTestPanelBody(Ref<gamebattle::ZemmoManager> battle)
{
    auto none = ArrayOf<Ref<ovrinengine::GUILayoutOption>>::New(0);
    for (int32_t n = 0; n < kTestButtonCount; ++n)
    {
        const char16_t* label = kTestButtons[n];
        if (ovrinengine::GUILayout::Button(String::NewFromUtf16(label, int32_t(std::char_traits<char16_t>::length(label))), none))
            OnTestButton(battle, n);
        // A button may end the battle.
        if (!Object::op_Implicit(battle))
            return;
    }
}

void TestGame::OnTestButtonBody(Ref<gamebattle::ZemmoManager> battle, int32_t n)
{
    Ref<TestGame> data = Statics()->_instance;
    switch (n)
    {
    case 1:
        if (Object::op_Implicit(data))
        {
            data->SetRunt();
            battle->mfuwen->OnsetFuwen(data->get_Rune());
        }
        break;
    case 2:
        if (Object::op_Implicit(data))
            data->SetSystem();
        break;
    case 3:
    {
        battle->Loading = true;
        battle->Is_InitOK = false;
        battle->has_Dialogue = false;
        battle->LoadRight = false;
        battle->LoadLeft = false;
        const Ref<gamebattle::ZemmoTeam> teams[] = {battle->ZemmoTeamLeft, battle->ZemmoTeamRight};
        for (const Ref<gamebattle::ZemmoTeam>& team : teams)
            if (team.Get() != nullptr)
                team->heroteam->ForEach([](int32_t, Ref<gamebattle::ZemmoHero> hero) {
                    if (Object::op_Implicit(hero))
                        Object::Destroy(hero->get_gameObject());
                });
        battle->m_Curwar_num = 1;
        break;
    }
    case 4:
    {
        if (battle->mainwar.Get() == nullptr)
        {
            battle->mainwar = New<gamebattle::MainWarManager>();
            battle->mainwar->H_luenhui = battle->ID_war;
            battle->mainwar->InitCringnode();
        }
        battle->mainwar->m_Zhonbout = kEndlessRounds;
        const Ref<gamebattle::ZemmoTeam> teams[] = {battle->ZemmoTeamLeft, battle->ZemmoTeamRight};
        for (const Ref<gamebattle::ZemmoTeam>& team : teams)
            if (team.Get() != nullptr)
                team->heroteam->ForEach([](int32_t, Ref<gamebattle::ZemmoHero> hero) {
                    if (!Object::op_Implicit(hero))
                        return;
                    hero->Cur_lift = kEndlessLife;
                    hero->Mam_lift = kEndlessLife;
                });
        break;
    }
    case 5:
        if (Object::op_Implicit(data))
            data->SetEFF();
        break;
    default: // 0 prints nothing
        break;
    }
}
}
