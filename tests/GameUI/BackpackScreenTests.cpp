// The bag's kind lists and index as the item answers keep them, the backpack screen with its sale
// box and the compound screen over prefab-like set-ups: the slot count against the bag, the tabs'
// contents and orders, the selection, the use, sale and compound actions with their checks, the
// ring and result, the roulette, and the dispatcher's refreshes after their answers.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/CompoundItem.tav.h"
#include "Game/Msg/Classes/DeleteItem.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemChange.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SaleItem.tav.h"
#include "Game/Msg/Classes/UseItem.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Bag/UIBackSackManager.tav.h"
#include "Game/UI/Bag/UIBackSackSale.tav.h"
#include "Game/UI/Bag/UICompound.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Items/UIItemInfoBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIBackSack;
using gameui::UIBackSackManager;
using gameui::UIBackSackSlot;
using gameui::UIGlobal;
using Items = tavrec::vm::corlib::List<Ref<msg::Item>>;
using Tab = UIBackSackManager::Type;

// Item ids by kind.
constexpr uint32_t kSword = 3001, kGemA = 4001, kGemB = 4002, kDebris = 5001, kStone = 6001, kPotion = 7001,
                   kColourful = 7002, kPieceA = 8001, kPieceB = 8002, kTreasure = 9001, kOddKind = 9901, kOddType = 9902,
                   kUnknown = 9999;

// One stack the server would report: the record's own id, the table row it refers to and the
// count. The tests fill it by position and the three fields have the same type, so swapped numbers
// would still compile. {2, kGemA, 3} is record 2, three pieces of item 4001.
struct Stack
{
    uint32_t netId, itemId, num;
};

// Each call creates a new record, so two calls with the same numbers give equal contents but
// different objects. The deletion test depends on that: a copy of a listed record is not taken for
// the record itself.
Ref<msg::Item> MakeItem(const Stack& s)
{
    auto item = tavrec::vm::New<msg::Item>();
    item->set_NetId(s.netId);
    item->set_ItemId(s.itemId);
    item->set_Num(s.num);
    return item;
}

// Base for both screens' tests. It supplies an item table with one or two rows for each kind, an
// index of its own in place of the shared static one, and a log capture that lasts the whole test.
// Derived fixtures call its SetUp first and its TearDown last, because they build on these rows
// and on the reset UIGlobal.
class BagTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        m_Log.emplace();
        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> indexWas = UIBackSack::items;
        // The index is static and outlives the test, so the one found here is kept in a root and
        // put back in TearDown. The test then works on an empty dictionary and leaves no records
        // behind for other tests.
        m_IndexWas = indexWas.Get();
        UIBackSack::items = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>>();
        // Type and Stype decide which kind list an item joins. Type 1 is equipment. Under type 2,
        // Stype 1 is usable, 2 material, 3 debris, 4 hero piece, 5 jewel and 6 treasure, while
        // Sstype 1016 turns a usable item into a colourful gem. The last two rows, type 2 with
        // Stype 7 and type 3, match no list on purpose.
        AddItem(kSword, "Sword", "icon_sword", [](Row& r) { r.Type = 1, r.Stype = 1, r.Quality = 4, r.SalePrice = 100; });
        AddItem(kGemA, "Ruby", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 5, r.Quality = 2, r.composeValue = 3; });
        AddItem(kGemB, "Jade", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 5, r.Quality = 3; });
        AddItem(kDebris, "Shard", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 3, r.hasDebrisIcon = 1; });
        AddItem(kStone, "Stone", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 2, r.Quality = 1; });
        // Level 30 and price 30 are what the use and sale tests count with: the player starts at
        // level 29, one short, and two potions sell for 60. Changing either number changes the
        // expected tips and totals.
        AddItem(kPotion, "Potion", "icon_missing", [](Row& r) { r.Type = 2, r.Stype = 1, r.Lv = 30, r.SalePrice = 30, r.Quality = 1; });
        AddItem(kColourful, "Prism", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 1, r.Sstype = 1016; });
        AddItem(kPieceA, "SoulA", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 4, r.composeValue = 10; });
        AddItem(kPieceB, "SoulB", "icon_stone", [](Row& r) { r.Type = 2, r.Stype = 4, r.composeValue = 5; });
        AddItem(kTreasure, "Chest", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 6; });
        AddItem(kOddKind, "Odd", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 7; });
        AddItem(kOddType, "Other", "icon_gem", [](Row& r) { r.Type = 3, r.Stype = 1; });
    }
    void TearDown() override
    {
        // Undone in roughly the reverse order of SetUp: the old index goes back and the log
        // capture ends before the base fixture takes its own set-up down.
        UIBackSack::items = m_IndexWas.Get();
        m_Log.reset();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // The player's bag as the full item answer leaves it.
    static void Hold(std::initializer_list<Stack> stacks)
    {
        auto items = tavrec::vm::New<Items>();
        for (const Stack& s : stacks)
            items->Add(MakeItem(s));
        auto data = tavrec::vm::New<msg::ItemData>();
        data->set_Items(items);
        // The static has to be set before ItemClassify, which takes no argument and sorts the
        // current bag into the kind lists. InitItem then builds the index by item id from the same
        // data. Both steps are needed for a bag whose lists and index agree.
        UIGlobal::itemData = data;
        UIBackSack::ItemClassify();
        UIBackSack::InitItem(data);
    }
    // The bag with the count of items of one kind: the grid only counts them.
    static void HoldMany(int count)
    {
        auto items = tavrec::vm::New<Items>();
        // The NetIds run from 100, so a count of 30 gives 100 to 129. The items are materials
        // because the ALL tab shows that kind; equipment or hero pieces would be filtered out
        // there and leave the grid without items to show.
        for (int i = 0; i < count; ++i)
            items->Add(MakeItem({uint32_t(100 + i), kStone, 1}));
        auto data = tavrec::vm::New<msg::ItemData>();
        data->set_Items(items);
        UIGlobal::itemData = data;
        UIBackSack::ItemClassify();
        UIBackSack::InitItem(data);
    }
    // "netId" of each item of the list, in order.
    static std::vector<uint32_t> NetIds(Ref<Items> list)
    {
        std::vector<uint32_t> ids;
        // The null test comes first in the condition, so a list that does not exist reads as empty
        // instead of being dereferenced.
        for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
            ids.push_back(Ref<msg::Item>(list->Get(i))->get_NetId());
        return ids;
    }
    static Ref<msg::Item> Indexed(uint32_t itemId)
    {
        Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> index = UIBackSack::items;
        Ref<msg::Item> item;
        // Looks the record up by item id, not by NetId. A test that goes on to read the result's
        // NetId needs the id to be present in the index.
        index->TryGetValue(itemId, &item);
        return item;
    }
    static Ref<msg::Item> BagItem(int at)
    {
        Ref<msg::ItemData> data = UIGlobal::itemData;
        return data->get_Items()->Get(at);
    }

    // The bag's slot prefab, under an inactive holder.
    Ref<engine::GameObject> MakeSlotTemplate()
    {
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // An inactive parent keeps the template's scripts from waking, while the template's own
        // active flag stays on. A copy placed under an active parent is therefore live at once,
        // without being switched on.
        prefabs->SetActive(false);
        Ref<engine::GameObject> slotGo = MakeObject("Slot", prefabs);
        Ref<UIBackSackSlot> slot = Add<UIBackSackSlot>(slotGo);
        slot->sp_icon = MakeSprite(slotGo, itemAtlas, "icon_sword", 1);
        slot->sp_quatily = MakeSprite(slotGo, itemAtlas, "icon_sword", 2);
        slot->lb_num = Add<uikit::UILabel>(MakeObject("Num", slotGo));
        slot->tg_toggle = Add<uikit::UIToggle>(slotGo);
        slot->sp_currentSp = MakeSprite(slotGo, itemAtlas, "icon_gem", 3);
        slot->tg_toggle->activeSprite = slot->sp_currentSp.Get();
        // Slots share toggle group 2 and the tabs group 1, so choosing an item switches off the
        // other slots but leaves the chosen tab alone. The toggle drives the alpha of the sprite
        // set above, which is how a test can see that a slot is marked.
        slot->tg_toggle->group = 2;
        slot->go_debris = MakeObject("Debris", slotGo);
        return slotGo;
    }
    // Sends the message straight to the widget's object, without a pointer or a hit test. Whatever
    // handlers the screen has wired up run as they would after a real click, so a button must have
    // been wired before it is clicked here.
    static void Click(Ref<engine::Component> widget) { widget->SendMessage(Text("OnClick")); }
    static std::string LabelOf(Ref<uikit::UILabel> label) { return Utf8(label->get_text()); }
    // The answer as the dispatcher gets it from the server.
    template <class Message>
    void Answer(int id, Ref<Message> body)
    {
        Ref<engine::GameObject> network = MakeObject("Network");
        network->SetActive(false); // its start-up is the network tests' business
        Ref<gamenet::NetworkMgr> dispatcher = Add<gamenet::NetworkMgr>(network);
        // The body goes through bytes, so the dispatcher parses records of its own and the bag
        // does not end up sharing the test's objects. Nothing ties the id to the message type: the
        // caller has to pair them, as in 20 with ItemChange and 21 with DeleteItem.
        dispatcher->AnsNetWork(id, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(Message::SerializeToBytes(body)));
        // Destroyed at once, not at the end of the frame, so a second answer in the same test does
        // not find the first dispatcher still there.
        engine::Object::DestroyImmediate(network);
    }

    std::optional<ovrintest::LogCapture> m_Log;

private:
    // Holds the replaced index as a root, since during the test the static no longer refers to it.
    tavrec::gc::Root<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> m_IndexWas;
};

