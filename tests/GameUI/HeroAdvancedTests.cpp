// The advancement screen over a prefab-like set-up and fixture tables: the cost slots (three
// materials and the silver, an entry without item as the silver slot, a bag's first stack only,
// exactly the count needed), the advance checks in their order and the one request, the next
// quality's gains, the talents' colours, the highest quality's tip on every fill, stepping with
// wrap-around, the card after an advance, the awakening item's compound popup, a hero the tables
// lack, and an advance against the game-server double.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/CompoundItem.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroAdvance.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Hero/UIHeroAdvanced.tav.h"
#include "Game/UI/Hero/UIHeroAwakeCompound.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/GameUI/DoubleSession.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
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
using gameui::UIHeroAdvanced;
using gameui::UIHeroAdvancedSlot;
using tavrec::vm::New;
using HeroRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>;
using KindRows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Properties>>;
using GiftLists = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtGiftlist>>;
using Gifts = tavrec::vm::corlib::Dictionary<int32_t, Ref<ConfigsData::TxtGift>>;
using HeroStore = tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>;

constexpr uint32_t kSilver = 1001, kStoneA = 3001, kStoneB = 3002, kStoneC = 3003;
// Rows: 1 (quality 1, three materials) and its next 2; 5 (an entry without item first) and its
// next 6; 12 at the highest quality; 9 a row whose next the tables lack.
constexpr uint32_t kThreeMaterials = 1, kSilverFirst = 5, kHighest = 12, kNoNext = 9;

// A stack in the bag. Stacks can share an itemId, and netId tells them apart; the compound request
// names a stack by it.
struct Stack
{
    uint32_t netId, itemId, num;
};

