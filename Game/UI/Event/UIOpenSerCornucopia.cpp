#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UIOpenSerCornucopia::UpdataButton()
{
    RecordCall("UIOpenSerCornucopia.UpdataButton");
}
}
