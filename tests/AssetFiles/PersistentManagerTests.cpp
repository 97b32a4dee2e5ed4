#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/LoadRegion.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "tests/Support/SerializeObjectProbe.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace serializetest;

namespace
{
// While files are written: instance ID 1000 × file ID + path ID stands for (file ID, path ID).
struct WritingTranslation : ScopedReferenceTranslation
{
    WritingTranslation()
        : ScopedReferenceTranslation(
              [](int32_t instanceID, int32_t& fileID, int32_t& pathID) {
                  fileID = instanceID / 1000;
                  pathID = instanceID % 1000;
              },
              [](int32_t, int32_t) { return 0; })
    {
    }
};

// The load region's objects and chunks in use, as a difference from when it was made: each load
// must leave them as it found them once its objects are destroyed.
struct RegionUse
{
    LoadRegion::Counters start = LoadRegion::ReadCounters();
    long Objects() const { return long(LoadRegion::ReadCounters().liveObjects) - long(start.liveObjects); }
    long Chunks() const { return long(LoadRegion::ReadCounters().chunksInUse) - long(start.chunksInUse); }
};

class PersistentManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerializationRuntime();
        WriteFiles();
        m_Manager = std::make_unique<PersistentManager>(2);
    }
    void TearDown() override
    {
        for (int32_t id : m_Loaded)
            Object::DestroyByInstanceID(id);
        m_Manager.reset();
    }
    // "a.assets": probe 1 (title "a1", strong reference to b.assets' object 1, weak one to its own
    // object 2) and probe 2; "b.assets": probe 1 (title "b1"). a.assets lists b.assets and c.assets.
    void WriteFiles()
    {
        WritingTranslation translation;
        SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
        SerializedFileWriter a;
        probe->m_Title = "a1";
        probe->m_Speed = -1;
        probe->m_Strong.instanceID = 1001;
        probe->m_Weak.instanceID = 2;
        a.AddEngineObject(1, *probe, kTransferFileReferences);
        probe->m_Title = "a2";
        probe->m_Strong.instanceID = probe->m_Weak.instanceID = 0;
        a.AddEngineObject(2, *probe, kTransferFileReferences);
        a.AddExternal({folder.File("b.assets"), 0, {}});
        a.AddExternal({folder.File("c.assets"), 0, {}});
        ASSERT_TRUE(a.WriteToFile(folder.File("a.assets")));
        SerializedFileWriter b;
        probe->m_Title = "b1";
        b.AddEngineObject(1, *probe, kTransferFileReferences);
        ASSERT_TRUE(b.WriteToFile(folder.File("b.assets")));
        m_BBytes = b.Build();
        // "c.assets": probes 1 (weak reference to its own object 5), 2 and 5.
        SerializedFileWriter c;
        for (int64_t local : {1, 2, 5})
        {
            probe->m_Title = "c" + std::to_string(local);
            probe->m_Weak.instanceID = local == 1 ? 5 : 0;
            c.AddEngineObject(local, *probe, kTransferFileReferences);
        }
        ASSERT_TRUE(c.WriteToFile(folder.File("c.assets")));
        Object::DeleteObject(probe);
    }
    SerializeProbe* Read(int32_t instanceID)
    {
        Object* object = m_Manager->ReadObject(instanceID);
        if (object != nullptr)
            m_Loaded.push_back(instanceID);
        return ObjectCast<SerializeProbe>(object);
    }
    int32_t IDOf(const char* file, int32_t localID)
    {
        return m_Manager->InstanceIDFromPathAndLocalID(folder.File(file), localID);
    }
    // Runs work on a thread of its own, as the loading thread would, and waits for it.
    static void OnLoadingThread(const std::function<void()>& work)
    {
        std::thread loader(work);
        loader.join();
    }
    // The activation-queue entries among ids.
    size_t QueuedCount(const std::vector<int32_t>& ids)
    {
        size_t count = 0;
        for (int32_t id : ids)
            count += m_Manager->FindInActivationQueue(id) != nullptr ? 1 : 0;
        return count;
    }
    // Integrates everything queued (registering and waking it) and keeps it for destruction.
    void IntegrateAll(const std::vector<int32_t>& ids)
    {
        m_Manager->IntegrateAllQueuedObjects();
        m_Loaded.insert(m_Loaded.end(), ids.begin(), ids.end());
    }

    // With a loader waiting for integration and a read paused on the reader thread: integrates
    // until integration stalls at the entry being read, checks whileStalled, lets the read go on
    // and integrates the rest once the reader is done.
    void IntegrateAroundAStalledRead(std::promise<void>& release, std::thread& reader,
                                     const std::function<void()>& whileStalled)
    {
        ovrintest::LogCapture log;
        while (!log.HasMessageContaining("Stalling Integration because ThreadAwake for object is not completed"))
        {
            m_Manager->IntegrateQueuedObjects(1.0);
            std::this_thread::yield();
        }
        whileStalled();
        release.set_value();
        reader.join();
        while (m_Manager->HasObjectsToIntegrate())
            m_Manager->IntegrateQueuedObjects(1.0);
    }

    // A load of c.assets on the loading path, the whole file or a list of its objects 1, 2 and 5,
    // whose object 1, while it is read, asks for object 5: read and registered at once
    // (ReadObject), or read and queued (LoadObjectByInstanceID). The load then reaches object 5 in
    // its list and must neither read nor queue it again: a second object under its ID could never
    // be registered, and the leak checker would find it.
    void ExpectObjectAskedForDuringAWholeFileLoadReadOnce(bool queuedByTheNestedLoad, bool byList = false)
    {
        const std::string path = folder.File("c.assets");
        const int32_t later = m_Manager->InstanceIDFromPathAndLocalID(path, 5);
        const int32_t listed[] = {m_Manager->InstanceIDFromPathAndLocalID(path, 1),
                                  m_Manager->InstanceIDFromPathAndLocalID(path, 2), later};
        int reads = 0;
        Object* answer = nullptr;
        SerializeProbe::OnRead() = [&]
        {
            if (++reads == 1)
                answer = queuedByTheNestedLoad ? m_Manager->LoadObjectByInstanceID(later) : m_Manager->ReadObject(later);
        };
        if (byList)
            m_Manager->LoadObjectListThreaded(listed, 3, nullptr);
        else
            m_Manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
        SerializeProbe::OnRead() = nullptr;
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(reads, 3) << "each object is read once";
        IntegrateAll({m_Manager->InstanceIDFromPathAndLocalID(path, 1), m_Manager->InstanceIDFromPathAndLocalID(path, 2),
                      later});
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(later), answer);
        EXPECT_EQ(ObjectCast<SerializeProbe>(answer)->m_Title, "c5");
        EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
    }

    ovrintest::TemporaryFolder folder;
    std::unique_ptr<PersistentManager> m_Manager;
    std::vector<uint8_t> m_BBytes;
    std::vector<int32_t> m_Loaded;
};
}

TEST_F(PersistentManagerTest, PathsGetPermanentIndexesIgnoringCase)
{
    EXPECT_EQ(m_Manager->PathToFileIndex("Library/Thing.assets", false), -1);
    EXPECT_EQ(m_Manager->GetFileIndexCount(), 0u);
    EXPECT_EQ(m_Manager->PathToFileIndex("Library/Thing.assets", true), 0);
    EXPECT_EQ(m_Manager->PathToFileIndex("library/THING.assets", true), 0);
    EXPECT_EQ(m_Manager->PathToFileIndex("other", true), 1);
    EXPECT_EQ(m_Manager->FileIndexToPath(0), "Library/Thing.assets");
    EXPECT_EQ(m_Manager->GetFileIndexCount(), 2u);
}

TEST_F(PersistentManagerTest, RemapperHandsOutEvenIDsAndRanges)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 5}), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 6}), 4);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 5}), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({-1, 5}), 0);
    FileObjectKey key;
    EXPECT_TRUE(remapper.InstanceIDToFileObject(4, key));
    EXPECT_EQ(key, (FileObjectKey{0, 6}));
    EXPECT_FALSE(remapper.InstanceIDToFileObject(6, key));
    EXPECT_EQ(key, (FileObjectKey{-1, 0}));

    remapper.ReserveInstanceIDsUpTo(100);
    EXPECT_EQ(remapper.OpenPreallocatedRange(3, 5), 102);
    EXPECT_EQ(remapper.GetHighestInstanceID(), 112);
    EXPECT_TRUE(remapper.InstanceIDToFileObject(106, key));
    EXPECT_EQ(key, (FileObjectKey{3, 2}));
    EXPECT_FALSE(remapper.InstanceIDToFileObject(113, key));
    // Local IDs the range does not cover (a reference past the table, damaged ones near 2^31 or
    // negative) get mapped IDs above it: no wrap-around, no ID of another object.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, 9}), 114);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, INT32_MAX}), 116);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, -1}), 118);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, INT32_MIN}), 120);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, 5}), 112);
    remapper.ClosePreallocatedRange();
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, 9}), 114) << "the identity outlives the range";

    std::vector<int32_t> removed;
    remapper.RemoveFile(7, removed);
    EXPECT_TRUE(removed.empty());
    remapper.RemoveFile(0, removed);
    EXPECT_EQ(removed, (std::vector<int32_t>{2, 4}));
    EXPECT_FALSE(remapper.InstanceIDToFileObject(2, key));
}

// Many identities of interleaved files, negative local IDs among them: a file's removal hands back
// its instance IDs in local-ID order and leaves the other file whole.
TEST_F(PersistentManagerTest, RemapperKeepsFilesApartAtScale)
{
    Remapper remapper;
    std::vector<std::pair<int32_t, int32_t>> fileTwo; // (local ID, instance ID)
    for (int32_t i = 0; i < 5000; ++i)
    {
        const int32_t local = (i * 7919) % 5000 - 2500;
        remapper.GetOrGenerateInstanceID({1, local});
        fileTwo.emplace_back(local, remapper.GetOrGenerateInstanceID({2, local}));
    }
    FileObjectKey key;
    for (int32_t marker : {0, -1, -2})
        EXPECT_FALSE(remapper.InstanceIDToFileObject(marker, key)) << marker;
    remapper.Remove(0);
    remapper.Remove(-1);

    std::sort(fileTwo.begin(), fileTwo.end());
    std::vector<int32_t> expected;
    for (const auto& [local, id] : fileTwo)
        expected.push_back(id);
    std::vector<int32_t> removed;
    remapper.RemoveFile(2, removed);
    EXPECT_EQ(removed, expected);
    EXPECT_FALSE(remapper.InstanceIDToFileObject(expected.front(), key));
    const int32_t kept = remapper.GetOrGenerateInstanceID({1, -2500});
    ASSERT_TRUE(remapper.InstanceIDToFileObject(kept, key));
    EXPECT_EQ(key, (FileObjectKey{1, -2500}));
    const int32_t renewed = remapper.GetOrGenerateInstanceID({2, -2500});
    EXPECT_EQ(renewed, remapper.GetHighestInstanceID()) << "a new identity";
}

