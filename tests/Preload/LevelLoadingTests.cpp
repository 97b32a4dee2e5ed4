/*
 * Drives the player's level loading end to end against a sample data folder written for the suite,
 * and checks what each kind of load brings in, keeps, destroys and announces. A test resolves a
 * level to its files, runs a preload operation over them until it is done, then inspects live
 * objects by name prefix or instance ID, the manager slots, the loaded level's record and the
 * captured log. Engine, data folder and current level are shared by the suite, so the tests that
 * depend on a scene load it first and clean up what would outlive the next replacing load. Objects
 * that a load may destroy are looked up again by instance ID instead of through old pointers.
 */
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace ovrintest
{
namespace
{
// The two counts differ, so a check on one level cannot pass by accident with the other level's
// number of objects.
const int kLevel0Objects = 3;
const int kLevel1Objects = 4;

// Game objects whose names start with the prefix.
int CountGameObjects(const std::string& prefix)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfClassID(GameObject::kClassID, &gameObjects, false);
    int count = 0;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // starts-with test: "Level0 Object 2" counts for "Level0 Object ", a name holding the prefix
    // further on does not.
    for (Object* object : gameObjects)
        count += std::string(object->GetName()).rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

// The fixture keeps its state static because engine start-up and the first scene happen once per
// suite. Whatever level a test leaves loaded is what the next one starts with.
class LevelLoadingTest : public testing::Test
{
protected:
    // One sample data folder and one first scene for the whole suite, as the player has.
    static void SetUpTestSuite()
    {
        StartEngineForPreloadTests();
        EnsurePersistentManagerForTests();
        s_Bundle = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(WriteSampleDataFolder(s_Bundle->Path(), {.level0GameObjects = kLevel0Objects,
                                                             .level1GameObjects = kLevel1Objects}));
        // The load below names "mainData" without a folder, and levels resolve to bare names such
        // as "level0", so the working directory has to be the bundle's Data folder before anything
        // is loaded.
        SetWorkingDirectoryString(JoinPath(s_Bundle->Path(), "Data"));
        RegisterBuiltinResourcePaths(s_Bundle->Path());
        // The global managers come before the first scene. A fatal failure here returns from the
        // set-up at once, so the first scene is then not loaded.
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
        PlayerLoadFirstScene();
    }
    // The player's own shutdown pass: nothing the levels brought is left behind.
    static void TearDownTestSuite()
    {
        // The objects go before the folder that holds the files they were read from.
        DestroyAllObjects();
        s_Bundle.reset();
    }

    // Loads a level by name and waits for it.
    static void LoadLevel(const std::string& name, LevelLoadType type)
    {
        std::string levelPath, sharedAssetsPath;
        int index = -1;
        // Index -1 leaves the lookup to the name alone. A failed assertion returns from this
        // helper but not from the test that called it, which carries on with the old level still
        // loaded.
        ASSERT_TRUE(ResolveLevelToLoad(name, -1, levelPath, sharedAssetsPath, index));
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, index, type, false);
        PreloadManager::Get().WaitForAllOperations();
        PreloadManager::Get().UpdateStep(false);
        EXPECT_TRUE(operation->IsDone());
        // The operation is asked whether it is done before this reference is given up; the pointer
        // must not be used afterwards.
        operation->Release();
    }

    static std::unique_ptr<TemporaryFolder> s_Bundle;
};
std::unique_ptr<TemporaryFolder> LevelLoadingTest::s_Bundle;

TEST_F(LevelLoadingTest, LevelsResolveToTheirFiles)
{
    // One lookup by name or by index, with the outputs it must give. Main is index 0 and lives in
    // mainData, so the level files run one behind the index: index 1 is level0, while its shared
    // assets file carries the index itself, sharedassets1.assets.
    struct Case
    {
        const char* name;
        int index;
        bool resolves;
        const char* levelPath;
        const char* sharedAssetsPath;
        int resolvedIndex;
    };
    // "second" in lower case has to find the level that the other tests load as "Second", so names
    // match without regard to case. Index 5 is past the levels of the sample data and must fail
    // just like an unknown name.
    const Case cases[] = {
        {"Main", -1, true, "mainData", "sharedassets0.assets", 0},
        {"second", -1, true, "level0", "sharedassets1.assets", 1},
        {"", 1, true, "level0", "sharedassets1.assets", 1},
        {"Nothing", -1, false, "", "", -1},
        {"", 5, false, "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
        LogCapture log;
        // The outputs start with values that no case expects, so a failed lookup has to overwrite
        // them too: index 99 must come back as -1, not stay as it was.
        std::string levelPath = "stale", sharedAssetsPath = "stale";
        int index = 99;
        EXPECT_EQ(ResolveLevelToLoad(c.name, c.index, levelPath, sharedAssetsPath, index), c.resolves);
        EXPECT_EQ(levelPath, c.levelPath);
        EXPECT_EQ(sharedAssetsPath, c.sharedAssetsPath);
        EXPECT_EQ(index, c.resolvedIndex);
        const std::string message = FormatLogMessage("Level '%s' (%d) couldn't be loaded because it has not been added "
                                                     "to the build settings.",
                                                     c.name, c.index);
        // Checked both ways: the message has to appear when the lookup fails and must be absent
        // when it succeeds.
        EXPECT_EQ(log.HasMessageContaining(message), !c.resolves);
    }
}

TEST_F(LevelLoadingTest, TheFirstSceneComesFromTheMainData)
{
    // Main is loaded again here instead of relying on the suite's first scene, because another
    // test may have replaced it by now.
    LoadLevel("Main", kLoadReplacingLevel);
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    EXPECT_EQ(GetLoadedLevelName(), "Main");
    EXPECT_EQ(CountGameObjects("Level0 Object "), kLevel0Objects);
    // Slots from kGlobalManagerSlotCount upwards belong to the level, and a replacing load has to
    // leave a manager in each of them.
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
        EXPECT_NE(GetGameManagerBySlot(slot), nullptr) << slot;
}

TEST_F(LevelLoadingTest, AReplacingLoadKeepsOnlyTheSurvivorsAndWhatTheyReference)
{
    LoadLevel("Main", kLoadReplacingLevel);
    GameObject* survivor = CreateActiveGameObjectWithComponents("Survivor", "Transform", nullptr);
    // The asset is never marked itself. It can survive only because the marked holder's target
    // refers to it.
    TextAsset* survivorAsset = CreateObjectFromCode<TextAsset>();
    ReferenceProbeComponent* holder = CreateObjectFromCode<ReferenceProbeComponent>();
    holder->target = PPtr<Object>(survivorAsset);
    GameObject* alreadyKept = CreateActiveGameObjectWithComponents("Already kept", "Transform", nullptr);
    // This object is not marked either; it carries the keep flag on its own account, which shows
    // that the flag alone saves an object and that the load does not strip it afterwards.
    alreadyKept->SetHideFlags(kDontSave);
    GameObject* destroyedSurvivor = CreateActiveGameObjectWithComponents("Destroyed survivor", "Transform", nullptr);
    GameObject* ordinary = CreateActiveGameObjectWithComponents("Ordinary", "Transform", nullptr);
    // The IDs are taken while all the objects are alive, since the pointer to the ordinary object
    // is no longer valid after the load.
    const int32_t survivorID = survivor->GetInstanceID(), assetID = survivorAsset->GetInstanceID(),
                  holderID = holder->GetInstanceID(), keptID = alreadyKept->GetInstanceID(),
                  ordinaryID = ordinary->GetInstanceID();
    MarkDontDestroyOnLoad(survivor);
    MarkDontDestroyOnLoad(holder);
    MarkDontDestroyOnLoad(destroyedSurvivor);
    DestroyObjectImmediate(destroyedSurvivor);
    // Destroying a marked object does not take it off the list at once: survivor, holder and the
    // destroyed one make 3. The load drops the dead entry, which leaves the 2 expected further
    // down.
    EXPECT_EQ(GetDontDestroyOnLoadCount(), 3);

    LogCapture log;
    LoadLevel("Second", kLoadReplacingLevel);
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Second");
    EXPECT_EQ(CountGameObjects("Level0 Object "), 0);
    EXPECT_EQ(CountGameObjects("Level1 Object "), kLevel1Objects);
    for (int32_t id : {survivorID, assetID, holderID, keptID})
        EXPECT_NE(Object::FindByInstanceIDUnlocked(id), nullptr) << id;
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(ordinaryID), nullptr);
    EXPECT_EQ(GetDontDestroyOnLoadCount(), 2);
    // The survivors lose the keep flag again; what had it before keeps it.
    EXPECT_EQ(survivor->GetHideFlags() & kDontSave, 0u);
    EXPECT_EQ(survivorAsset->GetHideFlags() & kDontSave, 0u);
    EXPECT_NE(alreadyKept->GetHideFlags() & kDontSave, 0u);
    EXPECT_NE(log.ConsoleText().find("UnloadTime: "), std::string::npos);
    // These objects outlive replacing loads by design or lie outside the level, so the test
    // removes them itself to keep them out of later tests.
    DestroyObjectImmediate(survivor);
    DestroyObjectImmediate(holder);
    DestroyObjectImmediate(alreadyKept);
    Object::DestroyByInstanceID(assetID);
}

// A kept object keeps its chain of parents up to its root, in place, and everything it references
// (components, assets, objects of other hierarchies with their own chains); the other children of
// that chain go with the level.
TEST_F(LevelLoadingTest, AKeptObjectSurvivesWithItsParentChainAndWhatItReferences)
{
    // The name of the object to mark, and the names that must still be alive after the load. A
    // name in the full list below that is missing here must be gone.
    struct Case
    {
        const char* marked;
        std::vector<std::string> survivors;
    };
    // Marking Child A or Grandchild A gives the same set: parents are kept up to the root,
    // children of the marked object stay with it, and the material stays through Grandchild A's
    // component. The two siblings hang off kept parents but are not kept themselves.
    const std::vector<std::string> chainToGrandchild = {"Root A", "Middle A", "Child A", "Grandchild A", "Material"};
    const Case cases[] = {
        {"Root A",
         {"Root A", "Middle A", "Child A", "Grandchild A", "Sibling of middle A", "Sibling of child A", "Material"}},
        {"Child A", chainToGrandchild},
        {"Grandchild A", chainToGrandchild},
        // Child A's component names Child B: Child B's own chain stays, its sibling goes.
        {"Child A's component",
         {"Root A", "Middle A", "Child A", "Grandchild A", "Material", "Root B", "Child B"}},
    };
    const std::vector<std::string> everything = {"Root A",   "Middle A",           "Child A",
                                                 "Grandchild A", "Sibling of middle A", "Sibling of child A",
                                                 "Root B",   "Child B",            "Sibling B", "Material"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.marked);
        LoadLevel("Main", kLoadReplacingLevel);
        std::map<std::string, int32_t> ids;
        // Makes a game object and records its ID under its name. The parent is looked up in the
        // same map, so it has to be made before its children; at() throws for a name not made yet.
        auto make = [&ids](const char* name, const char* parent, const char* component = nullptr) {
            GameObject* gameObject = CreateActiveGameObjectWithComponents(name, "Transform", component, nullptr);
            if (parent != nullptr)
                gameObject->QueryComponent<Transform>()->SetParent(
                    static_cast<GameObject*>(Object::FindByInstanceIDUnlocked(ids.at(parent)))->QueryComponent<Transform>());
            ids[name] = gameObject->GetInstanceID();
            return gameObject;
        };
        GameObject* rootA = make("Root A", nullptr);
        // The offsets add up along the chain: 5+0+1, 0+10+2 and 0+0+3 put Child A at (6, 12, 3) in
        // the world. Losing a parent, or its placement, would shift that position.
        rootA->QueryComponent<Transform>()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
        make("Middle A", "Root A")->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.0f, 10.0f, 0.0f));
        make("Sibling of middle A", "Root A");
        GameObject* childA = make("Child A", "Middle A", "ReferenceProbeComponent");
        childA->QueryComponent<Transform>()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        make("Sibling of child A", "Middle A");
        GameObject* grandchildA = make("Grandchild A", "Child A", "ReferenceProbeComponent");
        make("Root B", nullptr);
        GameObject* childB = make("Child B", "Root B");
        make("Sibling B", "Root B");
        Material* material = CreateObjectFromCode<Material>();
        material->SetName("Material");
        ids["Material"] = material->GetInstanceID();
        // The material belongs to no game object, so this reference is its one way to survive.
        grandchildA->QueryComponent<ReferenceProbeComponent>()->target = PPtr<Object>(material);
        ReferenceProbeComponent* childAComponent = childA->QueryComponent<ReferenceProbeComponent>();
        const bool byComponent = std::string(c.marked) == "Child A's component";
        // Hierarchy B is linked to A in this case alone. In the others nothing refers to it, and
        // all three of its objects must go.
        if (byComponent)
            childAComponent->target = PPtr<Object>(childB);
        ids["Child A's component"] = childAComponent->GetInstanceID();
        MarkDontDestroyOnLoad(Object::FindByInstanceIDUnlocked(ids.at(c.marked)));
        // Taken before the load, to be compared with the position the kept chain gives afterwards.
        const Vector3f childPosition = childA->QueryComponent<Transform>()->GetPosition();

        LoadLevel("Second", kLoadReplacingLevel);
        for (const std::string& name : everything)
        {
            const bool survives = std::find(c.survivors.begin(), c.survivors.end(), name) != c.survivors.end();
            EXPECT_EQ(Object::FindByInstanceIDUnlocked(ids.at(name)) != nullptr, survives) << name;
        }
        EXPECT_EQ(CountGameObjects("Level1 Object "), kLevel1Objects);
        // The chain stands as it was, placed as before, without the children that were not kept.
        auto transformOf = [&ids](const char* name) {
            // Looks the object up anew and reads its Transform without a null check, so it may be
            // used only for names that survive in the case at hand. Root A down to Grandchild A do
            // so in each case.
            return static_cast<GameObject*>(Object::FindByInstanceIDUnlocked(ids.at(name)))->QueryComponent<Transform>();
        };
        Transform* middle = transformOf("Middle A");
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->GetParent(), transformOf("Root A"));
        EXPECT_EQ(transformOf("Child A")->GetParent(), middle);
        EXPECT_EQ(transformOf("Grandchild A")->GetParent(), transformOf("Child A"));
        EXPECT_EQ(transformOf("Child A")->GetPosition(), childPosition);
        // With Root A marked, Middle A keeps both Child A and its sibling, 2 children. In the
        // other cases the sibling is destroyed and must also have left the list, which gives 1.
        EXPECT_EQ(middle->GetChildrenCount(), byComponent || std::string(c.marked) != "Root A" ? 1 : 2);
        EXPECT_EQ(childA->QueryComponent<ReferenceProbeComponent>()->GetInstanceID(), ids.at("Child A's component"));
        if (byComponent)
        {
            EXPECT_EQ(transformOf("Child B")->GetParent(), transformOf("Root B"));
            EXPECT_EQ(transformOf("Root B")->GetChildrenCount(), 1);
            EXPECT_EQ(childAComponent->target.GetInstanceID(), ids.at("Child B"));
        }
        // Kept objects would pass into the next case and blur its name checks. Each name is looked
        // up again because destroying a parent may already have taken the objects below it.
        for (const std::string& name : everything)
            if (Object* object = Object::FindByInstanceIDUnlocked(ids.at(name)); object != nullptr)
                DestroyObjectImmediate(object);
        ResetLoadedLevel(GetLoadedLevelIndex());
    }
}

