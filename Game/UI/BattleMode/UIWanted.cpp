#include "Game/UI/BattleMode/UIWanted.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIWanted::Init()
{
    RecordCall("UIWanted.Init");
}

void UIWanted::OnEnterType()
{
    RecordCall("UIWanted.OnEnterType");
}
}
