// The world boss screen over a prefab-like set-up and the tests' own boss and reward rows: the
// fighting state (health, the top ten, the player's own rank), the waiting state (also with parts
// missing), the revive countdown on the server's clock, the battle and revival answers, the
// revival confirmation and its switch, the ranking and reward panels; and the result box.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BossData.tav.h"
#include "Game/Msg/Classes/BossFight.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerBoss.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RankBoss.tav.h"
#include "Game/Msg/Classes/Relive.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/BattleMode/UIBoss.tav.h"
#include "Game/UI/Common/UIBossFinish.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIDropItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIState.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIBoss;
using gameui::UIBossRankMsg;
using gameui::UIGlobal;
namespace corlib = tavrec::vm::corlib;

// Maps an unsigned id to a row object, the form the ConfigsData tables take, so a table built here
// can stand in for the one in the static field.
template <class Row>
using TableOf = corlib::Dictionary<uint32_t, Ref<Row>>;

// Rows in an answer that carry this id are read as the player's own, since SetUp gives the same id
// to UIGlobal::playerdata.
constexpr uint32_t kOwnId = 10001;
// Seconds on the server's clock. SetUp puts them in UITimer::second, and the revive times below
// are offsets from them.
constexpr uint32_t kNow = 1798790400;

// One row of a ranking before it becomes a message. The name is a bare pointer, so the string
// behind it has to stay alive and unmoved until Player has read it.
struct Standing
{
    uint32_t id;
    const char* name;
    uint32_t damage, slot;
};

