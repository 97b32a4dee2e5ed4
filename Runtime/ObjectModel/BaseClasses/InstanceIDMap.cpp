#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <cstring>

namespace
{
int32_t* AllocateInstanceIDKeys(size_t count)
{
    int32_t* keys = LabelledAllocator<int32_t, kMemSTL>().allocate(count);
    // All bits set is the empty key -1.
    static_assert(kInstanceIDMapEmptyKey == -1);
    std::memset(static_cast<void*>(keys), 0xFF, count * sizeof(int32_t));
    return keys;
}

void FreeInstanceIDKeys(int32_t* keys, size_t count)
{
    LabelledAllocator<int32_t, kMemSTL>().deallocate(keys, count);
}

size_t HomeBucket(int32_t instanceID, size_t mask)
{
    return InstanceIDHash()(instanceID) & mask;
}
}

InstanceIDTable::InstanceIDTable() : m_Keys(AllocateInstanceIDKeys(kStartingBuckets)), m_BucketCount(kStartingBuckets)
{
    ResetThresholds();
}

InstanceIDTable::~InstanceIDTable()
{
    FreeInstanceIDKeys(m_Keys, m_BucketCount);
}

void InstanceIDTable::ResetThresholds()
{
    // Float products truncated, as the map computes them.
    m_GrowThreshold = static_cast<size_t>(m_BucketCount * kGrowthFactor);
    m_ShrinkThreshold = static_cast<size_t>(m_BucketCount * kShrinkFactor);
    m_ConsiderShrink = false;
}

size_t InstanceIDTable::BucketsFor(size_t entryCount, size_t fewestWanted)
{
    size_t count = kFewestBuckets;
    while (count < fewestWanted || entryCount >= static_cast<size_t>(count * kGrowthFactor))
    {
        if (count * 2 < count)
            throw std::bad_alloc();
        count *= 2;
    }
    return count;
}

void InstanceIDTable::Rehash(size_t fewestBuckets)
{
    const size_t bucketCount = BucketsFor(size(), fewestBuckets);
    int32_t* keys = AllocateInstanceIDKeys(bucketCount);
    const size_t mask = bucketCount - 1;
    // The live entries go in in bucket order, a batch at a time, each batch's home buckets fetched
    // ahead instead of one miss after another.
    constexpr int kBatch = 32;
    int32_t batch[kBatch];
    size_t homes[kBatch];
    // The scan ends at the last live entry: after a round of erases that is often the first bucket.
    size_t unmoved = size();
    const_iterator entry = begin();
    while (unmoved != 0)
    {
        int count = 0;
        for (; count < kBatch && unmoved != 0; ++count)
        {
            batch[count] = *entry;
            homes[count] = HomeBucket(*entry, mask);
            __builtin_prefetch(keys + homes[count], 1);
            if (--unmoved != 0)
                ++entry;
        }
        for (int i = 0; i < count; ++i)
        {
            size_t index = homes[i];
            for (size_t probes = 1; keys[index] != kInstanceIDMapEmptyKey; ++probes)
                index = (index + probes) & mask;
            keys[index] = batch[i];
        }
    }
    m_Used = size();
    m_Deleted = 0;
    FreeInstanceIDKeys(m_Keys, m_BucketCount);
    m_Keys = keys;
    m_BucketCount = bucketCount;
    ResetThresholds();
}

void InstanceIDTable::ShrinkIfSparse()
{
    const size_t live = size();
    if (m_ShrinkThreshold > 0 && live < m_ShrinkThreshold && m_BucketCount > kStartingBuckets)
    {
        size_t count = m_BucketCount / 2;
        while (count > kStartingBuckets && live < count * kShrinkFactor)
            count /= 2;
        Rehash(count);
    }
    m_ConsiderShrink = false;
}

void InstanceIDTable::GrowFor(size_t added)
{
    if (m_ConsiderShrink)
        ShrinkIfSparse();
    if (m_BucketCount >= kFewestBuckets && m_Used + added <= m_GrowThreshold)
        return;
    // Deleted buckets count towards growing, not towards the size grown to.
    const size_t needed = BucketsFor(m_Used + added, 0);
    if (needed <= m_BucketCount)
        return;
    size_t resizeTo = BucketsFor(size() + added, m_BucketCount);
    // Purging tombstones alone would do; double anyway unless that leaves the table sparse.
    if (resizeTo < needed && resizeTo < SIZE_MAX / 2 &&
        size() + added >= static_cast<size_t>((resizeTo * 2) * kShrinkFactor))
        resizeTo *= 2;
    Rehash(resizeTo);
}

void InstanceIDTable::Reserve(size_t entryCount)
{
    if (m_ConsiderShrink || entryCount == 0)
        ShrinkIfSparse();
    if (entryCount > m_Used)
        GrowFor(entryCount - m_Used);
}

size_t InstanceIDTable::ProbeForFree(int32_t instanceID) const
{
    const size_t mask = m_BucketCount - 1;
    size_t index = HomeBucket(instanceID, mask);
    for (size_t probes = 1; !IsReservedInstanceIDKey(m_Keys[index]); ++probes)
        index = (index + probes) & mask;
    return index;
}

