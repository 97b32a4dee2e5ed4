// The level-up screen over a prefab-like set-up and fixture tables: the item tiles and their click
// event, the grid of experience items, a tap's checks and its one-piece request, auto-use's
// simulation up to the cap, stopped or run out, and its one combined request, the display at the
// highest level, server updates for a hero no longer shown, and stepping through the heroes.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/QuickUseItem.tav.h"
#include "Game/Msg/Classes/UseItem.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/Hero/UIHeroLvUp.tav.h"
#include "Game/UI/Hero/UILvUPMsg.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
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
using gameui::UIHeroLvUp;
using gameui::UILvUPMsg;
using gameui::UIMethod;
using tavrec::vm::New;
using ExpRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Exp>>;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using KindRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;

// Experience items 2001 (100 a piece), 2002 (1000) and 2003 (10); 3001 is a material of another kind.
constexpr uint32_t kSmallExp = 2001, kLargeExp = 2002, kTinyExp = 2003, kOtherStuff = 3001;

// A level needs 100 times its number.
uint32_t NeedOf(uint32_t lv)
{
    return 100 * lv;
}

// One bag entry. The two ids end up in different requests: a tap names the stack by netId, while
// auto-use's combined request names the kind of item by itemId.
struct Stack
{
    uint32_t netId, itemId, num;
};

