// The leak checker's defaults for every program of the address-sanitizer build that sets none of
// its own (LSAN_OPTIONS and ASAN_OPTIONS still override them, flag by flag).
//
// The runtime's bookkeeping of dynamic TLS guesses each block's bounds from a header older glibc
// kept in front of it; this glibc allocates the block with plain malloc, so a block that lands at
// page offset 16 has the allocator's own chunk header read as that header. The leak check then
// scans from a made-up address (the chunk's allocation stack number) and its tracer crashes. Such
// a block is an ordinary heap block that the thread's DTV, in its TLS, points to: the leak check
// reaches it, and what it holds, without the bookkeeping.

#include "Platform/System/LeakCheckOptions.h"

extern "C" const char* __lsan_default_options()
{
    return OVRIN_LSAN_DEFAULT_OPTIONS;
}
