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

// Every tweener played the way asked, the window's end on the first one's finish list only for a
// close. A play may run handlers that destroy the window: each looked up again.
void PlayAll(Ref<UIWindowAnimation> window, bool forward)
{
    if (!HasTweeners(window->tw))
        return;
    if (Ref<UITweener> first = window->tw->Get(0); Object::op_Implicit(first))
    {
        Ref<EventDelegate::Callback> finished = EventDelegate::Callback::New<&UIWindowAnimation::OnFinished>(window);
        if (forward)
            EventDelegate::Remove(first->onFinished, finished);
        else
            EventDelegate::Add(first->onFinished, finished);
    }
    for (int32_t i = 0; Object::op_Implicit(window) && HasTweeners(window->tw) && i < window->tw->Length(); ++i)
        if (Ref<UITweener> tween = window->tw->Get(i); Object::op_Implicit(tween))
            tween->Play(forward);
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
    // Opened again after a close: the close's end no longer applies.
    PlayAll(this, true);
}

void UIWindowAnimation::OnDestroy()
{
    bt_close = nullptr;
}

void UIWindowAnimation::OnClose()
{
    PlayAll(this, false);
}

void UIWindowAnimation::OnFinished()
{
    if (isDestroy)
        Object::Destroy(get_gameObject());
    else
        get_gameObject()->SetActive(false);
}
}
