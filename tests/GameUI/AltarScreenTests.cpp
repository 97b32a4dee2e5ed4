// The altar over a fixture altar record and player: the guaranteed-hero tip, the common draw's
// countdown (held at 00:00:00 once due) and labels by state, free and paid draws and the gold
// they need, and the draw answers: an owned hero's souls, an answer of no entry or of two (the
// panel can still be closed), and an answer arriving while another screen is current.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/AltarReward.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Items/UIItemInfoBase.tav.h"
#include "Game/UI/Shop/UIAltar.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamedata::ConfigsData;
using gameui::UIAltar;
using gameui::UIGlobal;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using ResolveRows = tavrec::vm::corlib::Dictionary<uint32_t, gamedata::TxtResolve>;

// Builds a wired altar screen for each test, then drives it in two ways: changing the shared
// record and calling Init, or feeding it a serialized answer through AnsNetWork. UIGlobal::altar
// and m_Record are the same object, so a setter called in a test is what the screen reads next.
// Two clocks run separately: UITimer::second is set by hand and decides what the countdowns show,
// while frames let ticks and delays pass. Requests are checked from the last message id and body
// the network manager holds.
constexpr uint32_t kNow = 1'800'000'000;

class AltarScreenTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        // The tables in place before the test are kept in roots, so the collector cannot free them
        // while the statics point at the fixture's tables; TearDown puts them back.
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_ResolveWas = ConfigsData::cfg_resolve.Get();
        m_SecondWas = gameui::UITimer::second;
        gameui::UITimer::second = kNow;
        ConfigsData::cfg_hero = New<HeroRows>();
        auto hero = New<ConfigsData::Hero>();
        hero->id = 7;
        hero->name = Text("Hero");
        ConfigsData::cfg_hero->Set(7u, hero);
        auto resolve = New<ResolveRows>();
        gamedata::TxtResolve souls{};
        // Links hero 7 to item 2001 with value 30. The owned-hero test expects this 30 in its
        // text, and the item row added below gives 2001 its name.
        souls.heroId = 7, souls.itemId = 2001, souls.value = 30;
        resolve->Set(7u, souls);
        ConfigsData::cfg_resolve = resolve;
        AddItem(2001, "Souls", "icon_stone");
        auto player = New<msg::PlayerData>();
        player->set_Gold(1000);
        UIGlobal::playerdata = player;
        m_Record = New<msg::Altar>().Get();
        m_Record->set_NormalState(2);
        m_Record->set_FreeNum(2);
        // 3909 s is 1 h 5 min 9 s, so the common countdown starts at 01:05:09. The advanced draw
        // is due after only 60 s.
        m_Record->set_NormalTime(kNow + 3909);
        m_Record->set_HighState(2);
        m_Record->set_HighTime(kNow + 60);
        m_Record->set_Num(3);
        UIGlobal::altar = m_Record.Get();
        UIGlobal::currentUI = gameui::UI::ALTAR;

        Ref<engine::GameObject> go = MakeObject("Altar");
        // The object stays inactive while its fields are filled in, so the screen does not wake up
        // with labels and buttons still null. It is activated once the last entry is in place.
        go->SetActive(false);
        m_Altar = Add<UIAltar>(go).Get();
        m_Altar->ui_cur = MakeObject("Root", go);
        m_Altar->lb_tips = Label(go, "Tips");
        m_Altar->lb_commonTime = Label(go, "CommonTime");
        m_Altar->lb_commonMoney = Label(go, "CommonMoney");
        m_Altar->lb_advancedTime = Label(go, "AdvancedTime");
        m_Altar->lb_advancedMoney = Label(go, "AdvancedMoney");
        m_Altar->lb_goOnMoney = Label(go, "GoOnMoney");
        m_Altar->go_getHeroUI = MakeObject("Result", go);
        m_Altar->go_getHeroUI->SetActive(false);
        m_Altar->go_light = MakeObject("Light", go);
        m_Altar->bt_goOn = Add<uikit::UIButton>(MakeObject("GoOn", go)).Get();
        m_Altar->bt_confirm = Add<uikit::UIButton>(MakeObject("Close", go)).Get();
        Ref<engine::GameObject> cardGo = MakeObject("Card", go);
        m_Altar->heroCard = Add<gameui::UIHeroCardBase>(cardGo).Get();
        m_Altar->heroCard->canTurn = false;
        m_Altar->heroCard->lb_desc = Label(cardGo, "Desc");
        Ref<engine::GameObject> infoGo = MakeObject("Info", go);
        m_Altar->itemInfo = Add<gameui::UIItemInfoBase>(infoGo).Get();
        // Three hidden entries are enough to show that an answer of two leaves the third one
        // hidden.
        for (int i = 0; i < 3; ++i)
        {
            Ref<engine::GameObject> entryGo = MakeObject("Entry", go);
            Ref<gameui::Item_Altar> entry = Add<gameui::Item_Altar>(entryGo);
            entry->lb_num = Label(entryGo, "Num");
            entry->lb_name = Label(entryGo, "Name");
            entryGo->SetActive(false);
            m_Altar->items->Add(entry);
        }
        go->SetActive(true);
        Frame(); // Start
        // OnEnter comes after the frame that runs Start, and one more frame passes before a test
        // reads the labels.
        m_Altar->OnEnter();
        Frame();
    }
    void TearDown() override
    {
        // The statics get their former tables back before the base fixture tears down, so nothing
        // of this fixture leaks into the next test.
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_resolve = m_ResolveWas.Get();
        gameui::UITimer::second = m_SecondWas;
        UIGlobal::Reset();
        ItemTableTest::TearDown();
    }

    Ref<uikit::UILabel> Label(Ref<engine::GameObject> parent, const char* name) { return Add<uikit::UILabel>(MakeObject(name, parent)); }
    // Declaring this overload hides the base class's Text, which makes managed strings from
    // literals; the using-declaration after it brings that one back for calls such as
    // Text("Hero").
    static std::string Text(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    using UIKitTest::Text;
    // Gives the type and pay of the last altar request, or {0, 0} when the last message was not
    // 63. A test must clear recMsgId before acting, or an earlier request would be read as the new
    // one.
    static std::pair<uint32_t, uint32_t> Sent()
    {
        if (gamenet::NetworkMgr::recMsgId != 63)
            return {0, 0};
        Ref<msg::AltarReward> request = msg::AltarReward::Deserialize(SentBody());
        return {request->get_Type(), request->get_Pay()};
    }
    // Each pair is an entry's id and Prob; Num is 5 for all of them. The answer goes through
    // bytes, so the screen's own decoding is exercised too.
    void Answer(std::vector<std::pair<uint32_t, uint32_t>> entries)
    {
        auto reward = New<msg::AltarReward>();
        auto items = New<tavrec::vm::corlib::List<Ref<msg::ItemList>>>();
        for (auto [id, prob] : entries)
        {
            auto entry = New<msg::ItemList>();
            entry->set_Id(id);
            entry->set_Num(5);
            entry->set_Prob(prob);
            items->Add(entry);
        }
        reward->set_Items(items);
        m_Altar->AnsNetWork(63, New<tavrec::vm::corlib::MemoryStream>(msg::AltarReward::SerializeToBytes(reward)));
    }
    // Counts eight frames as one second. UITimer::second is not moved here, so a countdown test
    // sets it first.
    static void Seconds(int seconds)
    {
        for (int i = 0; i < seconds * 8; ++i)
            Frame();
    }
    // Reads the button object's own active flag, not whether its parents are active.
    bool Shown(Ref<uikit::UIButton> button) const { return button->get_gameObject()->get_activeSelf(); }

    tavrec::gc::Root<UIAltar> m_Altar;
    tavrec::gc::Root<msg::Altar> m_Record;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<ResolveRows> m_ResolveWas;
    uint32_t m_SecondWas = 0;
};

