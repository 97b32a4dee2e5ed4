/*
 * Runs a 100-cell board on which a die throw moves a token and hands out prizes. Entering the
 * screen shows the throws left and the cooldown, then builds the cells and places the token.
 * OnRandom sends the throw, locks the screen and starts the die; set_RecCnt stops the time-out,
 * OnEnd settles the die, and SetStep walks the token one cell per call before it shows the prizes.
 * The walk relies on recCnt, recGetItem and the new position in UIGlobal::CheckerboardData being
 * set before it starts.
 */
#include "Game/UI/Event/UICheckerboard.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ChessBoard.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Event/RollerSpin.h"
#include "Game/UI/Event/UICheckerboardAmin.tav.h"
#include "Game/UI/Event/UICheckerboardMsg.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/LabelText.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;
namespace String = tavrec::vm::String;
namespace corlib = tavrec::vm::corlib;

namespace
{
// The throw (ID_ChessBoard, no body) and the board's row of the opening activities.
constexpr int32_t kThrowRequest = 209;
constexpr uint32_t kBoardActivity = 9;
constexpr uint32_t kLastCell = 100;
constexpr float kTokenRaise = 25.0f;
// Seconds between OnEnd stopping the die and the first SetStep, so the token does not set off at
// once.
constexpr float kLandingDelay = 2.0f;
constexpr int64_t kSecondsPerDay = 86400;
constexpr const char* kThrowFailedTip = "操作失败，请稍后再试";

// Null while no board record is held. The callers read that as no throws left, position 0 and no
// cooldown.
Ref<msg::ChessBoard> BoardRecord()
{
    return UIGlobal::CheckerboardData;
}

// A data error of the board's tables, logged once per kind and key.
void LogBoardOnce(const std::string& what, uint32_t key)
{
    static std::set<std::pair<std::string, uint32_t>> s_Logged;
    // insert reports true for a new pair, so the same message with keys 7 and 8 is logged twice in
    // total, however often the two recur.
    if (s_Logged.insert({what, key}).second)
        gamelogin::Debuger::LogError(String::New(("UICheckerboard: " + what + " " + std::to_string(key)).c_str()));
}

// At least two digits ("00" format); more hours show more.
std::string CooldownDigits(int64_t value)
{
    // Room for the longest 64-bit number, 20 characters with its sign, and the closing zero. 5
    // gives 05, and 120 stays 120.
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

void EnableBoardThrow(Ref<uikit::UIButton> button, bool enabled)
{
    if (Object::op_Implicit(button))
        button->set_isEnabled(enabled);
}

// Changes its own copy of the position: a cell at y 100 puts the token at y 125.
Vector3 RaisedOverCell(Vector3 at)
{
    at.y += kTokenRaise;
    return at;
}

// The instance of cell k (1 to the count), or null.
Ref<UICheckerboardMsg> BoardCellAt(ListOf<GameObject> cells, uint32_t k)
{
    // k is checked before it is lowered by one, as position 0, the start before the first cell,
    // would otherwise become index -1.
    if (cells.Get() == nullptr || k < 1 || k > uint32_t(cells->Count()))
        return nullptr;
    Ref<GameObject> go = cells->Get(int32_t(k - 1));
    if (!Object::op_Implicit(go))
        return nullptr;
    Ref<UICheckerboardMsg> cell = go->GetComponent<UICheckerboardMsg>();
    return Object::op_Implicit(cell) ? cell : nullptr;
}

void RefreshBoardCell(ListOf<GameObject> cells, uint32_t k)
{
    if (Ref<UICheckerboardMsg> cell = BoardCellAt(cells, k); cell.Get() != nullptr)
        cell->Init(k);
}

}

void UICheckerboard::Awake()
{
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
    // Child order is board order: child 0 is cell 1. The token is moved under the same parent
    // after the loop, since moving it earlier would collect it as one more cell. The shared parent
    // lets SetStep use the anchors' local positions as tween targets.
    pos->Clear();
    if (Ref<GameObject> parent = posParent; Object::op_Implicit(parent))
    {
        Ref<ovrinengine::Transform> anchors = parent->get_transform();
        for (int32_t i = 0; i < anchors->get_childCount(); ++i)
            pos->Add(anchors->GetChild(i)->get_gameObject());
        if (Ref<uikit::TweenPosition> token = tw_curPos; Object::op_Implicit(token))
            token->get_transform()->set_parent(anchors);
    }
}

void UICheckerboard::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_random))
        uikit::EventDelegate::Add(bt_random->onClick, uikit::EventDelegate::Callback::New<&UICheckerboard::OnRandom>(this));
}

void UICheckerboard::OnEnterBody()
{
    if (BoardRecord().Get() == nullptr)
    {
        ShowCommonTip(u"活动末开启"_managed);
        return;
    }
    // Texts and cooldown come before the cells. The screen is tested in between, so SetPost does
    // not build cells on a destroyed one.
    Init();
    if (Object::op_Implicit(this))
        SetPost();
}

