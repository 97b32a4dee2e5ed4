/*
 * Shows the player's bag as a tabbed grid of item slots beside an information panel, and starts
 * using, selling or compounding the selected item. ChangeData takes the open tab's list from
 * UIGlobal into curItemList, SetValue spreads it over the slots, and PackSelect with
 * UpdateItemInfo carries one item into the panel. A slot click comes back through the slot's click
 * event to OnItemChange. The selection in curItem is shared: the sale box reads it through
 * instance. On entry the order matters: the list is chosen and the slots are made before SetValue
 * fills them.
 */
#include "Game/UI/Bag/UIBackSackManager.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/BagWidgets.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Common/UIDestroySelf.tav.h"
#include "Game/UI/Items/UIItemInfoBase.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "Managed/UIKit/UITweener.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;

namespace
{
using Items = corlib::List<Ref<msg::Item>>;

// Rows the bag's widgets read without logging: an item the table lacks was logged by the lists.
Ref<ConfigsData::ItemDateTxt> PackRowOf(Ref<msg::Item> item)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
    Ref<ConfigsData::ItemDateTxt> row;
    // Gives null for a null item, for a table not read yet and for an id the table lacks, so
    // callers need just one test.
    if (item.Get() != nullptr && rows.Get() != nullptr)
        rows->TryGetValue(item->get_ItemId(), &row);
    return row;
}

// The number of the player's items, of every kind: what the grid and the fill level count.
int32_t PackBagCount()
{
    // Equipment counts here although no tab lists it, so this number can be larger than the list a
    // tab shows.
    Ref<msg::ItemData> data = UIGlobal::itemData;
    ListOf<msg::Item> items = data.Get() != nullptr ? ListOf<msg::Item>(data->get_Items()) : ListOf<msg::Item>(nullptr);
    return items.Get() != nullptr ? items->Count() : 0;
}

// Finds the stack by NetId, since several stacks may share one item id. The scan gives the item
// object the bag holds now, or null when the stack is gone.
Ref<msg::Item> PackBagItemOfNetId(uint32_t netId)
{
    Ref<msg::ItemData> data = UIGlobal::itemData;
    ListOf<msg::Item> items = data.Get() != nullptr ? ListOf<msg::Item>(data->get_Items()) : ListOf<msg::Item>(nullptr);
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
        if (Ref<msg::Item> item = items->Get(i); item.Get() != nullptr && item->get_NetId() == netId)
            return item;
    return nullptr;
}

void PackHookClick(Ref<uikit::UIButton> button, Ref<EventDelegate::Callback> callback)
{
    if (Object::op_Implicit(button))
        EventDelegate::Add(button->onClick, callback);
}

// Sets the mark's alpha as well as the toggle, so the first slot shows as chosen without a click.
// The slot itself must not be null.
void PackHighlight(Ref<UIBackSackSlot> slot)
{
    if (Object::op_Implicit(slot->tg_toggle))
        slot->tg_toggle->set_value(true);
    if (Object::op_Implicit(slot->sp_currentSp))
        slot->sp_currentSp->set_alpha(1.0f);
}

// A null item gets the largest id and so sorts behind the real ones.
uint32_t PackItemIdOf(Ref<msg::Item> item)
{
    return item.Get() != nullptr ? item->get_ItemId() : UINT32_MAX;
}

// The ALL tab: kind ascending, then quality descending; items the table lacks go last.
std::tuple<uint32_t, int64_t> PackKindThenQuality(Ref<msg::Item> item)
{
    Ref<ConfigsData::ItemDateTxt> row = PackRowOf(item);
    // The minus turns ascending order into best quality first: 5 and 3 become -5 and -3. Widening
    // to a signed 64-bit value comes before the minus, so an unsigned quality cannot wrap.
    return row.Get() != nullptr ? std::tuple<uint32_t, int64_t>{row->Stype, -int64_t(row->Quality)} : std::tuple<uint32_t, int64_t>{UINT32_MAX, 0};
}

