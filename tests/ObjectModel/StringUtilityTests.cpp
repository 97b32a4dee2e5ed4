/*
 * Pins the text helpers down by exact results: comparison with and without case, number parsing
 * and formatting, joining, replacement, hex in both digit orders and UUID bytes. Many expectations
 * go beyond yes or no: comparisons are held to the difference of the deciding bytes, and parsers
 * to the count of characters or bytes they took. The tests share no data, so they can run in any
 * order; several run a table of rows through one loop, with the row's text in the failure message.
 * Some outputs are filled beforehand, so that a value nobody wrote shows up.
 */
#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string_view>

namespace
{
TEST(StringUtility, CompareStrings)
{
    EXPECT_EQ(CompareStringsCaseInsensitive("BatchMode", "batchmode"), 0);
    EXPECT_LT(CompareStringsCaseInsensitive("abc", "ABD"), 0);
    // The value is pinned, not only its sign: 'd' is 100 and stands against nothing, so the result
    // is 0 - 100.
    EXPECT_EQ(CompareStringsCaseInsensitive("abc", "abcd"), -'d');
    EXPECT_EQ(CompareStringsCaseInsensitive("b", "A"), 'b' - 'a');
    // Bytes above 0x7F compare as negative signed chars and are not folded.
    EXPECT_LT(CompareStringsCaseInsensitive("\xC4", "a"), 0);
    // These two bytes differ only by 0x20, the bit that separates ASCII cases, so a fold that set
    // the bit without checking for a letter would call them equal.
    EXPECT_NE(CompareStringsCaseInsensitive("\xC4", "\xE4"), 0);
    EXPECT_EQ(CStringCompare("abc", "abc"), 0);
    EXPECT_EQ(CStringCompare("a", "A"), 'a' - 'A');
    EXPECT_TRUE(StartsWith("prefix-rest", "prefix"));
    EXPECT_TRUE(StartsWith("x", ""));
    EXPECT_FALSE(StartsWith("pre", "prefix"));
}

// The shorter text reads as zero bytes past its end: a zero byte there compares equal, the first
// other byte decides by its folded value, whichever side is longer.
TEST(StringUtility, CompareStringsPastTheShorterEnd)
{
    using namespace std::string_view_literals;
    struct Case
    {
        std::string_view a, b;
        int caseInsensitive, exact;
    };
    // The sv suffix keeps embedded zeros in the length, where a plain literal is measured up to
    // its first zero. In the fifth row the folded texts agree through the zero and then give 0 -
    // 'x' = -120, while the exact comparison stops at the first byte with 65 - 97 = -32.
    const Case cases[] = {
        {"abcd", "abc", 'd', 'd'},
        {"abc", "abcD", -'d', -'D'},
        {"abc", "abc\0\0"sv, 0, 0},
        {"ab\0C"sv, "ab", 'c', 'C'},
        {"AB\0"sv, "ab\0x"sv, -'x', 'A' - 'a'},
        {"ABCx", "abcY", 'x' - 'y', 'A' - 'a'},
        {"a\xC4", "a", static_cast<signed char>('\xC4'), static_cast<signed char>('\xC4')},
        {"", "", 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareStringsCaseInsensitive(c.a, c.b), c.caseInsensitive) << c.a << " / " << c.b;
        EXPECT_EQ(CStringCompare(c.a, c.b), c.exact) << c.a << " / " << c.b;
    }
}

// Texts longer than a word, as paths are: a difference in case or in a byte is found in any word
// and at any place in it, after equal words and after case-only differences alike.
TEST(StringUtility, CompareStringsAcrossWords)
{
    struct Case
    {
        std::string_view a, b;
        int caseInsensitive, exact;
    };
    // One row can be decided at two places: with the capital Y and Z the exact result is 89 - 121
    // = -32 at the Y, but the folded one is 115 - 122 = -7 at the last byte.
    const Case cases[] = {
        {"library/default resources", "library/default resources", 0, 0},
        {"Library/Default Resources", "library/default resources", 0, 'L' - 'l'},
        {"library/default resourceS", "library/default resources", 0, 'S' - 's'},
        {"library/default resources", "library/default resourcet", 's' - 't', 's' - 't'},
        {"library/xefault resources", "library/default resources", 'x' - 'd', 'x' - 'd'},
        {"librarY/default resources", "library/default resourceZ", 's' - 'z', 'Y' - 'y'},
        {"LIBRARY/DEFAULTs", "library/defaultT", 's' - 't', 'L' - 'l'},
        {"sixteen bytes ok", "sixteen bytes ok and more", -' ', -' '},
        {"level0.assets\xC4", "level0.assets\xE4", static_cast<signed char>('\xC4') - static_cast<signed char>('\xE4'),
         static_cast<signed char>('\xC4') - static_cast<signed char>('\xE4')},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareStringsCaseInsensitive(c.a, c.b), c.caseInsensitive) << c.a << " / " << c.b;
        EXPECT_EQ(CStringCompare(c.a, c.b), c.exact) << c.a << " / " << c.b;
        // Swapping the texts must negate the result exactly, or a sort built on it would depend on
        // argument order.
        EXPECT_EQ(CompareStringsCaseInsensitive(c.b, c.a), -c.caseInsensitive) << c.b << " / " << c.a;
    }
}

