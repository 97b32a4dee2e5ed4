#pragma once
// A map from instance ID to a value on an open-addressing table: no allocation per entry, with the
// part of std::map's interface its users need. Any ID may be asked for; the two the table keeps
// for itself are never instance IDs (see InstanceIDMap.h) and are simply never present.

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <sparsehash/dense_hash_map>

#include <cstddef>
#include <cstdint>

template <class Value>
class InstanceIDIndex
{
    using Table = google::dense_hash_map<int32_t, Value, InstanceIDHash>;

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
