// Sanitizer defaults linked into every fuzz target (options given at run time still win).
//
// A freed block waits in the quarantine before its address is handed out again. The default
// quarantine (256 MB) gives nearly every allocation a fresh address, so the engine allocator's
// owner table makes and frees a leaf for most blocks, and the allocations an input leaves in the
// table make libFuzzer run a leak check after it: targets ran several times slower. 16 MB still
// holds far more than one input frees, so a use after free within an input is caught.
//
// Every allocation and free records its call stack; 30 frames (the default) cost the
// allocation-heavy targets a large share of their time. 16 still reach the caller past the
// engine allocator's six frames, and keep the leak suppressions matching frames well above the
// allocation. A report whose stacks stop too early is re-run with ASAN_OPTIONS=malloc_context_size=30.
//
// Every five seconds (the default) the allocator gives the free pages of each size class back to
// the system, and the quarantine's churn then faults them in again one by one: in the targets that
// allocate per input, giving back and faulting in took a tenth of the time. The memory is kept.
//
// Clang 19's runtime checks for uses of a returned function's stack by default (clang 14's, the
// test build's, does not): every frame then lives on a fake stack, and an exception thrown past
// frames leaves theirs behind for a collection that scans the whole fake stack. The targets whose
// inputs throw (the message decoders', the bindings') spent up to half their time there. Both
// builds run without it.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16:malloc_context_size=16:allocator_release_to_os_interval_ms=-1:"
           "detect_stack_use_after_return=0";
}