// Puts its own boss, reward and item rows, player and clock into static state that the screen
// reads. All of it is shared by the whole process, so whatever SetUp or a test changes there has
// to be put back in TearDown.
class BossTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        BindKeepAcrossLoads(); // the battle answer switches to the battle level
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Ref<TableOf<ConfigsData::TxtBossData>> bossesWas = ConfigsData::cfg_bossData;
        // The table in place before the test is held in a member root, because the static field
        // stops referring to it a few lines on and TearDown still needs it.
        m_Bosses = bossesWas.Get();
        Ref<TableOf<ConfigsData::TxtBossRewards>> rewardRowsWas = ConfigsData::cfg_bossReward;
        m_RewardRows = rewardRowsWas.Get();
        Ref<TableOf<ConfigsData::TxtFB_Reward>> rewardsWas = ConfigsData::cfg_Reward;
        m_Rewards = rewardsWas.Get();
        auto bosses = tavrec::vm::New<TableOf<ConfigsData::TxtBossData>>();
        auto boss = tavrec::vm::New<ConfigsData::TxtBossData>();
        boss->id = 7;
        boss->name = Text("Dragon");
        boss->property = tavrec::vm::New<ConfigsData::TxtProperty>();
        // The full health that the health bar and its label are measured against: an answer with
        // 5000 left shows as 5000/20000, a quarter of the bar.
        boss->property->con = 20000;
        bosses->Set(7u, boss);
        ConfigsData::cfg_bossData = bosses;
        auto rows = tavrec::vm::New<TableOf<ConfigsData::TxtBossRewards>>();
        // The two rows point at reward lists 501 and 502, but only 501 is filled in below. The
        // second row therefore covers a reward whose list is not in the table.
        for (uint32_t id : {1u, 2u})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtBossRewards>();
            row->id = id;
            row->rewardsId = 500 + id;
            row->desc = Text(("rank " + std::to_string(id)).c_str());
            rows->Set(id, row);
        }
        ConfigsData::cfg_bossReward = rows;
        auto rewards = tavrec::vm::New<TableOf<ConfigsData::TxtFB_Reward>>();
        auto list = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
        // Both items also get a row in the item table below, so reward list 501 yields two icons.
        // An id such as 777 has no row there and serves as the unknown item.
        for (uint32_t item : {3001u, 1001u})
        {
            auto reward = tavrec::vm::New<ConfigsData::TxtReward>();
            reward->itemId = item;
            reward->num = 5;
            list->rewards->Add(reward);
        }
        rewards->Set(501u, list);
        ConfigsData::cfg_Reward = rewards;
        AddItem(3001, "Sword", "icon_sword");
        AddItem(1001, "Silver", "icon_stone");
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_PlayerId(kOwnId);
        player->set_Gold(320);
        player->set_Lv(10);
        UIGlobal::playerdata = player;
        gameui::UITimer::second = kNow;
        gameui::UIBackMainScene::backUI = gameui::UIBackMainScene::NULL_UI;
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    }
    void TearDown() override
    {
        gameui::UIBoxManager::instance = nullptr;
        gameui::UIBackMainScene::backUI = gameui::UIBackMainScene::NULL_UI;
        // Ticking the switch in a test sets this static to false. Left that way, the next test's
        // revival would skip its confirmation.
        gameui::UIState::bossRevive = true;
        // The saved tables go back before the base fixture is torn down, so no later test finds
        // the rows made here.
        ConfigsData::cfg_bossData = m_Bosses.Get();
        ConfigsData::cfg_bossReward = m_RewardRows.Get();
        ConfigsData::cfg_Reward = m_Rewards.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    Ref<uikit::UILabel> Label(const char* name, engine::GameObject* parent) { return Add<uikit::UILabel>(MakeObject(name, parent)); }
    Ref<uikit::UIButton> Button(const char* name, engine::GameObject* parent) { return Add<uikit::UIButton>(MakeObject(name, parent)); }
    // A label whose text was never set reads as an empty string here, so a test can compare it
    // without a null check of its own.
    static std::string LabelOf(Ref<uikit::UILabel> label)
    {
        tavrec::vm::StringRef text = label->get_text();
        return text.Get() != nullptr ? Utf8(text) : std::string();
    }
    // Reads the object's own flag only: a panel switched on under an inactive parent still counts
    // as shown.
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    // Each player gets level 30, which is where the "Lv.30" in the ranking row comes from.
    static Ref<msg::PlayerBoss> Player(const Standing& s)
    {
        auto player = tavrec::vm::New<msg::PlayerBoss>();
        player->set_PlayerId(s.id);
        player->set_Name(Text(s.name));
        player->set_Damage(s.damage);
        player->set_Slot(s.slot);
        player->set_Lv(30);
        return player;
    }
    // Keeps the order given. The screen thus receives the rows as the test listed them, and any
    // sorting that shows up in a label is the screen's own work.
    static Ref<corlib::List<Ref<msg::PlayerBoss>>> Players(const std::vector<Standing>& standings)
    {
        auto list = tavrec::vm::New<corlib::List<Ref<msg::PlayerBoss>>>();
        for (const Standing& s : standings)
            list->Add(Player(s));
        return list;
    }
    // Counts a line only when a newline ends it: "A\nB\n" gives two lines, an empty text none, and
    // "A\nB" would give just "A". That suits the top ten label, where each entry ends in a
    // newline.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    // The tables to restore. They are roots rather than plain references because the fixture
    // object lives outside the managed heap.
    tavrec::gc::Root<TableOf<ConfigsData::TxtBossData>> m_Bosses;
    tavrec::gc::Root<TableOf<ConfigsData::TxtBossRewards>> m_RewardRows;
    tavrec::gc::Root<TableOf<ConfigsData::TxtFB_Reward>> m_Rewards;
};

