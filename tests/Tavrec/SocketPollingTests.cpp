// Asynchronous socket calls through the polling thread and the "Async I/O Pool", over loopback
// TCP connections the tests open themselves.

#include "libtavrec/os/Socket.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/SocketPolling.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/ThreadPool.h"
#include "libtavrec/vm/system/Sockets.h"
#include "tests/Tavrec/SocketPollingTests.tav.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;
using system::SocketAsyncResult;

namespace
{
// A connected loopback TCP pair: the accepted end and the client end.
struct LoopbackPair
{
    // The value -1 stands for an end that isn't open. The destructor closes only client, because
    // each test hands server to os::Socket::Adopt and lets go of it through handle->Release().
    int server = -1;
    int client = -1;
    LoopbackPair()
    {
        // The port in the address is left zero, so bind takes a free one and tests never compete
        // for a fixed number. getsockname then writes the chosen port back into the same address,
        // which connect uses below.
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(listener, 1), 0);
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        client = socket(AF_INET, SOCK_STREAM, 0);
        // One thread can play both ends: the kernel completes the handshake for a listening
        // socket, so connect returns before accept is called.
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
        server = accept(listener, nullptr, nullptr);
        // Closing the listener leaves the accepted connection open, since accept returned a
        // descriptor of its own.
        close(listener);
    }
    ~LoopbackPair()
    {
        if (client >= 0)
            close(client);
    }
};

// Written on the thread that runs Done and read by the test. The plain string needs no lock of its
// own, because the write comes before Latch::Add and the read after Latch::WaitFor.
std::string g_CompletedOn;
// Points at a latch on the running test's stack, so it must be null again before that test
// returns.
ovrintest::Latch* g_Completed = nullptr;
}

void ovrintest::socketpolling::Completion::DoneBody(ObjectRef)
{
    // Linux limits a thread name to 16 bytes with its terminator. "Async I/O Pool" takes 14
    // characters, so it fits whole.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    g_CompletedOn = name;
    if (g_Completed != nullptr)
        g_Completed->Add();
}

namespace
{
// The second receive of a chain, started from inside the first one's completion.
struct ChainedReceive
{
    os::Socket* handle = nullptr;
    ArrayOf<uint8_t>* buffer = nullptr; // managed-pointer-lint: allowed (the test's Ref keeps it alive)
    pthread_t firstThread{};
    // Set as the last step of ChainBody. It is atomic because the test thread spins on it while
    // the callback is still running.
    std::atomic<bool> firstReturned{false};
    bool heldDirectly = false;
    bool sameThread = false;
    bool afterFirstReturned = false;
    int32_t error = -1;
    std::string text;
    ovrintest::Latch done;
};
ChainedReceive* g_Chain = nullptr;
}

void ovrintest::socketpolling::Completion::ChainBody(ObjectRef)
{
    // Recorded before the receive starts, because ChainedBody compares against it and may run on
    // another thread as soon as the bytes arrive.
    g_Chain->firstThread = pthread_self();
    Ref<SocketAsyncResult> next = system::BeginTransfer(g_Chain->handle, system::kSocketReceive, g_Chain->buffer, 0,
                                                        g_Chain->buffer->Length(), corlib::AsyncCallback::New<&Completion::Chained>());
    // Asked while this callback is still running, since a completion held for this thread runs
    // only after the callback returns.
    g_Chain->heldDirectly = SocketPollingThread::DirectCompletions::HeldByThisThread(next->ares);
    // Stored after BeginTransfer. If the second completion ran nested inside that call,
    // ChainedBody would still read false here and the test would notice.
    g_Chain->firstReturned.store(true);
}

void ovrintest::socketpolling::Completion::ChainedBody(ObjectRef result)
{
    Ref<SocketAsyncResult> call = reinterpret_cast<SocketAsyncResult*>(result.Get());
    g_Chain->sameThread = pthread_equal(pthread_self(), g_Chain->firstThread) != 0;
    g_Chain->afterFirstReturned = g_Chain->firstReturned.load();
    g_Chain->error = call->error;
    // A negative total is raised to 0 first, because as a size_t it would become a huge length. A
    // total of -1 thus gives an empty text.
    g_Chain->text = std::string(reinterpret_cast<const char*>(call->Buffer->Data()), size_t(std::max(call->total, 0)));
    // Comes last: once the latch opens, the test reads the other fields and may leave the scope
    // that owns the chain.
    g_Chain->done.Add();
}

