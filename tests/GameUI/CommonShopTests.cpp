// The common purchase box: each kind's offer as the VIP level and the day's purchases give it, the
// used-up allowance below and at the top VIP level, a missing table row (the confirm button stays
// disabled), and what a click sends: the purchase, nothing when gold is short or while closing.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BuyTime.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <array>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UICommonShop;
using gameui::UIGlobal;
using ShopType = UICommonShop::ShopType;

// Drives a real purchase box built from bare widgets, against small tables of its own. SetUp swaps
// in a VIP table, a price table and a player; a test then sets the VIP state and the box's kind,
// calls Init, and either reads the offer from the labels or clicks and decodes the request through
// Sent. The tables, the player and the last request are static state, so TearDown puts the tables
// back and a test zeroes recMsgId before it clicks.
class CommonShopTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        // The original tables are taken before the statics are overwritten further down; TearDown
        // hands them back to later suites.
        m_Vips = ConfigsData::cfg_vip;
        m_Prices = ConfigsData::cfg_consumeTime;
        // Levels 3 to 13 get no row, which gives the missing-row test its level 7.
        auto vips = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtVip>>>();
        // Levels 2, 14 and 15 (allowances silver, stamina, trial).
        for (auto [level, silver, power, trial] : {std::array<uint32_t, 4>{2, 4, 5, 2}, {14, 20, 8, 6}, {15, 25, 10, 8}})
        {
            auto row = tavrec::vm::New<ConfigsData::TxtVip>();
            row->vipLv = level;
            row->buySilverTime = silver;
            row->buyPowerTime = power;
            row->buyChallengeTime = trial;
            vips->Add(level, row);
        }
        auto prices = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtConsumeTime>>>();
        // The factors differ per column, so within one row no two kinds cost the same and a wrong
        // column shows up: row 3 costs 60 for silver, 30 for power, 150 for challenge, 120 for
        // wanted and 90 for arena.
        for (uint32_t n = 1; n <= 10; ++n)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtConsumeTime>();
            row->count = n;
            row->silver = 20 * n;
            row->power = 10 * n;
            row->challenge = 50 * n;
            row->wanted = 40 * n;
            row->arena = 30 * n;
            prices->Add(n, row);
        }
        ConfigsData::cfg_vip = vips;
        ConfigsData::cfg_consumeTime = prices;

        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(30);
        player->set_Gold(1000);
        // The used-up text at VIP 15 addresses the player by this name.
        player->set_Nickname(Text("Rook"));
        player->set_Vip(tavrec::vm::New<msg::VipInfo>());
        UIGlobal::playerdata = player;
    }
    void TearDown() override
    {
        ConfigsData::cfg_vip = m_Vips.Get();
        ConfigsData::cfg_consumeTime = m_Prices.Get();
        // The last test adds a manager whose object does not outlive the test, so the static must
        // not keep pointing at it.
        gameui::UIBoxManager::instance = nullptr;
        UIGlobal::Reset();
        ScriptFrameTest::TearDown();
    }
    // Returns the current player's own VIP record, not a copy: what a test sets on it is what the
    // box reads in Init.
    Ref<msg::VipInfo> Vip()
    {
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        return player->get_Vip();
    }
    // A box as its prefab holds it, the prefab's texts in its labels; active, so Start runs on the
    // next frame.
    Ref<UICommonShop> MakeBox(engine::GameObject* parent = nullptr)
    {
        // The widgets are children of the box's object, so copying that object copies them too;
        // the test that opens the box through the manager depends on this.
        Ref<engine::GameObject> go = MakeObject("CommonShop", parent);
        Ref<UICommonShop> box = Add<UICommonShop>(go);
        auto label = [&](const char* name) {
            Ref<uikit::UILabel> made = Add<uikit::UILabel>(MakeObject(name, go));
            made->set_text(Text("prefab"));
            return made;
        };
        box->lb_title = label("Title");
        box->lb_buyInfo = label("BuyInfo");
        box->lb_buyTimes = label("BuyTimes");
        box->bt_buy = Add<uikit::UIButton>(MakeObject("Buy", go));
        box->lb_buy = label("BuyCaption");
        box->bt_close = Add<uikit::UIButton>(MakeObject("Close", go));
        return box;
    }
    static std::string Sent()
    {
        // Id 0 stands for no request. The body is read as a BuyTime whatever the id is, and the id
        // is kept in front, so "80:2" is message 80 with type 2 and another message would differ
        // in its prefix.
        if (gamenet::NetworkMgr::recMsgId == 0)
            return "";
        return std::to_string(gamenet::NetworkMgr::recMsgId) + ":" + std::to_string(msg::BuyTime::Deserialize(SentBody())->get_Type());
    }

    // Held as roots because, while a test runs, the statics refer to the replacement tables
    // instead.
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtVip>>> m_Vips;
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtConsumeTime>>> m_Prices;
};