// Puts small tables of its own in place of the static ones and keeps the former ones rooted until
// TearDown. Own() then gives a test its player, heroes and bag, and the test calls the screen's
// methods directly; the last test gets them from the game-server double instead.
class HeroAdvancedTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_HeroesWas = ConfigsData::cfg_hero.Get();
        m_KindsWas = ConfigsData::cfg_properties.Get();
        m_ListsWas = ConfigsData::cfg_Giftlist.Get();
        m_StoreWas = CHeroData::heros.Get();
        ConfigsData::cfg_hero = New<HeroRows>();
        // The cost of going from row 1 to row 2 is kept in row 1: level 10, 500 silver, and 2, 3
        // and 1 of the three stones.
        AddHero(kThreeMaterials, 1, 10, 500, {{kStoneA, 2}, {kStoneB, 3}, {kStoneC, 1}});
        AddHero(kThreeMaterials + 1, 2, 20, 900, {});
        // The entry with item 0 comes first, so the silver takes slot 0 and Stone B slot 1.
        AddHero(kSilverFirst, 2, 1, 300, {{0, 0}, {kStoneB, 1}});
        AddHero(kSilverFirst + 1, 3, 1, 0, {});
        AddHero(kHighest, 12, 1, 0, {});
        // A row's next is the one with id + 1; with no row 10 added, row 9 has none.
        AddHero(kNoNext, 4, 1, 0, {});
        ConfigsData::cfg_properties = New<KindRows>();
        for (uint32_t kind = 1; kind <= 3; ++kind)
        {
            auto row = New<ConfigsData::Properties>();
            row->Stype = kind;
            row->con = 10, row->attack = 1.5f, row->phydef = 0.5f, row->Magdef = 0.25f;
            ConfigsData::cfg_properties->Set(kind, row);
        }
        ConfigsData::cfg_Giftlist = New<GiftLists>();
        auto list = New<ConfigsData::TxtGiftlist>();
        // Seven places, one for each talent label. The 0 in the second place is an entry without
        // talent, so cfg_Gift below gets six rows.
        for (int32_t id : {71, 0, 73, 74, 75, 76, 77})
        {
            auto entry = New<ConfigsData::GiftTeam>();
            entry->Gift_id = id;
            list->Giftteam->Add(entry);
        }
        ConfigsData::cfg_Giftlist->Set(40u, list);
        m_GiftsWas = ConfigsData::cfg_Gift.Get();
        ConfigsData::cfg_Gift = New<Gifts>();
        for (int32_t id : {71, 73, 74, 75, 76, 77})
        {
            auto gift = New<ConfigsData::TxtGift>();
            gift->ID = id;
            gift->name = Text(("T" + std::to_string(id)).c_str());
            gift->describe = Text("d");
            ConfigsData::cfg_Gift->Set(id, gift);
        }
        AddItem(kSilver, "Silver", "icon_stone", [](Row& row) { row.Color = 2; });
        for (uint32_t id : {kStoneA, kStoneB, kStoneC})
            AddItem(id, "Stone", id == kStoneC ? "icon_missing" : "icon_gem", [](Row& row) { row.Type = 2, row.Stype = 2, row.Color = 3; });
        CHeroData::heros = New<HeroStore>();

        Ref<engine::GameObject> boxes = MakeObject("UIMessageBox");
        boxes->SetActive(false);
        m_BoxesWas = gameui::UIBoxManager::instance.Get();
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();

        Ref<engine::GameObject> go = MakeObject("HeroAdvanced");
        // The screen stays inactive while its parts are assigned, so it comes to life at
        // SetActive(true) below with its fields filled.
        go->SetActive(false);
        m_Screen = Add<UIHeroAdvanced>(go).Get();
        for (auto* label : {&m_Screen->lb_needLv, &m_Screen->lb_l_name, &m_Screen->lb_l_con, &m_Screen->lb_l_attack, &m_Screen->lb_l_phydef,
                            &m_Screen->lb_l_magdef, &m_Screen->lb_r_name, &m_Screen->lb_r_con, &m_Screen->lb_r_attack,
                            &m_Screen->lb_r_phydef, &m_Screen->lb_r_magdef})
            *label = Add<uikit::UILabel>(MakeObject("Label", go)).Get();
        m_Screen->sp_l_star = Add<uikit::UISprite>(MakeObject("StarL", go)).Get();
        m_Screen->sp_r_star = Add<uikit::UISprite>(MakeObject("StarR", go)).Get();
        m_Screen->sp_heroBg_left = Add<uikit::UISprite>(MakeObject("BgL", go)).Get();
        m_Screen->sp_heroBg_right = Add<uikit::UISprite>(MakeObject("BgR", go)).Get();
        for (int i = 0; i < 7; ++i)
            m_Screen->lb_gift->Add(Add<uikit::UILabel>(MakeObject("Gift", go)));
        for (int i = 0; i < 4; ++i)
        {
            Ref<engine::GameObject> slotGo = MakeObject("Slot", go);
            Ref<UIHeroAdvancedSlot> slot = Add<UIHeroAdvancedSlot>(slotGo);
            slot->lb_num = Add<uikit::UILabel>(MakeObject("Num", slotGo));
            slot->sp_icon = Add<uikit::UISprite>(MakeObject("Icon", slotGo));
            slot->sp_icon->set_atlas(itemAtlas.Get());
            slot->sp_color = Add<uikit::UISprite>(MakeObject("Frame", slotGo));
            m_Screen->slotList->Add(slot);
        }
        Ref<engine::GameObject> card = MakeObject("AnimCard", go);
        m_Screen->anim_heroCard = Add<gameui::UIHeroCardBase>(card).Get();
        // Hidden at the start, so that finding it active later shows that PlayAnim ran.
        card->SetActive(false);
        go->SetActive(true);
        Frame(); // Start
    }
    void TearDown() override
    {
        // These statics outlive the test; without this the next suite would read the rows and meet
        // the screen of this one.
        UIHeroAdvanced::instance = nullptr;
        gameui::UIBoxManager::instance = m_BoxesWas.Get();
        ConfigsData::cfg_hero = m_HeroesWas.Get();
        ConfigsData::cfg_properties = m_KindsWas.Get();
        ConfigsData::cfg_Giftlist = m_ListsWas.Get();
        ConfigsData::cfg_Gift = m_GiftsWas.Get();
        CHeroData::heros = m_StoreWas.Get();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // Adds a row whose stats grow with its id, so that two neighbouring rows differ: row 1 has con
    // 110 and addCon 11, row 2 has 120 and 12. The items keep the order given, which becomes the
    // order of the slots. A row already stored under the id is replaced.
    void AddHero(uint32_t id, uint32_t quality, uint32_t lv, uint32_t money, std::initializer_list<std::pair<uint32_t, uint32_t>> items)
    {
        auto hero = New<ConfigsData::Hero>();
        hero->id = id;
        hero->stype = 1;
        hero->quality = quality;
        hero->color = quality;
        hero->name = Text(("Hero" + std::to_string(id)).c_str());
        hero->con = 100 + 10 * float(id), hero->addCon = 10 + float(id), hero->attack = 50, hero->addAttack = 4 + float(id);
        hero->phydef = 8, hero->addPhydef = 1, hero->magdef = 6, hero->addMagdef = 0.5f;
        hero->advanced_Lv = lv;
        hero->advanced_money = money;
        for (auto [itemId, num] : items)
        {
            auto entry = New<ConfigsData::TxtAdvanced_item>();
            entry->itemId = itemId;
            entry->itemNum = num;
            hero->advanced_items->Add(entry);
        }
        ConfigsData::cfg_hero->Set(id, hero);
    }

    // The player (silver) owning heroes 1 to 3 of the rows (the first shown, at the level and
    // colour), and the bag.
    void Own(std::initializer_list<uint32_t> actorIds, uint32_t lv, uint32_t silver, std::initializer_list<Stack> stacks,
             uint32_t colour = 0)
    {
        // Cids count from 1 in the order of actorIds, so {12, 1, 5} gives cid 1 the row 12.
        // Player, hero list and bag are replaced by each call; the records in CHeroData::heros are
        // overwritten by cid, and those above the new count stay.
        auto player = New<msg::PlayerData>();
        player->set_Silver(silver);
        UIGlobal::playerdata = player;
        auto heroes = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
        uint32_t cid = 1;
        for (uint32_t actorId : actorIds)
        {
            auto hero = New<msg::Hero>();
            hero->set_Cid(cid);
            hero->set_ActorId(actorId);
            hero->set_Lv(lv);
            // The row has to exist, as its quality is read here. A test of an unknown actor
            // therefore starts with a known one and changes the ActorId afterwards.
            hero->set_Quality(RowOf(actorId)->quality);
            heroes->Add(hero);
            auto record = New<HeroProperty>();
            // List and record share one hero object, so a change through Record() shows in
            // UIGlobal::heroData too.
            record->hero = hero;
            // The fractions test the rounding: 30.5 appears as 31 in the label.
            record->con = 1000, record->attack = 200.4f, record->phydef = 30.5f, record->magdef = 20;
            record->color = colour;
            record->GiftID = 40;
            CHeroData::heros->Set(cid, record);
            ++cid;
        }
        auto data = New<msg::HeroData>();
        data->set_Hero(heroes);
        UIGlobal::heroData = data;
        auto items = New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        for (const Stack& s : stacks)
        {
            auto item = New<msg::Item>();
            item->set_NetId(s.netId), item->set_ItemId(s.itemId), item->set_Num(s.num);
            items->Add(item);
        }
        auto bag = New<msg::ItemData>();
        bag->set_Items(items);
        UIGlobal::itemData = bag;
        m_Screen->curHeroCid = 1;
    }

    static Ref<ConfigsData::Hero> RowOf(uint32_t id)
    {
        Ref<ConfigsData::Hero> row;
        ConfigsData::cfg_hero->TryGetValue(id, &row);
        return row;
    }
    static Ref<HeroProperty> Record(uint32_t cid)
    {
        Ref<HeroProperty> record;
        CHeroData::heros->TryGetValue(cid, &record);
        return record;
    }
    Ref<UIHeroAdvancedSlot> Slot(int32_t at) const { return m_Screen->slotList->Get(at); }
    static std::string Label(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }

    tavrec::gc::Root<UIHeroAdvanced> m_Screen;

private:
    tavrec::gc::Root<HeroRows> m_HeroesWas;
    tavrec::gc::Root<KindRows> m_KindsWas;
    tavrec::gc::Root<GiftLists> m_ListsWas;
    tavrec::gc::Root<Gifts> m_GiftsWas;
    tavrec::gc::Root<HeroStore> m_StoreWas;
    tavrec::gc::Root<gameui::UIBoxManager> m_BoxesWas;
};

