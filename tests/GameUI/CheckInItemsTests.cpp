// The seven-day sign-in page of the opening-period hub and its day places by the player's flag
// word (today's day the first not signed), their rewards (an item or a hero, the frame and the
// count), the check-in request, and the data faults that leave a day without reward.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SignPrize.tav.h"
#include "Game/UI/Event/UICheckInMsg.tav.h"
#include "Game/UI/Event/UICheckItemMsg.tav.h"
#include "Game/UI/Event/UIOpenserCheckIn.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "tests/Support/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UICheckInMsg;
using gameui::UICheckItemMsg;
using gameui::UIGlobal;
using gameui::UIOpenserCheckIn;
using Groups = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCheckInRewards>>;
using Heroes = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;

struct Reward
{
    uint32_t itemId, itemNum, itemColor, type;
};

class CheckInItemsTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        m_GroupsWas = ConfigsData::cfg_checkInRewards.Get();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        AddItem(3001, "Potion", "icon_stone");
        atlases->heroAtlas = MakeAtlas("Heroes", {"hero_jian"}).Get();
        auto heroes = tavrec::vm::New<Heroes>();
        auto hero = tavrec::vm::New<ConfigsData::Hero>();
        hero->icon = Text("hero_jian");
        heroes->Add(101u, hero);
        ConfigsData::cfg_hero = heroes;
        UIGlobal::playerdata = tavrec::vm::New<msg::PlayerData>();
        Ref<engine::GameObject> page = MakeObject("Page");
        m_Page = Add<UIOpenserCheckIn>(page).Get();
        for (int day = 1; day <= 7; ++day)
        {
            Ref<engine::GameObject> go = MakeObject(("Day" + std::to_string(day)).c_str(), page);
            Ref<UICheckInMsg> place = Add<UICheckInMsg>(go);
            place->day = day;
            place->lb_day = Add<uikit::UILabel>(MakeObject("Caption", go));
            place->bt_checkIn = Add<uikit::UIButton>(MakeObject("CheckIn", go));
            place->lb_checkIn = Add<uikit::UILabel>(MakeObject("Text", place->bt_checkIn->get_gameObject()));
            place->go_haschecked = MakeObject("Done", go);
            place->sp_state = Add<uikit::UISprite>(MakeObject("Back", go));
            Ref<engine::GameObject> icon = MakeObject("Reward", go);
            Ref<UICheckItemMsg> item = Add<UICheckItemMsg>(icon);
            item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", icon));
            item->sp_color = Add<uikit::UISprite>(MakeObject("Frame", icon));
            item->lb_num = Add<uikit::UILabel>(MakeObject("Count", icon));
            place->item = item;
            m_Places.push_back(place.Get());
            m_Page->msgList->Add(place);
        }
        Frame(); // Start
    }
    void TearDown() override
    {
        m_Places.clear();
        m_Page = nullptr;
        ConfigsData::cfg_checkInRewards = m_GroupsWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }
    static void Rewards(uint32_t group, const std::vector<Reward>& days)
    {
        auto groups = tavrec::vm::New<Groups>();
        auto row = tavrec::vm::New<ConfigsData::TxtCheckInRewards>();
        row->groupId = group;
        row->checkInfo = tavrec::vm::New<tavrec::vm::corlib::List<Ref<ConfigsData::TxtCheckInfo>>>();
        uint32_t day = 1;
        for (const Reward& r : days)
        {
            auto info = tavrec::vm::New<ConfigsData::TxtCheckInfo>();
            info->day = day++;
            info->itemId = r.itemId;
            info->itemNum = r.itemNum;
            info->itemColor = r.itemColor;
            info->type = r.type;
            row->checkInfo->Add(info);
        }
        groups->Add(group, row);
        ConfigsData::cfg_checkInRewards = groups;
    }
    // The page redrawn as the hub and the dispatcher do.
    void Refresh(uint32_t sign)
    {
        UIGlobal::playerdata->set_Sign(sign);
        m_Page->Init();
    }
    // Each place as "done", "open <caption>" or "wait <caption>".
    std::vector<std::string> States() const
    {
        std::vector<std::string> states;
        for (auto* p : m_Places)
        {
            Ref<UICheckInMsg> place(p);
            EXPECT_EQ(Utf8(place->sp_state->get_spriteName()), "ui_dljl_qddb");
            const bool done = place->go_haschecked->get_activeSelf();
            const bool button = place->bt_checkIn->get_gameObject()->get_activeSelf();
            EXPECT_NE(done, button);
            states.push_back(done ? "done"
                                  : std::string(place->bt_checkIn->get_isEnabled() ? "open " : "wait ") +
                                        Utf8(place->lb_checkIn->get_text()));
        }
        return states;
    }

    tavrec::gc::Root<UIOpenserCheckIn> m_Page;
    tavrec::gc::ScannedVector<UICheckInMsg*> m_Places;
    tavrec::gc::Root<Groups> m_GroupsWas;
    tavrec::gc::Root<Heroes> m_HeroesWas;
    std::optional<ovrintest::LogCapture> m_Log;
};

