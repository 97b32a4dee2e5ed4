// The opening-period hub over a prefab-like set-up: the time windows, the tabs' open state, column
// layout and default page, the time label, tab clicks, the arrows and balances, entering before the
// records; the reward row of each kind, the cumulative, daily, looping and first top-up pages and
// the cornucopia.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/ActConRank.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/ConRank.tav.h"
#include "Game/Msg/Classes/GetActivityPrize.tav.h"
#include "Game/Msg/Classes/LoopPrize.tav.h"
#include "Game/Msg/Classes/LvTime.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TimeLvPrize.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UIOpenSerAddPay.tav.h"
#include "Game/UI/Event/UIOpenSerCornucopia.tav.h"
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"
#include "Game/UI/Event/UIOpenSerDayPay.tav.h"
#include "Game/UI/Event/UIOpenSerFirstPay.tav.h"
#include "Game/UI/Event/UIOpenSerLoopPay.tav.h"
#include "Game/UI/Event/UIOpenServiceActivity.tav.h"
#include "Game/UI/Event/UIOpenServiceConsumeRank.tav.h"
#include "Game/UI/Event/UIOpenServiceLimitedLvUp.tav.h"
#include "Game/UI/Event/UIOpenServiceDayPayMsg.tav.h"
#include "Game/UI/Event/UIOpenserCheckIn.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UIToggledOffset.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIOpenServiceActivity;
using gameui::UIOpenServiceDayPayMsg;
using Type = UIOpenServiceActivity::ActivityType;

using WindowRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenActivities>>;
using ServiceRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenService>>;
using CornucopiaRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCornucopia>>;
using RewardLists = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFB_Reward>>;

// The second on which the test clock is set. Windows, the registration time and the countdowns are
// given relative to it.
constexpr uint32_t kNow = 1700000000;
// The keys of the nine timed tabs, in ActivityType order.
constexpr uint32_t kKeys[9] = {3, 2, 1, 6, 5, 4, 7, 8, 10};