// Identities asked for far apart first, then a file's worth of close ones that come to cover them:
// every key keeps its ID, removals by ID and by file find each, and the far damaged one stays.
TEST_F(PersistentManagerTest, RemapperKeepsIdentitiesAsAFileFillsIn)
{
    Remapper remapper;
    const int32_t far = remapper.GetOrGenerateInstanceID({5, 9000});
    const int32_t damaged = remapper.GetOrGenerateInstanceID({5, INT32_MAX});
    std::vector<int32_t> close;
    for (int32_t local = 0; local < 12000; ++local)
        close.push_back(local == 9000 ? far : remapper.GetOrGenerateInstanceID({5, local}));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({5, 9000}), far);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({5, INT32_MAX}), damaged);
    FileObjectKey key;
    ASSERT_TRUE(remapper.InstanceIDToFileObject(far, key));
    EXPECT_EQ(key, (FileObjectKey{5, 9000}));

    remapper.Remove(close[17]);
    EXPECT_FALSE(remapper.InstanceIDToFileObject(close[17], key));
    EXPECT_NE(remapper.GetOrGenerateInstanceID({5, 17}), close[17]) << "a new identity";
    close[17] = remapper.GetHighestInstanceID();
    std::vector<int32_t> removed;
    remapper.RemoveFile(5, removed);
    close.push_back(damaged);
    EXPECT_EQ(removed, close);
    for (int32_t id : {far, damaged, close[0]})
        EXPECT_FALSE(remapper.InstanceIDToFileObject(id, key)) << id;
    const int32_t renewed = remapper.GetOrGenerateInstanceID({5, 9000});
    EXPECT_EQ(renewed, remapper.GetHighestInstanceID()) << "a new identity";
}

// A whole-file read sizes the file's table before it asks for the IDs: they come out as without
// it, and a damaged highest local ID (near 2^31) makes no table of gigabytes.
TEST_F(PersistentManagerTest, RemapperReservedForAFileHandsOutTheSameIDs)
{
    Remapper unreserved;
    std::vector<int32_t> expected;
    for (int32_t local = 1; local <= 12000; ++local)
        expected.push_back(unreserved.GetOrGenerateInstanceID({5, local}));
    expected.push_back(unreserved.GetOrGenerateInstanceID({5, INT32_MAX}));
    for (const int32_t largest : {12000, INT32_MAX, 0, -1})
    {
        SCOPED_TRACE(largest);
        Remapper remapper;
        remapper.ReserveLocalIDs(5, largest, 12001);
        std::vector<int32_t> ids;
        for (int32_t local = 1; local <= 12000; ++local)
            ids.push_back(remapper.GetOrGenerateInstanceID({5, local}));
        ids.push_back(remapper.GetOrGenerateInstanceID({5, INT32_MAX}));
        EXPECT_EQ(ids, expected);
        FileObjectKey key;
        ASSERT_TRUE(remapper.InstanceIDToFileObject(ids[6999], key));
        EXPECT_EQ(key, (FileObjectKey{5, 7000}));
        std::vector<int32_t> removed;
        remapper.RemoveFile(5, removed);
        EXPECT_EQ(removed, expected);
    }
}

// A whole file's IDs asked for at once answer what asking for them one by one does, in every state
// the file's identities can be in: new IDs in the same order, known ones kept, damaged local IDs
// mapped apart, an open range's arithmetic first for its own file, and null once IDs run out.
TEST_F(PersistentManagerTest, RemapperAskedForAFileAtOnceAnswersAsOneByOne)
{
    const std::vector<int32_t> locals = {3, 1, 2, 3, 0, -7, INT32_MAX, 40000, 5, INT32_MIN, 4, 1, 9000, 6};
    struct Case
    {
        const char* name;
        int32_t fileIndex;
        std::function<void(Remapper&)> before;
    };
    const std::vector<Case> cases = {
        {"a new file", 2, [](Remapper&) {}},
        {"a reserved file", 2, [](Remapper& remapper) { remapper.ReserveLocalIDs(2, 6, 14); }},
        {"some known, others of other files",
         2,
         [](Remapper& remapper) {
             remapper.ReserveLocalIDs(2, 6, 14);
             for (const FileObjectKey key : {FileObjectKey{1, 3}, {2, 4}, {3, 2}, {2, INT32_MAX}, {2, 1}})
                 remapper.GetOrGenerateInstanceID(key);
         }},
        {"the file's range open over a table of it",
         2,
         [](Remapper& remapper) {
             remapper.ReserveLocalIDs(2, 6, 14);
             remapper.GetOrGenerateInstanceID({2, 4});
             remapper.OpenPreallocatedRange(2, 6);
         }},
        {"another file's range open", 2, [](Remapper& remapper) { remapper.OpenPreallocatedRange(1, 6); }},
        {"a file past the table of files", 70000, [](Remapper&) {}},
        {"no file", -1, [](Remapper&) {}},
        {"IDs running out",
         2,
         [](Remapper& remapper) {
             remapper.ReserveLocalIDs(2, 6, 14);
             remapper.ReserveInstanceIDsUpTo(INT32_MAX - 9);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ovrintest::LogCapture log;
        Remapper oneByOne;
        test.before(oneByOne);
        std::vector<int32_t> expected;
        size_t expectedMade = 0;
        for (int32_t local : locals)
        {
            const int32_t highestBefore = oneByOne.GetHighestInstanceID();
            expected.push_back(oneByOne.GetOrGenerateInstanceID({test.fileIndex, local}));
            expectedMade += oneByOne.GetHighestInstanceID() != highestBefore;
        }
        Remapper atOnce;
        test.before(atOnce);
        std::vector<int32_t> ids(locals.size(), -5);
        EXPECT_EQ(atOnce.GetOrGenerateInstanceIDs(test.fileIndex, locals.data(), ids.data(), locals.size()),
                  expectedMade);
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(atOnce.GetHighestInstanceID(), oneByOne.GetHighestInstanceID());
        for (size_t i = 0; i < locals.size(); ++i)
        {
            FileObjectKey key;
            EXPECT_EQ(atOnce.InstanceIDToFileObject(ids[i], key), ids[i] != 0) << i;
            if (ids[i] != 0)
            {
                EXPECT_EQ(key, (FileObjectKey{test.fileIndex, locals[i]})) << i;
            }
            EXPECT_EQ(atOnce.GetOrGenerateInstanceID({test.fileIndex, locals[i]}), expected[i]) << i;
        }
        atOnce.ClosePreallocatedRange();
        oneByOne.ClosePreallocatedRange();
        std::vector<int32_t> removed, expectedRemoved;
        atOnce.RemoveFile(test.fileIndex, removed);
        oneByOne.RemoveFile(test.fileIndex, expectedRemoved);
        EXPECT_EQ(removed, expectedRemoved);
    }
}

// A file's dense table, read in place for the references of the file being read, answers what the
// lookup answers for every local ID it gives an ID for, and stops answering once tables may move.
TEST_F(PersistentManagerTest, RemapperDenseTableAnswersAsTheLookupUntilTablesMove)
{
    const std::vector<int32_t> locals = {3, 1, 2, 0, -7, INT32_MAX, 5, 4, 12, 6, 40000};
    struct Case
    {
        const char* name;
        std::function<void(Remapper&)> move; // after the table was taken: it no longer answers
    };
    const std::vector<Case> cases = {
        {"a table grown", [](Remapper& remapper) { remapper.GetOrGenerateInstanceID({2, 20}); }},
        {"the file's range opened", [](Remapper& remapper) { remapper.OpenPreallocatedRange(2, 6); }},
        {"the file forgotten", [](Remapper& remapper) { remapper.RemoveFile(2); }},
        {"a new file's table", [](Remapper& remapper) { remapper.GetOrGenerateInstanceID({9, 1}); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Remapper remapper;
        EXPECT_FALSE(remapper.DenseTableOf(2).IsCurrent()) << "no table yet";
        remapper.ReserveLocalIDs(2, 6, 7);
        for (int32_t local : {4, 1, 6})
            remapper.GetOrGenerateInstanceID({2, local});
        const LocalReferenceTable table = remapper.DenseTableOf(2);
        ASSERT_TRUE(table.IsCurrent());
        for (int32_t local : locals)
        {
            const int32_t answered = table.Find(0, local);
            if (answered != 0)
            {
                EXPECT_EQ(answered, remapper.GetOrGenerateInstanceID({2, local})) << local;
            }
            EXPECT_EQ(table.Find(1, local), 0) << "another file's reference, " << local;
        }
        EXPECT_EQ(table.Find(0, 1), remapper.GetOrGenerateInstanceID({2, 1}));
        EXPECT_NE(table.Find(0, 1), 0);
        test.move(remapper);
        EXPECT_FALSE(table.IsCurrent());
        EXPECT_EQ(table.Find(0, 1), 0);
    }
    Remapper ranged;
    ranged.ReserveLocalIDs(3, 6, 7);
    ranged.OpenPreallocatedRange(3, 6);
    EXPECT_FALSE(ranged.DenseTableOf(3).IsCurrent()) << "the range's file is answered by the range";
}

// Identities made after a mark (close, far and negative local IDs, of the marked file and another,
// over more than one page of IDs) are forgotten both ways and their IDs handed out again; those
// made before keep theirs.
TEST_F(PersistentManagerTest, RemapperForgetsIdentitiesAboveAMark)
{
    Remapper remapper;
    const std::vector<FileObjectKey> before = {{1, 0}, {1, 1}, {1, 70000}, {2, -3}};
    std::vector<int32_t> beforeIDs;
    for (const FileObjectKey& key : before)
        beforeIDs.push_back(remapper.GetOrGenerateInstanceID(key));
    const int32_t mark = remapper.GetHighestInstanceID();

    std::vector<FileObjectKey> after = {{1, 2}, {1, 90000}, {1, -1}, {2, 4}, {3, INT32_MAX}};
    for (int32_t local = 10; local < 5000; ++local)
        after.push_back({1, local});
    std::vector<int32_t> afterIDs;
    for (const FileObjectKey& key : after)
        afterIDs.push_back(remapper.GetOrGenerateInstanceID(key));
    ASSERT_GT(remapper.GetHighestInstanceID() - mark, 2 * 4096) << "spans pages";

    remapper.OpenPreallocatedRange(4, 3);
    remapper.ForgetIdentitiesAbove(mark);
    EXPECT_NE(remapper.GetHighestInstanceID(), mark) << "not while a range is open";
    remapper.ClosePreallocatedRange();
    remapper.ForgetIdentitiesAbove(mark);
    EXPECT_EQ(remapper.GetHighestInstanceID(), mark);

    FileObjectKey key;
    for (size_t i = 0; i < before.size(); ++i)
    {
        ASSERT_TRUE(remapper.InstanceIDToFileObject(beforeIDs[i], key)) << i;
        EXPECT_EQ(key, before[i]) << i;
        EXPECT_EQ(remapper.GetOrGenerateInstanceID(before[i]), beforeIDs[i]) << i;
    }
    for (int32_t id : afterIDs)
        EXPECT_FALSE(remapper.InstanceIDToFileObject(id, key)) << id;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(after[0]), mark + 2) << "handed out again";

    remapper.ForgetIdentitiesAbove(mark + 100);
    EXPECT_EQ(remapper.GetHighestInstanceID(), mark + 2) << "a mark above the highest changes nothing";
    std::vector<int32_t> removed;
    remapper.RemoveFile(1, removed);
    EXPECT_EQ(removed, (std::vector<int32_t>{beforeIDs[0], beforeIDs[1], mark + 2, beforeIDs[2]}));
}

// Files with far keys loaded and dropped over and over, few and many at a time, beside a file that
// keeps a close or a far key: each removal hands back exactly the file's IDs, the kept key stays
// found both ways, and a reloaded file's keys are new identities that are found again.
TEST_F(PersistentManagerTest, RemapperDropsFarKeysOfFilesLoadedInTurn)
{
    auto farKey = [](size_t n) { return FileObjectKey{2, int32_t(1 << 20) + int32_t(n) * 100000}; };
    for (const FileObjectKey keptKey : {FileObjectKey{1, 1}, FileObjectKey{1, 1 << 30}})
    {
        SCOPED_TRACE(keptKey.localID);
        Remapper remapper;
        const int32_t kept = remapper.GetOrGenerateInstanceID(keptKey);
        for (const size_t farKeys : {size_t(1), size_t(3), size_t(2000), size_t(5), size_t(0), size_t(4)})
        {
            SCOPED_TRACE(farKeys);
            std::vector<int32_t> expected;
            expected.push_back(remapper.GetOrGenerateInstanceID({2, 0}));
            for (size_t n = 0; n < farKeys; ++n)
                expected.push_back(remapper.GetOrGenerateInstanceID(farKey(n)));
            for (size_t n = 0; n < farKeys; ++n)
                EXPECT_EQ(remapper.GetOrGenerateInstanceID(farKey(n)), expected[n + 1]);
            std::vector<int32_t> removed;
            remapper.RemoveFile(2, removed);
            EXPECT_EQ(removed, expected);
            FileObjectKey key;
            for (int32_t id : expected)
                EXPECT_FALSE(remapper.InstanceIDToFileObject(id, key)) << id;
            ASSERT_TRUE(remapper.InstanceIDToFileObject(kept, key));
            EXPECT_EQ(key, keptKey);
            EXPECT_EQ(remapper.GetOrGenerateInstanceID(keptKey), kept);
            const int32_t renewed = remapper.GetOrGenerateInstanceID(farKey(0));
            EXPECT_EQ(renewed, remapper.GetHighestInstanceID()) << "a new identity";
            EXPECT_EQ(remapper.GetOrGenerateInstanceID(farKey(0)), renewed);
            remapper.Remove(renewed);
        }
        std::vector<int32_t> removed;
        remapper.RemoveFile(1, removed);
        EXPECT_EQ(removed, (std::vector<int32_t>{kept}));
        EXPECT_TRUE(remapper.ForgetFiles(1, 3)) << "no identity names the files";
    }
}

// The activation queue's index keeps two IDs for its own use; asking for them finds nothing.
TEST_F(PersistentManagerTest, TheIndexsReservedIDsAreNeverQueued)
{
    for (int32_t id : {0, -1, -2})
    {
        EXPECT_EQ(m_Manager->FindInActivationQueue(id), nullptr) << id;
        EXPECT_FALSE(m_Manager->IsQueuedOrBeingLoaded(id)) << id;
        EXPECT_EQ(m_Manager->LoadObjectByInstanceID(id), nullptr) << id;
    }
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
}

// A damaged file may push the highest ID to the end of the range: later identities then read as
// null references instead of wrapping around.
TEST_F(PersistentManagerTest, RemapperRunningOutOfIDsAnswersNull)
{
    Remapper remapper;
    remapper.ReserveInstanceIDsUpTo(INT32_MAX - 3);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 1}), INT32_MAX - 1);
    ovrintest::LogCapture log;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 2}), 0);
    EXPECT_TRUE(log.HasMessageContaining("No instance IDs are left"));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({0, 1}), INT32_MAX - 1);
}

