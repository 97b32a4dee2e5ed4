#pragma once
// Where each NetId first stands in the bag's list and where each item's stacks stand, in index
// order: the item answers' scans by index done through a lookup, with the same results. The index
// follows one list at one version: it is made again when the bag holds another list or the list
// changed other than through Replaced and Appended, and when a record it points at no longer has
// its id. The records' ids are the server's: the answers replace records, never edit their ids in
// place; a NetId edited in place is still found (by a scan, when the index misses or points at a
// record that lost it), an item id edited in place is not. The answers run on the main thread only.

#include "Game/Msg/Classes/Item.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/ClassLibrary/Collections.tav.h"
#include "libtavrec/gc/Root.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace gamenet::answers
{
class BagIndex
{
public:
    // The index of the first stack with the NetId; -1 when none has it.
    int32_t FirstOfNetId(tavrec::vm::ListOf<msg::Item> items, uint32_t netId);
    // The first stack of the item holding fewer than num; null when none does.
    tavrec::vm::Ref<msg::Item> FirstHoldingFewer(tavrec::vm::ListOf<msg::Item> items, uint32_t itemId, uint32_t num);
    // After items->Set(at, a record of newItemId) over one of oldItemId, and after items->Add.
    void Replaced(tavrec::vm::ListOf<msg::Item> items, int32_t at, uint32_t oldItemId, uint32_t newItemId);
    void Appended(tavrec::vm::ListOf<msg::Item> items);

private:
    // Made again unless it follows this list at its version.
    void Follow(tavrec::vm::ListOf<msg::Item> items);
    void Make(tavrec::vm::ListOf<msg::Item> items);
    // Followed one change of the list's version further, else made again at the next lookup.
    bool StillFollows(tavrec::vm::ListOf<msg::Item> items);

    tavrec::gc::Root<tavrec::vm::corlib::List<tavrec::vm::Ref<msg::Item>>> m_List;
    int32_t m_Version = 0;
    std::unordered_map<uint32_t, int32_t> m_FirstOfNetId;
    std::unordered_map<uint32_t, std::vector<int32_t>> m_StacksOfItem;
};
}