// Tests the hub and its pages over empty tables that SetUp swaps in for the static ones. Goal,
// AddRewards and Window fill the tables, Store creates the player and activity records, and then
// either MakeHub builds the whole hub or a test wires up a single page or row. The tables and
// records must be in place before an Init, which draws from them. TearDown destroys the hub,
// clears the page instances and puts the saved tables back.
class OpeningActivitiesTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // Must come before the items, windows and reward lists below, which write straight into
        // the static tables. After this call those tables are the test's own.
        SaveTables();
        AddItem(1002, "Gold", "icon_stone");
        AddItem(4001, "Crown", "icon_gem");
        // Opens all ten keys around kNow, so the tabs start out open and a test only has to
        // rewrite the windows it wants closed.
        for (uint32_t key = 1; key <= 10; ++key)
            Window(key, kNow - 100, kNow + 100);
        gameui::UITimer::GetServerTime(kNow);
        // Reward list 7 of two items, list 8 of one; the first top-up gift of one.
        AddRewards(7, {{1002, 50}, {4001, 1}});
        AddRewards(8, {{4001, 2}});
        // The list the first top-up page takes its gift from. Three pieces of item 4001 set it
        // apart from lists 7 and 8, which hold one and two of it.
        AddRewards(49201, {{4001, 3}});
        gamenet::NetworkMgr::recMsgId = 0;
    }
    void TearDown() override
    {
        // Many tests never build the hub, and one already destroyed compares as false through
        // op_Implicit. It goes first, while the tables and records it may still use are there.
        if (m_Hub.Get() != nullptr && engine::Object::op_Implicit(m_Hub.Get()))
            engine::Object::DestroyImmediate(m_Hub->get_gameObject());
        UIOpenServiceActivity::instance = nullptr;
        // Some tests create pages on their own, outside the hub, so each static instance is
        // cleared separately instead of relying on the hub's destruction.
        gameui::UIOpenSerAddPay::instance = nullptr;
        gameui::UIOpenSerDayPay::instance = nullptr;
        gameui::UIOpenSerLoopPay::instance = nullptr;
        gameui::UIOpenSerCornucopia::instance = nullptr;
        gameui::UIOpenServiceLimitedLvUp::instance = nullptr;
        gameui::UIOpenServiceConsumeRank::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        RestoreTables();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Set replaces a row that has the same key, so a test can move or close a window that SetUp
    // opened.
    static void Window(uint32_t key, uint32_t start, uint32_t end)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtOpenActivities>();
        row->id = key;
        row->startTime = start;
        row->endTime = end;
        Ref<WindowRows> rows = ConfigsData::cfg_OpenActivities;
        rows->Set(key, row);
    }
    static void AddRewards(uint32_t list, std::vector<std::pair<uint32_t, uint32_t>> items)
    {
        auto rewards = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
        rewards->id = list;
        for (auto [item, num] : items)
        {
            auto reward = tavrec::vm::New<ConfigsData::TxtReward>();
            reward->itemId = item;
            reward->itemType = 1;
            reward->num = num;
            reward->addType = 2;
            reward->desc = Text("");
            // Added in call order, which is also the order in which the rows' item widgets can be
            // expected.
            rewards->rewards->Add(reward);
        }
        Ref<RewardLists> lists = ConfigsData::cfg_Reward;
        lists->Set(list, rewards);
    }
    // Serves all the goal tables. The parameter is whatever the page compares with: an amount
    // topped up, a level, or gold spent. The default list 7 gives two item widgets; list 8 gives
    // one.
    static void Goal(Ref<ServiceRows> rows, uint32_t id, uint32_t parameter, uint32_t rewards = 7)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtOpenService>();
        row->id = id;
        row->parameter = parameter;
        row->rewardId = rewards;
        rows->Set(id, row);
    }
    // The player (gold, silver, level, total topped up) and an empty activity record.
    static Ref<msg::ActivityInfo> Store(uint32_t gold = 1000, float rmb = 0.0f, uint32_t lv = 10)
    {
        // Both records are made anew on each call, so values set on earlier ones are gone. Set
        // further fields after Store, on the returned activity record or on UIGlobal::playerdata.
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Gold(gold);
        // The silver is fixed, so tests expect the same number whatever gold they ask for.
        player->set_Silver(98765);
        player->set_Lv(lv);
        auto vip = tavrec::vm::New<msg::VipInfo>();
        vip->set_Rmb(rmb);
        player->set_Vip(vip);
        UIGlobal::playerdata = player;
        auto info = tavrec::vm::New<msg::ActivityInfo>();
        UIGlobal::activityInfo = info;
        return info;
    }

    // A reward row prefab (hidden) with its item widget prefab.
    Ref<engine::GameObject> RowPrefab()
    {
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The parent is off while the row itself stays on, so the pages' copies come out active
        // under their own grid.
        prefabs->SetActive(false);
        Ref<engine::GameObject> row = MakeObject("Row", prefabs);
        Ref<UIOpenServiceDayPayMsg> msg = Add<UIOpenServiceDayPayMsg>(row);
        FillRow(msg, row);
        return row;
    }
    // Wires one row the way the prefab would. The claim button and the claimed mark are both left
    // visible, so an Init that touches neither can be told from one that hides them.
    void FillRow(Ref<UIOpenServiceDayPayMsg> msg, Ref<engine::GameObject> row)
    {
        msg->lb_payDesc = Add<uikit::UILabel>(MakeObject("Desc", row));
        msg->lb_payNum = Add<uikit::UILabel>(MakeObject("Goal", row));
        msg->lb_getNum = Add<uikit::UILabel>(MakeObject("Count", row));
        msg->grid = Add<uikit::UIGrid>(MakeObject("Grid", row));
        msg->bt_get = Add<uikit::UIButton>(MakeObject("Get", row));
        msg->go_hasGet = MakeObject("HasGet", row);
        Ref<engine::GameObject> cellPrefab = MakeObject("Cell", row);
        // The item template belongs to the row and not to its grid, so Widgets does not count it;
        // it is hidden so that only its copies show.
        cellPrefab->SetActive(false);
        Ref<gameui::UILevelUpItem> cell = Add<gameui::UILevelUpItem>(cellPrefab);
        cell->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", cellPrefab));
        cell->lb_num = Add<uikit::UILabel>(MakeObject("Num", cellPrefab));
        msg->go_item = cellPrefab;
    }
    // An active row outside any page, for tests that call the row's Init directly with an id and a
    // kind.
    Ref<UIOpenServiceDayPayMsg> LooseRow()
    {
        Ref<engine::GameObject> go = MakeObject("LooseRow");
        Ref<UIOpenServiceDayPayMsg> msg = Add<UIOpenServiceDayPayMsg>(go);
        FillRow(msg, go);
        return msg;
    }
    static int Widgets(Ref<UIOpenServiceDayPayMsg> row)
    {
        return row->grid->get_transform()->get_childCount();
    }
    // Looks at the object's own flag, so a hidden parent does not change the answer.
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }

    // The hub with its ten tabs (button, toggle, toggled offset), labels, signs, arrows and the
    // built pages; the stand-in pages are plain objects.
    void MakeHub()
    {
        Ref<engine::GameObject> go = MakeObject("Hub");
        // The hub stays off while its fields are filled, so Awake runs only at the SetActive(true)
        // below, with the tabs, labels and pages already there.
        go->SetActive(false);
        m_Hub = Add<UIOpenServiceActivity>(go).Get();
        for (int t = 0; t < 10; ++t)
        {
            Ref<engine::GameObject> tabGo = MakeObject(("Tab" + std::to_string(t)).c_str(), go);
            Ref<uikit::UIButton> tab = Add<uikit::UIButton>(tabGo);
            Add<uikit::UIToggle>(tabGo);
            // Added in ActivityType order, so the position in buttonSort and in m_Tabs is the
            // type's number. The layout test and TabOf index them that way.
            m_Hub->buttonSort->Add(Add<uikit::UIToggledOffset>(tabGo));
            m_Tabs.emplace_back(tab.Get());
            SetTab(Type(t), tab);
        }
        m_Hub->lb_openTime = Add<uikit::UILabel>(MakeObject("Time", go));
        m_Hub->lb_gold = Add<uikit::UILabel>(MakeObject("Gold", go));
        m_Hub->lb_silver = Add<uikit::UILabel>(MakeObject("Silver", go));
        m_Hub->go_daySign = MakeObject("DaySign", go);
        m_Hub->go_addSign = MakeObject("AddSign", go);
        m_Hub->go_up = MakeObject("Up", go);
        m_Hub->go_down = MakeObject("Down", go);
        m_Hub->proBar = Add<uikit::UIProgressBar>(MakeObject("Bar", go));
        // Five pages are attached here: the spending board, the spending rank, the sign-in, the
        // daily top-up and the first top-up. The remaining tabs exist without a page, enough for
        // checking their place, state and selection.
        m_Hub->ui_ctsConsume = Add<gameui::UIOpenSerCtsConsume>(MakeObject("BoardPage", go));
        m_Hub->ui_conRank = Add<gameui::UIOpenServiceConsumeRank>(MakeObject("RankPage", go));
        m_Hub->ui_checkIn = Add<gameui::UIOpenserCheckIn>(MakeObject("CheckInPage", go));
        Ref<engine::GameObject> dayGo = MakeObject("DayPage", go);
        m_Hub->ui_dayPay = Add<gameui::UIOpenSerDayPay>(dayGo);
        m_Hub->ui_dayPay->go_msg = RowPrefab();
        m_Hub->ui_dayPay->grid = Add<uikit::UIGrid>(MakeObject("Grid", dayGo));
        m_Hub->ui_dayPay->lb_payNum = Add<uikit::UILabel>(MakeObject("Pay", dayGo));
        Ref<engine::GameObject> firstGo = MakeObject("FirstPage", go);
        m_Hub->ui_firstPay = Add<gameui::UIOpenSerFirstPay>(firstGo);
        m_Hub->ui_firstPay->grid = Add<uikit::UIGrid>(MakeObject("Grid", firstGo));
        Ref<engine::GameObject> item = MakeObject("Item", firstGo);
        // A template kept hidden; the page's copies of it are what its items list holds.
        item->SetActive(false);
        Ref<gameui::UIItemBase> widget = Add<gameui::UIItemBase>(item);
        widget->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", item));
        widget->lb_num = Add<uikit::UILabel>(MakeObject("Num", item));
        m_Hub->ui_firstPay->go_item = item;
        go->SetActive(true); // Awake
        Frame();             // Start
        // Drops what Awake and Start recorded, so Count starts from zero for the test.
        gameui::ClearRecordedCalls();
    }
    // Connects a type to the hub field that holds its button. MakeHub calls it with the numbers 0
    // to 9, so a new type needs a case here as well as a larger loop there.
    void SetTab(Type type, Ref<uikit::UIButton> tab)
    {
        switch (type)
        {
        case Type::DayPay: m_Hub->tg_dayPay = tab; break;
        case Type::ConsumeRank: m_Hub->tg_conRank = tab; break;
        case Type::AddPay: m_Hub->tg_addPay = tab; break;
        case Type::LimitedLvUp: m_Hub->tg_limitedLvUp = tab; break;
        case Type::Cornucopia: m_Hub->tg_cornucopia = tab; break;
        case Type::LoopPay: m_Hub->tg_loopPay = tab; break;
        case Type::CheckIn: m_Hub->tg_checkIn = tab; break;
        case Type::LuckyRoller: m_Hub->tg_luckyRoller = tab; break;
        case Type::CtsConsume: m_Hub->tg_ctsConsume = tab; break;
        case Type::FirsPay: m_Hub->tg_firstpay = tab; break;
        }
    }
    Ref<uikit::UIButton> TabOf(Type type) { return m_Tabs[size_t(type)].Get(); }
    float TabY(Type type) { return TabOf(type)->get_transform()->get_localPosition().y; }
    // Matches the whole recorded text, arguments included: ShowReconnect(true) and
    // ShowReconnect(false) are counted apart.
    static int Count(const std::string& call)
    {
        const std::vector<std::string> calls = gameui::RecordedCalls();
        return int(std::count(calls.begin(), calls.end(), call));
    }

    tavrec::gc::Root<UIOpenServiceActivity> m_Hub;
    std::vector<tavrec::gc::Root<uikit::UIButton>> m_Tabs;

