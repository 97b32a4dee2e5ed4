// The chunked LZMA decoder on arbitrary bodies: decoding in pieces (the first input byte picks the
// piece size) gives the same outcome and the same bytes as decoding at once.

#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// The body a stream header's levels would promise: bounds what one input may decode to. A few
// coded bytes can promise a long output; decoding it twice per input would cost most of the run.
constexpr uint32_t kLevelBodySize = 1u << 16;

bool Decode(const uint8_t* body, size_t size, size_t piece, std::vector<uint8_t>& out)
{
    LzmaChunkDecoder decoder;
    if (!decoder.Begin(body, static_cast<uint32_t>(size), kLevelBodySize).empty())
        return false;
    auto store = [&out](const uint8_t* bytes, uint32_t count) {
        out.insert(out.end(), bytes, bytes + count);
        return true;
    };
    for (size_t at = kLzmaHeaderSize; at < size; at += piece)
        if (!decoder.Decode(body + at, std::min(piece, size - at), store))
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    std::vector<uint8_t> body(data + 1, data + size);
    // Literal contexts beyond six bits take the same paths over a larger table (up to 6 MB, set up
    // for each stream): they are folded into fewer, valid properties bytes stay valid.
    if (!body.empty() && body[0] < 225)
    {
        const int literalContext = body[0] % 9, literalPosition = body[0] / 9 % 5, positionBits = body[0] / 45;
        body[0] = uint8_t((positionBits * 5 + literalPosition) * 9 + std::min(literalContext, 6 - std::min(literalPosition, 4)));
    }
    std::vector<uint8_t> whole, pieces;
    const bool wholeOk = Decode(body.data(), body.size(), size, whole);
    const bool piecesOk = Decode(body.data(), body.size(), piece, pieces);
    if (wholeOk != piecesOk || (wholeOk && whole != pieces))
        std::abort();
    return 0;
}
