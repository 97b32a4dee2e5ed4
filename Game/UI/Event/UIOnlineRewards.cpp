/*
 * Lists the online-time reward waves and counts down to the one that can be collected next. The
 * server's record in UIGlobal::onlineData names the current wave and its due time, and each
 * UIOnlineMsg row compares its own id with that wave in State. Only the matching row runs the
 * one-second SetTime timer, which raises canGet and shows the button when the time is up. Shortly
 * after the list is built, AutoJump scrolls to the first row with canGet set. After a new record
 * arrives, UpdateState has to run for the rows to follow it.
 */
#include "Game/UI/Event/UIOnlineRewards.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kOnlinePrizeRequest = 203;
constexpr uint32_t kOnlineRewardItemKind = 1;
constexpr float kOnlineAutoJumpDelay = 0.1f;
// The list's visible top: a row below it is brought up to it (the prefab's spacing fits these).
constexpr float kOnlineRowInView = -300.0f;
constexpr float kOnlineListTop = 330.0f;

// The wave being timed, or 0 before the first record.
uint32_t CurrentOnlineWave()
{
    Ref<msg::OnLinePrize> online = UIGlobal::onlineData;
    return online.Get() != nullptr ? online->get_Id() : 0;
}

// "[00ff66]HH:MM:SS" of the seconds left, each part of at least two digits (hours not limited).
StringRef OnlineCountdownText(int32_t remaining)
{
    // For 3725 seconds this gives 1 hour, (3725 - 3600) / 60 = 2 minutes and 3725 % 60 = 5
    // seconds, written as 01:02:05. SetTime calls it only with 1 or more, so no part is negative.
    const int32_t hours = remaining / 3600, minutes = (remaining - hours * 3600) / 60,
                  seconds = remaining % 60;
    // Large enough for the biggest int32_t, whose hours take six digits.
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", hours, minutes, seconds);
    return corlib::Concat(
        {u"还有"_managed, UIConstValue::get_Greed().Get(), String::New(clock), u"[-]可领取"_managed});
}
}

void UIOnlineRewards::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIOnlineRewards::StartBody()
{
    UIBase::StartBody();
}

void UIOnlineRewards::OnEnterBody()
{
    Init();
}

void UIOnlineRewards::OnExitBody()
{
    DestroyGridRows(go_msgs);
    if (msgs.Get() != nullptr)
        msgs->Clear();
}

void UIOnlineRewards::Init()
{
    OnExit();
    // SetNull clears these references on destruction, so there may be nothing left to fill.
    if (go_msgs.Get() == nullptr || msgs.Get() == nullptr)
        return;
    for (uint32_t wave : gamedata::TableKeysOf(ConfigsData::cfg_onlineRewards.Get()))
    {
        bool alive = true;
        // A false alive ends the build at once, before the grid is touched or the jump is
        // scheduled.
        if (Ref<UIOnlineMsg> row = AddGridRow<UIOnlineMsg>(this, grid, go_rewards, go_msgs, alive);
            row.Get() != nullptr)
        {
            row->Init(wave);
            msgs->Add(row);
        }
        if (!alive)
            return;
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    // The delay gives the grid time to place the rows and the current row's SetTime time to raise
    // canGet; AutoJump depends on both. The method is found by its name, so the text must match
    // it.
    Invoke(u"AutoJump"_managed, kOnlineAutoJumpDelay);
}

void UIOnlineRewards::UpdateState()
{
    RecordCall("UIOnlineRewards.UpdateState");
    for (int32_t i = 0; msgs.Get() != nullptr && i < msgs->Count(); ++i)
        if (Ref<UIOnlineMsg> row = msgs->Get(i); Object::op_Implicit(row))
            row->State();
}

void UIOnlineRewards::AutoJump()
{
    for (int32_t i = 0; msgs.Get() != nullptr && i < msgs->Count(); ++i)
    {
        Ref<UIOnlineMsg> row = msgs->Get(i);
        // Skips to the first row that can be collected; whatever is decided for that row ends the
        // search.
        if (!Object::op_Implicit(row) || !row->canGet)
            continue;
        const float y = row->get_transform()->get_localPosition().y;
        // A row at -300 or higher needs no scrolling.
        if (y >= kOnlineRowInView || !Object::op_Implicit(panel))
            return;
        // The panel and its clip offset move by equal and opposite amounts, so the visible window
        // stays in place while the rows slide up. For a row at y = -500 the panel goes to 170 and
        // the clip offset to -170.
        panel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, -kOnlineListTop - y, 0.0f});
        panel->set_clipOffset(ovrinengine::Vector2{0.0f, y + kOnlineListTop});
        return;
    }
}

