#include "Game/Battle/ZemmoHero.tav.h"

namespace gamebattle
{
void ZemmoHero::Playanmshouji()
{
    ++hitReactions;
}

void ZemmoHero::OnShow(Ref<HurtHero> hurt, Ref<ZemmoHero>, int32_t)
{
    shown->Add(hurt);
}
}