TEST_F(BagTest, EveryItemGoesToTheListItsRowNamesInTheBagsOrder)
{
    // Thirteen stacks, of which ten reach a list. Records 9 and 11 have rows whose kind belongs to
    // no list, and record 10 has no row at all. Sword and ruby come twice, so the expected lists
    // also prove that the bag's order is kept within a kind.
    Hold({{1, kSword, 1}, {2, kGemA, 3}, {3, kColourful, 1}, {4, kPotion, 2}, {5, kStone, 4}, {6, kDebris, 1},
          {7, kPieceA, 2}, {8, kTreasure, 1}, {9, kOddKind, 1}, {10, kUnknown, 1}, {11, kOddType, 1}, {12, kGemA, 5},
          {13, kSword, 1}});
    struct Case
    {
        const char* list;
        // The list, read when the case runs (a native struct holds no managed reference).
        Ref<Items> (*items)();
        std::vector<uint32_t> netIds;
    };
    const Case cases[] = {
        {"equipment", [] { return Ref<Items>(UIGlobal::equipData.Get()); }, {1, 13}},
        {"colourful gems (kind 1016)", [] { return Ref<Items>(UIGlobal::colourfulGemDate.Get()); }, {3}},
        {"usable items", [] { return Ref<Items>(UIGlobal::consumeData.Get()); }, {4}},
        {"materials", [] { return Ref<Items>(UIGlobal::stuffData.Get()); }, {5}},
        {"debris", [] { return Ref<Items>(UIGlobal::debrisData.Get()); }, {6}},
        {"hero pieces", [] { return Ref<Items>(UIGlobal::adamWarData.Get()); }, {7}},
        {"jewels, two stacks of one item", [] { return Ref<Items>(UIGlobal::gemData.Get()); }, {2, 12}},
        {"treasures", [] { return Ref<Items>(UIGlobal::treasureData.Get()); }, {8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetIds(c.items()), c.netIds) << c.list;
    EXPECT_TRUE(m_Log->HasMessageContaining("找不到cfg_ItemData ID=9999")) << "the unknown item is logged and left out";
    // The index keeps the later of two stacks; the counts held sum them.
    EXPECT_EQ(Indexed(kGemA)->get_NetId(), 12u);
    // Records 2 and 12 hold 3 and 5 rubies, which makes 8, although the index knows only record 12
    // with its 5. The count must therefore come from the stacks and not from the index.
    EXPECT_EQ(UIBackSack::HeldCount(kGemA), 8u);
    EXPECT_EQ(UIBackSack::HeldCount(kPotion), 2u);
    EXPECT_EQ(UIBackSack::HeldCount(kPieceB), 0u);

    // A rebuild keeps the list objects: screens hold them.
    Ref<Items> gems = UIGlobal::gemData;
    Hold({{20, kGemB, 1}});
    // Same object, new contents: the reference taken before the rebuild now lists record 20 alone,
    // so 2 and 12 were cleared and not appended to. The equipment list, which held 1 and 13, is
    // emptied too although the new bag has no item of that kind.
    EXPECT_EQ(UIGlobal::gemData.Get(), gems.Get());
    EXPECT_EQ(NetIds(gems), (std::vector<uint32_t>{20}));
    EXPECT_TRUE(NetIds(UIGlobal::equipData.Get()).empty());
}

TEST_F(BagTest, ChangesAdditionsAndDeletionsFollowTheKindAndTheRecord)
{
    // The jewel list starts as records 1, 2 and 3, with rubies at both ends. The steps below build
    // on each other, so every expected list includes the changes before it.
    Hold({{1, kGemA, 3}, {2, kGemB, 1}, {3, kGemA, 5}});
    Ref<Items> gems = UIGlobal::gemData;
    Ref<tavrec::vm::corlib::Dictionary<uint32_t, Ref<msg::Item>>> index = UIBackSack::items;

    // A change takes the place of the first item of its id, whatever its NetId.
    Ref<msg::Item> changed = MakeItem({3, kGemA, 4});
    // The change names record 3, but the first ruby in the list is record 1, so place 0 is
    // replaced and the old record 3 stays at the end. The NetIds then read 3, 2, 3, which is why 3
    // shows up twice in the lists expected below.
    UIBackSack::ItemChange(changed);
    EXPECT_EQ(Ref<msg::Item>(gems->Get(0)).Get(), changed.Get());
    EXPECT_EQ(Indexed(kGemA).Get(), changed.Get());
    // An item whose id is in no list yet changes only the index.
    Ref<msg::Item> stone = MakeItem({9, kStone, 2});
    UIBackSack::ItemChange(stone);
    EXPECT_TRUE(NetIds(UIGlobal::stuffData.Get()).empty());
    EXPECT_EQ(Indexed(kStone).Get(), stone.Get());
    // An addition goes to the end of its list; one of no list only to the index.
    UIBackSack::AddItem(MakeItem({10, kGemB, 2}));
    UIBackSack::AddItem(MakeItem({11, kOddKind, 2}));
    EXPECT_EQ(NetIds(gems), (std::vector<uint32_t>{3, 2, 3, 10}));
    EXPECT_TRUE(index->ContainsKey(kOddKind));
    // A deletion removes the id from the index though another stack is held, and from the list
    // only the very record.
    UIBackSack::DeleteItem(MakeItem({2, kGemB, 1}));
    // Two stacks of jade, records 2 and 10, are still listed at this point. The index has one
    // entry an item id, so the deletion takes that entry away for both.
    EXPECT_FALSE(index->ContainsKey(kGemB));
    EXPECT_EQ(NetIds(gems), (std::vector<uint32_t>{3, 2, 3, 10})) << "a record of the same NetId is not the one listed";
    // Passing the listed object itself makes the difference: the copy with NetId 2 above left the
    // list as it was, and this one takes the entry out, leaving 3, 3 and 10.
    UIBackSack::DeleteItem(gems->Get(1));
    EXPECT_EQ(NetIds(gems), (std::vector<uint32_t>{3, 3, 10}));
    // Nothing to do for no record or an id without a row (the lookup logs it).
    UIBackSack::ItemChange(nullptr);
    UIBackSack::DeleteItem(MakeItem({12, kUnknown, 1}));
    EXPECT_EQ(NetIds(gems), (std::vector<uint32_t>{3, 3, 10}));
}

TEST_F(BagTest, AnAnswerWithAnItemTheTableLacksSaysSoOnceAndListsTheRest)
{
    Hold({{1, kGemA, 1}});
    auto change = tavrec::vm::New<msg::ItemChange>();
    auto changed = tavrec::vm::New<Items>();
    // The unknown item comes first on purpose. If it stopped the work, the new jade and the
    // changed ruby after it would be missing from the lists checked below.
    changed->Add(MakeItem({2, kUnknown, 4}));
    changed->Add(MakeItem({3, kGemB, 2}));
    changed->Add(MakeItem({1, kGemA, 6}));
    change->set_Items(changed);
    Answer(20, change);
    EXPECT_EQ(m_Log->CountMessagesContaining("找不到cfg_ItemData ID=9999"), 1u);
    EXPECT_EQ(NetIds(UIGlobal::gemData.Get()), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(UIBackSack::HeldCount(kGemA), 6u);
    // Counts are taken from the bag's stacks, so an item with no row still counts its 4 pieces.
    // The kind lists need the row and leave it out.
    EXPECT_EQ(UIBackSack::HeldCount(kUnknown), 4u) << "held, though no list shows it";
    // The same answer twice leaves the bag as once.
    Answer(20, change);
    EXPECT_EQ(NetIds(UIGlobal::gemData.Get()), (std::vector<uint32_t>{1, 3}));
    Ref<msg::ItemData> data = UIGlobal::itemData;
    // One ruby at the start plus the unknown item and the jade make three records. The second
    // answer finds them all there and updates them; appending again would have raised the count.
    EXPECT_EQ(data->get_Items()->Count(), 3);
}

// The screen over a prefab-like set-up: a slot template, the tab toggles (ALL on), the information
// panel, the sale box and the animations, with the box manager for tips.
class BackpackTest : public BagTest
{
protected:
    // Builds the screen on an inactive object, sets every field a prefab would carry, then
    // activates it and runs one frame. Activation runs the scripts' Awake, and the frame runs
    // Start. Fields set after that would come too late for whatever these read.
    void SetUp() override
    {
        BagTest::SetUp();
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Lv(29);
        player->set_Silver(12345);
        player->set_Gold(67);
        UIGlobal::playerdata = player;

        Ref<engine::GameObject> slotGo = MakeSlotTemplate();

        Ref<engine::GameObject> go = MakeObject("Bag");
        go->SetActive(false);
        m_Screen = Add<UIBackSackManager>(go).Get();
        m_Screen->go_slot = slotGo;
        m_Screen->itemPanel = Add<uikit::UIPanel>(MakeObject("Items", go));
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", m_Screen->itemPanel->get_gameObject()));
        m_Screen->buttonGrid = Add<uikit::UIGrid>(MakeObject("Tabs", go));
        const Tab tabs[] = {Tab::ALL, Tab::GEM, Tab::DEBRIS, Tab::ADAMWAR, Tab::STUFF, Tab::CONSUME, Tab::TREASURE};
        for (Tab tab : tabs)
        {
            auto entry = tavrec::vm::New<UIBackSackManager::Directory>();
            entry->toggle = Add<uikit::UIToggle>(MakeObject("Tab", m_Screen->buttonGrid->get_gameObject()));
            entry->toggle->group = 1;
            // One tab alone starts switched on, as the group allows a single choice. The screen
            // therefore opens on ALL, which the tests' first expected lists take for granted.
            entry->toggle->startsActive = tab == Tab::ALL;
            entry->type = tab;
            m_Screen->toggleList->Add(entry);
        }
        auto label = [this, &go](const char* name) { return Add<uikit::UILabel>(MakeObject(name, go)); };
        m_Screen->lb_backsackSize = label("Size");
        m_Screen->lb_gold = label("Gold");
        m_Screen->lb_silver = label("Silver");

        Ref<engine::GameObject> info = MakeObject("Info", go);
        Ref<gameui::UIItemInfoBase> card = Add<gameui::UIItemInfoBase>(info);
        card->sp_itemIcon = MakeSprite(info, itemAtlas, "icon_gem", 4);
        card->sp_itemColor = MakeSprite(info, itemAtlas, "icon_gem", 5);
        for (Ref<uikit::UILabel>* text : {&card->lb_quality, &card->lb_name, &card->lb_info, &card->lb_function, &card->lb_sellMoney,
                                          &card->lb_num, &card->lb_stype})
            *text = Add<uikit::UILabel>(MakeObject("Line", info));
        card->go_stype = MakeObject("Stype", info);
        m_Screen->go_info = info;
        m_Screen->itemMsg = card;
        auto button = [this, &go](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        m_Screen->bt_use = button("Use");
        m_Screen->bt_sell = button("Sell");
        m_Screen->bt_compound = button("Compound");

        Ref<engine::GameObject> animGo = MakeObject("Anim", go);
        m_Screen->anim = Add<gameui::UIBagAnimation>(animGo);
        m_Screen->anim->tp_slot = Add<uikit::TweenPosition>(m_Screen->itemPanel->get_gameObject());
        // The slide animation sits on the item panel itself. Disabled here, it does not play
        // merely because the object becomes active.
        m_Screen->anim->tp_slot->set_enabled(false);
        m_Screen->anim->clonePanel = MakeObject("Clones", go);
        m_Screen->anim->go_info = info;

        // The sale box sleeps inactive in the prefab until the first sale.
        Ref<engine::GameObject> popup = MakeObject("SalePopup", go);
        // Inactive before the component is added, so the box's own start-up waits until a sale
        // opens it. That is why the sale tests run a frame after opening it and before pressing
        // its buttons.
        popup->SetActive(false);
        m_Sale = Add<gameui::UIBackSackSale>(popup).Get();
        for (Ref<uikit::UILabel>* text : {&m_Sale->lb_name, &m_Sale->lb_price, &m_Sale->lb_num, &m_Sale->lb_quality, &m_Sale->lb_salePrice})
            *text = Add<uikit::UILabel>(MakeObject("Line", popup));
        m_Sale->sp_color = MakeSprite(popup, itemAtlas, "icon_gem", 6);
        m_Sale->sp_icon = MakeSprite(popup, itemAtlas, "icon_gem", 7);
        for (Ref<uikit::UIButton>* b : {&m_Sale->bt_sale, &m_Sale->bt_add, &m_Sale->bt_subtract, &m_Sale->bt_max})
            *b = Add<uikit::UIButton>(MakeObject("Button", popup));
        m_Screen->go_salePopup = popup;

        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        go->SetActive(true);
        Frame(); // Start
        // Clears whatever start-up may have left in the static. From here on 0 means that nothing
        // was sent, and the tests compare against that.
        gamenet::NetworkMgr::recMsgId = 0;
    }
    void TearDown() override
    {
        // The static references would outlive the destroyed screen, so they are nulled right after
        // it. This happens before the base fixture resets the shared data and puts the old index
        // back, so the screen is gone by then.
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UIBackSackManager::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        gamenet::NetworkMgr::recMsgId = 0;
        BagTest::TearDown();
    }

    void Enter()
    {
        m_Screen->OnEnter();
        // Tips raised by entering are dropped, so that a later look at the pending tips shows just
        // those the test itself caused.
        UIGlobal::commonTips->Clear();
    }
    void ChooseTab(Tab tab)
    {
        for (int32_t i = 0; i < m_Screen->toggleList->Count(); ++i)
            if (Ref<UIBackSackManager::Directory> entry = m_Screen->toggleList->Get(i); entry->type == tab)
                entry->toggle->set_value(true);
    }
    int Slots() const { return m_Screen->itemList->Count(); }
    Ref<UIBackSackSlot> Slot(int at) const { return m_Screen->itemList->Get(at); }
    // The NetIds the filled slots show, in grid order.
    std::vector<uint32_t> Shown() const
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < Slots(); ++i)
            if (Ref<msg::Item> item = Slot(i)->item; item.Get() != nullptr)
                ids.push_back(item->get_NetId());
        return ids;
    }
    // Returns the NetId of the current item, or 0 for no selection. The tests' stacks number from
    // 1, so 0 cannot be mistaken for a record.
    uint32_t Selected() const
    {
        Ref<msg::Item> item = m_Screen->curItem;
        return item.Get() != nullptr ? item->get_NetId() : 0;
    }
    // The animation leaves a copy of the information under this panel each time the information
    // changes. Tests take the number first and compare the difference, since entering the screen
    // may already have added some.
    int InfoCopies() const { return m_Screen->anim->clonePanel->get_transform()->get_childCount(); }

    tavrec::gc::Root<UIBackSackManager> m_Screen;
    tavrec::gc::Root<gameui::UIBackSackSale> m_Sale;
};

TEST_F(BackpackTest, TheGridHoldsTheBagPlusThreeRowsAndNeverMoreThan200Slots)
{
    struct Case
    {
        int items, slots;
    };
    // The expected numbers count full rows of six. 185 items fill 30 rows, and three more make 33
    // rows or 198 slots. 186 fill 31, and 34 rows would be 204, so the limit of 200 applies. An
    // empty bag still gets its three rows, 18 slots.
    for (const Case& c : {Case{0, 18}, Case{30, 48}, Case{185, 198}, Case{186, 200}, Case{240, 200}})
    {
        SCOPED_TRACE(c.items);
        HoldMany(c.items);
        Enter();
        EXPECT_EQ(Slots(), c.slots);
        EXPECT_EQ(m_Screen->slotList->Count(), c.slots);
        // The label shows the true number of items, not the number of slots: with 240 items it
        // reads 240/200 although the grid stops at 200.
        EXPECT_EQ(LabelOf(m_Screen->lb_backsackSize), "背包容量 " + std::to_string(c.items) + "/200");
        // Leaving clears the grid, so each case builds it from nothing. Without this the next case
        // would measure how the grid grows, which is a separate test.
        m_Screen->OnExit();
        EXPECT_EQ(Slots(), 0);
    }
    // An empty bag shows no information and empty, disabled slots.
    HoldMany(0);
    m_Screen->curItem = nullptr; // an empty tab keeps the last selection
    Enter();
    EXPECT_FALSE(m_Screen->go_info->get_activeSelf());
    EXPECT_EQ(Selected(), 0u);
    EXPECT_FALSE(Slot(0)->tg_toggle->get_enabled());
    EXPECT_EQ(LabelOf(Slot(0)->lb_num), "");
    EXPECT_EQ(LabelOf(m_Screen->lb_silver), Utf8(gameui::UIMethod::SetNum(12345)));
}

TEST_F(BackpackTest, AGrowingBagAddsSlotsUpTo200)
{
    struct Case
    {
        int before, slotsBefore, after, slotsAfter;
    };
    // Growth on an open screen differs from a fresh build. 25 items no longer fit 24 slots and
    // bring one more row, 30 in all. From 198 slots a whole row would pass the limit, so the grid
    // ends at the bag's size, 199 or 200, and a bag of 230 stops at 200.
    const Case cases[] = {{6, 24, 25, 30}, {180, 198, 199, 199}, {180, 198, 200, 200}, {180, 198, 230, 200}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        HoldMany(c.before);
        Enter();
        ASSERT_EQ(Slots(), c.slotsBefore);
        HoldMany(c.after);
        // ChangeData takes up the rebuilt list for the tab, and SetValue then fills the slots and
        // adds the ones that are missing. Calling them in this order lets the grid grow to the new
        // number and not the old one.
        m_Screen->ChangeData(Tab::ALL);
        m_Screen->SetValue();
        EXPECT_EQ(Slots(), c.slotsAfter);
        // Items past the limit have no slot: with 230 held, 200 are shown and 30 are not.
        EXPECT_EQ(int(Shown().size()), std::min(c.after, 200));
        m_Screen->OnExit();
    }
}

TEST_F(BackpackTest, EachTabShowsItsKindInItsOrder)
{
    Hold({{1, kSword, 1}, {2, kGemB, 1}, {3, kPotion, 2}, {4, kGemA, 3}, {5, kStone, 4}, {6, kDebris, 1}, {7, kPieceA, 2},
          {8, kPieceB, 5}, {9, kTreasure, 1}, {10, kColourful, 1}, {11, kPieceA, 12}});
    Enter();
    // ALL: no equipment, hero pieces or colourful gems; kind ascending, then quality descending.
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{3, 5, 6, 2, 4, 9}));
    EXPECT_EQ(Selected(), 3u) << "the first entry is selected on entry";
    EXPECT_TRUE(Slot(0)->tg_toggle->get_value());
    EXPECT_EQ(Slot(0)->sp_currentSp->get_alpha(), 1.0f);
    struct Case
    {
        Tab tab;
        std::vector<uint32_t> shown;
    };
    // Hero pieces show the rule best. Record 11 has 12 of the 10 needed and record 8 exactly 5 of
    // 5, so both are enough and item id 8001 goes before 8002. Record 7 has 2 of 10 and comes
    // last. The DEBRIS case has to stay last, because the checks after the loop read its slots.
    const Case cases[] = {
        {Tab::GEM, {4, 2}},
        {Tab::ADAMWAR, {11, 8, 7}}, // enough to compound first, then by item id
        {Tab::STUFF, {5}},
        {Tab::CONSUME, {3}},
        {Tab::TREASURE, {9}},
        {Tab::DEBRIS, {6}}, // its own list, not the previous tab's items
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.tab));
        ChooseTab(c.tab);
        EXPECT_EQ(m_Screen->curType, c.tab);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Selected(), c.shown.front());
        EXPECT_TRUE(m_Screen->go_info->get_activeSelf());
    }
    // The kind list itself is sorted: the shared list follows the tab.
    EXPECT_EQ(NetIds(UIGlobal::adamWarData.Get()), (std::vector<uint32_t>{11, 8, 7}));
    // The slot shows the count, the colour frame and the debris mark; equipment no count.
    EXPECT_EQ(LabelOf(Slot(0)->lb_num), "1");
    EXPECT_TRUE(Slot(0)->go_debris->get_activeSelf());
    // The debris tab has one item, so slot 1 is an empty slot; the mark must be off there although
    // the previous tabs filled slots too.
    EXPECT_FALSE(Slot(1)->go_debris->get_activeSelf());
    EXPECT_EQ(Utf8(Slot(0)->sp_icon->get_spriteName()), "icon_stone");
}

