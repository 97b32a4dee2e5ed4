// The hero replacement panel over a fixture team (101 in slot 1, 102 in slot 2, slot 3 open and
// empty, slot 4 locked until level 20) and a bench of 103 (level 20, quality 2) and 104 (level 5,
// quality 5): the pairs of picks that make a move and the request each sends, the pairs that only
// move the first pick, an exchange picked while cards fly, the sort orders, the slot captions and
// the bars, and a team record whose hero the client does not know.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroFight.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/Jewel.tav.h"
#include "Game/Msg/Classes/JewelSlot.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace uikittest
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIReplaceHero;
using gameui::UIReplaceHeroMsg;
using tavrec::vm::New;
// Config tables are dictionaries from a numeric id to a row. The same alias types the table a test
// installs and the root that keeps the replaced one.
template <class Row> using RowsOf = tavrec::vm::corlib::Dictionary<uint32_t, Ref<Row>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;

// The slot levels, the team records built in SetUp and the panel's slot cards must all come to
// this number, since Team(slot) and Open(slot) index by slot number minus one.
constexpr int kSlots = 4;

// Swaps the static tables and managers the panel reads for small fixtures, wires a panel from bare
// objects and drives it by messages to its cards. A bench hero is named by its Cid, above 100, and
// a team slot by 1 to 4, so one list of picks can mix both.
class HeroReplacementTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        // These statics outlive a test, so their values are kept before they are replaced. The
        // roots hold the old objects while the statics no longer point to them.
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_SlotLvWas = ConfigsData::cfg_teamSlotLv.Get();
        m_StoreWas = CHeroData::heros.Get();
        m_TeamWas = gameui::UITeamManager::instance.Get();
        ConfigsData::cfg_hero = New<RowsOf<ConfigsData::Hero>>();
        // The rows differ in nothing but their id, so a test must tell heroes apart by Cid and not
        // by name or icon.
        for (uint32_t actor = 1; actor <= 5; ++actor)
        {
            auto row = New<ConfigsData::Hero>();
            row->id = actor;
            row->color = 3;
            row->name = Text("Hero");
            row->icon = Text("icon_1");
            ConfigsData::cfg_hero->Set(actor, row);
        }
        atlases->heroAtlas = MakeAtlas("Heroes", {"icon_1"}).Get();
        auto slotLv = New<RowsOf<ConfigsData::TxtTeamSlotLv>>();
        for (uint32_t slot = 1; slot <= kSlots; ++slot)
        {
            auto row = New<ConfigsData::TxtTeamSlotLv>();
            row->slot = slot;
            // The player's level of 15 set below lies between the two values: slots 1 to 3 are
            // within reach and slot 4 is not. The caption test expects this 20 in its text.
            row->lv = slot == 4 ? 20 : 1;
            slotLv->Set(slot, row);
        }
        ConfigsData::cfg_teamSlotLv = slotLv;
        AddItem(5001, "Jewel", "icon_gem", [](Row& r) { r.Quality = 6; });
        AddItem(5002, "Jewel", "icon_gem", [](Row& r) { r.Quality = 3; });
        auto player = New<msg::PlayerData>();
        player->set_Lv(15);
        UIGlobal::playerdata = player;

        CHeroData::heros = New<HeroStore>();
        auto owned = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
        // The tuples hold Cid, level, quality and the in-team flag. The two bench heroes rank in
        // opposite ways, 103 by level (20 against 5) and 104 by quality (5 against 2), so a wrong
        // sort key shows up as a reversed bench.
        for (auto [cid, lv, quality, fight] : {std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>{101, 10, 3, 1}, {102, 12, 4, 1},
                                               {103, 20, 2, 0}, {104, 5, 5, 0}})
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(cid);
            // Cid 103 gives actor 3, so each owned hero finds a row in the hero table filled
            // above.
            hero->set_ActorId(cid - 100);
            hero->set_Lv(lv);
            hero->set_Quality(quality);
            hero->set_Fight(fight);
            // Grows with the Cid, so no two fixture heroes tie on this value until a test makes
            // them.
            hero->set_FightCapability(877 * cid);
            owned->Add(hero);
            auto record = New<HeroProperty>();
            record->hero = hero;
            // The record shares the hero object with the owned list. A test that changes a hero
            // through the store therefore changes it for readers of the list as well.
            CHeroData::heros->Set(cid, record);
        }
        auto heroData = New<msg::HeroData>();
        heroData->set_Hero(owned);
        UIGlobal::heroData = heroData;
        auto team = New<msg::HeroTeam>();
        auto members = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
        // The tuples hold slot, hero Cid and lock flag. Cid 0 stands for no hero, and the flag is
        // 1 for an open slot and 0 for a locked one, so slots 3 and 4 differ in that flag alone.
        for (auto [slot, cid, lock] : {std::tuple<uint32_t, uint32_t, uint32_t>{1, 101, 1}, {2, 102, 1}, {3, 0, 1}, {4, 0, 0}})
        {
            auto data = New<msg::TeamData>();
            data->set_Slot(slot);
            data->set_HeroId(cid);
            data->set_Lock(lock);
            members->Add(data);
        }
        // Slot 1 holds jewels of qualities 6 and 3 and an empty jewel slot.
        auto jewel = New<msg::Jewel>();
        auto jewels = New<tavrec::vm::corlib::List<Ref<msg::JewelSlot>>>();
        // The empty entry sits between the two jewels, so a sum that stopped at the first empty
        // one would give 6 where 9 is expected.
        for (uint32_t id : {5001u, 0u, 5002u})
        {
            auto inlaid = New<msg::JewelSlot>();
            inlaid->set_Id(id);
            jewels->Add(inlaid);
        }
        jewel->set_Slots(jewels);
        // The jewels hang on the team record of slot 1 and not on hero 101, so they belong to the
        // place and not to whoever stands in it.
        Ref<msg::TeamData>(members->Get(0))->set_Jewel(jewel);
        team->set_Team(members);
        UIGlobal::heroTeam = team;
        gameui::UITeamManager::instance = New<gameui::UITeamManager>().Get();

        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The bench card is a template for copies. Its inactive parent keeps it out of the running
        // scene while its own active flag stays set.
        prefabs->SetActive(false);
        Ref<engine::GameObject> bench = MakeCard("Bench", prefabs);
        Ref<engine::GameObject> go = MakeObject("Replace");
        m_Panel = Add<UIReplaceHero>(go).Get();
        m_Panel->go_heroMsg = bench;
        m_Panel->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Panel->lb_sort = Add<uikit::UILabel>(MakeObject("SortCaption", go));
        m_Panel->tg_empty = Add<uikit::UIToggle>(MakeObject("NoPick", go));
        m_Panel->animPanel = MakePanel("Flying", 5, go).Get();
        m_Panel->go_animCollider = MakeObject("Blocker", go);
        m_Panel->go_animCollider->SetActive(false);
        // The order of adding is the slot order: the first card added is slot 1.
        for (int i = 0; i < kSlots; ++i)
            m_Panel->battleHeroMsgList->Add(MakeCard("Slot", go)->GetComponent<UIReplaceHeroMsg>());
        // The panel's fields must all be wired before this frame, as it is the one in which the
        // components start.
        Frame(); // Start
    }
    // Puts the saved statics back before the base class takes down what it set up, in the reverse
    // order of SetUp, so the next test does not meet this one's heroes.
    void TearDown() override
    {
        gameui::UITeamManager::instance = m_TeamWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_teamSlotLv = m_SlotLvWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::Reset();
        ItemTableTest::TearDown();
    }

    // Builds the bench template and the team slot cards alike. The collider and button go on the
    // card's own object, where the tests look for the collider to learn whether a card can be
    // picked.
    Ref<engine::GameObject> MakeCard(const char* name, Ref<engine::GameObject> parent)
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Ref<UIReplaceHeroMsg> card = Add<UIReplaceHeroMsg>(go);
        Add<engine::BoxCollider>(go);
        Add<uikit::UIButton>(go);
        card->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", go));
        card->lb_name = Add<uikit::UILabel>(MakeObject("Name", go));
        card->lb_openLv = Add<uikit::UILabel>(MakeObject("OpenLv", go));
        card->sp_heroColor = Add<uikit::UISprite>(MakeObject("Frame", go));
        // The icon is a child of the frame, so hiding the frame of an empty slot hides its icon
        // too.
        card->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", card->sp_heroColor->get_gameObject()));
        card->sl_gem = Add<uikit::UISlider>(MakeObject("Gems", go));
        card->sl_gem->foregroundWidget = Add<uikit::UISprite>(MakeObject("Fill", card->sl_gem->get_gameObject())).Get();
        card->go_bg = MakeObject("Back", go);
        return go;
    }
    // Opens the panel as the team screen does for the team slot.
    void Open(uint32_t slot)
    {
        Ref<gameui::UITeamManager> team = gameui::UITeamManager::instance;
        Ref<msg::HeroTeam> heroTeam = UIGlobal::heroTeam;
        // The first record is handed over whatever slot is opened; the slot itself goes in through
        // currentTeamData. Opening from 3 takes index 2, the empty slot, which then counts as the
        // first pick.
        m_Panel->recTeamData = heroTeam->get_Team()->Get(0);
        team->currentTeamData = heroTeam->get_Team()->Get(int32_t(slot) - 1);
        m_Panel->OnEnter();
    }
    Ref<UIReplaceHeroMsg> Team(int slot) { return m_Panel->battleHeroMsgList->Get(slot - 1); }
    // Looks the hero up afresh on each call, because a move can remove a bench card or give it
    // another hero. The result is null when no bench card shows the Cid, and Pick needs a real
    // card.
    Ref<UIReplaceHeroMsg> Bench(uint32_t cid)
    {
        for (int32_t i = 0; i < m_Panel->heroMsgList->Count(); ++i)
            if (Ref<UIReplaceHeroMsg> card = m_Panel->heroMsgList->Get(i); card->hero.Get() != nullptr && Ref<msg::Hero>(card->hero)->get_Cid() == cid)
                return card;
        return nullptr;
    }
    // Reads the panel's list and not the cards' positions in the grid. Cards without a hero are
    // left out.
    std::vector<uint32_t> BenchOrder()
    {
        std::vector<uint32_t> order;
        for (int32_t i = 0; i < m_Panel->heroMsgList->Count(); ++i)
            if (Ref<UIReplaceHeroMsg> card = m_Panel->heroMsgList->Get(i); card->hero.Get() != nullptr)
                order.push_back(Ref<msg::Hero>(card->hero)->get_Cid());
        return order;
    }
    // The message goes straight to the card's object, so neither a disabled collider nor the
    // blocker stops it. That lets a test pick while cards fly.
    static void Pick(Ref<UIReplaceHeroMsg> card) { card->get_gameObject()->SendMessage(Text("OnClick")); }
    // The flight's time and a little more.
    static void Fly()
    {
        for (int i = 0; i < 6; ++i)
            Frame();
    }
    // Reads the last request as a pair of hero Cid and slot, such as {103, 3}. With another
    // message number the answer is {0, 0}, which matches no real move. Set recMsgId to 0 before
    // the picks, or an earlier request is read again.
    static std::pair<uint32_t, uint32_t> Sent()
    {
        if (gamenet::NetworkMgr::recMsgId != 36)
            return {0, 0};
        Ref<msg::HeroFight> request = msg::HeroFight::Deserialize(SentBody());
        return {request->get_Id(), request->get_Slot()};
    }
    // Gives 0 for a card without a hero, so expected teams can write an empty slot as 0.
    static uint32_t CidOf(Ref<UIReplaceHeroMsg> card) { return card->hero.Get() != nullptr ? Ref<msg::Hero>(card->hero)->get_Cid() : 0; }

    tavrec::gc::Root<UIReplaceHero> m_Panel;

