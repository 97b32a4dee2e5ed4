#pragma once
// The one rule for counts and lengths read from outside data (files, streams, the network): a count
// names at most as many elements as the bytes left can hold, checked before anything is sized from
// it, so that a damaged count is refused instead of allocated.

#include <concepts>
#include <cstddef>
#include <cstdint>

// Whether count elements, each taking at least minimumElementSize bytes, fit in bytesLeft. A
// negative count never fits; elements of size 0 always do.
template <std::integral Count>
constexpr bool CountFitsInBytes(Count count, uint64_t bytesLeft, size_t minimumElementSize)
{
    if constexpr (std::is_signed_v<Count>)
        if (count < 0)
            return false;
    return minimumElementSize == 0 || uint64_t(count) <= bytesLeft / minimumElementSize;
}
