#pragma once
// The runtime's only layer over the collector library. Nothing else calls the library directly,
// except object allocation, which uses the typed allocation configured here.
//
// Every thread that touches managed objects must be registered (RegisterThread) before it does.

#include <cstddef>
#include <cstdint>
#include <string>

struct TavrecObjectHeader;

namespace tavrec::gc
{
// Configures the collector once: no scan of loaded libraries' data (but the program's own globals
// stay scanned), finalizers on demand, explicit thread registration, typed allocation.
void Initialize();
bool IsInitialized();

void Collect(int32_t generation);
int32_t GetMaxGeneration();
int32_t GetGeneration(TavrecObjectHeader* object);
int32_t GetCollectionCount(int32_t generation);
int64_t GetUsedHeapSize();
void AddMemoryPressure(int64_t bytes);
void Disable();
void Enable();
// Suspends every other registered thread with the allocation lock held, and resumes them.
void StopWorld();
void StartWorld();

// Collector stress for tests: with collectEvery > 0 every collectEvery-th managed allocation
// collects first, and a managed allocation from a thread not registered with the collector stops
// the process with a message saying so. 0 turns it off. Initialize reads the interval from the
// environment variable below.
constexpr const char* kCollectorStressVariable = "TAVREC_GC_STRESS";
void SetCollectorStress(int32_t collectEvery);
int32_t GetCollectorStress();
// Managed allocations made while collector stress was on (wrapping at 2^32): a test counts what an
// operation allocates as the difference around it, with an interval too long to collect.
uint32_t GetStressedAllocationCount();

// The heap's start size in megabytes, read by Initialize from the environment variable below (0:
// the collector's own small start). The library's default heap collects every few thousand small
// objects; a game's heap starts large and collects when about that much again was allocated.
// Its pages are faulted in at start-up (see below), so its first use takes no fault a page. Under
// collector stress the heap keeps the library's sizing, so freed memory is reused soon.
constexpr const char* kInitialHeapVariable = "TAVREC_GC_INITIAL_HEAP_MB";
constexpr int32_t kDefaultInitialHeapMB = 64;
constexpr int32_t kMaxInitialHeapMB = 1 << 16;
// The setting's text as megabytes: null or empty gives the default; text that is not a whole
// number from 0 to kMaxInitialHeapMB gives the default and a warning naming the variable.
int32_t ParseInitialHeapMB(const char* text, std::string* warning);
// The megabytes Initialize applied (0 when it left the collector's sizing).
int32_t GetInitialHeapMB();
// Whether Initialize faults the started heap's pages in, read from the variable below: yes unless
// it is "0", which test processes set (they live a second and would pay about 20 ms for memory
// they never touch). The answer is what Initialize did (no for a heap it left unsized).
constexpr const char* kFaultInHeapVariable = "TAVREC_GC_FAULT_IN_HEAP";
bool FaultedInHeap();
// Bytes the collector's heap spans, free blocks included.
int64_t GetHeapSize();

// Zeroed memory that is scanned for references and never freed by the collector.
void* AllocateUncollectable(size_t size);
void FreeUncollectable(void* memory);
// The three managed allocation kinds (the typed one reads the descriptor from the record's second word).
void* AllocateScanned(size_t size);
void* AllocatePointerFree(size_t size);
void* AllocateTyped(size_t size, const void* classRecord);

// Memory for a managed vector (a T[] of size bytes, header included). Vectors of up to
// kRegionVectorMaxBytes are carved, without the collector's lock, out of a region of kRegionBytes
// that the calling thread took from the collector as one block of the same kind (regions are off
// under collector stress, so stress keeps finding vectors held where the collector does not
// look). The collector knows a region as one object: any address inside it keeps the whole region
// alive, a scanned region is traced whole, and a region is freed once nothing points into it and
// its thread has moved on, so a vector that outlives its neighbours keeps their space until it
// dies too. A scanned vector comes zeroed. A pointer-free region is cleared ahead of the vectors
// carved from it, in large steps, so a pointer-free vector from a region comes zeroed too, unless
// filledByCaller says the caller writes all its data (then it is left as the memory was); one too
// large for a region is not cleared. Zeroed says which, for the caller to clear what it does not
// write.
//
// A pointer-free region is reused within only for vectors nothing refers to any more, which their
// sole holder hands back (RecycleVectorPointerFree) or lengthens in place
// (ExtendVectorPointerFree) while they lie in the thread's current region. A vector handed back
// goes to the next vector of the same shape (the caller's key: the array class) and rounded size,
// while its memory is still in the cache where a fresh one streams memory in; it comes uncleared
// (zeroed false). As shape and size match, a stale reference to the old vector still finds its
// element type and a length that fits the same bytes: a racing reader sees other values, never
// other memory. The collector never learns of either: the bytes stay part of the region, which
// the kept vectors' words in the thread's scanned record hold alive; they are dropped when the
// thread takes its next pointer-free region, so no region outlives its use for their sake.
constexpr size_t kRegionBytes = size_t{64} << 10;
constexpr size_t kRegionVectorMaxBytes = size_t{8} << 10;
void* AllocateVectorScanned(size_t size);
// A null shape carves a pointer-free object that no finalizer watches (Object::AllocateForClass)
// the same way, never from a vector handed back.
void* AllocateVectorPointerFree(size_t size, const void* shape, bool filledByCaller, bool& zeroed);
// Does nothing for a vector outside the calling thread's current pointer-free region (another
// thread's, a direct allocation, one made under collector stress) or with stress on.
void RecycleVectorPointerFree(void* vector, size_t size, const void* shape);
// Grows in place a pointer-free vector that nothing else refers to, when it is the last one carved
// from the calling thread's current region and the region has room for newSize bytes (at most
// kRegionVectorMaxBytes): the bytes past its old size come zeroed. False, and nothing changed,
// otherwise (and under collector stress).
bool ExtendVectorPointerFree(void* vector, size_t size, size_t newSize);
// Whether vectors come from thread regions (the collector recognises addresses inside its
// blocks, and collector stress is off).
bool UsesThreadRegions();
// Forgets the calling thread's regions (thread exit does so too): they are freed once nothing
// points into them.
void ReleaseThreadRegions();

// Registers the calling thread; the fallback stack base is used only when the platform query fails.
// True when the thread is registered (newly or already).
bool RegisterThread(void* fallbackStackBase);
bool UnregisterThread();

// Weak links hold the complement of the address, so the collector does not see them as references.
int32_t RegisterWeakLink(void** slot, TavrecObjectHeader* object, bool trackResurrection);
void RemoveWeakLink(void** slot);
TavrecObjectHeader* GetWeakLink(void** slot);

// A descriptor from a bitmap of reference-holding words; 0 (scan whole) for 30 bits or more.
uintptr_t MakeDescriptorForObject(const uintptr_t* bitmap, int32_t bitCount);
inline void** StoreObjectReference(void** slot, TavrecObjectHeader* object)
{
    *slot = object; // this collector needs no write barrier
    return slot;
}

// Finalizers: registration for new objects, and the finalizer thread that runs them all.
void RegisterFinalizer(TavrecObjectHeader* object);
void SuppressFinalizer(TavrecObjectHeader* object);
int32_t InvokeFinalizers();
// The collector's notifier after a collection that found finalizable objects: wakes the thread.
void NotifyFinalizers();
bool HasPendingFinalizers();
void StartFinalizerThread();
void StopFinalizerThread();
void WaitForPendingFinalizers();
bool IsFinalizerThread();
// The platform id of the running finalizer thread; 0 when none runs.
uint64_t GetFinalizerThreadId();

// For the address sanitizer's leak check at exit, which does not scan the collector's heap (it is
// not the allocator's memory) and so would report lost all native memory that managed objects
// own: after a collection, the objects still reachable are copied into a block the check scans.
// Memory that only unreachable objects held is still reported. Nothing in other builds.
void ExposeReachableHeapToLeakCheck();

// Registers the calling thread for the lifetime of the object, for threads the runtime does not start.
class ThreadRegistration
{
public:
    ThreadRegistration();
    ~ThreadRegistration();
    ThreadRegistration(const ThreadRegistration&) = delete;
    ThreadRegistration& operator=(const ThreadRegistration&) = delete;

private:
    bool m_Registered;
};
}