void UICheckerboard::OnExitBody()
{
    // The delayed calls must end together with the cells: a pending SetStep or OnEnd would
    // otherwise go on with the walk after the screen was left.
    DestroyGridRows(all_msg);
    CancelInvoke(u"UpdateTime"_managed);
    CancelInvoke(u"SetStep"_managed);
    CancelInvoke(u"OnEnd"_managed);
    // A throw cut short by leaving must not bring the screen back locked.
    CancelInvoke(u"OnThrowTimeout"_managed);
    ShowPart(go_collider, false);
}

void UICheckerboard::OnDestroy()
{
    UnRegisterSelf();
    // Another screen may have put itself into instance in its own Awake, so the reference is
    // cleared just when it is still this one.
    if (Ref<UICheckerboard> loaded = instance; loaded.Get() == this)
        instance = nullptr;
    posParent = nullptr;
    go_msg = nullptr;
    tw_curPos = nullptr;
    bt_random = nullptr;
    amin = nullptr;
    lb_num = nullptr;
    lb_endDat = nullptr;
    lb_time = nullptr;
    go_collider = nullptr;
    pos->Clear();
    all_msg->Clear();
}

uint32_t UICheckerboard::get_RecCnt()
{
    return recCnt;
}

// Sets how many cells SetStep will walk. The number is stored even on a destroyed screen, where
// the cancel is skipped.
void UICheckerboard::set_RecCnt(uint32_t value)
{
    recCnt = value;
    // The throw's answer is in: no time-out.
    if (Object::op_Implicit(this))
        CancelInvoke(u"OnThrowTimeout"_managed);
}

void UICheckerboard::set_SetItems(ListOf<msg::ItemList> value)
{
    // Null becomes an empty list, which SetStep treats as a throw without prizes.
    recGetItem = value.Get() != nullptr ? value : tavrec::vm::New<corlib::List<Ref<msg::ItemList>>>();
}

void UICheckerboard::Init()
{
    Ref<msg::ChessBoard> board = BoardRecord();
    SetLabelText(lb_num, "今日剩余次数\n" + std::to_string(board.Get() != nullptr ? board->get_Num() : 0));
    if (Ref<ConfigsData::TxtOpenActivities> row =
            gamedata::TableRowOf(ConfigsData::cfg_OpenActivities.Get(), kBoardActivity);
        row.Get() != nullptr)
    {
        corlib::DateTime now = UITimer::ServerTime;
        // Whole days, with the rest cut off: 36 hours left show 1, and less than a day shows 0.
        const int64_t ticks = UITimer::TimeChange(row->endTime).get_Ticks() - now.get_Ticks();
        SetLabelText(lb_endDat, "结束前 [00ff66]" + std::to_string(ticks / corlib::kTicksPerSecond / kSecondsPerDay) + "天");
    }
    else
        LogBoardOnce("no opening-activities row", kBoardActivity);
    // The button starts disabled, and the first UpdateTime, due without delay, enables it when no
    // cooldown runs. Init also runs after a throw, through OnCompleteEnd, so the old timer is
    // cancelled before a new one starts.
    EnableBoardThrow(bt_random, false);
    CancelInvoke(u"UpdateTime"_managed);
    InvokeRepeating(u"UpdateTime"_managed, 0.0f, 1.0f);
}

void UICheckerboard::UpdateTime()
{
    Ref<msg::ChessBoard> board = BoardRecord();
    // Both times are widened before the subtraction, so an end time already past gives a negative
    // number and not a huge unsigned one. 3725 seconds left show as 01:02:05.
    const int64_t left = board.Get() != nullptr ? int64_t(board->get_Time()) - int64_t(uint32_t(UITimer::second)) : 0;
    if (left >= 1)
    {
        SetLabelText(lb_time, CooldownDigits(left / 3600) + ":" + CooldownDigits(left % 3600 / 60) + ":" + CooldownDigits(left % 60));
        return;
    }
    SetLabelText(lb_time, u""_managed);
    // The cooldown is over: the throw opens unless the token stands on cell 100, and the repeating
    // call ends itself.
    EnableBoardThrow(bt_random, board.Get() == nullptr || board->get_Post() != kLastCell);
    CancelInvoke(u"UpdateTime"_managed);
}

