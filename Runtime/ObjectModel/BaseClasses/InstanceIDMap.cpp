#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <cstring>

InstanceIDMap::InstanceIDMap(size_t bucketCount)
{
    m_Table.set_empty_key(kInstanceIDMapEmptyKey);
    m_Table.set_deleted_key(kInstanceIDMapDeletedKey);
    m_Table.set_resizing_parameters(0.2f, 0.5f);
    m_Table.resize(bucketCount / 2 - 1);
}

InstanceIDMap::~InstanceIDMap()
{
    for (Pages* pages : {&m_Positive, &m_Negative})
    {
        for (Page& page : *pages)
            FreeLabelled(page.entries, kMemSTL);
    }
}

Object* InstanceIDMap::FindFar(int32_t instanceID)
{
    if (IsReservedInstanceIDKey(instanceID))
        return nullptr;
    ApplyLoggedEdits();
    auto found = m_Table.find(instanceID);
    return found != m_Table.end() ? found->second : nullptr;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    const uint32_t index = DirectIndex(instanceID);
    if (index >= kDirectLimit)
    {
        ApplyLoggedEdits();
        return m_Table.insert(Table::value_type(instanceID, object)).second;
    }

    Pages& pages = PagesOf(instanceID);
    const size_t pageIndex = index / kPageEntries;
    if (pageIndex >= pages.size())
        pages.resize(pageIndex + 1);
    Page& page = pages[pageIndex];
    if (page.entries == nullptr)
    {
        void* memory = AllocLabelled(kPageEntries * sizeof(Object*), kMemSTL, 16, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        std::memset(memory, 0, kPageEntries * sizeof(Object*));
        page.entries = static_cast<Object**>(memory);
    }
    Object*& entry = page.entries[index % kPageEntries];
    if (entry != nullptr)
        return false;
    LogEdit(instanceID, object);
    entry = object;
    ++page.live;
    return true;
}

void InstanceIDMap::Erase(int32_t instanceID, const Object* object)
{
    const uint32_t index = DirectIndex(instanceID);
    if (index >= kDirectLimit)
    {
        ApplyLoggedEdits();
        auto found = m_Table.find(instanceID);
        if (found != m_Table.end() && found->second == object)
            m_Table.erase(found);
        return;
    }
    Pages& pages = PagesOf(instanceID);
    const size_t pageIndex = index / kPageEntries;
    if (pageIndex >= pages.size() || pages[pageIndex].entries == nullptr)
        return;
    Page& page = pages[pageIndex];
    Object*& entry = page.entries[index % kPageEntries];
    if (entry != object)
        return;
    LogEdit(instanceID, nullptr);
    entry = nullptr;
    if (--page.live == 0)
    {
        FreeLabelled(page.entries, kMemSTL);
        page.entries = nullptr;
    }
}

void InstanceIDMap::LogEdit(int32_t instanceID, Object* insertedOrNull)
{
    if (m_LogCount == kLoggedEditCount)
        ApplyLoggedEdits();
    m_Log[m_LogCount++] = {instanceID, insertedOrNull};
}

void InstanceIDMap::ApplyLoggedEdits()
{
    if (m_LogCount == 0)
        return;
    // Each edit's first probe, fetched ahead; a resize on the way only makes some fetches useless.
    const size_t mask = m_Table.bucket_count() - 1;
    const auto* buckets = m_Table.end().pos - m_Table.bucket_count();
    for (int i = 0; i < m_LogCount; ++i)
        __builtin_prefetch(buckets + (InstanceIDHash()(m_Log[i].instanceID) & mask), 1);
    for (int i = 0; i < m_LogCount; ++i)
    {
        if (m_Log[i].inserted != nullptr)
            m_Table.insert(Table::value_type(m_Log[i].instanceID, m_Log[i].inserted));
        else
            m_Table.erase(m_Log[i].instanceID);
    }
    m_LogCount = 0;
}
