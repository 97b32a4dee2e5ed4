#pragma once
// Reading a fuzz input as a stream of values: past its end every value reads as zero bytes.

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzzinput
{
template <typename T> T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    // A copy of a constant size is a plain load; one of a variable size is a call to the
    // sanitizer's memcpy, and inputs take most of their bytes one at a time.
    if (size >= sizeof(T))
    {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
        return value;
    }
    std::memcpy(&value, data, size);
    data += size;
    size = 0;
    return value;
}

// A broken promise of the code under test: the fuzzer reports the input.
inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The printf hook that keeps the engine's log quiet: with it (and no other listener) the log
// skips entries before building them.
inline constexpr PrintfHook Quiet = DiscardConsoleOutput;
}
