#include "Runtime/ObjectModel/Memory/OvrinDefaultAllocator.h"

#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <cstring>

// A run: this header, then slots of one size class. A slot starts with a word naming its run; the
// raw block follows, 8 bytes past a 16-byte boundary, so that a block at the default alignment
// puts its header there without padding: a slot is its request and 16 bytes, rounded to 16.
// Released raw blocks are linked through their first word.
template <class LLAllocator> struct OvrinDefaultAllocator<LLAllocator>::Run
{
    static const size_t kRunWordBytes = sizeof(Run*);

    Run* previous;
    Run* next;
    void* released;
    char* unused; // the slots never handed out start here
    char* end;
    uint32_t live;
    uint16_t sizeClass;
    uint16_t slotBytes; // run word and raw block, kept for the take of every slot

    size_t SlotBytes() const { return slotBytes; }
    bool IsFull() const { return released == nullptr && unused + SlotBytes() > end; }
    // The raw block handed out next: the last one released, else the first unused slot's.
    void* NextSlot() const { return released != nullptr ? released : unused + kRunWordBytes; }
    // The run word of a slot's raw block.
    static Run*& Of(void* raw) { return *reinterpret_cast<Run**>(static_cast<char*>(raw) - kRunWordBytes); }
};

namespace
{
constexpr size_t kRunHeaderBytes = 48;

// A run hands out its unused slots in address order, and a stream of objects made in turn (a file
// being read) finds each new slot cold: the next slot's first lines are fetched while this block is
// filled, for the next request of the class.
constexpr size_t kPrefetchedSlotBytes = 256;

void PrefetchSlot(const char* slot, const char* runEnd)
{
    const size_t left = size_t(runEnd - slot);
    // Nearly always a whole slot is left: a loop of known length, which the compiler unrolls.
    if (left >= kPrefetchedSlotBytes)
    {
        for (size_t offset = 0; offset < kPrefetchedSlotBytes; offset += 64)
            __builtin_prefetch(slot + offset, 1);
        return;
    }
    for (size_t offset = 0; offset < left; offset += 64)
        __builtin_prefetch(slot + offset, 1);
}
}

