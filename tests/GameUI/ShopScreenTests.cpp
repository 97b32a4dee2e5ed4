// The shop screen over a prefab-like set-up: the requests and labels of each entry, the goods bound
// to their numbered slots with the shown and boxed prices, buying against the shown price in each
// currency, the restock confirmation's cost row and its closing by the restocked shop, the
// countdown (also one restarted by a restocked shop), and answers for slots and shops not shown.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BuyItem.tav.h"
#include "Game/Msg/Classes/FreshShop.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Shop.tav.h"
#include "Game/Msg/Classes/ShopData.tav.h"
#include "Game/Msg/Classes/ShopItem.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/Shop/UIShop.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Game/UI/UIWindowAnimation.tav.h"
#include "Managed/UIKit/TweenScale.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIShop;
using gameui::UIShopItemMsg;

using GoodsRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtShopData>>;
using FreshRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtShopFresh>>;

// Runs the shop screen on small goods and restock tables of its own, with a fixed server clock, so
// prices, costs and times can be worked out by hand. Requests go out through OnEnter, Buy and the
// restock confirmation; shops and single slots come back through AnsNetWork, which binds goods by
// slot number. Tests read the labels, the waiting tips, the recorded calls and the last message.
// Entering a shop sends requests too, so Enter clears those traces before a test begins to look.
constexpr uint32_t kSilverShop = 1008, kGoldShop = 1009, kArenaShop = 1001;
constexpr int kSlots = 4;
// The server's clock at 2015-06-01 00:00 UTC+8.
constexpr uint32_t kNow = 1433088000;

// One entry of a shop: id is the row in the goods table, and slot is the place on the screen,
// counted from 1. Flag 1 means on sale and 0 sold out. Discounts 1 and 2 both halve the price, as
// 75 to 37.5 and 80 to 40; 0 leaves it whole.
struct Goods
{
    uint32_t slot, id, flag, discount;
};

class ShopScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        // The config tables are static and shared, so the old ones are held in roots while the
        // test's tables replace them, and TearDown puts them back.
        Ref<GoodsRows> goodsWas = ConfigsData::cfg_shopData;
        m_GoodsWas = goodsWas.Get();
        Ref<FreshRows> freshWas = ConfigsData::cfg_shopFresh;
        m_FreshWas = freshWas.Get();
        ConfigsData::cfg_shopData = tavrec::vm::New<GoodsRows>();
        ConfigsData::cfg_shopFresh = tavrec::vm::New<FreshRows>();
        AddItem(1001, "Silver", "icon_stone");
        AddItem(1002, "Gold", "icon_gem");
        AddItem(1005, "Prestige", "icon_gem");
        AddItem(3001, "Sword", "icon_sword");
        // Goods 1 to 4: gold 75 (VIP 3), silver 80, prestige 90, and 60 of a currency no shop takes.
        AddGoods(1, 1002, 75, 3);
        AddGoods(2, 1001, 80, 0);
        AddGoods(3, 1005, 90, 0);
        AddGoods(4, 3001, 60, 0);
        // The cost rises with the ordinal: 10, 20 and 30 silver, or 100, 200 and 300 gold. There
        // are only three rows, so a fifth restock tests what happens past the end.
        for (uint32_t times = 1; times <= 3; ++times)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtShopFresh>();
            row->times = times;
            row->silverShop = times * 10;
            row->goldShop = times * 100;
            Ref<FreshRows> rows = ConfigsData::cfg_shopFresh;
            rows->Set(times, row);
        }
        // The clock is set before the screen exists, so the countdowns are measured from kNow and
        // not from the machine's time.
        UITimerNow(kNow);

        Ref<engine::GameObject> go = MakeObject("Shop");
        // The parts can be assigned after the component is added because Start, which uses them,
        // waits for the frame at the end of SetUp.
        m_Screen = Add<UIShop>(go).Get();
        for (int i = 0; i < kSlots; ++i)
        {
            Ref<engine::GameObject> cell = MakeObject(("Slot" + std::to_string(i + 1)).c_str(), go);
            Ref<UIShopItemMsg> slot = Add<UIShopItemMsg>(cell);
            // Slots count from 1 while the list counts from 0. Goods find their place by this
            // number, so an entry for slot 9 has nowhere to go.
            slot->slot = i + 1;
            slot->go_vipShop = MakeObject("Vip", cell);
            slot->go_noVipShop = MakeObject("NoVip", cell);
            slot->sp_moneyType = Add<uikit::UISprite>(MakeObject("Money", cell));
            slot->lb_money = Add<uikit::UILabel>(MakeObject("Price", cell));
            slot->lb_vip = Add<uikit::UILabel>(MakeObject("VipLevel", cell));
            slot->go_discount = MakeObject("Half", cell);
            Ref<engine::GameObject> stamp = MakeObject("SoldOut", cell);
            slot->go_sellAll = Add<uikit::TweenScale>(stamp).Get();
            // Switched off, so the stamp does not start to scale before anything is sold out.
            slot->go_sellAll->set_enabled(false);
            Ref<engine::GameObject> widget = MakeObject("Item", cell);
            Ref<gameui::UIItemBase> item = Add<gameui::UIItemBase>(widget);
            item->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", widget));
            item->sp_color = Add<uikit::UISprite>(MakeObject("Frame", widget));
            slot->itemMsg = item;
            m_Screen->itemList->Add(slot);
        }
        auto button = [this, &go](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        m_Screen->bt_silverShop = button("SilverTab");
        m_Screen->bt_goldShop = button("GoldTab");
        m_Screen->bt_arenaShop = button("ArenaTab");
        m_Screen->bt_goToRefresh = button("Restock");
        m_Screen->bt_buy = button("Buy");
        m_Screen->bt_refreshConfirm = button("Confirm");
        auto label = [this, &go](const char* name) { return Add<uikit::UILabel>(MakeObject(name, go)); };
        m_Screen->lb_refreshTime = label("Countdown");
        m_Screen->lb_title = label("Title");
        m_Screen->lb_silver = label("SilverLabel");
        m_Screen->lb_gold = label("GoldLabel");
        m_Screen->lb_reputation = label("PrestigeLabel");
        m_Screen->tg_silverShop = Add<uikit::UIToggle>(MakeObject("SilverToggle", go));
        m_Screen->tg_goldShop = Add<uikit::UIToggle>(MakeObject("GoldToggle", go));
        m_Screen->tg_arenaShop = Add<uikit::UIToggle>(MakeObject("ArenaToggle", go));
        Ref<engine::GameObject> box = MakeObject("ItemBox", go);
        m_Screen->itemMsg = Add<gameui::UIBox_ItemMsg>(box);
        m_Screen->itemMsg->lb_num = Add<uikit::UILabel>(MakeObject("Num", box));
        m_Screen->itemMsg->lb_sellMoney = Add<uikit::UILabel>(MakeObject("Money", box));
        Ref<engine::GameObject> panel = MakeObject("Refresh", go);
        Ref<uikit::TweenScale> open = Add<uikit::TweenScale>(panel);
        // The panel's animation takes a quarter of a second. The tests wait half a second after a
        // change, by when an opening or closing has finished.
        open->duration = 0.25f;
        Add<gameui::UIWindowAnimation>(panel);
        m_Screen->go_refresh = panel;
        m_Screen->lb_refreshLabel = Add<uikit::UILabel>(MakeObject("RefreshText", panel));
        panel->SetActive(false);
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        Frame(); // Start
    }
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIShop::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_shopData = m_GoodsWas.Get();
        ConfigsData::cfg_shopFresh = m_FreshWas.Get();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    static void UITimerNow(uint32_t seconds) { gameui::UITimer::ServerTime = gameui::UITimer::TimeChange(seconds); }
    // Every row sells five of item 3001. The price is for the five together: goods 1 costs 75 in
    // all, not 75 each.
    static void AddGoods(uint32_t id, uint32_t money, uint32_t price, uint32_t vip)
    {
        auto row = tavrec::vm::New<ConfigsData::TxtShopData>();
        row->no = id;
        row->itemId = 3001;
        row->moneyType = money;
        row->moneyValue = price;
        row->itemValue = 5;
        row->needVip = vip;
        Ref<GoodsRows> rows = ConfigsData::cfg_shopData;
        rows->Set(id, row);
    }
    // Replaces the whole player record, so an amount passed as 0 really is 0 and nothing is left
    // from the case before.
    static void StorePlayer(uint32_t silver, uint32_t gold, uint32_t prestige)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Silver(silver);
        player->set_Gold(gold);
        player->set_Reputation(prestige);
        UIGlobal::playerdata = player;
    }
    // The type must be set before OnEnter, which chooses the shop from it. Entering sends
    // requests, so the message id, recorded calls and tips are cleared afterwards and a later
    // check sees only the test's own actions.
    void Enter(UIShop::ShopType type)
    {
        m_Screen->shopType = type;
        m_Screen->OnEnter();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        UIGlobal::commonTips->Clear();
    }
    // By default the shop's next restock is an hour after kNow and its ordinal is 1, so tests that
    // do not care about time or cost need not give them.
    static Ref<msg::ShopData> Shop(uint32_t id, std::initializer_list<Goods> goods, uint32_t time = kNow + 3600, uint32_t fresh = 1)
    {
        auto shop = tavrec::vm::New<msg::ShopData>();
        shop->set_Id(id);
        shop->set_Time(time);
        shop->set_Fresh(fresh);
        auto items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ShopItem>>>();
        for (const Goods& g : goods)
        {
            auto item = tavrec::vm::New<msg::ShopItem>();
            item->set_Slot(g.slot);
            item->set_Id(g.id);
            item->set_Flag(g.flag);
            item->set_Discount(g.discount);
            items->Add(item);
        }
        shop->set_Items(items);
        return shop;
    }
    void Answer(Ref<msg::ShopData> shop)
    {
        m_Screen->AnsNetWork(15, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::ShopData::SerializeToBytes(shop)));
    }
    // Sets only the slot and the flag. The goods id is left out, so the screen has to find the
    // entry by its slot.
    void AnswerSlot(uint32_t slot, uint32_t flag)
    {
        auto item = tavrec::vm::New<msg::ShopItem>();
        item->set_Slot(slot);
        item->set_Flag(flag);
        m_Screen->AnsNetWork(61, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::ShopItem::SerializeToBytes(item)));
    }
    // Takes the slot number as the shop counts it: Slot(1) is the first list element.
    Ref<UIShopItemMsg> Slot(int at) const { return m_Screen->itemList->Get(at - 1); }
    void Press(int at) const { Slot(at)->SendMessage(Text("OnClick")); }
    void Buy() const { m_Screen->bt_buy->SendMessage(Text("OnClick")); }
    // "shop/slot" of the purchase sent since the last call, "" when nothing was sent.
    static std::string SentPurchase()
    {
        // An id of zero means nothing was sent. Otherwise the message must be 16, and the id is
        // reset after reading, so one purchase is reported once: slot 2 of the gold shop gives
        // "1009/2".
        if (gamenet::NetworkMgr::recMsgId == 0)
            return "";
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 16);
        Ref<msg::BuyItem> buy = msg::BuyItem::Deserialize(SentBody());
        gamenet::NetworkMgr::recMsgId = 0;
        return std::to_string(buy->get_ShopId()) + "/" + std::to_string(buy->get_Slot());
    }
    static std::string LabelOf(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    // Runs whole frames until at least the given time has passed, so animations and timers advance
    // by the fixture's fixed step and not by real time.
    static void Seconds(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            Frame();
    }

    tavrec::gc::Root<UIShop> m_Screen;
    std::optional<GameLogOn> m_Log;

private:
    tavrec::gc::Root<GoodsRows> m_GoodsWas;
    tavrec::gc::Root<FreshRows> m_FreshWas;
};

