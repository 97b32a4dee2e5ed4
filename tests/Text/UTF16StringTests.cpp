// The UTF-16 text buffer: UTF-8 conversion against glibc's iconv on valid and malformed input,
// ownership and allocation size, copies and equality.

#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Text/UTF16String.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

namespace
{
// iconv's UTF-16 of text, and where it stopped: the whole text, or the first byte it refused.
struct IconvResult
{
    std::u16string units;
    size_t consumed = 0;
};

// Reference conversion for the tests below. The valid prefix comes back in units, and consumed
// counts the UTF-8 bytes it took, so a caller tells a full conversion from a stopped one by
// comparing consumed with text.size().
IconvResult ConvertWithIconv(const std::string& text)
{
    iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    EXPECT_NE(converter, iconv_t(-1));
    // Room enough for any input: a UTF-8 byte yields at most one UTF-16 unit, which is two bytes,
    // so iconv stops for bad input and not for a full buffer.
    std::vector<char> output(text.size() * 2 + 8);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* out = output.data();
    size_t outLeft = output.size();
    // The return value isn't needed: on an invalid or incomplete sequence iconv leaves in and
    // inLeft at its first byte, and the units before it are already written.
    iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    IconvResult result;
    const size_t bytes = output.size() - outLeft;
    // Low byte first, as UTF-16LE lays them out, whatever the host's byte order: 2D 4E becomes
    // 0x4E2D.
    for (size_t i = 0; i + 1 < bytes; i += 2)
        result.units.push_back(char16_t(uint8_t(output[i]) | (uint8_t(output[i + 1]) << 8)));
    result.consumed = text.size() - inLeft;
    return result;
}

size_t UTF16Bytes()
{
    // A running total for the label, so only the difference between two readings says anything
    // about one buffer.
    return EngineMemoryManager::Instance().AllocatorForLabel(kMemUTF16String)->GetAllocatedMemorySize();
}

std::u16string Units(const UTF16String& buffer)
{
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data), size_t(buffer.length));
}

TEST(UTF16String, ValidTextConvertsAsIconvDoes)
{
    const std::string texts[] = {
        "A",
        "plain ASCII with\ttab and\nline feed",
        "\xC3\xA9t\xC3\xA9",                       // été
        "\xE4\xB8\xAD\xE6\x96\x87",                // 中文
        "\xF0\x9F\x98\x80 smile",                  // U+1F600, a surrogate pair
        "\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xC2\x80",    // U+FFFF, U+10FFFF, U+0080
        "\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80",    // U+20AC, U+D7FF, U+E000 around the surrogates
    };
    for (const std::string& text : texts)
    {
        UTF16String buffer;
        ASSERT_TRUE(buffer.FromUTF8(text.c_str()));
        const IconvResult reference = ConvertWithIconv(text);
        // Without this a text iconv refused midway would be compared against a partial reference.
        ASSERT_EQ(reference.consumed, text.size()) << text;
        EXPECT_EQ(Units(buffer), reference.units) << text;
        EXPECT_TRUE(buffer.owns);
    }
}

TEST(UTF16String, MalformedTextAgreesWithIconvUpToTheFaultAndReplacesIt)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::u16string after; // our units from iconv's stopping point on
    };
    // A truncated but so far valid sequence becomes one U+FFFD (E4 B8 before x), while a sequence
    // that its second byte already rules out gives one for each byte (ED A0 80 gives three). The
    // first literal is split because "\x80c" would read c as another hex digit.
    const Case cases[] = {
        {"stray continuation", "ab\x80" "c", u"\uFFFDc"},
        {"lead at the end", "ab\xE4", u"\uFFFD"},
        {"truncated before ASCII", "\xE4\xB8" "x", u"\uFFFDx"},
        {"overlong slash", "a\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "ok\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"byte FF", "z\xFF" "z", u"\uFFFDz"},
        {"truncated four-byte", "\xF0\x9F\x98", u"\uFFFD"},
    };
    for (const Case& c : cases)
    {
        UTF16String buffer;
        ASSERT_TRUE(buffer.FromUTF8(c.text.c_str())) << c.name;
        const IconvResult reference = ConvertWithIconv(c.text);
        ASSERT_LT(reference.consumed, c.text.size()) << c.name;
        // For "ab\x80" "c" iconv stops after two bytes with "ab", and the expected units are "ab",
        // U+FFFD, "c".
        EXPECT_EQ(Units(buffer), reference.units + c.after) << c.name;

        int32_t count = -1;
        std::vector<uint16_t> units(c.text.size());
        // The converter reports the fault by returning false yet still sets count, whereas
        // FromUTF8 accepted the same text above. A count left at -1 would turn into a huge size_t
        // and fail the next check.
        EXPECT_FALSE(Utf8ToUtf16(c.text.data(), c.text.size(), units.data(), count)) << c.name;
        EXPECT_LE(size_t(count), c.text.size()) << c.name;
    }
}

TEST(UTF16String, EveryShortByteSequenceStaysInsideItsRoom)
{
    // Every two-byte input and a lead byte before every pair: never more units than bytes.
    std::vector<uint16_t> units(4);
    for (unsigned lead = 0; lead < 256; ++lead)
        for (unsigned second = 0; second < 256; ++second)
        {
            // The length loop takes prefixes of these bytes, so the continuation byte 0x80 takes
            // part only at length 3. The length is explicit, so a zero byte must produce a unit
            // too.
            const char bytes[3] = {char(lead), char(second), '\x80'};
            for (size_t length = 1; length <= 3; ++length)
            {
                int32_t count = -1;
                Utf8ToUtf16(bytes, length, units.data(), count);
                ASSERT_GE(count, 1);
                ASSERT_LE(size_t(count), length);
            }
        }
}

TEST(UTF16String, EmptyTextOwnsNothingAndAThreeByteCharacterTakesSixBytes)
{
    UTF16String empty;
    EXPECT_FALSE(empty.FromUTF8(""));
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);

    const size_t before = UTF16Bytes();
    UTF16String one;
    ASSERT_TRUE(one.FromUTF8("\xE4\xB8\xAD"));
    EXPECT_EQ(one.length, 1);
    EXPECT_EQ(one.data[0], 0x4E2D);
    // The allocation is sized by the UTF-8 bytes, one 16-bit unit for each: three bytes reserve
    // six, though only one unit is used.
    EXPECT_EQ(UTF16Bytes() - before, 6u);
    one.FreeOwned();
    EXPECT_EQ(UTF16Bytes(), before);
}

TEST(UTF16String, CopiesOwnTheirUnitsAndCompareByContent)
{
    UTF16String source;
    source.FromUTF8("abc");
    UTF16String copy(source);
    EXPECT_TRUE(copy.owns);
    // Distinct pointers make the equality below a comparison of contents.
    EXPECT_NE(copy.data, source.data);
    EXPECT_TRUE(copy == source);

    UTF16String other;
    other.FromUTF8("abd");
    EXPECT_FALSE(other == source);
    // The target already owns "abd" here, unlike the copy constructed above.
    other = source;
    EXPECT_TRUE(other == source);

    UTF16String empty;
    copy = empty;
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_FALSE(copy.owns);
    EXPECT_FALSE(copy == source);
    // Equal lengths against a buffer without units compare equal: the cache's key rule.
    UTF16String sameLength;
    // Only the length is set, so data stays null. The empty buffer above differed from source
    // because its length was 0 and not 3.
    sameLength.length = source.length;
    EXPECT_TRUE(source == sameLength);
}
}
