// A prefab's hierarchy read on the main thread as one run: whichever of its objects is asked for,
// the same objects come back under the same IDs, each read once and linked as written, while what
// lies outside the hierarchy or in another file still loads only when used.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentFileSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace ovrintest
{
namespace
{
// Local IDs in "prefab.assets": children before their parents. Root's probe names the grandchild's
// game object, later read than the root's own; the grandchild's names the root's transform, closing
// a cycle; the child's names "other.assets"' game object. "Unlinked" shares the file but not the
// hierarchy.
enum PrefabLocal : int32_t
{
    kGrandchild = 1,
    kGrandchildTransform,
    kGrandchildProbe,
    kChild,
    kChildTransform,
    kChildProbe,
    kRoot,
    kRootTransform,
    kRootProbe,
    kUnlinked,
    kUnlinkedTransform,
};
constexpr int32_t kHierarchy[] = {kGrandchild, kGrandchildTransform, kGrandchildProbe, kChild,    kChildTransform,
                                  kChildProbe, kRoot,                kRootTransform,   kRootProbe};
constexpr int32_t kOther = 1, kOtherTransform = 2;

int CountGameObjects(const std::string& name)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfClassID(GameObject::kClassID, &gameObjects, false);
    int count = 0;
    for (Object* object : gameObjects)
        count += name == object->GetName() ? 1 : 0;
    return count;
}

class HierarchyRead : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineForPreloadTests();
        EnsurePersistentManagerForTests();
        ContentFileSet files;
        files.AddFile("prefab.assets", m_Prefab);
        files.AddFile("other.assets", m_Other);
        auto make = [](const char* name, GameObject* parent, bool probe) {
            GameObject* gameObject = CreateActiveGameObjectWithComponents(
                name, "Transform", probe ? "ReferenceProbeComponent" : nullptr, nullptr);
            if (parent != nullptr)
                gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
            return gameObject;
        };
        GameObject* root = make("Root", nullptr, true);
        GameObject* child = make("Child", root, true);
        GameObject* grandchild = make("Grandchild", child, true);
        GameObject* unlinked = make("Unlinked", nullptr, false);
        GameObject* other = make("Other", nullptr, false);
        root->QueryComponent<ReferenceProbeComponent>()->target = PPtr<Object>(grandchild);
        grandchild->QueryComponent<ReferenceProbeComponent>()->target = PPtr<Object>(root->QueryComponent<Transform>());
        child->QueryComponent<ReferenceProbeComponent>()->target = PPtr<Object>(other);
        auto place = [&files](GameObject* gameObject, const char* file, int32_t local) {
            files.Place(*gameObject, file, local);
            files.Place(*gameObject->QueryComponent<Transform>(), file, local + 1);
            if (auto* probe = gameObject->QueryComponent<ReferenceProbeComponent>())
                files.Place(*probe, file, local + 2);
        };
        place(grandchild, "prefab.assets", kGrandchild);
        place(child, "prefab.assets", kChild);
        place(root, "prefab.assets", kRoot);
        place(unlinked, "prefab.assets", kUnlinked);
        place(other, "other.assets", kOther);
        ASSERT_TRUE(files.WriteAll(m_Folder.Path()));
        for (GameObject* gameObject : {root, unlinked, other})
            DestroyObjectImmediate(gameObject);
    }
    void TearDown() override
    {
        for (const std::string* path : {&m_Prefab, &m_Other})
            for (int32_t local = 1; local <= kUnlinkedTransform; ++local)
                if (Object* object = Find(*path, local))
                    DestroyObjectImmediate(object);
        Manager().CloseSerializedFile(m_Prefab);
        Manager().CloseSerializedFile(m_Other);
    }
    static PersistentManager& Manager() { return *GetPersistentManager(); }
    int32_t IDOf(const std::string& path, int32_t local) { return Manager().InstanceIDFromPathAndLocalID(path, local); }
    Object* Find(const std::string& path, int32_t local) { return Object::FindByInstanceIDUnlocked(IDOf(path, local)); }
    template <class T>
    T* FindAs(int32_t local)
    {
        return dynamic_cast<T*>(Find(m_Prefab, local));
    }

    // Every object of the hierarchy once, linked as written; nothing else of either file loaded.
    void ExpectHierarchyAsWritten()
    {
        for (int32_t local : kHierarchy)
            EXPECT_NE(Find(m_Prefab, local), nullptr) << "local ID " << local;
        for (const char* name : {"Root", "Child", "Grandchild"})
            EXPECT_EQ(CountGameObjects(name), 1) << name;
        EXPECT_EQ(Find(m_Prefab, kUnlinked), nullptr);
        EXPECT_EQ(Find(m_Prefab, kUnlinkedTransform), nullptr);
        EXPECT_EQ(Find(m_Other, kOther), nullptr);
        auto* rootTransform = FindAs<Transform>(kRootTransform);
        auto* childTransform = FindAs<Transform>(kChildTransform);
        auto* grandchildTransform = FindAs<Transform>(kGrandchildTransform);
        ASSERT_TRUE(rootTransform != nullptr && childTransform != nullptr && grandchildTransform != nullptr);
        EXPECT_EQ(rootTransform->GetParent(), nullptr);
        EXPECT_EQ(childTransform->GetParent(), rootTransform);
        EXPECT_EQ(grandchildTransform->GetParent(), childTransform);
        ASSERT_EQ(rootTransform->GetChildrenCount(), 1);
        EXPECT_EQ(rootTransform->GetChild(0), childTransform);
        EXPECT_EQ(childTransform->GetChildrenCount(), 1);
        EXPECT_EQ(FindAs<ReferenceProbeComponent>(kRootProbe)->target.GetInstanceID(), IDOf(m_Prefab, kGrandchild));
        EXPECT_EQ(FindAs<ReferenceProbeComponent>(kGrandchildProbe)->target.GetInstanceID(),
                  IDOf(m_Prefab, kRootTransform));
        EXPECT_EQ(FindAs<ReferenceProbeComponent>(kChildProbe)->target.GetInstanceID(), IDOf(m_Other, kOther));
        EXPECT_EQ(FindAs<GameObject>(kRoot)->GetComponentCount(), 2);
        EXPECT_EQ(FindAs<ReferenceProbeComponent>(kGrandchildProbe)->GetGameObjectPtr(), FindAs<GameObject>(kGrandchild));
        EXPECT_FALSE(Manager().HasObjectsToIntegrate());
    }
    // The child's three objects read on a loading thread and left queued.
    void QueueTheChildOnALoadingThread()
    {
        const int32_t locals[] = {kChild, kChildTransform, kChildProbe};
        int32_t ids[3] = {};
        std::thread loader([&] { Manager().LoadWholeFileThreaded(m_Prefab, locals, ids, 3, false, nullptr); });
        loader.join();
        EXPECT_TRUE(Manager().HasObjectsToIntegrate());
        EXPECT_EQ(Find(m_Prefab, kChild), nullptr);
    }

    TemporaryFolder m_Folder;
    std::string m_Prefab = m_Folder.File("prefab.assets");
    std::string m_Other = m_Folder.File("other.assets");
};