TEST_F(HeroAdvancedTest, TheCostSlotsShowTheMaterialsAndTheSilver)
{
    struct SlotWant
    {
        uint32_t itemId;
        const char* text;
        bool enough;
    };
    struct Case
    {
        const char* name;
        uint32_t actorId;
        uint32_t silver;
        std::vector<Stack> stacks;
        SlotWant slots[4];
    };
    // Only the first stack counts: Stone A has stacks of 1 and 9 and still reads 1/2 in red.
    // Silver shows the price alone, green at 500 of 500 and red at 300 with 100 owned. Slots past
    // the cost have item 0 and no text but count as enough.
    const Case cases[] = {
        {"three materials, the silver in slot 3",
         kThreeMaterials,
         500,
         {{1, kStoneA, 1}, {2, kStoneA, 9}, {3, kStoneB, 3}},
         {{kStoneA, "[FF0000]1/2[-]", false}, {kStoneB, "[00ff66]3/3[-]", true}, {kStoneC, "[FF0000]0/1[-]", false},
          {kSilver, "[00ff66]500[-]", true}}},
        {"an entry without item is the silver slot",
         kSilverFirst,
         100,
         {{3, kStoneB, 5}},
         {{kSilver, "[FF0000]300[-]", false}, {kStoneB, "[00ff66]5/1[-]", true}, {0, "", true}, {0, "", true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own({c.actorId}, 30, c.silver, std::initializer_list<Stack>{});
        for (const Stack& s : c.stacks)
        {
            auto item = New<msg::Item>();
            item->set_NetId(s.netId), item->set_ItemId(s.itemId), item->set_Num(s.num);
            UIGlobal::itemData->get_Items()->Add(item);
        }
        m_Screen->NeedItem();
        for (int32_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Slot(i)->itemId, c.slots[i].itemId);
            EXPECT_EQ(Label(Slot(i)->lb_num), c.slots[i].text);
            EXPECT_EQ(Slot(i)->isEnough, c.slots[i].enough);
        }
    }
    // Icons: a row's icon from the item atlases; one the atlases lack keeps the atlas's first sprite.
    EXPECT_EQ(Utf8(Slot(1)->sp_icon->get_spriteName()), "icon_gem");
    EXPECT_EQ(Utf8(Slot(2)->sp_color->get_spriteName()), "ui_bb_tbk_hui") << "an empty slot";
    Own({kThreeMaterials}, 30, 0, {});
    m_Screen->NeedItem();
    // Row 1 puts Stone C in slot 2, and its icon name is not in the atlas.
    EXPECT_EQ(Utf8(Slot(2)->sp_icon->get_spriteName()), "icon_sword");
}

TEST_F(HeroAdvancedTest, AdvancingChecksLevelThenMaterialsThenSilverAndSendsOneRequest)
{
    // In these cases exactly one of tip, purchase and sent is set: the first failing check ends
    // the attempt.
    struct Case
    {
        const char* name;
        uint32_t actorId;
        uint32_t lv;
        uint32_t silver;
        std::vector<Stack> stacks;
        const char* tip; // or null
        bool purchase;
        bool sent;
    };
    const std::vector<Stack> enough = {{1, kStoneA, 2}, {2, kStoneB, 3}, {3, kStoneC, 1}};
    // Each case passes the checks before the one it is about: 9 is below level 10, 2 of Stone B
    // below 3, 499 below 500. In the last case the silver is short, 299 of 300, but in row 5 it
    // stands for an entry of the list and is checked with the materials, so the material tip comes
    // and no purchase box. Row 1's silver in slot 3 is not part of that check.
    const Case cases[] = {
        {"level too low", kThreeMaterials, 9, 9999, enough, "等级不足", false, false},
        {"a material short", kThreeMaterials, 10, 9999, {{1, kStoneA, 2}, {2, kStoneB, 2}, {3, kStoneC, 1}}, "材料不足", false, false},
        {"too little silver: the purchase box", kThreeMaterials, 10, 499, enough, nullptr, true, false},
        {"exactly enough of everything", kThreeMaterials, 10, 500, enough, nullptr, false, true},
        {"the silver slot takes part in the material check", kSilverFirst, 5, 299, {{2, kStoneB, 1}}, "材料不足", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Own({c.actorId}, c.lv, c.silver, {});
        for (const Stack& s : c.stacks)
        {
            auto item = New<msg::Item>();
            item->set_NetId(s.netId), item->set_ItemId(s.itemId), item->set_Num(s.num);
            UIGlobal::itemData->get_Items()->Add(item);
        }
        m_Screen->NeedItem();
        // Tips, recorded calls and the message id are static and would carry over from the case
        // before.
        UIGlobal::commonTips->Clear();
        gameui::ClearRecordedCalls();
        gamenet::NetworkMgr::recMsgId = 0;
        m_Screen->OnAdvanced();
        EXPECT_EQ(PendingTips(), c.tip != nullptr ? std::vector<std::string>{c.tip} : std::vector<std::string>{});
        const std::vector<std::string> calls = gameui::RecordedCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UIBoxManager.CommonBuy(0)"), c.purchase ? 1 : 0);
        // 47 is the id of the advance request; 0 says that nothing was sent.
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, c.sent ? 47 : 0);
        if (c.sent)
            EXPECT_EQ(msg::HeroAdvance::Deserialize(SentBody())->get_Netid(), 1u);
        // The new actor comes with the server's answer, so after the request the hero is still the
        // old row.
        EXPECT_EQ(Record(1)->hero->get_ActorId(), c.actorId) << "nothing changes locally";
    }
}

TEST_F(HeroAdvancedTest, TheNextColumnShowsTheGainsAtTheSameLevel)
{
    Own({kThreeMaterials}, 7, 0, {}, 2);
    m_Screen->ShowInfo();
    auto whole = [](float v) { return std::to_string(int(std::lround(v))); };
    // The right column is a difference between two rows at the same level, not the new total: row
    // 2 at level 7 less row 1 at level 7.
    EXPECT_EQ(Label(m_Screen->lb_r_con), whole(gameui::UIMethod::Con(7, 2) - gameui::UIMethod::Con(7, 1)));
    EXPECT_EQ(Label(m_Screen->lb_r_attack), whole(gameui::UIMethod::Attack(7, 2) - gameui::UIMethod::Attack(7, 1)));
    EXPECT_EQ(Label(m_Screen->lb_l_con), "1000");
    EXPECT_EQ(Label(m_Screen->lb_l_phydef), "31");
    EXPECT_EQ(Label(m_Screen->lb_needLv), "[FF0000]英雄等级需达到10级");
    EXPECT_EQ(Utf8(m_Screen->sp_l_star->get_spriteName()), "1");
    EXPECT_EQ(Utf8(m_Screen->sp_r_star->get_spriteName()), "2");
    EXPECT_NE(Label(m_Screen->lb_r_name).find("Hero2"), std::string::npos);
    // The talents: the first two places awakened (colour 2), an entry without talent empty, the
    // sixth and later without a colour once awakened.
    const std::vector<std::string> talents = {"[FFFFFF]T71 d", "", "[808080]T73 d", "[808080]T74 d", "[808080]T75 d", "[808080]T76 d",
                                              "[808080]T77 d"};
    // With colour 2 the first place is white and the second, without talent, stays empty though it
    // counts as awakened; from the third on the talents are grey.
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(Label(m_Screen->lb_gift->Get(i)), talents[size_t(i)]) << i;
    // Colour 9 awakens the third and the sixth place: the third turns blue, the sixth loses the
    // grey tag and gets none in its place.
    Own({kThreeMaterials}, 10, 0, {}, 9);
    m_Screen->ShowInfo();
    EXPECT_EQ(Label(m_Screen->lb_gift->Get(2)), "[4e9cfc]T73 d");
    EXPECT_EQ(Label(m_Screen->lb_gift->Get(5)), "T76 d");
    EXPECT_EQ(Label(m_Screen->lb_needLv), "[00ff66]英雄等级需达到10级") << "exactly the level";
}

TEST_F(HeroAdvancedTest, TheHighestQualityTipsOnEveryFillAndSteppingWraps)
{
    Own({kHighest, kThreeMaterials, kSilverFirst}, 30, 0, {});
    UIGlobal::commonTips->Clear();
    m_Screen->Init();
    m_Screen->Init();
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"已进阶到最强了!", "已进阶到最强了!"}));
    struct Step
    {
        bool next;
        uint32_t cid;
    };
    // Back from cid 1 wraps to 3, and next from 3 wraps to 1. The walk lands on cid 1, the hero of
    // the highest quality, twice, which adds two tips to the two from Init.
    for (const Step& s : {Step{false, 3}, Step{true, 1}, Step{true, 2}, Step{true, 3}, Step{true, 1}})
    {
        if (s.next)
            m_Screen->OnNext();
        else
            m_Screen->OnBack();
        EXPECT_EQ(m_Screen->curHeroCid, s.cid);
    }
    EXPECT_EQ(PendingTips().size(), 4u) << "stepping onto the highest hero tips again";
}

