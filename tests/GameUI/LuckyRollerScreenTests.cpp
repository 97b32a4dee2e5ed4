// The lucky roller over a prefab-like set-up: the wheel's items from the table, the spin's cost
// (3,000 silver starts it, 2,999 shows the tip), the labels held during the spin, the wind-up,
// endless spin and stop on the drawn prize's sector with the prize's tip, a drawn prize the table
// lacks, and the bubble's tips never the same twice in a row.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Roulette.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UILuckyRoller.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UILuckyRoller;
using gameui::UIRollerAnim;

using WheelRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLuckyRoller>>;
using TipRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::UIBoxTips>>;

// Used for both the table's rows and the wheel's cells, so that each cell has a row: cell i shows
// row i + 1.
constexpr int kWheelRows = 8;

// Builds the screen by hand over small tables of its own, which stand in the static configuration
// for the length of a test. The helpers drive it as the game would: a click message for the
// button, a serialised answer for the server, and frames for time.
class LuckyRollerScreenTest : public ItemTableTest
{
protected:
    // The tables are filled and the fields wired before the closing Frame(), because Start runs in
    // it.
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        Ref<WheelRows> wheelWas = ConfigsData::cfg_luckyRoller;
        // Once the static is overwritten, nothing here but this root keeps the old table from the
        // collector until TearDown puts it back.
        m_WheelWas = wheelWas.Get();
        Ref<TipRows> tipsWas = ConfigsData::cfg_boxTip;
        m_TipsWas = tipsWas.Get();
        ConfigsData::cfg_luckyRoller = tavrec::vm::New<WheelRows>();
        ConfigsData::cfg_boxTip = tavrec::vm::New<TipRows>();
        AddItem(1001, "Silver", "icon_stone");
        AddItem(3001, "Gem", "icon_gem");
        // Row 2's sector is 30 to 60 degrees; the others are 45 degrees wide round the wheel.
        for (uint32_t id = 1; id <= kWheelRows; ++id)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtLuckyRoller>();
            row->id = id;
            // Row 2 is the only gem prize. Row 3, for example, gives 30000 silver between 90 and
            // 135 degrees.
            row->itemId = id == 2 ? 3001 : 1001;
            row->itemNum = id == 2 ? 5 : id * 10000;
            // Row 2 breaks the 45-degree pattern, so its stop must come from the table: a sector
            // worked out from its index would be 45 to 90, and a stop beyond 60 fails.
            row->minAngle = id == 2 ? 30.0f : float(id - 1) * 45.0f;
            row->maxAngle = id == 2 ? 60.0f : float(id) * 45.0f;
            Ref<WheelRows> wheel = ConfigsData::cfg_luckyRoller;
            wheel->Set(id, row);
        }
        for (uint32_t id = 20001; id <= 20010; ++id)
        {
            auto tip = tavrec::vm::New<ConfigsData::UIBoxTips>();
            tip->id = id;
            // The text carries its own id, so a test can match the label with the tip that was
            // chosen.
            tip->cncontent = Text(("tip " + std::to_string(id)).c_str());
            Ref<TipRows> tips = ConfigsData::cfg_boxTip;
            tips->Set(id, tip);
        }

        Ref<engine::GameObject> go = MakeObject("LuckyRoller");
        m_Screen = Add<UILuckyRoller>(go).Get();
        Ref<engine::GameObject> wheel = MakeObject("Wheel", go);
        m_Screen->rollerAnim = Add<UIRollerAnim>(wheel).Get();
        m_Screen->rollerAnim->tw = Add<uikit::TweenRotation>(wheel);
        // Off at first, so that the enabled flag can later serve as the sign of the endless spin.
        m_Screen->rollerAnim->tw->set_enabled(false);
        for (int i = 0; i < kWheelRows; ++i)
        {
            Ref<engine::GameObject> cell = MakeObject(("Item" + std::to_string(i)).c_str(), wheel);
            Ref<gameui::UIItemBase> item = Add<gameui::UIItemBase>(cell);
            item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", cell));
            item->lb_num = Add<uikit::UILabel>(MakeObject("Num", cell));
            m_Screen->items->Add(item);
        }
        m_Screen->bt_begin = Add<uikit::UIButton>(MakeObject("Begin", go));
        m_Screen->lb_needSilver = Add<uikit::UILabel>(MakeObject("Cost", go));
        m_Screen->te_hero = Add<uikit::UITexture>(MakeObject("Hero", go));
        m_Screen->lb_silver = Add<uikit::UILabel>(MakeObject("Silver", go));
        m_Screen->lb_gold = Add<uikit::UILabel>(MakeObject("Gold", go));
        m_Screen->go_dialogue = MakeObject("Bubble", go);
        // Hidden at first, so that finding it active later proves that entering the screen opened
        // it.
        m_Screen->go_dialogue->SetActive(false);
        m_Screen->lb_tips = Add<uikit::UILabel>(MakeObject("Tips", m_Screen->go_dialogue));
        m_Screen->bt_tips = Add<uikit::UIButton>(MakeObject("Portrait", go));
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        Frame(); // Start
    }
    // The screen goes first, while its tables and the box manager are still in place, and is
    // skipped if it no longer exists. Only then do the statics get their former values back.
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UILuckyRoller::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_luckyRoller = m_WheelWas.Get();
        ConfigsData::cfg_boxTip = m_TipsWas.Get();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Puts in a whole new record at level 10. A reference taken from UIGlobal earlier still points
    // to the old one, so tests fetch the record after this call.
    static void StorePlayer(uint32_t silver, uint32_t gold)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Silver(silver);
        player->set_Gold(gold);
        player->set_Lv(10);
        UIGlobal::playerdata = player;
    }
    void Enter()
    {
        // OnEnter comes before the resets, so whatever opening the screen sends, records or tips
        // is not counted against the test's own steps.
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        UIGlobal::commonTips->Clear();
    }
    void Draw(uint32_t id)
    {
        auto draw = tavrec::vm::New<msg::Roulette>();
        draw->set_Id(id);
        // 187 is also the id that the tap sends, so this is the answer to that request. It goes
        // straight to the handler, with no connection involved.
        m_Screen->AnsNetWork(
            187, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::Roulette::SerializeToBytes(draw)));
    }
    // One button has two meanings: on an idle wheel the tap starts a spin, during the endless spin
    // it stops the wheel.
    void Tap() const { m_Screen->bt_begin->SendMessage(Text("OnClick")); }
    static void Seconds(float seconds)
    {
        // Runs whole frames until the sum reaches the time, so the wait may be slightly longer
        // than asked.
        for (float t = 0.0f; t < seconds; t += kFrame)
            Frame();
    }
    bool ButtonTakesTaps() const { return m_Screen->bt_begin->get_isEnabled(); }
    bool CostShown() const { return m_Screen->lb_needSilver->get_gameObject()->get_activeSelf(); }
    std::string Silver() const { return Utf8(m_Screen->lb_silver->get_text()); }
    std::string Gold() const { return Utf8(m_Screen->lb_gold->get_text()); }
    // In degrees, so it compares directly with a row's minAngle and maxAngle.
    float WheelZ() const { return m_Screen->rollerAnim->get_transform()->get_localEulerAngles().z; }

    tavrec::gc::Root<UILuckyRoller> m_Screen;
    std::optional<GameLogOn> m_Log;

