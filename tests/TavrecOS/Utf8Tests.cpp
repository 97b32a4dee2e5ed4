/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions. Valid text is compared with
 * what iconv produces, while malformed, truncated and unpaired input is compared with tables of
 * exact results, since the converters decode such input by fixed rules instead of refusing it. The
 * table tests copy their input into tight heap blocks first, so the lengths they pass must match
 * what the converter may read.
 */
#include "libtavrec/utils/Utf8.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <memory>
#include <string>

using tavrec::utils::Utf16;
using tavrec::utils::Utf8;

namespace
{
// Converts with glibc's iconv, the reference for valid text.
std::string Iconv(const char* from, const char* to, const void* data, size_t size)
{
    // iconv_open takes the target encoding first, the reverse of this helper's parameters.
    iconv_t converter = iconv_open(to, from);
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), converter);
    // UTF-8 to UTF-16 at most doubles the byte count and the other direction needs at most half as
    // much again, so the buffer cannot run out. The extra 4 keeps it non-empty for empty text.
    std::string out(size * 4 + 4, '\0');
    char* input = const_cast<char*>(static_cast<const char*>(data));
    char* output = out.data();
    size_t inputLeft = size;
    size_t outputLeft = out.size();
    EXPECT_NE(static_cast<size_t>(-1), iconv(converter, &input, &inputLeft, &output, &outputLeft));
    iconv_close(converter);
    // iconv lowers outputLeft by what it writes. A 2-byte letter gets a 12-byte buffer, 10 bytes
    // are left, and 2 remain as the result.
    out.resize(out.size() - outputLeft);
    return out;
}

std::u16string IconvToUtf16(const std::string& text)
{
    // Naming the byte order keeps iconv from putting a byte order mark in front, which would show
    // up as an extra unit.
    const std::string bytes = Iconv("UTF-8", "UTF-16LE", text.data(), text.size());
    return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

std::string IconvToUtf8(const std::u16string& units)
{
    return Iconv("UTF-16LE", "UTF-8", units.data(), units.size() * 2);
}

// A heap copy of exactly the given bytes, so that ASan reports any read past the end.
template <typename T> std::unique_ptr<T[]> Exact(const T* data, size_t count)
{
    auto copy = std::make_unique<T[]>(count);
    std::memcpy(copy.get(), data, count * sizeof(T));
    return copy;
}
}

TEST(Utf8, ConversionsAgreeWithIconvOnValidText)
{
    const char* const texts[] = {
        "",
        "Assembly-CSharp",
        "caf\xC3\xA9 na\xC3\xAFve",                     // two-byte letters
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",         // three-byte letters
        "\xF0\x9F\x98\x80 and \xF0\x9D\x84\x9E",        // pairs
        "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", // the edges of each length
        "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",             // first and last supplementary
        "mixed \xD0\x96 \xE2\x82\xAC \xF0\x9F\x8E\xAE end",
    };
    for (const char* text : texts)
    {
        // The units are first matched with iconv's, then encoded back twice, once by count and
        // once up to the terminator.
        const std::u16string units = Utf8::ToUtf16(text, strlen(text));
        EXPECT_EQ(IconvToUtf16(text), units) << text;
        EXPECT_EQ(IconvToUtf8(units), Utf8::FromUtf16(units.c_str(), static_cast<int64_t>(units.size())))
            << text;
        EXPECT_EQ(text, Utf8::FromUtf16Terminated(units.c_str())) << text;
    }
}

TEST(Utf8, ToUtf16ConvertsExactlyTheGivenBytes)
{
    // The explicit length keeps the zero byte inside the string, where a plain literal would end
    // at "a".
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(std::u16string(u"a\0b", 3), Utf8::ToUtf16(withNul));
    EXPECT_EQ(u"ab", Utf8::ToUtf16("abc", 2));
}

TEST(Utf8, MalformedBytesDecodeToTheirOwnValues)
{
    struct DecodeCase
    {
        const char* bytes;
        size_t length;
        std::u16string expected;
    };
    // Payload bits are combined without validation: C3 41 gives (3 << 6) | 1 = C1. When fewer
    // bytes remain than the lead byte calls for, it becomes a unit of its own and decoding resumes
    // at the next byte, so E6 97 at the end gives 00E6 and 0097.
    const DecodeCase cases[] = {
        {"\xC3\xA9", 2, u"\u00E9"},
        {"\x80", 1, u"\u0080"}, // stray continuation byte
        {"\xFF\xF8", 2, u"\u00FF\u00F8"},
        {"\xC3\x41", 2, u"\u00C1"},                // continuation bytes are not checked
        {"\xC0\x80", 2, std::u16string(1, u'\0')}, // overlong forms are decoded as they are
        {"\xED\xA0\x80", 3, u"\xD800"},            // an encoded surrogate gives that unit
        {"\xC3", 1, u"\u00C3"},                    // truncated: lead bytes stand alone
        {"a\xE6\x97", 3, u"a\u00E6\u0097"},
        {"\xF0\x9F\x98", 3, u"\u00F0\u009F\u0098"},
    };
    for (const DecodeCase& test : cases)
    {
        auto exact = Exact(test.bytes, test.length);
        EXPECT_EQ(test.expected, Utf8::ToUtf16(exact.get(), test.length)) << test.bytes;
    }
}

