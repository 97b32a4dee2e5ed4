// The chunked LZMA decoder on arbitrary bodies: decoding in pieces (the first input byte picks the
// piece size) gives the same outcome and the same bytes as decoding at once.

#include "fuzz/Support/LzmaFuzzBodies.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The body a stream header's levels would promise: bounds what one input may decode to. A few
// coded bytes can promise a long output; decoding it twice per input would cost most of the run.
constexpr uint32_t kLevelBodySize = 1u << 16;

// Decodes the body in pieces of the given size, handing each decoded step to store.
template <typename Store> bool Decode(const std::vector<uint8_t>& body, size_t piece, Store&& store)
{
    LzmaChunkDecoder decoder;
    if (!decoder.Begin(body.data(), static_cast<uint32_t>(body.size()), kLevelBodySize).empty())
        return false;
    for (size_t at = kLzmaHeaderSize; at < body.size(); at += piece)
        if (!decoder.Decode(body.data() + at, std::min(piece, body.size() - at), store))
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    // A body of its own size, so that a read past its end is caught.
    std::vector<uint8_t> body(data + 1, data + size);
    if (!body.empty())
        fuzzinput::FoldLiteralContexts(body[0]);
    // The whole decoding's output, kept between inputs: it grows once to the longest.
    static std::vector<uint8_t> whole;
    whole.clear();
    const bool wholeOk = Decode(body, size, [](const uint8_t* bytes, uint32_t count) {
        whole.insert(whole.end(), bytes, bytes + count);
        return true;
    });
    // The pieces' output is compared with the whole's as it comes.
    size_t matched = 0;
    bool same = true;
    const bool piecesOk = Decode(body, piece, [&matched, &same](const uint8_t* bytes, uint32_t count) {
        same = same && count <= whole.size() - matched && std::memcmp(bytes, whole.data() + matched, count) == 0;
        matched += same ? count : 0;
        return true;
    });
    if (wholeOk != piecesOk || (wholeOk && (!same || matched != whole.size())))
        std::abort();
    return 0;
}
