// The VIP screen over a prefab-like set-up: page 3's way to the next level, gift pack and
// privileges, the goods pages' requests, order, marks and purchase against the gold held, the
// first top-up gift page, the gift pack's result tips, the pages on leaving, and answers for a
// page or sub-tab not shown.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/BuyECShopItem.tav.h"
#include "Game/Msg/Classes/ECShop.tav.h"
#include "Game/Msg/Classes/ECShopDatas.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Msg/Classes/VipPrize.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Popups/UIBox_ItemMsg.tav.h"
#include "Game/UI/Shop/UIVipShop.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIPayItemMsg;
using gameui::UIVipShop;

using VipRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtVip>>;
using RewardLists = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtFB_Reward>>;

// One goods entry as a test writes it, in the order id, post, item, count, price, mark, value.
// Answer adds the page type, which is the same for the whole list. In these tests a discount of 0
// shows no mark, 1 shows value as a price cut and 2 shows it as a multiplier.
struct Goods
{
    uint32_t id, post, itemId, num, price, discount;
    float value;
};

// SetUp swaps in small static tables, builds the screen by hand and runs one frame. A test then
// stores a player, calls Enter for a page, feeds serialized answers through AnsNetWork and reads
// labels, active flags and the last sent message. The player, the tables, the tips and the sent
// message id are all static, so a step that needs a clean value must reset it first.
class VipShopTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The tables are shared by the whole process; the ones in place are kept here and put back
        // in TearDown.
        Ref<VipRows> vipWas = ConfigsData::cfg_vip;
        m_VipWas = vipWas.Get();
        Ref<RewardLists> listsWas = ConfigsData::cfg_Reward;
        m_ListsWas = listsWas.Get();
        ConfigsData::cfg_vip = tavrec::vm::New<VipRows>();
        ConfigsData::cfg_Reward = tavrec::vm::New<RewardLists>();
        // Level n needs 10 n² yuan: 0, 10, 40, 90, ...; level 15 has an extra privilege line.
        for (uint32_t lv = 0; lv <= 15; ++lv)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtVip>();
            row->vipLv = lv;
            row->needGlod = 10 * lv * lv;
            // Each count has its own offset from the level, so a label filled from the wrong
            // column shows a wrong number: level 15 gives 16, 17, 18, 19 and 20 in this order.
            row->buySilverTime = lv + 1;
            row->buyPowerTime = lv + 2;
            row->buyChallengeTime = lv + 3;
            row->buyWantedTime = lv + 4;
            row->buyArenaTime = lv + 5;
            row->desc = Text(lv == 15 ? "Extra" : "");
            Ref<VipRows> rows = ConfigsData::cfg_vip;
            rows->Set(lv, row);
        }
        auto firstGift = tavrec::vm::New<ConfigsData::TxtFB_Reward>();
        firstGift->id = 49201;
        for (uint32_t id : {1001u, 1002u})
        {
            auto reward = tavrec::vm::New<ConfigsData::TxtReward>();
            reward->itemId = id;
            reward->itemType = 1;
            // The count follows from the id, 11 for item 1001 and 12 for 1002, so a widget's
            // number tells which reward it was built from.
            reward->num = id - 990;
            reward->desc = Text("");
            firstGift->rewards->Add(reward);
        }
        Ref<RewardLists> lists = ConfigsData::cfg_Reward;
        lists->Set(49201, firstGift);
        // Only these three items are added here. The goods test relies on 4444 being absent from
        // the table.
        AddItem(1001, "Silver", "icon_stone");
        AddItem(1002, "Gold", "icon_gem");
        AddItem(3001, "Sword", "icon_sword");
        StorePlayer(0, 0.0f, 0, 1000);

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The templates sit under an inactive parent, so they are not active in the scene while
        // their own flags stay on. A copy placed under an active parent is therefore active
        // without further steps.
        prefabs->SetActive(false);
        Ref<engine::GameObject> item = MakeObject("Item", prefabs);
        Add<gameui::UIItemBase>(item)->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", item));
        Ref<engine::GameObject> goods = MakeObject("Goods", prefabs);
        Ref<UIPayItemMsg> widget = Add<UIPayItemMsg>(goods);
        widget->lb_name = Add<uikit::UILabel>(MakeObject("Name", goods));
        widget->lb_money = Add<uikit::UILabel>(MakeObject("Money", goods));
        widget->lb_discount = Add<uikit::UILabel>(MakeObject("Discount", goods));
        Ref<engine::GameObject> icon = MakeObject("Icon", goods);
        widget->itemInfo = Add<gameui::UIItemBase>(icon);
        widget->itemInfo->sp_icon = Add<uikit::UISprite>(MakeObject("Sprite", icon));

        Ref<engine::GameObject> go = MakeObject("Vip");
        m_Screen = Add<UIVipShop>(go).Get();
        auto label = [&](const char* name) { return Add<uikit::UILabel>(MakeObject(name, go)); };
        auto button = [&](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        auto object = [&](const char* name) { return MakeObject(name, go); };
        m_Screen->sl_vipExp = Add<uikit::UISlider>(MakeObject("Exp", go));
        m_Screen->lb_vipLv = label("VipLv");
        m_Screen->lb_giftName = label("GiftName");
        m_Screen->lb_getLv = label("GetLv");
        m_Screen->lb_nextNeed = label("NextNeed");
        m_Screen->lb_info = label("Info");
        m_Screen->lb_Lv = label("InfoLv");
        m_Screen->lb_gold = label("Gold");
        m_Screen->lb_silver = label("Silver");
        m_Screen->bt_pay = button("PayTab");
        m_Screen->bt_pay2 = button("PayTab2");
        m_Screen->bt_shop = button("ShopTab");
        m_Screen->bt_vip = button("VipTab");
        m_Screen->bt_getGift = button("GetGift");
        m_Screen->bt_frist = button("FirstGift");
        m_Screen->bt_buy = button("Buy");
        m_Screen->bt_hero = button("HeroTab");
        m_Screen->bt_gem = button("GemTab");
        m_Screen->bt_eq = button("EqTab");
        m_Screen->bt_other = button("OtherTab");
        // These markers start out active, as new objects do, so a check that one is hidden proves
        // that the screen switched it off.
        m_Screen->go_curPay = object("CurPay");
        m_Screen->go_curShop = object("CurShop");
        m_Screen->go_curVip = object("CurVip");
        m_Screen->go_curHero = object("CurHero");
        m_Screen->go_curGem = object("CurGem");
        m_Screen->go_curEq = object("CurEq");
        m_Screen->go_curOther = object("CurOther");
        m_Screen->go_oldHero = object("OldHero");
        m_Screen->go_oldGem = object("OldGem");
        m_Screen->go_oldEq = object("OldEq");
        m_Screen->go_oldOther = object("OldOther");
        m_Screen->go_hasGet = object("HasGet");
        m_Screen->go_four = object("Four");
        m_Screen->go_pay = object("PayPage");
        m_Screen->go_shop = object("ShopPage");
        m_Screen->go_vip = object("VipPage");
        // The prefab opens on page 3.
        m_Screen->go_pay->SetActive(false);
        m_Screen->go_shop->SetActive(false);
        m_Screen->go_item = item;
        m_Screen->itemGrid = Add<uikit::UIGrid>(MakeObject("Rewards", go));
        m_Screen->go_shopMsg = goods;
        m_Screen->svPanel = Add<uikit::UIPanel>(MakeObject("Scroll", go));
        m_Screen->shopGrid = Add<uikit::UIGrid>(MakeObject("GoodsGrid", m_Screen->svPanel->get_gameObject()));
        Ref<engine::GameObject> box = MakeObject("ItemBox", go);
        m_Screen->popItemMsg = Add<gameui::UIBox_ItemMsg>(box);
        m_Screen->popItemMsg->lb_num = Add<uikit::UILabel>(MakeObject("Num", box));
        m_Screen->popItemMsg->lb_sellMoney = Add<uikit::UILabel>(MakeObject("Money", box));
        // The box starts closed, so finding it shown later proves that a click on goods opened it.
        box->SetActive(false);
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        // The fields must all be wired before this frame, in which the screen's Start runs.
        Frame(); // Start
    }
    void TearDown() override
    {
        // Its answer handler leaves the connection's list with it.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        // These statics would otherwise still point at this test's objects when the next test
        // begins.
        UIVipShop::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_vip = m_VipWas.Get();
        ConfigsData::cfg_Reward = m_ListsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Replaces the whole player, so whatever is not passed falls back to the values here. The
    // screen is not told: a test calls Enter to redraw, or relies on the next press reading the
    // new player. Bit n - 1 of lvPrize stands for the claimed pack of level n, so 0b11 means that
    // levels 1 and 2 are claimed.
    static void StorePlayer(uint32_t vipLv, float rmb, uint32_t lvPrize, uint32_t gold, uint32_t firstGift = 0)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Gold(gold);
        player->set_Silver(123456);
        player->set_FirstGift(firstGift);
        auto vip = tavrec::vm::New<msg::VipInfo>();
        vip->set_Lv(vipLv);
        vip->set_Rmb(rmb);
        vip->set_LvPrize(lvPrize);
        player->set_Vip(vip);
        UIGlobal::playerdata = player;
    }
    // Tips and recorded calls from the entry are dropped, so a test sees only those that follow.
    // The sent message id is left alone on purpose of the checks: a goods request made by OnEnter
    // can still be read with SentGoodsRequest.
    void Enter(UIVipShop::Type page = UIVipShop::Type::VIP)
    {
        m_Screen->uiType = page;
        m_Screen->OnEnter();
        UIGlobal::commonTips->Clear();
        gameui::ClearRecordedCalls();
    }
    // The list is serialized and handed over as a stream, so the screen's own decoding runs as it
    // does for a network answer. The entries keep the order given, which lets a test pass them
    // unsorted.
    void Answer(uint32_t type, uint32_t stype, std::initializer_list<Goods> goods)
    {
        auto datas = tavrec::vm::New<msg::ECShopDatas>();
        datas->set_Type(type);
        datas->set_Stype(stype);
        auto list = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::ECShop>>>();
        for (const Goods& g : goods)
        {
            auto entry = tavrec::vm::New<msg::ECShop>();
            entry->set_Id(g.id);
            entry->set_Type(type);
            entry->set_Post(g.post);
            entry->set_ItemId(g.itemId);
            entry->set_Num(g.num);
            entry->set_Sprice(g.price);
            entry->set_Discount(g.discount);
            entry->set_Value(g.value);
            list->Add(entry);
        }
        datas->set_Datas(list);
        m_Screen->AnsNetWork(188, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::ECShopDatas::SerializeToBytes(datas)));
    }
    // Message 79 carries both the claim and its answer; only the result is filled in here.
    void GiftPackAnswer(uint32_t result)
    {
        auto answer = tavrec::vm::New<msg::VipPrize>();
        answer->set_Result(result);
        m_Screen->AnsNetWork(79, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(msg::VipPrize::SerializeToBytes(answer)));
    }
    // Goes through the button's OnClick instead of calling the screen, so the link from button to
    // screen is tested as well.
    void Press(Ref<uikit::UIButton> button) const { button->SendMessage(Text("OnClick")); }
    // "type/stype" of the goods request sent since the last call, "" when none.
    static std::string SentGoodsRequest()
    {
        if (gamenet::NetworkMgr::recMsgId == 0)
            return "";
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 188);
        // Reading uses up the request, which is why a second call without a new one returns an
        // empty string.
        gamenet::NetworkMgr::recMsgId = 0;
        Ref<msg::ECShopDatas> sent = msg::ECShopDatas::Deserialize(SentBody());
        return std::to_string(sent->get_Type()) + "/" + std::to_string(sent->get_Stype());
    }
    // The index must be below shopMsgList's count, and the object there must carry the widget,
    // since callers read through the result unchecked.
    Ref<UIPayItemMsg> Widget(int32_t at) const
    {
        Ref<engine::GameObject> go = m_Screen->shopMsgList->Get(at);
        return go->GetComponent<UIPayItemMsg>();
    }
    // Ids come back in list order, so comparing the vector checks the sorting as well as the
    // contents.
    std::vector<uint32_t> ShownGoods() const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->shopMsgList->Count(); ++i)
            ids.push_back(Ref<msg::ECShop>(Widget(i)->ecShop)->get_Id());
        return ids;
    }
    static std::string LabelOf(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    static bool Shown(Ref<engine::GameObject> go) { return go->get_activeSelf(); }
    // The shown page's panel as 1, 2 or 3, 0 when not exactly one is shown.
    int PanelShown() const
    {
        const bool pay = Shown(m_Screen->go_pay), shop = Shown(m_Screen->go_shop), vip = Shown(m_Screen->go_vip);
        return pay + shop + vip != 1 ? 0 : pay ? 1 : shop ? 2 : 3;
    }

    // A collector root, because the fixture object is outside the managed heap and its pointers
    // would not keep the screen alive by themselves.
    tavrec::gc::Root<UIVipShop> m_Screen;

private:
    // While the test's tables are in place, the statics no longer refer to the old ones; these
    // roots keep them from being collected until TearDown.
    tavrec::gc::Root<VipRows> m_VipWas;
    tavrec::gc::Root<RewardLists> m_ListsWas;
};

