/*
 * Checks cloning of object hierarchies and the table that maps source instance IDs to clone IDs.
 * The hierarchy tests build their sources through the fixture's sweeper, clone them, hand a
 * surviving clone's game object to the sweeper too, and then compare both sides: a clone must link
 * to its own copies and leave the source as it was. The TempRemapTable tests use no fixture and
 * work on bare integers.
 */
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "tests/ObjectModel/CloneObjectTestFixture.h"
#include "tests/Support/ComponentRuleProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using CloneObjectTest = ovrintest::CloneObjectFixture;

TEST_F(CloneObjectTest, AHierarchyIsCopiedWithItsLinksAndOnlyTheRootIsRenamed)
{
    GameObject& enemy = m_Sweeper.MakeGameObject("Enemy");
    GameObject& gun = m_Sweeper.MakeGameObject("Gun", true, &enemy);
    enemy.SetLayer(9);
    gun.FindTransform()->SetLocalPosition(Vector3f(1, 2, 3));

    auto* clone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(enemy)));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &enemy);
    EXPECT_STREQ(clone->GetName(), "Enemy(Clone)");
    EXPECT_EQ(clone->GetLayer(), 9u);
    EXPECT_TRUE(clone->IsActiveInHierarchy());
    Transform* rootTransform = clone->FindTransform();
    ASSERT_NE(rootTransform, nullptr);
    EXPECT_EQ(rootTransform->GetParent(), nullptr);
    ASSERT_EQ(rootTransform->GetChildrenCount(), 1);
    GameObject& gunClone = ChildOf(*clone, 0);
    EXPECT_NE(&gunClone, &gun);
    EXPECT_STREQ(gunClone.GetName(), "Gun");
    EXPECT_EQ(gunClone.FindTransform()->GetParent(), rootTransform);
    EXPECT_EQ(gunClone.FindTransform()->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(&gunClone.FindTransform()->GetGameObject(), &gunClone);
    // The source is untouched.
    EXPECT_STREQ(enemy.GetName(), "Enemy");
    // This would be 2 if the cloned gun had been attached to the source's transform instead of the
    // clone's.
    EXPECT_EQ(enemy.FindTransform()->GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, AComponentClonesItsGameObjectsSubtreeAndAnswersTheComponentsClone)
{
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
    m_Sweeper.MakeGameObject("Grandchild", true, &child);

    auto* clone = ObjectCast<Transform>(CloneObject(*child.FindTransform()));
    ASSERT_NE(clone, nullptr);
    GameObject& cloneObject = clone->GetGameObject();
    m_Sweeper.Keep(&cloneObject);
    EXPECT_NE(clone, child.FindTransform());
    // Child has a parent but its clone has none, and Root still counts one child below: the clone
    // is not added as a sibling.
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_STREQ(cloneObject.GetName(), "Child(Clone)");
    ASSERT_EQ(clone->GetChildrenCount(), 1);
    EXPECT_STREQ(ChildOf(cloneObject, 0).GetName(), "Grandchild");
    EXPECT_EQ(root.FindTransform()->GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, ClonesOfHiddenObjectsAreVisibleAndWokenAsCloned)
{
    GameObject& hidden = m_Sweeper.MakeGameObject("Hidden");
    AddProbe(hidden);
    hidden.SetHideFlags(kHideInHierarchy);
    auto* clone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(hidden)));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 0u);
    EXPECT_EQ(ProbeOf(*clone)->GetHideFlags(), 0u);
    // Comparing the whole vector also shows that the cloned probe woke once, with mode 4 and no
    // other.
    EXPECT_EQ(ProbeOf(*clone)->afterLoadModes, (std::vector<int>{4}));
}

TEST_F(CloneObjectTest, InstantiateAtPlacesTheRootInTheWorld)
{
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
    child.FindTransform()->SetLocalPosition(Vector3f(0, 1, 0));
    // A quarter turn about y: the sine and cosine of 45 degrees are both about 0.7071.
    const Quaternionf turn(0, 0.70710677f, 0, 0.70710677f);
    auto* clone = m_Sweeper.Keep(ObjectCast<GameObject>(InstantiateObjectAt(root, Vector3f(5, 6, 7), turn)));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Root(Clone)");
    EXPECT_EQ(clone->FindTransform()->GetPosition(), Vector3f(5, 6, 7));
    const Quaternionf rotation = clone->FindTransform()->GetRotation();
    EXPECT_NEAR(rotation.y, turn.y, 1e-6f);
    EXPECT_NEAR(rotation.w, turn.w, 1e-6f);
    const Vector3f childPosition = ChildOf(*clone, 0).FindTransform()->GetPosition();
    // The turn about y leaves the child's offset (0, 1, 0) alone, so its height is 6 + 1 = 7.
    EXPECT_NEAR(childPosition.y, 7.0f, 1e-5f);
}

