#include "Game/Battle/Rules/CGiftMessages.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"

#include <cstdint>

namespace gamebattle
{
int32_t CGiftbase::get_FirstTarget()
{
    return Target->Count() > 0 ? Target->Get(0) : 0;
}

float CGiftMessages::Onxixue()
{
    return Zemmo.Get() != nullptr ? bloodsucking2 * Zemmo->attack : 0.0f;
}
}
