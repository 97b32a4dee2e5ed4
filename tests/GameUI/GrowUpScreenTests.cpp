// The growth fund over a prefab-like set-up: a row per fund table row with its reward and level,
// the claim button or mark by the purchase bit, the row's bit and the player's level, the purchase
// by VIP level (tips instead of a request below 3 or when bought), and claims shown only once the
// server's Growup has come back through UpdateMsg.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/GetGrowUpPrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Event/UIGrowUp.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Net/NetFixture.h"
#include "tests/Support/LogCapture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIGrowUp;
using gameui::UIGrowUpMsg;

using FundRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGrowUp>>;

constexpr uint32_t kBought = 1u << 15;

class GrowUpScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        Ref<FundRows> rowsWas = ConfigsData::cfg_growUp;
        m_RowsWas = rowsWas.Get();
        auto rows = tavrec::vm::New<FundRows>();
        AddItem(1002, "金币", "icon_gem");
        atlases->item_other = MakeAtlas("Others", {"icon_gem"}).Get();
        // Rows 1 to 3 at levels 10, 20, 30, then row 5 at 40 naming an item the table lacks.
        const std::tuple<uint32_t, uint32_t, uint32_t> fund[] = {{1, 10, 1002}, {2, 20, 1002}, {3, 30, 1002}, {5, 40, 9999}};
        for (auto [id, lv, item] : fund)
        {
            auto row = tavrec::vm::New<ConfigsData::TxtGrowUp>();
            row->id = id;
            row->lv = lv;
            row->itemId = item;
            row->itemNum = id * 100;
            rows->Set(id, row);
        }
        ConfigsData::cfg_growUp = rows;

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> row = MakeObject("Row", prefabs);
        Ref<UIGrowUpMsg> msg = Add<UIGrowUpMsg>(row);
        msg->bt_get = Add<uikit::UIButton>(MakeObject("Get", row));
        msg->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", row));
        msg->lb_num = Add<uikit::UILabel>(MakeObject("Num", row));
        msg->lb_need = Add<uikit::UILabel>(MakeObject("Need", row));
        msg->go_hasGet = MakeObject("HasGet", row);

        Ref<engine::GameObject> go = MakeObject("GrowUp");
        m_Screen = Add<UIGrowUp>(go).Get();
        m_Screen->go_msg = row;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Screen->bt_buy = Add<uikit::UIButton>(MakeObject("Buy", go));
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(MakeObject("Boxes")).Get();
        Frame(); // Start
    }
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIGrowUp::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        ConfigsData::cfg_growUp = m_RowsWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    static void StorePlayer(uint32_t lv, uint32_t vip, uint32_t growup)
    {
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(lv);
        player->set_Growup(growup);
        auto vipInfo = tavrec::vm::New<msg::VipInfo>();
        vipInfo->set_Lv(vip);
        player->set_Vip(vipInfo);
        UIGlobal::playerdata = player;
    }
    void Enter()
    {
        m_Screen->OnEnter();
        Frame(); // the rows' Start
        gamenet::NetworkMgr::recMsgId = 0;
        gameui::ClearRecordedCalls();
    }
    Ref<UIGrowUpMsg> Row(int32_t at) const { return m_Screen->allMsg->Get(at); }
    // Each row as "get" (claim button), "got" (claimed mark), "-" (neither), "?" (both).
    std::string States() const
    {
        std::string states;
        for (int32_t i = 0; i < m_Screen->allMsg->Count(); ++i)
        {
            const bool get = Row(i)->bt_get->get_gameObject()->get_activeSelf();
            const bool got = Row(i)->go_hasGet->get_activeSelf();
            states += std::string(i > 0 ? " " : "") + (get && got ? "?" : get ? "get" : got ? "got" : "-");
        }
        return states;
    }
    static void ClearTips()
    {
        Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> tips = UIGlobal::commonTips;
        tips->Clear();
    }
    void TapBuy() const { m_Screen->bt_buy->SendMessage(Text("OnClick")); }

    tavrec::gc::Root<UIGrowUp> m_Screen;

private:
    tavrec::gc::Root<FundRows> m_RowsWas;
};

// A row per table row in table order with its reward and level; a reward item the table lacks
// still shows its amount and level.
TEST_F(GrowUpScreenTest, EachFundRowShowsItsRewardAndTheLevelItNeeds)
{
    ovrintest::LogCapture log;
    StorePlayer(1, 0, 0);
    Enter();
    ASSERT_EQ(m_Screen->allMsg->Count(), 4);
    EXPECT_EQ(m_Screen->go_all->Count(), 4);
    EXPECT_EQ(Row(1)->id, 2u);
    EXPECT_EQ(Utf8(Row(1)->lb_num->get_text()), "200金币");
    EXPECT_EQ(Utf8(Row(1)->lb_need->get_text()), "达到 [00ff66]20级[-] 可领取");
    EXPECT_EQ(Utf8(Row(1)->sp_icon->get_spriteName()), "icon_gem");
    EXPECT_EQ(Row(1)->sp_icon->get_atlas().Get(), atlases->item_other.Get());
    EXPECT_EQ(Utf8(Row(3)->lb_num->get_text()), "500");
    EXPECT_EQ(Utf8(Row(3)->lb_need->get_text()), "达到 [00ff66]40级[-] 可领取");
    // Entering again rebuilds rather than adds.
    Enter();
    EXPECT_EQ(m_Screen->allMsg->Count(), 4);
    m_Screen->OnExit();
    EXPECT_EQ(m_Screen->allMsg->Count(), 0);
    EXPECT_EQ(m_Screen->go_all->Count(), 0);
}

