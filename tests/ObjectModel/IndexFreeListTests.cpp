/*
 * Checks the order in which indices are handed out: released ones first, the latest release before
 * earlier ones, then the next never used, while bad releases are logged and ignored.
 */
#include "Runtime/ObjectModel/Utilities/IndexFreeList.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
TEST(IndexFreeList, HandsOutFromOneAndReusesTheLastReleasedFirst)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 3);
    list.Release(2);
    list.Release(1);
    EXPECT_EQ(list.Allocate(), 1);
    EXPECT_EQ(list.Allocate(), 2);
    EXPECT_EQ(list.Allocate(), 4);
}

TEST(IndexFreeList, ReleasingEverythingRestartsFromTheLastReleased)
{
    IndexFreeList list;
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(list.Allocate(), i);
    for (int i = 1; i <= 100; ++i)
        list.Release(i);
    // Releases ran from 1 up to 100, so reuse runs back down from 100.
    for (int i = 100; i >= 1; --i)
        EXPECT_EQ(list.Allocate(), i);
    EXPECT_EQ(list.Allocate(), 101);
}

TEST(IndexFreeList, IndicesNeverHandedOutAreRefused)
{
    ovrintest::LogCapture log;
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1);
    // Only 1 is out: 2, though next in line, is refused like the rest.
    for (int32_t bad : {0, -1, 2, 1000})
        list.Release(bad);
    EXPECT_EQ(log.EntryCount(), 4u);
    EXPECT_TRUE(log.HasMessageContaining("released index 1000 was never allocated"));
    // Had a refused index been kept, 1000, released last, would come back here.
    EXPECT_EQ(list.Allocate(), 2);
}
}