private:
    tavrec::gc::Root<RowsOf<ConfigsData::Hero>> m_HeroesWas;
    tavrec::gc::Root<RowsOf<ConfigsData::TxtTeamSlotLv>> m_SlotLvWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<gameui::UITeamManager> m_TeamWas;
};

// One panel serves all cases. Each Open shows the fixture team again, because the moves change the
// cards and leave the team record as it was. That is why slot 3 is empty again in the second case
// after 103 entered it in the first.
TEST_F(HeroReplacementTest, LegalPairsFlyAndSendWhichHeroNowStandsInWhichSlot)
{
    struct Case
    {
        const char* name;
        // Opening from the empty slot 3 already makes the first pick, so one more completes the
        // pair. Opening from the filled slot 1 leaves both picks to the case.
        uint32_t openedFrom;
        // Picks: a team slot (1 to 4) or a bench hero's Cid (above 100), in order.
        std::vector<uint32_t> picks;
        std::pair<uint32_t, uint32_t> sent;
        // Cids shown on team slots 1 to 3 afterwards.
        std::vector<uint32_t> team;
    };
    // The bench hero is the one named in the request whichever card was picked first: {2, 104}
    // sends {104, 2}. For two team heroes it is the first pick's hero and the second pick's slot,
    // so {1, 2} sends {101, 2} and the cards end as 102, 101.
    const Case cases[] = {
        {"an empty slot pre-picked, then a bench hero", 3, {103}, {103, 3}, {101, 102, 103}},
        {"a bench hero, then the empty slot", 1, {104, 3}, {104, 3}, {101, 102, 104}},
        {"a bench hero against a team hero", 1, {103, 1}, {103, 1}, {103, 102, 0}},
        {"a team hero against a bench hero", 1, {2, 104}, {104, 2}, {101, 104, 0}},
        {"two team heroes", 1, {1, 2}, {101, 2}, {102, 101, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(c.openedFrom);
        gamenet::NetworkMgr::recMsgId = 0;
        for (uint32_t pick : c.picks)
            Pick(pick > 100 ? Bench(pick) : Team(int(pick)));
        EXPECT_TRUE(m_Panel->go_animCollider->get_activeSelf()) << "the cards fly";
        Fly();
        EXPECT_FALSE(m_Panel->go_animCollider->get_activeSelf());
        EXPECT_EQ(Sent(), c.sent);
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(CidOf(Team(slot)), c.team[slot - 1]) << slot;
        EXPECT_EQ(m_Panel->animPanel->get_transform()->get_childCount(), 0) << "the copies are gone";
    }
}

TEST_F(HeroReplacementTest, AnEnteringBenchHerosCardIsRemovedOrShowsTheHeroThatLeft)
{
    Open(3);
    Pick(Bench(103));
    Fly();
    EXPECT_EQ(BenchOrder(), (std::vector<uint32_t>{104})) << "into an empty slot: its bench card goes";
    // The panel is not opened again, so 103 still stands in slot 3 and 104 is the last bench hero.
    // The exchange with slot 1 then leaves one card, which now shows 101.
    Pick(Bench(104));
    Pick(Team(1));
    Fly();
    EXPECT_EQ(BenchOrder(), (std::vector<uint32_t>{101})) << "against a team hero: the bench card shows the hero that left";
}

// Here the second pick takes the place of the first and waits for a partner. With {1, 3} the empty
// slot 3 becomes the first pick, since a team hero is not moved into an empty slot.
TEST_F(HeroReplacementTest, PairsThatAreNoMoveOnlyMoveTheFirstPick)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> picks;
        uint32_t firstPick;
    };
    const Case cases[] = {
        {"two bench heroes", {103, 104}, 104},
        {"the same card twice", {103, 103}, 103},
        {"a team hero, then an empty slot", {1, 3}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(1);
        gamenet::NetworkMgr::recMsgId = 0;
        for (uint32_t pick : c.picks)
            Pick(pick > 100 ? Bench(pick) : Team(int(pick)));
        // Waits as long as a flight would take, so that a request sent only on landing would be
        // caught too.
        Fly();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
        Ref<UIReplaceHeroMsg> first = c.firstPick > 100 ? Bench(c.firstPick) : Team(int(c.firstPick));
        EXPECT_EQ(m_Panel->oldRepHero.Get(), first.Get());
        EXPECT_EQ(m_Panel->curRepHero.Get(), nullptr);
    }
}

TEST_F(HeroReplacementTest, AnExchangePickedWhileCardsFlySendsNothing)
{
    Open(1);
    gamenet::NetworkMgr::recMsgId = 0;
    Pick(Team(1));
    Pick(Team(2));
    // Without a flight under way the next two picks would be an ordinary exchange and prove
    // nothing.
    ASSERT_TRUE(m_Panel->isReplacing);
    Pick(Team(2));
    Pick(Team(1));
    Fly();
    EXPECT_EQ(Sent(), (std::pair<uint32_t, uint32_t>{101, 2}));
    // A second wait with the number cleared catches an exchange that was queued during the flight
    // and started after it.
    gamenet::NetworkMgr::recMsgId = 0;
    Fly();
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0) << "one exchange, one request";
    EXPECT_EQ(CidOf(Team(1)), 102u);
    EXPECT_EQ(CidOf(Team(2)), 101u);
}