TEST_F(CommonShopTest, EachKindsOfferFollowsTheVipLevelAndTheDaysPurchases)
{
    struct Case
    {
        const char* name;
        ShopType kind;
        // The first three kinds count down from left, the purchases still allowed today; the
        // speed-ups count up from bought. wantedType matters to the WANTED rows only.
        uint32_t vipLv, left, bought, wantedType;
        const char* title;
        const char* info;
        const char* times;
        bool confirmShown;
        const char* caption;
        float closeX;
        bool hasTime;
        uint32_t price;
        uint32_t amount;
    };
    // With an allowance, the purchase number is allowance minus left plus one: VIP 2 allows 5
    // stamina purchases, 3 are left, so this is the third and row 3 asks 30 gold. More left than
    // allowed still gives 1. A speed-up's number is bought plus one, and the price row stops at
    // 10: the twelfth arena speed-up is announced as 12 but costs 30 * 10 = 300.
    const Case cases[] = {
        {"stamina at VIP 2 with 3 of 5 left", ShopType::POWER, 2, 3, 0, 0, "购买体力", "是否花费30金币购买50点体力?",
         "第3次购买（vip2可购买5次）", true, "确定", 80.0f, true, 30, 50},
        {"silver at level 30", ShopType::SILVER, 2, 4, 0, 0, "购买银币", "是否花费20金币购买8000银币?", "第1次购买（vip2可购买4次）",
         true, "确定", 80.0f, true, 20, 8000},
        {"a trial attempt", ShopType::CHALLENGE, 14, 1, 0, 0, "购买试炼挑战次数", "是否花费300金币购买1次试炼挑战次数",
         "第6次购买（vip14可购买6次）", true, "确定", 80.0f, true, 300, 1},
        {"stamina with more left than allowed counts as the first", ShopType::POWER, 2, 6, 0, 0, "购买体力",
         "是否花费10金币购买50点体力?", "第1次购买（vip2可购买5次）", true, "确定", 80.0f, true, 10, 50},
        {"the twelfth arena speed-up is priced from row 10", ShopType::ARENA_CHALLENGE, 2, 0, 11, 0, "购买挑战次数",
         "是否花费300金币立即完成倒计时？", "第12次加速", true, "确定", 80.0f, true, 300, 1},
        {"a wanted speed-up of difficulty 2", ShopType::WANTED, 2, 0, 3, 2, "购买通缉次数", "是否花费160金币立即完成倒计时?",
         "第4次加速", true, "确定", 80.0f, true, 160, 1},
        {"a wanted type outside 1 to 3 counts none", ShopType::WANTED, 2, 0, 3, 9, "购买通缉次数",
         "是否花费40金币立即完成倒计时?", "第1次加速", true, "确定", 80.0f, true, 40, 1},
        {"VIP 14 with no stamina left", ShopType::POWER, 14, 0, 0, 0, "购买体力", "您今天购买的体力次数已达8次(vip14)。",
         "提升vip可获得更多特权。", true, "提升vip", 80.0f, false, 0, 0},
        {"VIP 15 with no stamina left", ShopType::POWER, 15, 0, 0, 0, "购买体力", "尊敬的Rook,您今天购买的体力次数已达上限。", "",
         false, "prefab", 0.0f, false, 0, 0},
        {"VIP 15 with no silver left", ShopType::SILVER, 15, 0, 0, 0, "购买银币", "尊敬的Rook,您今天购买的银币次数已达上限。", "",
         false, "prefab", 0.0f, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<msg::VipInfo> vip = Vip();
        vip->set_Lv(c.vipLv);
        // The same number goes into all three allowances, and below into both speed-up counters,
        // since a case looks at one kind only.
        vip->set_Silver(c.left);
        vip->set_Power(c.left);
        vip->set_Fb(c.left);
        vip->set_ArenaNum(c.bought);
        vip->set_BsMon(c.bought);
        UIGlobal::wantedType = c.wantedType;
        Ref<UICommonShop> box = MakeBox();
        EXPECT_EQ(box->maxTime, 10u);
        box->shopType = c.kind;
        // Init alone fills the box; no frame runs in this test, so nothing here depends on Start.
        box->Init();
        EXPECT_EQ(Utf8(box->lb_title->get_text()), c.title);
        EXPECT_EQ(Utf8(box->lb_buyInfo->get_text()), c.info);
        EXPECT_EQ(Utf8(box->lb_buyTimes->get_text()), c.times);
        EXPECT_EQ(box->bt_buy->get_gameObject()->get_activeSelf(), c.confirmShown);
        EXPECT_EQ(Utf8(box->lb_buy->get_text()), c.caption);
        // The close button sits at 80 beside a visible confirm button and moves to the middle, 0,
        // once that one is hidden.
        EXPECT_EQ(box->bt_close->get_transform()->get_localPosition().x, c.closeX);
        EXPECT_EQ(box->hasTime, c.hasTime);
        // A used-up allowance has no price or amount, so the zeros in those rows are not compared.
        if (c.hasTime)
        {
            EXPECT_EQ(box->mGlod, c.price);
            EXPECT_EQ(box->mValue, c.amount);
        }
        engine::Object::DestroyImmediate(box->get_gameObject());
    }
}

// A VIP level the table lacks, or a price row missing: the prefab's texts stay, the confirm button
// stays disabled and a click sends nothing.
TEST_F(CommonShopTest, AMissingTableRowLeavesNothingToBuy)
{
    struct Case
    {
        const char* name;
        uint32_t vipLv;
        bool dropPrices;
        const char* logged;
    };
    const Case cases[] = {
        {"a VIP level the table lacks", 7, false, "UICommonShop: the VIP table has no level 7"},
        {"a price row missing", 2, true, "UICommonShop: the price table has no row 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        if (c.dropPrices)
        {
            Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtConsumeTime>>> prices = ConfigsData::cfg_consumeTime;
            // The table is shared by the cases and the row is not put back, so a case that drops
            // it has to come last.
            prices->Remove(3u);
        }
        Ref<msg::VipInfo> vip = Vip();
        vip->set_Lv(c.vipLv);
        // At VIP 2 this makes it the third of 5 purchases, which needs exactly the removed row 3.
        // At level 7 the lookup ends earlier, at the VIP table.
        vip->set_Power(3);
        Ref<UICommonShop> box = MakeBox();
        box->shopType = ShopType::POWER;
        box->Init();
        EXPECT_EQ(Utf8(box->lb_buyInfo->get_text()), "prefab");
        EXPECT_FALSE(box->bt_buy->get_isEnabled());
        EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
        Frame(); // Start wires the buttons
        gamenet::NetworkMgr::recMsgId = 0;
        box->bt_buy->SendMessage(Text("OnClick"));
        // Calling the handler directly goes past the disabled button, so OnBuy itself must refuse
        // when there is no offer.
        box->OnBuy();
        EXPECT_EQ(Sent(), "");
        engine::Object::DestroyImmediate(box->get_gameObject());
    }
}

// At VIP 2 with 3 stamina purchases left the price is 30 gold, so 30 buys and 29 does not. The
// wanted speed-ups send a type 4 above the wanted type: 3 gives 7, and 9, which is outside the
// range, gives 13.
TEST_F(CommonShopTest, ConfirmingSendsThePurchaseWhenTheGoldIsThere)
{
    struct Case
    {
        const char* name;
        ShopType kind;
        uint32_t gold;
        uint32_t wantedType;
        const char* sent;
    };
    const Case cases[] = {
        {"gold exactly the price buys", ShopType::POWER, 30, 0, "80:2"},
        {"silver", ShopType::SILVER, 1000, 0, "80:1"},
        {"an arena speed-up", ShopType::ARENA_CHALLENGE, 1000, 0, "80:3"},
        {"a trial attempt", ShopType::CHALLENGE, 1000, 0, "80:4"},
        {"a wanted speed-up of difficulty 3", ShopType::WANTED, 1000, 3, "80:7"},
        {"a wanted type outside 1 to 3", ShopType::WANTED, 1000, 9, "80:13"},
        {"one gold short", ShopType::POWER, 29, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        player->set_Gold(c.gold);
        Ref<msg::VipInfo> vip = Vip();
        vip->set_Lv(2);
        vip->set_Silver(3);
        vip->set_Power(3);
        vip->set_Fb(1);
        vip->set_ArenaNum(0);
        UIGlobal::wantedType = c.wantedType;
        Ref<UICommonShop> box = MakeBox();
        // Kept apart from the box so that the object can still be tested after the click has
        // closed it.
        Ref<engine::GameObject> go = box->get_gameObject();
        box->shopType = c.kind;
        box->Init();
        // Start wires the buttons; without this frame the click would reach no handler.
        Frame();
        gamenet::NetworkMgr::recMsgId = 0;
        box->bt_buy->SendMessage(Text("OnClick"));
        EXPECT_EQ(Sent(), c.sent);
        // An empty expected request marks the short-of-gold case, the one that must log the
        // shortage, and only once.
        EXPECT_EQ(log.CountMessagesContaining("金币不足"), *c.sent == 0 ? 1u : 0u);
        // Closed either way, and a click while closing does nothing.
        gamenet::NetworkMgr::recMsgId = 0;
        // The box may already be gone after the first click, and then there is no button left to
        // press.
        if (engine::Object::op_Implicit(box))
            box->bt_buy->SendMessage(Text("OnClick"));
        EXPECT_EQ(Sent(), "");
        // The closed object is gone after the next frame, so the check has to wait for it.
        Frame();
        EXPECT_FALSE(engine::Object::op_Implicit(go));
    }
}

// The used-up allowance below the top VIP level: its "提升vip" button only closes.
TEST_F(CommonShopTest, TheRaiseVipButtonOnlyClosesAndTheServiceOpensTheBoxByKind)
{
    Ref<engine::GameObject> root = MakeObject("UIMessageBox");
    Ref<uikit::UIPanel> boxes = MakePanel("BoxPanel", 0, root);
    Ref<UICommonShop> prefab = MakeBox();
    // An inactive prefab runs no Start of its own, and the copy made from it starts inactive as
    // well, which is why the test activates the opened box later.
    prefab->get_gameObject()->SetActive(false);
    Ref<gameui::UIBoxManager> manager = Add<gameui::UIBoxManager>(root);
    manager->go_conmonBuy = prefab->get_gameObject();
    Frame(); // the manager finds its box panel
    Ref<msg::VipInfo> vip = Vip();
    // Level 14 with nothing left is below the top level 15, so the button offers a higher VIP
    // level instead of a purchase.
    vip->set_Lv(14);
    vip->set_Power(0);
    UIGlobal::curDepth = 20;
    manager->CommonBuy(int32_t(ShopType::POWER));
    ASSERT_EQ(boxes->get_transform()->get_childCount(), 1);
    // The panel is lifted above the current screen: depth 20 becomes 60.
    EXPECT_EQ(boxes->get_depth(), 60);
    Ref<engine::GameObject> opened = boxes->get_transform()->GetChild(0)->get_gameObject();
    Ref<UICommonShop> box = opened->GetComponent<UICommonShop>();
    EXPECT_EQ(box->shopType, ShopType::POWER);
    EXPECT_EQ(Utf8(box->lb_buy->get_text()), "提升vip");
    EXPECT_NE(box->lb_buy.Get(), prefab->lb_buy.Get()) << "the copy's own widgets";
    opened->SetActive(true);
    Frame();
    gamenet::NetworkMgr::recMsgId = 0;
    box->bt_buy->SendMessage(Text("OnClick"));
    EXPECT_EQ(Sent(), "");
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(opened));
}
}
}
