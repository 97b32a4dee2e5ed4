#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"

#include <algorithm>

#include <cstring>
#include <utility>

namespace
{
void EmptyInstanceIDKeys(int32_t* keys, size_t count)
{
    // All bits set is the empty key -1.
    static_assert(kInstanceIDMapEmptyKey == -1);
    std::memset(static_cast<void*>(keys), 0xFF, count * sizeof(int32_t));
}

int32_t* AllocateInstanceIDKeys(size_t count)
{
    int32_t* keys = LabelledAllocator<int32_t, kMemSTL>().allocate(count);
    EmptyInstanceIDKeys(keys, count);
    return keys;
}

void FreeInstanceIDKeys(int32_t* keys, size_t count)
{
    LabelledAllocator<int32_t, kMemSTL>().deallocate(keys, count);
}

// Spare buckets up to this many (64 KB) are kept: more would hold memory a large table gave up.
constexpr size_t kMostSpareBuckets = size_t(1) << 14;

size_t HomeBucket(int32_t instanceID, size_t mask)
{
    return InstanceIDHash()(instanceID) & mask;
}
}

// Counts

void InstanceIDTableCounts::Rehashed(size_t bucketCount)
{
    m_BucketCount = bucketCount;
    m_Used = size();
    m_Deleted = 0;
    // Float products truncated, as the map computes them.
    m_GrowThreshold = static_cast<size_t>(m_BucketCount * kGrowthFactor);
    m_ShrinkThreshold = static_cast<size_t>(m_BucketCount * kShrinkFactor);
    m_ConsiderShrink = false;
}

size_t InstanceIDTableCounts::BucketsFor(size_t entryCount, size_t fewestWanted)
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

size_t InstanceIDTableCounts::NextRehashForChange(size_t added)
{
    const size_t live = size();
    if (m_ConsiderShrink)
    {
        m_ConsiderShrink = false;
        if (m_ShrinkThreshold > 0 && live < m_ShrinkThreshold && m_BucketCount > kStartingBuckets)
        {
            size_t count = m_BucketCount / 2;
            while (count > kStartingBuckets && live < count * kShrinkFactor)
                count /= 2;
            return BucketsFor(live, count);
        }
    }
    if (m_BucketCount >= kFewestBuckets && m_Used + added <= m_GrowThreshold)
        return 0;
    // Deleted buckets count towards growing, not towards the size grown to.
    const size_t needed = BucketsFor(m_Used + added, 0);
    if (needed <= m_BucketCount)
        return 0;
    size_t resizeTo = BucketsFor(live + added, m_BucketCount);
    // Purging tombstones alone would do; double anyway unless that leaves the table sparse.
    if (resizeTo < needed && resizeTo < SIZE_MAX / 2 && live + added >= static_cast<size_t>((resizeTo * 2) * kShrinkFactor))
        resizeTo *= 2;
    return BucketsFor(live, resizeTo);
}

// Table

InstanceIDTable::InstanceIDTable() : m_Keys(AllocateInstanceIDKeys(InstanceIDTableCounts::kStartingBuckets))
{
}

InstanceIDTable::~InstanceIDTable()
{
    FreeInstanceIDKeys(m_Keys, bucket_count());
    if (m_SpareKeys != nullptr)
        FreeInstanceIDKeys(m_SpareKeys, m_SpareCount);
}

void InstanceIDTable::Clear()
{
    // A table of the starting size empties in place, keeping the spare buckets for its growth.
    if (bucket_count() == InstanceIDTableCounts::kStartingBuckets)
        EmptyInstanceIDKeys(m_Keys, bucket_count());
    else
    {
        int32_t* keys = TakeEmptyKeys(InstanceIDTableCounts::kStartingBuckets);
        KeepSpareKeys(m_Keys, bucket_count());
        m_Keys = keys;
    }
    m_Counts = InstanceIDTableCounts();
}

int32_t* InstanceIDTable::TakeEmptyKeys(size_t bucketCount)
{
    if (m_SpareKeys == nullptr || m_SpareCount != bucketCount)
        return AllocateInstanceIDKeys(bucketCount);
    int32_t* keys = std::exchange(m_SpareKeys, nullptr);
    EmptyInstanceIDKeys(keys, bucketCount);
    return keys;
}

void InstanceIDTable::KeepSpareKeys(int32_t* keys, size_t bucketCount)
{
    // The larger stay: the table's size in one level is often the next one's, and rehashes that
    // only purge deleted buckets then neither allocate nor change what the table holds.
    if (bucketCount > kMostSpareBuckets || (m_SpareKeys != nullptr && m_SpareCount >= bucketCount))
    {
        FreeInstanceIDKeys(keys, bucketCount);
        return;
    }
    if (m_SpareKeys != nullptr)
        FreeInstanceIDKeys(m_SpareKeys, m_SpareCount);
    m_SpareKeys = keys;
    m_SpareCount = bucketCount;
}