private:
    void SaveTables()
    {
        m_Saved.emplace_back(Save(ConfigsData::cfg_OpenActivities));
        m_Saved.emplace_back(Save(ConfigsData::cfg_open_addPay));
        m_Saved.emplace_back(Save(ConfigsData::cfg_open_DayPay));
        m_Saved.emplace_back(Save(ConfigsData::cfg_open_loopPay));
        m_Saved.emplace_back(Save(ConfigsData::cfg_open_limitedLvUp));
        m_Saved.emplace_back(Save(ConfigsData::cfg_open_consumeRank));
        m_Saved.emplace_back(Save(ConfigsData::cfg_open_cornucopia));
        m_Saved.emplace_back(Save(ConfigsData::cfg_Reward));
    }
    void RestoreTables()
    {
        // Undone in reverse order. If a table were ever saved twice, its first and real content
        // would then be the last one written back.
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            (*it)();
        m_Saved.clear();
    }
    // Empties the table; the returned step puts the old one back.
    template <class Field>
    static std::function<void()> Save(Field& field)
    {
        // Used only to get at the table's type and the current object; the root made below is what
        // keeps that object alive.
        auto was = field.Get();
        using Table = std::remove_pointer_t<decltype(was.Get())>;
        // std::function needs a callable that can be copied, so the root sits behind a shared
        // pointer and all copies of the step share it.
        auto kept = std::make_shared<tavrec::gc::Root<Table>>(was.Get());
        // Assigned only after the root holds the old table; otherwise nothing would keep that
        // table from being collected.
        field = tavrec::vm::New<Table>();
        // The field is captured by reference and written much later, in TearDown. That works
        // because the fields passed in are static members that outlive the fixture.
        return [&field, kept] { field = kept->Get(); };
    }
    std::vector<std::function<void()>> m_Saved;
};

// For 100 to 200, seconds 100 and 200 are open while 99 and 201 are not. A start of zero ignores
// the end, so 0 to 50 is still open at 1000. A start after its end never opens, as 300 to 200 at
// 250 shows.
TEST_F(OpeningActivitiesTest, TheTimeWindowIncludesBothEndsAndAStartOfZeroIsAlwaysOpen)
{
    // start, end, server second, open.
    const std::vector<std::tuple<uint32_t, uint32_t, uint32_t, bool>> cases = {
        {100, 200, 99, false}, {100, 200, 100, true}, {100, 200, 150, true}, {100, 200, 200, true},
        {100, 200, 201, false}, {0, 50, 1000, true}, {0, 0, 0, true}, {300, 200, 250, false}};
    for (const auto& [start, end, now, open] : cases)
    {
        SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end) + " at " + std::to_string(now));
        Window(4, start, end);
        // Written directly, because several cases lie far from the second that SetUp gave the
        // clock.
        gameui::UITimer::second = now;
        EXPECT_EQ(UIOpenServiceActivity::CheckTime(4), open);
    }
    // SetUp made rows 1 to 10, so neither 11 nor -1 finds one, and a missing row means closed.
    EXPECT_FALSE(UIOpenServiceActivity::CheckTime(11)); // no row
    EXPECT_FALSE(UIOpenServiceActivity::CheckTime(-1));
}

// Open timed tabs fill the column from the top in type order, then comes the first top-up, and the
// closed ones fill up from the bottom. With only the roulette open it takes slot 0, the first
// top-up slot 1, CtsConsume slot 2 and DayPay slot 9. The roulette is not taken as the default
// page: in that case the hub opens on the first top-up.
TEST_F(OpeningActivitiesTest, OpenTabsComeFirstInTypeOrderAndTheDefaultIsTheFirstOpenOne)
{
    Store();
    MakeHub();
    struct Case
    {
        const char* name;
        std::vector<Type> open; // the rest are closed
        std::vector<std::pair<Type, int>> slots;
        Type shown;
    };
    const std::vector<Case> cases = {
        {"all nine closed", {},
         {{Type::DayPay, 9}, {Type::ConsumeRank, 8}, {Type::AddPay, 7}, {Type::CtsConsume, 1}, {Type::FirsPay, 0}},
         Type::FirsPay},
        {"only the roulette", {Type::LuckyRoller},
         {{Type::LuckyRoller, 0}, {Type::FirsPay, 1}, {Type::DayPay, 9}, {Type::CtsConsume, 2}}, Type::FirsPay},
        {"the cornucopia and the level race", {Type::Cornucopia, Type::LimitedLvUp},
         {{Type::LimitedLvUp, 0}, {Type::Cornucopia, 1}, {Type::FirsPay, 2}, {Type::DayPay, 9}}, Type::LimitedLvUp},
        {"everything", {Type::DayPay, Type::ConsumeRank, Type::AddPay, Type::LimitedLvUp, Type::Cornucopia,
                        Type::LoopPay, Type::CheckIn, Type::LuckyRoller, Type::CtsConsume},
         {{Type::DayPay, 0}, {Type::CtsConsume, 8}, {Type::FirsPay, 9}}, Type::DayPay},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Only the nine timed tabs have a window key; the first top-up has none and is always
        // available. A closed tab here is one whose start is still ten seconds away.
        for (int t = 0; t < 9; ++t)
        {
            const bool open = std::find(c.open.begin(), c.open.end(), Type(t)) != c.open.end();
            Window(kKeys[t], open ? kNow - 10 : kNow + 10, kNow + 100);
        }
        // The same hub is entered for each case, so the page chosen for the last case must not
        // carry over: the roulette case ends on the first top-up and the next one must move to the
        // level race.
        m_Hub->OnEnter();
        for (int t = 0; t < 9; ++t)
            EXPECT_EQ(TabOf(Type(t))->get_isEnabled(),
                      std::find(c.open.begin(), c.open.end(), Type(t)) != c.open.end())
                << t;
        for (auto [type, slot] : c.slots)
        {
            // The column steps down 65 units a slot, so slot 9 lies at -585.
            EXPECT_FLOAT_EQ(TabY(type), -65.0f * float(slot)) << int(type);
            Ref<uikit::UIToggledOffset> offset = m_Hub->buttonSort->Get(int(type));
            // The selected position repeats the slot's height, so choosing a tab moves it 21 units
            // sideways and not out of its place in the column.
            EXPECT_FLOAT_EQ(offset->activateOffset.x, 21.0f);
            EXPECT_FLOAT_EQ(offset->activateOffset.y, -65.0f * float(slot));
            EXPECT_FLOAT_EQ(offset->deactivateOffset.x, 0.0f);
        }
        EXPECT_EQ(m_Hub->aType, c.shown);
        // The hub's type and the tab's toggle are set apart from each other, so both are checked.
        EXPECT_TRUE(TabOf(c.shown)->GetComponent<uikit::UIToggle>()->get_value());
    }
}

