/*
 * Runs download requests from creation to the resumed coroutine, over the network or from a local
 * file. CreateWWWRequest picks the kind; network callbacks or the LocalFileWWW constructor then
 * pass the body to FeedWebStream, which recognises a web stream and feeds it. The request holds
 * one reference to that stream. WaitForWWWInCoroutine polls the request through the delayed-call
 * manager and holds a reference of its own. An asset bundle is opened only after the transfer has
 * finished and FinishStream has run.
 */
#include "Runtime/IOSPlatform/WWW.h"

#include "Platform/Network/WWWConnection.h"
#include "Platform/System/MonotonicClock.h"
#include "Platform/System/ReplaceFile.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

WWW::~WWW()
{
    // Gives back the reference FeedWebStream took when it created the stream.
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

void WWW::Release(WWW* request)
{
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // reference.
    if (request != nullptr && request->m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete request;
}

const char* WWW::GetError()
{
    if (!m_ErrorText.empty())
        return m_ErrorText.c_str();
    if (m_WebStream != nullptr && m_WebStream->HasError())
    {
        // The text is kept in a member because the caller gets a bare pointer; the next call that
        // reports a stream error replaces it.
        m_ErrorWithURL = m_WebStream->GetErrorText() + " URL: " + GetURL();
        return m_ErrorWithURL.c_str();
    }
    return nullptr;
}

bool WWW::IsDownloadDone()
{
    return m_WebStream != nullptr ? m_WebStream->IsDone() : IsTransferFinished();
}

bool WWW::IsCached()
{
    return m_WebStream != nullptr && m_WebStream->HasCacheName();
}

uint32_t WWW::GetStreamExpectedLength() const
{
    return m_WebStream != nullptr ? m_WebStream->GetCompleteFileSize() : 0;
}

namespace
{
// Whether the bytes so far can still begin a stream: its signature and the zero after it. Without
// this a body that is no stream, and holds no zero byte, would be scanned whole at every arrival.
bool MayBeginWebStream(const uint8_t* bytes, size_t size)
{
    for (const char* signature : {kWebStreamSignatureCompressed, kWebStreamSignatureRaw})
    {
        const size_t length = std::strlen(signature) + 1;
        // Compares no more than has arrived: with 3 bytes, the first 3 of each signature decide.
        // With the whole length present, the terminating zero must match too, so text that merely
        // starts with a signature is rejected.
        if (std::memcmp(bytes, signature, std::min(size, length)) == 0)
            return true;
    }
    return false;
}
}

void WWW::FeedWebStream(bool finished)
{
    if (!m_StreamClassified)
    {
        LockDataSoFar();
        const uint8_t* bytes = GetDataSoFar();
        const int32_t size = GetSizeSoFar();
        WebStreamHeader header;
        // With no bytes yet, or an incomplete header, the body stays unclassified and is examined
        // again at the next call.
        int result = kWebStreamHeaderNeedsMoreData;
        if (bytes != nullptr && !MayBeginWebStream(bytes, static_cast<size_t>(size)))
            result = kWebStreamHeaderNotAStream;
        else if (bytes != nullptr)
            result = ParseWebStreamHeader(header, bytes, bytes + size);
        UnlockDataSoFar();
        if (result == kWebStreamHeaderNotAStream)
            m_StreamClassified = true;
        else if (result == kWebStreamHeaderParsed)
        {
            m_WebStream = new WebStreamDownload("", 0, 0);
            m_WebStream->Retain();
            m_StreamClassified = true;
        }
    }
    if (m_WebStream == nullptr)
        return;
    LockDataSoFar();
    const uint32_t size = static_cast<uint32_t>(GetSizeSoFar());
    const uint8_t* bytes = GetDataSoFar();
    // Hands over just the new part: with 1000 bytes fed and 1500 present, it passes 500 from
    // offset 1000. The first feed starts at offset 0, so the stream gets the header as well. The
    // finishing call goes through even without new bytes, to tell the stream that the body has
    // ended.
    if (size > m_StreamFedBytes || finished)
        m_WebStream->FeedData(bytes != nullptr ? bytes + m_StreamFedBytes : nullptr, size - m_StreamFedBytes, finished);
    m_StreamFedBytes = size;
    UnlockDataSoFar();
}

// The connection's events, with the request as the owner.
struct iPhoneWWWCallbacks
{
    // The owner is the iPhoneWWW pointer the constructor gave the connection, so the cast restores
    // the same type.
    static iPhoneWWW& Of(void* owner) { return *static_cast<iPhoneWWW*>(owner); }

    static void StatusError(void* owner, int32_t status, const char* reason)
    {
        iPhoneWWW& request = Of(owner);
        request.m_Done = true;
        char prefix[9];
        // Status 404 with the reason "Not Found" gives "404: Not Found". The buffer holds 8
        // characters and the terminator; snprintf cuts anything longer.
        std::snprintf(prefix, sizeof(prefix), "%d: ", status);
        request.m_Error = std::string(prefix) + (reason != nullptr ? reason : "");
    }
    static void ReceivedResponse(void* owner, int32_t, uint32_t expectedLength, const char* headers)
    {
        iPhoneWWW& request = Of(owner);
        request.m_ResponseReceived = true;
        request.m_ExpectedLength = expectedLength;
        if (headers != nullptr)
            request.m_ResponseHeaders = headers;
    }
    static void ReceivedData(void* owner, uint32_t received, uint32_t expected)
    {
        iPhoneWWW& request = Of(owner);
        // The floor of 0.1 seconds keeps the rate sensible right after the start. With 500000 of
        // 1500000 bytes after 2 seconds, the rate is 250000 per second and 4 seconds remain. An
        // unknown length of 0 gives 0 remaining.
        const double elapsed = std::max(GetMachTimeSeconds() - request.m_StartTime, 0.1);
        const double rate = received / elapsed;
        const double remaining = std::max(static_cast<double>(expected) - received, 0.0);
        request.m_TimeRemaining = rate > 0 ? remaining / rate : 0;
        request.FeedStream(false);
    }
    static void Failed(void* owner, const char* error)
    {
        iPhoneWWW& request = Of(owner);
        request.m_Done = true;
        request.m_Error = error != nullptr ? error : "";
        // A failure must also end the stream: once one exists, IsDownloadDone asks it and not the
        // transfer.
        request.FeedStream(true);
    }
    static void Finished(void* owner)
    {
        iPhoneWWW& request = Of(owner);
        request.m_Done = true;
        request.FeedStream(true);
    }
    static void SentBodyData(void* owner, uint32_t written, uint32_t expected)
    {
        Of(owner).m_UploadProgress = static_cast<float>(written) / static_cast<float>(expected);
    }

    static const WWWConnectionCallbacks* Table()
    {
        // The entries are matched by position to the fields of WWWConnectionCallbacks, so their
        // order matters. The table is static so that the pointer stays valid for the connection's
        // whole life.
        static const WWWConnectionCallbacks table = {StatusError, ReceivedResponse, ReceivedData,
                                                     Failed, Finished, SentBodyData};
        return &table;
    }
};

iPhoneWWW::iPhoneWWW(const char* url, const void* body, int32_t length, const StringMap& headers)
{
    // Taken before the connection is made, since the time estimate in ReceivedData counts from it.
    m_StartTime = GetMachTimeSeconds();
    const WWWHeaderList list(headers.begin(), headers.end());
    if (body != nullptr && length > 0)
        m_Connection = OvrinWWWConnectionPost(this, iPhoneWWWCallbacks::Table(), list, url, body, length);
    else
        m_Connection = OvrinWWWConnectionGet(this, iPhoneWWWCallbacks::Table(), list, url);
}

iPhoneWWW::~iPhoneWWW()
{
    // The connection holds this object as the owner for its callbacks, so it must not outlive it.
    OvrinWWWConnectionDestroy(m_Connection);
}

const uint8_t* iPhoneWWW::GetData()
{
    return OvrinWWWConnectionBytes(m_Connection);
}

int32_t iPhoneWWW::GetSize()
{
    return static_cast<int32_t>(OvrinWWWConnectionLength(m_Connection));
}

void iPhoneWWW::Cancel()
{
    if (!m_Done)
        OvrinWWWConnectionAbort(m_Connection);
}

float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    // Uses the length from the response, else the total announced by the web stream. Until either
    // is known the progress reads 0; 250 of 1000 bytes gives 0.25.
    const uint32_t expected = GetExpectedLength();
    return expected == 0 ? 0.0f : static_cast<float>(GetSize()) / static_cast<float>(expected);
}

const char* iPhoneWWW::GetError()
{
    // The connection's own error comes first; text given to SetError shows only when there is
    // none.
    if (!m_Error.empty())
        return m_Error.c_str();
    return WWW::GetError();
}

std::string iPhoneWWW::GetURL()
{
    return OvrinWWWConnectionURL(m_Connection);
}

void iPhoneWWW::FinishStream()
{
    if (m_WebStream != nullptr)
        m_WebStream->FinishAndRegister();
}

namespace
{
// The path a "file://" address names, its %XX escapes decoded; empty for any other address.
std::string LocalPathOf(const std::string& address)
{
    constexpr std::string_view kScheme = "file://";
    if (address.compare(0, kScheme.size(), kScheme) != 0)
        return {};
    std::string path;
    for (size_t i = kScheme.size(); i < address.size(); ++i)
    {
        const auto hex = [&](size_t at) { return std::isxdigit(static_cast<unsigned char>(address[at])) != 0; };
        if (address[i] == '%' && i + 2 < address.size() && hex(i + 1) && hex(i + 2))
        {
            path += static_cast<char>(std::stoi(address.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            path += address[i];
    }
    return path;
}
}

LocalFileWWW::LocalFileWWW(const char* url) : m_URL(url != nullptr ? url : "")
{
    const std::string path = LocalPathOf(m_URL);
    if (path.empty())
    {
        m_ErrorText = "only local files are served here: " + m_URL;
        return;
    }
    // An escaped zero would end the path early: the file opened would not be the one named.
    if (path.find('\0') != std::string::npos)
    {
        m_ErrorText = "bad file address: " + m_URL;
        return;
    }
    // A folder or an unreadable file is an error of the request, not of the process. The file is
    // held whole and handed to scripts as one array: past a gigabyte (an endless device among
    // them) no device holds it.
    constexpr size_t kLocalFileLimit = size_t(1) << 30;
    std::string body;
    if (ReadFileContents(path, body, kLocalFileLimit) != FileReadResult::Read)
    {
        m_ErrorText = "couldn't open file " + path;
        return;
    }
    // The body must be in place before the feed, which reads it through GetDataSoFar. Those
    // virtual calls reach this class's overrides because its own constructor is running; from the
    // base constructor they would not.
    m_Body.assign(body.begin(), body.end());
    // The whole body is here: a bundle's stream is decoded now, so the request is done as made.
    FeedWebStream(true);
    FinishStream();
}

void LocalFileWWW::FinishStream()
{
    if (m_WebStream != nullptr)
        m_WebStream->FinishAndRegister();
}

WWW* CreateWWWRequest(const char* url, const void* body, int32_t length, const StringMap& headers, WWWSource source)
{
    if (source == WWWSource::LocalFiles)
        return new LocalFileWWW(url);
    // A copy, because the caller's map is const. The prefix test below also covers "https", and
    // the engine's version replaces a header of the same name from the caller.
    StringMap sent = headers;
    const std::string address = url != nullptr ? url : "";
    if (address.size() >= 4 && address.compare(0, 4, "http") == 0)
        sent[kWWWVersionHeader] = kWWWEngineVersion;
    return new iPhoneWWW(address.c_str(), body, length, sent);
}

AssetBundle* LoadAssetBundleFromWebStream(WWW* request)
{
    if (request == nullptr || !request->IsTransferFinished())
        return nullptr;
    // The stream's files must be finished and registered before the bundle is opened from them.
    request->FinishStream();
    return OpenAssetBundleFromStreamFiles(request->GetWebStream(), request->GetURL(), true);
}

namespace
{
// One pending wait, allocated by WaitForWWWInCoroutine and deleted by CleanupWait. It owns a
// reference to its request, if there is one.
struct WWWWait
{
    WWW* request;
    void (*resume)(Object*, void*);
    Object* behaviour;
    void* userData;
    void (*cleanup)(void*);
};

int IsSameWait(void* callUserData, void* matchData)
{
    // Several waits can share a behaviour and PollWait, so the address of the wait tells them
    // apart.
    return callUserData == matchData ? 1 : 0;
}

void PollWait(Object* behaviour, void* userData)
{
    WWWWait* wait = static_cast<WWWWait*>(userData);
    // Returning leaves the call scheduled, so the request is asked again later. A null request
    // counts as done and resumes at the first poll.
    if (wait->request != nullptr && !wait->request->IsDownloadDone())
        return;
    wait->resume(behaviour, wait->userData);
    // Comes last because canceling can run CleanupWait, which deletes the wait. The instance id, 0
    // without a behaviour, must be the one the call was scheduled under.
    GetDelayedCallManager().CancelCalls(behaviour != nullptr ? behaviour->GetInstanceID() : 0, PollWait, IsSameWait, wait);
}

void CleanupWait(void* userData)
{
    WWWWait* wait = static_cast<WWWWait*>(userData);
    // Runs whether the wait was resumed or dropped early, so the request's reference is returned
    // here and not in PollWait.
    WWW::Release(wait->request);
    if (wait->cleanup != nullptr)
        wait->cleanup(wait->userData);
    delete wait;
}
}

void WaitForWWWInCoroutine(WWW* request, void (*resume)(Object*, void*), Object* behaviour, void* userData,
                           void (*cleanup)(void*))
{
    auto* wait = new WWWWait{request, resume, behaviour, userData, cleanup};
    // Keeps the request alive while the wait polls it, even if the caller releases its own
    // reference meanwhile.
    if (request != nullptr)
        request->Retain();
    GetDelayedCallManager().CallDelayed(PollWait, behaviour != nullptr ? behaviour->GetInstanceID() : 0, 0.0f, wait,
                                        -1.0f, CleanupWait, kRunDynamicFrameRate | kWaitForNextFrame);
}
