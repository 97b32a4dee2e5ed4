/*
 * Tests how a SerializedFile opens, checks and reads its data. Most cases build the bytes of a
 * file with SerializedFileWriter, sometimes patch single fields at known offsets, and open the
 * result through MemoryStream or from a temporary folder. They then check the parsed header, the
 * object table, the externals and the objects read back through Transfer. A LogCapture placed
 * around the opening shows which messages a refusal or a repair logs. The offsets used for
 * patching follow the version-9 layout: a 20-byte header, the version string, three 4-byte fields,
 * the object count, then 20-byte records.
 */
#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tools/ContentWriter/SampleTypes.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace serializetest;
using namespace samplecontent;
using Bytes = std::vector<uint8_t>;

namespace
{
// Files opened from memory are reported under the name 'none', whatever name is passed when they
// are opened, so this text fits the in-memory cases only.
const char* kCorrupted = "Failed to read file 'none' because it is corrupted.";

// Overwrites four bytes in place and never grows the buffer, so offset + 4 must not exceed its
// size. The header fields patched with it are metadata size at 0, file size at 4, version at 8 and
// data offset at 12.
void PutBigEndian32(Bytes& bytes, size_t offset, uint32_t value)
{
    // The shift runs 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04 on a host of either byte
    // order.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t GetBigEndian32(const Bytes& bytes, size_t offset)
{
    // The bytes are widened to uint32_t before shifting, because a byte of 0x80 or more shifted
    // left by 24 as a plain int would reach the sign bit.
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           bytes[offset + 3];
}

// A stream in memory as the bundle reader hands it over: blocks of 102,400 bytes.
class MemoryStream
{
public:
    explicit MemoryStream(Bytes bytes) : m_Bytes(std::move(bytes))
    {
        // Each pointer marks the start of one block and the last block may be shorter. 250,000
        // bytes give three blocks, starting at 0, 102,400 and 204,800.
        for (size_t start = 0; start < m_Bytes.size(); start += kSerializedMemoryBlockSize)
            m_Blocks.push_back(m_Bytes.data() + start);
    }
    bool Open(SerializedFile& file, uint32_t options = 0, uint32_t startOffset = 0)
    {
        // The length passed is that of the whole stream, not of the part after startOffset.
        return file.InitFromMemory("ignored", m_Blocks.data(), m_Bytes.size(), startOffset, options);
    }

private:
    // Owns the data that m_Blocks points into, so it must not be resized once the constructor has
    // run.
    Bytes m_Bytes;
    std::vector<uint8_t*> m_Blocks;
};

// Runs a shell command; answers its exit status and collects what it printed.
int RunCommand(const std::string& command, std::string& output)
{
    // A pipe opened for reading carries standard output only; a command whose error messages
    // matter has to redirect them itself.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[256];
    // Lines longer than 255 characters arrive in several pieces, which appending joins again.
    // Earlier contents of output are kept, so a caller reusing the string must clear it first.
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    // This is the wait status rather than the bare exit code: on Linux an exit code of 1 comes
    // back as 256. Comparing with 0 is therefore the test for success.
    return pclose(pipe);
}

bool OpenBytes(const Bytes& bytes, uint32_t options = 0)
{
    // Declared before the file so that it is destroyed after it; the file is opened on pointers
    // into this stream.
    MemoryStream stream(bytes);
    SerializedFile file;
    return stream.Open(file, options);
}

// A small object with a number and a string of varying length, enough to tell two objects of the
// same class apart. Transfer is a template, so one member order serves whichever transfer type is
// passed in.
struct Counter
{
    static const char* GetTypeString() { return "Counter"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
        TRANSFER(m_Name);
        // The string can end at any byte, so the position is brought back to an alignment boundary
        // after it.
        transfer.Align();
    }
    int32_t m_Value = 0;
    std::string m_Name;
};

// What EveryKind reads back from a file: references are file-relative there, and the writer had no
// file to place them in, so they come back null.
EveryKind EveryKindAsRead()
{
    // The default values double as the expected content, since SampleWriter stores a default
    // EveryKind. Tests clear some members before reading, so that equality cannot come from the
    // defaults alone.
    EveryKind expected;
    expected.m_Target.instanceID = 0;
    for (TransformReference& child : expected.m_Children)
        child.instanceID = 0;
    return expected;
}

// Builds the content shared by many tests: two Counters of class 4, one EveryKind of class 1 and
// one external. The path IDs are added as 30, 10, 20 on purpose out of order, and the gaps between
// them give the tests IDs that are not listed.
SerializedFileWriter SampleWriter(SerializedFileLayout layout = {})
{
    SerializedFileWriter writer(std::move(layout));
    Counter third{3, "third"};
    Counter first{1, "first"};
    EveryKind every;
    writer.AddObject(30, 4, third);
    writer.AddObject(10, 4, first);
    writer.AddObject(20, 1, every);
    WrittenExternal external;
    external.pathName = "library/shared.assets";
    external.type = 2;
    // Only the first and last words are set, with different values, so swapped bytes or swapped
    // words would show.
    external.guid[0] = 0x01020304;
    external.guid[3] = 0xA0B0C0D0;
    writer.AddExternal(external);
    return writer;
}

// A version-9 file whose one object's record is patched; the record starts right after the count.
Bytes FileWithOneRecord(uint32_t objectBytes, std::function<void(Bytes&, size_t recordOffset)> patch)
{
    // The default layout is required here, because the record offset below counts on its 8-byte
    // version string and 4-byte fields.
    SerializedFileWriter writer;
    writer.AddObjectBytes(1, 4, Bytes(objectBytes, 0));
    Bytes bytes = writer.Build();
    // header, "4.6.3p4\0", target, type-tree count, long IDs, object count
    patch(bytes, kSerializedHeaderSize + 8 + 4 + 4 + 4 + 4);
    return bytes;
}
}

// Opens the same content by both routes and runs identical checks on each, so the disk reader and
// the memory reader cannot drift apart unnoticed.
TEST(SerializedFile, OpensAVersion9FileFromDiskAndMemory)
{
    const SerializedFileWriter writer = SampleWriter();
    const Bytes bytes = writer.Build();
    ovrintest::TemporaryFolder folder;
    ASSERT_TRUE(writer.WriteToFile(folder.File("level0")));

    ovrintest::LogCapture log;
    SerializedFile onDisk;
    ASSERT_TRUE(onDisk.InitFromFile(folder.File("level0"), nullptr, kSerializedFileBlockSize, 4, 0, 0));
    MemoryStream stream(bytes);
    SerializedFile inMemory;
    ASSERT_TRUE(stream.Open(inMemory));
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_TRUE(inMemory.IsMemoryFile());
    EXPECT_FALSE(onDisk.IsMemoryFile());

    for (SerializedFile* file : {&onDisk, &inMemory})
    {
        EXPECT_EQ(file->GetHeader().version, 9u);
        EXPECT_EQ(file->GetHeader().fileSize, bytes.size());
        EXPECT_EQ(file->GetEngineVersion(), "4.6.3p4");
        EXPECT_EQ(file->GetTargetPlatform(), 9);
        // No options were passed in, so this flag is added by the opening itself.
        EXPECT_EQ(file->GetOptions(), uint32_t(kTransferFromSerializedFile));
        ASSERT_EQ(file->GetObjects().size(), 3u);
        EXPECT_EQ(file->GetObjects()[0].pathID, 10);
        EXPECT_EQ(file->GetObjects()[2].pathID, 30);
        for (const SerializedObjectEntry& entry : file->GetObjects())
            EXPECT_EQ(entry.byteStart % 4, 0u) << "object data lies at 4-aligned positions";
        EXPECT_EQ(file->GetHighestPathID(), 30);
        EXPECT_TRUE(file->IsAvailable(20));
        // 15 lies between the listed IDs 10 and 20, so finding the nearest entry is not enough;
        // the ID has to match exactly.
        EXPECT_FALSE(file->IsAvailable(15));
        EXPECT_EQ(file->GetClassIDOfObject(20), 1);
        ASSERT_EQ(file->GetExternals().size(), 1u);
        const SerializedFileExternal& external = file->GetExternals()[0];
        EXPECT_EQ(external.pathName, "library/shared.assets");
        EXPECT_EQ(external.type, 2);
        EXPECT_EQ(external.guid[0], 0x01020304u);
        EXPECT_EQ(external.guid[3], 0xA0B0C0D0u);

        EveryKind every;
        // Emptied so that the comparison below holds only if the read fills these members again.
        every.m_Name.clear();
        every.m_Points.clear();
        ASSERT_TRUE(file->ReadObjectData(20, 1, "EveryKind", 0, [&](BinaryReadTransfer& transfer) { every.Transfer(transfer); }));
        EXPECT_EQ(every, EveryKindAsRead());
        Counter counter;
        ASSERT_TRUE(file->ReadObjectData(30, 4, "Counter", 0, [&](BinaryReadTransfer& transfer) { counter.Transfer(transfer); }));
        EXPECT_EQ(counter.m_Value, 3);
        EXPECT_EQ(counter.m_Name, "third");
        // For an unlisted ID the call must fail before it runs the callback, which would otherwise
        // record a test failure.
        EXPECT_FALSE(file->ReadObjectData(15, 4, "Counter", 0, [&](BinaryReadTransfer&) { ADD_FAILURE(); }));
    }
    EXPECT_EQ(log.EntryCount(), 0u);
}

// Compares the engine's reading with one that shares no code with it, so a mistake made alike by
// writer and reader would still show.
TEST(SerializedFile, IndependentReadingOfHeaderAndObjectTable)
{
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("sharedassets0.assets");
    ASSERT_TRUE(SampleWriter().WriteToFile(path));
    // Python's struct module as a second reader of the header and the object table.
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "m,f,v,o=struct.unpack('>4I',d[:16]);e=d[16]\n"
        "p=d.index(b'\\0',20)\n"
        "print(m,f,v,o,e,len(d),d[20:p].decode())\n"
        "t,n,l,c=struct.unpack('<iIIi',d[p+1:p+17])\n"
        "print(t,n,l,c)\n"
        "for i in range(c):\n"
        "  r=struct.unpack('<iIIihH',d[p+17+20*i:p+37+20*i]);print(*r)\n";
    std::string output;
    // The quoted 'PY' marker keeps the shell from expanding anything in the script, so its
    // backslashes and quotes reach Python unchanged. The path follows the script and becomes
    // sys.argv[1].
    ASSERT_EQ(RunCommand("python3 -c \"$(cat <<'PY'\n" + script + "PY\n)\" " + path, output), 0) << output;

    SerializedFile file;
    ASSERT_TRUE(file.InitFromFile(path, nullptr, kSerializedFileBlockSize, 4, 0, 0));
    const SerializedFileHeader& header = file.GetHeader();
    // The file size appears twice: once as the header field and once as the length Python
    // measured. The last line stands for target 9, no type trees, no long IDs and three objects.
    std::string expected = std::to_string(header.metadataSize) + " " + std::to_string(header.fileSize) + " 9 " +
                           std::to_string(header.dataOffset) + " 0 " + std::to_string(header.fileSize) + " 4.6.3p4\n" +
                           "9 0 0 3\n";
    // The file stores starts relative to the data offset while the entries hold them with it
    // added, hence the subtraction. The script prints records in file order, so the comparison
    // also needs them written in ascending path ID order.
    for (const SerializedObjectEntry& entry : file.GetObjects())
        expected += std::to_string(entry.pathID) + " " + std::to_string(entry.byteStart - header.dataOffset) + " " +
                    std::to_string(entry.byteSize) + " " + std::to_string(entry.typeID) + " " +
                    std::to_string(entry.classID) + " 0\n";
    EXPECT_EQ(output, expected);
}

// Header checks refuse a file without logging; a reason is available only through IsCutShort and
// GetRefusal, and only when the stream is too short. Each case damages one field of a file that
// opens, and the last case opens it undamaged as a control.
TEST(SerializedFile, HeaderRejectionsFailSilently)
{
    const Bytes good = SampleWriter().Build();
    struct Case
    {
        const char* what;
        std::function<Bytes()> make;
        bool opens;
        // The length the header needs when the stream is shorter; 0 when that is not why it fails.
        uint64_t needed = 0;
    };
    const Case cases[] = {
        {"19-byte stream", [&] { return Bytes(good.begin(), good.begin() + 19); }, false, 20},
        {"19-byte version-2 stream",
         [&] {
             Bytes bytes(19, 0);
             // The 19 bytes still cover the version field at 8 to 11, so the version is readable
             // although the 20-byte header is incomplete.
             PutBigEndian32(bytes, 8, 2);
             return bytes;
         },
         false, 20},
        {"version 1", [&] { Bytes b = good; PutBigEndian32(b, 8, 1); return b; }, false},
        {"version 10", [&] { Bytes b = good; PutBigEndian32(b, 8, 10); return b; }, false},
        {"metadata size all ones", [&] { Bytes b = good; PutBigEndian32(b, 0, 0xFFFFFFFF); return b; }, false},
        {"file size past the stream", [&] { Bytes b = good; PutBigEndian32(b, 4, uint32_t(good.size() + 1)); return b; }, false,
         good.size() + 1},
        {"truncated file", [&] { return Bytes(good.begin(), good.end() - 1); }, false, good.size()},
        {"data offset one past the file size",
         [&] { Bytes b = good; PutBigEndian32(b, 12, uint32_t(good.size() + 1)); return b; }, false},
        {"endianness 2", [&] { Bytes b = good; b[16] = 2; return b; }, false},
        {"metadata past the stream", [&] { Bytes b = good; PutBigEndian32(b, 0, uint32_t(good.size())); return b; }, false,
         kSerializedHeaderSize + good.size()},
        {"old layout with metadata size 0",
         [&] {
             SerializedFileLayout layout;
             layout.version = 6;
             Bytes b = SerializedFileWriter(layout).Build();
             // The old layout keeps its metadata at the end of the file, and a size of 0 would
             // leave nothing there to read.
             PutBigEndian32(b, 0, 0);
             return b;
         },
         false},
        {"old layout with metadata larger than the file",
         [&] {
             SerializedFileLayout layout;
             layout.version = 6;
             Bytes b = SerializedFileWriter(layout).Build();
             // Metadata one byte larger than the file, placed at the file's end, would have to
             // begin before the file's first byte.
             PutBigEndian32(b, 0, GetBigEndian32(b, 4) + 1);
             return b;
         },
         false},
        {"sound file", [&] { return good; }, true},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        MemoryStream stream(c.make());
        SerializedFile file;
        EXPECT_EQ(stream.Open(file), c.opens) << c.what;
        EXPECT_EQ(log.EntryCount(), 0u) << c.what;
        // Only a stream cut short says why, naming the file, what it holds and what was needed.
        EXPECT_EQ(file.IsCutShort(), c.needed != 0) << c.what;
        // The case is built a second time for its length, because the first result was handed over
        // to the stream.
        const std::string expected =
            c.needed == 0 ? std::string()
                          : "The file 'none' is cut short: it holds " + std::to_string(c.make().size()) +
                                " bytes where its header needs " + std::to_string(c.needed) + ".";
        EXPECT_EQ(file.GetRefusal(), expected) << c.what;
    }
}

// A file without objects has no data to place, so a data offset exactly at the end is valid. One
// byte further is refused, as the header rejections show.
TEST(SerializedFile, DataOffsetMayEqualTheFileSize)
{
    SerializedFileWriter writer;
    Bytes bytes = writer.Build();
    PutBigEndian32(bytes, 12, uint32_t(bytes.size()));
    EXPECT_TRUE(OpenBytes(bytes));
}

// An object may end exactly where the data ends but not one byte later, whether its size or its
// start moved it there. Unlike header errors, these refusals log the corruption message.
TEST(SerializedFile, ObjectRecordsMustLieInsideTheObjectData)
{
    // The data offset is 16-aligned after the metadata; the one object fills the data to the end.
    struct Case
    {
        const char* what;
        int64_t startDelta;
        int64_t sizeDelta;
        bool opens;
    };
    // In the last case 8 - 0x80000000 - 8 leaves -0x80000000, stored as 0x80000000: a negative
    // number if signed and about 2 GB if unsigned. It must be refused either way.
    const Case cases[] = {
        {"exactly at the bound", 0, 0, true},
        {"one byte past the bound", 0, 1, false},
        {"start one byte later", 1, 0, false},
        {"negative size", 0, -0x80000000LL - 8, false},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        const Bytes bytes = FileWithOneRecord(8, [&](Bytes& b, size_t record) {
            uint32_t start, size;
            std::memcpy(&start, &b[record + 4], 4);
            std::memcpy(&size, &b[record + 8], 4);
            // The sum is formed in 64 bits and then cut to 32, so a negative delta wraps in a
            // defined way.
            start = uint32_t(int64_t(start) + c.startDelta);
            size = uint32_t(int64_t(size) + c.sizeDelta);
            std::memcpy(&b[record + 4], &start, 4);
            std::memcpy(&b[record + 8], &size, 4);
        });
        EXPECT_EQ(OpenBytes(bytes), c.opens) << c.what;
        EXPECT_EQ(log.HasMessageContaining(kCorrupted), !c.opens) << c.what;
    }
}

// 1012 becomes 1011 in both the type ID and the class ID, while its neighbour 1013 stays as it is,
// which shows that the change is not a shift of a whole range.
TEST(SerializedFile, ObsoleteTypeAndClassIDsAreRenumbered)
{
    SerializedFileWriter writer;
    writer.AddObject({1, 1012, 1012, 0, Bytes(4)});
    writer.AddObject({2, 1013, 1013, 0, Bytes(4)});
    MemoryStream stream(writer.Build());
    SerializedFile file;
    ASSERT_TRUE(stream.Open(file));
    EXPECT_EQ(file.GetObjects()[0].typeID, 1011);
    EXPECT_EQ(file.GetObjects()[0].classID, 1011);
    EXPECT_EQ(file.GetObjects()[1].typeID, 1013);
    EXPECT_EQ(file.GetObjects()[1].classID, 1013);
}

// 0x100000005 is found as 5 and 0x200000009 as 9. In big-endian order the high half comes first,
// so taking the first four bytes there would give 1 and 2 instead; that is why both byte orders
// are tried.
TEST(SerializedFile, LongPathIDsKeepTheirLow32Bits)
{
    for (bool bigEndian : {false, true})
    {
        SerializedFileLayout layout;
        layout.version = 7;
        layout.longIDs = true;
        layout.bigEndian = bigEndian;
        SerializedFileWriter writer(layout);
        writer.AddObject({0x100000005LL, 4, 4, 0, Bytes(4)});
        writer.AddObject({0x200000009LL, 4, 4, 0, Bytes(4)});
        MemoryStream stream(writer.Build());
        SerializedFile file;
        ovrintest::LogCapture log;
        // Version 7 carries the version string; the objects need the current one.
        ASSERT_TRUE(stream.Open(file)) << bigEndian;
        EXPECT_TRUE(file.IsAvailable(5)) << bigEndian;
        EXPECT_TRUE(file.IsAvailable(9)) << bigEndian;
        EXPECT_EQ(file.IsSwapped(), bigEndian);
    }
}

// Instance IDs are made from path IDs: a damaged table must not give two entries one ID, nor a
// negative ID that another object's instance ID would be made from.
TEST(SerializedFile, NegativeAndRepeatedPathIDsAreSkippedAndReported)
{
    SerializedFileWriter writer;
    // Of these five entries -3, INT32_MIN and the second 5 are dropped, which makes the three in
    // the message. The remaining 9 and 5 end up sorted, and the file still opens.
    writer.AddObject({9, 4, 4, 0, Bytes(4, 1)});
    writer.AddObject({-3, 4, 4, 0, Bytes(4, 2)});
    writer.AddObject({5, 4, 4, 0, Bytes(8, 3)});
    writer.AddObject({5, 4, 4, 0, Bytes(4, 4)});
    writer.AddObject({INT32_MIN, 4, 4, 0, Bytes(4, 5)});
    MemoryStream stream(writer.Build());
    SerializedFile file;
    ovrintest::LogCapture log;
    ASSERT_TRUE(stream.Open(file));
    ASSERT_EQ(file.GetObjects().size(), 2u);
    EXPECT_EQ(file.GetObjects()[0].pathID, 5);
    EXPECT_EQ(file.GetObjects()[0].byteSize, 8u) << "the first entry of an ID is kept";
    EXPECT_EQ(file.GetObjects()[1].pathID, 9);
    EXPECT_EQ(file.GetHighestPathID(), 9);
    EXPECT_TRUE(log.HasMessageContaining("is damaged: skipped 3 objects listed with a negative path ID or listed twice"));
}

// Small tables are ordered in place, larger ones by the library: either way stably, so the first
// entry of a repeated ID is the one kept.
TEST(SerializedFile, UnsortedTablesOfAnySizeKeepTheFirstEntryOfEachID)
{
    // With every ID listed twice the tables hold 4, 64, 66 and 200 entries.
    for (int ids : {2, 32, 33, 100})
    {
        SerializedFileWriter writer;
        // Descending IDs, each listed twice: the first entry of an ID has 8 bytes, the second 4.
        for (int id = ids; id >= 1; --id)
        {
            writer.AddObject({id, 4, 4, 0, Bytes(8, uint8_t(id))});
            writer.AddObject({id, 4, 4, 0, Bytes(4, uint8_t(id))});
        }
        MemoryStream stream(writer.Build());
        SerializedFile file;
        ovrintest::LogCapture log;
        ASSERT_TRUE(stream.Open(file)) << ids;
        ASSERT_EQ(file.GetObjects().size(), size_t(ids)) << ids;
        for (int id = 1; id <= ids; ++id)
        {
            EXPECT_EQ(file.GetObjects()[size_t(id - 1)].pathID, id) << ids;
            EXPECT_EQ(file.GetObjects()[size_t(id - 1)].byteSize, 8u) << ids << " " << id;
        }
    }
}

// The version string is compared only if the file lists objects and kTransferHideLoadedObjects is
// not set.
TEST(SerializedFile, EngineVersionMustMatchUnlessTheTableIsEmptyOrTheCheckIsSkipped)
{
    struct Case
    {
        std::string version;
        bool withObjects;
        uint32_t options;
        bool opens;
    };
    // Text before a newline is not compared when exactly "1" follows it: "anything\n1" opens,
    // while "anything\n2" and "anything\n1\n" do not. An empty version counts as a mismatch.
    const Case cases[] = {
        {"4.6.3p4", true, 0, true},
        {"4.6.3p5", true, 0, false},
        {"", true, 0, false},
        {"anything\n1", true, 0, true},
        {"anything\n2", true, 0, false},
        {"anything\n1\n", true, 0, false},
        {"4.6.3p5", false, 0, true},
        {"4.6.3p5", true, kTransferHideLoadedObjects, true},
    };
    for (const Case& c : cases)
    {
        SerializedFileLayout layout;
        layout.engineVersion = c.version;
        SerializedFileWriter writer(layout);
        if (c.withObjects)
            writer.AddObjectBytes(1, 4, Bytes(4));
        ovrintest::LogCapture log;
        EXPECT_EQ(OpenBytes(writer.Build(), c.options), c.opens) << c.version;
        if (!c.opens)
        {
            const std::string message = "Invalid serialized file version. File: \"none\". Expected version: 4.6.3p4. "
                                        "Actual version: " + c.version + ".";
            // A refusal logs two entries in a fixed order, first the specific reason and then the
            // general corruption message.
            ASSERT_EQ(log.EntryCount(), 2u) << c.version;
            EXPECT_EQ(log.Entries()[0].message, message);
            EXPECT_EQ(log.Entries()[1].message, kCorrupted);
        }
        else
            EXPECT_EQ(log.EntryCount(), 0u) << c.version;
    }
}

// Version 8 is the lowest version for which a stored target platform is read. A stored -2 is
// refused here, although -2 is also what GetTargetPlatform answers for older files, which open.
TEST(SerializedFile, TargetPlatformMustBeNine)
{
    for (int32_t platform : {9, 13, -2})
    {
        SerializedFileLayout layout;
        layout.version = 8;
        layout.targetPlatform = platform;
        ovrintest::LogCapture log;
        EXPECT_EQ(OpenBytes(SerializedFileWriter(layout).Build()), platform == 9) << platform;
        if (platform != 9)
        {
            ASSERT_EQ(log.EntryCount(), 2u);
            EXPECT_EQ(log.Entries()[0].message,
                      "The file can not be loaded because it was created for another build target that is not "
                      "compatible with this platform.\nPlease make sure to build asset bundles using the build target "
                      "platform that it is used by.\nFile's Build target is: " + std::to_string(platform) + "\n");
            EXPECT_EQ(log.Entries()[1].message, kCorrupted);
        }
    }
}

// A type tree in the file does not stop it from opening; it only causes a message.
TEST(SerializedFile, TypeTreesAreReportedAndSkipped)
{
    SerializedFileLayout layout;
    layout.typeTreeCount = 1;
    ovrintest::LogCapture log;
    EXPECT_TRUE(OpenBytes(SerializedFileWriter(layout).Build()));
    EXPECT_TRUE(log.HasMessageContaining("Serialized file contains typetrees but the target can't use them. Will ignore typetrees."));
}

TEST(SerializedFile, CountsThatCannotFitInTheMetadataAreCorrupt)
{
    // This is 20 + 8 + 4 + 4 + 4 = 40, the position of the object count itself, four bytes before
    // the first record.
    const size_t countOffset = kSerializedHeaderSize + 8 + 4 + 4 + 4;
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    SerializedFileWriter writer;
    writer.AddObjectBytes(1, 4, Bytes(4));
    const Bytes good = writer.Build();
    // The external count follows the single record: 40 + 4 + 20 = 64. It holds only while the file
    // has exactly one object.
    const size_t externalCountOffset = countOffset + 4 + 20;
    // 0x7FFFFFFF records of 20 bytes come to about 43 billion bytes, more than 32 bits can hold,
    // so a size check has to survive that product. A count of 2 is wrong by a single record and
    // tests the tight bound.
    const Case cases[] = {
        {"huge object count", countOffset, 0x7FFFFFFF},
        {"negative object count", countOffset, 0xFFFFFFFF},
        {"one object too many", countOffset, 2},
        {"huge external count", externalCountOffset, 0x7FFFFFFF},
        {"negative external count", externalCountOffset, 0x80000000},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        std::memcpy(&bytes[c.offset], &c.value, 4);
        ovrintest::LogCapture log;
        EXPECT_FALSE(OpenBytes(bytes)) << c.what;
        EXPECT_TRUE(log.HasMessageContaining(kCorrupted)) << c.what;
    }
}

// Walks through the versions before 9, whose data offset reads as 0. Fields appear step by step:
// external GUIDs are filled from version 5, the version string from 7 and the target platform from
// 8, with 0, no string and -2 in their place before that.
TEST(SerializedFile, OldLayoutsKeepTheMetadataAtTheEnd)
{
    for (uint32_t version : {0u, 2u, 5u, 6u, 7u, 8u})
    {
        SerializedFileLayout layout;
        layout.version = version;
        SerializedFileWriter writer = SampleWriter(layout);
        MemoryStream stream(writer.Build());
        SerializedFile file;
        // Below version 7 there is no version string, so a file with objects opens only unchecked.
        const uint32_t options = version < 7 ? uint32_t(kTransferHideLoadedObjects) : 0u;
        {
            // Limited to this block so that it covers the opening alone.
            ovrintest::LogCapture log;
            ASSERT_TRUE(stream.Open(file, options)) << version;
            EXPECT_EQ(log.EntryCount(), 0u) << version;
        }
        EXPECT_EQ(file.GetHeader().dataOffset, 0u);
        ASSERT_EQ(file.GetObjects().size(), 3u);
        ASSERT_EQ(file.GetExternals().size(), 1u);
        EXPECT_EQ(file.GetExternals()[0].pathName, "library/shared.assets");
        EXPECT_EQ(file.GetExternals()[0].guid[0], version >= 5 ? 0x01020304u : 0u);
        Counter counter;
        ASSERT_TRUE(file.ReadObjectData(10, 4, "Counter", 0, [&](BinaryReadTransfer& transfer) { counter.Transfer(transfer); }));
        EXPECT_EQ(counter.m_Name, "first") << version;
        EXPECT_EQ(file.GetTargetPlatform(), version >= 8 ? 9 : -2);

        if (version < 7)
        {
            // Opens the same stream again without the option, to show that the option is what let
            // the first attempt through.
            SerializedFile checked;
            ovrintest::LogCapture versionLog;
            EXPECT_FALSE(stream.Open(checked)) << version;
        }
    }
}

// The header, table and externals of a big-endian file are converted to host order and can be
// inspected. Object data is not converted, so ReadObjectData answers false and does not run the
// callback.
TEST(SerializedFile, BigEndianMetadataIsSwappedAndItsObjectsAreNotRead)
{
    SerializedFileLayout layout;
    layout.bigEndian = true;
    MemoryStream stream(SampleWriter(layout).Build());
    SerializedFile file;
    ASSERT_TRUE(stream.Open(file));
    EXPECT_TRUE(file.IsSwapped());
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    ASSERT_EQ(file.GetObjects().size(), 3u);
    EXPECT_EQ(file.GetObjects()[1].pathID, 20);
    EXPECT_EQ(file.GetObjects()[1].classID, 1);
    EXPECT_EQ(file.GetExternals()[0].guid[0], 0x01020304u);
    EXPECT_EQ(file.GetExternals()[0].type, 2);
    EXPECT_FALSE(file.ReadObjectData(20, 1, "EveryKind", 0, [](BinaryReadTransfer&) { ADD_FAILURE(); }));
}

TEST(SerializedFile, AFileInsideALargerStreamStartsAtItsOffset)
{
    // The file starts 64 bytes before a block boundary. Its header, fields and first record fill
    // 44 + 20 = 64 bytes, so the second record already lies in the next block.
    const Bytes inner = SampleWriter().Build();
    // Spread over several memory blocks, at a 4-aligned offset.
    Bytes stream(kSerializedMemoryBlockSize - 64, 0xCC);
    stream.insert(stream.end(), inner.begin(), inner.end());
    MemoryStream memory(stream);
    SerializedFile file;
    ASSERT_TRUE(memory.Open(file, 0, uint32_t(kSerializedMemoryBlockSize - 64)));
    EveryKind every;
    every.m_Tags.clear();
    ASSERT_TRUE(file.ReadObjectData(20, 1, "EveryKind", 0, [&](BinaryReadTransfer& transfer) { every.Transfer(transfer); }));
    EXPECT_EQ(every, EveryKindAsRead());

    // A start offset whose header would pass the end of the stream is refused.
    SerializedFile beyond;
    // Only 10 bytes remain after this offset, too few for the 20-byte header.
    EXPECT_FALSE(memory.Open(beyond, 0, uint32_t(stream.size() - 10)));
}

// Destroying an object keeps its entry in the table but makes it unavailable. For an ID that is
// not listed, such as 25 or 40, the call answers false yet still inserts an entry at its sorted
// place, and that entry counts towards the highest path ID.
TEST(SerializedFile, MarkObjectDestroyedKeepsTheTableSorted)
{
    MemoryStream stream(SampleWriter().Build());
    SerializedFile file;
    ASSERT_TRUE(stream.Open(file));
    EXPECT_TRUE(file.MarkObjectDestroyed(20));
    EXPECT_FALSE(file.IsAvailable(20));
    EXPECT_TRUE(file.IsModified());
    EXPECT_FALSE(file.MarkObjectDestroyed(25));
    EXPECT_FALSE(file.IsAvailable(25));
    EXPECT_FALSE(file.MarkObjectDestroyed(40));
    EXPECT_EQ(file.GetHighestPathID(), 40);
    std::vector<int32_t> ids;
    for (const SerializedObjectEntry& entry : file.GetObjects())
        ids.push_back(entry.pathID);
    // 25 went between 20 and 30, and 40 to the end; the destroyed 20 is still present.
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 20, 25, 30, 40}));
    EXPECT_FALSE(file.ReadObjectData(20, 1, "EveryKind", 0, [](BinaryReadTransfer&) { ADD_FAILURE(); }));

    SerializedFileExternal added;
    added.pathName = "other.assets";
    file.AddExternal(added);
    EXPECT_EQ(file.GetExternals().size(), 2u);
}

