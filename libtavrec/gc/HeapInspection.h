#pragma once
// What the collector sees, for diagnostics that say what holds managed memory (the benchmarks'
// census walks it): the blocks its last full collection found reachable, the words it reads as
// references in each, and the ranges it marks from besides the stacks. Call only between StopWorld
// and StartWorld, after a full collection: the answers are the collector's own state, read without
// a lock, and nothing in between may allocate (a stopped thread may hold the C allocator's lock).

#include <cstddef>
#include <cstdint>

namespace tavrec::gc
{
// What a thread's region (GarbageCollector.h) rounds each vector carved from it up to: the
// collector's granule. A walk steps through a region's objects by it.
constexpr size_t kRegionAlignment = 16;

enum class HeapBlockKind : uint8_t
{
    PointerFree,
    Scanned,
    Typed,         // read by its class's descriptor
    Uncollectable, // scanned whole and a root itself
};

struct HeapBlock
{
    char* base;
    size_t size;
    HeapBlockKind kind;
};

// Every block the last collection marked (uncollectable ones always are), in no order.
void ForEachReachableBlock(void (*visit)(const HeapBlock& block, void* data), void* data);
// Whether the collector takes an address inside a block (not only its start) for the block.
bool TakesInteriorAddresses();
// The words of a block the collector reads as references.
void ForEachScannedWord(const HeapBlock& block, void (*visit)(void* const* word, void* data), void* data);

enum class RootRangeKind : uint8_t
{
    ProgramData,   // the main program's writable segments, read word by word
    NativeRoot,    // one Root's reference
    StrongHandles, // a table of normal or pinned handles (an uncollectable block)
};
// The ranges the collector marks from, but for the registered threads' stacks and registers.
void ForEachRootRange(void (*visit)(RootRangeKind kind, void* const* begin, void* const* end, void* data), void* data);
}
