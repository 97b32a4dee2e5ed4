#include "Game/Battle/ZemmoHero.tav.h"

namespace gamebattle
{
void ZemmoHero::Playanmshouji()
{
    ++hitReactions;
}
}
