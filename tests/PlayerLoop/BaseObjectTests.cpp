// Engine objects through the player's lookups.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "tests/ObjectModel/BaseObjectTestFixture.h"

#include <gtest/gtest.h>

namespace
{
using BaseObjectTest = ovrintest::BaseObjectFixture;

// Follows one engine object from creation to deletion: while it lives, the unlocked and the locked
// lookup return the same pointer for its instance ID, and after DeleteObject the ID leads nowhere.
TEST_F(BaseObjectTest, ProducedObjectIsRegisteredAndDestroyedObjectIsGone)
{
    Object* object = Make(Transform::kClassID);
    ASSERT_NE(object, nullptr);
    int id = object->GetInstanceID();
    // The ID must be both negative and even, so -2 would pass here, while 2 and -3 would fail.
    EXPECT_LT(id, 0);
    EXPECT_EQ(id % 2, 0);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), object);
    EXPECT_EQ(Object::FindByInstanceIDLocked(id), object);
    EXPECT_EQ(object->GetCachedClassID(), Transform::kClassID);
    EXPECT_EQ(object->GetClassName(), "Transform");
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    EXPECT_TRUE(Object::IsObjectAvailable(id));

    Object::DeleteObject(object);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
    EXPECT_EQ(InstanceIDToObjectOrLoad(id), nullptr);
    EXPECT_FALSE(Object::IsObjectAvailable(id));
}
}
