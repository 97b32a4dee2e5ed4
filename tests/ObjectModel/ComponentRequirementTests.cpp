/*
 * Checks that SortedClassIDList holds IDs in ascending order without duplicates: seven insertions,
 * with 4 and 23 given twice, leave five entries, the negative one first.
 */
#include "Runtime/ObjectModel/GameObjects/ComponentRequirement.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int32_t> ToVector(const SortedClassIDList& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

TEST(SortedClassIDListTest, InsertKeepsAscendingOrderWithoutDuplicates)
{
    SortedClassIDList list;
    for (int32_t id : {23, 4, 50, 4, -3, 23, 212})
        list.Insert(id);
    EXPECT_EQ(ToVector(list), (std::vector<int32_t>{-3, 4, 23, 50, 212}));
    EXPECT_TRUE(list.Contains(50));
    EXPECT_FALSE(list.Contains(5));
}
}
