#pragma once
// How many values one step over a section of several value stores or masks may visit: the
// smallest count among them, and none when one lacks its storage (a store whose section could not
// be allocated keeps its count with a null reference).

#include "Runtime/Animation/StateMachine/BlobShapes.h"

#include <algorithm>
#include <cstring>
#include <cstdint>

namespace corvalt::animation
{
// Whether any of n flags holds (or, with value false, any is clear): a library scan, far cheaper
// than a loop of branches when a loop over the values can then be skipped or run unmasked.
inline bool AnyFlagIs(const bool* flags, uint32_t n, bool value)
{
    return n != 0 && std::memchr(flags, value ? 1 : 0, n) != nullptr;
}

template <class First, class... Rest>
uint32_t SharedSectionCount(const BlobArray<First>& first, const BlobArray<Rest>&... rest)
{
    if (first.Begin() == nullptr || ((rest.Begin() == nullptr) || ...))
        return 0;
    return std::min({first.Size(), rest.Size()...});
}
} // namespace corvalt::animation
