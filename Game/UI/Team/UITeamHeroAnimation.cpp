/*
 * Plays the transition between two hero cards: a copy of the outgoing card slides to one side,
 * shrinks and fades while the real card comes in from the other side. CreatHeroCard must run
 * first, while the card still shows the old picture, because Play animates whatever copy is held
 * in clone. The copy is handed to UIDestroySelf with a delay and is not removed by the code here.
 */
#include "Game/UI/Team/UITeamHeroAnimation.tav.h"

#include "Game/UI/Common/UIDestroySelf.tav.h"
#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenAlpha.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
constexpr float kCardCopySeconds = 1.0f;
const Vector3 kCardSmall{0.5f, 0.5f, 0.5f};
const Vector3 kCardWhole{1.0f, 1.0f, 1.0f};
}

void UITeamHeroAnimation::CreatHeroCard()
{
    if (!Object::op_Implicit(go_heroCard))
        return;
    // The copy joins the card's own parent so that local positions mean the same for both. A card
    // without a parent gives no copy, and Play then moves just the real card.
    Ref<ovrinengine::Transform> parent = go_heroCard->get_transform()->get_parent();
    clone = Object::op_Implicit(parent) ? uikit::NGUITools::AddChild(parent->get_gameObject(), go_heroCard) : nullptr;
}

void UITeamHeroAnimation::Play(bool isLeft)
{
    Ref<GameObject> copy = clone;
    if (Object::op_Implicit(copy))
    {
        Ref<uikit::TweenPosition> position = copy->GetComponent<uikit::TweenPosition>();
        Ref<uikit::TweenScale> scale = copy->GetComponent<uikit::TweenScale>();
        Ref<uikit::TweenAlpha> alpha = copy->GetComponent<uikit::TweenAlpha>();
        copy->AddComponent<UIDestroySelf>()->delayTime = kCardCopySeconds;
        if (Object::op_Implicit(position))
        {
            // The copy leaves from where it was created; with isLeft true it heads for posLeft
            // while the real card enters from posRight.
            position->from = copy->get_transform()->get_localPosition();
            position->to = isLeft ? posLeft : posRight;
        }
        if (Object::op_Implicit(scale))
            scale->from = kCardWhole, scale->to = kCardSmall;
        if (Object::op_Implicit(alpha))
            alpha->from = 1.0f, alpha->to = 0.0f;
        for (Ref<uikit::UITweener> tween : {Ref<uikit::UITweener>(position.Get()), Ref<uikit::UITweener>(scale.Get()),
                                            Ref<uikit::UITweener>(alpha.Get())})
            if (Object::op_Implicit(tween))
                tween->PlayForward();
    }
    if (Object::op_Implicit(mTwPos))
        mTwPos->from = isLeft ? posRight : posLeft, mTwPos->to = posCentre;
    if (Object::op_Implicit(mTwScal))
        mTwScal->from = kCardSmall, mTwScal->to = kCardWhole;
    if (Object::op_Implicit(mTwAlp))
        mTwAlp->from = 0.0f, mTwAlp->to = 1.0f;
    for (Ref<uikit::UITweener> tween : {Ref<uikit::UITweener>(mTwPos.Get()), Ref<uikit::UITweener>(mTwScal.Get()),
                                        Ref<uikit::UITweener>(mTwAlp.Get())})
        if (Object::op_Implicit(tween))
        {
            // These tweens are reused on later calls, so they are rewound once from has been set;
            // the copy's tweens just play.
            tween->ResetToBeginning();
            tween->PlayForward();
        }
}

void UITeamHeroAnimation::Update()
{
    using ovrinengine::Input;
    using ovrinengine::KeyCode;
    // The two keys run the transition in either direction without a change of hero.
    if (Input::GetKeyDown(KeyCode::V))
    {
        CreatHeroCard();
        Play(true);
    }
    else if (Input::GetKeyDown(KeyCode::C))
    {
        CreatHeroCard();
        Play(false);
    }
}
}
