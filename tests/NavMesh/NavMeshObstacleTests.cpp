// NavMeshObstacle: its stored fields and clamps, the scaled cylinder it keeps in the crowd (position,
// shape and the rigid body's velocity), its place in the manager's list, and the thresholds that
// decide when carving must cut again.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/NavMesh/NavRoomSceneTest.h"

namespace
{

// Builds obstacles in the room scene and reads the result back from the crowd, so the tests
// compare what the component pushed with what the crowd holds. The global manager must have a
// crowd while they do so.
class NavMeshObstacleTest : public navtest::NavRoomSceneTest
{
protected:
    // The scale is set before the component is added and activation comes last, so the obstacle
    // joins the crowd with its final position and size.
    NavMeshObstacle& MakeObstacle(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject& gameObject = MakeAt("obstacle", position);
        gameObject.FindTransform()->SetLocalScale(scale);
        NavMeshObstacle& obstacle = m_Scene->AddComponent<NavMeshObstacle>(gameObject);
        gameObject.Activate();
        return obstacle;
    }
    // Looks the record up through the current handle on each call, because a handle and its record
    // do not outlive the crowd. The obstacle must be in the crowd, and GetCrowd() must not be
    // null.
    static const dtCrowdObstacle* Record(const NavMeshObstacle& obstacle)
    {
        return GetNavMeshManager()->GetCrowd()->getObstacle(obstacle.GetCrowdHandle());
    }
    static Transform& TransformOf(NavMeshObstacle& obstacle) { return *obstacle.GetGameObject().FindTransform(); }
};

// Works on obstacles outside any game object, so only the stored data and its clamps are in play,
// not the crowd.
TEST_F(NavMeshObstacleTest, TheStoredFieldsTheirDefaultsAndClamps)
{
    NavMeshObstacle& obstacle = m_Scene->MakeDetached<NavMeshObstacle>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(obstacle, tree, 0);
    std::vector<std::string> fields;
    for (const TypeTreeNode& child : tree.m_Children)
        fields.push_back(child.m_Name + " " + child.m_Type);
    // Names, types and order are compared as one list, so adding, renaming or moving a stored
    // field fails here.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_GameObject PPtr<GameObject>", "m_Enabled UInt8", "m_Radius float",
                                                "m_Height float", "m_MoveThreshold float", "m_Carve bool"}));
    EXPECT_FLOAT_EQ(obstacle.m_Radius, 0.5f);
    EXPECT_FLOAT_EQ(obstacle.m_Height, 2.0f);
    EXPECT_EQ(obstacle.m_MoveThreshold, 0.0f);
    EXPECT_FALSE(obstacle.m_Carve);
    EXPECT_EQ(obstacle.GetChangeFlags(), NavMeshObstacle::kForcedUpdateFlag) << "a new obstacle is carved once";

    struct Case
    {
        float radius, height, threshold;
        float clampedRadius, clampedHeight, clampedThreshold;
    };
    const float nan = std::nanf(""), inf = INFINITY;
    // Radius and height have a floor of 1e-5, the threshold a floor of 0. NaN fails every ordinary
    // comparison, so a plain "less than the minimum" test would let it through. An infinite
    // threshold becomes 0, not some largest value.
    const Case cases[] = {{0, -1, -1, 1e-5f, 1e-5f, 0},
                          {nan, nan, nan, 1e-5f, 1e-5f, 0},
                          {2, 3, inf, 2, 3, 0},
                          {0.25f, 1, 0.5f, 0.25f, 1, 0.5f}};
    for (const Case& c : cases)
    {
        obstacle.m_Radius = c.radius;
        obstacle.m_Height = c.height;
        obstacle.m_MoveThreshold = c.threshold;
        obstacle.CheckConsistency();
        EXPECT_FLOAT_EQ(obstacle.m_Radius, c.clampedRadius) << c.radius;
        EXPECT_FLOAT_EQ(obstacle.m_Height, c.clampedHeight) << c.height;
        EXPECT_FLOAT_EQ(obstacle.m_MoveThreshold, c.clampedThreshold) << c.threshold;
    }

    // A binary round trip.
    obstacle.m_Carve = true;
    // The object still holds the last row of the table (0.25, 1, 0.5). Those values and m_Carve
    // differ from the defaults, so the copy can only have them from the bytes.
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(obstacle);
    NavMeshObstacle& copy = m_Scene->MakeDetached<NavMeshObstacle>();
    ovrintest::ReadObject(copy, bytes);
    EXPECT_TRUE(copy.m_Carve);
    EXPECT_FLOAT_EQ(copy.m_MoveThreshold, 0.5f);
    EXPECT_FLOAT_EQ(copy.m_Radius, 0.25f);
}

