#pragma once
// Shaping the LZMA bodies of fuzz inputs so that each costs about what its paths need.

#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

#include <algorithm>
#include <cstdint>

namespace fuzzinput
{
// Literal contexts beyond four bits take the same paths over a larger probability table (up to
// 6 MB, set up for each stream; 96 KB at six bits, set up again by every decoding of an input):
// they are folded into fewer. Valid properties bytes stay valid.
inline constexpr int kLargestLiteralContextBits = 4;

inline void FoldLiteralContexts(uint8_t& properties)
{
    if (properties >= 9 * 5 * 5)
        return;
    const int literalContext = properties % 9, literalPosition = properties / 9 % 5, positionBits = properties / 45;
    const int largestContext = kLargestLiteralContextBits - std::min(literalPosition, kLargestLiteralContextBits);
    properties = uint8_t((positionBits * 5 + literalPosition) * 9 + std::min(literalContext, largestContext));
}

// Lowers the uncompressed size an LZMA header states to at most largest (an unknown size, all
// bits set, stays): a few coded bytes may state megabytes and decode to them.
inline void ClampStatedSize(uint8_t* lzmaHeader, uint32_t largest)
{
    uint8_t* stated = lzmaHeader + LZMA_PROPS_SIZE;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | stated[i];
    // Only the low 32 bits of a stated size count.
    if (value == UINT64_MAX || uint32_t(value) <= largest)
        return;
    for (int i = 0; i < 8; ++i)
        stated[i] = uint8_t(i < 4 ? largest >> (8 * i) : 0);
}
}
