// The wanted-mode screen: the mission panel of the kind shown (its cards weakest first, rows
// without a mission left as they were, the attempts left, the free-refresh countdown), a card's
// fill by its difficulty and state, the attempt labels and their countdowns, and the requests of
// its buttons.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ActivityMon.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/ActivityMonPrize.tav.h"
#include "Game/Msg/Classes/FreshActivityMon.tav.h"
#include "Game/Msg/Classes/MonData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/StartActivityMon.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/BattleMode/UIWanted.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIWanted;
using gameui::UIWantedMsg;

// Server time in seconds, as the tests write it to UITimer::second. It is large enough that the
// times counted back from it, the furthest being kNow - 3600, stay above zero in unsigned
// arithmetic.
constexpr uint32_t kNow = 100000;
// The number right of the slash in the attempt labels, as in "3/5". It reaches the screen as
// buyWantedTime of the VIP row made in SetUp.
constexpr uint32_t kAttemptsOfVip = 5;

// Rows by id. cfg_wanted is a list of such tables, one per difficulty, while cfg_Monster and
// cfg_vip are one table each.
template <class Row>
using WantedTableRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

// Puts small tables of its own in place of the static configuration, and builds screens by hand
// with the fields a prefab would fill. Nearly everything the screen reads is static (tables,
// player, wanted data, chosen kind, clock), so what a test sets here stays set until TearDown or
// the next SetUp.
class WantedScreenTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // Has to come before the player is assigned further down, as the reset works on the same
        // UIGlobal state.
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gameui::UIPopupManager::confirms->Clear();
        gamenet::NetworkMgr::sock = tavrec::vm::New<pelloran::wexa::WexaSocket>().Get();
        // The three tables are saved before they are replaced below. Saving them later would make
        // TearDown put the test's own tables back.
        m_Wanted = ConfigsData::cfg_wanted;
        m_Vips = ConfigsData::cfg_vip;
        m_Monsters = ConfigsData::cfg_Monster;
        // Monsters 501 to 504 at every difficulty: intensities 3, 1, 2, 4; colours 2, 4, 6, 5.
        auto byDifficulty = tavrec::vm::New<tavrec::vm::corlib::List<Ref<WantedTableRows<ConfigsData::TxtWanted>>>>();
        // The three difficulties get equal rows, so a monster's colour, strength and reward are
        // the same for each kind, and a difference between kinds in a test comes from the screen's
        // own code.
        for (int difficulty = 0; difficulty < 3; ++difficulty)
        {
            auto rows = tavrec::vm::New<WantedTableRows<ConfigsData::TxtWanted>>();
            const uint32_t intensities[] = {3, 1, 2, 4}, colours[] = {2, 4, 6, 5};
            for (uint32_t i = 0; i < 4; ++i)
            {
                auto row = tavrec::vm::New<ConfigsData::TxtWanted>();
                row->id = 501 + i;
                row->intensity = intensities[i];
                row->color = colours[i];
                row->itemId = 3001 + i;
                // With the player at level 5 the reward reads 10 + 2 * (5 - 1) = 18, the figure
                // the card test expects.
                row->itemNum = 10;
                row->rewardAdd = 2;
                rows->Add(row->id, row);
            }
            byDifficulty->Add(rows);
        }
        ConfigsData::cfg_wanted = byDifficulty;
        auto monsters = tavrec::vm::New<WantedTableRows<ConfigsData::Monster>>();
        for (uint32_t id : {501u, 502u, 503u, 504u})
        {
            auto monster = tavrec::vm::New<ConfigsData::Monster>();
            monster->id = id;
            monster->icon = Text(("mon_" + std::to_string(id)).c_str());
            monsters->Add(id, monster);
        }
        ConfigsData::cfg_Monster = monsters;
        auto vips = tavrec::vm::New<WantedTableRows<ConfigsData::TxtVip>>();
        auto vip = tavrec::vm::New<ConfigsData::TxtVip>();
        vip->buyWantedTime = kAttemptsOfVip;
        // Key 0 matches the VipInfo made below, whose level is not set. A test that wants another
        // maximum changes this row and not the key.
        vips->Add(0, vip);
        ConfigsData::cfg_vip = vips;
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(5);
        player->set_Vip(tavrec::vm::New<msg::VipInfo>());
        UIGlobal::playerdata = player;
        gameui::UITimer::second = kNow;
        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager"));
        // The box manager without its prefabs: a purchase box is only recorded.
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        // The object is inactive before the component is added, and the instance is then assigned
        // by hand instead of being left to the component's start-up.
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    }
    // The statics outlive the test, so the saved tables go back and the manager, clock and
    // UIGlobal state are emptied. The base class is torn down last, the reverse of SetUp.
    void TearDown() override
    {
        ConfigsData::cfg_wanted = m_Wanted.Get();
        ConfigsData::cfg_vip = m_Vips.Get();
        ConfigsData::cfg_Monster = m_Monsters.Get();
        gameui::UIManager::mUIScript->Clear();
        gameui::UIBoxManager::instance = nullptr;
        gameui::UITimer::second = 0;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }

    // The text "prefab" marks a label nobody has written yet. Tests compare with it to show that a
    // method left the label alone, so the screen must never produce that word itself.
    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent)
    {
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject(name, parent));
        label->set_text(Text("prefab"));
        return label;
    }
    // A card with each of its widgets in place and its two buttons and two marks active. The card
    // test relies on that start: an unknown state must leave all four showing. The parent may be
    // null for a card tested without a screen.
    Ref<UIWantedMsg> MakeCard(engine::GameObject* parent)
    {
        Ref<engine::GameObject> go = MakeObject("Card", parent);
        Ref<UIWantedMsg> card = Add<UIWantedMsg>(go);
        card->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", go));
        card->sp_color = Add<uikit::UISprite>(MakeObject("Colour", go));
        card->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", go));
        card->lb_itemNum = Label("ItemNum", go);
        card->lb_lv = Label("Lv", go);
        card->bt_get = Add<uikit::UIButton>(MakeObject("Get", go));
        card->bt_goTo = Add<uikit::UIButton>(MakeObject("GoTo", go));
        card->go_kill = MakeObject("Kill", go);
        card->go_fail = MakeObject("Fail", go);
        return card;
    }
    // The screen as its prefab holds it, the mission panel hidden.
    Ref<UIWanted> MakeScreen(int cards)
    {
        Ref<engine::GameObject> go = MakeObject("Wanted");
        Ref<UIWanted> screen = Add<UIWanted>(go);
        screen->ui_main = MakeObject("Main", go);
        // Hidden at first, so that a test can tell whether OnEnterType showed the panel.
        screen->ui_main->SetActive(false);
        screen->lb_num = Label("Num", go);
        screen->lb_refreshTime = Label("RefreshTime", go);
        for (int i = 0; i < cards; ++i)
            screen->msgs->Add(MakeCard(screen->ui_main));
        // One label pair, kind button and buy button for each of the three kinds. Position is what
        // links them: index i belongs to entry i of the held lists, and a button at index i
        // selects kind i + 1.
        for (int i = 0; i < 3; ++i)
        {
            screen->lb_wanteds->Add(Label("Attempts", go));
            screen->lb_times->Add(Label("Countdown", go));
            screen->bt_wanteds->Add(Add<uikit::UIButton>(MakeObject("Kind", go)));
            screen->bt_buyTime->Add(Add<uikit::UIButton>(MakeObject("Buy", go)));
        }
        return screen;
    }
    // A wanted list of the kind with these monsters, Num attempts left, its free refresh at kNow + refreshIn.
    static Ref<msg::ActivityMon> MakeList(uint32_t type, std::vector<uint32_t> ids, uint32_t num = 2, int32_t refreshIn = 100,
                                          uint32_t perTime = kNow)
    {
        auto list = tavrec::vm::New<msg::ActivityMon>();
        list->set_Type(type);
        list->set_Num(num);
        // The sum is done in signed numbers so that refreshIn may be negative: -5 gives 99995, a
        // refresh already five seconds overdue.
        list->set_Time(uint32_t(int32_t(kNow) + refreshIn));
        list->set_PerTime(perTime);
        auto monsters = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::MonData>>>();
        // No ids give an empty mission list, not a null one. The monsters' state is left unset, as
        // the tests that use these lists look at ids only.
        for (uint32_t id : ids)
        {
            auto monster = tavrec::vm::New<msg::MonData>();
            monster->set_Id(id);
            monsters->Add(monster);
        }
        list->set_Mondata(monsters);
        return list;
    }
    // Replaces the wanted data as a whole. The order of the arguments is the order of the entries,
    // which the attempt labels follow by index, while the mission panel looks its list up by type.
    static void Hold(std::initializer_list<Ref<msg::ActivityMon>> lists)
    {
        auto data = tavrec::vm::New<msg::ActivityMonData>();
        auto held = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ActivityMon>>>();
        for (const Ref<msg::ActivityMon>& list : lists)
            held->Add(list);
        data->set_Data(held);
        UIGlobal::wantedData = data;
    }
    // The mission each card shows, 0 for none.
    static std::vector<uint32_t> CardMissions(Ref<UIWanted> screen)
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < screen->msgs->Count(); ++i)
        {
            // A card that was never filled has a null mission, reported as 0. No monster in these
            // tests has id 0, so the two cannot be confused.
            Ref<msg::MonData> shown = screen->msgs->Get(i)->mData;
            ids.push_back(shown.Get() != nullptr ? shown->get_Id() : 0);
        }
        return ids;
    }
    static std::string Green() { return Utf8(gameui::UIConstValue::get_Greed()); }
    // Ten frames are enough for a countdown called once a second to be called again, and the tests
    // depend on that. Frames alone do not move UITimer::second, which a test sets by hand.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    // Roots keep the original tables alive while the static fields point at the test's own, when
    // nothing else may be holding them.
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<WantedTableRows<ConfigsData::TxtWanted>>>> m_Wanted;
    tavrec::gc::Root<WantedTableRows<ConfigsData::TxtVip>> m_Vips;
    tavrec::gc::Root<WantedTableRows<ConfigsData::Monster>> m_Monsters;
    tavrec::gc::Root<gameui::UIManager> m_Manager;
};

