/*
 * Fills the arena panels from server messages and config tables: the rank rewards, the ranking
 * list, an opponent's details, a fight record, and the entry panel with rank and task progress.
 * The entry panel drives the network part: a press on its button shows the ui and, after a short
 * delay, sends a request, whose answer returns through a packet delegate and fills the labels.
 * Spawned rows are kept in lists so that a refill can destroy the old ones first. Engine objects
 * are tested again after calls that may have destroyed them.
 */
#include "Game/UI/Arena/UIArenaPanels.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/ArenaData.tav.h"
#include "Game/Msg/Classes/ArenaInfo.tav.h"
#include "Game/Msg/Classes/ArenaRecord.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Arena/UIArena.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr int32_t kArenaInfoId = 186;
// Used twice in UIArenaInterface::Init: to find the player's task and to read its target from
// cfg_task.
constexpr uint32_t kArenaTaskId = 1010;
constexpr uint32_t kArenaOpenLevel = 10;
constexpr uint32_t kFirstRecordText = 10602;
constexpr float kMoreRankWait = 0.25f, kArenaInfoDelay = 0.25f;

void PanelTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; Object::op_Implicit(boxes))
        boxes->CommonTips(String::New(text));
}

// A reward item under the parent at the place, kept in the list.
void AddRewardItem(Ref<GameObject> parent, Ref<GameObject> prefab, Ref<ConfigsData::TxtReward> reward, float x, float y,
                   ListOf<GameObject> items)
{
    Ref<GameObject> go = uikit::NGUITools::AddChild(parent, prefab);
    // Recorded before the item is set up, so a later clear of this list also covers a prefab
    // without UIItemBase.
    items->Add(go);
    if (Ref<UIItemBase> item = go->GetComponent<UIItemBase>(); Object::op_Implicit(item))
    {
        // Init takes no arguments, so the id is put in place before the call.
        item->itemId = reward->itemId;
        item->Init();
        if (Object::op_Implicit(item))
            SetLabelText(item->lb_num, "×" + Utf8Of(UIMethod::SetNum(reward->num)));
    }
    // Placed by hand, because the items hang under a label and not under a grid that would lay
    // them out.
    if (Object::op_Implicit(go))
        go->get_transform()->set_localPosition(ovrinengine::Vector3{x, y, 0.0f});
}

ListOf<ConfigsData::TxtReward> BandRewards(Ref<ConfigsData::TxtArenaRankReward> band)
{
    // The result may be null, so both callers test it before counting.
    return UIMethod::GetReward(band->rewardNo, UIMethod::RewardType::OTHER);
}
}

