#pragma once

#include <algorithm>
#include <cstddef>

// Sorts [first, last) by less, keeping the order of equal elements. The library's stable sort takes
// a buffer from the heap on every call; a short range, the usual one on the paths that sort per
// draw or per file, is sorted by insertion in place instead, which gives the same order.
template <class RandomIt, class Less> void StableSortShort(RandomIt first, RandomIt last, Less less)
{
    constexpr std::ptrdiff_t kInPlaceLimit = 64;
    if (last - first > kInPlaceLimit)
    {
        std::stable_sort(first, last, less);
        return;
    }
    if (last - first < 2)
        return;
    for (RandomIt next = first + 1; next != last; ++next)
        std::rotate(std::upper_bound(first, next, *next, less), next, next + 1);
}