private:
    tavrec::gc::Root<WheelRows> m_WheelWas;
    tavrec::gc::Root<TipRows> m_TipsWas;
};

TEST_F(LuckyRollerScreenTest, TheWheelShowsTheTablesPrizesAndTheBalances)
{
    StorePlayer(123456, 78);
    Enter();
    for (int i = 0; i < kWheelRows; ++i)
    {
        SCOPED_TRACE(i);
        Ref<gameui::UIItemBase> item = m_Screen->items->Get(i);
        EXPECT_EQ(item->itemId, i == 1 ? 3001u : 1001u);
        // The expected text is built with SetNum too, so this checks the amount and its cell, not
        // the number format.
        EXPECT_EQ(Utf8(item->lb_num->get_text()),
                  Utf8(gameui::UIMethod::SetNum(i == 1 ? 5u : uint32_t(i + 1) * 10000u)));
    }
    EXPECT_EQ(Silver(), Utf8(gameui::UIMethod::SetNum(123456)));
    EXPECT_EQ(Gold(), "78");
    EXPECT_TRUE(m_Screen->go_dialogue->get_activeSelf());
    // rfind from position 0 tests for a prefix. Any of the ten tips may come up, and 20001 to
    // 20010 all begin with 200.
    EXPECT_EQ(Utf8(m_Screen->lb_tips->get_text()).rfind("tip 200", 0), 0u);
}

