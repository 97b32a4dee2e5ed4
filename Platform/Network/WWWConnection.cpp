/*
 * Runs HTTP, HTTPS and file requests on one background libcurl thread and reports their progress
 * to callbacks on the main thread. A request is checked and set up on the main thread, then handed
 * to the worker, whose libcurl callbacks collect headers, append the body and queue events. The
 * first queued event schedules a run-loop delivery, which hands the events to the owner in order.
 * Each side keeps its own fields; the event queue and the published body size cross over under the
 * transfer's mutex, and cancellation through an atomic flag. Cancelling cuts the link to the
 * connection at once, while the worker frees the libcurl handle later.
 */
#include "Platform/Network/WWWConnection.h"
#include "Platform/Network/WWWTransfer.h"

#include "Platform/Application/RunLoop.h"
#include "Platform/System/SystemFolders.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>
#include <thread>
#include <utility>

namespace
{
// The address space of the body that ended last, its pages given back lazily (MADV_FREE): the next
// body reuses them without the kernel clearing them again, unless memory ran short meanwhile.
// Those of a body up to this size are kept.
constexpr size_t kPagesKeptBytes = 256 * 1024;
struct SpareBodySpace
{
    // Guards both fields below. A body's last reference may go on the main thread or on the
    // worker, so either can get here.
    std::mutex mutex;
    uint8_t* bytes = nullptr;
    // How many bytes from the start are already readable and writable, so the next body can skip
    // mprotect up to there.
    size_t writable = 0;

    static SpareBodySpace& Instance()
    {
        static SpareBodySpace& spare = *new SpareBodySpace(); // used by the worker until exit
        return spare;
    }
};
}

namespace wwwtransfer
{
// Offers the mapping as the process's single spare before unmapping it. If a spare is already
// held, this one goes back to the system. A buffer that never got any room has nothing to give.
BodyBuffer::~BodyBuffer()
{
    if (m_Bytes == nullptr)
        return;
    SpareBodySpace& spare = SpareBodySpace::Instance();
    {
        std::lock_guard<std::mutex> lock(spare.mutex);
        if (spare.bytes == nullptr)
        {
            // A small body's pages stay as they are: giving them back costs more than the next
            // body's write over them.
            if (m_Writable > kPagesKeptBytes)
                madvise(m_Bytes, m_Writable, MADV_FREE);
            spare.bytes = m_Bytes;
            spare.writable = m_Writable;
            return;
        }
    }
    munmap(m_Bytes, m_Reserved);
}

// Copies count bytes to offset at, committing more room first when needed. The whole address range
// is reserved up front and only made accessible piece by piece, so the bytes never move and a
// pointer the main thread holds stays valid while the worker appends. False means the body would
// pass the limit or the system refused memory.
bool BodyBuffer::Write(size_t at, const uint8_t* bytes, size_t count, size_t firstCommit)
{
    // libcurl hands an empty body over as a call with no bytes, before any room exists.
    if (count == 0)
        return true;
    // Written as a subtraction so that at + count cannot overflow. It relies on at never exceeding
    // kLargestBody, which holds because OnBody passes the sum of the writes accepted so far.
    if (count > kLargestBody - at)
        return false;
    const size_t committed = Committed();
    if (at + count > committed)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Rounded up to whole pages. Every buffer computes the same size, which is why the spare
        // carries no reservation size of its own.
        const size_t reserved = (kLargestBody + page - 1) / page * page;
        if (m_Bytes == nullptr)
        {
            SpareBodySpace& spare = SpareBodySpace::Instance();
            std::lock_guard<std::mutex> lock(spare.mutex);
            // Takes the spare, if there is one, and leaves null behind, so two buffers can never
            // share a mapping.
            std::swap(m_Bytes, spare.bytes);
            m_Writable = std::exchange(spare.writable, 0);
            m_Reserved = reserved;
        }
        if (m_Bytes == nullptr)
        {
            // PROT_NONE with MAP_NORESERVE claims addresses only; memory becomes usable through
            // the mprotect below.
            void* bytesMapped = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (bytesMapped == MAP_FAILED)
                return false;
            // Large pages: a first touch of fresh memory is what a download of many megabytes
            // otherwise spends most of its time on.
            madvise(bytesMapped, reserved, MADV_HUGEPAGE);
            m_Bytes = static_cast<uint8_t*>(bytesMapped);
            m_Reserved = reserved;
        }
        // Doubling keeps the number of mprotect calls small. With 4096-byte pages and a
        // firstCommit of 1024, a first write of 500 bytes commits 4096; a further 5000 bytes need
        // 5500, so the commit grows to 8192.
        size_t grown = std::max(at + count, committed == 0 ? firstCommit : 2 * committed);
        grown = std::min((grown + page - 1) / page * page, m_Reserved);
        // A reused mapping may already be writable beyond this point, and then no system call is
        // needed.
        if (grown > m_Writable)
        {
            if (mprotect(m_Bytes, grown, PROT_READ | PROT_WRITE) != 0)
                return false;
            m_Writable = grown;
        }
        // Atomic because OvrinWWWConnectionReservedBytes may read it from the main thread. Relaxed
        // order is enough, as the bytes themselves are published under the transfer's mutex.
        m_Committed.store(grown, std::memory_order_relaxed);
    }
    std::memcpy(m_Bytes + at, bytes, count);
    return true;
}

