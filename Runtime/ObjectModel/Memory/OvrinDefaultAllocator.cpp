#include "Runtime/ObjectModel/Memory/OvrinDefaultAllocator.h"

#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <cstring>

// A run: this header, then slots of one size class. A slot's raw block starts 8 bytes past its
// 16-byte boundary, so that a block at the default alignment puts its header there without
// padding: a slot is its request and 16 bytes, rounded to 16. Released raw blocks are linked
// through their first word. The live bits mark the granules of the run that start a live caller
// pointer, as the owner table does for other blocks.
template <class LLAllocator> struct OvrinDefaultAllocator<LLAllocator>::Run
{
    static const size_t kSlotLeadBytes = 8;
    static const size_t kGranuleCount = kRunBytes / kKeptClassBytes;

    Run* previous;
    Run* next;
    void* released;
    char* unused; // the slots never handed out start here
    char* end;
    uint32_t live;
    uint16_t sizeClass;
    uint16_t slotBytes; // lead and raw block, kept for the take of every slot
    uint64_t liveGranules[kGranuleCount / 64];

    size_t SlotBytes() const { return slotBytes; }
    bool IsFull() const { return released == nullptr && unused + SlotBytes() > end; }
    // The raw block handed out next: the last one released, else the first unused slot's.
    void* NextSlot() const { return released != nullptr ? released : unused + kSlotLeadBytes; }

    // Any address of the run; its granule's bit.
    size_t GranuleOf(const void* pointer) const
    {
        return size_t(static_cast<const char*>(pointer) - reinterpret_cast<const char*>(this)) / kKeptClassBytes;
    }
    static uint64_t BitOf(size_t granule) { return uint64_t(1) << (granule % 64); }
    bool IsLive(const void* pointer) const
    {
        const size_t granule = GranuleOf(pointer);
        return (liveGranules[granule / 64] & BitOf(granule)) != 0;
    }
    void MarkLive(const void* pointer)
    {
        const size_t granule = GranuleOf(pointer);
        liveGranules[granule / 64] |= BitOf(granule);
    }
    void MarkReleased(const void* pointer)
    {
        const size_t granule = GranuleOf(pointer);
        liveGranules[granule / 64] &= ~BitOf(granule);
    }
};

