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
// already (its socket was closed, or polling failed).
void Transfer(corlib::AsyncResult* result);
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