TEST(StringUtility, IntegerTextRoundTrip)
{
    EXPECT_EQ(StringToInt("42"), 42);
    EXPECT_EQ(StringToInt("  -17xyz"), -17);
    EXPECT_EQ(StringToInt("abc"), 0);
    // Too many digits saturate at the largest long instead of wrapping, so the result must not be
    // narrowed to int where long is wider.
    EXPECT_EQ(StringToInt("99999999999999999999999"), LONG_MAX);
    EXPECT_EQ(StringToInt(static_cast<const char*>(nullptr)), 0);
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
}

struct FloatCase
{
    const char* text;
    float value;
    size_t consumed;
};

TEST(StringUtility, ParseFloatFromStringStopsAtTheExponent)
{
    // The count says where parsing stopped, even without a number: a lone sign takes 1 character
    // and yields 0. "-12.5e3" stops before the 'e', after 5 characters, so the exponent has no
    // effect on the value.
    const FloatCase cases[] = {
        {"-12.5e3", -12.5f, 5}, {"7.", 7.0f, 2},  {"+3", 3.0f, 2},
        {"-", 0.0f, 1},         {"", 0.0f, 0},    {"abc", 0.0f, 0},
        {".25", 0.25f, 3},      {"0.1", 0.1f, 3}, {"1234567.5x", 1234567.5f, 9},
    };
    for (const FloatCase& c : cases)
    {
        // No row expects 99, so a parser that left the count unwritten fails even on the rows that
        // expect 0.
        size_t consumed = 99;
        EXPECT_EQ(ParseFloatFromString(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    EXPECT_EQ(ParseFloatFromString("2.5"), 2.5f);
}

TEST(StringUtility, FormatToStringCutsLongOutput)
{
    EXPECT_EQ(FormatToString("%s-%d", "a", 5), "a-5");
    std::string longText(20000, 'x');
    // Longer output is cut without any sign to the caller: 20000 characters come back as 10239.
    EXPECT_EQ(FormatToString("%s", longText.c_str()).size(), 10239u);
}

TEST(StringUtility, Concatenation)
{
    EXPECT_EQ(ConcatStrings("ab", "cd"), "abcd");
    EXPECT_EQ(ConcatStrings("", ""), "");
    EXPECT_EQ(ConcatStringAndCString(std::string("ab"), "c"), "abc");
}

TEST(StringUtility, AppendPartsWritesTextAndDecimalIntegersInOrder)
{
    const std::string owned = "owned";
    std::string out = "start:";
    // The view covers only the 'b' of "bc", so its length must be honoured. The plain 0 has to
    // come out as the digit and not be taken for a null pointer, and INT32_MIN has no positive
    // counterpart in 32 bits.
    AppendParts(out, "a", std::string_view("bc", 1), owned, 0, -7, 2147483647, INT32_MIN, "");
    EXPECT_EQ(out, "start:abowned0-72147483647-2147483648");
}

TEST(StringUtility, ReplaceAllInStringNeverSearchesInsertedText)
{
    // With start 2, "xaaxa" keeps its first two characters and only the later two 'a's double,
    // giving "xa" + "aa" + "x" + "aa". An empty search text or a start past the end changes
    // nothing.
    const std::tuple<const char*, const char*, const char*, size_t, const char*> cases[] = {
        {"aaa", "a", "aa", 0, "aaaaaa"}, {"abcabc", "abc", "x", 0, "xx"}, {"abcabc", "abc", "x", 1, "abcx"},
        {"abc", "", "x", 0, "abc"},      {"abc", "z", "x", 0, "abc"},     {"abc", "b", "", 0, "ac"},
        {"abc", "a", "b", 10, "abc"},    {"xaaxa", "a", "aa", 2, "xaaaxaa"}, {"aaaa", "aa", "a", 0, "aa"},
    };
    for (const auto& [text, from, to, start, expected] : cases)
    {
        std::string s = text;
        ReplaceAllInString(s, from, to, start);
        EXPECT_EQ(s, expected) << text << " " << from << "->" << to;
    }
}

TEST(StringUtility, HexDecodingAcceptsEitherCase)
{
    uint8_t byte = 0;
    EXPECT_EQ(HexStringToBytes("aB", 1, &byte), 1u);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(HexStringToBytes("Ab", 1, &byte), 1u);
    EXPECT_EQ(byte, 0xAB);

    // Five digits make two bytes; the odd last digit is dropped and bytes[2] keeps its 3.
    uint8_t bytes[4] = {1, 2, 3, 4};
    // A short text decodes what it holds and leaves the rest alone.
    EXPECT_EQ(HexStringToBytes("00ff1", 4, bytes), 2u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 3);
}

// Every byte as the high digit: the digits of either case give their values, any other byte 0.
TEST(StringUtility, HexDecodingTakesEveryOtherByteAsZero)
{
    for (int c = 0; c < 256; ++c)
    {
        const char text[2] = {static_cast<char>(c), '1'};
        // The low digit is '1', so no correct result ends in E and an unwritten byte is noticed.
        // For 'c' the result is 12 * 16 + 1 = 193; for 'g' it is 1, still counted as a decoded
        // byte.
        uint8_t byte = 0xEE;
        ASSERT_EQ(HexStringToBytes(std::string_view(text, 2), 1, &byte), 1u);
        const int value = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : 0;
        EXPECT_EQ(byte, value * 16 + 1) << "byte " << c;
    }
}

TEST(StringUtility, HexEncoding)
{
    const uint8_t bytes[] = {0x00, 0x01, 0xAB, 0xFF};
    EXPECT_EQ(EncodeBytesAsHex(bytes, 4), "0001abff");
    EXPECT_EQ(EncodeBytesAsHex(bytes, 0), "");
    uint8_t back[4];
    EXPECT_EQ(HexStringToBytes(EncodeBytesAsHex(bytes, 4), 4, back), 4u);
    EXPECT_EQ(std::memcmp(bytes, back, 4), 0);

    char out[3] = {'-', '-', '-'};
    BytesToHexChars(bytes + 2, 1, out);
    EXPECT_EQ(std::string(out, 3), "ab-"); // no terminator written
}

TEST(StringUtility, HexEncodeWordsWritesLowNibbleFirst)
{
    // Digits run from the lowest nibble up, so 0x12345678 becomes "87654321". The 32 characters
    // carry no terminator, hence the explicit length below.
    const uint32_t words[4] = {0x0A0B0C0D, 0, 0xFFFFFFFF, 0x12345678};
    char out[32];
    HexEncodeWords(words, out);
    EXPECT_EQ(std::string(out, 32), "d0c0b0a000000000ffffffff87654321");
}

TEST(StringUtility, UUIDToHexStringKeepsMemoryOrderLowDigitFirst)
{
    // The eleven bytes not listed are zero and give the 22 trailing zeros. 0xAB becomes "ba" here,
    // where EncodeBytesAsHex gives "ab".
    uint8_t bytes[16] = {0x00, 0x01, 0x02, 0x03, 0xAB};
    std::string hex = UUIDToHexString(bytes);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.substr(0, 10), "00102030ba");
    EXPECT_EQ(hex.substr(10), std::string(22, '0'));
}

TEST(StringUtility, GeneratedUUIDsAreVersion4AndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        uint8_t bytes[16];
        GenerateUUIDBytes(bytes);
        // The high nibble of byte 6 holds the version, and the top two bits of byte 8 hold the
        // variant, binary 10.
        EXPECT_EQ(bytes[6] >> 4, 4);
        EXPECT_EQ(bytes[8] >> 6, 2);
        seen.insert(EncodeBytesAsHex(bytes, 16));
    }
    EXPECT_EQ(seen.size(), 64u);
}
}