TEST_F(PersistentManagerTest, ReservingMovesLaterIdentitiesAbove10000)
{
    const int32_t early = m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 1);
    EXPECT_EQ(early, 2);
    m_Manager->ReserveInstanceIDs();
    EXPECT_EQ(m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 2), 10002);
    EXPECT_EQ(m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 1), early);
    SerializeProbe* runtime = CreateObjectFromCode<SerializeProbe>();
    EXPECT_LE(runtime->GetInstanceID(), -10002) << "run-time objects count down from -10,000";
    Object::DeleteObject(runtime);
}

TEST_F(PersistentManagerTest, ReadsObjectsAndResolvesReferencesAcrossFiles)
{
    const int32_t id = m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 1);
    SerializeProbe* a1 = Read(id);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->m_Title, "a1");
    EXPECT_EQ(a1->m_Calls, (std::vector<std::string>{"CheckConsistency", "AfterLoad 1"}));
    EXPECT_EQ(a1->m_Speed, 0);
    EXPECT_TRUE(a1->IsPersistent());
    // The references got their final IDs at once; the objects load when first dereferenced.
    EXPECT_EQ(a1->m_Weak.instanceID, m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 2));
    EXPECT_EQ(a1->m_Strong.instanceID, m_Manager->InstanceIDFromPathAndLocalID(folder.File("b.assets"), 1));
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(a1->m_Strong.instanceID), nullptr);
    SerializeProbe* b1 = Read(a1->m_Strong.instanceID);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->m_Title, "b1");
    EXPECT_EQ(Read(id), a1) << "a live object is answered, not read again";
    EXPECT_EQ(m_Manager->GetClassIDFromPathAndLocalID(folder.File("a.assets"), 2), SerializeProbe::kClassID);
    EXPECT_EQ(m_Manager->GetClassIDFromPathAndLocalID(folder.File("a.assets"), 9), -1);
    EXPECT_TRUE(m_Manager->IsObjectAvailable(a1->m_Weak.instanceID));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 9)));
    EXPECT_EQ(Read(-12), nullptr);

    std::set<int32_t> live;
    m_Manager->CollectInstanceIDsOfFile(folder.File("a.assets"), live);
    EXPECT_EQ(live, std::set<int32_t>{id});
}

TEST_F(PersistentManagerTest, ReferenceTranslationFollowsTheActiveFile)
{
    SerializedFile* a = m_Manager->GetSerializedFileOfPath(folder.File("a.assets"));
    ASSERT_NE(a, nullptr);
    const int32_t aIndex = m_Manager->PathToFileIndex(folder.File("a.assets"), false);
    // Opening a.assets gave its two externals the next indexes.
    EXPECT_EQ(m_Manager->PathToFileIndex(folder.File("b.assets"), false), aIndex + 1);
    EXPECT_EQ(m_Manager->PathToFileIndex(folder.File("c.assets"), false), aIndex + 2);

    m_Manager->PushActiveFile(aIndex);
    EXPECT_EQ(m_Manager->ReferenceToInstanceID(3, 0), 0);
    EXPECT_EQ(m_Manager->ReferenceToInstanceID(0, 7), m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 7));
    EXPECT_EQ(m_Manager->ReferenceToInstanceID(1, 7), m_Manager->InstanceIDFromPathAndLocalID(folder.File("b.assets"), 7));
    EXPECT_EQ(m_Manager->ReferenceToInstanceID(5, 7), 0) << "a.assets has two externals";

    // Writing a reference into a file a.assets does not list yet adds it once.
    const int32_t elsewhere = m_Manager->InstanceIDFromPathAndLocalID(folder.File("d.assets"), 4);
    int32_t fileID = -1, pathID = -1;
    m_Manager->InstanceIDToReference(elsewhere, fileID, pathID);
    EXPECT_EQ(fileID, 3);
    EXPECT_EQ(pathID, 4);
    EXPECT_EQ(a->GetExternals().size(), 3u);
    m_Manager->InstanceIDToReference(m_Manager->InstanceIDFromPathAndLocalID(folder.File("d.assets"), 5), fileID, pathID);
    EXPECT_EQ(fileID, 3);
    EXPECT_EQ(a->GetExternals().size(), 3u);
    m_Manager->InstanceIDToReference(0, fileID, pathID);
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    m_Manager->PopActiveFile();
}

