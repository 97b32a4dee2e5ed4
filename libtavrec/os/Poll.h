#pragma once
// poll(2) for runtime threads, woken by the callbacks other threads queue to them.

#include <poll.h>

namespace tavrec::os
{
// Polls like poll(2) (-1 waits without end) and returns its result, or -1 with errno set. When the
// call is interrupted, the calling thread's queued callbacks run and the poll goes on for the time
// that remains. SIGUSR1 is let through only inside the call, so a wake-up sent just before it
// blocks is not lost.
int Poll(pollfd* entries, nfds_t count, int timeoutMs);
}
