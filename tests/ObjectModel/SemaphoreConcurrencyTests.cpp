// A kernel semaphore's wait ends only with a grant: a signal that interrupts it (the collector
// stops the world with them) sends it back to waiting.

#include "Runtime/ObjectModel/Threads/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<int> s_Interruptions{0};

void CountInterruption(int)
{
    s_Interruptions.fetch_add(1);
}

// Whether the thread sleeps in the kernel, from its scheduler state in /proc; false once it ended.
bool ThreadSleeps(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The state follows the parenthesised name, which may itself hold spaces.
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] == 'S';
}
}

TEST(SemaphoreConcurrency, AnInterruptedWaitGoesOnWaitingForTheGrant)
{
    struct sigaction action = {};
    action.sa_handler = CountInterruption; // no SA_RESTART: the wait returns EINTR
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);

    void (*const waits[])(Semaphore&) = {[](Semaphore& s) { s.Wait(); }, [](Semaphore& s) { s.WaitOrAbort(); }};
    for (auto wait : waits)
    {
        s_Interruptions = 0;
        Semaphore semaphore;
        std::atomic<pid_t> waiterID{0};
        std::atomic<bool> granted{false};
        std::thread waiter([&] {
            waiterID = static_cast<pid_t>(syscall(SYS_gettid));
            wait(semaphore);
            granted = true;
        });
        while (waiterID == 0 || !ThreadSleeps(waiterID))
            std::this_thread::yield();
        pthread_kill(waiter.native_handle(), SIGUSR2);
        while (s_Interruptions == 0)
            std::this_thread::yield();
        // Back to sleep in the wait, or (wrongly) through it.
        while (!granted && !ThreadSleeps(waiterID))
            std::this_thread::yield();
        EXPECT_FALSE(granted) << "an interruption is no grant";
        semaphore.Signal();
        waiter.join();
        EXPECT_TRUE(granted);
    }
    sigaction(SIGUSR2, &previous, nullptr);
}
