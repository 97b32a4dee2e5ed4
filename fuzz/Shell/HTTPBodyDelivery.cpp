// Body bytes as the network hands them to a connection, in pieces of every size, with the main
// run loop's deliveries in between at points the input picks, a response of any status first and
// an owner that may abort or destroy the connection from its callbacks. Whatever reaches the owner
// is the bytes fed, in order; nothing reaches it after the connection ended or went away.
//
// Input: byte 0 picks the status and whether the response is HTTP; byte 1 the first commit of the
// body buffer (small ones make it grow often); then per step one control byte (the piece's length
// class, whether deliveries run after it, whether the owner aborts or destroys at its next data)
// followed by the piece's bytes. The end posts a finish or a failure.
//
// Slow per input by nature (about twelve thousand a second): an input feeds up to thousands of
// pieces, each copied into the body buffer and posted to the main run loop (an event and a wake-up
// write), every delivery is compared with all bytes fed so far, and an abort or a destroy wakes the
// transfer worker's thread.

#include "Platform/Application/RunLoop.h"
#include "Platform/Network/WWWTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace wwwtransfer;

namespace
{
struct Owner
{
    OvrinWWWConnectionDelegate* connection = nullptr;
    const uint8_t* fed = nullptr; // the bytes accepted so far, in order
    size_t fedCount = 0;
    uint32_t lastReceived = 0;
    bool ended = false;
    bool abortAtData = false;
    bool destroyAtData = false;

    static Owner& Of(void* owner) { return *static_cast<Owner*>(owner); }
    // Every callback: the connection still exists and has not ended.
    static Owner& Check(void* owner)
    {
        Owner& self = Of(owner);
        if (self.connection == nullptr || self.ended)
            std::abort();
        return self;
    }
    static void End(void* owner) { Check(owner).ended = true; }
};

const WWWConnectionCallbacks kCallbacks = {
    [](void* owner, int32_t status, const char* reason)
    {
        if (static_cast<uint32_t>(status - 200) < 100 || reason == nullptr)
            std::abort();
        Owner::End(owner);
    },
    [](void* owner, int32_t, uint32_t, const char*)
    {
        // A refused response still reports itself after its status error.
        Owner& self = Owner::Of(owner);
        if (self.connection == nullptr)
            std::abort();
    },
    [](void* owner, uint32_t received, uint32_t)
    {
        Owner& self = Owner::Check(owner);
        OvrinWWWConnectionDelegate* connection = self.connection;
        // What is told of is there, is what was fed, and only grows.
        if (received <= self.lastReceived || received > self.fedCount || OvrinWWWConnectionLength(connection) != received ||
            std::memcmp(OvrinWWWConnectionBytes(connection), self.fed, received) != 0)
            std::abort();
        self.lastReceived = received;
        if (self.destroyAtData)
        {
            OvrinWWWConnectionDestroy(connection);
            self.connection = nullptr;
        }
        else if (self.abortAtData)
            OvrinWWWConnectionAbort(connection);
    },
    [](void* owner, const char* error)
    {
        if (error == nullptr)
            std::abort();
        Owner::End(owner);
    },
    [](void* owner) { Owner::End(owner); },
    [](void*, uint32_t, uint32_t) {},
};

constexpr int32_t kStatuses[] = {200, 204, 299, 100, 199, 300, 304, 404, 500, 0, -1, 600};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
    (void)started;
    if (size < 2 || size > (1u << 16))
        return 0;
    const int32_t status = kStatuses[(data[0] & 0x7F) % std::size(kStatuses)];
    const bool isHTTP = (data[0] & 0x80) != 0;

    Owner owner;
    auto transfer = std::make_shared<Transfer>();
    transfer->easy = curl_easy_init(); // never performed: OnBody only asks it for the announced length
    transfer->firstBodyCommit = size_t(data[1]) * 16 + 1;
    auto* connection = new OvrinWWWConnectionDelegate();
    connection->udata = &owner;
    connection->callbacks = &kCallbacks;
    connection->transfer = transfer;
    connection->body = transfer->body;
    transfer->connection = connection;
    owner.connection = connection;

    // The response as the worker reports it, before the first body byte.
    TransferEvent response(TransferEvent::kResponse);
    response.status = isHTTP ? status : 200;
    response.isHTTP = isHTTP;
    response.text = isHTTP ? "Content-Type: application/octet-stream\n" : "";
    transfer->responseSent = true;
    transfer->statusRefused = static_cast<uint32_t>(response.status - 200) >= 100;
    PostEvent(transfer, std::move(response));

    std::vector<uint8_t> fed;
    fed.reserve(size);
    size_t at = 2;
    while (at < size)
    {
        const uint8_t control = data[at++];
        static constexpr size_t kLengths[] = {0, 1, 2, 3, 7, 64, 255, 4096};
        const size_t length = std::min(kLengths[control & 7], size - at);
        owner.abortAtData = owner.abortAtData || (control & 0x30) == 0x10;
        owner.destroyAtData = owner.destroyAtData || (control & 0x30) == 0x20;
        std::vector<char> piece(data + at, data + at + length); // libcurl's buffer: writable, not ours
        at += length;
        const size_t taken = OnBody(piece.data(), 1, length, transfer.get());
        if (taken != length && taken != 0)
            std::abort();
        if (taken == 0 && length > 0)
            break; // refused, cancelled or too large: libcurl ends the transfer
        fed.insert(fed.end(), piece.begin(), piece.end());
        owner.fed = fed.data();
        owner.fedCount = fed.size();
        if ((control & 0x40) != 0)
            RunLoopRunUntilIdle();
    }
    if (!transfer->cancelled.load())
    {
        TransferEvent end((data[size - 1] & 1) != 0 ? TransferEvent::kFinished : TransferEvent::kFailed);
        end.text = "ended by the input";
        PostEvent(transfer, std::move(end));
    }
    RunLoopRunUntilIdle();
    if (owner.connection != nullptr)
    {
        // Once every event is delivered, what the connection holds is all that was fed.
        if (!owner.ended && !transfer->cancelled.load())
            std::abort();
        if (!transfer->statusRefused && owner.lastReceived != 0 &&
            (OvrinWWWConnectionLength(owner.connection) != owner.lastReceived ||
             std::memcmp(OvrinWWWConnectionBytes(owner.connection), fed.data(), owner.lastReceived) != 0))
            std::abort();
        OvrinWWWConnectionDestroy(owner.connection);
    }
    RunLoopRunUntilIdle();
    return 0;
}
