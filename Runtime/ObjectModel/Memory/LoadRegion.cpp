#include "Runtime/ObjectModel/Memory/LoadRegion.h"

#include "Runtime/ObjectModel/Threads/SpinLock.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/single_threaded.h>

namespace LoadRegion
{
namespace Detail
{
constinit thread_local ThreadRegion t_Region = {};
std::atomic<uintptr_t> g_RangeStart{uintptr_t(0) - kRangeBytes};
}

namespace
{
using Detail::ChunkCounts;

struct ChunkHeader
{
    uint32_t index;
};

// A chunk's count of objects not yet released carries this bias while a scope still fills it, so
// that releases during the load never empty it; closing takes the bias off, less what was placed.
constexpr uint32_t kFillingBias = 1u << 30;
using Detail::kChunkHeaderBytes;
static_assert(sizeof(ChunkHeader) <= kChunkHeaderBytes);
constexpr size_t kSlotsBytes = kChunkBytes - kChunkHeaderBytes;
constexpr size_t kChunkCount = Detail::kRangeBytes / kChunkBytes;

enum ChunkState : uint8_t
{
    kNeverTaken = 0,
    kInUse,
    kEmptyKept,
    kPagesGivenBack,
};

// The pool of chunks: taken and given back once per chunk, so one lock serves.
struct Pool
{
    SpinLock lock;
    size_t taken = 0; // indexes [0, taken) have had memory
    // Empty chunks, by index: those with their pages (reused without a fault), then those whose
    // pages went back to the system.
    uint32_t kept[kChunkCount];
    size_t keptCount = 0;
    uint32_t givenBack[kChunkCount];
    size_t givenBackCount = 0;
    ChunkState state[kChunkCount];
    // Each index's chunk, as HiddenAddress stores it.
    uintptr_t hiddenAddress[kChunkCount];
};
Pool g_Pool;
ChunkCounts g_Counts[kChunkCount];

// The memory of the chunks, two ways.
#if defined(OVRIN_ADDRESS_SANITIZER)
// Under the address sanitizer each chunk is a block of its heap, so that its leak check scans a
// chunk reached through any of its objects and reports one that nothing reaches. The pool hides the
// address of a chunk in use (it reaches them all), keeps an empty one's plainly, and gives back an
// empty one beyond those kept to the heap, where a stale pointer into it is reported as such.
// Chunk addresses are found in a bitmap of every 64 KB window of the address space, mapped
// without backing: pages of it are made as bits are set.
constexpr uintptr_t kHideMask = ~uintptr_t(0);
constexpr size_t kAddressBits = 47;
constexpr size_t kWindowBytes = size_t(1) << (kAddressBits - 16 - 3);
std::atomic<std::atomic<uint8_t>*> g_ChunkWindows{nullptr};
void* g_KeptPlainly[kChunkCount];

std::atomic<uint8_t>* ChunkWindowsUnderLock()
{
    std::atomic<uint8_t>* windows = g_ChunkWindows.load(std::memory_order_relaxed);
    if (windows != nullptr)
        return windows;
    void* mapped = mmap(nullptr, kWindowBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                        -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    windows = static_cast<std::atomic<uint8_t>*>(mapped);
    g_ChunkWindows.store(windows, std::memory_order_release);
    return windows;
}

void MarkChunkWindow(std::atomic<uint8_t>* windows, uintptr_t address, bool holds)
{
    const uintptr_t window = address >> 16;
    const uint8_t bit = uint8_t(1u << (window & 7));
    if (holds)
        windows[window >> 3].fetch_or(bit, std::memory_order_relaxed);
    else
        windows[window >> 3].fetch_and(uint8_t(~bit), std::memory_order_relaxed);
}

// Under the lock: memory for a chunk at index (new, or one whose memory went back).
char* ChunkMemoryUnderLock(uint32_t)
{
    std::atomic<uint8_t>* windows = ChunkWindowsUnderLock();
    if (windows == nullptr)
        return nullptr;
    void* memory = aligned_alloc(kChunkBytes, kChunkBytes);
    if (memory != nullptr)
        MarkChunkWindow(windows, uintptr_t(memory), true);
    return static_cast<char*>(memory);
}

void GiveBackChunkMemory(char* chunk)
{
    {
        SpinLockHold hold(g_Pool.lock);
        MarkChunkWindow(g_ChunkWindows.load(std::memory_order_relaxed), uintptr_t(chunk), false);
    }
    free(chunk);
}

// Under the lock: an empty chunk stays reachable while kept, hidden while in use.
void NoteKeptUnderLock(size_t slot, char* chunk)
{
    g_KeptPlainly[slot] = chunk;
}
#else
// Elsewhere the chunks are slices of one reserved range, so that a release knows a chunk object
// from its address by one comparison. Pages an empty chunk gives back stay mapped for its reuse.
constexpr uintptr_t kHideMask = 0;
char* g_Range = nullptr;
bool g_ReserveFailed = false;

// Chunks are made usable a large page's worth at a time, and the range asks for large pages: a
// walk over a large level's hierarchy in another order than its load's (a destroy, depth first)
// otherwise misses the translation cache at nearly every object.
constexpr size_t kUsableBlockBytes = size_t(2) << 20;
constexpr size_t kChunksPerUsableBlock = kUsableBlockBytes / kChunkBytes;
static_assert(Detail::kRangeBytes % kUsableBlockBytes == 0);

// Under the lock: the range is reserved without backing on first use; a chunk's pages become
// usable with the first chunk of their block to be taken (chunks are first taken in index order).
char* ChunkMemoryUnderLock(uint32_t index)
{
    if (g_Range == nullptr)
    {
        if (g_ReserveFailed)
            return nullptr;
        // A block more than the range, to cut a block-aligned range from it.
        void* reserved = mmap(nullptr, Detail::kRangeBytes + kUsableBlockBytes, PROT_NONE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved == MAP_FAILED)
        {
            g_ReserveFailed = true;
            return nullptr;
        }
        g_Range = reinterpret_cast<char*>((uintptr_t(reserved) + kUsableBlockBytes - 1) &
                                          ~uintptr_t(kUsableBlockBytes - 1));
#if defined(MADV_HUGEPAGE)
        // Only a wish: without large pages the range works the same.
        madvise(g_Range, Detail::kRangeBytes, MADV_HUGEPAGE);
#endif
        Detail::g_RangeStart.store(uintptr_t(g_Range), std::memory_order_release);
    }
    char* chunk = g_Range + size_t(index) * kChunkBytes;
    if (g_Pool.state[index] == kNeverTaken && index % kChunksPerUsableBlock == 0 &&
        mprotect(chunk, kUsableBlockBytes, PROT_READ | PROT_WRITE) != 0)
        return nullptr;
    return chunk;
}

// The system takes the pages when it needs them; until then a reuse finds them in place.
void GiveBackChunkMemory(char* chunk)
{
    if (madvise(chunk, kChunkBytes, MADV_FREE) != 0)
        madvise(chunk, kChunkBytes, MADV_DONTNEED);
}

void NoteKeptUnderLock(size_t, char*) {}
#endif

char* ChunkAt(uint32_t index)
{
    return reinterpret_cast<char*>(g_Pool.hiddenAddress[index] ^ kHideMask);
}

uint32_t IndexOfChunkHolding(const void* pointer)
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    return reinterpret_cast<const ChunkHeader*>(uintptr_t(pointer) & ~uintptr_t(kChunkBytes - 1))->index;
#else
    return uint32_t((uintptr_t(pointer) - Detail::g_RangeStart.load(std::memory_order_relaxed)) / kChunkBytes);
#endif
}

// The index of a chunk to fill, its count biased as being filled; -1 when the range is used up or
// the system refuses memory.
int64_t TakeChunk()
{
    char* memory = nullptr;
    uint32_t index;
    {
        SpinLockHold hold(g_Pool.lock);
        if (g_Pool.keptCount != 0)
        {
            index = g_Pool.kept[--g_Pool.keptCount];
            NoteKeptUnderLock(g_Pool.keptCount, nullptr);
            memory = ChunkAt(index);
        }
        else
        {
            if (g_Pool.givenBackCount != 0)
                index = g_Pool.givenBack[g_Pool.givenBackCount - 1];
            else if (g_Pool.taken < kChunkCount)
                index = uint32_t(g_Pool.taken);
            else
                return -1;
            memory = g_Pool.state[index] == kPagesGivenBack && kHideMask == 0 ? ChunkAt(index)
                                                                               : ChunkMemoryUnderLock(index);
            if (memory == nullptr)
                return -1;
            if (g_Pool.givenBackCount != 0 && g_Pool.givenBack[g_Pool.givenBackCount - 1] == index)
                --g_Pool.givenBackCount;
            else
                ++g_Pool.taken;
        }
        g_Pool.state[index] = kInUse;
        g_Pool.hiddenAddress[index] = uintptr_t(memory) ^ kHideMask;
        reinterpret_cast<ChunkHeader*>(memory)->index = index;
        g_Counts[index].outstanding.store(kFillingBias, std::memory_order_relaxed);
        g_Counts[index].placed.store(0, std::memory_order_relaxed);
    }
    MarkUnaddressable(memory + kChunkHeaderBytes, kSlotsBytes);
    return index;
}

void KeepEmptyChunk(uint32_t index)
{
    SpinLockHold hold(g_Pool.lock);
    NoteKeptUnderLock(g_Pool.keptCount, ChunkAt(index));
    g_Pool.kept[g_Pool.keptCount++] = index;
    g_Pool.state[index] = kEmptyKept;
}

// Counts released objects off a chunk's count; the one that reaches zero keeps the chunk for reuse.
void Uncount(uint32_t index, uint32_t objects)
{
    std::atomic<uint32_t>& outstanding = g_Counts[index].outstanding;
    uint32_t left;
    // A single thread cannot race itself; a thread made later starts after this store.
    if (__libc_single_threaded)
    {
        left = outstanding.load(std::memory_order_relaxed) - objects;
        outstanding.store(left, std::memory_order_relaxed);
    }
    else
        left = outstanding.fetch_sub(objects, std::memory_order_acq_rel) - objects;
    if (left == 0)
        KeepEmptyChunk(index);
}

void CloseFilledChunk(Detail::ThreadRegion& region)
{
    ChunkCounts* counts = region.counts;
    if (counts == nullptr)
        return;
    region.cursor = region.end = nullptr;
    region.counts = nullptr;
    Uncount(uint32_t(counts - g_Counts), kFillingBias - counts->placed.load(std::memory_order_relaxed));
}
}

namespace Detail
{
void* PlaceInNewChunk(size_t size)
{
    ThreadRegion& region = t_Region;
    CloseFilledChunk(region);
    const int64_t index = TakeChunk();
    if (index < 0)
        return nullptr;
    char* chunk = ChunkAt(uint32_t(index));
    region.counts = &g_Counts[index];
    region.cursor = chunk + kChunkHeaderBytes;
    region.end = chunk + kChunkBytes;
    return AllocateObject(size);
}

#if defined(OVRIN_ADDRESS_SANITIZER)
bool HoldsHeapChunkAddress(const void* pointer)
{
    const std::atomic<uint8_t>* windows = g_ChunkWindows.load(std::memory_order_acquire);
    const uintptr_t window = uintptr_t(pointer) >> 16;
    if (windows == nullptr || (window >> (kAddressBits - 16)) != 0)
        return false;
    return (windows[window >> 3].load(std::memory_order_relaxed) >> (window & 7)) & 1;
}

// The slot header stays unaddressable to the object's users; it holds the size, for the release.
__attribute__((no_sanitize("address"))) void WriteSlotSize(void* slot, size_t size)
{
    *static_cast<volatile size_t*>(slot) = size;
}
__attribute__((no_sanitize("address"))) size_t SlotSizeOf(const void* object)
{
    return *reinterpret_cast<const volatile size_t*>(static_cast<const char*>(object) - kSlotHeaderBytes);
}
#endif

void* FinishPlacing(void* slot, size_t size)
{
    char* object = static_cast<char*>(slot) + kSlotHeaderBytes;
#if defined(OVRIN_ADDRESS_SANITIZER)
    WriteSlotSize(slot, size);
    MarkAddressable(object, size);
#endif
    (void)size;
    return object;
}
}

Scope::Scope()
{
    ++Detail::t_Region.depth;
}

Scope::~Scope()
{
    Detail::ThreadRegion& region = Detail::t_Region;
    if (--region.depth == 0)
        CloseFilledChunk(region);
}

void Release(void* pointer)
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    // A second release touches a freed slot, which is reported here as such.
    CheckAddressable(pointer, 1);
    const size_t size = Detail::SlotSizeOf(pointer);
    // No stale pointer in a freed slot may hide a leak from the leak check.
    memset(pointer, 0, size);
    MarkUnaddressable(pointer, size);
#endif
    Uncount(IndexOfChunkHolding(pointer), 1);
}

