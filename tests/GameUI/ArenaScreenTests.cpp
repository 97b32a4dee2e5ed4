// The arena over a prefab-like set-up: the top-ten and opponent lists with the own row scrolled
// into view, the rows by rank and owner, the challenge count and its countdown, the melee queue,
// the look-up of a top-ten row, the challenge answer (a player's team, a computer team built for
// the rank over many seeds, the refusals), and the side views: the record rows and their ages,
// the rank rewards, the full top-ten list, a computer opponent's panel and the entry panel. Then
// the PvP sign-up and chat line.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Battle/FightData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Arena.tav.h"
#include "Game/Msg/Classes/ArenaData.tav.h"
#include "Game/Msg/Classes/ArenaInfo.tav.h"
#include "Game/Msg/Classes/ArenaRecord.tav.h"
#include "Game/Msg/Classes/ChallengeArena.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/HeadInfo.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Arena/UIArena.tav.h"
#include "Game/UI/Arena/UIArenaPanels.tav.h"
#include "Game/UI/Arena/UIPVP.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/PlayersBattleDataCases.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/LogCapture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIArena;
using gameui::UIArenaMsg;
using gameui::UIArenaRankMsg;
using gameui::UIGlobal;
using tavrec::vm::New;
template <class Row>
using TableOf = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

constexpr uint32_t kNow = 1000000;
constexpr uint32_t kOwnId = 7;
constexpr uint32_t kChallengesOfVip = 5;
constexpr float kCell = 100.0f;
constexpr uint32_t kPool[] = {2004, 2005, 2007, 2011, 2012, 2016, 2019, 2020, 2021, 2023, 2024, 2027,
                              2030, 2033, 2036, 2037, 2040, 2041, 2043, 2044, 2045, 2009, 2014, 2015};

Ref<msg::Arena> Entry(uint32_t slot, uint32_t playerId, const char* name = "P", uint32_t fight = 900, uint32_t head = 0)
{
    auto entry = New<msg::Arena>();
    entry->set_Slot(slot);
    entry->set_PlayerId(playerId);
    entry->set_Name(tavrec::vm::String::New(name));
    entry->set_Fight(fight);
    entry->set_Head(head);
    entry->set_Lv(30 + slot);
    return entry;
}

// Messages kept while a test builds a list of them (the collector scans this vector's memory).
template <class Item>
using Entries = tavrec::gc::ScannedVector<Ref<Item>>;

template <class Item>
Ref<tavrec::vm::corlib::List<Ref<Item>>> ListOf(const Entries<Item>& items)
{
    auto list = New<tavrec::vm::corlib::List<Ref<Item>>>();
    for (const Ref<Item>& item : items)
        list->Add(item);
    return list;
}

class ArenaScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        BindKeepAcrossLoads(); // the challenge answer switches to the battle level
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        gamenet::NetworkMgr::sock = New<pelloran::wexa::WexaSocket>().Get();
        m_Vips = ConfigsData::cfg_vip;
        m_Heroes = ConfigsData::cfg_hero;
        m_Tips = ConfigsData::cfg_boxTip;
        m_Bands = ConfigsData::cfg_arena_rankReward;
        m_Tasks = ConfigsData::cfg_task;
        auto vips = New<TableOf<ConfigsData::TxtVip>>();
        auto vip = New<ConfigsData::TxtVip>();
        vip->buyArenaTime = kChallengesOfVip;
        vips->Add(0, vip);
        ConfigsData::cfg_vip = vips;
        auto player = New<msg::PlayerData>();
        player->set_PlayerId(kOwnId);
        player->set_Lv(20);
        player->set_ArenaChallenge(3);
        player->set_ArenaTime(kNow - 100);
        player->set_PvpWin(4);
        player->set_PvpNum(9);
        player->set_Vip(New<msg::VipInfo>());
        UIGlobal::playerdata = player;
        gameui::UITimer::second = kNow;
        // The screen manager polls a key every frame: no key is down here.
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        m_Manager = Add<gameui::UIManager>(MakeObject("UIManager"));
        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        UIGlobal::commonTips->Clear();
    }
    void TearDown() override
    {
        ConfigsData::cfg_vip = m_Vips.Get();
        ConfigsData::cfg_hero = m_Heroes.Get();
        ConfigsData::cfg_boxTip = m_Tips.Get();
        ConfigsData::cfg_arena_rankReward = m_Bands.Get();
        ConfigsData::cfg_task = m_Tasks.Get();
        gameui::UIManager::mUIScript->Clear();
        gameui::UIBoxManager::instance = nullptr;
        UIArena::instance = nullptr;
        gameui::UIBackMainScene::backUI = 0;
        gameui::UITimer::second = 0;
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
    // A top-ten row prefab; `full` adds the optional combat power, look-up button and background.
    Ref<engine::GameObject> RankRowPrefab(engine::GameObject* prefabs, bool full)
    {
        Ref<engine::GameObject> go = MakeObject("RankRow", prefabs);
        Ref<UIArenaRankMsg> row = Add<UIArenaRankMsg>(go);
        row->sp_color = Add<uikit::UISprite>(MakeObject("Colour", go));
        row->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", go));
        row->lb_rank = Label("Rank", go);
        row->lb_nickname = Label("Nickname", go);
        row->lb_name = Label("Name", go);
        if (full)
        {
            row->lb_fight = Label("Fight", go);
            row->bt_formation = Add<uikit::UIButton>(MakeObject("LookUp", go));
            row->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", go));
        }
        return go;
    }
    // The screen as its prefab holds it, inactive until Open.
    Ref<UIArena> MakeScreen()
    {
        Ref<engine::GameObject> go = MakeObject("Arena");
        go->SetActive(false);
        Ref<UIArena> screen = Add<UIArena>(go);
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs", go);
        prefabs->SetActive(false);
        screen->go_rank = RankRowPrefab(prefabs, true);
        screen->rankPanel = Add<uikit::UIPanel>(MakeObject("RankPanel", go));
        screen->rankGrid = Add<uikit::UIGrid>(MakeObject("RankGrid", screen->rankPanel->get_gameObject()));
        Ref<engine::GameObject> opponent = MakeObject("OpponentRow", prefabs);
        Ref<UIArenaMsg> row = Add<UIArenaMsg>(opponent);
        row->widget = Add<uikit::UISprite>(MakeObject("Widget", opponent));
        row->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", opponent));
        row->lb_rank = Label("Rank", opponent);
        row->lb_fight = Label("Fight", opponent);
        row->lb_name = Label("Name", opponent);
        row->lb_winTime = Label("Streak", opponent);
        row->bt_challenge = Add<uikit::UIButton>(MakeObject("Challenge", opponent));
        screen->go_arena = opponent;
        screen->arenaPanel = Add<uikit::UIPanel>(MakeObject("ArenaPanel", go));
        screen->arenaGrid = Add<uikit::UIGrid>(MakeObject("ArenaGrid", screen->arenaPanel->get_gameObject()));
        screen->arenaGrid->cellHeight = kCell;
        for (auto* button : {&screen->bt_shop, &screen->bt_challengeMsg, &screen->bt_introduce, &screen->bt_close_introduce,
                             &screen->bt_close_challengeMsg, &screen->bt_buy, &screen->bt_moreRank, &screen->bt_join})
            *button = Add<uikit::UIButton>(MakeObject("Button", go));
        screen->tg_arena = Add<uikit::UIToggle>(MakeObject("ArenaTab", go));
        screen->lb_rank = Label("OwnRank", go);
        screen->lb_fight = Label("OwnFight", go);
        screen->lb_challengeNum = Label("Challenges", go);
        screen->lb_time = Label("Countdown", go);
        screen->lb_join = Label("Join", go);
        screen->lb_pvpWin = Label("PvpWin", go);
        screen->lb_pvpNum = Label("PvpNum", go);
        screen->go_pvpState = MakeObject("Queued", go);
        screen->go_pvpState->SetActive(false);
        // The record window.
        screen->ui_challengeMsg = MakeObject("Records", go);
        screen->ui_challengeMsg->SetActive(false);
        screen->challengeMsgGrid = Add<uikit::UIGrid>(MakeObject("RecordGrid", screen->ui_challengeMsg));
        Ref<engine::GameObject> record = MakeObject("RecordRow", prefabs);
        Ref<gameui::UIChallengeMsg> recordRow = Add<gameui::UIChallengeMsg>(record);
        recordRow->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", record));
        recordRow->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", record));
        recordRow->lb_msg = Label("Msg", record);
        recordRow->lb_time = Label("Time", record);
        screen->go_challengeMsg = record;
        // The full top-ten window.
        screen->ui_moreRank = MakeObject("MoreRank", go);
        screen->ui_moreRank->SetActive(false);
        Ref<gameui::UIArenaMoreRank> more = Add<gameui::UIArenaMoreRank>(screen->ui_moreRank);
        more->panel = Add<uikit::UIPanel>(MakeObject("Panel", screen->ui_moreRank));
        more->grid = Add<uikit::UIGrid>(MakeObject("Grid", more->panel->get_gameObject()));
        more->go_moreRank = RankRowPrefab(prefabs, false);
        more->bt_exit = Add<uikit::UIButton>(MakeObject("Exit", screen->ui_moreRank));
        screen->moreRank = more;
        // A computer opponent's panel.
        Ref<engine::GameObject> ai = MakeObject("AiInfo", go);
        ai->SetActive(false);
        Ref<gameui::UIArenaAiInfo> aiInfo = Add<gameui::UIArenaAiInfo>(ai);
        aiInfo->lb_fight = Label("Fight", ai);
        aiInfo->lb_name = Label("Name", ai);
        aiInfo->lb_lv = Label("Lv", ai);
        aiInfo->lb_vip = Label("Vip", ai);
        screen->aiInfo = aiInfo;
        // The rank-reward window.
        Ref<engine::GameObject> introduce = MakeObject("Introduce", go);
        Ref<gameui::UIArenaIntroduce> introduceMsg = Add<gameui::UIArenaIntroduce>(introduce);
        introduceMsg->lb_curRank = Label("CurRank", introduce);
        introduceMsg->lb_rewardList = Label("RewardList", introduce);
        Ref<engine::GameObject> item = MakeObject("Item", prefabs);
        Ref<gameui::UIItemBase> itemBase = Add<gameui::UIItemBase>(item);
        itemBase->lb_num = Label("Num", item);
        introduceMsg->go_item = item;
        screen->introduceMsg = introduceMsg;
        return screen;
    }
    // Active (Awake, then Start with the frame) and in the open-screen list.
    Ref<UIArena> Open()
    {
        Ref<UIArena> screen = MakeScreen();
        screen->get_gameObject()->SetActive(true);
        Frame();
        UIGlobal::openUI->Add(gameui::UI::ARENA);
        return screen;
    }
    static void Answer(Ref<UIArena> screen, Entries<msg::Arena> opponents, Entries<msg::Arena> ten)
    {
        auto data = New<msg::ArenaData>();
        data->set_Arena(ListOf(opponents));
        data->set_Ten(ListOf(ten));
        screen->AnsNetWork(59, AnswerBody(data));
    }
    static std::string Shown(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    static Ref<engine::GameObject> Copy(Ref<engine::GameObject> prefab)
    {
        return tavrec::vm::As<engine::GameObject>(engine::Object::Instantiate(prefab));
    }
    static int CountActiveChildren(Ref<uikit::UIGrid> grid)
    {
        int count = 0;
        Ref<engine::Transform> at = grid->get_transform();
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            count += Ref<engine::Transform>(at->GetChild(i))->get_gameObject()->get_activeSelf() ? 1 : 0;
        return count;
    }
    template <class Row>
    static Ref<Row> RowAt(Ref<uikit::UIGrid> grid, int32_t i)
    {
        return Ref<engine::Transform>(grid->get_transform()->GetChild(i))->get_gameObject()->GetComponent<Row>();
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }

    tavrec::gc::Root<TableOf<ConfigsData::TxtVip>> m_Vips;
    tavrec::gc::Root<TableOf<ConfigsData::Hero>> m_Heroes;
    tavrec::gc::Root<TableOf<ConfigsData::UIBoxTips>> m_Tips;
    tavrec::gc::Root<TableOf<ConfigsData::TxtArenaRankReward>> m_Bands;
    tavrec::gc::Root<TableOf<ConfigsData::TxtTask>> m_Tasks;
    tavrec::gc::Root<gameui::UIManager> m_Manager;
};

// Two top rows at most; a row for every opponent, the own one included, scrolled so that the own
// row shows from the fourth position on; the own rank, power, challenges and melee counts.
TEST_F(ArenaScreenTest, TheArenaDataFillsBothListsAndScrollsTheOwnRowIntoView)
{
    struct Case
    {
        const char* name;
        int ten;
        int ownPosition; // 1-based in the opponent list
        int topRows;
        float scrolledCells;
    };
    const Case cases[] = {
        {"a top list of one, own first", 1, 1, 1, 0}, {"a top list of ten, own second", 10, 2, 2, 0},
        {"own third", 2, 3, 2, 0},                     {"own fifth: two cells down", 3, 5, 2, 2},
    };
    Ref<UIArena> screen = Open();
    EXPECT_EQ(UIArena::instance.Get(), screen.Get());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Entries<msg::Arena> ten, opponents;
        for (int i = 1; i <= c.ten; ++i)
            ten.push_back(Entry(uint32_t(i), 100 + uint32_t(i)));
        for (int i = 1; i <= 5; ++i)
            opponents.push_back(i == c.ownPosition ? Entry(40 + uint32_t(i), kOwnId, "Me", 1234) : Entry(40 + uint32_t(i), 200 + uint32_t(i)));
        Answer(screen, opponents, ten);
        Frame(); // the destroyed rows of the answer before go
        EXPECT_EQ(CountActiveChildren(screen->rankGrid), c.topRows);
        EXPECT_EQ(CountActiveChildren(screen->arenaGrid), 5);
        EXPECT_EQ(screen->arenaMsgs->Count(), 5);
        EXPECT_EQ(screen->list_go_rank->Count(), c.topRows + 5);
        EXPECT_FLOAT_EQ(screen->arenaPanel->get_transform()->get_localPosition().y, c.scrolledCells * kCell);
        EXPECT_FLOAT_EQ(screen->arenaPanel->get_clipOffset().y, -c.scrolledCells * kCell);
        EXPECT_EQ(Shown(screen->lb_rank), std::to_string(40 + c.ownPosition));
        EXPECT_EQ(Shown(screen->lb_fight), "总战力 1234");
        EXPECT_EQ(Shown(screen->lb_challengeNum), "挑战次数 3/5");
        EXPECT_EQ(Shown(screen->lb_pvpWin), "4");
        EXPECT_EQ(Shown(screen->lb_pvpNum), "9");
        EXPECT_EQ(UIGlobal::arenaData->get_Arena()->Count(), 5);
    }
    // An answer while the arena is not open is kept, the widgets left as they are.
    UIGlobal::openUI->Clear();
    Answer(screen, {Entry(1, kOwnId)}, {});
    EXPECT_EQ(UIGlobal::arenaData->get_Arena()->Count(), 1);
    EXPECT_EQ(screen->arenaData->get_Arena()->Count(), 1);
    EXPECT_EQ(screen->arenaMsgs->Count(), 5);
    EXPECT_EQ(Shown(screen->lb_rank), "45");
    // Leaving removes the rows.
    screen->OnExit();
    Frame();
    EXPECT_EQ(CountActiveChildren(screen->arenaGrid), 0);
    EXPECT_EQ(screen->list_go_rank->Count(), 0);
}

