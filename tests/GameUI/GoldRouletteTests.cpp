// The gold roulette page over a prefab-like set-up: 50 gold a spin (49 shows the tip), the spin to
// rest inside the drawn prize's sector with its tip, the bubble and bonus count by CycleNum, the
// bonus claim or the tip for the spins missing, a drawn prize the table lacks, and answers of other
// ids ignored.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/GoldRoulette.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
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
using gameui::UIOpenSerLuckyRoller;
using gameui::UIRoller_GoldAnim;

using GoldWheelRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLuckyRoller>>;
using RewardLists = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFB_Reward>>;

// Drives the gold roulette page from button tap to announced prize without a server. The fixture
// swaps in its own wheel and reward tables, wires the page by hand and runs one frame to start it.
// A test then stores the player's gold and spin count, calls Show to load them into the page, taps
// the button, feeds the drawn prize in with Draw and lets frames pass; a second tap brings the
// wheel to rest. Tables, instances and the log switch are static state, so TearDown puts them
// back.
class GoldRouletteTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The log switch has to be on for the test that counts a log line. The optional lets
        // TearDown end it at a chosen point, before the fixture itself is destroyed.
        m_Log.emplace();
        // The static is about to point at another table, so the old one is held in a root, which
        // keeps it from being collected until TearDown restores it.
        Ref<GoldWheelRows> wheelWas = ConfigsData::cfg_open_goldRoller;
        m_WheelWas = wheelWas.Get();
        Ref<RewardLists> listsWas = ConfigsData::cfg_Reward;
        m_ListsWas = listsWas.Get();
        ConfigsData::cfg_open_goldRoller = tavrec::vm::New<GoldWheelRows>();
        AddItem(1002, "Gold", "icon_stone");
        AddItem(4001, "Crown", "icon_gem");
        AddItem(5005, "Bonus", "icon_sword");
        for (uint32_t id = 1; id <= 4; ++id)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtLuckyRoller>();
            row->id = id;
            // Only row 3 gives item 4001, so a tip that names Crown can come from no other row.
            row->itemId = id == 3 ? 4001 : 1002;
            row->itemNum = id * 100;
            // Sectors are 30 degrees wide with 60 degrees between them: row 1 covers 30 to 60, row
            // 2 120 to 150, row 3 210 to 240 and row 4 300 to 330. A wheel that stops in a
            // neighbouring sector or in a gap cannot pass for the right one.
            row->minAngle = float(id - 1) * 90.0f + 30.0f;
            row->maxAngle = float(id - 1) * 90.0f + 60.0f;
            Ref<GoldWheelRows> wheel = ConfigsData::cfg_open_goldRoller;
            wheel->Set(id, row);
        }
        auto lists = tavrec::vm::New<RewardLists>();
        auto bonus = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
        bonus->id = 49022;
        auto reward = tavrec::vm::New<ConfigsData::TxtReward>();
        reward->itemId = 5005;
        reward->itemType = 1;
        reward->num = 1;
        reward->addType = 2;
        reward->desc = Text("");
        // The list holds this one reward, so the bonus cell is expected to show item 5005.
        bonus->rewards->Add(reward);
        lists->Set(49022, bonus);
        ConfigsData::cfg_Reward = lists;

        Ref<engine::GameObject> go = MakeObject("Hub");
        // The fields are filled in after the component is added. The frame that runs Start comes
        // last, when the labels, buttons, cells and box manager are all in place.
        m_Page = Add<UIOpenSerLuckyRoller>(go).Get();
        Ref<engine::GameObject> wheel = MakeObject("Wheel", go);
        m_Page->rollerAnim = Add<UIRoller_GoldAnim>(wheel).Get();
        // The wheel's animation gets a reference back to its page, next to the page's reference to
        // the animation.
        m_Page->rollerAnim->msg = m_Page.Get();
        m_Page->rollerAnim->tw = Add<uikit::TweenRotation>(wheel);
        // The tween starts switched off, so the wheel stands still until a spin turns it on.
        m_Page->rollerAnim->tw->set_enabled(false);
        for (int i = 0; i < 4; ++i)
            m_Page->items->Add(MakeItem(("Prize" + std::to_string(i)).c_str(), wheel));
        // The bonus cell hangs under the page and not under the wheel, so it does not turn with
        // the prizes.
        m_Page->item = MakeItem("Bonus", go);
        m_Page->bt_begin = Add<uikit::UIButton>(MakeObject("Begin", go));
        m_Page->lb_needSilver = Add<uikit::UILabel>(MakeObject("Cost", go));
        m_Page->lb_silver = Add<uikit::UILabel>(MakeObject("Silver", go));
        m_Page->lb_gold = Add<uikit::UILabel>(MakeObject("Gold", go));
        m_Page->lb_dialogue = Add<uikit::UILabel>(MakeObject("Bubble", go));
        m_Page->bt_get = Add<uikit::UIButton>(MakeObject("Get", go));
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        Frame(); // Start
    }
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Page.Get()))
            engine::Object::DestroyImmediate(m_Page->get_gameObject());
        // The instances are cleared after the page is destroyed, so the next test does not find a
        // dead page or box manager through them.
        UIOpenSerLuckyRoller::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_open_goldRoller = m_WheelWas.Get();
        ConfigsData::cfg_Reward = m_ListsWas.Get();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    Ref<gameui::UIItemBase> MakeItem(const char* name, Ref<engine::GameObject> parent)
    {
        Ref<engine::GameObject> cell = MakeObject(name, parent);
        Ref<gameui::UIItemBase> item = Add<gameui::UIItemBase>(cell);
        item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", cell));
        item->lb_num = Add<uikit::UILabel>(MakeObject("Num", cell));
        return item;
    }
    // Both records are replaced by new objects, so a test calls Show afterwards to have the page
    // read them. Silver and level are fixed, as only gold and the spin count vary here.
    static void Store(uint32_t gold, uint32_t cycles)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Gold(gold);
        player->set_Silver(777);
        player->set_Lv(5);
        UIGlobal::playerdata = player;
        auto info = tavrec::vm::New<msg::ActivityInfo>();
        info->set_CycleNum(cycles);
        UIGlobal::activityInfo = info;
    }
    void Show()
    {
        // Init runs before the clearing, so a request, recorded call or tip that comes from
        // opening the page is not taken for the result of a later tap.
        m_Page->Init();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        UIGlobal::commonTips->Clear();
    }
    void Draw(uint32_t id)
    {
        // The answer goes straight to the page's handler under 214, the id the spin request is
        // sent with. It is serialised first, so the page's reading of the bytes is exercised as
        // well.
        auto draw = tavrec::vm::New<msg::GoldRoulette>();
        draw->set_Id(id);
        m_Page->AnsNetWork(214, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(
                                    msg::GoldRoulette::SerializeToBytes(draw)));
    }
    // The click goes through the button by message name, so the link from the button to the page
    // is tested along with the page's reaction.
    void Tap() const { m_Page->bt_begin->SendMessage(Text("OnClick")); }
    static void Seconds(float seconds)
    {
        // Runs whole frames until their sum reaches the time asked for, so the time is rounded up
        // to a full frame.
        for (float t = 0.0f; t < seconds; t += kFrame)
            Frame();
    }
    static bool Announced(const std::string& tip)
    {
        // The whole recorded line has to match, so a tip that merely contains the expected text
        // does not count.
        const std::vector<std::string> calls = gameui::RecordedCalls();
        return std::find(calls.begin(), calls.end(), "UIBoxManager.CommonTips(" + tip + ")") != calls.end();
    }

    tavrec::gc::Root<UIOpenSerLuckyRoller> m_Page;
    std::optional<GameLogOn> m_Log;

