/*
 * Checks how property names become integer IDs and how IDs and hashes lead back to names. Built-in
 * names get fixed IDs with a table mark in the top bits, while other names take the next number of
 * a counter that starts at zero. The name table and the counter belong to the whole process, so
 * the tests here share them: each uses names of its own and compares IDs relative to one another.
 * Tests that need an untouched table, or that empty it, run their body in a child process.
 */
#include "Runtime/ShaderNames/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Fragmora::FastPropertyName;
using Fragmora::PropertyID;

// Sets the index directly instead of interning a name, so that numbers never handed out can be
// asked for too.
std::string NameOf(int32_t id)
{
    FastPropertyName property;
    property.index = id;
    return property.GetName();
}

TEST(FastPropertyNameTest, BuiltinNamesGetTheirTableAndIndexAndLeaveTheCounterAlone)
{
    // Takes a user ID before the built-ins are looked up. If any of them used the counter, the
    // name interned after the loop would not get exactly the next number.
    const int32_t before = PropertyID("_BuiltinTestBefore");
    const struct
    {
        const char* name;
        uint32_t id;
    } cases[] = {
        {"white", 0xC0000000u},
        {"black", 0xC0000001u},
        {"ovrin_RandomRotation16", 0xC000000Du},
        {"ovrin_LightColor0", 0x40000000u},
        {"_glesFogParams", 0x40000075u},
        {"glstate_light2_position", 0x4000000Au}, // an alias: ovrin_LightPosition2's ID
        {"ovrin_LightPosition2", 0x4000000Au},
        {"ovrin_MatrixV", 0x80000000u},
        {"_LightMatrix0", 0x8000000Eu},
        {"ovrin_World2Shadow", 0x80000005u},
        {"ovrin_World2Shadow0", 0x80000005u},
        {"_World2Shadow", 0x80000005u},
        {"ovrin_World2Shadow3", 0x80000008u},
    };
    for (const auto& c : cases)
    {
        FastPropertyName property;
        // The ID is both returned and stored in the object, and the two must agree. The PropertyID
        // call below then asks for the same name a second time.
        EXPECT_EQ(static_cast<uint32_t>(property.AssignFromString(c.name)), c.id) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(property.index), c.id) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(PropertyID(c.name)), c.id) << c.name << " again";
    }
    EXPECT_EQ(PropertyID("_BuiltinTestAfter"), before + 1);
    // State matrices and the instance vector are program parameters, not property tables.
    EXPECT_GE(PropertyID("glstate_matrix_mvp"), 0);
    EXPECT_GE(PropertyID("ovrin_Scale"), 0);
}