// Builds a whole UIBoss by hand and talks to it as the game does: answers go in as serialized
// bytes through AnsNetWork, taps as calls of its handlers, and requests are seen in
// NetworkMgr::recMsgId.
class BossScreenTest : public BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        Ref<engine::GameObject> go = MakeObject("Boss");
        m_Screen = Add<UIBoss>(go).Get();
        m_Screen->bt_hurtRank = Button("Ranking", go);
        m_Screen->bt_rewards = Button("Rewards", go);
        m_Screen->bt_attack = Button("Attack", go);
        m_Screen->bt_revive = Button("Revive", go);
        m_Screen->bt_confirmRevive = Button("ConfirmRevive", go);
        m_Screen->bt_exitRank = Button("CloseRanking", go);
        m_Screen->bt_exitRewards = Button("CloseRewards", go);
        // The braced list compiles only while every pair has the same type, so just the label
        // fields fit in it. A field of another type, such as the slider, needs a line of its own.
        for (auto [field, name] : {std::pair{&UIBoss::lb_killer, "Killer"}, std::pair{&UIBoss::lb_top_three, "TopThree"},
                                   std::pair{&UIBoss::lb_top_ten, "TopTen"}, std::pair{&UIBoss::lb_myHurt, "MyDamage"},
                                   std::pair{&UIBoss::lb_myRank, "MyRank"}, std::pair{&UIBoss::lb_bossHP, "Health"},
                                   std::pair{&UIBoss::lb_bossName, "Name"}, std::pair{&UIBoss::lb_bossName2, "Name2"},
                                   std::pair{&UIBoss::lb_reviveTime, "ReviveTime"}, std::pair{&UIBoss::lb_gold, "Gold"}})
            (m_Screen.Get()->*field) = Label(name, go).Get();
        m_Screen->sl_bossHP = Add<uikit::UISlider>(MakeObject("HealthBar", go));
        m_Screen->ui_fight = MakeObject("Fighting", go);
        m_Screen->ui_ready = MakeObject("Waiting", go);
        m_Screen->ui_revive = MakeObject("ReviveBox", go);
        // Hidden from the start, so that a test finding it shown knows OnRevive did it.
        m_Screen->ui_revive->SetActive(false);
        m_Screen->tg_revive = Add<uikit::UIToggle>(MakeObject("DoNotAsk", go));
        m_Screen->ui_rank = MakeObject("RankPanel", go);
        m_Screen->rankGrid = Add<uikit::UIGrid>(MakeObject("RankGrid", m_Screen->ui_rank));
        // The row that the ranking copies. It hangs under the screen and not under RankGrid, so a
        // count of the grid's children takes in only the copies.
        Ref<engine::GameObject> row = MakeObject("RankRow", go);
        Ref<UIBossRankMsg> rankRow = Add<UIBossRankMsg>(row);
        rankRow->lb_name = Label("Name", row);
        rankRow->lb_rank = Label("Rank", row);
        rankRow->lb_damage = Label("Damage", row);
        rankRow->lb_lv = Label("Lv", row);
        rankRow->bt_formation = Button("Formation", row);
        rankRow->sp_rank = Add<uikit::UISprite>(MakeObject("Medal", row));
        row->SetActive(false);
        m_Screen->go_rankMsg = row;
        m_Screen->ui_rewards = MakeObject("RewardPanel", go);
        m_Screen->rewardGrid = Add<uikit::UIGrid>(MakeObject("RewardGrid", m_Screen->ui_rewards));
        Ref<engine::GameObject> rewardRow = MakeObject("RewardRow", go);
        Ref<gameui::UIBossRewardMsg> reward = Add<gameui::UIBossRewardMsg>(rewardRow);
        reward->lb_title = Label("Title", rewardRow);
        reward->itemGrid = Add<uikit::UIGrid>(MakeObject("Items", rewardRow));
        // The icon template sits beside the Items grid for the same reason: the two children
        // expected there are the icons made from the reward list.
        Ref<engine::GameObject> icon = MakeObject("Icon", rewardRow);
        Ref<gameui::UIDropItem> drop = Add<gameui::UIDropItem>(icon);
        drop->sp_icon = Add<uikit::UISprite>(MakeObject("Sprite", icon));
        icon->SetActive(false);
        reward->go_item = icon;
        rewardRow->SetActive(false);
        m_Screen->go_rewardMsg = rewardRow;
        Frame(); // Start
        // Cleared after Start has run, so that a non-zero id later on comes from what the test
        // itself did.
        gamenet::NetworkMgr::recMsgId = 0;
    }
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        // The static would otherwise still name the destroyed screen when the next test begins.
        UIBoss::instance = nullptr;
        BossTest::TearDown();
    }

    // Sends the fighting state as answer 132. The default id 7 is the only boss in the table; any
    // other id takes the path for an unknown boss.
    void Fighting(uint64_t con, const std::vector<Standing>& standings, uint32_t id = 7)
    {
        auto answer = tavrec::vm::New<msg::BossData>();
        answer->set_Con(con);
        answer->set_Id(id);
        answer->set_Rank(Players(standings));
        m_Screen->AnsNetWork(132, tavrec::vm::New<corlib::MemoryStream>(msg::BossData::SerializeToBytes(answer)));
    }
    // Sends the waiting state as answer 124. A null pointer leaves that field of the message
    // unset, which is how the tests get an incomplete answer.
    void Waiting(const Standing* killer, const std::vector<Standing>* ten)
    {
        auto answer = tavrec::vm::New<msg::RankBoss>();
        answer->set_BossId(7);
        if (killer != nullptr)
            answer->set_Kill(Player(*killer));
        if (ten != nullptr)
            answer->set_Ten(Players(*ten));
        m_Screen->AnsNetWork(124, tavrec::vm::New<corlib::MemoryStream>(msg::RankBoss::SerializeToBytes(answer)));
    }
    // The message type and the id have to be paired by the caller, BossFight with 126 and Relive
    // with 134; nothing here checks that they match.
    template <class Message>
    void Result(int id, uint32_t result)
    {
        auto answer = tavrec::vm::New<Message>();
        answer->set_Result(result);
        m_Screen->AnsNetWork(id, tavrec::vm::New<corlib::MemoryStream>(Message::SerializeToBytes(answer)));
    }

    tavrec::gc::Root<UIBoss> m_Screen;
};

