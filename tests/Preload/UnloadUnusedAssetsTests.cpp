/*
 * Checks which objects CollectAndUnloadUnusedAssets destroys and which it keeps. The tests build
 * small graphs from the probe classes, text assets and game objects, note the instance IDs, run a
 * pass and then ask by ID what is still in memory. File-backed assets are also loaded through the
 * persistent manager, to show that an unloaded one can come back and that large IDs are followed.
 * The last test sends the unload through the PreloadManager queue behind an operation it holds at
 * a gate. A pass covers every object in the process, so objects left over from other tests can be
 * destroyed along with the victims.
 */
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Persistent/UnloadUnusedAssets.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentFileSet.h"

#include <gtest/gtest.h>

namespace ovrintest
{
namespace
{
// Takes an ID rather than a pointer, since after a pass the pointer may refer to a destroyed
// object. The lookup doesn't load, so it can't bring an unloaded asset back.
bool IsLive(int32_t id)
{
    return Object::FindByInstanceIDUnlocked(id) != nullptr;
}

class UnloadUnusedAssetsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineForPreloadTests();
        EnsurePersistentManagerForTests();
    }
};

TEST_F(UnloadUnusedAssetsTest, KeepsWhatRootsReachAndDestroysTheRest)
{
    TextAsset* unreferenced = CreateObjectFromCode<TextAsset>();
    TextAsset* kept = CreateObjectFromCode<TextAsset>();
    // Nothing refers to this asset; the flag alone keeps it through both passes.
    kept->SetHideFlags(kDontSave);
    TextAsset* fromAsset = CreateObjectFromCode<TextAsset>();
    TextAsset* onlyFromResources = CreateObjectFromCode<TextAsset>();
    // A scene component is a root; an asset it refers to is kept, and so is what that asset refers to.
    ReferenceProbeComponent* component = CreateObjectFromCode<ReferenceProbeComponent>();
    ReferenceProbeAsset* asset = CreateObjectFromCode<ReferenceProbeAsset>();
    component->target = PPtr<Object>(asset);
    asset->target = PPtr<Object>(fromAsset);
    // The resource manager is a leaf: being listed keeps nothing alive.
    ResourceManager* resources = CreateObjectFromCode<ResourceManager>();
    resources->AddResource("only/from/resources", onlyFromResources);
    resources->SetHideFlags(kDontSave);

    // The IDs are collected before the pass because the victims' pointers can't be used after it.
    const std::vector<int32_t> survivors = {kept->GetInstanceID(), component->GetInstanceID(), asset->GetInstanceID(),
                                            fromAsset->GetInstanceID(), resources->GetInstanceID()};
    const std::vector<int32_t> victims = {unreferenced->GetInstanceID(), onlyFromResources->GetInstanceID()};
    LogCapture log;
    // Asking for the base class counts every object; with null for the list only the number is
    // returned.
    const int before = Object::FindObjectsOfClassID(Object::kClassID, nullptr, false);
    CollectAndUnloadUnusedAssets(true);
    const int after = Object::FindObjectsOfClassID(Object::kClassID, nullptr, false);
    for (int32_t id : survivors)
        EXPECT_TRUE(IsLive(id)) << id;
    for (int32_t id : victims)
        EXPECT_FALSE(IsLive(id)) << id;
    // The two victims are the least that must go. Leftovers of other tests may be destroyed in the
    // same pass, so an exact number would depend on what ran before.
    EXPECT_GE(before - after, 2);
    // A pass leaves no mark behind: what the next one no longer reaches goes.
    component->target = PPtr<Object>();
    CollectAndUnloadUnusedAssets(true);
    for (int32_t id : {kept->GetInstanceID(), component->GetInstanceID(), resources->GetInstanceID()})
        EXPECT_TRUE(IsLive(id)) << id << " after a second pass";
    // These are asset and fromAsset. The component was the only way to reach the first, and the
    // first the only way to reach the second, so clearing one reference removes both.
    for (int32_t id : {survivors[2], survivors[3]})
        EXPECT_FALSE(IsLive(id)) << id << " after a second pass";
    // Both numbers belong to the first pass, although the log now holds the output of two.
    EXPECT_NE(log.ConsoleText().find(FormatLogMessage(
                  "\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", before - after, after)),
              std::string::npos);
    EXPECT_NE(log.ConsoleText().find("Total: "), std::string::npos);
    EXPECT_NE(log.ConsoleText().find(" ms  DeleteObjects: "), std::string::npos);
    // Two of the five went in the second pass, so each is checked before it is destroyed.
    for (int32_t id : survivors)
        if (IsLive(id))
            Object::DestroyByInstanceID(id);
}