TEST_F(LevelLoadingTest, EveryActiveGameObjectHearsOfLoadsPausesAndFocus)
{
    GameObject* listener =
        CreateActiveGameObjectWithComponents("Listener", "Transform", "ReferenceProbeComponent", nullptr);
    auto* probe = listener->QueryComponent<ReferenceProbeComponent>();
    // The listener has to live through the replacing load, or there would be no probe left to hear
    // about it.
    MarkDontDestroyOnLoad(listener);
    LoadLevel("Second", kLoadReplacingLevel);
    // Once a load's objects are woken, its broadcasts take their receivers from the active lists.
    EXPECT_TRUE(ActiveListsHoldEveryActiveGameObject());
    LoadLevel("Main", kLoadAdditiveLevel);
    EXPECT_TRUE(ActiveListsHoldEveryActiveGameObject());
    TimeManager& time = GetTimeManager();
    // The two frames after a level load: one holds time, one steps it.
    time.Update();
    time.Update();
    std::vector<float> deltas;
    // Each state is set twice to separate a change from a repeat. Only the changes are announced,
    // so four calls yield two pause messages.
    for (int state : {2, 2, 0, 0})
    {
        SetPlayerPause(state);
        time.Update();
        deltas.push_back(time.GetDeltaTime());
    }
    HandlePlayerFocusChange(false);
    // The list is compared whole, so what is absent counts too: the additive load of Main sends no
    // OnLevelWasLoaded, and pause state 2 reaches the objects as a plain 1.
    EXPECT_EQ(probe->received, (std::vector<std::string>{"OnLevelWasLoaded 1", "OnApplicationPause 1",
                                                          "OnApplicationPause 0", "OnApplicationFocus 0"}));
    // Entries 0 and 2 are the updates right after a change of pause state, into the pause and out
    // of it. The updates after the repeated states are not checked.
    EXPECT_FLOAT_EQ(deltas[0], 0.02f * time.GetTimeScale());
    EXPECT_FLOAT_EQ(deltas[2], 0.02f * time.GetTimeScale());
    EXPECT_EQ(GetPlayerPause(), 0);
    DestroyObjectImmediate(listener);
}

