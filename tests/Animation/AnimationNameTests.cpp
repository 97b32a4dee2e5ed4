/*
 * Checks the fixed name tables of the animation code and the IDs derived from them. An ID is the
 * CRC-32 of its name, and zlib computes the expected values independently of the tested code. The
 * channel tests go both ways, from index to name and from the name's ID back to the index.
 */
#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/Names.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using namespace corvalt::animation;

namespace
{
// Hashes the characters without the terminating zero. Including it would give different IDs.
uint32_t ZlibCRC(const std::string& text)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}
} // namespace

TEST(AnimationNames, BuiltinTableKeepsItsOrderWhateverIsAskedFirst)
{
    // Asking a late entry first still builds the whole table.
    EXPECT_EQ(GetBuiltinNameID(102), ZlibCRC("DynamicCurve"));
    EXPECT_EQ(GetBuiltinNameID(kGravityWeightNameIndex), ZlibCRC("GravityWeight"));
    struct Case
    {
        uint32_t index;
        const char* name;
    };
    // Samples from the start, middle and end of the table pin the order, since other code
    // addresses names by index.
    for (const Case c : {Case{0, "T"}, Case{12, "Result"}, Case{43, "GravityWeight"},
                         Case{67, "LeftFoot.WeightT"}, Case{98, "QuaternionW"}, Case{102, "DynamicCurve"}})
    {
        EXPECT_STREQ(GetBuiltinName(c.index), c.name);
        EXPECT_EQ(GetBuiltinNameID(c.index), ZlibCRC(c.name)) << c.name;
    }
}

TEST(AnimationNames, ChannelsInChannelOrder)
{
    BuildChannelNames();
    struct Case
    {
        uint32_t channel;
        const char* name;
    };
    // Each of the first six groups has three T and four Q channels, so RootT starts at 7 and
    // LeftFootT at 14. Muscles follow from 6 * 7 = 42, and each hand's fingers take 20 channels,
    // from 94 and 114.
    for (const Case c : {Case{0, "MotionT.x"}, Case{6, "MotionQ.w"}, Case{7, "RootT.x"}, Case{13, "RootQ.w"},
                         Case{14, "LeftFootT.x"}, Case{17, "LeftFootQ.x"}, Case{21, "RightFootT.x"},
                         Case{41, "RightHandQ.w"}, Case{42, "Spine Front-Back"},
                         Case{93, "Right Hand In-Out"}, Case{94, "LeftHand.Thumb.1 Stretched"},
                         Case{95, "LeftHand.Thumb.Spread"}, Case{113, "LeftHand.Little.3 Stretched"},
                         Case{114, "RightHand.Thumb.1 Stretched"}, Case{133, "RightHand.Little.3 Stretched"}})
        EXPECT_STREQ(GetChannelName(c.channel), c.name) << "channel " << c.channel;
    size_t longest = 0;
    for (uint32_t j = 0; j < kChannelCount; ++j)
        longest = std::max(longest, std::strlen(GetChannelName(j)));
    EXPECT_EQ(longest, 28u);
}

TEST(AnimationNames, ChannelIDsAreSortedAndAllFoundByBisection)
{
    const ChannelID* table = GetChannelIDTable();
    std::set<uint32_t> channels;
    for (uint32_t k = 0; k < kChannelCount; ++k)
    {
        // Bisection needs strictly ascending IDs. Two equal ones would also mean that two names
        // collide.
        if (k > 0)
            EXPECT_LT(table[k - 1].m_ID, table[k].m_ID) << "ascending and distinct";
        EXPECT_EQ(table[k].m_ID, ZlibCRC(GetChannelName(table[k].m_Index)));
        channels.insert(table[k].m_Index);
    }
    EXPECT_EQ(channels.size(), kChannelCount) << "every channel once";
    for (uint32_t j = 0; j < kChannelCount; ++j)
        EXPECT_EQ(FindChannelByID(ZlibCRC(GetChannelName(j))), int32_t(j)) << GetChannelName(j);
    EXPECT_EQ(FindChannelByID(ZlibCRC("LeftFootT.x")), 14);
    EXPECT_EQ(FindChannelByID(ZlibCRC("NoSuchChannel")), -1);
    // The lowest and highest possible IDs lie outside the table, so they test the search at both
    // ends.
    EXPECT_EQ(FindChannelByID(0), -1);
    EXPECT_EQ(FindChannelByID(0xFFFFFFFFu), -1);
}

TEST(AnimationNames, HumanoidAccessors)
{
    EXPECT_STREQ(GetFingerName(2), "Middle");
    EXPECT_STREQ(GetPhalanxName(1), "Intermediate");
    EXPECT_STREQ(GetFingerMuscleName(3), "3 Stretched");
    EXPECT_STREQ(GetHumanBoneName(corvalt::human::kLeftFoot), "LeftFoot");
    // Muscle 51 is channel 42 + 51 = 93 in the test above.
    EXPECT_STREQ(GetMuscleName(51), "Right Hand In-Out");
}