TEST_F(HeroReplacementTest, TheBenchSortsByQualityFirstThenByLevelOnAPress)
{
    Open(1);
    // The caption names the order the next press brings, not the one shown: it offers level while
    // the bench is sorted by quality.
    EXPECT_EQ(Utf8(m_Panel->lb_sort->get_text()), "LV排序");
    EXPECT_EQ(BenchOrder(), (std::vector<uint32_t>{104, 103}));
    m_Panel->HeroSort();
    EXPECT_EQ(Utf8(m_Panel->lb_sort->get_text()), "品质排序");
    EXPECT_EQ(BenchOrder(), (std::vector<uint32_t>{103, 104}));
    Open(1);
    EXPECT_EQ(BenchOrder(), (std::vector<uint32_t>{104, 103})) << "every opening starts quality first";

    // Equal in all three keys: both shown, in either order.
    Ref<HeroProperty> record;
    CHeroData::heros->TryGetValue(104u, &record);
    Ref<msg::Hero> twin = record->hero;
    // Gives 104 the level, quality and fight capability of 103. The sort's order for equal heroes
    // is not fixed, so the result is sorted before it is compared; a lost or doubled card would
    // still fail.
    twin->set_Lv(20), twin->set_Quality(2), twin->set_FightCapability(877 * 103);
    Open(1);
    std::vector<uint32_t> order = BenchOrder();
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<uint32_t>{103, 104}));
}