TEST(FastPropertyNameTest, TheFirstUserNamesOfAProcessAreZeroAndOne)
{
    // A process of its own: the other tests of this one have interned names already.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program anew for the child, so its table is empty.
    // Failures inside the child would not reach this process as test results, so the checks are
    // folded into the exit code. Looking up white comes before the first user name and must not
    // use up ID 0.
    EXPECT_EXIT(
        {
            const bool empty = NameOf(0) == "<noninit>" && FastPropertyName::FindByHash(0x0D6A83C9u) == -1;
            const int32_t white = PropertyID("white");
            const int32_t first = PropertyID("_MainTex");
            const int32_t again = PropertyID("_MainTex");
            const int32_t second = PropertyID("_Color");
            std::exit(empty && white == static_cast<int32_t>(0xC0000000u) && first == 0 && again == 0 && second == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FastPropertyNameTest, EqualTextsShareAnIDAndAnyOtherByteMakesAnotherName)
{
    const int32_t id = PropertyID("_SameName");
    // The temporary string holds the same text at another address, so an ID tied to the pointer
    // instead of the bytes would differ.
    EXPECT_EQ(PropertyID(std::string("_SameName").c_str()), id);
    const std::vector<const char*> others = {"_samename", "_SAMENAME", "_SameName ", " _SameName", "_SameNam", "",
                                             "_Same\xc3\xa9Name"};
    // Grows with each new ID, so every name is compared with all those before it and not just with
    // the first.
    std::vector<int32_t> ids = {id};
    for (const char* other : others)
    {
        const int32_t otherID = PropertyID(other);
        EXPECT_GE(otherID, 0) << other;
        // User IDs must stay below 0x40000000, where the vector table's IDs begin.
        EXPECT_LT(otherID, 0x40000000) << other;
        for (int32_t seen : ids)
            EXPECT_NE(otherID, seen) << other;
        ids.push_back(otherID);
        EXPECT_EQ(NameOf(otherID), other);
    }
    // "white" with another case is no built-in.
    EXPECT_GE(PropertyID("White"), 0);
}

TEST(FastPropertyNameTest, NamesOfIDs)
{
    // A user name's ID is known only at run time, so it is taken here and put in the last row.
    const int32_t user = PropertyID("_NamedProperty");
    const struct
    {
        uint32_t id;
        const char* name;
    } cases[] = {
        {0xFFFFFFFFu, "<noninit>"},
        {0x40000000u, "ovrin_LightColor0"},
        {0x40000075u, "_glesFogParams"},
        {0x40000076u, "<noninit>"}, // past the vector table
        {0x80000001u, "glstate_matrix_projection"},
        {0x8000000Fu, "<noninit>"},
        {0xC0000003u, "gray"},
        {0xC000000Eu, "<noninit>"},
        {0x3FFFFFF0u, "<noninit>"}, // never handed out
        {static_cast<uint32_t>(user), "_NamedProperty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(static_cast<int32_t>(c.id)), c.name) << std::hex << c.id;
}

TEST(FastPropertyNameTest, ManyNamesKeepTheirIDsAndNamesAsTheTableGrows)
{
    std::vector<int32_t> ids;
    // All names are entered before any is checked, so the second loop sees IDs that were handed
    // out while the table was still small.
    for (int i = 0; i < 5000; ++i)
        ids.push_back(PropertyID(("_Grow" + std::to_string(i)).c_str()));
    for (int i = 0; i < 5000; ++i)
    {
        const std::string name = "_Grow" + std::to_string(i);
        ASSERT_EQ(PropertyID(name.c_str()), ids[i]) << name;
        ASSERT_EQ(NameOf(ids[i]), name);
        // The IDs must be consecutive, which holds only while nothing else interns names during
        // the first loop. The test for i == 0 keeps ids[i - 1] inside the vector.
        ASSERT_TRUE(i == 0 || ids[i] == ids[i - 1] + 1) << name;
    }
}

// Values from Python's zlib.crc32(name) & 0x0FFFFFFF.
TEST(FastPropertyNameTest, HashIsTheLow28BitsOfTheCRC32)
{
    // The mask clears the top four bits, so each expected value starts with a zero digit. Hashing
    // is a pure calculation on the bytes and interns nothing.
    const struct
    {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"_MainTex", 0x0D6A83C9u},
        {"", 0x00000000u},
        {"_Color", 0x0DAF8B71u},
        {"ovrin_LightColor0", 0x0F5A37B5u},
        {"white", 0x02CFCDA4u},
        {"_glesFrontMaterial.shininess", 0x0FE97BC4u},
        {"_Tex\xc3\xa9", 0x084ED392u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fragmora::ComputePropertyNameHash(c.name), c.hash) << c.name;
    EXPECT_EQ(Fragmora::ComputePropertyNameHash(std::string(100, 'A').c_str()), 0x0597BC8Du);
}

TEST(FastPropertyNameTest, FindByHashGivesTheNameLastInByteOrderAmongEqualHashes)
{
    // Both hash to 0x0503A45E; interned in the other order than they sort.
    const int32_t later = PropertyID("_Collide4420602");
    // "_Collide3985819" sorts first but is entered second. A lookup that let the newest entry win
    // would return this ID and fail below.
    const int32_t earlier = PropertyID("_Collide3985819");
    // Fatal, because without a real collision the lookup below would prove nothing.
    ASSERT_EQ(Fragmora::ComputePropertyNameHash("_Collide4420602"), 0x0503A45Eu);
    ASSERT_EQ(Fragmora::ComputePropertyNameHash("_Collide3985819"), 0x0503A45Eu);
    EXPECT_NE(earlier, later);
    EXPECT_EQ(FastPropertyName::FindByHash(0x0503A45Eu), later);
    const int32_t tint = PropertyID("_HashedTint");
    EXPECT_EQ(FastPropertyName::FindByHash(Fragmora::ComputePropertyNameHash("_HashedTint")), tint);
    // Interned here so that the next line does not depend on whether another test has used the
    // name. Once interned, a built-in is found by its hash too, and gives its table ID.
    PropertyID("black");
    EXPECT_EQ(FastPropertyName::FindByHash(Fragmora::ComputePropertyNameHash("black")), PropertyID("black"));
    EXPECT_EQ(FastPropertyName::FindByHash(Fragmora::ComputePropertyNameHash("_NeverInterned")), -1);
}

TEST(FastPropertyNameTest, CleanupForgetsNamesButNeverReusesAnID)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child because Cleanup empties the table the other tests share. The counter goes
    // on, so the same name comes back as first + 1, and an ID kept from before can't silently mean
    // another name. The last two calls follow each other directly: the second has nothing to
    // forget and still counts, which makes three in all.
    EXPECT_EXIT(
        {
            const int32_t first = PropertyID("_BeforeCleanup");
            const uint32_t cleanups = FastPropertyName::CleanupCount();
            FastPropertyName::Cleanup();
            bool ok = NameOf(first) == "<noninit>" &&
                      FastPropertyName::FindByHash(Fragmora::ComputePropertyNameHash("_BeforeCleanup")) == -1;
            // The table and the built-in maps are made again.
            ok = ok && PropertyID("white") == static_cast<int32_t>(0xC0000000u);
            const int32_t again = PropertyID("_BeforeCleanup");
            ok = ok && again == first + 1 && NameOf(again) == "_BeforeCleanup";
            FastPropertyName::Cleanup();
            FastPropertyName::Cleanup();
            // What a kept ID is checked against.
            ok = ok && FastPropertyName::CleanupCount() == cleanups + 3;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
}
