// Damaged data folders through the player's own start-up and level-load path: single-byte changes
// and truncations of the main data and of a level are loaded and torn down again in one engine
// started once, as a player would meet them: every damaged form, under the sanitizers and in the
// plain build, which overwrites freed blocks. Nothing may be used after it is freed, overflow or
// stay behind, and a file cut short is refused with one message naming it.

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>
#include <memory>
#include <set>

namespace ovrintest
{
namespace
{
#if defined(OVRIN_ADDRESS_SANITIZER) || defined(OVRIN_THREAD_SANITIZER)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

class DamagedDataFolder : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without the sanitizers freed blocks are overwritten, so that a use of one crashes.
        if (!kSanitizedBuild)
            mallopt(M_PERTURB, 0xA5);
        StartEngineForPreloadTests();
        s_Bundle = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(WriteSampleDataFolder(s_Bundle->Path()));
        ASSERT_TRUE(ReadFileToString(&s_MainData, DataFile("mainData")));
        ASSERT_TRUE(ReadFileToString(&s_Level, DataFile(kSampleLevel1File)));
    }
    static void TearDownTestSuite() { s_Bundle.reset(); }

    static std::string DataFile(const std::string& name) { return JoinPath(JoinPath(s_Bundle->Path(), "Data"), name); }

    // Start-up as the player does it and its first scene.
    static bool StartPlayer()
    {
        if (!PlayerInitEngineNoGraphics(JoinPath(s_Bundle->Path(), "Data"), s_Bundle->Path()) ||
            !PlayerInitEngineGraphics())
            return false;
        PlayerLoadFirstScene();
        return true;
    }
    // Level 1 by index, replacing the loaded one, read from its file anew.
    static void LoadLevel1()
    {
        std::string levelPath, sharedAssetsPath;
        int index = -1;
        if (!ResolveLevelToLoad("", 1, levelPath, sharedAssetsPath, index))
            return;
        GetPersistentManager()->CloseSerializedFile(levelPath);
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, index, kLoadReplacingLevel, false);
        PreloadManager::Get().WaitForAllOperations();
        PreloadManager::Get().UpdateStep(false);
        operation->Release();
    }
    // Everything destroyed as at quit; the engine itself stays up for the next case.
    static void DestroyEverything()
    {
        NotifyApplicationQuit();
        PreloadManager::Destroy();
        DestroyAllObjects();
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            SetGameManagerSlot(slot, nullptr);
        DestroyPersistentManager();
    }

    static size_t LiveObjectCount()
    {
        std::vector<int> ids;
        Object::FindInstanceIDsOfClassID(Object::kClassID, &ids, false);
        return ids.size();
    }

    static std::unique_ptr<TemporaryFolder> s_Bundle;
    static std::string s_MainData;
    static std::string s_Level;
};
std::unique_ptr<TemporaryFolder> DamagedDataFolder::s_Bundle;
std::string DamagedDataFolder::s_MainData;
std::string DamagedDataFolder::s_Level;

// The loops run in the plain build too (see ovrin_add_test_area's SWEEP).
using DamagedDataFolderSweep = DamagedDataFolder;

// A start-up loads the main data three times over: its sweep runs in shards, in parallel.
constexpr size_t kMainDataShards = 6;
class DamagedMainDataSweep : public DamagedDataFolder, public testing::WithParamInterface<size_t>
{
};

TEST_P(DamagedMainDataSweep, StartsOrIsRefusedAndTearsDownCleanly)
{
    const std::string path = DataFile("mainData");
    const size_t objectsBefore = LiveObjectCount();
    ForEachDamagedForm(
        s_MainData,
        [&](const std::string& damaged, const std::string& what, bool truncated)
        {
            SCOPED_TRACE(what);
            ASSERT_TRUE(OverwriteFile(path, damaged));
            LogCapture log;
            if (StartPlayer())
                LoadLevel1();
            DestroyEverything();
            if (truncated)
            {
                EXPECT_EQ(log.CountMessagesContaining(path), 1u) << log.ConsoleText();
            }
            ASSERT_EQ(LiveObjectCount(), objectsBefore) << "everything loaded is destroyed";
        },
        DamageShard{GetParam(), kMainDataShards});
    ASSERT_TRUE(WriteStringToFile(s_MainData, path));
}
INSTANTIATE_TEST_SUITE_P(Shards, DamagedMainDataSweep, testing::Range<size_t>(0, kMainDataShards));

