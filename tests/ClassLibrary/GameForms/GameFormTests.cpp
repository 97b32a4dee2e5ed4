// The game classes in the managed-code form run as their C# references do: a message through its
// encoder and decoder, a data table read from CSV text, screens opened, stacked and closed.

#include "tests/ClassLibrary/GameForms/HeroScreen.tav.h"
#include "tests/ClassLibrary/GameForms/ReqServer.tav.h"
#include "tests/ClassLibrary/GameForms/Screens.tav.h"
#include "tests/ClassLibrary/GameForms/ShopTable.tav.h"
#include "tests/ClassLibrary/GameForms/StandIns.h"
#include "tests/ClassLibrary/GameForms/TestScreens.tav.h"

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavrec::vm;
using namespace gameforms;

namespace
{
Ref<ArrayOf<uint8_t>> Bytes(std::vector<uint8_t> values)
{
    Ref<ArrayOf<uint8_t>> bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bytes->Set(static_cast<int32_t>(i), values[i]);
    return bytes;
}
// The class name and message of the managed exception the call throws, or "" when none.
template <class F>
std::string Thrown(F call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        // The result is always "Name: message", and a null message leaves the part after the colon
        // blank. That is why some expected texts below end in a colon and a space.
        TavrecException* exception = wrapper.GetException();
        std::string message = exception->message != nullptr ? String::ToUtf8(exception->message) : "";
        return std::string(reinterpret_cast<TavrecObjectHeader*>(exception)->klass->name) + ": " + message;
    }
    return "";
}
std::string Text(TavrecString* text)
{
    // Null gets a text of its own, so a null string can't pass for an empty one in a comparison.
    return text == nullptr ? "<null>" : String::ToUtf8(text);
}
}

TEST(GameFormsMessage, RoundTripsFieldsAndHasFlags)
{
    Ref<ReqServer> sent = New<ReqServer>();
    // The last character takes two bytes in UTF-8, so a length prefix that counted characters
    // would cut the text short. The port of 300 likewise needs two varint bytes.
    sent->set_Ip(String::New("10.0.0.\xc3\xa9"));
    sent->set_Port(300);
    sent->set_Flag(true);
    Ref<ReqServer> got = ReqServer::Deserialize(ReqServer::SerializeToBytes(sent));
    EXPECT_EQ(Text(got->get_Ip().Get()), "10.0.0.\xc3\xa9");
    EXPECT_EQ(got->get_Port(), 300u);
    EXPECT_TRUE(got->get_Flag());
    EXPECT_TRUE(got->hasIp && got->hasPort && got->hasFlag);

    // A null text is not written; the numbers always are.
    Ref<ReqServer> bare = ReqServer::Deserialize(ReqServer::SerializeToBytes(New<ReqServer>()));
    EXPECT_EQ(bare->get_Ip().Get(), nullptr);
    EXPECT_FALSE(bare->hasIp);
    EXPECT_TRUE(bare->hasPort && bare->hasFlag);

    // Only the fields in the stream are marked present.
    Ref<ReqServer> portOnly = ReqServer::Deserialize(Bytes({16, 0xAC, 0x02}));
    // Tag 16 is field 2 as a varint (2 * 8 + 0), and AC 02 reads as 44 + 2 * 128 = 300.
    EXPECT_EQ(portOnly->get_Port(), 300u);
    EXPECT_TRUE(portOnly->hasPort);
    EXPECT_FALSE(portOnly->hasIp || portOnly->hasFlag);
}

TEST(GameFormsMessage, SkipsUnknownFieldsOfEveryWireType)
{
    // Field 5 as a varint, field 6 as 8 bytes, field 7 length-delimited, field 8 as 4 bytes, then the port.
    Ref<ReqServer> got = ReqServer::Deserialize(Bytes({40, 0x96, 0x01, 49, 1, 2, 3, 4, 5, 6, 7, 8, 58, 2, 9, 9, 69, 1, 2, 3, 4, 16, 7}));
    // A tag is the field number times 8 plus the wire type: 40 is 5 * 8 + 0, 49 is 6 * 8 + 1, 58
    // is 7 * 8 + 2 and 69 is 8 * 8 + 5. Each payload has to be skipped by its exact length, or the
    // closing 16, 7 would not be read as the port.
    EXPECT_EQ(got->get_Port(), 7u);
    EXPECT_FALSE(got->hasIp);
}

