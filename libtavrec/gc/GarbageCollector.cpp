// Configuration of the collector, thread registration, weak links and descriptors.

#include "libtavrec/gc/GarbageCollector.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/RootRanges.h"
#include "libtavrec/gc/StackClearing.h"
#include "Platform/System/SanitizerBuild.h"

#if defined(OVRIN_ADDRESS_SANITIZER)
#include <gc/gc_mark.h>
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <mutex>
#include <sched.h>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace tavrec::gc
{
namespace
{
std::atomic<bool> s_Initialized{false};
std::mutex s_InitializeMutex;

// The ranges AddMainProgramRoots registered, kept for the heap's inspection.
struct ProgramDataRange
{
    char* start;
    char* end;
};
constexpr int kMaxProgramDataRanges = 8;
ProgramDataRange s_ProgramData[kMaxProgramDataRanges];
int s_ProgramDataCount = 0;

// Turning off the scan of loaded libraries also turns off the scan of the program's own data and
// bss on glibc: register the main program's writable segments ourselves, so globals stay roots.
int AddMainProgramRoots(dl_phdr_info* info, size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0)
            continue;
        char* start = reinterpret_cast<char*>(info->dlpi_addr + segment.p_vaddr);
        GC_add_roots(start, start + segment.p_memsz);
        if (s_ProgramDataCount < kMaxProgramDataRanges)
            s_ProgramData[s_ProgramDataCount++] = {start, start + segment.p_memsz};
    }
    return 1; // the first entry is the main program: stop there
}

// Collector stress: a collection every s_StressInterval managed allocations (0: off), and an
// allocation from an unregistered thread stops the process instead of losing objects later.
std::atomic<int32_t> s_StressInterval{0};
std::atomic<uint32_t> s_StressAllocations{0};

// A setting's whole number from 0 to max: false for anything else (signs, spaces, units, overflow).
bool ParseSettingNumber(const char* text, long max, int32_t& value)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (*end != 0 || errno == ERANGE || number > max)
        return false;
    value = static_cast<int32_t>(number);
    return true;
}

void ReadStressSetting()
{
    const char* text = std::getenv(kCollectorStressVariable);
    if (text == nullptr || *text == 0)
        return;
    int32_t interval = 0;
    if (!ParseSettingNumber(text, INT32_MAX, interval))
    {
        std::fprintf(stderr, "%s=\"%s\" is not a number of allocations: collector stress stays off\n", kCollectorStressVariable, text);
        return;
    }
    SetCollectorStress(interval);
}

// The collector collects once the bytes allocated since the last collection pass the heap's
// scanned size divided by this (the library's default is 3). At 1 a started heap fills about once
// before its first collection, and later ones come about when as much again was allocated as lives.
constexpr int kGameFreeSpaceDivisor = 1;
std::atomic<int32_t> s_InitialHeapMB{0};
std::atomic<bool> s_FaultedInHeap{false};

using AddressRanges = std::vector<std::pair<uintptr_t, uintptr_t>>;

