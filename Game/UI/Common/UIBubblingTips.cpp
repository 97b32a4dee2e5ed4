/*
 * Shows a tip that moves: Init fills the label, restarts the position tween between the two given
 * points and only then activates the label's object. Label and tween are optional and tested
 * apart, so one works without the other.
 */
#include "Game/UI/Common/UIBubblingTips.tav.h"

#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UILabel.tav.h"

namespace gameui
{
using ovrinengine::Object;

void BubblingTip::CtorBody()
{
    tips = u""_managed;
    from = ovrinengine::Vector3{0.0f, 0.0f, 0.0f};
    to = ovrinengine::Vector3{0.0f, 200.0f, 0.0f};
    time = 1.0f;
}

void UIBubblingTips::Init(StringRef text, ovrinengine::Vector3 start, ovrinengine::Vector3 end, float seconds)
{
    if (Object::op_Implicit(lb_tips))
        lb_tips->set_text(text);
    if (Object::op_Implicit(tw_pos))
    {
        tw_pos->from = start;
        tw_pos->to = end;
        tw_pos->duration = seconds;
        // Rewound first, so a tip whose tween has already run plays from start again instead of
        // staying at its end.
        tw_pos->ResetToBeginning();
        tw_pos->PlayForward();
    }
    if (Object::op_Implicit(lb_tips))
        lb_tips->get_gameObject()->SetActive(true);
}

void UIBubblingTips::OnDestroy()
{
    lb_tips = nullptr;
    tw_pos = nullptr;
}
}
