#include "Game/UI/Equipment/UIEqEvolution.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIEqEvolution::EvolutionSucceed()
{
    RecordCall("UIEqEvolution.EvolutionSucceed");
}

void UIEqEvolution::PlayAnimation()
{
    RecordCall("UIEqEvolution.PlayAnimation");
}
}