// The arena shop cannot be restocked: its entry hides the button and the countdown, and shows
// prestige where the other two show silver. Gold is shown in all three.
TEST_F(ShopScreenTest, EachEntryAsksForItsShopFirstAndShowsItsLabels)
{
    ovrintest::LogCapture log;
    StorePlayer(1234, 56, 789);
    struct Case
    {
        UIShop::ShopType type;
        uint32_t shown, last;
        const char* title;
        bool restock;
    };
    for (const Case& c : {Case{UIShop::ShopType::GOLD, kGoldShop, kArenaShop, "金币商店", true},
                          Case{UIShop::ShopType::SILVER, kSilverShop, kArenaShop, "银币商店", true},
                          Case{UIShop::ShopType::ARENA, kArenaShop, kSilverShop, "声望商店", false}})
    {
        SCOPED_TRACE(c.title);
        // The log keeps growing over the cases, so the three requests of this entry are found as a
        // difference.
        const size_t before = log.CountMessagesContaining("MsgId:ID_ShopData");
        m_Screen->shopType = c.type;
        m_Screen->OnEnter();
        EXPECT_EQ(log.CountMessagesContaining("MsgId:ID_ShopData") - before, 3u);
        // Only the latest body can be read, so the order is checked from its end: the last request
        // must be for a shop other than the one shown.
        EXPECT_EQ(msg::ShopData::Deserialize(SentBody())->get_Id(), c.last) << "the shown shop is asked for first";
        EXPECT_EQ(m_Screen->curShopDataId, c.shown);
        EXPECT_EQ(LabelOf(m_Screen->lb_title), c.title);
        EXPECT_EQ(LabelOf(m_Screen->lb_gold), "56");
        EXPECT_EQ(Shown(m_Screen->bt_goToRefresh->get_gameObject()), c.restock);
        EXPECT_EQ(Shown(m_Screen->lb_refreshTime->get_gameObject()), c.restock);
        EXPECT_EQ(Shown(m_Screen->lb_silver->get_gameObject()), c.restock);
        EXPECT_EQ(Shown(m_Screen->lb_reputation->get_gameObject()), !c.restock);
        if (!c.restock)
            EXPECT_EQ(LabelOf(m_Screen->lb_reputation), "789");
    }
    EXPECT_TRUE(m_Screen->tg_arenaShop->get_value());
}

