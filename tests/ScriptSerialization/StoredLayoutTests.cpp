// Script fields stored by an older build of their class: converted into the class's current
// layout by name (moved, removed, added and retyped fields), then read as usual.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace ovrintest
{
TEST(ScriptFieldStoredLayout, AnOlderClassLayoutConvertsByNameIntoTheCurrentOne)
{
    auto old = New<OldLayout>();
    old->hp = 120;
    old->speed = 2.5f;
    old->title = String::New("scout");
    old->removed = 7;
    // Element 1 is not set and stays 0.
    old->levels = ArrayOf<uint8_t>::New(3);
    old->levels->Data()[0] = 1;
    old->levels->Data()[2] = 250;
    old->stats = New<Stats>();
    // Only level is set; speed keeps its constructor's value, which the check for 1.5 below relies
    // on.
    old->stats->level = 9;
    old->armed = true;
    old->icon = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 7));
    const std::vector<uint8_t> stored = WriteScript(old);
    // Bytes and tree come from the same instance, since the tree is what tells the converter how
    // to read those bytes.
    const TypeTreeNode storedTree = DescribeScript(old);

    auto current = New<NewLayout>();
    const TypeTreeNode currentTree = DescribeScript(current);
    std::vector<uint8_t> converted;
    std::string error;
    // The current object's own bytes go in as the base of the result, so a field without a stored
    // match, such as added, keeps the value they hold.
    ASSERT_TRUE(ConvertToCurrentLayout(storedTree, stored.data(), stored.size(), 0, currentTree, WriteScript(current), converted, error))
        << error;
    ASSERT_TRUE(ReadScript(converted, current));
    EXPECT_EQ(String::ToUtf8(current->title.Get()), "scout");
    // Matching is by name and the value is converted: 120 arrives as 120.0, a speed of 2.5 loses
    // its fraction and becomes 2, and true becomes 1.
    EXPECT_EQ(current->hp, 120.0f);
    EXPECT_EQ(current->speed, 2);
    EXPECT_EQ(current->added, 42) << "a field the file lacks keeps its constructor's value";
    ASSERT_NE(current->levels.Get(), nullptr);
    ASSERT_EQ(current->levels->Length(), 3);
    // 250 does not fit a signed byte; widened with the wrong sign it would come out as -6.
    EXPECT_EQ(current->levels->Data()[2], 250);
    ASSERT_NE(current->stats.Get(), nullptr);
    EXPECT_EQ(current->stats->level, 9);
    EXPECT_EQ(current->stats->speed, 1.5f);
    EXPECT_EQ(current->armed, 1);
    EXPECT_EQ(current->icon.Get(), nullptr) << "a reference retyped to another class is not carried over";
    ForgetTestWrapper(7);
}

TEST(ScriptFieldStoredLayout, TheSameLayoutConvertsToTheSameBytes)
{
    Everything* e = NewFilledEverything();
    const std::vector<uint8_t> bytes = WriteScript(e);
    const TypeTreeNode tree = DescribeScript(e);
    std::vector<uint8_t> converted;
    std::string error;
    // Stored and current side are the same tree and bytes, so any difference in the result comes
    // from the conversion itself.
    ASSERT_TRUE(ConvertToCurrentLayout(tree, bytes.data(), bytes.size(), 0, tree, bytes, converted, error)) << error;
    EXPECT_EQ(converted, bytes);
}
}