TEST_F(BossScreenTest, TheFightShowsHealthTheTopTenAndTheOwnRankBelowThem)
{
    // Eleven others from 1100 to 2100 damage, the player first in the list with 50.
    std::vector<std::string> names = {"Me"};
    // All names are in the vector before the first c_str() is taken. A push_back after that could
    // move the strings and leave the standings with dangling pointers.
    for (uint32_t i = 1; i <= 11; ++i)
        names.push_back("P" + std::to_string(i));
    std::vector<Standing> twelve = {{kOwnId, names[0].c_str(), 50, 12}};
    // Damage rises with the slot, so P11 has slot 11 but the most damage. Sorted by damage the
    // tenth is P2 with 1200, while P1 with 1100 and the player with 50 fall outside the ten.
    for (uint32_t i = 1; i <= 11; ++i)
        twelve.push_back({20000 + i, names[i].c_str(), 1000 + 100 * i, i});
    Fighting(5000, twelve);
    EXPECT_TRUE(Shown(m_Screen->ui_fight));
    EXPECT_FALSE(Shown(m_Screen->ui_ready));
    EXPECT_FLOAT_EQ(m_Screen->sl_bossHP->get_value(), 0.25f);
    EXPECT_EQ(LabelOf(m_Screen->lb_bossHP), "5000/20000");
    EXPECT_EQ(LabelOf(m_Screen->lb_bossName), "Dragon");
    EXPECT_EQ(LabelOf(m_Screen->lb_bossName2), "Dragon");
    EXPECT_EQ(LabelOf(m_Screen->lb_gold), "320");
    const std::vector<std::string> lines = Lines(LabelOf(m_Screen->lb_top_ten));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "[FFFF00]1[-] P11 [FF0000]2100[-]");
    EXPECT_EQ(lines[9], "[FFFF00]10[-] P2 [FF0000]1200[-]");
    // Eleven players did more than 50, so the own rank is 12 although the player came first in the
    // list and has no line in the top ten.
    EXPECT_EQ(LabelOf(m_Screen->lb_myRank), "12");
    EXPECT_EQ(LabelOf(m_Screen->lb_myHurt), "50");
    // The answer also leaves the boss and its health in UIGlobal, outside the screen.
    EXPECT_EQ(UIGlobal::bossId, 7u);
    EXPECT_EQ(int64_t(UIGlobal::bossCon), 5000);

    // Equal damages both stand; a boss the table lacks leaves health and name as they were.
    ovrintest::LogCapture log;
    GameLogOn logOn;
    // The player's 400 beats the two 300s, so the rank is 1 in spite of slot 3 and the last place
    // in the list. Boss 99 has no full health to measure 900 against, hence the old label.
    Fighting(900, {{1, "A", 300, 1}, {2, "B", 300, 2}, {kOwnId, "Me", 400, 3}}, 99);
    EXPECT_EQ(Lines(LabelOf(m_Screen->lb_top_ten)).size(), 3u);
    EXPECT_EQ(LabelOf(m_Screen->lb_myRank), "1");
    EXPECT_EQ(LabelOf(m_Screen->lb_bossHP), "5000/20000");
    EXPECT_EQ(LabelOf(m_Screen->lb_bossName), "Dragon");
    EXPECT_EQ(log.CountMessagesContaining("boss 99 is not in the boss table"), 1u);

    // An empty ranking and one of 500 players.
    Fighting(100, {});
    EXPECT_EQ(LabelOf(m_Screen->lb_top_ten), "");
    // All 500 entries are alike in id, damage and slot, so neither sorting nor ties can thin them
    // out; only the limit of ten does.
    std::vector<Standing> crowd(500, Standing{30000, "X", 10, 0});
    Fighting(100, crowd);
    EXPECT_EQ(Lines(LabelOf(m_Screen->lb_top_ten)).size(), 10u);
}

