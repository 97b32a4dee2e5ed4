#pragma once
// The collector reads a thread's stack from its current frame up, including the words of the
// frames there that were never written. Those lie where earlier, deeper calls left their words, and
// an old reference among them keeps its object alive: a finished receive's buffer below an idle
// worker's wait, a dropped array below the collector's own frames. A loop about to wait, and a
// requested collection, clear that stack first.

#include <cstddef>
#include <cstring>

namespace tavrec::gc
{
// More than the frames of a wait with the collector's suspend signal on top, or of a collection.
constexpr size_t kClearedStackBytes = 8192;

[[gnu::noinline]] inline void ClearStackBelowCaller()
{
    char unused[kClearedStackBytes];
    std::memset(unused, 0, sizeof(unused));
    // The stores must stay although nothing reads the array. Asking for the frame address gives
    // this call a frame record, which fills the word between the array and the return address: a
    // word no store would reach, and the first one the caller's next call leaves unwritten.
    asm volatile("" : : "r"(unused), "r"(__builtin_frame_address(0)) : "memory");
}
}
