/*
 * Fills a paged grid of cells from UIGlobal::equipData and marks the items that beat what the
 * selected team member wears. OnEnter drives it: Init clears the old cells, CreateSlot builds
 * whole pages, SetSlotValue hands out the items and has each cell draw itself, then UpdateHeroSlot
 * refreshes the hero slots. A cell's Init ends in CompareItem, whose difference is later passed
 * along with a click through clickEven. Callbacks may destroy the panel or a cell midway, so the
 * code tests the object again after such calls.
 */
#include "Game/UI/Equipment/UIHeroEquiptment.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/GridRows.h"
#include "Game/UI/Hero/UIHeroSlot.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"

#include <cstdint>
#include <optional>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;

namespace
{
constexpr int32_t kEquipCellsPerPage = 15;

int32_t EquipPanelItemCount()
{
    ListOf<msg::Item> items = UIGlobal::equipData;
    return items.Get() != nullptr ? items->Count() : 0;
}

// The row's value of the attribute its slot kind is compared by; magic defence counts whole.
std::optional<int64_t> EquipComparedValue(Ref<ConfigsData::ItemDateTxt> row, uint32_t stype)
{
    // A kind outside 1 to 4 has no compared value, which callers keep apart from a value of 0. The
    // cast drops the fraction, so a Magdef of 12.9 compares as 12.
    switch (stype)
    {
    case 1: return int64_t(row->Attack);
    case 2: return int64_t(row->Phydef);
    case 3: return int64_t(row->Con);
    case 4: return int64_t(row->Magdef);
    default: return std::nullopt;
    }
}

// The id of the item the selected team member wears in the slot of that kind, 0 for none; no
// value when the team screen has no member to compare with.
std::optional<uint32_t> EquipWornItemId(uint32_t stype)
{
    Ref<UITeamManager> team = UITeamManager::instance;
    Ref<msg::TeamData> member = team.Get() != nullptr ? team->currentTeamData : nullptr;
    if (member.Get() == nullptr)
        return std::nullopt;
    ListOf<msg::EqSlot> slots = member->get_Eq();
    // Kinds count from 1 and the list from 0, so kind 3 reads index 2. Comparing as int64_t keeps
    // a huge unsigned kind from turning negative and passing the test. A kind outside the list
    // counts as nothing worn.
    if (slots.Get() == nullptr || stype < 1 || int64_t(stype) > slots->Count())
        return 0u;
    Ref<msg::EqSlot> slot = slots->Get(int32_t(stype - 1));
    Ref<msg::Equiptment> worn = slot.Get() != nullptr ? slot->get_Eq() : nullptr;
    return worn.Get() != nullptr ? worn->get_Id() : 0u;
}
}

void UIHeroEquiptment::Start()
{
    instance = this;
    if (Object::op_Implicit(bt_enter))
        EventDelegate::Add(bt_enter->onClick, EventDelegate::Callback::New<&UIHeroEquiptment::OnEnter>(this));
    if (Object::op_Implicit(bt_exit))
        EventDelegate::Add(bt_exit->onClick, EventDelegate::Callback::New<&UIHeroEquiptment::OnExit>(this));
}

void UIHeroEquiptment::OnEnter()
{
    gamelogin::Debuger::Log(u"UIHeroEquiptment"_managed);
    Init();
    if (Object::op_Implicit(this))
        UpdateHeroSlot();
}

void UIHeroEquiptment::Init()
{
    OnExit();
    CreateSlot();
    if (Object::op_Implicit(this))
        SetSlotValue();
}

void UIHeroEquiptment::OnExit()
{
    // Destroys the row objects kept in itemList, then empties itemStList, which refers to the
    // cells on those rows. The list object itself stays, because CreateSlot treats a null one as a
    // panel already torn down.
    DestroyGridRows(itemList);
    if (ListOf<UIHeroItemSlot> cells = itemStList; cells.Get() != nullptr)
        cells->Clear();
}

void UIHeroEquiptment::CreateSlot()
{
    if (itemStList.Get() == nullptr)
        return; // cleared by SetNull
    // One page more than the full ones: 0 or 14 items give 1 page (15 cells), 15 give 2 (30 cells)
    // and 31 give 3. So the grid asks for at least one free cell.
    const int32_t pages = EquipPanelItemCount() / kEquipCellsPerPage + 1;
    for (int32_t i = 0; i < pages * kEquipCellsPerPage; ++i)
    {
        bool alive = true;
        Ref<UIHeroItemSlot> cell = AddGridRow<UIHeroItemSlot>(this, grid, go_item, itemList, alive);
        if (!alive)
            return;
        if (cell.Get() != nullptr)
            itemStList->Add(cell);
    }
    if (Object::op_Implicit(grid))
    {
        grid->repositionNow = true;
        grid->Reposition();
    }
}

