/*
 * Drives the sweep box: the player picks how often to repeat the current section, a request goes
 * out, and the rewards come back as one row per sweep. OnMop_Up sends the request and turns the
 * buttons off; AnsNetWork takes the answer and either starts the RewardRows coroutine or, after a
 * refusal, turns the buttons back on. RewardRows adds a row, waits, scrolls and repeats, and turns
 * the buttons on once the rows are done. The rows are kept in rewardsGo, which Clear empties when
 * the box is shown, hidden or used for another sweep.
 */
#include "Game/UI/Dungeon/UIDungeonMop_Up.tav.h"

#include "Game/Msg/Classes/CleanReward.tav.h"
#include "Game/Msg/Classes/DungeonClean.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/Dungeon/DungeonParts.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Game/UI/ItemIds.h"

#include <algorithm>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector2;
using ovrinengine::Vector3;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
using namespace dungeon;

namespace
{
constexpr int32_t kDungeonCleanAnswer = 73;
constexpr uint32_t kGuideStep3024 = 3024;
// The count is capped by both numbers: 23 stamina allows 23 / 5 = 4 sweeps, while 80 would allow
// 16 and is cut to 10.
constexpr uint32_t kMostSweeps = 10, kStaminaPerSweep = 5;
constexpr int32_t kSweepStaminaPurchase = 1;
// The row spacing is also the distance the list scrolls for each new row, so the two stay in step
// only while they share this constant.
constexpr float kSweepRowSpacing = 260.0f, kSweepItemSpacing = 100.0f, kSweepScrollSeconds = 0.1f;

// While this tutorial step is pending, Start and Init hold the count at 1. A list that is not
// there counts as no step pending.
bool SweepGuidePending()
{
    Ref<corlib::List<uint32_t>> steps = UIGlobal::UIGuideId;
    return steps.Get() != nullptr && steps->Contains(kGuideStep3024);
}

StringRef CountText(uint32_t num)
{
    return String::New(("扫荡" + std::to_string(num) + "次").c_str());
}

// What the player is told of a refusal (4 opens the stamina purchase instead).
const char* RefusalTip(uint32_t result)
{
    switch (result)
    {
    case 1:
    case 2: return "扫荡失败";
    case 3: return "扫荡次数不足";
    case 5: return "副本次数不够";
    default: return nullptr;
    }
}

// A null text shows nothing, so results that RefusalTip has no words for leave only their log
// line.
void SweepTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes) && text != nullptr)
        boxes->CommonTips(String::New(text));
}
}

void UIDungeonMop_Up::Start()
{
    instance = this;
    // The delegate is kept in m_answers because OnDestroy has to hand the same object back to
    // unregister it.
    m_answers = pelloran::wexa::PacketProc::New<&UIDungeonMop_Up::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    HookClick(bt_mop_up, EventDelegate::Callback::New<&UIDungeonMop_Up::OnMop_Up>(this));
    // Plus and minus share one handler, which tells them apart by UIButton::current.
    HookClick(bt_plus, EventDelegate::Callback::New<&UIDungeonMop_Up::OnSetNum>(this));
    HookClick(bt_subtract, EventDelegate::Callback::New<&UIDungeonMop_Up::OnSetNum>(this));
    num = SweepGuidePending() ? 1 : kMostSweeps;
}

// Rewrites the stamina and count labels from current data. AnsNetWork calls it after each sweep
// answer, since a sweep may have changed the player's stamina.
void UIDungeonMop_Up::Init()
{
    RecordCall("UIDungeonMop_Up.Init");
    if (SweepGuidePending())
        num = 1;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    SetLabelText(lb_mop_upTime, String::New(("体力: " + std::to_string(player.Get() != nullptr ? player->get_Power() : 0)).c_str()));
    SetLabelText(lb_mop_up, CountText(num));
}

