// The hero equipment panel: its pages of 15 cells, the grey empty cells, the arrow on items better
// than the selected team member's, the click event, a rebuild on enter, and the bad data the panel
// shows what it can of (an item the table lacks, no team member, a short slot list).

#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Equipment/UIHeroEquiptment.tav.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "tests/GameUI/GameUITestScreens.tav.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/GameUI/ItemTableSupport.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIHeroEquiptment;
using gameui::UIHeroItemSlot;

// Item ids: the worn weapon (attack 50), armour (physical defence 30) and boots (magic defence 10.2).
constexpr uint32_t kWornWeapon = 100, kWornArmour = 200, kWornBoots = 400;

// Gives each test its own owned-item list and team screen in the two statics the panel reads. A
// test changes the panel's input through Own and currentTeamData, then calls one of the panel's
// fill or compare methods.
class HeroEquipmentPanelTest : public ItemTableTest
{
protected:
    void SetUp() override
    {
        ItemTableTest::SetUp();
        gameui::ClearRecordedCalls();
        // Both old statics are held in roots until TearDown puts them back, since nothing else
        // here keeps them alive.
        m_EquipWas = gameui::UIGlobal::equipData.Get();
        gameui::UIGlobal::equipData = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
        m_TeamWas = gameui::UITeamManager::instance.Get();
        team = tavrec::vm::New<gameui::UITeamManager>().Get();
        gameui::UITeamManager::instance = team.Get();
        AddItem(kWornWeapon, "Old sword", "icon_sword", [](Row& r) { r.Stype = 1, r.Attack = 50, r.Color = 2; });
        AddItem(kWornArmour, "Old mail", "icon_stone", [](Row& r) { r.Stype = 2, r.Phydef = 30, r.Color = 2; });
        AddItem(kWornBoots, "Old boots", "icon_gem", [](Row& r) { r.Stype = 4, r.Magdef = 10.2f, r.Color = 2; });
        // Weapon, armour, nothing in the life slot, boots.
        team->currentTeamData = Member({kWornWeapon, kWornArmour, 0, kWornBoots}).Get();
        // The panel comes last because MakePanel runs a frame, and with it the panel's Start,
        // which should find the rows, the item list and the team member ready.
        panel = MakePanel().Get();
    }
    void TearDown() override
    {
        gameui::UITeamManager::instance = m_TeamWas.Get();
        gameui::UIGlobal::equipData = m_EquipWas.Get();
        gameui::ClearRecordedCalls();
        ItemTableTest::TearDown();
    }

    // A value's place decides its slot: {100, 200, 0, 400} makes slots 1 to 4, with equipment id 0
    // in slot 3. A shorter list makes no slot at all for the missing kinds, which is a different
    // case from a slot holding 0.
    static Ref<msg::TeamData> Member(std::vector<uint32_t> worn)
    {
        Ref<msg::TeamData> member = tavrec::vm::New<msg::TeamData>();
        member->set_Eq(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>());
        for (size_t i = 0; i < worn.size(); ++i)
        {
            Ref<msg::EqSlot> slot = tavrec::vm::New<msg::EqSlot>();
            // Slots count from 1, in step with the Stype of the item rows: 1 weapon, 2 armour, 3
            // life, 4 boots.
            slot->set_Slot(uint32_t(i + 1));
            Ref<msg::Equiptment> eq = tavrec::vm::New<msg::Equiptment>();
            eq->set_Id(worn[i]);
            slot->set_Eq(eq);
            member->get_Eq()->Add(slot);
        }
        return member;
    }

    // Builds the template cell first and then the panel around it. Every widget the tests read
    // must be set on the template, because the panel's cells are made from it.
    Ref<UIHeroEquiptment> MakePanel()
    {
        Ref<engine::GameObject> prefabs = MakeObject("Prefabs");
        // The inactive parent keeps the template itself out of the running scene, while the cells
        // under the grid are live.
        prefabs->SetActive(false);
        Ref<engine::GameObject> cellGo = MakeObject("Cell", prefabs);
        Ref<UIHeroItemSlot> cell = Add<UIHeroItemSlot>(cellGo);
        cell->toggle = Add<uikit::UIToggle>(MakeObject("Toggle", cellGo));
        cell->go_up = MakeObject("Up", cellGo);
        cell->sp_itemIcon = Add<uikit::UISprite>(MakeObject("Icon", cellGo));
        cell->sp_color = Add<uikit::UISprite>(MakeObject("Frame", cellGo));
        cell->sp_curIcon = Add<uikit::UISprite>(MakeObject("Selected", cellGo));

        Ref<engine::GameObject> go = MakeObject("HeroEquipment");
        Ref<UIHeroEquiptment> made = Add<UIHeroEquiptment>(go);
        made->go_item = cellGo;
        made->grid = Add<uikit::UIGrid>(MakeObject("Grid", go));
        made->bt_enter = Add<uikit::UIButton>(MakeObject("Enter", go));
        made->bt_exit = Add<uikit::UIButton>(MakeObject("Exit", go));
        made->go_equitp = MakeObject("Replace", go);
        // The order matters: the enter test reads index 0 as the weapon slot and index 1 as the
        // armour slot.
        for (const auto& [name, type] : {std::pair{"Weapon", gameui::SlotSType::WEAPON},
                                          std::pair{"Armour", gameui::SlotSType::ARMOUR}})
        {
            Ref<gameui::UIHeroSlot> slot = Add<gameui::UIHeroSlot>(MakeObject(name, go));
            slot->stype = type;
            made->slotList->Add(slot);
        }
        Frame(); // Start
        return made;
    }