void InstanceIDTable::MoveInto(size_t bucketCount)
{
    int32_t* keys = TakeEmptyKeys(bucketCount);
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
    KeepSpareKeys(m_Keys, bucket_count());
    m_Keys = keys;
}

void InstanceIDTable::GrowFor(size_t added)
{
    while (const size_t bucketCount = m_Counts.NextRehashFor(added))
    {
        MoveInto(bucketCount);
        m_Counts.Rehashed(bucketCount);
    }
}

size_t InstanceIDTable::ProbeForFree(int32_t instanceID) const
{
    const size_t mask = bucket_count() - 1;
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
    m_Counts.CountInsert(bucket == kInstanceIDMapDeletedKey);
    bucket = instanceID;
}

int32_t* InstanceIDTable::Find(int32_t instanceID)
{
    if (size() == 0 || IsReservedInstanceIDKey(instanceID))
        return nullptr;
    const size_t mask = bucket_count() - 1;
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
    m_Counts.CountErase();
}

void InstanceIDTable::ErasePresent(int32_t instanceID)
{
    if (int32_t* bucket = Find(instanceID))
        EraseAt(bucket);
}

// Map

InstanceIDMap::InstanceIDMap(size_t bucketCount)
{
    m_Table.Reserve(bucketCount / 2 - 1);
    m_Ahead = m_Table.Counts();
}

InstanceIDMap::~InstanceIDMap()
{
    for (Chunk* chunk : m_Directory)
    {
        if (chunk == nullptr)
            continue;
        for (Page& page : chunk->pages)
            FreeLabelled(page.entries, kMemSTL);
        FreeLabelled(chunk, kMemSTL);
    }
    m_SparePages.ReleaseAll([](Object** entries) { FreeLabelled(entries, kMemSTL); });
    m_SpareChunks.ReleaseAll([](Chunk* chunk) { FreeLabelled(chunk, kMemSTL); });
}

