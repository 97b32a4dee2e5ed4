/*
 * Runs the hero road screen: tiles for groups of ten floors, the floor rows of an opened group,
 * the timed sweep with its prize, the reset and the rank list. Screen, tiles and rows all read one
 * shared progress record through RoadProgress. Init repaints the tiles with SetLevel and may
 * reopen a group through OnChallenge, which also sets the sweep buttons from the record's state.
 * Buttons send requests by id; AnsNetWork, registered in StartBody and removed in OnDestroy,
 * handles the battle start and prize answers.
 */
#include "Game/UI/Hero/UIHerosArms.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/CleanHeroLoadPrize.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/RankData.tav.h"
#include "Game/Msg/Classes/StartHeroLoad.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/Math/Color.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Color;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// The requests and answers of the hero road.
constexpr int32_t kRoadSweepId = 123, kRoadSweepPrizeId = 205, kRoadResetId = 206, kRoadStartId = 121;
constexpr uint32_t kRoadRankType = 4;
// SetLevel compares the highest cleared floor with this and stores one less when they are equal.
constexpr uint32_t kRoadTopFloor = 100;
// The scene-return memory's hero road and its nothing; the battle kind of the hero road.
constexpr int32_t kRoadBackUI = 7, kRoadBackNone = 0, kRoadHeroWar = 11;
// The timer calls find the method by this name, so it must match UIHerosArms::UpdateTime. Starting
// and stopping share the constant so that a cancel hits the call that was started.
constexpr const char* kRoadCountdown = "UpdateTime";

// The progress record; a new empty one stands in until the server's arrives.
Ref<msg::HeroLoad> RoadProgress()
{
    // The new record is also stored in UIGlobal, so later callers get the same object and none of
    // them has to test for null.
    Ref<msg::HeroLoad> road = UIGlobal::herosRoad;
    if (road.Get() == nullptr)
        UIGlobal::herosRoad = road = New<msg::HeroLoad>();
    return road;
}

// A missing row is reported and comes back as null, so each caller has to test the result.
Ref<ConfigsData::TxtHerosRoad> RoadFloor(uint32_t floor)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHerosRoad>>> rows = ConfigsData::cfg_herosRoad;
    Ref<ConfigsData::TxtHerosRoad> row;
    if (rows.Get() != nullptr && rows->TryGetValue(floor, &row) && row.Get() != nullptr)
        return row;
    LogMissingRowOnce("cfg_herosRoad", floor);
    return nullptr;
}

// The floor's group. A floor the table lacks is taken to be in the group of ten its number falls
// in, so one missing row neither hides the groups above it nor locks the player out of the current one.
int32_t RoadGroupOf(uint32_t floor)
{
    Ref<ConfigsData::TxtHerosRoad> row = RoadFloor(floor);
    // In the fallback, floor 10 gives 19 / 10 = 1 and floor 11 gives 20 / 10 = 2, so each group
    // ends on a multiple of ten.
    return row.Get() != nullptr ? int32_t(row->group) : int32_t((floor + 9) / 10);
}

// The group that holds the sweep; 0 without one.
int32_t RoadSweepGroup(Ref<msg::HeroLoad> road)
{
    return road->get_CleanStart() != 0 ? RoadGroupOf(road->get_CleanStart()) : 0;
}

void RoadShowButton(Ref<uikit::UIButton> button, bool shown, bool enabled)
{
    if (!Object::op_Implicit(button))
        return;
    button->get_gameObject()->SetActive(shown);
    button->set_isEnabled(enabled);
}

