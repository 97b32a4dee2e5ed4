#pragma once
// Shaping a web stream file of a fuzz input so that its decoding costs about what its paths need:
// a header that promises a long body costs its decoding, not new paths.

#include "fuzz/Support/LzmaFuzzBodies.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/AssetFiles/WebStream/WebStreamFormat.h"

#include <cstdint>
#include <vector>

namespace fuzzinput
{
// Every body, within levels or without, decodes to at most 16 KB: enough to grow the least
// dictionary twice and wrap it. The longer bodies once allowed (up to a file block and 4 KB) took
// four fifths of the run decoding, for the few edges of a body crossing a file block, which the
// block table's own tests cover.
inline constexpr uint32_t kLargestStreamBody = 1u << 14;
// Fed at once, a download holds every block of its input: fewer than the in-flight limit.
inline constexpr size_t kLargestStreamFile = size_t(kStreamBlocksInFlightLimit - 2) * kStreamBlockSize;

// Copies the file into into (its room kept between inputs, so that no input leaves it grown) and
// shapes its LZMA header; false, leaving into alone, for a file whose header promises more than
// kLargestStreamBody or that is longer than kLargestStreamFile.
inline bool ShapeWebStreamFile(const uint8_t* file, size_t size, std::vector<uint8_t>& into)
{
    if (size > kLargestStreamFile)
        return false;
    // Kept between inputs, so that its levels and texts are allocated only when an input needs
    // more room; only a parsed header's fields are read.
    static WebStreamHeader header;
    const bool parsed = ParseWebStreamHeader(header, file, file + size) == kWebStreamHeaderParsed;
    if (parsed && (header.LevelBodySize() > kLargestStreamBody ||
                   uint64_t(header.completeFileSize) > uint64_t(kLargestStreamBody) + header.headerSize))
        return false;
    into.reserve(kLargestStreamFile);
    into.assign(file, file + size);
    if (parsed && header.isCompressed && into.size() >= size_t(header.headerSize) + kLzmaHeaderSize)
    {
        uint8_t* lzmaHeader = into.data() + header.headerSize;
        FoldLiteralContexts(lzmaHeader[0]);
        // Without levels nothing bounds a compressed body but its LZMA header's stated size: a few
        // coded bytes may state megabytes.
        if (header.LevelBodySize() == 0)
            ClampStatedSize(lzmaHeader, kLargestStreamBody);
    }
    return true;
}
}