TEST_F(HeroAdvancedTest, AfterAnAdvanceTheCardShowsTheAdvancedRow)
{
    Own({kThreeMaterials + 1}, 30, 0, {});
    m_Screen->PlayAnim();
    EXPECT_TRUE(m_Screen->anim_heroCard->get_gameObject()->get_activeSelf());
}

TEST_F(HeroAdvancedTest, AHeroTheTablesLackShowsEmptyColumnsAndSlots)
{
    Own({kNoNext}, 30, 0, {});
    // No row has the id 4713. The calls below have to come through with neither the current row
    // nor the next found.
    Record(1)->hero->set_ActorId(4713);
    m_Screen->Init();
    m_Screen->OnAdvanced();
    EXPECT_EQ(Label(m_Screen->lb_r_con), "");
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Slot(i)->itemId, 0u);
    // A row whose next the tables lack: the gains stay empty.
    Record(1)->hero->set_ActorId(kNoNext);
    // Row 9 itself exists, so its level requirement is written although there is no next row to
    // compare with.
    m_Screen->ShowInfo();
    EXPECT_EQ(Label(m_Screen->lb_r_con), "");
    EXPECT_NE(Label(m_Screen->lb_needLv), "");
}

TEST_F(HeroAdvancedTest, TheModelSequenceEndsAfterAFailedDownloadAndCannotStartOver)
{
    // Binds the engine's data path to a folder that does not exist, so no downloaded model can be
    // found there. The static makes the binding happen once in the process, and it stays in force
    // after this test.
    static const bool bound = tavrec::vm::InternalCalls::Add(
        "OvrinEngine.Application::get_persistentDataPath()",
        reinterpret_cast<const void*>(+[]() -> TavrecString* { return tavrec::vm::String::New("/nonexistent/hero-advanced-test"); }));
    (void)bound;
    Own({kThreeMaterials}, 30, 0, {});
    Ref<HeroProperty> record = Record(1);
    record->cardName = Text("no_such_model");
    Ref<engine::GameObject> stale = MakeObject("OldLeft", m_Screen->sp_heroBg_left->get_gameObject());
    m_Screen->go_heroModel_L = stale.Get();
    // The test steps the sequence itself instead of starting it as a coroutine, so it can look at
    // the state between two steps.
    Ref<tavrec::vm::corlib::IEnumerator> steps = m_Screen->InitHeroModel();
    try
    {
        EXPECT_TRUE(steps->MoveNext()) << "waits for the download";
    }
    catch (const TavrecExceptionWrapper& e)
    {
        FAIL() << Utf8(tavrec::vm::Exception::MessageOf(e.GetException()));
    }
    // Destroying takes effect at the end of a frame, so one has to pass before the check.
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(stale)) << "the left model goes at the start";
    bool done = false;
    // The frames between the steps let the download run to its failure. The limit of 40 turns a
    // sequence that does not end into a failed check instead of a hang.
    for (int i = 0; i < 40 && !done; ++i)
    {
        done = !steps->MoveNext();
        if (!done)
            Frame();
    }
    EXPECT_TRUE(done);
    // No bundle and no packaged model in the fixture: nothing is placed.
    EXPECT_FALSE(engine::Object::op_Implicit(m_Screen->go_heroModel_R));
    // An iterator sequence cannot be rewound: Reset throws, so a new run needs a new call to
    // InitHeroModel.
    EXPECT_THROW(steps->Reset(), TavrecExceptionWrapper);
}