// Hero pieces: the ones enough to compound first, each part by item id.
std::tuple<bool, uint32_t> PackIncompleteThenId(Ref<msg::Item> item)
{
    Ref<ConfigsData::ItemDateTxt> row = PackRowOf(item);
    const bool complete = row.Get() != nullptr && item->get_Num() >= row->composeValue;
    // False sorts before true, hence the negation: with a composeValue of 30, a stack of 30 gives
    // false and leads, one of 29 gives true and follows. A null item has no row, so its count is
    // not read.
    return {!complete, PackItemIdOf(item)};
}

// Sorts the UIGlobal list itself and returns it, so curItemList and the kind list are the same
// object. When ItemClassifyBody empties and refills that list, the open tab sees the new items at
// once, but in bag order until ChangeData sorts them again. A missing list gives a new empty one,
// which is not stored in UIGlobal.
Ref<Items> PackSorted(Ref<Items> list, UIBackSackManager::Type type)
{
    if (list.Get() == nullptr)
        return New<Items>();
    switch (type)
    {
    case UIBackSackManager::Type::GEM:
    case UIBackSackManager::Type::STUFF:
    case UIBackSackManager::Type::DEBRIS: SortBagItems(list, PackItemIdOf); break;
    case UIBackSackManager::Type::ADAMWAR: SortBagItems(list, PackIncompleteThenId); break;
    default: break;
    }
    return list;
}

// The item becomes the selection, and the information panel's item when it is one.
void PackSelect(Ref<UIBackSackManager> screen, Ref<msg::Item> item)
{
    // A null item clears the selection but leaves the panel's three fields as they were.
    // UpdateItemInfo then hides the panel.
    screen->curItem = item;
    if (Ref<UIItemInfoBase> info = screen->itemMsg; item.Get() != nullptr && Object::op_Implicit(info))
    {
        // These are copies, so a changed stack has to be selected again before the panel can show
        // its new count.
        info->itemId = item->get_ItemId();
        info->itemNum = item->get_Num();
        info->itemCid = item->get_NetId();
    }
}

// Makes a new delegate at each call. FillBagSlots can still remove the one from the last fill,
// because managed delegates are equal when their target and method are.
Ref<UIBackSackSlot::clickDelegate> PackSlotClick(Ref<UIBackSackManager> screen)
{
    return UIBackSackSlot::clickDelegate::New<&UIBackSackManager::OnItemChange>(screen);
}
}