TEST_F(PersistentManagerTest, PathRemapsAndMissingFiles)
{
    ovrintest::LogCapture log;
    EXPECT_EQ(m_Manager->GetSerializedFileOfPath("library/ovrin default resources"), nullptr);
    m_Manager->AddPathRemap("Library/Ovrin Default Resources", folder.File("b.assets"));
    m_Manager->AddPathRemap("library/ovrin default resources", folder.File("a.assets"));
    SerializedFile* builtin = m_Manager->GetSerializedFileOfPath("library/ovrin default resources");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->GetObjects().size(), 1u) << "the first remap stays";
    EXPECT_NE(builtin->GetOptions() & kTransferHideLoadedObjects, 0u) << "built-in resources load hidden";
    m_Manager->AddPathRemap("library/ovrin default resources", "");
    m_Manager->AddPathRemap("library/ovrin default resources", folder.File("a.assets"));
    EXPECT_EQ(m_Manager->ResolveActualPath("LIBRARY/ovrin default resources"), folder.File("a.assets"));

    EXPECT_EQ(m_Manager->GetSerializedFileOfPath(folder.File("late.assets")), nullptr);
    WriteFile(folder.File("late.assets"), m_BBytes);
    EXPECT_NE(m_Manager->GetSerializedFileOfPath(folder.File("late.assets")), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(PersistentManagerTest, FileIndexesFromAMarkAreForgottenOnceNothingNamesThem)
{
    ASSERT_NE(m_Manager->GetSerializedFileOfPath(folder.File("b.assets")), nullptr);
    const int32_t bIndex = m_Manager->PathToFileIndex(folder.File("b.assets"), false);
    const size_t mark = m_Manager->GetFileIndexCount();
    const int32_t highest = m_Manager->GetRemapper().GetHighestInstanceID();
    // Opening a.assets names it and c.assets.
    ASSERT_NE(m_Manager->GetSerializedFileOfPath(folder.File("a.assets")), nullptr);
    ASSERT_EQ(m_Manager->GetFileIndexCount(), mark + 2);
    const int32_t cIndex = m_Manager->PathToFileIndex(folder.File("c.assets"), false);
    EXPECT_FALSE(m_Manager->ForgetFileIndexesFrom(mark)) << "a.assets is open";
    m_Manager->CloseSerializedFile(folder.File("a.assets"));

    const int32_t cObject = IDOf("c.assets", 1);
    EXPECT_FALSE(m_Manager->ForgetFileIndexesFrom(mark)) << "an identity names c.assets";
    // Writing that reference into b.assets lists c.assets among b's externals.
    m_Manager->PushActiveFile(bIndex);
    int32_t fileID = -1, pathID = -1;
    m_Manager->InstanceIDToReference(cObject, fileID, pathID);
    m_Manager->GetRemapper().ForgetIdentitiesAbove(highest);
    EXPECT_FALSE(m_Manager->ForgetFileIndexesFrom(mark)) << "b.assets' tables name c.assets";
    m_Manager->PopActiveFile();
    m_Manager->PushActiveFile(cIndex);
    m_Manager->CloseSerializedFile(folder.File("b.assets"));
    EXPECT_FALSE(m_Manager->ForgetFileIndexesFrom(mark)) << "c.assets is active";
    m_Manager->PopActiveFile();
    ASSERT_EQ(m_Manager->GetFileIndexCount(), mark + 2) << "refusals forget nothing";

    EXPECT_TRUE(m_Manager->ForgetFileIndexesFrom(mark));
    EXPECT_EQ(m_Manager->GetFileIndexCount(), mark);
    EXPECT_EQ(m_Manager->PathToFileIndex(folder.File("a.assets"), false), -1);
    EXPECT_EQ(m_Manager->PathToFileIndex(folder.File("c.assets"), false), -1);
    EXPECT_EQ(m_Manager->PathToFileIndex(folder.File("b.assets"), false), bIndex);
    EXPECT_TRUE(m_Manager->ForgetFileIndexesFrom(mark + 5)) << "nothing above the count";

    // Named again, the files work as before.
    SerializeProbe* a1 = Read(IDOf("a.assets", 1));
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(m_Manager->PathToFileIndex(folder.File("a.assets"), false), int32_t(mark));
    SerializeProbe* b1 = Read(a1->m_Strong.instanceID);
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->m_Title, "b1");
}

// Paths named after forgotten ones take their entries over: each finds its own index in any case,
// wherever it sorts among the others, and no forgotten path is found.
TEST_F(PersistentManagerTest, PathsNamedAfterForgottenOnesFindOnlyTheirOwnIndexes)
{
    const size_t mark = m_Manager->GetFileIndexCount();
    for (const char* path : {"named/b.assets", "named/d.assets", "named/f.assets"})
        m_Manager->PathToFileIndex(path, true);
    ASSERT_TRUE(m_Manager->ForgetFileIndexesFrom(mark));
    // More than were forgotten, one of them named again, before, between and after the others.
    const std::vector<std::string> later = {"named/c.assets", "named/A.assets", "named/g.assets", "named/d.assets",
                                            "named/e.assets"};
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(m_Manager->PathToFileIndex(later[i], true), int32_t(mark + i)) << later[i];
    EXPECT_EQ(m_Manager->GetFileIndexCount(), mark + later.size());
    for (size_t i = 0; i < later.size(); ++i)
    {
        std::string upper = later[i];
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        EXPECT_EQ(m_Manager->PathToFileIndex(upper, false), int32_t(mark + i)) << upper;
        EXPECT_EQ(m_Manager->FileIndexToPath(int32_t(mark + i)), later[i]);
    }
    for (const char* forgotten : {"named/b.assets", "named/F.assets"})
        EXPECT_EQ(m_Manager->PathToFileIndex(forgotten, false), -1) << forgotten;
    EXPECT_TRUE(m_Manager->ForgetFileIndexesFrom(mark));
}

TEST_F(PersistentManagerTest, RemapperForgetsFilesOnlyWhenNoIdentityNamesThem)
{
    Remapper remapper;
    remapper.GetOrGenerateInstanceID({1, 3});
    const int32_t mark = remapper.GetHighestInstanceID();
    const FileObjectKey far = {70000, 2};
    for (const FileObjectKey& key : {FileObjectKey{2, 5}, FileObjectKey{2, -9}, far})
    {
        const int32_t id = remapper.GetOrGenerateInstanceID(key);
        EXPECT_FALSE(remapper.ForgetFiles(2, far.serializedFileIndex + 1)) << key.serializedFileIndex << "," << key.localID;
        remapper.ForgetIdentitiesAbove(mark);
        FileObjectKey found;
        EXPECT_FALSE(remapper.InstanceIDToFileObject(id, found));
    }
    remapper.OpenPreallocatedRange(3, 4);
    EXPECT_FALSE(remapper.ForgetFiles(2, 4)) << "a range is open for file 3";
    remapper.ClosePreallocatedRange();
    EXPECT_FALSE(remapper.ForgetFiles(1, 4)) << "file 1 has an identity";
    EXPECT_TRUE(remapper.ForgetFiles(2, far.serializedFileIndex + 1));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({1, 3}), mark);
}

// A file's emptied dense table serves the next file's identities: none of the old file's
// identities shows through, however the table was left (its identities removed, or reserved and
// forgotten with its file).
TEST_F(PersistentManagerTest, RemapperReusesEmptiedTablesWithoutOldIdentities)
{
    for (const bool reservedOnly : {false, true})
    {
        SCOPED_TRACE(reservedOnly);
        Remapper remapper;
        const int32_t mark = remapper.GetHighestInstanceID();
        for (int round = 0; round < 3; ++round)
        {
            const int32_t file = 2 + round % 2;
            if (reservedOnly)
                remapper.ReserveLocalIDs(file, 99, 100);
            else
                for (int32_t local = 0; local < 100; ++local)
                    remapper.GetOrGenerateInstanceID({file, local});
            remapper.RemoveFile(file);
            ASSERT_TRUE(remapper.ForgetFiles(2, 4)) << round;
            const int32_t other = 5 - round % 2;
            for (int32_t local = 0; local < 100; ++local)
            {
                const int32_t id = remapper.GetOrGenerateInstanceID({other, local});
                EXPECT_EQ(id, remapper.GetHighestInstanceID()) << round << " " << local << ": a new identity";
                FileObjectKey key;
                ASSERT_TRUE(remapper.InstanceIDToFileObject(id, key));
                EXPECT_EQ(key, (FileObjectKey{other, local}));
            }
            remapper.RemoveFile(other);
            remapper.ForgetIdentitiesAbove(mark);
        }
    }
}

TEST_F(PersistentManagerTest, MemoryStreamsStayOpenWhenUnusedFilesClose)
{
    uint8_t* block = m_BBytes.data();
    ASSERT_TRUE(m_Manager->RegisterMemoryStream("archive:/cab/b", &block, m_BBytes.size(), 0));
    EXPECT_TRUE(m_Manager->HasStreamPath("archive:/cab/b"));
    EXPECT_TRUE(m_Manager->IsFileOpen("archive:/cab/b"));
    ASSERT_NE(m_Manager->GetSerializedFileOfPath(folder.File("a.assets")), nullptr);
    EXPECT_TRUE(m_Manager->IsFileOpen(folder.File("a.assets")));

    ovrintest::LogCapture log;
    m_Manager->CloseUnusedStreams();
    EXPECT_NE(log.ConsoleText().find("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty "
                                     "serialized files: 0)\n"),
              std::string::npos)
        << log.ConsoleText();
    EXPECT_FALSE(m_Manager->IsFileOpen(folder.File("a.assets")));
    EXPECT_TRUE(m_Manager->IsFileOpen("archive:/cab/b"));

    m_Manager->CloseSerializedFile("archive:/cab/b");
    m_Manager->CloseSerializedFile("never seen");
    EXPECT_FALSE(m_Manager->HasStreamPath("archive:/cab/b"));
    EXPECT_FALSE(m_Manager->IsFileOpen("archive:/cab/b"));

    std::vector<uint8_t> garbage(10, 0);
    uint8_t* garbageBlock = garbage.data();
    EXPECT_FALSE(m_Manager->RegisterMemoryStream("archive:/cab/bad", &garbageBlock, garbage.size(), 0));
    EXPECT_FALSE(m_Manager->HasStreamPath("archive:/cab/bad"));
}

// Streams registered, registered again and closed in turn, under one path and another: each path
// is known from its registration to its close, and only then.
TEST_F(PersistentManagerTest, MemoryStreamPathsAreKnownFromRegistrationToClose)
{
    uint8_t* block = m_BBytes.data();
    struct Step
    {
        const char* path;
        bool close; // else register
        bool firstKnown, secondKnown;
    };
    const Step steps[] = {
        {"archive:/cab/first", false, true, false},  {"archive:/cab/first", false, true, false},
        {"archive:/cab/second", false, true, true},  {"archive:/cab/first", true, false, true},
        {"archive:/cab/first", false, true, true},   {"archive:/cab/second", true, true, false},
        {"archive:/cab/first", true, false, false},  {"archive:/cab/second", false, false, true},
        {"archive:/cab/second", true, false, false},
    };
    for (const Step& step : steps)
    {
        if (step.close)
            m_Manager->CloseSerializedFile(step.path);
        else
            ASSERT_TRUE(m_Manager->RegisterMemoryStream(step.path, &block, m_BBytes.size(), 0)) << step.path;
        EXPECT_EQ(m_Manager->HasStreamPath("archive:/cab/first"), step.firstKnown) << step.path << step.close;
        EXPECT_EQ(m_Manager->HasStreamPath("archive:/cab/second"), step.secondKnown) << step.path << step.close;
    }
}

