/*
 * Plays the altar shop's chest animations: a chest slides out, an effect is spawned just below it,
 * and the chest slides back. Start hooks each chest tween's onFinished to its handler, and
 * PlayMode1 or PlayMode2 starts the matching tween. The same handler runs after both directions,
 * so the tween's direction tells the arrival from the return.
 */
#include "Game/UI/Shop/UIAltarAnimation.tav.h"

#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
// The opening effect sits a little below the chest.
constexpr float kAltarEffectDrop = 0.2f;

void AltarOpen(Ref<uikit::TweenPosition> box)
{
    if (!Object::op_Implicit(box))
        return;
    box->PlayForward();
    uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_altar(), 1.0f);
}

// After a forward play the effect goes at the chest and the chest plays back; after the play back
// nothing more happens.
void AltarArrived(Ref<uikit::TweenPosition> box, Ref<GameObject> effect)
{
    // Without the direction test the return trip would finish here too and start the cycle again.
    if (!Object::op_Implicit(box) || box->get_direction() < 0.0f)
        return;
    if (Object::op_Implicit(effect))
        if (Ref<GameObject> shown = tavrec::vm::As<GameObject>(Object::Instantiate(effect)); Object::op_Implicit(shown))
        {
            const ovrinengine::Vector3 at = box->get_transform()->get_position();
            // A chest at y 1.0 puts the effect at y 0.8; x and z are the chest's own.
            shown->get_transform()->set_position(ovrinengine::Vector3{at.x, at.y - kAltarEffectDrop, at.z});
        }
    // Tested again because the effect was instantiated since the first check.
    if (Object::op_Implicit(box))
        box->PlayReverse();
}
}

void UIAltarAnimation::Start()
{
    if (Object::op_Implicit(tw_box1))
        uikit::EventDelegate::Add(tw_box1->onFinished, uikit::EventDelegate::Callback::New<&UIAltarAnimation::OnFinished1>(this));
    if (Object::op_Implicit(tw_box2))
        uikit::EventDelegate::Add(tw_box2->onFinished, uikit::EventDelegate::Callback::New<&UIAltarAnimation::OnFinished2>(this));
}

void UIAltarAnimation::PlayMode1()
{
    AltarOpen(tw_box1);
}

void UIAltarAnimation::PlayMode2()
{
    AltarOpen(tw_box2);
}

void UIAltarAnimation::OnFinished1()
{
    AltarArrived(tw_box1, go_eff);
}

void UIAltarAnimation::OnFinished2()
{
    AltarArrived(tw_box2, go_eff);
}

void UIAltarAnimation::OnDestroy()
{
    tw_box1 = nullptr;
    tw_box2 = nullptr;
    go_eff = nullptr;
}
}
