#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "tests/AssetFiles/SerializeObjectProbe.h"
#include "tests/AssetFiles/SerializeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <thread>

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
        Object::DeleteObject(probe);
    }
    SerializeProbe* Read(int32_t instanceID)
    {
        Object* object = m_Manager->ReadObject(instanceID);
        if (object != nullptr)
            m_Loaded.push_back(instanceID);
        return ObjectCast<SerializeProbe>(object);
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
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, 9}), 120) << "arithmetic even outside the range";
    remapper.ClosePreallocatedRange();
    EXPECT_EQ(remapper.GetOrGenerateInstanceID({3, 9}), 114);

    std::vector<int32_t> removed;
    remapper.RemoveFile(7, removed);
    EXPECT_TRUE(removed.empty());
    remapper.RemoveFile(0, removed);
    EXPECT_EQ(removed, (std::vector<int32_t>{2, 4}));
    EXPECT_FALSE(remapper.InstanceIDToFileObject(2, key));
}

TEST_F(PersistentManagerTest, ReservingMovesLaterIdentitiesAbove10000)
{
    const int32_t early = m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 1);
    EXPECT_EQ(early, 2);
    m_Manager->ReserveInstanceIDs();
    EXPECT_EQ(m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 2), 10002);
    EXPECT_EQ(m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 1), early);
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

TEST_F(PersistentManagerTest, ForgettingAndReloading)
{
    const int32_t id = m_Manager->InstanceIDFromPathAndLocalID(folder.File("a.assets"), 2);
    SerializeProbe* a2 = Read(id);
    ASSERT_NE(a2, nullptr);
    a2->m_Title = "changed";
    EXPECT_TRUE(m_Manager->ReloadFromDisk(*a2));
    EXPECT_EQ(a2->m_Title, "a2");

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
