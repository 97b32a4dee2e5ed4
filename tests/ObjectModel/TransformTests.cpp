/*
 * Holds transforms to their promises about placement, hierarchy, messages and load repair. The
 * tests build small trees in a scene, edit them, and compare cached answers with ones worked out
 * independently: matrix products, a walk up the parents, or a plain scan of the children. Message
 * tests clear a shared event list, make one edit and compare the whole list, so order and masks
 * count as well as presence. Later tests cover the record of changed transforms and the skipped
 * walk when a marked subtree moves again. A handler installed for a test has to be removed before
 * the objects it refers to go away.
 */
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/GameObjects/TransformEditsByOthers.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using ovrintest::LogCapture;
using ovrintest::ReadObject;
using ovrintest::SceneEvents;
using ovrintest::TestScene;
using ovrintest::WriteObject;

namespace
{
using Events = std::vector<std::string>;

// The tolerance is absolute and applies to each component alone, so it suits the small coordinates
// used here and not large worlds. Tests that need exact bits use memcmp instead.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance = 1e-3f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// Counts entries that contain the text, not occurrences: an entry holding it twice adds one.
// Matching a part is what lets a check for "loops back" find the full message.
int Count(const std::string& text, const LogCapture& log)
{
    int count = 0;
    for (const auto& entry : log.Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Gives each test its own scene and short ways to fill it. The test framework constructs a new
// fixture, scene member included, before it calls SetUp, and destroys it after the test body has
// returned. Probes on objects in the scene can therefore still be called once the locals of a test
// are gone.
class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }

    // Makes an active object, a root when parent is null, and hands back its transform. The
    // reference is good only until the object is destroyed, by the test or with the scene.
    Transform& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& gameObject = scene.MakeActive(name, parent != nullptr ? parent->GetGameObjectPtr() : nullptr);
        return *gameObject.FindTransform();
    }
    // A transform whose game object records the scene messages.
    Transform& MakeListening(const char* name, Transform* parent = nullptr)
    {
        // The probe writes entries such as "animated.OnTransformChanged:9" to SceneEvents().
        // Transforms from plain Make leave no entries there, so a test chooses whose messages its
        // expected list contains.
        Transform& transform = Make(name, parent);
        scene.AddComponent<SceneProbe>(*transform.GetGameObjectPtr());
        return transform;
    }

    TestScene scene;
};

TEST_F(TransformTest, ScaleIsClassified)
{
    struct Row
    {
        Vector3f scale;
        int kind;
    };
    // Kind 0 allows for rounding, as 1.00005 still counts as unscaled. An odd number of negative
    // factors mirrors and gives 6, even when all three are equal as in (-2, -2, -2). Two negatives
    // amount to a rotation, so (-1, -2, 3) is the plain uneven kind 2.
    const Row rows[] = {{{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1}, {{-2, -2, -2}, 6}, {{1, 2, 3}, 2}, {{-1, 2, 3}, 6},
                        {{-1, -2, 3}, 2}};
    Transform& transform = Make("scaled");
    for (const Row& row : rows)
    {
        transform.SetLocalScale(row.scale);
        EXPECT_EQ(transform.GetScaleKind(), row.kind) << row.scale.x << " " << row.scale.y << " " << row.scale.z;
    }
}

// The kind follows the scale throughout: from a fresh transform's zero scale, and through the load
// repair, which classifies again only a scale it zeroed for not being finite.
TEST_F(TransformTest, TheScaleKindFollowsAFreshScaleAndOneTheLoadRepairZeroes)
{
    // Created outside the scene under an instance ID of its own, so the test has to free it
    // itself. Its scale is zero on all axes, which counts as uniform and not as unscaled.
    Object* fresh = Object::CreateByClassID(Transform::kClassID, 1900000101, kMemBaseObject,
                                            kCreateObjectFromNonMainThread);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<Transform*>(fresh)->GetLocalScale(), Vector3f::zero);
    EXPECT_EQ(static_cast<Transform*>(fresh)->GetScaleKind(), kTransformUniformScale);
    Object::DestroyAndFree(fresh);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        Vector3f stored, repaired;
        int kind;
    };
    // Classification has to look at the repaired values. In the third row the stored scale has
    // three negative factors, which would mean a mirror; once -inf is zeroed two are left, they
    // cancel, and the kind is 2. Three zeroed factors are equal, hence kind 1. The last row is
    // finite and must pass through unchanged.
    const Row rows[] = {{{nan, nan, nan}, {0, 0, 0}, 1},
                        {{inf, -inf, inf}, {0, 0, 0}, 1},
                        {{-inf, -1, -1}, {0, -1, -1}, 2},
                        {{nan, 2, 3}, {0, 2, 3}, 2},
                        {{-2, -2, -2}, {-2, -2, -2}, 6}};
    Transform& transform = Make("repaired");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.stored.x << " " << row.stored.y << " " << row.stored.z);
        transform.SetLocalScaleWithoutNotify(row.stored);
        transform.CheckConsistency();
        EXPECT_EQ(transform.GetLocalScale(), row.repaired);
        EXPECT_EQ(transform.GetScaleKind(), row.kind);
    }
}

TEST_F(TransformTest, WorldValuesAgreeWithTheMatrices)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    // Both levels turn about different axes and scale unevenly, so applying scale, rotation and
    // translation in a wrong order at either level would show in the point comparisons.
    parent.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f), Vector3f(2, 1, 0.5f));
    child.SetLocalTRS(Vector3f(0.5f, -1, 4), AxisAngleToQuaternion(Vector3f(1, 0, 0), -0.3f), Vector3f(1, 3, 1));

    Matrix4x4f world;
    EXPECT_EQ(child.GetLocalToWorldMatrix(world), kTransformNonUniformScale);
    ExpectNear(world.MultiplyPoint3(Vector3f::zero), child.GetPosition());
    const Vector3f point(0.25f, 2, -1);
    ExpectNear(world.MultiplyPoint3(point), child.TransformPoint(point));
    ExpectNear(child.InverseTransformPoint(child.TransformPoint(point)), point);
    Matrix4x4f worldToLocal;
    child.GetWorldToLocalMatrix(worldToLocal);
    ExpectNear(worldToLocal.MultiplyPoint3(child.TransformPoint(point)), point);
    const Vector3f direction(0, 0, 1);
    ExpectNear(child.InverseTransformDirection(child.TransformDirection(direction)), direction);

    // This query answers in two factors, a matrix without the scale and the scale by itself, whose
    // product has to be the usual matrix. With an uneven scale no single factor describes it, and
    // uniformScale comes back as 1.
    Matrix4x4f uncached, scaleMatrix;
    float uniformScale = 0;
    EXPECT_EQ(child.GetWorldMatrixAndScaleKind(uncached, scaleMatrix, uniformScale), kTransformNonUniformScale);
    EXPECT_EQ(uniformScale, 1.0f);
    ExpectNear(uncached * scaleMatrix, world);

    // Setting the world position through the parent lands on it.
    child.SetPosition(Vector3f(7, 8, 9));
    ExpectNear(child.GetPosition(), Vector3f(7, 8, 9));
    child.GetLocalToWorldMatrix(world);
    ExpectNear(world.GetPosition(), Vector3f(7, 8, 9));
}

TEST_F(TransformTest, InverseOfAZeroScaleGivesZeroNotInfinity)
{
    Transform& parent = Make("flat");
    Transform& child = Make("child", &parent);
    // A zero factor has no inverse. The flattened axis answers 0 in place of a division by zero,
    // while the others invert as usual: y is 2 / 1 = 2.
    parent.SetLocalScale(Vector3f(0, 1, 1));
    Vector3f local = parent.InverseTransformPoint(Vector3f(5, 2, 3));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 2.0f);
    // Setting a world position goes through the parent's inverse, so an infinity there would be
    // stored in the child's local position and spread to whatever is computed from it later.
    child.SetPosition(Vector3f(5, 2, 3));
    EXPECT_TRUE(std::isfinite(child.GetLocalPosition().x));
}

TEST_F(TransformTest, ALongInvalidChainGivesTheSameMatrixAsAShortOne)
{
    std::vector<Transform*> chain{&Make("level0")};
    for (int i = 1; i < 45; ++i)
    {
        chain.push_back(&Make(("level" + std::to_string(i)).c_str(), chain.back()));
        chain.back()->SetLocalTRS(Vector3f(1, 0, 0.5f), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.1f),
                                  Vector3f(1, 1, 1));
    }
    // Built by hand from the root down, each level multiplied on the right. The scales are all 1,
    // so translation and rotation suffice. The root's position is set to zero only after this
    // product is made, which leaves the result valid because the root stands at the origin
    // already.
    Matrix4x4f expected = Matrix4x4f().SetIdentity();
    for (Transform* level : chain)
    {
        Matrix4x4f local;
        local.SetTR(level->GetLocalPosition(), level->GetLocalRotation());
        expected = expected * local;
    }
    chain.front()->SetLocalPosition(Vector3f::zero); // invalidates every cache below
    // Without a stale cache at the bottom the next query could answer from an earlier result and
    // the long chain would not be worked out at all.
    ASSERT_FALSE(chain.back()->IsCacheValid());

    Matrix4x4f world;
    chain.back()->GetLocalToWorldMatrix(world);
    ExpectNear(world, expected);
    // A second query answers from the cache.
    EXPECT_TRUE(chain.back()->IsCacheValid());
    Matrix4x4f again;
    chain.back()->GetLocalToWorldMatrix(again);
    ExpectNear(again, expected);
    Matrix4x4f middle;
    // Asks halfway up as well: a matrix taken at level 20 after the deep query has to match the
    // position of that same level, so results cannot have been stored against the wrong level.
    chain[20]->GetLocalToWorldMatrix(middle);
    ExpectNear(middle.GetPosition(), chain[20]->GetPosition());
}

TEST_F(TransformTest, SettersWithoutNotifyStillInvalidateTheCachedMatrix)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    Matrix4x4f world;
    child.GetLocalToWorldMatrix(world);

    // Leaving out the notice spares the messages only. The child's matrix was read just before and
    // is cached, so an edit of the parent that did not reach it would still return the old
    // position.
    parent.SetLocalPositionWithoutNotify(Vector3f(3, 0, 0));
    child.GetLocalToWorldMatrix(world);
    ExpectNear(world.GetPosition(), Vector3f(3, 0, 0));
    parent.SetPositionAndRotationNoNotify(Vector3f(0, 4, 0), Quaternionf::identity);
    child.GetLocalToWorldMatrix(world);
    ExpectNear(world.GetPosition(), Vector3f(0, 4, 0));
}