void RoadEnable(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

void RoadTint(Ref<uikit::UISprite> sprite, bool white)
{
    if (Object::op_Implicit(sprite))
        sprite->set_color(white ? Color::get_white() : Color::get_black());
}

void RoadSend(int32_t id)
{
    // Without a send handler the request is dropped silently.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}

std::string RoadTwoDigits(int64_t value)
{
    // A signed 64-bit number takes at most 20 characters plus the terminator, so 24 bytes are
    // enough. Values above 99 keep all their digits.
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}
}

void UIHerosArms::Awake()
{
    instance = this;
    RegisterHeroScreen(this);
}

void UIHerosArms::StartBody()
{
    UIBase::StartBody();
    // The delegate is kept in a field because OnDestroy has to hand this same object back to have
    // it removed.
    m_answers = pelloran::wexa::PacketProc::New<&UIHerosArms::AnsNetWork>(this);
    gamenet::NetworkMgr::AddDelegatePacketProc(m_answers);
    WireHeroScreenButton(bt_rank, EventDelegate::Callback::New<&UIHerosArms::OnRank>(this));
    WireHeroScreenButton(bt_reset, EventDelegate::Callback::New<&UIHerosArms::OnReset>(this));
    WireHeroScreenButton(bt_exitRank, EventDelegate::Callback::New<&UIHerosArms::OnExitRank>(this));
    WireHeroScreenButton(bt_exitSection, EventDelegate::Callback::New<&UIHerosArms::OnExitSection>(this));
    WireHeroScreenButton(bt_mop_up, EventDelegate::Callback::New<&UIHerosArms::OnMop_Up>(this));
    WireHeroScreenButton(bt_get, EventDelegate::Callback::New<&UIHerosArms::OnGet>(this));
    // A tile raises its click with its own level, which arrives in OnChallenge as the group to
    // open.
    for (int32_t i = 0; i < levels->Count(); ++i)
        if (Ref<UIHerosArmsLevel> tile = levels->Get(i); Object::op_Implicit(tile))
            tile->add_EventClick(UIHerosArmsLevel::ClickDelegate::New<&UIHerosArms::OnChallenge>(this));
}

void UIHerosArms::OnEnterBody()
{
    Init();
    UITimer::CheckTime();
}

void UIHerosArms::OnExitBody()
{
}

void UIHerosArms::Init()
{
    RecordCall("UIHerosArms.Init");
    // The tiles come first because SetLevel may lower the highest floor in the shared record that
    // the rest of the screen reads.
    SetLevel();
    Ref<msg::HeroLoad> road = RoadProgress();
    if (UIBackMainScene::backUI == kRoadBackUI)
    {
        // Back from a battle of the road: the current floor's group, unless it starts a group.
        if (road->get_CurFloor() % 10 != 1)
            OnChallenge(int32_t((road->get_CurFloor() - 1) / 10 + 1));
        // The memory is used up here, so that a later Init doesn't open the section again as if
        // coming from a battle.
        UIBackMainScene::backUI = kRoadBackNone;
    }
    else if (Object::op_Implicit(ui_section) && ui_section->get_activeSelf())
        OnChallenge(recGroup);
    if (!Object::op_Implicit(this))
        return;
    // This is the condition under which OnReset sends its request; in other cases that method
    // would only show a tip.
    RoadEnable(bt_reset, road->get_State() == 0 && road->get_Reset() == 1);
}

// Shows the tiles up to the group of the next uncleared floor and hides the rest. The lowered top
// floor is written into the shared record, so the sweep checks see it as well.
void UIHerosArms::SetLevel()
{
    Ref<msg::HeroLoad> road = RoadProgress();
    // The top floor cleared shows as the floor below it: no floor 101 to see.
    if (road->get_MaxFloor() == kRoadTopFloor)
        road->set_MaxFloor(kRoadTopFloor - 1);
    // With floor 20 cleared the next floor is 21. If that belongs to group 3, three tiles are
    // shown.
    const int32_t seen = RoadGroupOf(road->get_MaxFloor() + 1);
    const int32_t count = levels->Count();
    // Tile i stands for group i + 1. The second bound matters when the table has more groups than
    // the screen has tiles.
    for (int32_t i = 0; i < seen && i < count; ++i)
        if (Ref<UIHerosArmsLevel> tile = levels->Get(i); Object::op_Implicit(tile))
        {
            tile->get_gameObject()->SetActive(true);
            tile->SetColor(road->get_CurFloor());
        }
    // The lower bound of 0 keeps the index valid, and the loop does nothing when every tile is
    // already visible.
    for (int32_t i = count - 1; i >= seen && i >= 0; --i)
        if (Ref<UIHerosArmsLevel> tile = levels->Get(i); Object::op_Implicit(tile))
            tile->get_gameObject()->SetActive(false);
}

// Opens the floor rows of one group and sets the sweep controls for it. It serves tile clicks as
// well as Init, which passes recGroup again to refresh a section that is still open.
void UIHerosArms::OnChallenge(int32_t group)
{
    LogLine("OnChallenge");
    recGroup = group;
    Ref<msg::HeroLoad> road = RoadProgress();
    const int32_t current = RoadGroupOf(road->get_CurFloor());
    const int32_t sweeping = RoadSweepGroup(road);
    // Two groups can be opened: the current one and the one that holds the sweep. With the current
    // group 3 and a sweep in group 1, groups 1 and 3 open, group 2 is reported as finished and
    // group 4 as not yet reached.
    if (group != current && !(road->get_CleanStart() != 0 && group == sweeping))
    {
        HeroScreenTip(group < current ? "此关卡已全部通关" : "请先通关前面的关卡先");
        return;
    }
    ShowPart(ui_section, true);
    for (int32_t i = 0; i < sectionMsgs->Count(); ++i)
        if (Ref<UIHerosArmsSectionMsg> row = sectionMsgs->Get(i); Object::op_Implicit(row))
            row->Init(group, i);
    if (!Object::op_Implicit(this))
        return;
    // No sweep belongs to this group. The countdown may still be running from a group opened
    // earlier, so it is stopped and its text removed, and a new sweep can be started only in state
    // 0.
    if (road->get_CleanStart() == 0 || group != sweeping)
    {
        CancelInvoke(String::New(kRoadCountdown));
        SetLabelText(lb_time, std::string());
        RoadShowButton(bt_mop_up, true, road->get_State() == 0);
        RoadShowButton(bt_get, false, false);
        return;
    }
    // Cancelling first keeps a second opening of the group from stacking another repeating call on
    // the running one.
    CancelInvoke(String::New(kRoadCountdown));
    // The first call comes without delay, then one follows each second. States 0 and 2 cancel it
    // again below, so of the three handled states only state 1 keeps counting.
    InvokeRepeating(String::New(kRoadCountdown), 0.0f, 1.0f);
    switch (road->get_State())
    {
    case 0:
        LogLine("可以扫荡");
        RoadShowButton(bt_mop_up, true, true);
        if (Object::op_Implicit(bt_get))
            bt_get->get_gameObject()->SetActive(false);
        SetLabelText(lb_time, std::string());
        CancelInvoke(String::New(kRoadCountdown));
        break;
    // While the sweep runs, the prize button is visible but disabled, and the countdown fills the
    // time text.
    case 1:
        LogLine("扫荡中");
        if (Object::op_Implicit(bt_mop_up))
            bt_mop_up->get_gameObject()->SetActive(false);
        ShowPart(go_getIcon, false);
        RoadShowButton(bt_get, true, false);
        break;
    // The sweep is over and its prize waits, so the prize button becomes usable and the countdown
    // has nothing left to show.
    case 2:
        LogLine("扫荡结束");
        if (Object::op_Implicit(bt_mop_up))
            bt_mop_up->get_gameObject()->SetActive(false);
        RoadShowButton(bt_get, true, true);
        ShowPart(go_getIcon, true);
        SetLabelText(lb_time, std::string());
        CancelInvoke(String::New(kRoadCountdown));
        break;
    default:
        break;
    }
}

void UIHerosArms::UpdateTime()
{
    // The subtraction is done in signed 64 bits, so an end time already passed gives a negative
    // number and not a huge one.
    const int64_t remaining = int64_t(RoadProgress()->get_CleanTime()) - int64_t(UITimer::second);
    // At zero the text is cleared, but the repeating call goes on until OnChallenge cancels it.
    if (remaining <= 0)
    {
        SetLabelText(lb_time, std::string());
        return;
    }
    // For example, 3725 seconds give 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, shown as
    // 01:02:05.
    SetLabelText(lb_time, RoadTwoDigits(remaining / 3600) + ":" + RoadTwoDigits(remaining % 3600 / 60) + ":" +
                              RoadTwoDigits(remaining % 60));
}

// Asks the server to start a sweep. With current floor 5 and highest cleared floor 8, 4 < 8 allows
// it; with current floor 9, 8 < 8 fails and the tip says there is nothing to sweep.
void UIHerosArms::OnMop_Up()
{
    Ref<msg::HeroLoad> road = RoadProgress();
    // Some floor from the current one up was cleared on an earlier run.
    if (road->get_CurFloor() - 1 < road->get_MaxFloor())
    {
        if (road->get_State() == 0)
            RoadSend(kRoadSweepId);
        else
            HeroScreenTip(road->get_State() == 1 ? "请先完成前面的扫荡！" : "请先领取前面的扫荡奖励！");
        return;
    }
    HeroScreenTip("没有可扫荡的关卡！");
}

// Makes the floor comparison the other way round, doesn't look at the state, and sends the same
// request id through Send.
void UIHerosArms::OnMopUp()
{
    Ref<msg::HeroLoad> road = RoadProgress();
    if (road->get_MaxFloor() < road->get_CurFloor())
        HeroScreenTip("没有可扫荡的关卡");
    else if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->Send(kRoadSweepId);
}

void UIHerosArms::OnGet()
{
    // The prize comes back under this same id and is unpacked in AnsNetWork.
    RoadSend(kRoadSweepPrizeId);
}

// A reset is requested only in state 0. In states 1 and 2 a sweep or its prize is still open, so
// the player is told to finish that first.
void UIHerosArms::OnReset()
{
    Ref<msg::HeroLoad> road = RoadProgress();
    switch (road->get_State())
    {
    case 0:
        if (road->get_Reset() == 1)
            RoadSend(kRoadResetId);
        else
            HeroScreenTip("每天只可以重置一次!");
        break;
    case 1: HeroScreenTip("扫荡中...扫荡完成后再重置！"); break;
    case 2: HeroScreenTip("请先领取扫荡奖励后再重置！"); break;
    default: break;
    }
}

// AnsNetWork has no branch for the rank answer; the list enters this screen through ShowRank.
void UIHerosArms::OnRank()
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_RANK_DATA(kRoadRankType);
}