TEST_F(HierarchyRead, AnyObjectOfTheHierarchyBringsTheSameObjectsLinkedAsWritten)
{
    struct Case
    {
        const char* name;
        std::function<void()> before;
        int32_t asked;
    };
    const Case cases[] = {
        {"the root", nullptr, kRoot},
        {"a child's transform", nullptr, kChildTransform},
        {"a component read after its game object", nullptr, kRootProbe},
        {"the child queued by the loading thread", [this] { QueueTheChildOnALoadingThread(); }, kRoot},
        {"the child live already",
         [this] {
             QueueTheChildOnALoadingThread();
             Manager().IntegrateAllQueuedObjects();
         },
         kRoot},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        LogCapture log;
        Object* asked = Manager().ReadObject(IDOf(m_Prefab, c.asked));
        EXPECT_EQ(asked, Find(m_Prefab, c.asked));
        EXPECT_TRUE(log.Entries().empty()) << log.ConsoleText();
        ExpectHierarchyAsWritten();
        // Used, the other file's object loads then.
        EXPECT_NE(FindAs<ReferenceProbeComponent>(kChildProbe)->target.Resolve(), nullptr);
        TearDown();
    }
}

TEST_F(HierarchyRead, AnObjectAReadAsksForBeforeItsTurnIsReadOnce)
{
    // The first probe read asks for every object of the hierarchy at once, as a script's fields
    // would: those still waiting for their turn in the run are read then, and not again.
    std::vector<Object*> answers;
    ReferenceProbeComponent::OnRead() = [&] {
        if (answers.empty())
            for (int32_t local : kHierarchy)
                answers.push_back(Manager().ReadObject(IDOf(m_Prefab, local)));
    };
    LogCapture log;
    Object* root = Manager().ReadObject(IDOf(m_Prefab, kRoot));
    ReferenceProbeComponent::OnRead() = nullptr;
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(answers.size(), std::size(kHierarchy));
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], Find(m_Prefab, kHierarchy[i])) << "local ID " << kHierarchy[i];
    EXPECT_TRUE(log.Entries().empty()) << log.ConsoleText();
    ExpectHierarchyAsWritten();
}

TEST_F(HierarchyRead, AComponentDestroyedInItsFileIsReportedAndLeftOutAsBefore)
{
    Manager().ForgetObject(IDOf(m_Prefab, kChildProbe), 1);
    LogCapture log;
    ASSERT_NE(Manager().ReadObject(IDOf(m_Prefab, kRoot)), nullptr);
    EXPECT_EQ(log.CountMessagesContaining("could not be loaded when loading game object. Cleaning up!"), 1u)
        << log.ConsoleText();
    EXPECT_EQ(Find(m_Prefab, kChildProbe), nullptr);
    ASSERT_NE(FindAs<GameObject>(kChild), nullptr);
    EXPECT_EQ(FindAs<GameObject>(kChild)->GetComponentCount(), 1);
    EXPECT_EQ(FindAs<Transform>(kGrandchildTransform)->GetParent(), FindAs<Transform>(kChildTransform));
}

