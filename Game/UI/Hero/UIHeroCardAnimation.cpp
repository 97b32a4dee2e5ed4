/*
 * Turns a sideways drag of a hero card into a step to the neighbouring toggle. OnPress stores the
 * start position on press and measures the shift on release. The step is made by sending OnClick
 * to the toggle, whose change event then brings recToggle up to date through OnChange.
 */
#include "Game/UI/Hero/UIHeroCardAnimation.tav.h"

#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
constexpr float kCardSwipe = 0.1f;
constexpr float kCardBackSeconds = 0.2f;
}

void UIHeroCardAnimation::Start()
{
    for (int32_t i = 0; i < heroToggles->Count(); ++i)
        if (Ref<uikit::UIToggle> toggle = heroToggles->Get(i); Object::op_Implicit(toggle))
            uikit::EventDelegate::Add(toggle->onChange, uikit::EventDelegate::Callback::New<&UIHeroCardAnimation::OnChange>(this));
}

void UIHeroCardAnimation::OnChange()
{
    Ref<uikit::UIToggle> changed = uikit::UIToggle::current;
    const int32_t at = heroToggles->IndexOf(changed);
    // A toggle outside the list gives -1 and leaves the remembered index as it was.
    if (at >= 0)
        recToggle = at;
}

void UIHeroCardAnimation::OnPress(bool pressed)
{
    Ref<ovrinengine::Transform> card = get_transform();
    if (pressed)
    {
        recX = card->get_localPosition().x;
        recPos = card->get_position();
        return;
    }
    // Positive when the card moved left: from x 0.5 to 0.3 gives 0.2, above 0.1, which selects the
    // previous toggle. A shift of less than 0.1 either way does nothing.
    const float dx = recX - card->get_localPosition().x;
    const int32_t last = heroToggles->Count() - 1;
    if (dx > kCardSwipe)
    {
        if (recToggle != 0 && recToggle - 1 <= last)
        {
            if (Ref<uikit::UIToggle> previous = heroToggles->Get(recToggle - 1); Object::op_Implicit(previous))
                previous->get_gameObject()->SendMessage(u"OnClick"_managed);
        }
        else
            MoveBack();
    }
    else if (dx < -kCardSwipe)
    {
        // Stays null at the last toggle, which leads to MoveBack just as a disabled toggle does.
        Ref<uikit::UIToggle> following = recToggle < last ? heroToggles->Get(recToggle + 1) : nullptr;
        if (!Object::op_Implicit(following) || !following->get_enabled())
            MoveBack();
        else
            following->get_gameObject()->SendMessage(u"OnClick"_managed);
    }
}

void UIHeroCardAnimation::MoveBack()
{
    // recPos is a world position, which iTween's MoveTo expects unless told otherwise.
    tweenkit::iTween::MoveTo(get_gameObject(), tweenkit::iTween::HashOf("position", recPos, "time", kCardBackSeconds));
}
}
