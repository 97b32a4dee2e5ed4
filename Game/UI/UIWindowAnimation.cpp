#include "Game/UI/UIWindowAnimation.tav.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UITweener.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::EventDelegate;
using uikit::UITweener;

namespace
{
bool HasTweeners(ArrayRef<UITweener> tweeners)
{
    return tweeners.Get() != nullptr && tweeners->Length() > 0;
}

Ref<EventDelegate::Callback> Finished(UIWindowAnimation* window)
{
    return EventDelegate::Callback::New<&UIWindowAnimation::OnFinished>(window);
}
}

void UIWindowAnimation::Start()
{
    if (!HasTweeners(tw))
        tw = GetComponents<UITweener>();
    if (!HasTweeners(tw) || !bt_close)
        return;
    for (int32_t i = 0; i < bt_close->Count(); ++i)
        if (Ref<uikit::UIButton> button = bt_close->Get(i); Object::op_Implicit(button))
            EventDelegate::Add(button->onClick, EventDelegate::Callback::New<&UIWindowAnimation::OnClose>(this));
}

void UIWindowAnimation::OnEnable()
{
    if (!HasTweeners(tw))
        return;
    // Opened again after a close: the close's end no longer applies.
    if (Ref<UITweener> first = tw->Get(0); Object::op_Implicit(first))
        EventDelegate::Remove(first->onFinished, Finished(this));
    // A tweener's play may run handlers that destroy the window: each looked up again.
    for (int32_t i = 0; Object::op_Implicit(this) && HasTweeners(tw) && i < tw->Length(); ++i)
        if (Ref<UITweener> tween = tw->Get(i); Object::op_Implicit(tween))
            tween->PlayForward();
}

void UIWindowAnimation::OnDestroy()
{
    bt_close = nullptr;
}

void UIWindowAnimation::OnClose()
{
    if (!HasTweeners(tw))
        return;
    if (Ref<UITweener> first = tw->Get(0); Object::op_Implicit(first))
        EventDelegate::Add(first->onFinished, Finished(this));
    for (int32_t i = 0; Object::op_Implicit(this) && HasTweeners(tw) && i < tw->Length(); ++i)
        if (Ref<UITweener> tween = tw->Get(i); Object::op_Implicit(tween))
            tween->PlayReverse();
}

void UIWindowAnimation::OnFinished()
{
    if (isDestroy)
        Object::Destroy(get_gameObject());
    else
        get_gameObject()->SetActive(false);
}
}