TEST_F(VipShopTest, TheVipPageShowsTheWayToTheNextLevelAndTheLevelsPrivileges)
{
    struct Case
    {
        uint32_t lv;
        float rmb;
        float progress;
        const char* next;
    };
    // Progress runs from the need of the current level to that of the next. At level 2 with 52.5
    // the bounds are 40 and 90, so it is 12.5 / 50 = 0.25, and the missing 37.5 is shown as 38. In
    // the row with 3e9 the held amount gives 40 - 2147483647 = -2147483607, while progress stops
    // at 1.
    const Case cases[] = {
        {0, 0.0f, 0.0f, "再充值10元，可成为[FFFF00]VIP1"},
        {2, 52.5f, 0.25f, "再充值38元，可成为[FFFF00]VIP3"},
        // An amount past the 32-bit range is held at its end, not converted out of range.
        {1, 3e9f, 1.0f, "再充值-2147483607元，可成为[FFFF00]VIP2"},
        {15, 3000.0f, 1.0f, "您达到当前最高的等级"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lv);
        StorePlayer(c.lv, c.rmb, 0, 1000);
        Enter();
        EXPECT_FLOAT_EQ(m_Screen->sl_vipExp->get_value(), c.progress);
        EXPECT_EQ(LabelOf(m_Screen->lb_nextNeed), c.next);
        EXPECT_EQ(LabelOf(m_Screen->lb_vipLv), std::to_string(c.lv));
        EXPECT_EQ(PanelShown(), 3);
    }
    // The loop's last row leaves the screen at level 15, and the checks up to the next StorePlayer
    // read that state.
    EXPECT_EQ(LabelOf(m_Screen->lb_Lv), "15");
    // The amount is level 15's need, 10 * 15 * 15 = 2250, and the last line is the row's desc.
    EXPECT_EQ(LabelOf(m_Screen->lb_info),
              "1.累计充值[00ff66]2250[-]元即可享受VIP15特权\n2.每天可购买体力[00ff66]17[-]次\n3.每天可购买银币[00ff66]16[-]次\n"
              "4.每天可购买试炼挑战[00ff66]18[-]次\n5.竞技场回复次数最大值为[00ff66]20[-]次\n6.通缉令回复次数最大值为[00ff66]19[-]次\n4.Extra");
    EXPECT_TRUE(Shown(m_Screen->go_four));
    // Level 1 has an empty desc. Coming straight from level 15 shows that the extra line is also
    // switched off again, not just left hidden.
    StorePlayer(1, 10.0f, 0, 1000);
    Enter();
    EXPECT_FALSE(Shown(m_Screen->go_four)) << "no extra line at VIP 1";
    EXPECT_EQ(LabelOf(m_Screen->lb_gold), "1000");
    // 123456 silver is shown in units of ten thousand, 12.3456 rounded to two decimals.
    EXPECT_EQ(LabelOf(m_Screen->lb_silver), "12.35万");
}

