// The address sanitizer's defaults for every executable of the address-sanitizer build (its
// ASAN_OPTIONS still override them, flag by flag).
//
// The runtime's bookkeeping of dynamic TLS guesses each block's bounds from a header older glibc
// kept in front of it; this glibc allocates the block with plain malloc, so a block that lands at
// page offset 16 has the allocator's own chunk header read as that header. The leak check then
// scans from a made-up address (the chunk's allocation stack number) and its tracer crashes at
// exit. Such a block is an ordinary heap block the thread's DTV points to, which the leak check
// reaches through the thread's TLS anyway: without the bookkeeping nothing it holds goes unseen.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