void ovrintest::socketpolling::Completion::ThrowsBody(ObjectRef)
{
    Exception::Throw(Exception::CreateInvalidOperation("the callback failed"));
}

namespace
{
using ovrintest::socketpolling::Completion;

// Offers the whole array from offset 0. The call completes with whatever has arrived, so 4 bytes
// sent to a 16-byte buffer give a total of 4. Without a callback, the end of the call is seen only
// by waiting for it.
SocketAsyncResult* BeginReceive(os::Socket* handle, ArrayOf<uint8_t>* buffer, corlib::AsyncCallback* callback = nullptr)
{
    return system::BeginTransfer(handle, system::kSocketReceive, buffer, 0, buffer->Length(), callback);
}

// Blocks until the call has ended and rethrows an exception its callback left behind. A socket
// error isn't thrown: it stays in call->error, which the tests check afterwards.
void EndTransfer(SocketAsyncResult* call)
{
    ThreadPool::WaitAsyncResult(call->ares, nullptr);
}

// The received bytes carry no terminator, so the count sets the length. It must not be negative.
std::string Text(ArrayOf<uint8_t>* buffer, int32_t count)
{
    return std::string(reinterpret_cast<const char*>(buffer->Data()), static_cast<size_t>(count));
}

// Takes the place of poll and fails the way poll does, with -1 and errno set, leaving the
// descriptors untouched.
int FailingPoll(pollfd*, nfds_t, int)
{
    errno = ENOMEM;
    return -1;
}
}

TEST(SocketPollingConcurrency, ReceiveCompletesOnAnIoPoolThreadOnceDataArrives)
{
    LoopbackPair pair;
    os::Socket* handle = os::Socket::Adopt(pair.server);
    auto buffer = ArrayOf<uint8_t>::New(16);
    ovrintest::Latch completed;
    // Set before the receive begins, so that the callback can't run without finding the latch.
    g_Completed = &completed;
    auto callback = corlib::AsyncCallback::New<&Completion::Done>();
    SocketAsyncResult* call = BeginReceive(handle, buffer, callback);
    EXPECT_NE(SocketPollingThread::GetThread(), nullptr) << "the first receive starts the polling thread";
    ASSERT_EQ(send(pair.client, "ping", 4, 0), 4);
    EndTransfer(call);
    // The latch, not the end of the call, guarantees that Done has stored the thread's name before
    // it is read below.
    completed.WaitFor(1);
    EXPECT_EQ(call->error, 0);
    ASSERT_EQ(call->total, 4);
    EXPECT_EQ(Text(buffer, 4), "ping");
    // rfind with position 0 matches only at the start, so a pool thread's name may carry a suffix.
    EXPECT_EQ(g_CompletedOn.rfind("Async I/O Pool", 0), 0u) << g_CompletedOn;
    g_Completed = nullptr;
    handle->Release();
}

// A completion that starts the next receive of a socket whose bytes are there already: the bytes
// move at once and the next completion runs on the same pool thread once the first has returned,
// without a trip through the polling thread and the pool's queue.
TEST(SocketPollingConcurrency, ReceiveStartedByACompletionOnAReadySocketCompletesOnTheSameThreadAfterIt)
{
    LoopbackPair pair;
    // Both halves are sent before anything is received. The first 4-byte buffer takes "ping",
    // which leaves "pong" waiting in the socket when Chain starts the second receive.
    ASSERT_EQ(send(pair.client, "pingpong", 8, 0), 8);
    ChainedReceive chain;
    chain.handle = os::Socket::Adopt(pair.server);
    auto second = ArrayOf<uint8_t>::New(4);
    chain.buffer = second;
    g_Chain = &chain;
    auto first = ArrayOf<uint8_t>::New(4);
    SocketAsyncResult* call = BeginReceive(chain.handle, first, corlib::AsyncCallback::New<&Completion::Chain>());
    EndTransfer(call);
    chain.done.WaitFor(1);
    EXPECT_EQ(Text(first, call->total), "ping");
    EXPECT_EQ(chain.error, 0);
    EXPECT_EQ(chain.text, "pong");
    EXPECT_TRUE(chain.heldDirectly) << "the bytes moved when the receive was started";
    EXPECT_TRUE(chain.sameThread);
    EXPECT_TRUE(chain.afterFirstReturned) << "a completion runs after the one that started it, never inside it";
    g_Chain = nullptr;
    chain.handle->Release();
}

