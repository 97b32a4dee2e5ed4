// The hero bag over a prefab-like set-up and fixture tables: the three sorts and their toggles, the
// owned rows' material counts, stars and team mark, the fragment rows (one per item, owned types
// left out, the summon count exactly and one fewer), the rows' clicks (the sheet, the item guide,
// one compound request), leaving the screen, and a hero the tables lack.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/CompoundItem.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Hero/UIHeroBag.tav.h"
#include "Game/UI/Hero/UIHeroMoreInformation.tav.h"
#include "Game/UI/Hero/UIHeroMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamedata::ConfigsData;
using gameui::UIGlobal;
using gameui::UIHeroBag;
using gameui::UIHeroMsg;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using SummonRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHeroSummon>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;

// Fragment items: 5001 of hero 11 (type 1, owned), 5002 of heroes 12 (type 2) and 13 (type 3),
// 5003 of hero 14 (type 4); 5004 is a material of another kind.
constexpr uint32_t kOwnedFragment = 5001, kSharedFragment = 5002, kFourthFragment = 5003, kOtherMaterial = 5004;
// A hero id no table has (logged once per process, so only this test uses it).
constexpr uint32_t kUnknownHero = 4711;

// One hero for Own to store. cid is the key in CHeroData::heros, while actorId picks the cfg_hero
// row. quality is the hero's own value, apart from the table's quality. A fight of 1 puts the hero
// in the battle team, 0 leaves it out.
struct Owned
{
    uint32_t cid, actorId, lv, quality, fight;
};

// One bag entry for Own. Two stacks may share an itemId and differ in netId, and it is the netId
// that a compound request carries.
struct Stack
{
    uint32_t netId, itemId, num;
};