// The kind's missions sorted weakest first go to the cards in order (cards without a mission keep
// theirs); the attempts label, the refresh countdown from at once, then the panel shown.
TEST_F(WantedScreenTest, TheMissionPanelShowsTheKindsMissionsWeakestFirstWithItsAttemptsAndCountdown)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        int cards;
        std::vector<uint32_t> monsters;
        std::vector<uint32_t> shown; // by card; 9 marks the card's mission from before
        const char* logged;          // the cards and missions line
    };
    // By intensity the order is 502 (1), 503 (2), 501 (3), 504 (4). In the last case all four are
    // listed, so the two cards take 502 and 503 and the stronger two are not shown.
    const Case cases[] = {
        {"intensities 3, 1, 2 listed as 1, 2, 3", 1, 3, {501, 502, 503}, {502, 503, 501}, "3:3"},
        {"fewer missions than cards: the last card keeps its own", 2, 3, {501, 502}, {502, 501, 9}, "3:2"},
        {"more missions than cards", 3, 2, {504, 501, 503, 502}, {502, 503}, "2:4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<UIWanted> screen = MakeScreen(c.cards);
        // One mission object shared by all the cards. Its id 9 is in no table, so a 9 read back
        // can only be the mission from before, and a card that was filled cannot show it.
        auto before = tavrec::vm::New<msg::MonData>();
        before->set_Id(9);
        for (int i = 0; i < c.cards; ++i)
            screen->msgs->Get(i)->mData = before;
        // A list of another kind is put first, holding only 504. A panel that took the first entry
        // instead of the one with the wanted type would show the wrong mission and fail.
        Hold({MakeList(c.type == 1 ? 2 : 1, {504}), MakeList(c.type, c.monsters, 3, 100)});
        // OnEnterType takes no argument and reads the kind from here, so this must be set before
        // the call.
        UIGlobal::wantedType = c.type;
        GameLogOn logOn;
        ovrintest::LogCapture log;
        screen->OnEnterType();
        EXPECT_EQ(CardMissions(screen), c.shown);
        EXPECT_EQ(Utf8(screen->lb_num->get_text()), "当前可通缉次数 [00ff66]3/5 次") << "the green code left open";
        EXPECT_TRUE(screen->ui_main->get_activeSelf());
        EXPECT_TRUE(log.HasMessageContaining(c.logged));
        EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), "prefab") << "the countdown's first call comes with the frame";
        Frame();
        EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), "00:01:40");
        // The label follows the clock: 100 s less the 10 passed leaves 90, or 1 minute 30. Without
        // the frames after it the old text would still stand, as only the repeating call rewrites
        // it.
        gameui::UITimer::second = kNow + 10;
        Frames(10);
        EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), "00:01:30") << "once a second";
        // Back to the start, since the next case builds its list from kNow and expects a full 100
        // s again.
        gameui::UITimer::second = kNow;
        // The screen goes before the next case makes its own, so its countdown does not run on.
        // Destruction is completed by the frame that follows.
        engine::Object::Destroy(screen->get_gameObject());
        Frame();
    }
}