TEST_F(LuckyRollerScreenTest, ThreeThousandSilverStartsASpinAndOneLessShowsTheTip)
{
    StorePlayer(2999, 10);
    Enter();
    Tap();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"银币不足"}));
    // isBegin is true while the wheel is ready for a new spin, so a refused tap must leave it
    // true.
    EXPECT_TRUE(m_Screen->isBegin);

    // A fresh record and a second Enter bring the labels and counters back to a known start for
    // the other side of the limit.
    StorePlayer(3000, 10);
    Enter();
    Tap();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 187);
    EXPECT_TRUE(PendingTips().empty());
    EXPECT_FALSE(m_Screen->isBegin);
    // 3000 - 3000 = 0, shown before any answer has arrived.
    EXPECT_EQ(Silver(), "0") << "the cost comes off the label at once";
}

TEST_F(LuckyRollerScreenTest, TheSpinWindsUpTurnsAndStopsInsideTheDrawnPrizesSector)
{
    StorePlayer(5000, 10);
    Enter();
    Tap();
    Draw(2);
    EXPECT_EQ(m_Screen->getId, 2u);
    EXPECT_FALSE(ButtonTakesTaps()) << "winding up";
    EXPECT_FALSE(CostShown());
    // The server's change of the balances leaves the labels alone during the spin.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Silver becomes 2000, which the label already shows after the tap (5000 - 3000), so only gold
    // can reveal a label that follows the record too early: it must stay at 10 and not turn to 99.
    player->set_Silver(2000);
    player->set_Gold(99);
    m_Screen->UpdateSilver();
    m_Screen->UpdateGold();
    EXPECT_EQ(Silver(), "2000");
    EXPECT_EQ(Gold(), "10");
    // Long enough for the wind-up to end and the endless spin to take over.
    Seconds(0.75f);
    EXPECT_TRUE(m_Screen->rollerAnim->tw->get_enabled()) << "the endless spin";
    EXPECT_TRUE(ButtonTakesTaps()) << "the button now stops the wheel";
    Tap();
    // isBegin is true again while the wheel is still slowing down, so in this phase it is the
    // disabled button that holds off a new spin.
    EXPECT_TRUE(m_Screen->isBegin);
    EXPECT_FALSE(ButtonTakesTaps()) << "stopping";
    // Cleared after the stopping tap, so the prize tip found below belongs to the end of the stop.
    gameui::ClearRecordedCalls();
    EXPECT_FALSE(m_Screen->rollerAnim->tw->get_enabled());
    Seconds(2.5f);
    // The margin of 0.01 absorbs float rounding at the edges of the sector.
    EXPECT_GE(WheelZ(), 30.0f - 0.01f);
    EXPECT_LE(WheelZ(), 60.0f + 0.01f);
    const std::vector<std::string> calls = gameui::RecordedCalls();
    // Searched for in the list, since other calls may be recorded beside it. Row 2 gives the name
    // Gem and the count 5.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UIBoxManager.CommonTips([00ff66]获得Gem×5)"),
              calls.end());
    EXPECT_TRUE(ButtonTakesTaps());
    EXPECT_TRUE(CostShown());
    EXPECT_EQ(Silver(), "2000") << "idle again, the labels take the record";
    EXPECT_EQ(Gold(), "99");
}