TEST_F(BackpackTest, AnEmptyTabClearsTheSelectionAndTheInformation)
{
    Hold({{1, kStone, 4}});
    Enter();
    ASSERT_EQ(Selected(), 1u);
    // Read after entering, so that the difference below belongs to the change of tab alone.
    const int copies = InfoCopies();
    ChooseTab(Tab::GEM);
    EXPECT_EQ(Selected(), 0u);
    EXPECT_FALSE(m_Screen->go_info->get_activeSelf());
    EXPECT_EQ(InfoCopies(), copies + 1) << "the information leaves with its animation";
    EXPECT_FALSE(Slot(0)->tg_toggle->get_enabled());
}

TEST_F(BackpackTest, AClickSelectsTheItemOnceAndTheButtonsFollowItsKind)
{
    // One item for each button state: the potion can be used, the jewel compounded and the stone
    // neither. By kind they stand in slots 0, 1 and 2 as potion, stone and jewel.
    Hold({{1, kPotion, 2}, {2, kStone, 4}, {3, kGemA, 3}});
    Enter();
    ASSERT_EQ(Shown(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(m_Screen->bt_use->get_gameObject()->get_activeSelf()) << "a usable item";
    EXPECT_FALSE(m_Screen->bt_compound->get_gameObject()->get_activeSelf());
    const int copies = InfoCopies();
    Click(Slot(2));
    EXPECT_EQ(Selected(), 3u);
    EXPECT_EQ(m_Screen->itemMsg->itemId, kGemA);
    EXPECT_EQ(m_Screen->itemMsg->itemNum, 3u);
    EXPECT_EQ(m_Screen->itemMsg->itemCid, 3u);
    EXPECT_TRUE(m_Screen->itemMsg->filled) << "the information shows the clicked item";
    EXPECT_FALSE(m_Screen->bt_use->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Screen->bt_compound->get_gameObject()->get_activeSelf()) << "a jewel compounds";
    EXPECT_EQ(InfoCopies(), copies + 1);
    // The selected item again: no animation, nothing changes.
    Click(Slot(2));
    Click(Slot(2));
    EXPECT_EQ(InfoCopies(), copies + 1);
    // Refilling the slots leaves one click handler a slot.
    m_Screen->SetValue();
    m_Screen->SetValue();
    Click(Slot(1));
    // One copy came from choosing the jewel and one from this click on the stone. The repeated
    // clicks and the two refills in between added none.
    EXPECT_EQ(InfoCopies(), copies + 2);
}

TEST_F(BackpackTest, UseNeedsASelectionAndTheItemsLevel)
{
    Hold({{1, kPotion, 2}});
    Enter();
    // Level 29 against the potion's 30.
    Click(m_Screen->bt_use);
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"等级不足"});
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_Lv(30);
    UIGlobal::commonTips->Clear();
    Click(m_Screen->bt_use);
    // The request carries the NetId of the stack, 1, and not the item id 7001, and uses a single
    // piece. At level 30 the player just meets the potion's level, so the limit itself is allowed.
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 18);
    Ref<msg::UseItem> use = msg::UseItem::Deserialize(SentBody());
    EXPECT_EQ(use->get_Id(), 1u);
    EXPECT_EQ(use->get_Num(), 1u);
    EXPECT_EQ(use->get_Target(), 0u);
    // Without a selection neither use nor sale goes further than the tip.
    gamenet::NetworkMgr::recMsgId = 0;
    // Clearing the field by hand is the way to have no selection here, since entering a bag with
    // items selects the first one.
    m_Screen->curItem = nullptr;
    Click(m_Screen->bt_use);
    Click(m_Screen->bt_sell);
    EXPECT_EQ(PendingTips(), (std::vector<std::string>{"请先选择物品", "请先选择物品"}));
    EXPECT_EQ(gamenet::NetworkMgr::recMsgId, 0);
    EXPECT_FALSE(m_Screen->go_salePopup->get_activeSelf());
}