const std::vector<Reward> kWeek = {{3001, 5, 2, 1}, {3001, 12000, 3, 1}, {101, 1, 4, 2}, {3001, 1, 1, 1},
                                   {3001, 2, 1, 1}, {3001, 3, 1, 1}, {3001, 4, 5, 1}};

// The places by the flag word: checked days marked, the day now open unless a check-in was made
// today (flag 8), the others waiting.
TEST_F(CheckInItemsTest, EachDayShowsItsStateByTheFlagWord)
{
    Rewards(1, kWeek);
    const std::string wait = "wait 待签到", open = "open 签  到";
    struct Case
    {
        const char* name;
        uint32_t sign;
        std::vector<std::string> states;
    };
    const Case cases[] = {
        {"nothing checked", 0u, {open, wait, wait, wait, wait, wait, wait}},
        {"days 1 and 2, not today", 0b11u, {"done", "done", open, wait, wait, wait, wait}},
        {"after checking in day 3", 0b10000111u, {"done", "done", "done", wait, wait, wait, wait}},
        {"all seven", 0b1111111u, {"done", "done", "done", "done", "done", "done", "done"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Refresh(c.sign);
        EXPECT_EQ(States(), c.states);
    }
    EXPECT_EQ(Utf8(Ref<UICheckInMsg>(m_Places[2])->lb_day->get_text()), "第3天");
}

// Today's day is the first whose bit is clear, whatever the later bits: a gap is today's, all seven
// signed leave day 7, and the signed-today bit alone keeps day 1 waiting.
TEST_F(CheckInItemsTest, ThePageOpensTheFirstDayNotSignedUnlessSignedToday)
{
    Rewards(1, kWeek);
    const std::string wait = "wait 待签到", open = "open 签  到";
    struct Case
    {
        const char* name;
        uint32_t sign;
        std::vector<std::string> states;
    };
    const Case cases[] = {
        {"days 1 and 3, day 2 missed", 0b101u, {"done", open, "done", wait, wait, wait, wait}},
        {"days 1 to 6", 0b111111u, {"done", "done", "done", "done", "done", "done", open}},
        {"signed today alone", 0x80u, {wait, wait, wait, wait, wait, wait, wait}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Refresh(c.sign);
        EXPECT_EQ(States(), c.states);
    }
}

// The page before the player record, with a row destroyed and with its list dropped: the live rows
// show day 1 as today's, the dead one is passed over, and a dropped list draws nothing.
TEST_F(CheckInItemsTest, ThePageDrawsWithoutThePlayerRecordAndPassesOverDeadRows)
{
    Rewards(1, kWeek);
    UIGlobal::playerdata = nullptr;
    engine::Object::DestroyImmediate(Ref<UICheckInMsg>(m_Places[6])->get_gameObject());
    m_Page->Init();
    for (size_t i = 0; i < 6; ++i)
    {
        Ref<UICheckInMsg> place(m_Places[i]);
        EXPECT_EQ(place->bt_checkIn->get_isEnabled(), i == 0) << "day " << i + 1;
        EXPECT_EQ(Utf8(place->lb_day->get_text()), "第" + std::to_string(i + 1) + "天");
    }
    m_Page->SetNull();
    m_Page->Init();
    EXPECT_EQ(m_Page->msgList.Get(), nullptr);
}

// A day's reward: an item's icon, a hero's from the hero atlas, the quality frame of the row's
// colour and "×" with the count in display form; a click shows the hero's sheet or the item's box.
TEST_F(CheckInItemsTest, TheRewardShowsAnItemOrAHero)
{
    Rewards(1, kWeek);
    Refresh(0);
    Ref<UICheckItemMsg> item = Ref<UICheckInMsg>(m_Places[1])->item;
    Ref<UICheckItemMsg> hero = Ref<UICheckInMsg>(m_Places[2])->item;
    EXPECT_EQ(Utf8(item->sp_icon->get_spriteName()), "icon_stone");
    EXPECT_EQ(Utf8(item->lb_num->get_text()), "×" + Utf8(gameui::UIMethod::SetNum(12000)));
    EXPECT_NE(Utf8(item->lb_num->get_text()).find("万"), std::string::npos);
    EXPECT_EQ(Utf8(item->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetItemColorIcon(3)));
    EXPECT_EQ(hero->sp_icon->get_atlas().Get(), atlases->heroAtlas.Get());
    EXPECT_EQ(Utf8(hero->sp_icon->get_spriteName()), "hero_jian");
    EXPECT_EQ(Utf8(hero->sp_color->get_spriteName()), Utf8(gameui::UIMethod::SetItemColorIcon(4)));
    EXPECT_EQ(Utf8(hero->lb_num->get_text()), "×1");
    EXPECT_EQ(hero->recType, 2u);
    gameui::ClearRecordedCalls();
    hero->SendMessage(Text("OnClick"));
    item->SendMessage(Text("OnClick"));
    EXPECT_EQ(gameui::RecordedCalls(),
              (std::vector<std::string>{"UIPopupManager.ShowHeroMoreInfo(101)", "UIPopupManager.ShowItemInfo(3001,12000)"}));
}

// The check-in button sends the request and changes nothing itself.
TEST_F(CheckInItemsTest, CheckingInAsksTheServer)
{
    Rewards(1, kWeek);
    Refresh(0b11u);
    gamenet::NetworkMgr::recMsgId = 0;
    Ref<UICheckInMsg> third(m_Places[2]);
    third->bt_checkIn->SendMessage(Text("OnClick"));
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 77);
    EXPECT_EQ(msg::SignPrize::Deserialize(SentBody())->get_Result(), 1u);
    EXPECT_EQ(States()[2], "open 签  到") << "redrawn only by the server's answer";
}

// A day the table lacks and a hero reward without its row: the day shows its state without the
// reward, and each is logged once however often the page refreshes.
TEST_F(CheckInItemsTest, ADayWithoutItsRewardShowsItsStateAndIsLoggedOnce)
{
    std::vector<Reward> days(kWeek.begin(), kWeek.begin() + 5); // days 6 and 7 missing
    days[3] = {999, 1, 2, 2};                                    // day 4: a hero the table lacks
    Rewards(1, days);
    Refresh(0b11u);
    Refresh(0b11u);
    EXPECT_EQ(States(), (std::vector<std::string>{"done", "done", "open 签  到", "wait 待签到", "wait 待签到",
                                                  "wait 待签到", "wait 待签到"}));
    EXPECT_EQ(Utf8(Ref<UICheckInMsg>(m_Places[5])->item->lb_num->get_text()), "") << "no reward shown";
    EXPECT_EQ(m_Log->CountMessagesContaining("no reward for day 6 of check-in group 1"), 1u);
    EXPECT_EQ(m_Log->CountMessagesContaining("no reward for day 7 of check-in group 1"), 1u);
    EXPECT_EQ(m_Log->CountMessagesContaining("no hero row 999 for day 4 of check-in group 1"), 1u);
    ConfigsData::cfg_checkInRewards = tavrec::vm::New<Groups>();
    Refresh(0);
    EXPECT_EQ(States()[0], "open 签  到") << "no group 1 at all";
}
}
}