// Goods 1 costs 75 and is halved to 37.5 in the slot. Goods 2 goes from 80 to 40, and goods 3 is
// sold out but still shows its full 90. The fourth entry names slot 9, which the screen does not
// have.
TEST_F(ShopScreenTest, SlotsShowTheShownPriceAndTheBoxTheHalvedWholePrice)
{
    StorePlayer(0, 0, 0);
    Enter(UIShop::ShopType::GOLD);
    Answer(Shop(kGoldShop, {{1, 1, 1, 1}, {2, 2, 1, 2}, {3, 3, 0, 0}, {9, 4, 1, 0}}));
    struct Row
    {
        const char *price, *vip;
        bool half, gold, soldOut;
    };
    const Row rows[] = {{"37.5", "Vip3", true, true, false}, {"40", "", true, false, false}, {"90", "", false, false, true}};
    for (int at = 1; at <= 3; ++at)
    {
        SCOPED_TRACE(at);
        const Row& row = rows[at - 1];
        Ref<UIShopItemMsg> slot = Slot(at);
        EXPECT_EQ(LabelOf(slot->lb_money), row.price);
        EXPECT_EQ(LabelOf(slot->lb_vip), row.vip);
        EXPECT_EQ(Shown(slot->go_discount), row.half);
        EXPECT_EQ(Shown(slot->go_vipShop), row.gold);
        EXPECT_EQ(Shown(slot->go_noVipShop), !row.gold);
        EXPECT_EQ(Shown(slot->go_sellAll->get_gameObject()), row.soldOut);
        // The frame sprite tells a filled slot from an empty one: it is shown once goods are bound
        // and stays hidden in slot 4.
        EXPECT_TRUE(Shown(slot->itemMsg->sp_color->get_gameObject()));
        EXPECT_EQ(slot->itemMsg->itemNum, 5u);
    }
    EXPECT_FALSE(Shown(Slot(4)->itemMsg->sp_color->get_gameObject())) << "goods in slot 9 have no slot; slot 4 stays empty";

    Press(1);
    // The box drops the fraction: half of 75 is 37.5 in the slot but 37 here.
    EXPECT_EQ(LabelOf(m_Screen->itemMsg->lb_sellMoney), "购买所需金币 37");
    EXPECT_EQ(LabelOf(m_Screen->itemMsg->lb_num), "购买数量：5");
    Press(3);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"该商品已售完,请选择其他商品购买"}));
    EXPECT_EQ(LabelOf(m_Screen->itemMsg->lb_sellMoney), "购买所需金币 37") << "a sold-out press opens nothing";
}