// Seconds are dropped and days, hours and minutes split: 26 hours, 4 minutes and 59 seconds give
// 01, 02 and 4. Days and hours take two digits, minutes are not padded. A window that ends this
// very second still counts as open and shows zeros.
TEST_F(OpeningActivitiesTest, TheTimeLabelCountsDaysHoursAndMinutesLeftOrShowsInfinity)
{
    Store();
    MakeHub();
    // The daily top-up's window (key 3) and the label it gives.
    const std::vector<std::tuple<uint32_t, uint32_t, const char*>> cases = {
        {kNow - 1, kNow + 26 * 3600 + 4 * 60 + 59, "[00ff66]01[-]天[00ff66]02[-]时[00ff66]4[-]分"},
        {kNow - 1, kNow + 2 * 86400 + 3 * 3600 + 5 * 60, "[00ff66]02[-]天[00ff66]03[-]时[00ff66]5[-]分"},
        {kNow, kNow, "[00ff66]00[-]天[00ff66]00[-]时[00ff66]0[-]分"},
        // No start: open for ever, though its end has passed.
        {0, kNow - 500, "[00ff66]∞[-]天[00ff66]∞[-]时[00ff66]∞[-]分"}};
    for (const auto& [start, end, text] : cases)
    {
        SCOPED_TRACE(text);
        Window(3, start, end);
        m_Hub->OnEnter();
        // The label belongs to the page shown. If the hub had opened another tab, the text would
        // come from that tab's window and the check below would mean nothing.
        ASSERT_EQ(m_Hub->aType, Type::DayPay);
        EXPECT_EQ(Utf8(m_Hub->lb_openTime->get_text()), text);
    }
    // The first top-up gift has no window.
    m_Hub->aType = Type::FirsPay;
    m_Hub->Init();
    EXPECT_EQ(Utf8(m_Hub->lb_openTime->get_text()), "[00ff66]∞[-]天[00ff66]∞[-]时[00ff66]∞[-]分");
}

TEST_F(OpeningActivitiesTest, AClickShowsTheTabsPageOnceAndTheBalancesAndArrowsFollowTheRecords)
{
    // Gold and silver get the same value on purpose: the gold label shows the plain digits, the
    // silver label goes through SetNum.
    Store(98765);
    MakeHub();
    m_Hub->OnEnter();
    EXPECT_EQ(Utf8(m_Hub->lb_gold->get_text()), "98765");
    EXPECT_EQ(Utf8(m_Hub->lb_silver->get_text()), Utf8(gameui::UIMethod::SetNum(98765)));
    // Entering has already drawn a page; clearing here makes the counts below belong to the
    // clicks.
    gameui::ClearRecordedCalls();
    TabOf(Type::CtsConsume)->SendMessage(Text("OnClick"));
    // Clicking the tab already shown must not draw its page again, so the count stays at one.
    TabOf(Type::CtsConsume)->SendMessage(Text("OnClick"));
    EXPECT_EQ(m_Hub->aType, Type::CtsConsume);
    EXPECT_EQ(Count("UIOpenSerCtsConsume.Init"), 1);
    // The spending rank asks for its list each time it is shown.
    TabOf(Type::ConsumeRank)->SendMessage(Text("OnClick"));
    EXPECT_EQ(Count("UIOpenServiceConsumeRank.Init"), 1);
    // Showing this page sends a request of its own, on top of the Init counted above.
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 212);
    EXPECT_TRUE(m_Hub->IsShown(Type::ConsumeRank));
    EXPECT_FALSE(m_Hub->IsShown(Type::LoopPay));
    // The sign-in page is drawn again each time it is shown.
    TabOf(Type::CheckIn)->SendMessage(Text("OnClick"));
    EXPECT_EQ(Count("UIOpenserCheckIn.Init"), 1);
    // Above 0.3 the up arrow, below 0.7 the down arrow; both ends excluded.
    for (auto [value, up, down] : std::vector<std::tuple<float, bool, bool>>{
             {0.0f, false, true}, {0.3f, false, true}, {0.5f, true, true}, {0.7f, true, false}, {1.0f, true, false}})
    {
        m_Hub->proBar->set_value(value);
        // Called directly so the arrows are checked right after the value is set. At 0.3 only the
        // down arrow shows, at 0.5 both, and at 0.7 only the up arrow.
        m_Hub->UpdatePBar();
        EXPECT_EQ(Shown(m_Hub->go_up), up) << value;
        EXPECT_EQ(Shown(m_Hub->go_down), down) << value;
    }
}