TEST_F(WantedScreenTest, WithoutAListOfTheKindThePanelKeepsWhatItShowed)
{
    // One screen serves all the cases, which therefore depend on their order: the last can keep
    // missions 502 and 501 only because the case before it showed them.
    Ref<UIWanted> screen = MakeScreen(2);
    struct Case
    {
        const char* name;
        bool data;
        uint32_t type;
        std::vector<uint32_t> shown;
        bool panelShown;
    };
    const Case cases[] = {
        {"no wanted data: nothing shown", false, 1, {0, 0}, false},
        {"no list of the kind and none before: nothing shown", true, 3, {0, 0}, false},
        {"the kind's list", true, 1, {502, 501}, true},
        {"another kind without a list keeps the one shown", true, 3, {502, 501}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.data)
            Hold({MakeList(1, {501, 502}), MakeList(2, {503})});
        else
            UIGlobal::wantedData = nullptr;
        UIGlobal::wantedType = c.type;
        screen->OnEnterType();
        EXPECT_EQ(CardMissions(screen), c.shown);
        EXPECT_EQ(screen->ui_main->get_activeSelf(), c.panelShown);
        // The attempts label is written exactly when the panel has been shown; in the first two
        // cases it must still read "prefab".
        EXPECT_EQ(Utf8(screen->lb_num->get_text()) != "prefab", c.panelShown);
    }
}