// The address ranges mapped in the process, in order (the kernel's list; empty if unreadable);
// with privateMemoryOnly, only writable memory of no file (anonymous, or the program's break).
AddressRanges MappedRanges(bool privateMemoryOnly)
{
    AddressRanges ranges;
    if (FILE* maps = std::fopen("/proc/self/maps", "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, maps) != nullptr)
        {
            unsigned long from = 0, to = 0, inode = 1;
            char permissions[5] = {};
            int pathAt = 0;
            const bool parsed = std::sscanf(line, "%lx-%lx %4s %*s %*s %lu %n", &from, &to, permissions, &inode, &pathAt) == 4;
            const char* path = line + pathAt;
            const bool privateMemory = parsed && permissions[1] == 'w' && inode == 0 &&
                                       (*path == '\n' || *path == 0 || std::strncmp(path, "[heap]", 6) == 0);
            if (parsed && (!privateMemoryOnly || privateMemory))
                ranges.emplace_back(from, to);
            // The rest of a long line (a long path) is not another range.
            while (std::strchr(line, '\n') == nullptr && std::fgets(line, sizeof line, maps) != nullptr)
            {
            }
        }
        std::fclose(maps);
    }
    return ranges;
}

// The pages of the heap the start-up reserved are faulted in at once: otherwise the first use of
// every 4 KiB of it takes a fault and a cleared page (about 1.3 us, as much as decoding a small
// message), so the first 64 MB a game allocates, a burst's frames or a login's messages, run at
// half speed or less. The reservation's ranges are those mapped after it and not before (start-up
// runs before other threads map memory; private memory mapped meanwhile is only faulted in too).
// On a kernel without the request the pages fault in as they are used, as before. At most the
// default heap's size is faulted in: a larger started heap asked for by the setting is not made
// resident whole before it is used (on a device that could end the process).
void FaultInReservedHeap(const AddressRanges& before, const AddressRanges& after)
{
    if (before.empty())
        return; // the list could not be read: nothing tells the reservation apart
    size_t budget = size_t(kDefaultInitialHeapMB) << 20;
    auto faultIn = [&budget](uintptr_t from, uintptr_t to) {
        const size_t length = std::min<size_t>(to - from, budget);
        if (length == 0)
            return;
        madvise(reinterpret_cast<void*>(from), length, MADV_POPULATE_WRITE);
        budget -= length;
    };
    for (auto [from, to] : after)
    {
        // The parts of [from, to) that no earlier range covers.
        uintptr_t at = from;
        for (auto [oldFrom, oldTo] : before)
        {
            if (oldTo <= at || oldFrom >= to)
                continue;
            if (oldFrom > at)
                faultIn(at, oldFrom);
            at = std::max(at, oldTo);
        }
        if (at < to)
            faultIn(at, to);
    }
}

// One marker thread for each processor this process may run on. Left to itself the collector
// counts every processor online, so a process pinned to one core ran a marker for each of the
// machine's there, and every refill of a free list waited on the markers' lock. GC_MARKERS and
// GC_NPROCS, when set, still decide.
void ChooseMarkerCount()
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    if (const int count = CPU_COUNT(&allowed); count > 0)
        GC_set_markers_count(static_cast<unsigned>(count));
}

void SizeHeap()
{
    std::string warning;
    int32_t megabytes = ParseInitialHeapMB(std::getenv(kInitialHeapVariable), &warning);
    if (!warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());
    if (megabytes == 0 || GetCollectorStress() != 0)
        return;
    const AddressRanges mappedBefore = MappedRanges(false);
    if (GC_expand_hp(static_cast<size_t>(megabytes) << 20) == 0)
    {
        std::fprintf(stderr, "%s: the collector could not reserve %d MB: its heap starts small\n", kInitialHeapVariable, megabytes);
        return;
    }
    GC_set_free_space_divisor(kGameFreeSpaceDivisor);
    s_InitialHeapMB.store(megabytes, std::memory_order_relaxed);
    const char* faultIn = std::getenv(kFaultInHeapVariable);
    if (faultIn == nullptr || std::strcmp(faultIn, "0") != 0)
    {
        FaultInReservedHeap(mappedBefore, MappedRanges(true));
        s_FaultedInHeap.store(true, std::memory_order_relaxed);
    }
}

__attribute__((noinline)) void StressAllocation()
{
    if (!GC_thread_is_registered())
    {
        std::fputs("fatal: managed allocation from a thread not registered with the collector: its stack is not "
                   "scanned, so the new object would be freed while in use (register the thread with "
                   "tavrec::gc::ThreadRegistration or RegisterThread)\n",
                   stderr);
        std::abort();
    }
    uint32_t interval = static_cast<uint32_t>(s_StressInterval.load(std::memory_order_relaxed));
    if (interval != 0 && s_StressAllocations.fetch_add(1, std::memory_order_relaxed) % interval == interval - 1)
        GC_gcollect();
}

// Every managed allocation passes here first; off, it costs one load and a branch.
inline void BeforeManagedAllocation()
{
    if (__builtin_expect(s_StressInterval.load(std::memory_order_relaxed) != 0, 0))
        StressAllocation();
}

// A pointer-free vector handed back for reuse (RecycleVectorPointerFree).
struct RecycledVector
{
    char* vector;
    const void* shape;
    size_t size;
};
// Enough for the arrays a few lists grow out of at once; a full table forgets its oldest.
constexpr int32_t kRecycledVectorSlots = 16;

