// The chunked LZMA decoder on arbitrary bodies: decoding in pieces (the first input byte picks the
// piece size) gives the same outcome and the same bytes as decoding at once.

#include "Runtime/AssetFiles/WebStream/LzmaChunkDecoder.h"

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
    std::vector<uint8_t> whole, pieces;
    const bool wholeOk = Decode(data + 1, size - 1, size, whole);
    const bool piecesOk = Decode(data + 1, size - 1, piece, pieces);
    if (wholeOk != piecesOk || (wholeOk && whole != pieces))
        std::abort();
    return 0;
}