// Appends an event and schedules a delivery unless one is already pending. The lambda holds a
// reference, so the transfer outlives the wait even when the connection is gone.
void PostEvent(const std::shared_ptr<Transfer>& transfer, TransferEvent event)
{
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(transfer->mutex);
        // A data event carries no size; it only marks that bodyPublished grew. Neighbouring
        // markers therefore merge: three chunks arriving before a delivery leave one marker. A
        // marker following another kind of event is kept, so the order stays intact.
        if (event.kind != TransferEvent::kData || transfer->events.empty() ||
            transfer->events.back().kind != TransferEvent::kData)
            transfer->events.push_back(std::move(event));
        queue = !transfer->deliveryQueued;
        transfer->deliveryQueued = true;
    }
    if (queue)
        RunLoopPerformLater([transfer] { DeliverEvents(transfer); });
}
}

namespace
{
using namespace wwwtransfer;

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

    // May be called from any thread. The wake-up also counts when the worker is not polling yet,
    // because libcurl then makes the next poll return at once.
    void Start(std::shared_ptr<Transfer> transfer)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Starting.push_back(std::move(transfer));
        }
        curl_multi_wakeup(m_Multi);
    }
    // Lets the worker notice a cancelled transfer now instead of when its poll times out.
    void WakeUp() { curl_multi_wakeup(m_Multi); }

private:
    // The multi handle must exist before the thread starts, since Run reads m_Multi without a
    // lock.
    TransferWorker()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_Multi = curl_multi_init();
        std::thread([this] { Run(); }).detach();
    }

    // One pass adopts new transfers, moves data, reports the finished ones, drops the cancelled
    // ones and then sleeps. The sleep ends on socket activity, a libcurl timer, a wake-up or after
    // one second.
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
        // Swapping the list out keeps the lock short, so Start never waits behind libcurl calls.
        std::vector<std::shared_ptr<Transfer>> starting;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            starting.swap(m_Starting);
        }
        for (std::shared_ptr<Transfer>& transfer : starting)
        {
            // Cancelled before it began: the handle never joined the multi handle, so it is freed
            // without being removed from it.
            if (transfer->cancelled.load())
            {
                transfer->FreeHandle();
                continue;
            }
            curl_multi_add_handle(m_Multi, transfer->easy);
            // This reference keeps the Transfer alive while libcurl holds raw pointers to it as
            // callback data. Its removal must go together with taking the handle out of the multi
            // handle.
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
            // A copy, because erasing the list entry drops the reference that entry held.
            std::shared_ptr<Transfer> transfer = *found;
            m_Running.erase(found);
            // Read before the handle is removed: libcurl's message does not survive
            // curl_multi_remove_handle.
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(m_Multi, transfer->easy);
            // Runs before FreeHandle because it still asks the easy handle for the scheme, status
            // and length.
            Complete(transfer, result);
            transfer->FreeHandle();
        }
    }

    // Drops cancelled transfers without an event, as their owner has already let go. This also
    // reaches one that is stalled and gets no callbacks.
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

    // Driven by the worker thread alone; other threads only call curl_multi_wakeup on it.
    CURLM* m_Multi = nullptr;
    // Guards m_Starting only.
    std::mutex m_Mutex;
    std::vector<std::shared_ptr<Transfer>> m_Starting;
    std::vector<std::shared_ptr<Transfer>> m_Running; // worker only
};