// A root's cached matrix after moves of its position is bit for bit the one made afresh from its
// local values, whatever else changed meanwhile: unnotified edits, a handler of the move turning
// it, a child added, a parent given and taken away.
TEST_F(TransformTest, AMovedRootsMatrixIsTheOneMadeAfreshBitForBit)
{
    // One disturbance between two moves of a root. The function runs after the first move, with a
    // matrix already read before it, so it can leave behind a state in which simply replacing the
    // translation in the old matrix would be wrong.
    struct Case
    {
        const char* what;
        Vector3f scale;
        std::function<void(Transform&)> between;
    };
    const Quaternionf turn = AxisAngleToQuaternion(NormalizeSafe(Vector3f(1, 2, 3)), 0.7f);
    const Case cases[] = {
        {"unscaled", Vector3f(1, 1, 1), nullptr},
        {"scaled unevenly and mirrored", Vector3f(-2, 0.5f, 3), nullptr},
        {"its rotation changed unnotified and its matrix read", Vector3f(1, 1, 1),
         [](Transform& t)
         {
             Matrix4x4f read;
             // The order matters: changing the rotation first and then reading leaves a valid
             // matrix with the new turn, which the next position move has to build on.
             t.SetLocalRotationWithoutNotify(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.2f));
             t.GetLocalToWorldMatrix(read);
         }},
        {"its scale changed unnotified and its matrix read", Vector3f(2, 2, 2),
         [](Transform& t)
         {
             Matrix4x4f read;
             t.SetLocalScaleWithoutNotify(Vector3f(4, 1, 1));
             t.GetLocalToWorldMatrix(read);
         }},
        {"turned by a handler of the move", Vector3f(1, 1, 1),
         [this](Transform& t)
         {
             scene.AddComponent<SceneProbe>(*t.GetGameObjectPtr());
             ovrintest::SceneHandler() = [&t](Component&, const std::string& what)
             {
                 // The bound on w keeps the handler from calling itself without end, because the
                 // rotation it sets sends the same message again. The starting angle 0.7 gives w =
                 // cos(0.35), about 0.94, and passes; the new angle 2.5 gives cos(1.25), about
                 // 0.32, and stops the second call.
                 if (what == "OnTransformChanged" && t.GetLocalRotation().w > 0.5f)
                     t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 2.5f));
             };
         }},
        {"given a child", Vector3f(1, 1, 1), [this](Transform& t) { Make("child", &t); }},
        {"given a parent", Vector3f(1, 1, 1),
         [this](Transform& t)
         {
             Transform& parent = Make("parent");
             parent.SetLocalTRS(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f), Vector3f(2, 2, 2));
             t.SetParent(&parent, kLocalPositionStays);
         }},
        {"given a parent and detached", Vector3f(1, 1, 1),
         [this](Transform& t)
         {
             Transform& parent = Make("parent");
             parent.SetLocalTRS(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f), Vector3f(2, 2, 2));
             t.SetParent(&parent, kWorldPositionStays);
             Matrix4x4f read;
             // Reading here caches a matrix made through the parent. After the detach that matrix
             // may differ in its last bits from one made from the new local values, so it must not
             // serve as the base of later moves.
             t.GetLocalToWorldMatrix(read);
             t.SetParent(nullptr, kWorldPositionStays);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform& root = Make("root");
        root.SetLocalTRS(Vector3f(1, 2, 3), turn, c.scale);
        Matrix4x4f moved;
        root.GetLocalToWorldMatrix(moved);
        root.SetLocalPosition(Vector3f(-7.25f, 0.1f, 1e-3f));
        if (c.between)
            c.between(root);
        root.GetLocalToWorldMatrix(moved);
        // Two moves follow each other with no read in between, the second relative to the first,
        // so the final matrix has to reflect both.
        root.SetLocalPosition(Vector3f(40.5f, -3.3f, 0.0f));
        root.SetLocalPosition(root.GetLocalPosition() + Vector3f(1, -1, 0));
        root.GetLocalToWorldMatrix(moved);
        // The handler refers to this row's transform. It must be gone before the scale notice
        // below, which it would otherwise hear, and before the object is destroyed at the end of
        // the row.
        ovrintest::SceneHandler() = nullptr;
        // A notice of the scale, unchanged, makes the matrix again from the local values.
        root.SetLocalScale(root.GetLocalScale());
        // If the cache were still valid, the matrix called afresh would be the moved one again and
        // the comparison would hold trivially.
        ASSERT_FALSE(root.IsCacheValid());
        Matrix4x4f afresh;
        root.GetLocalToWorldMatrix(afresh);
        // Compared as bytes: a tolerance would hide a different order of arithmetic, and == would
        // take 0 and -0 for the same.
        EXPECT_EQ(std::memcmp(moved.GetPtr(), afresh.GetPtr(), sizeof(float) * 16), 0);
        ExpectNear(moved.GetPosition(), root.GetPosition());
        // Starts from GetRoot because one row leaves the transform under a parent; destroying the
        // topmost object takes the whole tree.
        DestroyObjectImmediate(root.GetRoot().GetGameObjectPtr());
    }
}

TEST_F(TransformTest, RotationWithoutNotifyTreatsTheNegationAsUnchanged)
{
    Transform& transform = Make("spun");
    transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f));
    // Empties the pending mask that the notified rotation may have left, so a zero below means
    // that the setter itself stored nothing.
    transform.SendPendingChanges();
    const Quaternionf before = transform.GetLocalRotation();

    // A quaternion and its negation describe the same rotation. The setter keeps the old
    // components, so the exact comparison with the earlier value holds and nothing becomes
    // pending.
    transform.SetLocalRotationWithoutNotify(-before);
    EXPECT_EQ(transform.GetLocalRotation(), before);
    EXPECT_EQ(transform.GetPendingChanges(), 0);
    // A step of one millionth is within the position setter's tolerance as well and leaves no
    // pending change. Code that moves things by such tiny steps cannot count on the change being
    // delivered.
    transform.SetLocalPositionWithoutNotify(Vector3f(0, 0, 0.000001f));
    EXPECT_EQ(transform.GetPendingChanges(), 0);
}

TEST_F(TransformTest, PendingChangesAreDeliveredAsOneMask)
{
    Transform& transform = MakeListening("animated");
    transform.SetLocalPositionWithoutNotify(Vector3f(1, 0, 0));
    transform.SetLocalScaleWithoutNotify(Vector3f(2, 2, 2));
    SceneEvents().clear();

    transform.SendPendingChanges();
    transform.SendPendingChanges();

    // The mask joins 1 for the position and 8 for the scale. The two deliveries leave one entry,
    // because the first empties the mask and the second finds nothing to send.
    EXPECT_EQ(SceneEvents(), (Events{"animated.OnTransformChanged:9"}));
}

// A walk visits the children listed when it began: one that a handler destroyed or moved elsewhere
// meanwhile is skipped, one added meanwhile is not visited, and the others are each visited once.
TEST_F(TransformTest, ANotificationWalkSkipsChildrenAHandlerDestroyedOrMoved)
{
    Transform& root = Make("root");
    Transform& first = MakeListening("first", &root);
    Transform& second = MakeListening("second", &root);
    MakeListening("below second", &second);
    Transform& third = MakeListening("third", &root);
    Transform& fourth = MakeListening("fourth", &root);
    Transform& elsewhere = Make("elsewhere");
    bool changed = false;
    ovrintest::SceneHandler() = [&](Component& receiver, const std::string& what)
    {
        // Acts once, on the message to the first child. The flag has to be set before the edits,
        // since reparenting and making children send messages of their own and would come back in
        // here.
        if (changed || what != "OnTransformChanged" || receiver.GetGameObjectPtr() != first.GetGameObjectPtr())
            return;
        changed = true;
        DestroyObjectImmediate(second.GetGameObjectPtr());
        third.SetParent(&elsewhere, kLocalPositionStays);
        MakeListening("added", &root);
        // Dropping what was recorded so far, the first child's own entry and the messages of the
        // edits included, leaves only what the interrupted walk delivers afterwards.
        SceneEvents().clear();
    };
    SceneEvents().clear();
    root.SetLocalPosition(Vector3f(1, 2, 3));
    ovrintest::SceneHandler() = nullptr;

    // The destroyed child, the one under another parent and the new one are all absent. The fourth
    // stood behind the removed entries, so a walk that went by index in the changing list could
    // have missed it.
    EXPECT_EQ(SceneEvents(), (Events{"fourth.OnTransformChanged:1"}));
    ExpectNear(fourth.GetPosition(), Vector3f(1, 2, 3));
}

// What a caller learns of its edit afterwards: code of others moved something in it only where a
// transform-changed handler edited a transform or the edit ran others' code (a parent change's
// messages); handlers that move nothing, and edits no handler hears, count for nothing.
TEST_F(TransformTest, AnEditCountsAsMovedByOthersOnlyWhereOthersCodeMovedSomethingInIt)
{
    Transform& root = Make("root");
    Transform& row = MakeListening("row", &root);
    Transform& elsewhere = Make("elsewhere");
    Transform& quiet = Make("quiet");
    bool moveElsewhere = false;
    ovrintest::SceneHandler() = [&](Component& receiver, const std::string& what)
    {
        // Moves something only while the switch is on and only for the row's message. The
        // transform it moves has no probe, so the edit does not bring the handler back.
        if (moveElsewhere && what == "OnTransformChanged" && receiver.GetGameObjectPtr() == row.GetGameObjectPtr())
            elsewhere.SetLocalPosition(elsewhere.GetLocalPosition() + Vector3f(1, 0, 0));
    };
    const struct
    {
        const char* edit;
        std::function<void()> run;
        bool byOthers;
    } rows[] = {
        {"a move no handler hears", [&] { quiet.SetLocalPosition(Vector3f(1, 0, 0)); }, false},
        {"a move whose handler moves nothing", [&] { root.SetLocalPosition(Vector3f(2, 0, 0)); }, false},
        {"a move whose handler moves another transform",
         [&] {
             moveElsewhere = true;
             root.SetLocalPosition(Vector3f(3, 0, 0));
             moveElsewhere = false;
         },
         true},
        {"a parent change", [&] { quiet.SetParent(&root, kLocalPositionStays); }, true},
    };
    for (const auto& edit : rows)
    {
        // Only whether the counter changed is compared, not by how much. A caller can do the same
        // around its own edit to learn whether values it read before may be out of date.
        const uint64_t before = TransformEditsByOthers();
        edit.run();
        EXPECT_EQ(TransformEditsByOthers() != before, edit.byOthers) << edit.edit;
    }
    ovrintest::SceneHandler() = nullptr;
}

