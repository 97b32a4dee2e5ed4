/*
 * Shows the rewards that repeat with the total topped up, and a bar for the progress within the
 * current hundred. Init assigns the looping rows to the prefab's row objects, while UpdateMsg
 * refreshes the same rows in place; both also rewrite the total and set the bar.
 */
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"

#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The rows on the prefab show looping rows 4, 3, 2, 1 from the first.
constexpr uint32_t kLoopPayTopRow = 4;
constexpr uint32_t kLoopPayBarStep = 100;
}

void UIOpenSerLoopPay::Awake()
{
    instance = this;
}

void UIOpenSerLoopPay::Start()
{
    if (Object::op_Implicit(bt_pay))
        EventDelegate::Add(bt_pay->onClick, EventDelegate::Callback::New<&UIOpenSerLoopPay::OnPay>(this));
}

void UIOpenSerLoopPay::Init()
{
    SetLabelText(lb_payNum, OpenServiceTotalText());
    for (int32_t i = 0; allMsg.Get() != nullptr && i < allMsg->Count(); ++i)
    {
        if (Ref<UIOpenServiceDayPayMsg> row = allMsg->Get(i); Object::op_Implicit(row))
            row->Init(kLoopPayTopRow - uint32_t(i), UIOpenServiceDayPayMsg::kLoopPay);
        // The page is checked after each row's Init, before allMsg is read again.
        if (!Object::op_Implicit(this))
            return;
    }
    SetSlider();
}

void UIOpenSerLoopPay::SetSlider()
{
    if (!Object::op_Implicit(sl_exp))
        return;
    const float total = OpenServiceTopUpTotal();
    // A negative or out-of-range total counts as none (the conversion would be undefined).
    const uint32_t whole = total >= 1.0f && total < 4294967296.0f ? uint32_t(total) : 0;
    // A total of 250 leaves 50 and a half-full bar; 300 leaves 0 and a full one; a total of 0
    // keeps the bar empty.
    const uint32_t remainder = whole % kLoopPayBarStep;
    // A whole non-zero hundred shows a full bar, not an empty one.
    sl_exp->set_value(remainder != 0 || total == 0.0f ? float(remainder) / float(kLoopPayBarStep) : 1.0f);
}

void UIOpenSerLoopPay::UpdateMsg()
{
    RecordCall("UIOpenSerLoopPay.UpdateMsg");
    SetLabelText(lb_payNum, OpenServiceTotalText());
    UpdateOpenServiceRows(allMsg);
    SetSlider();
}

void UIOpenSerLoopPay::OnPay()
{
    EnterPayShop(this);
}

void UIOpenSerLoopPay::OnDestroy()
{
    // Leaves instance alone if another page has taken it over.
    if (Ref<UIOpenSerLoopPay> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}
}