bool IsHTTPS(const std::string& url)
{
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

// Whether the transfer spoke HTTP (a file address does not).
bool IsHTTPTransfer(CURL* easy)
{
    const char* scheme = nullptr;
    curl_easy_getinfo(easy, CURLINFO_SCHEME, &scheme);
    return scheme != nullptr && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0);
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
    event.isHTTP = IsHTTPTransfer(transfer->easy);
    // A file has no status, so it is reported as 200 and passes the success test on both threads.
    event.status = 200;
    if (event.isHTTP)
    {
        event.status = static_cast<int32_t>(code);
        // Stays -1 when the server announced no length. That and an announced length of zero both
        // reach the owner as 0.
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // A length that does not fit the 32-bit field reads as not announced.
        event.expectedLength = length > 0 && length <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(length) : 0;
        event.text = transfer->headers.Text();
        // The unsigned cast turns two comparisons into one: 200 to 299 give 0 to 99 and pass, 404
        // gives 204 and is refused, and 199 wraps to 4294967295 and is refused too. DeliverEvents
        // repeats this test and must agree with it.
        transfer->statusRefused = static_cast<uint32_t>(event.status - 200) >= 100;
    }
    PostEvent(transfer, std::move(event));
}

// Called by libcurl on the worker throughout a transfer. A non-zero return aborts it, which is how
// a cancellation stops a running request between chunks.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    std::shared_ptr<Transfer> transfer = static_cast<Transfer*>(user)->shared_from_this();
    if (transfer->cancelled.load())
        return 1;
    // Only requests with a body report here, only when the count moved, and not once the response
    // was sent, so the owner never hears of upload progress after the response.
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

// Turns libcurl's result into the last event. A transfer queues kFinished or kFailed or, for a
// refused status, neither. A cancelled one stays silent.
void TransferWorker::Complete(const std::shared_ptr<Transfer>& transfer, CURLcode result)
{
    if (transfer->cancelled.load())
        return;
    // libcurl takes a connection that closes after a status line for a response without a body.
    if (result == CURLE_OK && !transfer->headerSectionEnded && IsHTTPTransfer(transfer->easy))
    {
        TransferEvent event(TransferEvent::kFailed);
        event.text = "The response ended before its header section was complete.";
        PostEvent(transfer, std::move(event));
        return;
    }
    // A response without a body never reached OnBody, so its response event is sent here.
    if (result == CURLE_OK || transfer->statusRefused)
        SendResponse(transfer);
    // Tested after SendResponse, because that call may be what sets the flag. A 404 with an empty
    // body ends as CURLE_OK yet must not report kFinished; one with a body ends in a write error,
    // since OnBody returned 0, and must not report kFailed.
    if (transfer->statusRefused)
        return; // the main thread reports the status and cancels
    if (result == CURLE_OK)
    {
        PostEvent(transfer, TransferEvent(TransferEvent::kFinished));
        return;
    }
    TransferEvent event(TransferEvent::kFailed);
    // A request that began as https gets this code when a redirect leads to another scheme,
    // because CURLOPT_REDIR_PROTOCOLS_STR then allows https alone.
    const bool redirectRefused = result == CURLE_UNSUPPORTED_PROTOCOL && transfer->httpsOnly;
    // When a callback stops the transfer, libcurl reports only a general write error, so the flags
    // those callbacks left behind supply the real reason and are asked first.
    event.text = transfer->headers.IsTooLarge() ? "The response headers are too large."
                 : transfer->bodyTooLarge     ? "The response body is too large."
                 : redirectRefused            ? "An https request is not redirected to an address that is not https."
                                              : curl_easy_strerror(result);
    PostEvent(transfer, std::move(event));
}