TEST_F(BossScreenTest, TheReviveCountdownReadsTheServersClock)
{
    // The screen reads this same object, so each later set_ReliveTime changes what its next update
    // shows.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_ReliveTime(kNow + 7);
    Fighting(5000, {{kOwnId, "Me", 50, 1}});
    struct Case
    {
        uint32_t now;
        const char* label;
        bool attack;
    };
    // Seven seconds left are padded to 07. At exactly the revive time the label says 00 and the
    // attack stays locked; one second later it opens. 127 seconds show that the count is not split
    // into minutes.
    const Case cases[] = {{kNow, "复活07", false}, {kNow + 7, "复活00", false}, {kNow + 8, "复活", true}, {kNow - 120, "复活127", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        gameui::UITimer::second = c.now;
        for (int frame = 0; frame < 8; ++frame) // a second: a tick
            Frame();
        EXPECT_EQ(LabelOf(m_Screen->lb_reviveTime), c.label);
        EXPECT_EQ(m_Screen->bt_attack->get_isEnabled(), c.attack);
        // Attack and revive are never open together in these cases: one is enabled exactly when
        // the other is not.
        EXPECT_EQ(m_Screen->bt_revive->get_isEnabled(), !c.attack);
    }
    // The device's clock an hour on moves nothing: seven seconds are left on the server's.
    gameui::UITimer::second = kNow;
    // Updates the label at once instead of waiting for a tick, so the frames below start from 07
    // and not from the 127 of the last case.
    m_Screen->UpdateTime();
    {
        DeviceClockAnHourAhead moved;
        for (int frame = 0; frame < 8; ++frame)
            Frame();
        EXPECT_EQ(LabelOf(m_Screen->lb_reviveTime), "复活07");
        EXPECT_FALSE(m_Screen->bt_attack->get_isEnabled());
    }
    // A revive time long past (the server's zero) is past.
    player->set_ReliveTime(0);
    m_Screen->UpdateTime();
    EXPECT_EQ(LabelOf(m_Screen->lb_reviveTime), "复活");
    // A negative one on the wire arrives as a huge count: past too, logged once, for it cannot be.
    ovrintest::LogCapture log;
    GameLogOn logOn;
    // As an unsigned number this is 4294967291, some 2.5 billion seconds after kNow. Taken at face
    // value it would lock the attack for decades. Sixteen frames make two ticks, so the single log
    // line shows that the second tick does not repeat it.
    player->set_ReliveTime(uint32_t(-5));
    for (int frame = 0; frame < 16; ++frame)
        Frame();
    EXPECT_EQ(LabelOf(m_Screen->lb_reviveTime), "复活");
    EXPECT_TRUE(m_Screen->bt_attack->get_isEnabled());
    EXPECT_EQ(log.CountMessagesContaining("a negative revive time"), 1u);
}

TEST_F(BossScreenTest, WaitingShowsTheKillerAndTheFirstThreeOrLeavesWhatIsMissing)
{
    const Standing killer{4, "Slayer", 0, 0};
    const std::vector<Standing> two = {{1, "A", 10, 1}, {2, "B", 5, 2}};
    Waiting(&killer, &two);
    EXPECT_FALSE(Shown(m_Screen->ui_fight));
    EXPECT_TRUE(Shown(m_Screen->ui_ready));
    EXPECT_EQ(LabelOf(m_Screen->lb_killer), "Slayer");
    EXPECT_EQ(LabelOf(m_Screen->lb_top_three), "A\nB\n");
    // Two players gave two lines without padding; five are cut to the first three.
    const std::vector<Standing> five = {{1, "A", 10, 1}, {2, "B", 5, 2}, {3, "C", 4, 3}, {5, "D", 3, 4}, {6, "E", 2, 5}};
    Waiting(&killer, &five);
    EXPECT_EQ(LabelOf(m_Screen->lb_top_three), "A\nB\nC\n");

    ovrintest::LogCapture log;
    GameLogOn logOn;
    // With both fields unset the labels keep the text of the answer before.
    Waiting(nullptr, nullptr);
    EXPECT_EQ(LabelOf(m_Screen->lb_killer), "Slayer");
    EXPECT_EQ(LabelOf(m_Screen->lb_top_three), "A\nB\nC\n");
    // The same incomplete answer again: each message is still counted once.
    Waiting(nullptr, nullptr);
    EXPECT_EQ(log.CountMessagesContaining("a waiting answer without its killer"), 1u);
    EXPECT_EQ(log.CountMessagesContaining("a waiting answer without its best players"), 1u);
}

TEST_F(BossScreenTest, TheBattleAndRevivalAnswersStartTheBattleOrSayWhyNot)
{
    // Results 1 and 2 each have a tip of their own; 7 is unknown and adds none, so two tips remain
    // from three answers.
    Result<msg::BossFight>(126, 1);
    Result<msg::BossFight>(126, 2);
    Result<msg::BossFight>(126, 7);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"复活时间未到", "boss已死亡"}));
    gameui::ClearRecordedCalls();
    // Result 0 starts the battle: it sets the war type, notes the boss screen as the place to come
    // back to and loads the battle level.
    Result<msg::BossFight>(126, 0);
    EXPECT_EQ(UIGlobal::warType, 10);
    EXPECT_EQ(gameui::UIBackMainScene::backUI, gameui::UIBackMainScene::BOSS);
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIGlobal.OnLoade(MainGame)"}));

    // Locked by hand first, so that a refused revival can be seen to leave it locked and a granted
    // one to open it.
    m_Screen->bt_attack->set_isEnabled(false);
    Result<msg::Relive>(134, 1);
    EXPECT_FALSE(m_Screen->bt_attack->get_isEnabled()) << "too little gold";
    Result<msg::Relive>(134, 0);
    EXPECT_TRUE(m_Screen->bt_attack->get_isEnabled());
}

