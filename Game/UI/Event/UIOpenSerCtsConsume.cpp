/*
 * Runs a page of daily spending goals and a board of prizes that empties as they are won. Init
 * reads the server's day entries, rebuilds ids as the prize numbers still unwon, and fills the day
 * rows and cells. A row's OnGet asks the server for its day's prize. GetItem, given a prize
 * number, walks a marker over the unwon cells through four chained MoveSteps coroutines, and
 * ShowItem then flies a copy of the cell upwards before Init refreshes the page and PopItem
 * announces the win. moveIdex is an index into ids, so ids must not change during a walk.
 */
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SerialCon.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UISetPanelDepth.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/DateTime.h"
#include "Managed/ClassLibrary/Text.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenAlpha.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
constexpr int32_t kSerialPrizeRequest = 220;
constexpr uint32_t kGoldItem = 1002, kPrizeItemKind = 1;
// Seconds between marker steps. Dividing by the factor speeds the start up (0.5, 0.33, 0.22), and
// multiplying slows the end down (0.05, 0.075, 0.1125).
constexpr float kStartWait = 0.5f, kFastWait = 0.05f, kWaitFactor = 1.5f;
constexpr float kPrizeRise = 200.0f;
// Out of sight, where the marker rests between walks.
constexpr float kMarkerAway = 4000.0f;
// The phases run in this order, each started by the end of the one before. kMoveSetStep keeps the
// fast pace and only lines the marker up for the slow-down.
enum MovePhase : int32_t { kMoveStart = 0, kMoveLoop = 1, kMoveSetStep = 2, kMoveEnd = 3 };

// The day's number counted from the registration day (0 on it): midnights between the two on the
// server's clock, both taken from a fixed date ("2015/7/1", midnight) so that the day boundaries
// are the clock's own.
int64_t SpendingDayIndex()
{
    corlib::DateTime origin{};
    origin.CtorBody(2015, 7, 1, 0, 0, 0, 0);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    corlib::DateTime now = UITimer::ServerTime;
    corlib::DateTime registered = UITimer::TimeChange(player.Get() != nullptr ? player->get_RegTime() : 0);
    // Each time is cut to whole days before the subtraction, so the hour drops out. Registering on
    // 3 July 2015 at 23:00 (day 2) and playing on 4 July at 01:00 (day 3) gives 1, though only two
    // hours have passed.
    return (now.get_Ticks() - origin.get_Ticks()) / corlib::kTicksPerDay -
           (registered.get_Ticks() - origin.get_Ticks()) / corlib::kTicksPerDay;
}

ListOf<msg::SerialCon> SpendingDays()
{
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    return info.Get() != nullptr ? info->get_SerialPrize() : nullptr;
}

// The next place of the back-and-forth cycle 0, 1, ..., n - 1, n - 2, ..., 1, 0, 1, ...
void AdvanceMarker(int32_t& place, bool& falling, int32_t n)
{
    // With one cell or none there is nowhere to walk, and the turning logic below needs at least
    // two places.
    if (n <= 1)
    {
        place = 0;
        return;
    }
    // The direction turns before the step, so an end place is not shown twice in a row: with n =
    // 4, place 3 rising turns to falling and goes to 2. A full cycle takes 2n - 2 steps, here 6.
    if (!falling && place >= n - 1)
        falling = true;
    else if (falling && place <= 0)
        falling = false;
    place += falling ? -1 : 1;
}

void ShowBoardCell(Ref<UIItemBase> cell, bool shown)
{
    if (Object::op_Implicit(cell))
        cell->get_gameObject()->SetActive(shown);
}

// The entry of cell `prize` (from 1) of a per-cell list, or null.
template <class Part>
Ref<Part> BoardCellPart(ListOf<Part> parts, uint32_t prize)
{
    // Prize 1 is index 0. The comparison is made in 64 bits, so a number too large for int32_t
    // fails the test before the cast.
    return parts.Get() != nullptr && prize >= 1 && int64_t(prize) <= parts->Count() ? parts->Get(int32_t(prize - 1))
                                                                                     : nullptr;
}

void SetBoardSprite(Ref<uikit::UISprite> part, const char* name)
{
    if (Object::op_Implicit(part))
        part->set_spriteName(String::New(name));
}

// The tween stopped with its object back at rest.
void StillDayTween(Ref<uikit::TweenPosition> tween)
{
    if (!Object::op_Implicit(tween))
        return;
    // Disabling the tween alone would leave the object wherever the movement had brought it, hence
    // the reset of the position as well.
    tween->set_enabled(false);
    tween->get_transform()->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
}