// A thread's two current regions, pointer-free (0) and scanned (1), and the vectors handed back
// from the pointer-free one. The block is uncollectable and so scanned: thread_local storage is
// not, and a region the collector could not see from here would be freed while vectors are still
// carved from it (or kept for reuse).
struct ThreadRegions
{
    char* base[2];
    char* next[2];
    char* end[2];
    char* cleared; // the pointer-free region is zero from next[0] up to here
    int32_t recycledCount;
    RecycledVector recycled[kRecycledVectorSlots]; // oldest first
};
// Off until Initialize finds that the collector recognises interior addresses.
std::atomic<bool> s_RegionsAvailable{false};
thread_local ThreadRegions* t_Regions = nullptr;

// Frees the thread's region block when the thread ends.
struct ThreadRegionsRelease
{
    ~ThreadRegionsRelease() { ReleaseThreadRegions(); }
};
thread_local ThreadRegionsRelease t_RegionsRelease;

void* AllocateVectorDirect(size_t size, int scanned)
{
    return scanned ? GC_malloc(size) : GC_malloc_atomic(size);
}

// Takes entry `at` out of the table, the later ones moving down.
void RemoveRecycledVector(ThreadRegions* regions, int32_t at)
{
    RecycledVector* entries = regions->recycled;
    std::memmove(entries + at, entries + at + 1, sizeof(RecycledVector) * static_cast<size_t>(regions->recycledCount - at - 1));
    entries[--regions->recycledCount] = {};
}

// Forgets the kept vectors (their region is about to be left), addressable again for its next use.
void DropRecycledVectors(ThreadRegions* regions)
{
    for (int32_t i = 0; i < regions->recycledCount; ++i)
        MarkAddressable(regions->recycled[i].vector, regions->recycled[i].size);
    std::memset(regions->recycled, 0, sizeof regions->recycled);
    regions->recycledCount = 0;
}

// The latest kept vector of the shape and size (the likeliest still in the cache), taken out of
// the table; null when there is none.
[[gnu::noinline]] void* TakeRecycledVector(ThreadRegions* regions, size_t size, const void* shape)
{
    for (int32_t i = regions->recycledCount - 1; i >= 0; --i)
    {
        const RecycledVector& entry = regions->recycled[i];
        if (entry.size != size || entry.shape != shape)
            continue;
        char* vector = entry.vector;
        RemoveRecycledVector(regions, i);
        MarkAddressable(vector, size);
        return vector;
    }
    return nullptr;
}

// The thread's regions with a new current one of the kind; null when the collector has no memory.
[[gnu::noinline]] ThreadRegions* TakeNewRegion(int scanned)
{
    ThreadRegions* regions = t_Regions;
    if (regions == nullptr)
    {
        regions = static_cast<ThreadRegions*>(GC_malloc_uncollectable(sizeof(ThreadRegions)));
        if (regions == nullptr)
            return nullptr;
        t_Regions = regions;
        (void)&t_RegionsRelease; // its destructor runs at thread exit
    }
    char* region = static_cast<char*>(AllocateVectorDirect(kRegionBytes, scanned));
    if (region == nullptr)
        return nullptr;
    if (!scanned)
        DropRecycledVectors(regions);
    regions->base[scanned] = region;
    regions->next[scanned] = region;
    regions->end[scanned] = region + kRegionBytes;
    if (!scanned)
        regions->cleared = region;
    return regions;
}

// A scanned region comes zeroed from the collector; a pointer-free one is cleared ahead of its
// vectors, kRegionClearBytes at a time. Its memory was last touched a collection cycle ago and is
// in no cache: one long clear streams it in, where clearing (or copying into) each small vector
// as it was carved waited on its lines piece by piece. The step stays within a core's first-level
// data cache, so the lines are still there when the vectors after it are carved.
constexpr size_t kRegionClearBytes = size_t{32} << 10;

[[gnu::noinline]] void ClearRegionAhead(ThreadRegions* regions, char* vectorEnd)
{
    char* from = regions->cleared;
    char* to = std::min(std::max(vectorEnd, from + kRegionClearBytes), regions->end[0]);
    std::memset(from, 0, static_cast<size_t>(to - from));
    regions->cleared = to;
}

// Whether the pointer-free vector that ends at vectorEnd is zeroed. One its caller fills whole is
// carved past the cleared part without clearing, so its memory is not written twice.
inline bool ClearPointerFreeVector(ThreadRegions* regions, char* vectorEnd, bool filledByCaller)
{
    if (vectorEnd <= regions->cleared)
        return true;
    if (filledByCaller)
    {
        regions->cleared = vectorEnd;
        return false;
    }
    ClearRegionAhead(regions, vectorEnd);
    return true;
}