// Minutes are not reduced modulo 60; at the end the label empties, the free refresh is due and the
// countdown stops until the panel is shown again.
TEST_F(WantedScreenTest, TheRefreshCountdownReadsWholeMinutesAndStopsAtTheEnd)
{
    Ref<UIWanted> screen = MakeScreen(1);
    struct Case
    {
        int32_t left;
        const char* text;
        bool free;
    };
    // 3700 s is 61 * 60 + 40, so the minutes read 61 and the hours field stays 00. Zero and a time
    // already past are treated alike: empty text and a free refresh.
    const Case cases[] = {{3700, "00:61:40", false}, {59, "00:00:59", false}, {1, "00:00:01", false},
                          {0, "", true},             {-5, "", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left);
        // The list is handed over directly and UpdateTime called by hand, so each remaining time
        // is checked without frames or a lookup by kind.
        screen->curWanted = MakeList(1, {}, 1, c.left);
        screen->UpdateTime();
        EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), c.text);
        EXPECT_EQ(screen->freeRefresh, c.free);
    }
    // Nothing left from the start, so the first call of the countdown, made in the next frame, is
    // also its last.
    Hold({MakeList(1, {501}, 1, 0)});
    UIGlobal::wantedType = 1;
    screen->OnEnterType();
    Frame();
    EXPECT_TRUE(screen->freeRefresh);
    // Thirty seconds ahead again: a countdown still running would write "00:00:30" within these
    // frames. The change is made on the held list itself, which is why the second OnEnterType
    // below finds the new time.
    screen->curWanted->set_Time(kNow + 30);
    Frames(20);
    EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), "") << "stopped until the next OnEnterType";
    screen->OnEnterType();
    Frame();
    EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), "00:00:30");
}