// Main thread: queues a failure for a request that could not be made, so that the owner hears
// of it like of any other failure, after the start call returned.
void FailLater(const std::shared_ptr<Transfer>& transfer, const char* text)
{
    TransferEvent event(TransferEvent::kFailed);
    // The event keeps its own copy, so a caller may pass the text of a local string.
    event.text = text;
    PostEvent(transfer, std::move(event));
}

// Headers that frame the request or name its server: the layer's own, never the caller's.
bool IsHeaderTheLayerSets(const std::string& name)
{
    // StartConnection skips these names silently instead of failing the request. The comparison
    // ignores case, as header names do.
    for (const char* own : {"Host", "Content-Length", "Transfer-Encoding", "Connection"})
    {
        if (strcasecmp(name.c_str(), own) == 0)
            return true;
    }
    return false;
}

bool IsHeaderToken(const std::string& name)
{
    if (name.empty())
        return false;
    // The unsigned type matters: passing a negative char to isalnum is undefined.
    for (const unsigned char c : name)
    {
        if (!std::isalnum(c) && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr)
            return false;
    }
    return true;
}

// Why the caller's headers cannot go onto the wire as they are; empty when they can. A line break
// in a name or value would end the header early and let the rest pose as headers of its own, or
// as a second request.
std::string CheckRequestHeaders(const WWWHeaderList& headers)
{
    for (const auto& [name, value] : headers)
    {
        if (!IsHeaderToken(name))
            return "A request header name holds characters a header name cannot hold.";
        // The explicit length of 3 keeps the NUL in the set; a plain literal would end before it.
        if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "The value of the request header \"" + name + "\" holds a line break or a NUL.";
    }
    return {};
}

// The folders a file address may reach: the application's data, the persistent and cache folders
// and the temporary folder; content never reads the rest of the machine.
std::vector<std::filesystem::path> FolderFileAddressesMayReach()
{
    std::vector<std::filesystem::path> folders;
    const std::string bundle = GetApplicationBundlePath();
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    // The list is built completely before the first pass, so the last entry sees the error of
    // temp_directory_path and not one set inside the loop.
    for (const std::filesystem::path& folder :
         {bundle.empty() ? std::filesystem::path() : std::filesystem::path(bundle) / "Data",
          std::filesystem::path(GetDocumentsDirectory()), std::filesystem::path(GetCachesDirectory()),
          error ? std::filesystem::path() : temporary})
    {
        // An empty folder must not get through: it would count as a prefix of every path when
        // ReachableFileAddress compares elements.
        if (folder.empty() || !folder.is_absolute())
            continue;
        // Resolved the same way as the requested file, so a folder that is itself reached through
        // a link still matches. A folder that does not exist yet is accepted as well.
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, error);
        if (!error)
            folders.push_back(resolved);
    }
    return folders;
}

bool IsFileAddress(const std::string& url)
{
    return strncasecmp(url.c_str(), "file:", 5) == 0;
}

// The address to hand libcurl for a file address: the file it names with links, "." and ".."
// resolved, when that lies inside a folder file addresses may reach; empty otherwise. Handing on
// the resolved path means libcurl opens exactly the file that was checked.
std::string ReachableFileAddress(const std::string& url)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return {};
    char* host = nullptr;
    char* path = nullptr;
    std::string file;
    // The path is decoded before it is checked, so an escaped "%2e%2e" is resolved as ".." like a
    // plain one.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
    {
        // An address without a host, with an empty one or with localhost means this machine. Any
        // other host leaves file empty and the address is refused.
        const bool local = curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK ||
                           strcasecmp(host, "localhost") == 0 || host[0] == '\0';
        if (local)
            file = path;
    }
    curl_free(host);
    curl_free(path);
    curl_url_cleanup(parsed);
    if (file.empty() || file.front() != '/')
        return {};
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
    if (error)
        return {};
    for (const std::filesystem::path& folder : FolderFileAddressesMayReach())
    {
        // Compares whole path elements, not characters: the folder /a/Data contains /a/Data/x but
        // not /a/Database/x, which a text prefix test would accept. Reaching the folder's end
        // means the file lies inside it.
        const auto [folderEnd, inResolved] =
            std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
        if (folderEnd != folder.end())
            continue;
        std::string address = "file://";
        // The path was decoded above, so characters with a meaning in a URL are escaped again. A
        // file named "a b#1" becomes "a%20b%231"; otherwise libcurl would take "#1" for a
        // fragment.
        for (const unsigned char c : resolved.string())
        {
            if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr)
                address += static_cast<char>(c);
            else
            {
                char escaped[4];
                std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
                address += escaped;
            }
        }
        return address;
    }
    return {};
}