TEST_F(VipShopTest, TheGiftPackOfferedIsTheLowestUnclaimedLevel)
{
    struct Case
    {
        uint32_t lv, lvPrize;
        int offer;
        const char *getLv, *name;
        bool enabled;
    };
    // The offer is the lowest level whose bit is clear, whatever the player's own level. With 0b11
    // that is 3, which a level 2 player sees but cannot claim. With 0b10 level 1 was skipped, so
    // it comes first. 0x7fff has all 15 bits set, which leaves no offer and gives 0.
    const Case cases[] = {
        {2, 0b11, 3, "达到VIP3可以领取", "VIP3充值大礼包", false},
        {3, 0b11, 3, "达到VIP3可以领取", "VIP3充值大礼包", true},
        {3, 0b10, 1, "达到VIP1可以领取", "VIP1充值大礼包", true},
        {15, 0x7fff, 0, "已领取所有的VIP礼包", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lvPrize);
        StorePlayer(c.lv, 0.0f, c.lvPrize, 1000);
        Enter();
        EXPECT_EQ(m_Screen->lvPrize, c.offer);
        EXPECT_EQ(LabelOf(m_Screen->lb_getLv), c.getLv);
        EXPECT_EQ(LabelOf(m_Screen->lb_giftName), c.name);
        EXPECT_EQ(m_Screen->bt_getGift->get_isEnabled(), c.enabled);
    }
    // The last row has nothing left to claim, so a player with an open offer at level 3 is stored
    // before the button is pressed.
    StorePlayer(3, 0.0f, 0b11, 1000);
    Enter();
    gamenet::NetworkMgr::recMsgId = 0;
    Press(m_Screen->bt_getGift);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 79);
    Ref<msg::VipPrize> sent = msg::VipPrize::Deserialize(SentBody());
    EXPECT_EQ(sent->get_Type(), 2u);
    EXPECT_EQ(sent->get_Lv(), 3u);
    // The whole tip list is compared, so an extra tip would fail the test: these five answers
    // leave four tips.
    for (uint32_t result : {0u, 1u, 2u, 3u, 7u})
        GiftPackAnswer(result);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"领取成功", "vip等级不够", "已领取", "数据异常"}));
}