void UIOnlineRewards::SetNull()
{
    // The loops over msgs and Init test for null, so a call that comes after this finds nothing to
    // do.
    grid = nullptr;
    go_rewards = nullptr;
    go_msgs = nullptr;
    msgs = nullptr;
}

void UIOnlineRewards::OnDestroy()
{
    if (Ref<UIOnlineRewards> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    UnRegisterSelf();
    SetNull();
}

void UIOnlineMsg::Start()
{
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UIOnlineMsg::OnGet>(this));
}

void UIOnlineMsg::Init(uint32_t wave)
{
    id = wave;
    SetLabelText(lb_title, String::New(("第" + std::to_string(wave) + "波奖励").c_str()));
    Ref<ConfigsData::TxtOnlineRewards> row = gamedata::TableRowOf(ConfigsData::cfg_onlineRewards.Get(), wave);
    // A wave without a row yields a null list, and the loop below is then skipped.
    ListOf<ConfigsData::TxtItem> items = row.Get() != nullptr ? row->items : nullptr;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<ConfigsData::TxtItem> reward = items->Get(i);
        if (reward.Get() == nullptr)
            continue;
        bool alive = true;
        if (Ref<UILevelUpItem> cell = AddGridRow<UILevelUpItem>(this, grid, go_item, nullptr, alive);
            cell.Get() != nullptr)
        {
            // The fields are filled in before Init, which takes no arguments. The qualified call
            // picks the UIItemBase version even if UILevelUpItem has an Init of its own.
            cell->itemId = reward->itemId;
            cell->itemNum = reward->itemNum;
            cell->recType = kOnlineRewardItemKind;
            cell->UIItemBase::Init();
        }
        if (!alive)
            return;
    }
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
    State();
}

void UIOnlineMsg::State()
{
    const uint32_t current = CurrentOnlineWave();
    // The button starts hidden in every case; SetTime brings it back for the current wave once its
    // time is up.
    if (Object::op_Implicit(bt_get))
        bt_get->get_gameObject()->SetActive(false);
    // With wave 3 current, rows 1 and 2 show as collected, row 3 counts down, and row 4 shows
    // neither mark nor time.
    ShowPart(go_hasGet, current > id);
    if (current == id)
    {
        // State can run many times on the same row, so the old timer is cancelled first; otherwise
        // the repeats would pile up.
        CancelInvoke(u"SetTime"_managed);
        InvokeRepeating(u"SetTime"_managed, 0.0f, 1.0f);
        return;
    }
    // A row that was the current wave stops counting: the server has moved on.
    CancelInvoke(u"SetTime"_managed);
    SetLabelText(lb_time, u""_managed);
    canGet = false;
}

void UIOnlineMsg::SetTime()
{
    Ref<msg::OnLinePrize> online = UIGlobal::onlineData;
    const uint32_t due = online.Get() != nullptr ? online->get_Time() : 0;
    // The unsigned difference is read as signed, so a due time in the past comes out negative: due
    // 100 at second 160 gives -60, and the reward is ready.
    const int32_t remaining = int32_t(due - uint32_t(UITimer::second));
    if (remaining >= 1)
    {
        SetLabelText(lb_time, OnlineCountdownText(remaining));
        return;
    }
    if (Object::op_Implicit(bt_get))
        bt_get->get_gameObject()->SetActive(true);
    // Nothing is left to count, so the timer ends here; a later State starts it again if this row
    // is still the current wave.
    CancelInvoke(u"SetTime"_managed);
    SetLabelText(lb_time, u""_managed);
    canGet = true;
}

void UIOnlineMsg::OnGet()
{
    // The request carries no wave number, and the row stays as it is until State runs again.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kOnlinePrizeRequest);
}

void UIOnlineMsg::OnDestroy()
{
    lb_title = nullptr;
    grid = nullptr;
    go_item = nullptr;
    bt_get = nullptr;
    go_hasGet = nullptr;
    lb_time = nullptr;
}
}
