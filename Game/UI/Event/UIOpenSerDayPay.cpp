/*
 * Shows the rewards for the amount topped up today, with a line telling how much is missing for
 * the next tier. Init writes that line and has the shared open-service helpers build the rows from
 * the same table; UpdateMsg refreshes the rows alone, and OnExit rewrites the line and clears
 * them. The rows live in allMsg, which the three share.
 */
#include "Game/UI/Event/UIOpenSerDayPay.tav.h"

#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace corlib = tavrec::vm::corlib;

void UIOpenSerDayPay::Awake()
{
    instance = this;
}

void UIOpenSerDayPay::Start()
{
    if (Object::op_Implicit(bt_pay))
        EventDelegate::Add(bt_pay->onClick, EventDelegate::Callback::New<&UIOpenSerDayPay::OnPay>(this));
}

void UIOpenSerDayPay::Init()
{
    UpdatePayNum();
    BuildOpenServiceRows(this, grid, go_msg, go_allMsg, allMsg, ConfigsData::cfg_open_DayPay,
                         UIOpenServiceDayPayMsg::kDayPay, pan);
}

void UIOpenSerDayPay::UpdatePayNum()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    // Without activity data the amount counts as 0, so the line names the first tier above 0.
    const float today = info.Get() != nullptr ? info->get_DateRmb() : 0.0f;
    // The table is ascending by amount: the first tier above today's amount is the next one.
    float missing = 0.0f;
    for (uint32_t id : gamedata::TableKeysOf(ConfigsData::cfg_open_DayPay.Get()))
        if (Ref<ConfigsData::TxtOpenService> tier = gamedata::TableRowOf(ConfigsData::cfg_open_DayPay.Get(), id);
            tier.Get() != nullptr && float(tier->parameter) > today)
        {
            // With tiers 10, 50 and 100 and 30 paid today, the loop stops at 50 and 20 is missing.
            missing = float(tier->parameter) - today;
            break;
        }
    StringRef green = UIConstValue::get_Greed();
    // Only tiers strictly above today's amount set missing, so exactly 0 means that none is left.
    // Each [-] is NGUI markup ending the colour opened before the number.
    SetLabelText(lb_payNum, missing == 0.0f ? corlib::Concat(u"      本日您已充值"_managed, green.Get(), today,
                                                              u"[-]元,可领取全部奖励"_managed)
                                            : corlib::Concat(u"      本日您已充值"_managed, green.Get(), today,
                                                              u"[-]元，还差"_managed, green.Get(), missing,
                                                              u"[-]元可领取下一组奖励"_managed));
}

void UIOpenSerDayPay::UpdateMsg()
{
    RecordCall("UIOpenSerDayPay.UpdateMsg");
    UpdateOpenServiceRows(allMsg);
}

void UIOpenSerDayPay::OnExit()
{
    UpdatePayNum();
    ClearOpenServiceRows(go_allMsg, allMsg);
}

void UIOpenSerDayPay::OnPay()
{
    EnterPayShop(this);
}

void UIOpenSerDayPay::OnDestroy()
{
    // The instance of a page loaded later must not be cleared by the end of this one.
    if (Ref<UIOpenSerDayPay> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}
}
