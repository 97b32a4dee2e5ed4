// The pre-battle screen over fixture tables: a dungeon section of two waves (the second a team 0)
// with fixed and possible rewards (one item named twice), a section without possible rewards, the
// sweep's level gate and star check, the enemy heads with the leader and a head the atlas lacks,
// the fight request and its one-second guard, and the challenge's card-flip rewards and unknown
// enemies.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/StartDungeon.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/BattleMode/UIFightReady.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIFightReady;
using gameui::UIGlobal;
using tavrec::vm::New;
// The config tables map a row id to its row; the fixture builds whole tables of this type and
// swaps them into the static fields of ConfigsData.
template <class Row> using RowsOf = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;

constexpr uint32_t kSection = 10101, kBareSection = 10102, kChallenge = 10001;
// One slot more than the fixture team has monsters, so the last slot shows what happens to a head
// that nobody fills.
constexpr int kEnemySlots = 3;

// Builds the screen by hand over its own tables. A test picks what to show first (InitDungeonValue
// through OpenSection, or InitChallengeValue) and calls OnEnter after it, then reads the widgets'
// state. The tables are statics shared by the whole process, so SetUp keeps the former ones and
// TearDown puts them back.
class FightReadyTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        // Each table is kept before the first assignment below; kept later, the root would hold
        // the fixture's own table and TearDown would restore that one.
        Keep(ConfigsData::cfg_FB_Section, m_SectionsWas);
        Keep(ConfigsData::cfg_ChallengeFb, m_ChallengesWas);
        Keep(ConfigsData::cfg_MonsterTeam, m_TeamsWas);
        Keep(ConfigsData::cfg_Monster, m_MonstersWas);
        Keep(ConfigsData::cfg_Reward, m_RewardsWas);
        Keep(ConfigsData::cfg_challengReward, m_ChallengeRewardsWas);
        Keep(ConfigsData::cfg_openLv, m_OpenLvWas);
        auto sections = New<RowsOf<ConfigsData::FB_Section>>();
        // Each pair is a section id and the id of its possible reward list. Both sections share
        // fixed list 1 and the same two waves, so ranReward is the one value in which they differ
        // besides the id.
        for (auto [id, possible] : {std::pair<uint32_t, uint32_t>{kSection, 2}, {kBareSection, 0}})
        {
            auto row = New<ConfigsData::FB_Section>();
            row->id = id;
            row->fixRewards = 1;
            row->ranReward = possible;
            row->MonsterTeam->Add(500);
            // No row of cfg_MonsterTeam has the id 0, so this wave has no team; its button is
            // expected to be disabled.
            row->MonsterTeam->Add(0);
            sections->Set(id, row);
        }
        ConfigsData::cfg_FB_Section = sections;
        auto challenges = New<RowsOf<ConfigsData::TxtChallengeFB>>();
        auto challenge = New<ConfigsData::TxtChallengeFB>();
        challenge->id = kChallenge;
        challenge->monster->Add(500);
        challenge->reward = 0;
        // List 3 exists in cfg_challengReward and not in cfg_Reward, so the challenge test's item
        // 2002 shows that the right table was asked.
        challenge->dropItem = 3;
        challenges->Set(kChallenge, challenge);
        ConfigsData::cfg_ChallengeFb = challenges;
        auto teams = New<RowsOf<ConfigsData::MonsterTeam>>();
        auto team = New<ConfigsData::MonsterTeam>();
        team->id = 500;
        // The leader is a position in the team counted from 1: 2 means the second monster, 901,
        // whose head is Enemy(1) in the tests.
        team->leader = 2;
        for (uint32_t monster : {900u, 901u})
        {
            auto entry = New<ConfigsData::Team>();
            entry->id = monster;
            team->team->Add(entry);
        }
        teams->Set(500u, team);
        ConfigsData::cfg_MonsterTeam = teams;
        auto monsters = New<RowsOf<ConfigsData::Monster>>();
        // Monster 901 names an icon that is not in the atlas made below, which leads its head to
        // the fallback sprite.
        for (auto [id, icon] : {std::pair<uint32_t, const char*>{900, "monster_a"}, {901, "monster_missing"}})
        {
            auto row = New<ConfigsData::Monster>();
            row->id = id;
            row->icon = Text(icon);
            row->color = 4;
            monsters->Set(id, row);
        }
        ConfigsData::cfg_Monster = monsters;
        atlases->heroAtlas = MakeAtlas("Heroes", {"monster_a"}).Get();
        auto rewards = New<RowsOf<ConfigsData::TxtFB_Reward>>();
        // The fixed list fills labels instead of the item grid: the 120 of item 1006 is the text
        // of lb_exp and the 3000 of item 1001 that of lb_money.
        rewards->Set(1u, RewardList(1, {{1006, 120}, {1001, 3000}}));
        // Item 2001 stands here twice, with the counts 1 and 2. The screen has to show 2001 and
        // 2002, in the order of their first appearance.
        rewards->Set(2u, RewardList(2, {{2001, 1}, {2002, 1}, {2001, 2}}));
        ConfigsData::cfg_Reward = rewards;
        auto challengeRewards = New<RowsOf<ConfigsData::TxtFB_Reward>>();
        challengeRewards->Set(3u, RewardList(3, {{2002, 1}}));
        ConfigsData::cfg_challengReward = challengeRewards;
        auto openLv = New<RowsOf<ConfigsData::TxtOpenLv>>();
        auto sweep = New<ConfigsData::TxtOpenLv>();
        sweep->action = 25;
        sweep->lv = 20;
        // The level gate of the sweep: the row is found under 25 and asks for level 20, so the
        // levels 19 and 20 in the sweep test lie on either side of it.
        openLv->Set(25u, sweep);
        ConfigsData::cfg_openLv = openLv;
        AddItem(2001, "Stone", "icon_stone");
        AddItem(2002, "Gem", "icon_gem");
        SetLevel(30);

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The item prefab hangs under an inactive parent. It is out of the scene that way while
        // its own active flag stays set, so a clone placed under the grid can be active.
        prefabs->SetActive(false);
        Ref<engine::GameObject> item = MakeObject("Item", prefabs);
        Add<gameui::UIItemBase>(item)->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", item)).Get();

        Ref<engine::GameObject> go = MakeObject("FightReady");
        // The screen stays inactive until its fields are filled; its start-up would otherwise run
        // over widgets that are not there yet.
        go->SetActive(false);
        m_Screen = Add<UIFightReady>(go).Get();
        m_Screen->ui_cur = MakeObject("Root", go);
        m_Screen->go_item = item;
        m_Screen->itemGrid = Add<uikit::UIGrid>(MakeObject("Rewards", go));
        m_Screen->lb_exp = Label(go, "Exp");
        m_Screen->lb_money = Label(go, "Money");
        m_Screen->lb_reward = Label(go, "RewardTitle");
        m_Screen->go_FixReward = MakeObject("Fixed", go);
        m_Screen->bt_challenge = Add<uikit::UIButton>(MakeObject("Fight", go)).Get();
        m_Screen->bt_mop_up = Add<uikit::UIButton>(MakeObject("Sweep", go)).Get();
        m_Screen->sp_mop_up = Add<uikit::UISprite>(MakeObject("SweepFace", go)).Get();
        m_Screen->bt_rune = Add<uikit::UIButton>(MakeObject("Rune", go)).Get();
        m_Screen->ui_mop_up = MakeObject("SweepPanel", go);
        // Hidden from the beginning, so a visible panel in the sweep test can come only from
        // OnMop_UP.
        m_Screen->ui_mop_up->SetActive(false);
        for (int i = 0; i < 2; ++i)
        {
            // One object carries both the button and the toggle of a wave. The index in the two
            // lists is the index of the wave in the section's MonsterTeam.
            Ref<engine::GameObject> tab = MakeObject("Wave", go);
            m_Screen->bt_enemys->Add(Add<uikit::UIButton>(tab));
            m_Screen->tg_enemys->Add(Add<uikit::UIToggle>(tab));
        }
        for (int i = 0; i < kEnemySlots; ++i)
        {
            auto slot = New<UIFightReady::EnemySlot>();
            // Slot numbers count from 1, like the team's leader, while the list index counts from
            // 0.
            slot->slot = i + 1;
            slot->color = Add<uikit::UISprite>(MakeObject("Frame", go)).Get();
            slot->icon = Add<uikit::UISprite>(MakeObject("Head", go)).Get();
            slot->unknow = MakeObject("Unknown", go);
            slot->leader = MakeObject("Leader", go);
            m_Screen->enemys->Add(slot);
        }
        go->SetActive(true);
        Frame(); // Start
    }
    // Puts the former statics back and resets UIGlobal, so that neither the fixture's tables nor
    // its player reach the next test. The base class is torn down last, in reverse of SetUp.
    void TearDown() override
    {
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_FB_Section = m_SectionsWas.Get();
        ConfigsData::cfg_ChallengeFb = m_ChallengesWas.Get();
        ConfigsData::cfg_MonsterTeam = m_TeamsWas.Get();
        ConfigsData::cfg_Monster = m_MonstersWas.Get();
        ConfigsData::cfg_Reward = m_RewardsWas.Get();
        ConfigsData::cfg_challengReward = m_ChallengeRewardsWas.Get();
        ConfigsData::cfg_openLv = m_OpenLvWas.Get();
        UIGlobal::Reset();
        ItemTableTest::TearDown();
    }

    // A template because every table has its own row type. The root keeps the former table from
    // being collected while the static field points to the fixture's table.
    template <class Field, class Root>
    static void Keep(const Field& field, Root& root)
    {
        root = field.Get();
    }
    Ref<uikit::UILabel> Label(Ref<engine::GameObject> parent, const char* name) { return Add<uikit::UILabel>(MakeObject(name, parent)); }
    // Makes a list from pairs of item id and count. Order and repeats are kept: three pairs give
    // three entries even if two name the same item.
    static Ref<ConfigsData::TxtFB_Reward> RewardList(uint32_t id, std::initializer_list<std::pair<uint32_t, uint32_t>> entries)
    {
        auto list = New<ConfigsData::TxtFB_Reward>();
        list->id = id;
        for (auto [item, num] : entries)
        {
            auto entry = New<ConfigsData::TxtReward>();
            entry->itemId = item;
            entry->num = num;
            list->rewards->Add(entry);
        }
        return list;
    }
    // Replaces the player record as a whole. A screen that is already open has to be refreshed
    // afterwards, as the sweep test does with UpdateLabel.
    static void SetLevel(uint32_t lv)
    {
        auto player = New<msg::PlayerData>();
        player->set_Lv(lv);
        UIGlobal::playerdata = player;
    }
    // The section goes in before OnEnter, which fills the screen from it. Each call makes a new
    // message, so a score changed by a test does not carry over to the next opening.
    void OpenSection(uint32_t id, uint32_t score)
    {
        auto section = New<msg::Section>();
        section->set_SectionId(id);
        section->set_Score(score);
        m_Screen->InitDungeonValue(section);
        m_Screen->OnEnter();
    }
    // Collects the item ids in display order. A destroyed object can still be referenced from the
    // list, so op_Implicit filters by whether the engine object is alive; after OnExit the result
    // is empty either way.
    std::vector<uint32_t> RewardItems()
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->go_itemList->Count(); ++i)
            if (Ref<engine::GameObject> go = m_Screen->go_itemList->Get(i); engine::Object::op_Implicit(go))
                ids.push_back(go->GetComponent<gameui::UIItemBase>()->itemId);
        return ids;
    }
    Ref<UIFightReady::EnemySlot> Enemy(int i) { return m_Screen->enemys->Get(i); }

    tavrec::gc::Root<UIFightReady> m_Screen;

