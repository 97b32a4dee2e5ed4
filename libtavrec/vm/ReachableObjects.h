#pragma once
// Which managed objects of a class are reachable from a root or from the statics, for the
// engine's memory profiling. The world stays stopped from Begin to End: no other thread runs and
// the collector does not, so objects can be marked in their class word (its lowest bit).

#include "libtavrec/vm/Object.h"

struct TavrecReachableSearch;

namespace tavrec::vm::ReachableObjects
{
// Batches of at most 64 references; runs with the world stopped, so it must neither allocate
// managed memory nor wait for another thread.
using Callback = void (*)(TavrecObjectHeader** objects, int32_t count, void* userData);

// filter null reports every object reached; capacityHint sizes the lists (at least 1000).
TavrecReachableSearch* Begin(TavrecClass* filter, int32_t capacityHint, Callback callback, void* userData);
// Reports what the root reaches that this search has not reported yet.
void FromRoot(TavrecObjectHeader* root, TavrecReachableSearch* search);
// The same from the static fields of every class outside the core library.
void FromStatics(TavrecReachableSearch* search);
// Clears every mark, frees the search and restarts the world.
void End(TavrecReachableSearch* search);
}