// The opponent rows by owner and streak, the top rows by rank (rank 11 keeps the prefab's
// nickname), and a prefab without the optional parts.
TEST_F(ArenaScreenTest, TheRowsShowTheirEntryByOwnerStreakAndRank)
{
    Ref<UIArena> screen = MakeScreen();
    struct OpponentCase
    {
        const char* name;
        uint32_t playerId, streak;
        bool challenge, streakShown;
        const char* widget;
        const char* streakText;
    };
    const OpponentCase opponents[] = {
        {"another player", 9, 3, true, false, "ui_jm_hdb", "prefab"},
        {"own row, streak 1", kOwnId, 1, false, false, "ui_jm_hdb_xz", "prefab"},
        {"own row, streak 2", kOwnId, 2, false, true, "ui_jm_hdb_xz", "2连胜"},
    };
    for (const OpponentCase& c : opponents)
    {
        SCOPED_TRACE(c.name);
        Ref<engine::GameObject> go = Copy(screen->go_arena);
        Ref<UIArenaMsg> row = go->GetComponent<UIArenaMsg>();
        UIGlobal::playerdata->set_ArenaNum(c.streak);
        row->Init(Entry(12, c.playerId, "Foe", 777));
        EXPECT_EQ(Shown(row->lb_rank), "12");
        EXPECT_EQ(Shown(row->lb_name), "Foe");
        EXPECT_EQ(Shown(row->lb_fight), "战力:777");
        EXPECT_EQ(row->bt_challenge->get_gameObject()->get_activeSelf(), c.challenge);
        EXPECT_EQ(Utf8(row->widget->get_spriteName()), c.widget);
        EXPECT_EQ(row->lb_winTime->get_gameObject()->get_activeSelf(), c.streakShown);
        EXPECT_EQ(Shown(row->lb_winTime), c.streakText);
    }
    struct RankCase
    {
        uint32_t rank;
        const char* background;
        const char* nickname;
    };
    const RankCase ranks[] = {{1, "ui_jjc_xdk_cheng", "[战神]"}, {2, "ui_jjc_xdk_zi", "[竞技之王]"},
                              {3, "ui_jjc_xdk_lan", "[号令三界]"}, {4, "ui_jm_hdb", "[威震四方]"},
                              {10, "ui_jm_hdb", "[向着炮火前进]"},  {11, "ui_jm_hdb", "prefab"}};
    for (const RankCase& c : ranks)
    {
        SCOPED_TRACE(c.rank);
        Ref<UIArenaRankMsg> row = Copy(screen->go_rank)->GetComponent<UIArenaRankMsg>();
        row->Init(Entry(c.rank, 50, "Top", 4321));
        EXPECT_EQ(Shown(row->lb_rank), std::to_string(c.rank));
        EXPECT_EQ(Shown(row->lb_name), "Top");
        EXPECT_EQ(Shown(row->lb_fight), "总战力\n4321");
        EXPECT_EQ(Utf8(row->sp_bg->get_spriteName()), c.background);
        EXPECT_EQ(Shown(row->lb_nickname), c.nickname);
    }
    Ref<UIArenaRankMsg> bare = Copy(screen->moreRank->go_moreRank)->GetComponent<UIArenaRankMsg>();
    bare->Init(Entry(2, 50, "Top", 4321));
    EXPECT_EQ(Shown(bare->lb_nickname), "[竞技之王]") << "no combat power, button or background in this prefab";
}

// The countdown to the next challenge: empty at the VIP maximum and once due; hours, minutes and
// seconds in two digits at least; once a second while the screen shows.
TEST_F(ArenaScreenTest, TheChallengeCountdownStopsAtTheMaximumAndOnceDue)
{
    Ref<UIArena> screen = Open();
    struct Case
    {
        const char* name;
        uint32_t challenges;
        int64_t remaining; // ArenaTime + 3600 - now
        const char* text;
    };
    const Case cases[] = {
        {"3,725 s", 3, 3725, "01:02:05"},
        {"59 min 7 s", 0, 3547, "00:59:07"},
        {"one second", 4, 1, "00:00:01"},
        {"hours above 99 keep their digits", 1, 360000, "100:00:00"},
        {"due", 3, 0, ""},
        {"passed", 3, -40, ""},
        {"at the VIP maximum", kChallengesOfVip, 3000, ""},
        {"above it", kChallengesOfVip + 2, 3000, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UIGlobal::playerdata->set_ArenaChallenge(c.challenges);
        UIGlobal::playerdata->set_ArenaTime(uint32_t(int64_t(kNow) + c.remaining - 3600));
        screen->SetTime();
        EXPECT_EQ(Shown(screen->lb_time), c.text);
    }
    // The list's answer starts it at once; the dispatcher's count update leaves it running.
    UIGlobal::playerdata->set_ArenaChallenge(2);
    UIGlobal::playerdata->set_ArenaTime(kNow - 100);
    Answer(screen, {Entry(3, kOwnId)}, {});
    Frame();
    EXPECT_EQ(Shown(screen->lb_time), "00:58:20");
    gameui::ClearRecordedCalls();
    UIGlobal::playerdata->set_ArenaChallenge(4);
    screen->UpdateArenaChallengeNum();
    EXPECT_EQ(Shown(screen->lb_challengeNum), "挑战次数 4/5");
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIArena.UpdateArenaChallengeNum"});
    gameui::UITimer::second = kNow + 20;
    Frames(9);
    EXPECT_EQ(Shown(screen->lb_time), "00:58:00");
    screen->OnExit();
    gameui::UITimer::second = kNow + 30;
    Frames(9);
    EXPECT_EQ(Shown(screen->lb_time), "00:58:00") << "stopped on leaving";
}

// Joining and leaving the melee queue by the button, the arena tab and leaving the screen: 161
// exactly once for a queued player, nothing for an idle one.
TEST_F(ArenaScreenTest, TheMeleeQueueIsLeftOnceByTheButtonTheTabOrLeaving)
{
    Ref<UIArena> screen = Open();
    GameLogOn logOn;
    ovrintest::LogCapture log;
    auto joins = [&] { return log.CountMessagesContaining("MsgId:ID_JoinArenaPk"); };
    auto cancels = [&] { return log.CountMessagesContaining("MsgId:ID_CancelArenaPk"); };
    screen->OnJoin();
    EXPECT_EQ(joins(), 1u);
    EXPECT_FALSE(screen->isJoin);
    EXPECT_EQ(Shown(screen->lb_join), "取消参与");
    EXPECT_TRUE(screen->go_pvpState->get_activeSelf());
    screen->OnJoin();
    EXPECT_EQ(cancels(), 1u);
    EXPECT_TRUE(screen->isJoin);
    EXPECT_EQ(Shown(screen->lb_join), "参与乱斗");
    EXPECT_FALSE(screen->go_pvpState->get_activeSelf());
    // The tab: only a queued player leaves.
    screen->ExitPvp();
    EXPECT_EQ(cancels(), 1u);
    screen->OnJoin();
    screen->ExitPvp();
    EXPECT_EQ(cancels(), 2u);
    EXPECT_TRUE(screen->isJoin);
    // Leaving the screen.
    screen->OnExit();
    EXPECT_EQ(cancels(), 2u) << "idle: nothing sent";
    screen->OnJoin();
    screen->OnExit();
    screen->OnExit();
    EXPECT_EQ(cancels(), 3u) << "queued: 161 once";
    EXPECT_EQ(joins(), 3u);
}

// The buttons: a challenge without challenges left opens the purchase box, with some it does not;
// the purchase button; a top row's look-up by owner.
TEST_F(ArenaScreenTest, ChallengeAndLookUpActByTheChallengesLeftAndTheRowsOwner)
{
    Ref<UIArena> screen = Open();
    Answer(screen, {Entry(3, kOwnId), Entry(4, 0, "Bot", 5000)}, {Entry(1, 0, "Ai", 8888), Entry(2, kOwnId)});
    Ref<UIArenaMsg> foe = screen->arenaMsgs->Get(1);
    for (auto [left, calls] : {std::pair<uint32_t, std::vector<std::string>>{0, {"UIBoxManager.CommonBuy(2)"}}, {2, {}}})
    {
        SCOPED_TRACE(left);
        gameui::ClearRecordedCalls();
        UIGlobal::playerdata->set_ArenaChallenge(left);
        foe->OnChallenge();
        EXPECT_EQ(gameui::RecordedCalls(), calls);
    }
    gameui::ClearRecordedCalls();
    screen->OnBuy();
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIBoxManager.CommonBuy(2)"});

    Ref<UIArenaRankMsg> ai = RowAt<UIArenaRankMsg>(screen->rankGrid, 0), own = RowAt<UIArenaRankMsg>(screen->rankGrid, 1);
    ai->OnLookUp();
    EXPECT_TRUE(screen->aiInfo->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Shown(screen->aiInfo->lb_fight), "总战力：8888");
    EXPECT_EQ(Shown(screen->aiInfo->lb_lv), "等级：31\n");
    EXPECT_EQ(Shown(screen->aiInfo->lb_vip), "VIP：0\n阵营：秩序");
    EXPECT_EQ(Shown(screen->aiInfo->lb_name), "Ai");
    gamenet::NetworkMgr::recMsgId = 0;
    own->OnLookUp();
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"蠢货！这是你自己！！"});
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 0);
    own->arena = Entry(2, 55);
    own->OnLookUp();
    ASSERT_EQ(int(gamenet::NetworkMgr::recMsgId), 107);
    EXPECT_EQ(msg::LookUpInfo::Deserialize(SentBody())->get_Id(), 55u);
}

