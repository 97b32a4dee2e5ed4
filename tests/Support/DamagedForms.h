#pragma once
// The damaged forms of a good file that the damage sweeps load: single-byte changes and
// truncations. Every byte takes every value of kByteDamages that differs from it, and the file is
// cut at every length; a shard takes the changes and cuts of one slice of the positions.

#include <cstddef>
#include <cstdint>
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

// One of count equal slices of a file's positions: a sweep too long for one test runs in shards.
struct DamageShard
{
    size_t index = 0;
    size_t count = 1;
};

// Calls load(bytes, what, truncated) for each damaged form of good whose position (the changed byte,
// the length cut to) lies in the shard; `what` names the damage. Bytes is the container type of good
// (std::string or std::vector<uint8_t>).
template <class Bytes, class Load>
void ForEachDamagedForm(const Bytes& good, Load load, DamageShard shard = {})
{
    const size_t begin = good.size() * shard.index / shard.count;
    const size_t end = good.size() * (shard.index + 1) / shard.count;
    Bytes damaged = good;
    for (size_t at = begin; at < end; ++at)
    {
        const uint8_t original = uint8_t(good[at]);
        for (const ByteDamage damage : kByteDamages)
        {
            const uint8_t value = DamagedByte(original, damage);
            if (value == original)
                continue;
            damaged[at] = static_cast<typename Bytes::value_type>(value);
            load(damaged, "byte " + std::to_string(at) + " = " + std::to_string(value), false);
        }
        damaged[at] = good[at];
    }
    for (size_t length = begin; length < end; ++length)
        load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)),
             "cut to " + std::to_string(length) + " bytes", true);
}
}
