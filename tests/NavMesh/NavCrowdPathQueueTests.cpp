// The path request queue: eight slots, handles that never are 0, searches sliced by a budget and
// resumed on the same slot, results that expire, and stale stamps after a filter change.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/NavMesh/Crowd/PathRequestQueue.h"
#include "tests/NavMesh/CrowdTestLevels.h"

using namespace navtest;

namespace
{
struct QueueLevel : CrowdLevel
{
    QueueLevel() { EXPECT_TRUE(queue.init(256, 4096, mesh)); }
    // From p0 round the shut cell to p5: several iterations.
    int32_t requestAround(const dtQueryFilter* with = nullptr)
    {
        const float a[3] = {1, 0, 3}, b[3] = {10, 0, 9};
        return queue.request(ref(0), ref(5), a, b, with != nullptr ? with : &filter);
    }
    dtPathRequestQueue queue;
};

TEST(NavPathQueue, EightSlotsThenHandleZero)
{
    QueueLevel level;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(level.requestAround(), i + 1);
    EXPECT_EQ(level.requestAround(), 0);
    // Collecting one frees its slot for the next request.
    level.queue.update(1000);
    dtPolyRef path[8];
    int count = 0;
    uint32_t stamp = 0;
    EXPECT_EQ(level.queue.getPathResult(1, path, &count, &stamp, 8), DT_SUCCESS);
    EXPECT_EQ(level.requestAround(), 9);
}

struct HandleCase
{
    uint32_t next;
    uint32_t first, second;
};

TEST(NavPathQueue, HandlesWrapPastZero)
{
    const HandleCase cases[] = {
        {1, 1, 2}, {0x7FFFFFFF, 0x7FFFFFFF, 0x80000000}, {0xFFFFFFFF, 0xFFFFFFFF, 1}, {0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFF}};
    for (const HandleCase& c : cases)
    {
        SCOPED_TRACE(c.next);
        QueueLevel level;
        level.queue.setNextHandle(static_cast<int32_t>(c.next));
        EXPECT_EQ(static_cast<uint32_t>(level.requestAround()), c.first);
        EXPECT_EQ(static_cast<uint32_t>(level.requestAround()), c.second);
    }
}

TEST(NavPathQueue, ResultIsCollectedOnceWithItsStamp)
{
    QueueLevel level;
    const int32_t handle = level.requestAround();
    EXPECT_EQ(level.queue.getRequestStatus(handle), 0u);
    // Not finished: nothing to collect, and the slot stays.
    dtPolyRef path[8];
    int count = -1;
    uint32_t stamp = 7;
    EXPECT_EQ(level.queue.getPathResult(handle, path, &count, &stamp, 8), DT_FAILURE);
    EXPECT_EQ(count, -1);

    level.queue.update(1000);
    EXPECT_EQ(level.queue.getRequestStatus(handle), DT_SUCCESS);
    // At most the maximum asked for.
    EXPECT_EQ(level.queue.getPathResult(handle, path, &count, &stamp, 2), DT_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(path[0], level.ref(0));
    EXPECT_EQ(stamp, level.mesh->getChangeCounter());
    EXPECT_EQ(level.queue.getPathResult(handle, path, &count, &stamp, 8), DT_FAILURE);
    EXPECT_EQ(level.queue.getRequestStatus(handle), DT_FAILURE);
    EXPECT_EQ(level.queue.getRequestStatus(0), DT_FAILURE);
    EXPECT_EQ(level.queue.getRequestStatus(12345), DT_FAILURE);
}

TEST(NavPathQueue, UncollectedResultExpiresOnTheThirdUpdate)
{
    QueueLevel level;
    const int32_t handle = level.requestAround();
    level.queue.update(1000);
    for (int update = 1; update <= 3; ++update)
    {
        SCOPED_TRACE(update);
        EXPECT_EQ(level.queue.getRequestStatus(handle), DT_SUCCESS);
        level.queue.update(1000);
    }
    EXPECT_EQ(level.queue.getRequestStatus(handle), DT_FAILURE);
}

TEST(NavPathQueue, FailedSearchKeepsItsFailure)
{
    QueueLevel level;
    const float a[3] = {1, 0, 3};
    const int32_t handle = level.queue.request(level.ref(60), level.ref(5), a, a, &level.filter);
    level.queue.update(1000);
    EXPECT_TRUE(dtStatusFailed(level.queue.getRequestStatus(handle)));
    EXPECT_NE(level.queue.getRequestStatus(handle), DT_FAILURE) << "the search's own failure, not a missing slot";
}

TEST(NavPathQueue, SpentBudgetResumesOnTheSameSlot)
{
    QueueLevel level;
    const int32_t first = level.requestAround();
    const int32_t second = level.requestAround();
    level.queue.update(1);
    EXPECT_TRUE(dtStatusInProgress(level.queue.getRequestStatus(first)));
    EXPECT_EQ(level.queue.getRequestStatus(second), 0u);
    int updates = 1;
    while (dtStatusInProgress(level.queue.getRequestStatus(first)) && updates < 100)
    {
        level.queue.update(1);
        ++updates;
        // The second search waits until the first is done.
        if (dtStatusInProgress(level.queue.getRequestStatus(first)))
            EXPECT_EQ(level.queue.getRequestStatus(second), 0u);
    }
    EXPECT_GT(updates, 1);
    EXPECT_EQ(level.queue.getRequestStatus(first), DT_SUCCESS);
    level.queue.update(1000);
    EXPECT_EQ(level.queue.getRequestStatus(second), DT_SUCCESS);
}

TEST(NavPathQueue, FilterChangeMarksOnlyASearchUnderWay)
{
    QueueLevel level;
    dtQueryFilter copied = level.filter;
    const int32_t running = level.requestAround(&copied);
    const int32_t waiting = level.requestAround(&copied);
    level.queue.update(1);
    ASSERT_TRUE(dtStatusInProgress(level.queue.getRequestStatus(running)));
    // The agents' filters change; the queue searched with its own copies.
    copied.setIncludeFlags(0);
    level.queue.markStale(running);
    level.queue.markStale(waiting);
    level.queue.markStale(0);
    level.queue.update(1000);
    level.queue.update(1000);
    dtPolyRef path[16];
    int count = 0;
    uint32_t stamp = 1;
    EXPECT_EQ(level.queue.getPathResult(running, path, &count, &stamp, 16), DT_SUCCESS);
    EXPECT_EQ(stamp, 0u);
    EXPECT_EQ(path[count - 1], level.ref(5));
    EXPECT_EQ(level.queue.getPathResult(waiting, path, &count, &stamp, 16), DT_SUCCESS);
    EXPECT_EQ(stamp, level.mesh->getChangeCounter());
    EXPECT_EQ(path[count - 1], level.ref(5));
}

TEST(NavPathQueue, InitRefusesAnEmptyBuffer)
{
    CrowdLevel level;
    dtPathRequestQueue queue;
    EXPECT_FALSE(queue.init(0, 4096, level.mesh));
    const float a[3] = {1, 0, 3};
    EXPECT_EQ(queue.request(level.ref(0), level.ref(1), a, a, &level.filter), 0);
    queue.update(100);
    EXPECT_TRUE(queue.init(256, 4096, level.mesh));
    EXPECT_NE(queue.request(level.ref(0), level.ref(1), a, a, &level.filter), 0);
}
} // namespace