void UIDungeonMop_Up::OnSetNum()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Integer division drops the remainder, so stamina that does not pay for a whole sweep adds
    // nothing to the limit.
    const uint32_t most = std::min(kMostSweeps, (player.Get() != nullptr ? player->get_Power() : 0) / kStaminaPerSweep);
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    // The count cycles 1..most both ways.
    if (pressed.Get() != nullptr && pressed.Get() == bt_plus.Get())
        num = num >= most ? 1 : num + 1;
    else if (pressed.Get() != nullptr && pressed.Get() == bt_subtract.Get())
        num = num >= 2 ? num - 1 : most;
    // With most = 4, plus goes 3, 4, 1 and minus goes 2, 1, 4. A call from neither button leaves
    // num alone and just rewrites the label.
    SetLabelText(lb_mop_up, CountText(num));
}

void UIDungeonMop_Up::OnMop_Up()
{
    // Rows of the previous sweep go before the request is sent, so the new rows start from an
    // empty list at the top.
    Clear();
    Ref<UIFightReady> ready = UIFightReady::instance;
    Ref<msg::Section> section = ready.Get() != nullptr ? Ref<msg::Section>(ready->curSection) : nullptr;
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (section.Get() == nullptr || send.Get() == nullptr)
    {
        // Nothing to answer: the buttons stay as they are.
        LogError("UIDungeonMop_Up: no section to sweep");
        return;
    }
    send->SEND_CG_REQ_DUNGEON_CLEAN(section->get_SectionId(), num);
    // The buttons stay off until RewardRows finishes, a refusal arrives or the box is enabled
    // again; a new way out of the sweep must turn them on too.
    if (Object::op_Implicit(this))
        SetAllButton(false);
}

void UIDungeonMop_Up::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // The network manager hands over message ids of other kinds as well, so the body must not be
    // parsed before this test.
    if (id != kDungeonCleanAnswer)
        return;
    Ref<msg::DungeonClean> answer = msg::DungeonClean::Deserialize(body);
    const uint32_t result = answer->get_Result();
    Log("DungeonClean " + std::to_string(result));
    if (result == 0)
    {
        // The rewards are copied into a list of their own, without null entries, so the sort below
        // leaves the message untouched and RewardRows can read each entry directly.
        auto rewards = tavrec::vm::New<corlib::List<Ref<msg::CleanReward>>>();
        ListOf<msg::CleanReward> received = answer->get_Rewards();
        for (int32_t i = 0; received.Get() != nullptr && i < received->Count(); ++i)
            if (Ref<msg::CleanReward> reward = received->Get(i); reward.Get() != nullptr)
                rewards->Add(reward);
        // Insertion by Num keeps the server's order among equal ordinals.
        for (int32_t i = 1; i < rewards->Count(); ++i)
            for (int32_t j = i; j > 0 && rewards->Get(j)->get_Num() < rewards->Get(j - 1)->get_Num(); --j)
            {
                // The strict comparison stops at equal values: ordinals 2, 1, 2 become 1, 2, 2
                // with the two 2s in their old order.
                Ref<msg::CleanReward> moved = rewards->Get(j);
                rewards->Set(j, rewards->Get(j - 1));
                rewards->Set(j - 1, moved);
            }
        StartCoroutine(CreatRewards(rewards));
        // Only the labels are refreshed here. The buttons are left off on purpose, because
        // RewardRows turns them on after the last row.
        if (Object::op_Implicit(this))
            Init();
        return;
    }
    if (result == 3)
        Log("弹出购买扫荡界面");
    else if (result == 4)
        Log("体力不足");
    else if (result == 5)
        Log("副本次数不够");
    else if (result > 5)
        LogError("UIDungeonMop_Up: unknown sweep result " + std::to_string(result));
    // Result 4 offers a purchase; the other refusals show a tip if they have one. Either way the
    // buttons come back on below, as no coroutine will do it.
    if (result == 4)
    {
        if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
            boxes->CommonBuy(kSweepStaminaPurchase);
    }
    else
        SweepTip(RefusalTip(result));
    if (!Object::op_Implicit(this))
        return;
    SetAllButton(true);
    Init();
}