    // Appends without looking for duplicates, so owning the same id 16 times gives 16 entries and
    // 16 filled cells.
    void Own(uint32_t itemId)
    {
        Ref<msg::Item> item = tavrec::vm::New<msg::Item>();
        item->set_ItemId(itemId);
        item->set_Num(1);
        gameui::UIGlobal::equipData->Add(item);
    }

    // Cells follow the order of the owned items, with the empty ones behind them, so the n-th call
    // of Own fills cell n - 1. The cell is fetched anew on each call because a rebuild replaces
    // the objects.
    Ref<UIHeroItemSlot> Cell(int32_t i) { return panel->itemStList->Get(i); }
    bool Arrow(int32_t i) { return Cell(i)->go_up->get_activeSelf(); }

    tavrec::gc::Root<gameui::UITeamManager> team;
    tavrec::gc::Root<UIHeroEquiptment> panel;

private:
    tavrec::gc::Root<tavrec::vm::corlib::List<Ref<msg::Item>>> m_EquipWas;
    tavrec::gc::Root<gameui::UITeamManager> m_TeamWas;
};

TEST_F(HeroEquipmentPanelTest, PagesOfFifteenCellsAlwaysOneMoreThanTheItems)
{
    // The cell count is (items / 15 + 1) * 15 in whole numbers. 14 items give 0 + 1 pages, 15
    // cells; 15 items give 1 + 1 pages, 30 cells, so a full page brings a further empty one.
    for (auto [items, cells] : {std::pair{0, 15}, std::pair{1, 15}, std::pair{14, 15}, std::pair{15, 30}, std::pair{16, 30}})
    {
        SCOPED_TRACE(items);
        gameui::UIGlobal::equipData->Clear();
        for (int i = 0; i < items; ++i)
            Own(kWornWeapon);
        // The same panel is filled again for each case, so cells of the last case must be replaced
        // and not added to.
        panel->Init();
        // Without this frame the grid would still count the old children: 15 old and 15 new cells
        // would read as 30.
        Frame(); // the destructions of the last fill
        // An assertion, since the loop below indexes up to this many cells.
        ASSERT_EQ(panel->itemStList->Count(), cells);
        EXPECT_EQ(panel->itemList->Count(), cells);
        EXPECT_EQ(panel->grid->get_transform()->get_childCount(), cells);
        for (int32_t i = 0; i < cells; ++i)
        {
            SCOPED_TRACE(i);
            const bool filled = i < items;
            // An empty cell holds an item with id 0 and not a null item, so its id can be read
            // without a check.
            EXPECT_EQ(Cell(i)->item->get_ItemId(), filled ? kWornWeapon : 0u);
            EXPECT_EQ(Utf8(Cell(i)->sp_color->get_spriteName()), filled ? "ui_bb_tbk_lv" : "ui_bb_tbk_hui");
            EXPECT_EQ(Utf8(Cell(i)->sp_itemIcon->get_spriteName()), filled ? "icon_sword" : "");
            EXPECT_EQ(Cell(i)->toggle->get_enabled(), filled);
            EXPECT_FALSE(Arrow(i)) << "equal to the worn weapon, or empty";
        }
    }
}

