/*
 * Checks how game managers reach the slot table and leave it: made from code, read from a main
 * data file, or taken from a scene's object buckets. Managers are made by class name, then put in
 * a slot, written to a file or left for a loading call to find, and the slots are read back
 * afterwards. Expected class IDs, messages and counts all hang on the slot order, 17 global slots
 * followed by 5 level slots. The fixture tests begin with no live manager, while the start-up test
 * runs in a child process because it needs an engine that has not started yet.
 */
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ovrintest
{
namespace
{
using ManagerContextTest = ManagerTest;

// Overlapping matches count too, since the search resumes one character after the last hit: "aa"
// is found twice in "aaa".
int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The result is a live object that no slot is given here; a test that wants it in a slot calls
// SetGameManagerSlot itself.
GameManager* MakeManager(const char* className)
{
    return CreateGameManagerFromCode(Object::ClassNameToID(className));
}

TEST(ManagerContextStartupTest, ClassIDsReadZeroUntilTheTableIsFilled)
{
    // The threadsafe style runs the test program afresh for the child, so the slot table is still
    // unfilled there even if earlier tests started the engine in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 1 when a slot is filled too early, 2 when the time
    // manager's class ID is wrong after start-up, 0 when both hold.
    EXPECT_EXIT(
        {
            for (int slot = 0; slot < kManagerSlotCount; ++slot)
            {
                if (GetManagerSlotClassID(slot) != 0 || GetGameManagerBySlot(slot) != nullptr)
                    _exit(1);
            }
            InitEngineRuntimeOnce();
            InitializeEngine();
            _exit(GetManagerSlotClassID(kTimeManagerSlot) == 5 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ManagerContextTest, EverySlotHoldsItsRegisteredClass)
{
    // The index is the slot and the value its class ID, so the order matters: index 7 holds 5, the
    // TimeManager, and index 10 holds 141, the BuildSettings. A new slot needs its ID at the same
    // place here.
    const int expected[kManagerSlotCount] = {129, 13, 78, 11, 94, 116, 30, 5,   98,  55,  141,
                                             47,  147, 149, 155, 126, 19, 29, 104, 127, 157, 196};
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        EXPECT_EQ(GetManagerSlotClassID(slot), expected[slot]) << GetManagerSlotClassName(slot);
        EXPECT_EQ(Object::ClassIDToName(expected[slot]), GetManagerSlotClassName(slot));
    }
    EXPECT_TRUE(IsWorldPlaying());
}

TEST_F(ManagerContextTest, DestroyingAManagerEmptiesOnlyItsOwnSlot)
{
    GameManager* tags = MakeManager("TagManager");
    // Same class but not in the slot, so deleting it shows that the slot is emptied by comparing
    // the object and not its class.
    GameManager* other = MakeManager("TagManager");
    SetGameManagerSlot(kTagManagerSlot, tags);
    ASSERT_TRUE(HasGameManagerInSlot(kTagManagerSlot));

    Object::DeleteObject(other);
    EXPECT_EQ(GetGameManagerBySlot(kTagManagerSlot), tags);
    Object::DeleteObject(tags);
    EXPECT_EQ(PeekGameManagerSlot(kTagManagerSlot), nullptr);
    EXPECT_FALSE(HasGameManagerInSlot(kTagManagerSlot));
}

// SetName has no effect on what GetName answers for a manager.
TEST_F(ManagerContextTest, AManagerIsNamedAfterItsClass)
{
    for (const char* name : {"TagManager", "RenderSettings", "TimeManager"})
    {
        GameManager* manager = MakeManager(name);
        ASSERT_NE(manager, nullptr) << name;
        manager->SetName("Renamed");
        EXPECT_STREQ(manager->GetName(), name);
    }
}

// Adds a temporary folder and numbered file names, so that one test can write several main data
// files side by side.
class ManagerFileTest : public ManagerTest
{
protected:
    // A main data file holding a code-made manager of each named class, path IDs from 1.
    std::string WriteMainData(std::initializer_list<const char*> classNames)
    {
        SerializedFileWriter writer;
        int64_t pathID = 1;
        for (const char* name : classNames)
        {
            GameManager* manager = MakeManager(name);
            // The order of the names sets the path IDs: {"PlayerSettings", "TimeManager"} stores
            // them as 1 and 2.
            writer.AddEngineObject(pathID++, *manager);
            // Deleted before any load runs, or this instance would stand beside the one read from
            // the file as a second manager of its class.
            Object::DeleteObject(manager);
        }
        std::string path = m_Folder.File("mainData" + std::to_string(++m_FileCount));
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(writer.WriteToFile(path));
        return path;
    }

    TemporaryFolder m_Folder;
    int m_FileCount = 0;
};

TEST_F(ManagerFileTest, PreloadStopsAtTheFirstMissingManager)
{
    std::string path = WriteMainData({"PlayerSettings", "InputManager", "BuildSettings", "GraphicsSettings"});
    // The message names the slot and the zero-based place in the preload order. QualitySettings is
    // slot 11 and comes fifth, so i=4, and the four managers before it stay loaded.
    EXPECT_EQ(PreloadGlobalGameManagers(path.c_str()), "Could..... not preload global game manager #11   i=4");
    for (int slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot})
    {
        ASSERT_NE(GetGameManagerBySlot(slot), nullptr) << slot;
        EXPECT_EQ(GetGameManagerBySlot(slot)->GetClassID(), GetManagerSlotClassID(slot));
        // An object read from a file has a positive instance ID; one made from code has a negative
        // one.
        EXPECT_GT(GetGameManagerBySlot(slot)->GetInstanceID(), 0);
    }
    EXPECT_EQ(GetGameManagerBySlot(kQualitySettingsSlot), nullptr);

    // BuildSettings is slot 10 and third in the preload order, hence #10 and i=2, although the
    // file does hold QualitySettings.
    std::string noBuild = WriteMainData({"PlayerSettings", "InputManager", "GraphicsSettings", "QualitySettings"});
    EXPECT_EQ(PreloadGlobalGameManagers(noBuild.c_str()), "Could..... not preload global game manager #10   i=2");
}

TEST_F(ManagerFileTest, PreloadFillsTheFiveSlotsFromACompleteFile)
{
    // The names are deliberately out of preload order, so a manager has to be found by its class
    // and not by its path ID.
    std::string path =
        WriteMainData({"QualitySettings", "BuildSettings", "PlayerSettings", "GraphicsSettings", "InputManager"});
    EXPECT_EQ(PreloadGlobalGameManagers(path.c_str()), "");
    EXPECT_NE(GetGameManagerBySlot(kQualitySettingsSlot), nullptr);
}

TEST_F(ManagerFileTest, LoadingCreatesWhatTheFileLacksAndThenChecksEverySlot)
{
    std::string path = WriteMainData({"PlayerSettings", "TimeManager"});
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers(path.c_str()), "");
    std::string console = capture.ConsoleText();
    // 17 global slots less the 2 managers in the file leave 15 to create.
    EXPECT_EQ(CountOccurrences(console, "Loading manager failed, creating from code "), 15);
    // The line break in the pattern matters: without it "code 5" would also match the "code 55"
    // logged for slot 9.
    EXPECT_EQ(console.find("creating from code 5\n"), std::string::npos);
    EXPECT_NE(console.find("creating from code 78\n"), std::string::npos);
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        ASSERT_NE(GetGameManagerBySlot(slot), nullptr) << slot;
    EXPECT_GT(GetGameManagerBySlot(kTimeManagerSlot)->GetInstanceID(), 0);
    EXPECT_LT(GetGameManagerBySlot(kTagManagerSlot)->GetInstanceID(), 0);
    // RenderSettings belongs to the level slots, which loading the global managers leaves empty.
    EXPECT_EQ(GetGameManagerBySlot(kRenderSettingsSlot), nullptr);
    // The identities of later objects lie beyond the reserved range.
    Object* later = MakeManager("RenderSettings");
    EXPECT_LT(later->GetInstanceID(), -10000);
}

TEST_F(ManagerFileTest, LoadingReportsASecondManagerOfOneClass)
{
    // Nothing is written at this path, so all 17 global managers come from code, and the new
    // TagManager meets the extra one made below.
    std::string path = m_Folder.File("absent");
    GameManager* extra = MakeManager("TagManager");
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers(path.c_str()), "PlayerLoadGlobalManagers:  Too many instances of TagManager\n");
    EXPECT_EQ(CountOccurrences(capture.ConsoleText(), "Loading manager failed"), 17);
    EXPECT_EQ(GetGameManagerBySlot(kTagManagerSlot), nullptr);
    Object::DeleteObject(extra);
}

TEST_F(ManagerContextTest, InstallingLevelManagersPicksOneAndCreatesWhatIsMissing)
{
    GameManager* first = MakeManager("RenderSettings");
    GameManager* second = MakeManager("RenderSettings");
    // The manager with the lower instance ID is expected to win. Comparing the IDs avoids relying
    // on whether later objects get higher or lower ones.
    GameManager* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    // A manager read with the scene: woken (an input manager's wake resets its input state) and
    // taken out of the buckets.
    InputManager* input = static_cast<InputManager*>(MakeManager("InputManager"));
    // A pressed key serves as the marker: it reads as released afterwards only if the install woke
    // this manager.
    input->SetKeyState(32, 1);
    ObjectBuckets buckets;
    buckets.Add(*input);
    ASSERT_EQ(buckets.GetBucket(kManagerBucket).Size(), 1u);
    LogCapture capture;
    InstallLevelGameManagers(buckets);
    EXPECT_EQ(buckets.GetBucket(kManagerBucket).Size(), 0u);
    EXPECT_FALSE(input->GetKey(32));
    EXPECT_EQ(GetGameManagerBySlot(kInputManagerSlot), input);
    // The single entry is the warning about the duplicate, so the managers missing here are
    // created without the log line that global loading writes.
    EXPECT_EQ(capture.EntryCount(), 1u);
    EXPECT_TRUE(capture.HasMessageContaining("Multiple managers are loaded of type: RenderSettings"));
    EXPECT_EQ(GetGameManagerBySlot(kRenderSettingsSlot), lower);
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        ASSERT_NE(GetGameManagerBySlot(slot), nullptr) << slot;
    EXPECT_EQ(GetGameManagerBySlot(kNavMeshSettingsSlot)->GetClassID(), 196);

    std::vector<int> levelIDs;
    CollectLevelGameManagerIDs(levelIDs);
    // 22 slots less 17 global ones leave 5. RenderSettings is slot 18, the second level slot, so
    // its ID stands at index 1.
    ASSERT_EQ(levelIDs.size(), 5u);
    EXPECT_EQ(levelIDs[1], lower->GetInstanceID());

    // Remembers the pointers themselves, so that the loop below can tell a kept global manager
    // from one that was destroyed and made again.
    GameManager* globalSlots[kGlobalManagerSlotCount];
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        globalSlots[slot] = GetGameManagerBySlot(slot);
    DestroyLevelGameManagers();
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        if (slot < kGlobalManagerSlotCount)
            EXPECT_EQ(GetGameManagerBySlot(slot), globalSlots[slot]) << slot;
        else
            EXPECT_EQ(GetGameManagerBySlot(slot), nullptr) << slot;
    }
}
}
}