// Adds one row per rank entry to the grid and opens the rank panel. Rows are appended to those
// already present, so OnExitRank has to run before the list is shown again. A null list opens the
// panel without new rows.
void UIHerosArms::ShowRank(ListOf<msg::RankData> rank)
{
    RecordCall(CallText("UIHerosArms.ShowRank", {ArgText(rank.Get() != nullptr ? rank->Count() : 0)}));
    if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_rank))
        return;
    for (int32_t i = 0; rank.Get() != nullptr && i < rank->Count(); ++i)
    {
        Ref<GameObject> row = uikit::NGUITools::AddChild(grid->get_gameObject(), go_rank);
        rankGoList->Add(row);
        Ref<UIHeroRoadRankMsg> msg = row->GetComponent<UIHeroRoadRankMsg>();
        // The component is added even when it is null, so that both lists keep the same index for
        // the same row.
        rankMsg->Add(msg);
        if (Object::op_Implicit(msg))
            msg->Init(rank->Get(i));
    }
    ShowPart(ui_rank, true);
    // The grid lays out its children on its next update, after all the new rows are in place.
    grid->repositionNow = true;
}

void UIHerosArms::OnExitRank()
{
    // The row objects are destroyed before the lists are cleared, because the lists are what this
    // screen uses to find them.
    for (int32_t i = 0; i < rankGoList->Count(); ++i)
        if (Ref<GameObject> row = rankGoList->Get(i); Object::op_Implicit(row))
            Object::Destroy(row);
    rankGoList->Clear();
    rankMsg->Clear();
}

