// The recording Metal's bookkeeping for long runs: ForgetReleased frees only objects nobody holds
// any more, whatever held them before. Its textures take only the regions they hold.

#include "tests/Support/FakeMetalRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// A forgotten object's storage serves later creations, but its id never names one of them: a
// message to it reads as one to an unknown object.
TEST(FakeMetalRecords, AForgottenObjectsIdStaysUnknownWhileItsStorageServesLaterObjects)
{
    FakeMetal fake;
    fake.SetLogging(false);
    metal::Id forgotten = NewBuffer(fake);
    Release(forgotten);
    fake.ForgetReleased();
    std::vector<metal::Id> later;
    for (int i = 0; i < 4; ++i)
        later.push_back(NewBuffer(fake));
    for (metal::Id id : later)
        EXPECT_NE(id, forgotten);
    metal::Send(forgotten, "length");
    EXPECT_EQ(fake.Misuses(), "message to an unknown object: length\n");
    EXPECT_EQ(fake.Made("buffer", 2), later[0]);
    for (metal::Id id : later)
        Release(id);
}

// An object is found however many creations came after it, until it is forgotten, and then its
// id stays unknown; each age puts it on another side of where the fake stops keeping the newest
// objects apart.
TEST(FakeMetalRecords, AnObjectIsFoundWhateverItsAgeUntilItIsForgotten)
{
    for (const int later : {0, 1, 1022, 1023, 1024, 1025, 3000})
    {
        SCOPED_TRACE(later);
        FakeMetal fake;
        fake.SetLogging(false);
        metal::Id kept = NewBuffer(fake);
        metal::Send(kept, "setLabel:", {7});
        metal::Id held = NewBuffer(fake); // released before the later ones, held all the while
        for (int i = 0; i < later; ++i)
        {
            metal::Id passing = NewBuffer(fake);
            if (i == 0)
                Release(held);
            Release(passing);
            if (i % 100 == 99)
                fake.ForgetReleased();
        }
        fake.ForgetReleased();
        EXPECT_EQ(fake.Made("buffer", 1), kept);
        EXPECT_EQ(fake.Property(kept, "label"), "7");
        EXPECT_EQ(fake.References(kept), 1);
        EXPECT_EQ(fake.Made("buffer", 2), later > 0 ? nullptr : held);
        if (later == 0)
            Release(held);
        metal::Send(kept, "setLabel:", {8});
        EXPECT_EQ(fake.Property(kept, "label"), "8");
        EXPECT_EQ(fake.Problems(), "leak of buffer1 (1)\n");
        Release(kept);
        fake.ForgetReleased();
        EXPECT_EQ(fake.Made("buffer", 1), nullptr);
        metal::Send(kept, "length");
        EXPECT_EQ(fake.Misuses(), "message to an unknown object: length\n");
    }
}

// Frames that each make and forget more objects than the newest-object ring holds leave the
// record no larger than its live objects need, however many frames ran.
TEST(FakeMetalRecords, ItsRecordOfObjectsStaysBoundedOverFramesOfPassingObjects)
{
    FakeMetal fake;
    fake.SetLogging(false);
    std::vector<metal::Id> kept;
    for (int frame = 0; frame < 100; ++frame)
    {
        kept.push_back(NewBuffer(fake)); // a few live on, among many passing ones
        for (int i = 0; i < 1400; ++i)
            Release(NewBuffer(fake));
        fake.ForgetReleased();
    }
    // At most some 500 are hashed at once (2,048 slots beside the ring's 1,024) of the 140,000
    // made; doubling at every purge of its deleted entries, the record had grown to 33,792.
    EXPECT_LE(fake.ObjectRecordSlots(), 8192u);
    EXPECT_EQ(fake.Made("buffer", 1), kept.front());
    for (metal::Id object : kept)
        Release(object);
    fake.ForgetReleased();
    EXPECT_EQ(fake.Problems(), "");
}

