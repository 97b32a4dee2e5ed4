#include "Game/UI/Team/UITeamFormat.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UITeamFormat::Init()
{
    RecordCall("UITeamFormat.Init");
}

void UITeamFormat::UpdateHeroCard()
{
    RecordCall("UITeamFormat.UpdateHeroCard");
}
}