TEST(Utf8, DecodeCodePointAdvancesOverOneSequence)
{
    const char text[] = "\xF0\x9F\x98\x80z";
    const char* cursor = text;
    // The end is text + 5, which leaves out the literal's terminator. The payload bits 1F, 18 and
    // 00 shifted into place make 1F000 + 600 = 1F600, and the cursor, taken by reference, moves
    // four bytes.
    EXPECT_EQ(0x1F600u, Utf8::DecodeCodePoint(cursor, text + 5));
    EXPECT_EQ(text + 4, cursor);
    EXPECT_EQ(uint32_t('z'), Utf8::DecodeCodePoint(cursor, text + 5));
    EXPECT_EQ(text + 5, cursor);
}

TEST(Utf8, FromUtf16FollowsSurrogateRulesWithoutReadingPastTheEnd)
{
    struct EncodeCase
    {
        std::u16string units;
        int64_t count; // -1: up to the terminating 0 unit
        std::string expected;
    };
    // A high surrogate is combined with the next unit unless that is the terminator or lies past
    // the count. D800 followed by 0041 gives 10000 + 0041 - DC00 = 2441 in hexadecimal, hence E2
    // 91 81.
    const EncodeCase cases[] = {
        {u"\xD83D\xDE00", -1, "\xF0\x9F\x98\x80"},
        {u"\xDC00", -1, "\xED\xB0\x80"}, // lone low surrogate
        {u"\xD800", -1, "\xED\xA0\x80"}, // high surrogate before the terminator
        {u"\xD800", 1, "\xED\xA0\x80"},  // high surrogate as the last counted unit
        {u"\xD83D\xDE00", 1, "\xED\xA0\xBD"},
        {u"\xD800\x0041", -1, "\xE2\x91\x81"}, // a high surrogate takes whatever follows
        {u"ABC", 2, "AB"},
        {std::u16string(u"A\0B", 3), 3, "A"}, // the first 0 unit ends the text
        {u"\u00E9\u20AC", -1, "\xC3\xA9\xE2\x82\xAC"},
        {u"\x7F\x80", -1, "\x7F\xC2\x80"},
        {u"ab\u00E9cd\xD83D\xDE00" u"ef", 8, "ab\xC3\xA9" "cd\xF0\x9F\x98\x80" "e"}, // runs between others
    };
    for (const EncodeCase& test : cases)
    {
        // A counted case stores no terminator, so looking one unit past the count leaves the
        // block. With -1 the terminator is stored, as it is the only end the converter has.
        const size_t stored = test.count == -1 ? test.units.size() + 1 : static_cast<size_t>(test.count);
        std::u16string withTerminator = test.units;
        withTerminator.push_back(0);
        auto exact = Exact(withTerminator.data(), stored);
        EXPECT_EQ(test.expected, Utf8::FromUtf16(exact.get(), test.count));
    }
}

TEST(Utf8, AppendCodePointWritesOneToFourBytes)
{
    struct AppendCase
    {
        uint32_t codePoint;
        const char* expected;
    };
    // The values sit on both sides of each change in length, such as 7FF with two bytes and 800
    // with three. A surrogate is encoded like any other three-byte value.
    const AppendCase cases[] = {
        {0x41, "A"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xDC00, "\xED\xB0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const AppendCase& test : cases)
    {
        std::string text;
        Utf8::AppendCodePoint(text, test.codePoint);
        EXPECT_EQ(test.expected, text) << test.codePoint;
    }
}

TEST(Utf16, LengthAndDuplicate)
{
    EXPECT_EQ(0u, Utf16::Length(u""));
    EXPECT_EQ(3u, Utf16::Length(u"abc"));
    char16_t* copy = Utf16::Duplicate(u"abcdef", 3);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(copy));
    // The copy belongs to the caller and is released with free.
    free(copy);
    // A null source of length 0 still gives an allocated, terminated string, so callers need no
    // special case.
    char16_t* empty = Utf16::Duplicate(nullptr, 0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, empty[0]);
    free(empty);
}