// What the buttons, the tab and the rows' buttons do once Start has wired them; entering asks for
// the arena data.
TEST_F(ArenaScreenTest, TheButtonsTabAndRowButtonsAreWiredAtStart)
{
    Ref<UIArena> screen = Open();
    gamenet::NetworkMgr::recMsgId = 0;
    screen->OnEnter();
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 59);
    Answer(screen, {Entry(3, kOwnId), Entry(2, 30)}, {Entry(1, kOwnId)});
    Frame(); // the rows' Start
    auto click = [](Ref<uikit::UIButton> button) { uikit::EventDelegate::Execute(button->onClick); };
    click(screen->bt_join);
    EXPECT_FALSE(screen->isJoin);
    uikit::EventDelegate::Execute(screen->tg_arena->onChange);
    EXPECT_TRUE(screen->isJoin) << "the tab leaves the queue";
    gameui::ClearRecordedCalls();
    click(screen->bt_buy);
    UIGlobal::playerdata->set_ArenaChallenge(0);
    click(screen->arenaMsgs->Get(1)->bt_challenge);
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIBoxManager.CommonBuy(2)", "UIBoxManager.CommonBuy(2)"}));
    click(RowAt<UIArenaRankMsg>(screen->rankGrid, 0)->bt_formation);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"蠢货！这是你自己！！"});
    click(screen->bt_introduce);
    EXPECT_EQ(Shown(screen->introduceMsg->lb_curRank).find("当前排名 "), 0u);
    click(screen->bt_close_introduce);
    EXPECT_EQ(screen->introduceMsg->items->Count(), 0);
    click(screen->bt_challengeMsg);
    EXPECT_TRUE(screen->ui_challengeMsg->get_activeSelf());
    click(screen->bt_moreRank);
    EXPECT_TRUE(screen->ui_moreRank->get_activeSelf());
    Frames(4);
    EXPECT_EQ(screen->moreRank->go_msg->Count(), 1);
    click(screen->moreRank->bt_exit);
    EXPECT_EQ(screen->moreRank->go_msg->Count(), 0);
}

class ArenaChallengeTest : public ArenaScreenTest
{
protected:
    void SetUp() override
    {
        ArenaScreenTest::SetUp();
        // Every pool hero of every grade, strength 100 growing 2.5 a level.
        auto heroes = New<TableOf<ConfigsData::Hero>>();
        for (uint32_t grade : {1u, 3u, 5u, 7u})
            for (uint32_t base : kPool)
            {
                auto row = New<ConfigsData::Hero>();
                row->id = base * 100 + grade;
                row->quality = 2;
                row->str = 100.0f;
                row->addStr = 2.5f;
                heroes->Add(row->id, row);
            }
        ConfigsData::cfg_hero = heroes;
        m_Screen = Open().Get();
    }
    static Ref<tavrec::vm::corlib::MemoryStream> Challenge(uint32_t result, uint32_t slot)
    {
        auto answer = New<msg::ChallengeArena>();
        answer->set_Slot(slot);
        answer->set_Result(result);
        auto data = New<msg::FightData>();
        auto info = New<msg::HeadInfo>();
        info->set_Name(tavrec::vm::String::New("Rival"));
        info->set_Score(6500);
        info->set_Head(12);
        data->set_Info(info);
        auto rune = New<msg::Rune>();
        rune->set_Id(10050);
        rune->set_Slot(1);
        data->set_Rune(ListOf(Entries<msg::Rune>{rune}));
        answer->set_Data(data);
        return AnswerBody(answer);
    }
    tavrec::gc::Root<UIArena> m_Screen;
};

// A computer team by the challenged rank, over 1,000 seeds: the rank's tier (level, heroes, pool
// grade, runes), distinct heroes and cells 1 to 5, one leader, slots 1 to N; the owner from the
// answer's head; the battle kind, the way back and the battle scene.
TEST_F(ArenaChallengeTest, AComputerOpponentIsBuiltForTheChallengedRank)
{
    struct Tier
    {
        uint32_t slot, level;
        int heroes;
        uint32_t grade;
        int runes;
    };
    const Tier tiers[] = {{2, 48, 5, 7, 6}, {10, 48, 5, 7, 6}, {11, 35, 5, 5, 6},
                          {500, 20, 5, 3, 6}, {501, 10, 4, 1, 6}, {1, 10, 4, 1, 0}};
    for (uint32_t seed = 1; seed <= 1000; ++seed)
    {
        const Tier& t = tiers[seed % 6];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", rank " + std::to_string(t.slot));
        GetScriptRandomState() = ScriptRandomStateFromSeed(seed);
        UIGlobal::openUI->Add(gameui::UI::ARENA);
        m_Screen->AnsNetWork(60, Challenge(1, t.slot));
        ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
        const gamebattle::FightData enemy = UIGlobal::enemyData->Get(0);
        ASSERT_EQ(enemy.hero->Count(), t.heroes);
        ASSERT_EQ(enemy.rune->Count(), t.runes);
        std::set<uint32_t> ids, cells;
        int leaders = 0;
        for (int32_t i = 0; i < enemy.hero->Count(); ++i)
        {
            Ref<gamebattle::HeroProperty> hero = enemy.hero->Get(i);
            Ref<msg::Hero> record = hero->hero;
            ASSERT_EQ(record->get_Lv(), t.level);
            ASSERT_EQ(record->get_ActorId() % 100, t.grade);
            ASSERT_NE(std::find(std::begin(kPool), std::end(kPool), record->get_ActorId() / 100), std::end(kPool)) << "a pool hero";
            ASSERT_EQ(hero->slot, uint32_t(i + 1));
            ASSERT_GE(hero->formatSlot, 1u);
            ASSERT_LE(hero->formatSlot, 5u);
            ids.insert(record->get_ActorId());
            cells.insert(hero->formatSlot);
            leaders += hero->leader == 1 ? 1 : 0;
            ASSERT_FLOAT_EQ(hero->str, 100.0f + 2.5f * float(t.level));
        }
        ASSERT_EQ(ids.size(), size_t(t.heroes));
        ASSERT_EQ(cells.size(), size_t(t.heroes));
        ASSERT_EQ(leaders, 1);
        for (int32_t i = 0; i < enemy.rune->Count(); ++i)
        {
            const uint32_t runeIds[] = {10020, 10030, 10040, 10100, 10110, 10130};
            ASSERT_EQ(Ref<msg::Rune>(enemy.rune->Get(i))->get_Id(), runeIds[i]);
            ASSERT_EQ(Ref<msg::Rune>(enemy.rune->Get(i))->get_Slot(), uint32_t(i + 1));
        }
        ASSERT_EQ(Utf8(enemy.Playername), "Rival");
        ASSERT_EQ(enemy.PlayerFighting, 6500u);
        ASSERT_EQ(enemy.PlayerAvatar, 12u);
    }
    EXPECT_EQ(UIGlobal::warType, 2);
    EXPECT_EQ(gameui::UIBackMainScene::backUI, 2);
    EXPECT_EQ(UIGlobal::currentUI, gameui::UI::FIGHTING);
    EXPECT_EQ(UIGlobal::openUI->Count(), 0);
}

