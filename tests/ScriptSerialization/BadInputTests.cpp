// Hostile streams: negative, huge and too-large counts and lengths are refused before anything is
// allocated, the reader is marked corrupt (the transfer failed) and the field keeps what it had;
// truncated streams read to the end of their range and no further.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace ovrintest
{
namespace
{
std::vector<uint8_t> Words(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.begin(), bytes.size());
    return bytes;
}
}

TEST(ScriptFieldBadInput, CountsThatCannotFitAreRefusedAndTheFieldKeepsItsArray)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"negative count", Words({-1, 0, 0})},
        {"largest count", Words({0x7fffffff, 0})},
        {"one float more than the bytes left", Words({3, 1, 2})},
        {"count word itself cut short", {1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto holder = New<FloatHolder>();
        holder->values = ArrayOf<float>::New(2);
        ArrayOf<float>* before = holder->values.Get();
        EXPECT_FALSE(ReadScript(c.stream, holder));
        EXPECT_EQ(holder->values.Get(), before);
        EXPECT_EQ(holder->values->Length(), 2);
        auto empty = New<FloatHolder>();
        EXPECT_FALSE(ReadScript(c.stream, empty));
        EXPECT_EQ(empty->values.Get(), nullptr);
    }
}

TEST(ScriptFieldBadInput, StringLengthsAndNestedArrayCountsAreBoundedToo)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> stream;
        int refusedField; // 1 texts, 2 stats, 3 spots, 4 name
    };
    // Holder: values (List), texts, stats (nested class array), spots (nested struct array), name.
    const Case cases[] = {
        {"huge string array", Words({0, 0x40000000, 0, 0, 0}), 1},
        {"huge element string", Words({0, 1, 0x7ffffff0, 0, 0}), 1},
        {"huge class array", Words({0, 0, 0x7fffffff, 0, 0}), 2},
        {"negative struct array", Words({0, 0, 0, -5, 0}), 3},
        {"struct array one element more than fits", Words({0, 0, 0, 3, 1, 2, 0}), 3},
        {"huge name", Words({0, 0, 0, 0, 0x7fffffff}), 4},
        {"negative name", Words({0, 0, 0, 0, -2}), 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto holder = New<Holder>();
        EXPECT_FALSE(ReadScript(c.stream, holder));
        // The refused field and those after it were not read.
        const void* fields[] = {holder->texts.Get(), holder->stats.Get(), holder->spots.Get(), holder->name.Get()};
        for (int field = 1; field <= 4; ++field)
            EXPECT_EQ(fields[field - 1] == nullptr, field >= c.refusedField) << field;
    }
}

// Arrays and Lists of the engine value types count their elements by their own reader: the same
// bound holds there.
TEST(ScriptFieldBadInput, EngineValueArrayCountsAreBoundedToo)
{
    struct Case
    {
        const char* what;
        bool styles;      // Styles (styleArray, paddings) or Curves (curves, gradients)
        int wordFromEnd;  // 2: the array's count, 1: the List's count
        int32_t count;
    };
    const Case cases[] = {
        {"huge curve array", false, 2, 0x7fffffff},
        {"negative curve array", false, 2, -1},
        {"huge gradient List", false, 1, 0x40000000},
        {"huge style array", true, 2, 0x7fffffff},
        {"negative offset List", true, 1, -3},
        {"offset List one element more than fits", true, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TavrecObjectHeader* written = c.styles ? static_cast<TavrecObjectHeader*>(New<Styles>())
                                               : static_cast<TavrecObjectHeader*>(New<Curves>());
        std::vector<uint8_t> bytes = WriteScript(written);
        ASSERT_GE(bytes.size(), 8u);
        std::memcpy(bytes.data() + bytes.size() - 4 * c.wordFromEnd, &c.count, 4);
        if (c.styles)
        {
            auto read = New<Styles>();
            EXPECT_FALSE(ReadScript(bytes, read));
            EXPECT_EQ(read->paddings.Get(), nullptr);
            if (c.wordFromEnd == 2)
                EXPECT_EQ(read->styleArray.Get(), nullptr);
        }
        else
        {
            auto read = New<Curves>();
            EXPECT_FALSE(ReadScript(bytes, read));
            EXPECT_EQ(read->gradients.Get(), nullptr);
            if (c.wordFromEnd == 2)
                EXPECT_EQ(read->curves.Get(), nullptr);
        }
    }
}

TEST(ScriptFieldBadInput, EveryTruncationOfTheTestClassStaysInsideItsRange)
{
    LogCapture log;
    const std::vector<uint8_t> bytes = WriteScript(NewFilledEverything());
    for (size_t size = 0; size < bytes.size(); size += 3)
    {
        auto copy = New<Everything>();
        size_t end = 0;
        EXPECT_FALSE(ReadScript(bytes, copy, 0, &end, size)) << size;
        // Only a final Align may step past the range.
        EXPECT_LE(end, size + 3) << size;
    }
}
}