TEST_F(TransformTest, ReparentingSendsItsMessagesInOrderAndKeepsTheWorldPlacement)
{
    Transform& oldParent = MakeListening("old");
    Transform& newParent = MakeListening("new");
    Transform& moved = MakeListening("moved", &oldParent);
    MakeListening("below", &moved);
    oldParent.SetLocalPosition(Vector3f(1, 0, 0));
    newParent.SetLocalTRS(Vector3f(0, 5, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f), Vector3f(2, 2, 2));
    // Read before the change, because afterwards nothing of the old placement can be recovered
    // from the new parent's offset, turn and scale.
    const Vector3f worldPosition = moved.GetPosition();
    SceneEvents().clear();

    ASSERT_TRUE(moved.SetParent(&newParent, kWorldPositionStays));

    // All "before" messages of the subtree come first. Then each transform gets its change and its
    // parent message, top down, and finally the old and the new parent hear of their children. The
    // moved transform gets 32 alone because its world placement is kept; the one below gets 32 +
    // 1.
    EXPECT_EQ(SceneEvents(), (Events{"moved.OnBeforeTransformParentChanged", "below.OnBeforeTransformParentChanged",
                                     "moved.OnTransformChanged:32", "moved.OnTransformParentChanged",
                                     "below.OnTransformChanged:33", "below.OnTransformParentChanged",
                                     "old.OnTransformChildrenChanged", "new.OnTransformChildrenChanged"}));
    ExpectNear(moved.GetPosition(), worldPosition);
    // The new parent scales by 2, so the local scale has to become 0.5 for the product to stay 1.
    ExpectNear(moved.GetLossyScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(moved.GetParent(), &newParent);
    EXPECT_EQ(oldParent.GetChildrenCount(), 0);
    EXPECT_EQ(newParent.GetChild(0), &moved);

    // Keeping the local values instead.
    const Vector3f local = moved.GetLocalPosition();
    SceneEvents().clear();
    ASSERT_TRUE(moved.SetParent(nullptr, kLocalPositionStays));
    // Index 2 because the two "before" messages precede it. The mask 43 is the 32 of a parent
    // change with 8, 2 and 1 beside it: the local values are kept, so losing the parent's offset,
    // turn and scale changes the world placement.
    EXPECT_EQ(SceneEvents()[2], "moved.OnTransformChanged:43");
    ExpectNear(moved.GetPosition(), local);
}

TEST_F(TransformTest, SettingTheSameParentMovesToTheLastPlaceAndSendsEverything)
{
    Transform& parent = MakeListening("parent");
    Transform& first = MakeListening("first", &parent);
    Transform& second = Make("second", &parent);
    SceneEvents().clear();

    // Naming the current parent again is no empty operation: the child is taken out and put back
    // at the end, so its index changes from 0 to 1. The parent plays both roles, old and new, and
    // therefore gets two children messages. Code that sets a parent repeatedly has to expect both
    // effects.
    ASSERT_TRUE(first.SetParent(&parent));

    EXPECT_EQ(parent.GetChild(0), &second);
    EXPECT_EQ(parent.GetChild(1), &first);
    EXPECT_EQ(SceneEvents(), (Events{"first.OnBeforeTransformParentChanged", "first.OnTransformChanged:32",
                                     "first.OnTransformParentChanged", "parent.OnTransformChildrenChanged",
                                     "parent.OnTransformChildrenChanged"}));
}

TEST_F(TransformTest, ReparentingThatWouldCorruptTheTreeIsRefusedSilently)
{
    Transform& root = MakeListening("root");
    Transform& child = MakeListening("child", &root);
    Transform& grandchild = Make("grandchild", &child);
    Transform& other = Make("other");
    SceneEvents().clear();
    LogCapture log;

    // Refused because the new parent lies below the transform or is the transform itself; either
    // link would close a loop, and walks up the parents would not end.
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&root));
    // An object already marked for destruction takes no new children. The call answers false, and
    // since nothing is logged or sent, that answer is all a caller gets.
    other.GetGameObjectPtr()->MarkDestroying();
    EXPECT_FALSE(child.SetParent(&other));

    EXPECT_TRUE(SceneEvents().empty());
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(child.GetParent(), &root);
    EXPECT_EQ(root.GetChildrenCount(), 1);
}

TEST_F(TransformTest, ReparentingDuringTheParentsActivationIsRefusedWithAnError)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    Transform& elsewhere = Make("elsewhere");
    SceneProbe& probe = scene.AddComponent<SceneProbe>(*child.GetGameObjectPtr());
    // Starts as true so that the false expected later can only come from the handler having run
    // and been refused.
    bool answer = true;
    probe.onDeactivate = [&] { answer = child.SetParent(&elsewhere); };
    LogCapture log;

    // Switching the parent off reaches the child's probe while the hierarchy is still being
    // walked. A change of parent at that moment would alter the lists under the walk, so it is
    // refused, this time with an error in the log.
    parent.GetGameObjectPtr()->SetActive(false);

    EXPECT_FALSE(answer);
    EXPECT_EQ(Count("Cannot change GameObject hierarchy while activating or deactivating the parent.", log), 1);
    EXPECT_EQ(child.GetParent(), &parent);
    // The callback refers to locals of this test, but the probe lives until the scene is taken
    // down and may be deactivated again then.
    probe.onDeactivate = nullptr;
}

TEST_F(TransformTest, MovingUnderAnInactiveParentDeactivatesTheSubtree)
{
    // MakeGameObject leaves the object inactive, unlike MakeActive. Without a probe on it, no
    // children message of the new parent appears in the list below.
    GameObject& inactive = scene.MakeGameObject("inactive");
    Transform& moved = MakeListening("moved");
    SceneEvents().clear();

    moved.SetParent(inactive.FindTransform());

    EXPECT_FALSE(moved.GetGameObjectPtr()->IsActiveInHierarchy());
    // The deactivation falls between the transform's change and its parent message, so a handler
    // of the latter already sees the object inactive.
    EXPECT_EQ(SceneEvents(), (Events{"moved.OnBeforeTransformParentChanged", "moved.OnTransformChanged:32",
                                     "moved.Deactivate:0", "moved.OnTransformParentChanged"}));
}

TEST_F(TransformTest, SetAsFirstSibling)
{
    Transform& parent = Make("parent");
    Transform& first = MakeListening("first", &parent);
    Transform& last = MakeListening("last", &parent);
    Transform& root = MakeListening("root");
    SceneEvents().clear();

    // Being first already, or having no parent, leaves nothing to reorder, and no message goes
    // out.
    first.SetAsFirstSibling();
    root.SetAsFirstSibling();
    EXPECT_TRUE(SceneEvents().empty());

    last.SetAsFirstSibling();
    EXPECT_EQ(parent.GetChild(0), &last);
    EXPECT_EQ(parent.GetChild(1), &first);
    // Only the transform that was moved forward hears of it. The former first child has a probe
    // too and shifts from place 0 to 1 without a message, so a handler that depends on its own
    // index is not told.
    EXPECT_EQ(SceneEvents(), (Events{"last.OnTransformChanged:128", "last.OnTransformParentChanged"}));
}

TEST_F(TransformTest, PathSearchBelowATransform)
{
    Transform& root = Make("root");
    Transform& ab = Make("ab", &root);
    Transform& a = Make("a", &root);
    Transform& b = Make("b", &a);
    struct Row
    {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // Names are compared whole: "a" must not stop at "ab", although "ab" was added first. An empty
    // path answers the starting transform, ".." goes up one level and may be followed by names
    // again, and going above the root gives null whether or not a slash follows.
    const Row rows[] = {{&root, "", &root},  {&root, "a", &a},    {&root, "a/b", &b},    {&root, "ab", &ab},
                        {&root, "a/c", nullptr}, {&b, "..", &a}, {&b, "../..", &root}, {&root, "../", nullptr},
                        {&root, "..", nullptr},  {&b, "../../ab", &ab}};
    for (const Row& row : rows)
        EXPECT_EQ(row.from->FindTransformByPathRecursive(row.path), row.expected) << row.path;
}

TEST_F(TransformTest, PathSearchFromTheRoots)
{
    Transform& root = Make("PathRoot");
    Transform& child = Make("Child", &root);
    GameObject& hidden = scene.MakeGameObject("HiddenRoot");
    scene.MakeGameObject("Inner").FindTransform()->SetParent(hidden.FindTransform());

    EXPECT_EQ(Transform::FindByPath("PathRoot/Child"), &child);
    EXPECT_EQ(Transform::FindByPath("/PathRoot/Child"), &child);
    // Without a leading slash a name is found below the roots too. With one the path has to begin
    // at a root, so "/Child" finds nothing.
    EXPECT_EQ(Transform::FindByPath("Child"), &child);
    EXPECT_EQ(Transform::FindByPath("/Child"), nullptr);
    // Inactive objects do not take part: the path is spelled correctly, but its root was made
    // inactive.
    EXPECT_EQ(Transform::FindByPath("HiddenRoot/Inner"), nullptr);
    EXPECT_EQ(Transform::FindByPath("/"), nullptr);
    EXPECT_EQ(Transform::FindByPath(""), nullptr);
}

// Load repair

TEST_F(TransformTest, ConsistencyRemovesRepeatedForeignAndUnloadableChildren)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    Transform& other = Make("other");
    Transform& foreign = Make("foreign", &other);
    // Direct access to the list changes one side of the link only; the children's own father
    // fields stay as they are. That is how the test produces states which SetParent would not
    // allow.
    Transform::TransformList& children = parent.GetChildrenInternal();
    children.PushBack(LazyRef<Transform>(&child));
    children.PushBack(LazyRef<Transform>(&foreign));
    LazyRef<Transform> missing;
    // An ID that no object in the test has, so the reference cannot be resolved when the repair
    // looks at it.
    missing.SetInstanceID(-999998);
    children.PushBack(missing);
    LogCapture log;

    parent.CheckConsistency();

    // The repeated link goes but one link to the child stays, since its father is this parent.
    // Only the extra, foreign and unresolvable entries are dropped.
    ASSERT_EQ(parent.GetChildrenCount(), 1);
    EXPECT_EQ(parent.GetChild(0), &child);
    EXPECT_EQ(Count("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                    "links from parent",
                    log),
              1);
    EXPECT_EQ(Count("CheckConsistency: Transform child has another parent", log), 1);
    EXPECT_EQ(Count("CheckConsistency: Transform child can't be loaded", log), 1);
}

