// The script bindings' wrapper converters: what a managed wrapper names, tested by class.

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A managed wrapper as the scripting bridge lays it out.
struct TestWrapper
{
    // A null object gives ID 0 and a null pointer, so the wrapper itself exists but names nothing.
    explicit TestWrapper(Object* object)
        : layout{nullptr, nullptr, object != nullptr ? object->GetInstanceID() : 0, object}
    {
    }
    // The result points into this wrapper's own layout, so it is valid only while the wrapper
    // lives. A temporary, as in TestWrapper(&transform).Get(), lasts until the end of the full
    // expression, long enough for the converter call around it.
    ScriptingObject* Get() { return reinterpret_cast<ScriptingObject*>(&layout); }
    ScriptingObjectWrapperLayout layout;
};

class PersistentReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    ovrintest::TestScene scene;
};

TEST_F(PersistentReferenceTest, WrapperConvertersTestTheClassOfWhatTheyFind)
{
    MeshRenderer& renderer = scene.MakeDetached<MeshRenderer>();
    Transform& transform = scene.MakeDetached<Transform>();
    struct Row
    {
        Object* object;
        bool cachePointer;
        Renderer* expected;
    };
    // Each object is tried with and without its cached pointer. The transform exists but is no
    // Renderer, so both of its rows expect null.
    const Row rows[] = {{&renderer, true, &renderer},
                        {&renderer, false, &renderer},
                        {&transform, false, nullptr},
                        {&transform, true, nullptr}};
    for (const Row& row : rows)
    {
        TestWrapper wrapper(row.object);
        // With the pointer cleared, the instance ID is all the wrapper has left to name the object
        // by.
        if (!row.cachePointer)
            wrapper.layout.cachedPtr = nullptr;
        EXPECT_EQ(ScriptingWrapperToRenderer(wrapper.Get()), row.expected)
            << row.object->GetClassName() << " cached " << row.cachePointer;
    }
    EXPECT_EQ(ScriptingWrapperToTransform(TestWrapper(&transform).Get()), &transform);
    EXPECT_EQ(ScriptingWrapperToTransform(nullptr), nullptr);
    // Unlike the null wrapper pointer above, this is a real wrapper with ID 0 and no cached
    // pointer.
    TestWrapper empty(nullptr);
    EXPECT_EQ(ScriptingWrapperToTransform(empty.Get()), nullptr);
}

TEST_F(PersistentReferenceTest, ThrowingConvertersRaiseForNullAndForTheWrongClass)
{
    Transform& transform = scene.MakeDetached<Transform>();
    EXPECT_THROW(ScriptingWrapperToMeshOrThrow(nullptr), ScriptingNullReference);
    // A live object of the wrong class raises the same exception type as a null wrapper.
    EXPECT_THROW(ScriptingWrapperToRendererOrThrow(TestWrapper(&transform).Get()), ScriptingNullReference);
    EXPECT_EQ(ScriptingWrapperToTransformOrThrow(TestWrapper(&transform).Get()), &transform);
}

TEST_F(PersistentReferenceTest, WrapperToPPtrKeepsTheIDUnresolved)
{
    Transform& transform = scene.MakeDetached<Transform>();
    TestWrapper wrapper(&transform);
    // Only the IDs are compared here, so the check does not depend on the PPtr finding the object.
    EXPECT_EQ(ScriptingWrapperToPPtr<Transform>(wrapper.Get()).GetInstanceID(), transform.GetInstanceID());
    EXPECT_TRUE(ScriptingWrapperToPPtr<Transform>(nullptr).IsNull());
}
}