private:
    tavrec::gc::Root<RowsOf<ConfigsData::FB_Section>> m_SectionsWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtChallengeFB>> m_ChallengesWas;
    tavrec::gc::Root<RowsOf<ConfigsData::MonsterTeam>> m_TeamsWas;
    tavrec::gc::Root<RowsOf<ConfigsData::Monster>> m_MonstersWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtFB_Reward>> m_RewardsWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtFB_Reward>> m_ChallengeRewardsWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtOpenLv>> m_OpenLvWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(FightReadyTest, ADungeonSectionShowsItsRewardsOnceEachAndNoneWithoutAList)
{
    OpenSection(kSection, 3);
    EXPECT_EQ(Utf8(m_Screen->lb_exp->get_text()), "120");
    EXPECT_EQ(Utf8(m_Screen->lb_money->get_text()), "3000");
    EXPECT_EQ(Utf8(m_Screen->lb_reward->get_text()), "几率奖励");
    EXPECT_TRUE(m_Screen->go_FixReward->get_activeSelf());
    EXPECT_EQ(RewardItems(), (std::vector<uint32_t>{2001, 2002})) << "an item named twice shows once";

    // Leaving clears the rewards first, so the empty result further down shows that the bare
    // section adds none of its own.
    m_Screen->OnExit();
    EXPECT_TRUE(RewardItems().empty());
    OpenSection(kBareSection, 3);
    EXPECT_TRUE(RewardItems().empty()) << "ranReward 0: none";
}