TEST_F(BackpackTest, TheSaleBoxCountsFromOneUpToTheStack)
{
    struct Case
    {
        const char* name;
        Stack stack;
        std::vector<const char*> presses; // "+", "-", "max"
        std::string count, total;
    };
    // Every case starts from a count of 1 at 30 silver each. In the last, two presses of minus
    // stay at 1 and plus gives 2, so the total is 60. In the first, the stack of 1 is lower and
    // upper limit at once, so no press moves the count.
    const Case cases[] = {
        {"a stack of 1", {1, kPotion, 1}, {"+", "+", "-", "max"}, "1/1", "获得银币 30"},
        {"a stack of 5 at its maximum", {1, kPotion, 5}, {"max"}, "5/5", "获得银币 150"},
        {"then one fewer", {1, kPotion, 5}, {"max", "-"}, "4/5", "获得银币 120"},
        {"never below one", {1, kPotion, 5}, {"-", "-", "+"}, "2/5", "获得银币 60"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hold({c.stack});
        Enter();
        Click(m_Screen->bt_sell);
        ASSERT_TRUE(m_Screen->go_salePopup->get_activeSelf());
        EXPECT_EQ(LabelOf(m_Sale->lb_num), "1/" + std::to_string(c.stack.num)) << "every opening starts at one, the first too";
        Frame(); // the box's buttons are wired at its start
        EXPECT_EQ(LabelOf(m_Sale->lb_price), "单价银币 30");
        EXPECT_EQ(LabelOf(m_Sale->lb_salePrice), "获得银币 30");
        EXPECT_EQ(LabelOf(m_Sale->lb_name), "Potion");
        EXPECT_EQ(LabelOf(m_Sale->lb_quality), "品质：1");
        // The presses are turned into strings because comparing the character pointers would
        // compare addresses and not the text. Anything other than plus or minus counts as the
        // maximum button.
        for (const char* press : c.presses)
            Click(std::string(press) == "+" ? m_Sale->bt_add : std::string(press) == "-" ? m_Sale->bt_subtract : m_Sale->bt_max);
        EXPECT_EQ(LabelOf(m_Sale->lb_num), c.count);
        EXPECT_EQ(LabelOf(m_Sale->lb_salePrice), c.total);
        // The box is closed and the screen left before the next case, so each one goes through a
        // true opening, with its count set back to 1.
        m_Screen->go_salePopup->SetActive(false);
        m_Screen->OnExit();
    }
    // A weapon names its part on a second line.
    Hold({{1, kSword, 1}});
    // The ALL tab leaves equipment out, so a weapon cannot be picked by a click here. The test
    // sets the selection itself and has the box fill its labels from it.
    m_Screen->curItem = BagItem(0);
    m_Sale->Init();
    EXPECT_EQ(LabelOf(m_Sale->lb_quality), "品质：4\n部件：武器");
}

TEST_F(BackpackTest, ASaleIsSentAndItsAnswerClosesTheBoxAndKeepsTheSelection)
{
    Hold({{1, kStone, 2}, {2, kPotion, 5}});
    UIGlobal::openUI->Add(gameui::UI::BACKPACK);
    Enter();
    ASSERT_EQ(Shown(), (std::vector<uint32_t>{2, 1})) << "the potion's kind first";
    // The selection moves away and back, so the sale that follows acts on a clicked item and not
    // merely on the one chosen on entry.
    Click(Slot(1));
    Click(Slot(0));
    ASSERT_EQ(Selected(), 2u);
    Click(m_Screen->bt_sell);
    Frame();
    Click(m_Sale->bt_add);
    Click(m_Sale->bt_sale);
    ASSERT_EQ(gamenet::NetworkMgr::recMsgId, 17);
    Ref<msg::SaleItem> sale = msg::SaleItem::Deserialize(SentBody());
    EXPECT_EQ(sale->get_Id(), 2u);
    EXPECT_EQ(sale->get_Num(), 2u);
    // Two potions at 30 silver. The screen remembers the sum when the sale is sent, before any
    // answer has come.
    EXPECT_EQ(m_Screen->saleGetMoney, 60u);
    EXPECT_TRUE(m_Screen->go_salePopup->get_activeSelf()) << "open until the answer";

    // Part of the stack sold: the item stays selected with its new count.
    gamenet::NetworkMgr::msgId = 17;
    auto change = tavrec::vm::New<msg::ItemChange>();
    auto changed = tavrec::vm::New<Items>();
    changed->Add(MakeItem({2, kPotion, 3}));
    change->set_Items(changed);
    Answer(20, change);
    EXPECT_FALSE(m_Screen->go_salePopup->get_activeSelf());
    EXPECT_EQ(Selected(), 2u);
    EXPECT_EQ(m_Screen->itemMsg->itemNum, 3u);
    EXPECT_TRUE(Slot(0)->tg_toggle->get_value());
    EXPECT_EQ(LabelOf(Slot(0)->lb_num), "3");

    // The whole stack sold: it is gone and the tab's first item is selected.
    m_Screen->go_salePopup->SetActive(true);
    auto removal = tavrec::vm::New<msg::DeleteItem>();
    removal->set_NetId(2);
    Answer(21, removal);
    EXPECT_FALSE(m_Screen->go_salePopup->get_activeSelf());
    EXPECT_EQ(Shown(), std::vector<uint32_t>{1});
    EXPECT_EQ(Selected(), 1u);
    EXPECT_EQ(LabelOf(m_Screen->lb_backsackSize), "背包容量 1/200");
    // This static is not among those the fixture's TearDown resets, so the test puts it back
    // itself.
    gamenet::NetworkMgr::msgId = 0;
}

using gameui::UICompound;
using Rewards = tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::TxtFB_Reward>>;

// Jewels 4101 (3 a compound, 500 silver, into 4102), 4102 (the top: no compound) and 4103 (no
// pieces named), and the colourful gem 7002 whose six outcomes are the jewels 4201 to 4206.
constexpr uint32_t kJewel = 4101, kTopJewel = 4102, kOddJewel = 4103, kOutcome = 4201;

// Adds to the bag fixture two reward tables of its own and a compound screen with six ring places,
// a result place and a result popup. Jewels go through the compound table and the colourful gem
// through the general reward table, and the tests follow both ways through the same buttons.
class CompoundTest : public BagTest
{
protected:
    void SetUp() override
    {
        BagTest::SetUp();
        using gamedata::ConfigsData;
        m_CompoundWas = ConfigsData::cfg_compoundReward.Get();
        m_RewardWas = ConfigsData::cfg_Reward.Get();
        // The two reward tables are static configuration. Empty ones take their place for the
        // test, so the outcomes depend on the two rows added below and on nothing else.
        ConfigsData::cfg_compoundReward = tavrec::vm::New<Rewards>();
        ConfigsData::cfg_Reward = tavrec::vm::New<Rewards>();
        AddItem(kJewel, "Garnet", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 5, r.composeValue = 3, r.composeMoney = 500, r.compose = 11; });
        AddItem(kTopJewel, "Diamond", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 5, r.composeValue = 3, r.composeMoney = 900; });
        AddItem(kOddJewel, "Opal", "icon_gem", [](Row& r) { r.Type = 2, r.Stype = 5, r.composeValue = 0, r.composeMoney = 500, r.compose = 11; });
        // Each outcome gets a different Sstype, 1 to 6, while name and kind are the same. The
        // names cannot tell the outcomes apart, so the roulette test goes by position.
        for (uint32_t i = 0; i < 6; ++i)
            AddItem(kOutcome + i, "Facet", "icon_gem", [i](Row& r) { r.Type = 2, r.Stype = 5, r.Sstype = i + 1; });
        Ref<Row> prism = gamedata::ConfigsData::GetItemData(kColourful);
        // Links the gem to row 21 of the reward table. The base fixture leaves it unset, as the
        // bag tests do not need the outcomes.
        prism->Value = 21;
        AddRewards(ConfigsData::cfg_compoundReward.Get(), 11, {kTopJewel});
        AddRewards(ConfigsData::cfg_Reward.Get(), 21, {kOutcome, kOutcome + 1, kOutcome + 2, kOutcome + 3, kOutcome + 4, kOutcome + 5});
        auto player = tavrec::vm::New<msg::PlayerData>();
        player->set_Silver(1200);
        player->set_Gold(9);
        UIGlobal::playerdata = player;

        Ref<engine::GameObject> slotGo = MakeSlotTemplate();
        Ref<engine::GameObject> go = MakeObject("Compound");
        go->SetActive(false);
        m_Screen = Add<UICompound>(go).Get();
        m_Screen->go_slot = slotGo;
        m_Screen->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        auto place = [this, &go](const char* name) {
            Ref<engine::GameObject> at = MakeObject(name, go);
            Ref<gameui::UICompoundItem> shown = Add<gameui::UICompoundItem>(at);
            shown->sp_icon = MakeSprite(at, itemAtlas, "icon_sword", 1);
            shown->lb_name = Add<uikit::UILabel>(MakeObject("Name", at));
            return shown;
        };
        for (int i = 0; i < 6; ++i)
        {
            m_Screen->item_bf->Add(place("Place"));
            Ref<engine::GameObject> frame = MakeObject("Frame", go);
            // The frames stand at x = 0 to 5, so the marker's x alone tells which of them the
            // roulette stopped on.
            frame->get_transform()->set_position(engine::Vector3{float(i), 2.0f, 0.0f});
            m_Screen->compSlot->Add(frame);
        }
        m_Screen->item_af = place("Result");
        auto button = [this, &go](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        m_Screen->bt_compound = button("Compound");
        m_Screen->bt_add = button("Add");
        m_Screen->bt_sub = button("Sub");
        m_Screen->bt_max = button("Max");
        auto label = [this, &go](const char* name) { return Add<uikit::UILabel>(MakeObject(name, go)); };
        m_Screen->lb_compound = label("Caption");
        m_Screen->lb_num = label("Num");
        m_Screen->lb_money = label("Money");
        m_Screen->lb_silver = label("Silver");
        m_Screen->lb_gold = label("Gold");
        m_Screen->moveAmin = MakeObject("Marker", go);
        m_Screen->aminCollider = MakeObject("Blocker", go);
        // Starts switched off, which lets the roulette test read the blocker's state as a sign
        // that the wheel is turning.
        m_Screen->aminCollider->SetActive(false);
        Ref<engine::GameObject> popup = MakeObject("Result", go);
        m_Screen->compInfo = Add<gameui::UICompoundPopupInfo>(popup);
        m_Screen->compInfo->ui_item = MakeObject("Item", popup);
        m_Screen->compInfo->ui_item->SetActive(false);
        m_Screen->compInfo->ui_hero = MakeObject("Hero", popup);
        m_Screen->compInfo->ui_hero->SetActive(false);
        Ref<engine::GameObject> card = MakeObject("Card", m_Screen->compInfo->ui_item);
        m_Screen->compInfo->itemMsg = Add<gameui::UIItemBase>(card);
        m_Screen->compInfo->itemMsg->sp_icon = MakeSprite(card, itemAtlas, "icon_sword", 2);
        m_Screen->compInfo->itemMsg->lb_name = Add<uikit::UILabel>(MakeObject("Name", card));
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        gameui::UIBoxManager::instance = Add<gameui::UIBoxManager>(boxes).Get();
        go->SetActive(true);
        Frame(); // Start
        gamenet::NetworkMgr::recMsgId = 0;
    }
    void TearDown() override
    {
        if (engine::Object::op_Implicit(m_Screen.Get()))
            engine::Object::DestroyImmediate(m_Screen->get_gameObject());
        UICompound::instance = nullptr;
        gameui::UIBoxManager::instance = nullptr;
        gamenet::NetworkMgr::recMsgId = 0;
        gamenet::NetworkMgr::msgId = 0;
        // The screen is destroyed before the configuration tables go back, and the base fixture's
        // own clean-up comes last.
        gamedata::ConfigsData::cfg_compoundReward = m_CompoundWas.Get();
        gamedata::ConfigsData::cfg_Reward = m_RewardWas.Get();
        BagTest::TearDown();
    }

    // Adds one row that lists the given items in order, a single piece of each. The order matters:
    // the ring shows the outcomes by their place in the row. An id used twice replaces the earlier
    // row.
    static void AddRewards(Ref<Rewards> table, uint32_t id, std::initializer_list<uint32_t> items)
    {
        auto row = tavrec::vm::New<gamedata::ConfigsData::TxtFB_Reward>();
        row->id = id;
        for (uint32_t item : items)
        {
            auto reward = tavrec::vm::New<gamedata::ConfigsData::TxtReward>();
            reward->itemId = item;
            reward->num = 1;
            row->rewards->Add(reward);
        }
        table->Set(id, row);
    }
    void Enter()
    {
        m_Screen->OnEnter();
        UIGlobal::commonTips->Clear();
    }
    std::vector<uint32_t> Shown() const
    {
        std::vector<uint32_t> ids;
        for (int32_t i = 0; i < m_Screen->itemList->Count(); ++i)
            if (Ref<msg::Item> item = Ref<UIBackSackSlot>(m_Screen->itemList->Get(i))->item; item.Get() != nullptr)
                ids.push_back(item->get_NetId());
        return ids;
    }
    // The ring places shown.
    std::vector<int> Places() const
    {
        // Returns the indices of the visible places and not just their number, since a jewel uses
        // every second place and a colourful gem all six.
        std::vector<int> shown;
        for (int32_t i = 0; i < m_Screen->item_bf->Count(); ++i)
            if (Ref<gameui::UICompoundItem>(m_Screen->item_bf->Get(i))->get_gameObject()->get_activeSelf())
                shown.push_back(i);
        return shown;
    }
    void Select(uint32_t netId)
    {
        // Clicks the slot whose item has this NetId and skips empty slots. With no match nothing
        // is clicked and the earlier selection stays.
        for (int32_t i = 0; i < m_Screen->itemList->Count(); ++i)
            if (Ref<UIBackSackSlot> slot = m_Screen->itemList->Get(i); Ref<msg::Item>(slot->item).Get() != nullptr &&
                                                                       Ref<msg::Item>(slot->item)->get_NetId() == netId)
                Click(slot);
    }
    void Press(const char* which, int times = 1)
    {
        const std::string name = which;
        Ref<uikit::UIButton> button = name == "+" ? m_Screen->bt_add.Get() : name == "-" ? m_Screen->bt_sub.Get() : m_Screen->bt_max.Get();
        for (int i = 0; i < times; ++i)
            Click(button);
    }
    // Reads the last request and clears its id, so a second call returns an empty string until
    // something new is sent. A compound of stack 1 done twice reads as "compound 1x2", and an
    // unexpected request still shows its number in the failure text.
    std::string Sent()
    {
        const int32_t id = gamenet::NetworkMgr::recMsgId;
        gamenet::NetworkMgr::recMsgId = 0;
        if (id == 34)
        {
            Ref<msg::CompoundItem> sent = msg::CompoundItem::Deserialize(SentBody());
            return "compound " + std::to_string(sent->get_Id()) + "x" + std::to_string(sent->get_Num());
        }
        if (id == 18)
        {
            Ref<msg::UseItem> sent = msg::UseItem::Deserialize(SentBody());
            return "use " + std::to_string(sent->get_Id()) + "x" + std::to_string(sent->get_Num());
        }
        return id == 0 ? "" : "request " + std::to_string(id);
    }

    tavrec::gc::Root<UICompound> m_Screen;

private:
    tavrec::gc::Root<Rewards> m_CompoundWas;
    tavrec::gc::Root<Rewards> m_RewardWas;
};