// SetUp puts fixture tables and a hand-wired screen into statics that outlive a test, so it first
// saves what was there and TearDown puts it back. A test then calls Own for its data and ShowItem
// or init to make the screen take it up, since Own itself redraws nothing.
class HeroLvUpTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The old tables have to be saved before the first assignment below, or TearDown would
        // have nothing but fixture tables to restore.
        m_ExpWas = ConfigsData::cfg_Exp.Get();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_KindsWas = ConfigsData::cfg_properties.Get();
        m_StoreWas = CHeroData::heros.Get();
        auto exp = New<ExpRows>();
        // Rows run from 1 to 100, so level 100 is the last with a need (10000) and there is no row
        // for a level after it.
        for (uint32_t lv = 1; lv <= 100; ++lv)
        {
            auto row = New<ConfigsData::Exp>();
            row->lv = lv;
            row->heroExp = NeedOf(lv);
            exp->Set(lv, row);
        }
        ConfigsData::cfg_Exp = exp;
        ConfigsData::cfg_hero = New<HeroRows>();
        // The only hero row. Own gives its heroes actor id 1 so that they find it, and the display
        // test uses 555 to get a hero without a row.
        auto hero = New<ConfigsData::Hero>();
        hero->id = 1;
        hero->stype = 1;
        // Growth is counted from level 1: at level 30 there are 29 steps, so str is 10 + 29 x 2 =
        // 68. The display test works con out from these same numbers.
        hero->str = 10, hero->addStr = 2, hero->con = 100, hero->addCon = 10, hero->attack = 50, hero->addAttack = 4;
        hero->phydef = 8, hero->addPhydef = 1, hero->magdef = 6, hero->addMagdef = 0.5f;
        ConfigsData::cfg_hero->Set(1u, hero);
        ConfigsData::cfg_properties = New<KindRows>();
        for (uint32_t kind = 1; kind <= 3; ++kind)
        {
            auto row = New<ConfigsData::Properties>();
            row->Stype = kind;
            row->con = 10, row->attack = 1.5f, row->phydef = 0.5f, row->Magdef = 0.25f;
            ConfigsData::cfg_properties->Set(kind, row);
        }
        CHeroData::heros = New<HeroStore>();
        // The three rows differ only in id and value, so sorting and experience sums can be
        // checked without other differences getting in the way.
        for (auto [id, value] : {std::pair<uint32_t, uint32_t>{kSmallExp, 100}, {kLargeExp, 1000}, {kTinyExp, 10}})
            AddItem(id, "Experience", "icon_stone", [value = value](Row& row) {
                row.Type = 2, row.Stype = 2, row.Sstype = 1007, row.Value = value, row.Color = 3;
            });
        // Type and Stype equal those of the experience items and only Sstype differs, so a filter
        // that ignored Sstype would let this stone into the grid.
        AddItem(kOtherStuff, "Stone", "icon_gem", [](Row& row) { row.Type = 2, row.Stype = 2, row.Sstype = 1006; });
        // The atlas holds icon_stone alone. Any other icon name therefore misses it, which the
        // grid test uses to reach the fixed fallback icon.
        atlases->item_other = MakeAtlas("Other", {"icon_stone"}).Get();

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        // The tile template under an inactive holder, as a prefab is out of the scene.
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        prefabs->SetActive(false);
        Ref<engine::GameObject> tile = MakeObject("Tile", prefabs);
        Ref<UILvUPMsg> msg = Add<UILvUPMsg>(tile);
        msg->lb_num = Add<uikit::UILabel>(MakeObject("Num", tile));
        msg->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", tile));
        msg->sp_color = Add<uikit::UISprite>(MakeObject("Frame", tile));
        Ref<engine::GameObject> fly = MakeObject("Fly", prefabs);
        Add<uikit::UISprite>(fly);

        Ref<engine::GameObject> go = MakeObject("HeroLvUp");
        // Kept inactive while the parts are wired: an active object would wake the new component
        // before its fields are set.
        go->SetActive(false);
        m_Screen = Add<UIHeroLvUp>(go).Get();
        m_Screen->lvItem = tile;
        m_Screen->item_fly = fly;
        m_Screen->item_fly_parent = MakeObject("FlyParent", go);
        m_Screen->heroCard = MakeObject("Card", go);
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        m_Screen->lb_BfLvUp = Add<uikit::UILabel>(MakeObject("Before", go));
        m_Screen->lb_AfLvUp = Add<uikit::UILabel>(MakeObject("After", go));
        m_Screen->lb_auUseLabel = Add<uikit::UILabel>(MakeObject("AutoCaption", go));
        m_Screen->bt_auUse = Add<uikit::UIButton>(MakeObject("Auto", go));
        m_Screen->bt_exit = Add<uikit::UIButton>(MakeObject("Exit", go));
        m_Screen->sl_exp = Add<uikit::UISlider>(MakeObject("Bar", go));
        // The fill is a sprite of its own under the bar, because the display test reads its alpha
        // to tell an empty bar from a filled one.
        m_Screen->sl_exp->foregroundWidget = Add<uikit::UISprite>(MakeObject("Fill", m_Screen->sl_exp->get_gameObject())).Get();
        go->SetActive(true);
        Frame(); // Start
    }
    void TearDown() override
    {
        // The static would otherwise go on naming this test's screen once the test is over.
        UIHeroLvUp::instance = nullptr;
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_Exp = m_ExpWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_properties = m_KindsWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        // The base goes last, mirroring SetUp, so the item tables it looks after outlive
        // everything built on top of them.
        ItemTableTest::TearDown();
    }

    // The player at the level owning heroes 1, 2 and 3 (hero 1 at lv and exp, the shown one), and
    // the bag of the stacks.
    void Own(uint32_t player, uint32_t lv, uint32_t exp, std::initializer_list<Stack> stacks)
    {
        // Each call builds new player, hero and bag objects and overwrites records 1 to 3, so the
        // cases of one test don't inherit levels or counts from each other. Stacks keep the order
        // given, which lets a test hand them over unsorted.
        auto playerData = New<msg::PlayerData>();
        playerData->set_Lv(player);
        UIGlobal::playerdata = playerData;
        auto heroes = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
        for (uint32_t cid : {1u, 2u, 3u})
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(cid);
            hero->set_ActorId(1);
            hero->set_Lv(cid == 1 ? lv : 1);
            hero->set_Exp(cid == 1 ? exp : 0);
            heroes->Add(hero);
            auto record = New<HeroProperty>();
            // The record and the hero list share one message object, so a level or experience
            // written through either is seen through both.
            record->hero = hero;
            // con is 1000 plus the cid, so a label reading 1001 or 1002 shows whose record was
            // drawn. The values are also far from what the formulas give at these levels, which
            // keeps the two sources apart.
            record->con = 1000 + float(cid), record->attack = 200, record->phydef = 30, record->magdef = 20;
            CHeroData::heros->Set(cid, record);
        }
        auto data = New<msg::HeroData>();
        data->set_Hero(heroes);
        UIGlobal::heroData = data;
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
        // Set last and without a redraw: stepping or an unknown cid in an earlier step is undone
        // here, and the test decides when the screen draws.
        m_Screen->curHeroCid = 1;
    }

    // The lookup's result isn't checked, so curHeroCid must be one of the stored heroes 1 to 3
    // when this is called.
    Ref<msg::Hero> Shown() const
    {
        Ref<HeroProperty> record;
        CHeroData::heros->TryGetValue(m_Screen->curHeroCid, &record);
        return record->hero.Get();
    }

    using Entries = std::vector<std::pair<uint32_t, uint32_t>>;
    // One decoded combined request: the hero's cid and its (item id, count) pairs in the order
    // sent.
    struct Sent
    {
        uint32_t hero;
        Entries entries;
    };

    // Frames until the run has ended (at most a minute of play); the combined requests it sent.
    std::vector<Sent> RunToTheEnd()
    {
        std::vector<Sent> sent;
        // 480 frames for a minute means an eighth of a second each. A run that sends nothing uses
        // all of them and comes back empty, so the caller's size check fails instead of the test
        // hanging.
        for (int frame = 0; frame < 480; ++frame)
        {
            // Cleared before each frame because the id stays set after a send; without this one
            // request would be counted again in every later frame.
            gamenet::NetworkMgr::recMsgId = 0;
            Frame();
            // 72 is the id under which the combined QuickUseItem request goes out; a single tap
            // goes out under 18.
            if (gamenet::NetworkMgr::recMsgId == 72)
            {
                Ref<msg::QuickUseItem> request = msg::QuickUseItem::Deserialize(SentBody());
                Sent one{request->get_Id(), {}};
                Ref<tavrec::vm::corlib::List<Ref<msg::ItemList>>> items = request->get_Items();
                for (int32_t i = 0; i < items->Count(); ++i)
                    one.entries.emplace_back(items->Get(i)->get_Id(), items->Get(i)->get_Num());
                sent.push_back(one);
            }
            // isUse alone can't end the loop, since a stopped run sets it before its request is
            // sent. The frame floor leaves at least ten frames in which a second request could
            // show up, and with two requests the condition can no longer hold, so the loop plays
            // on and returns both.
            if (m_Screen->isUse && sent.size() == 1 && frame > 8)
                break;
        }
        return sent;
    }

    std::string Label(Ref<uikit::UILabel> label) const { return Utf8(label->get_text()); }

    tavrec::gc::Root<UIHeroLvUp> m_Screen;