// A player's team is taken as sent; the refusals: "not yet" as a tip, any other as a general
// failure tip with its code logged, and so a computer team the hero table cannot build; the enemy
// record untouched and no battle.
TEST_F(ArenaChallengeTest, APlayersTeamIsTakenAsSentAndARefusalSaysWhy)
{
    m_Screen->AnsNetWork(60, Challenge(0, 4));
    ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
    const gamebattle::FightData enemy = UIGlobal::enemyData->Get(0);
    EXPECT_EQ(Utf8(enemy.Playername), "Rival");
    ASSERT_EQ(enemy.rune->Count(), 1);
    EXPECT_EQ(Ref<msg::Rune>(enemy.rune->Get(0))->get_Id(), 10050u);
    EXPECT_NE(enemy.hero.Get(), nullptr);
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});
    struct Case
    {
        uint32_t result, slot;
        std::vector<std::string> tips, confirms;
        const char* logged;
    };
    // A hero table without the 05 pool cannot build rank 11's computer team: no battle to fight,
    // told by the confirm box.
    for (uint32_t base : kPool)
        ConfigsData::cfg_hero->Remove(base * 100 + 5);
    for (const Case& c : {Case{3, 4, {"挑战时间未到"}, {}, nullptr}, Case{2, 4, {"挑战失败"}, {}, "refused with Result 2"},
                          Case{4, 4, {"挑战失败"}, {}, "refused with Result 4"},
                          Case{1, 11, {}, {"0|提示|数据异常"}, "no computer team for rank 11"}})
    {
        SCOPED_TRACE(c.result);
        UIGlobal::commonTips->Clear();
        gameui::UIPopupManager::confirms->Clear();
        gameui::ClearRecordedCalls();
        UIGlobal::warType = 0;
        ovrintest::LogCapture log;
        m_Screen->AnsNetWork(60, Challenge(c.result, c.slot));
        EXPECT_EQ(PendingTips(), c.tips);
        EXPECT_EQ(PendingConfirms(), c.confirms);
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(log.HasMessageContaining(c.logged));
        }
        EXPECT_EQ(UIGlobal::warType, 0);
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIGlobal.OnLoade(MainGame)"), 0) << "no battle";
        EXPECT_EQ(UIGlobal::enemyData->Count(), 1);
    }
}

// The arena against the game-server double (arena.json), as a player would reach it: signed in as
// A at rank 12, the screen's request brings the ranks 8 to 12 with A's row scrolled into view and
// the top two; the pre-battle screen's challenge of computer rank 11 brings a team of five level-35
// heroes of the 05 pool and the battle; the double's log holds the requests in order.
TEST_F(ArenaChallengeTest, AgainstTheDoubleTheArenaShowsTheLadderAndAComputerChallengeStartsTheBattle)
{
    // On the fixture's fresh socket, which the screen's answer handler is on.
    DoubleSession session(OVRIN_GAME_WORLDS "/arena.json", "arena-a", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10001; })) << "not signed in";
    EXPECT_EQ(UIGlobal::playerdata->get_ArenaChallenge(), 2u);

    m_Screen->OnEnter();
    ASSERT_TRUE(session.Until([&] { return m_Screen->arenaMsgs->Count() == 5; })) << "no arena data";
    EXPECT_EQ(Shown(m_Screen->lb_rank), "12");
    EXPECT_FLOAT_EQ(m_Screen->arenaPanel->get_transform()->get_localPosition().y, 2 * kCell) << "own row fifth";
    EXPECT_EQ(Shown(RowAt<UIArenaRankMsg>(m_Screen->rankGrid, 0)->lb_name), "Warden");
    EXPECT_EQ(Shown(RowAt<UIArenaRankMsg>(m_Screen->rankGrid, 1)->lb_name), "Guard");
    Ref<UIArenaMsg> computer = m_Screen->arenaMsgs->Get(3);
    EXPECT_EQ(Shown(computer->lb_name), "Lancer");

    UIGlobal::enemyData->Clear();
    gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_CHALLENGE_ARENA(computer->arena->get_Slot());
    ASSERT_TRUE(session.Until([] { return UIGlobal::enemyData->Count() == 1; })) << "no challenge answer";
    const gamebattle::FightData enemy = UIGlobal::enemyData->Get(0);
    EXPECT_EQ(Utf8(enemy.Playername), "Lancer");
    EXPECT_EQ(enemy.PlayerFighting, 20000u);
    ASSERT_EQ(enemy.hero->Count(), 5);
    for (int32_t i = 0; i < enemy.hero->Count(); ++i)
    {
        Ref<msg::Hero> hero = Ref<gamebattle::HeroProperty>(enemy.hero->Get(i))->hero;
        EXPECT_EQ(hero->get_Lv(), 35u);
        EXPECT_EQ(hero->get_ActorId() % 100, 5u);
    }
    EXPECT_EQ(enemy.rune->Count(), 6);
    EXPECT_EQ(UIGlobal::warType, 2);
    EXPECT_EQ(UIGlobal::currentUI, gameui::UI::FIGHTING);

    EXPECT_EQ(session.RequestNames(), (std::vector<std::string>{"ID_Login", "ID_PlayerData", "ID_ArenaData", "ID_ChallengeArena"}));
}