TEST(GameFormsMessage, LengthDelimitedStopsAtItsLimit)
{
    // The leading 2 limits the message to the bytes 16, 5. The pair 24, 1 behind it would set the
    // flag if the decoder read on.
    Ref<MemoryStream> stream = New<MemoryStream>(Bytes({2, 16, 5, 24, 1}));
    Ref<ReqServer> got = ReqServer::DeserializeLengthDelimited(stream);
    EXPECT_EQ(got->get_Port(), 5u);
    EXPECT_FALSE(got->hasFlag);
    // One length byte and two message bytes are consumed, so a caller can read what follows from
    // here.
    EXPECT_EQ(stream->get_Position(), 3);
}

TEST(GameFormsMessage, BadInputThrowsNamingTheFault)
{
    // How the less obvious rows fail: tag 2 is field 0 with wire type 2. The text claims 5 bytes
    // and has 2, and the message gives the 3 still missing as expected. Four varint bytes carry 28
    // bits, so the fifth may add only 4, and 1F has a fifth bit set. Tag 11 is field 1 with wire
    // type 3. In the last row the limit of 1 covers the tag 16 alone, so its value lies beyond the
    // limit.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool delimited;
        std::string thrown;
    } cases[] = {
        {"field id 0", {2, 1}, false, "IOException: Invalid field id: 0, something went wrong in the stream"},
        {"truncated text", {10, 5, 'a', 'b'}, false, "IOException: Expected 3 got 2"},
        {"truncated varint", {16, 0x80}, false, "IOException: Stream ended too early"},
        {"varint over 32 bits", {16, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, false, "IOException: Got larger VarInt than 32bit unsigned"},
        {"boolean of 2", {24, 2}, false, "IOException: Invalid boolean value"},
        {"wire type 3", {11}, false, "NotImplementedException: Unknown wire type: 3"},
        {"length past the stream", {5, 16, 1}, true, "EndOfStreamException: "},
        {"field across the limit", {1, 16, 0x80, 1}, true, "InvalidOperationException: Read past max limit"},
    };
    for (const Case& c : cases)
    {
        Ref<ArrayOf<uint8_t>> bytes = Bytes(c.bytes);
        EXPECT_EQ(Thrown([&] {
                      // Delimited rows begin with their own length byte; in the others the whole
                      // array is the message.
                      if (c.delimited)
                          ReqServer::DeserializeLengthDelimited(New<MemoryStream>(bytes));
                      else
                          ReqServer::Deserialize(bytes);
                  }),
                  c.thrown)
            << c.what;
    }
}

// The stand-in exceptions derive from the core library's SystemException: a handler of the base
// catches them, and the names the messages above print are their own.
TEST(GameFormsMessage, StandInExceptionsKeepTheirNamesAndParents)
{
    struct Case
    {
        const TavrecClass* klass;
        const char* nameSpace;
        const char* name;
        const TavrecClass* parent;
    } cases[] = {
        {ClassOf<IOException>(), "System.IO", "IOException", ClassOf<tavrec::vm::corlib::SystemException>()},
        {ClassOf<EndOfStreamException>(), "System.IO", "EndOfStreamException", ClassOf<IOException>()},
        {ClassOf<NotImplementedException>(), "System", "NotImplementedException", ClassOf<tavrec::vm::corlib::SystemException>()},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.klass->nameSpace, c.nameSpace) << c.name;
        EXPECT_STREQ(c.klass->name, c.name);
        // Classes are compared by address, which works because ClassOf gives the one class record
        // of a type.
        EXPECT_EQ(c.klass->parent, c.parent) << c.name;
        EXPECT_TRUE(Class::HasParent(c.klass, ClassOf<TavrecException>())) << c.name;
        EXPECT_EQ(c.klass->instanceSize, ClassOf<TavrecException>()->instanceSize) << c.name;
    }
}

