#pragma once
// A map from instance ID to a 32-bit value (a position) for the IDs of stored objects, which the
// remapper hands out upwards in steps of 2: pages of consecutive IDs indexed by the ID itself, so
// a file's worth of IDs fills a few pages in order, with no probing and no cache miss per entry.
// Any other ID (negative, odd) sits in a hash map beside. Any ID may be asked for.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
        if (!IsPaged(instanceID))
        {
            if (IsReservedInstanceIDKey(instanceID))
                return kAbsent;
            auto found = m_Other.find(instanceID);
            return found != m_Other.end() ? found->second : kAbsent;
        }
        const size_t page = PageOf(instanceID);
        return page < m_Pages.size() && m_Pages[page] != nullptr ? m_Pages[page]->values[SlotOf(instanceID)] : kAbsent;
    }
    bool Contains(int32_t instanceID) const { return Find(instanceID) != kAbsent; }
    // value must not be kAbsent. A reserved ID is not kept: no lookup could find it.
    void Set(int32_t instanceID, uint32_t value)
    {
        if (!IsPaged(instanceID))
        {
            if (!IsReservedInstanceIDKey(instanceID))
                m_Other[instanceID] = value;
            return;
        }
        const size_t page = PageOf(instanceID);
        if (page >= m_Pages.size())
            m_Pages.resize(page + 1);
        if (m_Pages[page] == nullptr)
            m_Pages[page] = std::make_unique<Page>();
        uint32_t& slot = m_Pages[page]->values[SlotOf(instanceID)];
        if (slot == kAbsent)
            ++m_Pages[page]->live;
        slot = value;
    }
    void Erase(int32_t instanceID)
    {
        if (!IsPaged(instanceID))
        {
            if (!IsReservedInstanceIDKey(instanceID))
                m_Other.erase(instanceID);
            return;
        }
        const size_t page = PageOf(instanceID);
        if (page >= m_Pages.size() || m_Pages[page] == nullptr)
            return;
        uint32_t& slot = m_Pages[page]->values[SlotOf(instanceID)];
        if (slot == kAbsent)
            return;
        slot = kAbsent;
        if (--m_Pages[page]->live == 0)
            m_Pages[page].reset();
    }
    void Clear()
    {
        m_Pages.clear();
        m_Other.clear();
    }

private:
    static constexpr int kPageShift = 12;
    static constexpr size_t kPageSlots = size_t(1) << kPageShift;
    struct Page
    {
        Page() { std::fill(values, values + kPageSlots, kAbsent); }
        uint32_t values[kPageSlots];
        size_t live = 0;
    };
    static bool IsPaged(int32_t instanceID) { return instanceID > 0 && (instanceID & 1) == 0; }
    static size_t PageOf(int32_t instanceID) { return size_t(uint32_t(instanceID) >> 1) >> kPageShift; }
    static size_t SlotOf(int32_t instanceID) { return size_t(uint32_t(instanceID) >> 1) & (kPageSlots - 1); }

    std::vector<std::unique_ptr<Page>> m_Pages; // by instance ID / 2 / kPageSlots
    google::dense_hash_map<int32_t, uint32_t, InstanceIDHash> m_Other;
};