// Zeroed says whether the memory is zeroed: a scanned vector always is (the collector clears its
// scanned blocks), a pointer-free one when it came from a region and its caller did not fill it.
// A null shape is a pointer-free object's (Object::AllocateForClass): carved as a vector is, never
// given a handed-back vector.
inline void* AllocateVector(size_t size, const void* shape, int scanned, bool filledByCaller, bool& zeroed)
{
    BeforeManagedAllocation();
    size = (size + kRegionAlignment - 1) & ~(kRegionAlignment - 1);
    zeroed = scanned != 0;
    if (size > kRegionVectorMaxBytes || !s_RegionsAvailable.load(std::memory_order_relaxed) ||
        s_StressInterval.load(std::memory_order_relaxed) != 0)
        return AllocateVectorDirect(size, scanned);
    ThreadRegions* regions = t_Regions;
    if (!scanned && shape != nullptr && regions != nullptr && regions->recycledCount != 0)
    {
        if (void* vector = TakeRecycledVector(regions, size, shape))
        {
            zeroed = false;
            return vector;
        }
    }
    if (regions == nullptr || size > static_cast<size_t>(regions->end[scanned] - regions->next[scanned])) [[unlikely]]
    {
        regions = TakeNewRegion(scanned);
        if (regions == nullptr)
            return nullptr;
    }
    char* vector = regions->next[scanned];
    regions->next[scanned] = vector + size;
    if (!scanned)
        zeroed = ClearPointerFreeVector(regions, vector + size, filledByCaller);
    return vector;
}
}

void Initialize()
{
    std::lock_guard<std::mutex> lock(s_InitializeMutex);
    if (s_Initialized.load(std::memory_order_acquire))
        return;
    GC_set_no_dls(1);
    ChooseMarkerCount();
    GC_init();
    dl_iterate_phdr(AddMainProgramRoots, nullptr);
    GC_set_finalize_on_demand(1);
    GC_set_finalizer_notifier(NotifyFinalizers);
    GC_allow_register_threads();
    GC_init_gcj_malloc(0, nullptr);
    InstallRootWalker();
    ReadStressSetting();
    SizeHeap();
    // A region lives while any vector in it is referenced: the collector must take an address
    // inside one of its blocks for the block.
    s_RegionsAvailable.store(GC_get_all_interior_pointers() != 0, std::memory_order_relaxed);
    s_Initialized.store(true, std::memory_order_release);
}

bool IsInitialized()
{
    return s_Initialized.load(std::memory_order_acquire);
}

void Collect(int32_t)
{
    // What the caller dropped must not stay alive by an old word where the collection's frames go.
    ClearStackBelowCaller();
    GC_gcollect();
}

int32_t GetMaxGeneration()
{
    return 0;
}

int32_t GetGeneration(TavrecObjectHeader*)
{
    return 0;
}

int32_t GetCollectionCount(int32_t)
{
    return static_cast<int32_t>(GC_get_gc_no());
}

int64_t GetUsedHeapSize()
{
    return static_cast<int64_t>(GC_get_heap_size()) - static_cast<int64_t>(GC_get_free_bytes());
}

void AddMemoryPressure(int64_t)
{
}

void Disable()
{
    GC_disable();
}

void Enable()
{
    GC_enable();
}

// The library's external stop takes the allocation lock itself (and the start releases it):
// taking it first as well deadlocked.
void StopWorld()
{
    GC_stop_world_external();
}

void StartWorld()
{
    GC_start_world_external();
}

int32_t ParseInitialHeapMB(const char* text, std::string* warning)
{
    int32_t megabytes = kDefaultInitialHeapMB;
    if (text == nullptr || *text == 0 || ParseSettingNumber(text, kMaxInitialHeapMB, megabytes))
        return megabytes;
    if (warning != nullptr)
        *warning = std::string(kInitialHeapVariable) + "=\"" + text + "\" is not a number of megabytes from 0 to " +
                   std::to_string(kMaxInitialHeapMB) + ": the heap starts at " + std::to_string(kDefaultInitialHeapMB) + " MB";
    return kDefaultInitialHeapMB;
}

