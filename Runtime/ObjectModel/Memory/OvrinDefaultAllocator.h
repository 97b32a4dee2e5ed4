#pragma once
// The general heap: blocks from the low-level source behind an alignment header, ownership
// answered by a granule table (kept blocks: by their run's own granule bits). Serves
// "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX" and "ALLOC_PROFILER".

#include "Runtime/ObjectModel/Memory/AllocationOwnerTable.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Threads/SpinLock.h"

template <class LLAllocator> class OvrinDefaultAllocator : public BaseAllocator
{
public:
    // With keepReleasedBlocks, blocks of up to kLargestKeptBlock raw bytes come from runs of
    // kRunBytes taken from the level below, one set of runs per 16-byte size class: a released
    // block stays in its run and serves the next request of its class without the system heap
    // (objects made and destroyed in rounds). A run goes back when its last block is released,
    // unless it is its class's only run or fewer than kKeptEmptyRuns empty runs are kept (the next
    // round then skips carving them afresh); runs count as reserved. The runs keep these blocks
    // apart from the level below's other blocks, so they never fragment its free memory.
    // A run records which of its granules start a live block, so the owner table holds none of its
    // blocks: a pointer's run is found from its address in a directory of the runs, before any of
    // the run's memory is read.
    explicit OvrinDefaultAllocator(const char* name, bool keepReleasedBlocks = false)
        : BaseAllocator(name), m_KeepReleasedBlocks(keepReleasedBlocks)
    {
    }
    ~OvrinDefaultAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // Null leaves the old block allocated, registered and counted.
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    // A pointer this allocator does not hold is left alone.
    void Deallocate(void* pointer) override;
    // The ownership test and the release under one hold of the lock.
    bool TryDeallocate(void* pointer) override;
    // True for any address in the same 16-byte granule as a live caller pointer.
    bool Contains(const void* pointer) override;
    size_t GetPtrSize(const void* pointer) const override;
    void* GetBlockAddress(void* pointer) const override { return pointer; }

    static const size_t kLargestKeptBlock = 1024;
    static const size_t kRunBytes = 32768;
    static const size_t kKeptEmptyRuns = 16;

private:
    struct Run;
    static const size_t kKeptClassBytes = 16;
    static const size_t kKeptClassCount = kLargestKeptBlock / kKeptClassBytes;
    // The largest request at the default alignment whose raw block is of a kept size.
    static const size_t kLargestDefaultKeptSize = kLargestKeptBlock - (kKeptClassBytes + sizeof(size_t) - 1);

    // The raw size to ask the level below for: rounded to a size class when blocks are kept, so
    // any block of the class serves any request of it. False on overflow.
    bool RawSizeFor(size_t size, size_t alignment, size_t* rawSize) const;
    static bool IsKeptSize(size_t rawSize) { return rawSize <= kLargestKeptBlock; }
    // The slot a kept request takes in a run (see Run): never above the raw size. A block of no
    // bytes still ends inside its slot.
    static size_t SlotBytesFor(size_t size, size_t alignment)
    {
        return ((size != 0 ? size : 1) + alignment + kKeptClassBytes - 1) / kKeptClassBytes * kKeptClassBytes;
    }
    static size_t KeptClassOf(size_t slotBytes) { return slotBytes / kKeptClassBytes - 1; }
    // Under the lock: accounting (overhead is the raw size beyond the request, reserved what the
    // level below newly gave) and the granule bit of a block outside runs. False when the table
    // could not grow.
    bool RegisterBlockUnderLock(const void* pointer, size_t size, size_t overhead, size_t reserved);
    bool RegisterBlock(const void* pointer, size_t size, size_t overhead);
    // Every case of Allocate, with the raw size RawSizeFor gave.
    [[gnu::noinline]] void* AllocateAnyWay(size_t size, size_t alignment, size_t rawSize);
    // Every case of TryDeallocate.
    [[gnu::noinline]] bool TryDeallocateAnyWay(void* pointer);
    // Under the lock: releases the pointer's block when it is a live one of ours, uncounted, and
    // answers what then goes back to the level below (its run once empty, or its raw block).
    bool ReleaseUnderLock(const void* pointer, Run** emptiedRun, void** rawBlock);
    // What a release answered, given back outside the lock.
    static void GiveBack(Run* emptiedRun, void* rawBlock);
    // Under the lock: the run whose memory spans the pointer, or null when the pointer lies in none
    // of ours (the owner table then answers for it).
    Run* RunHoldingUnderLock(const void* pointer);
    // The run directory: for each window of kRunBytes (the address over kRunBytes) in which a run
    // starts, that run, in a table of linear probing from the system heap.
    struct RunWindow
    {
        uintptr_t window;
        Run* run; // null in an empty slot
    };
    Run* RunStartingInWindow(uintptr_t window) const;
    // Under the lock; false when the directory could not grow.
    bool RecordRunWindowUnderLock(Run* run);
    void ForgetRunWindowUnderLock(const Run* run);
    void PlaceRunWindow(const RunWindow& entry);
    // Under the lock: the block of a kept request from its slot size's first open run, marked
    // live and counted; null, and nothing changed, when the class has no open run.
    void* TakeKeptBlockUnderLock(size_t size, size_t alignment, size_t slotBytes);
    // Under the lock: takes raw, the run's next slot (see Run::NextSlot).
    void TakeNextSlotUnderLock(Run* run, void* raw);
    // Under the lock: a new run of the class, recorded and counted, first of its open runs; null
    // when none could be had.
    [[gnu::noinline]] Run* OpenRunUnderLock(size_t sizeClass);
    // Under the lock: the run when the release of raw, a slot of it, emptied it and it goes back,
    // no longer recorded; else null.
    Run* ReturnRunSlotUnderLock(Run* run, void* raw);
    void UnlinkRun(Run* run);

    AllocationOwnerTable m_Owners; // blocks outside runs
    RunWindow* m_RunWindows = nullptr;
    size_t m_RunWindowCapacity = 0; // a power of two
    size_t m_RunWindowCount = 0;
    SpinLock m_Lock;
    const bool m_KeepReleasedBlocks;
    Run* m_OpenRuns[kKeptClassCount] = {}; // runs with a free slot
    uint32_t m_RunCount[kKeptClassCount] = {};
    size_t m_EmptyRuns = 0; // of every class
};
