#include "Game/Battle/ZemmoAtSkill.tav.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/Rules/WarFindTarget.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Time.h"

namespace gamebattle
{
void ZemmoBuff::CtorBody(Ref<gamedata::ConfigsData::HeroBuff> row)
{
    if (row.Get() == nullptr)
    {
        LogMissingBattleRow("ZemmoBuff", "cfg_HeroBuff", 0);
        return;
    }
    LV = row->lv;
    buff = row;
    id = row->id;
    name = row->name;
    card = row->buffeff;
    type = row->type;
    target = row->target;
    pos = row->pos;
    target_num = row->target_num;
    target_term = row->target_term;
    probability = row->probability;
    balance = row->balance;
    harmratio = row->harmratio;
    harm_num = row->harm_num;
    bout = row->bout;
    buffeff = row->buffeff;
    addres = row->addres;
    result = row->result;
    redbout = row->redbout;
    sup = row->sup;
    Bufftype = 1;
    i_chufacishu = row->chufacishu;
    gongshi = row->gongshi;
    shixue = row->shixue;
}

void ZemmoAtSkill::CtorBody()
{
    open->Add(0.6f);
}

void ZemmoAtSkill::Setfenliu()
{
    newHurt->Clear();
    const int32_t parts = Sum_Skill;
    for (int32_t i = 0; i < listhurtH->Count(); ++i)
    {
        Ref<HurtHero> hit = listhurtH->Get(i);
        auto strikes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<HurtHero>>>();
        if (hit.Get() != nullptr && parts <= 1)
            strikes->Add(hit);
        else if (hit.Get() != nullptr)
        {
            const int32_t per = hit->hurt / parts;
            const int32_t high = int32_t(float(per) * 1.1f);
            const int32_t low = int32_t(float(per) * 0.8f);
            int32_t remaining = hit->hurt;
            for (int32_t k = 0; k < parts; ++k)
            {
                Ref<HurtHero> strike = tavrec::vm::New<HurtHero>();
                strike->Hero = hit->Hero;
                strike->hurttype = hit->hurttype;
                strike->Drains = hit->Drains / parts;
                strike->hurtrebound = hit->hurtrebound / parts;
                if (k < parts - 1)
                {
                    // The larger bound first, as the game draws it.
                    strike->hurt = ovrinengine::Random::Range(high, low);
                    remaining -= strike->hurt;
                }
                else
                    strike->hurt = remaining;
                if (k == 0)
                {
                    strike->Fury = hit->Fury;
                    hit->Fury = 0;
                }
                strikes->Add(strike);
            }
        }
        newHurt->Add(strikes);
    }
}

ListOf<ZemmoHero> ZemmoAtSkill::FindAtHerosTest()
{
    auto targets = New<corlib::List<Ref<ZemmoHero>>>();
    ListOf<ZemmoHero> found = New<WarFindTarget>()->Init(heroone, pos, target_term, target_num, false);
    for (int32_t i = 0; found != nullptr && i < found->Count(); ++i)
        targets->Add(found->Get(i));
    return targets;
}

void ZemmoAtSkill::OnAttack()
{
    if (isshake == 1)
        if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle.Get() != nullptr)
            battle->SetShake(1);
    // A shown hit may change the lists: each step reads them again.
    for (int32_t i = 0; i < newHurt->Count(); ++i)
    {
        ListOf<HurtHero> hits = newHurt->Get(i);
        if (hits.Get() == nullptr || hits->Count() == 0)
            continue;
        Ref<HurtHero> first = hits->Get(0);
        Ref<ZemmoHero> target = first.Get() != nullptr ? Ref<ZemmoHero>(first->Hero) : Ref<ZemmoHero>();
        if (target == nullptr)
            continue;
        hits->RemoveAt(0);
        target->OnShow(first, heroone, N_cuthurts);
    }
}

void ZemmoAtSkill::GetEFF()
{
    if (EFF_state == EFFState::listdata)
    {
        eff_id = m_listeffID;
        return;
    }
    if (N_Cur >= 0 && N_Cur < L_skillEFF->Count())
        if (Ref<gamedata::ConfigsData::TxtEff> effect = L_skillEFF->Get(N_Cur); effect.Get() != nullptr)
            eff_id = effect->id;
}
}