TEST_F(LevelLoadingTest, TheAudioLayerAndTheNetworkManagersHearOfPausesLoadsAndTheQuit)
{
    RecordingAudio audio;
    SetIAudio(&audio);
    // The second 2 changes nothing and must not reach the audio layer, so three calls give just
    // SetPause 1 and SetPause 0.
    for (int state : {2, 2, 0})
        SetPlayerPause(state);
    LoadLevel("Main", kLoadAdditiveLevel);
    LoadLevel("Second", kLoadReplacingLevel);
    const int slots[] = {kNetworkManagerSlot, kMasterServerInterfaceSlot};
    std::vector<GameManager*> previous;
    std::vector<NetworkProbeManager*> probes;
    for (int slot : slots)
    {
        previous.push_back(GetGameManagerBySlot(slot));
        probes.push_back(CreateObjectFromCode<NetworkProbeManager>());
        SetGameManagerSlot(slot, probes.back());
    }
    NotifyApplicationQuit();
    // The recorder lives on this test's stack, so the engine must let go of it before the test
    // returns.
    SetIAudio(nullptr);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"SetPause 1", "SetPause 0", "PauseAllVideoTextures", "StopAllVideoTextures"}));
    for (size_t i = 0; i < probes.size(); ++i)
    {
        EXPECT_EQ(probes[i]->quitNotifications, 1) << slots[i];
        Object::DeleteObject(probes[i]);
        // The slots get back the managers they held before, so later tests do not meet a pointer
        // to a deleted probe.
        SetGameManagerSlot(slots[i], previous[i]);
    }
    // The quit was only played through; the request is cleared so that it does not carry over into
    // the tests that follow.
    GetInputManager().SetQuitRequested(false);
}

