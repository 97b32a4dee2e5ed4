#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "tests/Support/SerializeObjectProbe.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/ContentWriter/PartialFileSink.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace serializetest;

namespace
{
// The file's bytes; empty when there is none.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::string text;
    if (!ReadFileToString(&text, path))
        return {};
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Objects of path IDs 1 and 2 of this file are instance IDs 1002 and 1004.
struct ProbeFileTranslation : ScopedReferenceTranslation
{
    ProbeFileTranslation()
        : ScopedReferenceTranslation(
              [](int32_t instanceID, int32_t& fileID, int32_t& pathID) {
                  fileID = 0;
                  pathID = (instanceID - 1000) / 2;
              },
              [](int32_t, int32_t pathID) { return 1000 + 2 * pathID; })
    {
    }
};

class SerializedFileObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerializationRuntime(); }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DeleteObject(object);
    }
    Object* Keep(Object* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }
    // A file with a probe under path IDs 1 (negative speed, strong reference to 2) and 2.
    std::vector<uint8_t> ProbeFile(SerializedFileLayout layout = {})
    {
        ProbeFileTranslation translation;
        SerializeProbe* first = CreateObjectFromCode<SerializeProbe>();
        SerializeProbe* second = CreateObjectFromCode<SerializeProbe>();
        first->m_Speed = -5;
        first->m_Title = "first";
        first->m_Strong.instanceID = 1004;
        second->m_Speed = 8;
        SerializedFileWriter writer(std::move(layout));
        writer.AddEngineObject(1, *first, kTransferFileReferences);
        writer.AddEngineObject(2, *second, kTransferFileReferences);
        writer.AddObjectBytes(3, 77, std::vector<uint8_t>(4));
        writer.AddObjectBytes(4, 0, std::vector<uint8_t>(4));
        writer.AddObject({5, 200, 200, 1, std::vector<uint8_t>(4)});
        Object::DeleteObject(first);
        Object::DeleteObject(second);
        return writer.Build();
    }
    bool Open(SerializedFile& file, std::vector<uint8_t>& bytes, uint32_t options = 0)
    {
        m_Block = bytes.data();
        return file.InitFromMemory("probe", &m_Block, bytes.size(), 0, options);
    }

private:
    std::vector<Object*> m_Objects;
    uint8_t* m_Block = nullptr;
};
}

TEST_F(SerializedFileObjectTest, ReadsAnObjectThenRepairsItBeforeAnyoneWakesIt)
{
    std::vector<uint8_t> bytes = ProbeFile();
    SerializedFile file;
    ASSERT_TRUE(Open(file, bytes));
    ProbeFileTranslation translation;
    Object* object = nullptr;
    bool pending = true;
    ovrintest::LogCapture log;
    file.ReadObject(1, 1002, kCreateObjectDefault, true, &pending, object);
    Keep(object);
    EXPECT_EQ(log.EntryCount(), 0u);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(1002), object);
    SerializeProbe* probe = ObjectCast<SerializeProbe>(object);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_Title, "first");
    EXPECT_EQ(probe->m_Speed, 0) << "CheckConsistency clamped the loaded value";
    EXPECT_EQ(probe->m_Calls, std::vector<std::string>{"CheckConsistency"}) << "AfterLoad is the caller's, later";
    EXPECT_EQ(probe->m_Strong.instanceID, 1004);
    EXPECT_EQ(probe->m_LastReadOptions, uint32_t(kTransferFileReferences | kTransferFromSerializedFile));
    EXPECT_TRUE(probe->IsPersistent());
    EXPECT_FALSE(pending);
    EXPECT_EQ(probe->GetHideFlags(), 0u);

    // Reading again goes into the existing object.
    probe->m_Title = "changed";
    file.ReadObject(1, 1002, kCreateObjectDefault, false, nullptr, object);
    EXPECT_EQ(object, probe);
    EXPECT_EQ(probe->m_Title, "first");
    EXPECT_FALSE(probe->IsPersistent());
}

