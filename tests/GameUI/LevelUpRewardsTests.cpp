// The level-up rewards over a prefab-like set-up: each milestone's state by the player's level and
// claim flags (a level between tens sharing the flag below it), the claim request and its button
// held until the server answers (the new flags, or a refusal that enables it again), the reward
// items of each row, and the dispatcher's call on a screen without its parts.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/LvPrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Event/UILevelUpRewards.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UILevelUpRewards;
using gameui::UILevelUpRewardsMsg;

using MilestoneRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLevelUpRewards>>;
using RewardLists = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFB_Reward>>;

// Runs the level-up rewards screen on small reward tables of its own. StorePlayer puts a level and
// claim flags in UIGlobal::playerdata, Enter makes the screen build its rows from them, and States
// reads the rows' widgets back as one line of text. Claims go out through the row's button and are
// read from NetworkMgr::recMsgId, while answers go straight to the screen's AnsNetWork or
// UpdateState, not through the socket. The config tables, the player and the screen's instance are
// static, so SetUp replaces what it needs and TearDown restores or clears it.
class LevelUpRewardsTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Ref<MilestoneRows> milestonesWas = ConfigsData::cfg_levelUpRewards;
        m_MilestonesWas = milestonesWas.Get();
        Ref<RewardLists> listsWas = ConfigsData::cfg_Reward;
        m_ListsWas = listsWas.Get();
        // Empty tables make the row count and order depend only on the milestones added below.
        ConfigsData::cfg_levelUpRewards = tavrec::vm::New<MilestoneRows>();
        ConfigsData::cfg_Reward = tavrec::vm::New<RewardLists>();
        AddItem(1001, "Silver", "icon_stone");
        AddItem(1002, "Gold", "icon_gem");
        // Milestones 10 to 40 (and 25), list 500 + level with one reward a ten.
        for (uint32_t lv : {10u, 20u, 25u, 30u, 40u})
        {
            auto milestone = tavrec::vm::New<ConfigsData::TxtLevelUpRewards>();
            milestone->lv = lv;
            // The milestone finds its rewards by this id, so it must equal the key the list is
            // stored under: level 30 uses list 530.
            milestone->rewardsId = 500 + lv;
            Ref<MilestoneRows> milestones = ConfigsData::cfg_levelUpRewards;
            milestones->Set(lv, milestone);
            auto list = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
            list->id = 500 + lv;
            // Whole-number division: level 25 gets two rewards like level 20, and level 40 gets
            // four.
            for (uint32_t i = 0; i < lv / 10; ++i)
            {
                auto reward = tavrec::vm::New<ConfigsData::TxtReward>();
                reward->itemId = i % 2 == 0 ? 1001 : 1002;
                reward->itemType = 1;
                // Tells level and position apart: the rewards of level 30 are 3000, 3001 and 3002.
                reward->num = lv * 100 + i;
                reward->desc = Text("");
                list->rewards->Add(reward);
            }
            Ref<RewardLists> lists = ConfigsData::cfg_Reward;
            lists->Set(500 + lv, list);
        }

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The templates below sit under an inactive parent, so their own Start does not run; only
        // copies placed under an active object come to life.
        prefabs->SetActive(false);
        Ref<engine::GameObject> item = MakeObject("Item", prefabs);
        Ref<gameui::UILevelUpItem> widget = Add<gameui::UILevelUpItem>(item);
        widget->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", item));
        widget->lb_num = Add<uikit::UILabel>(MakeObject("Num", item));
        Ref<engine::GameObject> row = MakeObject("Row", prefabs);
        Ref<UILevelUpRewardsMsg> msg = Add<UILevelUpRewardsMsg>(row);
        msg->lb_lv = Add<uikit::UILabel>(MakeObject("Level", row));
        msg->bt_get = Add<uikit::UIButton>(MakeObject("Get", row));
        msg->grid = Add<uikit::UIGrid>(MakeObject("Items", row));
        msg->go_item = item;
        msg->go_hasGet = MakeObject("HasGet", row);
        msg->go_noLv = MakeObject("NoLv", row);
        msg->sp_bg = Add<uikit::UISprite>(MakeObject("Bg", row));

        Ref<engine::GameObject> go = MakeObject("LevelUpRewards");
        m_Screen = Add<UILevelUpRewards>(go).Get();
        // The parts are wired before the frame that runs Start, so the screen never starts half
        // set up.
        m_Screen->go_msg = row;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        Frame(); // Start
    }
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UILevelUpRewards::instance = nullptr;
        ConfigsData::cfg_levelUpRewards = m_MilestonesWas.Get();
        ConfigsData::cfg_Reward = m_ListsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // prizeLv is a bit mask with one bit per ten levels, the lowest for level 10. A milestone's
    // bit is its level divided by ten, less one, so 20 and 25 both use bit 1.
    static void StorePlayer(uint32_t lv, uint32_t prizeLv)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(lv);
        player->set_PrizeLv(prizeLv);
        UIGlobal::playerdata = player;
    }
    // Rebuilds the rows from the stored player, then forgets messages and calls made on the way,
    // so that a test sees only what it causes itself. StorePlayer has to come first.
    void Enter()
    {
        m_Screen->OnEnter();
        Frame(); // the rows' Start
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // The index follows the order the milestones were added in: 0 to 4 are levels 10, 20, 25, 30
    // and 40.
    Ref<UILevelUpRewardsMsg> Row(int32_t at) const { return m_Screen->msgList->Get(at); }
    // Each row as "get" (claimable), "got" (claimed), "-" (level not reached), "?" otherwise.
    std::string States() const
    {
        std::string states;
        for (int32_t i = 0; i < m_Screen->msgList->Count(); ++i)
        {
            Ref<UILevelUpRewardsMsg> row = Row(i);
            const bool get = row->bt_get->get_gameObject()->get_activeSelf();
            const bool got = row->go_hasGet->get_activeSelf();
            const bool noLv = row->go_noLv->get_activeSelf();
            const std::string bg = Utf8(row->sp_bg->get_spriteName());
            // A state needs exactly one of the three objects active and the matching background. A
            // row showing both the button and the claimed mark, or the right object on the wrong
            // background, comes out as "?".
            const char* state = get && !got && !noLv && bg == "ui_jm_hdb"       ? "get"
                                : got && !get && !noLv && bg == "ui_jm_hdb"     ? "got"
                                : noLv && !get && !got && bg == "ui_jm_hdb_wkq" ? "-"
                                                                                 : "?";
            states += std::string(i > 0 ? " " : "") + state;
        }
        return states;
    }
    // Sends the click to the button's object and does not call the claim code directly, so
    // whatever holds back a second tap is part of the test.
    void Claim(int32_t at) const { Row(at)->bt_get->SendMessage(Text("OnClick")); }
    // The level of the claim sent since the last call, 0 when nothing was sent.
    static uint32_t SentClaim()
    {
        // Zero can stand for nothing sent because Enter and this method both reset the id.
        if (gamenet::NetworkMgr::recMsgId == 0)
            return 0;
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 78);
        // Reset so that a later call does not report the same claim again.
        gamenet::NetworkMgr::recMsgId = 0;
        return msg::LvPrize::Deserialize(SentBody())->get_Lv();
    }
    // Builds the server's answer with a nonzero result, under the same id 78 as the request. The
    // level in it says whose claim was refused.
    void Refuse(uint32_t lv)
    {
        auto answer = tavrec::vm::New<msg::LvPrize>();
        answer->set_Lv(lv);
        answer->set_Result(1);
        m_Screen->AnsNetWork(78, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::LvPrize::SerializeToBytes(answer)));
    }

    tavrec::gc::Root<UILevelUpRewards> m_Screen;