TEST_F(HierarchyRead, AComponentAReadAsksForIsCheckedAgainstItsOwnerWithoutReadingItsSiblings)
{
    // "Pair" lists a transform, a mesh filter and a probe, the probe before the filter in the file;
    // its child's probe, read in between, asks for the pair's probe as a script's field would. The
    // probe's owner is live then and the filter still waits for its turn in the run: the check that
    // the owner lists the probe must not read the filter out of turn.
    enum PairLocal : int32_t
    {
        kPair = 1,
        kPairTransform,
        kChildGameObject,
        kChildGameObjectTransform,
        kAskingProbe,
        kSecondComponent,
        kFirstComponent,
    };
    const std::string path = m_Folder.File("pair.assets");
    {
        ContentFileSet files;
        files.AddFile("pair.assets", path);
        GameObject* pair = CreateActiveGameObjectWithComponents("Pair", "Transform", "MeshFilter",
                                                                "ReferenceProbeComponent", nullptr);
        GameObject* child = CreateActiveGameObjectWithComponents("PairChild", "Transform", "ReferenceProbeComponent", nullptr);
        child->QueryComponent<Transform>()->SetParent(pair->QueryComponent<Transform>());
        ASSERT_EQ(pair->GetComponentCount(), 3);
        files.Place(*pair, "pair.assets", kPair);
        files.Place(*pair->GetComponentAtIndex(0), "pair.assets", kPairTransform);
        files.Place(*pair->GetComponentAtIndex(1), "pair.assets", kFirstComponent);
        files.Place(*pair->GetComponentAtIndex(2), "pair.assets", kSecondComponent);
        files.Place(*child, "pair.assets", kChildGameObject);
        files.Place(*child->GetComponentAtIndex(0), "pair.assets", kChildGameObjectTransform);
        files.Place(*child->GetComponentAtIndex(1), "pair.assets", kAskingProbe);
        ASSERT_TRUE(files.WriteAll(m_Folder.Path()));
        DestroyObjectImmediate(pair);
    }
    auto live = [&](int32_t local) { return Object::FindByInstanceIDUnlocked(IDOf(path, local)); };
    Object* asked = nullptr;
    bool ownerLiveWhenAsked = false;
    bool firstComponentReadByTheCheck = false;
    ReferenceProbeComponent::OnRead() = [&] {
        if (asked != nullptr || live(kSecondComponent) != nullptr)
            return;
        ownerLiveWhenAsked = live(kPair) != nullptr && live(kFirstComponent) == nullptr;
        asked = Manager().ReadObject(IDOf(path, kSecondComponent));
        firstComponentReadByTheCheck = live(kFirstComponent) != nullptr;
    };
    LogCapture log;
    Object* read = Manager().ReadObject(IDOf(path, kPair));
    ReferenceProbeComponent::OnRead() = nullptr;

    ASSERT_TRUE(ownerLiveWhenAsked);
    EXPECT_NE(asked, nullptr);
    EXPECT_FALSE(firstComponentReadByTheCheck);
    // The run still reads the first probe at its turn, and every link is as written.
    auto* pair = ObjectCast<GameObject>(read);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetComponentCount(), 3);
    EXPECT_EQ(pair->GetComponentAtIndex(1), live(kFirstComponent));
    EXPECT_EQ(pair->GetComponentAtIndex(2), asked);
    EXPECT_EQ(static_cast<Component*>(asked)->GetGameObjectPtr(), pair);
    EXPECT_EQ(CountGameObjects("Pair"), 1);
    EXPECT_TRUE(log.Entries().empty()) << log.ConsoleText();
    for (int32_t local = kPair; local <= kFirstComponent; ++local)
        EXPECT_NE(live(local), nullptr) << "local ID " << local;
    DestroyObjectImmediate(pair);
    Manager().CloseSerializedFile(path);
}

TEST_F(HierarchyRead, AnAssetItsWakeUpDestroysIsNotHandedOut)
{
    // An asset is read on its own: the reader hands out what its wake-up left alive.
    const std::string path = m_Folder.File("asset.assets");
    {
        ContentFileSet files;
        files.AddFile("asset.assets", path);
        ReferenceProbeAsset* asset = CreateObjectFromCode<ReferenceProbeAsset>();
        files.Place(*asset, "asset.assets", 1);
        ASSERT_TRUE(files.WriteAll(m_Folder.Path()));
        DestroyObjectImmediate(asset);
    }
    int woken = 0;
    ReferenceProbeAsset::OnAfterLoad() = [&woken](ReferenceProbeAsset& asset) {
        ++woken;
        DestroyObjectImmediate(&asset);
    };
    Object* read = Manager().ReadObject(IDOf(path, 1));
    ReferenceProbeAsset::OnAfterLoad() = nullptr;
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(IDOf(path, 1)), nullptr);
    Manager().CloseSerializedFile(path);
}
}
}
