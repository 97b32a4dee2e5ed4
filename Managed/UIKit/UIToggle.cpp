#include "Managed/UIKit/UIToggle.tav.h"

#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace uikit
{
using ovrinengine::Object;

void UIToggle::StaticCtorBody()
{
    list = New<corlib::List<Ref<UIToggle>>>();
}

bool UIToggle::get_value()
{
    return mStarted ? mIsActive : startsActive;
}

void UIToggle::set_value(bool state)
{
    if (!mStarted)
    {
        startsActive = state;
        return;
    }
    // The group keeps one on: the one that is on stays on unless another is.
    if (!state && group != 0 && !optionCanBeNone && mIsActive)
    {
        bool anotherOn = false;
        for (int32_t i = 0; i < list->Count() && !anotherOn; ++i)
        {
            Ref<UIToggle> other = list->Get(i);
            anotherOn = !ReferenceEquals(other, this) && Object::op_Implicit(other) && other->group == group && other->mIsActive;
        }
        if (!anotherOn)
            return;
    }
    Set(state, true);
}

Ref<UIToggle> UIToggle::GetActiveToggleBody(int32_t group)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<UIToggle> toggle = list->Get(i); Object::op_Implicit(toggle) && toggle->group == group && toggle->mIsActive)
            return toggle;
    return nullptr;
}

void UIToggle::OnEnableBody()
{
    list->Add(this);
}

void UIToggle::OnDisableBody()
{
    RemoveSame(list, this);
}

void UIToggle::StartBody()
{
    if (mStarted)
        return;
    mStarted = true;
    // Differs from the start state, so the look and the group are set; no change is sent. The
    // group's keep-one-on rule answers a tap or a caller, not the start: a group whose toggles all
    // start off stays all off (else its first one would be on unseen and a tap on it do nothing).
    mIsActive = !startsActive;
    Set(startsActive, false);
}

void UIToggle::OnClickBody()
{
    if (get_enabled())
        set_value(!get_value());
}

void UIToggle::Set(bool state, bool notify)
{
    if (!mStarted)
    {
        startsActive = state;
        return;
    }
    if (mIsActive == state)
        return;
    mIsActive = state;
    if (state && group != 0)
    {
        // Over a copy: a handler of the others' changes may enable or disable toggles.
        ArrayRef<UIToggle> others = ArrayOf<Ref<UIToggle>>::New(list->Count());
        for (int32_t i = 0; i < others->Length(); ++i)
            others[i] = list->Get(i);
        for (int32_t i = 0; i < others->Length(); ++i)
            if (Ref<UIToggle> other = others[i];
                !ReferenceEquals(other, this) && Object::op_Implicit(other) && other->group == group && other->mIsActive)
                other->Set(false, notify);
    }
    if (Object::op_Implicit(activeSprite))
        activeSprite->set_alpha(state ? 1.0f : 0.0f);
    if (!notify || !Object::op_Implicit(this))
        return;
    Ref<UIToggle> previous = current;
    current = this;
    EventDelegate::Execute(onChange);
    current = previous;
}
}
