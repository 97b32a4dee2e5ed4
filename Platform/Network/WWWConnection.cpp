#include "Platform/Network/WWWConnection.h"

#include "Platform/Application/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>
#include <thread>

namespace
{
// Small enough to be in the cache still when the main thread copies it out.
constexpr size_t kBodyBlockSize = 256 * 1024;
// Blocks kept for reuse by every transfer of the process: enough for the main thread to fall a
// few frames behind. Fresh blocks cost a page fault per page on the worker, a reused one nothing.
constexpr size_t kMaxSpareBodyBlocks = 32;

class SpareBodyBlocks
{
public:
    static SpareBodyBlocks& Instance()
    {
        static SpareBodyBlocks& spares = *new SpareBodyBlocks(); // used by the worker until exit
        return spares;
    }
    std::vector<uint8_t> Take()
    {
        std::vector<uint8_t> block;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Blocks.empty())
            {
                block.swap(m_Blocks.back());
                m_Blocks.pop_back();
            }
        }
        block.reserve(kBodyBlockSize);
        return block;
    }
    void Give(std::vector<uint8_t>& block)
    {
        block.clear();
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Blocks.size() < kMaxSpareBodyBlocks)
            m_Blocks.push_back(std::move(block));
    }

private:
    std::mutex m_Mutex;
    std::vector<std::vector<uint8_t>> m_Blocks;
};

// What the worker saw, in order; delivered on the main thread.
struct TransferEvent
{
    enum Kind
    {
        kResponse,
        kData,
        kSent,
        kFinished,
        kFailed,
    };
    explicit TransferEvent(Kind what) : kind(what) {}
    Kind kind;
    int32_t status = 0;
    uint32_t expectedLength = 0;
    bool isHTTP = false;
    std::string text; // header text or failure text
    uint32_t written = 0, toWrite = 0;
};

// Shared by the connection (main thread), the worker and queued deliveries.
struct Transfer : std::enable_shared_from_this<Transfer>
{
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    std::atomic<bool> cancelled{false};

    // Worker side, touched only on the worker.
    HTTPResponseHeaderReader headers{GetWWWConnectionSettings().maxHeaderBytes};
    bool responseSent = false;
    bool statusRefused = false;
    curl_off_t lastUploaded = -1;

    std::mutex mutex; // guards events, the blocks and deliveryQueued
    std::deque<TransferEvent> events;
    // Body bytes not yet handed to the main thread, in blocks of kBodyBlockSize that go back to
    // the spare blocks once copied, so a long download reuses the same few blocks; a data event
    // marks where the bytes belong among the other events.
    std::deque<std::vector<uint8_t>> pendingBlocks;
    bool deliveryQueued = false;

    // Main thread only: the connection to tell; null once it is gone.
    OvrinWWWConnectionDelegate* connection = nullptr;

    // The worker frees the handle once it left the multi handle; this covers one never started.
    void FreeHandle()
    {
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        easy = nullptr;
    }
    ~Transfer()
    {
        FreeHandle();
        curl_slist_free_all(requestHeaders);
    }
};

void DeliverEvents(const std::shared_ptr<Transfer>& transfer);

// Worker side: queue an event and make sure one delivery is queued for the main run loop.
void PostEvent(const std::shared_ptr<Transfer>& transfer, TransferEvent event)
{
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(transfer->mutex);
        if (event.kind != TransferEvent::kData || transfer->events.empty() ||
            transfer->events.back().kind != TransferEvent::kData)
            transfer->events.push_back(std::move(event));
        queue = !transfer->deliveryQueued;
        transfer->deliveryQueued = true;
    }
    if (queue)
        RunLoopPerformLater([transfer] { DeliverEvents(transfer); });
}

// The process's transfer worker: owns the multi handle; transfers join through a locked list.
class TransferWorker
{
public:
    static TransferWorker& Instance()
    {
        // Lives for the process; its thread sleeps in curl_multi_poll when idle.
        static TransferWorker* s_Worker = new TransferWorker();
        return *s_Worker;
    }

    void Start(std::shared_ptr<Transfer> transfer)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Starting.push_back(std::move(transfer));
        }
        curl_multi_wakeup(m_Multi);
    }
    void WakeUp() { curl_multi_wakeup(m_Multi); }

