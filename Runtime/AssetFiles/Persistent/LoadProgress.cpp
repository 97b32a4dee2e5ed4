/*
 * Counts hand-overs under one mutex and wakes the waiters at each. A thread that reads the count
 * before it looks for work cannot miss a hand-over made before it waits.
 */
#include "Runtime/AssetFiles/Persistent/LoadProgress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace
{
std::mutex s_HandOverMutex;
std::condition_variable s_HandOver;
uint64_t s_HandOverCount = 0;
}

uint64_t LoadingHandOverCount()
{
    std::lock_guard<std::mutex> lock(s_HandOverMutex);
    return s_HandOverCount;
}

void AnnounceLoadingHandOver()
{
    std::lock_guard<std::mutex> lock(s_HandOverMutex);
    ++s_HandOverCount;
    s_HandOver.notify_all();
}

void WaitForLoadingHandOver(uint64_t seen, double maxSeconds)
{
    std::unique_lock<std::mutex> lock(s_HandOverMutex);
    // Returns at once when the count has already moved past seen.
    s_HandOver.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&] { return s_HandOverCount != seen; });
}