TEST(GameFormsTable, SplitsRowsAsTheReaderDoes)
{
    // A line closed by \r\n gets an extra empty cell at its end: "a,b" then gives three cells,
    // while the unclosed "x,,y" has just its own three. In the third case neither the blank line
    // nor the line "7" produces a row.
    struct Case
    {
        const char* text;
        std::vector<std::vector<std::string>> rows;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b", ""}, {"c", "d", ""}}},
        {"x,,y", {{"x", "", "y"}}},
        {"\r\n7\nab", {{"ab"}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        Ref<List<Ref<ArrayOf<StringRef>>>> rows = ToolCSV::ReadTXT(String::New(c.text));
        // Copied into standard containers, so that one comparison covers the number of rows, the
        // cells of each and their texts, and a failure prints both sides.
        std::vector<std::vector<std::string>> got;
        for (int32_t i = 0; i < rows->Count(); ++i)
        {
            got.emplace_back();
            for (int32_t j = 0; j < rows->Get(i)->Length(); ++j)
                got.back().push_back(Text(rows->Get(i)->Get(j).Get()));
        }
        EXPECT_EQ(got, c.rows) << c.text;
    }
    EXPECT_EQ(Thrown([] { ToolCSV::ReadTXT(nullptr); }), "NullReferenceException: ");
}

TEST(GameFormsTable, ParsesCellsLeniently)
{
    // Spaces around a number are ignored, and what can't be read as an unsigned 32-bit number
    // gives 0 instead of an exception. 4294967295 is the largest value that fits; one more gives
    // 0. A caller therefore can't tell a bad cell from a real zero.
    struct Case
    {
        const char* text;
        uint32_t value;
    } cases[] = {{"", 0}, {"12", 12}, {" 12 ", 12}, {"-1", 0}, {"-0", 0}, {"4294967295", 4294967295u}, {"4294967296", 0}, {"1a", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ConfigsData::uintParse(String::New(c.text)), c.value) << c.text;
    EXPECT_EQ(ConfigsData::uintParse(nullptr), 0u);
}

TEST(GameFormsTable, FillsRowsSkippingColumnSixAndReplacingRepeatedKeys)
{
    // Columns count from 0, so column six holds x, 7 and 70, and the x there does no harm. Key 1
    // comes twice.
    ConfigsData::InitShopData(String::New("1,2,3,4,5,6,x,8,9\r\n2,,junk,4,5,6,7,8,9\n1,20,30,40,50,60,70,80,90\n"));
    Ref<Dictionary<uint32_t, Ref<ConfigsData::TxtShopData>>> table = ConfigsData::Statics()->cfg_shopData;
    // Three rows leave two entries, and entry 1 has the values of the last row: 20 from column 1,
    // 60 from column 5, 80 from column 7 and 90 from column 8.
    EXPECT_EQ(table->Count(), 2);
    Ref<ConfigsData::TxtShopData> first = table->Get(1);
    EXPECT_EQ(first->shopType, 20u);
    EXPECT_EQ(first->itemValue, 60u);
    EXPECT_EQ(first->needLv, 80u);
    EXPECT_EQ(first->needVip, 90u);
    Ref<ConfigsData::TxtShopData> second = table->Get(2);
    // The blank cell and "junk" both load as 0, without failing the row.
    EXPECT_EQ(second->shopType, 0u);
    EXPECT_EQ(second->itemId, 0u);
    // A row of fewer than nine cells fails the load.
    EXPECT_EQ(Thrown([] { ConfigsData::InitShopData(String::New("3,1,1,1,1,1,1,1\n")); }), "IndexOutOfRangeException: ");
}

namespace
{
Ref<CountingScreen> MakeScreen(UIGlobal::UI id, UIBase::WindowType type)
{
    Ref<CountingScreen> screen = New<CountingScreen>();
    screen->curUI = id;
    screen->winType = type;
    screen->myPanel = New<UIPanel>();
    // Both fields refer to the same object, so activeSelf read through ui_cur also tells the state
    // of gameObject.
    screen->ui_cur = New<GameObject>();
    screen->gameObject = screen->ui_cur;
    // The child panel sits two steps above its parent, so each screen takes up a span of depths
    // and the next one has to open above the child, not just above the screen's own panel.
    Ref<UISetPanelDepth> child = New<UISetPanelDepth>();
    child->parent = screen->myPanel;
    child->step = 2;
    screen->panels->Add(child);
    return screen;
}
}

TEST(GameFormsScreens, OpenStackAndClose)
{
    // The open list and the current screen are read from statics, not from this object, so screens
    // left in them could still be there for a later test in the same process. Awake comes before
    // the first open and OnDestroy after the last close.
    Ref<UIManager> manager = New<UIManager>();
    manager->Awake();
    Ref<CountingScreen> main = MakeScreen(UIGlobal::UI::MAIN, UIBase::WindowType::WINDOW);
    Ref<CountingScreen> bag = MakeScreen(UIGlobal::UI::BAG, UIBase::WindowType::FULL);
    Ref<CountingScreen> shop = MakeScreen(UIGlobal::UI::SHOP, UIBase::WindowType::WINDOW);
    main->EnterCurUI();
    bag->EnterCurUI();
    EXPECT_EQ(main->myPanel->depth, 11);
    EXPECT_EQ(bag->myPanel->depth, 14); // above main's child panel at 13
    EXPECT_FALSE(main->ui_cur->activeSelf); // a full screen hides the one below
    EXPECT_TRUE(bag->ui_cur->activeSelf);
    shop->EnterCurUI();
    // The current screen is recorded twice, as an object in the manager and as an id in UIGlobal,
    // and the two have to change together.
    EXPECT_EQ(UIManager::Statics()->curScript.Get(), shop.Get());
    EXPECT_EQ(UIGlobal::Statics()->currentUI, UIGlobal::UI::SHOP);

    // Opening an open screen moves it to the top: the shop closes the gap the bag leaves.
    bag->EnterCurUI();
    Ref<List<Ref<UIBase>>> open = UIManager::Statics()->openUIScript;
    ASSERT_EQ(open->Count(), 3);
    EXPECT_EQ(open->Get(2).Get(), static_cast<UIBase*>(bag.Get()));
    // Main stays at 11 with its child at 13, so the shop moves down to 14, where the bag was
    // before, and the bag has to lie above the shop's child as well.
    EXPECT_EQ(shop->myPanel->depth, 14);
    EXPECT_GT(bag->myPanel->depth, shop->GetMaxDepth());

    bag->delayDestory = 1;
    bag->ExitCurUI();
    EXPECT_EQ(bag->exited, 2);
    // Closing the top screen makes the one below it current again, in both records.
    EXPECT_EQ(UIManager::Statics()->curScript.Get(), static_cast<UIBase*>(shop.Get()));
    EXPECT_EQ(UIGlobal::Statics()->currentUI, UIGlobal::UI::SHOP);
    // With a delay set, closing asks for the later step by its method name, and the test reads
    // that request from the screen.
    EXPECT_EQ(Text(bag->invoked.Get()), "AutoDestory");
    manager->OnDestroy();
    EXPECT_EQ(UIManager::Statics()->openUIScript->Count(), 0);
}

// The hero table's reader and the hero screen's answer handler (HeroScreen.tav).
TEST(GameFormsHero, ReadsTheTableAndHandlesUpgradeAnswers)
{
    HeroConfig::InitHeroData(String::New("7,Rook,purple,30,5,103;0;250\n8,Pawn,green,10,0,1\n"));
    Ref<HeroConfig::TxtHeroData> rook = HeroConfig::cfg_heroData->Get(7);
    EXPECT_EQ(String::ToUtf8(rook->name), "Rook");
    EXPECT_EQ(rook->maxLevel, 30u);
    EXPECT_FLOAT_EQ(rook->growth, 2.0f);
    // The last cell is split at its semicolons, and the 0 in the middle keeps its place, so 250
    // stays at index 2.
    ASSERT_EQ(rook->skills->Length(), 3);
    EXPECT_EQ(rook->skills[2].Get(), 250u);
    EXPECT_EQ(HeroConfig::QualityRank(String::New("purple")), 4);
    // A quality the ranking does not know gets 0, not an exception.
    EXPECT_EQ(HeroConfig::QualityRank(String::New("gold")), 0);

    auto screen = New<UIHero>();
    screen->ui_cur = New<GameObject>();
    screen->upgradeEffect = New<GameObject>();
    // The id and both game objects are set before OnEnter; the id decides which answers the screen
    // accepts.
    screen->heroId = 7;
    screen->OnEnter();
    // The arguments are a result code, a hero id and the new level. An answer for hero 8 must
    // leave this screen as it was.
    screen->OnUpgradeAnswer(0, 8, 5); // another hero's answer
    EXPECT_EQ(screen->level, 0u);
    // A result code other than 0 is a refusal: it leaves a message with the code. The accepted
    // answer after it asks for level 60, which is held to the table's maximum of 30.
    screen->OnUpgradeAnswer(3, 7, 5);
    screen->OnUpgradeAnswer(0, 7, 60);
    EXPECT_EQ(screen->level, 30u);
    EXPECT_FLOAT_EQ(screen->power, 600.0f);
    EXPECT_EQ(String::ToUtf8(screen->title), "Rook Lv.30 (max)");
    EXPECT_TRUE(screen->upgradeEffect->activeSelf);
    std::vector<std::string> messages;
    for (auto message : *screen->messages)
        messages.push_back(String::ToUtf8(message));
    // The exact list also shows what is silent: the answer for hero 8 left no message, and of the
    // three skill cells only 103 is announced.
    EXPECT_EQ(messages, (std::vector<std::string>{"upgrade refused: 3", "skill 103 ready"}));
    screen->OnExit();
    // Leaving the screen switches off the effect that the accepted upgrade left on.
    EXPECT_FALSE(screen->upgradeEffect->activeSelf);
}