// A property reads as the value it was last set to, whatever kind of value that was; a getter
// answers a stored integer or object.
TEST(FakeMetalRecords, APropertyReadsAsItsLastValue)
{
    FakeMetal fake;
    metal::Id buffer = NewBuffer(fake);
    metal::Id holder = metal::Send(metal::Send(metal::LookUpClass("MTLRenderPassDescriptor"), "alloc"), "init");
    struct Case
    {
        const char* what;
        const char* setter;
        std::vector<metal::Value> values;
        const char* property;
        const char* text;
    };
    const Case cases[] = {
        {"an integer", "setLoadAction:", {2}, "loadAction", "2"},
        {"a negative integer", "setLoadAction:", {-3}, "loadAction", "-3"},
        {"a real", "setClearDepth:", {0.25}, "clearDepth", "0.25"},
        {"a text", "setLabel:", {"pass"}, "label", "pass"},
        {"bytes", "setBytes:", {static_cast<const void*>(&fake)}, "bytes", "bytes"},
        {"an object", "setTexture:", {buffer}, "texture", "buffer1"},
        {"nil after an object", "setTexture:", {metal::Id(nullptr)}, "texture", "nil"},
        {"several values of one argument", "setClearColor:", {0.5, 1, 0.0, 2}, "clearColor", "0.5,1,0,2"},
        {"a value of another kind than before", "setClearColor:", {7}, "clearColor", "7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.values.size() == 4)
            metal::Send(holder, c.setter, {c.values[0], c.values[1], c.values[2], c.values[3]});
        else
            metal::Send(holder, c.setter, {c.values[0]});
        EXPECT_EQ(fake.Property(holder, c.property), c.text);
    }
    EXPECT_EQ(fake.Property(holder, "never set"), "");
    metal::Send(holder, "setWidth:", {64});
    EXPECT_EQ(metal::AsInteger(metal::Send(holder, "width")), 64);
    metal::Send(holder, "setTexture:", {buffer});
    EXPECT_EQ(metal::Send(holder, "texture"), buffer);
    EXPECT_EQ(fake.ObjectProperty(holder, "texture"), buffer);
    Release(holder);
    Release(buffer);
    EXPECT_EQ(fake.Problems(), "");
}

// Selectors are known by their address, yet answered by their text: a buffer that held one
// selector and then holds another, longer, shorter or of the same length, sends the other.
TEST(FakeMetalRecords, ASelectorIsAnsweredByItsTextWhateverTheAddressHeldBefore)
{
    FakeMetal fake;
    metal::Id holder = metal::Send(metal::Send(metal::LookUpClass("MTLRenderPassDescriptor"), "alloc"), "init");
    struct Case
    {
        const char* selector;
        int value;               // set, or answered by a getter
        const char* setProperty; // null for a getter
    };
    const Case cases[] = {
        {"setWidth:", 1, "width"},
        {"setWidthScale:", 2, "widthScale"},
        {"setWidth:", 3, "width"},
        {"setDepth:", 4, "depth"},
        {"width", 3, nullptr},
        {"widthScale", 2, nullptr},
    };
    char selector[32] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selector);
        std::snprintf(selector, sizeof(selector), "%s", c.selector);
        if (c.setProperty != nullptr)
        {
            metal::Send(holder, selector, {c.value});
            EXPECT_EQ(fake.Property(holder, c.setProperty), std::to_string(c.value));
        }
        else
            EXPECT_EQ(metal::AsInteger(metal::Send(holder, selector)), c.value);
    }
    Release(holder);
    EXPECT_EQ(fake.Problems(), "");
}

// A 4 x 4 texture of 4-byte pixels, one level.
metal::Id NewTexture(FakeMetal& fake)
{
    metal::Id descriptor = metal::Send(metal::Send(metal::LookUpClass("MTLTextureDescriptor"), "alloc"), "init");
    metal::Send(descriptor, "setPixelFormat:", {70});
    metal::Send(descriptor, "setWidth:", {4});
    metal::Send(descriptor, "setHeight:", {4});
    metal::Id texture = metal::Send(fake.Device(), "newTextureWithDescriptor:", {descriptor});
    Release(descriptor);
    return texture;
}

TEST(FakeMetalRecords, ATextureTakesARegionItHoldsAndReportsOneItDoesNot)
{
    struct Case
    {
        const char* what;
        int x, y, width, height, level;
        bool held;
    };
    const Case cases[] = {
        {"the whole level", 0, 0, 4, 4, 0, true},
        {"an inner square", 1, 2, 2, 2, 0, true},
        {"an empty region", 4, 4, 0, 0, 0, true},
        {"past the right edge", 3, 0, 2, 1, 0, false},
        {"past the bottom edge", 0, 3, 1, 2, 0, false},
        {"a negative origin", -1, 0, 1, 1, 0, false},
        {"a negative width", 2, 0, -8, 2, 0, false},
        {"a negative height", 0, 2, 2, -1, 0, false},
        {"a level the texture lacks", 0, 0, 1, 1, 1, false},
        {"a level past any shift of its size", 0, 0, 1, 1, 70, false},
        {"a negative level", 0, 0, 1, 1, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeMetal fake;
        fake.SetLogging(false);
        metal::Id texture = NewTexture(fake);
        const std::vector<uint8_t> pixels(64, 0xAB);
        metal::Send(texture, "replaceRegion:mipmapLevel:withBytes:bytesPerRow:",
                    {c.x, c.y, 0, c.width, c.height, 1, c.level, static_cast<const void*>(pixels.data()), 16});
        EXPECT_EQ(fake.Misuses(), c.held ? "" : "replaceRegion:mipmapLevel:withBytes:bytesPerRow: outside texture1\n");
        const std::vector<uint8_t>& image = fake.Bytes(texture);
        ASSERT_EQ(image.size(), 64u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const bool written = c.held && x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                EXPECT_EQ(image[static_cast<size_t>((y * 4 + x) * 4)], written ? 0xAB : 0) << x << "," << y;
            }
        Release(texture);
    }
}
}
}