// A hierarchy that stands for a prefab read from a file: a game object with its transform and a
// child game object with its own transform, all persistent.
std::vector<int32_t> MakePersistentHierarchy(const char* name)
{
    GameObject* parent = CreateGameObjectWithComponentList(name, 0, 0, "Transform", nullptr);
    GameObject* child = CreateGameObjectWithComponentList(std::string(name) + " child", 0, 0, "Transform", nullptr);
    // Joining the transforms is what makes the two game objects one hierarchy.
    child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    // Callers rely on this order: index 0 is the parent game object, which they refer to and
    // destroy.
    std::vector<int32_t> ids = {parent->GetInstanceID(), parent->QueryComponent<Transform>()->GetInstanceID(),
                                child->GetInstanceID(), child->QueryComponent<Transform>()->GetInstanceID()};
    // The flag makes the collection treat these as loaded assets; without it they would count as
    // scene objects, which are kept even when nothing refers to them.
    for (int32_t id : ids)
        Object::FindByInstanceIDUnlocked(id)->SetPersistentFlag(true);
    return ids;
}

TEST_F(UnloadUnusedAssetsTest, PersistentHierarchiesLiveOrGoAsAWhole)
{
    const std::vector<int32_t> reached = MakePersistentHierarchy("reached");
    const std::vector<int32_t> unreached = MakePersistentHierarchy("unreached");
    // A scene game object and transform are never unloaded, even when nothing refers to them.
    GameObject* scene = CreateGameObjectWithComponentList("scene", 0, 0, "Transform", nullptr);
    const std::vector<int32_t> sceneIDs = {scene->GetInstanceID(), scene->QueryComponent<Transform>()->GetInstanceID()};
    ReferenceProbeComponent* root = CreateObjectFromCode<ReferenceProbeComponent>();
    // Only the parent game object is referenced. Its transform, the child and the child's
    // transform must survive because the pass follows the hierarchy from there.
    root->target = PPtr<Object>(Object::FindByInstanceIDUnlocked(reached[0]));
    // A script asset (a behaviour without a game object) is no root; one on a game object is.
    MonoBehaviour* scriptAsset = CreateObjectFromCode<MonoBehaviour>();
    const int32_t scriptAssetID = scriptAsset->GetInstanceID();
    GameObject* holder = CreateGameObjectWithComponentList("holder", 0, 0, "Transform", "MonoBehaviour", nullptr);
    const int32_t attachedID = holder->QueryComponent<MonoBehaviour>()->GetInstanceID();
    // An asset bundle is a root even when nothing refers to it.
    const int32_t bundleID = CreateObjectFromCode<AssetBundle>()->GetInstanceID();

    CollectAndUnloadUnusedAssets(true);
    for (int32_t id : reached)
        EXPECT_TRUE(IsLive(id)) << id;
    for (int32_t id : unreached)
        EXPECT_FALSE(IsLive(id)) << id;
    for (int32_t id : sceneIDs)
        EXPECT_TRUE(IsLive(id)) << id;
    EXPECT_FALSE(IsLive(scriptAssetID));
    EXPECT_TRUE(IsLive(attachedID));
    EXPECT_TRUE(IsLive(bundleID));

    Object::DestroyByInstanceID(root->GetInstanceID());
    Object::DestroyByInstanceID(bundleID);
    // Destroying needs live pointers, so the objects are looked up again by ID.
    for (int32_t id : {reached[0], sceneIDs[0], holder->GetInstanceID()})
        DestroyGameObjectImmediate(*static_cast<GameObject*>(Object::FindByInstanceIDUnlocked(id)));
}

