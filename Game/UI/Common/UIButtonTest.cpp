/*
 * Binds a click and a long click handler to the button on its own object, each of which only
 * writes a log line. Without such a button nothing is bound and Start just logs its own line.
 */
#include "Game/UI/Common/UIButtonTest.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIMyButton.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/EventDelegate.tav.h"

namespace gameui
{
using uikit::EventDelegate;

void UIButtonTest::Start()
{
    button = GetComponent<UIMyButton>();
    if (ovrinengine::Object::op_Implicit(button))
    {
        EventDelegate::Add(button->onLongClick, EventDelegate::Callback::New<&UIButtonTest::OnLongClick>(this));
        EventDelegate::Add(button->onClick, EventDelegate::Callback::New<&UIButtonTest::OnButton>(this));
    }
    ovrinengine::Debug::Log(u"init"_managed);
}

void UIButtonTest::OnLongClick()
{
    gamelogin::Debuger::Log(u"长按"_managed);
}

void UIButtonTest::OnButton()
{
    gamelogin::Debuger::Log(u"点击"_managed);
}
}