TEST_F(HeroAdvancedTest, TheAwakeningPopupTakesThePlayersFirstStackAndAlwaysSends)
{
    Ref<engine::GameObject> go = MakeObject("Awake");
    Ref<gameui::UIHeroAwakeCompound> popup = Add<gameui::UIHeroAwakeCompound>(go);
    // Two stacks of Stone B: the popup has to take 60 with its 4, and not add the 9 of stack 61.
    Own({kThreeMaterials}, 1, 0, {{60, kStoneB, 4}, {61, kStoneB, 9}});
    struct Case
    {
        uint32_t itemId, netId, num;
    };
    // The popup is used again for Stone A, which the bag lacks, so the 60 and 4 from before have
    // to be cleared to 0.
    for (const Case& c : {Case{kStoneB, 60, 4}, Case{kStoneA, 0, 0}})
    {
        SCOPED_TRACE(c.itemId);
        popup->Init(c.itemId);
        EXPECT_EQ(popup->netId, c.netId);
        EXPECT_EQ(popup->num, c.num);
        gamenet::NetworkMgr::recMsgId = 0;
        popup->OnCompound();
        // 34 is the compound request. It goes out for the missing stack too, with id 0 in the
        // body.
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 34);
        EXPECT_EQ(msg::CompoundItem::Deserialize(SentBody())->get_Id(), c.netId);
    }
}