TEST_F(CompoundTest, TheGridHoldsTheGemsPlusTwoRowsColourfulGemsFirst)
{
    Hold({{1, kTopJewel, 1}, {2, kJewel, 2}, {3, kColourful, 1}, {4, kJewel, 3}, {5, kStone, 9}});
    Enter();
    // Record 4 has the 3 pieces a compound needs. Records 2 and 1 fall short, with 2 and 1 pieces,
    // and follow by item id, 4101 before 4102. The stone is no gem and does not appear.
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{3, 4, 2, 1})) << "colourful gems, then jewels enough to compound, then by id";
    EXPECT_EQ(m_Screen->itemList->Count(), 12);
    EXPECT_EQ(Ref<msg::Item>(m_Screen->curItem)->get_NetId(), 3u);
    EXPECT_EQ(LabelOf(m_Screen->lb_compound), "使用");
    EXPECT_EQ(LabelOf(m_Screen->lb_silver), "1200");
    m_Screen->OnExit();
    struct Case
    {
        int gems, slots;
    };
    // Again full rows of six, here with two extra. 13 gems fill two rows, which makes four rows or
    // 24 slots; 198 fill 33, and 35 rows would be 210, so the limit of 200 holds. The four gems
    // above fill no row and get 12.
    for (const Case& c : {Case{13, 24}, Case{198, 200}})
    {
        auto items = tavrec::vm::New<Items>();
        // Jewels and colourful gems alternate, so the expected size comes out right only if both
        // lists are counted together.
        for (int i = 0; i < c.gems; ++i)
            items->Add(MakeItem({uint32_t(100 + i), i % 2 == 0 ? kJewel : kColourful, 1}));
        auto data = tavrec::vm::New<msg::ItemData>();
        data->set_Items(items);
        UIGlobal::itemData = data;
        // The grid is built from the kind lists, so sorting the bag is enough here and the index
        // by item id stays as it was.
        UIBackSack::ItemClassify();
        Enter();
        EXPECT_EQ(m_Screen->itemList->Count(), c.slots) << c.gems;
        m_Screen->OnExit();
    }
    // No gems: nothing selected and the ring empty.
    Hold({{5, kStone, 9}});
    Enter();
    EXPECT_EQ(Ref<msg::Item>(m_Screen->curItem).Get(), nullptr);
    EXPECT_TRUE(Places().empty());
    EXPECT_FALSE(m_Screen->item_af->get_gameObject()->get_activeSelf());
}

