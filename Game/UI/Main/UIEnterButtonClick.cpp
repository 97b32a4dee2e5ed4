#include "Game/UI/Main/UIEnterButtonClick.tav.h"

#include "Game/UI/Main/UIEnterButton.tav.h"

namespace gameui
{
using ovrinengine::Object;

void UIEnterButtonClick::OnClick()
{
    Ref<UIEnterButton> target = buttons;
    if (!Object::op_Implicit(target))
        return;
    switch (handler)
    {
    case Handler::BAG: target->EnterBag(); break;
    case Handler::ACHIEVEMENT: target->EnterAchievement(); break;
    case Handler::COMPOUND: target->EnterCompound(); break;
    default: break;
    }
}

void UIEnterButtonClick::OnDestroy()
{
    buttons = nullptr;
}
}
