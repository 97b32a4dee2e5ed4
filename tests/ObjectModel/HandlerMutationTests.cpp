// Message handlers may destroy, re-parent or deactivate any object while an engine walk runs. A
// random hierarchy goes through a table of operations while every handler of every message kind
// may change the scene; after each operation no freed memory was touched (the sanitizer judges),
// every live listener of the operation's subtree heard it, and every cached world matrix equals the
// product of the local ones.

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
const int kGameObjectsPerRound = 9;
const int kOperationsPerRound = 24;
const int kRounds = 150;
// Changes handlers may make per operation; nested handlers share the budget.
const int kChangesPerOperation = 4;

// Objects are remembered by instance ID because a handler may destroy any of them and leave a kept
// pointer dangling. Each ID is looked up again when it is needed.
std::vector<int32_t> LiveGameObjects(const std::vector<int32_t>& ids)
{
    std::vector<int32_t> live;
    for (int32_t id : ids)
        if (StillAlive<GameObject>(id) != nullptr)
            live.push_back(id);
    return live;
}

// Null means either that the game object is gone or that it has no transform, and callers treat
// both alike.
Transform* TransformOf(int32_t gameObjectID)
{
    GameObject* gameObject = StillAlive<GameObject>(gameObjectID);
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// The transform IDs of the subtree, root first.
void CollectSubtree(Transform& root, std::set<int32_t>& out)
{
    out.insert(root.GetInstanceID());
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        if (Transform* child = root.GetChild(i))
            CollectSubtree(*child, out);
}

// The probes of each transform's game object, by transform ID.
std::map<int32_t, std::vector<int32_t>> ProbesBelow(Transform& root)
{
    std::set<int32_t> subtree;
    CollectSubtree(root, subtree);
    std::map<int32_t, std::vector<int32_t>> probes;
    // The IDs were collected just above and no handler has run since, so the lookup is used
    // without a null check. A transform whose game object has no probe gets no entry in the map.
    for (int32_t transformID : subtree)
    {
        GameObject* gameObject = StillAlive<Transform>(transformID)->GetGameObjectPtr();
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (ObjectCast<SceneProbe>(gameObject->GetComponentAtIndex(i)) != nullptr)
                probes[transformID].push_back(gameObject->GetComponentAtIndex(i)->GetInstanceID());
    }
    return probes;
}

bool Near(float actual, float expected)
{
    // The tolerance is absolute near zero and relative for large values: 0.001 for an expected 0,
    // and 0.01 for an expected 9.
    return std::fabs(actual - expected) <= 1e-3f * (1.0f + std::fabs(expected));
}

// Public: the operation table's lambdas draw random values through it.
class HandlerMutationTest : public ::testing::Test
{
public:
    void SetUp() override { ovrintest::StartEngineForTests(); }
    // The handler captures locals of the test body. A failed ASSERT leaves that body before the
    // hierarchy is destroyed, so the handler has to be dropped here as well, or it would refer to
    // variables that no longer exist.
    void TearDown() override { ovrintest::SceneHandler() = nullptr; }

    // Gives 0 once no game object of the round is left; callers look the ID up and handle the null
    // that follows.
    int32_t RandomLive()
    {
        const std::vector<int32_t> live = LiveGameObjects(m_GameObjects);
        return live.empty() ? 0 : live[Pick(live.size())];
    }
    // The count must be at least 1, since 0 - 1 wraps to the largest size_t. Both bounds are
    // inclusive, so the result runs from 0 to count - 1.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(m_Random); }
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }
    Vector3f RandomPosition() { return Vector3f(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)); }
    Quaternionf RandomRotation()
    {
        // Four independent random components do not form a unit quaternion, so they are normalized
        // before use as a rotation.
        return NormalizeSafe(Quaternionf(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)));
    }

    // What a script handler might do to a random object: destroy it, move it or toggle it.
    void ChangeTheScene()
    {
        // Two of three calls change nothing, which spreads the changes over different points of a
        // walk instead of spending them all on the first receivers.
        if (m_ChangesLeft <= 0 || Pick(3) != 0)
            return;
        // The budget is reduced before the change is made, because the change can send messages
        // that re-enter this function through the handler. Reducing it afterwards would let nested
        // changes run past the limit.
        --m_ChangesLeft;
        const int32_t victim = RandomLive();
        GameObject* gameObject = StillAlive<GameObject>(victim);
        if (gameObject == nullptr)
            return;
        switch (Pick(4))
        {
        case 0:
            DestroyObjectImmediate(gameObject);
            break;
        case 1:
        case 2:
        {
            // One time in four the object becomes a root. Otherwise the parent is drawn from all
            // live objects, so it can be the object itself or one of its own descendants, and
            // SetParent has to cope with that.
            Transform* newParent = Pick(4) == 0 ? nullptr : TransformOf(RandomLive());
            if (Transform* transform = gameObject->FindTransform())
                transform->SetParent(newParent, Pick(2) == 0 ? kWorldPositionStays : kLocalPositionStays);
            break;
        }
        default:
            gameObject->SetActive(!gameObject->IsSelfActive());
            break;
        }
    }

    // Builds the round's random scene while no handler is installed: the first round has not set
    // one yet and later rounds start after DestroyHierarchy cleared it. That is why plain pointers
    // can be held throughout the loop.
    void MakeHierarchy()
    {
        m_GameObjects.clear();
        for (int i = 0; i < kGameObjectsPerRound; ++i)
        {
            GameObject* gameObject = CreateGameObjectFromScript(("g" + std::to_string(i)).c_str());
            m_GameObjects.push_back(gameObject->GetInstanceID());
            std::string error;
            AddComponentChecked(*gameObject, SceneProbe::kClassID, nullptr, error);
            // About a third of the objects get a second probe, so that walks over components also
            // meet several listeners on one object.
            if (Pick(3) == 0)
                AddComponentChecked(*gameObject, SceneProbe::kClassID, nullptr, error);
            Transform* transform = gameObject->FindTransform();
            // The scale is the same on all axes, because rotations combined with uneven scales
            // produce shear, which one position, rotation and scale cannot express. With factors
            // from 0.7 to 1.4, even a chain of nine stays between about 0.04 and 21.
            transform->SetLocalTRS(RandomPosition(), RandomRotation(), Vector3f::one * Uniform(0.7f, 1.4f));
            // A parent is picked only among objects with a lower index, so no cycle can arise. The
            // first object is a root, and each later one stays a root one time in five.
            if (i > 0 && Pick(5) != 0)
                transform->SetParent(TransformOf(m_GameObjects[Pick(size_t(i))]), kLocalPositionStays);
        }
    }

    void DestroyHierarchy()
    {
        // The handler goes first, so that teardown messages cannot change the scene again or reach
        // the round's locals.
        ovrintest::SceneHandler() = nullptr;
        for (int32_t id : m_GameObjects)
        {
            Transform* transform = TransformOf(id);
            // Only roots are destroyed by hand; their subtrees must go with them, which the check
            // after the loop confirms. IDs of objects that died during the round give a null
            // transform and are passed over.
            if (transform != nullptr && transform->GetParent() == nullptr)
                DestroyObjectImmediate(transform->GetGameObjectPtr());
        }
        EXPECT_TRUE(LiveGameObjects(m_GameObjects).empty());
    }

    // Every live transform: links agree both ways and the world matrix is the product of the locals.
    void ExpectSoundHierarchy(const std::string& context)
    {
        for (int32_t id : LiveGameObjects(m_GameObjects))
        {
            Transform* transform = TransformOf(id);
            ASSERT_NE(transform, nullptr) << context;
            if (Transform* parent = transform->GetParent())
            {
                ASSERT_TRUE(IsStillAlive(parent, parent->GetInstanceID())) << context;
                EXPECT_LT(parent->FindChildSlot(transform), parent->GetChildrenCount()) << context;
            }
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                EXPECT_EQ(transform->GetChild(i)->GetParent(), transform) << context;

            // The world matrix is rebuilt from local values alone, multiplying each ancestor in
            // from the left: with parent P and grandparent G the result is G * P * local. No
            // cached matrix enters it, so a cache left stale by a walk shows up as a difference.
            Matrix4x4f expected;
            expected.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
            for (Transform* level = transform->GetParent(); level != nullptr; level = level->GetParent())
            {
                Matrix4x4f local;
                local.SetTRS(level->GetLocalPosition(), level->GetLocalRotation(), level->GetLocalScale());
                expected = local * expected;
            }
            Matrix4x4f cached;
            transform->GetLocalToWorldMatrix(cached);
            for (int element = 0; element < 16; ++element)
                ASSERT_TRUE(Near(cached[element], expected[element]))
                    << context << ": " << transform->GetGameObjectPtr()->GetName() << " element " << element << " is "
                    << cached[element] << ", the locals give " << expected[element];
        }
    }

    // Operations and handlers draw from this one generator, which is seeded with the round number,
    // so a failure message that names the round is enough to replay the same choices.
    std::mt19937 m_Random;
    // Holds every ID created in the round, including those of objects destroyed since; it is
    // emptied only when the next hierarchy is built.
    std::vector<int32_t> m_GameObjects;
    int m_ChangesLeft = 0;
};

