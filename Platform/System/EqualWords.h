#pragma once
// How many bytes of equal whole 8-byte words two blocks start with: a compare that skips them
// tests eight bytes at once where a byte loop tested each (in the fuzz builds, each test traced).

#include <cstddef>
#include <cstdint>
#include <cstring>

inline size_t EqualWordsPrefix(const void* a, const void* b, size_t size)
{
    const auto* left = static_cast<const unsigned char*>(a);
    const auto* right = static_cast<const unsigned char*>(b);
    size_t at = 0;
    for (uint64_t x = 0, y = 0; at + sizeof x <= size; at += sizeof x)
    {
        std::memcpy(&x, left + at, sizeof x);
        std::memcpy(&y, right + at, sizeof y);
        if (x != y)
            break;
    }
    return at;
}