void UIHerosArms::OnExitSection()
{
}

// Receives server packets by id and acts on two of them; any other id passes without effect.
void UIHerosArms::AnsNetWork(int32_t id, Ref<corlib::Stream> body)
{
    if (id == kRoadStartId)
    {
        LogLine("StartHeroLoad");
        Ref<msg::StartHeroLoad> start = msg::StartHeroLoad::Deserialize(body);
        // A nonzero result ends here, before the return screen and battle kind are changed, so a
        // refused start leaves both as they were.
        if (start->get_Result() != 0)
        {
            HeroScreenTip("数据异常");
            return;
        }
        // Init reads this value after the battle and reopens the group. It is set, like the battle
        // kind, before the load begins, so both are in place for the next scene.
        UIBackMainScene::RecUI(kRoadBackUI);
        UIGlobal::warType = kRoadHeroWar;
        UIQuickEnter::LoadMainGame();
    }
    else if (id == kRoadSweepPrizeId)
    {
        LogLine("CleanHeroLoadPrize");
        Ref<msg::CleanHeroLoadPrize> prize = msg::CleanHeroLoadPrize::Deserialize(body);
        ListOf<msg::ItemList> entries = prize->get_Items();
        // A missing list counts as zero, which keeps the loop from touching it; the popup then
        // gets an empty list.
        const int32_t count = entries.Get() != nullptr ? entries->Count() : 0;
        LogLine(std::to_string(count));
        auto items = New<corlib::List<Ref<msg::Item>>>();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<msg::ItemList> entry = entries->Get(i);
            // The popup takes items, so each prize entry is copied into a new one, carrying over
            // its id and number.
            auto item = New<msg::Item>();
            item->set_ItemId(entry->get_Id());
            item->set_Num(entry->get_Num());
            items->Add(item);
        }
        UIPopupManager::ShowGetItems(items);
        // The screen is tested again after the popup call, before one of its own buttons is used.
        if (Object::op_Implicit(this))
            RoadEnable(bt_mop_up, false);
    }
}