TEST_F(UnloadUnusedAssetsTest, UnloadedFileObjectsReadAgainOnTheirNextReference)
{
    TemporaryFolder folder;
    {
        ContentFileSet files;
        files.AddFile("assets", folder.File("assets"));
        TextAsset* text = CreateObjectFromCode<TextAsset>();
        files.Place(*text, "assets", 5);
        ASSERT_TRUE(files.WriteAll(folder.Path()));
        Object::DeleteObject(text);
    }
    const int32_t id = GetPersistentManager()->InstanceIDFromPathAndLocalID(folder.File("assets"), 5);
    ASSERT_NE(LoadPersistentObject(id), nullptr);
    // Nothing refers to the loaded text, so the pass destroys it. The link from file and local ID
    // 5 to the instance ID remains, which is why the next load gives an object with the same ID.
    CollectAndUnloadUnusedAssets(true);
    EXPECT_FALSE(IsLive(id));
    Object* again = LoadPersistentObject(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), id);
    Object::DestroyByInstanceID(id);
}

TEST_F(UnloadUnusedAssetsTest, ReferencesReachFileObjectsWithLargeInstanceIDs)
{
    // Past the direct table's limit positive IDs are found through the hash map instead.
    TemporaryFolder folder;
    {
        ContentFileSet files;
        files.AddFile("assets", folder.File("assets"));
        std::vector<TextAsset*> texts;
        for (int32_t local : {1, 2})
        {
            texts.push_back(CreateObjectFromCode<TextAsset>());
            files.Place(*texts.back(), "assets", local);
        }
        ASSERT_TRUE(files.WriteAll(folder.Path()));
        for (TextAsset* text : texts)
            Object::DeleteObject(text);
    }
    // This must come before the two lookups below, which give the file's assets their IDs: numbers
    // handed out from now on lie past 70000.
    GetPersistentManager()->GetRemapper().ReserveInstanceIDsUpTo(70000);
    const int32_t referenced = GetPersistentManager()->InstanceIDFromPathAndLocalID(folder.File("assets"), 1);
    const int32_t unreferenced = GetPersistentManager()->InstanceIDFromPathAndLocalID(folder.File("assets"), 2);
    // If the reservation had no effect, the test would pass with small IDs without covering the
    // case it is for, so it stops here instead.
    ASSERT_GT(referenced, 64000);
    ASSERT_NE(LoadPersistentObject(referenced), nullptr);
    ASSERT_NE(LoadPersistentObject(unreferenced), nullptr);
    ReferenceProbeComponent* root = CreateObjectFromCode<ReferenceProbeComponent>();
    root->target = PPtr<Object>(Object::FindByInstanceIDUnlocked(referenced));
    CollectAndUnloadUnusedAssets(true);
    EXPECT_TRUE(IsLive(referenced));
    // The unreferenced asset has a large ID too, so the other one survives because of its
    // reference and not because large IDs are skipped.
    EXPECT_FALSE(IsLive(unreferenced));
    Object::DestroyByInstanceID(root->GetInstanceID());
    Object::DestroyByInstanceID(referenced);
}

TEST_F(UnloadUnusedAssetsTest, QueuedUnloadRunsAfterTheOperationsBeforeIt)
{
    Journal journal;
    TextAsset* unreferenced = CreateObjectFromCode<TextAsset>();
    const int32_t id = unreferenced->GetInstanceID();
    auto* earlier = new RecordingOperation(journal, "earlier");
    // Set before the operation is queued, since Perform reads it on another thread.
    earlier->holdPerform = true;
    PreloadManager::Get().AddToQueue(earlier);
    UnloadUnusedAssetsOperation* unload = UnloadUnusedAssetsOperation::Start();
    PreloadManager::Get().UpdateStep(false);
    // The first step only gets the earlier operation going; this waits until its Perform is really
    // running. The second step then has the chance to run the unload and must not take it while
    // the earlier operation is held.
    earlier->started.acquire();
    PreloadManager::Get().UpdateStep(false);
    EXPECT_TRUE(IsLive(id));
    EXPECT_FALSE(unload->IsDone());
    // The gate has to open before the wait below, which would otherwise never return.
    earlier->gate.release();
    PreloadManager::Get().WaitForAllOperations();
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(IsLive(id));
    // Gives back the test's own references, and only after the last IsDone call, because the
    // operations may be destroyed here.
    earlier->Release();
    unload->Release();
}
}
}