// The record rows of the own entry: their age and sentence by kind, way and result; a second
// press shows the same rows again, from the grid's top, closing removes them all.
TEST_F(ArenaScreenTest, TheRecordRowsTellWhoChallengedWhomAndHowLongAgo)
{
    auto tips = New<TableOf<ConfigsData::UIBoxTips>>();
    for (uint32_t id = 10602; id <= 10609; ++id)
    {
        auto row = New<ConfigsData::UIBoxTips>();
        row->id = id;
        row->cncontent = tavrec::vm::String::New((std::to_string(id) + ":{0} at {1}").c_str());
        tips->Add(id, row);
    }
    ConfigsData::cfg_boxTip = tips;
    const std::string red = Utf8(gameui::UIConstValue::get_Red());
    struct Case
    {
        uint32_t age;
        const char* text;
    };
    const Case ages[] = {{30, "1分钟前"},       {61, "2分钟前"},     {3600, "61分钟前"},
                         {3601, "2小时前"},     {86400, "25小时前"}, {86401, "2天前"}};
    Ref<UIArena> screen = Open();
    Ref<msg::Arena> own = Entry(3, kOwnId);
    Entries<msg::ArenaRecord> records;
    for (const Case& c : ages)
    {
        auto record = New<msg::ArenaRecord>();
        record->set_Time(kNow - c.age);
        record->set_Type(1);
        record->set_Way(1);
        record->set_Result(1);
        record->set_Name(tavrec::vm::String::New("Rival"));
        record->set_Slot(8);
        records.push_back(record);
    }
    own->set_Record(ListOf(records));
    Answer(screen, {own}, {});
    screen->challengeMsgGrid->arrangement = uikit::UIGrid::Arrangement::Vertical;
    screen->challengeMsgGrid->cellHeight = kCell;
    // Both presses in one frame: the first press's rows must already be off the grid.
    for (const char* press : {"first press", "second press"})
    {
        SCOPED_TRACE(press);
        screen->OnChallengeMsg();
        EXPECT_TRUE(screen->ui_challengeMsg->get_activeSelf());
        ASSERT_EQ(screen->msgList->Count(), 6);
        ASSERT_EQ(screen->challengeMsgGrid->get_transform()->get_childCount(), 6);
        screen->challengeMsgGrid->Reposition();
        EXPECT_EQ(RowHeights(screen->msgList), (std::vector<float>{0.0f, -kCell, -2 * kCell, -3 * kCell, -4 * kCell, -5 * kCell}));
        for (int32_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(ages[i].age);
            Ref<gameui::UIChallengeMsg> row = RowAt<gameui::UIChallengeMsg>(screen->challengeMsgGrid, i);
            EXPECT_EQ(row->get_gameObject().Get(), Ref<engine::GameObject>(screen->msgList->Get(i)).Get());
            EXPECT_EQ(Shown(row->lb_time), ages[i].text);
            EXPECT_EQ(Shown(row->lb_msg), "10602:" + red + "Rival[-] at " + red + "8[-]");
            EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), "ui_jjc_tzxx_sl");
            EXPECT_EQ(Utf8(row->sp_bg->get_spriteName()), "ui_jm_hdb");
        }
    }
    Frame();
    EXPECT_EQ(CountActiveChildren(screen->challengeMsgGrid), 6);
    screen->OnClose_ChallengeMsg();
    Frame();
    EXPECT_EQ(screen->msgList->Count(), 0);
    EXPECT_EQ(CountActiveChildren(screen->challengeMsgGrid), 0);

    // A lost record of another kind and way.
    Ref<gameui::UIChallengeMsg> row = Copy(screen->go_challengeMsg)->GetComponent<gameui::UIChallengeMsg>();
    auto lost = New<msg::ArenaRecord>();
    lost->set_Time(kNow);
    lost->set_Type(2);
    lost->set_Way(2);
    lost->set_Result(2);
    lost->set_Name(tavrec::vm::String::New("X"));
    lost->set_Slot(1);
    row->Init(lost);
    EXPECT_EQ(Shown(row->lb_msg), "10609:" + red + "X[-] at " + red + "1[-]");
    EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), "ui_jjc_tzxx_sb");
    EXPECT_EQ(Utf8(row->sp_bg->get_spriteName()), "ui_jm_hdb_wkq");
}

// The own band is the key itself or the first key above the rank; a rank beyond the last band
// shows the title alone; every band's line with its reward items.
TEST_F(ArenaScreenTest, TheRankRewardsShowTheOwnBandAndEveryBand)
{
    AddItem(3001, "Coin", "icon_gem");
    auto bands = New<TableOf<ConfigsData::TxtArenaRankReward>>();
    uint32_t rewardNo = 1;
    for (uint32_t key : {1u, 2u, 3u, 10u, 50u})
    {
        auto band = New<ConfigsData::TxtArenaRankReward>();
        band->no = key;
        band->rewardNo = rewardNo++;
        band->noDesc = tavrec::vm::String::New(("Top" + std::to_string(key)).c_str());
        bands->Add(key, band);
    }
    ConfigsData::cfg_arena_rankReward = bands;
    // Reward list n: n items of 3001, amount 100 × n, not growing by level.
    auto rewards = New<TableOf<ConfigsData::TxtFB_Reward>>();
    for (uint32_t n = 1; n <= 5; ++n)
    {
        auto list = New<ConfigsData::TxtFB_Reward>();
        list->id = n;
        for (uint32_t i = 0; i < n; ++i)
        {
            auto reward = New<ConfigsData::TxtReward>();
            reward->itemId = 3001;
            reward->num = 100 * n;
            list->rewards->Add(reward);
        }
        rewards->Add(n, list);
    }
    tavrec::gc::Root<TableOf<ConfigsData::TxtFB_Reward>> rewardsWas(ConfigsData::cfg_Reward.Get());
    ConfigsData::cfg_Reward = rewards;
    Ref<gameui::UIArenaIntroduce> introduce = MakeScreen()->introduceMsg;
    introduce->width = 60;
    introduce->height = 40;
    const std::string blue = Utf8(gameui::UIConstValue::get_Blue()), black = Utf8(gameui::UIConstValue::get_Black());
    struct Case
    {
        uint32_t rank;
        int ownItems; // the own band's reward list has as many items as its number
    };
    for (const Case& c : {Case{7, 4}, Case{10, 4}, Case{1, 1}, Case{51, 0}})
    {
        SCOPED_TRACE(c.rank);
        introduce->Init(Entry(c.rank, kOwnId));
        Frame();
        EXPECT_EQ(Shown(introduce->lb_curRank), "当前排名 " + blue + std::to_string(c.rank) + "[-]\n" + black + "当前排名奖励 ");
        EXPECT_EQ(introduce->lb_curRank->get_transform()->get_childCount(), c.ownItems);
        EXPECT_EQ(introduce->lb_rewardList->get_transform()->get_childCount(), 1 + 2 + 3 + 4 + 5);
        EXPECT_EQ(introduce->items->Count(), c.ownItems + 15) << "the old items removed first";
        EXPECT_EQ(Shown(introduce->lb_rewardList), "Top1: \nTop2: \nTop3: \nTop10: \nTop50: \n");
    }
    introduce->Init(Entry(7, kOwnId));
    Ref<engine::GameObject> first = introduce->items->Get(0);
    EXPECT_EQ(Shown(first->GetComponent<gameui::UIItemBase>()->lb_num), "×400");
    EXPECT_FLOAT_EQ(first->get_transform()->get_localPosition().x, 140.0f);
    EXPECT_FLOAT_EQ(first->get_transform()->get_localPosition().y, -45.0f);
    // The second item of the fourth band (key 10).
    Ref<engine::GameObject> banded = introduce->items->Get(4 + 1 + 2 + 3 + 1);
    EXPECT_FLOAT_EQ(banded->get_transform()->get_localPosition().x, 190.0f);
    EXPECT_FLOAT_EQ(banded->get_transform()->get_localPosition().y, -130.0f);
    introduce->OnClear();
    EXPECT_EQ(introduce->items->Count(), 0);
    ConfigsData::cfg_Reward = rewardsWas.Get();
}