private:
    // Roots, because once the statics point at the fixture tables nothing else here keeps the
    // saved ones from being collected.
    tavrec::gc::Root<ExpRows> m_ExpWas;
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<KindRows> m_KindsWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

// Two recorders write their tags into one list, so the list shows both who was called and in what
// order. The clicks go through SendMessage, the way the UI delivers them, not through a direct
// call.
TEST_F(HeroLvUpTest, ATilesClickRunsItsHandlersInOrderWithItsItemAndObject)
{
    Ref<engine::GameObject> go = MakeObject("Tile");
    Ref<UILvUPMsg> tile = Add<UILvUPMsg>(go);
    go->SendMessage(Text("OnClick")); // no handler: nothing
    auto first = New<gameuitest::LvUpTileClickRecorder>();
    auto second = New<gameuitest::LvUpTileClickRecorder>();
    first->tag = 1;
    second->tag = 2;
    // Sharing the log is what makes the order visible; two separate lists would only show how
    // often each handler ran.
    second->log = first->log;
    Ref<UILvUPMsg::DelegateClick> one = UILvUPMsg::DelegateClick::New<&gameuitest::LvUpTileClickRecorder::Clicked>(first);
    Ref<UILvUPMsg::DelegateClick> two = UILvUPMsg::DelegateClick::New<&gameuitest::LvUpTileClickRecorder::Clicked>(second);
    tile->add_eventClick(one);
    tile->add_eventClick(two);
    // An empty tile hands on its empty item and its own object.
    go->SendMessage(Text("OnClick"));
    EXPECT_EQ(first->lastItem.Get(), nullptr);
    EXPECT_EQ(second->lastObject.Get(), go.Get());
    auto item = New<msg::Item>();
    tile->item = item;
    tile->remove_eventClick(one);
    tile->remove_eventClick(one); // not there any more: nothing changes
    go->SendMessage(Text("OnClick"));
    EXPECT_EQ(second->lastItem.Get(), item.Get());
    std::vector<int> order;
    for (int32_t i = 0; i < first->log->Count(); ++i)
        order.push_back(first->log->Get(i));
    // The click before any handler adds nothing, the one with both adds 1 and 2, and the one after
    // the removals adds the last 2.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
    tile->remove_eventClick(two);
    go->SendMessage(Text("OnClick"));
    EXPECT_EQ(first->log->Count(), 3) << "no handler left";
    // Destroying keeps the handlers but drops the parts.
    tile->lb_num = Add<uikit::UILabel>(MakeObject("Num", go));
    engine::Object::DestroyImmediate(tile);
    // The reference held here keeps the destroyed component's memory readable, so its cleared
    // fields can still be checked.
    EXPECT_EQ(tile->lb_num.Get(), nullptr);
    EXPECT_EQ(tile->item.Get(), nullptr);
}