// Fixture for the bag screen. SetUp swaps the static tables for small ones and builds the screen
// by hand; each test then calls Own before OnEnter, since OnEnter builds its rows from the hero
// store and the bag as they are at that moment.
class HeroBagTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The three statics are kept in roots before they are replaced, because nothing else here
        // would hold the earlier objects against collection until TearDown puts them back.
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_SummonsWas = ConfigsData::cfg_heroSummon.Get();
        m_StoreWas = CHeroData::heros.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        // Hero 1: material 5001 x10; hero 2: none (top grade); heroes 3 to 6: quality 3 to 6.
        AddHero(1, 1, 2, kOwnedFragment, 10);
        // Material id 0 is how a row says it needs no material; the hero then shows 顶级 and a full
        // bar.
        AddHero(2, 1, 0, 0, 0);
        // Qualities 3 to 6 cover a whole cycle of stars: 3 gives three, 4 starts again at one, 5
        // gives two and 6 gives three.
        for (uint32_t q : {3u, 4u, 5u, 6u})
            AddHero(q, 1, q, kOwnedFragment, 10);
        AddHero(7, 1, 9, 0, 0); // quality 9 (0 modulo 3)
        AddHero(11, 1, 1, kOwnedFragment, 10);
        AddHero(12, 2, 1, kSharedFragment, 10);
        AddHero(13, 3, 1, kSharedFragment, 10);
        AddHero(14, 4, 2, kFourthFragment, 20);
        ConfigsData::cfg_heroSummon = New<SummonRows>();
        // Rows 12 and 13 share one fragment, so the choice between them is tested. Row 12 carries
        // type 1 here although cfg_hero gives hero 12 type 2; owning a type 1 hero is what rules
        // it out.
        AddSummon(11, 1, kOwnedFragment, 10);
        AddSummon(12, 1, kSharedFragment, 10); // type 1 is owned: skipped for hero 13
        AddSummon(13, 3, kSharedFragment, 10);
        AddSummon(14, 4, kFourthFragment, 20);
        // composeValue repeats the count given to AddSummon, 20 for the fourth fragment and 10 for
        // the others. Change both together, or the expected texts such as 9/10 and 2/20 would rest
        // on two tables that disagree.
        for (uint32_t id : {kOwnedFragment, kSharedFragment, kFourthFragment})
            AddItem(id, "Soul", "icon_stone", [id](Row& row) {
                row.Type = 2, row.Stype = 4, row.composeValue = id == kFourthFragment ? 20 : 10;
            });
        AddItem(kOtherMaterial, "Stone", "icon_gem", [](Row& row) { row.Type = 2, row.Stype = 2; });
        atlases->heroAtlas = MakeAtlas("Heroes", {"icon_1", "icon_2", "icon_3"}).Get();
        // The icons of heroes 12 to 14 are in the second atlas alone, so a fragment row showing
        // icon_13 or icon_14 has a sprite to find there and not in the first.
        atlases->heroAtlas_bing = MakeAtlas("Heroes2", {"icon_12", "icon_13", "icon_14"}).Get();
        CHeroData::heros = New<HeroStore>();

        // The template sits under an inactive parent, which keeps its components from waking while
        // it is still being filled. It stays active itself, so a copy placed under an active
        // parent is shown.
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> template_ = MakeObject("Row", prefabs);
        Ref<UIHeroMsg> row = Add<UIHeroMsg>(template_);
        row->lb_lv = Add<uikit::UILabel>(MakeObject("Lv", template_));
        row->lb_name = Add<uikit::UILabel>(MakeObject("Name", template_));
        row->lb_fight = Add<uikit::UILabel>(MakeObject("Power", template_));
        row->lb_value = Add<uikit::UILabel>(MakeObject("Value", template_));
        row->sl_value = Add<uikit::UISlider>(MakeObject("Bar", template_));
        row->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", template_));
        row->sp_heroColor = Add<uikit::UISprite>(MakeObject("Frame", template_));
        row->go_fight = Add<uikit::TweenRotation>(MakeObject("Team", template_)).Get();
        for (const char* name : {"Star1", "Star2", "Star3"})
            row->stars->Add(MakeObject(name, template_));

        Ref<engine::GameObject> go = MakeObject("HeroBag");
        // The bag object stays inactive until its fields are set. Adding the component to an
        // active object would run its Awake at once, with the grids, the toggles and the template
        // still null.
        go->SetActive(false);
        m_Bag = Add<UIHeroBag>(go).Get();
        m_Bag->go_heroMsg = template_;
        m_Bag->heroGrid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Bag->heroGrid->maxPerLine = 2;
        m_Bag->heroGrid->cellHeight = 100.0f;
        m_Bag->gridNoHero = Add<uikit::UIGrid>(MakeObject("Fragments", go));
        m_Bag->go_label = MakeObject("Heading", go);
        m_Bag->ui_moreHeroInfomation = MakeObject("Sheet", go);
        // Hidden at first, so that the click test can tell that the click opened it.
        m_Bag->ui_moreHeroInfomation->SetActive(false);
        m_Bag->moreInfo = Add<gameui::UIHeroMoreInformation>(MakeObject("SheetPart", go));
        for (auto* toggle : {&m_Bag->tg_herofight, &m_Bag->tg_heroQuality, &m_Bag->tg_heroLv})
        {
            // A shared non-zero group makes the toggles exclusive: turning one on turns the others
            // off. The sort tests set just the new toggle and count on this.
            Ref<uikit::UIToggle> made = Add<uikit::UIToggle>(MakeObject("Toggle", go));
            made->group = 1;
            *toggle = made.Get();
        }
        // Must be set before the object is activated, since a toggle takes its first state from
        // startsActive when it starts. This makes the team sort the one in force on the first
        // OnEnter.
        m_Bag->tg_herofight->startsActive = true;
        go->SetActive(true);
        Frame(); // Start
    }
    void TearDown() override
    {
        // The statics outlive the test, so the screen pointer is dropped and the earlier tables
        // are put back before the base class tears down the scene. Otherwise a later test could
        // meet this test's screen or tables.
        UIHeroBag::instance = nullptr;
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_heroSummon = m_SummonsWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Writes to the table cfg_hero points to now, so SetUp must have replaced it first. One
    // material entry is added even when materialId is 0, so the list is never empty. The colour is
    // 3 for every hero, which gives owned rows the frame ui_txk_k_lan.
    void AddHero(uint32_t id, uint32_t type, uint32_t quality, uint32_t materialId, uint32_t materialNum)
    {
        auto hero = New<ConfigsData::Hero>();
        hero->id = id;
        hero->type = type;
        hero->quality = quality;
        hero->color = 3;
        hero->name = Text(("Hero" + std::to_string(id)).c_str());
        hero->icon = Text(("icon_" + std::to_string(id)).c_str());
        auto material = New<ConfigsData::TxtAdvanced_item>();
        material->itemId = materialId;
        material->itemNum = materialNum;
        hero->advanced_items->Add(material);
        ConfigsData::cfg_hero->Set(id, hero);
    }
    // The key is the hero id, not the item id, so several heroes can name the same fragment. A
    // second call for one hero replaces its row.
    void AddSummon(uint32_t heroId, uint32_t type, uint32_t itemId, uint32_t value)
    {
        auto summon = New<ConfigsData::TxtHeroSummon>();
        summon->heroId = heroId;
        summon->type = type;
        summon->itemId = itemId;
        summon->value = value;
        ConfigsData::cfg_heroSummon->Set(heroId, summon);
    }

    // The player's heroes and bag.
    void Own(std::initializer_list<Owned> heroes, std::initializer_list<Stack> stacks)
    {
        // Each call replaces the whole state, heroes and bag, so the cases of a loop don't add up.
        // Rows already shown are not touched; OnEnter has to follow.
        CHeroData::heros->Clear();
        for (const Owned& o : heroes)
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(o.cid);
            hero->set_ActorId(o.actorId);
            hero->set_Lv(o.lv);
            hero->set_Quality(o.quality);
            hero->set_Fight(o.fight);
            // Power is derived from the cid so that it can be checked: cid 1 gives 1001, which the
            // row shows as 战力 1001.
            hero->set_FightCapability(1000 + o.cid);
            auto record = New<HeroProperty>();
            record->hero = hero;
            CHeroData::heros->Set(o.cid, record);
        }
        auto items = New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        for (const Stack& s : stacks)
        {
            auto item = New<msg::Item>();
            item->set_NetId(s.netId);
            item->set_ItemId(s.itemId);
            item->set_Num(s.num);
            items->Add(item);
        }
        auto bag = New<msg::ItemData>();
        bag->set_Items(items);
        UIGlobal::itemData = bag;
    }

    // Reads the order from the rows' own heroes and not from the store, so it gives the order on
    // screen after a sort.
    std::vector<uint32_t> ShownCids() const
    {
        std::vector<uint32_t> cids;
        for (int32_t i = 0; i < m_Bag->hero_msg_list->Count(); ++i)
            cids.push_back(Ref<UIHeroMsg>(m_Bag->hero_msg_list->Get(i))->hero->get_Cid());
        return cids;
    }
    // Uses each star's own active flag, so the count does not depend on whether the row or its
    // parents are active.
    int32_t ActiveStars(Ref<UIHeroMsg> row) const
    {
        int32_t on = 0;
        for (int32_t i = 0; i < row->stars->Count(); ++i)
            on += Ref<engine::GameObject>(row->stars->Get(i))->get_activeSelf() ? 1 : 0;
        return on;
    }
    static std::string Label(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }

    tavrec::gc::Root<UIHeroBag> m_Bag;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<SummonRows> m_SummonsWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
};

