// The memory stream over a fixed and a growable array, the little-endian binary reader and writer,
// and UTF-8 text both ways with its replacement of bad input.

#include "Managed/ClassLibrary/IO.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace tavrec::vm::corlib;

namespace
{
Ref<ArrayOf<uint8_t>> StreamBytes(std::vector<uint8_t> values)
{
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bytes->Set(static_cast<int32_t>(i), values[i]);
    return bytes;
}
std::vector<uint8_t> Contents(Ref<ArrayOf<uint8_t>> bytes)
{
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length());
}
// Gives the class name of the managed exception the call throws, or an empty string when it
// returns normally, so a missing exception fails the comparison.
template <class F>
std::string ThrownBy(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return reinterpret_cast<TavrecObjectHeader*>(wrapper.GetException())->klass->name;
    }
    return "";
}
}

TEST(MemoryStream, GrowsReadsAndSeeksPastTheEnd)
{
    Ref<MemoryStream> stream = New<MemoryStream>();
    Ref<Stream> base = stream;
    // The cast wraps at 256, so bytes 256 to 299 repeat the values 0 to 43.
    for (int i = 0; i < 300; ++i)
        base->WriteByte(static_cast<uint8_t>(i));
    EXPECT_EQ(base->get_Length(), 300);
    EXPECT_EQ(stream->ToArray()->Length(), 300);
    EXPECT_GE(stream->GetBuffer()->Length(), 300);
    // A write after a seek past the end fills the gap with zeros.
    base->Seek(2, SeekOrigin::End);
    // The seek stands at 300 + 2 = 302, so bytes 300 and 301 are the gap and the 9 is the last of
    // 303.
    base->WriteByte(uint8_t{9});
    EXPECT_EQ(Contents(stream->ToArray()).back(), 9);
    EXPECT_EQ(stream->ToArray()->Get(300), 0);
    // A position past the end is accepted; the read there answers -1 instead of throwing.
    base->set_Position(1000);
    EXPECT_EQ(base->ReadByte(), -1);
    EXPECT_EQ(ThrownBy([&] { base->Seek(-1, SeekOrigin::Begin); }), "IOException");
}

TEST(MemoryStream, OverAGivenArrayReadsItAndDoesNotGrow)
{
    Ref<MemoryStream> stream = New<MemoryStream>(StreamBytes({1, 2, 3}));
    Ref<ArrayOf<uint8_t>> into = ArrayOf<uint8_t>::New(5);
    // Four bytes are asked for and three exist, so bytes 0 and 4 of the target keep their zeros.
    EXPECT_EQ(stream->Read(into, 1, 4), 3);
    EXPECT_EQ(Contents(into), (std::vector<uint8_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(stream->Read(into, 0, 1), 0);
    stream->set_Position(0);
    stream->WriteByte(uint8_t{7});
    EXPECT_EQ(Contents(stream->ToArray()), (std::vector<uint8_t>{7, 2, 3}));
    // Position 3 is the end of the three-byte array, where one more byte would need growth.
    stream->set_Position(3);
    EXPECT_EQ(ThrownBy([&] { stream->WriteByte(uint8_t{1}); }), "NotSupportedException");
    EXPECT_EQ(ThrownBy([&] { New<MemoryStream>(Ref<ArrayOf<uint8_t>>(nullptr)); }), "ArgumentNullException");
    // Offset 4 and count 2 reach index 5, one past the last byte of the target.
    EXPECT_EQ(ThrownBy([&] { stream->Read(into, 4, 2); }), "ArgumentException");
}

TEST(BinaryReaderWriter, FloatsAreFourLittleEndianBytes)
{
    Ref<MemoryStream> stream = New<MemoryStream>();
    New<BinaryWriter>(stream)->Write(1.5f);
    // 1.5f is 0x3FC00000, stored from its low byte up.
    EXPECT_EQ(Contents(stream->ToArray()), (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3F}));
    stream->set_Position(0);
    EXPECT_EQ(New<BinaryReader>(stream)->ReadSingle(), 1.5f);
    // One byte short of a float.
    Ref<MemoryStream> cut = New<MemoryStream>(StreamBytes({0, 0, 0xC8}));
    EXPECT_EQ(ThrownBy([&] { New<BinaryReader>(cut)->ReadSingle(); }), "EndOfStreamException");
}

TEST(Utf8Encoding, EncodesAndReplacesBadSequences)
{
    Ref<Encoding> utf8 = Encoding::UTF8;
    // One unit sequence per encoded length: U+00E9 takes two bytes, the pair D83D DE00 is U+1F600
    // in four, and the D800 with no partner becomes the replacement EF BF BD.
    const char16_t text[] = {u'a', 0xE9, 0xD83D, 0xDE00, 0xD800, u'b'};
    auto bytes = utf8->GetBytes(String::NewFromUtf16(text, 6));
    EXPECT_EQ(Contents(bytes), (std::vector<uint8_t>{0x61, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0xEF, 0xBF, 0xBD, 0x62}));
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // The first expected text is split before its b because b is a hex digit and would be read
    // into the \xBD escape.
    const Case cases[] = {
        {{0x61, 0xFF, 0x62}, "a\xEF\xBF\xBD" "b"},
        {{0xE2, 0x82}, "\xEF\xBF\xBD"},          // a cut sequence is one replacement
        {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // an encoded surrogate is not UTF-8
        {{0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {{0xF4, 0x90, 0x80, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases)
    {
        // The decoded UTF-16 is encoded again below, so the expected texts can be given as UTF-8
        // bytes.
        TavrecString* decoded = utf8->GetString(StreamBytes(c.bytes), 0, static_cast<int32_t>(c.bytes.size()));
        std::string expected = c.text;
        EXPECT_EQ(Contents(Utf16ToUtf8Array(decoded->chars, decoded->length)), std::vector<uint8_t>(expected.begin(), expected.end()));
    }
    EXPECT_EQ(ThrownBy([&] { utf8->GetBytes(nullptr); }), "ArgumentNullException");
}