// Builds the cells anew and then puts the token on the current one without a tween. The count
// stops at 100 or at the number of anchors, whichever is smaller.
void UICheckerboard::SetPost()
{
    DestroyGridRows(all_msg);
    for (uint32_t k = 1; k <= kLastCell && k <= uint32_t(pos->Count()); ++k)
    {
        Ref<GameObject> anchor = pos->Get(int32_t(k - 1));
        Ref<GameObject> go = Object::op_Implicit(anchor) && Object::op_Implicit(go_msg)
                                 ? uikit::NGUITools::AddChild(anchor, go_msg)
                                 : Ref<GameObject>();
        // Making the copy runs its scripts, which may close the screen.
        if (!Object::op_Implicit(this))
            return;
        // A cell that could not be made keeps its place: entry k - 1 stays cell k.
        all_msg->Add(Object::op_Implicit(go) ? go : Ref<GameObject>());
        if (!Object::op_Implicit(go))
            continue;
        go->SetActive(true);
        if (Ref<UICheckerboardMsg> cell = go->GetComponent<UICheckerboardMsg>(); Object::op_Implicit(cell))
            cell->Init(k);
        if (!Object::op_Implicit(this))
            return;
    }
    Ref<uikit::TweenPosition> token = tw_curPos;
    Ref<msg::ChessBoard> board = BoardRecord();
    if (!Object::op_Implicit(token) || board.Get() == nullptr)
        return;
    Ref<ovrinengine::Transform> at = token->get_transform();
    const uint32_t post = board->get_Post();
    // Position 0 is the start, before cell 1. It has no anchor, so the token gets a fixed local
    // position.
    if (post == 0)
    {
        at->set_localPosition(Vector3{-304.0f, 239.0f, 0.0f});
        return;
    }
    Ref<GameObject> cell = post <= uint32_t(all_msg->Count()) ? Ref<GameObject>(all_msg->Get(int32_t(post - 1))) : nullptr;
    if (!Object::op_Implicit(cell))
    {
        LogBoardOnce("no cell for the position", post);
        return;
    }
    // The cell hangs under its anchor and the token does not, so the place is copied in world
    // space. The raise is then added in the token's local space, as SetStep does.
    at->set_position(cell->get_transform()->get_position());
    at->set_localPosition(RaisedOverCell(at->get_localPosition()));
}

void UICheckerboard::OnRandom()
{
    Ref<msg::ChessBoard> board = BoardRecord();
    if (board.Get() == nullptr || board->get_Num() == 0)
    {
        ShowCommonTip(u"您今天的次数已用完，明天再来吧！"_managed);
        return;
    }
    // A fresh list keeps the prizes of an earlier throw from being shown again when this one
    // brings none.
    recGetItem = tavrec::vm::New<corlib::List<Ref<msg::ItemList>>>();
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(kThrowRequest);
    if (!Object::op_Implicit(this))
        return;
    // Button and collider block a second throw until the answer. These steps run without a send
    // handler too, and then the time-out gives the screen back.
    EnableBoardThrow(bt_random, false);
    if (Ref<UICheckerboardAmin> die = amin; Object::op_Implicit(die))
        die->Begin();
    step = 0;
    ShowPart(go_collider, true);
    // The cancel leaves one time-out pending at most, counted from this throw; set_RecCnt cancels
    // it when the answer arrives.
    CancelInvoke(u"OnThrowTimeout"_managed);
    Invoke(u"OnThrowTimeout"_managed, throwTimeout);
}

// Takes back what OnRandom set up: the collider goes, the die stops and the button works again, so
// the player can retry.
void UICheckerboard::OnThrowTimeout()
{
    LogLine("UICheckerboard: no answer to the throw in " + std::to_string(throwTimeout) + " s");
    ShowPart(go_collider, false);
    if (Ref<UICheckerboardAmin> die = amin; Object::op_Implicit(die))
        die->Halt();
    ShowCommonTip(String::New(kThrowFailedTip));
    EnableBoardThrow(bt_random, true);
}

// Draws the die's stop angle from the range the table keeps for the thrown number, or uses 0
// without a row. With a count of 0, the SetStep that follows skips the walk and goes straight to
// its closing part.
void UICheckerboard::OnEnd()
{
    float angle = 0.0f;
    if (Ref<ConfigsData::TxtCheckerboardAngle> row =
            gamedata::TableRowOf(ConfigsData::cfg_checkerboardAngle.Get(), get_RecCnt());
        row.Get() != nullptr)
        angle = ovrinengine::Random::Range(float(row->minAngle), float(row->maxAngle));
    else if (get_RecCnt() != 0) // 0: a refused throw, answered with the board unchanged
        LogBoardOnce("no die angle row for the throw", get_RecCnt());
    if (Ref<UICheckerboardAmin> die = amin; Object::op_Implicit(die))
        die->End(angle);
    if (Object::op_Implicit(this))
        Invoke(u"SetStep"_managed, kLandingDelay);
}