TEST_F(CompoundTest, AJewelsRingResultAndCountFollowItsStackAndTheSilver)
{
    Hold({{1, kJewel, 7}, {2, kJewel, 2}, {3, kTopJewel, 1}, {4, kJewel, 5}});
    Enter();
    Select(1);
    EXPECT_EQ(LabelOf(m_Screen->lb_compound), "合成");
    // Three pieces are needed and 7 held, so three places light up, spread over every second one.
    // Stacks smaller than the need light fewer: 2 pieces give places 0 and 2, and a single top
    // jewel just place 0.
    EXPECT_EQ(Places(), (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(m_Screen->item_af->get_gameObject()->get_activeSelf());
    EXPECT_EQ(LabelOf(m_Screen->item_af->lb_name), Utf8(gameui::UIMethod::ItemStringColor(0)) + "Diamond");
    // 7 pieces at 3 and 1,200 silver at 500: two compounds, 1,000 silver.
    Press("max");
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "2");
    EXPECT_EQ(LabelOf(m_Screen->lb_money), "1000");
    Click(m_Screen->bt_compound);
    // The number sent counts compounds and not pieces: two of them take 6 of the 7 jewels in stack
    // 1.
    EXPECT_EQ(Sent(), "compound 1x2");
    // "+" counts past the pieces; the compound then refuses.
    Press("+");
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "3");
    Click(m_Screen->bt_compound);
    EXPECT_EQ(Sent(), "");
    // Three compounds would need 9 pieces and 1500 silver, and the player has neither. The single
    // tip names the pieces, so these are checked before the silver.
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"材料数量不足，无法合成"});
    Press("-", 5);
    // The count is 3, and five presses would take it to -2; it stops at 1.
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "1");
    // A stack of 2: the maximum is 1 and the compound is refused.
    UIGlobal::commonTips->Clear();
    Select(2);
    EXPECT_EQ(Places(), (std::vector<int>{0, 2}));
    Press("max");
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "1");
    Click(m_Screen->bt_compound);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"材料数量不足，无法合成"});
    // Enough pieces, too little silver: 400 for one compound at 500.
    UIGlobal::commonTips->Clear();
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    player->set_Silver(400);
    // The stack of 5 covers the 3 pieces of one compound, so the first check passes and the
    // refusal can come from the silver alone.
    Select(4);
    Click(m_Screen->bt_compound);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"银币太少啦，无法合成"});
    // The top jewel shows no result.
    Select(3);
    // The row names no compound, which is what makes it the top jewel. The result place is hidden
    // and the log says so, but the held piece still appears in the ring.
    EXPECT_EQ(Places(), std::vector<int>{0});
    EXPECT_FALSE(m_Screen->item_af->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(m_Log->HasMessageContaining("最高级了"));
}

