// Engine objects and the script wrappers the scripting bridge lays out.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ObjectModel/BaseObjectTestFixture.h"

#include <gtest/gtest.h>

namespace
{
using BaseObjectTest = ovrintest::BaseObjectFixture;

struct FakeWrapper
{
    ScriptingObjectWrapperLayout layout{};
    ScriptingObject* get() { return reinterpret_cast<ScriptingObject*>(&layout); }
};

// The two wrappers made from one object lie at different addresses, so an equality test on them
// cannot pass by comparing the wrapper pointers.
FakeWrapper WrapperOf(Object* object)
{
    FakeWrapper wrapper;
    wrapper.layout.instanceID = object->GetInstanceID();
    wrapper.layout.cachedPtr = object;
    return wrapper;
}

TEST_F(BaseObjectTest, ScriptReferencesEqualFollowsLiveness)
{
    Object* transform = Make(Transform::kClassID);
    FakeWrapper a = WrapperOf(transform);
    FakeWrapper b = WrapperOf(transform);
    FakeWrapper unbound; // instance ID of the live transform, no cached pointer
    unbound.layout.instanceID = transform->GetInstanceID();
    FakeWrapper dead;
    dead.layout.instanceID = -3; // names nothing

    EXPECT_TRUE(Object::ScriptReferencesEqual(nullptr, nullptr));
    EXPECT_FALSE(Object::ScriptReferencesEqual(nullptr, a.get()));
    EXPECT_FALSE(Object::ScriptReferencesEqual(a.get(), nullptr));
    EXPECT_TRUE(Object::ScriptReferencesEqual(a.get(), b.get()));
    EXPECT_TRUE(Object::ScriptReferencesEqual(a.get(), unbound.get()));
    EXPECT_TRUE(Object::ScriptReferencesEqual(dead.get(), nullptr));
    EXPECT_FALSE(Object::ScriptReferencesEqual(dead.get(), a.get()));
    // With no cached pointer to go by, the instance ID alone has to lead to the live transform.
    EXPECT_TRUE(IsScriptReferenceAlive(unbound.get()));
    EXPECT_FALSE(IsScriptReferenceAlive(dead.get()));

    // Only the wrapper that holds just an ID is asked after this. The others keep the deleted
    // transform's address in cachedPtr.
    Object::DeleteObject(transform);
    EXPECT_FALSE(IsScriptReferenceAlive(unbound.get()));
}

TEST_F(BaseObjectTest, UnboundScriptBehaviourWrapperCountsAsDestroyed)
{
    const int kMonoBehaviour = 114;
    Object* behaviour = Make(kMonoBehaviour);
    FakeWrapper unbound;
    unbound.layout.instanceID = behaviour->GetInstanceID();
    // The behaviour exists and its ID is valid, yet the answer is false, where a Transform's
    // wrapper in the same state counts as alive.
    EXPECT_FALSE(IsScriptReferenceAlive(unbound.get()));
    Object::DeleteObject(behaviour);
}

TEST_F(BaseObjectTest, CachedScriptObjectIsHeldAndReleasedWithTheObject)
{
    Object* object = Make(Transform::kClassID);
    object->SetCachedScriptObject(nullptr); // no wrapper: nothing changes
    EXPECT_EQ(object->GetCachedScriptObject(), nullptr);

    FakeWrapper wrapper = WrapperOf(object);
    object->SetCachedScriptObject(wrapper.get());
    EXPECT_EQ(object->GetCachedScriptObject(), wrapper.get());
    Object::DeleteObject(object);
    // The wrapper outlives the engine object and must no longer point at it.
    EXPECT_EQ(ScriptingObjectGetNativePointer(wrapper.get()), nullptr);
}
}