private:
    TransferWorker()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_Multi = curl_multi_init();
        std::thread([this] { Run(); }).detach();
    }

    void Run()
    {
        for (;;)
        {
            AdoptStarting();
            int running = 0;
            curl_multi_perform(m_Multi, &running);
            CollectFinished();
            DropCancelled();
            curl_multi_poll(m_Multi, nullptr, 0, 1000, nullptr);
        }
    }

    void AdoptStarting()
    {
        std::vector<std::shared_ptr<Transfer>> starting;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            starting.swap(m_Starting);
        }
        for (std::shared_ptr<Transfer>& transfer : starting)
        {
            if (transfer->cancelled.load())
            {
                transfer->FreeHandle();
                continue;
            }
            curl_multi_add_handle(m_Multi, transfer->easy);
            m_Running.push_back(std::move(transfer));
        }
    }

    void CollectFinished()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            auto found = std::find_if(m_Running.begin(), m_Running.end(),
                                      [&](const std::shared_ptr<Transfer>& t) { return t->easy == message->easy_handle; });
            if (found == m_Running.end())
                continue;
            std::shared_ptr<Transfer> transfer = *found;
            m_Running.erase(found);
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(m_Multi, transfer->easy);
            Complete(transfer, result);
            transfer->FreeHandle();
        }
    }

    void DropCancelled()
    {
        for (auto it = m_Running.begin(); it != m_Running.end();)
        {
            if ((*it)->cancelled.load())
            {
                curl_multi_remove_handle(m_Multi, (*it)->easy);
                (*it)->FreeHandle();
                it = m_Running.erase(it);
            }
            else
                ++it;
        }
    }

    static void Complete(const std::shared_ptr<Transfer>& transfer, CURLcode result);

    CURLM* m_Multi = nullptr;
    std::mutex m_Mutex;
    std::vector<std::shared_ptr<Transfer>> m_Starting;
    std::vector<std::shared_ptr<Transfer>> m_Running; // worker only
};
}

// The body: one mapping grown with mremap, which moves the pages instead of copying them, so a
// body of unknown size grows without ever being copied again.
class BodyBuffer
{
public:
    BodyBuffer() = default;
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;
    ~BodyBuffer()
    {
        if (m_Bytes != nullptr)
            munmap(m_Bytes, m_Capacity);
    }

    const uint8_t* Bytes() const { return m_Size == 0 ? nullptr : m_Bytes; }
    size_t Size() const { return m_Size; }
    size_t Capacity() const { return m_Capacity; }
    // False (nothing changed) when the memory is not there.
    bool Reserve(size_t capacity)
    {
        if (capacity <= m_Capacity)
            return true;
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        capacity = (capacity + page - 1) / page * page;
        void* grown = m_Bytes == nullptr ? mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                         : mremap(m_Bytes, m_Capacity, capacity, MREMAP_MAYMOVE);
        if (grown == MAP_FAILED)
            return false;
        // Large pages: a first touch of fresh memory is what a download of many megabytes
        // otherwise spends most of its time on.
        madvise(grown, capacity, MADV_HUGEPAGE);
        m_Bytes = static_cast<uint8_t*>(grown);
        m_Capacity = capacity;
        return true;
    }
    bool Append(const uint8_t* bytes, size_t count)
    {
        if (m_Size + count > m_Capacity && !Reserve(std::max(m_Size + count, 2 * m_Capacity)))
            return false;
        std::memcpy(m_Bytes + m_Size, bytes, count);
        m_Size += count;
        return true;
    }

private:
    uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

class OvrinWWWConnectionDelegate
{
public:
    void* udata = nullptr;
    const WWWConnectionCallbacks* callbacks = nullptr;
    std::string url;
    std::string user;
    std::string password;
    std::string responseHeader;
    int32_t status = 0;
    uint32_t estimatedLength = 0;
    BodyBuffer data;
    bool shouldAbort = false;
    std::shared_ptr<Transfer> transfer;