TEST_F(HeroEquipmentPanelTest, OnlyAnItemBetterThanTheWornOneOfItsKindHasTheArrow)
{
    // The difference is the owned item's value less the worn one's, and the arrow needs it above
    // zero. Each kind looks at one attribute: attack for 1, physical defence for 2, life for 3 and
    // magic defence for 4. An empty slot counts as 0, so life 5 against nothing gives 5.
    struct Case
    {
        const char* name;
        uint32_t stype;
        uint32_t value;
        float magdef;
        float difference;
        bool arrow;
    } cases[] = {
        {"better weapon", 1, 60, 0, 10, true},
        {"equal weapon", 1, 50, 0, 0, false},
        {"worse weapon", 1, 40, 0, -10, false},
        {"worse armour", 2, 29, 0, -1, false},
        {"life with nothing worn", 3, 5, 0, 5, true},
        {"life 0 with nothing worn", 3, 0, 0, 0, false},
        {"boots 10.9 against 10.2: both whole 10", 4, 0, 10.9f, 0, false},
        {"boots 11.1 against 10.2", 4, 0, 11.1f, 1, true},
    };
    // Raised before each use, so the cases get ids from 1001 up, clear of the worn items' 100 to
    // 400.
    uint32_t id = 1000;
    // The comma joins AddItem and Own into the loop's single statement, so the cells come out in
    // the order of the cases.
    for (const Case& c : cases)
        AddItem(++id, c.name, "icon_gem", [&](Row& r) {
            r.Stype = c.stype;
            r.Color = 3;
            r.Magdef = c.magdef;
            (c.stype == 1 ? r.Attack : c.stype == 2 ? r.Phydef : r.Con) = c.value;
        }), Own(id);
    // OnEnter fills the cells itself, so no Init is needed before it.
    panel->OnEnter();
    for (int32_t i = 0; i < int32_t(std::size(cases)); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        // Magic defence is cut to a whole number on both sides before subtracting: 10.9 and 10.2
        // both become 10 and give 0, while 11.1 becomes 11 and gives 1. Rounding would have made
        // 10.9 better.
        EXPECT_EQ(Cell(i)->difference, cases[i].difference);
        EXPECT_EQ(Arrow(i), cases[i].arrow);
    }
}

TEST_F(HeroEquipmentPanelTest, AKindNotComparedKeepsItsDifferenceAndARefreshFollowsTheMember)
{
    // Kind 5 is not compared, and an attack of 999 would show at once if it were taken for a
    // weapon.
    AddItem(501, "Wings", "icon_gem", [](Row& r) { r.Stype = 5, r.Attack = 999; });
    AddItem(502, "Sword", "icon_sword", [](Row& r) { r.Stype = 1, r.Attack = 60; });
    Own(501);
    Own(502);
    panel->Init();
    // Set by hand to a value the compare would not produce. It stays at 3, and the arrow still
    // follows it because 3 is above zero.
    Cell(0)->difference = 3;
    Cell(0)->CompareItem();
    EXPECT_EQ(Cell(0)->difference, 3);
    EXPECT_TRUE(Arrow(0));
    EXPECT_TRUE(Arrow(1));
    // Another member wearing a better sword: the compare again takes the arrow away.
    AddItem(503, "Great sword", "icon_sword", [](Row& r) { r.Stype = 1, r.Attack = 80; });
    team->currentTeamData = Member({503}).Get();
    panel->UpdataCompareItem();
    // The sword's 60 less the new member's 80.
    EXPECT_EQ(Cell(1)->difference, -20);
    EXPECT_FALSE(Arrow(1));
}

TEST_F(HeroEquipmentPanelTest, AClickRaisesTheEventAndLightsOnlyAFilledCell)
{
    Own(kWornWeapon);
    panel->Init();
    Ref<gameuitest::EquipCellClickRecorder> clicks = tavrec::vm::New<gameuitest::EquipCellClickRecorder>();
    // Both the filled cell 0 and the empty cell 1 get the handler, so a missing event would be the
    // cell's doing and not a missing subscription.
    for (int32_t i : {0, 1})
        Cell(i)->add_clickEven(UIHeroItemSlot::ClickDelegate::New<&gameuitest::EquipCellClickRecorder::Clicked>(clicks));
    // The empty cell is clicked first, which is why the recorder's first entry has id 0 and its
    // second the weapon. The empty cell raises the event but stays unlit.
    Cell(1)->SendMessage(Text("OnClick"));
    Cell(0)->SendMessage(Text("OnClick"));
    ASSERT_EQ(clicks->items->Count(), 2);
    EXPECT_EQ(clicks->items->Get(0)->get_ItemId(), 0u);
    EXPECT_EQ(clicks->items->Get(1)->get_ItemId(), kWornWeapon);
    EXPECT_EQ(Cell(1)->sp_curIcon->get_alpha(), 0);
    EXPECT_EQ(Cell(0)->sp_curIcon->get_alpha(), 1);
    // A refill clears the light; a handler destroying its own cell ends the click there.
    panel->SetSlotValue();
    EXPECT_EQ(Cell(0)->sp_curIcon->get_alpha(), 0);
    // From here the handler destroys the clicked cell while the click is still being handled, so
    // the cell must not touch its own widgets after raising the event.
    clicks->destroyOnClick = Cell(0)->get_gameObject().Get();
    Cell(0)->SendMessage(Text("OnClick"));
    // The third entry also shows that the handler is still subscribed after the refill.
    EXPECT_EQ(clicks->items->Count(), 3);
}

