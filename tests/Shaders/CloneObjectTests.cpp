// Cloning with a material, the asset class of the shaders' area.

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
#include <string>

namespace
{
using CloneObjectTest = ovrintest::CloneObjectFixture;

// Three probes cover three kinds of target: a Transform inside the cloned tree, a game object
// outside it, and a material asset. The first reference must be redirected to the copy, the other
// two must keep their instance IDs.
TEST_F(CloneObjectTest, ReferencesInsideTheHierarchyFollowTheCopiesOthersStay)
{
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
    GameObject& outside = m_Sweeper.MakeGameObject("Outside");
    Object* material = m_Sweeper.Keep(Object::CreateByClassID(Object::ClassNameToID("Material"), 0, kMemBaseObject,
                                                              kCreateObjectDefault));
    ComponentRuleProbe& toChild = AddProbe(root);
    // The target is the child's Transform, not the child itself, so the redirection has to reach
    // components as well as game objects.
    toChild.m_Target = PPtr<Object>(child.FindTransform()->GetInstanceID());
    toChild.m_Number = 7;
    ComponentRuleProbe& toOutside = AddProbe(child);
    toOutside.m_Target = PPtr<Object>(outside.GetInstanceID());
    ComponentRuleProbe& toMaterial = AddProbe(outside);
    toMaterial.m_Target = PPtr<Object>(material->GetInstanceID());

    // Just the root is passed in; the child comes along as part of the hierarchy, which is why
    // ChildOf can look it up in the clone.
    auto* clone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(root)));
    ASSERT_NE(clone, nullptr);
    ComponentRuleProbe* rootProbe = ProbeOf(*clone);
    ASSERT_NE(rootProbe, nullptr);
    EXPECT_EQ(rootProbe->m_Number, 7);
    EXPECT_EQ(rootProbe->m_Target.GetInstanceID(), ChildOf(*clone, 0).FindTransform()->GetInstanceID());
    EXPECT_EQ(ProbeOf(ChildOf(*clone, 0))->m_Target.GetInstanceID(), outside.GetInstanceID());

    // The second clone starts at the object that refers to the material. The equal ID below shows
    // that an asset is shared, not copied with its user.
    auto* outsideClone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(outside)));
    ASSERT_NE(outsideClone, nullptr);
    EXPECT_EQ(ProbeOf(*outsideClone)->m_Target.GetInstanceID(), material->GetInstanceID());
}

TEST_F(CloneObjectTest, AnAssetIsClonedAlone)
{
    Object* material = m_Sweeper.Keep(Object::CreateByClassID(Object::ClassNameToID("Material"), 0, kMemBaseObject,
                                                              kCreateObjectDefault));
    material->SetName("Stone");
    // Flags other than zero are set first, so the zero read from the clone shows that it drops
    // them.
    material->SetHideFlags(kHideAndDontSave);
    Object* clone = m_Sweeper.Keep(CloneObject(*material));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, material);
    EXPECT_EQ(clone->GetClassID(), material->GetClassID());
    EXPECT_STREQ(clone->GetName(), "Stone(Clone)");
    EXPECT_EQ(clone->GetHideFlags(), 0u);
}
}