// The full top-ten window after its wait, a second press building it again, its exit removing
// the rows.
TEST_F(ArenaScreenTest, TheFullTopTenListComesAfterItsWait)
{
    Ref<UIArena> screen = Open();
    Entries<msg::Arena> ten;
    for (uint32_t i = 1; i <= 10; ++i)
        ten.push_back(Entry(i, 100 + i));
    Answer(screen, {Entry(20, kOwnId)}, ten);
    Ref<gameui::UIArenaMoreRank> more = screen->moreRank;
    screen->OnMoreRank();
    EXPECT_TRUE(screen->ui_moreRank->get_activeSelf());
    Frame();
    EXPECT_EQ(more->go_msg->Count(), 0) << "waits 0.25 s";
    Frames(3);
    ASSERT_EQ(more->go_msg->Count(), 10);
    EXPECT_EQ(Shown(RowAt<UIArenaRankMsg>(more->grid, 9)->lb_nickname), "[向着炮火前进]");
    more->grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
    more->grid->cellHeight = kCell;
    // One list, in rank order from the grid's top, whether the second press comes after the rows
    // were built or, twice, while they wait.
    const auto oneList = [&] {
        ASSERT_EQ(more->go_msg->Count(), 10);
        ASSERT_EQ(more->grid->get_transform()->get_childCount(), 10);
        more->grid->Reposition();
        std::vector<float> cells;
        for (int32_t i = 0; i < 10; ++i)
        {
            cells.push_back(-kCell * float(i));
            Ref<UIArenaRankMsg> row = RowAt<UIArenaRankMsg>(more->grid, i);
            EXPECT_EQ(row->get_gameObject().Get(), Ref<engine::GameObject>(more->go_msg->Get(i)).Get());
            EXPECT_EQ(Shown(row->lb_rank), std::to_string(i + 1));
            EXPECT_EQ(row->arena->get_PlayerId(), 101u + uint32_t(i));
        }
        EXPECT_EQ(RowHeights(more->go_msg), cells);
    };
    screen->OnMoreRank();
    Frames(4);
    oneList();
    screen->OnMoreRank();
    screen->OnMoreRank();
    Frames(4);
    oneList();
    more->OnExit();
    Frame();
    EXPECT_EQ(more->go_msg->Count(), 0);
    EXPECT_EQ(CountActiveChildren(more->grid), 0);
}

// The entry panel: a tip below level 10, else the rank asked for after its delay; the answer's
// rank and the arena task's progress (completed when the list lacks it).
TEST_F(ArenaScreenTest, TheEntryPanelShowsTheRankAndTheArenaTask)
{
    auto tasks = New<TableOf<ConfigsData::TxtTask>>();
    auto task = New<ConfigsData::TxtTask>();
    task->id = 1010;
    task->taskTime = 3;
    tasks->Add(1010, task);
    ConfigsData::cfg_task = tasks;
    Ref<engine::GameObject> go = MakeObject("ArenaEntry");
    Ref<gameui::UIArenaInterface> panel = Add<gameui::UIArenaInterface>(go);
    panel->lb_rank = Label("Rank", go);
    panel->lb_progress = Label("Progress", go);
    panel->bt_enter = Add<uikit::UIButton>(MakeObject("Enter", go));
    panel->ui = MakeObject("Ui", go);
    panel->ui->SetActive(false);
    Frame();
    EXPECT_EQ(gameui::UIArenaInterface::instance.Get(), panel.Get());

    UIGlobal::playerdata->set_Lv(9);
    gamenet::NetworkMgr::recMsgId = 0;
    panel->OnEnter();
    Frames(3);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"竞技场10级开放"});
    EXPECT_FALSE(panel->ui->get_activeSelf());
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 0);
    UIGlobal::playerdata->set_Lv(10);
    panel->OnEnter();
    EXPECT_TRUE(panel->ui->get_activeSelf());
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 0) << "sent after 0.25 s";
    Frames(3);
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 186);

    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> held; // task id, count
        const char* progress;
    };
    const Case cases[] = {
        {"more than needed", {{1003, 1}, {1010, 5}}, "任务完成进度：3/3"},
        {"under way", {{1010, 1}}, "任务完成进度：1/3"},
        {"not in the list", {{1003, 1}}, "任务已完成！"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto data = New<msg::TaskData>();
        Entries<msg::Task> held;
        for (auto [id, num] : c.held)
        {
            held.push_back(New<msg::Task>());
            held.back()->set_TaskId(id);
            held.back()->set_Num(num);
        }
        data->set_Tasks(ListOf(held));
        UIGlobal::taskData = data;
        auto info = New<msg::ArenaInfo>();
        info->set_Slot(42);
        panel->AnsNetWork(186, AnswerBody(info));
        EXPECT_EQ(Shown(panel->lb_rank), "当前排名42");
        EXPECT_EQ(Shown(panel->lb_progress), c.progress);
    }
    panel->AnsNetWork(59, AnswerBody(New<msg::ArenaInfo>()));
    EXPECT_EQ(Shown(panel->lb_rank), "当前排名42") << "other answers ignored";
    engine::Object::Destroy(go);
    Frame();
    EXPECT_EQ(gameui::UIArenaInterface::instance.Get(), nullptr);
}

// The PvP sign-up alternates by its button and is always cancelled on leaving; the chat line
// refuses an empty text and sends blanks as typed.
TEST_F(ArenaScreenTest, ThePvpSignUpAndChatLine)
{
    Ref<engine::GameObject> go = MakeObject("Pvp");
    Ref<gameui::UIPVP> pvp = Add<gameui::UIPVP>(go);
    pvp->bt_apply = Add<uikit::UIButton>(MakeObject("Apply", go));
    pvp->lb_apply = Label("ApplyText", go);
    pvp->go_state = MakeObject("Waiting", go);
    pvp->go_state->SetActive(false);
    Frame();
    EXPECT_EQ(gameui::UIPVP::instance.Get(), pvp.Get());
    GameLogOn logOn;
    ovrintest::LogCapture log;
    pvp->OnApply();
    EXPECT_EQ(Shown(pvp->lb_apply), "取消报名");
    EXPECT_TRUE(pvp->go_state->get_activeSelf());
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 160);
    pvp->OnApply();
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 161);
    EXPECT_EQ(Shown(pvp->lb_apply), "报名");
    EXPECT_FALSE(pvp->go_state->get_activeSelf());
    EXPECT_TRUE(pvp->isApply) << "as it started";
    gamenet::NetworkMgr::recMsgId = 0;
    pvp->OnExit();
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 161) << "leaving unsigned still cancels";
    pvp->OnApply();
    pvp->OnExit();
    EXPECT_TRUE(pvp->isApply);
    EXPECT_EQ(Shown(pvp->lb_apply), "报名");
    EXPECT_FALSE(pvp->go_state->get_activeSelf());
    EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_JoinArenaPk"), 2u);
    EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_CancelArenaPk"), 3u);

    Ref<engine::GameObject> chatGo = MakeObject("PvpChat");
    Ref<gameui::UIPvpChat> chat = Add<gameui::UIPvpChat>(chatGo);
    chat->input_content = Add<uikit::UIInput>(MakeObject("Input", chatGo));
    chat->bt_send = Add<uikit::UIButton>(MakeObject("Send", chatGo));
    Frame();
    gamenet::NetworkMgr::recMsgId = 0;
    chat->input_content->set_value(tavrec::vm::String::New(""));
    chat->OnSend();
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"请输入内容，再点发送!"});
    EXPECT_EQ(int(gamenet::NetworkMgr::recMsgId), 0);
    chat->input_content->set_value(tavrec::vm::String::New("   "));
    chat->OnSend();
    ASSERT_EQ(int(gamenet::NetworkMgr::recMsgId), 82);
    Ref<msg::Chat> sent = msg::Chat::Deserialize(SentBody());
    EXPECT_EQ(sent->get_Type(), 2u);
    EXPECT_EQ(Utf8(sent->get_Content()), "   ");
    EXPECT_EQ(Utf8(chat->input_content->get_value()), "   ") << "not cleared";
}
}
}