// The same chain on a socket with nothing to read yet: the second receive waits in the poll set.
TEST(SocketPollingConcurrency, ReceiveStartedByACompletionWaitsForBytesThatAreNotThereYet)
{
    LoopbackPair pair;
    ASSERT_EQ(send(pair.client, "ping", 4, 0), 4);
    ChainedReceive chain;
    chain.handle = os::Socket::Adopt(pair.server);
    auto second = ArrayOf<uint8_t>::New(4);
    chain.buffer = second;
    g_Chain = &chain;
    auto first = ArrayOf<uint8_t>::New(4);
    SocketAsyncResult* call = BeginReceive(chain.handle, first, corlib::AsyncCallback::New<&Completion::Chain>());
    EndTransfer(call);
    // The second half must not be sent before ChainBody has started its receive. Otherwise the
    // bytes could already be there and heldDirectly could come out true.
    while (!chain.firstReturned.load())
        std::this_thread::yield();
    ASSERT_EQ(send(pair.client, "pong", 4, 0), 4);
    chain.done.WaitFor(1);
    EXPECT_FALSE(chain.heldDirectly);
    EXPECT_EQ(chain.error, 0);
    EXPECT_EQ(chain.text, "pong");
    g_Chain = nullptr;
    chain.handle->Release();
}

// A socket call makes its call record only when its worker throws: the callback's exception is
// still what ending the call raises, and the pool thread goes on to complete the next call.
TEST(SocketPollingConcurrency, ExceptionOfAReceiveCallbackIsRaisedByEndingTheCall)
{
    LoopbackPair pair;
    os::Socket* handle = os::Socket::Adopt(pair.server);
    auto buffer = ArrayOf<uint8_t>::New(4);
    ASSERT_EQ(send(pair.client, "ping", 4, 0), 4);
    SocketAsyncResult* failing = BeginReceive(handle, buffer, corlib::AsyncCallback::New<&Completion::Throws>());
    // Stays unchanged if EndTransfer returns normally, so a missing exception shows up in the
    // comparison below.
    std::string raised = "nothing raised";
    try
    {
        EndTransfer(failing);
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        raised = String::ToUtf8(wrapper.GetException()->message);
    }
    EXPECT_EQ(raised, "the callback failed");
    // The callback runs after the transfer, so its exception doesn't undo the 4 bytes already
    // received.
    EXPECT_EQ(failing->total, 4);
    SocketAsyncResult* next = BeginReceive(handle, buffer);
    ASSERT_EQ(send(pair.client, "pong", 4, 0), 4);
    EXPECT_NO_THROW(EndTransfer(next));
    EXPECT_EQ(next->error, 0);
    EXPECT_EQ(Text(buffer, next->total), "pong");
    handle->Release();
}

TEST(SocketPollingConcurrency, SocketClosedWhileItsReceiveIsPendingEndsTheCall)
{
    LoopbackPair pair;
    os::Socket* handle = os::Socket::Adopt(pair.server);
    auto buffer = ArrayOf<uint8_t>::New(8);
    SocketAsyncResult* call = BeginReceive(handle, buffer);
    // Nothing was sent, so the receive can't have finished by itself. Closing the socket is what
    // lets EndTransfer return, with an error and a total of 0.
    handle->Close();
    EndTransfer(call);
    EXPECT_EQ(call->error, system::kSocketErrorConnectionAborted);
    EXPECT_EQ(call->total, 0);
    handle->Release();
}