// The grid grows in rows of four and keeps room beyond the items: 0 or 3 stacks give 4 tiles,
// while exactly 4 already give 8, as 5 do.
TEST_F(HeroLvUpTest, TheGridHoldsTheExperienceItemsSortedWithAnEmptyRowToSpare)
{
    struct Case
    {
        const char* name;
        std::initializer_list<Stack> stacks;
        int tiles;
        std::vector<uint32_t> shown; // item ids in tile order
        bool autoUse;
    };
    // Only the second case hands the stacks over out of order: 2003, 2001, 3001, 2002 must come
    // out as 2001, 2002, 2003 with the stone left out. The later cases show that two stacks of one
    // item keep a tile each and aren't merged.
    const Case cases[] = {
        {"no experience items", {{9, kOtherStuff, 3}}, 4, {}, false},
        {"three, sorted by item id", {{1, kTinyExp, 1}, {2, kSmallExp, 2}, {3, kOtherStuff, 1}, {4, kLargeExp, 3}}, 4,
         {kSmallExp, kLargeExp, kTinyExp}, true},
        {"exactly four", {{1, kSmallExp, 1}, {2, kSmallExp, 2}, {3, kLargeExp, 1}, {4, kTinyExp, 5}}, 8,
         {kSmallExp, kSmallExp, kLargeExp, kTinyExp}, true},
        {"five", {{1, kSmallExp, 1}, {2, kSmallExp, 2}, {3, kLargeExp, 1}, {4, kTinyExp, 5}, {5, kTinyExp, 1}}, 8,
         {kSmallExp, kSmallExp, kLargeExp, kTinyExp, kTinyExp}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own(20, 5, 0, c.stacks);
        m_Screen->ShowItem();
        Frame(); // the old tiles go
        // The item list is as long as the tile list, empty places included, so both can be walked
        // with one index.
        EXPECT_EQ(m_Screen->itemList->Count(), c.tiles);
        EXPECT_EQ(m_Screen->grid->get_transform()->get_childCount(), c.tiles);
        EXPECT_EQ(m_Screen->bt_auUse->get_isEnabled(), c.autoUse);
        for (int32_t k = 0; k < c.tiles; ++k)
        {
            Ref<UILvUPMsg> tile = m_Screen->itemStList->Get(k);
            if (size_t(k) >= c.shown.size())
            {
                EXPECT_EQ(tile->item.Get(), nullptr) << k;
                continue;
            }
            // An assertion that ends the test, because the lines below read through this item.
            ASSERT_NE(tile->item.Get(), nullptr) << k;
            EXPECT_EQ(tile->item->get_ItemId(), c.shown[size_t(k)]) << k;
            EXPECT_EQ(Utf8(tile->lb_num->get_text()), std::to_string(tile->item->get_Num()));
            // All three experience rows have colour 3, so one expected frame serves every filled
            // tile.
            EXPECT_EQ(Utf8(tile->sp_color->get_spriteName()), Utf8(UIMethod::SetItemColorIcon(3)));
        }
    }
    // The icon from the miscellaneous atlas, else the fixed one; an empty tile's look.
    Own(20, 5, 0, {{1, kSmallExp, 1}});
    AddItem(kSmallExp, "Experience", "icon_missing", [](Row& row) { row.Type = 2, row.Stype = 2, row.Sstype = 1007; });
    // ShowItem isn't called again, so this tile is left from the five-stack case and still holds a
    // 2001 stack. Init looks its row up anew, finds icon_missing, which the atlas lacks, and takes
    // the fixed icon.
    Ref<UILvUPMsg> tile = m_Screen->itemStList->Get(0);
    tile->Init();
    EXPECT_EQ(Utf8(tile->sp_icon->get_spriteName()), "item_111001");
    tile->BeEmpty();
    EXPECT_EQ(Utf8(tile->lb_num->get_text()), "");
    EXPECT_EQ(Utf8(tile->sp_color->get_spriteName()), "ui_bb_tbk_hui");
    EXPECT_EQ(Utf8(tile->sp_icon->get_spriteName()), "");
}

// A tap is refused if the hero is above the player's level, or at it with a full bar. Low heroes
// are exempt, which is why hero 7 may still eat under a player of level 3.
TEST_F(HeroLvUpTest, ATapUsesOnePieceUnlessTheHeroIsFullAtThePlayersLevel)
{
    struct Case
    {
        const char* name;
        uint32_t player, lv, exp;
        bool sent;
    };
    // The middle pair sits on either side of the limit: at level 20 the need is 2000, so 1999
    // still passes and 2000 doesn't. The last case is refused with an empty bar, on its level
    // alone.
    const Case cases[] = {
        {"hero 7, player 3: below the free level", 3, 7, 650, true},
        {"hero 9 at a full bar, player 1", 1, 9, 900, true},
        {"at the player's level, not full", 20, 20, NeedOf(20) - 1, true},
        {"at the player's level and full", 20, 20, NeedOf(20), false},
        {"above the player's level", 19, 20, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own(c.player, c.lv, c.exp, {{77, kSmallExp, 4}});
        m_Screen->ShowItem();
        // Tips and the message id are left over from the case before, so both are cleared to make
        // the checks below speak of this tap only.
        UIGlobal::commonTips->Clear();
        gamenet::NetworkMgr::recMsgId = 0;
        // Icons of earlier taps may still be in flight, so the check compares with this count and
        // not with zero.
        const int flying = m_Screen->item_fly_parent->get_transform()->get_childCount();
        Ref<UILvUPMsg> tile = m_Screen->itemStList->Get(0);
        tile->get_gameObject()->SendMessage(Text("OnClick"));
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, c.sent ? 18 : 0);
        EXPECT_EQ(m_Screen->item_fly_parent->get_transform()->get_childCount(), flying + (c.sent ? 1 : 0));
        if (c.sent)
        {
            Ref<msg::UseItem> use = msg::UseItem::Deserialize(SentBody());
            // 77 is the stack's net id, not the item id 2001; the target is the cid of the shown
            // hero.
            EXPECT_EQ(use->get_Id(), 77u);
            EXPECT_EQ(use->get_Num(), 1u);
            EXPECT_EQ(use->get_Target(), 1u);
            EXPECT_TRUE(PendingTips().empty());
        }
        else
            EXPECT_EQ(PendingTips(), std::vector<std::string>{"已到达角色等级，请先提升角色等级！"});
        EXPECT_EQ(Shown()->get_Lv(), c.lv) << "only the server changes the hero";
        EXPECT_EQ(Shown()->get_Exp(), c.exp);
    }
    // An empty tile ignores taps.
    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->EventClick(nullptr, m_Screen->itemStList->Get(1)->get_gameObject());
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
}

// Auto-use plays the pieces out on a temporary level and experience and reports them once at the
// end. The first case ends at the cap with two pieces unused, the other two by running out of
// items.
TEST_F(HeroLvUpTest, AutoUseSimulatesUpToTheCapAndSendsOneCombinedRequest)
{
    struct Case
    {
        const char* name;
        uint32_t player, lv, exp;
        std::initializer_list<Stack> stacks;
        // Pairs of item id and count: the stack with net id 5 appears as 2002.
        std::vector<std::pair<uint32_t, uint32_t>> sent;
        uint32_t tempLv, tempExp;
    };
    const Case cases[] = {
        // 700 + 1000 a piece: 8 at 300, 9 at 500, 10 at 600, then held at 10 with a full bar.
        {"hero 7, player 3: capped at 10", 3, 7, 0, {{5, kLargeExp, 6}}, {{kLargeExp, 4}}, 10, NeedOf(10)},
        // Both stacks used up: each with its whole count; 30 + 200 + 5 x 10 = 280 of level 20.
        {"stacks used up are sent whole", 40, 20, 30, {{5, kSmallExp, 2}, {6, kTinyExp, 5}},
         {{kSmallExp, 2}, {kTinyExp, 5}}, 20, 280},
        // Equal to the need does not level up: 1900 + 100 stays at 20 with 2000.
        {"experience equal to the need stays", 40, 20, 1900, {{5, kSmallExp, 1}}, {{kSmallExp, 1}}, 20, 2000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own(c.player, c.lv, c.exp, c.stacks);
        m_Screen->ShowItem();
        m_Screen->OnAuUse();
        // isUse is true while the screen is idle and false during a run, so here it shows that the
        // run has begun.
        EXPECT_FALSE(m_Screen->isUse);
        EXPECT_EQ(Label(m_Screen->lb_auUseLabel), "停止");
        EXPECT_FALSE(m_Screen->bt_exit->get_isEnabled());
        const auto sent = RunToTheEnd();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].hero, 1u);
        EXPECT_EQ(sent[0].entries, c.sent);
        EXPECT_EQ(m_Screen->tempLv, c.tempLv);
        EXPECT_EQ(m_Screen->tempExp, c.tempExp);
        EXPECT_TRUE(m_Screen->isUse);
        EXPECT_EQ(Label(m_Screen->lb_auUseLabel), "自动使用");
        EXPECT_TRUE(m_Screen->bt_exit->get_isEnabled());
        // The bar is filled from the simulated values: 1000 / 1000 and 2000 / 2000 give a full
        // bar, 280 / 2000 gives 0.14.
        EXPECT_FLOAT_EQ(m_Screen->sl_exp->get_value(), float(c.tempExp) / float(NeedOf(c.tempLv)));
        // The simulation shows the level formulas alone.
        const std::string lines = std::to_string(c.tempLv) + "\n" +
                                  std::to_string(int(std::lround(UIMethod::Con(c.tempLv, 1)))) + "\n";
        EXPECT_EQ(Label(m_Screen->lb_BfLvUp).substr(0, lines.size()), lines);
        EXPECT_EQ(Shown()->get_Lv(), c.lv) << "the real level comes from the server";
    }
}