// Covers the sweep and close buttons; plus and minus stay usable while rows are coming in.
void UIDungeonMop_Up::SetAllButton(bool enabled)
{
    EnableButton(bt_mop_up, enabled);
    EnableButton(bt_close, enabled);
}

void UIDungeonMop_Up::Clear()
{
    DestroyGridRows(rewardsGo);
    SVMove(0.0f);
}

Ref<corlib::IEnumerator> UIDungeonMop_Up::CreatRewards(ListOf<msg::CleanReward> rewards)
{
    return New<RewardRows>(this, rewards);
}

// Moves the panel up by y and its clip window down by the same amount, so the visible area stays
// put while the rows slide through it. The scroll tween calls this by its name as a string, so a
// rename has to change that string too.
void UIDungeonMop_Up::SVMove(float y)
{
    if (!Object::op_Implicit(scrollView))
        return;
    scrollView->get_transform()->set_localPosition(Vector3{0.0f, y, 0.0f});
    scrollView->set_clipOffset(Vector2{0.0f, -y});
}

void UIDungeonMop_Up::OnEnable()
{
    Clear();
    // A box hidden while its rows came stopped that walk with its buttons off: shown again, no
    // sweep is under way.
    SetAllButton(true);
}

void UIDungeonMop_Up::OnDisable()
{
    Clear();
}

void UIDungeonMop_Up::SetNull()
{
    bt_close = nullptr;
    scrollView = nullptr;
    rewardsGo = nullptr;
}

