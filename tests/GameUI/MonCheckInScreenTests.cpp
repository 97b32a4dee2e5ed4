// The monthly sign-in over a prefab-like set-up: the count of days signed and the marked days by
// MonSign, the sign-in request or the tip when signed today, the monthly prize of the server's
// month on every seventh day in the day's own frame, and the VIP bonus label.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UIMonCheckIn.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIMonCheckIn;
using gameui::UIMonCheckInMsg;

using DayRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtMonCheckIn>>;
using MonthRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtMonCheckInChange>>;

// 2027-03-10 00:00 UTC, and 2027-07-31 20:00 UTC, already August on the server's clock (UTC+8).
constexpr uint32_t kMarchTenth2027 = 1804636800;
// 20:00 UTC plus eight hours is 04:00 on 1 August. A month taken in UTC would be July, for which
// the month table has no row.
constexpr uint32_t kAugustFirst2027Server = 1817064000;
// Days 1 to 31 take bits 0 to 30, so this top bit marks no day: 0xffffffff still counts 31.
constexpr uint32_t kSignedToday = 1u << 31;

// Builds the sign-in screen by hand over tables of its own and a fixed server clock. A test stores
// a player record with StoreMonSign, calls Enter to let the screen read it, then looks at the day
// rows or taps the button. Clock, tables, player data and recorded calls are static, so SetUp
// replaces or clears them and TearDown undoes it.
class MonCheckInScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_ServerTimeWas = gameui::UITimer::ServerTime;
        gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(kMarchTenth2027);
        Ref<DayRows> daysWas = ConfigsData::cfg_monCheckInRewards;
        m_DaysWas = daysWas.Get();
        Ref<MonthRows> monthsWas = ConfigsData::cfg_monCheckInChange;
        // The root keeps the old table alive while the static field points at the test's own one.
        m_MonthsWas = monthsWas.Get();
        ConfigsData::cfg_monCheckInRewards = tavrec::vm::New<DayRows>();
        ConfigsData::cfg_monCheckInChange = tavrec::vm::New<MonthRows>();
        // The item's own colour is 1 while the day rows below use 2 or 4, so a frame drawn from
        // the item instead of the day would show.
        AddItem(1001, "Silver", "icon_stone", [](Row& row) { row.Color = 1; });
        AddItem(3003, "March", "icon_gem");
        AddItem(3008, "August", "icon_sword");
        for (uint32_t day = 1; day <= 31; ++day)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtMonCheckIn>();
            row->day = day;
            // Only days 2 and 14 carry a VIP bonus: level 3 doubles, level 5 triples. The others
            // have level 0, which hides the label.
            row->vip = day == 2 ? 3 : day == 14 ? 5 : 0;
            row->multiple = day == 2 ? 2 : day == 14 ? 3 : 1;
            row->itemId = 1001;
            row->itemNum = day * 100;
            row->itemColor = day == 14 ? 4 : 2;
            Ref<DayRows> days = ConfigsData::cfg_monCheckInRewards;
            days->Set(day, row);
        }
        // Only March and August have a prize. The amount equals the month number, so a test can
        // tell from the count alone which month's row was used.
        for (auto [month, item] : {std::pair{3u, 3003u}, std::pair{8u, 3008u}})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtMonCheckInChange>();
            row->mon = month;
            row->itemId = item;
            row->itemNum = month;
            Ref<MonthRows> months = ConfigsData::cfg_monCheckInChange;
            months->Set(month, row);
        }

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // Only the parent is switched off. The day template keeps its own active flag, so a copy
        // put under an active grid is active.
        prefabs->SetActive(false);
        Ref<engine::GameObject> day = MakeObject("Day", prefabs);
        Ref<UIMonCheckInMsg> msg = Add<UIMonCheckInMsg>(day);
        Ref<engine::GameObject> itemGo = MakeObject("Item", day);
        msg->item = Add<gameui::UIItemBase>(itemGo);
        msg->item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", itemGo));
        msg->item->sp_color = Add<uikit::UISprite>(MakeObject("Frame", itemGo));
        msg->go_hasCheckIn = MakeObject("Signed", day);
        msg->lb_vip = Add<uikit::UILabel>(MakeObject("Vip", day));
        msg->lb_day = Add<uikit::UILabel>(MakeObject("DayNumber", day));

        Ref<engine::GameObject> go = MakeObject("MonCheckIn");
        m_Screen = Add<UIMonCheckIn>(go).Get();
        m_Screen->go_msg = day;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Screen->bt_checkIn = Add<uikit::UIButton>(MakeObject("CheckIn", go));
        m_Screen->lb_time = Add<uikit::UILabel>(MakeObject("Count", go));
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        Frame(); // Start
    }
    void TearDown() override
    {
        UIMonCheckIn::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        gameui::UITimer::ServerTime = m_ServerTimeWas;
        ConfigsData::cfg_monCheckInRewards = m_DaysWas.Get();
        ConfigsData::cfg_monCheckInChange = m_MonthsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Replaces the whole player record. Call it before Enter or UpdateMsg, which read the value
    // from there.
    static void StoreMonSign(uint32_t monSign)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_MonSign(monSign);
        UIGlobal::playerdata = player;
    }
    // Clears what entering itself sent or recorded, so a later check sees only what the test did
    // after it.
    void Enter()
    {
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    // The index is zero-based: Day(6) is the seventh day.
    Ref<UIMonCheckInMsg> Day(int32_t at) const { return m_Screen->msgList->Get(at); }
    // '1' for each day shown signed, in table order.
    std::string Signed() const
    {
        std::string marks;
        for (int32_t i = 0; i < m_Screen->msgList->Count(); ++i)
            marks += Day(i)->go_hasCheckIn->get_activeSelf() ? '1' : '0';
        return marks;
    }
    std::string Count() const { return Utf8(m_Screen->lb_time->get_text()); }
    // Goes through the button's OnClick message, so the handler the screen attached is tested too,
    // not just the request.
    void TapCheckIn() const { m_Screen->bt_checkIn->SendMessage(Text("OnClick")); }

    tavrec::gc::Root<UIMonCheckIn> m_Screen;

private:
    tavrec::vm::corlib::DateTime m_ServerTimeWas;
    tavrec::gc::Root<DayRows> m_DaysWas;
    tavrec::gc::Root<MonthRows> m_MonthsWas;
};