// A player's battle data that cannot be fought, or a challenge answer that does not decode, is refused whole.
namespace uikittest
{
namespace
{
// The opponent's battle data: its head, the heroes it carries by Cid (99 an actor the tables lack),
// their team, and the formation's cells naming them. Fought as sent when it holds; a formation
// naming a hero it does not carry or the tables lack, a cell past the nine, two heroes on one cell,
// an answer without battle data or without its head (a player's or a computer's) and a body cut
// short are each refused with their reason logged and the confirm box's "数据异常", the enemy
// record kept and no battle.
TEST_F(ArenaChallengeTest, APlayersBattleDataThatCannotBeFoughtIsRefusedWithItsReason)
{
    auto battleData = [](const std::vector<std::pair<uint32_t, uint32_t>>& cells, const std::vector<uint32_t>& carried) {
        return PlayersBattleData(cells, carried, [](size_t i, uint32_t cid) { return cid == 99 ? 999999u : kPool[i] * 100 + 1; });
    };
    auto answerOf = [](uint32_t result, Ref<msg::FightData> data) {
        auto answer = New<msg::ChallengeArena>();
        answer->set_Slot(4);
        answer->set_Result(result);
        if (data.Get() != nullptr)
            answer->set_Data(data);
        return answer;
    };
    auto challenge = [&](const std::vector<std::pair<uint32_t, uint32_t>>& cells, const std::vector<uint32_t>& carried) {
        Ref<msg::FightData> data = battleData(cells, carried);
        data->set_Info(New<msg::HeadInfo>());
        return AnswerBody(answerOf(0, data));
    };
    // The pool heroes' rows name skill 0 and primary 1: rows of them let their records build.
    const HeroRecordTables tables;
    m_Screen->AnsNetWork(60, challenge({{1, 11}, {5, 12}}, {11, 12}));
    ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
    ASSERT_EQ(UIGlobal::enemyData->Get(0).hero->Count(), 2);
    EXPECT_EQ(gameui::RecordedCalls(), std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"});
    auto expectRefused = [&](const std::string& logged, Ref<tavrec::vm::corlib::MemoryStream> body) {
        UIGlobal::commonTips->Clear();
        gameui::UIPopupManager::confirms->Clear();
        gameui::ClearRecordedCalls();
        ovrintest::LogCapture log;
        m_Screen->AnsNetWork(60, body);
        EXPECT_TRUE(log.HasMessageContaining(logged)) << log.ConsoleText();
        EXPECT_EQ(PendingTips(), std::vector<std::string>{});
        EXPECT_EQ(PendingConfirms(), std::vector<std::string>{"0|提示|数据异常"});
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIGlobal.OnLoade(MainGame)"), 0) << "no battle";
        ASSERT_EQ(UIGlobal::enemyData->Count(), 1);
        EXPECT_EQ(UIGlobal::enemyData->Get(0).hero->Count(), 2) << "the record stored before stays";
    };
    for (const BattleDataFault& c : BattleDataFaults())
    {
        SCOPED_TRACE(c.fault);
        expectRefused(std::string("ChallengeArena: the opponent's battle data: ") + c.logged, challenge(c.cells, c.carried));
    }
    for (uint32_t result : {0u, 1u})
    {
        SCOPED_TRACE("result " + std::to_string(result));
        expectRefused("ChallengeArena: the answer carries no battle data", AnswerBody(answerOf(result, nullptr)));
        expectRefused("ChallengeArena: the battle data carries no head",
                      AnswerBody(answerOf(result, battleData({{1, 11}, {5, 12}}, {11, 12}))));
    }
    // A body cut short of its last field is no answer: refused the same way.
    auto whole = msg::ChallengeArena::SerializeToBytes(msg::ChallengeArena::Deserialize(challenge({{1, 11}, {5, 12}}, {11, 12})));
    auto cut = tavrec::vm::ArrayOf<uint8_t>::New(whole->Length() - 3);
    std::copy(whole->Data(), whole->Data() + cut->Length(), cut->Data());
    expectRefused("ChallengeArena: the answer does not decode", New<tavrec::vm::corlib::MemoryStream>(cut));
}

// A row's avatar by its head: a head the icon table holds draws its icon; one it lacks is logged
// as "HeroId:<head>,is error" and the row keeps its sprite, as does head 0 (the rooms' seats and the
// camp battle's ranking draw theirs the same way).
TEST_F(ArenaScreenTest, ARowsAvatarOfAHeadTheIconTableLacksIsLoggedAndTheRowKeepsItsSprite)
{
    tavrec::gc::Root<TableOf<ConfigsData::TxtHeadIcon>> kept;
    kept = ConfigsData::cfg_headIcon.Get();
    auto heads = New<TableOf<ConfigsData::TxtHeadIcon>>();
    auto head = New<ConfigsData::TxtHeadIcon>();
    head->id = 40;
    head->icon = tavrec::vm::String::New("head_40");
    heads->Add(40, head);
    ConfigsData::cfg_headIcon = heads;
    Ref<UIArena> screen = MakeScreen();
    const struct
    {
        uint32_t head;
        const char* sprite;
        bool logged;
    } cases[] = {{40, "head_40", false}, {41, "prefab", true}, {0, "prefab", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.head);
        for (Ref<engine::GameObject> prefab : {screen->go_arena, screen->go_rank})
        {
            Ref<engine::GameObject> go = Copy(prefab);
            Ref<uikit::UISprite> icon = go->GetComponent<UIArenaMsg>().Get() != nullptr ? go->GetComponent<UIArenaMsg>()->sp_icon
                                                                                       : go->GetComponent<UIArenaRankMsg>()->sp_icon;
            icon->set_spriteName(tavrec::vm::String::New("prefab"));
            ovrintest::LogCapture log;
            if (Ref<UIArenaMsg> row = go->GetComponent<UIArenaMsg>(); row.Get() != nullptr)
                row->Init(Entry(12, 9, "Foe", 777, c.head));
            else
                go->GetComponent<UIArenaRankMsg>()->Init(Entry(2, 9, "Foe", 777, c.head));
            EXPECT_EQ(Utf8(icon->get_spriteName()), c.sprite);
            EXPECT_EQ(log.HasMessageContaining("HeroId:" + std::to_string(c.head) + ",is error"), c.logged) << log.ConsoleText();
        }
    }
    ConfigsData::cfg_headIcon = kept.Get();
}

// A second arena answer in the frame of the first redraws both lists from their grids' tops, and
// an answer with fewer opponents leaves no gap.
TEST_F(ArenaScreenTest, ARedrawInOneFrameLaysTheNewRowsOutFromTheTop)
{
    Ref<UIArena> screen = Open();
    for (Ref<uikit::UIGrid> grid : {screen->rankGrid, screen->arenaGrid})
    {
        grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
        grid->cellHeight = kCell;
    }
    const auto heights = [](Ref<uikit::UIGrid> grid) {
        grid->Reposition();
        std::vector<float> shown;
        Ref<engine::Transform> at = grid->get_transform();
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            shown.push_back(Ref<engine::Transform>(at->GetChild(i))->get_localPosition().y);
        return shown;
    };
    Answer(screen, {Entry(41, kOwnId, "Me"), Entry(42, 202), Entry(43, 203)}, {Entry(1, 101), Entry(2, 102)});
    Frame();
    Answer(screen, {Entry(41, kOwnId, "Me"), Entry(42, 202), Entry(43, 203)}, {Entry(1, 101), Entry(2, 102)});
    EXPECT_EQ(heights(screen->rankGrid), (std::vector<float>{0.0f, -kCell}));
    EXPECT_EQ(heights(screen->arenaGrid), (std::vector<float>{0.0f, -kCell, -2 * kCell}));
    Answer(screen, {Entry(41, kOwnId, "Me"), Entry(43, 203)}, {Entry(1, 101)});
    EXPECT_EQ(heights(screen->rankGrid), (std::vector<float>{0.0f}));
    EXPECT_EQ(heights(screen->arenaGrid), (std::vector<float>{0.0f, -kCell}));
    Frame();
    EXPECT_EQ(screen->list_go_rank->Count(), 3);
}
}
}