InstanceIDMap::Chunk* InstanceIDMap::NewChunk()
{
    if (Chunk* spare = m_SpareChunks.Take())
        return spare;
    void* memory = AllocLabelled(sizeof(Chunk), kMemSTL, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        throw std::bad_alloc();
    std::memset(memory, 0, sizeof(Chunk));
    return static_cast<Chunk*>(memory);
}

Object** InstanceIDMap::NewPageEntries()
{
    if (Object** spare = m_SparePages.Take())
        return spare;
    void* memory = AllocLabelled(kPageEntries * sizeof(Object*), kMemSTL, 16, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, kPageEntries * sizeof(Object*));
    return static_cast<Object**>(memory);
}

InstanceIDMap::Page& InstanceIDMap::PageOf(int32_t instanceID, Chunk**& chunkSlot)
{
    const uint32_t index = DirectIndex(instanceID);
    chunkSlot = &m_Directory[DirectorySlot(instanceID)];
    Chunk*& chunk = *chunkSlot;
    if (chunk == nullptr)
        chunk = NewChunk();
    Page& page = chunk->pages[(index >> kPageShift) & (kPagesPerChunk - 1)];
    if (page.entries == nullptr)
    {
        page.entries = NewPageEntries();
        if (page.entries == nullptr)
        {
            FreeChunkIfUnused(chunk);
            throw std::bad_alloc();
        }
        ++chunk->livePages;
    }
    return page;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    // The empty and deleted keys mark free buckets; they are never entries. No entry is empty
    // either, so the live count is the number of objects a walk finds.
    if (IsReservedInstanceIDKey(instanceID) || object == nullptr)
        return false;
    Chunk** chunk = nullptr;
    Page& page = PageOf(instanceID, chunk);
    return InsertIntoPage(instanceID, object, *chunk, page);
}

bool InstanceIDMap::InsertIntoPage(int32_t instanceID, Object* object, Chunk*& chunk, Page& page)
{
    Object*& entry = page.entries[DirectIndex(instanceID) & (kPageEntries - 1)];
    try
    {
        LogEdit(instanceID, entry != nullptr ? EditKind::kRefusedInsert : EditKind::kInsert);
    }
    catch (...)
    {
        FreePageIfUnused(chunk, page);
        throw;
    }
    if (entry != nullptr)
        return false;
    entry = object;
    ++page.live;
    ++m_LiveCount;
    return true;
}

void InstanceIDMap::Erase(int32_t instanceID, const Object* object)
{
    const uint32_t index = DirectIndex(instanceID);
    Chunk*& chunk = m_Directory[DirectorySlot(instanceID)];
    if (chunk == nullptr)
        return;
    Page& page = chunk->pages[(index >> kPageShift) & (kPagesPerChunk - 1)];
    if (page.entries == nullptr)
        return;
    Object*& entry = page.entries[index & (kPageEntries - 1)];
    if (entry != object)
        return;
    LogEdit(instanceID, EditKind::kErase);
    entry = nullptr;
    --m_LiveCount;
    --page.live;
    FreePageIfUnused(chunk, page);
    DropLogIfItEmptiesTheTable();
}

void InstanceIDMap::FreePageIfUnused(Chunk*& chunk, Page& page)
{
    if (page.live != 0)
        return;
    if (!m_SparePages.Keep(page.entries))
        FreeLabelled(page.entries, kMemSTL);
    page.entries = nullptr;
    --chunk->livePages;
    FreeChunkIfUnused(chunk);
}

void InstanceIDMap::FreeChunkIfUnused(Chunk*& chunk)
{
    if (chunk->livePages != 0)
        return;
    if (!m_SpareChunks.Keep(chunk))
        FreeLabelled(chunk, kMemSTL);
    chunk = nullptr;
}

void InstanceIDMap::ReserveLogFor(size_t count)
{
    // While they are not, the log is applied a batch at a time.
    if (!m_AheadExact || count <= kEditBatch)
        return;
    try
    {
        m_Log.reserve(m_Log.size() + count);
    }
    catch (const std::bad_alloc&)
    {
    }
}

size_t InstanceIDMap::PlainInsertsAhead(size_t wanted) const
{
    const size_t longest = m_AheadExact ? 2 * m_Ahead.bucket_count() : kEditBatch;
    const size_t logged = m_Log.size();
    size_t plain = std::min({wanted, longest > logged ? longest - logged : 0, m_Log.capacity() - logged});
    // An insert beside deleted buckets leaves the counts inexact: LogEdit decides it.
    if (m_AheadExact)
        plain = m_Ahead.HasDeleted() ? 0 : std::min(plain, m_Ahead.InsertsWithoutRehash());
    return plain;
}

inline void InstanceIDMap::LogEdit(int32_t instanceID, EditKind kind)
{
    // The longest log the counts ahead allow, applied before this edit joins it.
    const size_t longest = m_AheadExact ? 2 * m_Ahead.bucket_count() : kEditBatch;
    if (m_Log.size() >= longest)
        ApplyLoggedEdits();
    m_Log.push_back({instanceID, kind});
    if (!m_AheadExact)
        return;
    // The counts as the table will change them: the paged table decided each edit, and an
    // insert into a table without deleted buckets lands in an empty one.
    if (kind == EditKind::kErase)
    {
        m_Ahead.CountErase();
        return;
    }
    while (const size_t bucketCount = m_Ahead.NextRehashFor(1))
        m_Ahead.Rehashed(bucketCount);
    if (kind == EditKind::kInsert)
    {
        if (m_Ahead.HasDeleted())
            m_AheadExact = false;
        else
            m_Ahead.CountInsert(false);
    }
}

inline void InstanceIDMap::DropLogIfItEmptiesTheTable()
{
    if (m_LiveCount != 0 || !m_AheadExact || !m_Ahead.EmptyAndShrinkingToNew())
        return;
    // The next insert would rehash the empty table into the starting buckets; until then a walk
    // finds nothing either way.
    m_Table.Clear();
    ForgetLog();
}

void InstanceIDMap::ForgetLog()
{
    if (m_Log.capacity() > kLargestKeptLog)
        EditLog().swap(m_Log);
    else
        m_Log.clear();
    m_Ahead = m_Table.Counts();
    m_AheadExact = true;
}

void InstanceIDMap::ApplyLoggedEdits()
{
    const size_t count = m_Log.size();
    size_t applied = 0;
    try
    {
        for (; applied < count;)
        {
            const size_t batchEnd = applied + kEditBatch < count ? applied + kEditBatch : count;
            // Each edit's first probe, fetched ahead; a resize on the way only makes some fetches useless.
            const size_t mask = m_Table.bucket_count() - 1;
            const int32_t* keys = m_Table.Keys();
            for (size_t i = applied; i < batchEnd; ++i)
                __builtin_prefetch(keys + (InstanceIDHash()(m_Log[i].instanceID) & mask), 1);
            // The paged table decided each edit: an inserted ID is absent, an erased one present.
            for (; applied < batchEnd; ++applied)
            {
                const LoggedEdit& edit = m_Log[applied];
                switch (edit.kind)
                {
                case EditKind::kInsert: m_Table.InsertAbsent(edit.instanceID); break;
                case EditKind::kErase: m_Table.ErasePresent(edit.instanceID); break;
                case EditKind::kRefusedInsert: m_Table.GrowForInsert(); break;
                }
            }
        }
    }
    catch (...)
    {
        // A rehash that could not allocate left the table as it was: the rest of the log waits.
        m_Log.erase(m_Log.begin(), m_Log.begin() + ptrdiff_t(applied));
        throw;
    }
    if (count != 0)
        ForgetLog();
}
