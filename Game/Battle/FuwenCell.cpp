#include "Game/Battle/FuwenCell.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"

namespace gamebattle
{
using ovrinengine::Object;

void FuwenCell::SendHero2(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
    if (Object::op_Implicit(p_hero))
        p_hero->m_fuwenCell = this;
    fuwenstate = FuwenState::none;
}

void FuwenCell::OnSetHero(Ref<ZemmoHero> p_hero)
{
    hero = p_hero;
}

bool FuwenCell::GetCell()
{
    return Object::op_Implicit(hero) && hero->Cur_lift >= 1 && !has_fuwen;
}
}