TEST_F(TransformTest, ConsistencyReportsBadChildEntriesInListOrder)
{
    Transform& parent = Make("parent");
    Transform& first = Make("first", &parent);
    Transform& second = Make("second", &parent);
    Transform& other = Make("other");
    Transform& foreign = Make("foreign", &other);
    Transform& alsoForeign = Make("alsoForeign", &other);
    LazyRef<Transform> missing;
    missing.SetInstanceID(-999998);
    const LazyRef<Transform> entries[] = {&foreign, &first, &first, missing, &second, &alsoForeign, &second};
    parent.GetChildrenInternal().Assign(std::begin(entries), std::end(entries));
    // Entries already in the list were replaced, so the slots recorded from index 0 on no longer
    // hold and the parent has to be told. Entries appended at the end need no such call, as other
    // tests here show by leaving it out.
    parent.ChildrenChangedFrom(0);
    LogCapture log;

    parent.CheckConsistency();

    ASSERT_EQ(parent.GetChildrenCount(), 2);
    EXPECT_EQ(parent.GetChild(0), &first);
    EXPECT_EQ(parent.GetChild(1), &second);
    std::vector<std::string> messages;
    // Cuts the message at its semicolon, where the one about repeated links goes on with what was
    // removed.
    for (const auto& entry : log.Entries())
        messages.push_back(entry.message.substr(0, entry.message.find(';')));
    // A repeated child is reported at its first place and not at the repeat: the message about the
    // second child, at index 4 and again at 6, comes before the one about the foreign entry at 5.
    EXPECT_EQ(messages, (std::vector<std::string>{"CheckConsistency: Transform child has another parent",
                                                  "CheckConsistency: Transform child is linked multiple times to parent",
                                                  "CheckConsistency: Transform child can't be loaded",
                                                  "CheckConsistency: Transform child is linked multiple times to parent",
                                                  "CheckConsistency: Transform child has another parent"}));
    EXPECT_EQ(parent.FindChildSlot(&second), 1);
    // A transform that is not listed is answered with the number of children, 2 here, and not with
    // -1. Callers have to compare with the count before using the slot.
    EXPECT_EQ(parent.FindChildSlot(&foreign), 2);
}

// The recorded slots that spare a scan of many siblings must answer what a scan answers through
// every kind of edit of the children.
TEST_F(TransformTest, ChildSlotsAgreeWithAScanThroughEdits)
{
    Transform& parent = Make("parent");
    Transform& other = Make("other");
    std::vector<Transform*> made;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        made.push_back(&Make(name, &parent));
    const auto expectSlotsAsScanned = [&](const char* step) {
        for (Transform* transform : made)
        {
            // The scan starts from the answer for "not listed" and stops at the first match, so a
            // child that is linked twice must be found at its earlier slot.
            int scanned = parent.GetChildrenCount();
            for (int i = 0; i < parent.GetChildrenCount(); ++i)
            {
                if (parent.GetChild(i) == transform)
                {
                    scanned = i;
                    break;
                }
            }
            EXPECT_EQ(parent.FindChildSlot(transform), scanned) << step << ": " << transform->GetGameObjectPtr()->GetName();
        }
    };
    struct Step
    {
        const char* name;
        std::function<void()> edit;
    };
    // The steps build on each other, so their order is part of the test. After "last made first"
    // the children stand as d b c e f; appending c and a from outside makes c appear at 2 and 5,
    // and its slot must still be 2. Adding or moving a step changes what the following ones meet.
    const Step steps[] = {
        {"built", [] {}},
        {"first removed", [&] { parent.RemoveChildNoNotify(made[0]); }},
        {"middle moved away", [&] { made[3]->SetParent(&other); }},
        {"moved back to the end", [&] { made[3]->SetParent(&parent); }},
        {"last made first", [&] { made[3]->SetAsFirstSibling(); }},
        {"appended twice from outside", [&] {
             parent.GetChildrenInternal().PushBack(LazyRef<Transform>(made[2]));
             parent.GetChildrenInternal().PushBack(LazyRef<Transform>(made[0]));
         }},
        {"repaired", [&] { parent.CheckConsistency(); }},
        {"child unlinked", [&] { made[4]->UnlinkFromHierarchy(); }},
        {"replaced from outside", [&] {
             // Overwriting slot 0 drops whatever stood there from the list, while the dropped
             // transform's father field still names this parent.
             parent.GetChildrenInternal()[0].Set(made[4]);
             parent.ChildrenChangedFrom(0);
         }},
        {"repaired again", [&] {
             for (Transform* transform : made)
                 if (transform != made[4] && transform->GetParent() != &parent)
                     transform->SetParent(&parent);
             parent.CheckConsistency();
         }},
        {"removed from the middle", [&] { parent.RemoveChildNoNotify(made[2]); }},
        {"removed from the end", [&] { parent.RemoveChildNoNotify(made[1]); }},
        {"removed from the start", [&] { parent.RemoveChildNoNotify(parent.GetChild(0)); }},
        {"appended from outside after removals", [&] {
             parent.GetChildrenInternal().PushBack(LazyRef<Transform>(made[5]));
         }},
        {"removed after the append", [&] { parent.RemoveChildNoNotify(made[2]); }},
        {"parent unlinked", [&] { parent.UnlinkFromHierarchy(); }},
    };
    for (const Step& step : steps)
    {
        step.edit();
        expectSlotsAsScanned(step.name);
    }
}

