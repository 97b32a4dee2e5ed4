#pragma once
// The bone benchmarks' peers blend a track's keys the way one writes it by hand: the last key at or
// before the frame and the next, mixed by the channel's blend; the rest value when the track is empty.

#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"

#include <cstddef>
#include <vector>

namespace benchpeer
{
template <class Value, class Blend>
Value Blended(const std::vector<bonekit::Key<Value>>& keys, float frame, Value rest, Blend blend)
{
    if (keys.empty())
        return rest;
    size_t next = 0;
    while (next < keys.size() && static_cast<float>(keys[next].frame) <= frame)
        ++next;
    if (next == 0)
        return keys.front().value;
    if (next == keys.size())
        return keys.back().value;
    const bonekit::Key<Value>& a = keys[next - 1];
    const bonekit::Key<Value>& b = keys[next];
    return blend(a.value, b.value, (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame));
}
}