int32_t GetInitialHeapMB()
{
    return s_InitialHeapMB.load(std::memory_order_relaxed);
}

bool FaultedInHeap()
{
    return s_FaultedInHeap.load(std::memory_order_relaxed);
}

int64_t GetHeapSize()
{
    return static_cast<int64_t>(GC_get_heap_size());
}

void SetCollectorStress(int32_t collectEvery)
{
    s_StressInterval.store(collectEvery, std::memory_order_relaxed);
}

int32_t GetCollectorStress()
{
    return s_StressInterval.load(std::memory_order_relaxed);
}

uint32_t GetStressedAllocationCount()
{
    return s_StressAllocations.load(std::memory_order_relaxed);
}

void* AllocateUncollectable(size_t size)
{
    // Scanned containers with static storage may allocate before start-up configures the collector.
    if (!IsInitialized())
        Initialize();
    return GC_malloc_uncollectable(size);
}

void FreeUncollectable(void* memory)
{
    GC_free(memory);
}

void* AllocateScanned(size_t size)
{
    BeforeManagedAllocation();
    return GC_malloc(size);
}

void* AllocatePointerFree(size_t size)
{
    BeforeManagedAllocation();
    return GC_malloc_atomic(size);
}

void* AllocateTyped(size_t size, const void* classRecord)
{
    BeforeManagedAllocation();
    return GC_gcj_malloc(size, const_cast<void*>(classRecord));
}

void* AllocateVectorScanned(size_t size)
{
    bool zeroed = true;
    return AllocateVector(size, nullptr, 1, false, zeroed);
}

void* AllocateVectorPointerFree(size_t size, const void* shape, bool filledByCaller, bool& zeroed)
{
    return AllocateVector(size, shape, 0, filledByCaller, zeroed);
}

void RecycleVectorPointerFree(void* vector, size_t size, const void* shape)
{
    size = (size + kRegionAlignment - 1) & ~(kRegionAlignment - 1);
    ThreadRegions* regions = t_Regions;
    char* bytes = static_cast<char*>(vector);
    if (regions == nullptr || s_StressInterval.load(std::memory_order_relaxed) != 0 || size > kRegionVectorMaxBytes ||
        bytes < regions->base[0] || bytes + size > regions->next[0])
        return;
    if (regions->recycledCount == kRecycledVectorSlots)
    {
        MarkAddressable(regions->recycled[0].vector, regions->recycled[0].size);
        RemoveRecycledVector(regions, 0);
    }
    regions->recycled[regions->recycledCount++] = {bytes, shape, size};
    MarkUnaddressable(bytes, size);
}

bool ExtendVectorPointerFree(void* vector, size_t size, size_t newSize)
{
    size = (size + kRegionAlignment - 1) & ~(kRegionAlignment - 1);
    newSize = (newSize + kRegionAlignment - 1) & ~(kRegionAlignment - 1);
    ThreadRegions* regions = t_Regions;
    char* bytes = static_cast<char*>(vector);
    if (regions == nullptr || s_StressInterval.load(std::memory_order_relaxed) != 0 || newSize > kRegionVectorMaxBytes ||
        newSize < size || bytes < regions->base[0] || bytes + size != regions->next[0] ||
        newSize > static_cast<size_t>(regions->end[0] - bytes))
        return false;
    regions->next[0] = bytes + newSize;
    ClearPointerFreeVector(regions, bytes + newSize, false);
    return true;
}

bool UsesThreadRegions()
{
    return s_RegionsAvailable.load(std::memory_order_relaxed) && GetCollectorStress() == 0;
}

void ReleaseThreadRegions()
{
    ThreadRegions* regions = t_Regions;
    t_Regions = nullptr;
    if (regions == nullptr)
        return;
    DropRecycledVectors(regions);
    GC_free(regions);
}

bool RegisterThread(void* fallbackStackBase)
{
    GC_stack_base base{};
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        base.mem_base = fallbackStackBase;
    int result = GC_register_my_thread(&base);
    return result == GC_SUCCESS || result == GC_DUPLICATE;
}

bool UnregisterThread()
{
    // A thread may be registered both by the thread layer's hook and by its own code: the second
    // unregistration is a no-op rather than the collector's undefined behaviour.
    if (!GC_thread_is_registered())
        return true;
    ReleaseThreadRegions();
    return GC_unregister_my_thread() == GC_SUCCESS;
}

