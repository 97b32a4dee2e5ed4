#pragma once
// The "Socket I/O Polling Thread": asynchronous socket calls wait in its poll set, without holding
// a pool thread, until their socket is ready; each ready call then goes to the "Async I/O Pool",
// where a worker transfers the bytes and completes it.

#include "libtavrec/vm/corlib/Threading.h"

#include <poll.h>

namespace tavrec::vm::SocketPollingThread
{
// From QueueAsyncCall, for a socket call: links the call record to the result and references the
// socket. True when the call goes straight to the "Async I/O Pool" (a blocking connect, or an
// operation of 10 and more); otherwise the polling thread (started on first use) has it.
bool Prepare(corlib::AsyncResult* result);
void EnsureStarted();
void AddRequest(corlib::AsyncResult* result);
// On the pool worker: the Send or Receive the call stands for; nothing when the call failed
// already (its socket was closed, or polling failed) or its bytes moved already.
void Transfer(corlib::AsyncResult* result);
// A socket call started by a completion running on a pool worker (the client's receive callback
// starting its next receive) is tried at once when its socket is ready: its bytes move in Prepare
// and the worker runs its completion next, after the running one has returned, with no trip
// through the polling thread and the pool's queue. The worker holds one of these on its stack
// around each socket item (so the collector sees the call it holds); a call that would block, or
// one past kMostDirectCompletions in a row (the worker's other items wait meanwhile), goes the
// polling thread's way.
class DirectCompletions
{
public:
    static constexpr int32_t kMostDirectCompletions = 256;
    DirectCompletions();
    // A call still held is one whose worker is being aborted at shut-down: it is left
    // uncompleted, as one still queued for the pool is, and its socket reference is dropped.
    ~DirectCompletions();
    DirectCompletions(const DirectCompletions&) = delete;
    DirectCompletions& operator=(const DirectCompletions&) = delete;
    // The call completed directly, to be run next; null when none.
    corlib::AsyncResult* Take();
    // From Prepare: true when the call's transfer was made here and the call is held.
    bool TryTransfer(corlib::AsyncResult* result);
    // Whether the calling thread holds the call, its bytes moved: an End call made for it inside
    // the completion that started it must not wait for a completion that only this thread runs.
    static bool HeldByThisThread(const corlib::AsyncResult* result);

private:
    DirectCompletions* m_Outer;
    corlib::AsyncResult* m_Ready = nullptr; // managed-pointer-lint: allowed (on the worker's stack)
    int32_t m_Count = 0;
};
// Drops the reference Prepare took.
void ReleaseSocket(corlib::AsyncResult* result);
// The polling thread's managed object, null before it started.
corlib::ThreadObject* GetThread();

struct PollingInterruptedException
{
};

// For tests: the poll the loop calls (os::Poll by default) and the longest back-off after a
// failed poll (1000 ms).
using PollFunction = int (*)(pollfd* entries, nfds_t count, int timeoutMs);
void SetPollFunction(PollFunction poll);
}