TEST_F(VipShopTest, GoodsAreListedByPostWithTheirMarksAndBoughtWithTheGoldHeld)
{
    Enter(UIVipShop::Type::SHOP);
    // Entering on page 2 asks for sub-tab 1 at once, before any tab is pressed.
    EXPECT_EQ(SentGoodsRequest(), "2/1");
    EXPECT_EQ(PanelShown(), 3) << "page 2 shows when its answer arrives";
    EXPECT_FALSE(m_Screen->bt_shop->get_isEnabled());
    EXPECT_TRUE(Shown(m_Screen->go_curShop));
    ovrintest::LogCapture log;
    // Sent with posts 3, 1, 4, 2, so neither the order of arrival nor a reversed one passes for
    // sorted. Entry 99 names an item that is not in the table.
    Answer(2, 1, {{30, 3, 3001, 3, 100, 2, 1.5f}, {10, 1, 1001, 5, 20, 0, 0.0f}, {99, 4, 4444, 1, 1, 0, 0.0f},
                  {20, 2, 1002, 4, 60, 1, 0.5f}});
    EXPECT_EQ(PanelShown(), 2);
    EXPECT_EQ(ShownGoods(), (std::vector<uint32_t>{10, 20, 30})) << "by Post; goods of an item the table lacks left out";
    EXPECT_EQ(log.CountMessagesContaining("goods item 4444 is not in the item table"), 1u);
    struct Row
    {
        const char *name, *money, *mark;
        bool marked;
    };
    // The silver has no mark and shows its plain count. The gold's 0.5 becomes 5 tenths, and its
    // price stays the 60 that was sent. The sword's count of 3 already includes the factor 1.5, so
    // the name shows 3 / 1.5 = 2 and then the factor.
    const Row rows[] = {{"[ff9000]Silver [00ff66]5", "金币 20", "", false},
                        {"[ff9000]Gold [00ff66]4", "金币 60", "5折", true},
                        {"[ff9000]Sword [00ff66]2×1.5", "金币 100", "1.5倍", true}};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(LabelOf(Widget(i)->lb_name), rows[i].name);
        EXPECT_EQ(LabelOf(Widget(i)->lb_money), rows[i].money);
        EXPECT_EQ(Shown(Widget(i)->lb_discount->get_gameObject()), rows[i].marked);
        // An unmarked widget hides its discount label, so the text left in it does not matter.
        if (rows[i].marked)
            EXPECT_EQ(LabelOf(Widget(i)->lb_discount), rows[i].mark);
    }

    // The sword at 100: 99 gold is not enough and sends nothing; 100 buys it.
    Widget(2)->SendMessage(Text("OnClick"));
    EXPECT_TRUE(Shown(m_Screen->popItemMsg->get_gameObject()));
    // The box gives the full count of 3, not the split into 2×1.5 that the list shows.
    EXPECT_EQ(LabelOf(m_Screen->popItemMsg->lb_num), "购买数量：3");
    EXPECT_EQ(LabelOf(m_Screen->popItemMsg->lb_sellMoney), "购买所需金币：100");
    // The gold changes while the box is open, so the purchase has to look at the player at the
    // time of the press and not at what was held when the box opened.
    StorePlayer(0, 0.0f, 0, 99);
    gamenet::NetworkMgr::recMsgId = 0;
    Press(m_Screen->bt_buy);
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"金币不足"}));
    StorePlayer(0, 0.0f, 0, 100);
    // The box is not opened again: the refused press must leave the chosen goods in place. Gold
    // equal to the price is enough.
    Press(m_Screen->bt_buy);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 190);
    // The request names the goods entry, 30, and not the item in it, 3001.
    EXPECT_EQ(msg::BuyECShopItem::Deserialize(SentBody())->get_Id(), 30u);
}

