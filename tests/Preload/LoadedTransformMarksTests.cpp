#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Preload/PreloadTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/ContentFileSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
// "a.assets": root 1 -> {mid 2, older 5}; mid -> {leaf 3, older 4}. "b.assets": older 4 (local 1)
// -> {older 6 (local 3)}, older 5 (local 2). b.assets is loaded while a.assets is missing, so its
// transforms are live and woken, their parents not found, when a.assets appears and is loaded whole.
constexpr int kTransforms = 6;
const char* const kFileOf[kTransforms + 1] = {"", "a.assets", "a.assets", "a.assets", "b.assets", "b.assets", "b.assets"};
const int32_t kLocalIDOf[kTransforms + 1] = {0, 1, 2, 3, 1, 2, 3};
const int kParentOf[kTransforms + 1] = {0, 0, 1, 2, 2, 1, 4};
const Vector3f kLocalPositionOf[kTransforms + 1] = {{}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {0, 0, 4}, {0, 5, 0}, {6, 0, 0}};

class LoadedTransformMarksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartEngineForPreloadTests();
        EnsurePersistentManagerForTests();
    }
    // Writes both files; mid's stored x is midStoredX.
    void WriteFiles(float midStoredX)
    {
        ContentFileSet files;
        for (const char* name : {"a.assets", "b.assets"})
            files.AddFile(name, folder.File(name));
        Transform* written[kTransforms + 1] = {};
        for (int i = 1; i <= kTransforms; ++i)
        {
            written[i] = CreateObjectFromCode<Transform>();
            Vector3f local = kLocalPositionOf[i];
            if (i == 2)
                local.x = midStoredX;
            written[i]->SetLocalPositionWithoutNotify(local);
        }
        for (int i = 2; i <= kTransforms; ++i)
        {
            written[i]->SetParentInternal(written[kParentOf[i]]);
            written[kParentOf[i]]->GetChildrenInternal().PushBack(LazyRef<Transform>(written[i]));
        }
        for (int i = 1; i <= kTransforms; ++i)
            files.Place(*written[i], kFileOf[i], kLocalIDOf[i]);
        ASSERT_TRUE(files.WriteAll(folder.Path()));
        for (int i = 1; i <= kTransforms; ++i)
            Object::DeleteObject(written[i]);
    }
    int32_t IDOf(int i) { return GetPersistentManager()->InstanceIDFromPathAndLocalID(folder.File(kFileOf[i]), kLocalIDOf[i]); }
    Transform* Find(int i) { return dynamic_cast<Transform*>(Object::FindByInstanceIDUnlocked(IDOf(i))); }

    TemporaryFolder folder;
};

