#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerCornucopia::UpdataButton()
{
    RecordCall("UIOpenSerCornucopia.UpdataButton");
}

void UIOpenSerCornucopia::UpdateAddGold()
{
    RecordCall("UIOpenSerCornucopia.UpdateAddGold");
}

void UIOpenSerCornucopia::UpdateNum()
{
    RecordCall("UIOpenSerCornucopia.UpdateNum");
}

void UIOpenSerCornucopia::PlayEff()
{
    RecordCall("UIOpenSerCornucopia.PlayEff");
}
}