private:
    tavrec::gc::Root<GoldWheelRows> m_WheelWas;
    tavrec::gc::Root<RewardLists> m_ListsWas;
};

TEST_F(GoldRouletteTest, TheBubbleTheBonusCountAndTheClaimFollowTheSpinCount)
{
    // CycleNum, the bubble's count, the bonus label, the claim's request (0: the tip instead).
    const std::vector<std::tuple<uint32_t, const char*, const char*, int>> cases = {
        {0, "10", "", 0}, {9, "1", "", 0}, {10, "10", "×1", 215}, {25, "5", "×2", 215}};
    // The bubble counts down to the next multiple of ten and the label counts the full tens. With
    // 25 spins, 5 are left and the label says ×2; with exactly 10, the countdown is back at 10 and
    // one bonus is due.
    for (const auto& [cycles, left, bonus, request] : cases)
    {
        SCOPED_TRACE(cycles);
        Store(100, cycles);
        Show();
        EXPECT_EQ(Utf8(m_Page->lb_dialogue->get_text()),
                  std::string("转啊，再转") + left + "次我就把这个东西送你。");
        EXPECT_EQ(m_Page->item->itemId, 5005u);
        EXPECT_EQ(Utf8(m_Page->item->lb_num->get_text()), bonus);
        m_Page->bt_get->SendMessage(Text("OnClick"));
        // Show zeroed the id, so 0 means the tap sent nothing. The tip's number is simply 10 minus
        // the count, which holds because the cases without a request all have fewer than ten
        // spins.
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, request);
        if (request == 0)
            EXPECT_EQ(PendingTips(), (std::vector<std::string>{"再转" + std::to_string(10 - cycles) +
                                                               "次就可以领取奖励了！"}));
    }
    // Cell i shows the amount of row i + 1, so the first cell reads 100 and the last 400.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Utf8(m_Page->items->Get(i)->lb_num->get_text()), std::to_string((i + 1) * 100));
}

