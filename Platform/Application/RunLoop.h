#pragma once
// The main thread's run loop: calls queued for a later turn (from any thread, delivered on the
// main thread in the order queued), display links that fire on the monotonic clock, and a wake-up
// that signal handlers and other threads may use. A call queued during a turn runs on the next
// turn, never inside the one that queued it.

#include <cstdint>
#include <functional>

class DisplayLink;

using RunLoopCall = std::function<void()>;

// Queues the call for a later turn; any thread.
void RunLoopPerformLater(RunLoopCall call);
// One turn: fires the display links that are due, then runs the calls queued before the turn
// began. With mayWait it first sleeps until a call is queued, a display link is due or
// RunLoopWakeUp is called (with a tick source installed on the clock it never sleeps).
void RunLoopRunOnce(bool mayWait);
// Turns without sleeping until no call is queued and no display link is due.
void RunLoopRunUntilIdle();
// Ends a sleeping turn early; async-signal-safe.
void RunLoopWakeUp();
// Whether a call is queued for a later turn.
bool RunLoopHasPendingCalls();
// Drops every queued call without running it (tests, and the end of the process).
void RunLoopDiscardPendingCalls();

// Display links add and remove themselves.
void RunLoopAddDisplayLink(DisplayLink* link);
void RunLoopRemoveDisplayLink(DisplayLink* link);
