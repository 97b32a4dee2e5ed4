#include "Game/UI/Equipment/UIEqEvolution.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIEqEvolution::OnEnter()
{
    RecordCall(CallText("UIEqEvolution.OnEnter", {ArgText(tSlot), ArgText(Ref<msg::EqSlot>(eqSlot))}));
}

void UIEqEvolution::EvolutionSucceed()
{
    RecordCall("UIEqEvolution.EvolutionSucceed");
}

void UIEqEvolution::PlayAnimation()
{
    RecordCall("UIEqEvolution.PlayAnimation");
}
}
