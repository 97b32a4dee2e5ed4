#include "Game/UI/Bag/UIBackSack.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Bag/BagWidgets.h"
#include "Game/UI/UIGlobal.tav.h"

#include <cstdint>

namespace gameui
{
using gamedata::ConfigsData;

namespace
{
using Items = corlib::List<Ref<msg::Item>>;

template <class Slot>
Ref<Items> KindListIn(const Slot& slot)
{
    Ref<Items> list = slot;
    return list;
}

// The kind list that the item's row names, or null: a row of no listed kind, or no row (the lookup
// logs that).
Ref<Items> KindListOf(Ref<msg::Item> item)
{
    if (item.Get() == nullptr)
        return nullptr;
    Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(item->get_ItemId());
    if (row.Get() == nullptr)
        return nullptr;
    if (row->Type == 1)
        return KindListIn(UIGlobal::equipData);
    if (row->Type != 2)
        return nullptr;
    switch (row->Stype)
    {
    case 1: return row->Sstype == kColourfulGemKind ? KindListIn(UIGlobal::colourfulGemDate) : KindListIn(UIGlobal::consumeData);
    case 2: return KindListIn(UIGlobal::stuffData);
    case 3: return KindListIn(UIGlobal::debrisData);
    case 4: return KindListIn(UIGlobal::adamWarData);
    case 5: return KindListIn(UIGlobal::gemData);
    case 6: return KindListIn(UIGlobal::treasureData);
    default: return nullptr;
    }
}

// Empties a kind list, making it first when it is missing.
template <class Slot>
void KindClearList(Slot& slot)
{
    Ref<Items> list = slot;
    if (list.Get() == nullptr)
        slot = list = New<Items>();
    list->Clear();
}

ListOf<msg::Item> KindBagItemsOf(Ref<msg::ItemData> data)
{
    return data.Get() != nullptr ? ListOf<msg::Item>(data->get_Items()) : ListOf<msg::Item>(nullptr);
}

Ref<corlib::Dictionary<uint32_t, Ref<msg::Item>>> KindIndex()
{
    if (Ref<corlib::Dictionary<uint32_t, Ref<msg::Item>>> index = UIBackSack::items; index.Get() != nullptr)
        return index;
    UIBackSack::items = New<corlib::Dictionary<uint32_t, Ref<msg::Item>>>();
    return UIBackSack::items;
}
}

void UIBackSack::StaticCtorBody()
{
    items = New<corlib::Dictionary<uint32_t, Ref<msg::Item>>>();
}

void UIBackSack::ItemClassifyBody()
{
    KindClearList(UIGlobal::equipData);
    KindClearList(UIGlobal::consumeData);
    KindClearList(UIGlobal::stuffData);
    KindClearList(UIGlobal::debrisData);
    KindClearList(UIGlobal::adamWarData);
    KindClearList(UIGlobal::gemData);
    KindClearList(UIGlobal::treasureData);
    KindClearList(UIGlobal::colourfulGemDate);
    ListOf<msg::Item> bag = KindBagItemsOf(UIGlobal::itemData);
    for (int32_t i = 0; bag.Get() != nullptr && i < bag->Count(); ++i)
        if (Ref<msg::Item> item = bag->Get(i); item.Get() != nullptr)
            if (Ref<Items> list = KindListOf(item); list.Get() != nullptr)
                list->Add(item);
}

void UIBackSack::InitItemBody(Ref<msg::ItemData> data)
{
    Ref<corlib::Dictionary<uint32_t, Ref<msg::Item>>> index = KindIndex();
    index->Clear();
    ListOf<msg::Item> bag = KindBagItemsOf(data);
    for (int32_t i = 0; bag.Get() != nullptr && i < bag->Count(); ++i)
        if (Ref<msg::Item> item = bag->Get(i); item.Get() != nullptr)
            index->Set(item->get_ItemId(), item);
}

void UIBackSack::ItemChangeBody(Ref<msg::Item> item)
{
    if (item.Get() == nullptr)
        return;
    KindIndex()->Set(item->get_ItemId(), item);
    Ref<Items> list = KindListOf(item);
    for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
        if (Ref<msg::Item> held = list->Get(i); held.Get() != nullptr && held->get_ItemId() == item->get_ItemId())
        {
            list->Set(i, item);
            return;
        }
}

void UIBackSack::AddItemBody(Ref<msg::Item> item)
{
    if (item.Get() == nullptr)
        return;
    KindIndex()->Set(item->get_ItemId(), item);
    if (Ref<Items> list = KindListOf(item); list.Get() != nullptr)
        list->Add(item);
}

void UIBackSack::DeleteItemBody(Ref<msg::Item> item)
{
    if (item.Get() == nullptr)
        return;
    KindIndex()->Remove(item->get_ItemId());
    Ref<Items> list = KindListOf(item);
    for (int32_t i = 0; list.Get() != nullptr && i < list->Count(); ++i)
        if (Ref<msg::Item>(list->Get(i)).Get() == item.Get())
        {
            list->RemoveAt(i);
            return;
        }
}

uint32_t UIBackSack::HeldCountBody(uint32_t itemId)
{
    uint64_t held = 0;
    ListOf<msg::Item> bag = KindBagItemsOf(UIGlobal::itemData);
    for (int32_t i = 0; bag.Get() != nullptr && i < bag->Count(); ++i)
        if (Ref<msg::Item> item = bag->Get(i); item.Get() != nullptr && item->get_ItemId() == itemId)
            held += item->get_Num();
    // Stacks beyond the counter's range read as its top.
    return held > UINT32_MAX ? UINT32_MAX : uint32_t(held);
}
}