void RaiseDayPanel(Ref<uikit::UIPanel> panel)
{
    if (Object::op_Implicit(panel))
        if (Ref<UISetPanelDepth> depth = panel->GetComponent<UISetPanelDepth>(); Object::op_Implicit(depth))
            depth->SetDepth();
}
}

void UIOpenSerCtsConsume::Awake()
{
    instance = this;
}

void UIOpenSerCtsConsume::Init()
{
    RecordCall("UIOpenSerCtsConsume.Init");
    const int64_t today = SpendingDayIndex();
    ListOf<msg::SerialCon> days = SpendingDays();
    int64_t need = 0;
    // Day index 0 is row 1 of the table but entry 0 of the server's list. With today = 2, a goal
    // of 500 in row 3 and 120 gold in entry 2, 380 is left. A negative index or a missing row
    // leaves need at 0, and a goal already passed gives a negative need that the label shows as 0.
    if (today >= 0)
    {
        Ref<ConfigsData::TxtCtsConsume> goal =
            gamedata::TableRowOf(ConfigsData::cfg_open_ctsConsume.Get(), uint32_t(today + 1));
        const int64_t spent = days.Get() != nullptr && today < days->Count() && days->Get(int32_t(today)).Get() != nullptr
                                  ? int64_t(days->Get(int32_t(today))->get_Gold())
                                  : 0;
        need = goal.Get() != nullptr ? int64_t(goal->num) - spent : 0;
    }
    SetLabelText(lb_payNum, String::New(("您还需要消费[00ff66]" + std::to_string(need > 0 ? need : 0) +
                                         "金币[-]可领取今日奖励")
                                            .c_str()));
    // ids starts with the table's prize keys and loses the won ones below. What remains, in table
    // order, is the marker's path.
    ids = New<corlib::List<uint32_t>>();
    for (uint32_t prize : gamedata::TableKeysOf(ConfigsData::cfg_open_ctsConsumeReward.Get()))
        ids->Add(prize);
    for (int32_t i = 0; days.Get() != nullptr && i < days->Count(); ++i)
        if (Ref<msg::SerialCon> won = days->Get(i); won.Get() != nullptr && ids->Contains(won->get_Prize()))
        {
            ids->Remove(won->get_Prize());
            ShowPart(BoardCellPart<GameObject>(go_select, won->get_Prize()), true);
            ShowBoardCell(BoardCellPart<UIItemBase>(items, won->get_Prize()), false);
        }
    for (int32_t i = 0; i < ids->Count(); ++i)
    {
        ShowPart(BoardCellPart<GameObject>(go_select, uint32_t(ids->Get(i))), false);
        ShowBoardCell(BoardCellPart<UIItemBase>(items, uint32_t(ids->Get(i))), true);
    }
    for (int32_t i = 0; msgList.Get() != nullptr && i < msgList->Count(); ++i)
    {
        Ref<UIOpenSerCtsConsumeMsg> item = msgList->Get(i);
        if (!Object::op_Implicit(item))
            continue;
        // Rows are matched by the entry's id and not by its place in the list. A row without a
        // matching entry is not touched and keeps the look it had.
        for (int32_t k = 0; days.Get() != nullptr && k < days->Count(); ++k)
            if (Ref<msg::SerialCon> entry = days->Get(k); entry.Get() != nullptr && int64_t(entry->get_Id()) == item->day)
            {
                item->Init(entry);
                break;
            }
    }
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<UIItemBase> cell = items->Get(i); Object::op_Implicit(cell))
        {
            // Cell i shows table row i + 1, the same numbering that BoardCellPart uses. Without a
            // row the cell keeps its earlier item but is still initialised.
            if (Ref<ConfigsData::TxtCtsConsumeReward> prize =
                    gamedata::TableRowOf(ConfigsData::cfg_open_ctsConsumeReward.Get(), uint32_t(i + 1));
                prize.Get() != nullptr)
            {
                cell->itemId = prize->itemId;
                cell->itemNum = prize->itemNum;
            }
            cell->Init();
        }
    Rest();
}

// Starts the walk to the given prize, which ids must still hold. Had Init already run with the win
// among the day entries, the prize would be gone from ids and the walk would end on the first cell
// left. The collider stays up until Rest, which Init calls after the prize's flight.
void UIOpenSerCtsConsume::GetItem(uint32_t prize)
{
    RecordCall(CallText("UIOpenSerCtsConsume.GetItem", {ArgText(prize)}));
    id = prize;
    if (!Object::op_Implicit(this))
        return;
    ShowPart(go_collider, true);
    StartCoroutine(MoveStart(kStartWait));
}