// A load wakes each new transform on its own: the marks of a new child's read stand for its
// subtree until that child wakes. Transforms already live that name a new one as parent are older:
// the new parent's wake-up marks their subtrees. Whatever runs between the root's wake-up and mid's,
// every transform ends changed, with world values made from the repaired ones.
TEST_F(LoadedTransformMarksTest, EachWakeUpMarksWhatItMustAndOlderTransformsBelowAreMarked)
{
    struct Case
    {
        const char* name;
        float midStoredX; // not finite: mid's repair zeroes it, which changes what caches made before give
        std::function<void(Transform& leaf, Transform& olderBelowMid)> between;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, [](Transform&, Transform&) {}},
        {"a matrix made below, then a cleared mark", 0,
         [](Transform& leaf, Transform&)
         {
             Matrix4x4f world;
             leaf.GetLocalToWorldMatrix(world);
             leaf.SetHasChanged(false);
         }},
        {"the older transform's matrix made under its new parent, then a cleared mark", 0,
         [](Transform&, Transform& older)
         {
             Matrix4x4f world;
             older.GetLocalToWorldMatrix(world);
             older.SetHasChanged(false);
         }},
        {"a matrix made below a parent its repair then changes", std::numeric_limits<float>::infinity(),
         [](Transform& leaf, Transform&)
         {
             Matrix4x4f world;
             leaf.GetLocalToWorldMatrix(world);
         }},
    };
    PersistentManager& manager = *GetPersistentManager();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteFiles(test.midStoredX);
        // Identities in the files' order: the load wakes the root, then mid, then the leaf.
        for (int i = 1; i <= kTransforms; ++i)
            IDOf(i);
        const std::string a = folder.File("a.assets"), hidden = a + ".away";
        ASSERT_EQ(std::rename(a.c_str(), hidden.c_str()), 0);
        LogCapture log;
        manager.LoadWholeFileThreaded(folder.File("b.assets"), nullptr, nullptr, -1, false, nullptr);
        manager.IntegrateAllQueuedObjects();
        // Their marks cleared; one has its matrix made, the others not (older 4 is as invalid as a
        // new child, but is not one: its own wake-up is over).
        for (int i : {4, 5, 6})
        {
            Transform* older = Find(i);
            ASSERT_NE(older, nullptr);
            if (i == 5)
            {
                Matrix4x4f world;
                older->GetLocalToWorldMatrix(world);
            }
            older->SetHasChanged(false);
        }
        ASSERT_EQ(std::rename(hidden.c_str(), a.c_str()), 0);
        // As IntegrateAllQueuedObjects, with a step between two wake-ups.
        manager.LoadWholeFileThreaded(a, nullptr, nullptr, -1, false, nullptr);
        ObjectBuckets buckets;
        manager.Lock();
        manager.ExtractQueuedObjectsIntoBuckets(buckets);
        manager.Unlock();
        buckets.RegisterAllInstanceIDs();
        Transform* transforms[kTransforms + 1] = {};
        for (int i = 1; i <= kTransforms; ++i)
        {
            transforms[i] = Find(i);
            ASSERT_NE(transforms[i], nullptr) << i;
        }
        ASSERT_LT(IDOf(1), IDOf(2));
        ASSERT_LT(IDOf(2), IDOf(3));
        WakeLoadedObject(*transforms[1], kAfterLoadReadOnLoadingThread);
        test.between(*transforms[3], *transforms[4]);
        WakeLoadedObject(*transforms[2], kAfterLoadReadOnLoadingThread);
        WakeLoadedObject(*transforms[3], kAfterLoadReadOnLoadingThread);

        for (int i = 1; i <= kTransforms; ++i)
        {
            Transform& transform = *transforms[i];
            EXPECT_EQ(transform.GetParent(), i == 1 ? nullptr : transforms[kParentOf[i]]) << i;
            EXPECT_TRUE(transform.GetHasChanged()) << i;
            Vector3f expected(0, 0, 0);
            for (int level = i; level != 0; level = kParentOf[level])
                expected += kLocalPositionOf[level];
            Matrix4x4f world;
            transform.GetLocalToWorldMatrix(world);
            for (const Vector3f& found : {world.GetPosition(), transform.GetPosition()})
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(found[axis], expected[axis]) << i << ", axis " << axis;
        }
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        for (int i = 1; i <= kTransforms; ++i)
            Object::DestroyByInstanceID(IDOf(i));
        for (const char* name : {"a.assets", "b.assets"})
        {
            manager.CloseSerializedFile(folder.File(name));
            manager.ForgetFileObjects(folder.File(name));
        }
    }
}

