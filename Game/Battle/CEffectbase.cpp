/*
 * Gives battle effects their plain behaviour: it keeps the heroes an effect strikes and hangs
 * copies of EffObjc on heroes. SetHeroEffBody records each copy in heroOnjc, which OnCleatHeroBody
 * later empties.
 */
#include "Game/Battle/CEffectbase.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Math/Quaternion.h"

namespace gamebattle
{
using ovrinengine::Object;

void CEffectbase::CtorBody()
{
    EnemyHerolist = New<corlib::List<Ref<ZemmoHero>>>();
}

float CEffectbase::OnInitBody(bool, float duration)
{
    return duration;
}

void CEffectbase::OnattackBody(Ref<ZemmoHero> hero)
{
    EnemyHerolist->Add(hero);
}

void CEffectbase::Onattack(ListOf<ZemmoHero> heroes)
{
    // Takes the given list itself, so heroes added later through OnattackBody land in the caller's
    // list too.
    EnemyHerolist = heroes;
    heronum = heroes ? heroes->Count() : 0;
}

void CEffectbase::OnInitBuffBody(int32_t)
{
}

void CEffectbase::SetRotationBody()
{
}

void CEffectbase::SetbufengRotationBody()
{
}

void CEffectbase::SetLRParticleBody()
{
}

void CEffectbase::SetHeroEffBody(Ref<ZemmoHero> hero)
{
    if (!Object::op_Implicit(EffObjc) || !Object::op_Implicit(hero))
        return;
    Ref<ovrinengine::Transform> at = hero->get_transform();
    Ref<ovrinengine::GameObject> attached = As<ovrinengine::GameObject>(
        Object::Instantiate(EffObjc, at->get_position(), ovrinengine::Quaternion::get_identity()));
    if (!Object::op_Implicit(attached))
        return;
    // Parented to the hero, the copy moves along with it.
    attached->get_transform()->set_parent(at);
    attached->SetActive(true);
    heroOnjc->Add(attached);
}

void CEffectbase::OnCleatHeroBody()
{
    // A copy may already be gone, for instance destroyed with its hero, so each is tested before
    // it is destroyed.
    for (int32_t i = heroOnjc->Count() - 1; i >= 0; --i)
        if (Object::op_Implicit(heroOnjc->Get(i)))
            Object::Destroy(heroOnjc->Get(i));
    heroOnjc->Clear();
}
}
