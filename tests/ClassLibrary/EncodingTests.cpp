// The text encodings by name (the system's converters for named charsets), the ASCII encoding, and
// Hashtable.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/IO.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using ovrintest::ThrownBy;
using tavrec::vm::corlib::Encoding;

namespace
{
Ref<ArrayOf<uint8_t>> Bytes(const std::string& text)
{
    // The length comes from the string's size, not from a terminator, so zero bytes inside the
    // text are kept.
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        bytes->Data()[i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

std::string Text(ArrayOf<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

std::string Decoded(Ref<Encoding> encoding, const std::string& bytes)
{
    // The array is held in a local for the whole call, and its full length is decoded.
    Ref<ArrayOf<uint8_t>> array = Bytes(bytes);
    return String::ToUtf8(encoding->GetString(array, 0, array->Length()).Get());
}

TEST(Encodings, NamedCharsetsDecodeAndEncodeThroughTheSystemsConverters)
{
    Ref<Encoding> utf8 = Encoding::UTF8.Get();
    // Pointers are compared: these two names must give the shared encoding objects themselves, not
    // new ones that behave alike.
    EXPECT_EQ(Encoding::GetEncoding(String::New("UTF-8")).Get(), utf8.Get());
    EXPECT_EQ(Encoding::GetEncoding(String::New("us-ascii")).Get(), Encoding::ASCII.Get());
    // Each row decodes bytes to UTF-8 text and, where roundTrips is set, encodes the text back to
    // the same bytes. The bytes 00 D8 are the single unit D800, half of a surrogate pair; it
    // decodes to U+FFFD, from which the first bytes can't be regained.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string text; // UTF-8
        bool roundTrips;
    } cases[] = {
        {"ISO-8859-1", "caf\xe9", "caf\xc3\xa9", true},
        {"windows-1252", "\x80", "\xe2\x82\xac", true},
        {"KOI8-R", "\xc1", "\xd0\xb0", true},
        {"utf-16le", std::string("a\0", 2), "a", true},
        {"utf-16le", std::string("\x00\xd8", 2), "\xef\xbf\xbd", false}, // a cut pair: the replacement
        {"shift_jis", "\x82\xa0", "\xe3\x81\x82", true},
    };
    for (const auto& row : cases)
    {
        Ref<Encoding> encoding = Encoding::GetEncoding(String::New(row.name));
        EXPECT_EQ(Decoded(encoding, row.bytes), row.text) << row.name;
        if (row.roundTrips)
        {
            EXPECT_EQ(Text(encoding->GetBytes(String::New(row.text.c_str())).Get()), row.bytes) << row.name;
        }
    }
    // The euro sign is three bytes in UTF-8 but one character, so it gives one '?', and the '!'
    // after it is kept.
    EXPECT_EQ(Text(Encoding::GetEncoding(String::New("iso-8859-1"))->GetBytes(String::New("\xe2\x82\xac!")).Get()), "?!")
        << "what the charset lacks encodes as '?'";
    std::string message;
    // A name has to match as a whole: a trailing space is not trimmed, and a //TRANSLIT suffix is
    // not passed on to the converter.
    for (const char* name : {"no-such-charset", "utf-8//TRANSLIT", "", "ISO-8859-1 "})
        EXPECT_EQ(ThrownBy([&] { Encoding::GetEncoding(String::New(name)); }), "ArgumentException") << name;
    EXPECT_EQ(ThrownBy([] { Encoding::GetEncoding(nullptr); }), "ArgumentNullException");
}

TEST(Encodings, AsciiKeepsSevenBitsAndReplacesTheRest)
{
    Ref<Encoding> ascii = Encoding::ASCII.Get();
    // The two UTF-8 bytes of the accented letter are one UTF-16 unit and so one '?'; when
    // decoding, the single byte E9 is above 7F and becomes one '?' as well.
    EXPECT_EQ(Text(ascii->GetBytes(String::New("a\xc3\xa9z")).Get()), "a?z");
    EXPECT_EQ(Decoded(ascii, "a\xe9z"), "a?z");
    // Both ends of the seven-bit range are kept; the length of 2 shows that a zero byte does not
    // end the text.
    Ref<ArrayOf<uint8_t>> controls = Bytes(std::string("\0\x7f", 2));
    Ref<TavrecString> text = ascii->GetString(controls, 0, 2);
    ASSERT_EQ(text->length, 2);
    EXPECT_EQ(text->chars[0], u'\0');
    EXPECT_EQ(text->chars[1], u'\x7f');
}

// UTF-8 text is tested and widened in words that overlap at the end: every length around the word
// sizes, all ASCII and with one longer sequence at each place, decodes unit for unit.
TEST(Encodings, Utf8DecodesTextsOfEveryLengthAndMix)
{
    int failures = 0;
    // Both loops stop after five failures, so one broken path does not flood the output.
    for (size_t length = 0; length <= 40 && failures < 5; ++length)
        for (size_t place = 0; place <= length && failures < 5; ++place)
        {
            std::string bytes;
            std::u16string units;
            for (size_t at = 0; at < length; ++at)
            {
                // When place equals length this never holds, which gives the all-ASCII text.
                // Otherwise three bytes are added for one unit, so the text has length + 3 bytes
                // and length + 1 units.
                if (at == place)
                    bytes += "\xE6\x97\xA5", units += u'\u65E5';
                // Letters alternate with 7E, 7F and 7D, so neighbours differ and a unit that is
                // shifted or written twice shows up; 7F also tests the upper edge of ASCII.
                const char ascii = static_cast<char>(at % 2 == 0 ? 'a' + at % 26 : 0x7F - at % 3);
                bytes += ascii, units += char16_t(ascii);
            }
            Ref<ArrayOf<uint8_t>> array = Bytes(bytes);
            Ref<TavrecString> text = tavrec::vm::corlib::Utf8ToString(array->Data(), bytes.size());
            // Built from the stored length, so a missing or surplus unit fails as well as a wrong
            // one.
            const bool right = std::u16string(text->chars, static_cast<size_t>(text->length)) == units;
            failures += !right;
            EXPECT_TRUE(right) << "length " << length << ", longer sequence at " << place << " (at the length: all ASCII)";
        }
}

TEST(Hashtables, KeysCompareByEqualsALaterValueReplacesAndAbsentKeysReadNull)
{
    auto table = New<corlib::Hashtable>();
    EXPECT_EQ(table->get_Count(), 0);
    table->set_Item(String::New("Content-Type"), String::New("a"));
    table->set_Item(String::New("Content-Type"), String::New("b")); // an equal string, not the same object
    table->set_Item(String::New("content-type"), String::New("c"));
    // Keys that differ only in case stay apart, while the second "Content-Type" replaced the value
    // of the first: three sets, two entries.
    EXPECT_EQ(table->get_Count(), 2);
    // The table hands back plain objects; the cast holds because only strings were stored.
    EXPECT_EQ(String::ToUtf8(reinterpret_cast<TavrecString*>(table->get_Item(String::New("Content-Type")).Get())), "b");
    EXPECT_TRUE(table->ContainsKey(String::New("content-type")));
    EXPECT_EQ(table->get_Item(String::New("absent")).Get(), nullptr);
    EXPECT_EQ(ThrownBy([&] { table->set_Item(nullptr, String::New("x")); }), "ArgumentNullException");
}
}