// Checks the amounts just below and at the price. Against 37.5 gold, 37 is refused and 38 is
// enough; against 40 silver, 39 is refused and 40 is enough. Too little gold or prestige gives a
// tip, but too little silver opens the purchase box instead.
TEST_F(ShopScreenTest, PurchasesAreComparedWithTheShownPriceInEachCurrency)
{
    Enter(UIShop::ShopType::GOLD);
    Answer(Shop(kGoldShop, {{1, 1, 1, 1}, {2, 2, 1, 2}, {3, 3, 1, 0}, {4, 4, 1, 0}}));
    struct Case
    {
        int slot;
        uint32_t silver, gold, prestige;
        const char* sent;
        std::vector<std::string> tips;
        bool silverBox = false;
    };
    const Case cases[] = {
        {1, 0, 37, 0, "", {"金币不足"}}, // 37.5 needed
        {1, 0, 38, 0, "1009/1", {}},
        {2, 40, 0, 0, "1009/2", {}}, // discount 2 pays the shown 40
        {2, 39, 0, 0, "", {}, true},
        {3, 0, 0, 89, "", {"竞技声望不足"}},
        {3, 0, 0, 90, "1009/3", {}},
        {4, 999, 999, 999, "", {}}, // no shop takes this currency
    };
    for (const Case& c : cases)
    {
        // Packs the case into one number for the failure message: slot 2 with 39 silver reads
        // 2039.
        SCOPED_TRACE(c.slot * 1000 + c.silver + c.gold + c.prestige);
        StorePlayer(c.silver, c.gold, c.prestige);
        UIGlobal::commonTips->Clear();
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
        // The press chooses the goods and the buy button then acts on that choice, so the two must
        // come in this order.
        Press(c.slot);
        Buy();
        EXPECT_EQ(SentPurchase(), c.sent);
        EXPECT_EQ(PendingTips(), c.tips);
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIBoxManager.CommonBuy(0)"), c.silverBox ? 1 : 0);
    }

    // The sold-out answer stamps the slot and closes the box; a sold-out entry sends nothing.
    AnswerSlot(3, 0);
    // Only slot and flag came with the answer, which is enough to stamp the slot.
    EXPECT_TRUE(Shown(Slot(3)->go_sellAll->get_gameObject()));
    // The last press in the loop was on slot 4, yet after the answer for slot 3 the current entry
    // is one with flag 0. The 999 prestige set next would cover the price of 90, so money cannot
    // be why nothing is sent.
    EXPECT_EQ(Ref<msg::ShopItem>(m_Screen->curShopItem)->get_Flag(), 0u);
    StorePlayer(0, 0, 999);
    gamenet::NetworkMgr::recMsgId = 0;
    Buy();
    EXPECT_EQ(SentPurchase(), "");
    // A slot the shop does not hold changes nothing.
    AnswerSlot(7, 0);
    EXPECT_FALSE(Shown(Slot(1)->go_sellAll->get_gameObject()));
}

// Ordinal 5 lies past the three rows, so the cost stays at the third row's 300 gold while the text
// still names the fifth time. With 250 gold the confirmation only gives a tip; with exactly 300 it
// sends the request.
TEST_F(ShopScreenTest, TheRestockCostsTheRowOfItsOrdinalAndItsShopClosesTheConfirmation)
{
    StorePlayer(0, 250, 0);
    Enter(UIShop::ShopType::GOLD);
    Answer(Shop(kGoldShop, {{1, 1, 1, 0}}, kNow + 3600, 5));
    m_Screen->OnRefreshUI();
    EXPECT_TRUE(Shown(m_Screen->go_refresh));
    EXPECT_EQ(m_Screen->freshmoney, 300u) << "past the last row, the last row's cost";
    EXPECT_EQ(LabelOf(m_Screen->lb_refreshLabel), "当日第5次刷新限购需要\n金币：300\n你确定要刷新吗？");
    m_Screen->OnRefreshConfirm();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"金币不足"}));

    StorePlayer(0, 300, 0);
    m_Screen->OnRefreshConfirm();
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 64);
    EXPECT_EQ(msg::FreshShop::Deserialize(SentBody())->get_Id(), kGoldShop);
    // Time enough for a closing animation to finish, so a panel still open here was not closed by
    // the press itself.
    Seconds(0.5f);
    EXPECT_TRUE(Shown(m_Screen->go_refresh)) << "open until the shop arrives";
    // The restocked shop brings other goods, 80 silver in slot 1, so the label shows that the
    // arrival both closes the panel and binds the slots anew.
    Answer(Shop(kGoldShop, {{1, 2, 1, 0}}, kNow + 3600, 6));
    Seconds(0.5f);
    EXPECT_FALSE(Shown(m_Screen->go_refresh));
    EXPECT_EQ(LabelOf(Slot(1)->lb_money), "80");

    // After any other request the shop's answer leaves the panel open.
    m_Screen->OnSilverShop();
    m_Screen->OnRefreshUI();
    Seconds(0.5f);
    // A plain shop request is now the latest one. Its answer looks just like a restocked shop, so
    // the panel must go by what was asked and not by a shop arriving.
    m_Screen->SendShopMsg(kSilverShop);
    Answer(Shop(kSilverShop, {}, kNow + 3600, 2));
    Seconds(0.5f);
    EXPECT_TRUE(Shown(m_Screen->go_refresh));
}