TEST_F(SerializedFileObjectTest, ObjectsReadOffTheMainThreadStayUnregistered)
{
    std::vector<uint8_t> bytes = ProbeFile();
    SerializedFile file;
    ASSERT_TRUE(Open(file, bytes));
    Object* object = nullptr;
    file.ReadObject(2, 1004, kCreateObjectFromNonMainThread, true, nullptr, object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(1004), nullptr);
    EXPECT_EQ(static_cast<SerializeProbe*>(object)->m_LastReadOptions,
              uint32_t(kTransferFileReferences | kTransferFromSerializedFile | kTransferObjectNotRegistered));
    EXPECT_EQ(static_cast<SerializeProbe*>(object)->m_Speed, 8);
    Object::RegisterInstanceIDLocked(object);
    Keep(object);
}

TEST_F(SerializedFileObjectTest, AbsentDestroyedAndUnproducibleObjects)
{
    std::vector<uint8_t> bytes = ProbeFile();
    SerializedFile file;
    ASSERT_TRUE(Open(file, bytes));
    ovrintest::LogCapture log;
    Object* object = nullptr;
    file.ReadObject(9, 1018, kCreateObjectDefault, true, nullptr, object);
    file.ReadObject(5, 1010, kCreateObjectDefault, true, nullptr, object);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);

    file.ReadObject(3, 1006, kCreateObjectDefault, true, nullptr, object);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Could not produce class with ID 77");
}

TEST_F(SerializedFileObjectTest, LoadableObjectsHaveAFactoryAndAreNotDestroyed)
{
    std::vector<uint8_t> bytes = ProbeFile();
    SerializedFile file;
    ASSERT_TRUE(Open(file, bytes));
    std::vector<int32_t> loadable;
    file.CollectLoadableObjects(loadable);
    EXPECT_EQ(loadable, (std::vector<int32_t>{1, 2}));
}

