// A request's body arriving in pieces of every size, fed to its web stream as it grows: the body
// is read only between the lock and the unlock, a body that begins as a stream gets one once its
// header is complete (and one whose start is no stream never does), every byte that arrived is
// handed to the stream exactly once, and the stream is done once its worker has ended.
//
// Input: byte 0 picks the order of the piece sizes, the rest is the body.

#include "fuzz/Support/WebStreamFuzzBodies.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/IOSPlatform/WWW.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
// A request whose body so far is a prefix of the input, as a connection's grows.
class ArrivingRequest : public WWW
{
public:
    ArrivingRequest(const std::vector<uint8_t>& body) : m_Body(body) {}

    // Arrives length more bytes (fewer at the end of the body), then feeds the stream.
    void Arrive(size_t length, bool finished)
    {
        m_Arrived = std::min(m_Body.size(), m_Arrived + length);
        FeedWebStream(finished);
        if (m_Locked != 0)
            std::abort();
        if (m_WebStream != nullptr && m_StreamFedBytes != m_Arrived)
            std::abort(); // every arrived byte goes to the stream once
    }
    bool IsClassified() const { return m_StreamClassified; }

    const uint8_t* GetData() override { return m_Arrived == 0 ? nullptr : m_Body.data(); }
    const uint8_t* GetDataSoFar() override
    {
        RequireLocked();
        return GetData();
    }
    int32_t GetSize() override { return static_cast<int32_t>(m_Arrived); }
    int32_t GetSizeSoFar() override
    {
        RequireLocked();
        return GetSize();
    }
    double GetTimeRemaining() override { return 0; }
    void LockDataSoFar() override
    {
        if (m_Locked++ != 0)
            std::abort();
    }
    void UnlockDataSoFar() override
    {
        if (--m_Locked != 0)
            std::abort();
    }
    void Cancel() override {}
    float GetProgress() override { return 0; }
    float GetUploadProgress() override { return 0; }
    std::string GetURL() override { return "http://127.0.0.1/fuzz"; }
    bool IsDone() override { return m_Arrived == m_Body.size(); }
    void FinishStream() override {}
    int GetRequestKind() override { return 1; }
    bool IsTransferFinished() override { return IsDone(); }

private:
    void RequireLocked() const
    {
        if (m_Locked != 1)
            std::abort();
    }

    const std::vector<uint8_t>& m_Body;
    size_t m_Arrived = 0;
    int m_Locked = 0;
};

// Piece sizes around the edges that matter: none, a few bytes, a signature's length, the stream's
// blocks and one either side of them.
constexpr size_t kPieces[] = {0, 1, 2, 3, 5, 8, 9, 13, 64, 255, 4096, 4097, kStreamBlockSize - 1, kStreamBlockSize,
                              kStreamBlockSize + 1, 3 * kStreamBlockSize};
constexpr size_t kPieceKinds = sizeof(kPieces) / sizeof(kPieces[0]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No worker thread per stream: its work runs in FinishAndRegister, once every byte is fed.
    static const bool started = (RunRuntimeInitEntries(), SetWebStreamWorkersRunInFinish(true), true);
    (void)started;
    static std::vector<uint8_t> body;
    if (size < 1 || !fuzzinput::ShapeWebStreamFile(data + 1, size - 1, body))
        return 0;
    SetPrintfHook(DiscardConsoleOutput);
    const size_t first = data[0] % kPieceKinds, step = data[0] / kPieceKinds % kPieceKinds | 1;
    auto* request = new ArrivingRequest(body);
    for (size_t i = 0; !request->IsDone(); ++i)
        request->Arrive(kPieces[(first + i * step) % kPieceKinds], false);
    request->Arrive(0, true);

    // A start that was once no stream stays no stream; a stream's header is one on the whole body.
    static WebStreamHeader header;
    const int whole = ParseWebStreamHeader(header, body.data(), body.data() + body.size());
    WebStreamDownload* stream = request->GetWebStream();
    if ((stream != nullptr) != (whole == kWebStreamHeaderParsed))
        std::abort();
    if (whole != kWebStreamHeaderNeedsMoreData && !request->IsClassified())
        std::abort();
    if (stream != nullptr)
    {
        stream->FinishAndRegister();
        if (stream->IsFinished() && (!stream->IsDone() || !request->IsDownloadDone()))
            std::abort();
    }
    WWW::Release(request);
    return 0;
}