// A card: the monster's picture, the difficulty's frame, name and background (by the kind), the
// reward at the player's level, and the button or mark of the mission's state.
TEST_F(WantedScreenTest, AMissionCardShowsItsMonsterDifficultyRewardAndState)
{
    const std::string purple = Utf8(gameui::UIConstValue::get_Purple()), orange = Utf8(gameui::UIConstValue::get_Orange());
    struct Case
    {
        const char* name;
        // The mission's state: 0 shows the go-to button, 1 the collect button, 2 the killed mark
        // and 3 the failed mark, one at a time.
        uint32_t type, monster, state;
        const char* background;
        std::string difficulty; // "prefab": kept
        std::vector<bool> shown; // go to, get, killed, failed
    };
    // The background is a prefix by kind ("bs", "bw", "sj" for 1 to 3) followed by an ending by
    // the row's colour: 2 gives "jd", 4 "xc", 5 "kn". Monster 503 has colour 6, which has no
    // ending and no difficulty name.
    const Case cases[] = {
        {"easy, to fight", 1, 501, 0, "ui_hdjm_tjlms_bs_jd", Green() + "简单", {true, false, false, false}},
        {"hard, reward to collect", 2, 502, 1, "ui_hdjm_tjlms_bw_xc", purple + "困难", {false, true, false, false}},
        {"hell, beaten", 3, 504, 2, "ui_hdjm_tjlms_sj_kn", orange + "地狱", {false, false, true, false}},
        {"a colour without a name: the prefix alone, the name kept", 1, 503, 3, "ui_hdjm_tjlms_bs_", "prefab",
         {false, false, false, true}},
        {"an unknown state leaves the four as they were", 3, 501, 7, "ui_hdjm_tjlms_sj_jd", Green() + "简单",
         {true, true, true, true}},
    };
    // The colours given to monsters 501 to 504 in SetUp, indexed by id - 501. The two lists must
    // be changed together.
    const uint32_t colours[] = {2, 4, 6, 5};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new card for each case, so that the kept "prefab" text and the four active objects of
        // the last two cases are not affected by an earlier fill.
        Ref<UIWantedMsg> card = MakeCard(nullptr);
        UIGlobal::wantedType = c.type;
        auto mission = tavrec::vm::New<msg::MonData>();
        mission->set_Id(c.monster);
        mission->set_State(c.state);
        card->Init(mission);
        EXPECT_EQ(card->mData.Get(), mission.Get());
        EXPECT_EQ(Utf8(card->sp_icon->get_spriteName()), "mon_" + std::to_string(c.monster));
        EXPECT_EQ(Utf8(card->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetHeroColorIcon(colours[c.monster - 501])));
        EXPECT_EQ(Utf8(card->lb_itemNum->get_text()), "×18") << "10 and 2 a level above the first, at level 5";
        EXPECT_EQ(Utf8(card->sp_bg->get_spriteName()), c.background);
        EXPECT_EQ(Utf8(card->lb_lv->get_text()), c.difficulty);
        const std::vector<bool> shown = {card->bt_goTo->get_gameObject()->get_activeSelf(),
                                         card->bt_get->get_gameObject()->get_activeSelf(), card->go_kill->get_activeSelf(),
                                         card->go_fail->get_activeSelf()};
        EXPECT_EQ(shown, c.shown);
    }
    // A kind outside 1 to 3, or a monster the table lacks: logged, the card as it was.
    Ref<UIWantedMsg> card = MakeCard(nullptr);
    // Kind 4 has no table although monster 501 exists; monster 999 is missing from a table that
    // does. Both end in the same log line naming the monster.
    for (auto [type, monster] : {std::pair<uint32_t, uint32_t>{4, 501}, {1, 999}})
    {
        ovrintest::LogCapture log;
        UIGlobal::wantedType = type;
        auto mission = tavrec::vm::New<msg::MonData>();
        mission->set_Id(monster);
        card->Init(mission);
        EXPECT_EQ(Utf8(card->lb_itemNum->get_text()), "prefab");
        EXPECT_TRUE(log.HasMessageContaining("no wanted row for monster " + std::to_string(monster)));
    }
}