TEST_F(CloneObjectTest, ACloneDestroyedWhileTheClonesWakeIsSkipped)
{
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
    AddProbe(root);
    AddProbe(child);
    // The first cloned probe to wake destroys the whole cloned hierarchy.
    ovrintest::OnProbeAfterLoad() = [](ComponentRuleProbe& probe, int mode) {
        // Mode 4 is what a cloned probe receives, as the hidden-object test above shows; a wake in
        // another mode leaves the hook in place.
        if (mode != 4)
            return;
        // Cleared before the destruction, so that the hook acts once and does not stay set for
        // later tests.
        ovrintest::OnProbeAfterLoad() = nullptr;
        GameObject* gameObject = &probe.GetGameObject();
        // Whichever probe wakes first, climb to the top: no step from the root's probe, one from
        // the child's.
        while (Transform* parent = gameObject->FindTransform()->GetParent())
            gameObject = &parent->GetGameObject();
        DestroyObjectImmediate(gameObject);
    };
    // The clone's root is gone before CloneObject returns, so the answer has to be null and not a
    // dangling pointer.
    EXPECT_EQ(CloneObject(root), nullptr);
    EXPECT_EQ(root.FindTransform()->GetChildrenCount(), 1);
}

TEST(TempRemapTableTest, PairsStaySortedUniqueAndMissingSourcesMapToThemselves)
{
    TempRemapTable table;
    table.Insert(-20, -100);
    table.Insert(-40, -102);
    table.Insert(12, -104);
    // A second clone for -40: the first, -102, must stay.
    table.Insert(-40, -999);
    std::vector<TempRemapTable::Pair> pairs(table.begin(), table.end());
    EXPECT_EQ(pairs, (std::vector<TempRemapTable::Pair>{{-40, -102}, {-20, -100}, {12, -104}}));
    EXPECT_EQ(table.Find(-20), -100);
    // Find answers 0 for a source without a pair, while the functor below hands the source itself
    // back, 77 for 77.
    EXPECT_EQ(table.Find(5), 0);
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.MapInstanceID(12, 0), -104);
    EXPECT_EQ(functor.MapInstanceID(0, 0), 0);
    EXPECT_EQ(functor.MapInstanceID(77, 0x41), 77);
}

// Sources arrive in a hierarchy's order, not sorted, some twice; pairs added after the table was
// read join it too. Whatever the order, the table reads as a map that kept each source's first clone.
TEST(TempRemapTableTest, SourcesInAnyOrderReadSortedWithTheFirstCloneOfEach)
{
    TempRemapTable table;
    std::map<int32_t, int32_t> expected;
    // emplace leaves an existing key alone, so the map keeps the first clone just as the table
    // must.
    const auto insert = [&](int32_t source, int32_t clone) {
        table.Insert(source, clone);
        expected.emplace(source, clone);
    };
    const auto check = [&] {
        EXPECT_EQ(std::vector<TempRemapTable::Pair>(table.begin(), table.end()),
                  std::vector<TempRemapTable::Pair>(expected.begin(), expected.end()));
        EXPECT_EQ(table.Size(), expected.size());
        for (const auto& [source, clone] : expected)
            EXPECT_EQ(table.Find(source), clone);
    };
    // A scattered walk over 0..996 (997 is prime) with every seventh source repeated.
    for (int32_t i = 0; i < 997; ++i)
    {
        // Even numbers from -600 to 1392, each reached once: i = 0 gives -600, i = 1 gives 178, i
        // = 3 gives -260.
        const int32_t source = 2 * ((i * 389) % 997) - 600;
        insert(source, -1000 - i);
        // The repeat offers clone 1, which no first insertion uses, so a wrong overwrite would
        // show.
        if (i % 7 == 0)
            insert(source, 1);
    }
    check();
    EXPECT_EQ(table.Find(-601), 0);
    // Below, between and above what is there, and an old source again.
    for (const int32_t source : {-5000, -599, 5000, -600})
        insert(source, 7 + source);
    // -599 lands between -600 and -598, while -600 must keep clone -1000 from i = 0 and not take 7
    // - 600 = -593. These pairs came after a read, so the order has to hold a second time.
    check();
}
}