void UIDungeonMop_Up::OnDestroy()
{
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    // A newer box may already have taken the instance slot, so it is cleared only if it still
    // points here.
    if (Ref<UIDungeonMop_Up> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIDungeonMop_Up::RewardRows::CtorBody(Ref<UIDungeonMop_Up> owner, ListOf<msg::CleanReward> rewards)
{
    m_Owner = owner;
    m_Rewards = rewards;
}

// One call per row, with m_Next as the row to build. For three rewards, the first call adds row 0;
// the second and third scroll by 260 and add rows 1 and 2; the fourth finds m_Next = 3, turns the
// buttons on and ends the walk.
bool UIDungeonMop_Up::RewardRows::MoveNextBody()
{
    m_Current = nullptr;
    Ref<UIDungeonMop_Up> box = m_Owner;
    ListOf<msg::CleanReward> rewards = m_Rewards;
    // The box can be destroyed between two steps, so it is checked again on each entry and after
    // calls that may run other scripts.
    if (!Object::op_Implicit(box) || rewards.Get() == nullptr)
        return false;
    // Back from the wait after row m_Next - 1: the list moves up a row unless that was the last.
    if (m_Next > 0 && m_Next < rewards->Count() && Object::op_Implicit(box->scrollView))
    {
        // The start is read from the panel itself, so waitTime has to outlast the 0.1 second
        // tween; otherwise the next scroll would begin from a half-finished position and fall
        // short of a full row.
        const float y = box->scrollView->get_transform()->get_localPosition().y;
        tweenkit::iTween::ValueTo(box->get_gameObject(), tweenkit::iTween::HashOf("from", y, "to", y + kSweepRowSpacing, "time", kSweepScrollSeconds,
                                                                                 "onupdate", "SVMove"));
        if (!Object::op_Implicit(box))
            return false;
    }
    if (m_Next >= rewards->Count())
    {
        box->SetAllButton(true);
        return false;
    }
    const int32_t index = m_Next++;
    // Without a grid or a row template no row can be built, so the walk ends early but still gives
    // the buttons back.
    if (!Object::op_Implicit(box->grid) || !Object::op_Implicit(box->go_mop_up_item))
    {
        box->SetAllButton(true);
        return false;
    }
    Ref<GameObject> go = uikit::NGUITools::AddChild(box->grid->get_gameObject(), box->go_mop_up_item);
    if (!Object::op_Implicit(box) || !Object::op_Implicit(go))
        return false;
    go->SetActive(true);
    // Rows are placed by hand, downwards: row 2 sits at y = -520.
    go->get_transform()->set_localPosition(Vector3{0.0f, -kSweepRowSpacing * float(index), 0.0f});
    // Recorded before the row is filled, so that Clear can find it even if the walk stops here.
    box->rewardsGo->Add(go);
    if (Ref<UIDungeonMop_upItem> row = go->GetComponent<UIDungeonMop_upItem>(); Object::op_Implicit(row))
    {
        // The reward must be set before Init, which reads it and does nothing when it is null.
        row->reward = rewards->Get(index);
        row->Init();
    }
    if (!Object::op_Implicit(box))
        return false;
    m_Current = New<ovrinengine::WaitForSeconds>(box->waitTime);
    return true;
}

ObjectRef UIDungeonMop_Up::RewardRows::get_CurrentBody()
{
    return m_Current;
}

// Rewinds the index only; rows that were already built stay in the box.
void UIDungeonMop_Up::RewardRows::ResetBody()
{
    m_Next = 0;
}

// Splits one sweep's items: experience, silver and hero experience go to fixed labels, and the
// rest become icons in a row. If one of the label items comes twice, the later count replaces the
// earlier one.
void UIDungeonMop_upItem::Init()
{
    Ref<msg::CleanReward> shown = reward;
    if (shown.Get() == nullptr)
        return;
    SetLabelText(lb_NumOfTime, String::New(("第" + std::to_string(shown->get_Num()) + "次扫荡").c_str()));
    ListOf<msg::ItemList> items = shown->get_Items();
    // Counts icons rather than items, so label items leave no gap: silver, a sword and a potion
    // put the icons at x = 0 and x = 100.
    int32_t placed = 0;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::ItemList> item = items->Get(i);
        if (item.Get() == nullptr)
            continue;
        const uint32_t count = item->get_Num();
        switch (item->get_Id())
        {
        case items::kPlayerExperience: SetLabelText(lb_exp, Decimal(count)); break;
        case items::kSilver: SetLabelText(lb_silver, Decimal(count)); break;
        case items::kHeroExperience: SetLabelText(lb_heroExp, String::New(("获得上阵英雄经验 " + std::to_string(count)).c_str())); break;
        default:
        {
            // The first item that needs an icon hides this part; a sweep with label items alone
            // leaves it as it was.
            ShowPart(go_otherLable, false);
            if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_item))
                break;
            Ref<GameObject> go = uikit::NGUITools::AddChild(grid, go_item);
            if (!Object::op_Implicit(this) || !Object::op_Implicit(go))
                return;
            go->SetActive(true);
            go->get_transform()->set_localPosition(Vector3{kSweepItemSpacing * float(placed++), 0.0f, 0.0f});
            if (Ref<UIDropItem> icon = go->GetComponent<UIDropItem>(); Object::op_Implicit(icon))
            {
                icon->itemId = item->get_Id();
                icon->itemNum = count;
                icon->Init();
            }
            if (!Object::op_Implicit(this))
                return;
        }
        }
    }
}

void UIDungeonMop_upItem::OnDestroy()
{
    lb_NumOfTime = lb_heroExp = lb_exp = lb_silver = nullptr;
    go_item = grid = go_otherLable = nullptr;
    reward = nullptr;
}

// Looks up how many of the item the player holds and passes it to the info popup. An item not in
// the bag gives 0, and if several entries share the id the last one counts.
void UIDungeonRewardItem::OnClickBody()
{
    uint32_t held = 0;
    Ref<msg::ItemData> data = UIGlobal::itemData;
    ListOf<msg::Item> items = data.Get() != nullptr ? data->get_Items() : nullptr;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr && item->get_ItemId() == itemId)
            held = item->get_Num();
    UIPopupManager::ShowItemInfo(itemId, held);
}
}
