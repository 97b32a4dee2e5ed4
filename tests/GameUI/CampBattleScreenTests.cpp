// The camp battle screen over a prefab-like set-up: both camps' rows drawn from the last entry with
// alternating backgrounds, a row added and one taken away, the own record, scores and the ranking
// limited to its rows, the kill reports, the countdown to 20:55, the sign-up and the report tabs,
// and entering and leaving.

#include "Game/Msg/Classes/CampFightInfo.tav.h"
#include "Game/Msg/Classes/CampFightLog.tav.h"
#include "Game/Msg/Classes/FightPlayer.tav.h"
#include "Game/Msg/Classes/LogPlayer.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/BattleMode/UIVS.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/Game/DoubleConnection.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIGlobal;
using gameui::UIVS;
using tavrec::vm::New;

// A day of the server's clock at the time given (TimeChange counts from 08:00).
uint32_t ServerSecondsAt(int hours, int minutes, int seconds)
{
    return uint32_t(20000u * 86400u + uint32_t((hours - 8) * 3600 + minutes * 60 + seconds));
}

Ref<msg::FightPlayer> Fighter(uint32_t id, uint32_t camp, const char* name)
{
    auto player = New<msg::FightPlayer>();
    player->set_PlayerId(id);
    player->set_Camp(camp);
    player->set_Name(tavrec::vm::String::New(name));
    player->set_MaxWinning(id);
    return player;
}

Ref<tavrec::vm::corlib::List<Ref<msg::FightPlayer>>> Camp(std::initializer_list<Ref<msg::FightPlayer>> players)
{
    auto list = New<tavrec::vm::corlib::List<Ref<msg::FightPlayer>>>();
    for (const Ref<msg::FightPlayer>& player : players)
        list->Add(player);
    return list;
}

Ref<msg::CampFightLog> Report(std::initializer_list<std::pair<const char*, uint32_t>> players)
{
    auto log = New<msg::CampFightLog>();
    auto list = New<tavrec::vm::corlib::List<Ref<msg::LogPlayer>>>();
    uint32_t camp = 0;
    for (const auto& [name, flag] : players)
    {
        auto player = New<msg::LogPlayer>();
        player->set_Name(tavrec::vm::String::New(name));
        player->set_Camp(camp++ % 2);
        player->set_Flag(flag);
        list->Add(player);
    }
    log->set_Players(list);
    return log;
}

class CampBattleScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager"));
        UIGlobal::campFightInfo = New<msg::CampFightInfo>();
        UIGlobal::campFightLogs = New<tavrec::vm::corlib::List<Ref<msg::CampFightLog>>>();
    }
    void TearDown() override
    {
        gameui::UIManager::mUIScript->Clear();
        UIVS::instance = nullptr;
        uikit::UIButton::current = nullptr;
        gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(0);
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }
    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent)
    {
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject(name, parent));
        label->set_text(Text("prefab"));
        return label;
    }
    // The screen as its prefab holds it with `rankRows` ranking rows, active and started.
    Ref<UIVS> Open(int rankRows = 2)
    {
        Ref<engine::GameObject> go = MakeObject("VS");
        go->SetActive(false);
        Ref<UIVS> screen = Add<UIVS>(go);
        screen->bt_sign = Add<uikit::UIButton>(MakeObject("Sign", go));
        screen->lb_sign = Label("SignText", go);
        screen->grid_left = Add<uikit::UIGrid>(MakeObject("Left", go));
        screen->grid_right = Add<uikit::UIGrid>(MakeObject("Right", go));
        screen->grid_report = Add<uikit::UIGrid>(MakeObject("Reports", go));
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs", go);
        prefabs->SetActive(false);
        Ref<engine::GameObject> name = MakeObject("NameRow", prefabs);
        Ref<gameui::UIVSNameMsg> nameRow = Add<gameui::UIVSNameMsg>(name);
        nameRow->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", name));
        nameRow->lb_name = Label("Name", name);
        screen->go_name = name;
        Ref<engine::GameObject> report = MakeObject("ReportRow", prefabs);
        Add<uikit::UILabel>(report);
        screen->go_report = report;
        for (auto* label : {&screen->lb_reputation, &screen->lb_silver, &screen->lb_curWin, &screen->lb_maxWin, &screen->lb_win,
                            &screen->lb_lose, &screen->lb_bl_score, &screen->lb_lm_score, &screen->lb_time})
            *label = Label("Own", go);
        screen->bt_allReport = Add<uikit::UIButton>(MakeObject("AllTab", go));
        screen->go_allReport = MakeObject("AllReports", go);
        screen->bt_selfReport = Add<uikit::UIButton>(MakeObject("OwnTab", go));
        screen->go_selfReport = MakeObject("OwnReports", go);
        screen->go_selfReport->SetActive(false);
        for (int i = 0; i < rankRows; ++i)
        {
            Ref<engine::GameObject> row = MakeObject("Rank", go);
            Ref<gameui::UIVSHeroRankMsg> rank = Add<gameui::UIVSHeroRankMsg>(row);
            rank->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", row));
            rank->lb_name = Label("Name", row);
            rank->lb_win = Label("Win", row);
            screen->rankMsg->Add(rank);
        }
        go->SetActive(true);
        Frame();
        UIGlobal::openUI->Add(gameui::UI::VS);
        return screen;
    }
    static std::string Shown(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    static void Click(Ref<uikit::UIButton> button)
    {
        uikit::UIButton::current = button.Get();
        uikit::EventDelegate::Execute(button->onClick);
        uikit::UIButton::current = nullptr;
    }
    // The rows of a side as drawn: "name:background".
    static std::vector<std::string> Rows(tavrec::vm::ListOf<gameui::UIVSNameMsg> rows)
    {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < rows->Count(); ++i)
            shown.push_back(Shown(rows->Get(i)->lb_name) + ":" + Utf8(rows->Get(i)->sp_bg->get_spriteName()));
        return shown;
    }

    tavrec::gc::Root<gameui::UIManager> m_Manager;
};

// Each side drawn from its last entry with backgrounds 02, 01, 02...; a joining player's row at the
// end of its side, once; a leaving one's row taken away, and nothing for one without a row.
TEST_F(CampBattleScreenTest, TheCampsAreDrawnFromTheLastEntryAndFollowJoinsAndLeaves)
{
    UIGlobal::campFightInfo->set_Lm(Camp({Fighter(1, 1, "A"), Fighter(2, 1, "B"), Fighter(3, 1, "C")}));
    UIGlobal::campFightInfo->set_Bl(Camp({Fighter(4, 0, "D"), Fighter(5, 2, "E")}));
    Ref<UIVS> screen = Open();
    screen->OnEnter();
    EXPECT_EQ(Rows(screen->rightMsg), (std::vector<std::string>{"[FFFF00]C:ui_hdjm_zydz_lbjg02", "[FFFF00]B:ui_hdjm_zydz_lbjg01",
                                                                 "[FFFF00]A:ui_hdjm_zydz_lbjg02"}));
    const std::string blue = Utf8(gameui::UIConstValue::get_Blue());
    EXPECT_EQ(Rows(screen->leftMsg), (std::vector<std::string>{blue + "E:ui_hdjm_zydz_lbjg02", blue + "D:ui_hdjm_zydz_lbjg01"}));
    EXPECT_EQ(screen->rightGoList->Count(), 3);
    EXPECT_TRUE(screen->grid_right->repositionNow);
    screen->AddPlayer(Fighter(6, 1, "F"));
    screen->AddPlayer(Fighter(7, 0, "G"));
    screen->AddPlayer(Fighter(7, 0, "G again"));
    EXPECT_EQ(screen->leftMsg->Count(), 3) << "one row a player, a repeated join too";
    EXPECT_EQ(Rows(screen->rightMsg).back(), "[FFFF00]F:ui_hdjm_zydz_lbjg01") << "the fourth row";
    EXPECT_EQ(Rows(screen->leftMsg).back(), blue + "G:ui_hdjm_zydz_lbjg02");
    screen->DelPlayer(Fighter(2, 1, "B"));
    screen->DelPlayer(Fighter(9, 1, "Nobody"));
    screen->DelPlayer(Fighter(4, 1, "D on the wrong side"));
    Frame();
    EXPECT_EQ(Rows(screen->rightMsg), (std::vector<std::string>{"[FFFF00]C:ui_hdjm_zydz_lbjg02", "[FFFF00]A:ui_hdjm_zydz_lbjg02",
                                                                 "[FFFF00]F:ui_hdjm_zydz_lbjg01"}));
    EXPECT_EQ(screen->grid_right->get_transform()->get_childCount(), 3);
    EXPECT_EQ(screen->leftMsg->Count(), 3);
    // Drawing again replaces the rows.
    screen->CreatRight();
    Frame();
    EXPECT_EQ(screen->grid_right->get_transform()->get_childCount(), 3);
}