// Works in passes: blank each cell, add pages while cells are short, assign items, then draw.
// Drawing comes last because a cell's Init may run handlers, and by then each cell holds its final
// item.
void UIHeroEquiptment::SetSlotValue()
{
    ListOf<UIHeroItemSlot> cells = itemStList;
    if (cells.Get() == nullptr)
        return; // cleared by SetNull
    ListOf<msg::Item> items = UIGlobal::equipData;
    const int32_t count = EquipPanelItemCount();
    // Cells past the last item must not keep the item of an earlier fill: with 20 items and 30
    // cells, cells 20 to 29 stay with this fresh one.
    for (int32_t i = 0; i < cells->Count(); ++i)
        if (Ref<UIHeroItemSlot> cell = cells->Get(i); Object::op_Implicit(cell))
            cell->item = New<msg::Item>();
    // A grid that cannot take another page (no prefab, a cell prefab without the component) shows
    // what fits rather than adding pages for ever.
    if (cells->Count() < count)
    {
        const int32_t before = cells->Count();
        for (int32_t i = 0; i < kEquipCellsPerPage; ++i)
        {
            bool alive = true;
            Ref<UIHeroItemSlot> cell = AddGridRow<UIHeroItemSlot>(this, grid, go_item, itemList, alive);
            if (!alive)
                return;
            if (cell.Get() != nullptr)
                cells->Add(cell);
        }
        if (Object::op_Implicit(grid))
        {
            grid->repositionNow = true;
            grid->Reposition();
        }
        // Recurses only if a cell was really gained, so each call gets nearer to count: 40 items
        // and 30 cells need one more call with 45. No gain falls through to the log and a partial
        // fill.
        if (cells->Count() > before)
        {
            SetSlotValue();
            return;
        }
        gamelogin::Debuger::LogError(u"UIHeroEquiptment: no cells to add, some equipment is not shown"_managed);
    }
    for (int32_t i = 0; i < count && i < cells->Count(); ++i)
        if (Ref<UIHeroItemSlot> cell = cells->Get(i); Object::op_Implicit(cell))
            cell->item = items->Get(i);
    // A cell's fill may run handlers that change the panel: each step looks the list up again.
    for (int32_t i = 0; Object::op_Implicit(this) && itemStList.Get() != nullptr && i < itemStList->Count(); ++i)
        if (Ref<UIHeroItemSlot> cell = itemStList->Get(i); Object::op_Implicit(cell))
            cell->Init();
}

void UIHeroEquiptment::UpdateHeroSlot()
{
    for (int32_t i = 0; Object::op_Implicit(this) && slotList.Get() != nullptr && i < slotList->Count(); ++i)
        if (Ref<UIHeroSlot> slot = slotList->Get(i); Object::op_Implicit(slot))
            slot->Init();
}

// Recomputes the marks alone and leaves toggles and icons as they are, which is enough when the
// worn item has changed but the listed items have not.
void UIHeroEquiptment::UpdataCompareItem()
{
    for (int32_t i = 0; Object::op_Implicit(this) && itemStList.Get() != nullptr && i < itemStList->Count(); ++i)
        if (Ref<UIHeroItemSlot> cell = itemStList->Get(i); Object::op_Implicit(cell))
            cell->CompareItem();
}

void UIHeroEquiptment::HideReplaceUI()
{
    if (Object::op_Implicit(go_equitp))
        go_equitp->SetActive(false);
}

// Drops references only and destroys no objects. The null itemStList makes a later CreateSlot or
// SetSlotValue return early.
void UIHeroEquiptment::SetNull()
{
    itemList = nullptr;
    itemStList = nullptr;
    go_item = nullptr;
    grid = nullptr;
    bt_enter = nullptr;
    bt_exit = nullptr;
    slotList = nullptr;
    eqItem = nullptr;
    go_equitp = nullptr;
    sp_color = nullptr;
    sp_icon = nullptr;
    lb_label1 = nullptr;
    lb_label2 = nullptr;
    lb_label3 = nullptr;
    lb_name = nullptr;
    currentEqSlot = nullptr;
    toggle = nullptr;
}

void UIHeroEquiptment::Update() {}