// Builds the connection and its transfer, checks the request and hands it to the worker. The
// result is never null: each failure here arrives later through the failed callback, so the caller
// has one path to handle and always a connection to destroy.
OvrinWWWConnectionDelegate* StartConnection(void* owner, const WWWConnectionCallbacks* callbacks,
                                            const WWWHeaderList& headers, const char* url, const void* body,
                                            int32_t length, bool post)
{
    auto* connection = new OvrinWWWConnectionDelegate();
    connection->udata = owner;
    // Kept by pointer, so the caller's table must outlive the connection.
    connection->callbacks = callbacks;
    auto transfer = std::make_shared<Transfer>();
    // A plain pointer back, used on the main thread only and cleared by Cancel or the final event.
    // A shared one would form a cycle with connection->transfer.
    transfer->connection = connection;
    // Starts as the upper bound for the first commit; OnBody lowers it once the announced length
    // is known.
    transfer->firstBodyCommit = GetWWWConnectionSettings().maxBodyReservation;
    connection->transfer = transfer;
    // The connection shares the body, so the bytes stay readable after the transfer has finished
    // and been released.
    connection->body = transfer->body;

    const std::string address = url != nullptr ? url : "";
    if (!SplitCredentialsFromURL(address, connection->url, connection->user, connection->password))
    {
        connection->url = address;
        FailLater(transfer, "bad URL");
        return connection;
    }
    const std::string headerError = CheckRequestHeaders(headers);
    if (!headerError.empty())
    {
        FailLater(transfer, headerError.c_str());
        return connection;
    }
    std::string requested = connection->url;
    const bool fileAddress = IsFileAddress(requested);
    if (fileAddress)
    {
        // Only the address given to libcurl changes; connection->url keeps the text the caller
        // asked for.
        requested = ReachableFileAddress(requested);
        if (requested.empty())
        {
            FailLater(transfer, "A file address may only reach the data, persistent, cache and temporary folders.");
            return connection;
        }
    }
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    if (easy == nullptr)
    {
        FailLater(transfer, "Out of memory");
        return connection;
    }
    curl_easy_setopt(easy, CURLOPT_URL, requested.c_str());
    // Only an address checked as a file address may be read as one, however libcurl spells schemes.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, fileAddress ? "file" : "http,https");
    // A redirect must not carry an https request's headers and body on into the clear.
    transfer->httpsOnly = IsHTTPS(requested);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, transfer->httpsOnly ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024); // fewer, larger chunks: each crosses threads
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // libcurl leaves the progress callback out unless this is 0, and both cancellation and upload
    // progress depend on OnProgress.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    const WWWConnectionSettings& settings = GetWWWConnectionSettings();
    // These limit connecting and stalling, not the total time: a long download may go on as long
    // as it stays above the minimum speed.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.lowSpeedSeconds);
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
        if (IsHeaderTheLayerSets(name))
            continue; // a POST sends its body's own length
        // libcurl reads "Name:" as an order to remove that header. The form "Name;" is how a
        // header with an empty value gets sent.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, line.c_str());
    }
    if (post)
    {
        // The platform sends the body at once, without waiting for a continue answer.
        transfer->requestHeaders = curl_slist_append(transfer->requestHeaders, "Expect:");
        // Must come before CURLOPT_COPYPOSTFIELDS, which copies as many bytes as were set here and
        // would otherwise measure the body as text. The copy lets the caller free its body once
        // this function returns.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(length));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body);
    }
    // libcurl does not copy the list, so it is held by the transfer for as long as the handle may
    // use it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->requestHeaders);
    // The last step: from here on the easy handle belongs to the worker and must not be touched on
    // this thread.
    TransferWorker::Instance().Start(transfer);
    return connection;
}
}

