#include "Game/UI/Team/UITeamInfo.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UITeamInfo::Init()
{
    RecordCall("UITeamInfo.Init");
}
}