// Puts the walk back to its beginning: first place, rising, marker out of sight. The index has to
// return to 0 because Init rebuilds ids, and an old index could lie past the end of a shorter
// list.
void UIOpenSerCtsConsume::Rest()
{
    moveIdex = 0;
    trun = false;
    if (Object::op_Implicit(go_move))
        go_move->get_transform()->set_localPosition(Vector3{kMarkerAway, kMarkerAway, 0.0f});
    ShowPart(go_collider, false);
}

Ref<corlib::IEnumerator> UIOpenSerCtsConsume::MoveStart(float time)
{
    gamelogin::Debuger::Log(u"MoveStart"_managed);
    return New<MoveSteps>(this, kMoveStart, time, startStep);
}

// The count is cir times the number of cells left, in steps and not in full cycles: 2 rounds over
// 5 cells are 10 steps, while there and back takes 8. The marker can therefore stop anywhere,
// which MoveSetStep makes up for.
Ref<corlib::IEnumerator> UIOpenSerCtsConsume::MoveLoop(int32_t cir)
{
    gamelogin::Debuger::Log(u"MoveLoop"_managed);
    return New<MoveSteps>(this, kMoveLoop, kFastWait, cir * (ids.Get() != nullptr ? ids->Count() : 0));
}

// Works out how many extra fast steps make the slow-down end on the won prize. It reads moveIdex
// and trun at the moment of the call, so it has to be called after the last step of MoveLoop.
Ref<corlib::IEnumerator> UIOpenSerCtsConsume::MoveSetStep()
{
    gamelogin::Debuger::Log(u"MoveSetStep"_managed);
    const int32_t n = ids.Get() != nullptr ? ids->Count() : 0;
    // A prize not among the cells left ends on the first of them.
    const int32_t target = n > 0 && ids->Contains(id) ? ids->IndexOf(id) : 0;
    // The steps that put the slow-down's last shown place on the target.
    int32_t place = moveIdex;
    bool falling = trun;
    for (int32_t k = 0; k < endStep; ++k)
        AdvanceMarker(place, falling, n);
    int32_t needStep = 0;
    // Tries one full cycle of 2n - 2 places, and the last match wins. Example: 4 cells, marker at
    // 1 rising, endStep 3, target 2. The slow-down alone would end on 2, falling; the places after
    // it are 1, 0, 1, 2, 3, so k = 0 and k = 4 match and needStep is 4. With a single cell the
    // loop does not run and no step is added.
    for (int32_t k = 0; k <= 2 * n - 3; ++k)
    {
        if (place == target)
            needStep = k;
        AdvanceMarker(place, falling, n);
    }
    return New<MoveSteps>(this, kMoveSetStep, kFastWait, needStep);
}

Ref<corlib::IEnumerator> UIOpenSerCtsConsume::MoveEnd(float time)
{
    // Between the first and the last of endStep + 1 shows lie endStep moves, the number
    // MoveSetStep simulated. The move after the last wait changes moveIdex but is not shown.
    return New<MoveSteps>(this, kMoveEnd, time, endStep + 1);
}

void UIOpenSerCtsConsume::ShowMove()
{
    if (ids.Get() == nullptr || moveIdex < 0 || moveIdex >= ids->Count() || !Object::op_Implicit(go_move))
        return;
    // The index leads to a prize number in ids, and that number less one to a cell in items. If a
    // link is missing, the marker stays where it is.
    const uint32_t prize = ids->Get(moveIdex);
    if (items.Get() == nullptr || prize < 1 || int64_t(prize) > items->Count())
        return;
    if (Ref<UIItemBase> cell = items->Get(int32_t(prize - 1)); Object::op_Implicit(cell))
        go_move->get_transform()->set_position(cell->get_transform()->get_position());
}

void UIOpenSerCtsConsume::StepMove()
{
    int32_t place = moveIdex;
    bool falling = trun;
    AdvanceMarker(place, falling, ids.Get() != nullptr ? ids->Count() : 0);
    moveIdex = place;
    trun = falling;
}