private:
    tavrec::gc::Root<MilestoneRows> m_MilestonesWas;
    tavrec::gc::Root<RewardLists> m_ListsWas;
};

TEST_F(LevelUpRewardsTest, EachMilestoneIsClaimedByTheFlagOfItsTensOnceReached)
{
    struct Case
    {
        uint32_t lv, prizeLv;
        const char* states; // milestones 10, 20, 25, 30, 40
    };
    // Reaching the level comes before the flag: at level 9 with four bits set no row counts as
    // claimed, and at level 24 milestone 25 stays unreached although its bit is set. In the last
    // case 0b1101 leaves out bit 1, so 20 and 25 are the two still claimable.
    const Case cases[] = {
        {29, 0b1, "got get get - -"},
        {9, 0b1111, "- - - - -"},
        {25, 0b10, "get got got - -"}, // 25 shares bit 1 with 20
        {24, 0b10, "get got - - -"},
        {40, 0b1101, "got get get got got"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lv) + "/" + std::to_string(c.prizeLv));
        StorePlayer(c.lv, c.prizeLv);
        // The same screen is entered again for each case without an exit, so the count of five
        // below also shows that old rows are replaced and not added to.
        Enter();
        EXPECT_EQ(States(), c.states);
    }
    ASSERT_EQ(m_Screen->msgList->Count(), 5);
    EXPECT_EQ(Utf8(Row(3)->lb_lv->get_text()), "30级");
    // Three rewards for level 30, the first with the amount 30 * 100 + 0.
    EXPECT_EQ(Row(3)->itemList->Count(), 3);
    Ref<engine::GameObject> first = Row(3)->itemList->Get(0);
    EXPECT_EQ(first->GetComponent<gameui::UILevelUpItem>()->itemNum, 3000u);
    m_Screen->OnExit();
    // Leaving must empty both lists, the row components and their objects.
    EXPECT_EQ(m_Screen->msgList->Count(), 0);
    EXPECT_EQ(m_Screen->go_list->Count(), 0);
}