// An advance against the double of heroes.json (Brook Healer, Cid 22, raised to level 20 and given
// the materials before the sign-in): the one request, the double's answers (the spent stacks, the
// silver, the hero as the next actor a quality up), and the screen redrawn with the advanced hero
// and its card shown, as the player sees them.
TEST_F(HeroAdvancedTest, AnAdvanceAgainstTheDoubleShowsTheNextActorAndSpendsTheCost)
{
    // The world's actors, with the content's costs for Brook Healer (103 to 104).
    for (uint32_t id : {101u, 102u, 105u, 106u})
        AddHero(id, 2, 30, 3000, {});
    // The advance asks for level 20, 2000 silver and two each of Stone A and Stone B; the double's
    // world is set to meet this below.
    AddHero(103, 2, 20, 2000, {{kStoneA, 2}, {kStoneB, 2}});
    AddHero(104, 3, 20, 2000, {});
    // Own() is not used here, so the talent list 40 is named in the rows themselves.
    for (uint32_t id : {101u, 102u, 103u, 104u, 105u, 106u})
        RowOf(id)->Gift = 40;
    // The hero records the sign-in builds name each row's skill (0 here).
    struct SkillsKept
    {
        tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroSkill>>> was{ConfigsData::cfg_HeroSkill.Get()};
        // Puts the skill table back when the test ends, also when an ASSERT leaves early. Declared
        // before the session, this object is destroyed after it, so the table lasts as long as the
        // session.
        ~SkillsKept() { ConfigsData::cfg_HeroSkill = was.Get(); }
    } skillsKept;
    ConfigsData::cfg_HeroSkill = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::HeroSkill>>>();
    ConfigsData::cfg_HeroSkill->Set(0u, New<ConfigsData::HeroSkill>());
    DoubleSession session(OVRIN_GAME_WORLDS "/heroes.json", "city-rook", [] { Frame(); });
    ASSERT_TRUE(session.Started());
    // Set before the sign-in: level 20 is exactly what row 103 asks for, 2500 silver is 500 above
    // the price, and the bag holds 2 of Stone A and 5 of Stone B where 2 of each are needed.
    for (const char* command : {R"({"cmd": "world", "op": "set", "path": "players.10001.heroes.1.Lv", "value": 20})",
                                R"({"cmd": "world", "op": "set", "path": "players.10001.Silver", "value": 2500})",
                                R"({"cmd": "world", "op": "set", "path": "players.10001.bag", "value": [{"NetId": 51, "ItemId": 3001, "Num": 2}, )"
                                R"({"NetId": 52, "ItemId": 3002, "Num": 5}]})"})
        ASSERT_EQ(session.Server().Command(command), R"({"ok": true})");
    ASSERT_TRUE(session.Until([] {
        Ref<HeroProperty> record = Record(22);
        return UIGlobal::playerdata->get_PlayerId() == 10001 && record.Get() != nullptr && UIGlobal::itemData->get_Items()->Count() == 2;
    })) << "not signed in";
    UIGlobal::openUI->Add(gameui::UI::HEROADVANCE);
    m_Screen->curHeroCid = 22;
    m_Screen->Init();
    ASSERT_TRUE(Slot(0)->isEnough && Slot(1)->isEnough) << Label(Slot(0)->lb_num) << " " << Label(Slot(1)->lb_num);
    // Drops the calls from the sign-in and the first fill, so PlayAnim below can only come from
    // the advance.
    gameui::ClearRecordedCalls();
    m_Screen->OnAdvanced();
    ASSERT_TRUE(session.AnsweredWhen([] { return Record(22)->hero->get_ActorId() == 104; })) << "no advance";
    // The quality is the hero's own in the double's world, one up from 5; row 104 has quality 3.
    EXPECT_EQ(Record(22)->hero->get_Quality(), 6u);
    EXPECT_EQ(UIGlobal::playerdata->get_Silver(), 500u);
    const std::vector<std::string> calls = gameui::RecordedCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "UIHeroAdvanced.PlayAnim"), calls.end()) << ::testing::PrintToString(calls);
    EXPECT_TRUE(m_Screen->anim_heroCard->get_gameObject()->get_activeSelf());
    EXPECT_NE(Label(m_Screen->lb_l_name).find("Hero104"), std::string::npos) << Label(m_Screen->lb_l_name);
    EXPECT_EQ(Label(Slot(0)->lb_num), "") << "104 has no advancement cost";
    // The double's log shows the request as it arrived: the hero is named by its cid 22, not by
    // its actor.
    const std::string log = session.Log();
    EXPECT_NE(log.find(R"("body": {"Netid": 22}, "fault": "", "id": 47, "name": "ID_HeroAdvance", "refused": "")"), std::string::npos)
        << log;
    const std::string world = session.Server().Command(R"({"cmd": "world", "op": "get"})");
    // Stack 52 went from 5 to 3. Stack 51 held exactly the 2 needed and is removed rather than
    // left at 0.
    EXPECT_NE(world.find(R"("NetId": 52, "ItemId": 3002, "Num": 3)"), std::string::npos) << world;
    EXPECT_EQ(world.find(R"("NetId": 51)"), std::string::npos) << "the used-up stack is gone: " << world;
}
}
}