// With the default radius 0.5 and height 2, scale (2, 3, -4) gives radius 0.5 x max(2, 4) = 2 and
// height 2 x 3 = 6. The sign of the scale does not count.
TEST_F(NavMeshObstacleTest, TheCrowdCylinderFollowsTheTransform)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5), Vector3f(2, 3, -4));
    ASSERT_TRUE(obstacle.IsInCrowd());
    const dtCrowdObstacle* record = Record(obstacle);
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->position[0], 5.0f);
    EXPECT_FLOAT_EQ(record->position[2], 5.0f);
    EXPECT_FLOAT_EQ(record->radius, 2.0f) << "the larger of |scale x| and |scale z|";
    EXPECT_FLOAT_EQ(record->height, 6.0f);
    EXPECT_FLOAT_EQ(record->velocity[0], 0.0f) << "zero until the first velocity message";

    // No Step() runs between a change and its check: the record is updated by the transform change
    // itself.
    TransformOf(obstacle).SetPosition(Vector3f(7, 0, 2));
    EXPECT_FLOAT_EQ(Record(obstacle)->position[0], 7.0f);
    EXPECT_FLOAT_EQ(Record(obstacle)->position[2], 2.0f);
    TransformOf(obstacle).SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(Record(obstacle)->radius, 0.5f);
    EXPECT_FLOAT_EQ(Record(obstacle)->height, 2.0f);
    // The setters clamp as loading does and pass the new size on at once, so a height of -1
    // reaches the crowd as 1e-5.
    obstacle.SetRadius(0.75f);
    obstacle.SetHeight(-1.0f);
    EXPECT_FLOAT_EQ(Record(obstacle)->radius, 0.75f);
    EXPECT_FLOAT_EQ(Record(obstacle)->height, 1e-5f);

    // A position that is not finite leaves the record at its last good place.
    TransformOf(obstacle).SetPosition(Vector3f(NAN, 0, 2));
    EXPECT_FLOAT_EQ(Record(obstacle)->position[0], 7.0f);
    // This obstacle was never carved, so its forced update is still pending. The position that is
    // not finite overrides even that.
    EXPECT_FALSE(obstacle.NeedsCarveUpdate()) << "nor does it carve";
}

// No rigid body is involved: the test sends the message by hand and checks the component's own
// velocity and the copy in the crowd.
TEST_F(NavMeshObstacleTest, TheVelocityComesFromTheVelocityMessage)
{
    NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5));
    EXPECT_NE(obstacle.GetSupportedMessages() & 32u, 0u) << "asks the physics layer for the message";
    Vector3f velocity(1.5f, 0, -2);
    // The message carries the vector's address as an integer, so the vector has to live until the
    // send returns.
    MessageData data{kMessageParameterVelocity, reinterpret_cast<intptr_t>(&velocity), nullptr};
    obstacle.GetGameObject().SendMessageToComponents(kMsgOnDidVelocityChange, data);
    EXPECT_FLOAT_EQ(obstacle.GetVelocity().x, 1.5f);
    EXPECT_FLOAT_EQ(Record(obstacle)->velocity[0], 1.5f);
    EXPECT_FLOAT_EQ(Record(obstacle)->velocity[2], -2.0f);
    Vector3f bad(INFINITY, 0, 0);
    // The same message again, pointing at the bad vector. A refused velocity must leave the last
    // finite one, 1.5, in the record.
    data.data = reinterpret_cast<intptr_t>(&bad);
    obstacle.GetGameObject().SendMessageToComponents(kMsgOnDidVelocityChange, data);
    EXPECT_FLOAT_EQ(Record(obstacle)->velocity[0], 1.5f) << "refused";
}