TEST_F(BossScreenTest, RevivalAsksFirstUntilItsSwitchIsTicked)
{
    m_Screen->bt_revive->set_isEnabled(true);
    // While UIState::bossRevive is true this only opens the box; the request goes out on
    // confirmation.
    m_Screen->OnRevive();
    EXPECT_TRUE(Shown(m_Screen->ui_revive));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    m_Screen->OnConfirmRevive();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 134);

    // Request 134 is expected a second time, so the id is cleared and the box hidden; otherwise
    // the checks below would pass on what the first half left behind.
    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->ui_revive->SetActive(false);
    // Setting the value runs the toggle's change handler, which turns the question off in UIState.
    m_Screen->tg_revive->set_value(true);
    EXPECT_FALSE(gameui::UIState::bossRevive);
    m_Screen->OnRevive();
    EXPECT_FALSE(Shown(m_Screen->ui_revive));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 134);

    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->OnAttack();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 126);
    m_Screen->OnEnter();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 130);
    m_Screen->OnExit();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 131);
}

TEST_F(BossScreenTest, TheRankingPanelShowsEachPlayerOnceWithMedalsForTheFirstThree)
{
    // The slots are 1, 2 and 4, so the last row stands third in the list but does not hold third
    // place.
    Fighting(5000, {{kOwnId, "Me", 500, 1}, {2, "B", 300, 2}, {3, "C", 200, 4}});
    m_Screen->OnRank();
    m_Screen->OnRank();
    // Destroy takes effect at the end of a frame, so rows from the first opening could still count
    // as children of the grid before this.
    Frame();
    ASSERT_EQ(m_Screen->go_msgList->Count(), 3);
    ASSERT_EQ(m_Screen->rankGrid->get_transform()->get_childCount(), 3) << "the first opening's rows are gone";
    Ref<UIBossRankMsg> first = m_Screen->go_msgList->Get(0)->GetComponent<UIBossRankMsg>();
    EXPECT_EQ(LabelOf(first->lb_name), "Me");
    EXPECT_EQ(LabelOf(first->lb_rank), "1");
    EXPECT_EQ(LabelOf(first->lb_damage), "伤害血量 500");
    EXPECT_EQ(LabelOf(first->lb_lv), "Lv.30");
    EXPECT_EQ(Utf8(first->sp_rank->get_spriteName()), "ui_hdjm_shpm_dy");
    // Index 2 is the third row, but its player has slot 4. The missing medal shows that the slot
    // decides and not the position in the list.
    Ref<UIBossRankMsg> fourth = m_Screen->go_msgList->Get(2)->GetComponent<UIBossRankMsg>();
    EXPECT_FALSE(engine::Object::op_Implicit(fourth->sp_rank)) << "no medal for slot 4";

    // One's own row tells; another's asks for that player.
    first->OnFormation();
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"蠢货！这是你自己！！"});
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    m_Screen->go_msgList->Get(1)->GetComponent<UIBossRankMsg>()->OnFormation();
    EXPECT_NE(gamenet::NetworkMgr::recMsgId, 0);

    // One row for each entry of the boss reward table, two in all; the first leads to list 501 and
    // its two items.
    m_Screen->OnReward();
    ASSERT_EQ(m_Screen->go_rewardList->Count(), 2);
    Ref<gameui::UIBossRewardMsg> reward = m_Screen->go_rewardList->Get(0)->GetComponent<gameui::UIBossRewardMsg>();
    EXPECT_EQ(LabelOf(reward->lb_title), "rank 1");
    EXPECT_EQ(reward->itemGrid->get_transform()->get_childCount(), 2);
    m_Screen->OnExitReward();
    EXPECT_EQ(m_Screen->go_rewardList->Count(), 0);
}

