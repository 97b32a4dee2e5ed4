#include "Game/UI/Main/UISetMainButton.tav.h"

#include "Game/UI/StandInCalls.h"

namespace gameui
{
void UISetMainButton::UpdateButton()
{
    RecordCall("UISetMainButton.UpdateButton");
}
}
