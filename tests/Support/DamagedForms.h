#pragma once
// The damaged forms of a good file that the damage sweeps load: single-byte changes and
// truncations. In full (stride 1) every byte takes every value of kDamagedByteValues that differs
// from it, and the file is cut at every length. At a stride, every stride-th byte takes one of the
// values in turn and every stride-th length is tried; a stride prime to 4 still moves the change
// through every position of the 4-byte fields.

#include "Platform/System/SanitizerBuild.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace ovrintest
{
// The flipped low bit keeps counts and IDs plausible, the flipped sign bit makes them huge or
// negative, 0 and 0xFF empty a field or make it -1.
enum class ByteDamage
{
    kFlipLowBit,
    kFlipHighBit,
    kZero,
    kAllBits,
};
constexpr ByteDamage kByteDamages[] = {ByteDamage::kFlipLowBit, ByteDamage::kFlipHighBit, ByteDamage::kZero,
                                       ByteDamage::kAllBits};

inline uint8_t DamagedByte(uint8_t good, ByteDamage damage)
{
    switch (damage)
    {
    case ByteDamage::kFlipLowBit:
        return uint8_t(good ^ 0x01);
    case ByteDamage::kFlipHighBit:
        return uint8_t(good ^ 0x80);
    case ByteDamage::kZero:
        return 0x00;
    case ByteDamage::kAllBits:
        return 0xFF;
    }
    return good;
}

#if defined(OVRIN_ADDRESS_SANITIZER) || defined(OVRIN_THREAD_SANITIZER)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

// The sweep's stride: 1 in the plain build, which runs every damaged form; under the sanitizers,
// whose cost per load is many times higher, the given stride.
constexpr size_t SweepStride(size_t sanitizedStride)
{
    return kSanitizedBuild ? sanitizedStride : 1;
}

// Calls load(bytes, what, truncated) for each damaged form of good; `what` names the damage.
// Bytes is the container type of good (std::string or std::vector<uint8_t>).
template <class Bytes, class Load>
void ForEachDamagedForm(const Bytes& good, size_t stride, Load load)
{
    Bytes damaged = good;
    size_t visited = 0;
    for (size_t at = 0; at < good.size(); at += stride, ++visited)
    {
        const uint8_t original = uint8_t(good[at]);
        for (size_t which = 0; which < std::size(kByteDamages); ++which)
        {
            if (stride != 1 && which != visited % std::size(kByteDamages))
                continue;
            const uint8_t value = DamagedByte(original, kByteDamages[which]);
            if (value == original)
                continue;
            damaged[at] = static_cast<typename Bytes::value_type>(value);
            load(damaged, "byte " + std::to_string(at) + " = " + std::to_string(value), false);
        }
        damaged[at] = good[at];
    }
    for (size_t length = 0; length < good.size(); length += stride)
        load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)),
             "cut to " + std::to_string(length) + " bytes", true);
}
}
