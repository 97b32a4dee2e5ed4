#pragma once
// Which sanitizer this build runs under, the same for gcc (which predefines __SANITIZE_*__) and
// clang (which answers __has_feature).

#if defined(__SANITIZE_ADDRESS__)
#define OVRIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVRIN_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define OVRIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OVRIN_THREAD_SANITIZER 1
#endif
#endif

// A body typed with its own receiver class called as void* (a managed method's thunk, an update
// call): the same call on this ABI, which clang's function-type sanitizer reports as a mismatch.
// GCC has neither the check nor the attribute.
#if defined(__clang__)
#define OVRIN_SAME_ABI_CALL __attribute__((no_sanitize("function")))
#else
#define OVRIN_SAME_ABI_CALL
#endif

#if defined(OVRIN_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

#include <cstddef>

// For memory handed to code built without the address sanitizer's checks: under the sanitizer,
// the first byte of [begin, begin + size) that may not be touched is read here, so that it is
// reported (as a read) as that code's access would have been. Nothing elsewhere.
inline void CheckAddressable(const void* begin, size_t size)
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    if (const void* first = __asan_region_is_poisoned(const_cast<void*>(begin), size))
        (void)*static_cast<const volatile unsigned char*>(first);
#else
    (void)begin;
    (void)size;
#endif
}

// Memory an owner keeps for reuse: under the address sanitizer, marked unaddressable while kept,
// so that a stale pointer into it is reported as one into freed memory would be, and addressable
// again when handed out. Nothing elsewhere.
inline void MarkUnaddressable(const void* begin, size_t size)
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    __asan_poison_memory_region(begin, size);
#else
    (void)begin;
    (void)size;
#endif
}

inline void MarkAddressable(const void* begin, size_t size)
{
#if defined(OVRIN_ADDRESS_SANITIZER)
    __asan_unpoison_memory_region(begin, size);
#else
    (void)begin;
    (void)size;
#endif
}