void UIHerosArms::SetNull()
{
    bt_shop = nullptr;
    bt_rank = nullptr;
    lb_top = nullptr;
    lb_cur = nullptr;
    ui_rank = nullptr;
    grid = nullptr;
    go_rank = nullptr;
    bt_exitRank = nullptr;
    bt_reset = nullptr;
    ui_section = nullptr;
    bt_exitSection = nullptr;
    bt_mop_up = nullptr;
    bt_get = nullptr;
    go_getIcon = nullptr;
    lb_time = nullptr;
}

void UIHerosArms::OnDestroy()
{
    // The packet handler goes first, so that no answer is delivered to a screen whose widgets are
    // already dropped.
    if (m_answers.Get() != nullptr)
        gamenet::NetworkMgr::DelDelegatePacketProc(m_answers);
    m_answers = nullptr;
    UnregisterHeroScreen(this);
    // The shared instance is cleared only if it still points here; another screen of this type may
    // have replaced it in its Awake.
    if (Ref<UIHerosArms> shown = instance; shown.Get() == this)
        instance = nullptr;
    if (rankGoList.Get() != nullptr)
        rankGoList->Clear();
    SetNull();
}

void UIHerosArmsLevel::Start()
{
    // The tile is named after the first floor of its group: level 3 reads floor 3 * 10 - 9 = 21.
    if (Ref<ConfigsData::TxtHerosRoad> first = RoadFloor(uint32_t(level * 10 - 9)); first.Get() != nullptr && Object::op_Implicit(lb_name))
        lb_name->set_text(first->name);
    WireHeroScreenButton(bt_level, EventDelegate::Callback::New<&UIHerosArmsLevel::Click>(this));
}

void UIHerosArmsLevel::Click()
{
    if (Ref<ClickDelegate> handlers = EventClick; handlers.Get() != nullptr)
        handlers->Invoke(level);
}

// Paints a tile in two steps: first its look by position relative to the current group, then
// changes for the group that holds the sweep. SetLevel calls it for each visible tile.
void UIHerosArmsLevel::SetColor(uint32_t curFloor)
{
    Ref<msg::HeroLoad> road = RoadProgress();
    const int32_t current = RoadGroupOf(curFloor);
    const bool isCurrent = level == current;
    // The current group is white and the others black; groups below the current one also carry the
    // pass mark.
    RoadTint(sp_color, isCurrent);
    ShowPart(go_pass, level < current);
    SetLabelText(lb_state, std::string());
    ShowPart(go_icon, false);
    // Tiles without the sweep are finished at this point, and so are groups not yet reached.
    if (level > current || road->get_CleanStart() == 0 || level != RoadSweepGroup(road))
        return;
    // This group holds the sweep.
    switch (road->get_State())
    {
    case 1: SetLabelText(lb_state, "扫荡中..."); break;
    case 0: break;
    // Here the prize is waiting: the icon appears, and the tile is shown bright and without its
    // pass mark.
    default:
        ShowPart(go_icon, true);
        RoadTint(sp_color, true);
        ShowPart(go_pass, false);
        break;
    }
    // An earlier group with a sweep can still be opened in OnChallenge, so it is shown bright and
    // without the pass mark, unlike other finished groups.
    if (!isCurrent)
    {
        RoadTint(sp_color, true);
        ShowPart(go_pass, false);
    }
}

