#pragma once
// The LZMA target's decoding in pieces, its output compared with the reference's as it comes. A
// file of its own without comparison tracing: it compares positions, counts and outcomes, never an
// input byte with a constant, and its compares ran for every piece of every input.

#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

#include <cstddef>
#include <cstdint>

struct LzmaPiecesOutcome
{
    bool decoded = true; // no piece failed
    bool same = true;    // every step's bytes are the reference's at their position
    size_t matched = 0;  // reference bytes the steps gave
};

// Feeds coded[0, size) to the begun decoder in pieces of piece bytes until one fails, comparing
// what it decodes with reference[0, produced).
LzmaPiecesOutcome DecodeInPiecesAgainst(LzmaChunkDecoder& decoder, const uint8_t* coded, size_t size, size_t piece,
                                        const uint8_t* reference, size_t produced);