TEST_F(OpeningActivitiesTest, EnteredBeforeTheActivityRecordTheHubWaitsAsksOnceAndBuildsWhenItComes)
{
    MakeHub();
    Ref<engine::GameObject> boxes = MakeObject("Boxes");
    // The hub reports its waiting through the box manager, so one must exist before the hub is
    // entered without a record.
    gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
    Ref<msg::ActivityInfo> info = Store(500);
    // Only the activity record is taken away. The player's is there, and still the gold label must
    // stay unwritten until the hub is built.
    UIGlobal::activityInfo = nullptr;
    m_Hub->OnEnter();
    m_Hub->OnEnter(); // a second entry does not ask again
    for (int t = 0; t < 10; ++t)
        EXPECT_FALSE(TabOf(Type(t))->get_isEnabled()) << t;
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 211);
    // The waiting box is raised on both entries, though the request is not meant to go out again.
    EXPECT_EQ(Count("UIBoxManager.ShowReconnect(true)"), 2);
    EXPECT_NE(Utf8(m_Hub->lb_gold->get_text()), "500");
    EXPECT_FALSE(m_Hub->IsShown(Type::DayPay));
    // Reset so that a request repeated by a waiting frame would show up as a number other than
    // zero.
    gamenet::NetworkMgr::recMsgId = 0;
    Frame();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_FALSE(TabOf(Type::DayPay)->get_isEnabled());

    UIGlobal::activityInfo = info;
    // The hub notices the record on its own in the next frame; nobody enters it again.
    Frame();
    EXPECT_EQ(Count("UIBoxManager.ShowReconnect(false)"), 1);
    // All ten, because SetUp opened the nine timed windows and the first top-up needs none.
    for (int t = 0; t < 10; ++t)
        EXPECT_TRUE(TabOf(Type(t))->get_isEnabled()) << t;
    EXPECT_EQ(m_Hub->aType, Type::DayPay);
    EXPECT_TRUE(m_Hub->IsShown(Type::DayPay));
    EXPECT_EQ(Utf8(m_Hub->lb_gold->get_text()), "500");
}

TEST_F(OpeningActivitiesTest, EnteringTwiceOnTheFirstTopUpShowsOneGiftAndLeavingReleasesTheRows)
{
    Store();
    Goal(ConfigsData::cfg_open_DayPay, 1, 6);
    Goal(ConfigsData::cfg_open_DayPay, 2, 30);
    MakeHub();
    m_Hub->aType = Type::FirsPay;
    m_Hub->Init();
    // The second Init repeats the first with nothing cleared between, so the page itself must not
    // add its gift again.
    m_Hub->Init();
    ASSERT_EQ(m_Hub->ui_firstPay->items->Count(), 1);
    EXPECT_EQ(m_Hub->ui_firstPay->items->Get(0)->itemId, 4001u);
    m_Hub->aType = Type::DayPay;
    m_Hub->Init();
    EXPECT_EQ(m_Hub->ui_dayPay->allMsg->Count(), 2);
    // Leaving happens with the daily top-up on screen, yet the first top-up page drawn before it
    // must give up its items as well.
    m_Hub->OnExit();
    EXPECT_EQ(m_Hub->ui_firstPay->items->Count(), 0);
    EXPECT_EQ(m_Hub->ui_dayPay->allMsg->Count(), 0);
    EXPECT_EQ(m_Hub->ui_dayPay->go_allMsg->Count(), 0);
}

// A row's claim bit is its id less one. Row 32 therefore uses bit 31: with bit 30 set it is still
// claimable, as that bit belongs to row 31. Reaching the goal exactly is enough, so 500 of 500
// shows the button and 499 shows neither. A set bit wins over the goal and shows the mark instead
// of the button.
TEST_F(OpeningActivitiesTest, TheBitKindsShowReachedClaimableAndClaimedRows)
{
    Goal(ConfigsData::cfg_open_addPay, 1, 500);
    Goal(ConfigsData::cfg_open_addPay, 32, 10);
    Goal(ConfigsData::cfg_open_DayPay, 3, 30);
    // kind, row, progress (total or today's), claim bits, button shown, mark shown.
    const std::vector<std::tuple<uint32_t, uint32_t, float, uint32_t, bool, bool>> cases = {
        {1, 1, 499.0f, 0, false, false},     {1, 1, 500.0f, 0, true, false},
        {1, 1, 900.0f, 1u << 0, false, true}, {1, 32, 10.0f, 1u << 30, true, false},
        {1, 32, 10.0f, 1u << 31, false, true}, {2, 3, 30.0f, 0, true, false},
        {2, 3, 29.5f, 0, false, false},      {2, 3, 30.0f, 1u << 2, false, true}};
    for (const auto& [kind, row, progress, bits, button, mark] : cases)
    {
        SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(row) + " at " + std::to_string(progress));
        // Progress goes to the total for kind 1 and to today's amount for kind 2, with the other
        // left at zero, so a row reading the wrong field would not reach its goal.
        Ref<msg::ActivityInfo> info = Store(0, kind == 1 ? progress : 0.0f);
        info->set_DateRmb(kind == 2 ? progress : 0.0f);
        info->set_Addprize(kind == 1 ? bits : 0);
        info->set_DatePrize(kind == 2 ? bits : 0);
        // A new row for each case, so no visibility is left over from the one before.
        Ref<UIOpenServiceDayPayMsg> msg = LooseRow();
        msg->Init(row, kind);
        EXPECT_EQ(Shown(msg->bt_get->get_gameObject()), button);
        EXPECT_EQ(Shown(msg->go_hasGet), mark);
        EXPECT_EQ(Utf8(msg->lb_payNum->get_text()), std::to_string(kind == 1 ? (row == 1 ? 500 : 10) : 30) + "元");
        if (kind == 1)
            EXPECT_EQ(Utf8(msg->lb_payDesc->get_text()), "累计充值");
        // Both items of reward list 7.
        EXPECT_EQ(Widgets(msg), 2);
    }
}

// With a next threshold, the claims open are the whole hundreds above it plus one: 350 against 200
// leaves 150, so two. Without an entry the count starts from zero: 250 gives three, and a total of
// 0 already gives one. Below the threshold, 199 against 200, the button is disabled and the count
// is blank.
TEST_F(OpeningActivitiesTest, ALoopingRowCountsItsClaimsByHundredsAndKeepsItsWidgets)
{
    Goal(ConfigsData::cfg_open_loopPay, 4, 100);
    // total, the row's NextRmb (none: no entry), button enabled, count.
    const std::vector<std::tuple<float, int, bool, const char*>> cases = {
        {0.0f, -1, true, "×1"},   {250.0f, -1, true, "×3"}, {350.0f, 200, true, "×2"},
        {199.0f, 200, false, ""}, {200.0f, 200, true, "×1"}};
    // One row is reused for all five cases. Two items at the end mean that Init refreshes the
    // widgets it has instead of adding two more each time.
    Ref<UIOpenServiceDayPayMsg> msg = LooseRow();
    for (const auto& [total, next, enabled, count] : cases)
    {
        SCOPED_TRACE(std::to_string(total) + " against " + std::to_string(next));
        Ref<msg::ActivityInfo> info = Store(0, total);
        if (next >= 0)
        {
            auto loops = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::LoopPrize>>>();
            auto other = tavrec::vm::New<msg::LoopPrize>();
            other->set_Cn(3);
            other->set_NextRmb(0);
            // A decoy for row 3 placed first. A row that took the first entry instead of matching
            // Cn would see a threshold of 0 and enable the button at 199.
            loops->Add(other);
            auto entry = tavrec::vm::New<msg::LoopPrize>();
            entry->set_Cn(4);
            entry->set_NextRmb(uint32_t(next));
            loops->Add(entry);
            info->set_LoopPrize(loops);
        }
        msg->Init(4, UIOpenServiceDayPayMsg::kLoopPay);
        EXPECT_EQ(msg->bt_get->get_isEnabled(), enabled);
        EXPECT_EQ(Utf8(msg->lb_getNum->get_text()), count);
        EXPECT_EQ(msg->go_items->Count(), 2);
    }
    EXPECT_EQ(Widgets(msg), 2);
}

