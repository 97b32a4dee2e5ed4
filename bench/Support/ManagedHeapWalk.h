#pragma once
// What holds the managed heap: a walk over what the collector's last full collection found
// reachable, from the places the collector marks from, each block counted once, to the first holder
// that reaches it in this order: the static fields of each class, the strong handles, the native
// roots, each word of the program's data, this thread's stack, the runtime's other uncollectable
// blocks; what none of them reaches is held from another thread's stack or registers. The walk
// reads words as the collector does (conservatively), so a stale word that keeps a dead object is
// named too. For the benchmarks' census, which prints what grew behind a managed-heap leftover.

#include <cstdint>
#include <string>
#include <vector>

struct ManagedHeapHolding
{
    std::string holder;    // "statics of Ns.Class", "program data at <symbol or offset>", ...
    std::string className; // of the objects, "(runtime block)" for the runtime's own records
    int64_t bytes = 0;
    int64_t blocks = 0;
    // The classes from the holder to the largest block it holds ("(runtime block)" for the
    // runtime's records on the way).
    std::string largestPath;
};

// Collects fully first; empty before the collector is up. Stops the world for the walk.
std::vector<ManagedHeapHolding> WalkManagedHeap(bool collect = true);

// Prints to stderr, under title, the holders and the classes that grew most from before to after.
void PrintManagedHeapGrowth(const char* title, const std::vector<ManagedHeapHolding>& before,
                            const std::vector<ManagedHeapHolding>& after);