// With 3 chests opened the tip names both the 10 needed and the 3 done; at 10 it switches to the
// line promising a hero on the next opening.
TEST_F(AltarScreenTest, TheTipCountsTheGoldChestsTowardsTheGuaranteedHero)
{
    const std::string orange = Utf8(gameui::UIConstValue::get_Orange());
    const std::string green = Utf8(gameui::UIConstValue::get_Greed());
    const std::string red = Utf8(gameui::UIConstValue::get_Red());
    EXPECT_EQ(Text(m_Altar->lb_tips), orange + "开启金箱" + red + "10[-]次(已开启" + green + "3[-]次)必得英雄");
    m_Record->set_Num(10);
    m_Altar->Init();
    EXPECT_EQ(Text(m_Altar->lb_tips), orange + "下次开启金箱必得英雄");
}

TEST_F(AltarScreenTest, TheCommonCountdownTicksEachSecondAndHoldsAtZeroOnceDue)
{
    EXPECT_EQ(Text(m_Altar->lb_commonTime), "01:05:09");
    EXPECT_EQ(Text(m_Altar->lb_commonMoney), "88金币");
    gameui::UITimer::second = kNow + 1;
    Seconds(1);
    EXPECT_EQ(Text(m_Altar->lb_commonTime), "01:05:08");
    // This is 91 s past the common draw's time and well past the advanced one's, so both
    // countdowns must stop at zero rather than run below it.
    gameui::UITimer::second = kNow + 4000;
    Seconds(1);
    EXPECT_EQ(Text(m_Altar->lb_commonTime), "00:00:00") << "due, the new record not yet here";
    EXPECT_EQ(m_Altar->normalTime, 0);
    EXPECT_EQ(Text(m_Altar->lb_advancedTime), "00:00:00");
}