// State 0 shows neither button nor mark, 1 the button, and 2 as well as the odd 7 the mark.
TEST_F(OpeningActivitiesTest, ALevelRaceRowFollowsItsEntrysStateAndTheClaimsGoByKind)
{
    Goal(ConfigsData::cfg_open_limitedLvUp, 2, 30, 8);
    Goal(ConfigsData::cfg_open_addPay, 3, 10, 8);
    // State (-1: no entry), button shown, mark shown.
    for (auto [state, button, mark] : std::vector<std::tuple<int, bool, bool>>{
             {-1, true, true}, {0, false, false}, {1, true, false}, {2, false, true}, {7, false, true}})
    {
        SCOPED_TRACE(state);
        Ref<msg::ActivityInfo> info = Store();
        if (state >= 0)
        {
            auto prizes = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::LvTime>>>();
            auto entry = tavrec::vm::New<msg::LvTime>();
            // The entry is found by this id, which equals the row's own.
            entry->set_Id(2);
            entry->set_State(uint32_t(state));
            prizes->Add(entry);
            info->set_LvPrize(prizes);
        }
        Ref<UIOpenServiceDayPayMsg> msg = LooseRow();
        msg->Init(2, UIOpenServiceDayPayMsg::kLimitedLvUp);
        EXPECT_EQ(Utf8(msg->lb_payNum->get_text()), "30级");
        // Without an entry the row keeps the prefab's look (both shown here).
        EXPECT_EQ(Shown(msg->bt_get->get_gameObject()), button);
        EXPECT_EQ(Shown(msg->go_hasGet), mark);
    }
    // Replaces the last case's records, so the claim below starts from an empty activity record.
    Store();
    Ref<UIOpenServiceDayPayMsg> race = LooseRow();
    race->Init(2, UIOpenServiceDayPayMsg::kLimitedLvUp);
    // The level race has its own message, which carries just the row's id. The cumulative row
    // further down uses the shared message, which carries both the kind and the row.
    race->OnGet();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 216);
    // Read back from the bytes that were sent, so the id is checked as the server would receive
    // it.
    EXPECT_EQ(msg::TimeLvPrize::Deserialize(tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(SentBody()))->get_Id(), 2u);
    Ref<UIOpenServiceDayPayMsg> added = LooseRow();
    added->Init(3, UIOpenServiceDayPayMsg::kAddPay);
    added->OnGet();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 210);
    Ref<msg::GetActivityPrize> claim =
        msg::GetActivityPrize::Deserialize(tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(SentBody()));
    EXPECT_EQ(claim->get_Type(), 1u);
    EXPECT_EQ(claim->get_Slot(), 3u);
}

// The next daily goal is the first one above today's amount: 40 lies past 30, so 98 less 40 leaves
// 58. Meeting a goal exactly moves on to the next, so 30 leaves 68. At 98 nothing is missing and
// the other text appears. Fractions survive: 6.5 leaves 23.5.
TEST_F(OpeningActivitiesTest, TheTopUpPagesShowTheirTotalsAndWhatIsMissing)
{
    for (auto [id, amount] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 6}, {2, 30}, {3, 98}})
        Goal(ConfigsData::cfg_open_DayPay, id, amount);
    Ref<engine::GameObject> go = MakeObject("Pages");
    Ref<gameui::UIOpenSerDayPay> day = Add<gameui::UIOpenSerDayPay>(MakeObject("Day", go));
    day->lb_payNum = Add<uikit::UILabel>(MakeObject("Pay", go));
    for (auto [today, text] : std::vector<std::pair<float, const char*>>{
             {40.0f, "      本日您已充值[00ff66]40[-]元，还差[00ff66]58[-]元可领取下一组奖励"},
             {98.0f, "      本日您已充值[00ff66]98[-]元,可领取全部奖励"},
             {0.0f, "      本日您已充值[00ff66]0[-]元，还差[00ff66]6[-]元可领取下一组奖励"},
             {30.0f, "      本日您已充值[00ff66]30[-]元，还差[00ff66]68[-]元可领取下一组奖励"},
             {6.5f, "      本日您已充值[00ff66]6.5[-]元，还差[00ff66]23.5[-]元可领取下一组奖励"}})
    {
        Store()->set_DateRmb(today);
        // Called on its own because this page has just the label; Init would need a grid and a row
        // template too.
        day->UpdatePayNum();
        EXPECT_EQ(Utf8(day->lb_payNum->get_text()), text);
    }

    Ref<gameui::UIOpenSerLoopPay> loop = Add<gameui::UIOpenSerLoopPay>(MakeObject("Loop", go));
    loop->lb_payNum = Add<uikit::UILabel>(MakeObject("Total", go));
    loop->sl_exp = Add<uikit::UISlider>(MakeObject("Bar", go));
    for (uint32_t id = 1; id <= 4; ++id)
    {
        Goal(ConfigsData::cfg_open_loopPay, id, 100);
        Ref<engine::GameObject> rowGo = MakeObject(("Row" + std::to_string(id)).c_str(), go);
        Ref<UIOpenServiceDayPayMsg> row = Add<UIOpenServiceDayPayMsg>(rowGo);
        FillRow(row, rowGo);
        // This page's rows stand in the scene from the start, so the test puts them into the list
        // itself and Init only fills them.
        loop->allMsg->Add(row);
    }
    // The bar shows the whole currency units within the current hundred: 99.99 gives 0.99 and
    // 250.9 gives 0.5. A full multiple such as 300 shows a full bar and not an empty one, while a
    // total of 0 stays empty.
    for (auto [total, bar, text] : std::vector<std::tuple<float, float, const char*>>{
             {0.0f, 0.0f, "      活动期间您已累计充值[00ff66]0元"},
             {99.99f, 0.99f, "      活动期间您已累计充值[00ff66]99.99元"},
             {250.9f, 0.5f, "      活动期间您已累计充值[00ff66]250.9元"},
             {300.0f, 1.0f, "      活动期间您已累计充值[00ff66]300元"}})
    {
        Store(0, total);
        loop->Init();
        EXPECT_FLOAT_EQ(loop->sl_exp->get_value(), bar) << total;
        EXPECT_EQ(Utf8(loop->lb_payNum->get_text()), text);
    }
    // Row ids 4 down to 1 by position; a second Init added no widgets.
    for (int i = 0; i < 4; ++i)
    {
        // The first row in the list gets goal 4 and the last gets goal 1. Init ran four times, and
        // two items a row show that nothing piled up.
        EXPECT_EQ(loop->allMsg->Get(i)->slot, uint32_t(4 - i));
        EXPECT_EQ(loop->allMsg->Get(i)->go_items->Count(), 2);
    }

    // Goal 2 is stored before goal 1, so a page that sorted by id would fail the order check
    // below.
    Goal(ConfigsData::cfg_open_addPay, 2, 100);
    Goal(ConfigsData::cfg_open_addPay, 1, 50);
    Ref<gameui::UIOpenSerAddPay> add = Add<gameui::UIOpenSerAddPay>(MakeObject("Add", go));
    add->lb_payNum = Add<uikit::UILabel>(MakeObject("Total", go));
    add->go_msg = RowPrefab();
    add->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
    Store(0, 648.0f);
    add->Init();
    add->Init(); // rebuilt, not doubled
    Frame();     // the old rows go at the frame's end
    EXPECT_EQ(Utf8(add->lb_payNum->get_text()), "      活动期间您已累计充值[00ff66]648元");
    ASSERT_EQ(add->allMsg->Count(), 2);
    EXPECT_EQ(add->allMsg->Get(0)->slot, 2u); // table order
    EXPECT_EQ(add->allMsg->Get(1)->type, 1u);
    // Counted after the frame, when the objects of the first Init have gone and only the second
    // set remains.
    EXPECT_EQ(add->grid->get_transform()->get_childCount(), 2);
}

