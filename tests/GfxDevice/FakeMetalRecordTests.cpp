// The recording Metal's bookkeeping for long runs: ForgetReleased frees only objects nobody holds
// any more, whatever held them before.

#include "tests/Support/FakeMetalRuntime.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
metal::Id NewBuffer(FakeMetal& fake)
{
    return metal::Send(fake.Device(), "newBufferWithLength:options:", {16, 0});
}

// metal::Release clears the variable it is given; the tests keep theirs to look the object up.
void Release(metal::Id object)
{
    metal::Release(object);
}

TEST(FakeMetalRecords, ForgetReleasedFreesOnlyObjectsNoOneHolds)
{
    FakeMetal fake;
    fake.SetLogging(false);
    metal::Id released = NewBuffer(fake);
    metal::Id kept = NewBuffer(fake);
    metal::Id heldByProperty = NewBuffer(fake);
    metal::Id holder =
        metal::Send(metal::Send(metal::LookUpClass("MTLRenderPassDescriptor"), "alloc"), "init");
    metal::Send(holder, "setTexture:", {heldByProperty});
    metal::Id releasedTwice = NewBuffer(fake);
    metal::Send(releasedTwice, "retain");
    Release(released);
    Release(heldByProperty); // the holder's property keeps it
    Release(releasedTwice);
    fake.Drain();
    fake.ForgetReleased();

    EXPECT_EQ(fake.Made("buffer", 1), nullptr);
    EXPECT_EQ(fake.Made("buffer", 2), kept);
    EXPECT_EQ(fake.Made("buffer", 3), heldByProperty);
    EXPECT_EQ(fake.References(heldByProperty), 1);
    EXPECT_EQ(fake.Made("buffer", 4), releasedTwice);
    EXPECT_EQ(fake.References(releasedTwice), 1);

    // The holder's last release takes its property's object with it.
    Release(holder);
    Release(releasedTwice);
    fake.ForgetReleased();
    EXPECT_EQ(fake.Made("buffer", 3), nullptr);
    EXPECT_EQ(fake.Made("buffer", 4), nullptr);
    EXPECT_EQ(fake.Made("buffer", 2), kept);
    Release(kept);
    EXPECT_EQ(fake.Problems(), "");
}

TEST(FakeMetalRecords, AnAutoreleasedObjectOutlivesForgetUntilItsPoolDrains)
{
    FakeMetal fake;
    fake.SetLogging(false);
    metal::Id buffer = NewBuffer(fake);
    metal::Send(buffer, "retain");
    metal::Autorelease(buffer);
    Release(buffer); // the pool's reference is the last
    fake.ForgetReleased();
    EXPECT_EQ(fake.Made("buffer", 1), buffer);
    fake.Drain();
    fake.ForgetReleased();
    EXPECT_EQ(fake.Made("buffer", 1), nullptr);
    EXPECT_EQ(fake.Problems(), "");
}
}
}