TEST_F(AltarScreenTest, TheLabelsFollowTheDrawStates)
{
    const std::string green = Utf8(gameui::UIConstValue::get_Greed());
    struct Case
    {
        uint32_t state, free, tickets;
        const char *time, *money;
    };
    // The countdown shows only in state 2 with free draws left, as in SetUp. The last row has
    // state 2 but none left, so it shows the gold price although NormalTime is still ahead.
    // Tickets take precedence over gold once no free draw is left.
    const Case cases[] = {
        {1, 3, 0, "免费招募(3/5)", ""},
        {1, 0, 0, "使用金币", "88金币"},
        {1, 0, 4, "使用奖券", "银箱奖券"},
        {2, 0, 0, "使用金币", "88金币"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        m_Record->set_NormalState(c.state);
        m_Record->set_FreeNum(c.free);
        m_Record->set_SilverPrize(c.tickets);
        m_Altar->Init();
        Frame();
        EXPECT_EQ(Text(m_Altar->lb_commonTime), c.time);
        // The ticket count is written as a literal 4, so a row with tickets must have exactly 4 of
        // them.
        EXPECT_EQ(Text(m_Altar->lb_commonMoney), c.tickets != 0 ? std::string(c.money) + green + "4[-]张" : c.money);
    }
    m_Record->set_HighState(1);
    m_Altar->Init();
    Frame();
    EXPECT_EQ(Text(m_Altar->lb_advancedTime), "免费招募");
    EXPECT_EQ(Text(m_Altar->lb_advancedMoney), "");
}

TEST_F(AltarScreenTest, ADrawIsFreePaidOrRefusedByTheStateTheTicketsAndTheGold)
{
    struct Case
    {
        // In `sent`, the first number is the kind (1 common, 2 advanced) and the second the
        // payment (1 free, 2 paid by ticket or gold); {0, 0} means no request went out.
        const char* name;
        uint32_t state, free, gold, silverTickets, goldTickets;
        bool advanced;
        std::pair<uint32_t, uint32_t> sent;
    };
    // The gold rows sit on both sides of each price: 87 is refused and 88 accepted for the common
    // draw, 287 and 288 for the advanced one. A single ticket replaces the gold entirely.
    // HighState stays 2 from SetUp, so the advanced rows have to pay.
    const Case cases[] = {
        {"a free common draw", 1, 3, 0, 0, 0, false, {1, 1}},
        {"gold 87, no ticket", 2, 2, 87, 0, 0, false, {0, 0}},
        {"gold 88", 2, 2, 88, 0, 0, false, {1, 2}},
        {"a silver ticket without gold", 2, 2, 0, 1, 0, false, {1, 2}},
        {"gold 287 for the gold chest", 2, 2, 287, 0, 0, true, {0, 0}},
        {"gold 288 for the gold chest", 2, 2, 288, 0, 0, true, {2, 2}},
        {"a gold ticket", 2, 2, 0, 0, 1, true, {2, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Record->set_NormalState(c.state);
        m_Record->set_FreeNum(c.free);
        m_Record->set_SilverPrize(c.silverTickets);
        m_Record->set_GoldPrize(c.goldTickets);
        Ref<msg::PlayerData> player = UIGlobal::playerdata;
        player->set_Gold(c.gold);
        // Both values are cleared for each row, since an accepted draw before it would leave its
        // kind and message id behind and hide a refusal.
        m_Altar->recruitType = 0;
        gamenet::NetworkMgr::recMsgId = 0;
        c.advanced ? m_Altar->OnAdvancedRecruit() : m_Altar->OnCommonRecruit();
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(m_Altar->recruitType, c.sent.first == 0 ? 0 : int(c.sent.first)) << "a refused draw leaves the kind";
    }
}

TEST_F(AltarScreenTest, AnOwnedHerosDrawShowsItsSoulsAndTheButtonsToGoOnOrClose)
{
    m_Altar->recruitType = 1;
    // Prob 2 marks the hero as already owned here, so the card shows the 30 souls from the resolve
    // table.
    Answer({{7, 2}});
    EXPECT_TRUE(UIGlobal::isAltarNow);
    EXPECT_TRUE(m_Altar->go_getHeroUI->get_activeSelf());
    EXPECT_EQ(Text(m_Altar->heroCard->lb_desc), "此英雄已有，转成30个英雄战魂!");
    EXPECT_TRUE(Shown(m_Altar->bt_confirm));
    EXPECT_TRUE(Shown(m_Altar->bt_goOn));
    EXPECT_FALSE(m_Altar->go_light->get_activeSelf());
    // Eight frames are enough to pass the light's 0.9 s delay.
    Seconds(1);
    EXPECT_TRUE(m_Altar->go_light->get_activeSelf()) << "the light after 0.9 s";
    EXPECT_EQ(Text(m_Altar->lb_goOnMoney), "88金币");
    // The click is sent as a message to the button, so this also checks that the close handler was
    // wired to it.
    m_Altar->bt_confirm->SendMessage(Text("OnClick"));
    EXPECT_FALSE(UIGlobal::isAltarNow);
}

TEST_F(AltarScreenTest, ADrawOfNoEntryOrOfSeveralCanStillBeClosed)
{
    GameLogOn logOn;
    m_Altar->recruitType = 2;
    Answer({});
    EXPECT_TRUE(m_Altar->go_getHeroUI->get_activeSelf());
    EXPECT_TRUE(Shown(m_Altar->bt_confirm)) << "the close button";
    EXPECT_FALSE(Shown(m_Altar->bt_goOn));
    EXPECT_FALSE(Ref<gameui::Item_Altar>(m_Altar->items->Get(0))->get_gameObject()->get_activeSelf());

    // The second answer arrives with the first result still open, so the panel has to refill its
    // entries. Id 2001 with Prob 0 is shown as an item, id 7 with Prob 1 as a hero.
    Answer({{2001, 0}, {7, 1}});
    EXPECT_TRUE(Shown(m_Altar->bt_confirm));
    Ref<gameui::Item_Altar> item = m_Altar->items->Get(0), hero = m_Altar->items->Get(1);
    EXPECT_TRUE(item->get_gameObject()->get_activeSelf());
    EXPECT_NE(Text(item->lb_name).find("Souls"), std::string::npos);
    EXPECT_TRUE(hero->get_gameObject()->get_activeSelf());
    // The hero's number is 1 although the answer carries Num 5 for each entry.
    EXPECT_EQ(Text(hero->lb_num), "1") << "a hero entry";
    EXPECT_FALSE(Ref<gameui::Item_Altar>(m_Altar->items->Get(2))->get_gameObject()->get_activeSelf());
}

TEST_F(AltarScreenTest, ADrawAnsweredWhileAnotherScreenIsCurrentShowsNothing)
{
    // SetUp made the altar current; changing only this makes an otherwise valid hero answer leave
    // the result panel closed and isAltarNow false.
    UIGlobal::currentUI = gameui::UI::MAIN;
    Answer({{7, 1}});
    EXPECT_FALSE(m_Altar->go_getHeroUI->get_activeSelf());
    EXPECT_FALSE(UIGlobal::isAltarNow);
}
}
}