void UIHeroEquiptment::OnDestroy()
{
    SetNull();
    // A newer panel may have replaced this one in instance; clearing it then would lose the live
    // one.
    if (Ref<UIHeroEquiptment> live = instance; live.Get() == this)
        instance = nullptr;
}

void UIHeroItemSlot::Init()
{
    if (Object::op_Implicit(toggle))
        toggle->set_value(false);
    // The toggle's listeners may destroy the cell.
    if (!Object::op_Implicit(this))
        return;
    if (Object::op_Implicit(sp_curIcon))
        sp_curIcon->set_alpha(0);
    Ref<msg::Item> shown = item;
    Ref<ConfigsData::ItemDateTxt> row =
        shown.Get() != nullptr && shown->get_ItemId() != 0 ? ConfigsData::GetItemData(shown->get_ItemId()) : nullptr;
    // No item, id 0 and an id without a row all draw as an empty cell. The early return skips
    // CompareItem, so go_up has to be hidden here.
    if (row.Get() == nullptr)
    {
        if (Object::op_Implicit(sp_color))
            sp_color->set_spriteName(u"ui_bb_tbk_hui"_managed);
        if (Object::op_Implicit(sp_itemIcon))
            sp_itemIcon->set_spriteName(u""_managed);
        if (Object::op_Implicit(toggle))
            toggle->set_enabled(false);
        if (Object::op_Implicit(go_up))
            go_up->SetActive(false);
        return;
    }
    if (Object::op_Implicit(sp_color))
        sp_color->set_spriteName(UIMethod::SetItemColorIcon(row->Color));
    if (Object::op_Implicit(sp_itemIcon))
    {
        Ref<UIAtlasManager> atlases = UIAtlasManager::instance;
        UIMethod::SetSpriteFromAtlases(sp_itemIcon, Object::op_Implicit(atlases) ? atlases->itemAtlas : nullptr, row->Icon);
    }
    // Cells are refilled in place, so one that was drawn empty earlier has its toggle disabled and
    // needs it back.
    if (Object::op_Implicit(toggle))
        toggle->set_enabled(true);
    CompareItem();
}

// Sets difference to the item's value minus the worn item's and shows go_up when it is positive.
// Attack 120 against a worn 90 gives 30 and the mark shows; 90 against 90 gives 0 and it stays
// hidden. An empty slot counts as 0, so an item with a positive value is marked.
void UIHeroItemSlot::CompareItem()
{
    Ref<msg::Item> shown = item;
    Ref<ConfigsData::ItemDateTxt> row =
        shown.Get() != nullptr && shown->get_ItemId() != 0 ? ConfigsData::GetItemData(shown->get_ItemId()) : nullptr;
    if (row.Get() != nullptr)
    {
        const uint32_t stype = row->Stype;
        const std::optional<int64_t> value = EquipComparedValue(row, stype);
        const std::optional<uint32_t> equipped = value ? EquipWornItemId(stype) : std::nullopt;
        if (value && equipped)
        {
            // An equipped id the table lacks compares as nothing worn (the lookup logs it).
            Ref<ConfigsData::ItemDateTxt> worn = *equipped != 0 ? ConfigsData::GetItemData(*equipped) : nullptr;
            difference = float(*value - (worn.Get() != nullptr ? EquipComparedValue(worn, stype).value_or(0) : 0));
        }
        else if (value)
            difference = 0; // nobody to compare with: nothing is marked better
    }
    if (Object::op_Implicit(go_up))
        go_up->SetActive(row.Get() != nullptr && difference > 0);
}

void UIHeroItemSlot::OnClick()
{
    if (Ref<ClickDelegate> handlers = clickEven; handlers.Get() != nullptr)
        handlers->Invoke(item, difference);
    // A handler may destroy the cell.
    if (!Object::op_Implicit(this))
        return;
    // item is read again because a handler may have replaced it. An empty cell gets no selection
    // icon, and Init hides the icon on the next fill.
    if (Ref<msg::Item> shown = item; shown.Get() != nullptr && shown->get_ItemId() != 0 && Object::op_Implicit(sp_curIcon))
        sp_curIcon->set_alpha(1);
}

void UIHeroItemSlot::SetNull()
{
    item = nullptr;
    toggle = nullptr;
    go_up = nullptr;
    sp_itemIcon = nullptr;
    sp_color = nullptr;
    go_equipt = nullptr;
    sp_curIcon = nullptr;
}

void UIHeroItemSlot::Start() {}

void UIHeroItemSlot::Update() {}

void UIHeroItemSlot::OnDestroy()
{
    SetNull();
}
}
