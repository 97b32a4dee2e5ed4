#include "Game/Battle/ZemmoAtSkill.tav.h"

#include "Game/Battle/BattleRowLog.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"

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