// Each kind's attempts (green, red at none, against the VIP level's) and the countdowns to the next
// attempt: shown while attempts are missing and time is left, else hidden and stopped.
TEST_F(WantedScreenTest, TheAttemptsOfEveryKindAndTheirCountdowns)
{
    // No cards are needed, as Init is checked here only for the labels of the kinds.
    Ref<UIWanted> screen = MakeScreen(0);
    const std::string red = Utf8(gameui::UIConstValue::get_Red());
    // Entry 0: one hour from its last attempt less 100 s; entry 1: a full count; entry 2: at its end.
    Hold({MakeList(1, {}, 2, 0, kNow - 100), MakeList(2, {}, kAttemptsOfVip, 0, kNow - 100), MakeList(3, {}, 0, 0, kNow - 3600)});
    screen->Init();
    const std::vector<std::string> attempts = {Green() + "2/5", Green() + "5/5", red + "0/5"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Utf8(screen->lb_wanteds->Get(i)->get_text()), attempts[size_t(i)]);
    // Init writes the attempts at once, but the countdowns make their first call with this frame.
    Frame();
    struct Case
    {
        int entry;
        const char* text;
        bool shown;
    };
    // Entry 0 has 3600 - 100 = 3500 s left, or 58 minutes 20. Entry 1 has the same time but all 5
    // attempts, so nothing is counted. Entry 2 lacks attempts but has 0 s left. The last two are
    // hidden with their text unwritten.
    for (const Case& c : {Case{0, "00:58:20", true}, Case{1, "prefab", false}, Case{2, "prefab", false}})
    {
        SCOPED_TRACE(c.entry);
        Ref<uikit::UILabel> label = screen->lb_times->Get(c.entry);
        EXPECT_EQ(Utf8(label->get_text()), c.text);
        EXPECT_EQ(label->get_gameObject()->get_activeSelf(), c.shown);
    }
    // Two hours, two minutes and two seconds left; a stopped countdown stays stopped.
    UIGlobal::wantedData->get_Data()->Get(0)->set_PerTime(kNow + 3722);
    // This entry would now have a full hour to show, so the text staying "prefab" after the frames
    // proves that its countdown has ended and not merely found nothing to write.
    UIGlobal::wantedData->get_Data()->Get(2)->set_PerTime(kNow);
    Frames(10);
    EXPECT_EQ(Utf8(screen->lb_times->Get(0)->get_text()), "02:02:02");
    EXPECT_EQ(Utf8(screen->lb_times->Get(2)->get_text()), "prefab");
    screen->Init();
    Frame();
    EXPECT_EQ(Utf8(screen->lb_times->Get(2)->get_text()), "01:00:00") << "Init starts the three again";
    EXPECT_TRUE(screen->lb_times->Get(2)->get_gameObject()->get_activeSelf());
}