// OnAuUse both starts and stops a run. Stopping frees the button at once, yet the piece already
// flying still counts, so the request follows later and holds one piece more than had been used
// when the stop came.
TEST_F(HeroLvUpTest, AStoppedRunUsesThePieceInFlightAndSendsWhatItUsed)
{
    // Given in reverse, so sorting puts the 2001 stack first and index 0 below is the stack of
    // nine.
    Own(40, 20, 0, {{6, kTinyExp, 3}, {5, kSmallExp, 9}});
    m_Screen->ShowItem();
    m_Screen->OnAuUse();
    // The first piece is used and the second is flying: stop.
    for (int frame = 0; frame < 40 && m_Screen->tempItemList->Get(0)->get_Num() == 9; ++frame)
        Frame();
    // Ends the test if the first piece was never used within 40 frames; stopping would then prove
    // nothing about a piece in flight.
    ASSERT_EQ(m_Screen->tempItemList->Get(0)->get_Num(), 8u);
    m_Screen->OnAuUse();
    EXPECT_TRUE(m_Screen->isUse);
    EXPECT_EQ(Label(m_Screen->lb_auUseLabel), "自动使用");
    // A press while the stopped run's step still waits starts nothing beside it.
    m_Screen->OnAuUse();
    EXPECT_TRUE(m_Screen->isUse);
    const auto sent = RunToTheEnd();
    ASSERT_EQ(sent.size(), 1u);
    // One piece used before the stop and one in flight make two, worth 200 experience; the 2003
    // stack was never reached and so has no entry.
    EXPECT_EQ(sent[0].entries, (Entries{{kSmallExp, 2}}));
    EXPECT_EQ(m_Screen->tempExp, 200u);
    // The tiles keep showing the copies; a tap on one takes the piece from the bag's stack.
    EXPECT_EQ(Utf8(m_Screen->itemStList->Get(0)->lb_num->get_text()), "7");
    gamenet::NetworkMgr::recMsgId = 0;
    m_Screen->itemStList->Get(0)->get_gameObject()->SendMessage(Text("OnClick"));
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 18);
    EXPECT_EQ(msg::UseItem::Deserialize(SentBody())->get_Id(), 5u);
}