void GiveBackEmptyChunks()
{
    for (;;)
    {
        uint32_t index;
        {
            SpinLockHold hold(g_Pool.lock);
            if (g_Pool.keptCount <= kKeptEmptyChunks)
                return;
            index = g_Pool.kept[--g_Pool.keptCount];
            NoteKeptUnderLock(g_Pool.keptCount, nullptr);
            // Not reusable until its memory has gone back.
            g_Pool.state[index] = kPagesGivenBack;
        }
        GiveBackChunkMemory(ChunkAt(index));
        SpinLockHold hold(g_Pool.lock);
        g_Pool.givenBack[g_Pool.givenBackCount++] = index;
    }
}

Counters ReadCounters()
{
    Counters counters = {};
    SpinLockHold hold(g_Pool.lock);
    counters.chunksTaken = g_Pool.taken;
    counters.emptyChunksKept = g_Pool.keptCount;
    for (uint32_t index = 0; index < g_Pool.taken; ++index)
    {
        if (g_Pool.state[index] != kInUse)
            continue;
        ++counters.chunksInUse;
        const ChunkCounts& chunk = g_Counts[index];
        const uint32_t outstanding = chunk.outstanding.load(std::memory_order_relaxed);
        // A chunk being filled: what was placed, less the releases taken off its bias.
        counters.liveObjects += outstanding > kFillingBias / 2
                                    ? chunk.placed.load(std::memory_order_relaxed) - (kFillingBias - outstanding)
                                    : outstanding;
    }
    return counters;
}
}