// The polling thread carries the pool flag; counted as a pool thread, each ready socket it
// handed over started a worker past the pool's maximum.
TEST(SocketPollingConcurrency, ReadySocketsFromThePollingThreadStayWithinThePoolMaximum)
{
    ThreadPool::SetIdleTimeout(ThreadPool::kIoPool, 1);
    ThreadPool::SetPoolLimits(ThreadPool::kIoPool, 0, 1);
    // Workers left by earlier tests must be gone first, or they would be counted at the end. The
    // timeout of 1 and the minimum of 0 let the pool empty itself.
    ASSERT_TRUE(ThreadPool::WaitForWorkerCount(ThreadPool::kIoPool, 0, 60000));
    // Raised again so that a worker started by this test doesn't retire before the count is read.
    ThreadPool::SetIdleTimeout(ThreadPool::kIoPool, 60000);
    constexpr int kCalls = 4;
    // Built at its final size and walked by reference. LoopbackPair's destructor closes the
    // client, so a temporary copy would close an end still in use.
    std::vector<LoopbackPair> pairs(kCalls);
    gc::ScannedVector<SocketAsyncResult*> calls;
    std::vector<os::Socket*> handles;
    for (LoopbackPair& pair : pairs)
    {
        // Sending before any receive starts makes all four sockets ready together, which puts the
        // most pressure on the limit of one worker.
        ASSERT_EQ(send(pair.client, "ready", 5, 0), 5);
        handles.push_back(os::Socket::Adopt(pair.server));
    }
    for (os::Socket* handle : handles)
        calls.push_back(BeginReceive(handle, ArrayOf<uint8_t>::New(8)));
    for (SocketAsyncResult* call : calls)
    {
        EndTransfer(call);
        EXPECT_EQ(call->total, 5);
    }
    EXPECT_LE(ThreadPool::GetWorkerCount(ThreadPool::kIoPool), 1);
    for (os::Socket* handle : handles)
        handle->Release();
    ThreadPool::SetIdleTimeout(ThreadPool::kIoPool, 2000);
    ThreadPool::Initialize();
}

TEST(SocketPollingConcurrency, FailingPollIsLoggedAndFailsThePendingCalls)
{
    LoopbackPair pair;
    os::Socket* handle = os::Socket::Adopt(pair.server);
    // The failing function and the stderr capture are both in place before the receive, because
    // the polling thread may call poll as soon as there is a call to watch.
    SocketPollingThread::SetPollFunction(&FailingPoll);
    testing::internal::CaptureStderr();
    SocketAsyncResult* call = BeginReceive(handle, ArrayOf<uint8_t>::New(8));
    EndTransfer(call);
    // Read once the call has ended, so the polling thread must log the failure before it completes
    // the pending calls.
    const std::string log = testing::internal::GetCapturedStderr();
    // Null brings back the real poll, which the second receive below depends on.
    SocketPollingThread::SetPollFunction(nullptr);
    EXPECT_EQ(call->error, system::kSocketErrorConnectionAborted);
    EXPECT_NE(log.find("poll failed"), std::string::npos) << log;
    // The next call polls again and works.
    auto buffer = ArrayOf<uint8_t>::New(8);
    SocketAsyncResult* next = BeginReceive(handle, buffer);
    ASSERT_EQ(send(pair.client, "again", 5, 0), 5);
    EndTransfer(next);
    EXPECT_EQ(next->total, 5);
    handle->Release();
}

TEST(SocketPollingConcurrency, TransferPastTheArrayMovesNothingAndReportsNoError)
{
    LoopbackPair pair;
    os::Socket* handle = os::Socket::Adopt(pair.server);
    auto buffer = ArrayOf<uint8_t>::New(4);
    int32_t error = -1;
    // Offset 2 plus count 3 reaches 5, past the array's length of 4. The error starts at -1, so
    // reading 0 afterwards proves that the call wrote it.
    EXPECT_EQ(system::Receive_internal(handle, buffer, 2, 3, 0, &error), 0);
    EXPECT_EQ(error, 0);
    handle->Release();
}