// The own record and the scores; the ranking fills only the prefab's rows, the others hidden; an
// information without the own record leaves the own panel empty.
TEST_F(CampBattleScreenTest, TheOwnRecordScoresAndRanking)
{
    Ref<UIVS> screen = Open(2);
    auto my = New<msg::FightPlayer>();
    my->set_MaxWinning(5);
    my->set_Win(7);
    my->set_Winning(2);
    my->set_Lost(3);
    my->set_Reputation(40);
    my->set_Silver(900);
    UIGlobal::campFightInfo->set_Mydata(my);
    UIGlobal::campFightInfo->set_BlScore(11);
    UIGlobal::campFightInfo->set_LmScore(12);
    UIGlobal::campFightInfo->set_Win(Camp({Fighter(9, 0, "X"), Fighter(8, 1, "Y"), Fighter(7, 0, "Z")}));
    screen->SelfInfo();
    EXPECT_EQ(Shown(screen->lb_maxWin), "5");
    EXPECT_EQ(Shown(screen->lb_win), "7");
    EXPECT_EQ(Shown(screen->lb_curWin), "2");
    EXPECT_EQ(Shown(screen->lb_lose), "3");
    EXPECT_EQ(Shown(screen->lb_reputation), "声望 40");
    EXPECT_EQ(Shown(screen->lb_silver), "银币 900");
    EXPECT_EQ(Shown(screen->lb_bl_score), "11");
    EXPECT_EQ(Shown(screen->lb_lm_score), "12");
    EXPECT_EQ(Shown(screen->rankMsg->Get(0)->lb_name), "X");
    EXPECT_EQ(Shown(screen->rankMsg->Get(1)->lb_win), "8连胜");
    EXPECT_TRUE(screen->rankMsg->Get(1)->get_gameObject()->get_activeSelf());
    UIGlobal::campFightInfo = New<msg::CampFightInfo>();
    UIGlobal::campFightInfo->set_Win(Camp({Fighter(9, 0, "X")}));
    screen->SelfInfo();
    for (Ref<uikit::UILabel> own : {screen->lb_maxWin, screen->lb_win, screen->lb_curWin, screen->lb_lose, screen->lb_reputation,
                                    screen->lb_silver})
        EXPECT_EQ(Shown(own), "") << "the last record's numbers are not left standing";
    EXPECT_EQ(Shown(screen->lb_bl_score), "0");
    EXPECT_TRUE(screen->rankMsg->Get(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(screen->rankMsg->Get(1)->get_gameObject()->get_activeSelf());
}

// Reports name the flagged winner and the loser in their camp's colour; without a winner its
// brackets stay empty and the loser is the log's last player.
TEST_F(CampBattleScreenTest, TheKillReportsNameWinnerAndLoser)
{
    Ref<UIVS> screen = Open();
    UIGlobal::campFightLogs->Add(Report({{"Win", 1}, {"Lose", 0}}));
    UIGlobal::campFightLogs->Add(Report({{"One", 0}, {"Two", 0}}));
    screen->CreatReport();
    ASSERT_EQ(screen->reportGoList->Count(), 2);
    const std::string blue = Utf8(gameui::UIConstValue::get_Blue());
    auto text = [](Ref<engine::GameObject> row) { return Utf8(row->GetComponent<uikit::UILabel>()->get_text()); };
    EXPECT_EQ(text(screen->reportGoList->Get(0)), "[" + blue + "Win[-]] 击败了 [[FFFF00]Lose[-]],\n获得竞技声望，银币");
    EXPECT_EQ(text(screen->reportGoList->Get(1)), "[] 击败了 [[FFFF00]Two[-]],\n获得竞技声望，银币");
    screen->AddReport(Report({{"Three", 1}}));
    EXPECT_EQ(text(screen->reportGoList->Get(2)), "[" + blue + "Three[-]] 击败了 [],\n获得竞技声望，银币");
    screen->CreatReport();
    Frame();
    EXPECT_EQ(screen->grid_report->get_transform()->get_childCount(), 2) << "drawn again from the held logs";
}

// The time left until 20:55 in minutes and seconds, minutes not wrapped at 60; once due it stops.
TEST_F(CampBattleScreenTest, TheCountdownRunsToFiveToNine)
{
    Ref<UIVS> screen = Open();
    struct Case
    {
        int h, m, s;
        const char* shown;
    };
    const Case cases[] = {{19, 59, 30, "对战时间剩余：55:30"}, {19, 49, 51, "对战时间剩余：65:09"},
                          {20, 54, 59, "对战时间剩余：00:01"}, {20, 55, 0, "对战时间剩余：00:01"},
                          {23, 0, 0, "对战时间剩余：00:01"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(ServerSecondsAt(c.h, c.m, c.s));
        screen->SetTime();
        EXPECT_EQ(Shown(screen->lb_time), c.shown) << "a due countdown keeps its last text";
    }
    // Once due it stops ticking: a clock set back afterwards draws nothing more.
    gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(ServerSecondsAt(20, 56, 0));
    screen->SelfInfo(); // starts it, its first tick a second on
    for (int i = 0; i < 10; ++i)
        Frame();
    gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(ServerSecondsAt(20, 0, 0));
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Shown(screen->lb_time), "对战时间剩余：00:01");
}

// The sign-up alternates; leaving withdraws only when signed up and always announces the exit;
// the tabs switch the report views; entering with the flag asks for the information first.
TEST_F(CampBattleScreenTest, SignUpTabsEnteringAndLeaving)
{
    Ref<UIVS> screen = Open();
    GameLogOn logOn;
    ovrintest::LogCapture log;
    screen->OnEnter();
    EXPECT_EQ(Shown(screen->lb_sign), "参战");
    screen->OnExit();
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 155);
    EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_CancelCampFight"), 0u) << "not signed up";
    screen->OnEnter();
    Click(screen->bt_sign);
    EXPECT_EQ(Shown(screen->lb_sign), "取消参战");
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 144);
    Click(screen->bt_sign);
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 151);
    EXPECT_EQ(Shown(screen->lb_sign), "参战");
    Click(screen->bt_sign);
    screen->OnExit();
    EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_CancelCampFight"), 2u);
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 155);
    Click(screen->bt_selfReport);
    EXPECT_FALSE(screen->go_allReport->get_activeSelf());
    EXPECT_TRUE(screen->go_selfReport->get_activeSelf());
    EXPECT_EQ(screen->curType, UIVS::Type::SEFL);
    Click(screen->bt_allReport);
    EXPECT_TRUE(screen->go_allReport->get_activeSelf());
    EXPECT_FALSE(screen->go_selfReport->get_activeSelf());
    UIGlobal::isEnterCampFight = true;
    UIGlobal::campFightInfo->set_Lm(Camp({Fighter(1, 1, "A")}));
    gameui::ClearRecordedCalls();
    screen->OnEnter();
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 153);
    EXPECT_FALSE(UIGlobal::isEnterCampFight);
    EXPECT_EQ(screen->rightMsg->Count(), 0) << "the answer draws";
    EXPECT_TRUE(gameui::RecordedCalls().empty());
}
}
}