// Without a cell or animPan only the flight is dropped. Init and PopItem are still scheduled, so
// the collider comes down and the prize is announced.
void UIOpenSerCtsConsume::ShowItem()
{
    const float flight = speed;
    Ref<UIItemBase> cell =
        items.Get() != nullptr && id >= 1 && int64_t(id) <= items->Count() ? items->Get(int32_t(id - 1)) : nullptr;
    if (Object::op_Implicit(cell) && Object::op_Implicit(animPan))
    {
        Ref<GameObject> copy = uikit::NGUITools::AddChild(animPan->get_gameObject(), cell->get_gameObject());
        if (!Object::op_Implicit(this))
            return;
        cell->get_gameObject()->SetActive(false);
        if (Object::op_Implicit(copy))
        {
            copy->SetActive(true);
            // The copy hangs under another parent, so it is first placed by world position, and
            // the start of the tween is then read back as a local position. Reading it earlier
            // would start the flight from the wrong place.
            copy->get_transform()->set_position(cell->get_transform()->get_position());
            const Vector3 from = copy->get_transform()->get_localPosition();
            Ref<uikit::TweenPosition> rise = copy->AddComponent<uikit::TweenPosition>();
            rise->from = from;
            rise->to = Vector3{from.x, from.y + kPrizeRise, from.z};
            rise->duration = flight;
            rise->PlayForward();
            Ref<uikit::TweenAlpha> fade = copy->AddComponent<uikit::TweenAlpha>();
            fade->from = 1.0f;
            fade->to = 0.5f;
            // The fade fills the second half of the flight: with speed 2 the copy rises for 2
            // seconds, fades from 1 to 0.5 during the last one and is then destroyed.
            fade->delay = flight * 0.5f;
            fade->duration = flight * 0.5f;
            fade->PlayForward();
            Object::Destroy(copy, flight);
        }
    }
    // Invoke finds its target by name, so renaming Init or PopItem means changing these strings
    // too. PopItem reads id, which Init leaves alone, so it does not matter which runs first.
    Invoke(u"Init"_managed, flight);
    Invoke(u"PopItem"_managed, flight);
}

void UIOpenSerCtsConsume::PopItem()
{
    Ref<ConfigsData::TxtCtsConsumeReward> prize = gamedata::TableRowOf(ConfigsData::cfg_open_ctsConsumeReward.Get(), id);
    if (prize.Get() == nullptr)
    {
        gamelogin::Debuger::LogError(String::New(("no consecutive-spending prize " + std::to_string(id)).c_str()));
        return;
    }
    auto won = New<msg::Item>();
    won->set_ItemId(prize->itemId);
    won->set_Num(prize->itemNum);
    auto list = New<corlib::List<Ref<msg::Item>>>();
    list->Add(won);
    UIPopupManager::ShowGetItems(list);
}

void UIOpenSerCtsConsume::OnDestroy()
{
    // A newer page may already have put itself into instance in its Awake, and that entry must
    // survive the end of this one.
    if (Ref<UIOpenSerCtsConsume> loaded = instance; loaded.Get() == this)
        instance = nullptr;
}

void UIOpenSerCtsConsume::MoveSteps::CtorBody(Ref<UIOpenSerCtsConsume> owner, int32_t phase, float time, int32_t count)
{
    m_Owner = owner;
    m_Phase = phase;
    m_Time = time;
    m_Left = count;
}

// Each step shows the marker, waits, then moves it on; the last starts the next phase.
bool UIOpenSerCtsConsume::MoveSteps::MoveNextBody()
{
    // The page can be destroyed during a wait; the walk then ends without touching it.
    if (!Object::op_Implicit(m_Owner))
        return false;
    // A set m_Current means that a wait has just ended, so the marker moves on from the place it
    // showed. On the first call it is null and the marker is shown where it stands. The wait is
    // rescaled only after use, so the first one lasts the full m_Time.
    if (m_Current.Get() != nullptr)
    {
        m_Current = nullptr;
        m_Owner->StepMove();
        if (m_Phase == kMoveStart)
            m_Time /= kWaitFactor;
        else if (m_Phase == kMoveEnd)
            m_Time *= kWaitFactor;
    }
    if (m_Left > 0)
    {
        --m_Left;
        m_Owner->ShowMove();
        m_Current = New<ovrinengine::WaitForSeconds>(m_Time);
        return true;
    }
    // The next phase is made after this one's last StepMove, so it sees the final moveIdex and
    // trun. A phase with a count of 0, such as needStep = 0, gets here on its first call.
    switch (m_Phase)
    {
    case kMoveStart:
        m_Owner->StartCoroutine(m_Owner->MoveLoop(kLoops));
        break;
    case kMoveLoop:
        m_Owner->StartCoroutine(m_Owner->MoveSetStep());
        break;
    case kMoveSetStep:
        m_Owner->StartCoroutine(m_Owner->MoveEnd(kFastWait));
        break;
    default:
        m_Owner->ShowItem();
        break;
    }
    return false;
}

