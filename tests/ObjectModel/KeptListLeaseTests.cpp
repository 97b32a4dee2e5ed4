#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A lease hands out the kept storage empty and takes it back empty; a lease taken inside another
// starts a list of its own; a list grown past the limit is not kept.
TEST(KeptListLease, KeepsStorageForTheNextLeaseOnly)
{
    std::vector<int> kept;
    const int* storage = nullptr;
    {
        KeptListLease<int, 8> lease(kept);
        lease.Get().assign({1, 2, 3});
        storage = lease.Get().data();
    }
    EXPECT_TRUE(kept.empty());
    EXPECT_GE(kept.capacity(), 3u);
    {
        KeptListLease<int, 8> outer(kept);
        EXPECT_TRUE(outer.Get().empty());
        EXPECT_EQ(outer.Get().data(), storage) << "the kept storage";
        outer.Get().push_back(7);
        {
            KeptListLease<int, 8> inner(kept);
            EXPECT_TRUE(inner.Get().empty());
            EXPECT_NE(inner.Get().data(), storage);
            inner.Get().push_back(9);
        }
        EXPECT_EQ(outer.Get(), std::vector<int>{7}) << "the inner lease left the outer list alone";
    }
    EXPECT_TRUE(kept.empty());
    {
        KeptListLease<int, 8> lease(kept);
        lease.Get().assign(9, 0);
    }
    EXPECT_EQ(kept.capacity(), 0u) << "past the limit: freed";
}
}
