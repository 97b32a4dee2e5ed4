/*
 * Runs turns over one shared state: the queued calls, the display links and an eventfd that ends a
 * sleep. RunLoopPerformLater queues under the mutex and then writes to the eventfd, on which Sleep
 * polls before RunLoopRunOnce fires links and runs calls. The mutex isn't recursive, so it is
 * released before a link fires or a call runs; both may use these functions again.
 */
#include "Platform/Application/RunLoop.h"

#include "Platform/Application/DisplayLink.h"
#include "Platform/System/MonotonicClock.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace
{
struct RunLoopState
{
    std::mutex mutex;
    std::deque<RunLoopCall> calls;
    std::vector<DisplayLink*> links;
    int wakeFD = -1;
};

RunLoopState& State()
{
    static RunLoopState s_State;
    return s_State;
}

// Made before any signal handler can call RunLoopWakeUp.
int WakeFD()
{
    RunLoopState& state = State();
    static std::once_flag s_Once;
    std::call_once(s_Once, [&] { state.wakeFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); });
    return state.wakeFD;
}

// One read takes the whole counter and resets it; the next fails at once because the descriptor is
// non-blocking, which ends the loop.
void DrainWakeUps()
{
    uint64_t count;
    while (read(WakeFD(), &count, sizeof(count)) > 0)
    {
    }
}

bool IsLinked(DisplayLink* link)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    const std::vector<DisplayLink*>& links = State().links;
    return std::find(links.begin(), links.end(), link) != links.end();
}

std::vector<DisplayLink*> LinksSnapshot()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return State().links;
}

void Sleep()
{
    RunLoopState& state = State();
    int timeoutMs = -1;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The wake-up stays in the counter here, so a later sleep may end at once without cause.
        if (!state.calls.empty())
            return;
        const uint64_t now = GetMonotonicTicks();
        for (DisplayLink* link : state.links)
        {
            const uint64_t next = link->GetNextTickTime();
            // Rounds up to whole milliseconds, or poll would return before the link is due:
            // 16666667 ns become 17 ms.
            const int ms = next <= now ? 0 : static_cast<int>((next - now + 999999) / 1000000);
            timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
        }
    }
    if (timeoutMs == 0)
        return;
    // A call queued after the lock was released has already raised the counter, so poll returns at
    // once and no wake-up is lost.
    pollfd wake{WakeFD(), POLLIN, 0};
    // An interrupted poll (a signal, the collector) just ends the turn's sleep early.
    poll(&wake, 1, timeoutMs);
    DrainWakeUps();
}
}

void RunLoopPerformLater(RunLoopCall call)
{
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().calls.push_back(std::move(call));
    }
    RunLoopWakeUp();
}

void RunLoopWakeUp()
{
    const uint64_t one = 1;
    const int fd = WakeFD();
    if (fd >= 0)
    {
        // A full counter already wakes the loop.
        [[maybe_unused]] ssize_t written = write(fd, &one, sizeof(one));
    }
}

bool RunLoopHasPendingCalls()
{
    std::lock_guard<std::mutex> lock(State().mutex);
    return !State().calls.empty();
}

void RunLoopDiscardPendingCalls()
{
    // The calls are destroyed after the lock is gone, since destroying what they captured may run
    // code that queues again.
    std::deque<RunLoopCall> dropped;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        dropped.swap(State().calls);
    }
}

void RunLoopRunOnce(bool mayWait)
{
    if (mayWait && !HasMonotonicTickSource())
        Sleep();
    // A link's action may remove links, this one included.
    for (DisplayLink* link : LinksSnapshot())
        if (IsLinked(link))
            link->FireIfDue(GetMonotonicTicks());
    // Taken after the links have fired, so a call queued by a link's action still runs in this
    // turn. One queued by a call below goes into the emptied queue and waits.
    std::deque<RunLoopCall> turn;
    {
        std::lock_guard<std::mutex> lock(State().mutex);
        turn.swap(State().calls);
    }
    while (!turn.empty())
    {
        RunLoopCall call = std::move(turn.front());
        turn.pop_front();
        call();
    }
}

void RunLoopRunUntilIdle()
{
    for (;;)
    {
        RunLoopRunOnce(false);
        if (RunLoopHasPendingCalls())
            continue;
        const uint64_t now = GetMonotonicTicks();
        bool due = false;
        // Paused links don't count. A call that queues itself again each turn keeps this loop from
        // ending.
        for (DisplayLink* link : LinksSnapshot())
            due = due || (!link->IsPaused() && link->GetNextTickTime() <= now);
        if (!due)
            return;
    }
}

void RunLoopAddDisplayLink(DisplayLink* link)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    State().links.push_back(link);
}

void RunLoopRemoveDisplayLink(DisplayLink* link)
{
    std::lock_guard<std::mutex> lock(State().mutex);
    std::erase(State().links, link);
}