ObjectRef UIOpenSerCtsConsume::MoveSteps::get_CurrentBody()
{
    return m_Current;
}

void UIOpenSerCtsConsume::MoveSteps::ResetBody() {}

void UIOpenSerCtsConsumeMsg::Start()
{
    if (Object::op_Implicit(bt_get))
        EventDelegate::Add(bt_get->onClick, EventDelegate::Callback::New<&UIOpenSerCtsConsumeMsg::OnGet>(this));
}

// Puts the row into one of three states: goal not reached shows the amount needed, reached with
// prize 0 shows the button, and reached with a prize number shows the item won. A null entry
// leaves the row as it was.
void UIOpenSerCtsConsumeMsg::Init(Ref<msg::SerialCon> sc)
{
    if (sc.Get() == nullptr)
        return;
    Ref<ConfigsData::TxtCtsConsume> row = gamedata::TableRowOf(ConfigsData::cfg_open_ctsConsume.Get(), uint32_t(day));
    if (Ref<uikit::UISprite> icon = sp_needItem; Object::op_Implicit(icon))
    {
        if (Ref<UIAtlasManager> atlases = UIAtlasManager::instance; Object::op_Implicit(atlases))
            icon->set_atlas(atlases->item_other);
        if (Ref<ConfigsData::ItemDateTxt> gold = ConfigsData::GetItemData(kGoldItem); gold.Get() != nullptr)
            icon->set_spriteName(gold->Icon);
    }
    // Without a table row the goal is 0, which counts as reached.
    const uint32_t goal = row.Get() != nullptr ? row->num : 0;
    SetLabelText(lb_needNum, corlib::Concat(goal));
    const bool reached = sc->get_Gold() >= goal;
    if (Object::op_Implicit(bt_get))
        bt_get->get_gameObject()->SetActive(reached && sc->get_Prize() == 0);
    if (Object::op_Implicit(item))
        item->get_gameObject()->SetActive(reached && sc->get_Prize() != 0);
    if (Object::op_Implicit(lb_needNum))
        lb_needNum->get_gameObject()->SetActive(!reached);
    if (!reached)
    {
        SetBoardSprite(sp_qi, "ui_jtjm_lb");
        SetBoardSprite(sp_bg, "ui_dljl_qddb_ygq");
        StillDayTween(tw);
        return;
    }
    SetBoardSprite(sp_bg, "ui_dljl_qddb");
    RaiseDayPanel(pan);
    if (sc->get_Prize() != 0)
    {
        SetBoardSprite(sp_qi, "ui_jtjm_zb");
        StillDayTween(tw);
        Ref<ConfigsData::TxtCtsConsumeReward> prize =
            gamedata::TableRowOf(ConfigsData::cfg_open_ctsConsumeReward.Get(), sc->get_Prize());
        if (Object::op_Implicit(item) && prize.Get() != nullptr)
        {
            Ref<ConfigsData::ItemDateTxt> data = ConfigsData::GetItemData(prize->itemId);
            item->Init(prize->itemId, kPrizeItemKind, prize->itemNum);
            // The quality frame of the item's colour and the count after the fill.
            if (Ref<uikit::UISprite> frame = item->sp_color; Object::op_Implicit(frame))
            {
                frame->set_spriteName(UIMethod::SetItemColorIcon(data.Get() != nullptr ? data->Color : 0));
                SetLabelText(item->lb_num, corlib::Concat(u"×"_managed, UIMethod::SetNum(prize->itemNum).Get()));
            }
        }
        return;
    }
    SetBoardSprite(sp_qi, "ui_jtjm_hb");
    if (Object::op_Implicit(tw))
        tw->PlayForward();
    // Comes after RaiseDayPanel, so the 2 is added to the depth which that call leaves.
    if (Object::op_Implicit(pan))
        pan->set_depth(pan->get_depth() + 2);
}

// Only sends the day's number. The row itself changes when Init is given a new entry.
void UIOpenSerCtsConsumeMsg::OnGet()
{
    gamelogin::Debuger::Log(u"Get"_managed);
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_REQ_GET_SERIAL_PRIZE(uint32_t(day));
}
}