TEST_F(VipShopTest, SubTabsAskForTheirListAndOnlyTheShownListIsDrawn)
{
    Enter(UIVipShop::Type::SHOP);
    // Drops the request made on entering, so the next one read is the one sent by the tab.
    gamenet::NetworkMgr::recMsgId = 0;
    Answer(2, 1, {{10, 1, 1001, 5, 20, 0, 0.0f}, {11, 2, 1001, 5, 20, 0, 0.0f}});
    Press(m_Screen->bt_eq);
    EXPECT_EQ(SentGoodsRequest(), "2/3");
    // The selected tab is disabled and shows its current marker in place of the old one; the hero
    // tab, which was selected before, must change back the other way.
    EXPECT_FALSE(m_Screen->bt_eq->get_isEnabled());
    EXPECT_TRUE(Shown(m_Screen->go_curEq));
    EXPECT_FALSE(Shown(m_Screen->go_oldEq));
    EXPECT_TRUE(m_Screen->bt_hero->get_isEnabled());
    EXPECT_TRUE(Shown(m_Screen->go_oldHero));
    // The hero list arriving late is not drawn under the equipment tab; the equipment list is.
    Answer(2, 1, {{12, 1, 1001, 5, 20, 0, 0.0f}});
    // The late answer matches the page but not the sub-tab, so the goods from the first answer
    // stay until the equipment list comes.
    EXPECT_EQ(ShownGoods(), (std::vector<uint32_t>{10, 11}));
    Answer(2, 3, {{13, 1, 1002, 1, 30, 0, 0.0f}});
    EXPECT_EQ(ShownGoods(), (std::vector<uint32_t>{13}));
    EXPECT_EQ(m_Screen->shopMsgList->Count(), 1) << "the previous widgets are replaced";
    Press(m_Screen->bt_other);
    EXPECT_EQ(SentGoodsRequest(), "2/4");

    // Leaving on page 2 returns to page 3 and sub-tab 1; the next entry through the city is page 3.
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->uiType, UIVipShop::Type::VIP);
    EXPECT_EQ(m_Screen->shopType, UIVipShop::ShopType::HERO);
    // Leaving also removes the goods widgets, so the count of 0 at the end shows that the late
    // list added none.
    EXPECT_EQ(m_Screen->shopMsgList->Count(), 0);
    // Enter does not clear the id itself; from 0, an empty result means that the entry sent
    // nothing.
    gamenet::NetworkMgr::recMsgId = 0;
    Enter();
    EXPECT_EQ(SentGoodsRequest(), "") << "page 3 asks for nothing";
    EXPECT_EQ(PanelShown(), 3);
    EXPECT_FALSE(m_Screen->bt_vip->get_isEnabled());
    // A goods list arriving on page 3 is not drawn.
    Answer(2, 1, {{14, 1, 1001, 5, 20, 0, 0.0f}});
    EXPECT_EQ(PanelShown(), 3);
    EXPECT_EQ(m_Screen->shopMsgList->Count(), 0);
}