template <class LLAllocator> OvrinDefaultAllocator<LLAllocator>::~OvrinDefaultAllocator()
{
    static_assert(sizeof(Run) <= kRunHeaderBytes && kRunHeaderBytes % kKeptClassBytes == 0);
    static_assert(kLargestKeptBlock <= UINT16_MAX);
    // Runs, and so their slots, start 16-byte aligned.
    static_assert(LLAllocator::kPrefixSize % 16 == 0 && Run::kRunWordBytes + AllocationHeader::kHeaderSize == 16);
    // Runs that still hold live blocks stay, as live blocks of the level below do.
    for (Run* run : m_OpenRuns)
    {
        while (run != nullptr)
        {
            Run* next = run->next;
            if (run->live == 0)
                LLAllocator::Free(run);
            run = next;
        }
    }
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::UnlinkRun(Run* run)
{
    if (run->previous != nullptr)
        run->previous->next = run->next;
    else
        m_OpenRuns[run->sizeClass] = run->next;
    if (run->next != nullptr)
        run->next->previous = run->previous;
    run->previous = run->next = nullptr;
}

template <class LLAllocator>
typename OvrinDefaultAllocator<LLAllocator>::Run* OvrinDefaultAllocator<LLAllocator>::OpenRunUnderLock(size_t sizeClass)
{
    void* memory = LLAllocator::Malloc(kRunBytes);
    if (memory == nullptr)
        return nullptr;
    char* start = static_cast<char*>(memory);
    const auto slotBytes = uint16_t((sizeClass + 1) * kKeptClassBytes);
    Run* run = new (memory) Run{nullptr, nullptr, nullptr, start + kRunHeaderBytes, start + kRunBytes, 0,
                                uint16_t(sizeClass), slotBytes};
    m_OpenRuns[sizeClass] = run;
    ++m_RunCount[sizeClass];
    // Empty until the take that follows, which counts it as no longer empty.
    ++m_EmptyRuns;
    return run;
}

template <class LLAllocator>
inline void OvrinDefaultAllocator<LLAllocator>::TakeNextSlotUnderLock(Run* run, void* raw)
{
    if (run->live == 0)
        --m_EmptyRuns;
    if (raw == run->released)
    {
        run->released = *static_cast<void**>(raw);
        // The next request of the class pops the next one: its link is read then.
        if (run->released != nullptr)
            __builtin_prefetch(run->released, 1);
    }
    else
    {
        run->unused += run->SlotBytes();
        Run::Of(raw) = run;
        PrefetchSlot(run->unused, run->end);
    }
    ++run->live;
    if (run->IsFull())
        UnlinkRun(run);
}

template <class LLAllocator>
inline void* OvrinDefaultAllocator<LLAllocator>::TakeRunSlotUnderLock(size_t sizeClass, size_t* newRunBytes)
{
    Run* run = m_OpenRuns[sizeClass];
    if (run == nullptr)
    {
        run = OpenRunUnderLock(sizeClass);
        if (run == nullptr)
            return nullptr;
        *newRunBytes = kRunBytes;
    }
    void* raw = run->NextSlot();
    TakeNextSlotUnderLock(run, raw);
    return raw;
}

template <class LLAllocator>
inline void* OvrinDefaultAllocator<LLAllocator>::TakeKeptBlockUnderLock(size_t size, size_t alignment,
                                                                        size_t slotBytes)
{
    Run* run = m_OpenRuns[KeptClassOf(slotBytes)];
    if (run == nullptr)
        return nullptr;
    void* raw = run->NextSlot();
    const size_t padding = alignment == kKeptClassBytes ? 0 : AllocationHeader::PaddingFor(raw, alignment);
    const void* pointer = static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize;
    if (!m_Owners.InsertIntoRecentLeaf(pointer))
        return nullptr;
    // Nothing below can fail.
    TakeNextSlotUnderLock(run, raw);
    CountBlockUnderLock(size, slotBytes - size, 0);
    return AllocationHeader::WriteAt(raw, padding, size, true);
}

template <class LLAllocator>
inline typename OvrinDefaultAllocator<LLAllocator>::Run* OvrinDefaultAllocator<LLAllocator>::ReturnRunSlotUnderLock(void* raw)
{
    Run* run = Run::Of(raw);
    if (run->IsFull())
    {
        run->next = m_OpenRuns[run->sizeClass];
        if (run->next != nullptr)
            run->next->previous = run;
        m_OpenRuns[run->sizeClass] = run;
    }
    *static_cast<void**>(raw) = run->released;
    run->released = raw;
    if (--run->live != 0)
        return nullptr;
    if (m_RunCount[run->sizeClass] == 1 || m_EmptyRuns < kKeptEmptyRuns)
    {
        ++m_EmptyRuns;
        return nullptr;
    }
    UnlinkRun(run);
    --m_RunCount[run->sizeClass];
    return run;
}

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::RawSizeFor(size_t size, size_t alignment, size_t* rawSize) const
{
    if (!AllocationHeader::RawSizeFor(size, alignment, rawSize))
        return false;
    if (!m_KeepReleasedBlocks)
        return true;
    if (*rawSize > SIZE_MAX - (kKeptClassBytes - 1))
        return false;
    *rawSize = (*rawSize + kKeptClassBytes - 1) / kKeptClassBytes * kKeptClassBytes;
    return true;
}

template <class LLAllocator>
inline bool OvrinDefaultAllocator<LLAllocator>::RegisterBlockUnderLock(const void* pointer, size_t size, size_t overhead,
                                                                size_t reserved)
{
    const size_t tableBytes = m_Owners.GetTableBytes();
    if (!m_Owners.Insert(pointer))
        return false;
    CountBlockUnderLock(size, overhead + (m_Owners.GetTableBytes() - tableBytes), reserved);
    return true;
}

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::RegisterBlock(const void* pointer, size_t size, size_t overhead)
{
    SpinLockHold lock(m_Lock);
    return RegisterBlockUnderLock(pointer, size, overhead, size + overhead);
}

template <class LLAllocator>
inline void* OvrinDefaultAllocator<LLAllocator>::ReleaseUnregisteredBlockUnderLock(const void* pointer)
{
    void* raw = AllocationHeader::GetRaw(pointer);
    const size_t size = AllocationHeader::GetSize(pointer);
    if (AllocationHeader::IsInRun(pointer))
    {
        // Read before the release links the block through its first word, the header's.
        const size_t slotBytes = Run::Of(raw)->SlotBytes();
        Run* emptied = ReturnRunSlotUnderLock(raw);
        UncountBlockUnderLock(size, slotBytes - size, emptied != nullptr ? kRunBytes : 0);
        return emptied;
    }
    const size_t rawSize = LLAllocator::GetSize(raw);
    UncountBlockUnderLock(size, rawSize - size, rawSize);
    return raw;
}

template <class LLAllocator> void* OvrinDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    // Most requests: a small block at the default alignment (every object, most arrays) from a slot
    // of an open run whose granule lies in a recent leaf, the lock free. The slot size is then one
    // add and a mask, without the overflow checks, and the padding none. The rest (waiting too)
    // starts afresh; other alignments try the same path once their raw size shows them kept.
    if (m_KeepReleasedBlocks && alignment == kKeptClassBytes && size <= kLargestDefaultKeptSize && m_Lock.TryLock())
    {
        void* pointer = TakeKeptBlockUnderLock(size, kKeptClassBytes, SlotBytesFor(size, kKeptClassBytes));
        m_Lock.Unlock();
        if (pointer != nullptr)
            return pointer;
    }
    size_t rawSize = 0;
    if (!RawSizeFor(size, alignment, &rawSize))
        return nullptr;
    if (m_KeepReleasedBlocks && IsKeptSize(rawSize) && alignment != kKeptClassBytes && m_Lock.TryLock())
    {
        void* pointer = TakeKeptBlockUnderLock(size, alignment, SlotBytesFor(size, alignment));
        m_Lock.Unlock();
        if (pointer != nullptr)
            return pointer;
    }
    return AllocateAnyWay(size, alignment, rawSize);
}

