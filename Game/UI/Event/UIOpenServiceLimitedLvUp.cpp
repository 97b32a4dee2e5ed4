/*
 * Shows the limited level-up page: a list of reward rows and a countdown that starts from the
 * player's registration time. Init builds the rows and starts a timer that runs UpdateTime each
 * second until the race is over or the page is left. OnExit undoes both.
 */
#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"

#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Event/OpenServicePages.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/Text.h"

#include <cstdio>
#include <string>

namespace gameui
{
using ovrinengine::Object;
namespace String = tavrec::vm::String;

void UIOpenServiceLimitedLvUp::Awake()
{
    instance = this;
}

void UIOpenServiceLimitedLvUp::Init()
{
    BuildOpenServiceRows(this, grid, go_msg, go_allMsg, allMsg, gamedata::ConfigsData::cfg_open_limitedLvUp,
                         UIOpenServiceDayPayMsg::kLimitedLvUp, pan);
    // Building the rows can end this page, and no timer may be started on it then.
    if (!Object::op_Implicit(this))
        return;
    // Cancelled first so that a repeated Init doesn't leave two timers running. The method is
    // found by its name, so renaming UpdateTime means changing these strings too.
    CancelInvoke(u"UpdateTime"_managed);
    InvokeRepeating(u"UpdateTime"_managed, 0.0f, 1.0f);
}

void UIOpenServiceLimitedLvUp::UpdateTime()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    // Read in 64 bits: a registration near the end of the 32-bit range does not wrap.
    const uint64_t end = uint64_t(player.Get() != nullptr ? player->get_RegTime() : 0) + kRaceSeconds;
    const uint64_t now = uint32_t(UITimer::second);
    // This level comes from the activity record, whereas the reward rows measure progress with the
    // player record's level.
    const std::string level =
        "[00ff66]" + std::to_string(info.Get() != nullptr ? info->get_Lv() : 0) + "[-] 级";
    // The end second itself already counts as over, so left is at least 1 and the subtraction
    // can't wrap.
    if (now < end)
    {
        const uint64_t left = end - now;
        char clock[64];
        // With 3725 seconds left the parts are 1, 125 / 60 = 2 and 5, giving 01:02:05.
        std::snprintf(clock, sizeof clock, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(left / 3600),
                      static_cast<unsigned long long>(left % 3600 / 60), static_cast<unsigned long long>(left % 60));
        SetLabelText(lb_time, String::New((std::string("冲级24小时倒计时 [00ff66]") + clock).c_str()));
        SetLabelText(lb_lv, String::New(("当前等级 " + level).c_str()));
        return;
    }
    SetLabelText(lb_time, u"活动已结束 "_managed);
    SetLabelText(lb_lv, String::New(("您在24小时内冲至 " + level).c_str()));
    // The texts no longer change once the race is over, so the timer stops itself; the next Init
    // starts it again.
    CancelInvoke(u"UpdateTime"_managed);
}

void UIOpenServiceLimitedLvUp::UpdateMsg()
{
    RecordCall("UIOpenServiceLimitedLvUp.UpdateMsg");
    UpdateOpenServiceRows(allMsg);
}

void UIOpenServiceLimitedLvUp::OnExit()
{
    ClearOpenServiceRows(go_allMsg, allMsg);
    // Clearing the rows may have ended the page, so it is tested before its timer is cancelled.
    if (Object::op_Implicit(this))
        CancelInvoke(u"UpdateTime"_managed);
}

void UIOpenServiceLimitedLvUp::OnDestroy()
{
    if (Ref<UIOpenServiceLimitedLvUp> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}
}