TEST_F(VipShopTest, TheFirstGiftPageBuildsItsRewardsOncePerVisit)
{
    // The last argument sets the first gift's state to 1, in which the claim button shows; state 2
    // shows the claimed marker instead.
    StorePlayer(0, 0.0f, 0, 0, 1);
    Enter(UIVipShop::Type::PAY);
    EXPECT_EQ(SentGoodsRequest(), "1/1");
    // A list without goods still counts as the answer that opens the page.
    Answer(1, 1, {});
    EXPECT_EQ(PanelShown(), 1);
    EXPECT_TRUE(Shown(m_Screen->bt_frist->get_gameObject()));
    EXPECT_FALSE(Shown(m_Screen->go_hasGet));
    ASSERT_EQ(m_Screen->go_items->Count(), 2);
    Ref<engine::GameObject> first = m_Screen->go_items->Get(0);
    // Item 1001 comes first in the reward list, with the count 1001 - 990 = 11.
    EXPECT_EQ(first->GetComponent<gameui::UIItemBase>()->itemNum, 11u);
    Answer(1, 1, {});
    EXPECT_EQ(m_Screen->go_items->Count(), 2) << "not added again in the same visit";
    Press(m_Screen->bt_frist);
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 189);
    // The claim's player change stores state 2 before the dispatcher's call.
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // This changes the stored player in place, since the Ref and UIGlobal::playerdata refer to the
    // same object. The page itself changes only when SetFristGift runs.
    player->set_FirstGift(2);
    m_Screen->SetFristGift();
    EXPECT_FALSE(Shown(m_Screen->bt_frist->get_gameObject()));
    EXPECT_TRUE(Shown(m_Screen->go_hasGet));
    m_Screen->OnExit();
    // The rewards go when the page is left; within a visit the second answer found them there and
    // added nothing.
    EXPECT_EQ(m_Screen->go_items->Count(), 0);
    // The second tab button opens page 1 too.
    Enter();
    Press(m_Screen->bt_pay2);
    EXPECT_EQ(SentGoodsRequest(), "1/1");
    EXPECT_EQ(m_Screen->uiType, UIVipShop::Type::PAY);
    // Page 3 waits for no answer, so its panel must be the one shown right after the press.
    Press(m_Screen->bt_vip);
    EXPECT_EQ(PanelShown(), 3);
}

TEST_F(VipShopTest, TheDispatchersCallsOnAScreenWithoutItsPartsDoNothingElse)
{
    // Created directly and not added to an object, so Start has not run and no label or button is
    // set. With the player null as well, each call has neither data nor a place to show it.
    Ref<UIVipShop> bare = tavrec::vm::New<UIVipShop>();
    UIGlobal::playerdata = nullptr;
    bare->Init();
    bare->UpdataGold();
    bare->UpdataSilver();
    bare->SetFristGift();
    // SetUp cleared the record, so the list must hold exactly these four calls in the order made.
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIVipShop.Init", "UIVipShop.UpdataGold",
                                                                 "UIVipShop.UpdataSilver", "UIVipShop.SetFristGift"}));
}
}
}
