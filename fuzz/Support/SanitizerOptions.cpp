// Sanitizer defaults linked into every fuzz target (options given at run time still win).
//
// A freed block waits in the quarantine before its address is handed out again. The default
// quarantine (256 MB) gives nearly every allocation a fresh address, so the engine allocator's
// owner table makes and frees a leaf for most blocks, and the allocations an input leaves in the
// table make libFuzzer run a leak check after it: targets ran several times slower. 16 MB still
// holds far more than one input frees, so a use after free within an input is caught.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
