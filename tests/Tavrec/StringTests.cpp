#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Managed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace tavrec::vm;

namespace
{
std::u16string UnitsOf(const TavrecString* string)
{
    return std::u16string(string->chars, static_cast<size_t>(string->length));
}
}

TEST(String, FromUtf8Decoding)
{
    struct Case
    {
        std::string bytes;
        std::u16string units;
    };
    const std::vector<Case> cases = {
        {"", u""},
        {"ab", u"ab"},
        // ASCII up to 0x7F, a NUL inside the length included; a last byte above it decodes all.
        {std::string("a\0\x7F", 3), std::u16string(u"a\0\x7F", 3)},
        {"abc\xC3\xA9", u"abc\u00E9"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xFF", u"\u00FF"},     // a stray byte is its own code point
        {"\x80", u"\u0080"},
        {"\xC3\x41", u"\u00C1"}, // continuation bytes are not checked
        // Sequences cut off by the end of the input never read past it.
        {"\xC3", u"\u00C3"},
        {"a\xE2\x82", u"a\u00E2\u0082"},
        {"\xF0\x9F\x98", u"\u00F0\u009F\u0098"},
        // Long texts, whose ASCII test runs in blocks: one wide byte in a block's middle or in
        // the tail after the last block decodes the whole.
        {std::string(40, 'a') + "\xC3\xA9" + std::string(60, 'b'), std::u16string(40, u'a') + u"\u00E9" + std::u16string(60, u'b')},
        {std::string(67, 'a') + "\xC3\xA9", std::u16string(67, u'a') + u"\u00E9"},
        {std::string(131, 'z'), std::u16string(131, u'z')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        TavrecString* string = String::FromUtf8Length(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(UnitsOf(string), c.units);
        EXPECT_EQ(string->chars[string->length], 0);
    }
}

TEST(String, LayoutAndEmptyString)
{
    TavrecString* empty = String::FromUtf8("");
    EXPECT_EQ(empty->klass, g_CoreClasses.stringClass);
    EXPECT_EQ(String::GetLength(empty), 0);
    EXPECT_EQ(empty->chars[0], 0);
    EXPECT_EQ(String::GetHash(empty), 0);
    EXPECT_EQ(reinterpret_cast<char*>(String::GetChars(empty)) - reinterpret_cast<char*>(empty), 20);
}

TEST(String, HashOfUnits)
{
    EXPECT_EQ(String::GetHash(String::New("ab")), 31 * 97 + 98);
    // Every length around the four-unit steps, units beyond ASCII and a product past 32 bits,
    // against 31 * hash + unit one unit at a time.
    std::u16string units;
    for (int length = 0; length <= 13; ++length)
    {
        uint32_t expected = 0;
        for (char16_t unit : units)
            expected = 31 * expected + unit;
        EXPECT_EQ(String::HashUnits(units.data(), int32_t(units.size())), expected) << "length " << length;
        units.push_back(char16_t(length % 2 == 0 ? u'a' + length : 0xFFFF - length));
    }
}

TEST(String, OversizedOrNegativeLengthIsOutOfMemory)
{
    for (int32_t count : {-1, std::numeric_limits<int32_t>::max()})
    {
        try
        {
            String::NewSize(count);
            FAIL() << count;
        }
        catch (const TavrecExceptionWrapper& wrapper)
        {
            EXPECT_STREQ(wrapper.GetException()->klass->name, "OutOfMemoryException");
        }
    }
}

TEST(String, UnitsToUtf8HandlesLoneSurrogates)
{
    const char16_t pair[] = {0xD83D, 0xDE00};
    EXPECT_EQ(String::ToUtf8(String::FromUtf16(pair, 2)), "\xF0\x9F\x98\x80");
    const char16_t low[] = {0xDC00};
    EXPECT_EQ(String::ToUtf8(String::FromUtf16(low, 1)), "\xED\xB0\x80");
    const char16_t trailingHigh[] = {u'a', 0xD83D}; // nothing is read after the last unit
    EXPECT_EQ(String::ToUtf8(String::FromUtf16(trailingHigh, 2)), "a\xED\xA0\xBD");
}

TEST(String, InterningGivesOneObjectPerText)
{
    TavrecString* first = String::New("interned text");
    TavrecString* second = String::New("interned text");
    ASSERT_NE(first, second);
    TavrecString* interned = String::Intern(first);
    EXPECT_EQ(String::Intern(second), interned);
    EXPECT_EQ(String::IsInterned(second), interned);
    EXPECT_EQ(UnitsOf(interned), u"interned text");

    TavrecString* never = String::New("never interned");
    EXPECT_EQ(String::IsInterned(never), nullptr);
    EXPECT_EQ(String::IsInterned(never), nullptr); // asking does not add it
}

TEST(String, InternedStringsOfOneLengthStayDistinct)
{
    // Many texts of the same length: each keeps its own entry (hashing by length alone would
    // put them in one bucket and make this quadratic).
    tavrec::gc::ScannedVector<TavrecString*> interned;
    for (int i = 0; i < 20000; ++i)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "k%08d", i);
        interned.push_back(String::Intern(String::New(text)));
    }
    for (int i = 0; i < 20000; i += 997)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "k%08d", i);
        EXPECT_EQ(String::IsInterned(String::New(text)), interned[i]);
    }
}

TEST(String, LiteralsAreInterned)
{
    static const StringLiteral literal(u"a literal");
    EXPECT_EQ(literal.Get(), literal.Get());
    EXPECT_EQ(String::IsInterned(String::New("a literal")), literal.Get());
}