TEST_F(HeroEquipmentPanelTest, EnterRebuildsTheCellsAndRefreshesTheHeroSlotsExitOnlyDestroysThem)
{
    GameLogOn logOn;
    Own(kWornWeapon);
    panel->Init();
    // Held across the rebuild on purpose: a destroyed engine object keeps its managed reference,
    // which is then not null but converts to false. That is why op_Implicit is asked below.
    Ref<engine::GameObject> old = panel->itemList->Get(0);
    ovrintest::LogCapture lines;
    panel->bt_enter->SendMessage(Text("OnClick"));
    // Lets the old cells' destruction take effect, so that the 15 children counted are the new
    // ones.
    Frame();
    EXPECT_TRUE(lines.HasMessageContaining("UIHeroEquiptment"));
    EXPECT_FALSE(engine::Object::op_Implicit(old));
    EXPECT_EQ(panel->grid->get_transform()->get_childCount(), 15);
    // Each hero slot shows the team member's piece of its type.
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<gameui::UIHeroSlot> slot = panel->slotList->Get(i);
        // An assertion, because the next line reads through this slot.
        ASSERT_NE(slot->eqSlot.Get(), nullptr) << i;
        EXPECT_EQ(slot->eqSlot->get_Eq()->get_Id(), i == 0 ? kWornWeapon : kWornArmour);
    }
    panel->bt_exit->SendMessage(Text("OnClick"));
    Frame();
    EXPECT_EQ(panel->itemStList->Count(), 0);
    EXPECT_EQ(panel->grid->get_transform()->get_childCount(), 0);
    // Exit empties the grid but leaves the panel's own object active.
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
    panel->HideReplaceUI();
    EXPECT_FALSE(panel->go_equitp->get_activeSelf());
}

TEST_F(HeroEquipmentPanelTest, BadDataShowsWhatFits)
{
    GameLogOn logOn;
    AddItem(601, "Sword", "icon_sword", [](Row& r) { r.Stype = 1, r.Attack = 60; });
    AddItem(602, "Boots", "icon_gem", [](Row& r) { r.Stype = 4, r.Magdef = 20; });
    // The order gives the cells used below: 0 is the unknown item, 1 the sword and 2 the boots.
    Own(404);
    Own(601);
    Own(602);
    {
        // An item the table lacks: an empty-looking cell, its miss logged once.
        ovrintest::LogCapture lines;
        panel->Init();
        // Init both fills and compares the cell, yet the missing row is reported a single time.
        EXPECT_EQ(lines.CountMessagesContaining("找不到cfg_ItemData ID=404"), 1u);
        EXPECT_EQ(Cell(0)->item->get_ItemId(), 404u);
        EXPECT_EQ(Utf8(Cell(0)->sp_color->get_spriteName()), "ui_bb_tbk_hui");
        EXPECT_FALSE(Cell(0)->toggle->get_enabled());
        EXPECT_FALSE(Arrow(0));
    }
    // A member with only a weapon slot: the boots compare against nothing worn.
    team->currentTeamData = Member({kWornWeapon}).Get();
    panel->UpdataCompareItem();
    EXPECT_TRUE(Arrow(1));
    // The full 20, because a slot that is absent counts as 0 just like an empty one.
    EXPECT_EQ(Cell(2)->difference, 20);
    EXPECT_TRUE(Arrow(2));
    // No member, or no team screen: nothing is marked better.
    team->currentTeamData = nullptr;
    // Having no member differs from wearing nothing: the boots would beat an empty slot by 20, but
    // with nobody to compare against the arrows go out.
    panel->UpdataCompareItem();
    EXPECT_FALSE(Arrow(1));
    EXPECT_FALSE(Arrow(2));
    gameui::UITeamManager::instance = nullptr;
    // Goes through a refill and not just a compare, so filling the cells must also cope with a
    // missing team screen.
    panel->SetSlotValue();
    EXPECT_FALSE(Arrow(1));
    // A worn id the table lacks compares as nothing worn.
    gameui::UITeamManager::instance = team.Get();
    team->currentTeamData = Member({405}).Get();
    panel->UpdataCompareItem();
    // 60 less 0, since the unknown worn item contributes no attack.
    EXPECT_EQ(Cell(1)->difference, 60);
}

TEST_F(HeroEquipmentPanelTest, DestroyedPanelLeavesNoInstance)
{
    EXPECT_EQ(UIHeroEquiptment::instance.Get(), panel.Get());
    // The immediate form destroys within the call, so the static can be checked without running a
    // frame.
    engine::Object::DestroyImmediate(panel->get_gameObject());
    EXPECT_EQ(UIHeroEquiptment::instance.Get(), nullptr);
}
}
}
