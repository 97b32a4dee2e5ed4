/*
 * Raises attack by a fifth per call, so repeated calls compound.
 */
#include "Game/Battle/CHeroBoss.tav.h"

namespace gamebattle
{
void CHeroBoss::SetAddAttackBody()
{
    attack = attack * 1.2f;
}
}
