#include "Runtime/ObjectModel/Utilities/VersionNumber.h"

#include <gtest/gtest.h>

namespace
{
TEST(VersionNumber, PacksOneDigitPerField)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"4.6.3p4", 0x0463A004},    {"4.6.3f1", 0x04638001},
        {"4.6.3", 0x04638000},      {"2.6.1f3", 0x02618003},
        {"10.1", 0x10108000},       {"4", 0x04008000},
        {"4.6.3x12", 0x04630012},   {"", 0},
        {"1.6.0", 0x01608000},      {"5.0.0b22", 0x05006022},
        {"3.5.7a123", 0x03574123},  {"4.6.3d9", 0x04632009},
        {"4.6.3r1234", 0x04638123}, // at most three build digits
        {"4.6.3P4", 0x0463A004},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VersionStringToNumber(text), number) << text;
}

TEST(VersionNumber, OrderFollowsReleaseOrder)
{
    const char* ascending[] = {"2.6.1f3", "4.5.9",   "4.6.0d1", "4.6.0a1", "4.6.0b2",
                               "4.6.0f1", "4.6.0p1", "4.6.1",   "10.0"};
    for (size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_LT(VersionStringToNumber(ascending[i]), VersionStringToNumber(ascending[i + 1]))
            << ascending[i] << " < " << ascending[i + 1];
}

TEST(VersionNumber, MalformedTextGivesSomeNumber)
{
    // A second major digit of 9 becomes the release letter (an unknown one: 0), and what follows
    // is read as build digits; none of this may fail.
    EXPECT_EQ(VersionStringToNumber("19") & 0xFFFFF000u, 0x01000000u);
    for (const char* text : {"19.0.0", "x", ".", "4.", "4..", "\xFF\xFF\xFF\xFF\xFF", "4.6.3f\x01\x02\x03"})
        VersionStringToNumber(text);
}
}