// After a load repair, children removed one by one in scattered order (as quitting removes them)
// are found where a scan finds them, and the siblings left keep their order: with the list read
// after each removal, and with many removals (the last entry among them) before the next read.
TEST_F(TransformTest, ScatteredRemovalsAfterTheRepairFindEachChild)
{
    // With 1 the slots are asked for before each removal; with 40 many removals pile up between
    // two queries, so their combined shift has to be right.
    for (const int readEvery : {1, 40})
    {
        SCOPED_TRACE(readEvery);
        Transform& parent = Make("parent");
        std::vector<Transform*> children;
        for (int i = 0; i < 300; ++i)
            children.push_back(&Make("child", &parent));
        parent.CheckConsistency();
        std::vector<Transform*> expected = children;
        for (int step = 0; step < 200; ++step)
        {
            // The multiplier spreads the picks over the list: step 1 takes index 7919 % 299 = 145
            // and step 2 takes 15838 % 298 = 44. Step 3 takes the last entry. The child removed in
            // step 0 is the very first one.
            Transform* child = step == 3 ? expected.back() : expected[size_t(step * 7919 % int(expected.size()))];
            const int scanned = int(std::find(expected.begin(), expected.end(), child) - expected.begin());
            if (step % readEvery == 0)
                ASSERT_EQ(parent.FindChildSlot(child), scanned) << "step " << step;
            parent.RemoveChildNoNotify(child);
            expected.erase(expected.begin() + scanned);
            // Removing a child from the list leaves its father field alone, so it is cleared
            // separately to make the child a root.
            child->SetParentInternal(nullptr);
        }
        ASSERT_EQ(parent.GetChildrenCount(), int(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(parent.GetChild(int(i)), expected[i]) << i;
            EXPECT_EQ(parent.FindChildSlot(expected[i]), int(i)) << i;
        }
        // Both sides say whether the first child is gone: the slot equals the count exactly when
        // the scan finds nothing. This keeps the check right even if the order of removals is
        // changed.
        EXPECT_EQ(parent.FindChildSlot(children[0]) == parent.GetChildrenCount(),
                  std::find(expected.begin(), expected.end(), children[0]) == expected.end());
        // Removed entries leave nothing in what is written.
        parent.RemoveChildNoNotify(expected[5]);
        expected.erase(expected.begin() + 5);
        std::vector<int32_t> written;
        // Reads the IDs from the list itself and not through GetChild, so an entry left over from
        // a removal would show as a wrong ID or a shifted one.
        for (int i = 0; i < parent.GetChildrenCount(); ++i)
            written.push_back(parent.GetChildrenInternal()[uint32_t(i)].GetInstanceID());
        ASSERT_EQ(written.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(written[i], expected[i]->GetInstanceID()) << i;
    }
}

// A load wakes a parent before its children, and each wake-up marks its whole subtree changed. What
// runs between the two wake-ups may clear marks, edit links or leave children unresolved; the
// child's wake-up then marks its subtree again, as when each walked on its own.
TEST_F(TransformTest, EachWakeUpOfALoadMarksItsSubtreeWhateverRanBefore)
{
    const int kLoaded = 3; // kAfterLoadReadOnLoadingThread: no messages
    const std::vector<std::pair<const char*, std::function<void(Transform&, Transform&, Transform&)>>> cases = {
        {"nothing", [](Transform&, Transform&, Transform&) {}},
        {"a cleared mark below", [](Transform&, Transform&, Transform& leaf) { leaf.SetHasChanged(false); }},
        {"a cleared mark on the child", [](Transform&, Transform& child, Transform&) { child.SetHasChanged(false); }},
        {"a moved leaf",
         [](Transform& root, Transform& child, Transform& leaf)
         {
             // Moves the leaf away and back, clearing its mark both times. The tree looks as
             // before, yet the leaf is unmarked, so a check of the links alone would not tell that
             // the subtree needs marking again.
             leaf.SetParent(&root);
             leaf.SetHasChanged(false);
             leaf.SetParent(&child);
             leaf.SetHasChanged(false);
         }},
        {"a matrix made below, then a cleared mark",
         [](Transform&, Transform&, Transform& leaf)
         {
             Matrix4x4f world;
             leaf.GetLocalToWorldMatrix(world);
             leaf.SetHasChanged(false);
         }},
    };
    for (const auto& [name, between] : cases)
    {
        Transform& root = Make("root");
        Transform& child = Make("child", &root);
        Transform& leaf = Make("leaf", &child);
        // Clears the marks left from building the tree, so the one found on the leaf after the
        // root's wake-up must come from that wake-up.
        for (Transform* transform : {&root, &child, &leaf})
            transform->SetHasChanged(false);
        root.AfterLoad(kLoaded);
        EXPECT_TRUE(leaf.GetHasChanged()) << name;
        between(root, child, leaf);
        child.AfterLoad(kLoaded);
        for (Transform* transform : {&child, &leaf})
            EXPECT_TRUE(transform->GetHasChanged()) << name;
        // The leaf is edited before its parent, both without notice. World (0, 2, 5) needs the
        // child's later offset as well, so a matrix cached by the case above or by the leaf's own
        // edit must not survive.
        leaf.SetLocalPositionWithoutNotify(Vector3f(0, 0, 5));
        child.SetLocalPositionWithoutNotify(Vector3f(0, 2, 0));
        Matrix4x4f world;
        leaf.GetLocalToWorldMatrix(world);
        ExpectNear(world.GetPosition(), Vector3f(0, 2, 5));
    }
}

TEST_F(TransformTest, ConsistencyRelinksAFatherThatDoesNotListTheChildAndZeroesNonFiniteValues)
{
    Transform& parent = Make("parent");
    Transform& child = Make("child", &parent);
    // Only the parent's list loses the link; the child still names the parent as its father. The
    // check is then run on the child, which has to enter itself in the list again.
    parent.RemoveChildNoNotify(&child);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    child.SetLocalPositionWithoutNotify(Vector3f(nan, 1, std::numeric_limits<float>::infinity()));

    child.CheckConsistency();

    EXPECT_EQ(parent.GetChildrenCount(), 1);
    // The two bad components become 0 separately, and the sound 1 between them stays.
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(0, 1, 0));
}

// Each of the ten local values made non-finite in turn, and rotations off unit length: the repair
// zeroes what is not finite and normalises the rotation, and leaves a sound transform's bits alone.
TEST_F(TransformTest, TheLoadRepairZeroesEachNonFiniteValueAndNormalisesTheRotation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vector3f position(1, 2, 3), scale(4, 5, 6);
    const Quaternionf identity(0, 0, 0, 1);
    struct Row
    {
        const char* name;
        int value; // index into rotation, position, scale; -1 for none
        float stored;
        Quaternionf rotation, repairedRotation;
    };
    // A bad value in x, y or z of the rotation is zeroed and leaves the identity. A bad w leaves
    // all four at zero, which cannot be normalised and becomes the identity too, as does a length
    // of one millionth. Length five is divided through: 3 / 5 and 4 / 5.
    const Row rows[] = {
        {"sound", -1, 0, identity, identity},
        {"rotation x", 0, nan, identity, identity},
        {"rotation y", 1, inf, identity, identity},
        {"rotation z", 2, -inf, identity, identity},
        {"rotation w", 3, nan, identity, identity},
        {"position x", 4, inf, identity, identity},
        {"position y", 5, nan, identity, identity},
        {"position z", 6, -inf, identity, identity},
        {"scale x", 7, nan, identity, identity},
        {"scale y", 8, inf, identity, identity},
        {"scale z", 9, nan, identity, identity},
        {"twice unit length", -1, 0, Quaternionf(0, 0, 0, 2), identity},
        {"length five", -1, 0, Quaternionf(0, 0, 3, 4), Quaternionf(0, 0, 3.0f / 5.0f, 4.0f / 5.0f)},
        {"too short", -1, 0, Quaternionf(0, 1e-6f, 0, 0), identity},
    };
    Transform& transform = Make("repaired");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        float values[10] = {row.rotation.x, row.rotation.y, row.rotation.z, row.rotation.w, position.x,
                            position.y,     position.z,     scale.x,        scale.y,        scale.z};
        if (row.value >= 0)
            values[row.value] = row.stored;
        transform.SetLocalRotationWithoutNotify(Quaternionf(values[0], values[1], values[2], values[3]));
        transform.SetLocalPositionWithoutNotify(Vector3f(values[4], values[5], values[6]));
        transform.SetLocalScaleWithoutNotify(Vector3f(values[7], values[8], values[9]));
        float repaired[10];
        std::copy(values, values + 10, repaired);
        if (row.value >= 0)
            repaired[row.value] = 0;
        // Index -1 falls in here as well, so this covers rows with a bad rotation value and rows
        // that store a whole rotation. Only position and scale rows keep the stored rotation,
        // which is the identity for them.
        if (row.value < 4)
        {
            const Quaternionf& rotation = row.value >= 0 ? identity : row.repairedRotation;
            repaired[0] = rotation.x, repaired[1] = rotation.y, repaired[2] = rotation.z, repaired[3] = rotation.w;
        }

        transform.CheckConsistency();

        EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(repaired[0], repaired[1], repaired[2], repaired[3]));
        EXPECT_EQ(transform.GetLocalPosition(), Vector3f(repaired[4], repaired[5], repaired[6]));
        EXPECT_EQ(transform.GetLocalScale(), Vector3f(repaired[7], repaired[8], repaired[9]));
        // The repaired values are what the world matrix is made of afterwards.
        Matrix4x4f world;
        transform.GetLocalToWorldMatrix(world);
        // Exact equality is possible because the transform is a root: its world position is its
        // local one with no arithmetic in between.
        EXPECT_EQ(world.GetPosition(), transform.GetLocalPosition());
    }
}

TEST_F(TransformTest, AParentLoopReadFromDataIsBrokenWhenChecked)
{
    Transform& a = Make("a");
    Transform& b = Make("b", &a);
    Transform& c = Make("c", &b);
    // As a corrupt file leaves it: a's father is c.
    a.SetParentInternal(&c);
    c.GetChildrenInternal().PushBack(LazyRef<Transform>(&a));
    LogCapture log;

    a.CheckConsistency();

    EXPECT_EQ(Count("CheckConsistency: Transform parent chain loops back to itself", log), 1);
    for (Transform* transform : {&a, &b, &c})
    {
        // With a loop still in place neither of these walks up the parents would end, so returning
        // at all is part of the check.
        EXPECT_LT(transform->GetDepth(), 3) << transform->GetGameObjectPtr()->GetName();
        transform->GetPosition();
    }
    // Three links made the loop and one has been cut. Checking the other two transforms afterwards
    // must find a sound chain and add no second report.
    EXPECT_EQ(a.GetChildrenCount() + b.GetChildrenCount() + c.GetChildrenCount(), 2);
    b.CheckConsistency();
    c.CheckConsistency();
    EXPECT_EQ(Count("loops back", log), 1);
}

// A load checks parents before children, and a check stops at an ancestor checked since the last
// hierarchy edit. A link made after the checks, short chain or long, is still walked.
TEST_F(TransformTest, AParentLoopClosedAfterTheChainWasCheckedIsStillBroken)
{
    for (const int levels : {3, 1500})
    {
        std::vector<Transform*> chain{&Make("top")};
        for (int i = 1; i < levels; ++i)
            chain.push_back(&Make("level", chain.back()));
        LogCapture log;
        for (Transform* transform : chain)
            transform->CheckConsistency();
        // The second round meets ancestors that were checked already, with no edit since. This is
        // the state in which a check may stop early, and the loop made below has to undo it.
        for (Transform* transform : chain)
            transform->CheckConsistency();
        EXPECT_EQ(Count("loops back", log), 0) << levels;
        // As a corrupt file leaves it: the top's father is the lowest level.
        Transform& top = *chain.front();
        Transform& bottom = *chain.back();
        // The link is made through the internal setter, as loading does it. If that did not count
        // as a hierarchy edit, the check would stop at an ancestor it remembers as sound and miss
        // the loop.
        top.SetParentInternal(&bottom);
        bottom.GetChildrenInternal().PushBack(LazyRef<Transform>(&top));

        bottom.CheckConsistency();

        EXPECT_EQ(Count("CheckConsistency: Transform parent chain loops back to itself", log), 1) << levels;
        int roots = 0;
        for (Transform* transform : chain)
            roots += transform->GetParent() == nullptr ? 1 : 0;
        // Exactly one transform without a father means that one link was cut and the rest of the
        // chain stayed whole, for 3 levels as for 1500.
        EXPECT_EQ(roots, 1) << levels;
        for (Transform* transform : chain)
            transform->CheckConsistency();
        EXPECT_EQ(Count("loops back", log), 1) << levels;
    }
}

TEST_F(TransformTest, AParentLoopIsBrokenBeforeRelinkingTheComponentWakesIt)
{
    // As a corrupt file leaves it: a and b are each other's parent and child, and a's game object
    // does not list a. Relinking a wakes it, and the wake-up walks a's children.
    Transform& a = Make("a");
    Transform& b = Make("b", &a);
    a.SetParentInternal(&b);
    b.GetChildrenInternal().PushBack(LazyRef<Transform>(&a));
    GameObject& gameObject = *a.GetGameObjectPtr();
    // Takes the transform out of its game object's component list while it still refers to that
    // object, so the same check has two faults to repair.
    gameObject.EraseComponentEntry(gameObject.GetComponentIndex(&a));
    LogCapture log;

    a.CheckConsistency();

    EXPECT_EQ(Count("CheckConsistency: Transform parent chain loops back to itself", log), 1);
    EXPECT_EQ(Count("CheckConsistency: GameObject does not reference component", log), 1);
    EXPECT_NE(gameObject.GetComponentIndex(&a), -1);
    // Two entries made the loop and one is left. If the component were linked again first, its
    // wake-up would walk from a to b and back to a with nothing to stop it.
    EXPECT_EQ(a.GetChildrenCount() + b.GetChildrenCount(), 1);
}

// The world position as the walk up the parents gives it, never cached.
Vector3f UncachedWorldPosition(const Transform& transform)
{
    Vector3f position = transform.GetLocalPosition();
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        position = parent->GetLocalPosition() +
                   RotateVectorByQuat(parent->GetLocalRotation(), Scale(parent->GetLocalScale(), position));
    return position;
}