void UIBackSackManager::Awake()
{
    // UIBackSackSale::Awake subscribes to the sale event through this field, so it has to be set
    // before that runs.
    instance = this;
    if (Ref<UIManager> manager = UIManager::instance; Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void UIBackSackManager::StartBody()
{
    UIBase::StartBody();
    PackHookClick(bt_sell, EventDelegate::Callback::New<&UIBackSackManager::OnSell>(this));
    PackHookClick(bt_use, EventDelegate::Callback::New<&UIBackSackManager::OnUse>(this));
    PackHookClick(bt_compound, EventDelegate::Callback::New<&UIBackSackManager::OnCompound>(this));
}

void UIBackSackManager::OnEnterBody()
{
    for (int32_t i = 0; i < toggleList->Count(); ++i)
        if (Ref<Directory> tab = toggleList->Get(i); tab.Get() != nullptr && Object::op_Implicit(tab->toggle))
            EventDelegate::Add(tab->toggle->onChange, EventDelegate::Callback::New<&UIBackSackManager::OnChange>(this));
    // Slots left from an earlier visit go first, or CreatItemSlot would add a second set behind
    // them.
    DestroySlot();
    for (int32_t i = 0; i < toggleList->Count(); ++i)
        if (Ref<Directory> tab = toggleList->Get(i); tab.Get() != nullptr && Object::op_Implicit(tab->toggle) && tab->toggle->get_value())
        {
            // The first tab found switched on decides. With none on, curItemList stays what it
            // was.
            ChangeData(tab->type);
            break;
        }
    CreatItemSlot();
    SetValue();
    if (Ref<Items> shown = curItemList; shown.Get() != nullptr && shown->Count() != 0)
    {
        // The first item of the tab becomes the selection, matching slot 0, which SetValue has
        // just filled from the same list.
        PackSelect(this, shown->Get(0));
        if (itemList->Count() != 0)
            PackHighlight(itemList->Get(0));
    }
    UpdateItemInfo();
    UpdateBackSackSilver();
    UpdateBackSackGold();
}

void UIBackSackManager::OnExitBody()
{
    DestroySlot();
}

void UIBackSackManager::OnDestroy()
{
    UnRegisterSelf();
    // A newer screen may have put itself here in its own Awake. Clearing the field without this
    // test would cut that one off.
    if (Ref<UIBackSackManager> open = instance; open.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIBackSackManager::SetNull()
{
    lb_backsackSize = lb_gold = lb_silver = nullptr;
    go_slot = go_info = go_salePopup = nullptr;
    grid = buttonGrid = nullptr;
    itemPanel = nullptr;
    bt_compound = bt_sell = bt_use = nullptr;
    anim = nullptr;
    itemMsg = nullptr;
}

// Changes the data alone. The slots keep showing the old tab until SetValue runs, so both callers
// go on to it.
void UIBackSackManager::ChangeData(Type type)
{
    curType = type;
    switch (type)
    {
    case Type::ALL:
    {
        // The ALL tab gets a list of its own, so its sort leaves the kind lists in their order. It
        // is also a snapshot: a later rebuild of the kind lists does not reach it before the next
        // ChangeData.
        auto all = New<Items>();
        Ref<Items> gems = UIGlobal::gemData, debris = UIGlobal::debrisData, stuff = UIGlobal::stuffData,
                   consume = UIGlobal::consumeData, treasure = UIGlobal::treasureData;
        // Equipment, the ADAMWAR list and the colourful gems are left out of the ALL tab. A kind
        // list that does not exist yet is skipped.
        for (Ref<Items> kind : {gems, debris, stuff, consume, treasure})
            for (int32_t i = 0; kind.Get() != nullptr && i < kind->Count(); ++i)
                all->Add(kind->Get(i));
        SortBagItems(all, PackKindThenQuality);
        curItemList = all;
        break;
    }
    case Type::GEM: curItemList = PackSorted(Ref<Items>(UIGlobal::gemData.Get()), type); break;
    // The debris tab shows the debris list (the ALL tab lists them too).
    case Type::DEBRIS: curItemList = PackSorted(Ref<Items>(UIGlobal::debrisData.Get()), type); break;
    case Type::ADAMWAR: curItemList = PackSorted(Ref<Items>(UIGlobal::adamWarData.Get()), type); break;
    case Type::STUFF: curItemList = PackSorted(Ref<Items>(UIGlobal::stuffData.Get()), type); break;
    // PackSorted has no order for CONSUME and TREASURE, so these two keep the order of their kind
    // lists.
    case Type::CONSUME: curItemList = PackSorted(Ref<Items>(UIGlobal::consumeData.Get()), type); break;
    case Type::TREASURE: curItemList = PackSorted(Ref<Items>(UIGlobal::treasureData.Get()), type); break;
    default: break;
    }
    gamelogin::Debuger::Log(String::New(("UIBackSackManager tab " + std::to_string(int32_t(type))).c_str()));
    if (Object::op_Implicit(buttonGrid))
        buttonGrid->repositionNow = true;
}

void UIBackSackManager::CreatItemSlot()
{
    if (Object::op_Implicit(itemPanel))
    {
        // Scrolling moves the panel and shifts its clip window the opposite way. Both go back to
        // zero together; resetting one alone would leave the window beside the slots.
        itemPanel->get_transform()->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
        itemPanel->set_clipOffset(ovrinengine::Vector2{0.0f, 0.0f});
    }
    if (!Object::op_Implicit(grid) || !Object::op_Implicit(go_slot))
        return;
    // Rounds down to full rows and adds three, so there is at least one spare row beyond the
    // items: 20 items give (3 + 3) * 6 = 36 slots. From 186 items on the result would pass 200 and
    // is cut to it.
    AddBagSlots(grid, go_slot, slotList, itemList, std::min((PackBagCount() / kBagSlotsPerRow + 3) * kBagSlotsPerRow, kBagSlotsMost));
}

void UIBackSackManager::SetValue()
{
    const int32_t count = PackBagCount();
    // Catches up when the bag has grown since the slots were made. Up to 194 items it adds whole
    // rows; above that the step shrinks so the total cannot pass 200. With 197 items and 190 slots
    // it adds 3 at a time, giving 193, 196 and 199, and stops there. At 200 items or more it fills
    // up to exactly 200.
    if (Object::op_Implicit(grid) && Object::op_Implicit(go_slot))
        while (count > slotList->Count() && slotList->Count() < kBagSlotsMost)
            AddBagSlots(grid, go_slot, slotList, itemList,
                        count + kBagSlotsPerRow <= kBagSlotsMost ? kBagSlotsPerRow
                        : count < kBagSlotsMost                  ? kBagSlotsMost - count
                                                                 : kBagSlotsMost - slotList->Count());
    Ref<Items> shown = curItemList;
    // With no list the count is 0, so the lambda is not called and does not touch the null list.
    // The slots past the count are emptied.
    FillBagSlots(itemList, shown.Get() != nullptr ? shown->Count() : 0, [&](int32_t i) { return Ref<msg::Item>(shown->Get(i)); },
                 PackSlotClick(this));
}

void UIBackSackManager::OnItemChange(Ref<msg::Item> item)
{
    // An empty slot reports null and is ignored. A click on the stack already selected is ignored
    // too, so the panel does not animate again for it.
    Ref<msg::Item> selected = curItem;
    if (item.Get() == nullptr || (selected.Get() != nullptr && selected->get_NetId() == item->get_NetId()))
        return;
    // The animation copies the panel as it looks now, so it must start before UpdateItemInfo puts
    // in the new item. Otherwise the new item would slide away instead of the old one.
    if (Object::op_Implicit(anim))
        anim->Animation_Info();
    PackSelect(this, item);
    UpdateItemInfo();
}

void UIBackSackManager::UpdateItemInfo()
{
    // Written before the early return, so the fill level is right even with nothing selected. The
    // 200 in the text stands for kBagSlotsMost and has to change along with it.
    SetLabelText(lb_backsackSize, String::New(("背包容量 " + std::to_string(PackBagCount()) + "/200").c_str()));
    Ref<msg::Item> selected = curItem;
    Ref<ConfigsData::ItemDateTxt> row = PackRowOf(selected);
    // An item the table lacks has nothing to show.
    if (selected.Get() == nullptr || row.Get() == nullptr)
    {
        ShowPart(go_info, false);
        return;
    }
    // Init runs after PackSelect has written the item's id, count and NetId into the panel.
    if (Object::op_Implicit(itemMsg))
        itemMsg->Init();
    if (!Object::op_Implicit(this))
        return;
    // Stype 4 is the ADAMWAR list and 5 the gems, the two kinds OnCompound tells apart. Stype 1,
    // the consumables, is the one kind with a use button.
    ShowPart(bt_compound, row->Stype == 4 || row->Stype == 5);
    ShowPart(bt_use, row->Stype == 1);
    ShowPart(go_info, true);
}

void UIBackSackManager::OnChange()
{
    OnUpdateSlot();
    if (Object::op_Implicit(anim))
        anim->Animation_Slot();
}

// Reloads the open tab and moves the selection to its first slot, whatever was selected before.
// UpdateCurItem is the way to keep the selection.
void UIBackSackManager::OnUpdateSlot()
{
    for (int32_t i = 0; i < toggleList->Count(); ++i)
        if (Ref<Directory> tab = toggleList->Get(i); tab.Get() != nullptr && Object::op_Implicit(tab->toggle) && tab->toggle->get_value())
        {
            ChangeData(tab->type);
            break;
        }
    SetValue();
    if (itemList->Count() != 0)
    {
        Ref<UIBackSackSlot> first = itemList->Get(0);
        Ref<msg::Item> item = Object::op_Implicit(first) ? Ref<msg::Item>(first->item) : Ref<msg::Item>(nullptr);
        if (item.Get() != nullptr)
        {
            if (Object::op_Implicit(anim))
                anim->Animation_Info();
            PackSelect(this, item);
            PackHighlight(first);
        }
        else
        {
            // Without an earlier selection the panel was hidden already, so there is nothing to
            // animate away.
            if (Ref<msg::Item>(curItem).Get() != nullptr && Object::op_Implicit(anim))
                anim->Animation_Info();
            curItem = nullptr;
        }
    }
    UpdateItemInfo();
}

void UIBackSackManager::UpdateCurItem()
{
    Ref<msg::Item> selected = curItem;
    if (selected.Get() == nullptr)
        return;
    // The selection may still hold an item object the bag has since replaced. Looking it up by
    // NetId takes the current one and its new count; if the stack is gone, the old object stays
    // selected.
    if (Ref<msg::Item> now = PackBagItemOfNetId(selected->get_NetId()); now.Get() != nullptr)
    {
        PackSelect(this, now);
    }
    // Refilled slots may show the stack in another place, so the toggles are matched to the
    // selection again.
    SetToggleValue();
}

void UIBackSackManager::SetToggleValue()
{
    Ref<msg::Item> selected = curItem;
    for (int32_t i = 0; i < itemList->Count(); ++i)
    {
        Ref<UIBackSackSlot> slot = itemList->Get(i);
        if (!Object::op_Implicit(slot) || !Object::op_Implicit(slot->tg_toggle))
            continue;
        Ref<msg::Item> item = slot->item;
        Ref<uikit::UIWidget> mark = slot->tg_toggle->activeSprite;
        if (item.Get() == nullptr)
        {
            slot->tg_toggle->set_value(false);
            if (Object::op_Implicit(mark))
                mark->set_alpha(0.0f);
        }
        else if (selected.Get() != nullptr && item->get_NetId() == selected->get_NetId())
        {
            // Matched by NetId and not by object, since the slot and the selection may hold
            // different objects for one stack. Slots with other items are left as they are.
            slot->tg_toggle->set_value(true);
            if (Object::op_Implicit(mark))
                mark->set_alpha(1.0f);
        }
    }
}

// Goes the opposite way to SetToggleValue: the selection is read from the toggles. The loop does
// not stop at a hit, so with several toggles on the last slot wins.
void UIBackSackManager::UpdataCurItem()
{
    for (int32_t i = 0; i < itemList->Count(); ++i)
    {
        Ref<UIBackSackSlot> slot = itemList->Get(i);
        if (!Object::op_Implicit(slot) || !Object::op_Implicit(slot->tg_toggle) || !slot->tg_toggle->get_value())
            continue;
        PackSelect(this, slot->item);
    }
}

void UIBackSackManager::OnUse()
{
    Ref<msg::Item> selected = curItem;
    if (selected.Get() == nullptr)
    {
        ShowCommonTip(u"请先选择物品"_managed);
        return;
    }
    Ref<ConfigsData::ItemDateTxt> row = PackRowOf(selected);
    if (row.Get() == nullptr)
        return;
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    // Before the player's data is there the level reads as 0, so any item with a level above 0 is
    // refused.
    if ((player.Get() != nullptr ? player->get_Lv() : 0) < row->Lv)
    {
        ShowCommonTip(u"等级不足"_managed);
        return;
    }
    // The NetId names this very stack. Nothing in the bag changes here; the request is all that is
    // sent.
    if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
        send->SEND_CG_REQ_USE_ITEM(selected->get_NetId(), 1, 0);
}

void UIBackSackManager::OnSell()
{
    if (Ref<msg::Item>(curItem).Get() == nullptr)
    {
        ShowCommonTip(u"请先选择物品"_managed);
        return;
    }
    // The popup is shown before the event is raised. UIBackSackSale subscribes in its Awake, which
    // the engine holds back while an object is inactive, so a box inside a hidden popup would miss
    // the first sale.
    ShowPart(go_salePopup, true);
    if (Ref<saleDelegate> handlers = eventSale; handlers.Get() != nullptr)
        handlers->Invoke();
}

void UIBackSackManager::OnCompound()
{
    Ref<ConfigsData::ItemDateTxt> row = PackRowOf(curItem);
    if (Ref<msg::Item>(curItem).Get() == nullptr)
        return;
    // The second argument is false for Stype 4 and true for the rest: a gem, Stype 5, passes true,
    // and so does an item without a row.
    StartCoroutine(UIQuickEnter::EnterCompound(0.001f, row.Get() == nullptr || row->Stype != 4));
}

void UIBackSackManager::DestroySlot()
{
    DestroyBagSlots(slotList, itemList);
}

void UIBackSackManager::UpdateBackSackGold()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    SetLabelText(lb_gold, UIMethod::SetNum(player.Get() != nullptr ? player->get_Gold() : 0));
}

void UIBackSackManager::UpdateBackSackSilver()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    SetLabelText(lb_silver, UIMethod::SetNum(player.Get() != nullptr ? player->get_Silver() : 0));
}

// Needs item to be set first, as FillBagSlots does. With a null item the widgets keep their old
// content; NoItem is what empties them.
void UIBackSackSlot::Init()
{
    Ref<msg::Item> shown = item;
    if (shown.Get() == nullptr)
        return;
    Ref<ConfigsData::ItemDateTxt> row = PackRowOf(shown);
    if (Object::op_Implicit(sp_quatily))
        sp_quatily->set_spriteName(UIMethod::SetItemColorIcon(row.Get() != nullptr ? row->Color : 0));
    // Equipment, Type 1, shows no count. Other items, and those without a row, show the stack's
    // number.
    if (Object::op_Implicit(lb_num))
        lb_num->set_text(row.Get() != nullptr && row->Type == 1 ? StringRef(u""_managed)
                                                                : StringRef(String::New(std::to_string(shown->get_Num()).c_str())));
    // NoItem switches the toggle off, so a slot that is filled again has to get it back.
    if (Object::op_Implicit(tg_toggle))
        tg_toggle->set_enabled(true);
    // An item the table lacks shows no icon.
    if (row.Get() != nullptr)
        ShowBagItemIcon(sp_icon, row->Icon);
    else if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(u""_managed);
    ShowPart(go_debris, row.Get() != nullptr && row->hasDebrisIcon == 1);
}

void UIBackSackSlot::NoItem()
{
    // Cleared first of all, so a click on the empty slot passes null, which OnItemChange ignores.
    item = nullptr;
    if (Object::op_Implicit(sp_icon))
        sp_icon->set_spriteName(u""_managed);
    if (Object::op_Implicit(sp_quatily))
        sp_quatily->set_spriteName(UIMethod::SetItemColorIcon(0));
    if (Object::op_Implicit(lb_num))
        lb_num->set_text(u""_managed);
    if (Object::op_Implicit(tg_toggle))
        tg_toggle->set_enabled(false);
    // The mark is hidden by hand, since a slot that was selected before would otherwise stay lit
    // while empty.
    if (Object::op_Implicit(sp_currentSp))
        sp_currentSp->set_alpha(0.0f);
    ShowPart(go_debris, false);
}

void UIBackSackSlot::OnClick()
{
    if (Ref<clickDelegate> handlers = eventClick; handlers.Get() != nullptr)
        handlers->Invoke(item);
}

void UIBagAnimation::Start()
{
    if (Object::op_Implicit(tp_slot))
        slotXaxle = tp_slot->get_transform()->get_position().x;
}

void UIBagAnimation::Animation_Slot()
{
    if (!Object::op_Implicit(tp_slot))
        return;
    // A tween that has finished stands at its end, and playing it forward from there would show no
    // movement.
    tp_slot->ResetToBeginning();
    tp_slot->PlayForward();
}

void UIBagAnimation::Animation_Info()
{
    if (!Object::op_Implicit(clonePanel) || !Object::op_Implicit(go_info))
        return;
    // The copy is what moves, while the real panel stays in place and can take the next item at
    // once.
    Ref<GameObject> copy = uikit::NGUITools::AddChild(clonePanel, go_info);
    // The copy now sits below another panel, and its widgets have to find that one to be drawn by
    // it.
    uikit::NGUITools::MarkParentAsChanged(copy);
    // Each call makes another copy, so every copy gets its own component to remove it, with a
    // delay of 1.
    copy->AddComponent<UIDestroySelf>()->delayTime = 1.0f;
    if (Ref<uikit::UITweener> tween = copy->GetComponent<uikit::UITweener>(); Object::op_Implicit(tween))
    {
        tween->ResetToBeginning();
        tween->PlayForward();
    }
}
}
