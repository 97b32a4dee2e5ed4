// The open-rune, activity, liveness and event-prize answers: opened runes, the wanted-mode monster
// lists and battles, the liveness record, the online prize, the dice board, and the opening-period
// activities record with the pages that show each of its fields. The ids of this range without a
// handler end the dispatch at once.

#include "Game/Net/Answers/Answers.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ActConRank.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/ActivityMon.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/ChessBoard.tav.h"
#include "Game/Msg/Classes/ChessBoardItems.tav.h"
#include "Game/Msg/Classes/CollectGold.tav.h"
#include "Game/Msg/Classes/GetSerialPrize.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/LivenessData.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Msg/Classes/OpenRune.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/StartActivityMon.tav.h"
#include "Game/UI/BattleMode/UIWanted.tav.h"
#include "Game/UI/BattleMode/WantedRows.h"
#include "Game/UI/Event/UICheckerboard.tav.h"
#include "Game/UI/Event/UILiveness.tav.h"
#include "Game/UI/Event/UIOnlineRewards.tav.h"
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"
#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"
#include "Game/UI/Event/UIOpenSerDayPay.tav.h"
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"
#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"
#include "Game/UI/Main/UIActivityInfo.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Managed/Engine/Application/Debug.h"

#include <array>
#include <string>

