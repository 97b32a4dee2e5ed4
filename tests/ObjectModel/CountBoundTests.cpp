// The one bound every reader puts on a count read from outside data.

#include "Platform/System/CountBound.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CountBound, ACountFitsOnlyWhenItsSmallestElementsFitInTheBytesLeft)
{
    struct Case
    {
        const char* what;
        int64_t count;
        uint64_t bytesLeft;
        size_t minimumElementSize;
        bool fits;
    };
    const Case cases[] = {
        {"nothing in nothing", 0, 0, 4, true},
        {"exactly filling", 3, 12, 4, true},
        {"one element too many", 4, 15, 4, false},
        {"a partial element left over", 3, 13, 4, true},
        {"negative", -1, UINT64_MAX, 1, false},
        {"most negative", INT64_MIN, UINT64_MAX, 1, false},
        {"two thousand million names in 24 bytes", 2000000000, 24, 1, false},
        {"largest count in the largest space", INT64_MAX, UINT64_MAX, 1, true},
        {"elements without bytes", 1000, 0, 0, true},
        {"a large element size does not wrap", 2, 1u << 20, size_t(1) << 63, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fits, CountFitsInBytes(c.count, c.bytesLeft, c.minimumElementSize)) << c.what;
    // Unsigned counts read as the words they are: the full 32-bit range is no negative number.
    EXPECT_FALSE(CountFitsInBytes(uint32_t(0xFFFFFFFF), 1000, 1));
    EXPECT_TRUE(CountFitsInBytes(uint32_t(0xFFFFFFFF), uint64_t(0xFFFFFFFF) * 9, 9));
}