namespace
{
constexpr size_t kRunHeaderBytes = 304;
// The run directory holds at most half its capacity, and no fewer entries than this.
constexpr size_t kLeastRunWindows = 64;

size_t RunWindowHome(uintptr_t window, size_t capacity)
{
    // Runs made in turn lie in neighbouring windows: a multiplicative hash spreads them.
    return size_t((window * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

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
    static_assert(LLAllocator::kPrefixSize % 16 == 0 && Run::kSlotLeadBytes + AllocationHeader::kHeaderSize == 16);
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
    LowLevelFree(m_RunWindows);
}

template <class LLAllocator>
inline typename OvrinDefaultAllocator<LLAllocator>::Run* OvrinDefaultAllocator<LLAllocator>::RunStartingInWindow(
    uintptr_t window) const
{
    if (m_RunWindowCapacity == 0)
        return nullptr;
    for (size_t slot = RunWindowHome(window, m_RunWindowCapacity);; slot = (slot + 1) & (m_RunWindowCapacity - 1))
    {
        const RunWindow& entry = m_RunWindows[slot];
        if (entry.run == nullptr || entry.window == window)
            return entry.run;
    }
}

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::RecordRunWindowUnderLock(Run* run)
{
    if (2 * (m_RunWindowCount + 1) > m_RunWindowCapacity)
    {
        const size_t capacity = m_RunWindowCapacity != 0 ? 2 * m_RunWindowCapacity : kLeastRunWindows;
        auto* windows = static_cast<RunWindow*>(LowLevelCalloc(capacity, sizeof(RunWindow)));
        if (windows == nullptr)
            return false;
        RunWindow* old = m_RunWindows;
        const size_t oldCapacity = m_RunWindowCapacity;
        m_RunWindows = windows;
        m_RunWindowCapacity = capacity;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].run != nullptr)
                PlaceRunWindow(old[i]);
        LowLevelFree(old);
        ChangeBookkeepingUnderLock(capacity * sizeof(RunWindow), oldCapacity * sizeof(RunWindow));
    }
    PlaceRunWindow({reinterpret_cast<uintptr_t>(run) / kRunBytes, run});
    ++m_RunWindowCount;
    return true;
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::PlaceRunWindow(const RunWindow& entry)
{
    size_t slot = RunWindowHome(entry.window, m_RunWindowCapacity);
    while (m_RunWindows[slot].run != nullptr)
        slot = (slot + 1) & (m_RunWindowCapacity - 1);
    m_RunWindows[slot] = entry;
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::ForgetRunWindowUnderLock(const Run* run)
{
    const size_t mask = m_RunWindowCapacity - 1;
    const uintptr_t window = reinterpret_cast<uintptr_t>(run) / kRunBytes;
    size_t hole = RunWindowHome(window, m_RunWindowCapacity);
    while (m_RunWindows[hole].run != run)
        hole = (hole + 1) & mask;
    // Entries after the hole that may not stand before their home move back into it, so that no
    // lookup meets an empty slot before its entry.
    for (size_t slot = (hole + 1) & mask; m_RunWindows[slot].run != nullptr; slot = (slot + 1) & mask)
    {
        const size_t home = RunWindowHome(m_RunWindows[slot].window, m_RunWindowCapacity);
        const bool homeAfterHole = hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
        if (homeAfterHole)
            continue;
        m_RunWindows[hole] = m_RunWindows[slot];
        hole = slot;
    }
    m_RunWindows[hole] = RunWindow{};
    --m_RunWindowCount;
}

template <class LLAllocator>
inline typename OvrinDefaultAllocator<LLAllocator>::Run* OvrinDefaultAllocator<LLAllocator>::RunHoldingUnderLock(
    const void* pointer)
{
    // Runs are kRunBytes long, so at most one starts in each window of that size, and a pointer in
    // one started in the pointer's window or the one before. A run's header is read only once the
    // directory names it; addresses before its first slot are refused by its live bits.
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t window = address / kRunBytes;
    for (uintptr_t candidate : {window, window - 1})
    {
        Run* run = RunStartingInWindow(candidate);
        if (run != nullptr && reinterpret_cast<uintptr_t>(run) <= address &&
            static_cast<const char*>(pointer) < run->end)
            return run;
    }
    return nullptr;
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
                                uint16_t(sizeClass), slotBytes, {}};
    if (!RecordRunWindowUnderLock(run))
    {
        LLAllocator::Free(memory);
        return nullptr;
    }
    CountBlockUnderLock(0, 0, kRunBytes);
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
        PrefetchSlot(run->unused, run->end);
    }
    ++run->live;
    if (run->IsFull())
        UnlinkRun(run);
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
    run->MarkLive(static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize);
    TakeNextSlotUnderLock(run, raw);
    CountBlockUnderLock(size, slotBytes - size, 0);
    return AllocationHeader::WriteAt(raw, padding, size, true);
}

template <class LLAllocator>
inline typename OvrinDefaultAllocator<LLAllocator>::Run*
OvrinDefaultAllocator<LLAllocator>::ReturnRunSlotUnderLock(Run* run, void* raw)
{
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
    ForgetRunWindowUnderLock(run);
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
inline bool OvrinDefaultAllocator<LLAllocator>::ReleaseUnderLock(const void* pointer, Run** emptiedRun,
                                                                  void** rawBlock)
{
    // The header is read only once the run's bits or the table say the block is a live one of ours.
    if (Run* run = RunHoldingUnderLock(pointer))
    {
        if (!run->IsLive(pointer))
            return false;
        run->MarkReleased(pointer);
        // Read before the release links the block through its first word, the header's.
        const size_t size = AllocationHeader::GetSize(pointer);
        *emptiedRun = ReturnRunSlotUnderLock(run, AllocationHeader::GetRaw(pointer));
        UncountBlockUnderLock(size, run->SlotBytes() - size, *emptiedRun != nullptr ? kRunBytes : 0);
        return true;
    }
    if (!m_Owners.Remove(pointer))
        return false;
    void* raw = AllocationHeader::GetRaw(pointer);
    const size_t size = AllocationHeader::GetSize(pointer);
    const size_t rawSize = LLAllocator::GetSize(raw);
    UncountBlockUnderLock(size, rawSize - size, rawSize);
    *rawBlock = raw;
    return true;
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::GiveBack(Run* emptiedRun, void* rawBlock)
{
    if (emptiedRun != nullptr)
        LLAllocator::Free(emptiedRun);
    if (rawBlock != nullptr)
        LLAllocator::Free(rawBlock);
}

template <class LLAllocator> void* OvrinDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    // Most requests: a small block at the default alignment (every object, most arrays) from a slot
    // of an open run, the lock free; its ownership is a bit in the run's header, which the take
    // reads and writes anyway. The slot size is then one add and a mask, without the overflow
    // checks, and the padding none. The rest (waiting too) starts afresh; other alignments try the
    // same path once their raw size shows them kept.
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
        const size_t slotBytes = SlotBytesFor(size, alignment);
        const size_t sizeClass = KeptClassOf(slotBytes);
        SpinLockHold lock(m_Lock);
        if (m_OpenRuns[sizeClass] == nullptr && OpenRunUnderLock(sizeClass) == nullptr)
            return nullptr;
        return TakeKeptBlockUnderLock(size, alignment, slotBytes);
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
    // Most releases find the lock free; as for Allocate, the rest waits apart.
    if (!m_Lock.TryLock())
        return TryDeallocateAnyWay(pointer);
    Run* emptiedRun = nullptr;
    void* rawBlock = nullptr;
    const bool released = ReleaseUnderLock(pointer, &emptiedRun, &rawBlock);
    m_Lock.Unlock();
    // A kept block's release mostly leaves its run in place: nothing goes back.
    GiveBack(emptiedRun, rawBlock);
    return released;
}

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::TryDeallocateAnyWay(void* pointer)
{
    Run* emptiedRun = nullptr;
    void* rawBlock = nullptr;
    bool released = false;
    {
        SpinLockHold lock(m_Lock);
        released = ReleaseUnderLock(pointer, &emptiedRun, &rawBlock);
    }
    GiveBack(emptiedRun, rawBlock);
    return released;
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
        return MoveToNewBlock(pointer, oldSize, size, alignment);
    }
    const size_t oldPadding = AllocationHeader::GetPadding(pointer);
    const size_t oldRawSize = LLAllocator::GetSize(oldRaw);
    void* raw = LLAllocator::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
        return nullptr;
    void* moved = AllocationHeader::Rewrite(raw, oldPadding, oldSize, size, alignment);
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
    if (const Run* run = RunHoldingUnderLock(pointer))
        return run->IsLive(pointer);
    return m_Owners.Contains(pointer);
}

template <class LLAllocator> size_t OvrinDefaultAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    return AllocationHeader::GetSize(pointer);
}

template class OvrinDefaultAllocator<LowLevelAllocator>;