// Main thread. Cuts both links between connection and transfer, so an event already queued finds
// no connection and is dropped. The worker still holds its own reference and frees the handle when
// it sees the flag. Calling this again, or after the final event, does nothing.
void OvrinWWWConnectionDelegate::Cancel()
{
    if (transfer == nullptr)
        return;
    transfer->cancelled.store(true);
    transfer->connection = nullptr;
    transfer.reset();
    TransferWorker::Instance().WakeUp();
}

namespace wwwtransfer
{
size_t OnHeader(char* bytes, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(bytes, size * count);
    // Each response (a redirect's, an interim one, the final one) begins with its status line and
    // ends its header section with an empty line.
    if (line.substr(0, 5) == "HTTP/")
        transfer.headerSectionEnded = false;
    else if (line == "\r\n" || line == "\n")
        transfer.headerSectionEnded = true;
    // Any count other than the line's size makes libcurl abort, which is how oversized headers end
    // the transfer.
    return transfer.headers.AddLine(line) ? line.size() : 0;
}

// Appends a chunk on the worker and announces it. Returning less than was offered makes libcurl
// end the transfer with a write error, which Complete then interprets.
size_t OnBody(char* bytes, size_t size, size_t count, void* user)
{
    std::shared_ptr<Transfer> transfer = static_cast<Transfer*>(user)->shared_from_this();
    if (transfer->cancelled.load())
        return 0;
    // Sent before anything is stored, so the owner hears of the response ahead of its data.
    SendResponse(transfer);
    if (transfer->statusRefused)
        return 0; // the body of a refused response is not wanted
    const size_t length = size * count;
    if (transfer->bodyReceived == 0)
    {
        // The first commit follows the announced length up to a cap, so a header cannot make it
        // commit gigabytes.
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // With a cap of 1 MiB, an announced 300 KiB commits 300 KiB, an announced 2 GiB commits 1
        // MiB, and an unannounced length commits 1 KiB, before rounding to pages.
        transfer->firstBodyCommit = std::min(announced > 0 ? static_cast<size_t>(announced) : size_t(1024),
                                             transfer->firstBodyCommit);
    }
    if (!transfer->body->Write(transfer->bodyReceived, reinterpret_cast<const uint8_t*>(bytes), length,
                               transfer->firstBodyCommit))
    {
        transfer->bodyTooLarge = true;
        return 0;
    }
    transfer->bodyReceived += length;
    {
        std::lock_guard<std::mutex> lock(transfer->mutex);
        // Published under the mutex after the copy, so a reader that sees the new size also sees
        // the bytes. It must precede the marker: a marker delivered first would find the old size,
        // and the last chunk could be missed before kFinished.
        transfer->bodyPublished = transfer->bodyReceived;
    }
    PostEvent(transfer, TransferEvent(TransferEvent::kData));
    return size * count;
}

// Main thread: hands the queued events to the owner in order; stops as soon as the connection
// went away or was cancelled, which any callback may do.
void DeliverEvents(const std::shared_ptr<Transfer>& transfer)
{
    std::deque<TransferEvent> events;
    {
        std::lock_guard<std::mutex> lock(transfer->mutex);
        events.swap(transfer->events);
        // Cleared under the same lock as the swap, so an event added from now on schedules a
        // delivery of its own. The callbacks below run without the lock, and the worker can keep
        // posting.
        transfer->deliveryQueued = false;
    }
    for (TransferEvent& event : events)
    {
        // Read anew for each event, since the previous callback may have cancelled or destroyed
        // the connection. The events left over are then discarded.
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
            // A refused status reports statusError, then receivedResponse, and nothing more;
            // neither finished nor failed follows.
            if (static_cast<uint32_t>(event.status - 200) >= 100)
            {
                if (callbacks.statusError != nullptr)
                    callbacks.statusError(owner, event.status, HTTPStatusReasonPhrase(event.status));
                // The owner may have cancelled or destroyed the connection in statusError, and the
                // local pointer must not be used then.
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
            size_t published = 0;
            {
                std::lock_guard<std::mutex> lock(transfer->mutex);
                published = transfer->bodyPublished;
            }
            // The size is read at delivery time, so it may already include a later chunk whose
            // marker is still to come. If 300 bytes were marked and 200 more were published
            // meanwhile, the first marker reports 500 and the next finds nothing new.
            if (published == connection->deliveredSize)
                break; // taken with an earlier marker
            connection->deliveredSize = published;
            // Passes the total received so far, not the size of the latest chunk.
            if (callbacks.receivedData != nullptr)
                callbacks.receivedData(owner, static_cast<uint32_t>(published), connection->estimatedLength);
            // Goes through transfer->connection again because receivedData may have destroyed the
            // connection. An abort ends without a finished or failed callback.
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
            // Both links are cut before the callback, so an owner that cancels or destroys the
            // connection inside it finds nothing left to stop. The body stays with the connection.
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
}

// Takes one raw header line; false means the size limit was passed, and it stays false from then
// on. The byte count is not reset by a new status line, so a chain of redirects shares one
// allowance.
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
        // A new status line starts another response, so the fields of a redirect or interim answer
        // are dropped and only the last response's remain.
        m_Fields.clear();
        return true;
    }
    const size_t colon = line.find(':');
    // The empty line that ends the section and lines without a name are accepted but not stored.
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
            // A repeated field is joined to the first under the first one's spelling: "Vary: a"
            // and then "vary: b" become "Vary: a, b".
            existingValue.append(", ").append(value);
            return true;
        }
    }
    m_Fields.emplace_back(std::string(name), std::string(value));
    return true;
}

