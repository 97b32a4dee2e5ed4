/*
 * Feeds hand-built serialized bytes to a TagManager and checks the look-ups between names and
 * numbers, the sorting layers, the logged notes and the bytes written back. The tag and layer
 * names live in static tables that outlast a manager, so the fixture rebuilds those tables and
 * creates a new manager for each test. A read replaces what an earlier read left in the tables and
 * puts the built-in names beside the ones from the data. The sorting-layer value look-ups are
 * static as well, and the tests that call them put the manager in its slot first.
 */
#include "Runtime/ObjectModel/GameObjects/TagManager.h"

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The manager's serialized form, written by hand: counts and lengths as 32-bit little-endian,
// strings padded to 4.
class TagManagerBytes
{
public:
    // Replaces the whole list, so a later call on the same builder overrides an earlier one. A
    // test below uses this to add the closing empty tag to its expected bytes.
    TagManagerBytes& Tags(const std::vector<std::string>& tags)
    {
        m_Tags = tags;
        return *this;
    }
    // The index must be 0 to 31 and is not checked. Indexes 0 to 7 are accepted too, because the
    // expected output has to spell out the built-in names.
    TagManagerBytes& Layer(int index, const std::string& name)
    {
        m_Layers[index] = name;
        return *this;
    }
    // Appends, unlike Tags: the order of the calls is the order in the data, and sorting values
    // depend on it.
    TagManagerBytes& SortingLayer(const std::string& name, uint32_t userID, uint32_t uniqueID)
    {
        m_Sorting.push_back({name, userID, uniqueID});
        return *this;
    }
    // Writes the tag count and tags, then the layers, then the sorting-layer count and entries.
    // With nothing set the result is 4 + 32 * 4 + 4 = 136 bytes, all zero.
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> bytes;
        AppendU32(bytes, uint32_t(m_Tags.size()));
        for (const std::string& tag : m_Tags)
            AppendString(bytes, tag);
        // The layers have no count in front because there are always 32. An unnamed one still
        // takes its four-byte zero length.
        for (const std::string& layer : m_Layers)
            AppendString(bytes, layer);
        AppendU32(bytes, uint32_t(m_Sorting.size()));
        for (const SortingLayerEntry& entry : m_Sorting)
        {
            AppendString(bytes, entry.name);
            AppendU32(bytes, entry.userID);
            AppendU32(bytes, entry.uniqueID);
        }
        return bytes;
    }

    // Public and static, so tests can also put together single parts or broken data. The low byte
    // goes first: 20000, which is 0x4E20, becomes 20 4e 00 00.
    static void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    }
    static void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
    {
        AppendU32(bytes, uint32_t(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        // Pads by the size of the whole buffer, not of the string. That works because every piece
        // before it ended on a multiple of 4. "Enemy" takes 4 + 5 + 3 = 12 bytes and an empty
        // string takes 4.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

private:
    std::vector<std::string> m_Tags;
    std::string m_Layers[32];
    std::vector<SortingLayerEntry> m_Sorting;
};

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        // Every test starts from tables as start-up leaves them: nothing read yet.
        TagManager::DestroyNameTables();
        TagManager::CreateNameTables();
        m_Manager = CreateObjectFromCode<TagManager>();
    }
    void TearDown() override
    {
        // The slot is emptied before the manager is deleted, so it is not left pointing at a
        // deleted object for the next test.
        SetGameManagerSlot(kTagManagerSlot, nullptr);
        Object::DeleteObject(m_Manager);
    }

    void Read(const std::vector<uint8_t>& bytes) { ReadObjectFromBuffer(*m_Manager, bytes, 0); }
    std::vector<uint8_t> Write()
    {
        std::vector<uint8_t> bytes;
        WriteObjectToBuffer(*m_Manager, bytes, 0);
        return bytes;
    }
    void InstallInSlot() { SetGameManagerSlot(kTagManagerSlot, m_Manager); }

    TagManager* m_Manager = nullptr;
};