// Both objects hold 12 bytes while the callback takes two 4-byte integers, so 4 bytes stay unread.
// The mismatch is logged, but the call still answers true and what was read is kept.
TEST(SerializedFile, ReadingAnotherNumberOfBytesIsReportedAndKept)
{
    SerializedFileWriter writer;
    writer.AddObjectBytes(1, 4, Bytes(12, 1));
    writer.AddObjectBytes(2, 114, Bytes(12, 1));
    MemoryStream stream(writer.Build());
    SerializedFile file;
    ASSERT_TRUE(stream.Open(file));
    const auto readTwoInts = [](BinaryReadTransfer& transfer) {
        int32_t a = 0, b = 0;
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    };
    ovrintest::LogCapture log;
    EXPECT_TRUE(file.ReadObjectData(1, 4, "Transform", 0, readTwoInts));
    // Class 114 with the name "MonoBehaviour" gets the message about script layouts instead of the
    // one for builtin classes.
    EXPECT_TRUE(file.ReadObjectData(2, 114, "MonoBehaviour", 0, readTwoInts));
    ASSERT_EQ(log.EntryCount(), 2u);
    EXPECT_EQ(log.Entries()[0].message,
              "Mismatched serialization in the builtin class 'Transform'. (Read 8 bytes but expected 12 bytes)");
    EXPECT_EQ(log.Entries()[1].message,
              "A script behaviour has a different serialization layout when loading. (Read 8 bytes but expected 12 "
              "bytes)\nDid you #ifdef OVRIN_EDITOR a section of your serialized properties in any of your scripts?");
}