TEST_F(NavMeshObstacleTest, TheManagerListsThemAndTheMeshTakesThemInAndOut)
{
    NavMeshObstacle& first = MakeObstacle(Vector3f(3, 0, 3));
    NavMeshObstacle& second = MakeObstacle(Vector3f(5, 0, 3));
    NavMeshObstacle& third = MakeObstacle(Vector3f(7, 0, 3));
    // Disabling takes the first out of place 0 and the last one, third, moves in. Second stays at
    // 1.
    first.SetEnabled(false);
    EXPECT_FALSE(first.IsInCrowd());
    EXPECT_EQ(third.GetManagerIndex(), 0);
    EXPECT_EQ(second.GetManagerIndex(), 1);
    // The cleanup ends the obstacles' place in the crowd, but they stay enabled, and the next load
    // puts them back without any call on the obstacles.
    GetNavMeshManager()->CleanupNavMesh();
    EXPECT_FALSE(second.IsInCrowd());
    GetNavMeshManager()->LoadNavMesh(m_Level.mesh, nullptr);
    EXPECT_TRUE(second.IsInCrowd());
    EXPECT_TRUE(third.IsInCrowd());
    // The new record is found through the handle given by the new crowd, and its position is
    // filled in again from the transform.
    EXPECT_EQ(GetNavMeshManager()->GetCrowd()->getObstacle(second.GetCrowdHandle())->position[0], 5.0f);
}

// Each case takes a carve shape as the baseline, changes the transform once and asks whether the
// change is big enough to cut again. "No change" at threshold 0 answers false, so a change must
// exceed the threshold, not just equal it.
TEST_F(NavMeshObstacleTest, TheMoveTurnAndScaleThresholds)
{
    struct Case
    {
        const char* name;
        float threshold;
        void (*change)(Transform&);
        // For moves the distance counts: 0.4 stays under 0.5, 0.6 does not. Scaling everything by
        // 1.2 takes the extents' length from 2 to 2.4, and that 0.4 is over 0.3.
        bool cutsAgain;
    };
    // Extents (1, sqrt 2, 1): squared length 4.
    const Case cases[] = {
        {"threshold 0, any move", 0, [](Transform& t) { t.SetPosition(t.GetPosition() + Vector3f(0.01f, 0, 0)); }, true},
        {"threshold 0.5, move 0.4", 0.5f, [](Transform& t) { t.SetPosition(t.GetPosition() + Vector3f(0.4f, 0, 0)); },
         false},
        {"threshold 0.5, move 0.6", 0.5f, [](Transform& t) { t.SetPosition(t.GetPosition() + Vector3f(0, 0, 0.6f)); },
         true},
        {"threshold 0.3, scale 1 to 1.1", 0.3f, [](Transform& t) { t.SetLocalScale(Vector3f(1.1f, 1, 1)); }, false},
        {"threshold 0.3, scale 1 to 1.2", 0.3f, [](Transform& t) { t.SetLocalScale(Vector3f(1.2f, 1.2f, 1.2f)); },
         true},
        // 0.1 radians: 0.01 x 4 x 3 = 0.12, under 0.25 but over 0.09.
        {"threshold 0.5, turn 0.1", 0.5f,
         [](Transform& t) { t.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1f)); }, false},
        {"threshold 0.3, turn 0.1", 0.3f,
         [](Transform& t) { t.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1f)); }, true},
        {"no change", 0, [](Transform&) {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshObstacle& obstacle = MakeObstacle(Vector3f(5, 0, 5));
        obstacle.m_MoveThreshold = c.threshold;
        // Sizes picked for round sums: 1 + 2 + 1 = 4 is the squared length of the extents.
        obstacle.SetRadius(1.0f);
        obstacle.SetHeight(std::sqrt(2.0f));
        EXPECT_TRUE(obstacle.NeedsCarveUpdate()) << "forced after joining";
        CarveShape shape;
        // Taking the shape also clears the forced flag and makes the present transform the one
        // later changes are measured from. Without this call every case would answer true.
        ASSERT_TRUE(obstacle.GetCarveData(shape));
        EXPECT_FLOAT_EQ(shape.extents.x, 1.0f);
        EXPECT_FLOAT_EQ(shape.extents.y, std::sqrt(2.0f));
        EXPECT_FLOAT_EQ(shape.localToWorld.Get(0, 3), 5.0f) << "the box goes where the transform is";
        EXPECT_EQ(obstacle.GetChangeFlags(), 0);
        EXPECT_FALSE(obstacle.NeedsCarveUpdate());
        c.change(TransformOf(obstacle));
        EXPECT_EQ(obstacle.NeedsCarveUpdate(), c.cutsAgain);
        // Takes the obstacle out before the next case puts another at the same spot.
        obstacle.SetEnabled(false);
    }
}
} // namespace