    // Stops the transfer; no callback reaches the owner afterwards.
    void Cancel()
    {
        if (transfer == nullptr)
            return;
        transfer->cancelled.store(true);
        transfer->connection = nullptr;
        transfer.reset();
        TransferWorker::Instance().WakeUp();
    }
};

namespace
{
bool IsHTTPS(const std::string& url)
{
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

size_t OnHeader(char* bytes, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    return transfer.headers.AddLine(std::string_view(bytes, size * count)) ? size * count : 0;
}

// Worker side: the final response, once, before its first body byte or its end.
void SendResponse(const std::shared_ptr<Transfer>& transfer)
{
    if (transfer->responseSent)
        return;
    transfer->responseSent = true;
    TransferEvent event(TransferEvent::kResponse);
    long code = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
    const char* scheme = nullptr;
    curl_easy_getinfo(transfer->easy, CURLINFO_SCHEME, &scheme);
    event.isHTTP = scheme != nullptr && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0);
    event.status = 200;
    if (event.isHTTP)
    {
        event.status = static_cast<int32_t>(code);
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // A length that does not fit the 32-bit field reads as not announced.
        event.expectedLength = length > 0 && length <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(length) : 0;
        event.text = transfer->headers.Text();
        transfer->statusRefused = static_cast<uint32_t>(event.status - 200) >= 100;
    }
    PostEvent(transfer, std::move(event));
}

size_t OnBody(char* bytes, size_t size, size_t count, void* user)
{
    std::shared_ptr<Transfer> transfer = static_cast<Transfer*>(user)->shared_from_this();
    if (transfer->cancelled.load())
        return 0;
    SendResponse(transfer);
    if (transfer->statusRefused)
        return 0; // the body of a refused response is not wanted
    {
        std::lock_guard<std::mutex> lock(transfer->mutex);
        const auto* from = reinterpret_cast<const uint8_t*>(bytes);
        size_t left = size * count;
        while (left > 0)
        {
            if (transfer->pendingBlocks.empty() || transfer->pendingBlocks.back().size() == kBodyBlockSize)
                transfer->pendingBlocks.push_back(SpareBodyBlocks::Instance().Take());
            std::vector<uint8_t>& block = transfer->pendingBlocks.back();
            const size_t take = std::min(left, kBodyBlockSize - block.size());
            block.insert(block.end(), from, from + take);
            from += take;
            left -= take;
        }
    }
    PostEvent(transfer, TransferEvent(TransferEvent::kData));
    return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    std::shared_ptr<Transfer> transfer = static_cast<Transfer*>(user)->shared_from_this();
    if (transfer->cancelled.load())
        return 1;
    if (uploadTotal > 0 && uploaded != transfer->lastUploaded && !transfer->responseSent)
    {
        transfer->lastUploaded = uploaded;
        TransferEvent event(TransferEvent::kSent);
        event.written = static_cast<uint32_t>(uploaded);
        event.toWrite = static_cast<uint32_t>(uploadTotal);
        PostEvent(transfer, std::move(event));
    }
    return 0;
}

void TransferWorker::Complete(const std::shared_ptr<Transfer>& transfer, CURLcode result)
{
    if (transfer->cancelled.load())
        return;
    if (result == CURLE_OK || transfer->statusRefused)
        SendResponse(transfer);
    if (transfer->statusRefused)
        return; // the main thread reports the status and cancels
    if (result == CURLE_OK)
    {
        PostEvent(transfer, TransferEvent(TransferEvent::kFinished));
        return;
    }
    TransferEvent event(TransferEvent::kFailed);
    event.text = transfer->headers.IsTooLarge() ? "The response headers are too large." : curl_easy_strerror(result);
    PostEvent(transfer, std::move(event));
}

// Grows the body by the bytes that arrived; the first reservation follows the announced length up
// to a cap, so a header cannot make it reserve gigabytes.
bool AppendBody(OvrinWWWConnectionDelegate& connection, const std::deque<std::vector<uint8_t>>& blocks)
{
    BodyBuffer& data = connection.data;
    if (data.Capacity() == 0)
    {
        const size_t announced = connection.estimatedLength != 0 ? connection.estimatedLength : 1024;
        data.Reserve(std::min(announced, GetWWWConnectionSettings().maxBodyReservation));
    }
    for (const std::vector<uint8_t>& block : blocks)
    {
        if (!data.Append(block.data(), block.size()))
            return false;
    }
    return true;
}

// Main thread: hands the queued events to the owner in order; stops as soon as the connection
// went away or was cancelled, which any callback may do.
void DeliverEvents(const std::shared_ptr<Transfer>& transfer)
{
    std::deque<TransferEvent> events;
    {
        std::lock_guard<std::mutex> lock(transfer->mutex);
        events.swap(transfer->events);
        transfer->deliveryQueued = false;
    }
    std::deque<std::vector<uint8_t>> arrived;
    for (TransferEvent& event : events)
    {
        OvrinWWWConnectionDelegate* connection = transfer->connection;
        if (connection == nullptr)
            return;
        const WWWConnectionCallbacks& callbacks = *connection->callbacks;
        void* owner = connection->udata;
        switch (event.kind)
        {
        case TransferEvent::kResponse:
        {
            connection->status = event.status;
            connection->estimatedLength = event.expectedLength;
            if (event.isHTTP)
                connection->responseHeader = event.text;
            if (static_cast<uint32_t>(event.status - 200) >= 100)
            {
                if (callbacks.statusError != nullptr)
                    callbacks.statusError(owner, event.status, HTTPStatusReasonPhrase(event.status));
                if (transfer->connection == nullptr)
                    return;
                std::shared_ptr<Transfer> keep = transfer;
                connection->Cancel();
                // The response still reaches the owner, as the platform reports it.
                if (callbacks.receivedResponse != nullptr)
                    callbacks.receivedResponse(owner, event.status, event.expectedLength,
                                               event.isHTTP ? event.text.c_str() : nullptr);
                return;
            }
            if (callbacks.receivedResponse != nullptr)
                callbacks.receivedResponse(owner, event.status, event.expectedLength,
                                           event.isHTTP ? event.text.c_str() : nullptr);
            break;
        }
        case TransferEvent::kData:
        {
            {
                std::lock_guard<std::mutex> lock(transfer->mutex);
                arrived.swap(transfer->pendingBlocks);
            }
            if (arrived.empty())
                break; // taken with an earlier marker
            size_t count = 0;
            for (const std::vector<uint8_t>& block : arrived)
                count += block.size();
            const bool tooLarge = connection->data.Size() + count > static_cast<size_t>(std::numeric_limits<int32_t>::max());
            if (tooLarge || !AppendBody(*connection, arrived))
            {
                connection->Cancel();
                if (callbacks.failed != nullptr)
                    callbacks.failed(owner, "The response body is too large.");
                return;
            }
            for (std::vector<uint8_t>& block : arrived)
                SpareBodyBlocks::Instance().Give(block);
            arrived.clear();
            if (callbacks.receivedData != nullptr)
                callbacks.receivedData(owner, static_cast<uint32_t>(connection->data.Size()), connection->estimatedLength);
            if (transfer->connection != nullptr && transfer->connection->shouldAbort)
            {
                transfer->connection->Cancel();
                return;
            }
            break;
        }
        case TransferEvent::kSent:
            if (callbacks.sentBodyData != nullptr)
                callbacks.sentBodyData(owner, event.written, event.toWrite);
            break;
        case TransferEvent::kFinished:
            connection->transfer.reset();
            transfer->connection = nullptr;
            if (callbacks.finished != nullptr)
                callbacks.finished(owner);
            return;
        case TransferEvent::kFailed:
            connection->transfer.reset();
            transfer->connection = nullptr;
            if (callbacks.failed != nullptr)
                callbacks.failed(owner, event.text.c_str());
            return;
        }
    }
}

// Main thread: queues a failure for a request that could not be made, so that the owner hears
// of it like of any other failure, after the start call returned.
void FailLater(const std::shared_ptr<Transfer>& transfer, const char* text)
{
    TransferEvent event(TransferEvent::kFailed);
    event.text = text;
    PostEvent(transfer, std::move(event));
}

bool IsContentLength(const std::string& name)
{
    return strcasecmp(name.c_str(), "Content-Length") == 0;
}

OvrinWWWConnectionDelegate* StartConnection(void* owner, const WWWConnectionCallbacks* callbacks,
                                            const WWWHeaderList& headers, const char* url, const void* body,
                                            int32_t length, bool post)
{
    auto* connection = new OvrinWWWConnectionDelegate();
    connection->udata = owner;
    connection->callbacks = callbacks;
    auto transfer = std::make_shared<Transfer>();
    transfer->connection = connection;
    connection->transfer = transfer;

    const std::string address = url != nullptr ? url : "";
    if (!SplitCredentialsFromURL(address, connection->url, connection->user, connection->password))
    {
        connection->url = address;
        FailLater(transfer, "bad URL");
        return connection;
    }
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    if (easy == nullptr)
    {
        FailLater(transfer, "Out of memory");
        return connection;
    }
    curl_easy_setopt(easy, CURLOPT_URL, connection->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024); // fewer, larger chunks: each crosses threads
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    const WWWConnectionSettings& settings = GetWWWConnectionSettings();
    if (!settings.certificateAuthorityFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, settings.certificateAuthorityFile.c_str());
    // Credentials answer a challenge only where they cannot be read on the way.
    if (IsHTTPS(connection->url) && !connection->user.empty() && !connection->password.empty())
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, connection->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connection->password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    for (const auto& [name, value] : headers)
    {
        if (post && IsContentLength(name))
            continue; // the body's own length goes instead
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, line.c_str());
    }
    if (post)
    {
        // The platform sends the body at once, without waiting for a continue answer.
        transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(length));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->requestHeaders);
    TransferWorker::Instance().Start(transfer);
    return connection;
}
}

