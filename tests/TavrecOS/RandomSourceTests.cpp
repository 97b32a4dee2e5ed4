#include "libtavrec/os/Random.h"

#include <gtest/gtest.h>

#include <vector>

using tavrec::os::Cryptography;

namespace
{
// Puts the standard source back whatever the test did.
struct SourceScope
{
    explicit SourceScope(const char* path) { Cryptography::UseRandomSource(path); }
    ~SourceScope() { Cryptography::UseRandomSource(nullptr); }
};
}

TEST(RandomSource, FillsFromTheOpenSource)
{
    ASSERT_TRUE(Cryptography::OpenRandom());
    const intptr_t handle = Cryptography::GetRandomHandle();
    ASSERT_NE(handle, 0);
    std::vector<uint8_t> a(64), b(64);
    EXPECT_TRUE(Cryptography::FillRandom(handle, a.size(), a.data()));
    EXPECT_TRUE(Cryptography::FillRandom(handle, b.size(), b.data()));
    EXPECT_NE(a, b);
    EXPECT_TRUE(Cryptography::FillRandom(handle, 0, nullptr));
    // Only the open source's handle reads.
    EXPECT_FALSE(Cryptography::FillRandom(handle + 1, a.size(), a.data()));
    EXPECT_FALSE(Cryptography::FillRandom(0, a.size(), a.data()));
    EXPECT_EQ(Cryptography::ReleaseRandom(handle), handle);
}

TEST(RandomSource, FailuresAreReported)
{
    {
        const SourceScope missing("/nonexistent/random");
        EXPECT_FALSE(Cryptography::OpenRandom());
        EXPECT_EQ(Cryptography::GetRandomHandle(), 0);
    }
    {
        // A source that ends gives no bytes, and says so instead of leaving zeros behind a success.
        const SourceScope empty("/dev/null");
        ASSERT_TRUE(Cryptography::OpenRandom());
        std::vector<uint8_t> bytes(16, 0xAB);
        EXPECT_FALSE(Cryptography::FillRandom(Cryptography::GetRandomHandle(), bytes.size(), bytes.data()));
    }
    EXPECT_TRUE(Cryptography::OpenRandom());
}