// A refusal has to leave no trace but its tip: isUse stays true, so the button is ready for the
// next press, and nothing is sent afterwards.
TEST_F(HeroLvUpTest, AutoUseRefusesWithoutItemsOrAtTheCap)
{
    struct Case
    {
        const char* name;
        uint32_t player, lv, exp;
        std::initializer_list<Stack> stacks;
        const char* tip;
    };
    const Case cases[] = {
        {"no experience items", 40, 20, 0, {{9, kOtherStuff, 3}}, "没有升级物品"},
        {"full at the player's level", 20, 20, NeedOf(20), {{5, kSmallExp, 3}}, "请先升级角色"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own(c.player, c.lv, c.exp, c.stacks);
        m_Screen->ShowItem();
        UIGlobal::commonTips->Clear();
        // Cleared once and not in each frame, so a request sent in any of the eight frames below
        // would still be seen at the end.
        gamenet::NetworkMgr::recMsgId = 0;
        m_Screen->OnAuUse();
        EXPECT_EQ(PendingTips(), std::vector<std::string>{c.tip});
        EXPECT_TRUE(m_Screen->isUse);
        for (int frame = 0; frame < 8; ++frame)
            Frame();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    }
}

TEST_F(HeroLvUpTest, TheDisplayNowAndAtTheNextLevelAndTheServersUpdates)
{
    Own(100, 30, 600, {});
    m_Screen->init();
    // g is the number of level steps from 1 to 30. str comes to 68, so con is 100 + 290 + 680 =
    // 1070.
    const float g = 29, str = 10 + g * 2;
    const float con = 100 + g * 10 + str * 10 + 0 * 10 + 0 * 10;
    EXPECT_FLOAT_EQ(UIMethod::Con(30, 1), con);
    // The record's values now; at the next level the record's bonus over the formula stays.
    EXPECT_EQ(Label(m_Screen->lb_BfLvUp), "30\n1001\n200\n30\n20\n");
    // 1001 is the record's con, 1070 the formula at level 30 and 1100 at 31, so the label must
    // show 1001 - 1070 + 1100 = 1031. The record's distance from the formula is carried over
    // unchanged.
    const float nextCon = 1001 - UIMethod::Con(30, 1) + UIMethod::Con(31, 1);
    EXPECT_EQ(Label(m_Screen->lb_AfLvUp).substr(0, 3), "31\n");
    EXPECT_NE(Label(m_Screen->lb_AfLvUp).find("\n" + std::to_string(int(std::lround(nextCon))) + "\n"), std::string::npos);
    // 600 of the 3000 that level 30 needs, a fifth of the bar.
    EXPECT_FLOAT_EQ(m_Screen->sl_exp->get_value(), 600.0f / NeedOf(30));
    EXPECT_FLOAT_EQ(m_Screen->sl_exp->foregroundWidget->get_alpha(), 1.0f);
    m_Screen->UpdataExp(0);
    EXPECT_EQ(Shown()->get_Exp(), 0u);
    EXPECT_FLOAT_EQ(m_Screen->sl_exp->foregroundWidget->get_alpha(), 0.0f) << "no fill at 0";
    // 100 is the last level in the experience table, so there is no next level to show: the second
    // label empties and the tip appears.
    m_Screen->UpdataLv(100);
    EXPECT_EQ(Shown()->get_Lv(), 100u);
    EXPECT_EQ(Label(m_Screen->lb_BfLvUp).substr(0, 4), "100\n");
    EXPECT_EQ(Label(m_Screen->lb_AfLvUp), "");
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"已满级!"});
    // An answer for a hero no longer shown changes nothing and does not fail.
    m_Screen->curHeroCid = 99;
    m_Screen->UpdataLv(12);
    m_Screen->UpdataExp(5);
    EXPECT_EQ(gameui::RecordedCalls().back(), "UIHeroLvUp.UpdataExp(5)");
    // A hero the tables lack: the record's values, no next level.
    m_Screen->curHeroCid = 2;
    Ref<HeroProperty> record;
    CHeroData::heros->TryGetValue(2u, &record);
    // Only hero 2's message changes, and init must then do without the growth formulas, as no row
    // has this id.
    Ref<msg::Hero>(record->hero.Get())->set_ActorId(555);
    m_Screen->init();
    EXPECT_EQ(Label(m_Screen->lb_BfLvUp), "1\n1002\n200\n30\n20\n");
    EXPECT_EQ(Label(m_Screen->lb_AfLvUp), "");
}

