/*
 * Shows the open-service top-up page: the player's total and a list of reward rows, with a button
 * that leads to the pay shop. Init builds the rows into allMsg through the shared OpenServicePages
 * helpers, UpdateMsg refreshes the total and those same rows, and OnExit clears them.
 */
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"

#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

namespace gameui
{
using ovrinengine::Object;
using uikit::EventDelegate;

void UIOpenSerAddPay::Awake()
{
    instance = this;
}

void UIOpenSerAddPay::Start()
{
    if (Object::op_Implicit(bt_pay))
        EventDelegate::Add(bt_pay->onClick, EventDelegate::Callback::New<&UIOpenSerAddPay::OnPay>(this));
}

void UIOpenSerAddPay::Init()
{
    SetLabelText(lb_payNum, OpenServiceTotalText());
    // kAddPay tells the shared builder which kind of row this page needs.
    BuildOpenServiceRows(this, grid, go_msg, go_allMsg, allMsg, gamedata::ConfigsData::cfg_open_addPay,
                         UIOpenServiceDayPayMsg::kAddPay, pan);
}

void UIOpenSerAddPay::UpdateMsg()
{
    RecordCall("UIOpenSerAddPay.UpdateMsg");
    SetLabelText(lb_payNum, OpenServiceTotalText());
    UpdateOpenServiceRows(allMsg);
}

void UIOpenSerAddPay::OnExit()
{
    ClearOpenServiceRows(go_allMsg, allMsg);
}

void UIOpenSerAddPay::OnPay()
{
    EnterPayShop(this);
}

void UIOpenSerAddPay::OnDestroy()
{
    // A newer page may already have replaced instance, which must then be kept.
    if (Ref<UIOpenSerAddPay> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}
}
