// The online-time rewards over a prefab-like set-up: each wave's row claimed, counting down or
// waiting by the current wave, the countdown text and its end, a past time claimable at the first
// step and scrolled to, every wave claimed, the claim request, and the dispatcher's new record.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/UI/Event/UIOnlineRewards.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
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
using gameui::UIOnlineMsg;
using gameui::UIOnlineRewards;

using WaveRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOnlineRewards>>;

// The frozen second the tests start from. Claim times are written relative to it, so the expected
// countdowns can be read off directly.
constexpr uint32_t kNow = 1800000000;
constexpr uint32_t kWaves = 6;
// The rows' spacing: the fifth and sixth rows lie below the list's visible top.
constexpr float kRowHeight = 100.0f;

// Drives the rewards screen with six waves of two items each. StoreOnline sets the current wave
// and its claim time, Enter builds the rows, and Frame lets the countdown step run. The clock
// stands still unless a test writes UITimer::second, so frames alone do not shorten a countdown.
// TearDown puts back the clock and the wave table held since SetUp.
class OnlineRewardsScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_SecondWas = gameui::UITimer::second;
        gameui::UITimer::second = kNow;
        Ref<WaveRows> wavesWas = ConfigsData::cfg_onlineRewards;
        m_WavesWas = wavesWas.Get();
        ConfigsData::cfg_onlineRewards = tavrec::vm::New<WaveRows>();
        AddItem(1001, "Silver", "icon_stone");
        AddItem(1002, "Gold", "icon_gem");
        for (uint32_t wave = 1; wave <= kWaves; ++wave)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtOnlineRewards>();
            row->id = wave;
            row->items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<ConfigsData::TxtItem>>>();
            for (uint32_t item : {1001u, 1002u})
            {
                auto reward = tavrec::vm::New<ConfigsData::TxtItem>();
                reward->itemId = item;
                // The amount names the wave: the third wave's items come in 30 pieces.
                reward->itemNum = wave * 10;
                row->items->Add(reward);
            }
            Ref<WaveRows> waves = ConfigsData::cfg_onlineRewards;
            waves->Set(wave, row);
        }

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // Keeps both templates out of the active scene while their own active flags stay on for
        // the copies.
        prefabs->SetActive(false);
        Ref<engine::GameObject> cell = MakeObject("Cell", prefabs);
        Add<gameui::UILevelUpItem>(cell);
        Ref<engine::GameObject> row = MakeObject("Wave", prefabs);
        Ref<UIOnlineMsg> msg = Add<UIOnlineMsg>(row);
        msg->lb_title = Add<uikit::UILabel>(MakeObject("Title", row));
        msg->grid = Add<uikit::UIGrid>(MakeObject("Items", row));
        msg->go_item = cell;
        msg->bt_get = Add<uikit::UIButton>(MakeObject("Get", row));
        msg->go_hasGet = MakeObject("HasGet", row);
        msg->lb_time = Add<uikit::UILabel>(MakeObject("Time", row));

        Ref<engine::GameObject> go = MakeObject("OnlineRewards");
        m_Screen = Add<UIOnlineRewards>(go).Get();
        m_Screen->go_rewards = row;
        m_Screen->panel = Add<uikit::UIPanel>(MakeObject("Panel", go));
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Screen->panel->get_gameObject()));
        // Rows stacked downwards at a fixed height put the sixth one well below the top, which the
        // scrolling test needs.
        m_Screen->grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
        m_Screen->grid->cellHeight = kRowHeight;
        Frame(); // Start
    }
    void TearDown() override
    {
        UIOnlineRewards::instance = nullptr;
        gameui::UITimer::second = m_SecondWas;
        ConfigsData::cfg_onlineRewards = m_WavesWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Time is an absolute second, not a duration: the moment from which the given wave can be
    // claimed.
    static void StoreOnline(uint32_t wave, uint32_t time)
    {
        auto online = tavrec::vm::New<msg::OnLinePrize>();
        online->set_Id(wave);
        online->set_Time(time);
        UIGlobal::onlineData = online;
    }
    // OnEnter may send or record calls of its own; both traces are cleared so that tests see only
    // what follows.
    void Enter()
    {
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    Ref<UIOnlineMsg> Row(int32_t at) const { return m_Screen->msgs->Get(at); }
    // Each row as "got" (claimed), "get" (claimable), "wait" or its countdown text.
    std::vector<std::string> States() const
    {
        // Claimed is looked at first, then the button, then the time text. A visible button on a
        // row whose canGet is false gives "button?", which matches no expected list, so the two
        // cannot drift apart unnoticed.
        std::vector<std::string> states;
        for (int32_t i = 0; i < m_Screen->msgs->Count(); ++i)
        {
            Ref<UIOnlineMsg> row = Row(i);
            const bool got = row->go_hasGet->get_activeSelf(),
                       button = row->bt_get->get_gameObject()->get_activeSelf();
            const std::string time = Utf8(row->lb_time->get_text());
            states.push_back(got            ? "got"
                             : button       ? (row->canGet ? "get" : "button?")
                             : time.empty() ? "wait"
                                            : time);
        }
        return states;
    }

    tavrec::gc::Root<UIOnlineRewards> m_Screen;

private:
    uint32_t m_SecondWas = 0;
    tavrec::gc::Root<WaveRows> m_WavesWas;
};

// Waves before the current one are claimed, the current one counts down, and later ones wait. 3725
// seconds are one hour, two minutes and five seconds, hence 01:02:05.
TEST_F(OnlineRewardsScreenTest, RowsFollowTheCurrentWaveAndItsCountdown)
{
    StoreOnline(2, kNow + 3725);
    Enter();
    ASSERT_EQ(m_Screen->msgs->Count(), int32_t(kWaves));
    EXPECT_EQ(Utf8(Row(2)->lb_title->get_text()), "第3波奖励");
    ASSERT_EQ(Row(2)->grid->get_transform()->get_childCount(), 2);
    // Child 1 is the second item of the wave, so both the item id and the amount of 3 times 10 are
    // checked.
    Ref<gameui::UILevelUpItem> cell =
        Row(2)->grid->get_transform()->GetChild(1)->GetComponent<gameui::UILevelUpItem>();
    EXPECT_EQ(cell->itemId, 1002u);
    EXPECT_EQ(cell->itemNum, 30u);
    EXPECT_EQ(cell->recType, 1u);
    Frame(); // the first step, 0 s after the state
    EXPECT_EQ(States(), (std::vector<std::string>{"got", "还有[00ff66]01:02:05[-]可领取", "wait", "wait",
                                                  "wait", "wait"}));
    // The clock moves on; each second's step rewrites the countdown, and at its end the button shows.
    gameui::UITimer::second = kNow + 3724;
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(States()[1], "还有[00ff66]00:00:01[-]可领取");
    // Exactly zero seconds left already counts as claimable.
    gameui::UITimer::second = kNow + 3725;
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(States(), (std::vector<std::string>{"got", "get", "wait", "wait", "wait", "wait"}));
    // The claim goes out; nothing changes until the server's record.
    Row(1)->bt_get->SendMessage(Text("OnClick"));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 203);
    EXPECT_EQ(States()[1], "get");
    // 360000 seconds are 100 hours, so the hours must run past two digits instead of turning into
    // days. Wave 2 becomes claimed only because the new record names wave 3.
    StoreOnline(3, kNow + 3725 + 360000);
    m_Screen->UpdateState();
    Frame();
    EXPECT_EQ(States(), (std::vector<std::string>{"got", "got", "还有[00ff66]100:00:00[-]可领取", "wait",
                                                  "wait", "wait"}));
    // Enter cleared the earlier calls, so just the one made by the test remains.
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIOnlineRewards.UpdateState"}));
}