template <class LLAllocator>
void* OvrinDefaultAllocator<LLAllocator>::AllocateAnyWay(size_t size, size_t alignment, size_t rawSize)
{
    if (m_KeepReleasedBlocks && IsKeptSize(rawSize))
    {
        void* emptiedRun = nullptr;
        const size_t slotBytes = SlotBytesFor(size, alignment);
        {
            SpinLockHold lock(m_Lock);
            size_t newRunBytes = 0;
            void* raw = TakeRunSlotUnderLock(KeptClassOf(slotBytes), &newRunBytes);
            if (raw == nullptr)
                return nullptr;
            void* pointer = AllocationHeader::Write(raw, size, alignment, true);
            if (RegisterBlockUnderLock(pointer, size, slotBytes - size, newRunBytes))
                return pointer;
            emptiedRun = ReturnRunSlotUnderLock(raw);
            // A run made for this block and given back at once was never counted.
            if (emptiedRun == nullptr && newRunBytes != 0)
                CountBlockUnderLock(0, 0, newRunBytes);
            else if (emptiedRun != nullptr && newRunBytes == 0)
                UncountBlockUnderLock(0, 0, kRunBytes);
        }
        LLAllocator::Free(emptiedRun);
        return nullptr;
    }
    void* raw = LLAllocator::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* pointer = AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(pointer, size, rawSize - size))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    return pointer;
}

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return false;
    // Most releases: the granule's leaf is a recent one that keeps other blocks, the lock free. As
    // for Allocate, the rest starts afresh.
    if (!m_Lock.TryLock())
        return TryDeallocateAnyWay(pointer);
    using Removal = AllocationOwnerTable::Removal;
    const Removal removal = m_Owners.RemoveFromRecentLeaf(pointer);
    void* rawToFree = removal == Removal::kRemoved ? ReleaseUnregisteredBlockUnderLock(pointer) : nullptr;
    m_Lock.Unlock();
    if (removal == Removal::kUndecided)
        return TryDeallocateAnyWay(pointer);
    if (removal == Removal::kNotRecorded)
        return false;
    // A kept block's release mostly leaves its run in place: nothing goes back.
    if (rawToFree != nullptr)
        LLAllocator::Free(rawToFree);
    return true;
}

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::TryDeallocateAnyWay(void* pointer)
{
    void* rawToFree = nullptr;
    {
        SpinLockHold lock(m_Lock);
        // The header is read only once the table says the block was ours; removal keeps the tables.
        if (!m_Owners.Remove(pointer))
            return false;
        rawToFree = ReleaseUnregisteredBlockUnderLock(pointer);
    }
    if (rawToFree != nullptr)
        LLAllocator::Free(rawToFree);
    return true;
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

template <class LLAllocator>
void* OvrinDefaultAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    size_t rawSize = 0;
    if (!RawSizeFor(size, alignment, &rawSize))
        return nullptr;
    void* oldRaw = AllocationHeader::GetRaw(pointer);
    const size_t oldSize = AllocationHeader::GetSize(pointer);
    if (AllocationHeader::IsInRun(pointer))
    {
        // A run's block cannot grow in place: it moves, and the old one goes back to its run.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
        Deallocate(pointer);
        return moved;
    }
    const size_t oldPadding = AllocationHeader::GetPadding(pointer);
    const size_t oldRawSize = LLAllocator::GetSize(oldRaw);
    void* raw = LLAllocator::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
        return nullptr;
    const size_t padding = AllocationHeader::PaddingFor(raw, alignment);
    if (padding != oldPadding)
        memmove(static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize,
                static_cast<char*>(raw) + oldPadding + AllocationHeader::kHeaderSize,
                oldSize < size ? oldSize : size);
    void* moved = AllocationHeader::WriteAt(raw, padding, size);
    SpinLockHold lock(m_Lock);
    m_Owners.Remove(pointer);
    UncountBlockUnderLock(oldSize, oldRawSize - oldSize, oldRawSize);
    // The block has already moved: when the table cannot record it the caller still gets it, and
    // its release is then refused by every owner check instead of reaching a wrong allocator.
    RegisterBlockUnderLock(moved, size, rawSize - size, rawSize);
    return moved;
}

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::Contains(const void* pointer)
{
    SpinLockHold lock(m_Lock);
    return m_Owners.Contains(pointer);
}

template <class LLAllocator> size_t OvrinDefaultAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    return AllocationHeader::GetSize(pointer);
}

template class OvrinDefaultAllocator<LowLevelAllocator>;