// At a VIP level whose maximum is 10: 3 attempts read green 3/10, none red 0/10, and a card of the
// kind without attempts opens the purchase box and sends nothing.
TEST_F(WantedScreenTest, AttemptsReadAgainstTheVipMaximumAndNoneLeftOpensThePurchaseBox)
{
    Ref<ConfigsData::TxtVip> vip;
    // The table holds references, so changing the row found here changes what the screen reads.
    // The row belongs to the test's own table and needs no restoring.
    ASSERT_TRUE(ConfigsData::cfg_vip->TryGetValue(0, &vip));
    vip->buyWantedTime = 10;
    Ref<UIWanted> screen = MakeScreen(1);
    Hold({MakeList(1, {501}, 3), MakeList(2, {502}, 0), MakeList(3, {503}, 10)});
    screen->Init();
    const std::string red = Utf8(gameui::UIConstValue::get_Red());
    EXPECT_EQ(Utf8(screen->lb_wanteds->Get(0)->get_text()), Green() + "3/10");
    EXPECT_EQ(Utf8(screen->lb_wanteds->Get(1)->get_text()), red + "0/10");
    UIGlobal::wantedType = 2;
    // Fills the card with mission 502 and makes the list with no attempts the current one; OnGoTo
    // below decides by that list.
    screen->OnEnterType();
    EXPECT_EQ(Utf8(screen->lb_num->get_text()), "当前可通缉次数 " + Green() + "0/10 次");
    // Cleared just before the press, so that the id and the recorded calls checked after it can
    // come only from OnGoTo.
    gamenet::NetworkMgr::recMsgId = 0;
    gameui::ClearRecordedCalls();
    screen->msgs->Get(0)->OnGoTo();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    // The whole list is compared, so a second box or any other recorded call would fail too.
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(4)"});
}

// An attempt comes back an hour after the last one was used, on the server's clock: the three kinds
// used theirs 600 s, 3,599 s and 3,600 s ago. The device's clock an hour on changes none of the
// labels, nor the mission panel's refresh countdown.
TEST_F(WantedScreenTest, TheCountdownsFollowTheServersClockNotTheDevices)
{
    Ref<UIWanted> screen = MakeScreen(1);
    Hold({MakeList(1, {501}, 2, 90, kNow - 600), MakeList(2, {}, 2, 0, kNow - 3599), MakeList(3, {}, 2, 0, kNow - 3600)});
    UIGlobal::wantedType = 1;
    screen->Init();
    screen->OnEnterType();
    Frame();
    struct Case
    {
        int entry;
        const char* text;
        bool shown;
    };
    // An hour less the time since the last use: 3600 - 600 = 3000 s is 50 minutes, 3600 - 3599
    // leaves 1 s, and 3600 - 3600 leaves nothing, so the third label stays hidden.
    const Case cases[] = {{0, "00:50:00", true}, {1, "00:00:01", true}, {2, "prefab", false}};
    // Run before and after the device's clock moves, with the same expectations both times because
    // UITimer::second stays at kNow.
    auto check = [&] {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.entry);
            Ref<uikit::UILabel> label = screen->lb_times->Get(c.entry);
            EXPECT_EQ(Utf8(label->get_text()), c.text);
            EXPECT_EQ(label->get_gameObject()->get_activeSelf(), c.shown);
        }
        EXPECT_EQ(Utf8(screen->lb_refreshTime->get_text()), "00:01:30");
    };
    check();
    // A named object, so the moved clock lasts to the end of the test and covers both the frames
    // and the second check.
    DeviceClockAnHourAhead moved;
    // Lets the countdowns be called again under the moved clock. Without these frames the labels
    // would only hold the text written before it moved.
    Frames(20);
    check();
}

