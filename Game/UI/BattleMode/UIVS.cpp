/*
 * Shows the camp battle screen: two columns of fighters, the own results, a ranking, battle
 * reports and a countdown. The Creat methods and SelfInfo draw whole parts from data held in
 * UIGlobal, while AddPlayer, DelPlayer and AddReport change single rows in between. Each side
 * keeps a list of row objects and a list of their name components, which must stay matched index
 * by index. OnEnterBody either requests the data or draws what is held, and OnExitBody leaves the
 * event, clears the rows and stops the countdown.
 */
#include "Game/UI/BattleMode/UIVS.tav.h"

#include "Game/Msg/Classes/CampFightInfo.tav.h"
#include "Game/Msg/Classes/CampFightLog.tav.h"
#include "Game/Msg/Classes/FightPlayer.tav.h"
#include "Game/Msg/Classes/LogPlayer.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/PlayerHeads.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/DateTime.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
// Requests made of an id alone, all sent through CampSend.
constexpr int32_t kJoinCampFightId = 144, kCancelCampFightId = 151, kCampFightInfoId = 153, kExitCampFightId = 155;
// The camp drawn on the right, in yellow.
constexpr uint32_t kRightCamp = 1;
// The event ends at 20:55 of the server's day.
constexpr int64_t kEndOfDaySeconds = 20 * 3600 + 55 * 60;
// Must equal the name of UIVS::SetTime, which the timer finds by this text.
constexpr const char* kCampCountdown = "SetTime";

void CampSend(int32_t id)
{
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_MSGID(id);
}

Ref<msg::CampFightInfo> CampInfo()
{
    // An empty message stands in for missing data, so the drawing methods need not test for null
    // and simply find nothing to list.
    Ref<msg::CampFightInfo> info = UIGlobal::campFightInfo;
    return info.Get() != nullptr ? info : New<msg::CampFightInfo>();
}

std::string CampColour(uint32_t camp)
{
    // The returned text goes directly in front of a name as colour markup; ReportText closes it
    // again with "[-]".
    return Utf8Of(camp == kRightCamp ? UIConstValue::get_Yellow() : UIConstValue::get_Blue());
}

// The kit's Destroy takes a row off its grid at once: destroyed alone, it would linger under the
// grid until the frame ends, and a redraw in the same frame would lay the new rows out below it.
void DestroyCampRows(ListOf<GameObject> rows)
{
    for (int32_t i = 0; i < rows->Count(); ++i)
        if (Ref<GameObject> row = rows->Get(i); Object::op_Implicit(row))
            uikit::NGUITools::Destroy(row);
    rows->Clear();
}

void RepositionCampGrid(Ref<uikit::UIGrid> grid)
{
    // Only a flag is set here: the grid does the layout itself later, so several added rows can
    // share one pass.
    if (Object::op_Implicit(grid))
        grid->repositionNow = true;
}

// One side's rows, the camp list walked from its last entry; backgrounds alternate from the first
// row drawn.
void DrawCamp(Ref<UIVS> screen, ListOf<msg::FightPlayer> camp, Ref<uikit::UIGrid> grid, ListOf<GameObject> rows,
              ListOf<UIVSNameMsg> msgs, StringRef colour)
{
    // For a list A, B, C the rows appear as C, B, A, with k running 0, 1, 2, so only B gets the
    // odd background. A null list starts at -1 and draws nothing.
    for (int32_t i = camp.Get() != nullptr ? camp->Count() - 1 : -1, k = 0; i >= 0; --i, ++k)
    {
        if (!Object::op_Implicit(grid) || !Object::op_Implicit(screen->go_name))
            return;
        Ref<GameObject> row = uikit::NGUITools::AddChild(grid->get_gameObject(), screen->go_name);
        Ref<UIVSNameMsg> msg = row->GetComponent<UIVSNameMsg>();
        if (Object::op_Implicit(msg))
            msg->Init(camp->Get(i), k % 2 == 1, colour);
        // Filling the row may close the screen, so it is checked before the loop goes on to use
        // it.
        if (!Object::op_Implicit(screen))
            return;
        rows->Add(row);
        // The component is stored even when it is null, which keeps both lists equally long;
        // DelPlayer relies on one index fitting both.
        msgs->Add(msg);
    }
    RepositionCampGrid(grid);
}