// The count stops at the first clear bit while the marks look at each bit alone. For 0b1011, bits
// 0 and 1 give a count of 2, bit 2 ends the run, and bit 3 still marks day 4, giving 1101.
TEST_F(MonCheckInScreenTest, TheCountIsTheRunFromDayOneAndEachSetBitMarksItsDay)
{
    const std::string none(31, '0');
    const std::vector<std::tuple<uint32_t, const char*, std::string>> cases = {
        {0, "0", none},
        {0b11111 | kSignedToday, "5", "11111" + std::string(26, '0')},
        {0x7fffffffu, "31", std::string(31, '1')},
        {0xffffffffu, "31", std::string(31, '1')},
        // A gap ends the run; a later day is still marked.
        {0b1011, "2", "1101" + std::string(27, '0')},
        {kSignedToday, "0", none},
    };
    for (const auto& [monSign, count, marks] : cases)
    {
        SCOPED_TRACE(monSign);
        StoreMonSign(monSign);
        Enter();
        // The screen is entered again for each case without leaving it, so 31 also proves that a
        // refill replaces the old rows.
        ASSERT_EQ(m_Screen->msgList->Count(), 31);
        EXPECT_EQ(m_Screen->go_msgList->Count(), 31);
        EXPECT_EQ(Count(), std::string("本月已签到 [00ff66]") + count + " [-]次");
        EXPECT_EQ(Signed(), marks);
        // The static helper must agree with the label's number.
        EXPECT_EQ(UIMonCheckIn::SignedDays(monSign), uint32_t(std::stoul(count)));
    }
}

TEST_F(MonCheckInScreenTest, TheButtonSignsInOnceADayAndTheTipAnswersASecondTap)
{
    StoreMonSign(0);
    Enter();
    TapCheckIn();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 208);
    EXPECT_TRUE(PendingTips().empty());
    EXPECT_EQ(Signed().substr(0, 1), "0") << "nothing changes until the answer";
    // The dispatcher stores the player change's MonSign, then calls UpdateMsg.
    StoreMonSign(0b1 | kSignedToday);
    // The order matters: UpdateMsg draws from the stored record, so the new MonSign has to be in
    // place first. Bit 0 then marks day 1, and the top bit adds nothing to the count.
    m_Screen->UpdateMsg();
    EXPECT_EQ(Signed().substr(0, 2), "10");
    EXPECT_EQ(Count(), "本月已签到 [00ff66]1 [-]次");
    // Without this reset the 208 of the first tap would still be there and hide whether a second
    // request went out.
    gamenet::NetworkMgr::recMsgId = 0;
    TapCheckIn();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "no second request";
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"今天已签到"}));
}

TEST_F(MonCheckInScreenTest, DaysShowTheirPrizeTheMonthsPrizeEverySeventhDayAndTheVipBonus)
{
    StoreMonSign(0);
    Enter();
    EXPECT_EQ(Utf8(Day(6)->lb_day->get_text()), "第7天");
    // Indices 6, 13, 20 and 27 are days 7, 14, 21 and 28. Index 28 is day 29, back to the ordinary
    // item with 2900 pieces.
    for (int32_t at : {0, 6, 13, 20, 27, 28})
    {
        SCOPED_TRACE(at + 1);
        const bool monthly = (at + 1) % 7 == 0;
        EXPECT_EQ(Day(at)->item->itemId, monthly ? 3003u : 1001u);
        EXPECT_EQ(Day(at)->item->itemNum, monthly ? 3u : uint32_t(100 * (at + 1)));
    }
    // Day 14's own colour frames the month's prize.
    EXPECT_EQ(Utf8(Day(13)->item->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetItemColorIcon(4)));
    EXPECT_EQ(Utf8(Day(0)->item->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetItemColorIcon(2)));
    EXPECT_EQ(Utf8(Day(1)->lb_vip->get_text()), "[FFFF00]V3 [-][00ff66]2倍");
    EXPECT_TRUE(Day(1)->lb_vip->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(Day(13)->lb_vip->get_text()), "[FFFF00]V5 [-][00ff66]3倍");
    EXPECT_FALSE(Day(0)->lb_vip->get_gameObject()->get_activeSelf());
    // The month is the server clock's, in its own zone.
    gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(kAugustFirst2027Server);
    // Entering again makes the screen read the clock anew. Day 21 now shows the August item
    // instead of the March one.
    Enter();
    EXPECT_EQ(Day(20)->item->itemId, 3008u);
    m_Screen->OnExit();
    // The row components and their game objects are held in two lists, and leaving must empty
    // both.
    EXPECT_EQ(m_Screen->msgList->Count(), 0);
    EXPECT_EQ(m_Screen->go_msgList->Count(), 0);
}
}
}