ThreadRegistration::ThreadRegistration()
    : m_Registered(false)
{
    if (GC_thread_is_registered())
        return;
    int marker = 0;
    m_Registered = RegisterThread(&marker);
}

ThreadRegistration::~ThreadRegistration()
{
    if (m_Registered)
        UnregisterThread();
}

int32_t RegisterWeakLink(void** slot, TavrecObjectHeader* object, bool)
{
    *slot = reinterpret_cast<void*>(~reinterpret_cast<uintptr_t>(object));
    // The link follows the collector's block: the region of a vector or of an object carved from
    // one (which lives while its region does).
    void* block = object != nullptr ? GC_base(object) : nullptr;
    return GC_general_register_disappearing_link(slot, block != nullptr ? block : object);
}

void RemoveWeakLink(void** slot)
{
    GC_unregister_disappearing_link(slot);
    *slot = nullptr;
}

TavrecObjectHeader* GetWeakLink(void** slot)
{
    // Under the allocation lock, so a collection cannot clear the slot half-way through the read.
    void* revealed = GC_call_with_alloc_lock(
        [](void* data) -> void* {
            uintptr_t hidden = reinterpret_cast<uintptr_t>(*static_cast<void**>(data));
            return reinterpret_cast<void*>(~hidden);
        },
        slot);
    // A cleared slot (0) reveals as all ones.
    return revealed == reinterpret_cast<void*>(~uintptr_t{0}) ? nullptr : static_cast<TavrecObjectHeader*>(revealed);
}

void VisitProgramDataRanges(RootRangeVisitor visit, void* data)
{
    for (int i = 0; i < s_ProgramDataCount; ++i)
    {
        // The collector reads the aligned words inside each range.
        const auto begin = (reinterpret_cast<uintptr_t>(s_ProgramData[i].start) + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
        const auto end = reinterpret_cast<uintptr_t>(s_ProgramData[i].end) & ~(sizeof(void*) - 1);
        visit(RootRangeKind::ProgramData, reinterpret_cast<void* const*>(begin), reinterpret_cast<void* const*>(end), data);
    }
}

#if defined(OVRIN_ADDRESS_SANITIZER)
namespace
{
// The words of every object still reachable at shut-down, in one block of the allocator's that a
// global reaches: the leak check scans it as it scans any reachable block. One root region per
// object would do the same, but the check reads the process's memory map once per region, which
// for a heap of tens of thousands of objects took longer than the run it checked.
void* volatile s_ReachableHeapCopy = nullptr;

struct ReachableHeapCopy
{
    char* block;
    size_t capacity;
    size_t used;
};
} // namespace
#endif

void ExposeReachableHeapToLeakCheck()
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    GC_gcollect();
    size_t bytes = 0;
    GC_call_with_alloc_lock(
        [](void* total) -> void* {
            GC_enumerate_reachable_objects_inner(
                [](void*, size_t size, void* sum) { *static_cast<size_t*>(sum) += size; }, total);
            return nullptr;
        },
        &bytes);
    // Other threads may still allocate between the two passes: what no longer fits becomes a root
    // region of its own.
    const size_t room = bytes + bytes / 8 + 4096;
    char* block = static_cast<char*>(std::malloc(room));
    ReachableHeapCopy copy{block, block != nullptr ? room : 0, 0};
    GC_call_with_alloc_lock(
        [](void* data) -> void* {
            GC_enumerate_reachable_objects_inner(
                [](void* object, size_t size, void* into) {
                    auto* heap = static_cast<ReachableHeapCopy*>(into);
                    if (heap->capacity - heap->used < size)
                    {
                        __lsan_register_root_region(object, size);
                        return;
                    }
                    std::memcpy(heap->block + heap->used, object, size);
                    heap->used += size;
                },
                data);
            return nullptr;
        },
        &copy);
    s_ReachableHeapCopy = copy.block;
#endif
}

uintptr_t MakeDescriptorForObject(const uintptr_t* bitmap, int32_t bitCount)
{
    // Past 30 bits the collector's descriptor would need extra words at the end of the object.
    if (bitCount >= 30)
        return 0;
    return static_cast<uintptr_t>(GC_make_descriptor(reinterpret_cast<const GC_word*>(bitmap), static_cast<size_t>(bitCount)));
}
}