// The first game object's data moved 128 bytes on, into its child's: the object reads with no
// components and gets a new transform, its own transform is left over with children linked to it.
// Replacing the level must free nothing that is still linked.
TEST_F(DamagedDataFolder, ALevelWithAnOrphanedParentTransformIsReplacedCleanly)
{
    const std::string path = DataFile(kSampleLevel1File);
    ASSERT_TRUE(StartPlayer());
    std::string damaged = s_Level;
    const size_t firstGameObjectStart = 0x94;
    damaged[firstGameObjectStart] = char(damaged[firstGameObjectStart] ^ 0x80);
    ASSERT_TRUE(OverwriteFile(path, damaged));
    LoadLevel1();
    ASSERT_TRUE(WriteStringToFile(s_Level, path));
    LoadLevel1();
    DestroyEverything();
}

// One player meets damaged forms of a level in turn; each load replaces the one before.
TEST_F(DamagedDataFolderSweep, DamagedLevelsLoadOrAreRefusedAndAreReplacedCleanly)
{
    const std::string path = DataFile(kSampleLevel1File);
    const size_t objectsBefore = LiveObjectCount();
    ASSERT_TRUE(StartPlayer());
    ForEachDamagedForm(s_Level,
                       [&](const std::string& damaged, const std::string& what, bool truncated)
                       {
                           SCOPED_TRACE(what);
                           ASSERT_TRUE(OverwriteFile(path, damaged));
                           LogCapture log;
                           LoadLevel1();
                           if (truncated)
                           {
                               EXPECT_EQ(log.CountMessagesContaining(path), 1u) << log.ConsoleText();
                           }
                       });
    DestroyEverything();
    EXPECT_EQ(LiveObjectCount(), objectsBefore) << "everything loaded is destroyed";
    ASSERT_TRUE(WriteStringToFile(s_Level, path));
}
// The content tool on a disk that fills at any byte: it reports failure exactly when a file did
// not fit, and every file in the folder is still the previous good copy, whole.
TEST_F(DamagedDataFolder, WritingTheDataFolderOnAFullDiskKeepsThePreviousFiles)
{
    const char* const names[] = {"mainData", kSampleLevel1File, "sharedassets0.assets", "sharedassets1.assets",
                                 kSampleDefaultResourcesFile};
    // Written again first: the tag manager writes the process's layer table, which a player
    // started by an earlier test has filled.
    ASSERT_TRUE(WriteSampleDataFolder(s_Bundle->Path()));
    std::vector<std::string> previous;
    size_t largest = 0;
    for (const char* name : names)
    {
        previous.emplace_back();
        ASSERT_TRUE(ReadFileToString(&previous.back(), DataFile(name)));
        largest = std::max(largest, previous.back().size());
    }
    // Every few bytes through the headers, then in steps of a sixteenth of the room: every file of
    // the folder meets limits just below its size and at every scale under it, at a tenth of the
    // writes of a fixed step.
    for (size_t room = 0; room <= largest; room += room < 200 ? 7 : std::max<size_t>(211, room / 16))
    {
        SCOPED_TRACE("room for " + std::to_string(room));
        bool written;
        {
            LogCapture log;
            FileSizeLimit limit(room);
            written = WriteSampleDataFolder(s_Bundle->Path());
        }
        EXPECT_EQ(written, room >= largest);
        for (size_t i = 0; i < std::size(names); ++i)
        {
            std::string now;
            EXPECT_TRUE(ReadFileToString(&now, DataFile(names[i])));
            EXPECT_EQ(now, previous[i]) << names[i];
        }
        std::set<std::string> entries;
        CollectDirectoryEntries(JoinPath(s_Bundle->Path(), "Data"), entries, false);
        EXPECT_EQ(entries.size(), std::size(names)) << "no temporary file is left behind";
    }
}
}
}