TEST_F(LevelUpRewardsTest, AClaimHoldsItsButtonUntilTheFlagsOrARefusalArrive)
{
    // Level 29 with bit 0 set leaves rows 1 and 2, levels 20 and 25, open to claim.
    StorePlayer(29, 0b1);
    Enter();
    Claim(1);
    EXPECT_EQ(SentClaim(), 20u);
    EXPECT_FALSE(Row(1)->bt_get->get_isEnabled());
    Claim(1);
    EXPECT_EQ(SentClaim(), 0u) << "a second tap before the answer sends nothing";
    Claim(2);
    // The hold belongs to the button and not to the flag: 25 goes out although 20, which shares
    // its bit, is still waiting.
    EXPECT_EQ(SentClaim(), 25u) << "another milestone is claimed on its own";

    // A refusal of another level leaves the held button; its own enables it, still claimable.
    Refuse(30);
    EXPECT_FALSE(Row(1)->bt_get->get_isEnabled());
    Refuse(20);
    EXPECT_TRUE(Row(1)->bt_get->get_isEnabled());
    EXPECT_EQ(States(), "got get get - -");
    Claim(1);
    // After the refusal the same level can be sent again, so the hold was fully lifted.
    EXPECT_EQ(SentClaim(), 20u);

    // The server's new flags, stored by the dispatcher before its call, mark it claimed.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Changing the stored player alone redraws nothing; the rows follow with UpdateState. Setting
    // bit 1 marks both 20 and 25.
    player->set_PrizeLv(0b11);
    m_Screen->UpdateState();
    EXPECT_EQ(States(), "got got got - -");
    // A single entry: the claims and refusals before it recorded no call.
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UILevelUpRewards.UpdateState"}));
    // Entering again shows fresh rows with their buttons enabled.
    StorePlayer(40, 0b11);
    Enter();
    EXPECT_EQ(States(), "got got got get get");
    EXPECT_TRUE(Row(3)->bt_get->get_isEnabled());
}

TEST_F(LevelUpRewardsTest, TheDispatchersCallOnAScreenWithoutItsPartsDoesNothingElse)
{
    // Made without a game object, so no Start has run and no part is assigned. The player is
    // stored so that only the missing parts are put to the test.
    Ref<UILevelUpRewards> bare = tavrec::vm::New<UILevelUpRewards>();
    StorePlayer(29, 1);
    bare->UpdateState();
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UILevelUpRewards.UpdateState"}));
}
}
}