// Runs the dump program on one file the engine loads and on one it refuses, and checks both the
// text and the exit status.
TEST(SerializedFile, DumpToolListsWhatTheEngineReads)
{
    ovrintest::TemporaryFolder folder;
    const std::string path = folder.File("dump.assets");
    ASSERT_TRUE(SampleWriter().WriteToFile(path));
    char self[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    // The tool is looked up in the directory of the running test program, so both have to be built
    // into the same place.
    const std::string tool = std::string(self).substr(0, std::string(self).rfind('/')) + "/SerializedFileDump";
    std::string output;
    ASSERT_EQ(RunCommand(tool + " " + path, output), 0) << output;
    EXPECT_NE(output.find("version 9, data offset "), std::string::npos) << output;
    EXPECT_NE(output.find("engine version: 4.6.3p4\ntarget platform: 9\nobjects: 3\n  path 10 "), std::string::npos) << output;
    // The GUID is printed as four words of eight hex digits: 01020304, two words of zeros, then
    // a0b0c0d0.
    EXPECT_NE(output.find("externals: 1\n  path \"library/shared.assets\" type 2 guid 01020304000000000000000"
                          "0a0b0c0d0\n"),
              std::string::npos)
        << output;

    // A file whose engine version the engine refuses still lists, but the tool says so and fails.
    SerializedFileLayout otherVersion;
    otherVersion.engineVersion = "4.6.3p5";
    SerializedFileWriter refused(otherVersion);
    refused.AddObjectBytes(1, 4, Bytes(4));
    const std::string refusedPath = folder.File("refused.assets");
    ASSERT_TRUE(refused.WriteToFile(refusedPath));
    // RunCommand appends, so without this the text of the first dump could satisfy the checks
    // below.
    output.clear();
    // Standard error is merged in so that the refusal messages are captured whichever stream they
    // are written to.
    EXPECT_NE(RunCommand(tool + " " + refusedPath + " 2>&1", output), 0) << output;
    EXPECT_NE(output.find("engine version: 4.6.3p5\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Invalid serialized file version."), std::string::npos) << output;
    EXPECT_NE(output.find(refusedPath + ": listed, but the engine refuses to load it"), std::string::npos) << output;
}