bool InstanceIDTable::Insert(int32_t instanceID)
{
    GrowFor(1);
    if (Find(instanceID) != nullptr)
        return false;
    InsertAbsentNoGrowth(instanceID);
    return true;
}

void InstanceIDTable::InsertAbsent(int32_t instanceID)
{
    GrowFor(1);
    InsertAbsentNoGrowth(instanceID);
}

void InstanceIDTable::InsertAbsentNoGrowth(int32_t instanceID)
{
    // An absent key goes to the first deleted bucket on its probe path, else to the empty one
    // that ends it: the first free bucket either way.
    int32_t& bucket = m_Keys[ProbeForFree(instanceID)];
    if (bucket == kInstanceIDMapDeletedKey)
        --m_Deleted;
    else
        ++m_Used;
    bucket = instanceID;
}

int32_t* InstanceIDTable::Find(int32_t instanceID)
{
    if (size() == 0 || IsReservedInstanceIDKey(instanceID))
        return nullptr;
    const size_t mask = m_BucketCount - 1;
    size_t index = HomeBucket(instanceID, mask);
    for (size_t probes = 1; m_Keys[index] != kInstanceIDMapEmptyKey; ++probes)
    {
        if (m_Keys[index] == instanceID)
            return &m_Keys[index];
        index = (index + probes) & mask;
    }
    return nullptr;
}

void InstanceIDTable::EraseAt(int32_t* bucket)
{
    *bucket = kInstanceIDMapDeletedKey;
    ++m_Deleted;
    m_ConsiderShrink = true; // acted on at the next insert
}

void InstanceIDTable::ErasePresent(int32_t instanceID)
{
    if (int32_t* bucket = Find(instanceID))
        EraseAt(bucket);
}

InstanceIDMap::InstanceIDMap(size_t bucketCount)
{
    m_Table.Reserve(bucketCount / 2 - 1);
}
InstanceIDMap::~InstanceIDMap()
{
    for (Pages* pages : {&m_Positive, &m_Negative})
    {
        for (Page& page : *pages)
            FreeLabelled(page.entries, kMemSTL);
    }
}

Object* InstanceIDMap::FindFar(int32_t instanceID) const
{
    const auto found = m_Far.find(instanceID);
    return found != m_Far.end() ? found->second : nullptr;
}

bool InstanceIDMap::InsertFar(int32_t instanceID, Object* object)
{
    ApplyLoggedEdits();
    if (m_Far.count(instanceID) != 0)
    {
        m_Table.GrowForInsert();
        return false;
    }
    m_Far.emplace(instanceID, object);
    try
    {
        m_Table.InsertAbsent(instanceID);
    }
    catch (...)
    {
        m_Far.erase(instanceID);
        throw;
    }
    ++m_LiveCount;
    return true;
}

void InstanceIDMap::EraseFar(int32_t instanceID, const Object* object)
{
    const auto found = m_Far.find(instanceID);
    if (found == m_Far.end() || found->second != object)
        return;
    m_Far.erase(found);
    ApplyLoggedEdits();
    m_Table.ErasePresent(instanceID);
    --m_LiveCount;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    // The empty and deleted keys mark free buckets; they are never entries.
    if (IsReservedInstanceIDKey(instanceID))
        return false;
    const uint32_t index = DirectIndex(instanceID);
    if (index >= kDirectLimit)
        return InsertFar(instanceID, object);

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
    {
        LogEdit(instanceID, EditKind::kRefusedInsert);
        return false;
    }
    LogEdit(instanceID, EditKind::kInsert);
    entry = object;
    ++page.live;
    ++m_LiveCount;
    return true;
}

void InstanceIDMap::Erase(int32_t instanceID, const Object* object)
{
    const uint32_t index = DirectIndex(instanceID);
    if (index >= kDirectLimit)
    {
        EraseFar(instanceID, object);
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
    LogEdit(instanceID, EditKind::kErase);
    entry = nullptr;
    --m_LiveCount;
    if (--page.live == 0)
    {
        FreeLabelled(page.entries, kMemSTL);
        page.entries = nullptr;
    }
}

void InstanceIDMap::LogEdit(int32_t instanceID, EditKind kind)
{
    if (m_LogCount == kLoggedEditCount)
        ApplyLoggedEdits();
    m_Log[m_LogCount++] = {instanceID, kind};
}

void InstanceIDMap::ApplyLoggedEdits()
{
    if (m_LogCount == 0)
        return;
    // Each edit's first probe, fetched ahead; a resize on the way only makes some fetches useless.
    const size_t mask = m_Table.bucket_count() - 1;
    const int32_t* keys = m_Table.Keys();
    for (int i = 0; i < m_LogCount; ++i)
        __builtin_prefetch(keys + (InstanceIDHash()(m_Log[i].instanceID) & mask), 1);
    // The paged table decided each edit: an inserted ID is absent, an erased one present.
    for (int i = 0; i < m_LogCount; ++i)
    {
        switch (m_Log[i].kind)
        {
        case EditKind::kInsert: m_Table.InsertAbsent(m_Log[i].instanceID); break;
        case EditKind::kErase: m_Table.ErasePresent(m_Log[i].instanceID); break;
        case EditKind::kRefusedInsert: m_Table.GrowForInsert(); break;
        }
    }
    m_LogCount = 0;
}