TEST_F(LevelLoadingTest, AnAdditiveLoadKeepsTheSceneItsRecordAndItsManagers)
{
    LoadLevel("Second", kLoadReplacingLevel);
    std::vector<GameManager*> managers;
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
        managers.push_back(GetGameManagerBySlot(slot));
    // Capture starts after the replacing load, because that load writes an "UnloadTime: " line
    // itself and the check below expects none.
    LogCapture log;
    LoadLevel("Main", kLoadAdditiveLevel);
    // The record still names Second, index 1, although Main was the last level read. Both levels'
    // objects are live together, 4 and 3.
    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(CountGameObjects("Level1 Object "), kLevel1Objects);
    EXPECT_EQ(CountGameObjects("Level0 Object "), kLevel0Objects);
    // The same pointers are expected, not just filled slots: a manager replaced by an equal one
    // from the added level would fail here.
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GetGameManagerBySlot(slot), managers[static_cast<size_t>(slot - kGlobalManagerSlotCount)]) << slot;
    EXPECT_EQ(log.ConsoleText().find("UnloadTime: "), std::string::npos);
    // The main data's global managers never come from a level load; the added level's lightmap
    // settings are read, merged and dropped, and its other level managers are not read at all.
    EXPECT_EQ(Object::FindObjectsOfClassID(BuildSettings::kClassID, nullptr, false), 1);
    // A second object of a slot's class would be a leftover that the added level brought along, so
    // exactly one may exist.
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(Object::FindObjectsOfClassID(GetManagerSlotClassID(slot), nullptr, false), 1) << slot;
}