TEST_F(FightReadyTest, TheSweepIsGreyedBelowItsLevelAndNeedsThreeStars)
{
    // Both conditions start one short: level 19 of 20, and a score of 2 where 3 is needed.
    SetLevel(19);
    OpenSection(kSection, 2);
    EXPECT_FALSE(m_Screen->bt_mop_up->get_isEnabled());
    EXPECT_EQ(Utf8(m_Screen->sp_mop_up->get_spriteName()), "ui_an_hui");
    EXPECT_FALSE(m_Screen->bt_rune->get_gameObject()->get_activeSelf());
    SetLevel(20);
    // UpdateLabel alone reads the new level; the screen need not be opened again.
    m_Screen->UpdateLabel();
    EXPECT_TRUE(m_Screen->bt_mop_up->get_isEnabled());
    EXPECT_EQ(Utf8(m_Screen->sp_mop_up->get_spriteName()), "ui_lvan_zc");
    // The level now suffices but the score is still 2, so the button answers with the tip and the
    // panel stays shut.
    m_Screen->OnMop_UP();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"请先通此关,且获得3星"}));
    EXPECT_FALSE(m_Screen->ui_mop_up->get_activeSelf());
    Ref<msg::Section> section = m_Screen->curSection;
    // The screen's own section message is changed in place, and the next OnMop_UP reads the score
    // from it at the tap.
    section->set_Score(3);
    m_Screen->OnMop_UP();
    EXPECT_TRUE(m_Screen->ui_mop_up->get_activeSelf());
}

