#pragma once
// The inside of one connection of WWWConnection.h: the body the worker writes, the events it
// queues, and the connection they reach on the main thread. Only the layer itself and its fuzz
// targets include this; everyone else goes through WWWConnection.h.

#include "Platform/Network/WWWConnection.h"

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace wwwtransfer
{
// The body: address space for the largest body reserved once and committed as bytes arrive. It
// never moves, so the worker writes arriving bytes straight into it while the main thread reads
// those it was told of: no copy between the threads, and no copy when it grows.
class BodyBuffer
{
public:
    static constexpr size_t kLargestBody = size_t(std::numeric_limits<int32_t>::max());

    BodyBuffer() = default;
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;
    // Leaves the address space to the next body, or unmaps it when another body left its own.
    ~BodyBuffer();

    const uint8_t* Bytes() const { return m_Bytes; }
    // The room this body asked for.
    size_t Committed() const { return m_Committed.load(std::memory_order_relaxed); }
    // Worker: copies count bytes to offset at, committing more room first (at least firstCommit,
    // then doubling). False when the body would pass the largest size or the memory is not there.
    bool Write(size_t at, const uint8_t* bytes, size_t count, size_t firstCommit);

private:
    uint8_t* m_Bytes = nullptr;
    size_t m_Reserved = 0;
    size_t m_Writable = 0; // may exceed what this body committed when it took the spare space
    std::atomic<size_t> m_Committed{0};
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
    // The blank line that ends the current response's header section has arrived.
    bool headerSectionEnded = false;
    bool responseSent = false;
    bool statusRefused = false;
    curl_off_t lastUploaded = -1;
    // Set before the start: an https request follows redirects only to https addresses.
    bool httpsOnly = false;

    std::mutex mutex; // guards events, the blocks and deliveryQueued
    std::deque<TransferEvent> events;
    // The body, written by the worker; the main thread reads the first bodyPublished bytes, which
    // a data event marks among the other events.
    std::shared_ptr<BodyBuffer> body = std::make_shared<BodyBuffer>();
    size_t bodyPublished = 0;
    size_t bodyReceived = 0;   // worker only
    size_t firstBodyCommit = 0; // the reservation cap until the first bytes, then the first commit
    bool bodyTooLarge = false;  // worker only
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

// Worker side: queue an event and make sure one delivery is queued for the main run loop.
void PostEvent(const std::shared_ptr<Transfer>& transfer, TransferEvent event);
// libcurl's header and body callbacks of a transfer (user: the Transfer); worker side.
size_t OnHeader(char* bytes, size_t size, size_t count, void* user);
size_t OnBody(char* bytes, size_t size, size_t count, void* user);
// Main thread: hands the queued events to the owner in order; stops as soon as the connection
// went away or was cancelled, which any callback may do.
void DeliverEvents(const std::shared_ptr<Transfer>& transfer);
}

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
    std::shared_ptr<wwwtransfer::BodyBuffer> body; // the transfer's, kept after it ends
    size_t deliveredSize = 0;
    bool shouldAbort = false;
    std::shared_ptr<wwwtransfer::Transfer> transfer;

    // Stops the transfer; no callback reaches the owner afterwards.
    void Cancel();
};
