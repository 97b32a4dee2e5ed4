#include "Game/UI/Main/UIEnterClick.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/BattleMode/TeamPvpRooms.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;

void UIEnterClick::Start()
{
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, uikit::EventDelegate::Callback::New<&UIEnterClick::OnButton>(this));
}

void UIEnterClick::OnButton()
{
    if (feature == Feature::TEAM)
    {
        UIQuickEnter::EnterTeam();
        return;
    }
    if (feature == Feature::CHAT)
    {
        teampvp::OpenChatScreen();
        return;
    }
    Ref<UIEnterButton> buttons = target;
    if (!Object::op_Implicit(buttons))
        return;
    switch (feature)
    {
    case Feature::BAG: buttons->EnterBag(); break;
    case Feature::ACHIEVEMENT: buttons->EnterAchievement(); break;
    case Feature::COMPOUND: buttons->EnterCompound(); break;
    default:
        // A prefab's number the enumeration lacks opens nothing.
        gamelogin::Debuger::LogError(tavrec::vm::String::New(
            ("UIEnterClick: no feature " + std::to_string(int32_t(feature))).c_str()));
        break;
    }
}

void UIEnterClick::OnDestroy()
{
    button = nullptr;
    target = nullptr;
}
}
