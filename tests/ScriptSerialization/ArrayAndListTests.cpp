// Array and List fields: reuse of an existing List and array, new ones when the count changes,
// strings with null elements and zeros, arrays of nested classes, and the nesting depth limit.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "tests/Support/LogCapture.h"

#include "libtavrec/vm/Threads.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace scripttest;

namespace ovrintest
{
namespace
{
std::vector<uint8_t> StreamOfList(std::initializer_list<int32_t> values)
{
    auto source = New<Holder>();
    source->values = New<List<int32_t>>();
    source->values->_items = ArrayOf<int32_t>::New(int32_t(values.size()));
    for (int32_t value : values)
        source->values->_items->Data()[source->values->_size++] = value;
    return WriteScript(source);
}
}

TEST(ScriptFieldLists, AListKeepsItsArrayForTheSameCountAndGetsANewOneOtherwise)
{
    auto holder = New<Holder>();
    auto list = New<List<int32_t>>();
    list->_items = ArrayOf<int32_t>::New(4);
    const int32_t before[4] = {9, 9, 7, 8};
    std::copy(before, before + 4, list->_items->Data());
    list->_size = 2;
    list->_version = 5;
    holder->values = list;
    ArrayOf<int32_t>* items = list->_items.Get();

    ASSERT_TRUE(ReadScript(StreamOfList({1, 2}), holder));
    EXPECT_EQ(holder->values.Get(), list);
    EXPECT_EQ(list->_items.Get(), items) << "same count: the array is reused";
    EXPECT_EQ(std::vector<int32_t>(items->Data(), items->Data() + 4), (std::vector<int32_t>{1, 2, 7, 8}));
    EXPECT_EQ(list->_size, 2);
    EXPECT_EQ(list->_version, 5);

    ASSERT_TRUE(ReadScript(StreamOfList({4, 5, 6}), holder));
    EXPECT_EQ(holder->values.Get(), list);
    EXPECT_NE(list->_items.Get(), items);
    EXPECT_EQ(list->_items->Length(), 3);
    EXPECT_EQ(list->_size, 3);
    EXPECT_EQ(list->_items->Data()[2], 6);
    EXPECT_EQ(list->_version, 5);

    // A null List field becomes a new List holding the elements.
    auto empty = New<Holder>();
    ASSERT_TRUE(ReadScript(StreamOfList({3}), empty));
    ASSERT_NE(empty->values.Get(), nullptr);
    EXPECT_EQ(empty->values->_size, 1);
    EXPECT_EQ(empty->values->_items->Data()[0], 3);
    // A List with room for more writes only its elements.
    EXPECT_EQ(WriteScript(holder).size(), StreamOfList({4, 5, 6}).size());
}

// Serialisation hands a List's array out: storage the List made for itself is shared from then
// on, so the List's growth neither lengthens it in place nor hands it back for reuse.
TEST(ScriptFieldLists, AListsOwnStorageIsSharedOnceSerialisationReadsIt)
{
    auto holder = New<Holder>();
    holder->values = New<List<int32_t>>();
    for (int32_t i = 0; i < 4; ++i)
        holder->values->Add(i + 1);
    ArrayOf<int32_t>* items = holder->values->_items.Get();
    EXPECT_EQ(items->privateStorage, 1) << "grown by the List itself";
    EXPECT_EQ(WriteScript(holder).size(), StreamOfList({1, 2, 3, 4}).size());
    EXPECT_EQ(items->privateStorage, 0);
    holder->values->Add(5);
    EXPECT_NE(holder->values->_items.Get(), items);
    EXPECT_EQ(items->Length(), 4);
    EXPECT_NE(ArrayOf<int32_t>::New(4).Get(), items);
    EXPECT_EQ(std::vector<int32_t>(items->Data(), items->Data() + 4), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(ScriptFieldLists, StringElementsAndFieldsEndAtTheirFirstZeroAndNullWritesEmpty)
{
    auto holder = New<Holder>();
    holder->texts = ArrayOf<Ref<TavrecString>>::New(3);
    holder->texts->Data()[0] = String::New("ab");
    const char16_t withZero[] = {u'c', 0, u'd'};
    holder->texts->Data()[2] = String::FromUtf16(withZero, 3);
    holder->name = String::FromUtf16(withZero, 3);
    const std::vector<uint8_t> bytes = WriteScript(holder);
    // values (null: count 0), texts: 3, "ab" padded, "" , "c" padded, stats 0, spots 0, name "c" padded.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'c', 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'c', 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    auto copy = New<Holder>();
    ASSERT_TRUE(ReadScript(bytes, copy));
    ASSERT_NE(copy->texts.Get(), nullptr);
    EXPECT_EQ(String::ToUtf8(copy->texts->Data()[1].Get()), "") << "an empty string, not null";
    ASSERT_NE(copy->texts->Data()[1].Get(), nullptr);
    EXPECT_EQ(String::ToUtf8(copy->name.Get()), "c");
}

TEST(ScriptFieldLists, ArraysOfNestedClassesReuseElementsOnlyForTheSameCount)
{
    auto source = New<Holder>();
    source->stats = ArrayOf<Ref<Stats>>::New(2);
    source->spots = ArrayOf<Spot>::New(2);
    source->spots->Data()[1] = {4, 5};
    const std::vector<uint8_t> two = WriteScript(source);
    // The null elements were written as new objects and stay in the array.
    ASSERT_NE(source->stats->Data()[0].Get(), nullptr);
    EXPECT_EQ(source->stats->Data()[1]->level, 3);

    auto target = New<Holder>();
    target->stats = ArrayOf<Ref<Stats>>::New(2);
    Stats* kept = New<Stats>();
    kept->level = 99;
    target->stats->Data()[0] = kept;
    ArrayOf<Ref<Stats>>* array = target->stats.Get();
    ASSERT_TRUE(ReadScript(two, target));
    EXPECT_EQ(target->stats.Get(), array);
    EXPECT_EQ(target->stats->Data()[0].Get(), kept);
    EXPECT_EQ(kept->level, 3) << "read into the existing element";
    EXPECT_EQ(target->spots->Data()[1].x, 4);
    EXPECT_EQ(target->spots->Data()[1].tag, 5);

    source->stats = ArrayOf<Ref<Stats>>::New(1);
    ASSERT_TRUE(ReadScript(WriteScript(source), target));
    EXPECT_NE(target->stats.Get(), array) << "another count drops the old elements";
    EXPECT_NE(target->stats->Data()[0].Get(), kept);
}

TEST(ScriptFieldCommands, FieldsPastTheDepthLimitAreLeftOutWithOneMessage)
{
    LogCapture log;
    const std::string list = DescribeCommandList(ClassOf<Chain>(), kScriptWriteKey);
    // Link0 .. Link6 keep all three fields; Link7 (fields at depth 8) keeps only its value.
    std::string expected = "first\n";
    for (int depth = 0; depth < 7; ++depth)
        expected += std::string(size_t(depth + 1) * 2, ' ') + "value\n" + std::string(size_t(depth + 1) * 2, ' ') + "next\n";
    expected += std::string(16, ' ') + "value\n";
    for (int depth = 6; depth >= 0; --depth)
        expected += std::string(size_t(depth + 1) * 2, ' ') + "values\n";
    EXPECT_EQ(list, expected);
    int messages = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message.find("Serialization depth limit exceeded at 'Link7'") == 0)
        {
            ++messages;
            EXPECT_EQ(entry.line, 67);
        }
    EXPECT_EQ(messages, 1);
    // Writing the chain creates each level's object on the way.
    auto chain = New<Chain>();
    const std::vector<uint8_t> bytes = WriteScript(chain);
    EXPECT_EQ(bytes.size(), 7u * 8 + 4); // value and an empty values array per level, value alone at the last
    ASSERT_NE(chain->first.Get(), nullptr);
}
}

namespace ovrintest
{
TEST(ScriptFieldCommands, TwoThreadsTransferringTheFirstInstanceEndUpWithOneCache)
{
    ScriptCommandCacheSlot slot{nullptr};
    std::latch start(2);
    const SerializationCommandList* lists[2] = {};
    auto transferFirst = [&](int index) {
        tavrec::vm::Thread::AttachCurrent();
        start.arrive_and_wait();
        bool depthMessageGiven = false;
        lists[index] = SerializationCommandCache::GetList(&slot, ClassOf<DerivedScript>(), kScriptWriteKey, depthMessageGiven);
        tavrec::vm::Thread::Detach(tavrec::vm::Thread::Current());
    };
    std::thread first(transferFirst, 0);
    std::thread second(transferFirst, 1);
    first.join();
    second.join();
    ASSERT_NE(lists[0], nullptr);
    EXPECT_EQ(lists[0], lists[1]);
    EXPECT_EQ(lists[0], slot.load()->FindList(kScriptWriteKey));
    SerializationCommandCache::Destroy(slot);
    EXPECT_EQ(slot.load(), nullptr);
}
}