void UIHerosArmsSectionMsg::Init(int32_t a, int32_t index)
{
    group = a;
    // Group 2 starts at 20 - 9 + 0 = 11, and index 9 gives its last floor, 20.
    const uint32_t floor = uint32_t(10 * a - 9 + index);
    const uint32_t current = RoadProgress()->get_CurFloor();
    Ref<ConfigsData::TxtHerosRoad> row = RoadFloor(floor);
    SetLabelText(lb_name, row.Get() != nullptr ? Utf8Of(row->sectionName) : std::string());
    const bool cleared = floor < current, locked = floor > current;
    ShowPart(go_pass, cleared);
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(cleared ? u"ui_yxzl_fb_ytg"_managed : u"ui_yxzl_fb_xkq"_managed);
    RoadTint(sp_bg, !locked);
    RoadTint(sp_icon, !locked);
    // Only the current floor can be entered; cleared and locked floors keep a disabled button.
    RoadEnable(bt_button, floor == current);
    // Name, background and button are already set, so a missing row costs only the name and the
    // head picture.
    if (row.Get() == nullptr || !Object::op_Implicit(sp_icon))
        return;
    // The head of the floor's monster team leader.
    Ref<ConfigsData::MonsterTeam> team;
    Ref<ConfigsData::Monster> monster;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::MonsterTeam>>> teams = ConfigsData::cfg_MonsterTeam;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Monster>>> monsters = ConfigsData::cfg_Monster;
    if (teams.Get() == nullptr || !teams->TryGetValue(row->monsterId, &team) || team.Get() == nullptr)
    {
        LogMissingRowOnce("cfg_MonsterTeam", row->monsterId);
        return;
    }
    // The leader is a position counted from 1, with 0 meaning none. In a team of three, leader 3
    // reads index 2 and leader 4 is rejected here.
    if (team->team.Get() == nullptr || team->leader == 0 || int32_t(team->leader) > team->team->Count())
        return;
    Ref<ConfigsData::Team> leader = team->team->Get(int32_t(team->leader) - 1);
    if (leader.Get() == nullptr)
        return;
    if (monsters.Get() == nullptr || !monsters->TryGetValue(leader->id, &monster) || monster.Get() == nullptr)
    {
        LogMissingRowOnce("cfg_Monster", leader->id);
        return;
    }
    Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
    // Without the atlas manager the icon keeps its present atlas and only the sprite name is
    // changed.
    if (Object::op_Implicit(atlases))
        sp_icon->set_atlas(atlases->heroAtlas.Get());
    sp_icon->set_spriteName(monster->icon);
}

// Enters the battle preparation for this row's group, but only in state 0; a running sweep or an
// unclaimed prize gives a tip instead.
void UIHerosArmsSectionMsg::OnClick()
{
    const uint32_t state = RoadProgress()->get_State();
    if (state == 0)
    {
        // The coroutine runs on the shared object where there is one, so it doesn't depend on this
        // row staying active. The row itself is the fallback.
        if (Ref<UIQuickEnter> enter = UIQuickEnter::instance; Object::op_Implicit(enter))
            enter->StartCoroutine(UIQuickEnter::EnterHerosArmsReady(group, 0.002f));
        else
            StartCoroutine(UIQuickEnter::EnterHerosArmsReady(group, 0.002f));
        return;
    }
    HeroScreenTip(state == 1 ? "正在扫荡中..." : "请先领取扫荡奖励");
}

void UIHeroRoadRankMsg::Init(Ref<msg::RankData> r)
{
    if (r.Get() == nullptr)
        return;
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(r->get_Name());
    // Camp 1 gets the first name, and any other value gets the second.
    SetLabelText(lb_camp, r->get_Camp() == 1 ? "秩序" : "混沌");
    // The label reads the bracketed code as a colour, and [-] ends it, so only the number is
    // coloured.
    SetLabelText(lb_level, "第[ff9000]" + std::to_string(r->get_Value()) + "[-]关");
    const uint32_t slot = r->get_Slot();
    const char* medals[] = {"ui_hdjm_shpm_dy", "ui_hdjm_shpm_de", "ui_hdjm_shpm_ds"};
    const char* colours[] = {"[FFFF00]", "[808080]", "[CC9933]"};
    // The range test keeps slot - 1 inside the three-entry arrays. Slot 2 takes index 1 and gives
    // the text "[808080]2".
    if (slot >= 1 && slot <= 3)
    {
        if (Object::op_Implicit(sp_slot))
            sp_slot->set_spriteName(String::New(medals[slot - 1]));
        SetLabelText(lb_slot, colours[slot - 1] + std::to_string(slot));
    }
    else
    {
        // From slot 4 on there is no medal. The branch above doesn't switch the sprite on again;
        // ShowRank gives each entry a new row.
        if (Object::op_Implicit(sp_slot))
            sp_slot->get_gameObject()->SetActive(false);
        SetLabelText(lb_slot, std::to_string(slot));
    }
}

void UIHeroRoadRankMsg::OnDestroy()
{
    lb_slot = nullptr;
    lb_name = nullptr;
    lb_camp = nullptr;
    lb_level = nullptr;
    sp_slot = nullptr;
}
}
