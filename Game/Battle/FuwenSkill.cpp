#include "Game/Battle/FuwenSkill.tav.h"

#include "Game/Battle/Eff_Fuwen.tav.h"
#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"

#include <cstdint>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runeskill
{
bool InTutorial()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle.Get() != nullptr && battle->wartype == WarType::Guide;
}

// One hit's damage to its hero, who may have gone meanwhile.
void Deal(Ref<FuwenSkill::Hurtlist> hit)
{
    if (hit.Get() == nullptr || !ovrinengine::Object::op_Implicit(hit->hero))
        return;
    Ref<ZemmoHero> hero = hit->hero;
    hero->OnHurtHp(-hit->hurt, nullptr, 1);
}
}

void FuwenSkill::SetInit(Ref<ZemmoHero> hero, uint32_t id)
{
    heroone = hero;
    Init(id);
}

void FuwenSkill::CreatEff()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    Ref<Eff_Fuwen> effects = battle.Get() != nullptr ? Ref<Eff_Fuwen>(battle->C_effmessages) : Ref<Eff_Fuwen>();
    if (ovrinengine::Object::op_Implicit(heroone) && heroone->Cur_lift >= 1)
    {
        effectStarted = true;
        if (ovrinengine::Object::op_Implicit(effects))
            effects->InitTxt(procedureEff, heroone, nullptr, this);
    }
    else
        // No effect carries the hits of a fallen hero's rune: deal them now, as the record says.
        for (int32_t i = 0; i < listhurt->Count(); ++i)
            OnAttack(i);
    Is_usbEnd = true;
}

void FuwenSkill::FindHeroS()
{
    OnFreeBuff();
    Is_usbEnd = true;
}

void FuwenSkill::OnFreeBuff()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Laying a buff may run its effect at once and end a fighter: each step looks again.
    for (int32_t i = Buffhurt1->Count() - 1; i >= 0; --i)
    {
        if (i >= Buffhurt1->Count())
            continue;
        Ref<bufflist> entry = Buffhurt1->Get(i);
        if (entry.Get() == nullptr || entry->buff.Get() == nullptr)
            continue;
        battle = ZemmoManager::_instance;
        Ref<ZemmoHero> acting = battle.Get() != nullptr ? Ref<ZemmoHero>(battle->m_at_Zemmo) : Ref<ZemmoHero>();
        if (Ref<CBuffBase> laid = entry->buff->GiveTo(entry->hero, acting); laid.Get() != nullptr)
            c_buffbase01 = laid;
    }
    Buffhurt1->Clear();
    Buffhurt2->Clear();
    Buffhurt3->Clear();
}

void FuwenSkill::OnAttack(int32_t index)
{
    if (!runeskill::InTutorial())
    {
        Attack(index);
        return;
    }
    if (index >= 0 && index < listhurt->Count())
        runeskill::Deal(listhurt->Get(index));
}

void FuwenSkill::Attack(int32_t index)
{
    if (index < 0 || index >= listhurt->Count())
        return;
    if (Ref<Hurtlist> hit = listhurt->Get(index); hit.Get() != nullptr && hit->hurt >= 1)
        runeskill::Deal(hit);
}

void FuwenSkill::Attack()
{
    if (target != 1 && target != 2)
        return;
    for (int32_t i = listhurt->Count() - 1; i >= 0; --i)
        if (i < listhurt->Count())
            Attack(i);
}
}