TEST_F(LuckyRollerScreenTest, ADrawnPrizeTheTableLacksStopsTheWheelWhereItIsAndFreesTheButton)
{
    ovrintest::LogCapture log;
    // Enough for the three spins of this test at 3000 each.
    StorePlayer(9000, 10);
    Enter();
    // Two rounds, so that the second proves the first left the wheel usable, and the log check
    // after the loop proves that the missing row is reported once and not per spin.
    for (int spin = 0; spin < 2; ++spin)
    {
        SCOPED_TRACE(spin);
        Tap();
        Draw(99);
        Seconds(0.75f);
        // Fatal, because the next tap means "stop" only while the endless spin is on.
        ASSERT_TRUE(m_Screen->rollerAnim->tw->get_enabled());
        gameui::ClearRecordedCalls();
        Tap();
        // No frames run after the tap: without a sector to stop in, the wheel must be idle and the
        // button free at once.
        EXPECT_FALSE(m_Screen->rollerAnim->tw->get_enabled());
        EXPECT_TRUE(m_Screen->isBegin);
        EXPECT_TRUE(ButtonTakesTaps());
        EXPECT_TRUE(CostShown());
        for (const std::string& call : gameui::RecordedCalls())
            EXPECT_NE(call.rfind("UIBoxManager.CommonTips", 0), 0u) << "no prize is announced: " << call;
    }
    EXPECT_EQ(log.CountMessagesContaining("no wheel row for the drawn prize 99"), 1u);
    // The next spin goes as any other.
    Tap();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 187);
}

TEST_F(LuckyRollerScreenTest, ThePortraitsTipsNeverRepeatTwiceInARowAndOtherAnswersAreIgnored)
{
    // No silver at all, since the tips cost nothing.
    StorePlayer(0, 0);
    Enter();
    int32_t last = m_Screen->recId;
    // If the ten tips were picked evenly with no rule against repeats, 40 picks would pass only
    // about 1.5 % of the time (0.9 to the power of 40).
    for (int i = 0; i < 40; ++i)
    {
        m_Screen->bt_tips->SendMessage(Text("OnClick"));
        EXPECT_NE(m_Screen->recId, last);
        EXPECT_GE(m_Screen->recId, 20001);
        EXPECT_LE(m_Screen->recId, 20010);
        EXPECT_EQ(Utf8(m_Screen->lb_tips->get_text()), "tip " + std::to_string(m_Screen->recId));
        last = m_Screen->recId;
    }
    // A different message id with a null body: the id must be checked before the body is touched,
    // and getId keeps the 1 it had before any draw.
    m_Screen->AnsNetWork(186, nullptr);
    EXPECT_EQ(m_Screen->getId, 1u);
}

// The record already includes the prize of 500. At level 5 with 120 left, 120 is less than 500, so
// the prize must have crossed a level; with 620 there were 120 before it and no level was crossed.
// Level 1 shows no box even with 120.
TEST_F(LuckyRollerScreenTest, ExperienceThatCrossedALevelShowsTheLevelUpBox)
{
    AddItem(1006, "Experience", "icon_gem");
    Ref<WheelRows> wheel = ConfigsData::cfg_luckyRoller;
    Ref<ConfigsData::TxtLuckyRoller> row;
    ASSERT_TRUE(wheel->TryGetValue(1, &row));
    // This changes the row inside the table, which SetUp builds anew for each test.
    row->itemId = 1006;
    row->itemNum = 500;
    // Level, experience after the prize, whether the level-up box runs.
    for (auto [lv, exp, box] :
         {std::tuple{5u, 120u, true}, std::tuple{5u, 620u, false}, std::tuple{1u, 120u, false}})
    {
        SCOPED_TRACE(std::to_string(lv) + "/" + std::to_string(exp));
        StorePlayer(3000, 0);
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        player->set_Lv(lv);
        player->set_Exp(exp);
        // The first case sets this flag, so it is cleared each time or the later cases would see
        // it.
        UIGlobal::isLvUpNow = false;
        Enter();
        // The prize is set by hand and announced directly, so no spin has to run.
        m_Screen->getId = 1;
        m_Screen->PoupItem();
        EXPECT_EQ(bool(UIGlobal::isLvUpNow), box);
        const std::vector<std::string> calls = gameui::RecordedCalls();
        // The prize tip is expected in all three cases, with or without the level-up box.
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), "UIBoxManager.CommonTips([00ff66]获得Experience×500)"),
            calls.end());
    }
}
}
}
