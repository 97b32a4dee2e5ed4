// A download fed arbitrary bytes in pieces (the first input byte picks the piece size): it may fail
// or succeed, but once its worker has ended it is done, so that nothing waiting on it hangs.

#include "fuzz/Support/LzmaFuzzBodies.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Every body, within levels or without, decodes to at most 16 KB: enough to grow the least
// dictionary twice and wrap it. The longer bodies once allowed (up to a file block and 4 KB) took
// four fifths of the run decoding, for the few edges of a body crossing a file block, which the
// block table's own tests cover.
static constexpr uint32_t kLargestBody = 1u << 14;
// Fed at once, a download holds every block of its input: fewer than the in-flight limit.
static constexpr size_t kLargestInput = size_t(kStreamBlocksInFlightLimit - 2) * kStreamBlockSize;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No worker thread per input: its work runs in FinishAndRegister, once every byte is fed.
    static const bool started = (RunRuntimeInitEntries(), SetWebStreamWorkersRunInFinish(true), true);
    (void)started;
    if (size < 1 || size > kLargestInput)
        return 0;
    // A header that promises a long body costs its decoding, not new paths: sizes stay small. Kept
    // between inputs, so that its levels and texts are allocated only when an input needs more room;
    // only a parsed header's fields are read.
    static WebStreamHeader header;
    const bool parsed = ParseWebStreamHeader(header, data + 1, data + size) == kWebStreamHeaderParsed;
    if (parsed && (header.LevelBodySize() > kLargestBody ||
                   uint64_t(header.completeFileSize) > uint64_t(kLargestBody) + header.headerSize))
        return 0;
    // The file as fed, with room for the longest from the start: no input leaves it grown.
    static std::vector<uint8_t> file = []
    {
        std::vector<uint8_t> room;
        room.reserve(kLargestInput);
        return room;
    }();
    file.assign(data + 1, data + size);
    if (parsed && header.isCompressed && file.size() >= size_t(header.headerSize) + kLzmaHeaderSize)
    {
        uint8_t* lzmaHeader = file.data() + header.headerSize;
        fuzzinput::FoldLiteralContexts(lzmaHeader[0]);
        // Without levels nothing bounds a compressed body but its LZMA header's stated size: a few
        // coded bytes may state megabytes.
        if (header.LevelBodySize() == 0)
            fuzzinput::ClampStatedSize(lzmaHeader, kLargestBody);
    }
    SetPrintfHook(DiscardConsoleOutput);
    const size_t piece = (size_t(data[0]) + 1) * 256;
    WebStreamDownload* download = new WebStreamDownload(nullptr, 0, 0);
    download->Retain();
    for (size_t at = 0; at < file.size(); at += piece)
        download->FeedData(file.data() + at, std::min(piece, file.size() - at), false);
    download->FeedData(nullptr, 0, true);
    download->FinishAndRegister();
    if (download->IsFinished() && !download->IsDone())
        std::abort();
    download->Release();
    return 0;
}