void UIArenaIntroduce::Init(Ref<msg::Arena> own)
{
    // Without an own entry the slot counts as 0, and the search below settles on the first key
    // above 0 unless the table has a row 0.
    const uint32_t slot = own.Get() != nullptr ? own->get_Slot() : 0;
    const std::string title = "当前排名 " + Utf8Of(UIConstValue::get_Blue()) + std::to_string(slot) + "[-]\n";
    SetLabelText(lb_curRank, title + Utf8Of(UIConstValue::get_Black()) + "当前排名奖励 ");
    // Must run before the first AddRewardItem: own rewards and band rewards share the items list,
    // so clearing later would destroy the new ones too.
    OnClear();
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtArenaRankReward>>> bands = ConfigsData::cfg_arena_rankReward;
    // Each key is the last rank its band covers: the own band is the key itself or the first above it.
    const std::vector<uint32_t> keys = gamedata::TableKeysOf(bands);
    // With keys 1, 3 and 10, slot 3 is found directly, while slot 5 has no row and the loop takes
    // 10. A slot above the last key leaves ownBand null, and no own rewards are shown.
    Ref<ConfigsData::TxtArenaRankReward> ownBand = gamedata::TableRowOf(bands, slot);
    for (size_t i = 0; ownBand.Get() == nullptr && i < keys.size(); ++i)
        if (keys[i] > slot)
            ownBand = gamedata::TableRowOf(bands, keys[i]);
    if (ownBand.Get() != nullptr && Object::op_Implicit(lb_curRank) && Object::op_Implicit(go_item))
    {
        ListOf<ConfigsData::TxtReward> rewards = BandRewards(ownBand);
        for (int32_t i = 0; rewards.Get() != nullptr && i < rewards->Count(); ++i)
        {
            AddRewardItem(lb_curRank->get_gameObject(), go_item, rewards->Get(i), float(width * i + 140), float(-5 - height), items);
            // The item's Init runs inside AddRewardItem and could tear down this panel, so the
            // members are tested before the next pass uses them.
            if (!Object::op_Implicit(this) || !Object::op_Implicit(lb_curRank))
                return;
        }
    }
    LogLine(std::to_string(keys.size()));
    std::string text;
    for (size_t b = 0; b < keys.size(); ++b)
    {
        Ref<ConfigsData::TxtArenaRankReward> band = gamedata::TableRowOf(bands, keys[b]);
        if (band.Get() == nullptr)
            continue;
        text += Utf8Of(band->noDesc) + ": ";
        ListOf<ConfigsData::TxtReward> rewards = BandRewards(band);
        for (int32_t j = 0; rewards.Get() != nullptr && j < rewards->Count() && Object::op_Implicit(lb_rewardList) &&
                            Object::op_Implicit(go_item);
             ++j)
        {
            // x grows with the reward and y falls with the key index: at width 80 and height 30,
            // the second reward of the third band sits at x 210, y -70. The height has to match
            // the label's line spacing, or the icons drift away from their band's text.
            AddRewardItem(lb_rewardList->get_gameObject(), go_item, rewards->Get(j), float(width * j + 130),
                          float(-10 - height * int32_t(b)), items);
            if (!Object::op_Implicit(this))
                return;
        }
        text += "\n";
    }
    SetLabelText(lb_rewardList, text);
}

void UIArenaIntroduce::OnClear()
{
    DestroyRowsOffGrid(items);
}

void UIArenaMoreRank::Start()
{
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIArenaMoreRank::OnExit>(this));
}

Ref<corlib::IEnumerator> UIArenaMoreRank::Init()
{
    // Only creates the enumerator. Nothing is reset or built until the caller runs it, as the work
    // sits in MoveNextBody.
    return New<InitSteps>(this);
}

void UIArenaMoreRank::OnExit()
{
    DestroyRowsOffGrid(go_msg);
}

void UIArenaMoreRank::InitSteps::CtorBody(Ref<UIArenaMoreRank> owner)
{
    m_Owner = owner;
}

// Step 0 rewinds the panel, hands out a wait and returns true; step 1 builds the rows and returns
// false; later calls do nothing. A destroyed owner ends the sequence, so no rows are built if the
// panel goes away during the wait.
bool UIArenaMoreRank::InitSteps::MoveNextBody()
{
    m_Current = nullptr;
    Ref<UIArenaMoreRank> owner = m_Owner;
    if (!Object::op_Implicit(owner))
        return false;
    if (m_Step == 0)
    {
        m_Step = 1;
        if (Object::op_Implicit(owner->panel))
        {
            // Clip offset and position are reset as a pair: scrolling moves them in opposite
            // directions, so resetting one alone would shift the visible window off the rows.
            owner->panel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
            owner->panel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
        }
        m_Current = New<ovrinengine::WaitForSeconds>(kMoreRankWait);
        return true;
    }
    if (m_Step != 1)
        return false;
    // Advanced before the building starts, so the early returns below also leave the enumerator
    // finished.
    m_Step = 2;
    // A second press before the exit builds the list again, not a second set below the first.
    DestroyRowsOffGrid(owner->go_msg);
    if (!Object::op_Implicit(owner))
        return false;
    Ref<msg::ArenaData> data = UIGlobal::arenaData;
    ListOf<msg::Arena> ten = data.Get() != nullptr ? data->get_Ten() : nullptr;
    for (int32_t i = 0; ten.Get() != nullptr && i < ten->Count(); ++i)
    {
        // Tested for every row, since the previous row's Init may have taken the panel down. Rows
        // made so far stay in go_msg for the next clean-up.
        if (!Object::op_Implicit(owner) || !Object::op_Implicit(owner->grid) || !Object::op_Implicit(owner->go_moreRank))
            return false;
        Ref<GameObject> row = uikit::NGUITools::AddChild(owner->grid->get_gameObject(), owner->go_moreRank);
        owner->go_msg->Add(row);
        if (Ref<UIArenaRankMsg> msg = row->GetComponent<UIArenaRankMsg>(); Object::op_Implicit(msg))
            msg->Init(ten->Get(i));
    }
    // The flag lets the grid lay out all the rows in one later pass instead of after each
    // AddChild.
    if (Object::op_Implicit(owner) && Object::op_Implicit(owner->grid))
        owner->grid->repositionNow = true;
    return false;
}