// The claim button needs the fund bought, the row not claimed and the row's level reached; a
// claimed row shows the mark, bought or not read from the same bits.
TEST_F(GrowUpScreenTest, ARowIsClaimableOnlyBoughtUnclaimedAndAtItsLevel)
{
    const struct
    {
        uint32_t lv, growup;
        const char* states;
    } cases[] = {
        {50, 0, "- - - -"},                   // not bought: no button even where reached
        {50, 0b101, "- - - -"},               // claim bits without the purchase show nothing
        {20, kBought, "get get - -"},         // bought, below rows 3 and 5
        {19, kBought, "get - - -"},           // one level short of row 2
        {40, kBought | 0b101, "got get got get"},
        {5, kBought | 0b10, "- got - -"},     // a claimed row keeps its mark whatever the level
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.growup);
        StorePlayer(c.lv, 3, c.growup);
        Enter();
        EXPECT_EQ(States(), c.states);
    }
}

// VIP 3 buys; VIP 2 gets "Vip等级不足"; bought, a second purchase gets "您已经购买了！" and no
// request; no player record yet counts as below VIP 3.
TEST_F(GrowUpScreenTest, ThePurchaseNeedsVipThreeAndHappensOnce)
{
    const struct
    {
        uint32_t vip, growup;
        int sent;
        std::vector<std::string> tips;
    } cases[] = {
        {3, 0, 218, {}},
        {9, 0, 218, {}},
        {2, 0, 0, {"Vip等级不足"}},
        {3, kBought, 0, {"您已经购买了！"}},
        {2, kBought, 0, {"Vip等级不足"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vip);
        StorePlayer(10, c.vip, c.growup);
        Enter();
        ClearTips();
        TapBuy();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, c.sent);
        EXPECT_EQ(PendingTips(), c.tips);
    }
    UIGlobal::playerdata = nullptr;
    ClearTips();
    gamenet::NetworkMgr::recMsgId = 0;
    TapBuy();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"Vip等级不足"}));
}

// A claim sends the row's id and changes nothing until the server's Growup has been stored and
// UpdateMsg has run; the purchase shows its buttons the same way.
TEST_F(GrowUpScreenTest, AClaimShowsOnlyAfterTheServersAnswer)
{
    StorePlayer(25, 3, 0);
    Enter();
    EXPECT_EQ(States(), "- - - -");
    TapBuy();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 218);
    EXPECT_EQ(States(), "- - - -") << "until the answer";
    UIGlobal::playerdata->set_Growup(kBought);
    m_Screen->UpdateMsg();
    EXPECT_EQ(gameui::RecordedCalls(), (std::vector<std::string>{"UIGrowUp.UpdateMsg"}));
    EXPECT_EQ(States(), "get get - -");

    Row(1)->bt_get->SendMessage(Text("OnClick"));
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 219);
    EXPECT_EQ(msg::GetGrowUpPrize::Deserialize(SentBody())->get_Id(), 2u);
    EXPECT_EQ(States(), "get get - -") << "until the answer";
    UIGlobal::playerdata->set_Growup(kBought | 0b10);
    m_Screen->UpdateMsg();
    EXPECT_EQ(States(), "get got - -");
}

// The fund against the game-server double (shops.json: rows 1 to 3 at levels 10, 20, 30 as here;
// Rook at level 20, made VIP 3): the purchase and a claim each show once the server's Growup has
// come back through the dispatcher; the double's log holds the requests in order.
TEST_F(GrowUpScreenTest, AgainstTheDoubleTheFundIsBoughtAndARowClaimed)
{
    Ref<tavrec::vm::corlib::List<gameui::UI>> open = UIGlobal::openUI;
    open->Add(gameui::UI::GROWUP);
    // A fresh socket: no answer handler of an earlier test on it.
    gamenet::NetworkMgr::sock = tavrec::vm::New<pelloran::wexa::WexaSocket>().Get();
    DoubleSession session(OVRIN_GAME_WORLDS "/shops.json", "shop-rook", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    EXPECT_EQ(session.Server().Command(R"({"cmd": "world", "op": "set", "path": "players.10001.Vip.Lv", "value": 3})"),
              R"({"ok": true})");
    ASSERT_TRUE(session.Until([] { return UIGlobal::playerdata->get_PlayerId() == 10001; })) << "not signed in";

    m_Screen->OnEnter();
    Frame(); // the rows' Start
    EXPECT_EQ(States(), "- - - -");
    TapBuy();
    ASSERT_TRUE(session.Until([&] { return States() == "get get - -"; })) << "no purchase answer";
    EXPECT_EQ(UIGlobal::playerdata->get_Gold(), 80u);
    Row(1)->bt_get->SendMessage(Text("OnClick"));
    ASSERT_TRUE(session.Until([&] { return States() == "get got - -"; })) << "no claim answer";

    EXPECT_EQ(session.RequestNames(), (std::vector<std::string>{"ID_Login", "ID_PlayerData", "ID_BuyGrowUp", "ID_GetGrowUpPrize"}));
}
}
}