TEST_F(TransformTest, CachedWorldPositionsAreBitIdenticalToTheWalkAfterEveryKindOfEdit)
{
    // A fixed seed makes the edits a repeatable sequence, so a failing step fails again on the
    // next run of the same build. Adding an edit or a draw changes the steps after it.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        // Unsigned arithmetic wraps by definition, which the generator relies on. The low bits of
        // such a sequence repeat after short periods, so they are shifted out before the remainder
        // is taken.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    // Draws from -1000 to 1000 and divides by 137, so values lie between about -7.3 and 7.3 and
    // are seldom exact in binary. Rounding therefore differs as soon as the arithmetic is done in
    // another order.
    const auto value = [&next] { return float(int(next(2001)) - 1000) / 137.0f; };
    const auto vector = [&value] { return Vector3f(value(), value(), value()); };
    const auto rotation = [&value] { return NormalizeSafe(Quaternionf(value(), value(), value(), value())); };

    std::vector<Transform*> transforms;
    int made = 0;
    const auto make = [&](Transform* parent) {
        transforms.push_back(&Make(("t" + std::to_string(made++)).c_str(), parent));
        transforms.back()->SetLocalTRS(vector(), rotation(), vector());
    };
    for (int i = 0; i < 40; ++i)
        make(i == 0 || next(5) == 0 ? nullptr : transforms[next(uint32_t(i))]);
    // The transform and everything below it, as its game object's destruction takes them.
    const auto subtreeOf = [](Transform& top) {
        std::vector<Transform*> subtree{&top};
        // The vector grows while it is walked, level by level. Indexing copes with that, whereas
        // iterators would become invalid when it reallocates.
        for (size_t i = 0; i < subtree.size(); ++i)
            for (int c = 0; c < subtree[i]->GetChildrenCount(); ++c)
                subtree.push_back(subtree[i]->GetChild(c));
        return subtree;
    };

    using Edit = std::function<void(Transform&, Transform&)>;
    // The functions get a subject and a second transform, drawn independently, so the two can be
    // related in any way or even be the same. SetParent refuses what would close a loop, and the
    // step then simply checks an unchanged tree.
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"local position", [&](Transform& t, Transform&) { t.SetLocalPosition(vector()); }},
        {"local rotation", [&](Transform& t, Transform&) { t.SetLocalRotation(rotation()); }},
        {"local scale", [&](Transform& t, Transform&) { t.SetLocalScale(vector()); }},
        {"local values at once", [&](Transform& t, Transform&) { t.SetLocalTRS(vector(), rotation(), vector()); }},
        {"local position unnotified", [&](Transform& t, Transform&) { t.SetLocalPositionWithoutNotify(vector()); }},
        {"local rotation unnotified", [&](Transform& t, Transform&) { t.SetLocalRotationWithoutNotify(rotation()); }},
        {"local scale unnotified", [&](Transform& t, Transform&) { t.SetLocalScaleWithoutNotify(vector()); }},
        {"world position", [&](Transform& t, Transform&) { t.SetPosition(vector()); }},
        {"world rotation", [&](Transform& t, Transform&) { t.SetRotation(rotation()); }},
        {"world values unnotified", [&](Transform& t, Transform&) { t.SetPositionAndRotationNoNotify(vector(), rotation()); }},
        {"reparent keeping the world placement", [](Transform& t, Transform& other) { t.SetParent(&other, kWorldPositionStays); }},
        {"reparent keeping the local values", [](Transform& t, Transform& other) { t.SetParent(&other, kLocalPositionStays); }},
        {"detach", [](Transform& t, Transform&) { t.SetParent(nullptr, kWorldPositionStays); }},
        {"pending changes delivered", [](Transform& t, Transform&) { t.SendPendingChanges(); }},
        // A cleared mark moves nothing: the answers cached before it must still follow later edits.
        {"changed mark cleared", [](Transform& t, Transform&) { t.SetHasChanged(false); }},
        {"the subtree's changed marks cleared",
         [&](Transform& t, Transform&) {
             for (Transform* transform : subtreeOf(t))
                 transform->SetHasChanged(false);
         }},
        {"the root moved", [&](Transform& t, Transform&) { t.GetRoot().SetLocalPosition(vector()); }},
        {"the parent rotated", [&](Transform& t, Transform&) {
             if (Transform* parent = t.GetParent())
                 parent->SetLocalRotation(rotation());
         }},
        {"relinked directly, as a clone is",
         [](Transform& t, Transform& other) {
             // The internal setters below accept any father, so this edit has to rule out a loop
             // itself. It then removes the old entry, sets the father and adds the new entry,
             // which keeps both sides of the link in agreement.
             if (other.IsChildOf(t))
                 return;
             if (Transform* parent = t.GetParent())
                 parent->RemoveChildNoNotify(&t);
             t.SetParentInternal(&other);
             other.GetChildrenInternal().PushBack(LazyRef<Transform>(&t));
         }},
        {"the parent moved while it does not list it, then repaired",
         [&](Transform& t, Transform&) {
             Transform* parent = t.GetParent();
             if (parent == nullptr)
                 return;
             // Asked once while listed and again after the removal, so an answer is cached at both
             // moments. A walk down from the parent no longer reaches this transform, yet its
             // position has to follow the parent's move, because its father field still names it.
             t.GetPosition();
             parent->RemoveChildNoNotify(&t);
             t.GetPosition();
             parent->SetLocalPosition(vector());
             const Vector3f cached = t.GetPosition(), walked = UncachedWorldPosition(t);
             EXPECT_EQ(std::memcmp(&cached, &walked, sizeof cached), 0) << "unlisted";
             // Links the transform again before the step ends, so that later edits meet a tree
             // whose lists and father fields agree.
             t.CheckConsistency();
         }},
        {"links cut, as a transform destroyed alone", [](Transform& t, Transform&) { t.UnlinkFromHierarchy(); }},
        {"a transform made below", [&](Transform& t, Transform&) { make(&t); }},
        {"a parent destroyed with its subtree",
         [&](Transform& t, Transform&) {
             Transform* parent = t.GetParent();
             const std::vector<Transform*> gone = subtreeOf(parent != nullptr ? *parent : t);
             // Keeps at least 20 transforms, so the random picks still have something to draw from
             // and the trees do not shrink to nothing over 600 steps.
             if (transforms.size() - gone.size() < 20)
                 return;
             DestroyGameObjectImmediate(*gone.front()->GetGameObjectPtr());
             // The subtree was collected before the destruction. From here on its pointers only
             // serve to find and erase the entries and are not followed.
             for (Transform* transform : gone)
                 transforms.erase(std::find(transforms.begin(), transforms.end(), transform));
         }},
    };
    for (int step = 0; step < 600; ++step)
    {
        const auto& [name, edit] = edits[next(uint32_t(edits.size()))];
        // Queries first, so that the edit meets filled caches.
        for (uint32_t i = next(4); i < transforms.size(); i += 1 + next(3))
            transforms[i]->GetPosition();
        edit(*transforms[next(uint32_t(transforms.size()))], *transforms[next(uint32_t(transforms.size()))]);
        // Every other step the deepest are asked first, before their stale ancestors.
        std::vector<Transform*> order = transforms;
        // Asking a deep transform first makes it find stale ancestors above it; in the other order
        // they would be up to date already. The sort is stable, so transforms of equal depth keep
        // their order.
        if (step % 2 == 1)
            std::stable_sort(order.begin(), order.end(),
                             [](Transform* a, Transform* b) { return a->GetDepth() > b->GetDepth(); });
        for (Transform* transform : order)
        {
            const Vector3f cached = transform->GetPosition(), walked = UncachedWorldPosition(*transform);
            ASSERT_EQ(std::memcmp(&cached, &walked, sizeof cached), 0)
                << "step " << step << " after " << name << ", " << transform->GetGameObjectPtr()->GetName();
        }
    }
}

// Longer stale chains than the refresh takes at once are answered without a cache; a move of a
// subtree too large to mark one by one marks every answer stale.
TEST_F(TransformTest, CachedWorldPositionsOfADeepChainFollowEditsAnywhereOnIt)
{
    std::vector<Transform*> chain;
    for (int i = 0; i < 80; ++i)
    {
        chain.push_back(&Make(("c" + std::to_string(i)).c_str(), i == 0 ? nullptr : chain.back()));
        // Remainders by 3, 7 and 4 make neighbouring levels differ, so mixing up two levels would
        // show, while the small offsets and scales near 1 keep positions moderate over 80 levels.
        chain.back()->SetLocalTRS(Vector3f(0.25f * float(i % 3), 1.0f, -0.5f),
                                  AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1f * float(i % 7)),
                                  Vector3f(1.0f, 1.0f + 0.01f * float(i % 4), 1.0f));
    }
    // A hierarchy beside the chain, whose cached answer a move of the long chain must not spoil.
    Transform& beside = Make("beside");
    beside.SetLocalTRS(Vector3f(3, 0, 1), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f), Vector3f(2, 2, 2));
    Transform& belowBeside = Make("below beside", &beside);
    belowBeside.SetLocalPosition(Vector3f(0.5f, 0.25f, 1.0f));
    const auto expectWalked = [&](const char* after) {
        // Goes from the bottom up, the order in which the first query meets the longest stale
        // chain. The loop tests before it decrements and so includes index 0.
        for (int i = int(chain.size()); i-- > 0;)
        {
            const Vector3f cached = chain[size_t(i)]->GetPosition(), walked = UncachedWorldPosition(*chain[size_t(i)]);
            ASSERT_EQ(std::memcmp(&cached, &walked, sizeof cached), 0) << after << ", depth " << i;
        }
        const Vector3f cached = belowBeside.GetPosition(), walked = UncachedWorldPosition(belowBeside);
        ASSERT_EQ(std::memcmp(&cached, &walked, sizeof cached), 0) << after << ", beside";
    };
    expectWalked("made");
    // Covers the top, the bottom itself, the middle and the level just below the top. The move at
    // 0 makes all 80 stale; the one at 79 concerns only the transform that is asked.
    for (const int edited : {0, 79, 40, 1, 47})
    {
        // Fills the deepest cache before the edit, so a move that failed to mark it would return
        // the old answer. It is then asked first, before the full comparison brings its ancestors
        // up to date.
        chain.back()->GetPosition();
        chain[size_t(edited)]->SetLocalPosition(Vector3f(float(edited), 0.5f, 2.0f));
        const Vector3f deepest = chain.back()->GetPosition(), walked = UncachedWorldPosition(*chain.back());
        ASSERT_EQ(std::memcmp(&deepest, &walked, sizeof deepest), 0) << "depth " << edited << " moved";
        expectWalked("a move");
    }
    beside.SetLocalPosition(Vector3f(-1, 4, 0));
    expectWalked("the hierarchy beside moved");
    chain[30]->SetParent(nullptr, kLocalPositionStays);
    expectWalked("the chain cut");
    // Joins the lower part under level 10, leaving levels 11 to 29 as a side branch. Both branches
    // are compared, so answers remembered from the old, longer path would be noticed.
    chain[30]->SetParent(chain[10], kLocalPositionStays);
    expectWalked("the chain relinked higher");
}