// The last wave is the one to claim, so its row needs scrolling. For a row at y = -500 the panel
// would move to 170 and its clip offset to -170: the two are opposite, so the window stays in
// place while the content moves.
TEST_F(OnlineRewardsScreenTest, APastTimeIsClaimableAtTheFirstStepAndScrolledTo)
{
    StoreOnline(6, kNow - 10);
    Enter();
    Frame();
    Frame();
    EXPECT_EQ(States(), (std::vector<std::string>{"got", "got", "got", "got", "got", "get"}));
    const float y = Row(5)->get_transform()->get_localPosition().y;
    ASSERT_LT(y, -300.0f) << "the sixth row lies below the visible top";
    EXPECT_FLOAT_EQ(m_Screen->panel->get_transform()->get_localPosition().y, -330.0f - y);
    EXPECT_FLOAT_EQ(m_Screen->panel->get_clipOffset().y, y + 330.0f);
}

TEST_F(OnlineRewardsScreenTest, ARowInViewOrNoneClaimableLeavesTheListWhereItIs)
{
    // Both waves use one screen without resetting the panel, so the second pass also relies on the
    // first not having moved it. A claim time equal to the current second makes wave 2 claimable.
    for (uint32_t wave : {2u, 11u})
    {
        SCOPED_TRACE(wave);
        // Wave 2 is claimable and in view; wave 11 is above every wave, all claimed, nothing counts.
        StoreOnline(wave, kNow);
        Enter();
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_EQ(m_Screen->panel->get_transform()->get_localPosition().y, 0.0f);
        EXPECT_EQ(m_Screen->panel->get_clipOffset().y, 0.0f);
        std::vector<std::string> expected(kWaves, "got");
        if (wave == 2)
            expected = {"got", "get", "wait", "wait", "wait", "wait"};
        EXPECT_EQ(States(), expected);
    }
    // The button sends the claim without looking at the row's state.
    Row(3)->bt_get->get_gameObject()->SetActive(true);
    ASSERT_FALSE(Row(3)->canGet);
    Row(3)->bt_get->SendMessage(Text("OnClick"));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 203);
}

// OnExit empties both lists at once, while the row objects leave the grid with the next frame.
// UpdateState may still arrive after that and must not reach for a row.
TEST_F(OnlineRewardsScreenTest, LeavingDestroysTheRowsAndTheDispatchersCallNeedsNone)
{
    StoreOnline(1, kNow + 5);
    Enter();
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->msgs->Count(), 0);
    EXPECT_EQ(m_Screen->go_msgs->Count(), 0);
    Frame();
    EXPECT_EQ(m_Screen->grid->get_transform()->get_childCount(), 0);
    m_Screen->UpdateState();
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIOnlineRewards.UpdateState"}));
}
}
}
