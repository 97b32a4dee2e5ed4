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