// A file opened for a whole read lists its loadable objects as its table is decoded: the list handed
// over answers what collecting them from the table does, in either byte order, after a record is
// marked destroyed, for a table the reader had to sort, and once it was taken already.
TEST_F(SerializedFileObjectTest, LoadableObjectsListedAtOpenAnswerAsCollected)
{
    const auto unsorted = [] {
        SerializedFileLayout layout;
        layout.keepObjectOrder = true;
        SerializedFileWriter writer(std::move(layout));
        writer.AddObjectBytes(2, SerializeProbe::kClassID, std::vector<uint8_t>(4));
        writer.AddObjectBytes(1, SerializeProbe::kClassID, std::vector<uint8_t>(4));
        writer.AddObjectBytes(-3, SerializeProbe::kClassID, std::vector<uint8_t>(4));
        return writer.Build();
    };
    struct Case
    {
        const char* name;
        std::function<std::vector<uint8_t>()> bytes;
        std::function<void(SerializedFile&)> afterOpen;
        std::vector<int32_t> expected;
    };
    SerializedFileLayout bigEndian;
    bigEndian.bigEndian = true;
    bigEndian.longIDs = true;
    const auto nothing = [](SerializedFile&) {};
    const std::vector<Case> cases = {
        {"as decoded", [&] { return ProbeFile(); }, nothing, {1, 2}},
        {"big-endian with long IDs", [&] { return ProbeFile(bigEndian); }, nothing, {1, 2}},
        {"one marked destroyed", [&] { return ProbeFile(); }, [](SerializedFile& file) { file.MarkObjectDestroyed(2); }, {1}},
        {"an absent one marked destroyed", [&] { return ProbeFile(); },
         [](SerializedFile& file) { file.MarkObjectDestroyed(9); }, {1, 2}},
        {"taken before", [&] { return ProbeFile(); },
         [](SerializedFile& file) {
             std::vector<int32_t> first;
             file.TakeLoadableObjects(first);
         },
         {1, 2}},
        {"a table sorted on reading", unsorted, nothing, {1, 2}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ovrintest::LogCapture log;
        std::vector<uint8_t> bytes = test.bytes();
        SerializedFile file;
        file.ListLoadableObjectsAtOpen();
        ASSERT_TRUE(Open(file, bytes));
        test.afterOpen(file);
        std::vector<int32_t> taken = {7};
        file.TakeLoadableObjects(taken);
        EXPECT_EQ(taken, test.expected);
        std::vector<int32_t> collected;
        file.CollectLoadableObjects(collected);
        EXPECT_EQ(collected, test.expected);
    }
}

TEST_F(SerializedFileObjectTest, HiddenLoadsAndBigEndianFiles)
{
    std::vector<uint8_t> bytes = ProbeFile();
    SerializedFile hidden;
    ASSERT_TRUE(Open(hidden, bytes, kTransferHideLoadedObjects));
    Object* object = nullptr;
    hidden.ReadObject(2, 1004, kCreateObjectDefault, true, nullptr, object);
    Keep(object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 15u);

    SerializedFileLayout layout;
    layout.bigEndian = true;
    std::vector<uint8_t> swapped = ProbeFile(layout);
    SerializedFile file;
    ASSERT_TRUE(Open(file, swapped));
    Object* unread = nullptr;
    bool pending = true;
    file.ReadObject(1, 1002, kCreateObjectDefault, true, &pending, unread);
    Keep(unread);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(static_cast<SerializeProbe*>(unread)->m_Title, "") << "big-endian data is never read";
    EXPECT_TRUE(static_cast<SerializeProbe*>(unread)->m_Calls.empty());
    EXPECT_TRUE(pending);
}

// An object added in place is transferred straight into the built file: the file is the one its
// own buffer gives, in every layout, for objects of a block or less and of many blocks, between
// objects given as bytes; built into a file on the disk, which takes the bytes a megabyte or so at
// a time, it is the same file.
TEST_F(SerializedFileObjectTest, ObjectsWrittenInPlaceGiveTheBytesOfTheirOwnBuffers)
{
    ProbeFileTranslation translation;
    SerializeProbe* first = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
    SerializeProbe* second = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
    SerializeProbe* large = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
    first->m_Speed = 3;
    first->m_Title = std::string(1001, 'x');
    first->m_Strong.instanceID = 1004;
    second->m_Title = "short";
    // Past what the file takes at once, so that it takes bytes before and after the object.
    large->m_Title = std::string((size_t(3) << 20) / 2 + 5, 'l');
    ovrintest::TemporaryFolder folder;
    SerializedFileLayout oldLayout, longIDs, bigEndian, kept;
    oldLayout.version = 6;
    longIDs.longIDs = true;
    bigEndian.bigEndian = true;
    kept.keepObjectOrder = true;
    for (const SerializedFileLayout& layout : {SerializedFileLayout{}, oldLayout, longIDs, bigEndian, kept})
    {
        SCOPED_TRACE(layout.version);
        SerializedFileWriter buffered(layout), inPlace(layout);
        buffered.AddEngineObject(9, *first, kTransferFileReferences);
        inPlace.AddEngineObjectInPlace(9, *first, kTransferFileReferences);
        for (SerializedFileWriter* writer : {&buffered, &inPlace})
            writer->AddObjectBytes(3, 77, std::vector<uint8_t>{1, 2, 3, 4, 5});
        buffered.AddEngineObject(2, *second, kTransferFileReferences);
        inPlace.AddEngineObjectInPlace(2, *second, kTransferFileReferences);
        buffered.AddEngineObject(5, *large, kTransferFileReferences);
        inPlace.AddEngineObjectInPlace(5, *large, kTransferFileReferences);
        buffered.AddObjectBytes(7, 77, std::vector<uint8_t>{6, 7});
        inPlace.AddObjectBytes(7, 77, std::vector<uint8_t>{6, 7});
        const std::vector<uint8_t> expected = buffered.Build();
        EXPECT_EQ(inPlace.Build(), expected);
        PartialFileSink file(folder.File("built.assets"));
        bool sinkFailed = true;
        ASSERT_TRUE(inPlace.BuildInto(file, sinkFailed));
        EXPECT_FALSE(sinkFailed);
        ASSERT_TRUE(file.Commit());
        EXPECT_TRUE(FileBytes(folder.File("built.assets")) == expected);
    }
}

// An object that writes another size when the file is built than when it was added would leave the
// object table describing other bytes: no file is built, and the error says why.
TEST_F(SerializedFileObjectTest, AnObjectChangedBeforeItsFileIsBuiltGivesNoFile)
{
    ProbeFileTranslation translation;
    SerializeProbe* probe = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
    probe->m_Title = "before";
    SerializedFileWriter writer;
    writer.AddEngineObjectInPlace(1, *probe);
    probe->m_Title = "after, longer";
    ovrintest::LogCapture log;
    EXPECT_TRUE(writer.Build().empty());
    EXPECT_TRUE(log.HasMessageContaining("an object wrote another size than it measured"));
}

// A file set writes each object straight into its file. An object whose second transfer writes
// another size or meets a reference the first did not is written again into a buffer of its own,
// so the file is the one its state at that last write gives.
TEST_F(SerializedFileObjectTest, AFileSetRewritesAFileWhoseObjectChangedWhileItWasBuilt)
{
    struct Case
    {
        const char* what;
        std::function<void(SerializeProbe& probe, SerializeProbe& elsewhere)> change;
    };
    const Case cases[] = {
        {"a longer title", [](SerializeProbe& probe, SerializeProbe&) { probe.m_Title += " and more"; }},
        {"a reference into another file",
         [](SerializeProbe& probe, SerializeProbe& elsewhere) { probe.m_Strong.instanceID = elsewhere.GetInstanceID(); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        SerializeProbe* probe = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
        SerializeProbe* elsewhere = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
        probe->m_Title = "title";
        // Ahead of the probe, past what a file on the disk takes at once: written there before
        // the probe changes, it must not stay when the file starts again.
        SerializeProbe* ahead = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
        ahead->m_Title = std::string((size_t(3) << 20) / 2, 'a');
        for (const bool onDisk : {false, true})
        {
            SCOPED_TRACE(onDisk ? "written into its files" : "built in memory");
            probe->m_Title = "title";
            probe->m_Strong.instanceID = 0;
            std::map<std::string, std::vector<uint8_t>> built, rebuilt;
            {
                ContentFileSet files;
                files.AddFile("a.assets", "a.assets");
                files.AddFile("b.assets", "library/b.assets");
                files.Place(*ahead, "a.assets", 1);
                files.Place(*probe, "a.assets", 2);
                files.Place(*elsewhere, "b.assets", 1);
                int writes = 0;
                SerializeProbe::OnWrite() = [&](SerializeProbe& written) {
                    if (&written == probe && ++writes == 2)
                        test.change(*probe, *elsewhere);
                };
                ovrintest::LogCapture log;
                ovrintest::TemporaryFolder folder;
                if (onDisk)
                {
                    EXPECT_TRUE(files.WriteAll(folder.Path()));
                    for (const char* name : {"a.assets", "b.assets"})
                        built[name] = FileBytes(folder.File(name));
                }
                else
                    built = files.BuildAll();
                SerializeProbe::OnWrite() = nullptr;
                EXPECT_EQ(writes, 3);
                rebuilt = files.BuildAll();
            }
            EXPECT_EQ(built, rebuilt);
            std::vector<uint8_t>& bytes = built["a.assets"];
            SerializedFile file;
            ASSERT_TRUE(Open(file, bytes));
            EXPECT_EQ(file.GetExternals().size(), probe->m_Strong.instanceID != 0 ? 1u : 0u);
            ASSERT_EQ(file.GetObjects().size(), 2u);
        }
    }
}

// A file set's file that cannot be written (no folder can be made for it, a folder in its place,
// a disk full half way) makes the whole write fail, naming the file and the reason; the files after it are not
// written, a file written earlier at its place stays as it was, and no partial file is left.
TEST_F(SerializedFileObjectTest, AFileSetThatCannotWriteAFileFailsAndLeavesTheEarlierFile)
{
    enum class Fault
    {
        FolderIsAFile,
        FolderInItsPlace,
        DiskFull,
    };
    struct Case
    {
        const char* what;
        Fault fault;
        const char* reason;
    };
    const Case cases[] = {{"the folder is a file", Fault::FolderIsAFile, "Not a directory"},
                          {"a folder where the file goes", Fault::FolderInItsPlace, "Is a directory"},
                          {"the disk full half way", Fault::DiskFull, "File too large"}};
    SerializeProbe* probe = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
    SerializeProbe* other = static_cast<SerializeProbe*>(Keep(CreateObjectFromCode<SerializeProbe>()));
    probe->m_Title = std::string((size_t(3) << 20) / 2, 'p');
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ovrintest::TemporaryFolder folder;
        const std::string out = test.fault == Fault::FolderIsAFile ? folder.File("out/sub") : folder.File("out");
        const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
        ASSERT_TRUE(CreateDirectoryRecursive(folder.File("out")));
        if (test.fault == Fault::FolderIsAFile)
            ASSERT_TRUE(WriteBufferToFile(earlier.data(), earlier.size(), folder.File("out/sub")));
        else if (test.fault == Fault::FolderInItsPlace)
            ASSERT_TRUE(CreateDirectoryRecursive(folder.File("out/a.assets")));
        else
            ASSERT_TRUE(WriteBufferToFile(earlier.data(), earlier.size(), folder.File("out/a.assets")));
        ContentFileSet files;
        files.AddFile("a.assets", "a.assets");
        files.AddFile("b.assets", "b.assets");
        files.Place(*probe, "a.assets", 1);
        files.Place(*other, "b.assets", 1);
        std::string failed;
        {
            std::optional<ovrintest::FileSizeLimit> limit;
            if (test.fault == Fault::DiskFull)
                limit.emplace(uint64_t(1) << 20);
            EXPECT_FALSE(files.WriteAll(out, &failed));
        }
        EXPECT_EQ(failed, out + "/a.assets: cannot be written (" + test.reason + ")");
        EXPECT_FALSE(IsRegularFile(out + "/b.assets"));
        EXPECT_FALSE(IsRegularFile(out + "/a.assets.partial"));
        if (test.fault == Fault::FolderIsAFile)
            EXPECT_TRUE(FileBytes(folder.File("out/sub")) == earlier);
        else if (test.fault == Fault::FolderInItsPlace)
            EXPECT_TRUE(IsDirectory(folder.File("out/a.assets")));
        else
            EXPECT_TRUE(FileBytes(folder.File("out/a.assets")) == earlier);
    }
}

// A file written in place over an earlier one holds the new bytes and leaves no partial file; over
// a symbolic link it replaces the link, and the file the link named keeps its bytes.
TEST_F(SerializedFileObjectTest, AFileWrittenInPlaceReplacesWhatWasThere)
{
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const std::vector<uint8_t> later = {'l', 'a', 't', 'e', 'r'};
    for (const bool throughLink : {false, true})
    {
        SCOPED_TRACE(throughLink ? "a link in its place" : "a file in its place");
        ovrintest::TemporaryFolder folder;
        const std::string place = folder.File("a.assets");
        ASSERT_TRUE(WriteBufferToFile(earlier.data(), earlier.size(), throughLink ? folder.File("named") : place));
        if (throughLink)
            ASSERT_EQ(::symlink(folder.File("named").c_str(), place.c_str()), 0);
        ASSERT_TRUE(WriteFileInPlace(place, later.data(), later.size()));
        struct stat written;
        ASSERT_EQ(::lstat(place.c_str(), &written), 0);
        EXPECT_TRUE(S_ISREG(written.st_mode));
        EXPECT_TRUE(FileBytes(place) == later);
        EXPECT_FALSE(IsRegularFile(place + ".partial"));
        if (throughLink)
            EXPECT_TRUE(FileBytes(folder.File("named")) == earlier);
    }
}
