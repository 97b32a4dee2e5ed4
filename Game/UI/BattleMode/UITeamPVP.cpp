#include "Game/UI/BattleMode/UITeamPVP.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
}