ObjectRef UIArenaMoreRank::InitSteps::get_CurrentBody()
{
    return m_Current;
}

void UIArenaMoreRank::InitSteps::ResetBody()
{
    m_Step = 0;
}

void UIArenaAiInfo::Init(Ref<msg::Arena> arena)
{
    // A null entry leaves the labels with their earlier text.
    if (arena.Get() == nullptr)
        return;
    SetLabelText(lb_fight, "总战力：" + std::to_string(arena->get_Fight()));
    SetLabelText(lb_lv, "等级：" + std::to_string(arena->get_Lv()) + "\n");
    // Computer opponents have no camp of their own: the panel always shows the first.
    SetLabelText(lb_vip, "VIP：0\n阵营：" + Utf8Of(UIMethod::SetCampName(1)));
    SetLabelText(lb_name, arena->get_Name());
}

void UIChallengeMsg::Init(Ref<msg::ArenaRecord> record)
{
    // Stored first, because SetMsg and SetIcon read the record from this field.
    arenaRecord = record;
    SetMsg();
    if (Object::op_Implicit(this))
        SetIcon();
}

void UIChallengeMsg::SetMsg()
{
    Ref<msg::ArenaRecord> record = arenaRecord;
    if (record.Get() == nullptr)
        return;
    // Unsigned: a record stamped ahead of the client's clock reads as days old.
    const uint32_t elapsed = UITimer::second - record->get_Time();
    LogLine(std::to_string(elapsed));
    std::string age;
    // The age is the whole units passed plus one: 90 seconds read as 2 minutes, 3601 seconds as 2
    // hours and 86401 seconds as 2 days. Up to 60 seconds read as 1 minute.
    if (elapsed >= 86401)
        age = std::to_string(elapsed / 86400 + 1) + "天前";
    else if (elapsed > 3600)
        age = std::to_string(elapsed / 3600 + 1) + "小时前";
    else if (elapsed >= 61)
        age = std::to_string(elapsed / 60 + 1) + "分钟前";
    else
        age = "1分钟前";
    SetLabelText(lb_time, age);
    // Three yes/no choices select one of eight consecutive rows, 10602 to 10609; any value other
    // than 1 counts as the second choice. Type 1, way 2 and result 2 give 10602 + 0 + 2 + 1 =
    // 10605. The table rows must keep this order.
    const uint32_t key = kFirstRecordText + (record->get_Type() != 1 ? 4 : 0) + (record->get_Way() != 1 ? 2 : 0) +
                         (record->get_Result() != 1 ? 1 : 0);
    Ref<ConfigsData::UIBoxTips> row = gamedata::TableRowOf(ConfigsData::cfg_boxTip.Get(), key);
    if (row.Get() == nullptr)
    {
        // By now lb_time is already updated, while lb_msg keeps its earlier text.
        LogLine("UIChallengeMsg: cfg_boxTip has no row " + std::to_string(key));
        return;
    }
    const std::string red = Utf8Of(UIConstValue::get_Red());
    // The name is passed first and the slot second, so the table texts depend on that order. The
    // "[-]" ends the red colour, so the words after each value return to the label's own.
    SetLabelText(lb_msg, FillPlaceholders(key, Utf8Of(row->cncontent),
                                          {red + Utf8Of(record->get_Name()) + "[-]", red + std::to_string(record->get_Slot()) + "[-]"}));
}

