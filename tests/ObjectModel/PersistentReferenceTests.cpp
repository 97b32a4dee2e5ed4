/*
 * Checks how references by instance ID lead back to live objects. A PPtr to a destroyed object
 * resolves to null; a LazyRef starts from an ID, becomes resolved at its first successful Get and
 * keeps the ID when that fails. Both give null for an object of another class. One further test
 * covers the conversion of float colours to bytes.
 */
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class PersistentReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    // As a member it is constructed before SetUp runs and destroyed after TearDown.
    ovrintest::TestScene scene;
};

TEST_F(PersistentReferenceTest, PPtrResolvesLiveObjectsOfItsClassOnly)
{
    GameObject& gameObject = scene.MakeGameObject("target");
    Transform* transform = gameObject.FindTransform();

    EXPECT_EQ(PPtr<Transform>(transform).Resolve(), transform);
    EXPECT_EQ(PPtr<Component>(transform->GetInstanceID()).Resolve(), transform);
    EXPECT_EQ(PPtr<Transform>().Resolve(), nullptr);
    // A reference read from data that names an object of another class.
    EXPECT_EQ(PPtr<Transform>(gameObject.GetInstanceID()).Resolve(), nullptr);
    EXPECT_EQ(PPtr<Transform>::GetTypeString(), "PPtr<Transform>");
}

TEST_F(PersistentReferenceTest, PPtrToADestroyedRunTimeObjectResolvesToNull)
{
    Transform* transform = CreateObjectFromCode<Transform>();
    PPtr<Transform> reference(transform);
    // Makes sure that the object is of the kind under test, one whose ID is negative.
    ASSERT_LT(reference.GetInstanceID(), 0);
    Object::DeleteObject(transform);
    EXPECT_EQ(reference.Resolve(), nullptr);
}

TEST_F(PersistentReferenceTest, LazyRefKeepsTheIDUntilItResolvesAndThenThePointer)
{
    Transform& transform = scene.MakeDetached<Transform>();
    LazyRef<Transform> reference;
    EXPECT_TRUE(reference.IsNull());
    EXPECT_EQ(reference.Get(), nullptr);

    // Setting an ID looks nothing up. The reference stays unresolved until Get finds the object,
    // yet GetInstanceID gives the same answer before and after.
    reference.SetInstanceID(transform.GetInstanceID());
    EXPECT_FALSE(reference.IsResolved());
    EXPECT_EQ(reference.GetInstanceID(), transform.GetInstanceID());
    EXPECT_EQ(reference.Get(), &transform);
    EXPECT_TRUE(reference.IsResolved());
    EXPECT_EQ(reference.GetInstanceID(), transform.GetInstanceID());

    // Odd, negative and extreme IDs must all come back unchanged, so the stored form may not lose
    // a bit. The smallest value is written as a subtraction because 2147483648 does not fit an int
    // and would give the list a second type.
    for (int32_t id : {1, 7, -3, 2147483647, -2147483647 - 1})
    {
        LazyRef<Transform> unresolved;
        unresolved.SetInstanceID(id);
        EXPECT_EQ(unresolved.GetInstanceID(), id);
        EXPECT_EQ(unresolved.Get(), nullptr) << id;
        // Nothing could be resolved: the ID stays for a later try.
        EXPECT_EQ(unresolved.GetInstanceID(), id);
    }
    LazyRef<Transform> wrongClass;
    // This ID names a live object, so the null below comes from the class alone.
    wrongClass.SetInstanceID(scene.MakeGameObject("other", false).GetInstanceID());
    EXPECT_EQ(wrongClass.Get(), nullptr);
}

TEST_F(PersistentReferenceTest, ColorToRGBA32ClampsAndRounds)
{
    ColorRGBA32 out;
    // The expected bytes follow from clamping to 0..1, scaling by 255 and rounding: 0.5 gives
    // 127.5 and so 128, -1 gives 0 and 2 gives 255.
    Object::ColorToRGBA32(out, ColorRGBAf(1, 0.5f, -1, 2));
    EXPECT_EQ(out.r, 255);
    EXPECT_EQ(out.g, 128);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(out.a, 255);
    // 0.999 * 255 is about 254.7, which cutting off the fraction would turn into 254; 0.001 * 255
    // is about 0.26 and rounds to 0.
    Object::ColorToRGBA32(out, ColorRGBAf(0.999f, 0.001f, 0, 1));
    EXPECT_EQ(out.r, 255);
    EXPECT_EQ(out.g, 0);
}
}
