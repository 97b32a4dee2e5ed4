/*
 * Feeds the decoder piece by piece while a callback checks its output against the reference.
 */
#include "fuzz/Support/LzmaPieces.h"

#include <algorithm>
#include <cstring>

LzmaPiecesOutcome DecodeInPiecesAgainst(LzmaChunkDecoder& decoder, const uint8_t* coded, size_t size, size_t piece,
                                        const uint8_t* reference, size_t produced)
{
    LzmaPiecesOutcome outcome;
    const auto compare = [&outcome, reference, produced](const uint8_t* bytes, uint32_t count)
    {
        // The count check comes first, so memcmp stays within the reference; matched never passes
        // produced.
        outcome.same = outcome.same && count <= produced - outcome.matched &&
                       std::memcmp(bytes, reference + outcome.matched, count) == 0;
        outcome.matched += outcome.same ? count : 0;
        return true;
    };
    // Piece must not be zero; size 10 with piece 4 feeds 4, 4, 2.
    for (size_t at = 0; outcome.decoded && at < size; at += piece)
        outcome.decoded = decoder.Decode(coded + at, std::min(piece, size - at), compare);
    return outcome;
}
