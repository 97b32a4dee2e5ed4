#pragma once
// A map from instance ID to a 32-bit value (a position) for the IDs of stored objects, which the
// remapper hands out upwards in steps of 2: pages of consecutive IDs indexed by the ID itself, so
// a file's worth of IDs fills a few pages in order, with no probing and no cache miss per entry.
// The page table starts at the lowest page in use and is dropped when its last page goes: IDs keep
// rising over a session, and a table from ID 0 would cost every load in proportion to the highest
// ID ever handed out. Any other ID (negative, odd, or far from the pages in use) sits in a hash map
// beside. Any ID may be asked for.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class InstanceIDIndex
{
public:
    static constexpr uint32_t kAbsent = UINT32_MAX;

    InstanceIDIndex()
    {
        m_Other.set_empty_key(kInstanceIDMapEmptyKey);
        m_Other.set_deleted_key(kInstanceIDMapDeletedKey);
    }

    // kAbsent when the ID has no value.
    uint32_t Find(int32_t instanceID) const
    {
        if (IsPaged(instanceID))
        {
            const Page* page = PageAt(PageOf(instanceID));
            const uint32_t value = page != nullptr ? page->values[SlotOf(instanceID)] : kAbsent;
            if (value != kAbsent || m_Other.empty())
                return value;
        }
        return FindOther(instanceID);
    }
    bool Contains(int32_t instanceID) const { return Find(instanceID) != kAbsent; }
    // value must not be kAbsent. A reserved ID is not kept: no lookup could find it.
    void Set(int32_t instanceID, uint32_t value)
    {
        // Inline only the common case, an ID of a page in use while the map is empty: the map's
        // code would make every call pay for its registers.
        Page* page = IsPaged(instanceID) && m_Other.empty() ? PageAt(PageOf(instanceID)) : nullptr;
        if (page == nullptr)
            return SetSlowly(instanceID, value);
        SetInPage(*page, instanceID, value);
    }
    // Set of each nonzero ID in turn to the next value from firstValue, the IDs not present: the IDs
    // that follow in one page are set without a lookup each.
    void SetRun(const int32_t* instanceIDs, size_t count, uint32_t firstValue)
    {
        uint32_t value = firstValue;
        for (size_t i = 0; i < count;)
        {
            const int32_t instanceID = instanceIDs[i];
            Page* page = instanceID != 0 && IsPaged(instanceID) && m_Other.empty() ? PageAt(PageOf(instanceID)) : nullptr;
            if (page == nullptr)
            {
                // Makes the page of the IDs that follow, or keeps the ID in the map.
                if (instanceID != 0)
                    Set(instanceID, value++);
                ++i;
                continue;
            }
            const size_t pageIndex = PageOf(instanceID);
            size_t live = page->live;
            for (; i < count; ++i)
            {
                const int32_t next = instanceIDs[i];
                if (next == 0)
                    continue;
                if (!IsPaged(next) || PageOf(next) != pageIndex)
                    break;
                uint32_t& slot = page->values[SlotOf(next)];
                live += slot == kAbsent ? 1 : 0;
                slot = value++;
            }
            page->live = live;
        }
    }
    void Erase(int32_t instanceID)
    {
        Page* page = IsPaged(instanceID) ? PageAt(PageOf(instanceID)) : nullptr;
        uint32_t* slot = page != nullptr ? &page->values[SlotOf(instanceID)] : nullptr;
        if (slot == nullptr || *slot == kAbsent)
        {
            if (!IsReservedInstanceIDKey(instanceID))
                m_Other.erase(instanceID);
            return;
        }
        *slot = kAbsent;
        if (--page->live > 0)
            return;
        // Every slot of an emptied page is kAbsent again: it is kept for the next page made.
        std::unique_ptr<Page>& emptied = m_Pages[PageOf(instanceID) - m_FirstPage];
        if (!m_SparePages.Keep(emptied))
            emptied.reset();
        if (--m_LivePages == 0)
            m_Pages.clear();
    }
    void Clear()
    {
        // Pages are kept as spares, as Erase does: a queue filled and cleared for every file
        // would otherwise make and free its pages each time.
        for (std::unique_ptr<Page>& page : m_Pages)
            if (page != nullptr && !m_SparePages.IsFull())
            {
                std::memset(page->values, 0xFF, sizeof page->values);
                page->live = 0;
                m_SparePages.Keep(page);
            }
        m_Pages.clear();
        m_LivePages = 0;
        m_Other.clear();
    }

private:
    [[gnu::noinline]] uint32_t FindOther(int32_t instanceID) const
    {
        if (IsReservedInstanceIDKey(instanceID))
            return kAbsent;
        auto found = m_Other.find(instanceID);
        return found != m_Other.end() ? found->second : kAbsent;
    }
    [[gnu::noinline]] void SetSlowly(int32_t instanceID, uint32_t value)
    {
        Page* page = IsPaged(instanceID) ? PageFor(PageOf(instanceID)) : nullptr;
        if (page == nullptr)
        {
            if (!IsReservedInstanceIDKey(instanceID))
                m_Other[instanceID] = value;
            return;
        }
        // An ID lives in one place: it may have gone to the map before its page was made.
        if (!m_Other.empty())
            m_Other.erase(instanceID);
        SetInPage(*page, instanceID, value);
    }

    static constexpr int kPageShift = 12;
    static constexpr size_t kPageSlots = size_t(1) << kPageShift;
    static constexpr size_t kSpanSlackPages = 16;
    struct Page
    {
        // Every byte of kAbsent is 0xFF: one memset, where an instrumented build pays a comparison
        // per slot of a loop.
        Page() { std::memset(values, 0xFF, sizeof values); }
        uint32_t values[kPageSlots];
        size_t live = 0;
    };
    static void SetInPage(Page& page, int32_t instanceID, uint32_t value)
    {
        uint32_t& slot = page.values[SlotOf(instanceID)];
        if (slot == kAbsent)
            ++page.live;
        slot = value;
    }
    static bool IsPaged(int32_t instanceID) { return instanceID > 0 && (instanceID & 1) == 0; }
    static size_t PageOf(int32_t instanceID) { return size_t(uint32_t(instanceID) >> 1) >> kPageShift; }
    static size_t SlotOf(int32_t instanceID) { return size_t(uint32_t(instanceID) >> 1) & (kPageSlots - 1); }
    Page* PageAt(size_t page) const
    {
        return page >= m_FirstPage && page - m_FirstPage < m_Pages.size() ? m_Pages[page - m_FirstPage].get()
                                                                          : nullptr;
    }
    // The page, made when it is missing and the table would span at most a few more pages than it
    // holds; null otherwise, and the ID goes to the map: IDs far apart (a file's sparse local IDs in
    // a preallocated range) would cost a table entry for every page between them.
    Page* PageFor(size_t page)
    {
        if (Page* held = PageAt(page))
            return held;
        if (m_LivePages == 0)
            m_FirstPage = page;
        const size_t spanStart = std::min(page, m_FirstPage);
        const size_t spanEnd = std::max(page + 1, m_FirstPage + m_Pages.size());
        if (spanEnd - spanStart > kSpanSlackPages + 2 * (m_LivePages + 1))
            return nullptr;
        if (page < m_FirstPage)
        {
            const size_t used = m_Pages.size();
            m_Pages.resize(used + m_FirstPage - page);
            std::move_backward(m_Pages.begin(), m_Pages.begin() + ptrdiff_t(used), m_Pages.end());
            m_FirstPage = page;
        }
        if (page - m_FirstPage >= m_Pages.size())
            m_Pages.resize(page - m_FirstPage + 1);
        std::unique_ptr<Page>& entry = m_Pages[page - m_FirstPage];
        entry = m_SparePages.Take();
        if (entry == nullptr)
            entry = std::make_unique<Page>();
        ++m_LivePages;
        return entry.get();
    }

    std::vector<std::unique_ptr<Page>> m_Pages; // by instance ID / 2 / kPageSlots - m_FirstPage
    size_t m_FirstPage = 0;
    size_t m_LivePages = 0; // non-null entries of m_Pages
    // The last pages emptied, every slot kAbsent: a file's IDs loaded and dropped again (a level of a
    // bundle, each time with fresh IDs) would otherwise make, fill and free its pages every time.
    SpareBlocks<std::unique_ptr<Page>, 4> m_SparePages;
    google::dense_hash_map<int32_t, uint32_t, InstanceIDHash> m_Other;
};