// With a count left of c, the next investment is number 11 - c and the earlier ones are already
// paid. At 8 left the cost is row 3, 300, and 100 plus 200 are invested. At 0 left the cost reads
// 0 and the sum is 5500. The button needs both a count left and enough gold: 300 suffices for 300,
// 599 does not for 600, and 99999 is no help with nothing left.
TEST_F(OpeningActivitiesTest, TheCornucopiaShowsCostsInvestmentsAndPilesByTheCountLeft)
{
    for (uint32_t k = 1; k <= 10; ++k)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtCornucopia>();
        row->num = k;
        row->gold = k * 100;
        Ref<CornucopiaRows> rows = ConfigsData::cfg_open_cornucopia;
        rows->Set(k, row);
    }
    Ref<engine::GameObject> go = MakeObject("Cornucopia");
    Ref<gameui::UIOpenSerCornucopia> page = Add<gameui::UIOpenSerCornucopia>(go);
    page->lb_glod = Add<uikit::UILabel>(MakeObject("Cost", go));
    page->lb_addGlod = Add<uikit::UILabel>(MakeObject("Invested", go));
    page->lb_num = Add<uikit::UILabel>(MakeObject("Left", go));
    page->bt_add = Add<uikit::UIButton>(MakeObject("Add", go));
    for (int i = 0; i < 3; ++i)
    {
        page->go_gold->Add(MakeObject(("Pile" + std::to_string(i)).c_str(), go));
        // Init only switches piles on, so they have to start hidden.
        page->go_gold->Get(i)->SetActive(false);
    }
    // CollectNum, gold, cost, invested, button, piles.
    const std::vector<std::tuple<uint32_t, uint32_t, const char*, uint32_t, bool, int>> cases = {
        {10, 99, "100", 0, false, 0}, {10, 100, "100", 0, true, 0}, {8, 300, "300", 300, true, 1},
        {5, 599, "600", 1500, false, 2}, {0, 99999, "0", 5500, false, 3}};
    for (const auto& [left, gold, cost, invested, enabled, piles] : cases)
    {
        SCOPED_TRACE(left);
        Ref<msg::ActivityInfo> info = Store(gold);
        info->set_CollectNum(left);
        // A number unrelated to the costs: the promised gold must come from the record and not be
        // worked out from the investments.
        info->set_CollectGold(777);
        page->Init();
        EXPECT_EQ(Utf8(page->lb_glod->get_text()), cost);
        EXPECT_EQ(Utf8(page->lb_num->get_text()), "剩余次数: [00ff66]" + std::to_string(left) + "次");
        EXPECT_EQ(Utf8(page->lb_addGlod->get_text()),
                  "您已投入[00ff66]" + std::to_string(invested) + "[-]金币，活动结束您将获得[00ff66]777[-]金币");
        EXPECT_EQ(page->bt_add->get_isEnabled(), enabled);
        // Piles are shown, never hidden: the cases run with the count falling.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown(page->go_gold->Get(i)), i < piles) << i;
    }
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    info->set_CollectNum(4);
    page->OnAdd();
    // Four left means six are done, so the page notes the seventh as the one it asked for.
    EXPECT_EQ(page->recCornucopiaNum, 7u);
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 213);
}

// The 24 hours run from the player's registration, not from an activity window. At 86400 less 3723
// seconds, one hour, two minutes and three seconds remain. At exactly 86400 the race is over and
// both labels change.
TEST_F(OpeningActivitiesTest, TheLevelRaceCountsDownThePlayersOwn24HoursThenShowsTheLevelReached)
{
    Goal(ConfigsData::cfg_open_limitedLvUp, 1, 20, 8);
    Goal(ConfigsData::cfg_open_limitedLvUp, 2, 30, 8);
    Ref<engine::GameObject> go = MakeObject("Race");
    Ref<gameui::UIOpenServiceLimitedLvUp> page = Add<gameui::UIOpenServiceLimitedLvUp>(go);
    page->go_msg = RowPrefab();
    page->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
    page->lb_time = Add<uikit::UILabel>(MakeObject("Time", go));
    page->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
    constexpr uint32_t kRegistered = kNow - 1000;
    Store();
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_RegTime(kRegistered);
    Ref<msg::ActivityInfo> info = UIGlobal::activityInfo;
    // Unlike the player record's level, which Store set to 10. The labels must show 12, the level
    // kept in the activity record.
    info->set_Lv(12);
    // Seconds after registration, the countdown (empty: over).
    for (auto [after, clock] : std::vector<std::pair<uint32_t, const char*>>{
             {0, "24:00:00"}, {86400 - 3723, "01:02:03"}, {86399, "00:00:01"}, {86400, ""}, {90000, ""}})
    {
        SCOPED_TRACE(after);
        // Counted from the registration and not from kNow, so the table above can list elapsed
        // seconds.
        gameui::UITimer::second = kRegistered + after;
        page->UpdateTime();
        if (*clock != 0)
        {
            EXPECT_EQ(Utf8(page->lb_time->get_text()), std::string("冲级24小时倒计时 [00ff66]") + clock);
            EXPECT_EQ(Utf8(page->lb_lv->get_text()), "当前等级 [00ff66]12[-] 级");
        }
        else
        {
            EXPECT_EQ(Utf8(page->lb_time->get_text()), "活动已结束 ");
            EXPECT_EQ(Utf8(page->lb_lv->get_text()), "您在24小时内冲至 [00ff66]12[-] 级");
        }
    }
    // Init builds a row per goal and starts the countdown at once; leaving stops it.
    gameui::UITimer::second = kRegistered + 10;
    page->Init();
    // Ten seconds in, 86390 remain, which is 23:59:50. One frame is enough, so the countdown does
    // not wait a full second before its first text.
    Frame();
    ASSERT_EQ(page->allMsg->Count(), 2);
    EXPECT_EQ(page->allMsg->Get(1)->type, UIOpenServiceDayPayMsg::kLimitedLvUp);
    EXPECT_EQ(Utf8(page->lb_time->get_text()), "冲级24小时倒计时 [00ff66]23:59:50");
    page->OnExit();
    EXPECT_EQ(page->allMsg->Count(), 0);
    // A marker text: a countdown still running would overwrite it during the frames that follow.
    page->lb_time->set_text(Text("stopped"));
    for (int i = 0; i < 12; ++i)
        Frame();
    EXPECT_EQ(Utf8(page->lb_time->get_text()), "stopped");
}

