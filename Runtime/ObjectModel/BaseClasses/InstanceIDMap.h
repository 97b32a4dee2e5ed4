#pragma once
// The process-wide map from instance ID to object: an open-addressing hash table with triangular
// probing, keyed through an integer mix, its buckets accounted to the "STL" label.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"

#include <cstdint>
#include <cstddef>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

class Object;

// The published six-step add, shift and xor mix of a 32-bit integer.
inline uint32_t IntegerHash32(uint32_t a)
{
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a;
}

struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return IntegerHash32(static_cast<uint32_t>(instanceID)); }
};

// A standard allocator that takes its memory from the memory manager under one label. The
// hash map wants the full pre-C++11 allocator interface.
template <class T, MemoryLabel Label>
struct LabelledAllocator
{
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template <class U>
    struct rebind
    {
        using other = LabelledAllocator<U, Label>;
    };

    LabelledAllocator() = default;
    template <class U>
    LabelledAllocator(const LabelledAllocator<U, Label>&)
    {
    }

    T* allocate(size_t count)
    {
        void* memory = AllocLabelled(count * sizeof(T), Label, alignof(T) > 16 ? alignof(T) : 16, __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { FreeLabelled(memory, Label); }
    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
    void construct(pointer place, const T& value) { new (place) T(value); }
    void destroy(pointer place) { place->~T(); }

    template <class U>
    bool operator==(const LabelledAllocator<U, Label>&) const
    {
        return true;
    }
    template <class U>
    bool operator!=(const LabelledAllocator<U, Label>&) const
    {
        return false;
    }
};

// -1 and -2 mark empty and deleted buckets, so neither is ever an instance ID.
const int32_t kInstanceIDMapEmptyKey = -1;
const int32_t kInstanceIDMapDeletedKey = -2;
const size_t kInstanceIDMapInitialBuckets = 131072;

// The two highest as unsigned: one compare (each is traced in the fuzzers' builds, once for every
// bucket a walk passes).
static_assert(uint32_t(kInstanceIDMapEmptyKey) == UINT32_MAX && uint32_t(kInstanceIDMapDeletedKey) == UINT32_MAX - 1);
inline bool IsReservedInstanceIDKey(int32_t instanceID)
{
    return uint32_t(instanceID) >= uint32_t(kInstanceIDMapDeletedKey);
}

struct InstanceIDBucket
{
    int32_t instanceID;
    Object* object;
};

// The counts that decide when the table rehashes and into how many buckets, kept apart from the
// buckets so that the map can follow them ahead of the table (see InstanceIDMap).
class InstanceIDTableCounts
{
public:
    static constexpr size_t kStartingBuckets = 32;

    InstanceIDTableCounts() { Rehashed(kStartingBuckets); }

    size_t size() const { return m_Used - m_Deleted; }
    size_t bucket_count() const { return m_BucketCount; }
    bool HasDeleted() const { return m_Deleted != 0; }
    // How many inserts in a row NextRehashFor(1) answers 0 before.
    size_t InsertsWithoutRehash() const
    {
        if (m_ConsiderShrink || m_BucketCount < kFewestBuckets || m_Used >= m_GrowThreshold)
            return 0;
        return m_GrowThreshold - m_Used;
    }
    // The bucket count of the next rehash that making room for `added` more entries needs (a
    // pending shrink first, then growth), or 0 when none; after one, Rehashed and ask again.
    size_t NextRehashFor(size_t added)
    {
        // Most inserts: no shrink pending and room below the growth threshold.
        if (!m_ConsiderShrink && m_BucketCount >= kFewestBuckets && m_Used + added <= m_GrowThreshold)
            return 0;
        return NextRehashForChange(added);
    }
    // The counts after the live entries moved into bucketCount fresh buckets.
    void Rehashed(size_t bucketCount);
    void CountInsert(bool intoDeletedBucket)
    {
        if (intoDeletedBucket)
            --m_Deleted;
        else
            ++m_Used;
    }
    void CountInserts(size_t count) { m_Used += count; }
    void CountErase()
    {
        ++m_Deleted;
        m_ConsiderShrink = true; // acted on at the next insert
    }
    // Empty, and the next insert shrinks the buckets to the starting ones: no edit before it shows
    // any difference from a table just made.
    bool EmptyAndShrinkingToNew() const
    {
        return size() == 0 && m_ConsiderShrink && m_BucketCount > kStartingBuckets && m_ShrinkThreshold > 0;
    }

private:
    static constexpr size_t kFewestBuckets = 4;
    static constexpr float kShrinkFactor = 0.2f;
    static constexpr float kGrowthFactor = 0.5f;

    static size_t BucketsFor(size_t entryCount, size_t fewestWanted);
    size_t NextRehashForChange(size_t added);

    size_t m_BucketCount = 0;
    size_t m_Used = 0; // live and deleted buckets
    size_t m_Deleted = 0;
    size_t m_GrowThreshold = 0;
    size_t m_ShrinkThreshold = 0;
    bool m_ConsiderShrink = false;
};

// The keys in the layout of the sparsehash dense hash map with shrink factor 0.2 and growth factor
// 0.5: the same probes, tombstones, growth, shrinking and rehash order, so its bucket order after
// any history of edits is that map's (a test holds the two side by side). Written out rather than
// used so that callers who know a key is absent or present skip the probes that only establish it.
// Only keys: the map keeps the objects beside it, so probes and rehashes touch a quarter of the
// bytes that pairs would take.
class InstanceIDTable
{
public:
    class const_iterator
    {
    public:
        const_iterator(const int32_t* at, const int32_t* end) : m_At(at), m_End(end) { SkipFree(); }
        int32_t operator*() const { return *m_At; }
        const_iterator& operator++()
        {
            ++m_At;
            SkipFree();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_At == other.m_At; }
        bool operator!=(const const_iterator& other) const { return m_At != other.m_At; }

    private:
        void SkipFree()
        {
            while (m_At != m_End && IsReservedInstanceIDKey(*m_At))
                ++m_At;
        }
        const int32_t* m_At;
        const int32_t* m_End;
    };

    InstanceIDTable(); // 32 buckets, as the map starts
    ~InstanceIDTable();
    InstanceIDTable(const InstanceIDTable&) = delete;
    InstanceIDTable& operator=(const InstanceIDTable&) = delete;

    // The map's resize of a new table: room for this many entries without growing.
    void Reserve(size_t entryCount) { GrowFor(entryCount > m_Counts.size() ? entryCount - m_Counts.size() : 0); }
    // The growth check every insert makes first, the refused ones included.
    void GrowForInsert() { GrowFor(1); }
    // False (after the growth check, as the map does it) when the key is present.
    bool Insert(int32_t instanceID);
    // For a key the caller knows is absent: the probe stops at the first free bucket.
    void InsertAbsent(int32_t instanceID);
    // The key's bucket, or null.
    int32_t* Find(int32_t instanceID);
    void EraseAt(int32_t* bucket);
    // For a key the caller knows is present.
    void ErasePresent(int32_t instanceID);
    // Back to the state of a table just made.
    void Clear();

    const InstanceIDTableCounts& Counts() const { return m_Counts; }
    size_t size() const { return m_Counts.size(); }
    size_t bucket_count() const { return m_Counts.bucket_count(); }
    const int32_t* Keys() const { return m_Keys; }
    const_iterator begin() const { return const_iterator(m_Keys, m_Keys + bucket_count()); }
    const_iterator end() const { return const_iterator(m_Keys + bucket_count(), m_Keys + bucket_count()); }

private:
    size_t ProbeForFree(int32_t instanceID) const;
    void InsertAbsentNoGrowth(int32_t instanceID);
    void GrowFor(size_t added);
    // Moves the live entries, in bucket order, into bucketCount fresh buckets.
    void MoveInto(size_t bucketCount);
    // Empty buckets: the spare ones when they are as many, else new ones.
    int32_t* TakeEmptyKeys(size_t bucketCount);
    // Keeps given-up buckets as the spare ones when they are few and more than those kept before.
    void KeepSpareKeys(int32_t* keys, size_t bucketCount);

    int32_t* m_Keys = nullptr;
    InstanceIDTableCounts m_Counts;
    // The buckets the last rehash gave up: a level's objects grow the table and their destruction
    // shrinks it back, so the next level's growth finds its buckets here instead of allocating.
    int32_t* m_SpareKeys = nullptr;
    size_t m_SpareCount = 0;
};

// The hash table gives the iteration order (bucket order, which every walk of live objects follows).
// The objects sit beside it in a paged table indexed by the ID itself, which answers finds with
// one load instead of a probe through scattered buckets: the IDs the engine hands out are dense
// (counting up from the files, down from -12), so their pages fill.
// The hash table's edits wait in a log, applied in their order (so the buckets end as they would
// have) when something reads the hash table, a batch at a time with each batch's buckets fetched at
// once instead of one miss after another. Beside the log the map follows the table's counts as the
// logged edits will leave them, which it can while no logged insert may land in a deleted bucket;
// the log then waits for up to twice the buckets, and when its edits empty a table whose next
// insert shrinks it to a new one's buckets, it is dropped and the table made new: a round of
// objects made and destroyed never reaches the buckets. Otherwise a batch is applied at once.
class InstanceIDMap
{
public:
    // Walks the buckets and yields (instance ID, object) pairs by value.
    class const_iterator
    {
    public:
        const_iterator(InstanceIDTable::const_iterator at, const InstanceIDMap* map) : m_At(at), m_Map(map) {}
        InstanceIDBucket operator*() const { return {*m_At, m_Map->Find(*m_At)}; }
        const_iterator& operator++()
        {
            ++m_At;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_At == other.m_At; }
        bool operator!=(const const_iterator& other) const { return m_At != other.m_At; }

    private:
        InstanceIDTable::const_iterator m_At;
        const InstanceIDMap* m_Map;
    };

    // Starts with exactly bucketCount buckets (a power of two); grows past half full, shrinks by
    // halves (not below 32) when fewer than a fifth of the buckets are live.
    explicit InstanceIDMap(size_t bucketCount);
    ~InstanceIDMap();
    InstanceIDMap(const InstanceIDMap&) = delete;
    InstanceIDMap& operator=(const InstanceIDMap&) = delete;

    // Null for absent and reserved IDs.
    Object* Find(int32_t instanceID) const
    {
        const uint32_t index = DirectIndex(instanceID);
        const Chunk* chunk = m_Directory[DirectorySlot(instanceID)];
        if (chunk == nullptr)
            return nullptr;
        const Page& page = chunk->pages[(index >> kPageShift) & (kPagesPerChunk - 1)];
        return page.entries != nullptr ? page.entries[index & (kPageEntries - 1)] : nullptr;
    }
    // Whether the map holds an object for each ID idAt(i) gives for i below count: a page is found
    // once for the IDs that follow in it, as the IDs of a file's objects do.
    template <class IDAt>
    bool HoldsEach(size_t count, IDAt idAt) const;
    // Adds (instanceID, object) unless the ID is present; answers whether it was added.
    bool Insert(int32_t instanceID, Object* object);
    // Insert of each pair that entryAt(i) gives for i below count, in turn, the map ending as those
    // inserts leave it (its bucket order too): the log takes its room once for the run instead of
    // doubling on the way, and a page is found once for the entries that follow in it, as a file's
    // objects do. Answers how many were added.
    template <class EntryAt>
    size_t InsertEach(size_t count, EntryAt entryAt);
    // Removes the ID's entry when it holds this object.
    void Erase(int32_t instanceID, const Object* object);

    size_t size() const { return m_LiveCount; }
    const_iterator begin()
    {
        ApplyLoggedEdits();
        return const_iterator(m_Table.begin(), this);
    }
    const_iterator end()
    {
        ApplyLoggedEdits();
        return const_iterator(m_Table.end(), this);
    }

private:
    // Every ID has its slot: 4,096 entries a page, 1,024 pages a chunk, and a directory of the
    // chunks that covers the whole 32-bit range (fresh IDs march past any smaller limit in a long
    // session), the non-negative IDs' half first. Pages and chunks are made on first use and freed
    // when their last entry goes, but for a few spares of each.
    static constexpr int kPageShift = 12;
    static constexpr uint32_t kPageEntries = 1u << kPageShift;
    static constexpr int kChunkShift = 10;
    static constexpr uint32_t kPagesPerChunk = 1u << kChunkShift;
    static constexpr int kDirectoryShift = kPageShift + kChunkShift;
    static constexpr int kSignShift = 31 - kDirectoryShift;
    static constexpr uint32_t kDirectorySlots = 2u << kSignShift;
    struct Page
    {
        Object** entries;
        uint32_t live;
    };
    struct Chunk
    {
        Page pages[kPagesPerChunk];
        uint32_t livePages;
    };

    // Sign and position within the ID's half by arithmetic, not by a sign test: the fuzzers'
    // builds trace every compare, at each of the many places a find is inlined into, and a slot
    // that is below kDirectorySlots by its bits needs no bounds check there either.
    // The ID's bits, flipped for a negative ID (-1 gives 0): below 2^31 either way.
    static uint32_t DirectIndex(int32_t instanceID) { return uint32_t(instanceID ^ (instanceID >> 31)); }
    static uint32_t DirectorySlot(int32_t instanceID)
    {
        return (uint32_t(instanceID) >> 31 << kSignShift) | (DirectIndex(instanceID) >> kDirectoryShift);
    }
    // Give back a page without live entries, and then a chunk without pages. A few of each are kept
    // for the next ones made: fresh IDs march on, so a round of objects made and destroyed would
    // otherwise make, clear and free a page every few thousand, and a level loaded and dropped
    // again and again empties the pages of its range and of the fresh IDs its load gave each time.
    void FreePageIfUnused(Chunk*& chunk, Page& page);
    void FreeChunkIfUnused(Chunk*& chunk);
    // A spare, else a cleared new one: a page's entries are null when memory is exhausted, a
    // chunk throws std::bad_alloc.
    Object** NewPageEntries();
    Chunk* NewChunk();
    // The page of a non-reserved ID, made with its chunk when missing (std::bad_alloc when it
    // cannot be); chunk is set to the directory slot that holds the page's chunk.
    Page& PageOf(int32_t instanceID, Chunk**& chunk);
    // Insert's edit, in the ID's page.
    bool InsertIntoPage(int32_t instanceID, Object* object, Chunk*& chunk, Page& page);
    // The IDs of one page have one key.
    static uint32_t PageKey(int32_t instanceID)
    {
        return (uint32_t(instanceID) >> 31 << (31 - kPageShift)) | (DirectIndex(instanceID) >> kPageShift);
    }
    // Room in the log for count more edits at once while the counts ahead are exact (the log then
    // waits for up to twice the buckets); without it the pushes decide, as when memory is short.
    void ReserveLogFor(size_t count);
    // How many of wanted edits in a row, inserts or refused ones, LogEdit would only append: the
    // log has room, is not due to be applied, and the counts ahead need no rehash.
    size_t PlainInsertsAhead(size_t wanted) const;
    // After inserts that LogEdit's checks were spared: their counts.
    void CountPlainInserts(size_t count)
    {
        m_LiveCount += count;
        if (m_AheadExact)
            m_Ahead.CountInserts(count);
    }

    enum class EditKind : uint8_t
    {
        kInsert,
        kErase,
        kRefusedInsert, // only the growth check of an insert
    };
    struct LoggedEdit
    {
        int32_t instanceID;
        EditKind kind;
    };
    using EditLog = std::vector<LoggedEdit, LabelledAllocator<LoggedEdit, kMemSTL>>;
    static constexpr size_t kEditBatch = 32;
    // A log longer than this after a round is given back rather than kept at its peak.
    static constexpr size_t kLargestKeptLog = 4096;

    void LogEdit(int32_t instanceID, EditKind kind);
    // After an erase: drops the log when its edits leave a table as good as a new one.
    void DropLogIfItEmptiesTheTable();
    void ApplyLoggedEdits();
    void ForgetLog();

    InstanceIDTable m_Table;
    EditLog m_Log;
    InstanceIDTableCounts m_Ahead; // the table's counts once the log is applied
    bool m_AheadExact = true;
    size_t m_LiveCount = 0;
    static constexpr size_t kSpares = 4;
    SpareBlocks<Object**, kSpares> m_SparePages; // every entry null
    SpareBlocks<Chunk*, kSpares> m_SpareChunks;  // every page unmade
    Chunk* m_Directory[kDirectorySlots] = {}; // -1 and -2 never hold an entry
};

template <class IDAt>
bool InstanceIDMap::HoldsEach(size_t count, IDAt idAt) const
{
    uint32_t pageKey = 0;
    Object* const* entries = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t instanceID = idAt(i);
        if (entries == nullptr || PageKey(instanceID) != pageKey)
        {
            const Chunk* chunk = m_Directory[DirectorySlot(instanceID)];
            if (chunk == nullptr)
                return false;
            entries = chunk->pages[(DirectIndex(instanceID) >> kPageShift) & (kPagesPerChunk - 1)].entries;
            if (entries == nullptr)
                return false;
            pageKey = PageKey(instanceID);
        }
        if (entries[DirectIndex(instanceID) & (kPageEntries - 1)] == nullptr)
            return false;
    }
    return true;
}

template <class EntryAt>
size_t InstanceIDMap::InsertEach(size_t count, EntryAt entryAt)
{
    ReserveLogFor(count);
    size_t added = 0;
    uint32_t pageKey = 0;
    Chunk** chunk = nullptr;
    Page* page = nullptr;
    for (size_t i = 0; i < count;)
    {
        const size_t plainEnd = i + PlainInsertsAhead(count - i);
        if (plainEnd == i)
        {
            const InstanceIDBucket entry = entryAt(i++);
            if (IsReservedInstanceIDKey(entry.instanceID))
                continue;
            if (page == nullptr || PageKey(entry.instanceID) != pageKey)
            {
                page = &PageOf(entry.instanceID, chunk);
                pageKey = PageKey(entry.instanceID);
            }
            // An insert that throws may free the page: the run ends there.
            added += InsertIntoPage(entry.instanceID, entry.object, *chunk, *page) ? 1 : 0;
            continue;
        }
        // The edits InsertIntoPage would make, with the log's room taken and no check due: nothing
        // here throws but a page's allocation, before which the inserts so far are counted.
        size_t inserted = 0;
        for (; i < plainEnd; ++i)
        {
            const InstanceIDBucket entry = entryAt(i);
            if (IsReservedInstanceIDKey(entry.instanceID))
                continue;
            if (page == nullptr || PageKey(entry.instanceID) != pageKey)
            {
                CountPlainInserts(inserted);
                added += inserted;
                inserted = 0;
                page = &PageOf(entry.instanceID, chunk);
                pageKey = PageKey(entry.instanceID);
            }
            Object*& slot = page->entries[DirectIndex(entry.instanceID) & (kPageEntries - 1)];
            m_Log.push_back({entry.instanceID, slot != nullptr ? EditKind::kRefusedInsert : EditKind::kInsert});
            if (slot != nullptr)
                continue;
            slot = entry.object;
            ++page->live;
            ++inserted;
        }
        CountPlainInserts(inserted);
        added += inserted;
    }
    return added;
}

// The process-wide map: made and released by the runtime initialisation list (BaseObject.cpp);
// null before and after.
extern InstanceIDMap* g_InstanceIDMap;
