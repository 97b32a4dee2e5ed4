#pragma once
// The collector reads a thread's stack from its current frame up, including the words of the
// frames there that were never written. Those lie where earlier, deeper calls left their words, and
// an old reference among them keeps its object alive: a finished receive's buffer below an idle
// worker's wait, a dropped array below the collector's own frames. A loop about to wait, and a
// requested collection, clear that stack first.
//
// A stopped thread's registers are read too, from the frame its suspend signal pushed, vector
// registers included. Nothing saves or restores those across a call, so an idle worker keeps in
// them what its last item's copies left (a receive's buffer and its copy, held until the worker's
// next item): they are cleared with the stack.

#include <cstddef>
#include <cstring>

namespace tavrec::gc
{
// More than the frames of a wait with the collector's suspend signal on top, or of a collection.
constexpr size_t kClearedStackBytes = 8192;

// Every vector register is caller-saved, so the caller keeps nothing in them across this call.
[[gnu::noinline]] inline void ClearVectorRegisters()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx"))
        asm volatile("vzeroall" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
                     "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    else
        asm volatile("xorps %%xmm0, %%xmm0\n\txorps %%xmm1, %%xmm1\n\txorps %%xmm2, %%xmm2\n\txorps %%xmm3, %%xmm3\n\t"
                     "xorps %%xmm4, %%xmm4\n\txorps %%xmm5, %%xmm5\n\txorps %%xmm6, %%xmm6\n\txorps %%xmm7, %%xmm7\n\t"
                     "xorps %%xmm8, %%xmm8\n\txorps %%xmm9, %%xmm9\n\txorps %%xmm10, %%xmm10\n\txorps %%xmm11, %%xmm11\n\t"
                     "xorps %%xmm12, %%xmm12\n\txorps %%xmm13, %%xmm13\n\txorps %%xmm14, %%xmm14\n\txorps %%xmm15, %%xmm15" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                           "xmm12", "xmm13", "xmm14", "xmm15");
    // The upper sixteen, which only code built for the wider vectors (the C library's copies) uses.
    if (__builtin_cpu_supports("avx512f"))
        asm volatile("vpxord %%zmm16, %%zmm16, %%zmm16\n\tvpxord %%zmm17, %%zmm17, %%zmm17\n\tvpxord %%zmm18, %%zmm18, %%zmm18\n\t"
                     "vpxord %%zmm19, %%zmm19, %%zmm19\n\tvpxord %%zmm20, %%zmm20, %%zmm20\n\tvpxord %%zmm21, %%zmm21, %%zmm21\n\t"
                     "vpxord %%zmm22, %%zmm22, %%zmm22\n\tvpxord %%zmm23, %%zmm23, %%zmm23\n\tvpxord %%zmm24, %%zmm24, %%zmm24\n\t"
                     "vpxord %%zmm25, %%zmm25, %%zmm25\n\tvpxord %%zmm26, %%zmm26, %%zmm26\n\tvpxord %%zmm27, %%zmm27, %%zmm27\n\t"
                     "vpxord %%zmm28, %%zmm28, %%zmm28\n\tvpxord %%zmm29, %%zmm29, %%zmm29\n\tvpxord %%zmm30, %%zmm30, %%zmm30\n\t"
                     "vpxord %%zmm31, %%zmm31, %%zmm31" ::);
#endif
}

[[gnu::noinline]] inline void ClearStackBelowCaller()
{
    char unused[kClearedStackBytes];
    std::memset(unused, 0, sizeof(unused));
    // The stores must stay although nothing reads the array. Asking for the frame address gives
    // this call a frame record, which fills the word between the array and the return address: a
    // word no store would reach, and the first one the caller's next call leaves unwritten.
    asm volatile("" : : "r"(unused), "r"(__builtin_frame_address(0)) : "memory");
    // After the memset, whose own copies use the vector registers.
    ClearVectorRegisters();
}
}
