#pragma once
// WWW: the engine's download request. One HTTP GET or POST whose body collects in memory, whose
// progress is polled every frame, and whose body, when it is an asset-bundle web stream, is fed to
// a WebStreamDownload while it still arrives. iPhoneWWW carries it over the HTTP connection layer.
// Reference counted (atomic); main thread otherwise: the connection's callbacks arrive on the main
// run loop between frames.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AssetBundle;
class Object;
class OvrinWWWConnectionDelegate;
class WebStreamDownload;

using StringMap = std::map<std::string, std::string>;

inline constexpr char kWWWEngineVersion[] = "4.6.3p4";
inline constexpr char kWWWVersionHeader[] = "X-Ovrin-Version";

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetDataSoFar() = 0;
    virtual int32_t GetSize() = 0;
    virtual int32_t GetSizeSoFar() = 0;
    virtual double GetTimeRemaining() = 0;
    virtual void LockDataSoFar() = 0;
    virtual void UnlockDataSoFar() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The request's error text; else the web stream's error followed by " URL: " and the address;
    // else null.
    virtual const char* GetError();
    virtual void SetError(const std::string& error) { m_ErrorText = error; }
    virtual std::string GetURL() = 0;
    virtual std::string GetResponseHeaders() { return {}; }
    virtual bool IsDone() = 0;
    virtual void FinishStream() = 0;
    virtual int GetAccessPolicy() { return 1; }
    virtual int GetRequestKind() = 0;
    WebStreamDownload* GetWebStream() const { return m_WebStream; }
    // Whether the body goes to the download cache: only a web stream with a cache name does, and this
    // system's requests make none, so every one answers false.
    virtual bool IsCached();
    virtual void SetStreamPriority(int priority) { m_StreamPriority = priority; }
    virtual bool IsTransferFinished() = 0;

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    // Destroys the request when this was the last reference; a null request does nothing.
    static void Release(WWW* request);
    // With a web stream, whether the stream is done; else whether the transfer ended.
    bool IsDownloadDone();
    // The web stream's announced total once its header is read, else 0.
    uint32_t GetStreamExpectedLength() const;

protected:
    WWW() = default;
    virtual ~WWW();
    // Classifies the body once, then hands the stream the bytes since the last call.
    void FeedWebStream(bool finished);

    WebStreamDownload* m_WebStream = nullptr;
    bool m_StreamClassified = false;
    uint32_t m_StreamFedBytes = 0;
    std::string m_ErrorText;
    int32_t m_StreamPriority = 2;
    std::atomic<int32_t> m_ReferenceCount{1};
    std::string m_ErrorWithURL; // backs GetError's combined text
};

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* body, int32_t length, const StringMap& headers);

    const uint8_t* GetData() override;
    const uint8_t* GetDataSoFar() override { return GetData(); }
    int32_t GetSize() override;
    int32_t GetSizeSoFar() override { return GetSize(); }
    double GetTimeRemaining() override { return m_Done ? 0.0 : m_TimeRemaining; }
    // The body only grows on the main thread, between the reader's steps: nothing to lock.
    void LockDataSoFar() override {}
    void UnlockDataSoFar() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return m_ResponseReceived ? 1.0f : static_cast<float>(m_UploadProgress); }
    const char* GetError() override;
    std::string GetURL() override;
    std::string GetResponseHeaders() override { return m_ResponseHeaders; }
    bool IsDone() override { return m_Done; }
    void FinishStream() override;
    int GetRequestKind() override { return 1; }
    bool IsTransferFinished() override { return m_Done; }

    void FeedStream(bool finished) { FeedWebStream(finished); }
    uint32_t GetExpectedLength() { return m_ExpectedLength != 0 ? m_ExpectedLength : GetStreamExpectedLength(); }

private:
    ~iPhoneWWW() override;
    friend struct iPhoneWWWCallbacks;

    OvrinWWWConnectionDelegate* m_Connection = nullptr;
    std::string m_ResponseHeaders;
    std::string m_Error;
    double m_StartTime = 0;
    double m_TimeRemaining = 0;
    double m_UploadProgress = 0;
    uint32_t m_ExpectedLength = 0;
    bool m_Done = false;
    bool m_ResponseReceived = false;
};

// A request answered at once from the local file system, never through the connection layer: the
// download stand-in of a run without a network (a headless tool over the content writer's output).
// A "file://" address is read whole when it is made; any other address, and a file that cannot be
// read, ends with an error. A body to post is ignored.
class LocalFileWWW : public WWW
{
public:
    explicit LocalFileWWW(const char* url);

    const uint8_t* GetData() override { return m_Body.data(); }
    const uint8_t* GetDataSoFar() override { return GetData(); }
    int32_t GetSize() override { return static_cast<int32_t>(m_Body.size()); }
    int32_t GetSizeSoFar() override { return GetSize(); }
    double GetTimeRemaining() override { return 0.0; }
    void LockDataSoFar() override {}
    void UnlockDataSoFar() override {}
    void Cancel() override {}
    float GetProgress() override { return 1.0f; }
    float GetUploadProgress() override { return 1.0f; }
    std::string GetURL() override { return m_URL; }
    bool IsDone() override { return true; }
    void FinishStream() override;
    int GetRequestKind() override { return 1; }
    bool IsTransferFinished() override { return true; }

private:
    std::string m_URL;
    std::vector<uint8_t> m_Body;
};

// Where the requests scripts make are answered: the network (the connection layer, "file://"
// addresses included) or the local file system at once (LocalFileWWW).
enum class WWWSource
{
    Network,
    LocalFiles,
};

// A new request, reference count 1, owned by the caller. Addresses beginning "http" carry the
// engine's version header; a body of length 0 is sent as a GET.
WWW* CreateWWWRequest(const char* url, const void* body, int32_t length, const StringMap& headers,
                      WWWSource source = WWWSource::Network);

// The bundle of a finished request whose body was a web stream; null while the transfer runs, and
// (logged) when the body is no bundle.
AssetBundle* LoadAssetBundleFromWebStream(WWW* request);

// Resumes a coroutine once the request is done: resume(behaviour, userData) from the coroutine pass
// after Update, not before the next frame; cleanup(userData) when the wait goes away.
// Without a behaviour the wait is bound to no object.
void WaitForWWWInCoroutine(WWW* request, void (*resume)(Object* behaviour, void* userData), Object* behaviour,
                           void* userData, void (*cleanup)(void* userData));

// Hands the requests to scripts (the scripting bridge's web-request hooks), each answered from the
// source; the shell's start-up takes the network.
void InstallWebRequestScriptHooks(WWWSource source = WWWSource::Network);