// A path asked for twice in a row is answered without a lookup: once its index is forgotten, and
// once another path has taken that index, it is unknown all the same.
TEST_F(PersistentManagerTest, APathAskedForAgainAfterItsIndexWasForgottenIsUnknown)
{
    const auto mark = int32_t(m_Manager->GetFileIndexCount());
    EXPECT_EQ(m_Manager->PathToFileIndex("again/x.assets", true), mark);
    EXPECT_EQ(m_Manager->PathToFileIndex("again/x.assets", false), mark);
    ASSERT_TRUE(m_Manager->ForgetFileIndexesFrom(size_t(mark)));
    EXPECT_EQ(m_Manager->PathToFileIndex("again/x.assets", false), -1);
    EXPECT_EQ(m_Manager->PathToFileIndex("again/y.assets", true), mark);
    EXPECT_EQ(m_Manager->PathToFileIndex("again/x.assets", false), -1);
    EXPECT_EQ(m_Manager->PathToFileIndex("AGAIN/Y.assets", false), mark);
    EXPECT_EQ(m_Manager->PathToFileIndex("again/y.assets", false), mark);
    EXPECT_EQ(m_Manager->PathToFileIndex("again/x.assets", true), mark + 1);
    EXPECT_EQ(m_Manager->PathToFileIndex("again/y.assets", true), mark);
}

TEST_F(PersistentManagerTest, ForgettingAndReloading)
{
    const int32_t id = m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 2);
    SerializeProbe* a2 = Read(id);
    ASSERT_NE(a2, nullptr);
    a2->m_Title = "changed";
    a2->m_Calls.clear();
    EXPECT_TRUE(m_Manager->ReloadFromDisk(*a2));
    EXPECT_EQ(a2->m_Title, "a2");
    // A re-read is repaired before it wakes, as a first read is.
    EXPECT_EQ(a2->m_Calls, (std::vector<std::string>{"CheckConsistency", "AfterLoad 1"}));

    // Forgetting a persistent object clears its bit and identity; mode 1 also removes it from its file.
    m_Manager->ForgetObject(id, 1);
    EXPECT_FALSE(a2->IsPersistent());
    FileObjectKey key;
    EXPECT_FALSE(m_Manager->GetRemapper().InstanceIDToFileObject(id, key));
    EXPECT_FALSE(m_Manager->GetSerializedFileOfPath(folder.File("a.assets"))->IsAvailable(2));

    SerializeProbe* runtime = CreateObjectFromCode<SerializeProbe>();
    ovrintest::LogCapture log;
    m_Manager->ForgetObject(runtime->GetInstanceID(), 1);
    EXPECT_FALSE(m_Manager->ReloadFromDisk(*runtime));
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Trying to reload asset from disk that is not stored on disk");
    Object::DeleteObject(runtime);

    // Forgetting a file's objects keeps them loaded; their keys get new IDs afterwards.
    const int32_t first = m_Manager->InstanceIDFromPathAndLocalID(folder.File("b.assets"), 1);
    EXPECT_TRUE(m_Manager->ForgetFileObjects(folder.File("b.assets")));
    EXPECT_FALSE(m_Manager->ForgetFileObjects("unknown"));
    EXPECT_NE(m_Manager->InstanceIDFromPathAndLocalID(folder.File("b.assets"), 1), first);
}

TEST_F(PersistentManagerTest, ConcurrencyReadsFromTwoThreadsShareOneIdentityPerObject)
{
    // Two threads ask for the same identities and read different objects; the manager's lock keeps
    // one instance ID per (file, local ID) and one object per ID.
    const std::string a = folder.File("a.assets");
    const std::string b = folder.File("b.assets");
    int32_t fromFirst[2] = {};
    int32_t fromSecond[2] = {};
    Object* firstObject = nullptr;
    Object* secondObject = nullptr;
    std::thread first([&] {
        fromFirst[0] = m_Manager->InstanceIDFromPathAndLocalID(a, 2);
        fromFirst[1] = m_Manager->InstanceIDFromPathAndLocalID(b, 1);
        firstObject = m_Manager->ReadObject(fromFirst[0]);
    });
    std::thread second([&] {
        fromSecond[1] = m_Manager->InstanceIDFromPathAndLocalID(b, 1);
        fromSecond[0] = m_Manager->InstanceIDFromPathAndLocalID(a, 2);
        secondObject = m_Manager->ReadObject(fromSecond[1]);
    });
    first.join();
    second.join();
    EXPECT_EQ(fromFirst[0], fromSecond[0]);
    EXPECT_EQ(fromFirst[1], fromSecond[1]);
    ASSERT_NE(firstObject, nullptr);
    ASSERT_NE(secondObject, nullptr);
    m_Loaded.push_back(fromFirst[0]);
    m_Loaded.push_back(fromFirst[1]);
    EXPECT_EQ(static_cast<SerializeProbe*>(firstObject)->m_Title, "a2");
    EXPECT_EQ(static_cast<SerializeProbe*>(secondObject)->m_Title, "b1");
}

TEST_F(PersistentManagerTest, ConcurrencyLoadingThreadQueuesObjectsForTheMainThread)
{
    const int32_t id = IDOf("a.assets", 1);
    Object* first = nullptr;
    Object* second = nullptr;
    OnLoadingThread([&] {
        first = m_Manager->LoadObjectByInstanceID(id);
        second = m_Manager->LoadObjectByInstanceID(id);
    });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first) << "the queued object is answered, not read again";
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr) << "unregistered until integrated";
    EXPECT_EQ(m_Manager->FindInActivationQueue(id), first);
    EXPECT_TRUE(m_Manager->IsQueuedOrBeingLoaded(id));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(id));
    SerializeProbe* probe = static_cast<SerializeProbe*>(first);
    EXPECT_TRUE(probe->m_Calls.empty()) << "repairs and wake-up wait for the main thread";
    EXPECT_EQ(probe->m_Speed, -1);

    // Asking for it on the main thread activates the queued object instead of reading the file.
    ovrintest::LogCapture log;
    EXPECT_EQ(Read(id), probe);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), probe);
    EXPECT_EQ(probe->m_Calls, (std::vector<std::string>{"CheckConsistency", "AfterLoad 3"}));
    EXPECT_EQ(probe->m_Speed, 0);
    EXPECT_TRUE(probe->IsPersistent());
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(PersistentManagerTest, ConcurrencyListLoadsSkipLiveAndQueuedObjectsButStillAdvance)
{
    const int32_t live = IDOf("a.assets", 1);
    const int32_t queued = IDOf("a.assets", 2);
    const int32_t fresh = IDOf("b.assets", 1);
    const int32_t missing = IDOf("b.assets", 9);
    ASSERT_NE(Read(live), nullptr);
    Object* queuedObject = nullptr;
    std::atomic<float> reported{-1.0f};
    LoadProgress progress{&reported, 1.0f, 5.0f, 0.0f};
    OnLoadingThread([&] {
        queuedObject = m_Manager->LoadObjectByInstanceID(queued);
        const int32_t ids[] = {live, queued, 0, fresh, missing};
        m_Manager->LoadObjectListThreaded(ids, 5, &progress);
    });
    EXPECT_EQ(progress.done, 5.0f);
    EXPECT_EQ(reported.load(), 1.0f);
    EXPECT_EQ(m_Manager->FindInActivationQueue(queued), queuedObject) << "not read a second time";
    EXPECT_EQ(QueuedCount({live, queued, fresh, missing}), 2u);

    IntegrateAll({queued, fresh});
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(queued), queuedObject);
    SerializeProbe* b1 = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(fresh));
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->m_Title, "b1");
    EXPECT_EQ(b1->m_Calls, (std::vector<std::string>{"CheckConsistency", "AfterLoad 3"}));
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
    EXPECT_FALSE(m_Manager->IsQueuedOrBeingLoaded(queued)) << "the being-loaded set ends with the bulk load";
}

TEST_F(PersistentManagerTest, ConcurrencyWholeFileLoadsWithAPreallocatedRange)
{
    m_Manager->ReserveInstanceIDs();
    ASSERT_EQ(m_Manager->GetRemapper().GetHighestInstanceID(), 10000);
    LoadProgress progress;
    bool failed = true;
    OnLoadingThread([&] { failed = m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), nullptr, nullptr, -1, true, &progress); });
    EXPECT_FALSE(failed);
    EXPECT_EQ(progress.total, 3.0f);
    EXPECT_EQ(progress.done, 3.0f);
    EXPECT_EQ(m_Manager->GetRemapper().GetHighestInstanceID(), 10012);
    const std::vector<int32_t> ids = {10004, 10006, 10012};
    EXPECT_EQ(QueuedCount(ids), 3u);
    IntegrateAll(ids);
    for (int32_t local : {1, 2, 5})
    {
        SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(10002 + 2 * local));
        ASSERT_NE(probe, nullptr) << local;
        EXPECT_EQ(probe->m_Title, "c" + std::to_string(local));
        EXPECT_FALSE(probe->IsPersistent()) << "objects of a range have no file identity";
    }
    FileObjectKey key;
    EXPECT_FALSE(m_Manager->GetRemapper().InstanceIDToFileObject(10004, key)) << "the range closed";
    EXPECT_TRUE(m_Manager->LoadWholeFileThreaded(folder.File("none.assets"), nullptr, nullptr, -1, true, nullptr));
}

TEST_F(PersistentManagerTest, ConcurrencyARangeCoversTheWholeFileNotOnlyTheListedObjects)
{
    // Only c.assets' object 1 is loaded, but its reference to object 5 of the same file takes the
    // range's arithmetic ID: no identity handed out later may take that ID as well.
    m_Manager->ReserveInstanceIDs();
    const int32_t locals[] = {1};
    int32_t ids[1] = {};
    OnLoadingThread([&] { m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), locals, ids, 1, true, nullptr); });
    EXPECT_EQ(ids[0], 10004);
    IntegrateAll({ids[0]});
    SerializeProbe* c1 = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(ids[0]));
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->m_Weak.instanceID, 10012);
    for (int32_t local = 1; local <= 6; ++local)
        EXPECT_GT(IDOf("b.assets", local), c1->m_Weak.instanceID);
}

