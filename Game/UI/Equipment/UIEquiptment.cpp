#include "Game/UI/Equipment/UIEquiptment.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIEquiptment::UpdateEqSlot()
{
    RecordCall("UIEquiptment.UpdateEqSlot");
}

void UIEquiptment::UpdateEvolutionIcon()
{
    RecordCall("UIEquiptment.UpdateEvolutionIcon");
}

void UIEquiptment::UpdateRefineIcon()
{
    RecordCall("UIEquiptment.UpdateRefineIcon");
}
}
