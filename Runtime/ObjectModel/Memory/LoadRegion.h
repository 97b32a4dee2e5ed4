#pragma once
// The objects a load reads are placed in load order in 64 KB chunks of one reserved address range:
// a game object lands beside its components, with no block header and no lock per object, and the
// destroy that follows walks the same memory. A chunk counts the objects it still holds; the
// release that takes its last one, from any thread, empties it once its load has moved on. Empty
// chunks keep their pages for the next load (a page taken afresh costs a fault, more than placing
// its objects), so the region never holds more than its loads once held at the same time; a trim
// gives back the pages of all but a few. A release recognises a chunk object from its
// address alone, before any allocator is asked (EngineMemoryManager::Deallocate).
//
// Under the address sanitizer each object carries its size in a poisoned slot header and freed
// slots are poisoned, so that a use after a destroy and a second destroy are reported; chunks in
// use are roots of the leak check, so that what their objects own is not reported as leaked.

#include "Platform/System/SanitizerBuild.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace LoadRegion
{
constexpr size_t kChunkBytes = 64 * 1024;
// Larger objects go to their label's allocator: a chunk holds many of each size.
constexpr size_t kLargestObject = 4096;
// Empty chunks a trim (GiveBackEmptyChunks) leaves with their pages.
constexpr size_t kKeptEmptyChunks = 16;

// While a scope is open on a thread, the objects that thread makes by class (each allocation an
// ObjectBeingMade marks) are placed in the region. Scopes nest; the outermost one's end closes the
// chunk being filled.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

// Gives the pages of the empty chunks but kKeptEmptyChunks back to the system (a memory warning).
// Their chunks serve later loads again.
void GiveBackEmptyChunks();

struct Counters
{
    size_t chunksInUse;      // holding objects, or being filled by an open scope
    size_t emptyChunksKept;  // with their pages
    size_t chunksTaken;      // ever given memory: grows only when no empty chunk is left
    size_t liveObjects;      // placed and not yet released
};
// A snapshot, exact when no thread is placing or releasing.
Counters ReadCounters();

namespace Detail
{
// A chunk's counts, kept apart from its memory in a table of their own: at the start of each chunk
// they would all fall in the same few cache sets (one every 64 KB), and a destroy in another order
// than the load's (a tree's, depth first) missed them at every object.
struct ChunkCounts
{
    // Objects not yet released, biased while a scope fills the chunk (see LoadRegion.cpp).
    std::atomic<uint32_t> outstanding;
    std::atomic<uint32_t> placed; // written by the filling thread only
};
// Inline: one plain load and store per object, no read-modify-write.
inline void CountPlaced(ChunkCounts* counts)
{
    counts->placed.store(counts->placed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

struct ThreadRegion
{
    char* cursor;
    char* end;
    ChunkCounts* counts;  // of the chunk being filled
    int depth;            // of open scopes
    bool objectBeingMade; // see ObjectBeingMade
};
extern constinit thread_local ThreadRegion t_Region;
// The range's start; before the range is reserved, an address no user pointer has, so that the
// test below is false for every pointer without a second load. (Under the address sanitizer the
// chunks are the sanitizer's heap blocks instead, so that its leak check treats them as such.)
extern std::atomic<uintptr_t> g_RangeStart;
constexpr size_t kRangeBytes = size_t(1) << 32;
// In front of a chunk's slots (its index in the pool).
constexpr size_t kChunkHeaderBytes = 64;

#if defined(OVRIN_ADDRESS_SANITIZER)
bool HoldsHeapChunkAddress(const void* pointer);
constexpr size_t kSlotHeaderBytes = 16;
#else
constexpr size_t kSlotHeaderBytes = 0;
#endif
constexpr size_t SlotBytes(size_t size)
{
    return kSlotHeaderBytes + (size + 15) / 16 * 16;
}
void* PlaceInNewChunk(size_t size);
void* FinishPlacing(void* slot, size_t size);
}

// Memory for an object of size bytes, 16-byte aligned, from the calling thread's open scope; null
// when none is open or the object is too large (the caller then uses its label's allocator).
inline void* AllocateObject(size_t size)
{
    Detail::ThreadRegion& region = Detail::t_Region;
    if (region.depth == 0 || size > kLargestObject)
        return nullptr;
    const size_t slot = Detail::SlotBytes(size);
    if (size_t(region.end - region.cursor) < slot)
        return Detail::PlaceInNewChunk(size);
    char* placed = region.cursor;
    region.cursor += slot;
    CountPlaced(region.counts);
    if constexpr (Detail::kSlotHeaderBytes != 0)
        return Detail::FinishPlacing(placed, size);
    return placed;
}

// Marks, for its lifetime, the calling thread's next allocation under the object label as the memory
// of the object a class's factory makes (Object::CreateByClassID): the object itself, not what its
// constructor allocates under the same label after it.
class ObjectBeingMade
{
public:
    ObjectBeingMade() { Detail::t_Region.objectBeingMade = true; }
    ~ObjectBeingMade() { Detail::t_Region.objectBeingMade = false; }
    ObjectBeingMade(const ObjectBeingMade&) = delete;
    ObjectBeingMade& operator=(const ObjectBeingMade&) = delete;
};

// The memory manager's allocation: the first one after the mark is the factory's object, placed
// from the thread's open scope when placeable (the object label, the default alignment), else null.
// Any first allocation takes the mark, so that an object made under another label leaves none for
// what its constructor allocates (a chunk slot cannot be reallocated).
inline void* AllocateObjectBeingMade(size_t size, bool placeable)
{
    Detail::ThreadRegion& region = Detail::t_Region;
    if (!region.objectBeingMade) [[likely]]
        return nullptr;
    region.objectBeingMade = false;
    return placeable ? AllocateObject(size) : nullptr;
}

// Whether the address lies in a chunk: a chunk object's, live or released.
inline bool Holds(const void* pointer)
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    return Detail::HoldsHeapChunkAddress(pointer);
#else
    return uintptr_t(pointer) - Detail::g_RangeStart.load(std::memory_order_relaxed) < Detail::kRangeBytes;
#endif
}

// Releases a chunk object (Holds is true for it), from any thread.
void Release(void* pointer);
}