// The first time left is 26 hours, 5 minutes and 9 seconds, and the label reads 02:05:09: whole
// days are not shown.
TEST_F(ShopScreenTest, TheCountdownRunsToZeroAndARestockedShopStartsItAgain)
{
    Enter(UIShop::ShopType::GOLD);
    Answer(Shop(kGoldShop, {}, kNow + 26 * 3600 + 5 * 60 + 9));
    Frame();
    EXPECT_EQ(LabelOf(m_Screen->lb_refreshTime), "限购物品刷新时间 02:05:09");

    // A restock time already past must show zeros, not a negative time, and leave the countdown in
    // its finished state for the next step.
    Answer(Shop(kGoldShop, {}, kNow - 10));
    Seconds(1.5f);
    EXPECT_EQ(LabelOf(m_Screen->lb_refreshTime), "限购物品刷新时间 00:00:00");
    // With the clock at kNow + 1 and the restock at kNow + 61, 60 seconds are left, so a finished
    // countdown must start again at 00:01:00.
    UITimerNow(kNow + 1);
    Answer(Shop(kGoldShop, {}, kNow + 61));
    Frame();
    EXPECT_EQ(LabelOf(m_Screen->lb_refreshTime), "限购物品刷新时间 00:01:00");
    // Another shop's arrival leaves the shown countdown alone.
    Answer(Shop(kSilverShop, {}, kNow + 7200));
    Frame();
    EXPECT_EQ(LabelOf(m_Screen->lb_refreshTime), "限购物品刷新时间 00:01:00");
    Ref<msg::Shop> shops = UIGlobal::shop;
    // The gold shop came three times and the silver shop once, and two are stored: a shop that
    // arrives again replaces its earlier data and is not added beside it.
    EXPECT_EQ(shops->get_Data()->Count(), 2);
}

// Goods 77 has no row, so slot 1 stays empty and a press on it opens no box. The entry after it is
// still bound, as the 80 in slot 2 shows: one unknown entry does not stop the rest.
TEST_F(ShopScreenTest, GoodsTheTableLacksLeaveTheirSlotAndAreLogged)
{
    ovrintest::LogCapture log;
    Enter(UIShop::ShopType::SILVER);
    Answer(Shop(kSilverShop, {{1, 77, 1, 0}, {2, 2, 1, 0}}));
    EXPECT_FALSE(Shown(Slot(1)->itemMsg->sp_color->get_gameObject()));
    EXPECT_EQ(LabelOf(Slot(2)->lb_money), "80");
    EXPECT_TRUE(log.HasMessageContaining("goods 77 is not in the goods table"));
    Press(1);
    EXPECT_EQ(LabelOf(m_Screen->itemMsg->lb_sellMoney), "") << "no box for unknown goods";
    // A tab before its shop arrived keeps the shown goods; the arrival binds it.
    m_Screen->OnArenaShop();
    // The title changes with the tab at once, although no arena goods have come yet. They are
    // bound on arrival, when slot 2 goes from 80 to 90.
    EXPECT_EQ(LabelOf(m_Screen->lb_title), "声望商店");
    Answer(Shop(kArenaShop, {{2, 3, 1, 0}}));
    EXPECT_EQ(LabelOf(Slot(2)->lb_money), "90");
}
}
}
