#include "libtavrec/os/Poll.h"

#include "libtavrec/os/Thread.h"
#include "libtavrec/os/Time.h"

#include <cerrno>
#include <csignal>

namespace tavrec::os
{
namespace
{
// Blocks SIGUSR1 for its lifetime and restores the caller's mask on every way out.
class InterruptSignalBlock
{
public:
    InterruptSignalBlock()
    {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &interrupt, &m_Outside);
        m_Inside = m_Outside;
        sigdelset(&m_Inside, SIGUSR1);
    }
    ~InterruptSignalBlock() { pthread_sigmask(SIG_SETMASK, &m_Outside, nullptr); }
    InterruptSignalBlock(const InterruptSignalBlock&) = delete;
    InterruptSignalBlock& operator=(const InterruptSignalBlock&) = delete;

    // The mask during the call: the caller's, with SIGUSR1 let through.
    const sigset_t* Inside() const { return &m_Inside; }

private:
    sigset_t m_Outside;
    sigset_t m_Inside;
};

void RunCallbacksUnblocked(Thread& thread)
{
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGUSR1);
    pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    thread.RunQueuedCallbacks();
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
}
}

int Poll(pollfd* entries, nfds_t count, int timeoutMs)
{
    Thread* self = Thread::CurrentOrNull();
    const bool infinite = timeoutMs < 0;
    const uint64_t deadlineMs = infinite ? 0 : Time::MonotonicMs() + static_cast<uint64_t>(timeoutMs);
    InterruptSignalBlock block;
    for (;;)
    {
        // Checked with the signal blocked: a callback queued after this look leaves SIGUSR1
        // pending, and the call below returns at once with EINTR.
        if (self != nullptr && self->HasQueuedCallbacks())
        {
            RunCallbacksUnblocked(*self);
            continue;
        }
        timespec remaining{};
        if (!infinite)
        {
            const uint64_t now = Time::MonotonicMs();
            const uint64_t left = now < deadlineMs ? deadlineMs - now : 0;
            remaining.tv_sec = static_cast<time_t>(left / 1000);
            remaining.tv_nsec = static_cast<long>(left % 1000) * 1000000;
        }
        const int result = ppoll(entries, count, infinite ? nullptr : &remaining, block.Inside());
        if (result >= 0 || errno != EINTR)
            return result;
    }
}
}