// A parent's load repair judges its children from what their reads recorded, without visiting
// them, only while that still holds: whatever runs between the registration and the parent's
// wake-up (here: before it) may change a child's link, marks or life, and the repair and the marks
// then come out as a visit of each child gives them.
TEST(LoadedChildList, TheRepairAndTheMarksHoldWhateverRanBeforeTheParentWoke)
{
    StartEngineForPreloadTests();
    EnsurePersistentManagerForTests();
    constexpr int kChildren = 4; // locals 2 to 5 below the parent, local 1
    struct Case
    {
        const char* name;
        std::vector<int> listed; // the parent's stored entries, by local ID
        std::function<void(Transform* const* transforms)> before;
        std::function<void(Transform* const* transforms)> afterParentWoke;
        size_t otherParent, repeated;
        std::vector<int> kept; // the parent's children in the end
        size_t loops = 0;
        std::function<void(Transform* const* transforms)> atEnd = nullptr;
    };
    const auto nothing = [](Transform* const*) {};
    const std::vector<Case> cases = {
        {"sound, in ID order", {2, 3, 4, 5}, nothing, nothing, 0, 0, {2, 3, 4, 5}},
        {"sound, out of ID order", {4, 2, 5, 3}, nothing, nothing, 0, 0, {4, 2, 5, 3}},
        {"a child listed twice", {2, 3, 2, 4, 5}, nothing, nothing, 0, 1, {2, 3, 4, 5}},
        {"a child's link set to a sibling", {2, 3, 4, 5}, [](Transform* const* t) { t[3]->SetParentInternal(t[2]); },
         nothing, 1, 0, {2, 4, 5}},
        {"a child's matrix made", {2, 3, 4, 5},
         [](Transform* const* t)
         {
             Matrix4x4f world;
             t[4]->GetLocalToWorldMatrix(world);
         },
         [](Transform* const* t) { EXPECT_FALSE(t[4]->IsCacheValid()) << "the parent's wake-up walks it"; }, 0, 0,
         {2, 3, 4, 5}},
        {"a child's changed mark cleared", {2, 3, 4, 5}, [](Transform* const* t) { t[5]->SetHasChanged(false); },
         [](Transform* const* t) { EXPECT_TRUE(t[5]->GetHasChanged()) << "the parent's wake-up walks it"; }, 0, 0,
         {2, 3, 4, 5}},
        // What the parent's acceptance vouches for at its children's wakes stops holding.
        {"a hierarchy edit between the parent's wake and its children's", {2, 3, 4, 5}, nothing,
         [](Transform* const* t) { t[1]->SetParentInternal(nullptr); }, 0, 0, {2, 3, 4, 5}},
        {"the parent's list edited before its children woke", {2, 3, 4, 5}, nothing,
         [](Transform* const* t)
         {
             t[1]->GetChildrenInternal().Erase(1);
             t[1]->ChildrenChangedFrom(1);
         }, 0, 0, {2, 4, 5, 3}},
        {"the parent linked below its child before its children woke", {2, 3, 4, 5}, nothing,
         [](Transform* const* t) { t[1]->SetParentInternal(t[2]); }, 0, 0, {2, 3, 4, 5}, 1},
        {"a child moved below a sibling before its wake", {2, 3, 4, 5}, nothing,
         [](Transform* const* t) { EXPECT_TRUE(t[3]->SetParent(t[2])); }, 0, 0, {2, 4, 5}, 0,
         [](Transform* const* t)
         {
             EXPECT_EQ(t[3]->GetParent(), t[2]);
             ASSERT_EQ(t[2]->GetChildrenCount(), 1);
             EXPECT_EQ(t[2]->GetChild(0), t[3]);
         }},
        {"the parent destroyed before its children woke", {2, 3, 4, 5}, nothing,
         [](Transform* const* t) { Object::DeleteObject(t[1]); }, 0, 0, {}, 0,
         [](Transform* const* t)
         {
             ASSERT_EQ(t[1], nullptr) << "not loaded again";
             for (int local = 2; local <= kChildren + 1; ++local)
                 EXPECT_EQ(t[local]->GetParent(), nullptr) << local;
         }},
    };
    PersistentManager& manager = *GetPersistentManager();
    TemporaryFolder folder;
    const std::string path = folder.File("c.assets");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        {
            ContentFileSet files;
            files.AddFile("c.assets", path);
            Transform* written[kChildren + 2] = {};
            for (int local = 1; local <= kChildren + 1; ++local)
                written[local] = CreateObjectFromCode<Transform>();
            for (int local = 2; local <= kChildren + 1; ++local)
                written[local]->SetParentInternal(written[1]);
            for (int local : test.listed)
                written[1]->GetChildrenInternal().PushBack(LazyRef<Transform>(written[local]));
            for (int local = 1; local <= kChildren + 1; ++local)
                files.Place(*written[local], "c.assets", local);
            ASSERT_TRUE(files.WriteAll(folder.Path()));
            for (int local = 1; local <= kChildren + 1; ++local)
                Object::DeleteObject(written[local]);
        }
        const auto idOf = [&](int local) { return manager.InstanceIDFromPathAndLocalID(path, local); };
        for (int local = 1; local <= kChildren + 1; ++local)
            idOf(local);
        LogCapture log;
        manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
        ObjectBuckets buckets;
        manager.Lock();
        manager.ExtractQueuedObjectsIntoBuckets(buckets);
        manager.Unlock();
        buckets.RegisterAllInstanceIDs();
        Transform* transforms[kChildren + 2] = {};
        for (int local = 1; local <= kChildren + 1; ++local)
        {
            transforms[local] = dynamic_cast<Transform*>(Object::FindByInstanceIDUnlocked(idOf(local)));
            ASSERT_NE(transforms[local], nullptr) << local;
        }
        test.before(transforms);
        WakeLoadedObject(*transforms[1], kAfterLoadReadOnLoadingThread);
        test.afterParentWoke(transforms);
        for (int local = 2; local <= kChildren + 1; ++local)
            WakeLoadedObject(*transforms[local], kAfterLoadReadOnLoadingThread);
        transforms[1] = dynamic_cast<Transform*>(Object::FindByInstanceIDUnlocked(idOf(1)));
        if (test.atEnd)
            test.atEnd(transforms);

        EXPECT_EQ(log.CountMessagesContaining("CheckConsistency: Transform parent chain loops back"), test.loops)
            << log.ConsoleText();
        EXPECT_EQ(log.CountMessagesContaining("CheckConsistency: Transform child has another parent"), test.otherParent)
            << log.ConsoleText();
        EXPECT_EQ(log.CountMessagesContaining("CheckConsistency: Transform child is linked multiple times"),
                  test.repeated)
            << log.ConsoleText();
        EXPECT_EQ(log.CountMessagesContaining("can't be loaded"), 0u) << log.ConsoleText();
        // A parent destroyed is checked by its case alone.
        if (transforms[1] != nullptr)
        {
            Transform& parent = *transforms[1];
            EXPECT_EQ(parent.GetParent(), nullptr);
            ASSERT_EQ(parent.GetChildrenCount(), int(test.kept.size()));
            for (size_t i = 0; i < test.kept.size(); ++i)
            {
                Transform* child = transforms[test.kept[i]];
                EXPECT_EQ(parent.GetChild(int(i)), child) << i;
                EXPECT_EQ(parent.FindChildSlot(child), int(i)) << i;
                EXPECT_EQ(child->GetParent(), &parent) << i;
            }
            for (int local = 1; local <= kChildren + 1; ++local)
                EXPECT_TRUE(transforms[local]->GetHasChanged()) << local;
            // Removed one by one in list order, each leaves the others where they are.
            for (size_t i = 0; i < test.kept.size(); ++i)
            {
                parent.RemoveChildNoNotify(transforms[test.kept[i]]);
                ASSERT_EQ(parent.GetChildrenCount(), int(test.kept.size() - i - 1));
                if (i + 1 < test.kept.size())
                    EXPECT_EQ(parent.FindChildSlot(transforms[test.kept.back()]), int(test.kept.size() - i - 2));
            }
        }
        for (int local = 1; local <= kChildren + 1; ++local)
            Object::DestroyByInstanceID(idOf(local));
        manager.CloseSerializedFile(path);
        manager.ForgetFileObjects(path);
    }
}
}
}
