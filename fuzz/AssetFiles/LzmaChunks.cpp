// The chunked LZMA decoder on arbitrary bodies: decoding in pieces (the first input byte picks the
// piece size) gives the same outcome and the same bytes as the system's decoder given the body at once.

#include "fuzz/Support/LzmaFuzzBodies.h"
#include "fuzz/Support/LzmaPieces.h"
#include "fuzz/Support/LzmaReferenceDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// The body a stream header's levels would promise: bounds what one input may decode to. A few
// coded bytes can promise a long output, which would cost most of the run. 16 KB still outgrows
// the least dictionary twice and wraps one of the least size.
constexpr uint32_t kLevelBodySize = 1u << 14;
// Bodies of up to 1 KB, header included. A longer one reaches no other edge (the decoder's state
// at a piece's end is what a shorter body gives); the counts of its many pieces drew the run to
// bodies of 4 KB in pieces of a few bytes, which took a third of its time.
constexpr size_t kLargestBody = 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > kLargestBody)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    // The body is read where libFuzzer put it: a heap block of the input's own size, so a read past
    // its end is caught. Only the header, whose literal contexts are folded, is a copy.
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    uint8_t header[kLzmaHeaderSize];
    const uint32_t headerSize = static_cast<uint32_t>(std::min<size_t>(bodySize, kLzmaHeaderSize));
    std::memcpy(header, body, headerSize);
    if (headerSize != 0)
        fuzzinput::FoldLiteralContexts(header[0]);
    LzmaChunkDecoder decoder;
    if (!decoder.Begin(header, headerSize, kLevelBodySize).empty())
        return 0;
    // The reference output, room for the longest kept between inputs.
    static std::vector<uint8_t> whole(kLevelBodySize);
    size_t produced = 0;
    const bool wholeOk = LzmaReferenceDecode(header, body + kLzmaHeaderSize, bodySize - kLzmaHeaderSize,
                                             whole.data(), decoder.ExpectedSize(), &produced);
    // The pieces' output is compared with the reference's as it comes.
    const LzmaPiecesOutcome pieces = DecodeInPiecesAgainst(decoder, body + kLzmaHeaderSize, bodySize - kLzmaHeaderSize,
                                                           piece, whole.data(), produced);
    if (wholeOk != pieces.decoded || (wholeOk && (!pieces.same || pieces.matched != produced)))
        std::abort();
    return 0;
}