// "[winner] 击败了 [loser]," and the amounts line, which the log does not carry; a player flagged
// 1 is the winner, any other the loser (the last one of each kind named).
std::string ReportText(Ref<msg::CampFightLog> log)
{
    std::string winner, loser;
    ListOf<msg::LogPlayer> players = log.Get() != nullptr ? log->get_Players() : nullptr;
    for (int32_t i = 0; players.Get() != nullptr && i < players->Count(); ++i)
        if (Ref<msg::LogPlayer> player = players->Get(i); player.Get() != nullptr)
            (player->get_Flag() == 1 ? winner : loser) = CampColour(player->get_Camp()) + Utf8Of(player->get_Name()) + "[-]";
    return "[" + winner + "] 击败了 [" + loser + "],\n获得竞技声望，银币";
}

// "PlayerId/Camp", as the answer tests read the dispatcher's calls.
std::string CampPlayerText(Ref<msg::FightPlayer> player)
{
    return player.Get() == nullptr ? "null" : ArgText(player->get_PlayerId()) + "/" + ArgText(player->get_Camp());
}
}

void UIVS::Awake()
{
    // Published before registration, so that code run by the manager already finds this screen
    // through the static reference.
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIVS::StartBody()
{
    UIBase::StartBody();
    if (Object::op_Implicit(bt_sign))
        EventDelegate::Add(bt_sign->onClick, EventDelegate::Callback::New<&UIVS::OnSign>(this));
    // Both tabs share OnChange, which finds out from the current button which one was pressed.
    for (Ref<uikit::UIButton> tab : {bt_allReport.Get(), bt_selfReport.Get()})
        if (Object::op_Implicit(tab))
            EventDelegate::Add(tab->onClick, EventDelegate::Callback::New<&UIVS::OnChange>(this));
}

void UIVS::OnEnterBody()
{
    // True means that the button offers joining, so the player is not signed up. Each entry starts
    // in that state, with the label set to match.
    isSign = true;
    SetLabelText(lb_sign, "参战");
    // The flag is used once: this entry asks for the data and leaves without drawing the held
    // copy. Later entries draw from UIGlobal until something sets the flag again.
    if (UIGlobal::isEnterCampFight)
    {
        CampSend(kCampFightInfoId);
        UIGlobal::isEnterCampFight = false;
        return;
    }
    // Each drawing may close the screen.
    CreatRight();
    if (Object::op_Implicit(this))
        CreatLeft();
    if (Object::op_Implicit(this))
        SelfInfo();
    if (Object::op_Implicit(this))
        CreatReport();
}

void UIVS::OnExitBody()
{
    // False means a join was sent and not taken back, so it is cancelled before the exit request
    // goes out. A player who never joined sends the exit alone.
    if (!isSign)
        CampSend(kCancelCampFightId);
    CampSend(kExitCampFightId);
    ClearLeft();
    ClearRight();
    ClearReport();
    CancelInvoke(String::New(kCampCountdown));
}

void UIVS::OnDestroy()
{
    UnRegisterSelf();
    // Only the current holder clears the static reference; if another screen has taken it over,
    // that one stays reachable.
    if (Ref<UIVS> shown = instance; shown.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIVS::SetNull()
{
    bt_sign = bt_allReport = bt_selfReport = curButton = nullptr;
    lb_sign = lb_reputation = lb_silver = lb_curWin = lb_maxWin = lb_win = lb_lose = lb_bl_score = lb_lm_score = lb_time = nullptr;
    grid_left = grid_right = grid_report = nullptr;
    go_name = go_report = go_allReport = go_selfReport = nullptr;
}

void UIVS::OnSign()
{
    // The label names the next action, not the present state: after a join it offers cancelling.
    // Label, request and flag must change together, because OnExitBody decides from the flag
    // whether a cancel is due.
    if (isSign)
    {
        SetLabelText(lb_sign, "取消参战");
        CampSend(kJoinCampFightId);
    }
    else
    {
        SetLabelText(lb_sign, "参战");
        CampSend(kCancelCampFightId);
    }
    isSign = !isSign;
}

void UIVS::OnChange()
{
    Ref<uikit::UIButton> pressed = uikit::UIButton::current;
    // Pressing the tab that is already selected changes nothing.
    if (pressed.Get() == curButton.Get())
        return;
    curButton = pressed;
    // Any button other than the own-report tab selects the full reports.
    curType = pressed.Get() != nullptr && pressed.Get() == bt_selfReport.Get() ? Type::SEFL : Type::ALL;
    SetButtonSelect();
}

void UIVS::SetButtonSelect()
{
    const bool own = curType == Type::SEFL;
    // Exactly one of the two marks is shown at a time; the reports themselves are not redrawn
    // here.
    ShowPart(go_allReport, !own);
    ShowPart(go_selfReport, own);
}

void UIVS::CreatLeft()
{
    RecordCall("UIVS.CreatLeft");
    // The old rows go first, since DrawCamp only appends and would otherwise show the whole side
    // twice.
    ClearLeft();
    DrawCamp(this, CampInfo()->get_Bl(), grid_left, leftGoList, leftMsg, UIConstValue::get_Blue());
}

void UIVS::CreatRight()
{
    RecordCall("UIVS.CreatRight");
    ClearRight();
    DrawCamp(this, CampInfo()->get_Lm(), grid_right, rightGoList, rightMsg, UIConstValue::get_Yellow());
}

void UIVS::ClearLeft()
{
    DestroyCampRows(leftGoList);
    // Rows and components are emptied together; a leftover component would make AddPlayer take a
    // player for already shown and would shift the indexes DelPlayer uses.
    leftMsg->Clear();
}

void UIVS::ClearRight()
{
    DestroyCampRows(rightGoList);
    rightMsg->Clear();
}

void UIVS::AddPlayer(Ref<msg::FightPlayer> player)
{
    RecordCall(CallText("UIVS.AddPlayer", {CampPlayerText(player)}));
    if (player.Get() == nullptr || !Object::op_Implicit(go_name))
        return;
    const bool right = player->get_Camp() == kRightCamp;
    Ref<uikit::UIGrid> grid = right ? grid_right : grid_left;
    if (!Object::op_Implicit(grid))
        return;
    // The references point at the side's own lists, so adding through them changes the members
    // directly.
    ListOf<GameObject> rows = right ? rightGoList : leftGoList;
    ListOf<UIVSNameMsg> msgs = right ? rightMsg : leftMsg;
    // The dispatcher passes on every join, a repeated one too: one row a player.
    for (int32_t i = 0; i < msgs->Count(); ++i)
        if (Ref<UIVSNameMsg> shown = msgs->Get(i);
            Object::op_Implicit(shown) && shown->player.Get() != nullptr && shown->player->get_PlayerId() == player->get_PlayerId())
            return;
    Ref<GameObject> row = uikit::NGUITools::AddChild(grid->get_gameObject(), go_name);
    rows->Add(row);
    Ref<UIVSNameMsg> msg = row->GetComponent<UIVSNameMsg>();
    // Added even when null, so that the row and its component share an index.
    msgs->Add(msg);
    // The row's position is the side's count less one, as in the drawing of the whole side.
    if (Object::op_Implicit(msg))
        msg->Init(player, (rows->Count() - 1) % 2 == 1, right ? UIConstValue::get_Yellow() : UIConstValue::get_Blue());
    RepositionCampGrid(grid);
}

void UIVS::DelPlayer(Ref<msg::FightPlayer> player)
{
    RecordCall(CallText("UIVS.DelPlayer", {CampPlayerText(player)}));
    if (player.Get() == nullptr)
        return;
    const bool right = player->get_Camp() == kRightCamp;
    ListOf<GameObject> rows = right ? rightGoList : leftGoList;
    ListOf<UIVSNameMsg> msgs = right ? rightMsg : leftMsg;
    // Looks only on the side named by the player's camp and removes the first row with the same
    // id. A player who is not shown there leaves everything as it was.
    for (int32_t i = 0; i < msgs->Count(); ++i)
    {
        Ref<UIVSNameMsg> msg = msgs->Get(i);
        if (!Object::op_Implicit(msg) || msg->player.Get() == nullptr || msg->player->get_PlayerId() != player->get_PlayerId())
            continue;
        if (i < rows->Count())
        {
            if (Ref<GameObject> row = rows->Get(i); Object::op_Implicit(row))
                uikit::NGUITools::Destroy(row);
            // Removed from both lists at the same index, which keeps the later rows matched with
            // their components. Returning right afterwards also means the loop never continues
            // over a list it has just shortened.
            rows->RemoveAt(i);
        }
        msgs->RemoveAt(i);
        RepositionCampGrid(right ? grid_right : grid_left);
        return;
    }
}

void UIVS::SelfInfo()
{
    RecordCall("UIVS.SelfInfo");
    Ref<msg::CampFightInfo> info = CampInfo();
    // Without the own record the own panel shows nothing rather than another player's numbers.
    if (Ref<msg::FightPlayer> my = info->get_Mydata(); my.Get() != nullptr)
    {
        SetLabelText(lb_maxWin, std::to_string(my->get_MaxWinning()));
        SetLabelText(lb_win, std::to_string(my->get_Win()));
        SetLabelText(lb_curWin, std::to_string(my->get_Winning()));
        SetLabelText(lb_lose, std::to_string(my->get_Lost()));
        SetLabelText(lb_reputation, "声望 " + std::to_string(my->get_Reputation()));
        SetLabelText(lb_silver, "银币 " + std::to_string(my->get_Silver()));
    }
    else
        for (Ref<uikit::UILabel> own : {lb_maxWin, lb_win, lb_curWin, lb_lose, lb_reputation, lb_silver})
            SetLabelText(own, std::string());
    SetLabelText(lb_bl_score, std::to_string(info->get_BlScore()));
    SetLabelText(lb_lm_score, std::to_string(info->get_LmScore()));
    ListOf<UIVSHeroRankMsg> rows = rankMsg;
    // All ranking rows are hidden first, so that a shorter ranking leaves no old entries visible.
    for (int32_t i = 0; rows.Get() != nullptr && i < rows->Count(); ++i)
        if (Ref<UIVSHeroRankMsg> row = rows->Get(i); Object::op_Implicit(row))
            row->get_gameObject()->SetActive(false);
    ListOf<msg::FightPlayer> ranking = info->get_Win();
    // Stops at the shorter of the two lists: with five rows, a ranking of three shows three, and
    // one of eight shows its first five.
    for (int32_t i = 0; ranking.Get() != nullptr && rows.Get() != nullptr && i < ranking->Count() && i < rows->Count(); ++i)
        if (Ref<UIVSHeroRankMsg> row = rows->Get(i); Object::op_Implicit(row))
        {
            row->Init(ranking->Get(i));
            if (Object::op_Implicit(row))
                row->get_gameObject()->SetActive(true);
        }
    if (!Object::op_Implicit(this))
        return;
    // SelfInfo may run repeatedly while the screen is open; cancelling first keeps it to one tick
    // per second. The first tick comes after a second, so lb_time keeps its old text until then.
    CancelInvoke(String::New(kCampCountdown));
    InvokeRepeating(String::New(kCampCountdown), 1.0f, 1.0f);
}

void UIVS::CreatReport()
{
    RecordCall("UIVS.CreatReport");
    // Replaces all report rows with the stored logs in list order. AddReport, by contrast, appends
    // one row and leaves the stored logs alone.
    ClearReport();
    ListOf<msg::CampFightLog> logs = UIGlobal::campFightLogs;
    for (int32_t i = 0; logs.Get() != nullptr && i < logs->Count(); ++i)
    {
        if (!Object::op_Implicit(grid_report) || !Object::op_Implicit(go_report))
            return;
        Ref<GameObject> row = uikit::NGUITools::AddChild(grid_report->get_gameObject(), go_report);
        SetLabelText(row->GetComponent<uikit::UILabel>(), ReportText(logs->Get(i)));
        reportGoList->Add(row);
    }
    RepositionCampGrid(grid_report);
}

void UIVS::ClearReport()
{
    DestroyCampRows(reportGoList);
}

void UIVS::AddReport(Ref<msg::CampFightLog> report)
{
    // Joins the player ids with ";" for the recorded call, a null entry counting as "null". This
    // happens before the early return, so the call is recorded even when no row can be drawn.
    std::string ids;
    ListOf<msg::LogPlayer> players = report.Get() != nullptr ? report->get_Players() : ListOf<msg::LogPlayer>();
    for (int32_t i = 0; players.Get() != nullptr && i < players->Count(); ++i)
    {
        Ref<msg::LogPlayer> player = players->Get(i);
        ids += (i > 0 ? ";" : "") + (player.Get() != nullptr ? ArgText(player->get_Id()) : std::string("null"));
    }
    RecordCall(CallText("UIVS.AddReport", {ids}));
    if (!Object::op_Implicit(grid_report) || !Object::op_Implicit(go_report))
        return;
    Ref<GameObject> row = uikit::NGUITools::AddChild(grid_report->get_gameObject(), go_report);
    SetLabelText(row->GetComponent<uikit::UILabel>(), ReportText(report));
    reportGoList->Add(row);
    RepositionCampGrid(grid_report);
}

void UIVS::SetTime()
{
    const int64_t now = corlib::DateTime(UITimer::ServerTime).get_Ticks();
    // Taking off the remainder of the day gives midnight, to which the closing time is added. At
    // 20:50:30 that leaves 270 seconds, shown as 04:30.
    const int64_t end = now - now % corlib::kTicksPerDay + kEndOfDaySeconds * corlib::kTicksPerSecond;
    const int64_t left = (end - now) / corlib::kTicksPerSecond;
    // Reached at 20:55 and for the rest of that day, when the difference is negative. The timer
    // then stops and the last text remains until SelfInfo starts it again.
    if (left <= 0)
    {
        CancelInvoke(String::New(kCampCountdown));
        return;
    }
    char text[64];
    // Minutes are not folded into hours: at 19:00 the text shows 115:00, as the width of two is
    // only a minimum. The longest value, 1255:00 at midnight, fits the buffer with room to spare.
    std::snprintf(text, sizeof text, "对战时间剩余：%02lld:%02lld", static_cast<long long>(left / 60), static_cast<long long>(left % 60));
    SetLabelText(lb_time, text);
}

void UIVSNameMsg::Init(Ref<msg::FightPlayer> p, bool odd, StringRef colour)
{
    // Kept because AddPlayer and DelPlayer recognise rows by this player's id. It is stored even
    // when null, in which case the name is left blank.
    player = p;
    if (Object::op_Implicit(sp_bg))
        sp_bg->set_spriteName(String::New(odd ? "ui_hdjm_zydz_lbjg01" : "ui_hdjm_zydz_lbjg02"));
    SetLabelText(lb_name, Utf8Of(colour) + (p.Get() != nullptr ? Utf8Of(p->get_Name()) : std::string()));
}

void UIVSHeroRankMsg::Init(Ref<msg::FightPlayer> p)
{
    // A null entry leaves the row's former texts and icon untouched.
    if (p.Get() == nullptr)
        return;
    if (Object::op_Implicit(sp_icon))
        SetPlayerHeadIconOrLog(p->get_Head(), sp_icon);
    // Setting the icon may destroy the row, so the labels are reached only if it still exists.
    if (!Object::op_Implicit(this))
        return;
    SetLabelText(lb_name, Utf8Of(p->get_Name()));
    // Shows the best streak, not the current one: a maximum of 7 reads "7连胜".
    SetLabelText(lb_win, std::to_string(p->get_MaxWinning()) + "连胜");
}
}
