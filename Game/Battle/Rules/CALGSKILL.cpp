#include "Game/Battle/Rules/CALGSKILL.tav.h"

#include "Game/Battle/HeroTerms.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"

#include <algorithm>
#include <cstdint>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace actionrules
{
// The chance of a roll from the difference of two battle values: tenths, none below -9, at most 100.
int32_t Chance(int32_t difference)
{
    return std::min(difference > -10 ? difference / 10 : 0, 100);
}

int32_t Roll()
{
    return ovrinengine::Random::Range(0, 100);
}

bool Computed()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle.Get() != nullptr && battle->AIData;
}

// A timed state's value while it is active, else 0; reading it spends nothing.
int32_t ActiveData(Ref<CBuffManager::CL_Gamebuff> state)
{
    return state.Get() != nullptr && state->Is_State ? state->N_Data : 0;
}

// The hurt kind an immunity records, 0 when the hit goes through: invincibility wins; a buff count
// immunises only above 1; the hero's own immunity code (1 physical, 2 magic) always.
int32_t Immunity(Ref<ZemmoHero> target, int32_t count, int32_t code, int32_t kind)
{
    if (target->c_buffmanager->wudi >= 1)
        return 1;
    return count > 1 || target->immunity == code ? kind : 0;
}

int32_t RageGained(Ref<ZemmoHero> hero)
{
    return hero->get_Is_nofury() ? 0 : 25;
}

// The base of a hit: attack over defence scaled by R in 90..109, the integer product first; a
// negative base becomes 1, 0 stays.
int32_t BaseDamage(int32_t attack, int32_t defence)
{
    const int32_t factor = ovrinengine::Random::Range(90, 110);
    const int32_t base = Trunc(float((attack - defence) * factor) * 0.01f);
    return base < 0 ? 1 : base;
}
}


void CALGSKILL::ALGoperation(Ref<ZemmoHero> hero)
{
    listhurt->Clear();
    heroone = hero;
    if (hero.Get() == nullptr)
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    warAlg->ID_war += 1;
    warAlg->Oncleat();
    warAlg->IDflow = battle.Get() != nullptr ? battle->GameData->PlayerLR : 1;
    warAlg->War_mode = 1;
    warAlg->Team = hero->TeamID;
    warAlg->Pos_cell = int32_t(hero->m_pos_ID);
    warAlg->War_type = 0;

    Ref<CBuffManager> buffs = hero->c_buffmanager;
    buffs->OnUsedelete();
    buffs->OnSetTopAttack();
    if (!buffs->OnIsAttack())
        return;

    if (hero->m_fury >= 100 && buffs->GetUseSkill())
    {
        hero->IsSkillAt = true;
        warAlg->War_type = 2;
        warAlg->Fury = 0;
        if (actionrules::Computed())
            hero->m_fury = 0;
    }
    else
    {
        hero->IsSkillAt = false;
        warAlg->War_type = 1;
        warAlg->Fury = actionrules::RageGained(hero);
    }

    hero->useSkill = hero->IsSkillAt ? hero->zemmoatskill : hero->zemmoatpugong;
    Ref<ZemmoAtSkill> skill = hero->useSkill;
    listhurt->Clear();
    hero->GetUsbDri();
    ListOf<ZemmoHero> found = WarFindTarget::get_instance()->Init(hero, skill->pos, skill->target_term,
                                                                    skill->target_num, !hero->IsSkillAt);
    for (int32_t i = 0; i < found->Count(); ++i)
        listhurt->Add(found->Get(i));

    OutputType = skill->type2;
    for (int32_t i = 0; i < listhurt->Count(); ++i)
        Attack(i);
    // Talents and handlers may have destroyed the hero.
    if (ovrinengine::Object::op_Implicit(hero))
        hero->SetAddAttack();
}

void CALGSKILL::Attack(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return;
    Ref<ZemmoHero> target = listhurt->Get(index);
    Ref<WarData> record = tavrec::vm::New<WarData>();
    record->Team = target->TeamID;
    record->Pos_cell = int32_t(target->m_pos_ID);
    Ref<ZemmoAtSkill> skill = heroone->useSkill;
    Ref<CBuffManager> guards = target->c_buffmanager;
    const float ratio = float(skill->harmratio) * 0.01f;

    int32_t base = -1;
    switch (OutputType)
    {
    case 3:
        record->hurttype = 7;
        Setreplyhp(Trunc(float(Onreplylift()) * ratio) + int32_t(skill->harm_num), heroone, target, record);
        break;
    case 2:
        record->hurttype = actionrules::Immunity(target, guards->fashumianyi, 2, 3);
        if (record->hurttype == 0)
            base = Oncommonmagattcak(index);
        break;
    case 1:
        record->hurttype = actionrules::Immunity(target, guards->wulimianyi, 1, 2);
        if (record->hurttype == 0)
            base = Oncommonphyattack(index);
        break;
    default:
        break;
    }
    if (base >= 0)
    {
        int32_t raw = Trunc(float(base) * ratio) + int32_t(skill->harm_num);
        Ref<CBuffManager> own = heroone->c_buffmanager;
        const uint32_t kind = skill->skill.Get() != nullptr ? skill->skill->type1 : skill->type1;
        if (kind == 2)
            raw += own->LpgAddshanghai->Getdata();
        else if (kind == 1)
            raw += own->LjnAddshanghai->Getdata();
        SetAttack(raw, heroone, target, record);
    }
    warAlg->warData->Add(record);
}