// The heroes stand in list order 1, 2, 3. Four steps forward pass the end once, and four back from
// 2 pass the start once.
TEST_F(HeroLvUpTest, SteppingWrapsAroundThePlayersHeroes)
{
    Own(40, 20, 0, {});
    // next is a switch that permits stepping, not a link to another hero; with it off, OnNext
    // leaves the cid alone.
    m_Screen->next = true;
    std::vector<uint32_t> forward, back;
    for (int i = 0; i < 4; ++i)
    {
        m_Screen->OnNext();
        forward.push_back(m_Screen->curHeroCid);
    }
    for (int i = 0; i < 4; ++i)
    {
        m_Screen->OnBack();
        back.push_back(m_Screen->curHeroCid);
    }
    EXPECT_EQ(forward, (std::vector<uint32_t>{2, 3, 1, 2}));
    EXPECT_EQ(back, (std::vector<uint32_t>{1, 3, 2, 1}));
    // Ignored while the model is not in place.
    m_Screen->next = false;
    m_Screen->OnNext();
    EXPECT_EQ(m_Screen->curHeroCid, 1u);
}
TEST_F(HeroLvUpTest, TheCardBackgroundTakesTheHerosColour)
{
    // SetUp leaves this part unwired, so only this test has a card background to look at.
    m_Screen->sp_heroBg = Add<uikit::UISprite>(MakeObject("CardBg", m_Screen->get_gameObject())).Get();
    Own(40, 20, 0, {});
    struct Case
    {
        uint32_t colour;
        const char* sprite;
    };
    // The order matters for the last two: 0 and 6 lie outside the known colours and come after a
    // named sprite, so an empty name proves that the old background is removed and not just left
    // alone.
    for (const Case& c : {Case{1, "ui_yxjj_xkp_lv"}, Case{2, "ui_yxjj_xkp_lv"}, Case{5, "ui_yxjj_xkp_cheng"}, Case{0, ""}, Case{6, ""}})
    {
        SCOPED_TRACE(c.colour);
        Ref<HeroProperty> record;
        CHeroData::heros->TryGetValue(1u, &record);
        record->color = c.colour;
        // Switched off first so that the check at the end shows SetHeroModel turning it on.
        m_Screen->next = false;
        m_Screen->SetHeroModel();
        EXPECT_EQ(Utf8(m_Screen->sp_heroBg->get_spriteName()), c.sprite);
        EXPECT_TRUE(m_Screen->next) << "stepping is allowed again";
    }
}
// The level screens' whole numbers read as the float formatter's "%.0f" of the rounded value,
// with a value rounding to zero as "0": halves away from zero, and the ends of the integer path.
TEST(HeroNumberText, WholeNumbersReadAsTheFloatFormatterPrintsThem)
{
    // The largest float under 2^63, which is 2^63 - 2^39. With 2^63 itself it brackets the point
    // where a value no longer fits a signed 64-bit integer.
    const float below63 = std::nextafter(0x1p63f, 0.0f);
    // 16777217 is 2^24 + 1, which a float can't hold; the literal becomes 16777216 and that is the
    // text expected.
    for (const float value : {0.0f, -0.0f, 0.4f, -0.4f, 0.5f, -0.5f, 2.5f, -2.5f, 12.49f, 16777217.0f, 3e9f, -3e9f, below63, -below63,
                              0x1p63f, -0x1p63f, 1e20f, -1e30f})
    {
        SCOPED_TRACE(value);
        // Rounded before printing because "%.0f" alone takes halves to the even neighbour: 2.5
        // would print as 2, while round gives 3.
        const double whole = std::round(double(value));
        char expected[64];
        // -0.4 rounds to negative zero, which would print as "-0". It compares equal to 0, so a
        // plain zero is printed in its place.
        std::snprintf(expected, sizeof expected, "%.0f", whole == 0 ? 0.0 : whole);
        EXPECT_EQ(gameui::WholeNumberText(value), expected);
    }
    // Written out by hand, so these two rules are also checked without the expression above.
    EXPECT_EQ(gameui::WholeNumberText(-0.4f), "0");
    EXPECT_EQ(gameui::WholeNumberText(-2.5f), "-3");
    // The largest floats keep every digit.
    EXPECT_EQ(gameui::WholeNumberText(-std::numeric_limits<float>::max()), "-340282346638528859811704183484516925440");
    // Values without digits are compared with fixed text, since C libraries may differ in how they
    // print a NaN.
    EXPECT_EQ(gameui::WholeNumberText(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(gameui::WholeNumberText(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(gameui::WholeNumberText(std::numeric_limits<float>::quiet_NaN()), "nan");
}
}
}