TEST_F(PersistentManagerTest, ConcurrencyALocalIDListedTwiceIsReadAndWokenOnce)
{
    // A second object under one instance ID would be woken twice and stay out of the map.
    m_Manager->ReserveInstanceIDs();
    int reads = 0;
    SerializeProbe::OnRead() = [&] { ++reads; };
    for (bool preallocate : {true, false})
    {
        const int32_t locals[] = {2, 2};
        int32_t ids[2] = {};
        reads = 0;
        OnLoadingThread([&] { m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), locals, ids, 2, preallocate, nullptr); });
        EXPECT_EQ(ids[0], ids[1]);
        EXPECT_EQ(reads, 1) << preallocate;
        IntegrateAll({ids[0]});
        SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(ids[0]));
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->m_Calls, (std::vector<std::string>{"CheckConsistency", "AfterLoad 3"})) << preallocate;
        EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
    }
    SerializeProbe::OnRead() = nullptr;
}

TEST_F(PersistentManagerTest, AnObjectAskedForWhileItIsReadOnThisThreadIsReadOnce)
{
    // A whole-file load on the main thread: c.assets' object 2 asks for itself while it is read
    // (as a script behaviour naming itself as its script does). A second object read under its ID
    // could never be registered, and the leak checker would find it.
    m_Manager->ReserveInstanceIDs();
    const int32_t self = 10006; // object 2 in the range
    int reads = 0;
    bool asked = false;
    Object* answer = nullptr;
    SerializeProbe::OnRead() = [&]
    {
        if (++reads == 2 && !asked)
        {
            asked = true;
            answer = m_Manager->ReadObject(self);
        }
    };
    ovrintest::LogCapture log;
    m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), nullptr, nullptr, -1, true, nullptr);
    SerializeProbe::OnRead() = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(answer, nullptr) << "the object is not complete yet";
    EXPECT_EQ(reads, 3) << "each object is read once";
    EXPECT_EQ(log.CountMessagesContaining("Activating object that has not been fully thread loaded"), 1u)
        << log.ConsoleText();
    IntegrateAll({10004, self, 10012});
    SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(self));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_Title, "c2");
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
}

TEST_F(PersistentManagerTest, AnObjectReadOnTheMainThreadDuringAWholeFileLoadIsNotReadAgain)
{
    // While c.assets' object 1 is read, it asks for object 5 of the same file (as a script
    // behaviour resolving its script does): that read makes and registers object 5 at once. The
    // load then reaches object 5 in its list; a second object read under that ID could never be
    // registered, and the leak checker would find it.
    m_Manager->ReserveInstanceIDs();
    const int32_t later = 10012; // object 5 in the range
    int reads = 0;
    Object* answer = nullptr;
    SerializeProbe::OnRead() = [&]
    {
        if (++reads == 1)
            answer = m_Manager->ReadObject(later);
    };
    m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), nullptr, nullptr, -1, true, nullptr);
    SerializeProbe::OnRead() = nullptr;
    ASSERT_NE(answer, nullptr);
    m_Loaded.push_back(later);
    EXPECT_EQ(reads, 3) << "each object is read once";
    IntegrateAll({10004, 10006});
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(later), answer);
    EXPECT_EQ(ObjectCast<SerializeProbe>(answer)->m_Title, "c5");
    EXPECT_NE(Object::FindByInstanceIDUnlocked(10006), nullptr);
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
}

TEST_F(PersistentManagerTest, AnObjectReadByANestedReadDuringAWholeFileLoadOutsideARangeIsNotReadAgain)
{
    ExpectObjectAskedForDuringAWholeFileLoadReadOnce(false);
}

TEST_F(PersistentManagerTest, AnObjectQueuedByANestedLoadDuringAWholeFileLoadIsNotReadAgain)
{
    ExpectObjectAskedForDuringAWholeFileLoadReadOnce(true);
}

TEST_F(PersistentManagerTest, AnObjectOfAListLoadAskedForByANestedReadOrLoadIsNotReadAgain)
{
    for (bool queuedByTheNestedLoad : {false, true})
    {
        SCOPED_TRACE(queuedByTheNestedLoad ? "nested load" : "nested read");
        ExpectObjectAskedForDuringAWholeFileLoadReadOnce(queuedByTheNestedLoad, true);
        for (int32_t id : m_Loaded)
            Object::DestroyByInstanceID(id);
        m_Loaded.clear();
        m_Manager->ForgetFileObjects(folder.File("c.assets"));
    }
}

TEST_F(PersistentManagerTest, ChildEntriesAreResolvedInListOrderBeforeAnyIsJudged)
{
    // The load repair of a child list whose second entry is still on disk: that entry is read
    // (once) before the entry after it is resolved, and only then is any entry judged. It names a
    // probe, not a transform, so it goes; the live children keep their order and slots.
    Transform* parent = CreateObjectFromCode<Transform>();
    Transform* first = CreateObjectFromCode<Transform>();
    Transform* last = CreateObjectFromCode<Transform>();
    m_Loaded.insert(m_Loaded.end(), {parent->GetInstanceID(), first->GetInstanceID(), last->GetInstanceID()});
    first->SetParentInternal(parent);
    last->SetParentInternal(parent);
    LazyRef<Transform> onDisk;
    onDisk.SetInstanceID(IDOf("b.assets", 1));
    LazyRef<Transform> lastByID;
    lastByID.SetInstanceID(last->GetInstanceID());
    Transform::TransformList& children = parent->GetChildrenInternal();
    children.PushBack(LazyRef<Transform>(first));
    children.PushBack(onDisk);
    children.PushBack(lastByID);
    parent->ChildrenChangedFrom(0);
    int reads = 0;
    bool lastResolvedBeforeTheRead = false;
    SerializeProbe::OnRead() = [&]
    {
        ++reads;
        lastResolvedBeforeTheRead = children[2].IsResolved();
    };
    ovrintest::LogCapture log;
    parent->CheckConsistency();
    SerializeProbe::OnRead() = nullptr;
    m_Loaded.push_back(IDOf("b.assets", 1));

    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(lastResolvedBeforeTheRead);
    EXPECT_EQ(log.CountMessagesContaining("CheckConsistency: Transform child can't be loaded"), 1u) << log.ConsoleText();
    ASSERT_EQ(parent->GetChildrenCount(), 2);
    EXPECT_EQ(parent->GetChild(0), first);
    EXPECT_EQ(parent->GetChild(1), last);
    EXPECT_EQ(parent->FindChildSlot(first), 0);
    EXPECT_EQ(parent->FindChildSlot(last), 1);
}

TEST_F(PersistentManagerTest, LoadProgressSteps)
{
    std::atomic<float> reported{-1.0f};
    LoadProgress empty{&reported, 0.5f, 0.0f, 0.0f};
    empty.Step();
    EXPECT_EQ(reported.load(), 1.0f);
    LoadProgress four{&reported, 0.9f, 4.0f, 0.0f};
    for (float expected : {0.225f, 0.45f, 0.675f, 0.9f, 0.9f})
    {
        four.Step();
        EXPECT_FLOAT_EQ(reported.load(), expected);
    }
    EXPECT_EQ(four.done, 4.0f);
    StepLoadProgress(nullptr);
    // Objects joining the total part-way (a whole file's read) hold the reported value until the
    // steps pass it: it never goes back.
    LoadProgress growing{&reported, 1.0f, 2.0f, 0.0f};
    growing.Step();
    growing.total += 8.0f;
    for (float expected : {0.5f, 0.5f, 0.5f, 0.5f, 0.6f})
    {
        growing.Step();
        EXPECT_FLOAT_EQ(reported.load(), expected);
    }
}

TEST_F(PersistentManagerTest, ConcurrencyTimeSlicedIntegrationRunsOnlyWhileTheLoaderWaits)
{
    const int32_t locals[] = {1, 2, 5};
    int32_t ids[3] = {};
    OnLoadingThread([&] { m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), locals, ids, 3, false, nullptr); });
    const std::vector<int32_t> queued(ids, ids + 3);
    m_Manager->IntegrateQueuedObjects(1.0);
    EXPECT_EQ(QueuedCount(queued), 3u) << "nobody waits for integration";

    // With a budget shorter than any activation, each call that runs activates exactly one object.
    std::thread loader([&] { m_Manager->AllowIntegrationAndWait(); });
    std::vector<size_t> counts;
    for (size_t left = 3; left > 0;)
    {
        m_Manager->IntegrateQueuedObjects(0.0);
        const size_t now = QueuedCount(queued);
        if (now != left)
            counts.push_back(left = now);
        else
            std::this_thread::yield();
    }
    loader.join();
    m_Loaded.insert(m_Loaded.end(), queued.begin(), queued.end());
    EXPECT_EQ(counts, (std::vector<size_t>{2, 1, 0}));
    for (int32_t id : queued)
        ASSERT_NE(Object::FindByInstanceIDUnlocked(id), nullptr);
    EXPECT_EQ(static_cast<SerializeProbe*>(Object::FindByInstanceIDUnlocked(ids[0]))->m_Calls,
              (std::vector<std::string>{"CheckConsistency", "AfterLoad 3"}));
}

TEST_F(PersistentManagerTest, ConcurrencyIntegrationStallsAtAnEntryStillBeingRead)
{
    const int32_t id = IDOf("a.assets", 2);
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    SerializeProbe::OnRead() = [&] {
        entered.set_value();
        released.wait();
    };
    std::thread reader([&] { m_Manager->LoadObjectByInstanceID(id); });
    entered.get_future().wait();
    std::thread waiter([&] { m_Manager->AllowIntegrationAndWait(); });
    IntegrateAroundAStalledRead(release, reader, [&] {
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr) << "nothing is activated past a stalled entry";
    });
    waiter.join();
    SerializeProbe::OnRead() = nullptr;
    m_Loaded.push_back(id);
    EXPECT_NE(Object::FindByInstanceIDUnlocked(id), nullptr);
}

