// A download fed arbitrary bytes in pieces (the first input byte picks the piece size): it may fail
// or succeed, but once its worker has ended it is done, so that nothing waiting on it hangs.

#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>

static constexpr uint32_t kLargestBody = 1u << 16;

static int DropConsoleOutput(int, const char*, va_list)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No worker thread per input: its work runs in FinishAndRegister, once every byte is fed.
    static const bool started = (RunRuntimeInitEntries(), SetWebStreamWorkersRunInFinish(true), true);
    (void)started;
    // Fed at once, a download holds every block of its input: fewer than the in-flight limit.
    if (size < 1 || size > size_t(kStreamBlocksInFlightLimit - 2) * kStreamBlockSize)
        return 0;
    // A header that promises a long body costs its decoding, not new paths: sizes stay small.
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, data + 1, data + size) == kWebStreamHeaderParsed &&
        (header.LevelBodySize() > kLargestBody || uint64_t(header.completeFileSize) > uint64_t(kLargestBody) + header.headerSize))
        return 0;
    SetPrintfHook(DropConsoleOutput);
    const size_t piece = (size_t(data[0]) + 1) * 256;
    WebStreamDownload* download = new WebStreamDownload(nullptr, 0, 0);
    download->Retain();
    for (size_t at = 1; at < size; at += piece)
        download->FeedData(data + at, std::min(piece, size - at), false);
    download->FeedData(nullptr, 0, true);
    download->FinishAndRegister();
    if (download->IsFinished() && !download->IsDone())
        std::abort();
    download->Release();
    return 0;
}