TEST_F(HeroReplacementTest, SlotCaptionsAndBarsShowTheOpeningLevelAndTheJewels)
{
    Open(1);
    EXPECT_EQ(Utf8(Team(4)->lb_openLv->get_text()), "20级开启");
    EXPECT_FALSE(Team(4)->GetComponent<engine::BoxCollider>()->get_enabled()) << "a locked slot cannot be picked";
    // An open slot without a hero has no caption and hides its frame, yet it keeps its collider,
    // since it must be possible to pick it as a target.
    EXPECT_EQ(Utf8(Team(3)->lb_openLv->get_text()), "");
    EXPECT_TRUE(Team(3)->GetComponent<engine::BoxCollider>()->get_enabled());
    EXPECT_FALSE(Team(3)->sp_heroColor->get_gameObject()->get_activeSelf());
    // The two jewel qualities add up to 6 + 3 = 9 and the empty jewel slot adds nothing. The bench
    // hero below has no team slot, so its bar stays at zero.
    EXPECT_FLOAT_EQ(Team(1)->sl_gem->get_value(), 9.0f / 54.0f);
    EXPECT_FLOAT_EQ(Bench(103)->sl_gem->get_value(), 0.0f);
    EXPECT_EQ(Utf8(Team(1)->lb_lv->get_text()), "10");
}

TEST_F(HeroReplacementTest, ATeamRecordWithAnUnknownHeroShowsAnEmptySlotThatCannotBePicked)
{
    GameLogOn logOn;
    Ref<msg::HeroTeam> team = UIGlobal::heroTeam;
    // Index 1 is slot 2, and no owned hero has this Cid. Unlike an open slot with Cid 0, the slot
    // loses its collider, so nobody can be exchanged into it.
    Ref<msg::TeamData>(team->get_Team()->Get(1))->set_HeroId(4711);
    Open(1);
    EXPECT_EQ(Team(2)->hero.Get(), nullptr);
    EXPECT_FALSE(Team(2)->GetComponent<engine::BoxCollider>()->get_enabled());
    EXPECT_EQ(CidOf(Team(1)), 101u) << "the other slots are shown";
}
}
}