TEST_F(PersistentManagerTest, ConcurrencyAWholeFileLoadShowsOtherThreadsOnlyObjectsReadWhole)
{
    // c.assets is read on one loading thread while another waits for integration, so the main
    // thread integrates while the file is still being read. Paused in the read of object 2: object
    // 1 is found and integrated whole, object 2 (being read) and object 5 (not yet read) are
    // neither found nor integrated, and integration stalls at object 2.
    const std::string path = folder.File("c.assets");
    const std::vector<int32_t> ids = {IDOf("c.assets", 1), IDOf("c.assets", 2), IDOf("c.assets", 5)};
    const int32_t waiting = IDOf("b.assets", 1);
    OnLoadingThread([&] { m_Manager->LoadObjectByInstanceID(waiting); });
    std::promise<void> secondRead;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int reads = 0;
    SerializeProbe::OnRead() = [&] {
        if (++reads != 2)
            return;
        secondRead.set_value();
        released.wait();
    };
    std::thread reader([&] { m_Manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr); });
    secondRead.get_future().wait();
    SerializeProbe* first = ObjectCast<SerializeProbe>(m_Manager->FindInActivationQueue(ids[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Title, "c1");
    EXPECT_EQ(m_Manager->FindInActivationQueue(ids[1]), nullptr) << "being read";
    EXPECT_EQ(m_Manager->FindInActivationQueue(ids[2]), nullptr) << "not read yet";
    EXPECT_TRUE(m_Manager->IsQueuedOrBeingLoaded(ids[2]));

    std::thread waiter([&] { m_Manager->AllowIntegrationAndWait(); });
    IntegrateAroundAStalledRead(release, reader, [&] {
        EXPECT_NE(Object::FindByInstanceIDUnlocked(waiting), nullptr);
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(ids[0]), first);
        EXPECT_EQ(first->m_Calls, (std::vector<std::string>{"CheckConsistency", "AfterLoad 3"}));
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(ids[1]), nullptr);
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(ids[2]), nullptr);
    });
    waiter.join();
    SerializeProbe::OnRead() = nullptr;
    m_Loaded.push_back(waiting);
    m_Loaded.insert(m_Loaded.end(), ids.begin(), ids.end());
    EXPECT_EQ(reads, 3) << "each object is read once";
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(ids[i]));
        ASSERT_NE(probe, nullptr) << i;
        EXPECT_EQ(probe->m_Title, "c" + std::to_string(i == 2 ? 5 : i + 1));
    }
}

TEST_F(PersistentManagerTest, ConcurrencyLoadsOnSeveralThreadsGiveEachObjectItsOwnID)
{
    // Two whole-file loads and a single load on threads of their own, with and without a range:
    // every object is queued once under an ID of its own, and each is found under it with its data.
    m_Manager->ReserveInstanceIDs();
    int32_t rangeIDs[2] = {};
    const int32_t rangeLocals[] = {1, 2};
    std::thread first([&] { m_Manager->LoadWholeFileThreaded(folder.File("a.assets"), rangeLocals, rangeIDs, 2, true, nullptr); });
    std::thread second([&] { m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), nullptr, nullptr, -1, false, nullptr); });
    std::thread third([&] { m_Manager->LoadObjectByInstanceID(m_Manager->InstanceIDFromPathAndLocalID(folder.File("b.assets"), 1)); });
    first.join();
    second.join();
    third.join();
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {rangeIDs[0], "a1"}, {rangeIDs[1], "a2"}, {IDOf("c.assets", 1), "c1"}, {IDOf("c.assets", 2), "c2"},
        {IDOf("c.assets", 5), "c5"}, {IDOf("b.assets", 1), "b1"}};
    std::vector<int32_t> ids;
    for (const auto& [id, title] : expected)
        ids.push_back(id);
    EXPECT_EQ(QueuedCount(ids), ids.size());
    IntegrateAll(ids);
    std::vector<int32_t> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (const auto& [id, title] : expected)
    {
        SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(id));
        ASSERT_NE(probe, nullptr) << title;
        EXPECT_EQ(probe->m_Title, title);
    }
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
}

TEST_F(PersistentManagerTest, AnObjectReadAndDestroyedDuringAWholeFileLoadBeforeItsTurnIsNotReadAgain)
{
    // While c.assets' object 1 is read, object 5 is read and registered at once, and destroyed: the
    // load reaches its place in the file and must neither read it again nor queue anything for it.
    const std::string path = folder.File("c.assets");
    const int32_t later = IDOf("c.assets", 5);
    int reads = 0;
    bool destroyed = false;
    SerializeProbe::OnRead() = [&]
    {
        if (++reads != 1)
            return;
        ASSERT_NE(m_Manager->ReadObject(later), nullptr);
        Object::DestroyByInstanceID(later);
        destroyed = Object::FindByInstanceIDUnlocked(later) == nullptr;
    };
    LoadProgress progress;
    m_Manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, &progress);
    SerializeProbe::OnRead() = nullptr;
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(reads, 3) << "each object is read once";
    EXPECT_EQ(progress.done, 3.0f);
    const std::vector<int32_t> ids = {IDOf("c.assets", 1), IDOf("c.assets", 2)};
    EXPECT_EQ(QueuedCount(ids), 2u);
    EXPECT_FALSE(m_Manager->IsQueuedOrBeingLoaded(later));
    IntegrateAll(ids);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(later), nullptr);
    for (int32_t id : ids)
        EXPECT_NE(Object::FindByInstanceIDUnlocked(id), nullptr);
    EXPECT_FALSE(m_Manager->HasObjectsToIntegrate());
}

TEST_F(PersistentManagerTest, ConcurrencyAWholeFileLoadWhoseReadFailsHalfWayQueuesTheRest)
{
    // d.assets: probes 1 and 3 around an object of a class nobody can make. Its read fails, its
    // entry completes without an object, and the queue still empties once the rest is integrated.
    {
        WritingTranslation translation;
        SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
        SerializedFileWriter d;
        probe->m_Title = "d1";
        d.AddEngineObject(1, *probe, kTransferFileReferences);
        d.AddObjectBytes(2, 9999, std::vector<uint8_t>(8, 0));
        probe->m_Title = "d3";
        d.AddEngineObject(3, *probe, kTransferFileReferences);
        ASSERT_TRUE(d.WriteToFile(folder.File("d.assets")));
        Object::DeleteObject(probe);
    }
    const int32_t locals[] = {1, 2, 3};
    const RegionUse region;
    for (const int count : {3, -1})
    {
        int32_t listed[3] = {};
        LoadProgress progress;
        ovrintest::LogCapture log;
        OnLoadingThread([&] {
            m_Manager->LoadWholeFileThreaded(folder.File("d.assets"), count == 3 ? locals : nullptr,
                                             count == 3 ? listed : nullptr, count, false, &progress);
        });
        const std::vector<int32_t> ids = {IDOf("d.assets", 1), IDOf("d.assets", 3)};
        EXPECT_EQ(QueuedCount(ids), 2u) << count;
        EXPECT_EQ(m_Manager->FindInActivationQueue(IDOf("d.assets", 2)), nullptr) << count;
        EXPECT_EQ(progress.done, progress.total) << count;
        // The file's own list leaves out what cannot be made; a list given is read as it stands.
        EXPECT_EQ(log.CountMessagesContaining("Could not produce class with ID 9999"), count == 3 ? 1u : 0u)
            << log.ConsoleText();
        IntegrateAll(ids);
        for (size_t i = 0; i < ids.size(); ++i)
        {
            SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(ids[i]));
            ASSERT_NE(probe, nullptr) << count;
            EXPECT_EQ(probe->m_Title, i == 0 ? "d1" : "d3");
        }
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(IDOf("d.assets", 2)), nullptr);
        EXPECT_FALSE(m_Manager->HasObjectsToIntegrate()) << count;
        EXPECT_EQ(region.Objects(), 2) << count;
        for (int32_t id : ids)
            Object::DestroyByInstanceID(id);
        EXPECT_EQ(region.Objects(), 0) << count;
        EXPECT_EQ(region.Chunks(), 0) << count;
        // The next round reads the file afresh, under new identities.
        m_Manager->CloseSerializedFile(folder.File("d.assets"));
        m_Manager->ForgetFileObjects(folder.File("d.assets"));
    }
}

TEST_F(PersistentManagerTest, ObjectsNeverIntegratedAreFreedWithTheManager)
{
    OnLoadingThread([&] { m_Manager->LoadObjectByInstanceID(IDOf("b.assets", 1)); });
    EXPECT_TRUE(m_Manager->HasObjectsToIntegrate());
    m_Manager.reset(); // the leak checker sees a queued object that is not freed
}

TEST_F(PersistentManagerTest, ObjectsOfWholeFileLoadsNeverIntegratedAreFreedWithTheManager)
{
    const RegionUse region;
    OnLoadingThread([&] {
        m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), nullptr, nullptr, -1, false, nullptr);
        const int32_t listed[] = {IDOf("a.assets", 1), IDOf("a.assets", 2)};
        m_Manager->LoadObjectListThreaded(listed, 2, nullptr);
    });
    EXPECT_EQ(region.Objects(), 5);
    m_Manager.reset();
    EXPECT_EQ(region.Objects(), 0);
    EXPECT_EQ(region.Chunks(), 0);
}

// c.assets read whole: its objects lie in load order in the load region. One destroyed alone
// leaves the others whole and their chunk in use; the rest, destroyed on another thread, give the
// chunk back.
TEST_F(PersistentManagerTest, ConcurrencyObjectsOfAWholeFileLoadAreDestroyedOneByOneAndOnAnyThread)
{
    const RegionUse region;
    OnLoadingThread([&] { m_Manager->LoadWholeFileThreaded(folder.File("c.assets"), nullptr, nullptr, -1, false, nullptr); });
    const std::vector<int32_t> ids = {IDOf("c.assets", 1), IDOf("c.assets", 2), IDOf("c.assets", 5)};
    m_Manager->IntegrateAllQueuedObjects();
    std::vector<SerializeProbe*> probes;
    for (int32_t id : ids)
    {
        probes.push_back(ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(id)));
        ASSERT_NE(probes.back(), nullptr);
        EXPECT_TRUE(LoadRegion::Holds(probes.back()));
    }
    EXPECT_LT(static_cast<void*>(probes[0]), static_cast<void*>(probes[1]));
    EXPECT_LT(static_cast<void*>(probes[1]), static_cast<void*>(probes[2]));
    EXPECT_EQ(region.Objects(), 3);
    Object::DestroyByInstanceID(ids[1]);
    EXPECT_EQ(region.Objects(), 2);
    EXPECT_EQ(region.Chunks(), 1);
    EXPECT_EQ(probes[0]->m_Title, "c1");
    EXPECT_EQ(probes[2]->m_Title, "c5");
    EXPECT_EQ(probes[0]->m_Weak.instanceID, ids[2]);
    std::thread destroyer([&] {
        Object::DestroyByInstanceID(ids[2]);
        Object::DestroyByInstanceID(ids[0]);
    });
    destroyer.join();
    EXPECT_EQ(region.Objects(), 0);
    EXPECT_EQ(region.Chunks(), 0);
}

