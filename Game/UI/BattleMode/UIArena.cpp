/*
 * Records each call to update the arena's challenge number, nothing more.
 */
#include "Game/UI/BattleMode/UIArena.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIArena::UpdateArenaChallengeNum()
{
    RecordCall("UIArena.UpdateArenaChallengeNum");
}
}