void UIChallengeMsg::SetIcon()
{
    Ref<msg::ArenaRecord> record = arenaRecord;
    if (record.Get() == nullptr)
        return;
    // Uses the same test as the text key in SetMsg, so that picture and message agree on the
    // outcome.
    const bool won = record->get_Result() == 1;
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(String::New(won ? "ui_jm_hdb" : "ui_jm_hdb_wkq"));
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(String::New(won ? "ui_jjc_tzxx_sl" : "ui_jjc_tzxx_sb"));
}

void UIChallengeMsg::SetNull()
{
    sp_bg = nullptr;
    lb_msg = nullptr;
    lb_time = nullptr;
    sp_icon = nullptr;
    arenaRecord = nullptr;
}

void UIChallengeMsg::OnDestroy()
{
    SetNull();
}

void UIArenaInterface::Awake()
{
    instance = this;
}

void UIArenaInterface::Start()
{
    if (Object::op_Implicit(bt_enter))
        EventDelegate::Add(bt_enter->onClick, EventDelegate::Callback::New<&UIArenaInterface::OnEnter>(this));
    // Kept in a member because OnDestroy has to hand the same delegate back to remove it.
    m_answers = pelloran::wexa::PacketProc::New<&UIArenaInterface::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
}

void UIArenaInterface::OnDestroy()
{
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    // Cleared only while it still points here: a newer panel's Awake may already have replaced it,
    // and that one must stay reachable.
    if (Ref<UIArenaInterface> shown = instance; shown.Get() == this)
        instance = nullptr;
}

void UIArenaInterface::OnEnter()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Level 9 is refused and level 10 gets in. Player data that has not been set gets the same
    // tip. The tip text spells out the level, so it has to change together with kArenaOpenLevel.
    if (player.Get() == nullptr || player->get_Lv() < kArenaOpenLevel)
    {
        PanelTip("竞技场10级开放");
        return;
    }
    ShowPart(ui, true);
    // The method is looked up by this string, so renaming Send means changing it here too.
    Invoke(String::New("Send"), kArenaInfoDelay);
}

void UIArenaInterface::OnExit()
{
}

void UIArenaInterface::Send()
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->Send(kArenaInfoId);
}

void UIArenaInterface::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    // The delegate can be called for other messages as well, so the id is checked before the body
    // is read as an ArenaInfo. Request and answer share this id.
    if (id != kArenaInfoId)
        return;
    LogLine("ArenaInfo");
    Init(msg::ArenaInfo::Deserialize(body)->get_Slot());
}

void UIArenaInterface::Init(uint32_t slot)
{
    SetLabelText(lb_rank, "当前排名" + std::to_string(slot));
    Ref<msg::TaskData> data = UIGlobal::taskData;
    ListOf<msg::Task> tasks = data.Get() != nullptr ? data->get_Tasks() : nullptr;
    Ref<msg::Task> task;
    for (int32_t i = 0; tasks.Get() != nullptr && i < tasks->Count() && task.Get() == nullptr; ++i)
        if (Ref<msg::Task> t = tasks->Get(i); t.Get() != nullptr && t->get_TaskId() == kArenaTaskId)
            task = t;
    // A task that is not in the list counts as finished, and so does a missing list.
    if (task.Get() == nullptr)
    {
        SetLabelText(lb_progress, "任务已完成！");
        return;
    }
    Ref<ConfigsData::TxtTask> row = gamedata::TableRowOf(ConfigsData::cfg_task.Get(), kArenaTaskId);
    const uint32_t need = row.Get() != nullptr ? row->taskTime : 0;
    if (row.Get() == nullptr)
        LogLine("UIArenaInterface: cfg_task has no row " + std::to_string(kArenaTaskId));
    // Progress is capped at the target: 7 of 5 shows as 5/5. Without a table row the target is 0
    // and the label reads 0/0.
    SetLabelText(lb_progress, "任务完成进度：" + std::to_string(std::min(task->get_Num(), need)) + "/" + std::to_string(need));
}
}
