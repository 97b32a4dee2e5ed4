// The wire rules every message class follows, as one table of bodies and what each decodes to or
// fails with, and the rules of encoding: keys, varint limits, booleans, lengths, skipping, merging.

#include "tests/Msg/MsgTestSupport.h"

#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/Server.tav.h"
#include "Game/Msg/Classes/ServerList.tav.h"
#include "Game/Msg/Classes/SlotRefine.tav.h"

#include "Game/Msg/Wire/MessageLayout.h"

#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace msgtests;
namespace MessageCoder = msg::wire::MessageCoder;
using tavrec::vm::New;

namespace
{
// What decoding the body into a fresh instance leaves: its values, or the exception's text.
std::string DecodeText(const std::string& className, const std::string& hex)
{
    const msg::wire::MessageLayout& layout = LayoutOf(className);
    TavrecObjectHeader* instance = layout.create();
    std::string failure = Thrown([&] {
        auto stream = New<tavrec::vm::corlib::MemoryStream>(ManagedBytes(FromHex(hex)));
        MessageCoder::Decode(stream, instance, layout);
    });
    return failure.empty() ? Values(instance, layout) : failure;
}

struct DecodeCase
{
    const char* className;
    const char* body;
    const char* expected;
};

const DecodeCase kDecodeCases[] = {
    // Empty, and only unknown fields: lists present and empty, nothing flagged.
    {"Msg.ServerList", "", "Servers=[]"},
    {"Msg.ReqServer", "f8 06 01", ""},
    // Field number 0, as a zero byte or 0x07, and as a longer key.
    {"Msg.ReqServer", "00", "IOException: Invalid field id: 0, something went wrong in the stream"},
    {"Msg.ReqServer", "07", "IOException: Invalid field id: 0, something went wrong in the stream"},
    {"Msg.ReqServer", "10 01 80 00", "IOException: Invalid field id: 0, something went wrong in the stream"},
    // Two-byte keys: known from 16 up, skipped below and in classes without the field.
    {"Msg.PlayerData", "80 01 05", "PrizeLv=5+"},
    {"Msg.PlayerData", "88 01 07", ""},
    {"Msg.PlayerData", "90 02 09", "RegTime=9+"},
    {"Msg.ReqServer", "80 01 05", ""},
    {"Msg.PlayerData", "82 01 01 00", ""},
    {"Msg.Login", "88 00 05", ""},
    // A known field under another wire type, and a packed list, are skipped.
    {"Msg.SlotRefine", "22 02 03 04", "Property=[] Lock=[]"},
    {"Msg.SlotRefine", "20 03 20 04", "Property=[] Lock=[3,4]+"},
    {"Msg.Login", "0a 01 05", ""},
    // int32 -1 in ten bytes and in five; uint32 at and past its five-byte limit.
    {"Msg.Login", "20 ff ff ff ff ff ff ff ff ff 01", "Result=-1+"},
    {"Msg.Login", "20 ff ff ff ff 0f", "Result=-1+"},
    {"Msg.Login", "08 ff ff ff ff 0f", "Pf=4294967295+"},
    {"Msg.Login", "08 ff ff ff ff 10", "IOException: Got larger VarInt than 32bit unsigned"},
    {"Msg.Login", "08 ff ff ff ff ff 01", "IOException: Got larger VarInt than 32bit unsigned"},
    {"Msg.Login", "08 ff ff ff ff ff ff ff ff ff 01", "IOException: Got larger VarInt than 32bit unsigned"},
    {"Msg.Login", "20 ff ff ff ff ff ff ff ff ff 02", "IOException: Got larger VarInt than 64 bit unsigned"},
    {"Msg.Login", "20 ff ff ff ff ff ff ff ff ff 81 00", "IOException: Got larger VarInt than 64 bit unsigned"},
    {"Msg.BossChange", "08 ff ff ff ff ff ff ff ff ff 01", "Con=18446744073709551615+"},
    {"Msg.Login", "08 80", "IOException: Stream ended too early"},
    {"Msg.Login", "08", "IOException: Stream ended too early"},
    // Booleans: one byte, 0 or 1.
    {"Msg.ReqServer", "18 01", "Flag=true+"},
    {"Msg.ReqServer", "18 02", "IOException: Invalid boolean value"},
    {"Msg.ReqServer", "18 81 00", "IOException: Invalid boolean value"},
    {"Msg.ReqServer", "18", "IOException: Stream ended too early"},
    // A string longer than the bytes left; the fields read before stay.
    {"Msg.Login", "12 05 61 62 63", "IOException: Expected 2 got 3"},
    {"Msg.Login", "12 ff ff ff ff 07", "IOException: Expected 2147483647 got 0"},
    {"Msg.Login", "12 80 80 80 80 08", "OverflowException: Arithmetic operation resulted in an overflow."},
    // Nested lengths: ending inside the last field, and past the end of the body.
    {"Msg.ServerList", "0a 02 08 ac 02", "InvalidOperationException: Read past max limit"},
    {"Msg.ServerList", "0a 05 08 01", "EndOfStreamException: Failed to read past end of stream."},
    {"Msg.ServerList", "0a 03 08 ac 02", "Servers=[{_Id=300+}]+"},
    {"Msg.ServerList", "0a 00 0a 00", "Servers=[{},{}]+"},
    // An unknown field running past the end: a cut body, at the top and nested.
    {"Msg.ReqServer", "f2 06 05 01", "IOException: Stream ended too early"},
    {"Msg.ReqServer", "f1 06 01", "IOException: Stream ended too early"},
    {"Msg.ReqServer", "f2 06 ff ff ff ff 0f", "IOException: Stream ended too early"},
    {"Msg.ServerList", "0a 06 f2 06 ff ff ff ff 0f", "InvalidOperationException: Read past max limit"},
    {"Msg.ReqServer", "f5 06 01 02 03 04", ""},
    {"Msg.ServerList", "0a 03 f2 06 05 01 02", "InvalidOperationException: Read past max limit"},
    // Unknown wire types.
    {"Msg.ReqServer", "a3 01", "NotImplementedException: Unknown wire type: 3"},
    {"Msg.ReqServer", "a4 01", "NotImplementedException: Unknown wire type: 4"},
    {"Msg.ReqServer", "a6 01", "NotImplementedException: Unknown wire type: 6"},
    {"Msg.ReqServer", "a7 01", "NotImplementedException: Unknown wire type: 7"},
    // A value met twice keeps the last; a nested message met twice merges.
    {"Msg.Login", "08 01 08 02", "Pf=2+"},
    {"Msg.HeroTeam", "22 02 08 01 22 02 10 00", "Team=[] Formation={Id=1+ Slot=[]}+"},
    // Floats: four bytes, little-endian; three fail.
    {"Msg.VipInfo", "2d 00 00 c0 3f", "Rmb=1.5+"},
    {"Msg.VipInfo", "2d 00 00 c8", "EndOfStreamException: Failed to read past end of stream."},
    // Absent against empty.
    {"Msg.Server", "12 00", "Ip=\"\"+"},
    {"Msg.MsgTip", "08 07 12 01 61 12 00", "Tip=7+ Value=[\"a\",\"\"]+"},
    // Invalid UTF-8: one U+FFFD per bad sequence.
    {"Msg.Server", "12 06 61 ff c3 e2 82 62", "Ip=\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\"+"},
    {"Msg.Server", "12 04 ed a0 80 62", "Ip=\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\"+"},
    {"Msg.Server", "12 04 f0 9f 98 80", "Ip=\"\xF0\x9F\x98\x80\"+"},
};

TEST(MsgWire, DecodesEachBodyAsTheWireRulesSay)
{
    for (const DecodeCase& c : kDecodeCases)
        EXPECT_EQ(DecodeText(c.className, c.body), c.expected) << c.className << " " << c.body;
}

TEST(MsgWire, AFailedDecodeKeepsTheFieldsReadBeforeIt)
{
    const auto& layout = LayoutOf("Msg.Login");
    TavrecObjectHeader* instance = layout.create();
    std::string failure = Thrown([&] { MessageCoder::Decode(New<tavrec::vm::corlib::MemoryStream>(ManagedBytes(FromHex("08 03 12 05 61"))), instance, layout); });
    EXPECT_EQ(failure, "IOException: Expected 4 got 1");
    EXPECT_EQ(Values(instance, layout), "Pf=3+");
}

TEST(MsgWire, ABodyDecodedTwiceKeepsValuesAndDoublesLists)
{
    Ref<msg::ServerList> list = msg::ServerList::Deserialize(ManagedBytes(FromHex("0a 03 08 ac 02")));
    msg::ServerList::Deserialize(ManagedBytes(FromHex("0a 03 08 ac 02")), list);
    EXPECT_EQ(Values(list, LayoutOf("Msg.ServerList")), "Servers=[{_Id=300+},{_Id=300+}]+");

    Ref<msg::Login> login = msg::Login::Deserialize(ManagedBytes(FromHex("08 03")));
    msg::Login::Deserialize(ManagedBytes(FromHex("28 07")), login);
    EXPECT_EQ(Values(login, LayoutOf("Msg.Login")), "Pf=3+ Accid=7+");
}

TEST(MsgWire, ADecoderIntoAListGivenBySenderAppendsToThatList)
{
    Ref<msg::SlotRefine> refine = msg::SlotRefine::Deserialize(ManagedBytes(FromHex("20 01")));
    auto* lock = refine->get_Lock().Get();
    msg::SlotRefine::Deserialize(ManagedBytes(FromHex("20 02")), refine);
    EXPECT_EQ(refine->get_Lock().Get(), lock);
    EXPECT_EQ(lock->Count(), 2);
}

// A list read from empty is given room for all its elements at its first, counted ahead over the
// keys of the body (or of its nested body) that follow, whatever lies between them; bytes that end
// the count early leave the decode to fail where it would.
TEST(MsgWire, AListReadFromEmptyGrowsOnceToItsElements)
{
    struct Case
    {
        const char* body;
        int32_t properties, locks;
        const char* values;
    };
    const Case cases[] = {
        {"20 01 1a 00 20 02 08 07 1a 02 08 01 20 03 f2 06 01 00 20 04 1a 00", 3, 4, "Slot=7+ Property=[{},{Slot=1+},{}]+ Lock=[1,2,3,4]+"},
        {"20 01", 0, 1, "Property=[] Lock=[1]+"},
        {"20 01 20 02 20", 0, 3, "IOException: Stream ended too early"},
        {"20 01 20 02 a3 01 20 03", 0, 2, "NotImplementedException: Unknown wire type: 3"},
    };
    const auto& layout = LayoutOf("Msg.SlotRefine");
    for (const Case& c : cases)
    {
        Ref<msg::SlotRefine> refine = New<msg::SlotRefine>();
        std::string failure = Thrown([&] { msg::SlotRefine::Deserialize(ManagedBytes(FromHex(c.body)), refine); });
        EXPECT_EQ(failure.empty() ? Values(refine, layout) : failure, c.values) << c.body;
        auto room = [](auto list) { return list->_items == nullptr ? 0 : list->_items->Length(); };
        EXPECT_EQ(room(refine->get_Property()), c.properties) << c.body;
        EXPECT_EQ(room(refine->get_Lock()), c.locks) << c.body;
    }
    // Nested: each element's list counts only inside its own body.
    Ref<msg::ServerList> list = msg::ServerList::Deserialize(ManagedBytes(FromHex("0a 00 0a 02 08 01 0a 00 0a 00 0a 00 0a 00")));
    EXPECT_EQ(list->get_Servers()->Count(), 6);
    EXPECT_EQ(list->get_Servers()->_items->Length(), 6);
}

struct EncodeCase
{
    const char* className;
    std::vector<std::pair<std::string, std::string>> values;
    const char* bytes;
};

TEST(MsgWire, EncodesValuesAlwaysAndReferencesOnlyWhenPresent)
{
    const EncodeCase cases[] = {
        {"Msg.ReqServer", {}, "10 00 18 00"},
        {"Msg.ReqServer", {{"Ip", "ab"}, {"Port", "300"}, {"Flag", "true"}}, "0a 02 61 62 10 ac 02 18 01"},
        {"Msg.Login", {{"Result", "-1"}}, "08 00 20 ff ff ff ff ff ff ff ff ff 01 28 00"},
        {"Msg.Login", {{"Pf", "4294967295"}}, "08 ff ff ff ff 0f 20 00 28 00"},
        {"Msg.Server", {{"Ip", ""}}, "08 00 12 00 18 00 28 00 30 00 38 00"},
        {"Msg.ServerList", {{"Servers", "[]"}}, ""},
        {"Msg.SlotRefine", {{"Lock", "[3,4]"}}, "08 00 10 00 20 03 20 04 28 00 30 00"},
        {"Msg.MsgTip", {{"Value", "[a,]"}}, "08 00 12 01 61 12 00 18 00"},
        {"Msg.BossChange", {{"Con", "18446744073709551615"}}, "08 ff ff ff ff ff ff ff ff ff 01"},
    };
    for (const EncodeCase& c : cases)
    {
        const auto& layout = LayoutOf(c.className);
        EXPECT_EQ(ToHex(MessageCoder::EncodeToBytes(Build(layout, c.values), layout)), c.bytes) << c.className;
    }
}

// Texts are narrowed in blocks that overlap at the end and tested for ASCII the same way: every
// length around the block sizes, with one unit beyond ASCII at each place, encodes as UTF-8 (a lone
// surrogate as U+FFFD), through either encoding operation, and decodes to the same units.
TEST(MsgWire, EncodesTextsOfEveryLengthAndMixAsUtf8)
{
    struct Unit
    {
        std::u16string units;
        std::string utf8;
        std::u16string decoded;
    };
    const Unit others[] = {
        {u"\u00E9", "\xC3\xA9", u"\u00E9"},
        {u"\u65E5", "\xE6\x97\xA5", u"\u65E5"},
        {u"\U0001F600", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD", u"\uFFFD"},
        {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD", u"\uFFFD"},
        {u"\u007F", "\x7F", u"\u007F"},
    };
    std::vector<int> lengths;
    for (int length = 0; length <= 40; ++length)
        lengths.push_back(length);
    lengths.insert(lengths.end(), {63, 64, 65, 200, 1000});
    int failures = 0;
    for (int length : lengths)
        for (int place = -1; place < length; ++place)
            for (const Unit& other : others)
            {
                if (place < 0 && &other != &others[0])
                    continue; // all ASCII once a length
                std::u16string units;
                std::string utf8;
                std::u16string decoded;
                for (int at = 0; at < length; ++at)
                {
                    if (at == place)
                    {
                        units += other.units, utf8 += other.utf8, decoded += other.decoded;
                        continue;
                    }
                    const char ascii = static_cast<char>('a' + (at * 7 + length) % 26);
                    units += char16_t(ascii), utf8 += ascii, decoded += char16_t(ascii);
                }
                std::string size;
                for (size_t n = utf8.size(); ; n >>= 7)
                {
                    size += static_cast<char>(n >= 0x80 ? (n & 0x7F) | 0x80 : n);
                    if (n < 0x80)
                        break;
                }
                const std::string field = size + utf8;
                const std::string expected =
                    "08 00 12 " + ToHex(reinterpret_cast<const uint8_t*>(field.data()), field.size()) + " 18 00 28 00 30 00 38 00";
                Ref<msg::Server> server = New<msg::Server>();
                server->set_Ip(tavrec::vm::String::NewFromUtf16(units.data(), static_cast<int32_t>(units.size())));
                Ref<ArrayOf<uint8_t>> bytes = msg::Server::SerializeToBytes(server);
                auto stream = New<tavrec::vm::corlib::MemoryStream>();
                msg::Server::Serialize(stream, server);
                Ref<msg::Server> back = msg::Server::Deserialize(bytes);
                const std::u16string read(back->get_Ip()->chars, static_cast<size_t>(back->get_Ip()->length));
                const bool right = ToHex(bytes) == expected && ToHex(stream->ToArray()) == expected && read == decoded;
                failures += !right;
                EXPECT_TRUE(right) << "length " << length << ", other unit at " << place << ": " << ToHex(bytes);
                if (failures > 5)
                    return;
            }
}

TEST(MsgWire, AbsentStreamsInstancesAndElementsRaiseNullReference)
{
    auto stream = New<tavrec::vm::corlib::MemoryStream>();
    EXPECT_EQ(Thrown([&] { msg::Login::Serialize(stream, nullptr); }), "NullReferenceException: ");
    EXPECT_EQ(Thrown([&] { msg::Login::Serialize(nullptr, New<msg::Login>()); }), "NullReferenceException: ");
    EXPECT_EQ(Thrown([&] { msg::Login::Deserialize(Ref<tavrec::vm::corlib::Stream>(nullptr)); }), "NullReferenceException: ");
    EXPECT_EQ(Thrown([&] { msg::Login::Deserialize(Ref<ArrayOf<uint8_t>>(nullptr)); }).rfind("ArgumentNullException", 0), 0u);
    Ref<msg::ServerList> list = msg::ServerList::Deserialize(ManagedBytes({}));
    list->get_Servers()->Add(nullptr);
    EXPECT_EQ(Thrown([&] { msg::ServerList::SerializeToBytes(list); }), "NullReferenceException: ");
    const auto& tip = LayoutOf("Msg.MsgTip");
    TavrecObjectHeader* withNull = Build(tip, {{"Value", "[]"}});
    TavrecObjectHeader* nothing = nullptr;
    tip.fields[1].addToList(*reinterpret_cast<TavrecObjectHeader**>(reinterpret_cast<char*>(withNull) + tip.fields[1].valueOffset), &nothing);
    EXPECT_EQ(Thrown([&] { MessageCoder::EncodeToBytes(withNull, tip); }).rfind("ArgumentNullException", 0), 0u);
}

TEST(MsgWire, LengthDelimitedFormsReadTheirLengthThenStop)
{
    auto stream = New<tavrec::vm::corlib::MemoryStream>(ManagedBytes(FromHex("03 08 ac 02 08 07")));
    Ref<msg::Server> server = msg::Server::DeserializeLengthDelimited(stream);
    EXPECT_EQ(server->get__Id(), 300u);
    EXPECT_EQ(stream->get_Position(), 4);
}
}
