#include "Game/UI/Shop/UIShop.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIShop::UpdateGold()
{
    RecordCall("UIShop.UpdateGold");
}

void UIShop::UpdateReputation()
{
    RecordCall("UIShop.UpdateReputation");
}

void UIShop::UpdateSilver()
{
    RecordCall("UIShop.UpdateSilver");
}
}
