// A download fed arbitrary bytes in pieces (the first input byte picks the piece size): it may fail
// or succeed, but once its worker has ended it is done, so that nothing waiting on it hangs.

#include "fuzz/Support/WebStreamFuzzBodies.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No worker thread per input: its work runs in FinishAndRegister, once every byte is fed.
    static const bool started = (RunRuntimeInitEntries(), SetWebStreamWorkersRunInFinish(true), true);
    (void)started;
    static std::vector<uint8_t> file;
    if (size < 1 || !fuzzinput::ShapeWebStreamFile(data + 1, size - 1, file))
        return 0;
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
