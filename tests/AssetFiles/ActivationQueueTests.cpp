#include "Runtime/AssetFiles/Persistent/ActivationQueue.h"

#include <gtest/gtest.h>

#include <iterator>

// A whole-file load walks its run by position after its entries may all have left the queue
// (integrated, or taken out by a nested read): the array must not start afresh under it.
TEST(ActivationQueueTest, ARunKeepsItsPositionsUntilItCloses)
{
    ActivationQueue queue;
    queue.Append(100);
    queue.OpenRun();
    const size_t first = queue.NextPosition();
    for (int32_t id : {2, 4, 6})
        queue.Append(id, ActivationQueue::kAhead);
    EXPECT_TRUE(ActivationQueue::StartReadIfAhead(queue.At(first)));
    EXPECT_FALSE(ActivationQueue::StartReadIfAhead(queue.At(first))) << "being read now";
    ActivationQueue::Complete(queue.At(first), nullptr, 0);
    queue.Remove(*queue.Find(4));
    ActivationQueue::Complete(*queue.Find(100), nullptr, 0);
    queue.Remove(*queue.Find(100));
    queue.Remove(queue.At(first));
    ASSERT_FALSE(queue.Empty());
    EXPECT_EQ(&queue.Front(), &queue.At(first + 2));
    EXPECT_TRUE(ActivationQueue::StartReadIfAhead(queue.At(first + 2)));
    ActivationQueue::Complete(queue.At(first + 2), nullptr, 0);
    queue.Remove(queue.At(first + 2));

    EXPECT_TRUE(queue.Empty());
    EXPECT_TRUE(ActivationQueue::IsTaken(queue.At(first + 1)));
    EXPECT_FALSE(ActivationQueue::StartReadIfAhead(queue.At(first + 1))) << "taken out before its turn";
    const size_t next = queue.Append(8);
    EXPECT_EQ(next, first + 3);
    EXPECT_EQ(&queue.Front(), &queue.At(next));
    ActivationQueue::Complete(queue.At(next), nullptr, 0);
    queue.Remove(queue.At(next));
    queue.CloseRun();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.NextPosition(), 0u) << "the array starts afresh once the run is closed";
    EXPECT_FALSE(queue.Contains(2));
}

// A file's run queued at once: the nonzero IDs in order, each ahead and found at its position.
TEST(ActivationQueueTest, ARunQueuedAtOnceHoldsItsNonzeroIDsInOrder)
{
    ActivationQueue queue;
    queue.Append(100);
    const size_t first = queue.NextPosition();
    const int32_t ids[] = {2, 0, 4, 8192, 0, 8194};
    queue.AppendAhead(ids, std::size(ids));
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(queue.NextPosition(), first + 4);
    size_t position = first;
    for (int32_t id : ids)
    {
        if (id == 0)
            continue;
        ASSERT_EQ(queue.Find(id), &queue.At(position)) << id;
        EXPECT_EQ(queue.At(position).instanceID, id);
        EXPECT_EQ(ActivationQueue::StateOf(queue.At(position)), ActivationQueue::kAhead) << id;
        ++position;
    }
    EXPECT_FALSE(queue.Contains(0));
    EXPECT_EQ(queue.Find(100), &queue.At(0));
}