// The keys 1, 2 and 4 are the first places of the groups, so these hold place 1, places 2 to 3 and
// places 4 to 12: one, two and nine places. Free places are filled with the waiting text.
TEST_F(OpeningActivitiesTest, TheSpendingRankFillsItsThreeGroupsWithNamesAndFreePlaces)
{
    for (auto [key, gold] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 5000}, {2, 3000}, {4, 1000}})
        Goal(ConfigsData::cfg_open_consumeRank, key, gold, 8);
    Ref<engine::GameObject> go = MakeObject("Rank");
    Ref<gameui::UIOpenServiceConsumeRank> page = Add<gameui::UIOpenServiceConsumeRank>(go);
    page->lb_consumeNum = Add<uikit::UILabel>(MakeObject("Spent", go));
    for (int i = 0; i < 3; ++i)
    {
        Ref<engine::GameObject> rowGo = MakeObject(("Group" + std::to_string(i)).c_str(), go);
        Ref<gameui::UIOpenServiceConsumeRankMsg> row = Add<gameui::UIOpenServiceConsumeRankMsg>(rowGo);
        row->lb_name = Add<uikit::UILabel>(MakeObject("Names", rowGo));
        row->lb_desc = Add<uikit::UILabel>(MakeObject("Desc", rowGo));
        row->lb_num = Add<uikit::UILabel>(MakeObject("Num", rowGo));
        Ref<engine::GameObject> itemGo = MakeObject("Item", rowGo);
        row->item = Add<gameui::UIItemBase>(itemGo);
        row->item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", itemGo));
        row->item->lb_num = Add<uikit::UILabel>(MakeObject("Num", itemGo));
        // The groups are fixed rows of the scene; their position in this list decides which places
        // they show.
        page->msgList->Add(row);
    }
    auto rank = [](std::vector<std::pair<uint32_t, const char*>> entries) {
        auto answer = tavrec::vm::New<msg::ActConRank>();
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ConRank>>>();
        for (auto [slot, name] : entries)
        {
            auto entry = tavrec::vm::New<msg::ConRank>();
            entry->set_Slot(slot);
            entry->set_Name(Text(name));
            list->Add(entry);
        }
        // An answer without entries still carries an empty list, not a null one.
        answer->set_Data(list);
        return answer;
    };
    std::string seven;
    // Seven free places, the part common to all three cases of the last group; the empty ones add
    // two more.
    for (int i = 0; i < 7; ++i)
        seven += "虚位以待\n";
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, const char*>> entries;
        std::string names[3];
        const char* counts[3];
    };
    // Names appear in the order they arrive, not by place: Lee at 12 comes before Ann at 4. Place
    // 0 belongs to no group and is dropped. Three entries for places 2 and 3 are all listed, the
    // count reads 3 of 2, and no free place is added.
    const std::vector<Case> cases = {
        {"none", {}, {"虚位以待\n", "虚位以待\n虚位以待\n", seven + "虚位以待\n虚位以待\n"}, {"（0/1）", "（0/2）", "（0/9）"}},
        {"one in each", {{12, "Lee"}, {3, "Kim"}, {0, "Nobody"}, {4, "Ann"}, {1, "Top"}},
         {"Top\n", "Kim\n虚位以待\n", "Lee\nAnn\n" + seven}, {"（1/1）", "（1/2）", "（2/9）"}},
        {"three names in a group of two", {{2, "A"}, {3, "B"}, {2, "C"}},
         {"虚位以待\n", "A\nB\nC\n", seven + "虚位以待\n虚位以待\n"}, {"（0/1）", "（3/2）", "（0/9）"}},
    };
    Store()->set_Lv(1);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_PayGold(4321);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The page is filled again for each case, so the names must be replaced rather than
        // appended.
        page->Init(rank(c.entries));
        for (int i = 0; i < 3; ++i)
        {
            Ref<gameui::UIOpenServiceConsumeRankMsg> row = page->msgList->Get(i);
            EXPECT_EQ(Utf8(row->lb_name->get_text()), c.names[i]) << i;
            EXPECT_EQ(Utf8(row->lb_num->get_text()), c.counts[i]) << i;
            // Each group's prize comes from reward list 8, which holds this one item.
            EXPECT_EQ(row->item->itemId, 4001u);
        }
    }
    EXPECT_EQ(Utf8(page->msgList->Get(1)->lb_desc->get_text()), "消耗3000金币以上的玩家可以况竞逐排名");
    EXPECT_EQ(Utf8(page->lb_consumeNum->get_text()), "      您当前活动消费金额：[00ff66]4321");
    // A key outside the groups empties the names and leaves the count.
    Ref<gameui::UIOpenServiceConsumeRankMsg> first = page->msgList->Get(0);
    // Place 3 starts no group, so although an entry for it exists, no name is shown. The count
    // keeps the 0 of 1 written by the last case.
    first->Init(3, rank({{3, "X"}}));
    EXPECT_EQ(Utf8(first->lb_name->get_text()), "");
    EXPECT_EQ(Utf8(first->lb_num->get_text()), "（0/1）");
}
}
}
