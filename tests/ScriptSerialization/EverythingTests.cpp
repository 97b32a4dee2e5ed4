// The test class with a field of every row of the selection table: which commands it gets, the
// bytes it writes (decoded by a Python script from the stream layout alone), reading them back,
// and write → read → write as a fixed point.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace scripttest;

namespace ovrintest
{
namespace
{
// Hands the bytes to a Python script and returns what it prints. A missing interpreter or a
// failing script is not reported separately: it shows as text that differs from the expected one.
std::string RunDecoder(const std::vector<uint8_t>& bytes)
{
    const std::string path = testing::TempDir() + "everything.bin";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the script opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "python3 " + SourceDir() + "/tests/ScriptSerialization/decode_everything.py " + path;
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        // Appends by the count read, as the buffer has no terminating zero; a count of 0 ends the
        // loop.
        while (size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

// "first.0 ... (first + count - 1).0", as Python prints floats.
std::string FloatsFrom(int first, int count)
{
    // Counts in integers and adds the ".0" itself, because std::to_string of a float would print
    // 0.000000. FloatsFrom(0, 3) gives "0.0 1.0 2.0", without a trailing space.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i != 0 ? " " : "") + std::to_string(first + i) + ".0";
    return text;
}
}

TEST(ScriptFieldCommands, EveryRowOfTheTableGetsItsCommandAndSkippedFieldsNone)
{
    // The lists are built once per class, and earlier tests may have built these: the reports
    // below come only from a build, so the class starts again without its lists.
    SerializationCommandCache::Destroy(*CommandCacheOf(ClassOf<Everything>()));
    // Has to be listening before the first list is asked for, since that request triggers the
    // build and its reports.
    LogCapture log;
    // Indented names are the commands of a nested class or struct. A skipped field simply does not
    // appear: longKind, longValue and hidden are missing here.
    const std::string expected = "(before)\n"
                                 "flag\nbyteValue\nsbyteValue\nintValue\nfloatValue\ndoubleValue\ntext\n"
                                 "position\noffset\ntint4\narea\nrotation\nmatrix\nbounds\ncolor\ncolor32\nmask\n"
                                 "byteKind\nintKind\n"
                                 "texture\npartner\n"
                                 "stats\n  speed\n  level\n  icon\n"
                                 "spot\n  x\n  tag\n"
                                 "flags\nbytes\nsbytes\nints\nfloats\ndoubles\ntexts\npositions\noffsets\ntints4\nareas\nrotations\n"
                                 "matrices\nboundsList\ncolors\ncolors32\nmasks\nbyteKinds\nintKinds\ntextures\n"
                                 "statsArray\n  speed\n  level\n  icon\n"
                                 "spots\n  x\n  tag\n"
                                 "intList\nshortList\nushortList\ntextList\ntextureList\n"
                                 "statsList\n  speed\n  level\n  icon\n"
                                 "curve\ngradient\npadding\nstyle\npaddings\nstyles\n"
                                 "marked\n"
                                 "(after)\n";
    // Writing, reading and the type tree must agree on fields and order. The stream holds no field
    // names, so a reader with another order would take one field's bytes for another's.
    EXPECT_EQ(DescribeCommandList(ClassOf<Everything>(), kScriptWriteKey), expected);
    EXPECT_EQ(DescribeCommandList(ClassOf<Everything>(), kScriptReadKey), expected);
    EXPECT_EQ(DescribeCommandList(ClassOf<Everything>(), kScriptTypeTreeKey), expected);
    // Remapping visits only what can hold a reference.
    EXPECT_EQ(DescribeCommandList(ClassOf<Everything>(), kScriptRemapKey),
              "(before)\ntexture\npartner\nstats\n  icon\ntextures\nstatsArray\n  icon\ntextureList\nstatsList\n  icon\nstyle\nstyles\n"
              "(after)\n");
    // The long enum is reported once per list built (the cache builds the four together).
    int reports = 0;
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message == "Unsupported enum type 'LongKind' used for field 'longKind' in class 'Everything'")
        {
            ++reports;
            // The recorded line is compared only for entries with exactly this text; other
            // messages neither count nor fail the test.
            EXPECT_EQ(entry.line, 190);
        }
    // All four come from the first request above. The later requests find their lists built and
    // add nothing.
    EXPECT_EQ(reports, 4);
}

TEST(ScriptFieldCommands, BaseClassFieldsComeFirst)
{
    // The order is part of the stream's layout: the bytes of the base class lie in front of those
    // of the derived one.
    EXPECT_EQ(DescribeCommandList(ClassOf<DerivedScript>(), kScriptWriteKey), "baseValue\nownValue\ntexture\n");
    EXPECT_EQ(DescribeCommandList(ClassOf<DerivedScript>(), kScriptRemapKey), "texture\n");
}

TEST(ScriptFieldBinary, GoldenBytesDecodeIndependently)
{
    Everything* e = NewFilledEverything();
    const std::vector<uint8_t> bytes = WriteScript(e);
    std::string matrixElement;
    // The row is the outer loop while the values count up along each column, so the expected order
    // is 100.0, 104.0, 108.0, 112.0, then 101.0 and so on. Swapping the loops would hide a
    // transposed matrix.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrixElement += (matrixElement.empty() ? "" : ", ") + std::to_string(100 + column * 4 + row) + ".0";
    // What the decoder prints of a style from NewStyle around its font: offsets, then sizes, the
    // two flags, placement and stretching.
    const std::string styleOffsets = "[(1, 2, 3, 4), (5, 6, 7, 8), (9, 10, 11, 12), (-1, -2, -3, -4)], ";
    const std::string styleRest = ", (14, 1, 4), (1, 0), (1, 2, 1.5, -2.5, 100.0, 20.0), (0, 1)";
    // Spelled out from the values put in, not from the writer's output. Arrays print their count
    // first: "flags 3 1 0 1" is three elements, 1, 0 and 1. References print as two numbers, a
    // null one as 0 0. A null array such as tints4 prints count 0, while the null second element
    // of statsArray prints the values of a newly constructed object, 1.5 and 3.
    const std::string expected = "flag 1\nbyteValue 200\nsbyteValue -5\nintValue -123456\nfloatValue 2.5\ndoubleValue -0.125\n"
                                 "text 'h\xc3\xa9llo'\n"
                                 "position 1.0 2.0 3.0\noffset 4.0 5.0\ntint4 6.0 7.0 8.0 9.0\narea 10.0 11.0 12.0 13.0\n"
                                 "rotation 0.0 0.0 0.0 1.0\n"
                                 "matrix " +
                                 FloatsFrom(0, 16) +
                                 "\n"
                                 "bounds 1.0 2.0 3.0 4.0 5.0 6.0\ncolor 0.5 0.25 1.0 0.0\ncolor32 1 2 3 4\nmask 85\n"
                                 "byteKind 200\nintKind 100000\ntexture 7 0\npartner 9 0\nstats 4.5 7 8 0\nspot -1 9\n"
                                 "flags 3 1 0 1\nbytes 5 1 2 3 4 5\nsbytes 1 -1\nints 2 1 -2\nfloats 1 0.5\ndoubles 2 1.5 -2.0\n"
                                 "texts 2 'a' 'bc'\npositions 1 (1.0, 2.0, 3.0)\noffsets 0\ntints4 0\nareas 1 (1.0, 2.0, 3.0, 4.0)\n"
                                 "rotations 1 (0.0, 0.0, 1.0, 0.0)\n"
                                 "matrices 1 (" +
                                 matrixElement +
                                 ")\n"
                                 "boundsList 1 (1.0, 2.0, 3.0, 4.0, 5.0, 6.0)\ncolors 1 (1.0, 0.0, 0.0, 1.0)\ncolors32 1 (9, 8, 7, 6)\n"
                                 "masks 1 3\nbyteKinds 2 1 200\nintKinds 1 1\ntextures 2 (7, 0) (0, 0)\n"
                                 "statsArray 2 (1.0, 2, 0, 0) (1.5, 3, 0, 0)\nspots 1 (5, 6)\n"
                                 "intList 3 10 20 30\nshortList 3 -1 2 -3\nushortList 1 65535\ntextList 1 'x'\ntextureList 1 (8, 0)\n"
                                 "statsList 0\n"
                                 // keys, then the times of the colour keys (the alpha keys' values are in the colours' fourth byte)
                                 "curve 2 (0.5, 2.0, 0.0, 0.0) (1.0, -1.0, 0.0, 0.0) 2 2\n"
                                 "gradient 4280161290 4282793010 7234650 0 0 0 0 0 0 1000 65535 0 0 0 0 0 0 65535 0 0 0 0 0 0 3 2\n"
                                 "padding 1 -2 3 4\n"
                                 "style ('box', (7, 0, 0.0, 0.5, 0.25, 1.0), (0, 0, 7.0, 0.5, 0.25, 1.0), " +
                                 styleOffsets + "(8, 0)" + styleRest +
                                 ")\n"
                                 "paddings 2 (5, 6, 7, 8) (0, 0, 0, 0)\n"
                                 "styles 1 ('', (0, 0, 0.0, 0.5, 0.25, 1.0), (0, 0, 7.0, 0.5, 0.25, 1.0), " +
                                 styleOffsets + "(0, 0)" + styleRest +
                                 ")\n"
                                 "marked 77\n"
                                 "end " +
                                 std::to_string(bytes.size()) + " " + std::to_string(bytes.size()) + "\n";
    // The last expected line holds the size of the stream, so bytes left over at the end would
    // show as well as wrong values.
    EXPECT_EQ(RunDecoder(bytes), expected);
    // The three shorts of shortList hold 6 bytes of data, so this pins the padding to four-byte
    // boundaries too.
    EXPECT_EQ(bytes.size() % 4, 0u);
}

TEST(ScriptFieldBinary, WritingCallsOnBeforeSerializeAndFillsOnlyNullNestedElements)
{
    Everything* e = NewFilledEverything();
    WriteScript(e);
    // Exactly one call for one write; the callback after deserialization belongs to reading and
    // must not run here.
    EXPECT_EQ(e->beforeCount, 1);
    EXPECT_EQ(e->afterCount, 0);
    // The null element of the class array got a constructed object; the null List stayed null.
    ASSERT_NE(e->statsArray->Data()[1].Get(), nullptr);
    // 3 comes from the constructor, so the element was really constructed and not just zeroed
    // memory.
    EXPECT_EQ(e->statsArray->Data()[1]->level, 3);
    // A null List or array is written with count 0 but not replaced in the source, unlike a null
    // element of a nested class.
    EXPECT_EQ(e->statsList.Get(), nullptr);
    EXPECT_EQ(e->tints4.Get(), nullptr);
}

TEST(ScriptFieldBinary, ReadBackEqualsAndWriteReadWriteIsAFixedPoint)
{
    Everything* original = NewFilledEverything();
    const std::vector<uint8_t> first = WriteScript(original);
    Everything* copy = New<Everything>();
    size_t end = 0;
    ASSERT_TRUE(ReadScript(first, copy, 0, &end));
    // The reader must stop exactly where the writer did; a field read too short or too long would
    // move this position.
    EXPECT_EQ(end, first.size());
    // The counters mirror those of writing: a read runs only the callback after it, once.
    EXPECT_EQ(copy->afterCount, 1);
    EXPECT_EQ(copy->beforeCount, 0);
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(copy->byteValue, 200);
    EXPECT_EQ(copy->intValue, -123456);
    EXPECT_EQ(copy->doubleValue, -0.125);
    EXPECT_EQ(String::ToUtf8(copy->text.Get()), "h\xc3\xa9llo");
    EXPECT_EQ(std::memcmp(&copy->matrix, &original->matrix, sizeof(ovrinengine::Matrix4x4)), 0);
    EXPECT_EQ(copy->byteKind, ByteKind::High);
    EXPECT_EQ(copy->intKind, IntKind::Far);
    // Compared by pointer, as a reference is looked up by its ID and leads to the wrapper already
    // registered. The nested stats object is a new one and is compared by its contents.
    EXPECT_EQ(copy->texture.Get(), original->texture.Get());
    EXPECT_EQ(copy->partner.Get(), original->partner.Get());
    ASSERT_NE(copy->stats.Get(), nullptr);
    EXPECT_EQ(copy->stats->speed, 4.5f);
    EXPECT_EQ(copy->stats->icon.Get(), original->stats->icon.Get());
    EXPECT_EQ(copy->spot.x, -1);
    EXPECT_EQ(copy->spot.tag, 9);
    ASSERT_NE(copy->matrices.Get(), nullptr);
    EXPECT_EQ(std::memcmp(copy->matrices->Data(), original->matrices->Data(), sizeof(ovrinengine::Matrix4x4)), 0);
    ASSERT_NE(copy->texts.Get(), nullptr);
    EXPECT_EQ(String::ToUtf8(copy->texts->Data()[1].Get()), "bc");
    // A null reference stays null, whereas a null element of a nested class array comes back as an
    // object.
    EXPECT_EQ(copy->textures->Data()[1].Get(), nullptr);
    EXPECT_EQ(copy->intList->_size, 3);
    EXPECT_EQ(copy->intList->_items->Data()[2], 30);
    // A null array read with count 0 becomes an empty array, never null.
    ASSERT_NE(copy->tints4.Get(), nullptr);
    EXPECT_EQ(copy->tints4->Length(), 0);
    ASSERT_NE(copy->statsList.Get(), nullptr);
    EXPECT_EQ(copy->statsList->_size, 0);
    // The last field in the stream, so its value also shows that nothing before it shifted the
    // read.
    EXPECT_EQ(copy->marked, 77);
    // Skipped fields keep what they had.
    EXPECT_EQ(copy->hidden, 0);
    EXPECT_EQ(copy->longValue, 0);
    // Equal bytes although the copy holds empty arrays and Lists where the original had nulls:
    // both write count 0.
    EXPECT_EQ(WriteScript(copy), first);
}

TEST(ScriptFieldBinary, ABoolStoredAsAnyNonZeroByteReadsAsTrue)
{
    Everything* e = NewFilledEverything();
    std::vector<uint8_t> bytes = WriteScript(e);
    // The stream has no header and flag is the first field written, so byte 0 is the bool itself.
    bytes[0] = 0x7f;
    Everything* copy = New<Everything>();
    ASSERT_TRUE(ReadScript(bytes, copy));
    // Read as a byte, because the field must hold exactly 1 and not the 0x7f from the stream,
    // which a plain truth test would not tell apart.
    EXPECT_EQ(reinterpret_cast<const uint8_t&>(copy->flag), 1);
}
}