bool HTTPResponseHeaderReader::AddLine(std::string_view line)
{
    m_Bytes += line.size();
    if (m_TooLarge || m_Bytes > m_MaxBytes)
    {
        m_TooLarge = true;
        return false;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/")
    {
        m_Fields.clear();
        return true;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return true;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    for (auto& [existing, existingValue] : m_Fields)
    {
        if (existing.size() == name.size() && strncasecmp(existing.data(), name.data(), name.size()) == 0)
        {
            existingValue.append(", ").append(value);
            return true;
        }
    }
    m_Fields.emplace_back(std::string(name), std::string(value));
    return true;
}

std::string HTTPResponseHeaderReader::Text() const
{
    std::string text;
    text.reserve(1024);
    for (const auto& [name, value] : m_Fields)
        text.append(name).append(": ").append(value).append("\n");
    return text;
}

bool SplitCredentialsFromURL(const std::string& url, std::string& withoutCredentials, std::string& user,
                             std::string& password)
{
    user.clear();
    password.clear();
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return false;
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
    char* part = nullptr;
    bool hadCredentials = false;
    for (auto [which, into] : {std::pair{CURLUPART_USER, &user}, std::pair{CURLUPART_PASSWORD, &password}})
    {
        if (ok && curl_url_get(parsed, which, &part, CURLU_URLDECODE) == CURLUE_OK)
        {
            *into = part;
            curl_free(part);
            part = nullptr;
            hadCredentials = true;
            curl_url_set(parsed, which, nullptr, 0);
        }
    }
    if (ok && !hadCredentials)
        withoutCredentials = url; // nothing to take out: the text as given
    else if (ok && curl_url_get(parsed, CURLUPART_URL, &part, 0) == CURLUE_OK)
    {
        withoutCredentials = part;
        curl_free(part);
    }
    else
        ok = false;
    curl_url_cleanup(parsed);
    return ok;
}

OvrinWWWConnectionDelegate* OvrinWWWConnectionGet(void* owner, const WWWConnectionCallbacks* callbacks,
                                                  const WWWHeaderList& headers, const char* url)
{
    return StartConnection(owner, callbacks, headers, url, nullptr, 0, false);
}

OvrinWWWConnectionDelegate* OvrinWWWConnectionPost(void* owner, const WWWConnectionCallbacks* callbacks,
                                                   const WWWHeaderList& headers, const char* url,
                                                   const void* body, int32_t length)
{
    return StartConnection(owner, callbacks, headers, url, body, length < 0 ? 0 : length, true);
}

void OvrinWWWConnectionDestroy(OvrinWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    connection->Cancel();
    delete connection;
}

const uint8_t* OvrinWWWConnectionBytes(const OvrinWWWConnectionDelegate* connection)
{
    return connection->data.Bytes();
}

uint32_t OvrinWWWConnectionLength(const OvrinWWWConnectionDelegate* connection)
{
    return static_cast<uint32_t>(connection->data.Size());
}

size_t OvrinWWWConnectionReservedBytes(const OvrinWWWConnectionDelegate* connection)
{
    return connection->data.Capacity();
}

const char* OvrinWWWConnectionURL(const OvrinWWWConnectionDelegate* connection)
{
    return connection->url.c_str();
}

void OvrinWWWConnectionAbort(OvrinWWWConnectionDelegate* connection)
{
    connection->shouldAbort = true;
}

WWWConnectionSettings& GetWWWConnectionSettings()
{
    static WWWConnectionSettings s_Settings;
    return s_Settings;
}

const char* HTTPStatusReasonPhrase(int32_t status)
{
    static const std::pair<int32_t, const char*> kPhrases[] = {
        {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"}, {202, "accepted"},
        {203, "non-authoritative information"}, {204, "no content"}, {205, "reset content"}, {206, "partial content"},
        {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"}, {303, "see other"}, {304, "not modified"},
        {305, "needs proxy"}, {307, "temporarily redirected"}, {308, "permanent redirect"}, {400, "bad request"},
        {401, "unauthorized"}, {402, "payment required"}, {403, "forbidden"}, {404, "not found"},
        {405, "method not allowed"}, {406, "unacceptable"}, {407, "proxy authentication required"},
        {408, "request timed out"}, {409, "conflict"}, {410, "no longer exists"}, {411, "length required"},
        {412, "precondition failed"}, {413, "request too large"}, {414, "requested URL too long"},
        {415, "unsupported media type"}, {416, "requested range not satisfiable"}, {417, "expectation failed"},
        {429, "too many requests"}, {500, "internal server error"}, {501, "unimplemented"}, {502, "bad gateway"},
        {503, "service unavailable"}, {504, "gateway timed out"}, {505, "unsupported version"},
    };
    for (const auto& [code, phrase] : kPhrases)
    {
        if (code == status)
            return phrase;
    }
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    if (status >= 500 && status < 600)
        return "server error";
    return "unknown";
}