TEST_F(HeroBagTest, TheSortsPutTheLargestFirstAndEnteringSortsByTheTeamMark)
{
    // The level, quality and team columns each give a different order. The quality column also
    // differs from the tables': sorting by cfg_hero quality would give 4, 3, 1, 2 and not the
    // expected 4, 2, 1, 3.
    Own({{1, 1, 5, 2, 0}, {2, 2, 9, 7, 1}, {3, 3, 7, 1, 0}, {4, 4, 1, 9, 1}}, {});
    m_Bag->OnEnter();
    std::vector<uint32_t> cids = ShownCids();
    ASSERT_EQ(cids.size(), 4u);
    // Heroes 2 and 4 have the same team mark, so their order between themselves is left open; the
    // pair is sorted before it is compared.
    std::vector<uint32_t> teamFirst(cids.begin(), cids.begin() + 2);
    std::sort(teamFirst.begin(), teamFirst.end());
    EXPECT_EQ(teamFirst, (std::vector<uint32_t>{2, 4})) << "heroes in the battle team first";
    EXPECT_TRUE(Ref<UIHeroMsg>(m_Bag->hero_msg_list->Get(0))->go_fight->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Ref<UIHeroMsg>(m_Bag->hero_msg_list->Get(3))->go_fight->get_gameObject()->get_activeSelf());

    struct Case
    {
        const char* name;
        Ref<uikit::UIToggle>* toggle;
        std::vector<uint32_t> cids;
    };
    const Case cases[] = {
        {"by level", &m_Bag->tg_heroLv, {2, 3, 1, 4}},
        {"by quality", &m_Bag->tg_heroQuality, {4, 2, 1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        (*c.toggle)->set_value(true);
        EXPECT_EQ(ShownCids(), c.cids);
        // The rows are refilled in the new order: the first row shows the first hero's level.
        Ref<UIHeroMsg> first = m_Bag->hero_msg_list->Get(0);
        // The four levels differ, so a row that kept its old label after the sort would not match
        // its new hero.
        EXPECT_EQ(Label(first->lb_lv), std::to_string(first->hero->get_Lv()));
    }
    EXPECT_EQ(m_Bag->hero_go_list->Count(), 4) << "a toggle change neither adds nor removes rows";
}

TEST_F(HeroBagTest, AnOwnedRowShowsItsMaterialStarsAndPower)
{
    struct Case
    {
        const char* name;
        uint32_t actorId;
        uint32_t held; // of 5001
        const char* value;
        float bar;
        int32_t stars;
    };
    // The hero's own quality is 1 in every case, so the stars can come from the table alone.
    // Quality 2 gives two stars, and a multiple of 3, including 0, gives three.
    const Case cases[] = {
        {"a top-grade hero", 2, 4, "顶级", 1.0f, 3},
        {"the material not held", 1, 0, "0/10", 0.0f, 2},
        {"some material held", 1, 4, "4/10", 0.4f, 2},
        {"quality 3", 3, 0, "0/10", 0.0f, 3},
        {"quality 4", 4, 0, "0/10", 0.0f, 1},
        {"quality 5", 5, 0, "0/10", 0.0f, 2},
        {"quality 6", 6, 0, "0/10", 0.0f, 3},
        {"quality 9", 7, 0, "顶级", 1.0f, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // With none held the stack is left out, not added with a count of 0. Otherwise a second
        // stack of 77 follows the first: the expected 4/10 and bar 0.4 show that the first
        // matching stack counts and the stacks are not summed to 81.
        if (c.held != 0)
            Own({{1, c.actorId, 12, 1, 0}}, {{90, kOtherMaterial, 99}, {91, kOwnedFragment, c.held}, {92, kOwnedFragment, 77}});
        else
            Own({{1, c.actorId, 12, 1, 0}}, {{90, kOtherMaterial, 99}});
        m_Bag->OnEnter();
        ASSERT_EQ(m_Bag->hero_msg_list->Count(), 1);
        Ref<UIHeroMsg> row = m_Bag->hero_msg_list->Get(0);
        EXPECT_EQ(row->state, 0);
        EXPECT_EQ(Label(row->lb_value), c.value);
        EXPECT_FLOAT_EQ(row->sl_value->get_value(), c.bar);
        EXPECT_EQ(ActiveStars(row), c.stars);
        EXPECT_EQ(Label(row->lb_lv), "12");
        EXPECT_EQ(Label(row->lb_fight), "战力 1001");
        EXPECT_EQ(Utf8(row->sp_heroColor->get_spriteName()), "ui_txk_k_lan");
        EXPECT_TRUE(row->lb_fight->get_gameObject()->get_activeSelf());
        // Leaving drops the row, so the next case again finds exactly one.
        m_Bag->OnExit();
    }
}

TEST_F(HeroBagTest, FragmentRowsAreOnePerItemForHeroTypesNotOwned)
{
    struct Case
    {
        const char* name;
        std::vector<Stack> stacks;
        std::vector<uint32_t> rows; // hero ids in order
        std::vector<int32_t> states;
        std::vector<std::string> values;
    };
    // State 1 is a row with too few fragments, state 2 one that can summon. With 20 of 5003 and 3
    // of 5002, hero 14 comes first despite its higher item id. With 2 and 3 both are short, so
    // 5002 leads. The stacks are listed the other way round, so bag order can't explain that
    // result.
    const Case cases[] = {
        {"none held: no rows", {}, {}, {}, {}},
        {"an owned type's fragments: no row", {{1, kOwnedFragment, 50}}, {}, {}, {}},
        {"one fewer than the summon count", {{2, kSharedFragment, 9}}, {13}, {1}, {"9/10"}},
        {"exactly the summon count", {{2, kSharedFragment, 10}}, {13}, {2}, {"点击召唤"}},
        {"enough ones first, then by item id", {{3, kFourthFragment, 20}, {2, kSharedFragment, 3}}, {14, 13}, {2, 1}, {"点击召唤", "3/10"}},
        {"by item id within a group", {{3, kFourthFragment, 2}, {2, kSharedFragment, 3}}, {13, 14}, {1, 1}, {"3/10", "2/20"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Own hero 11 (type 1): hero 12's entry (type 1) is never chosen for the shared fragment.
        Own({{1, 11, 3, 1, 0}}, {});
        for (const Stack& s : c.stacks)
        {
            auto item = New<msg::Item>();
            item->set_NetId(s.netId), item->set_ItemId(s.itemId), item->set_Num(s.num);
            UIGlobal::itemData->get_Items()->Add(item);
        }
        m_Bag->OnEnter();
        ASSERT_EQ(m_Bag->noHeroMsg->Count(), int32_t(c.rows.size()));
        for (int32_t i = 0; i < m_Bag->noHeroMsg->Count(); ++i)
        {
            Ref<UIHeroMsg> row = m_Bag->noHeroMsg->Get(i);
            EXPECT_EQ(Utf8(row->lb_name->get_text()).find("Hero" + std::to_string(c.rows[size_t(i)])) != std::string::npos, true);
            EXPECT_EQ(row->state, c.states[size_t(i)]);
            EXPECT_EQ(Label(row->lb_value), c.values[size_t(i)]);
            // The hero's colour is 3 here too, yet a fragment row takes the white frame and hides
            // the level and the team mark.
            EXPECT_EQ(Utf8(row->sp_heroColor->get_spriteName()), "ui_txk_k_bai");
            EXPECT_FALSE(row->lb_lv->get_gameObject()->get_activeSelf());
            EXPECT_FALSE(row->go_fight->get_gameObject()->get_activeSelf());
            EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), "icon_" + std::to_string(c.rows[size_t(i)]));
        }
        EXPECT_EQ(m_Bag->go_label->get_activeSelf(), !c.rows.empty());
        m_Bag->OnExit();
    }
}

TEST_F(HeroBagTest, ClicksOpenTheSheetShowTheGuideOrSendOneCompoundRequest)
{
    Own({{1, 11, 3, 1, 0}, {2, 1, 3, 1, 0}}, {{40, kSharedFragment, 10}, {41, kFourthFragment, 1}});
    m_Bag->OnEnter();
    // A toggle change refills the rows: the click still opens the sheet once.
    m_Bag->tg_heroLv->set_value(true);
    // Drops what entering and sorting recorded, so the count below covers the click alone. A
    // refill that added a second click handler would show up as 2.
    gameui::ClearRecordedCalls();
    Ref<UIHeroMsg> owned = m_Bag->hero_msg_list->Get(1);
    owned->get_gameObject()->SendMessage(Text("OnClick"));
    const std::vector<std::string> calls = gameui::RecordedCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIHeroMoreInformation.Init"), 1);
    // Both heroes are level 3, so which of them is in row 1 is not fixed; the cid is taken from
    // the row itself.
    EXPECT_EQ(m_Bag->moreInfo->curHeroCid, owned->hero->get_Cid());
    EXPECT_TRUE(m_Bag->ui_moreHeroInfomation->get_activeSelf());

    ASSERT_EQ(m_Bag->noHeroMsg->Count(), 2);
    Ref<UIHeroMsg> summon = m_Bag->noHeroMsg->Get(0);
    ASSERT_EQ(summon->state, 2);
    for (int click = 0; click < 2; ++click)
    {
        // Cleared before each click, so that 34 can only come from this one. The second pass shows
        // that the row still sends while the first request is unanswered.
        gamenet::NetworkMgr::recMsgId = 0;
        summon->get_gameObject()->SendMessage(Text("OnClick"));
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 34);
        Ref<msg::CompoundItem> request = msg::CompoundItem::Deserialize(SentBody());
        // The id is the stack's netId, 40, and not the item id 5002. The number is 1 although the
        // stack holds 10 fragments.
        EXPECT_EQ(request->get_Id(), 40u);
        EXPECT_EQ(request->get_Num(), 1u);
    }
    EXPECT_EQ(m_Bag->noHeroMsg->Count(), 2) << "nothing changes before the answer";
    EXPECT_EQ(Ref<msg::Item>(summon->item)->get_Num(), 10u);

    // A row below the summon count sends nothing (it shows where the fragment is found).
    gamenet::NetworkMgr::recMsgId = 0;
    // Hero 14 has 1 fragment of 20, so its row is in state 1 and the message id must stay 0.
    Ref<UIHeroMsg>(m_Bag->noHeroMsg->Get(1))->get_gameObject()->SendMessage(Text("OnClick"));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
}

TEST_F(HeroBagTest, LeavingDestroysTheRowsAndTurnsTheTeamSortBackOn)
{
    Own({{1, 1, 3, 1, 0}, {2, 2, 3, 1, 1}}, {{40, kSharedFragment, 10}});
    m_Bag->OnEnter();
    // Moves away from the team sort first, or the check that leaving turns it back on would pass
    // without any change.
    m_Bag->tg_heroQuality->set_value(true);
    Ref<engine::GameObject> row = m_Bag->hero_go_list->Get(0);
    m_Bag->OnExit();
    // Destruction is carried out at the end of the frame, so the row is tested after one. The
    // reference itself is still not null; op_Implicit is what tells that the object behind it is
    // gone.
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(row));
    EXPECT_EQ(m_Bag->hero_go_list->Count(), 0);
    EXPECT_EQ(m_Bag->noHeroGo->Count(), 0);
    EXPECT_TRUE(m_Bag->tg_herofight->get_value());
    EXPECT_FALSE(m_Bag->tg_heroQuality->get_value());
    EXPECT_FALSE(m_Bag->tg_heroLv->get_value());
    m_Bag->OnEnter();
    EXPECT_EQ(m_Bag->hero_go_list->Count(), 2) << "entering again builds the rows again";
}

TEST_F(HeroBagTest, AHeroTheTablesLackShowsTheFallbackIconAndEmptyNumbersLoggedOnce)
{
    GameLogOn logOn;
    ovrintest::LogCapture log;
    // The unknown hero is the one in the team, which puts it in row 0 for the checks below.
    Own({{1, kUnknownHero, 8, 1, 1}, {2, 1, 3, 1, 0}}, {});
    m_Bag->OnEnter();
    // Fills the rows a second time, so the count of 1 below proves that the missing hero is not
    // logged again.
    m_Bag->SetHeroValue();
    Frame();
    ASSERT_EQ(m_Bag->hero_msg_list->Count(), 2);
    Ref<UIHeroMsg> row = m_Bag->hero_msg_list->Get(0);
    EXPECT_EQ(row->hero->get_ActorId(), kUnknownHero);
    EXPECT_EQ(Utf8(row->sp_icon->get_spriteName()), "item_hero_nvjing_09");
    EXPECT_EQ(Label(row->lb_value), "");
    // The level comes from the player's hero and not from the tables, so it is still shown when
    // the material text and the stars are empty.
    EXPECT_EQ(Label(row->lb_lv), "8");
    EXPECT_EQ(ActiveStars(row), 0);
    EXPECT_EQ(log.CountMessagesContaining("cfg_hero has no row " + std::to_string(kUnknownHero)), 1u);
    EXPECT_EQ(Label(Ref<UIHeroMsg>(m_Bag->hero_msg_list->Get(1))->lb_value), "0/10") << "the other rows are filled";
}
}
}
