/*
 * Checks the string helpers on fixed inputs: case folding, comparisons, formatting and the string
 * hash. Folding is tested at two depths, with chosen code units and then with a pass over all
 * 16-bit units that counts the changes. The comparison test then uses the same folding through
 * UTF-8 text. The helpers are called as static or free functions, so the tests share no state and
 * can run in any order.
 */
#include "libtavrec/utils/StringUtils.h"

#include <gtest/gtest.h>

#include <string>

using tavrec::utils::StringHash;
using tavrec::utils::StringUtils;

TEST(StringUtils, CaseFoldingTableRows)
{
    struct FoldCase
    {
        char16_t unit;
        char16_t lower;
    };
    // Rows with two equal values are units that must stay as they are, even where Unicode has a
    // lower case for them, such as U+0130 or U+212A. Neighbours can differ: U+0200 folds, U+0218
    // does not.
    const FoldCase cases[] = {
        {0x0041, 0x0061}, {0x00C0, 0x00E0}, {0x03A3, 0x03C3}, {0x0410, 0x0430}, {0x10A0, 0x10D0},
        {0x24B6, 0x24D0}, {0xFF21, 0xFF41}, {0x0061, 0x0061}, {0x0130, 0x0130}, {0x1E9E, 0x1E9E},
        {0x2126, 0x2126}, {0x212A, 0x212A}, {0x212B, 0x212B}, {0x2C00, 0x2C00}, {0xFF41, 0xFF41}, {0xFFFF, 0xFFFF},
        {0x13A0, 0x13A0}, {0x1C90, 0x1C90}, {0x04C0, 0x04C0}, {0x0500, 0x0500}, {0x0218, 0x0218}, {0x0200, 0x0201},
    };
    for (const FoldCase& test : cases)
        EXPECT_EQ(test.lower, StringUtils::FoldCase(test.unit)) << std::hex << int(test.unit);
}

// The name comparison keeps its older table, not System.Char's Unicode lower case: 647 units of
// U+0000..U+24CF and the 26 fullwidth capitals fold, each to a unit that folds to itself.
TEST(StringUtils, CaseFoldingTableCounts)
{
    int foldedLow = 0;
    int foldedHigh = 0;
    // Wider than char16_t on purpose: a 16-bit counter would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit)
    {
        const char16_t folded = StringUtils::FoldCase(char16_t(unit));
        if (folded == unit)
            continue;
        // Folding twice must change nothing more, or two texts could differ after one pass
        // although they are equal without case.
        EXPECT_EQ(StringUtils::FoldCase(folded), folded) << std::hex << unit;
        if (unit < 0x24D0)
            ++foldedLow;
        else if (unit >= 0xFF21)
            ++foldedHigh;
        else
            ADD_FAILURE() << "folded outside the tables: " << std::hex << unit;
    }
    EXPECT_EQ(foldedLow, 647);
    EXPECT_EQ(foldedHigh, 26);
}

TEST(StringUtils, CaseInsensitiveEquals)
{
    struct CompareCase
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // The texts are UTF-8 bytes. The literal for "straße" is split because a hex escape takes in
    // all hex digits that follow, and the "e" would become part of it.
    const CompareCase cases[] = {
        {"Name", "NAME", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "abd", false},
        {"Get", "GetType", false},
        {"stra\xC3\x9F"
         "e",
         "STRASSE", false},                     // no unit folds to two
        {"\xEF\xBC\xA1", "\xEF\xBD\x81", true}, // fullwidth A and a
        {"\xCE\xA3", "\xCF\x83", true},         // capital and small sigma
        {"\xE2\x84\xAA", "k", false},           // the Kelvin sign keeps its case
        {"\xC4\xB0", "i", false},               // capital I with dot keeps its case
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", false},
        {"\xC3", "\xC3", true}, // truncated sequences end cleanly
        {"x\xE6\x97", "X\xE6\x97", true},
    };
    for (const CompareCase& test : cases)
    {
        EXPECT_EQ(test.equal, StringUtils::CaseInsensitiveEquals(test.a, test.b))
            << test.a << " / " << test.b;
        // Compared the other way round as well, since the result must not depend on which text
        // comes first.
        EXPECT_EQ(test.equal, StringUtils::CaseInsensitiveEquals(test.b, test.a))
            << test.b << " / " << test.a;
    }
}

TEST(StringUtils, EndsWithAndEquals)
{
    EXPECT_TRUE(StringUtils::EndsWith("*.*", ".*"));
    EXPECT_FALSE(StringUtils::EndsWith("a.*b", ".*"));
    EXPECT_FALSE(StringUtils::EndsWith("*", ".*"));
    EXPECT_TRUE(StringUtils::EndsWith("abc", ""));
    EXPECT_TRUE(StringUtils::Equals("mscorlib", "mscorlib"));
    EXPECT_FALSE(StringUtils::Equals("mscorlib", "Mscorlib"));
    // The view is three characters long with a zero in the middle; stopping at that zero would
    // make it equal to "a".
    EXPECT_FALSE(StringUtils::Equals(std::string_view("a\0b", 3), "a"));
}

TEST(StringUtils, PrintfFormatsWholeTextsOfAnyLength)
{
    EXPECT_EQ("Worker Pool Thread #3", StringUtils::Printf("%s Thread #%i", "Worker Pool", 3));
    EXPECT_EQ("", StringUtils::Printf("%s", ""));
    const std::string longText(20000, 'x');
    EXPECT_EQ(longText + "!", StringUtils::Printf("%s!", longText.c_str()));
    // A wide text the C locale cannot write: the format cannot be produced.
    EXPECT_EQ("", StringUtils::Printf("%ls", L"\u00E9"));
}

TEST(StringUtils, NPrintfCutsToTheSizeLimit)
{
    struct LimitCase
    {
        size_t limit;
        const char* expected;
    };
    // The limit counts the terminating zero: 16 just holds the 15 characters, 8 leaves 7 for
    // "255.255", and 1 leaves none. A limit of 0 also gives an empty text.
    const LimitCase cases[] = {
        {16, "255.255.255.255"}, {100, "255.255.255.255"}, {8, "255.255"}, {1, ""}, {0, ""}};
    for (const LimitCase& test : cases)
        EXPECT_EQ(test.expected, StringUtils::NPrintf("%u.%u.%u.%u", test.limit, 255u, 255u, 255u, 255u))
            << test.limit;
}

TEST(StringUtils, StringHashIsDjb2)
{
    // The hash starts at 5381 and for each byte multiplies by 33 and adds it: "a" gives 177573 +
    // 97 = 177670.
    EXPECT_EQ(5381u, StringHash(""));
    EXPECT_EQ(5381u * 33 + 'a', StringHash("a"));
    // Bytes count as unsigned, so 0xC3 adds 195; taken as a signed char it would subtract 61.
    EXPECT_EQ((5381u * 33 + 0xC3) * 33 + 0xA9, StringHash("\xC3\xA9"));
}