TEST_F(FightReadyTest, TheEnemyWaveShowsItsHeadsAndLeaderAndAWaveOfTeamZeroChangesNothing)
{
    OpenSection(kSection, 3);
    EXPECT_EQ(Utf8(Enemy(0)->icon->get_spriteName()), "monster_a");
    EXPECT_EQ(Utf8(Enemy(1)->icon->get_spriteName()), "item_monster_yezhu_1001") << "a head the atlas lacks";
    EXPECT_EQ(Utf8(Enemy(2)->icon->get_spriteName()), "") << "a team of fewer monsters than slots";
    EXPECT_FALSE(Enemy(0)->leader->get_activeSelf());
    EXPECT_TRUE(Enemy(1)->leader->get_activeSelf());
    EXPECT_FALSE(Enemy(0)->unknow->get_activeSelf());
    Ref<uikit::UIButton> second = m_Screen->bt_enemys->Get(1);
    EXPECT_FALSE(second->get_isEnabled()) << "the wave of team 0";
    EXPECT_TRUE(Ref<uikit::UIButton>(m_Screen->bt_enemys->Get(0))->get_isEnabled());
    // The wave index counts from 0, so 1 is the wave of team 0. SetEnemyTeam then leaves the heads
    // of the first wave standing instead of clearing them.
    m_Screen->curEnemyNum = 1;
    m_Screen->SetEnemyTeam();
    EXPECT_EQ(Utf8(Enemy(0)->icon->get_spriteName()), "monster_a") << "left as it was";
}

TEST_F(FightReadyTest, TheFightButtonSendsTheSectionOnceASecond)
{
    OpenSection(kSection, 3);
    // Cleared before the tap, so the number found afterwards must come from this request.
    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->OnChallenge();
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 45);
    EXPECT_EQ(msg::StartDungeon::Deserialize(SentBody())->get_Section(), kSection);
    EXPECT_FALSE(m_Screen->bt_challenge->get_isEnabled());
    // Cleared again: a second request would set the number anew, while a tap on the disabled
    // button leaves 0.
    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->OnChallenge();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "while disabled";
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_TRUE(m_Screen->bt_challenge->get_isEnabled());
}

TEST_F(FightReadyTest, AChallengeShowsCardFlipRewardsAndUnknownEnemies)
{
    m_Screen->InitChallengeValue(kChallenge);
    m_Screen->OnEnter();
    EXPECT_EQ(Utf8(m_Screen->lb_reward->get_text()), "翻牌奖励");
    EXPECT_FALSE(m_Screen->go_FixReward->get_activeSelf());
    EXPECT_EQ(RewardItems(), (std::vector<uint32_t>{2002}));
    // Every slot hides its enemy, the third included, although the challenge's team 500 has only
    // two monsters.
    for (int i = 0; i < kEnemySlots; ++i)
        EXPECT_TRUE(Enemy(i)->unknow->get_activeSelf()) << i;
    // The two kinds of battle swap these buttons: a section hides the rune button, a challenge
    // shows it and hides the sweep.
    EXPECT_TRUE(m_Screen->bt_rune->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Screen->bt_mop_up->get_gameObject()->get_activeSelf());
}
}
}
