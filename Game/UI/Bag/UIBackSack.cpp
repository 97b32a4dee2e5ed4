#include "Game/UI/Bag/UIBackSack.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Bag/BagWidgets.h"
#include "Game/UI/UIGlobal.tav.h"

#include <cstdint>
#include <unordered_set>

namespace gameui
{
using gamedata::ConfigsData;

namespace
{
using Items = corlib::List<Ref<msg::Item>>;

// The item ids whose missing row the kind rebuild has said, for the item table it read then.
std::unordered_set<uint32_t> s_SaidMissing;
uintptr_t s_SaidForTable = 0;

// The kind lists in the order KindOf numbers them.
constexpr int kKindLists = 8;

// The kind list of the row's kind rule (0 equipment, 1 to 6 the Stype of type 2, 7 the colourful
// gems), or -1 for none.
int KindOf(const ConfigsData::ItemDateTxt& row)
{
    if (row.Type == 1)
        return 0;
    if (row.Type != 2 || row.Stype < 1 || row.Stype > 6)
        return -1;
    return row.Stype == 1 && row.Sstype == kColourfulGemKind ? 7 : int(row.Stype);
}

Ref<Items> KindList(int kind)
{
    Ref<Items> list;
    switch (kind)
    {
    case 0: list = UIGlobal::equipData; break;
    case 1: list = UIGlobal::consumeData; break;
    case 2: list = UIGlobal::stuffData; break;
    case 3: list = UIGlobal::debrisData; break;
    case 4: list = UIGlobal::adamWarData; break;
    case 5: list = UIGlobal::gemData; break;
    case 6: list = UIGlobal::treasureData; break;
    case 7: list = UIGlobal::colourfulGemDate; break;
    default: break;
    }
    return list;
}

// The kind list that the item's row names, or null: a row of no listed kind, or no row (only the
// rebuild logs a missing row, so that an answer says it once).
Ref<Items> KindListOf(Ref<msg::Item> item)
{
    if (item.Get() == nullptr)
        return nullptr;
    Ref<ConfigsData::ItemDateTxt> row = gamedata::TableRowOf(ConfigsData::cfg_ItemData.Get(), item->get_ItemId());
    return row.Get() != nullptr ? KindList(KindOf(*row)) : nullptr;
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
    // Each answer rebuilds them: the lists and the table are read once, not once an item.
    Ref<Items> lists[kKindLists];
    for (int kind = 0; kind < kKindLists; ++kind)
        lists[kind] = KindList(kind);
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>> rows = ConfigsData::cfg_ItemData;
    // Before the tables are read no stack has a kind: the lists stay empty, and the bag is not
    // logged whole as missing at every item answer.
    if (rows.Get() == nullptr)
        return;
    // Every item answer rebuilds the lists: a stack without its row is said once for the table
    // read, not at each rebuild (a bag of such stacks, pushed often, logged itself whole each time).
    if (const auto table = reinterpret_cast<uintptr_t>(rows.Get()); table != s_SaidForTable)
    {
        s_SaidMissing.clear();
        s_SaidForTable = table;
    }
    ListOf<msg::Item> bag = KindBagItemsOf(UIGlobal::itemData);
    // Inside the current count an entry needs no second index check (EntryAt).
    for (int32_t i = 0; bag.Get() != nullptr && i < bag->Count(); ++i)
    {
        Ref<msg::Item> item = bag->EntryAt(i);
        if (item.Get() == nullptr)
            continue;
        Ref<ConfigsData::ItemDateTxt> row;
        if (!rows->TryGetValue(item->get_ItemId(), &row) || row.Get() == nullptr)
        {
            if (s_SaidMissing.insert(item->get_ItemId()).second)
                ConfigsData::GetItemData(item->get_ItemId()); // says the row is missing
            continue;
        }
        if (const int kind = KindOf(*row); kind >= 0)
            lists[kind]->Add(item);
    }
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