TEST_F(TransformTest, BinaryFormRoundTrips)
{
    Transform& parent = Make("parent");
    Transform& transform = Make("saved", &parent);
    Transform& child = Make("child", &transform);
    transform.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0.6f, 0.8f), Vector3f(-1, 2, 3));

    std::vector<uint8_t> bytes = WriteObject(transform);
    // game object, ten floats, one child, the father.
    ASSERT_EQ(bytes.size(), 8u + 40u + 4u + 8u + 8u);

    Transform& copy = scene.MakeDetached<Transform>();
    ReadObject(copy, bytes);
    EXPECT_EQ(copy.GetLocalPosition(), transform.GetLocalPosition());
    EXPECT_EQ(copy.GetLocalRotation(), transform.GetLocalRotation());
    EXPECT_EQ(copy.GetLocalScale(), transform.GetLocalScale());
    // Worked out again from the scale that was read, (-1, 2, 3), which has one negative factor.
    EXPECT_EQ(copy.GetScaleKind(), 6);
    EXPECT_EQ(copy.GetParent(), &parent);
    ASSERT_EQ(copy.GetChildrenCount(), 1);
    EXPECT_EQ(copy.GetChild(0), &child);
    EXPECT_EQ(copy.GetGameObjectPtr(), transform.GetGameObjectPtr());
    // The copy is no member of the tree: unlink it so the scene takes the tree apart cleanly.
    copy.GetChildrenInternal().ClearAndRelease();
    // The copy names the same father and game object as the original, and neither of them lists
    // it. Clearing these fields keeps its later destruction from reaching into objects that are
    // not its own.
    copy.SetParentInternal(nullptr);
    copy.SetGameObjectInternal(nullptr);
}
}

// The change record lists the transforms whose changed mark was set since a reader's mark: every
// kind of edit that marks a transform lists it, each transform once, and a reader of an older mark
// still sees what was marked after its own.
namespace
{
// Collects and sorts by address, since the tests compare sets and make no claim about the record's
// order. A false answer from the record fails the calling test here, as the list would then mean
// nothing; tests that expect false call CollectChangedSince directly.
std::vector<Transform*> ChangedSince(const Transform::ChangeRecordMark& mark)
{
    std::vector<Transform*> changed;
    EXPECT_TRUE(Transform::CollectChangedSince(mark, changed));
    std::sort(changed.begin(), changed.end());
    return changed;
}

std::vector<Transform*> Sorted(std::vector<Transform*> transforms)
{
    std::sort(transforms.begin(), transforms.end());
    return transforms;
}
}

TEST_F(TransformTest, TheChangeRecordListsEveryTransformMarkedSinceAMarkOnce)
{
    struct Case
    {
        const char* edit;
        std::function<void(Transform& root, Transform& child, Transform& leaf, Transform& other)> run;
        // Of root, child, leaf, other.
        std::vector<int> listed;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Transform&, Transform&, Transform&, Transform&) {}, {}},
        {"a moved leaf", [](Transform&, Transform&, Transform& leaf, Transform&) { leaf.SetLocalPosition(Vector3f(1, 0, 0)); }, {2}},
        {"a moved root, its subtree with it",
         [](Transform& root, Transform&, Transform&, Transform&) { root.SetLocalPosition(Vector3f(1, 0, 0)); },
         {0, 1, 2}},
        {"a child moved twice",
         [](Transform&, Transform& child, Transform&, Transform&)
         {
             child.SetLocalRotation(Quaternionf(0, 0, 1, 1));
             child.SetLocalScale(Vector3f(2, 2, 2));
         },
         {1, 2}},
        {"a move without the notice (an animation's)",
         [](Transform&, Transform& child, Transform&, Transform&) { child.SetLocalPositionWithoutNotify(Vector3f(0, 3, 0)); },
         {1, 2}},
        {"a reparented leaf", [](Transform&, Transform&, Transform& leaf, Transform& other) { leaf.SetParent(&other); }, {2}},
        {"a mark set by hand", [](Transform&, Transform&, Transform&, Transform& other) { other.SetHasChanged(true); }, {3}},
        {"a mark set, then cleared (still listed: a reader asks the mark)",
         [](Transform&, Transform&, Transform& leaf, Transform&)
         {
             leaf.SetLocalPosition(Vector3f(0, 0, 1));
             leaf.SetHasChanged(false);
         },
         {2}},
    };
    for (const Case& c : cases)
    {
        Transform& root = Make("root");
        Transform& child = Make("child", &root);
        Transform& leaf = Make("leaf", &child);
        Transform& other = Make("other");
        Transform* const all[] = {&root, &child, &leaf, &other};
        // Taken after the four transforms are made, so whatever making and linking them marked
        // lies before it and is not counted.
        const Transform::ChangeRecordMark mark = Transform::MarkChangeRecord();
        c.run(root, child, leaf, other);
        std::vector<Transform*> expected;
        for (int index : c.listed)
            expected.push_back(all[index]);
        const std::vector<Transform*> changed = ChangedSince(mark);
        EXPECT_EQ(changed, Sorted(expected)) << c.edit;
        // The list is sorted, so a transform listed twice would stand next to itself.
        EXPECT_EQ(std::adjacent_find(changed.begin(), changed.end()), changed.end()) << c.edit << ": listed once";
    }
}

TEST_F(TransformTest, ReadersOfTheChangeRecordEachSeeWhatWasMarkedSinceTheirOwnMark)
{
    Transform& a = Make("a");
    Transform& b = Make("b");
    const Transform::ChangeRecordMark first = Transform::MarkChangeRecord();
    a.SetLocalPosition(Vector3f(1, 0, 0));
    const Transform::ChangeRecordMark second = Transform::MarkChangeRecord();
    // A later mark hides earlier changes from its own reader only; the older mark, asked below,
    // still gets them.
    EXPECT_EQ(ChangedSince(second), std::vector<Transform*>{});
    // Marked again after the newer mark: listed for both readers, once for the older.
    a.SetLocalPosition(Vector3f(2, 0, 0));
    b.SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(ChangedSince(first), Sorted({&a, &b}));
    EXPECT_EQ(ChangedSince(second), Sorted({&a, &b}));
    // A transform destroyed since is not listed.
    const Transform::ChangeRecordMark third = Transform::MarkChangeRecord();
    Transform& gone = Make("gone");
    gone.SetLocalPosition(Vector3f(0, 1, 0));
    b.SetLocalPosition(Vector3f(0, 1, 0));
    DestroyGameObjectImmediate(*gone.GetGameObjectPtr());
    // The destroyed transform was changed after this mark but must not be handed out, since its
    // pointer leads nowhere any more.
    EXPECT_EQ(ChangedSince(third), std::vector<Transform*>{&b});
    EXPECT_EQ(ChangedSince(first), Sorted({&a, &b}));
}

// Marks set on another thread (a load's transforms read there) are not listed: a reader of a mark
// before them is sent to every transform, one of a mark after them is answered again.
TEST_F(TransformTest, ConcurrencyChangeMarksSetOffTheMainThreadSendAReaderToEveryTransform)
{
    Transform& read = Make("read");
    Transform& moved = Make("moved");
    const Transform::ChangeRecordMark before = Transform::MarkChangeRecord();
    // Joined at once, so nothing runs side by side. What counts is only that the mark is set by a
    // thread other than the main one.
    std::thread([&read] { read.SetHasChanged(true); }).join();
    std::vector<Transform*> changed;
    // False means that the record cannot answer, and the list stays empty. A caller that ignored
    // the result would take this for "nothing changed" when it has to look at all transforms.
    EXPECT_FALSE(Transform::CollectChangedSince(before, changed));
    EXPECT_TRUE(changed.empty());
    const Transform::ChangeRecordMark after = Transform::MarkChangeRecord();
    moved.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(ChangedSince(after), std::vector<Transform*>{&moved});
}

TEST_F(TransformTest, AChangeRecordCutShortSendsItsOlderReadersToEveryTransform)
{
    Transform& moved = Make("moved");
    std::vector<Transform*> changed;
    // Each mark taken between two marks of one transform lists it again; past the record's limit
    // the oldest reader is answered no longer, the newest still is.
    const Transform::ChangeRecordMark oldest = Transform::MarkChangeRecord();
    for (int i = 0; i < 70000; ++i)
    {
        // The returned mark is dropped on purpose. Taking it is what lets the next change of the
        // same transform be listed again; without this call the record would not grow in the loop.
        Transform::MarkChangeRecord();
        moved.SetHasChanged(true);
    }
    const Transform::ChangeRecordMark newest = Transform::MarkChangeRecord();
    moved.SetLocalPosition(Vector3f(0, 0, 1));
    EXPECT_FALSE(Transform::CollectChangedSince(oldest, changed));
    EXPECT_EQ(ChangedSince(newest), std::vector<Transform*>{&moved});
}

// One transform asked whether it was listed since a mark answers as the record's list does, its
// mark cleared or not (the second of two readers of its mark), and yes when the record cannot tell.
TEST_F(TransformTest, ConcurrencyATransformAnswersWhetherItWasListedSinceAMark)
{
    Transform& moved = Make("moved");
    Transform& still = Make("still");
    const Transform::ChangeRecordMark before = Transform::MarkChangeRecord();
    moved.SetLocalPosition(Vector3f(1, 0, 0));
    moved.SetHasChanged(false);
    const Transform::ChangeRecordMark after = Transform::MarkChangeRecord();
    EXPECT_TRUE(moved.ListedSince(before)) << "cleared since, still listed";
    EXPECT_FALSE(still.ListedSince(before));
    EXPECT_FALSE(moved.ListedSince(after));
    std::thread([&still] { still.SetHasChanged(true); }).join();
    // This transform was not touched after the mark; another one was, on another thread. The
    // record then answers yes for any transform asked, so a reader may do needless work but does
    // not miss a change.
    EXPECT_TRUE(moved.ListedSince(after)) << "a mark set off the main thread";
    EXPECT_FALSE(moved.ListedSince(Transform::MarkChangeRecord()));
}

