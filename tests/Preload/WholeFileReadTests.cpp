// A whole file of game objects with transforms, larger than one block of the file reader, read on
// the loading path and integrated: objects that start a block or lie across two are read like the
// rest, so every object comes back as written and nothing is reported.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentFileSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// Game object i at local ID 2i + 1, its transform at 2i + 2, child of node (i - 1) / 3. Names of
// 1 to 40 characters move every later object by amounts that are not multiples of 4, so objects
// meet the block edges at every alignment.
constexpr int kNodes = 600;
std::string NameOf(int i)
{
    return "node " + std::to_string(i) + std::string(size_t(i * 7 % 36), 'x');
}
int ParentOf(int i)
{
    return i == 0 ? -1 : (i - 1) / 3;
}
Vector3f LocalPositionOf(int i)
{
    return Vector3f(float(i), float(i % 11), -float(i % 5));
}

// Writes nodes nodes into "nodes.assets" of folder; false when the file could not be written.
bool WriteNodes(const TemporaryFolder& folder, int nodes)
{
    ContentFileSet files;
    files.AddFile("nodes.assets", folder.File("nodes.assets"));
    std::vector<Transform*> transforms;
    std::vector<GameObject*> gameObjects;
    for (int i = 0; i < nodes; ++i)
    {
        GameObject* gameObject = CreateActiveGameObjectWithComponents(NameOf(i), "Transform", nullptr);
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (ParentOf(i) >= 0)
            transform->SetParent(transforms[size_t(ParentOf(i))]);
        transform->SetLocalPosition(LocalPositionOf(i));
        files.Place(*gameObject, "nodes.assets", 2 * i + 1);
        files.Place(*transform, "nodes.assets", 2 * i + 2);
        gameObjects.push_back(gameObject);
        transforms.push_back(transform);
    }
    const bool written = files.WriteAll(folder.Path());
    DestroyObjectImmediate(gameObjects[0]);
    return written;
}

// Starts the engine with a persistent manager and writes nodes nodes; the file's path, or empty
// when it could not be written.
std::string StartWithNodesFile(const TemporaryFolder& folder, int nodes)
{
    StartEngineForPreloadTests();
    EnsurePersistentManagerForTests();
    return WriteNodes(folder, nodes) ? folder.File("nodes.assets") : std::string();
}

TEST(WholeFileRead, ObjectsAtAndAcrossBlockEdgesLoadAsWritten)
{
    TemporaryFolder folder;
    const std::string path = StartWithNodesFile(folder, kNodes);
    ASSERT_FALSE(path.empty());
    PersistentManager& manager = *GetPersistentManager();
    LogCapture log;
    manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
    manager.IntegrateAllQueuedObjects();
    EXPECT_TRUE(log.Entries().empty()) << log.ConsoleText();

    const auto find = [&](int32_t localID) { return Object::FindByInstanceIDUnlocked(manager.InstanceIDFromPathAndLocalID(path, localID)); };
    for (int i = 0; i < kNodes; ++i)
    {
        SCOPED_TRACE("node " + std::to_string(i));
        auto* gameObject = dynamic_cast<GameObject*>(find(2 * i + 1));
        auto* transform = dynamic_cast<Transform*>(find(2 * i + 2));
        ASSERT_NE(gameObject, nullptr);
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(gameObject->GetName(), NameOf(i));
        EXPECT_EQ(gameObject->QueryComponent<Transform>(), transform);
        EXPECT_EQ(transform->GetLocalPosition(), LocalPositionOf(i));
        const int32_t parentID = ParentOf(i) < 0 ? 0 : manager.InstanceIDFromPathAndLocalID(path, 2 * ParentOf(i) + 2);
        EXPECT_EQ(transform->GetParentInstanceID(), parentID);
        const int firstChild = 3 * i + 1;
        const int children = firstChild >= kNodes ? 0 : std::min(3, kNodes - firstChild);
        ASSERT_EQ(transform->GetChildrenCount(), children);
        for (int c = 0; c < children; ++c)
            EXPECT_EQ(transform->GetChild(c)->GetInstanceID(),
                      manager.InstanceIDFromPathAndLocalID(path, 2 * (firstChild + c) + 2));
    }
    DestroyObjectImmediate(find(1));
    manager.CloseSerializedFile(path);
    manager.ForgetFileObjects(path);
}

// The lists of objects read on the loading path are counted as edits of searches when the objects
// are registered, whichever way that comes: a search made between their read and their
// registration, which found their IDs unresolved, must not be answered from its note afterwards.
TEST(WholeFileRead, ObjectsReadOnTheLoadingPathRaiseTheSearchCountWhenRegistered)
{
    TemporaryFolder folder;
    const std::string path = StartWithNodesFile(folder, 5);
    ASSERT_FALSE(path.empty());
    PersistentManager& manager = *GetPersistentManager();
    const struct
    {
        const char* way;
        std::function<void()> registerSome;
    } ways[] = {
        {"the whole queue at once", [&] { manager.IntegrateAllQueuedObjects(); }},
        {"one taken from the queue by a read",
         [&] { EXPECT_NE(manager.ReadObject(manager.InstanceIDFromPathAndLocalID(path, 4)), nullptr); }},
    };
    for (const auto& way : ways)
    {
        manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
        const uint64_t afterRead = ComponentSearchEdits();
        way.registerSome();
        EXPECT_NE(ComponentSearchEdits(), afterRead) << way.way;
        manager.IntegrateAllQueuedObjects();
        DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(manager.InstanceIDFromPathAndLocalID(path, 1)));
        manager.CloseSerializedFile(path);
        manager.ForgetFileObjects(path);
    }
}

// From a loaded batch's registration until its game objects wake, a walk of the live objects finds
// them active while the active lists do not hold them yet: the broadcast walks until then, and
// takes the lists again once they are woken.
TEST(WholeFileRead, TheBroadcastWalksFromALoadedBatchsRegistrationUntilItsGameObjectsWake)
{
    TemporaryFolder folder;
    const std::string path = StartWithNodesFile(folder, 5);
    ASSERT_FALSE(path.empty());
    PersistentManager& manager = *GetPersistentManager();
    ASSERT_TRUE(ActiveListsHoldEveryActiveGameObject());
    // Read as a level's objects are, not persistent: they can be active in the hierarchy.
    const int32_t localIDs[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int32_t instanceIDs[std::size(localIDs)] = {};
    manager.LoadWholeFileThreaded(path, localIDs, instanceIDs, int(std::size(localIDs)), true, nullptr);
    // Read but not registered: nothing can find them.
    EXPECT_TRUE(ActiveListsHoldEveryActiveGameObject());
    ObjectBuckets buckets;
    manager.ExtractQueuedObjectsIntoBuckets(buckets);
    buckets.RegisterAllInstanceIDs();
    auto* root = dynamic_cast<GameObject*>(Object::FindByInstanceIDUnlocked(instanceIDs[0]));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->IsActiveInHierarchy());
    EXPECT_FALSE(root->IsInActiveList());
    EXPECT_FALSE(ActiveListsHoldEveryActiveGameObject());
    manager.AwakeLoadedBuckets(buckets);
    EXPECT_TRUE(root->IsInActiveList());
    EXPECT_TRUE(ActiveListsHoldEveryActiveGameObject());
    DestroyObjectImmediate(root);
    manager.CloseSerializedFile(path);
    manager.ForgetFileObjects(path);
}
}
}