// Without the player's completions a level operation integrates no level: what it read joins the
// live objects, woken as any loaded objects are, and the scene, its managers and the loaded
// level's record stay; nothing is unloaded and no one hears of a load.
TEST_F(LevelLoadingTest, WithoutTheLevelCompletionsALevelsObjectsOnlyJoinTheLiveOnes)
{
    LoadLevel("Second", kLoadReplacingLevel);
    // The listener is deliberately not marked to survive. It stays through the three loads below
    // because nothing is unloaded, and goes with the last replacing load.
    GameObject* listener =
        CreateActiveGameObjectWithComponents("Listener", "Transform", "ReferenceProbeComponent", nullptr);
    const int32_t listenerID = listener->GetInstanceID();
    std::vector<GameManager*> managers;
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
        managers.push_back(GetGameManagerBySlot(slot));

    // This is a copy, while the getter gives access to the live hooks. It is put back right after
    // the loads and before the checks, so a fatal failure among those cannot leave later tests
    // without level completions.
    const LevelLoadCompletionHooks installed = GetLevelLoadCompletionHooks();
    ASSERT_NE(installed.completeLevelLoad, nullptr) << "the player's start-up installs its level loading";
    GetLevelLoadCompletionHooks() = {};
    LogCapture log;
    const LevelLoadType types[] = {kLoadReplacingLevel, kLoadAdditiveLevel, kLoadMainData};
    for (LevelLoadType type : types)
        LoadLevel("Main", type);
    GetLevelLoadCompletionHooks() = installed;

    EXPECT_EQ(GetLoadedLevelIndex(), 1);
    EXPECT_EQ(GetLoadedLevelName(), "Second");
    EXPECT_EQ(CountGameObjects("Level1 Object "), kLevel1Objects);
    // Each of the three loads adds its own set of objects and none removes the set before it: 3
    // times 3 makes 9.
    EXPECT_EQ(CountGameObjects("Level0 Object "), 3 * kLevel0Objects);
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GetGameManagerBySlot(slot), managers[static_cast<size_t>(slot - kGlobalManagerSlotCount)]) << slot;
    EXPECT_EQ(log.ConsoleText().find("UnloadTime: "), std::string::npos);
    // The assertion stops the test if the listener is gone, which keeps the next line from reading
    // through a dead pointer.
    ASSERT_EQ(Object::FindByInstanceIDUnlocked(listenerID), listener);
    EXPECT_TRUE(listener->QueryComponent<ReferenceProbeComponent>()->received.empty());

    // The level managers read beside the installed ones are nobody's; the level's objects belong
    // to the scene, which the next replacing load unloads.
    for (int slot = kGlobalManagerSlotCount; slot < kManagerSlotCount; ++slot)
    {
        // The IDs are gathered first and each is then looked up by itself, so destroying an object
        // does not disturb the walk. The one manager that sits in the slot is spared.
        std::vector<int> ids;
        Object::FindInstanceIDsOfClassID(GetManagerSlotClassID(slot), &ids, false);
        for (int id : ids)
            if (Object::FindByInstanceIDUnlocked(id) != GetGameManagerBySlot(slot))
                Object::DestroyByInstanceID(id);
    }
    LoadLevel("Second", kLoadReplacingLevel);
    EXPECT_EQ(CountGameObjects("Level0 Object "), 0);
    EXPECT_EQ(CountGameObjects("Level1 Object "), kLevel1Objects);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(listenerID), nullptr);
}