// A move of a subtree whose transforms below still carry the marks of the last move's walk is not
// walked again. Whatever undid a mark below in between, the next move leaves every reader what a
// walk leaves: changed marks, stale caches and world positions, the change record, pending changes
// and listeners' notices.
namespace
{
// Large enough that walking the rows shows clearly in the count of placement edits, which is what
// the last test compares against this number.
constexpr int kListRows = 20;

struct MovedList
{
    // The list's root, or the panel above it: the moves move it.
    Transform* moved = nullptr;
    Transform* root = nullptr;
    std::vector<Transform*> rows;
    Transform* leaf = nullptr; // under the first row
    Transform* elsewhere = nullptr;
    // Taken before the second move: the second and third moves list the subtree since it.
    Transform::ChangeRecordMark beforeSecondMove;
};

// Goes through the matrix, whereas GetPosition has a cache of its own. The checks ask both ways
// because one could be stale while the other is right.
Vector3f WorldOf(const Transform& transform)
{
    Matrix4x4f world;
    transform.GetLocalToWorldMatrix(world);
    return world.GetPosition();
}
}

TEST_F(TransformTest, AMoveOfAMarkedSubtreeLeavesEveryReaderWhatAWalkWouldWhateverChangedBelow)
{
    struct Case
    {
        const char* between;
        std::function<void(MovedList&)> run;
        // After the third move and the common checks over list.rows and list.leaf as run left them.
        std::function<void(MovedList&)> check;
    };
    // The functions run after the second move, with the list at x = 2: the leaf stands at 2 + 0 +
    // 1 = 3 and row 4 at (2, -4, 0). The checks run after the third move, to x = 5. A new case may
    // change rows and leaf, but must leave them as the common checks should see them.
    const std::vector<Case> cases = {
        {"nothing", [](MovedList&) {}, [](MovedList&) {}},
        {"a leaf's matrix read after its grandparent moved",
         [](MovedList& list) { ExpectNear(WorldOf(*list.leaf), Vector3f(3, 0, 0)); }, [](MovedList&) {}},
        {"a row's world position read", [](MovedList& list) { ExpectNear(list.rows[4]->GetPosition(), Vector3f(2, -4, 0)); },
         [](MovedList&) {}},
        {"a row's world position read, then its changed mark cleared",
         [](MovedList& list)
         {
             ExpectNear(list.rows[4]->GetPosition(), Vector3f(2, -4, 0));
             // Reading first fills the position cache, clearing then takes the mark away, and the
             // second read answers once more. The next move has to find this row although its mark
             // no longer says that anything changed.
             list.rows[4]->SetHasChanged(false);
             ExpectNear(list.rows[4]->GetPosition(), Vector3f(2, -4, 0));
         },
         [](MovedList&) {}},
        {"the changed mark cleared on one row only",
         [](MovedList& list)
         {
             list.rows[3]->SetHasChanged(false);
             EXPECT_FALSE(list.rows[3]->GetHasChanged());
             EXPECT_TRUE(list.rows[4]->GetHasChanged());
             EXPECT_TRUE(list.leaf->GetHasChanged());
         },
         [](MovedList&) {}},
        {"a transform reparented under a row of the moved root",
         [this](MovedList& list)
         {
             Transform& joined = Make("joined");
             joined.SetParent(list.rows[1], kLocalPositionStays);
             joined.SetHasChanged(false);
             // Joins the rows so that the common checks cover it too. Its mark was cleared after
             // linking, so the moved root has an unmarked transform two levels below it.
             list.rows.push_back(&joined);
         },
         [](MovedList& list) { ExpectNear(list.rows.back()->GetPosition(), Vector3f(5, -1, 0)); }},
        {"a row moved out of the list",
         [](MovedList& list)
         {
             list.rows[2]->SetParent(list.elsewhere, kLocalPositionStays);
             list.rows[2]->SetHasChanged(false);
         },
         [](MovedList& list)
         {
             // The move of the old list must not reach a row that has left it, so the mark cleared
             // earlier stays cleared and the row stands at its own offset under a parent at the
             // origin.
             EXPECT_FALSE(list.rows[2]->GetHasChanged());
             ExpectNear(WorldOf(*list.rows[2]), Vector3f(0, -2, 0));
         }},
        {"pending changes stored on a row",
         [](MovedList& list)
         {
             // The unnotified setter stores a pending change and moves the row to x = 1. The
             // root's next move has to take the pending mask with it, and the row ends at 5 + 1 =
             // 6.
             list.rows[6]->SetLocalPositionWithoutNotify(Vector3f(1, -6, 0));
             EXPECT_NE(list.rows[6]->GetPendingChanges(), 0);
         },
         [](MovedList& list) { ExpectNear(WorldOf(*list.rows[6]), Vector3f(6, -6, 0)); }},
        {"a listener added to a row",
         [this](MovedList& list)
         {
             // The listener appears after the subtree was marked. A move that skipped the walk on
             // the strength of the marks alone would leave the new listener without its message.
             scene.AddComponent<SceneProbe>(*list.rows[5]->GetGameObjectPtr());
             SceneEvents().clear();
         },
         [](MovedList&) { EXPECT_EQ(SceneEvents(), (Events{"row5.OnTransformChanged:1"})); }},
        {"a row destroyed with its leaf",
         [](MovedList& list)
         {
             DestroyGameObjectImmediate(*list.rows[0]->GetGameObjectPtr());
             list.rows.erase(list.rows.begin());
             // The leaf went with the row it stood under, so the pointer is cleared and the common
             // checks leave it out.
             list.leaf = nullptr;
         },
         [](MovedList&) {}},
        {"a mark of the change record taken",
         [](MovedList& list) { list.beforeSecondMove = Transform::MarkChangeRecord(); }, [](MovedList&) {}},
    };
    // The second round puts a panel above the list and moves that instead. The list keeps a zero
    // offset under it, so the same expected positions apply, with the moved transform one level
    // higher.
    for (const bool underAPanel : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(underAPanel ? "the list under a moved panel" : "the list moved");
            MovedList list;
            list.moved = underAPanel ? &Make("panel") : nullptr;
            list.root = &Make("list", list.moved);
            if (list.moved == nullptr)
                list.moved = list.root;
            list.elsewhere = &Make("elsewhere");
            for (int i = 0; i < kListRows; ++i)
            {
                list.rows.push_back(&Make(("row" + std::to_string(i)).c_str(), list.root));
                list.rows.back()->SetLocalPosition(Vector3f(0, float(-i), 0));
            }
            list.leaf = &Make("leaf", list.rows[0]);
            list.leaf->SetLocalPosition(Vector3f(1, 0, 0));
            // The first move marks the subtree. The second then meets marks that are still set,
            // which is the repeated case, and the record's mark is taken between the two.
            list.moved->SetLocalPosition(Vector3f(1, 0, 0));
            list.beforeSecondMove = Transform::MarkChangeRecord();
            list.moved->SetLocalPosition(Vector3f(2, 0, 0));

            c.run(list);
            list.moved->SetLocalPosition(Vector3f(5, 0, 0));

            std::vector<Transform*> below;
            for (size_t i = 0; i < list.rows.size(); ++i)
                if (list.rows[i]->GetParent() != list.elsewhere)
                    below.push_back(list.rows[i]);
            if (list.leaf != nullptr)
                below.push_back(list.leaf);
            std::vector<Transform*> listed;
            EXPECT_TRUE(Transform::CollectChangedSince(list.beforeSecondMove, listed)) << c.between;
            for (Transform* transform : below)
            {
                const std::string name = transform->GetGameObjectPtr()->GetName();
                EXPECT_TRUE(transform->GetHasChanged()) << c.between << ": " << name;
                // Has to come before the two world reads at the end of the loop body, because
                // reading the matrix makes the cache valid again.
                EXPECT_FALSE(transform->IsCacheValid()) << c.between << ": " << name;
                EXPECT_EQ(transform->GetPendingChanges(), 0) << c.between << ": " << name;
                EXPECT_TRUE(transform->ListedSince(list.beforeSecondMove)) << c.between << ": " << name;
                EXPECT_EQ(std::count(listed.begin(), listed.end(), transform), 1) << c.between << ": " << name;
                // Rows lie directly under the root; the leaf and the joined transform lie one
                // level deeper, so their parent's offset is added. Plain addition is enough
                // because none of them is turned or scaled.
                const Vector3f expected = list.root->TransformPoint(transform->GetParent() == list.root
                                                                        ? transform->GetLocalPosition()
                                                                        : transform->GetParent()->GetLocalPosition() +
                                                                              transform->GetLocalPosition());
                ExpectNear(WorldOf(*transform), expected);
                ExpectNear(transform->GetPosition(), expected);
            }
            c.check(list);
        }
    }
}

// The walk is left out, not merely repeated: the repeat move of a marked list counts one placement
// edit where the walk counts one for each transform it marks.
TEST_F(TransformTest, ARepeatedMoveOfAMarkedListMarksItsRootAlone)
{
    Transform& root = Make("list");
    for (int i = 0; i < kListRows; ++i)
        Make(("row" + std::to_string(i)).c_str(), &root);
    root.SetLocalPosition(Vector3f(1, 0, 0));
    // The counter is shared by all transforms, so only differences across a single edit mean
    // anything. The move before it has set all the marks the repeat relies on.
    const uint64_t beforeRepeat = Transform::GetPlacementEdits();
    root.SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_LT(Transform::GetPlacementEdits() - beforeRepeat, uint64_t(kListRows));
    // A row's mark cleared: the next move walks again.
    root.GetChild(7)->SetHasChanged(false);
    const uint64_t beforeWalk = Transform::GetPlacementEdits();
    root.SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_GE(Transform::GetPlacementEdits() - beforeWalk, uint64_t(kListRows));
    EXPECT_TRUE(root.GetChild(7)->GetHasChanged());
}
