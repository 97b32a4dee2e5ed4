#pragma once
// A map from instance ID to a value on an open-addressing table: no allocation per entry, with the
// part of std::map's interface its users need. Any ID may be asked for; the two the table keeps
// for itself are never instance IDs (see InstanceIDMap.h) and are simply never present.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>

// IDs asked for together are mostly consecutive (a file's objects): runs of 4,096 even IDs keep
// their order in neighbouring buckets, each run placed by a mix of its number, so a file's worth
// of lookups walks the table instead of missing the cache on every one.
struct ConsecutiveInstanceIDHash
{
    size_t operator()(int32_t instanceID) const
    {
        const uint32_t step = uint32_t(instanceID) >> 1;
        return size_t(step + IntegerHash32(step >> 12)) ^ (size_t(instanceID & 1) << 31);
    }
};

template <class Value>
class InstanceIDIndex
{
    using Table = google::dense_hash_map<int32_t, Value, ConsecutiveInstanceIDHash>;

public:
    using iterator = typename Table::iterator;

    InstanceIDIndex()
    {
        m_Table.set_empty_key(kInstanceIDMapEmptyKey);
        m_Table.set_deleted_key(kInstanceIDMapDeletedKey);
    }

    iterator find(int32_t instanceID)
    {
        return IsReservedInstanceIDKey(instanceID) ? m_Table.end() : m_Table.find(instanceID);
    }
    iterator end() { return m_Table.end(); }
    size_t count(int32_t instanceID) const
    {
        return IsReservedInstanceIDKey(instanceID) ? 0 : m_Table.count(instanceID);
    }
    // A reserved ID gets a slot of its own that no lookup finds.
    Value& operator[](int32_t instanceID) { return IsReservedInstanceIDKey(instanceID) ? m_Unfindable : m_Table[instanceID]; }
    void erase(iterator position) { m_Table.erase(position); }
    void erase(int32_t instanceID)
    {
        if (!IsReservedInstanceIDKey(instanceID))
            m_Table.erase(instanceID);
    }
    void clear() { m_Table.clear(); }
    // Room for count entries in all without regrowth.
    void reserve(size_t count) { m_Table.resize(count); }
    bool empty() const { return m_Table.empty(); }
    size_t size() const { return m_Table.size(); }

private:
    Table m_Table;
    Value m_Unfindable{};
};
