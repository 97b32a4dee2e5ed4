#include "Game/UI/Common/UIMyButton.tav.h"

#include "Game/UI/Common/LongPress.h"
#include "Managed/UIKit/EventDelegate.tav.h"

namespace gameui
{
void UIMyButton::OnPressBody(bool isPressed)
{
    uikit::UIButton::OnPressBody(isPressed);
    TrackLongPress(isPressed, longPress, pressTime);
}

void UIMyButton::OnClickBody()
{
    // A click while another button's actions run (a handler sending clicks) runs nothing.
    if (current != nullptr || !get_isEnabled())
        return;
    current = this;
    uikit::EventDelegate::Execute(longPress ? onLongClick : onClick);
    current = nullptr;
}
}