TEST_F(GoldRouletteTest, FiftyGoldSpinsToRestInsideThePrizesSectorAndFortyNineShowsTheTip)
{
    Store(49, 0);
    Show();
    Tap();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"金币不足"}));

    // Exactly the price of one spin, the smallest amount that is accepted.
    Store(50, 3);
    Show();
    Tap();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 214);
    // The label drops by 50 as soon as the request goes out; the player record still holds 50
    // until the test changes it below.
    EXPECT_EQ(Utf8(m_Page->lb_gold->get_text()), "0");
    Draw(3);
    // The answer locks the button for a moment. After 0.75 seconds it is free again with the wheel
    // still turning, and the next tap is the one that stops it.
    EXPECT_FALSE(m_Page->bt_begin->get_isEnabled());
    Seconds(0.75f);
    EXPECT_TRUE(m_Page->rollerAnim->tw->get_enabled());
    EXPECT_TRUE(m_Page->bt_begin->get_isEnabled());
    // The test plays the server's part here, bringing gold and spin count up to date before the
    // wheel stops.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_Gold(0);
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    info->set_CycleNum(4);
    Tap();
    // Cleared after the stopping tap, so the tip found below was announced while the wheel ran
    // out.
    gameui::ClearRecordedCalls();
    Seconds(2.5f);
    const float z = m_Page->rollerAnim->get_transform()->get_localEulerAngles().z;
    // Row 3 spans 210 to 240 degrees; the hundredth on either side allows for float rounding.
    EXPECT_GE(z, 210.0f - 0.01f);
    EXPECT_LE(z, 240.0f + 0.01f);
    EXPECT_TRUE(Announced("[00ff66]获得Crown×300"));
    EXPECT_TRUE(m_Page->bt_begin->get_isEnabled());
    EXPECT_TRUE(m_Page->lb_needSilver->get_gameObject()->get_activeSelf());
    // The bubble follows the new count: 10 less 4 spins leaves 6.
    EXPECT_EQ(Utf8(m_Page->lb_dialogue->get_text()), "转啊，再转6次我就把这个东西送你。");
}

TEST_F(GoldRouletteTest, ADrawnPrizeTheTableLacksStopsTheWheelAndOtherAnswersAreIgnored)
{
    ovrintest::LogCapture log;
    Store(500, 0);
    Show();
    // An id the page does not handle comes with a null body, and the drawn id has to stay at 1.
    m_Page->AnsNetWork(187, nullptr);
    EXPECT_EQ(m_Page->getId, 1u);
    Tap();
    // The table has rows 1 to 4 only, so 42 has no sector to stop in. That shows at the second
    // tap, when the wheel is asked to come to rest.
    Draw(42);
    Seconds(0.75f);
    gameui::ClearRecordedCalls();
    Tap();
    EXPECT_FALSE(m_Page->rollerAnim->tw->get_enabled());
    EXPECT_TRUE(m_Page->isBegin);
    EXPECT_TRUE(m_Page->bt_begin->get_isEnabled());
    // The record was never changed from 500, so a label still lowered by the spin's price would
    // read 450.
    EXPECT_EQ(Utf8(m_Page->lb_gold->get_text()), "500") << "the labels take the record again";
    EXPECT_EQ(log.CountMessagesContaining("no wheel row for the drawn prize 42"), 1u);
    // rfind with position 0 returns 0 only if the line begins with that name, so a tip with any
    // text at all fails the test.
    for (const std::string& call : gameui::RecordedCalls())
        EXPECT_NE(call.rfind("UIBoxManager.CommonTips", 0), 0u) << call;
}
}
}