// The screen's requests: the wanted data on entering, a kind's button shows that kind, the refresh
// (free when due, else the gold confirm box), a card's start (or the purchase box with no attempt
// left) and collect.
TEST_F(WantedScreenTest, TheScreensButtonsAndCardsSendTheirRequests)
{
    Ref<UIWanted> screen = MakeScreen(1);
    Hold({MakeList(1, {501}, 2), MakeList(2, {502}, 0)});
    // The id of the last request, 0 when none was sent since the test last cleared it. Each step
    // sets it to 0 before pressing its button.
    auto sent = [] { return int(gamenet::NetworkMgr::recMsgId); };
    gamenet::NetworkMgr::recMsgId = 0;
    screen->OnEnter();
    EXPECT_EQ(sent(), 204);

    // The handlers take no argument and learn which button was pressed from this static. Index 1
    // of the kind buttons means kind 2.
    uikit::UIButton::current = screen->bt_wanteds->Get(1);
    screen->OnSectionType();
    EXPECT_EQ(UIGlobal::wantedType, 2u);
    EXPECT_EQ(CardMissions(screen), std::vector<uint32_t>{502});
    uikit::UIButton::current = screen->bt_refresh;
    screen->OnSectionType();
    EXPECT_EQ(UIGlobal::wantedType, 2u) << "another button leaves the kind";

    struct Case
    {
        const char* name;
        bool free;
        int request;
        uint32_t way;
        int confirms;
    };
    // Both cases run with kind 2, chosen by the button above, which is the type the sent request
    // must carry.
    for (const Case& c : {Case{"free refresh", true, 195, 0, 0}, Case{"for gold, confirmed first", false, 0, 0, 1}})
    {
        SCOPED_TRACE(c.name);
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::UIPopupManager::confirms->Clear();
        screen->freeRefresh = c.free;
        screen->OnRefresh();
        EXPECT_EQ(sent(), c.request);
        // Only a request that was sent has a body to read back; the gold case stops at the confirm
        // box.
        if (c.request != 0)
        {
            Ref<msg::FreshActivityMon> fresh = msg::FreshActivityMon::Deserialize(SentBody());
            EXPECT_EQ(fresh->get_Type(), 2u);
            EXPECT_EQ(fresh->get_Way(), c.way);
        }
        // An assertion that ends the test, because the text of the first box is read next and
        // there must be one.
        ASSERT_EQ(gameui::UIPopupManager::confirms->Count(), c.confirms);
        if (c.confirms != 0)
            EXPECT_EQ(Utf8(gameui::UIPopupManager::confirms->Get(0)), "5|消耗金币刷新|是否使用20金币立即刷新");
    }

    Ref<UIWantedMsg> card = screen->msgs->Get(0);
    // Kind 2 comes first and kind 1 last on purpose: the card is left with mission 501 and the
    // chosen kind at 1, which the collect request below expects.
    for (auto [kind, num, request] : {std::tuple<uint32_t, uint32_t, int>{2, 0, 0}, {1, 2, 196}})
    {
        SCOPED_TRACE(kind);
        UIGlobal::wantedType = kind;
        // Shows the kind again so that the card's mission and the current list both belong to it
        // before the press.
        screen->OnEnterType();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        card->OnGoTo();
        EXPECT_EQ(sent(), request);
        if (request != 0)
            EXPECT_EQ(msg::StartActivityMon::Deserialize(SentBody())->get_Id(), 501u);
        else
            EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(4)"}) << "no attempt left";
    }
    gamenet::NetworkMgr::recMsgId = 0;
    card->OnGet();
    ASSERT_EQ(sent(), 198);
    Ref<msg::ActivityMonPrize> prize = msg::ActivityMonPrize::Deserialize(SentBody());
    EXPECT_EQ(prize->get_Type(), 1u);
    EXPECT_EQ(prize->get_Id(), 501u);

    // Buy button 2 selects kind 3 even though no list of that kind is held. The second case then
    // starts from 3, so reading 1 shows that the handler really set it.
    for (auto [button, kind] : {std::pair<int, uint32_t>{2, 3}, {-1, 1}})
    {
        SCOPED_TRACE(button);
        uikit::UIButton::current = button >= 0 ? Ref<uikit::UIButton>(screen->bt_buyTime->Get(button)) : screen->bt_refresh;
        screen->OnBuy();
        EXPECT_EQ(UIGlobal::wantedType, kind) << "any other button buys for kind 1";
    }
    // The static would otherwise still point at a button of this screen when the next test runs.
    uikit::UIButton::current = nullptr;
}
}
}