TEST_F(LevelLoadingTest, ProgressHoldsAtNineTenthsUntilTheLevelMayActivate)
{
    // The operation is built by hand because the shared helper waits until a load is done, while
    // this test has to watch one that is held back.
    std::string levelPath, sharedAssetsPath;
    int index = -1;
    ASSERT_TRUE(ResolveLevelToLoad("Main", -1, levelPath, sharedAssetsPath, index));
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, index, kLoadReplacingLevel, false);
    // Set before the first update step, so the load has no chance to activate the level on its
    // own.
    operation->SetAllowSceneActivation(false);
    float last = 0.0f;
    // Each pass gives the preload manager one step. Progress may stand still between steps but
    // must not fall, hence the comparison with the last value.
    while (operation->GetProgress() < 0.9f)
    {
        PreloadManager::Get().UpdateStep(false);
        const float progress = operation->GetProgress();
        EXPECT_GE(progress, last);
        last = progress;
    }
    // Further steps show that the value is a real hold and not merely a point that progress was
    // passing through.
    for (int i = 0; i < 3; ++i)
        PreloadManager::Get().UpdateStep(false);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    // Activation is allowed before the wait, since the operation stays unfinished as long as it is
    // held back.
    operation->SetAllowSceneActivation(true);
    PreloadManager::Get().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
    operation->Release();
}
}
}