// Tests the box shown after a battle. It needs no UIBoss, only the tables and the player from
// BossTest.
class BossResultBoxTest : public BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        MakeBox();
    }
    void TearDown() override
    {
        // A test may have closed the box already, so it is destroyed only if it still exists.
        if (engine::Object::op_Implicit(m_Box.Get()))
            engine::Object::DestroyImmediate(m_Box->get_gameObject());
        BossTest::TearDown();
    }
    // Apart from SetUp because a test that closes the box needs a new one. The parts are all
    // assigned before the frame that runs Start.
    void MakeBox()
    {
        Ref<engine::GameObject> go = MakeObject("BossFinish");
        m_Box = Add<gameui::UIBossFinish>(go).Get();
        m_Box->lb_hurtAndRank = Label("DamageAndRank", go);
        m_Box->lb_rewards = Label("Rewards", go);
        m_Box->bt_back = Button("Back", go);
        Frame(); // Start
    }
    static Ref<corlib::List<Ref<msg::ItemList>>> Items(std::initializer_list<std::pair<uint32_t, uint32_t>> items)
    {
        auto list = tavrec::vm::New<corlib::List<Ref<msg::ItemList>>>();
        for (auto [id, num] : items)
        {
            auto item = tavrec::vm::New<msg::ItemList>();
            item->set_Id(id);
            item->set_Num(num);
            list->Add(item);
        }
        return list;
    }

    tavrec::gc::Root<gameui::UIBossFinish> m_Box;
};

TEST_F(BossResultBoxTest, TheBoxTellsDamageRankAndEachReward)
{
    m_Box->Init(52000, 3, Items({}));
    EXPECT_EQ(LabelOf(m_Box->lb_hurtAndRank), "本次伤害总值 52000\n伤害排名 3");
    EXPECT_EQ(LabelOf(m_Box->lb_rewards), "");
    ovrintest::LogCapture log;
    // Item 777 leaves no blank line or placeholder: three rewards give two lines, in the order of
    // the list.
    m_Box->Init(52000, 3, Items({{3001, 2}, {777, 1}, {1001, 5000}}));
    EXPECT_EQ(LabelOf(m_Box->lb_rewards), "获得Sword   2\n获得Silver   5000\n") << "the item the table lacks is left out";
}

TEST_F(BossResultBoxTest, BackLeavesAWorldBossBattleAndElsewhereClosesTheBox)
{
    struct Case
    {
        const char* name;
        gameui::UI screen;
        int warType;
        bool leaves;
    };
    // Only the last case leaves. The first has the war type without the battle screen and the
    // second the battle screen without the war type, so neither condition is enough alone.
    const Case cases[] = {
        {"the main city", gameui::UI::MAIN, 10, false},
        {"a story battle", gameui::UI::FIGHTING, 9, false},
        {"a world boss battle", gameui::UI::FIGHTING, 10, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before may have closed the box.
        if (!engine::Object::op_Implicit(m_Box.Get()))
            MakeBox();
        UIGlobal::currentUI = c.screen;
        UIGlobal::warType = c.warType;
        gameui::ClearRecordedCalls();
        // Delivers the click by method name to the button's object, so it runs through the
        // button's own click handling and not straight into the box.
        m_Box->bt_back->get_gameObject()->SendMessage(u"OnClick"_managed);
        Frame();
        // The load has to be the only recorded call for this to be true. In the other cases it
        // merely must not be the whole record.
        EXPECT_EQ(gameui::RecordedCalls() == std::vector<std::string>{"UIGlobal.OnLoade(MainUI)"}, c.leaves);
        // When the battle is left, the box itself still stands after the frame.
        EXPECT_EQ(engine::Object::op_Implicit(m_Box.Get()), c.leaves) << "elsewhere the box closes";
    }
}
}
}
