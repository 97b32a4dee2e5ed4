// Game objects with a rectangle transform, the canvas area's transform class: which transform a
// game object keeps, and what the kept one takes from the other.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "tests/ObjectModel/GameObjectTestFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using ovrintest::LogCapture;

namespace
{
class GameObjectTest : public ovrintest::GameObjectFixture
{
protected:
    // The same with a rectangle transform first: it is kept, and takes the plain one's values
    // (which differ from its own, so that taking them invalidates its subtree).
    DuplicateTransforms MakeRectAndPlainTransforms()
    {
        GameObject& gameObject = scene.MakeGameObject("mixed", false);
        RectTransform& first = scene.MakeDetached<RectTransform>();
        Transform* second = CreateObjectFromCode<Transform>();
        second->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
        gameObject.AddComponentToList(first);
        gameObject.AddComponentToList(*second);
        return {gameObject, first, second};
    }
};

TEST_F(GameObjectTest, ComponentQueriesByExactAndDerivedClass)
{
    GameObject& gameObject = scene.MakeGameObject("ui", false);
    RectTransform& rect = scene.AddComponent<RectTransform>(gameObject);
    SceneProbe& probe = scene.AddComponent<SceneProbe>(gameObject);

    EXPECT_EQ(gameObject.FindTransform(), &rect);
    EXPECT_EQ(gameObject.FindComponentOfClassID(Transform::kClassID), nullptr);
    EXPECT_EQ(gameObject.FindComponentDerivedFrom(Transform::kClassID), &rect);
    EXPECT_EQ(gameObject.QueryComponent<SceneProbe>(), &probe);
    EXPECT_EQ(gameObject.CountComponentsDerivedFrom(Component::kClassID), 2);
    EXPECT_EQ(gameObject.GetComponentIndex(&probe), 1);
    EXPECT_EQ(gameObject.GetComponentIndex(nullptr), -1);
    EXPECT_EQ(probe.QueryComponent<Transform>(), &rect);
}

// Damaged data: a transform that is not the dropped duplicate's parent (the kept one, or another)
// lists the duplicate among its children, the entry resolved or by ID. The entry must not keep a
// pointer to the freed duplicate: that transform's check finds the child cannot be loaded and drops it.
// A kept transform of the other class takes the dropped one's values too, which resolves its own
// child entries.
TEST_F(GameObjectTest, DuplicateTransformMergeLeavesNoChildEntryOfTheDuplicate)
{
    struct Case
    {
        bool listedByTheKeptOne;
        bool resolved;
        bool keptIsRect;
    };
    for (const Case c : {Case{true, true, false}, Case{false, true, false}, Case{true, false, false},
                         Case{true, true, true}, Case{true, false, true}, Case{false, false, true}})
    {
        SCOPED_TRACE(testing::Message() << c.listedByTheKeptOne << c.resolved << c.keptIsRect);
        auto [gameObject, first, second] = c.keptIsRect ? MakeRectAndPlainTransforms() : MakeDuplicateTransforms();
        Transform& lister = c.listedByTheKeptOne ? first : *scene.MakeGameObject("lister").FindTransform();
        LazyRef<Transform> entry(second);
        if (!c.resolved)
            entry.SetInstanceID(second->GetInstanceID());
        lister.GetChildrenInternal().PushBack(entry);

        gameObject.EnsureUniqueTransform(false, false);
        LogCapture log;
        lister.CheckConsistency();

        ASSERT_EQ(gameObject.GetComponentCount(), 1);
        EXPECT_EQ(Count("CheckConsistency: Transform child can't be loaded", log), 1);
        EXPECT_EQ(lister.GetChildrenCount(), 0);
        EXPECT_EQ(first.GetParent(), nullptr);
    }
}

TEST_F(GameObjectTest, RectTransformWinsOverTransformAndTakesItsLinksAndValues)
{
    GameObject& parent = scene.MakeGameObject("parent");
    GameObject& gameObject = scene.MakeGameObject("mixed", false);
    GameObject& child = scene.MakeGameObject("child");
    Transform* plain = CreateObjectFromCode<Transform>();
    SilentProbe& middle = scene.MakeDetached<SilentProbe>();
    RectTransform& rect = scene.MakeDetached<RectTransform>();
    gameObject.AddComponentToList(*plain);
    gameObject.AddComponentToList(middle);
    gameObject.AddComponentToList(rect);
    plain->SetParent(parent.FindTransform());
    child.FindTransform()->SetParent(plain);
    plain->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(2, 2, 2));
    const Quaternionf rotation = plain->GetLocalRotation();

    gameObject.EnsureUniqueTransform(false, false);

    ASSERT_EQ(gameObject.GetComponentCount(), 2);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &rect);
    EXPECT_EQ(gameObject.GetComponentAtIndex(1), &middle);
    EXPECT_EQ(rect.GetParent(), parent.FindTransform());
    ASSERT_EQ(parent.FindTransform()->GetChildrenCount(), 1);
    EXPECT_EQ(parent.FindTransform()->GetChild(0), &rect);
    ASSERT_EQ(rect.GetChildrenCount(), 1);
    EXPECT_EQ(child.FindTransform()->GetParent(), &rect);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(rect.GetLocalRotation(), rotation);
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2, 2, 2));
    EXPECT_NE(rect.GetPendingChanges() & kPositionRotationScaleChanged, 0);
}

TEST_F(GameObjectTest, WithPreferLaterTheLaterTransformWins)
{
    GameObject& gameObject = scene.MakeGameObject("later", false);
    RectTransform* rect = CreateObjectFromCode<RectTransform>();
    Transform& plain = scene.MakeDetached<Transform>();
    gameObject.AddComponentToList(*rect);
    gameObject.AddComponentToList(plain);

    gameObject.EnsureUniqueTransform(true, false);

    ASSERT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_EQ(gameObject.GetComponentAtIndex(0), &plain);
}
}
