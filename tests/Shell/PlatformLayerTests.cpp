/*
 * Checks how queued calls, display links and notifications behave when their callbacks change the
 * very set being run. The run loop tests queue work or create links, then drive turns by hand. A
 * FakeClock replaces real time in the link tests, so a paced link comes due only when the test
 * advances it. The notification test needs no loop, since its expectations are checked right after
 * Post returns.
 */
#include "tests/Shell/ShellTestSupport.h"

#include "Platform/Application/DisplayLink.h"
#include "Platform/Application/NotificationCenter.h"
#include "Platform/Application/RunLoop.h"
#include "Platform/System/MonotonicClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace ovrintest
{
namespace
{
TEST(RunLoop, CallsRunOnALaterTurnInTheOrderQueuedFromAnyThread)
{
    std::vector<int> order;
    RunLoopPerformLater([&] {
        order.push_back(1);
        // Queued during a turn: the next turn, never this one.
        RunLoopPerformLater([&] { order.push_back(4); });
    });
    std::thread other([&] {
        RunLoopPerformLater([&] { order.push_back(2); });
        RunLoopPerformLater([&] { order.push_back(3); });
    });
    // Joining before the turn puts 2 and 3 in the queue behind 1, which makes the expected order
    // certain.
    other.join();
    RunLoopRunOnce(false);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // A call queued by another thread ends a sleeping turn.
    std::thread waker([&] { RunLoopPerformLater([&] { order.push_back(5); }); });
    waker.join();
    // 4 was queued during the first turn and 5 after it, so this one turn runs both, in that
    // order.
    RunLoopRunOnce(true);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(RunLoop, ADisplayLinkMayDestroyItselfOrAnotherFromItsAction)
{
    FakeClock clock;
    std::unique_ptr<DisplayLink> second;
    int secondTicks = 0;
    std::unique_ptr<DisplayLink> first = std::make_unique<DisplayLink>([&] {
        // The link resets itself last, so the action uses no captured variable after its own link
        // is gone.
        second.reset();
        first.reset();
    });
    second = std::make_unique<DisplayLink>([&] { ++secondTicks; });
    FakeClock::AdvanceRefreshes(1);
    RunLoopRunUntilIdle();
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    // Both links are due at the same refresh. Zero holds only if first fires before second and the
    // destroyed link is dropped from the turn under way.
    EXPECT_EQ(secondTicks, 0);
}

// With the clock standing still an unpaced link fires at every turn, is due again at once (so a
// waiting turn never sleeps for it) and still skips turns while paused; a paced one waits.
TEST(RunLoop, AnUnpacedDisplayLinkFiresAtEveryTurnWithoutTheClock)
{
    FakeClock clock;
    int unpacedTicks = 0, pacedTicks = 0;
    DisplayLink unpaced([&] { ++unpacedTicks; }, 4);
    DisplayLink paced([&] { ++pacedTicks; });
    unpaced.SetUnpaced(true);
    for (int turn = 0; turn < 3; ++turn)
        RunLoopRunOnce(true);
    EXPECT_EQ(unpacedTicks, 3);
    EXPECT_EQ(pacedTicks, 0);
    EXPECT_LE(unpaced.GetNextTickTime(), GetMonotonicTicks());
    unpaced.SetPaused(true);
    RunLoopRunOnce(true);
    EXPECT_EQ(unpacedTicks, 3);
    unpaced.SetPaused(false);
    RunLoopRunOnce(true);
    // One more than 3: the turn skipped while paused is not made up.
    EXPECT_EQ(unpacedTicks, 4);
    EXPECT_EQ(pacedTicks, 0);
}

TEST(NotificationCenter, ObserversRemovedDuringAPostAreNotCalledAndAddedOnesHearTheNextPost)
{
    NotificationCenter center;
    std::vector<std::string> heard;
    // Only the addresses matter, as observer identities; the values are never read.
    int a = 0, b = 0, c = 0;
    center.AddObserver(&a, "ping", [&](const Notification& n) {
        heard.push_back("a");
        EXPECT_EQ(n.object, &heard);
        // Without a name this drops both of b's registrations, so the later "other" post is heard
        // by nobody.
        center.RemoveObserver(&b);
        center.AddObserver(&c, "ping", [&](const Notification&) { heard.push_back("c"); });
    });
    center.AddObserver(&b, "ping", [&](const Notification&) { heard.push_back("b"); });
    center.AddObserver(&b, "other", [&](const Notification&) { heard.push_back("other"); });
    center.Post("ping", &heard);
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
    heard.clear();
    // Otherwise a would be heard again and would add c a second time.
    center.RemoveObserver(&a, "ping");
    center.Post("ping", &heard);
    center.Post("other", &heard);
    EXPECT_EQ(heard, std::vector<std::string>{"c"});
}
}
}