// The camp battle against the game-server double.
namespace uikittest
{
namespace
{
// The camp battle as a player reaches it (camp-battle.json): Ash enters with the main city's flag
// set, and the double's answer draws both camps from their last entries, his own record, the
// scores, the ranking and, by the double's clock at 19:59:30, the time left to 20:55. Birch, on a
// connection of his own, enters and gets his row on the left. Ash's sign-up fights the double's
// first round: its two reports, then his won bout's record and the new score. Birch leaves and his
// row goes; Ash leaves, withdrawing first. The double's log holds the requests in order.
TEST_F(CampBattleScreenTest, AgainstTheDoubleTheCampsFollowTheMembersAndTheScriptedRound)
{
    DoubleSession session(OVRIN_GAME_WORLDS "/camp-battle.json", "camp-a", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10001; })) << "not signed in";
    Ref<UIVS> screen = Open(3);
    gametest::Connection birch(session.Server().GamePort());
    auto login = New<msg::Login>();
    login->set_Pf(1);
    login->set_Uid(tavrec::vm::String::New("camp-b"));
    login->set_Tokenkey(tavrec::vm::String::New("t-test"));
    auto bytes = msg::Login::SerializeToBytes(login);
    birch.Request(2, std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->Length())));
    ASSERT_EQ(birch.Answer().first, 2);

    UIGlobal::isEnterCampFight = true;
    screen->OnEnter();
    ASSERT_TRUE(session.Until([&] { return screen->rightMsg->Count() == 2; })) << "no camp information";
    const std::string blue = Utf8(gameui::UIConstValue::get_Blue());
    EXPECT_EQ(Rows(screen->rightMsg), (std::vector<std::string>{"[FFFF00]Ash:ui_hdjm_zydz_lbjg02", "[FFFF00]Flint:ui_hdjm_zydz_lbjg01"}));
    EXPECT_EQ(Rows(screen->leftMsg), (std::vector<std::string>{blue + "Heron:ui_hdjm_zydz_lbjg02", blue + "Gale:ui_hdjm_zydz_lbjg01"}));
    EXPECT_EQ(Shown(screen->lb_reputation), "声望 0");
    EXPECT_EQ(Shown(screen->lb_bl_score), "1");
    EXPECT_EQ(Shown(screen->lb_lm_score), "2");
    EXPECT_EQ(Shown(screen->rankMsg->Get(0)->lb_name), "Flint");
    EXPECT_EQ(Shown(screen->rankMsg->Get(0)->lb_win), "2连胜");
    EXPECT_TRUE(screen->rankMsg->Get(2)->get_gameObject()->get_activeSelf()) << "three of the four ranked";
    EXPECT_TRUE(session.Until([&] { return Shown(screen->lb_time) == "对战时间剩余：55:30"; })) << Shown(screen->lb_time);

    birch.Request(153, "");
    ASSERT_TRUE(session.Until([&] { return screen->leftMsg->Count() == 3; })) << "Birch's entry not heard";
    EXPECT_EQ(Rows(screen->leftMsg).back(), blue + "Birch:ui_hdjm_zydz_lbjg02");

    Click(screen->bt_sign);
    EXPECT_EQ(Shown(screen->lb_sign), "取消参战");
    ASSERT_TRUE(session.Until([&] { return Shown(screen->lb_lm_score) == "4"; })) << "the round not heard";
    ASSERT_EQ(screen->reportGoList->Count(), 2);
    auto text = [](Ref<engine::GameObject> row) { return Utf8(row->GetComponent<uikit::UILabel>()->get_text()); };
    EXPECT_EQ(text(screen->reportGoList->Get(0)), "[[FFFF00]Flint[-]] 击败了 [" + blue + "Gale[-]],\n获得竞技声望，银币");
    EXPECT_EQ(text(screen->reportGoList->Get(1)), "[[FFFF00]Ash[-]] 击败了 [" + blue + "Heron[-]],\n获得竞技声望，银币");
    EXPECT_EQ(Shown(screen->lb_win), "1");
    EXPECT_EQ(Shown(screen->lb_curWin), "1");
    EXPECT_EQ(Shown(screen->lb_reputation), "声望 10");
    EXPECT_EQ(Shown(screen->lb_silver), "银币 100");
    EXPECT_EQ(Shown(screen->rankMsg->Get(0)->lb_win), "3连胜");
    // Ash's time request after the round is logged before Birch leaves on his own connection.
    ASSERT_TRUE(session.Until([&] { return session.RequestNames().size() >= 8; })) << ::testing::PrintToString(session.RequestNames());

    birch.Request(155, "");
    ASSERT_TRUE(session.Until([&] { return screen->leftMsg->Count() == 2; })) << "Birch's leave not heard";
    // The double tells Ash before it logs Birch's request: Ash withdraws once it is logged.
    ASSERT_TRUE(session.Until([&] { return session.RequestNames().size() >= 9; })) << ::testing::PrintToString(session.RequestNames());
    screen->OnExit();
    ASSERT_TRUE(session.Until([&] { return session.RequestNames().size() >= 11; })) << ::testing::PrintToString(session.RequestNames());
    // Each camp information asks for the server's time after it (the round's too).
    EXPECT_EQ(session.RequestNames(),
              (std::vector<std::string>{"ID_Login", "ID_PlayerData", "ID_Login", "ID_CampFightInfo", "ID_MsgServerTime", "ID_CampFightInfo",
                                        "ID_JoinCampFight", "ID_MsgServerTime", "ID_ExitCampFight", "ID_CancelCampFight",
                                        "ID_ExitCampFight"}));
    for (const char* outcome : {"\"fault\": \"", "\"refused\": \""})
        for (size_t at = session.Log().find(outcome); at != std::string::npos; at = session.Log().find(outcome, at + 1))
            EXPECT_EQ(session.Log()[at + std::string(outcome).size()], '"') << "no fault, no refusal: " << session.Log();
}