void UICheckerboard::SetStep()
{
    gamelogin::Debuger::Log(u"SetStep"_managed);
    Ref<msg::ChessBoard> board = BoardRecord();
    const uint32_t post = board.Get() != nullptr ? board->get_Post() : 0;
    const uint32_t moves = get_RecCnt();
    // A throw of 3 that ends on cell 10 gives b = 7, 8 and 9 for steps 0, 1 and 2, which are the
    // anchors of cells 8, 9 and 10.
    if (step < moves)
    {
        // Post already holds the new cell: b is the pos index of the next cell, as unsigned
        // arithmetic (a move back wraps round and ends the walk at the board's end).
        const uint32_t b = post + step - moves;
        Ref<uikit::TweenPosition> token = tw_curPos;
        if (b < uint32_t(pos->Count()))
        {
            Ref<GameObject> target = pos->Get(int32_t(b));
            if (Object::op_Implicit(token) && Object::op_Implicit(target))
            {
                // The tween starts from where the token is now, so a token that is off its cell
                // still moves without a jump.
                token->from = token->get_transform()->get_localPosition();
                token->to = RaisedOverCell(target->get_transform()->get_localPosition());
                token->ResetToBeginning();
                token->PlayForward();
            }
            // As a cell number, b is the cell just before the target, the one the previous step
            // reached, so it is lit now. Step 0 has no previous step, and the last cell is
            // refreshed after the walk.
            if (b != 0 && step != 0)
                RefreshBoardCell(all_msg, b);
            if (!Object::op_Implicit(this))
                return;
            // The next step waits for this tween to finish. Without a token the walk goes on with
            // no wait, so prizes and unlocking still come.
            Invoke(u"SetStep"_managed, Object::op_Implicit(token) ? float(token->duration) : 0.0f);
            step = b >= kLastCell + 1 ? moves : step + 1;
            return;
        }
        LogBoardOnce("a walk past the last cell from position", post);
        // Gives up the walk but not the throw: the code below still refreshes the final cell,
        // shows the prizes and unlocks the screen.
        step = moves;
    }
    RefreshBoardCell(all_msg, post);
    if (!Object::op_Implicit(this))
        return;
    // The popup takes msg::Item, so the received entries are copied over by id and number. Null
    // entries are skipped, and an empty list opens no popup.
    ListOf<msg::Item> items = tavrec::vm::New<corlib::List<Ref<msg::Item>>>();
    for (int32_t i = 0; recGetItem.Get() != nullptr && i < recGetItem->Count(); ++i)
        if (Ref<msg::ItemList> got = recGetItem->Get(i); got.Get() != nullptr)
        {
            Ref<msg::Item> item = tavrec::vm::New<msg::Item>();
            item->set_ItemId(got->get_Id());
            item->set_Num(got->get_Num());
            items->Add(item);
        }
    if (items->Count() > 0)
        UIPopupManager::ShowGetItems(items);
    ShowPart(go_collider, false);
}

// A cell counts as passed once the position has reached its number: at position 12, cells 1 to 12
// are lit. Without a table row the prize is hidden, while number and light are still set.
void UICheckerboardMsg::Init(uint32_t k)
{
    SetLabelText(lb_num, String::New(std::to_string(k).c_str()));
    Ref<msg::ChessBoard> board = BoardRecord();
    const bool passed = board.Get() != nullptr && board->get_Post() >= k;
    ShowPart(sp_light, passed);
    ShowPart(sp_getItem, passed);
    Ref<ConfigsData::TxtCheckerboard> row = gamedata::TableRowOf(ConfigsData::cfg_checkerboard.Get(), k);
    Ref<UIItemBase> prize = item;
    if (!Object::op_Implicit(prize))
        return;
    ShowPart(prize, row.Get() != nullptr);
    if (row.Get() == nullptr)
        return;
    const uint32_t color = row->itemColor;
    prize->itemId = row->itemId;
    prize->itemNum = row->itemNum;
    prize->Init();
    // Set after prize->Init, so the board row's colour is the last one written here. The prize is
    // tested again because Init may have run other code.
    if (Object::op_Implicit(prize) && Object::op_Implicit(prize->sp_color))
        prize->sp_color->set_spriteName(UIMethod::SetItemColorIcon(color));
}

void UICheckerboardAmin::Begin()
{
    RollerWindUp(get_gameObject());
}

// Switches tw on for the spin; Halt switches it off again, and End passes it to RollerStop
// together with the angle.
void UICheckerboardAmin::OnComplete()
{
    if (Object::op_Implicit(tw))
        tw->set_enabled(true);
}

void UICheckerboardAmin::End(float angle)
{
    RollerStop(get_gameObject(), tw, angle);
}

// Reads the throws left and the cooldown again through the board's Init, which also decides anew
// whether the button works.
void UICheckerboardAmin::OnCompleteEnd()
{
    if (Ref<UICheckerboard> board = UICheckerboard::instance; Object::op_Implicit(board))
        board->Init();
}

void UICheckerboardAmin::Halt()
{
    if (Object::op_Implicit(tw))
        tw->set_enabled(false);
}
}