// One operation on a target (and maybe a second object); true when it sends "OnTransformChanged"
// to the target's whole subtree.
struct Operation
{
    const char* name;
    // The target is certain to be alive only when the call begins, as a handler may destroy it
    // midway. The other transform may be null, the target itself or one of its descendants.
    std::function<bool(HandlerMutationTest&, Transform& target, Transform* other)> run;
};

TEST_F(HandlerMutationTest, EngineWalksSurviveHandlersThatChangeTheScene)
{
    using Self = HandlerMutationTest;
    // The two SetParent entries pass on the call's own result, so listeners are checked only when
    // it reports true. Entries returning false are still checked for sound links and matrices, but
    // not for who heard them.
    const std::vector<Operation> operations = {
        {"SetParent keeping the world placement",
         [](Self&, Transform& target, Transform* other) { return target.SetParent(other, kWorldPositionStays); }},
        {"SetParent keeping the local placement",
         [](Self&, Transform& target, Transform* other) { return target.SetParent(other, kLocalPositionStays); }},
        {"SetLocalPosition",
         [](Self& test, Transform& target, Transform*) {
             target.SetLocalPosition(test.RandomPosition());
             return true;
         }},
        {"SetPosition",
         [](Self& test, Transform& target, Transform*) {
             target.SetPosition(test.RandomPosition());
             return true;
         }},
        {"SetRotation",
         [](Self& test, Transform& target, Transform*) {
             target.SetRotation(test.RandomRotation());
             return true;
         }},
        {"SetLocalRotation",
         [](Self& test, Transform& target, Transform*) {
             target.SetLocalRotation(test.RandomRotation());
             return true;
         }},
        {"SetLocalEulerAngles",
         [](Self& test, Transform& target, Transform*) {
             target.SetLocalEulerAngles(Vector3f(test.Uniform(-90.0f, 90.0f), test.Uniform(-180.0f, 180.0f), 0.0f));
             return true;
         }},
        {"SetLocalTRS",
         [](Self& test, Transform& target, Transform*) {
             target.SetLocalTRS(test.RandomPosition(), test.RandomRotation(), Vector3f::one * test.Uniform(0.7f, 1.4f));
             return true;
         }},
        {"SetLocalScale",
         [](Self& test, Transform& target, Transform*) {
             target.SetLocalScale(Vector3f::one * test.Uniform(0.7f, 1.4f));
             return true;
         }},
        {"SetPositionAndRotation",
         [](Self& test, Transform& target, Transform*) {
             target.SetPositionAndRotation(test.RandomPosition(), test.RandomRotation());
             return true;
         }},
        {"SetAsFirstSibling",
         [](Self&, Transform& target, Transform*) {
             target.SetAsFirstSibling();
             return false;
         }},
        {"pending changes delivered",
         [](Self& test, Transform& target, Transform*) {
             // The new position is stored without a message, so the handlers run only when the
             // pending changes are sent from the root, in a walk that can begin above the target.
             target.SetLocalPositionWithoutNotify(test.RandomPosition());
             target.GetRoot().SendPendingChanges();
             return false;
         }},
        {"Destroy the game object",
         [](Self&, Transform& target, Transform*) {
             // The target reference is dead after this call and must not be touched again.
             DestroyObjectImmediate(target.GetGameObjectPtr());
             return false;
         }},
        {"AddComponent",
         [](Self&, Transform& target, Transform*) {
             std::string error;
             AddComponentChecked(*target.GetGameObjectPtr(), SceneProbe::kClassID, nullptr, error);
             return false;
         }},
        {"SetActive toggled",
         [](Self&, Transform& target, Transform*) {
             GameObject& gameObject = *target.GetGameObjectPtr();
             gameObject.SetActive(!gameObject.IsSelfActive());
             return false;
         }},
        {"broadcast to the hierarchy",
         [](Self&, Transform& target, Transform*) {
             MessageData data = MakeEmptyMessageData();
             target.BroadcastMessageToHierarchy(kMsgOnLayersChanged, data);
             return false;
         }},
    };

    ovrintest::LogCapture log;
    for (int round = 0; round < kRounds; ++round)
    {
        m_Random.seed(uint32_t(round));
        MakeHierarchy();
        // This baseline shows that the scene was sound at the start, so a later failure belongs to
        // the step named in its message.
        ExpectSoundHierarchy("round " + std::to_string(round) + " before any operation");

        // The receivers of "OnTransformChanged" during the current operation.
        std::set<int32_t> heard;
        ovrintest::SceneHandler() = [&](Component& receiver, const std::string& what) {
            // The receiver is recorded before the scene changes, because that change may destroy
            // the receiver itself.
            if (what == kMsgOnTransformChanged.messageName)
                heard.insert(receiver.GetInstanceID());
            ChangeTheScene();
        };
        for (int step = 0; step < kOperationsPerRound; ++step)
        {
            // Handlers can destroy every game object before the steps run out, and then the round
            // ends early.
            Transform* target = TransformOf(RandomLive());
            if (target == nullptr)
                break;
            Transform* other = Pick(4) == 0 ? nullptr : TransformOf(RandomLive());
            const Operation& operation = operations[Pick(operations.size())];
            const std::string context = "round " + std::to_string(round) + " step " + std::to_string(step) + " (" +
                                        operation.name + ")";
            // The ID and the probes are taken before the operation runs, since afterwards the
            // target pointer may dangle and the subtree may look different.
            const int32_t targetID = target->GetInstanceID();
            const std::map<int32_t, std::vector<int32_t>> probesBefore = ProbesBelow(*target);
            heard.clear();
            ovrintest::SceneEvents().clear();
            m_ChangesLeft = kChangesPerOperation;

            const bool notifiesSubtree = operation.run(*this, *target, other);
            // An ASSERT inside the helper only leaves the helper. This wrapper turns its failure
            // into the end of the test, so no further steps run on a broken hierarchy.
            ASSERT_NO_FATAL_FAILURE(ExpectSoundHierarchy(context));

            // A listener that was below the target before and after the operation heard it.
            Transform* liveTarget = StillAlive<Transform>(targetID);
            if (!notifiesSubtree || liveTarget == nullptr)
                continue;
            // Only transforms below the target both before and after are held to the rule. One
            // that a handler moved in or out during the walk may or may not have been reached, and
            // either is accepted.
            std::set<int32_t> subtreeAfter;
            CollectSubtree(*liveTarget, subtreeAfter);
            for (const auto& [transformID, probes] : probesBefore)
            {
                if (subtreeAfter.count(transformID) == 0)
                    continue;
                // Probes destroyed on the way are left out. The receivers form a set, so the count
                // is 1 whether a probe heard the message once or several times.
                for (int32_t probeID : probes)
                    if (StillAlive<SceneProbe>(probeID) != nullptr)
                        EXPECT_EQ(heard.count(probeID), 1u)
                            << context << ": a live listener of "
                            << StillAlive<Transform>(transformID)->GetGameObjectPtr()->GetName() << " was skipped";
            }
        }
        DestroyHierarchy();
    }
}
}