TEST_F(TagManagerTest, LookupsFailBeforeAnyManagerWasRead)
{
    // Even the built-in names are unknown here: creating the tables does not fill them, the first
    // read does.
    EXPECT_EQ(TagManager::NameToTag("Untagged"), -1);
    EXPECT_EQ(TagManager::LayerToName(0), "");
    EXPECT_EQ(TagManager::TagToName(0), "");
    EXPECT_EQ(TagManager::NameToLayer("Default"), -1);
    // A manager made from code and never read knows no sorting layer either.
    InstallInSlot();
    // With no sorting layers at all, both directions fall back to 0.
    EXPECT_EQ(TagManager::SortingLayerUserIDFromValue(0), 0u);
    EXPECT_EQ(TagManager::SortingLayerValueFromUniqueID(7), 0);
    EXPECT_TRUE(m_Manager->GetSortingLayers().empty());
}

TEST_F(TagManagerTest, EmptyDataGivesTheBuiltInNames)
{
    // The data holds 32 empty layer names and no tags, so the names found below come from the code
    // and not from the data.
    Read(TagManagerBytes().Build());
    const struct
    {
        uint32_t tag;
        const char* name;
    } tags[] = {{0, "Untagged"},   {1, "Respawn"}, {2, "Finish"},         {3, "EditorOnly"},
                {4, ""},           {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
    for (const auto& t : tags)
    {
        EXPECT_EQ(TagManager::TagToName(t.tag), t.name) << t.tag;
        // Number 4 has no name, so there is no name to look up in the other direction.
        if (t.name[0] != 0)
        {
            EXPECT_EQ(TagManager::NameToTag(t.name), int32_t(t.tag));
        }
    }
    const char* layers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(TagManager::LayerToName(i), layers[i]) << i;
    EXPECT_EQ(TagManager::NameToLayer("Ignore Raycast"), 2);
    // The read sorting layers lacked a default one: it is added.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].userID, 0u);
}

TEST_F(TagManagerTest, UserTagsAreNumberedFrom20000AndWrittenBackWithOneTrailingEmptyName)
{
    const std::vector<uint8_t> bytes = TagManagerBytes().Tags({"Enemy", ""}).Build();
    Read(bytes);
    EXPECT_EQ(TagManager::NameToTag("Enemy"), 20000);
    EXPECT_EQ(TagManager::TagToName(20001), "");
    // An empty name in the tag list is registered under a number like any other tag.
    EXPECT_EQ(TagManager::NameToTag(""), 20001);
    // The sorting-layer part differs (a default layer was added), the tags and layers do not.
    const std::vector<uint8_t> written = Write();
    const std::vector<uint8_t> expected =
        TagManagerBytes().Tags({"Enemy", ""}).Layer(0, "Default").Layer(1, "TransparentFX").Layer(2, "Ignore Raycast")
            .Layer(4, "Water").Layer(5, "UI").SortingLayer("Default", 0, 0).Build();
    EXPECT_EQ(written, expected);
}

TEST_F(TagManagerTest, WritingAppendsAnEmptyNameOnlyWhenTheListDoesNotEndWithOne)
{
    Read(TagManagerBytes().Tags({"A", "B"}).Build());
    const std::vector<uint8_t> written = Write();
    // The count takes 4 bytes, "A" and "B" take 8 each (length, one letter, three of padding) and
    // the added empty name takes 4, so 24 bytes are compared.
    std::vector<uint8_t> tagPart(written.begin(), written.begin() + 4 + 8 + 8 + 4);
    std::vector<uint8_t> expected;
    TagManagerBytes::AppendU32(expected, 3);
    for (const char* name : {"A", "B", ""})
        TagManagerBytes::AppendString(expected, name);
    EXPECT_EQ(tagPart, expected);
}

TEST_F(TagManagerTest, DuplicateNamesKeepTheFirstRegistrationAndAreNoted)
{
    InstallInSlot();
    ovrintest::LogCapture log;
    // Holds three conflicts: the tag "A" twice, user layer 9 with the name of built-in layer 4,
    // and data that tries to rename layer 4.
    Read(TagManagerBytes().Tags({"A", "A"}).Layer(9, "Water").Layer(4, "Lava").Build());
    EXPECT_EQ(TagManager::NameToTag("A"), 20000);
    // The two directions differ for a duplicate: number 20001 still gives "A", while "A" gives
    // only its first number, 20000.
    EXPECT_EQ(TagManager::TagToName(20001), "A");
    EXPECT_EQ(TagManager::NameToLayer("Water"), 4);
    EXPECT_EQ(TagManager::LayerToName(9), "Water");
    // Built-in layer names never come from data.
    EXPECT_EQ(TagManager::LayerToName(4), "Water");
    EXPECT_EQ(TagManager::NameToLayer("Lava"), -1);

    int tagNotes = 0;
    int layerNotes = 0;
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
    {
        // The whole message is compared, so a note about another name is not counted, and each
        // conflict must be noted exactly once.
        tagNotes += entry.message == "Default GameObject Tag: A already registered" ? 1 : 0;
        layerNotes += entry.message == "Default GameObject BitMask: Water already registered" ? 1 : 0;
        // Checked for every captured entry, so the read may log nothing but notes of this mode
        // that carry the manager's instance ID.
        EXPECT_EQ(entry.mode, 0x4) << entry.message;
        EXPECT_EQ(entry.instanceID, m_Manager->GetInstanceID()) << entry.message;
    }
    EXPECT_EQ(tagNotes, 1);
    EXPECT_EQ(layerNotes, 1);
}

// A layer that has a name keeps it; the new name is still looked up to the layer, and noted.
TEST_F(TagManagerTest, LayerRegisteredOverANamedOneKeepsItsName)
{
    InstallInSlot();
    Read(TagManagerBytes().Layer(9, "Sand").Layer(10, "Mud").Build());
    // Starts after the read, so only the two registrations below can add entries.
    ovrintest::LogCapture log;
    // Layer 9 already has a name: this adds a second name that leads to 9, without changing what 9
    // is called.
    TagManager::RegisterDefaultLayer(9, "Glass");
    // The opposite conflict: layer 3 is free but the name is taken. The number gets the name,
    // while the name goes on leading to layer 9.
    TagManager::RegisterDefaultLayer(3, "Sand");
    EXPECT_EQ(TagManager::LayerToName(9), "Sand");
    EXPECT_EQ(TagManager::NameToLayer("Glass"), 9);
    // An unnamed layer takes a name another layer already has.
    EXPECT_EQ(TagManager::LayerToName(3), "Sand");
    EXPECT_EQ(TagManager::NameToLayer("Sand"), 9);
    EXPECT_EQ(TagManager::LayerToName(10), "Mud");
    std::vector<std::string> messages;
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
        messages.push_back(entry.message);
    // The wording tells the conflicts apart: "BitMask for name:" when the layer already has a
    // name, "BitMask:" when the name already has a layer.
    EXPECT_EQ(messages, (std::vector<std::string>{"Default GameObject BitMask for name: Glass already registered",
                                                  "Default GameObject BitMask: Sand already registered"}));
}

// Registrations out of order, below and between the read ones: each number keeps its first name.
TEST_F(TagManagerTest, TagNumbersRegisteredInAnyOrderKeepTheirFirstName)
{
    // The read takes 20000 to 20002, so the registrations below fall before, between and after
    // numbers already in use.
    Read(TagManagerBytes().Tags({"A", "B", "C"}).Build());
    ovrintest::LogCapture log;
    const struct
    {
        uint32_t tag;
        const char* name;
    } registered[] = {{20001, "Again"}, {4, "Four"}, {19999, "Below"}, {30001, "Above"}, {4, "Twice"}, {6, "P"}};
    for (const auto& r : registered)
        TagManager::RegisterDefaultTag(r.tag, r.name);
    // Includes 20003, which lies in the gap between the last read tag and 30001: a number nobody
    // registered has an empty name.
    const struct
    {
        uint32_t tag;
        const char* name;
    } expected[] = {{0, "Untagged"}, {4, "Four"}, {6, "Player"}, {7, "GameController"}, {19999, "Below"},
                    {20000, "A"},    {20001, "B"}, {20002, "C"},      {20003, ""},   {30001, "Above"}};
    for (const auto& e : expected)
        EXPECT_EQ(TagManager::TagToName(e.tag), e.name) << e.tag;
    int numberNotes = 0;
    // Finding the prefix at position 0 is a starts-with test. It counts the notes about a number
    // that already has a name and leaves out those about a repeated name.
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
        numberNotes += entry.message.rfind("Default GameObject Tag for name: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(numberNotes, 3); // 20001, the second 4, and 6
    // Only 20000 to 30000 are written back, in number order.
    Read(Write());
    EXPECT_EQ(TagManager::TagToName(20000), "A");
    EXPECT_EQ(TagManager::TagToName(20003), "");
    EXPECT_EQ(TagManager::TagToName(19999), "");
    EXPECT_EQ(TagManager::TagToName(30001), "");
}

TEST_F(TagManagerTest, TheEmptyLayerNameFindsTheLowestUnnamedUserLayer)
{
    Read(TagManagerBytes().Layer(8, "Ground").Build());
    // The answer is 9 and not 3, although built-in layer 3 has no name either: the search for an
    // empty name covers user layers only.
    EXPECT_EQ(TagManager::NameToLayer(""), 9);

    TagManagerBytes allNamed;
    // Names all 24 user layers. Built-in layers 3, 6 and 7 stay unnamed, yet the empty name is
    // then not found.
    for (int i = 8; i < 32; ++i)
        allNamed.Layer(i, "L" + std::to_string(i));
    Read(allNamed.Build());
    EXPECT_EQ(TagManager::NameToLayer(""), -1);
    EXPECT_EQ(TagManager::NameToLayer("L31"), 31);
    // The earlier read left nothing behind.
    EXPECT_EQ(TagManager::NameToLayer("Ground"), -1);
}

// Enough names to grow the name look-up many times, each one twice, long and short ones mixed:
// every name keeps its first number through the growth, and reads start from the built-ins.
TEST_F(TagManagerTest, ManyNamesKeepTheirFirstNumberThroughGrowthAndResets)
{
    // Every third name is long, the others are a "T" and the number: 3 gives "a tag name longer
    // than sixteen 3" and 5 gives "T5".
    const auto name = [](int i) { return (i % 3 == 0 ? "a tag name longer than sixteen " : "T") + std::to_string(i); };
    std::vector<std::string> names;
    // Makes 1400 tags. Name i is registered as 20000 + i in the first round and again as 20700 + i
    // in the second.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 700; ++i)
            names.push_back(name(i));
    TagManagerBytes bytes = TagManagerBytes().Tags(names);
    // Gives layers tag names as well, which shows that the two kinds are looked up apart. Name 3
    // comes up at layers 15 and 27, and the first, 12 + 3, is the one that must be found.
    for (int i = 8; i < 32; ++i)
        bytes.Layer(i, name(i % 12));
    Read(bytes.Build());
    for (int i = 0; i < 700; ++i)
    {
        // The name leads to its first number, while the second number still gives the name back.
        ASSERT_EQ(TagManager::NameToTag(name(i)), 20000 + i) << name(i);
        ASSERT_EQ(TagManager::TagToName(20700 + i), name(i));
    }
    // Layers 8 to 31 are named 8 to 11, then 0 to 11, then 0 to 7.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(TagManager::NameToLayer(name(k)), k >= 8 ? k : 12 + k) << k;
    // The number after the last one made, in the short form it would have had, since 700 is not a
    // multiple of 3.
    EXPECT_EQ(TagManager::NameToTag("T700"), -1);
    EXPECT_EQ(TagManager::NameToTag("Player"), 6);

    // Drops everything the read brought in, tags and layers alike, but keeps the built-in names.
    TagManager::ResetDefaultTagsAndLayers();
    EXPECT_EQ(TagManager::NameToTag(name(5)), -1);
    EXPECT_EQ(TagManager::NameToLayer(name(9)), -1);
    EXPECT_EQ(TagManager::NameToTag("Player"), 6);
    EXPECT_EQ(TagManager::NameToLayer("UI"), 5);

    // Uses one name as both tag and layer, and a built-in tag name as a user tag. "Player" in the
    // data gets 20001, but the name goes on leading to the built-in 6.
    Read(TagManagerBytes().Tags({name(3), "Player"}).Layer(8, name(3)).Build());
    EXPECT_EQ(TagManager::NameToTag(name(3)), 20000);
    EXPECT_EQ(TagManager::NameToTag("Player"), 6);
    EXPECT_EQ(TagManager::NameToTag(name(4)), -1);
    EXPECT_EQ(TagManager::NameToLayer(name(3)), 8);
}

TEST_F(TagManagerTest, AReadAfterALargerOneHoldsAndWritesBackOnlyItsOwnNames)
{
    // The tables, the read's strings and the write's tag list keep their room from read to read
    // and write to write: nothing of the first, larger read may show through the second, whose
    // names are shorter, fewer or elsewhere.
    const auto first = [](int i) { return "a name of the first read, number " + std::to_string(i); };
    std::vector<std::string> tags;
    for (int i = 0; i < 300; ++i)
        tags.push_back(first(i));
    TagManagerBytes large = TagManagerBytes().Tags(tags);
    // The layers reuse the names of tags 8 to 31, so a name left behind could show up as a tag or
    // as a layer.
    for (uint32_t i = 8; i < 32; ++i)
        large.Layer(i, first(int(i)));
    Read(large.Build());
    // Written back with the built-in layers, the closing empty tag and the default sorting layer.
    tags.emplace_back();
    // Tags and Layer change the builder in place, so large keeps its user layers 8 to 31 here and
    // only gains what writing adds.
    EXPECT_EQ(Write(), large.Tags(tags)
                           .Layer(0, "Default")
                           .Layer(1, "TransparentFX")
                           .Layer(2, "Ignore Raycast")
                           .Layer(4, "Water")
                           .Layer(5, "UI")
                           .SortingLayer("Default", 0, 0)
                           .Build());

    const std::string longTag = "the second read's long tag name";
    const std::string longLayer = "the second read's long layer name";
    Read(TagManagerBytes().Tags({longTag, "B"}).Layer(9, longLayer).Build());
    EXPECT_EQ(TagManager::TagToName(20000), longTag);
    // The first read had a name at this number. The second has two tags, 20000 and 20001, so
    // anything found here would be left over.
    EXPECT_EQ(TagManager::TagToName(20002), "");
    EXPECT_EQ(TagManager::NameToTag(first(1)), -1);
    // Named by the first read and unnamed in the second: an empty name in the data must clear the
    // old one.
    EXPECT_EQ(TagManager::LayerToName(8), "");
    EXPECT_EQ(TagManager::LayerToName(9), longLayer);
    EXPECT_EQ(TagManager::NameToLayer(first(10)), -1);
    // Compared byte for byte, so a tag list left too long, or a shorter string that kept the tail
    // of an older one, would show up.
    const std::vector<uint8_t> expected = TagManagerBytes()
                                              .Tags({longTag, "B", ""})
                                              .Layer(0, "Default")
                                              .Layer(1, "TransparentFX")
                                              .Layer(2, "Ignore Raycast")
                                              .Layer(4, "Water")
                                              .Layer(5, "UI")
                                              .Layer(9, longLayer)
                                              .SortingLayer("Default", 0, 0)
                                              .Build();
    EXPECT_EQ(Write(), expected);
}

TEST_F(TagManagerTest, TagsNumberedAbove30000WorkButAreNotWrittenBack)
{
    std::vector<std::string> names;
    // The numbers run from 20000 to 30002, two past the last one that is written.
    for (int i = 0; i < 10003; ++i)
        names.push_back("T" + std::to_string(i));
    Read(TagManagerBytes().Tags(names).Build());
    EXPECT_EQ(TagManager::NameToTag("T10002"), 30002);
    EXPECT_EQ(TagManager::TagToName(30000), "T10000");

    const std::vector<uint8_t> written = Write();
    uint32_t count = 0;
    // The tag count is the first field of the written form.
    std::memcpy(&count, written.data(), 4);
    EXPECT_EQ(count, 10001u + 1u); // 20000..30000, then the trailing empty name
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    InstallInSlot();
    // The entries are then Default, Back, Middle and Front at indexes 0 to 3. A value is an
    // entry's index minus the default's index, so Front is 3 - 0 = 3.
    Read(TagManagerBytes().SortingLayer("Back", 5, 50).SortingLayer("Middle", 6, 60).SortingLayer("Front", 7, 70).Build());
    // No entry with userID 0: "Default" goes in front, and is the value origin.
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 4u);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(TagManager::SortingLayerValueFromUniqueID(70), 3);

    // The default entry is now third, so Back is 0 - 2 = -2, Middle -1, Default 0 and Front 1.
    // Back and Middle share the unique ID 50 on purpose.
    Read(TagManagerBytes().SortingLayer("Back", 5, 50).SortingLayer("Middle", 6, 50).SortingLayer("Default", 0, 0)
             .SortingLayer("Front", 7, 70).Build());
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 2);
    // The values -3 and 2 lie just outside the list on either side and give user ID 0, the same as
    // the default layer.
    const struct
    {
        int32_t value;
        uint32_t userID;
    } values[] = {{-3, 0}, {-2, 5}, {-1, 6}, {0, 0}, {1, 7}, {2, 0}};
    for (const auto& v : values)
        EXPECT_EQ(TagManager::SortingLayerUserIDFromValue(v.value), v.userID) << v.value;
    EXPECT_EQ(TagManager::SortingLayerValueFromUniqueID(50), -2); // the first of two entries wins
    EXPECT_EQ(TagManager::SortingLayerValueFromUniqueID(70), 1);
    EXPECT_EQ(TagManager::SortingLayerValueFromUniqueID(0), 0);
    // An unknown unique ID also gives 0, so a caller cannot tell "not found" from the default
    // layer by the value alone.
    EXPECT_EQ(TagManager::SortingLayerValueFromUniqueID(99), 0);
}

TEST_F(TagManagerTest, ResetReplacesTheSlotManagersSortingLayers)
{
    InstallInSlot();
    Read(TagManagerBytes().SortingLayer("Default", 0, 0).SortingLayer("Front", 7, 70).Build());
    // Both layers go and one "Default" is put in. The manager is reached through its slot, since
    // the static call is not given one.
    TagManager::ResetDefaultTagsAndLayers();
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(TagManager::NameToTag("Player"), 6);
}

// A reset right after a reset has nothing to undo; one after any registration drops it.
TEST_F(TagManagerTest, ResetDropsWhatWasRegisteredSinceTheLastReset)
{
    const struct
    {
        const char* what;
        void (*registerName)();
        // Looks in both directions and is true if either still finds the name, so a reset that
        // cleared only one of them fails.
        bool (*registered)();
    } cases[] = {
        {"tag", [] { TagManager::RegisterDefaultTag(20000, "Enemy"); },
         [] { return TagManager::NameToTag("Enemy") != -1 || TagManager::TagToName(20000) != ""; }},
        {"layer", [] { TagManager::RegisterDefaultLayer(9, "Glass"); },
         [] { return TagManager::NameToLayer("Glass") != -1 || TagManager::LayerToName(9) != ""; }},
    };
    for (const auto& c : cases)
    {
        // Resetting twice puts the tables in the state where the second call finds nothing to
        // undo. The registration that follows must still be dropped by the next reset, which would
        // fail if that reset wrongly took the tables as unchanged.
        TagManager::ResetDefaultTagsAndLayers();
        TagManager::ResetDefaultTagsAndLayers();
        c.registerName();
        EXPECT_TRUE(c.registered()) << c.what;
        TagManager::ResetDefaultTagsAndLayers();
        EXPECT_FALSE(c.registered()) << c.what;
        EXPECT_EQ(TagManager::NameToTag("Player"), 6) << c.what;
        EXPECT_EQ(TagManager::LayerToName(4), "Water") << c.what;
    }
}

TEST_F(TagManagerTest, LayerIndexOutOfBoundsIsAnError)
{
    // 32 is the first index past the last layer, and uint32_t(-1) is 4294967295, what a signed -1
    // turns into when passed as an index.
    for (uint32_t index : {32u, uint32_t(-1)})
    {
        ovrintest::LogCapture log;
        EXPECT_EQ(TagManager::LayerToName(index), "");
        // One call makes exactly one entry; the capture is created anew for each index, so the two
        // are not added up.
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Layer index out of bounds");
        EXPECT_EQ(log.Entries()[0].mode, 0x1);
    }
}

TEST_F(TagManagerTest, CountsBeyondTheDataAllocateNothing)
{
    // Counts that claim far more than the bytes hold: the reader reports the data, nothing huge is
    // allocated and the tables hold at most the built-ins.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"tag count", {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0, 'A', 0, 0, 0}},
        {"tag length", {1, 0, 0, 0, 0xf0, 0xff, 0xff, 0xff}},
        {"sorting count", [] {
             std::vector<uint8_t> b = TagManagerBytes().Build();
             // Without entries the data ends with the sorting-layer count, so these four bytes are
             // taken off and a count of 1073741824 is put in their place.
             b.resize(b.size() - 4);
             TagManagerBytes::AppendU32(b, 0x40000000);
             return b;
         }()},
        {"truncated", {2, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        ovrintest::LogCapture log;
        Read(c.bytes);
        EXPECT_TRUE(log.HasMessageContaining("Position out of bounds")) << c.what;
        // Allows none or one, the most there can be being a default layer that was added.
        EXPECT_LE(m_Manager->GetSortingLayers().size(), 1u) << c.what;
        // The built-in names must be there even though the read ran out of data.
        EXPECT_EQ(TagManager::NameToTag("Untagged"), 0) << c.what;
    }
}

TEST_F(TagManagerTest, TypeTreeNamesEveryFieldOfTheSerializedForm)
{
    TypeTreeNode tree;
    GenerateObjectTypeTree(*m_Manager, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TagManager");
    std::vector<std::string> names;
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name);
    // One field for the tags, 32 for the layers and one for the sorting layers. Layer i is
    // therefore at index i + 1, which is why layer 8 is looked for at 9.
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names[0], "tags");
    EXPECT_EQ(names[1], "Builtin Layer 0");
    EXPECT_EQ(names[8], "Builtin Layer 7");
    EXPECT_EQ(names[9], "User Layer 8");
    EXPECT_EQ(names[32], "User Layer 31");
    EXPECT_EQ(names[33], "m_SortingLayers");

    // The path leads through the list's Array node to its data child, which describes one element.
    const TypeTreeNode* tags = TypeTreeFindChildByPath(tree, "tags.Array.data");
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->m_Type, "string");
    EXPECT_EQ(tree.m_Children.front().m_MetaFlags & 0x800u, 0x800u);
    const TypeTreeNode* builtin = TypeTreeFindChildByPath(tree, "Builtin Layer 3");
    const TypeTreeNode* user = TypeTreeFindChildByPath(tree, "User Layer 8");
    ASSERT_NE(builtin, nullptr);
    ASSERT_NE(user, nullptr);
    // This bit separates the two groups of layers: set on the built-in ones, clear on the user
    // ones. The mask leaves any other flags out of the check.
    EXPECT_EQ(builtin->m_MetaFlags & 0x10u, 0x10u);
    EXPECT_EQ(user->m_MetaFlags & 0x10u, 0u);
    const TypeTreeNode* entry = TypeTreeFindChildByPath(tree, "m_SortingLayers.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Type, "SortingLayerEntry");
    std::vector<std::string> entryFields;
    for (const TypeTreeNode& child : entry->m_Children)
        entryFields.push_back(child.m_Name + ":" + child.m_Type);
    // Order and types both count here: they are the order in which TagManagerBytes writes an
    // entry, a string and then two 32-bit numbers.
    EXPECT_EQ(entryFields, (std::vector<std::string>{"name:string", "userID:unsigned int", "uniqueID:unsigned int"}));
}

TEST_F(TagManagerTest, DestroyingTheManagerKeepsTheNameTables)
{
    Read(TagManagerBytes().Tags({"Enemy"}).Build());
    Object::DeleteObject(m_Manager);
    // Cleared so that TearDown does not delete the same object a second time.
    m_Manager = nullptr;
    EXPECT_EQ(TagManager::NameToTag("Enemy"), 20000);
}
}
