/*
 * Answers two bag queries, by NetId and by item id with a count limit, from hash maps of list
 * positions. Each query first compares the remembered list and version and rebuilds the maps on a
 * mismatch. Replaced and Appended patch in a single change made by the caller, which saves that
 * rebuild, so they must be called right after the change, once for each. Stored positions are
 * treated as hints: the record found there is checked before it is used.
 */
#include "Game/Net/Answers/BagIndex.h"

#include <algorithm>

namespace gamenet::answers
{
using tavrec::vm::ListOf;
using tavrec::vm::Ref;

void BagIndex::Make(ListOf<msg::Item> items)
{
    m_List = items.Get();
    m_Version = items->Version();
    m_FirstOfNetId.clear();
    m_StacksOfItem.clear();
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Ref<msg::Item> stack = items->Get(i); stack.Get() != nullptr)
        {
            // emplace keeps an existing entry, so with duplicates at 3 and 8 the map holds 3, as a
            // forward scan would find.
            m_FirstOfNetId.emplace(stack->get_NetId(), i);
            m_StacksOfItem[stack->get_ItemId()].push_back(i);
        }
}

void BagIndex::Follow(ListOf<msg::Item> items)
{
    if (m_List.Get() != items.Get() || m_Version != items->Version())
        Make(items);
}

int32_t BagIndex::FirstOfNetId(ListOf<msg::Item> items, uint32_t netId)
{
    Follow(items);
    auto found = m_FirstOfNetId.find(netId);
    if (found != m_FirstOfNetId.end())
    {
        Ref<msg::Item> stack = items->Get(found->second);
        if (stack.Get() != nullptr && stack->get_NetId() == netId)
            return found->second;
    }
    // Not where the index says, or not indexed: a record edited in place is found by the scan.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Ref<msg::Item> stack = items->Get(i); stack.Get() != nullptr && stack->get_NetId() == netId)
        {
            // Rebuilt so that the next lookup of this NetId hits the map instead of scanning
            // again.
            Make(items);
            return i;
        }
    return -1;
}

Ref<msg::Item> BagIndex::FirstHoldingFewer(ListOf<msg::Item> items, uint32_t itemId, uint32_t num)
{
    Follow(items);
    // The second pass runs only after a stale position forced a rebuild.
    for (int pass = 0; pass < 2; ++pass)
    {
        auto found = m_StacksOfItem.find(itemId);
        if (found == m_StacksOfItem.end())
            return {};
        bool edited = false;
        for (int32_t at : found->second)
        {
            Ref<msg::Item> stack = items->Get(at);
            if (stack.Get() == nullptr || stack->get_ItemId() != itemId)
            {
                edited = true;
                break;
            }
            // Strictly fewer: with num 99, a stack of 99 is passed over and one of 98 is returned.
            if (stack->get_Num() < num)
                return stack;
        }
        if (!edited)
            return {};
        Make(items);
    }
    return {};
}

bool BagIndex::StillFollows(ListOf<msg::Item> items)
{
    // Exactly one version step is accepted. Otherwise the list is forgotten, which makes the next
    // Follow rebuild.
    if (m_List.Get() != items.Get() || m_Version + 1 != items->Version())
    {
        m_List = nullptr;
        return false;
    }
    m_Version = items->Version();
    return true;
}

void BagIndex::Replaced(ListOf<msg::Item> items, int32_t at, uint32_t oldItemId, uint32_t newItemId)
{
    // With the same item id the position lists are already right.
    if (!StillFollows(items) || oldItemId == newItemId)
        return;
    std::vector<int32_t>& before = m_StacksOfItem[oldItemId];
    before.erase(std::remove(before.begin(), before.end(), at), before.end());
    std::vector<int32_t>& after = m_StacksOfItem[newItemId];
    // Inserted in order so the first stack is still met first: 5 put into {2, 7} gives {2, 5, 7}.
    after.insert(std::lower_bound(after.begin(), after.end(), at), at);
}

void BagIndex::Appended(ListOf<msg::Item> items)
{
    if (!StillFollows(items))
        return;
    const int32_t at = items->Count() - 1;
    Ref<msg::Item> stack = items->Get(at);
    if (stack.Get() == nullptr)
        return;
    m_FirstOfNetId.emplace(stack->get_NetId(), at);
    // The new index is the highest, so push_back keeps the positions ascending.
    m_StacksOfItem[stack->get_ItemId()].push_back(at);
}
}