namespace gamenet::answers
{
namespace
{
using gameui::UI;
using gameui::UIGlobal;
using tavrec::vm::corlib::Dictionary;

// The request that buys more wanted-mode attempts, and the screen a wanted battle returns to.
constexpr int32_t kBuyTimeId = 80;
constexpr int32_t kBackToWanted = 11;
constexpr char kGreen[] = "[00ff66]";

// Adds one opened rune to the held record. An id already in the list ends the handler early, so
// newRune keeps its earlier value and a repeated answer changes nothing.
void OnOpenRune(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("OpenRune");
    Ref<msg::OpenRune> opened = msg::OpenRune::Deserialize(body);
    Ref<msg::Runes> runes = RecordOrNew<msg::Runes>(UIGlobal::runesData);
    Ref<corlib::List<uint32_t>> open = runes->get_Openrune();
    // The record can exist without a list. The new list has to be set back on the record, or the
    // id added below would go to a list that nothing holds.
    if (open.Get() == nullptr)
    {
        open = New<corlib::List<uint32_t>>();
        runes->set_Openrune(open);
    }
    if (open->Contains(opened->get_Id()))
        return;
    open->Add(opened->get_Id());
    UIGlobal::newRune = opened->get_Id();
}

// The list that OnActivityMon edits, taken from the same wantedData record that OnActivityMonData
// replaces whole. Its elements are told apart by their type.
ListOf<msg::ActivityMon> WantedLists()
{
    Ref<msg::ActivityMonData> wanted = RecordOrNew<msg::ActivityMonData>(UIGlobal::wantedData);
    return ListOrEmpty<msg::ActivityMon>(wanted, &msg::ActivityMonData::get_Data, &msg::ActivityMonData::set_Data);
}

// Replaces the held list of one type and then refreshes the wanted screen. An answer whose type is
// not in the list is not appended, but the screen steps below still run for it.
void OnActivityMon(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ActivityMon");
    Ref<msg::ActivityMon> answer = msg::ActivityMon::Deserialize(body);
    ListOf<msg::ActivityMon> lists = WantedLists();
    for (int32_t i = 0; i < lists->Count(); ++i)
        if (lists->Get(i)->get_Type() == answer->get_Type())
        {
            // Only the first element with this type is replaced, and the loop ends there.
            lists->Set(i, answer);
            break;
        }
    Ref<gameui::UIWanted> screen = OpenScreen<gameui::UIWanted>(UI::WANTED);
    if (screen.Get() == nullptr)
        return;
    // After buying attempts with the main panel hidden, the screen is only initialised again.
    Ref<ovrinengine::GameObject> panel = screen->ui_main;
    // The panel itself is tested before its active flag, so the flag is not read from a missing
    // panel. With last request 80 and the panel hidden, OnEnterType is skipped; with request 80
    // and the panel active, or after any other request, it runs.
    if ((ovrinengine::Object::op_Implicit(panel) && panel->get_activeSelf()) || LastRequest() != kBuyTimeId)
    {
        Log("购买通缉次数");
        screen->OnEnterType();
    }
    // The screen is looked up again instead of reusing the handle from above, because OnEnterType
    // may have run in between. Init runs in both cases as long as the screen is still found.
    if (auto still = OpenScreen<gameui::UIWanted>(UI::WANTED); still.Get() != nullptr)
        still->Init();
}

// The strength of the wanted monster at the chosen difficulty; false when the table has no row.
bool WantedIntensity(uint32_t monster, uint32_t& intensity)
{
    Ref<gamedata::ConfigsData::TxtWanted> row = gameui::WantedRow(UIGlobal::wantedType, monster);
    if (row.Get() == nullptr)
        return false;
    intensity = row->intensity;
    return true;
}

// Prepares the globals for a wanted battle and then enters it. The row is looked up before
// anything is written, so a monster without a row leaves the current section, monster and
// intensity as they were and starts no battle.
void OnStartActivityMon(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("StartActivityMon");
    Ref<msg::StartActivityMon> start = msg::StartActivityMon::Deserialize(body);
    uint32_t intensity = 0;
    if (!WantedIntensity(start->get_Id(), intensity))
    {
        Log("ID_StartActivityMon before its data set: skipped");
        return;
    }
    Ref<msg::Section> section = New<msg::Section>();
    section->set_SectionId(start->get_Fb());
    UIGlobal::curSection = section;
    UIGlobal::WantedMonster = start->get_Id();
    UIGlobal::Wantedintensity = intensity;
    // This comes last, so that the section, monster and intensity are already in place when the
    // battle is entered.
    EnterBattle(int32_t(gamebattle::WarType::Wanted), kBackToWanted);
}

// The one liveness record that both OnLivenessData and OnLiveness change, so a single-task answer
// and a full answer work on the same data.
Ref<msg::Liveness> HeldLiveness()
{
    return RecordOrNew<msg::Liveness>(UIGlobal::LivenessData);
}

// Refreshes the liveness marks outside the liveness screen. The activity list's sign is also
// skipped while the main screen is closed, even if the list exists. The calls carry no data, so
// the held record must be updated first.
void LivenessSigns()
{
    if (!IsOpen(UI::MAIN))
        return;
    if (auto list = Instance<gameui::UIActivityInfo>(); list.Get() != nullptr)
        list->SetLivenessSign();
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetActivitySign();
}

template <class Screen>
Ref<Screen> LivenessScreen()
{
    return OpenScreen<Screen>(UI::LIVENESS);
}

// Replaces a single task in the held list. A task whose id is not held yet is dropped without any
// refresh; new tasks enter the list only through OnLiveness.
void OnLivenessData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("LivenessData");
    Ref<msg::LivenessData> task = msg::LivenessData::Deserialize(body);
    Ref<msg::Liveness> held = HeldLiveness();
    ListOf<msg::LivenessData> tasks = ListOrEmpty<msg::LivenessData>(held, &msg::Liveness::get_Data, &msg::Liveness::set_Data);
    // -1 means not found. The loop condition also tests it, so the search stops at the first match
    // and a later task with the same id is not touched.
    int32_t at = -1;
    for (int32_t i = 0; i < tasks->Count() && at < 0; ++i)
        if (tasks->Get(i)->get_Id() == task->get_Id())
            at = i;
    if (at < 0)
        return;
    tasks->Set(at, task);
    // The list already holds the new task here, so the signs and the screen are refreshed from
    // current data.
    LivenessSigns();
    if (auto screen = LivenessScreen<gameui::UILiveness>(); screen.Get() != nullptr)
        screen->UpdateMsg(task);
}

// Merges a partial answer into the held record: only fields marked present are copied, and the
// others keep their old values. The signs are refreshed once at the end, whichever fields came.
void OnLiveness(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("Liveness");
    Ref<msg::Liveness> answer = msg::Liveness::Deserialize(body);
    Ref<msg::Liveness> held = HeldLiveness();
    if (answer->hasData)
    {
        // A present task list replaces the held one whole, it is not merged by id. A null list
        // becomes an empty one, so the held record does not end up with null here.
        ListOf<msg::LivenessData> tasks = answer->get_Data();
        held->set_Data(tasks.Get() != nullptr ? tasks : New<corlib::List<Ref<msg::LivenessData>>>());
    }
    if (answer->hasPlayerId)
        held->set_PlayerId(answer->get_PlayerId());
    // The prize is stored before UpdateRewards is called, since that call takes no argument and
    // cannot carry the new value. The score below follows the same order.
    if (answer->hasPrize)
    {
        held->set_Prize(answer->get_Prize());
        if (auto screen = LivenessScreen<gameui::UILiveness>(); screen.Get() != nullptr)
            screen->UpdateRewards();
    }
    if (answer->hasScore)
    {
        held->set_Score(answer->get_Score());
        if (auto screen = LivenessScreen<gameui::UILiveness>(); screen.Get() != nullptr)
            screen->UpdateSlider();
    }
    LivenessSigns();
}

// The answer replaces the held online record whole, with no merging by field. The rewards screen
// is updated whether or not the main screen is open; the two signs further down need the main
// screen.
void OnOnLinePrize(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    UIGlobal::onlineData = msg::OnLinePrize::Deserialize(body);
    if (auto screen = OpenScreen<gameui::UIOnlineRewards>(UI::ONLINEREWARDS); screen.Get() != nullptr)
        screen->UpdateState();
    if (!IsOpen(UI::MAIN))
        return;
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetActivitySign();
    if (auto list = Instance<gameui::UIActivityInfo>(); list.Get() != nullptr)
        list->SetOnlineSign();
}

// Replaces every wanted list at once, while OnActivityMon swaps just one type inside the record
// stored here.
void OnActivityMonData(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ActivityMon");
    Ref<msg::ActivityMonData> wanted = msg::ActivityMonData::Deserialize(body);
    UIGlobal::wantedData = wanted;
    if (auto screen = OpenScreen<gameui::UIWanted>(UI::WANTED); screen.Get() != nullptr)
        screen->Init();
}

// The board screen gets the move: the new position less the old, as 32-bit unsigned arithmetic
// (an answer without a position counts the old one as 0).
void OnChessBoard(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ChessBoard");
    Ref<msg::ChessBoard> answer = msg::ChessBoard::Deserialize(body);
    Ref<msg::ChessBoard> board = RecordOrNew<msg::ChessBoard>(UIGlobal::CheckerboardData);
    if (answer->hasNum)
        board->set_Num(answer->get_Num());
    // The old position has to be read before set_Post overwrites it. With 5 held and 9 in the
    // answer, before is 5 and the board gets 4 moves.
    uint32_t before = 0;
    if (answer->hasPost)
    {
        before = board->get_Post();
        board->set_Post(answer->get_Post());
    }
    if (answer->hasTime)
        board->set_Time(answer->get_Time());
    Ref<gameui::UICheckerboard> screen = OpenScreen<gameui::UICheckerboard>(UI::CHECKERBOARD);
    if (screen.Get() == nullptr)
        return;
    const uint32_t moves = board->get_Post() - before;
    // The move count is set before OnEnd is scheduled. OnEnd is named by a string, so renaming
    // that method means changing this text too, and the compiler will not notice a mismatch.
    screen->set_RecCnt(moves);
    Log(std::to_string(moves));
    screen->Invoke(String::New("OnEnd"), 2.0f);
}

// The opening-period activities screen while it is open and exists.
Ref<gameui::UIOpenServiceActivity> ActivitiesHub()
{
    return OpenScreen<gameui::UIOpenServiceActivity>(UI::OPENSERVICEACTIVITY);
}

// Calls a page's refresh method through a member pointer, from which the page type is deduced. Two
// things must hold: the hub is open and the page has an instance. Otherwise the call is quietly
// skipped, and the stored field is all that changes.
template <class Page>
void UpdatePage(void (Page::*update)())
{
    if (ActivitiesHub().Get() == nullptr)
        return;
    if (auto page = Instance<Page>(); page.Get() != nullptr)
        (page.Get()->*update)();
}

// The counterpart of UpdatePage for the hub's own signs. The hub is looked up on each call, so
// callers need no null test.
void UpdateHub(void (gameui::UIOpenServiceActivity::*update)())
{
    if (auto hub = ActivitiesHub(); hub.Get() != nullptr)
        (hub.Get()->*update)();
}

// Refreshes the main screen's mark for these activities. It does not depend on the hub, so it
// works while the hub is closed.
void OpenServicesSign()
{
    if (auto main = OpenScreen<gameui::UIMainMessage>(UI::MAIN); main.Get() != nullptr)
        main->SetOpenServicesSing();
}

// Each present field is copied, then the page and the hub's sign that show it are refreshed, in
// the order of the record's fields below.
void OnActivityInfo(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    using Hub = gameui::UIOpenServiceActivity;
    Log("ActivityInfo");
    Ref<msg::ActivityInfo> answer = msg::ActivityInfo::Deserialize(body);
    Ref<msg::ActivityInfo> info = RecordOrNew<msg::ActivityInfo>(UIGlobal::activityInfo);
    // The pattern for the blocks below: store the field first, then refresh. The refresh methods
    // take no arguments, so the new value reaches them only through the held record.
    if (answer->hasAddprize)
    {
        info->set_Addprize(answer->get_Addprize());
        UpdatePage(&gameui::UIOpenSerAddPay::UpdateMsg);
        UpdateHub(&Hub::UpdateAddSign);
        OpenServicesSign();
    }
    // The two collect fields refresh the cornucopia page alone; neither touches a hub sign nor the
    // main screen's mark.
    if (answer->hasCollectGold)
    {
        ovrinengine::Debug::Log(String::New(("===========1=============" + std::to_string(answer->get_CollectGold())).c_str()));
        info->set_CollectGold(answer->get_CollectGold());
        UpdatePage(&gameui::UIOpenSerCornucopia::UpdateAddGold);
    }
    if (answer->hasCollectNum)
    {
        ovrinengine::Debug::Log(String::New(("===========2=============" + std::to_string(answer->get_CollectNum())).c_str()));
        info->set_CollectNum(answer->get_CollectNum());
        UpdatePage(&gameui::UIOpenSerCornucopia::UpdateNum);
    }
    if (answer->hasDatePrize)
    {
        info->set_DatePrize(answer->get_DatePrize());
        UpdatePage(&gameui::UIOpenSerDayPay::UpdateMsg);
        UpdateHub(&Hub::UpdateDaySign);
        OpenServicesSign();
    }
    // DateRmb and DatePrize feed the same page and the same sign, so an answer with both refreshes
    // them twice, the second time with both values stored.
    if (answer->hasDateRmb)
    {
        info->set_DateRmb(answer->get_DateRmb());
        UpdatePage(&gameui::UIOpenSerDayPay::UpdateMsg);
        UpdateHub(&Hub::UpdateDaySign);
        OpenServicesSign();
    }
    if (answer->hasLoopPrize)
    {
        info->set_LoopPrize(answer->get_LoopPrize());
        // This page has a stricter condition than the others: besides the hub being open, the hub
        // must be showing the LoopPay activity. The sign updates after it run regardless.
        if (auto hub = ActivitiesHub(); hub.Get() != nullptr && hub->IsShown(Hub::ActivityType::LoopPay))
            UpdatePage(&gameui::UIOpenSerLoopPay::UpdateMsg);
        UpdateHub(&Hub::UpdateLoopSign);
        OpenServicesSign();
    }
    if (answer->hasCycleNum)
    {
        info->set_CycleNum(answer->get_CycleNum());
        UpdatePage(&gameui::UIOpenSerLuckyRoller::UpdateItem);
        UpdateHub(&Hub::UpdateRollerSign);
        OpenServicesSign();
    }
    if (answer->hasLvPrize)
    {
        info->set_LvPrize(answer->get_LvPrize());
        UpdatePage(&gameui::UIOpenServiceLimitedLvUp::UpdateMsg);
        UpdateHub(&Hub::UpdateLvUpSign);
        OpenServicesSign();
    }
    // No page is refreshed here, only the signs; the page gets its prize id in OnGetSerialPrize.
    if (answer->hasSerialPrize)
    {
        info->set_SerialPrize(answer->get_SerialPrize());
        UpdateHub(&Hub::UpdateCtsConsumeSign);
        OpenServicesSign();
    }
    // The level is only stored, and nothing is redrawn for it.
    if (answer->hasLv)
        info->set_Lv(answer->get_Lv());
}

// Hands the ranking straight to the page, which is reached through the hub's ui_conRank field and
// not through Instance. Nothing is kept in UIGlobal, so a ranking that arrives without the hub or
// the page is dropped.
void OnActConRank(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ActConRank");
    Ref<msg::ActConRank> rank = msg::ActConRank::Deserialize(body);
    if (auto hub = ActivitiesHub(); hub.Get() != nullptr)
        if (Ref<gameui::UIOpenServiceConsumeRank> page = hub->ui_conRank; page.Get() != nullptr)
            page->Init(rank);
}

// The row of the cornucopia table for the page's number of uses; null without page or row.
Ref<gamedata::ConfigsData::TxtCornucopia> CornucopiaRow(Ref<gameui::UIOpenSerCornucopia> page)
{
    using Row = gamedata::ConfigsData::TxtCornucopia;
    Ref<Dictionary<uint32_t, Ref<Row>>> table = gamedata::ConfigsData::cfg_open_cornucopia;
    Ref<Row> row;
    // The tests run left to right, so the page is known to exist before its recCornucopiaNum is
    // read, and the table before it is searched.
    if (page.Get() == nullptr || table.Get() == nullptr || !table->TryGetValue(page->recCornucopiaNum, &row))
        return {};
    return row;
}

// "[00ff66]" then the word of the multiplier's place, the row's gold, "×", the multiplier and "%";
// the green code alone for a multiplier the row does not hold.
std::string CornucopiaTip(Ref<gamedata::ConfigsData::TxtCornucopia> row, uint32_t value)
{
    static constexpr std::array<const char*, 3> kWords = {"成功 ", "大成功 ", "完美 "};
    Ref<corlib::List<uint32_t>> multipliers = row->magnification;
    // A null multiplier list is treated like an empty one. If a multiplier is listed twice, the
    // first place decides the word, and a match at the fourth place or later gets no word but
    // still shows the gold and the percentage.
    for (int32_t i = 0; multipliers.Get() != nullptr && i < multipliers->Count(); ++i)
        if (multipliers->Get(i) == value)
            return std::string(kGreen) + (size_t(i) < kWords.size() ? kWords[size_t(i)] : "") +
                   std::to_string(row->gold) + "×" + std::to_string(value) + "%";
    return kGreen;
}

void OnCollectGold(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("CollectGold");
    Ref<msg::CollectGold> result = msg::CollectGold::Deserialize(body);
    Log("投放成功");
    Ref<gameui::UIOpenSerCornucopia> page = Instance<gameui::UIOpenSerCornucopia>();
    // The effect plays before the row is looked up, so a missing table row holds back only the
    // tip. Without a page there is neither effect nor tip, because the row depends on the page.
    if (page.Get() != nullptr)
        page->PlayEff();
    Ref<gamedata::ConfigsData::TxtCornucopia> row = CornucopiaRow(Instance<gameui::UIOpenSerCornucopia>());
    if (row.Get() == nullptr)
    {
        Log("ID_CollectGold before its data set: skipped");
        return;
    }
    Tip(CornucopiaTip(row, result->get_Value()));
}

// The items go directly to the board and are not stored elsewhere in this handler, so an answer
// that arrives before the board has an instance is logged and lost.
void OnChessBoardItems(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("ChessBoardItems");
    Ref<msg::ChessBoardItems> items = msg::ChessBoardItems::Deserialize(body);
    Ref<gameui::UICheckerboard> board = Instance<gameui::UICheckerboard>();
    if (board.Get() == nullptr)
    {
        Log("ID_ChessBoardItems before its screen: skipped");
        return;
    }
    board->set_SetItems(items->get_Items());
}

// The body is not read.
void OnBuyGrowUp(Ref<NetworkMgr>, Ref<corlib::Stream>)
{
    Log("BuyGrowUp");
    Tip("购买成功");
}

void OnGetSerialPrize(Ref<NetworkMgr>, Ref<corlib::Stream> body)
{
    Log("GetSerialPrize");
    Ref<msg::GetSerialPrize> prize = msg::GetSerialPrize::Deserialize(body);
    if (ActivitiesHub().Get() != nullptr)
        if (auto page = Instance<gameui::UIOpenSerCtsConsume>(); page.Get() != nullptr)
            page->GetItem(prize->get_Id());
    // This runs outside the page tests, so the main screen's mark is refreshed even when the hub
    // is closed or the page does not exist.
    OpenServicesSign();
}

// Pairs each answer id with its handler. The handlers live in the unnamed namespace and are
// reached from outside through this table, so a new one has no effect until it has a row here.
// They share one signature, even where the manager or the body is unused.
constexpr Answer kActivityAnswers[] = {
    {181, OnOpenRune},      {194, OnActivityMon}, {196, OnStartActivityMon}, {201, OnLivenessData},
    {202, OnLiveness},      {203, OnOnLinePrize}, {204, OnActivityMonData},  {209, OnChessBoard},
    {211, OnActivityInfo},  {212, OnActConRank},  {213, OnCollectGold},      {217, OnChessBoardItems},
    {218, OnBuyGrowUp},     {220, OnGetSerialPrize}};
}

// The span only views the table and owns nothing. The table has static storage, so the view stays
// valid for the whole run of the program.
std::span<const Answer> ActivityAnswers()
{
    return kActivityAnswers;
}
}