int32_t CALGSKILL::Oncommonphyattack(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return 0;
    return actionrules::BaseDamage(heroone->get_getAttacak(), listhurt->Get(index)->get_getPhydef());
}

int32_t CALGSKILL::Oncommonmagattcak(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return 0;
    return actionrules::BaseDamage(heroone->get_getAttacak(), listhurt->Get(index)->get_getMagdef());
}

Ref<WarData> CALGSKILL::SetAttack(int32_t raw, Ref<ZemmoHero> attacker, Ref<ZemmoHero> target, Ref<WarData> record)
{
    const int32_t dealt = actionrules::ActiveData(attacker->c_buffmanager->Lshanghaigong);
    const int32_t x = Trunc(float((dealt + 100) * raw) * 0.01f);
    const int32_t taken = actionrules::ActiveData(target->c_buffmanager->Lshanghaimian);
    const int32_t y = Trunc(float((100 - taken) * x) * 0.01f);
    const int32_t damage = y >= 1 ? y + 30 : 31;

    if (OncommonRat(attacker, target))
    {
        record->hurttype = 4;
        record->hurt = 0;
    }
    else if (OncommonBlo(attacker, target))
    {
        record->hurttype = 5;
        record->hurt = Oncommonblo(damage);
    }
    else if (OncommonCri(attacker, target))
    {
        record->hurttype = 6;
        record->hurt = Oncommoncri(damage, target);
    }
    else
    {
        record->hurttype = 8;
        record->hurt = damage;
    }
    record->Fury = actionrules::RageGained(target);

    if (Ref<CGiftMessages> talents = attacker->GiftMessages; talents.Get() != nullptr)
        talents->OnHurtZemmo(record);
    record->hurtrebound = target->OnKP_UPARROW(record->hurt);
    record->Drains += attacker->OnDrains(record->hurt);
    record->hurt = std::max(target->OnALGDrainhurt(record->hurt), 1);

    if (actionrules::Computed())
    {
        // A dodge records its hurt of 1 but takes no life, as the shown hit takes none: a computed
        // battle and its replay end alike.
        if (record->hurttype != 4)
            target->Cur_lift -= record->hurt;
        target->m_fury += record->Fury;
        attacker->Cur_lift += record->Drains - record->hurtrebound;
        if (target->Boss)
            if (Ref<InitbossData> boss = ZemmoManager::_instance->BossZemmoHero; boss.Get() != nullptr)
                boss->bossdamage += record->hurt;
    }
    return record;
}

int32_t CALGSKILL::Onreplylift()
{
    const int32_t attack = heroone->get_getAttacak();
    return attack < 0 ? 1 : attack;
}

Ref<WarData> CALGSKILL::Setreplyhp(int32_t heal, Ref<ZemmoHero> healer, Ref<ZemmoHero> target, Ref<WarData> record)
{
    record->hurt = heal;
    if (Ref<CGiftMessages> talents = target->GiftMessages; talents.Get() != nullptr)
        record->hurt = talents->Onzhangshou(heal);
    if (actionrules::Computed())
    {
        target->Cur_lift += record->hurt;
        target->m_fury += record->Fury;
        healer->Cur_lift += record->Drains - record->hurtrebound;
        if (Ref<InitbossData> boss = ZemmoManager::_instance->BossZemmoHero; boss.Get() != nullptr)
            boss->bossdamage -= record->hurt;
    }
    return record;
}

bool CALGSKILL::OncommonRat(Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    if (OnNoMusttRat())
        return false;
    if (OnMustRat(target))
        return true;
    return actionrules::Chance(attacker->get_getHit() - target->get_getRat()) < actionrules::Roll();
}

bool CALGSKILL::OncommonBlo(Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    if (OnNoMustBol(attacker))
        return false;
    if (OnMustBlo(target))
        return true;
    return actionrules::Chance(target->get_getBlo() - attacker->get_getPen()) > actionrules::Roll();
}

bool CALGSKILL::OncommonCri(Ref<ZemmoHero> attacker, Ref<ZemmoHero> target)
{
    if (OnCri())
        return true;
    return actionrules::Chance(attacker->get_getCri() - target->get_getRes()) > actionrules::Roll();
}

bool CALGSKILL::OnNoMusttRat()
{
    Ref<CGiftMessages> talents = heroone->GiftMessages;
    return talents.Get() != nullptr && talents->Is_NoRat;
}

bool CALGSKILL::OnCri()
{
    return heroone->c_buffmanager->Cri->GetState();
}

bool CALGSKILL::OnMustRat(Ref<ZemmoHero> target)
{
    return target->c_buffmanager->Rat->GetState();
}

bool CALGSKILL::OnMustBlo(Ref<ZemmoHero> target)
{
    return target->c_buffmanager->Blo->GetState();
}

bool CALGSKILL::OnNoMustBol(Ref<ZemmoHero> attacker)
{
    Ref<CGiftMessages> talents = attacker->GiftMessages;
    return talents.Get() != nullptr && talents->IS_NOBlo;
}

int32_t CALGSKILL::Oncommoncri(int32_t damage, Ref<ZemmoHero> hero)
{
    Ref<CGiftMessages> talents = hero->GiftMessages;
    const float own = talents.Get() != nullptr ? talents->Carxishu : 0.0f;
    const float halo = talents.Get() != nullptr ? talents->ALLCarxishu : 0.0f;
    const float k = (hero->Carxishu + own) + halo;
    return Trunc(float(hero->get_getCriadd()) + float(damage) * k * 0.01f);
}

int32_t CALGSKILL::Oncommonblo(int32_t damage)
{
    return Trunc(float(damage) * 0.5f);
}
}