TEST_F(CompoundTest, ARowWithoutPiecesOrSilverIsNeverCompounded)
{
    Hold({{1, kOddJewel, 9}});
    Enter();
    // The row asks for 0 pieces, so there is nothing to divide the stack of 9 by. The maximum must
    // fall back to 1, and compounding is refused although 9 pieces are held.
    Press("max");
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "1");
    // Pressed a second time so that the check on the log can show that the message is not
    // repeated.
    Press("max");
    Click(m_Screen->bt_compound);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(PendingTips(), std::vector<std::string>{"材料数量不足，无法合成"});
    EXPECT_EQ(m_Log->CountMessagesContaining("item 4103 has no pieces or silver"), 1u) << "said once";
}

TEST_F(CompoundTest, AColourfulGemShowsItsOutcomesAndIsUsedUpToItsStack)
{
    Hold({{1, kColourful, 3}});
    Enter();
    EXPECT_EQ(Places(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(LabelOf(Ref<gameui::UICompoundItem>(m_Screen->item_bf->Get(5))->lb_name), Utf8(gameui::UIMethod::ItemStringColor(0)) + "Facet");
    Press("+", 5);
    // One plus five presses would be 6, but a colourful gem stops at its stack of 3. A jewel's
    // count behaves differently and may go past its pieces.
    EXPECT_EQ(LabelOf(m_Screen->lb_num), "3");
    EXPECT_EQ(LabelOf(m_Screen->lb_money), "0");
    Click(m_Screen->bt_compound);
    // The same button sends a use request here, not a compound, and no silver is charged for it.
    EXPECT_EQ(Sent(), "use 1x3");
}

TEST_F(CompoundTest, TheResultPopupShowsTheItemOrOnlyItsNameWhenItCannotBeFilled)
{
    Hold({{1, kJewel, 7}});
    Enter();
    // Hands the result to the screen directly, so the popup is tested without an answer from the
    // dispatcher.
    m_Screen->GetItem(MakeItem({9, kTopJewel, 3}));
    EXPECT_TRUE(m_Screen->compInfo->ui_item->get_activeSelf());
    EXPECT_EQ(LabelOf(m_Screen->compInfo->itemMsg->lb_name), Utf8(gameui::UIMethod::ItemStringColor(0)) + "Diamond×3");
    // An item the table lacks: logged, and the previous result is not left on screen.
    m_Screen->GetItem(MakeItem({10, kUnknown, 2}));
    EXPECT_TRUE(m_Log->HasMessageContaining("!!!!Err"));
    EXPECT_EQ(LabelOf(m_Screen->compInfo->itemMsg->lb_name), "");
    EXPECT_EQ(Utf8(m_Screen->compInfo->itemMsg->sp_icon->get_spriteName()), "");
}

TEST_F(CompoundTest, UsingAColourfulGemSpinsTheRouletteToItsOneJewel)
{
    Hold({{1, kColourful, 2}, {2, kJewel, 7}});
    UIGlobal::openUI->Add(gameui::UI::ITEMCOMPOUND);
    Enter();
    // Names the request this answer follows, 18 for a use. The item change alone does not say why
    // the bag changed.
    gamenet::NetworkMgr::msgId = 18;
    // The gem used, and one jewel of the third outcome new in the bag.
    auto change = tavrec::vm::New<msg::ItemChange>();
    auto changed = tavrec::vm::New<Items>();
    changed->Add(MakeItem({1, kColourful, 1}));
    // Item 4203 stands third in the reward row, so the wheel has to stop on frame 2, at x = 2.
    changed->Add(MakeItem({3, kOutcome + 2, 1}));
    change->set_Items(changed);
    Answer(20, change);
    EXPECT_TRUE(m_Screen->aminCollider->get_activeSelf()) << "the screen is blocked while it spins";
    // The wheel turns over many frames. The limit of 200 keeps a wheel that does not stop from
    // hanging the test, and the check after the loop then reports it.
    for (int frame = 0; frame < 200 && m_Screen->aminCollider->get_activeSelf(); ++frame)
        Frame();
    ASSERT_FALSE(m_Screen->aminCollider->get_activeSelf());
    Ref<engine::GameObject> third = m_Screen->compSlot->Get(2);
    // Exact equality is enough, as the marker is expected to stand right on the frame and not
    // merely near it.
    EXPECT_EQ(m_Screen->moveAmin->get_transform()->get_position().x, third->get_transform()->get_position().x) << "it stops on the outcome";
    EXPECT_EQ(LabelOf(m_Screen->compInfo->itemMsg->lb_name), Utf8(gameui::UIMethod::ItemStringColor(0)) + "Facet×1");
    EXPECT_EQ(Ref<msg::Item>(m_Screen->curItem)->get_Num(), 1u) << "the selection follows the used stack";
    // The marker stays on the outcome for a while before it is moved out of view; these frames let
    // that wait run out.
    for (int frame = 0; frame < 12; ++frame)
        Frame();
    EXPECT_EQ(m_Screen->moveAmin->get_transform()->get_localPosition().x, 4000.0f) << "the marker leaves a second later";
    // SetUp emptied the record of calls, so any entry here would have come from this answer. The
    // popup already shows the jewel, and a second list would show it twice.
    EXPECT_TRUE(gameui::RecordedCalls().empty()) << "no list of obtained items besides";
}
}
}