// An answer that redraws the camps and the reports within one frame, as the camp information
// does after the round's reports: the old rows leave their grids at once, so the new ones are laid
// out from the top; a leaving player's row leaves its grid at once too.
TEST_F(CampBattleScreenTest, ARedrawInOneFrameLaysTheNewRowsOutFromTheTop)
{
    UIGlobal::campFightInfo->set_Lm(Camp({Fighter(1, 1, "A"), Fighter(2, 1, "B")}));
    UIGlobal::campFightLogs->Add(Report({{"Win", 1}, {"Lose", 0}}));
    UIGlobal::campFightLogs->Add(Report({{"Lose", 0}, {"Win", 1}}));
    Ref<UIVS> screen = Open();
    for (Ref<uikit::UIGrid> grid : {screen->grid_right, screen->grid_report})
        grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
    screen->grid_right->cellHeight = 40.0f;
    screen->grid_report->cellHeight = 56.0f;
    screen->CreatRight();
    screen->CreatReport();
    Frame();
    // The grids lay their rows out later in the same frame, as their Update does.
    screen->CreatRight();
    screen->CreatReport();
    EXPECT_EQ(screen->grid_right->get_transform()->get_childCount(), 2);
    EXPECT_EQ(screen->grid_report->get_transform()->get_childCount(), 2);
    screen->grid_right->Reposition();
    screen->grid_report->Reposition();
    EXPECT_EQ(RowHeights(screen->rightGoList), (std::vector<float>{0.0f, -40.0f}));
    EXPECT_EQ(RowHeights(screen->reportGoList), (std::vector<float>{0.0f, -56.0f}));
    // B's row is the first drawn: the row below it moves up.
    screen->DelPlayer(Fighter(2, 1, "B"));
    EXPECT_EQ(screen->grid_right->get_transform()->get_childCount(), 1);
    screen->grid_right->Reposition();
    EXPECT_EQ(RowHeights(screen->rightGoList), (std::vector<float>{0.0f}));
    Frame();
    EXPECT_EQ(screen->rightMsg->Count(), 1);
}
}
}