// Gives one "name: value" line per field in order of first arrival, without the status line.
std::string HTTPResponseHeaderReader::Text() const
{
    std::string text;
    text.reserve(1024);
    for (const auto& [name, value] : m_Fields)
        text.append(name).append(": ").append(value).append("\n");
    return text;
}

// Takes user and password out of an address and decodes them: credentials written as u:p%40q give
// the user u and the password p@q. On failure both are empty and withoutCredentials is left alone,
// so StartConnection fills in the address itself.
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
            // Setting a part to null removes it, so the address put together below no longer
            // contains it.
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
    // A negative length becomes 0, because libcurl takes -1 as a request to measure the body as
    // text.
    return StartConnection(owner, callbacks, headers, url, body, length < 0 ? 0 : length, true);
}

// Accepts null and may be called from inside a callback: Cancel clears the transfer's pointer,
// which DeliverEvents checks before using the connection again.
void OvrinWWWConnectionDestroy(OvrinWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    connection->Cancel();
    delete connection;
}

// Null until the first data was delivered. Only the first OvrinWWWConnectionLength bytes count;
// the worker may already be writing behind them.
const uint8_t* OvrinWWWConnectionBytes(const OvrinWWWConnectionDelegate* connection)
{
    return connection->deliveredSize == 0 ? nullptr : connection->body->Bytes();
}

uint32_t OvrinWWWConnectionLength(const OvrinWWWConnectionDelegate* connection)
{
    return static_cast<uint32_t>(connection->deliveredSize);
}

// The committed room, which is rounded up to pages and grows by doubling, so it is usually larger
// than the delivered length.
size_t OvrinWWWConnectionReservedBytes(const OvrinWWWConnectionDelegate* connection)
{
    return connection->body->Committed();
}

const char* OvrinWWWConnectionURL(const OvrinWWWConnectionDelegate* connection)
{
    return connection->url.c_str();
}

// Only sets a flag. DeliverEvents acts on it after the next receivedData callback, so the transfer
// goes on until more data is delivered.
void OvrinWWWConnectionAbort(OvrinWWWConnectionDelegate* connection)
{
    connection->shouldAbort = true;
}

// One instance for the process. StartConnection reads it when a request begins, so a change
// affects later requests only.
WWWConnectionSettings& GetWWWConnectionSettings()
{
    static WWWConnectionSettings s_Settings;
    return s_Settings;
}

// Looks for the exact code first and falls back to its hundred: 404 gives "not found", 418 gives
// "client error" and 600 gives "unknown". The result is a literal, never null and not to be freed.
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
