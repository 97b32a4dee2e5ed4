/*
 * Opens and closes a window by playing one animation forwards and in reverse. Awake shrinks the
 * window, OnEnable starts the opening, and OnFinish marks its end and tells the subscribers. Start
 * ties the close buttons to OnClose, which ends with the window's object inactive. The shared flag
 * UIGlobal::isPlayAnimation is raised for the length of the opening.
 */
#include "Game/UI/UIWindowAnimation2.tav.h"

#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Animation/Animation.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/ActiveAnimation.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIButton.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::ActiveAnimation;
using uikit::EventDelegate;

void UIWindowAnimation2::Awake()
{
    // Awake comes before the first OnEnable, so the window is already at half size when the
    // opening starts to grow it.
    get_transform()->set_localScale(ovrinengine::Vector3{0.5f, 0.5f, 0.5f});
}

void UIWindowAnimation2::Start()
{
    if (!bt_close)
        return;
    // Empty or destroyed entries in the button list are passed over.
    for (int32_t i = 0; i < bt_close->Count(); ++i)
        if (Ref<uikit::UIButton> button = bt_close->Get(i); Object::op_Implicit(button))
            EventDelegate::Add(button->onClick, EventDelegate::Callback::New<&UIWindowAnimation2::OnClose>(this));
}

void UIWindowAnimation2::OnEnable()
{
    // Raised before Play, because OnFinish lowers it and may run within this very call when there
    // is no animation.
    UIGlobal::isPlayAnimation = true;
    Ref<ovrinengine::Animation> anim = uikit::ComponentOf<ovrinengine::Animation>(this);
    acAnim = ActiveAnimation::Play(anim, u""_managed, ActiveAnimation::Direction::Forward,
                                   ActiveAnimation::EnableCondition::EnableThenPlay,
                                   ActiveAnimation::DisableCondition::DoNotDisable);
    // Without an animation there is nothing to wait for: the opening is over at once, at the
    // full size the animation would have grown the window to.
    if (!Object::op_Implicit(acAnim))
    {
        // The window itself may be gone by now, and then its transform must not be touched.
        if (!Object::op_Implicit(this))
            return;
        get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
        OnFinish();
        return;
    }
    EventDelegate::Add(acAnim->onFinished, EventDelegate::Callback::New<&UIWindowAnimation2::OnFinish>(this));
}

void UIWindowAnimation2::OnDestroy()
{
    bt_close = nullptr;
}

void UIWindowAnimation2::OnClose()
{
    Ref<ovrinengine::Animation> anim = uikit::ComponentOf<ovrinengine::Animation>(this);
    // No animation to end a reverse play: the window would stay open for good, so it closes now.
    if (!Object::op_Implicit(anim))
    {
        get_gameObject()->SetActive(false);
        return;
    }
    // DisableAfterReverse leaves the window active while it shrinks and switches it off at the end
    // of the play.
    ActiveAnimation::Play(anim, u""_managed, ActiveAnimation::Direction::Reverse, ActiveAnimation::EnableCondition::EnableThenPlay,
                          ActiveAnimation::DisableCondition::DisableAfterReverse);
}

void UIWindowAnimation2::OnFinish()
{
    UIGlobal::isPlayAnimation = false;
    // The handlers are null while nobody has subscribed. The flag is already lowered when they
    // run, so a handler sees the opening as over.
    if (Ref<FinishDelegate> handlers = eventFinish; handlers.Get() != nullptr)
        handlers->Invoke();
}
}