// A file of many objects loaded and destroyed again and again, as levels are: the region reuses
// its chunks and takes no further memory after the first round.
TEST_F(PersistentManagerTest, ManyLoadsAndUnloadsOfAFileReuseTheRegionsChunks)
{
    const std::string path = folder.File("many.assets");
    constexpr int kObjects = 2000;
    {
        WritingTranslation translation;
        SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
        SerializedFileWriter writer;
        for (int64_t local = 1; local <= kObjects; ++local)
        {
            probe->m_Title = "m" + std::to_string(local);
            writer.AddEngineObject(local, *probe, kTransferFileReferences);
        }
        ASSERT_TRUE(writer.WriteToFile(path));
        Object::DeleteObject(probe);
    }
    const RegionUse region;
    size_t takenAfterFirst = 0;
    for (int round = 0; round < 100; ++round)
    {
        m_Manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
        m_Manager->IntegrateAllQueuedObjects();
        ASSERT_EQ(region.Objects(), kObjects) << round;
        ASSERT_GT(region.Chunks(), 1) << round;
        const int32_t last = m_Manager->InstanceIDFromPathAndLocalID(path, kObjects);
        SerializeProbe* probe = ObjectCast<SerializeProbe>(Object::FindByInstanceIDUnlocked(last));
        ASSERT_NE(probe, nullptr) << round;
        EXPECT_EQ(probe->m_Title, "m2000");
        for (int64_t local = 1; local <= kObjects; ++local)
            Object::DestroyByInstanceID(m_Manager->InstanceIDFromPathAndLocalID(path, int32_t(local)));
        ASSERT_EQ(region.Objects(), 0) << round;
        ASSERT_EQ(region.Chunks(), 0) << round;
        m_Manager->CloseSerializedFile(path);
        m_Manager->ForgetFileObjects(path);
        if (round == 0)
            takenAfterFirst = LoadRegion::ReadCounters().chunksTaken;
        ASSERT_EQ(LoadRegion::ReadCounters().chunksTaken, takenAfterFirst) << round;
    }
}

// Every single-byte change (a few values each) and every truncation of a small file of each
// layout, read on a loading thread with a preallocated range, integrated and destroyed: hostile
// path IDs and counts must neither overflow, collide, nor leak an object, and a file cut short is
// reported once by name.
TEST_F(PersistentManagerTest, DamagedFilesOfEveryLayoutLoadWithARangeCleanly)
{
    m_Manager->ReserveInstanceIDs();
    struct Layout
    {
        const char* name;
        SerializedFileLayout layout;
    };
    const Layout layouts[] = {
        {"version 9", {}},
        {"version 9 big-endian", {.bigEndian = true}},
        {"version 7 long IDs", {.version = 7, .longIDs = true}},
        {"version 5", {.version = 5}},
    };
    SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
    const std::string path = folder.File("damaged.assets");
    const RegionUse region;
    std::vector<int> before;
    Object::FindInstanceIDsOfClassID(Object::kClassID, &before, true);
    for (const Layout& layout : layouts)
    {
        WritingTranslation translation;
        SerializedFileWriter writer(layout.layout);
        for (int64_t local : {1, 2, 7})
        {
            probe->m_Title = "d" + std::to_string(local);
            probe->m_Weak.instanceID = local == 1 ? 7 : 0;
            writer.AddEngineObject(local, *probe, kTransferFileReferences);
        }
        ovrintest::ForEachDamagedForm(
            writer.Build(),
            [&](const std::vector<uint8_t>& bytes, const std::string& what, bool truncated)
            {
                SCOPED_TRACE(std::string(layout.name) + ", " + what);
                ASSERT_TRUE(ovrintest::OverwriteFile(path, bytes));
                m_Manager->CloseSerializedFile(path);
                ovrintest::LogCapture log;
                OnLoadingThread([&] { m_Manager->LoadWholeFileThreaded(path, nullptr, nullptr, -1, true, nullptr); });
                m_Manager->IntegrateAllQueuedObjects();
                std::vector<int> after;
                Object::FindInstanceIDsOfClassID(Object::kClassID, &after, true);
                EXPECT_LE(after.size(), before.size() + 3) << "at most the three listed objects";
                for (int id : after)
                    if (!std::binary_search(before.begin(), before.end(), id))
                        Object::DestroyByInstanceID(id);
                if (truncated)
                {
                    EXPECT_EQ(log.CountMessagesContaining(path), 1u) << log.ConsoleText();
                }
                // What a failed read made went back with it.
                EXPECT_EQ(region.Objects(), 0);
            });
    }
    Object::DeleteObject(probe);
}

// Each object of a refused file asks for it again: why it was refused is said at the first request
// only, and again after the file is closed. Over every damaged form of a small file, so that every
// kind of refusal (cut short, corrupt metadata, another version or target) is met.
TEST_F(PersistentManagerTest, ARefusedFileSaysWhyOnceUntilItIsClosed)
{
    SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
    SerializedFileWriter writer;
    writer.AddEngineObject(1, *probe, kTransferFileReferences);
    Object::DeleteObject(probe);
    const std::string path = folder.File("refused.assets");
    size_t refusals = 0;
    ovrintest::ForEachDamagedForm(
        writer.Build(),
        [&](const std::vector<uint8_t>& bytes, const std::string& what, bool)
        {
            SCOPED_TRACE(what);
            ASSERT_TRUE(ovrintest::OverwriteFile(path, bytes));
            m_Manager->CloseSerializedFile(path);
            ovrintest::LogCapture log;
            if (m_Manager->GetSerializedFileOfPath(path) != nullptr)
                return;
            ++refusals;
            const std::string said = log.ConsoleText();
            EXPECT_EQ(m_Manager->GetSerializedFileOfPath(path), nullptr);
            EXPECT_EQ(log.ConsoleText(), said) << "asked again before a close";
            m_Manager->CloseSerializedFile(path);
            EXPECT_EQ(m_Manager->GetSerializedFileOfPath(path), nullptr);
            EXPECT_EQ(log.ConsoleText(), said + said) << "asked again after a close";
        });
    EXPECT_GT(refusals, 0u);
    m_Manager->CloseSerializedFile(path);
}

namespace
{
// Sets the file's modification time; true on success.
bool SetModifiedTime(const std::string& path, const timespec& when)
{
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

timespec ModifiedTime(const std::string& path)
{
    struct stat status{};
    stat(path.c_str(), &status);
    return status.st_mtim;
}
}

// A file's table, kept when the file closes, serves its next open only while the file is the one
// that was read (its device, inode, size and modification time) and its table is as read; else the
// file is read again. A table read in the clock tick of the file's last change is never kept.
TEST_F(PersistentManagerTest, AClosedFilesTableServesItsNextOpenOnlyWhileTheFileIsUnchanged)
{
    // Two files of one size whose tables differ: local IDs 1, 2 and 1, 3.
    auto build = [](int64_t second) {
        SerializeProbe* probe = CreateObjectFromCode<SerializeProbe>();
        SerializedFileWriter writer;
        writer.AddEngineObject(1, *probe, kTransferFileReferences);
        writer.AddEngineObject(second, *probe, kTransferFileReferences);
        Object::DeleteObject(probe);
        return writer.Build();
    };
    const std::vector<uint8_t> first = build(2), second = build(3);
    ASSERT_EQ(first.size(), second.size());
    std::vector<uint8_t> longer = second;
    longer.resize(longer.size() + 16, 0);
    struct Case
    {
        const char* what;
        bool readLongAfterItsChange; // else not a clock tick after it
        std::function<void(SerializedFile&)> beforeClose;
        std::function<void(const std::string& path, const timespec& modified)> change;
        bool kept;
    };
    auto rewriteInPlace = [&](const std::vector<uint8_t>& bytes) {
        return [&bytes](const std::string& path, const timespec& modified) {
            ASSERT_TRUE(ovrintest::OverwriteFile(path, bytes));
            ASSERT_TRUE(SetModifiedTime(path, modified));
        };
    };
    const Case cases[] = {
        {"rewritten in place, its size and time put back", true, nullptr, rewriteInPlace(second), true},
        {"rewritten at another time", true, nullptr,
         [&](const std::string& path, const timespec& modified) {
             ASSERT_TRUE(ovrintest::OverwriteFile(path, second));
             ASSERT_TRUE(SetModifiedTime(path, {modified.tv_sec + 1, modified.tv_nsec}));
         },
         false},
        {"grown, its time put back", true, nullptr, rewriteInPlace(longer), false},
        {"replaced by another file of its size and time", true, nullptr,
         [&](const std::string& path, const timespec& modified) {
             WriteFile(path + ".new", second);
             ASSERT_TRUE(SetModifiedTime(path + ".new", modified));
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         false},
        {"rewritten in the tick it was read in", false, nullptr, rewriteInPlace(second), false},
        {"a record marked destroyed while open", true, [](SerializedFile& file) { file.MarkObjectDestroyed(2); },
         rewriteInPlace(second), false},
    };
    int index = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string path = folder.File("kept" + std::to_string(index++) + ".assets");
        WriteFile(path, first);
        // Ten seconds before the read, or (as a machine slower than one tick between the write and
        // the read would otherwise see) five after.
        ASSERT_TRUE(SetModifiedTime(path, {ModifiedTime(path).tv_sec + (test.readLongAfterItsChange ? -10 : 5), 250}));
        const timespec modified = ModifiedTime(path);
        SerializedFile* file = m_Manager->GetSerializedFileOfPath(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetObjects().size(), 2u);
        EXPECT_EQ(file->GetObjects()[1].pathID, 2);
        if (test.beforeClose)
            test.beforeClose(*file);
        m_Manager->CloseUnusedStreams();
        test.change(path, modified);
        file = m_Manager->GetSerializedFileOfPath(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetObjects().size(), 2u);
        EXPECT_EQ(file->GetObjects()[1].pathID, test.kept ? 2 : 3);
        EXPECT_EQ(file->IsAvailable(2), test.kept);
        m_Manager->CloseSerializedFile(path);
    }
}
