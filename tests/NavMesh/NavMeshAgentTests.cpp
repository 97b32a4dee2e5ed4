// NavMeshAgent: its stored fields and their clamps, the crowd parameters it hands over, joining the
// crowd (and the warnings when it cannot), SetDestination and its errors, the frames that walk it
// to its target with the transform and yaw written back, and outside moves of its transform.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/NavMesh/NavRoomSceneTest.h"
#include "tests/Support/LogCapture.h"

namespace
{
using namespace navtest;
using ovrintest::LogCapture;

// Drives NavMeshAgent through a live NavMeshManager and its crowd, and compares two sides: the
// agent's own fields, transform and yaw, and the crowd's record of it, which is looked up by
// position. A typical test places an agent, changes it and reads both sides. Fields written
// directly reach the crowd through UpdateActiveAgentParameters, while a new scale, position or
// base offset takes effect without that call. Walking needs a destination first and then calls to
// Step. The manager is global, so tests that drop it or its mesh load a mesh again before they
// expect an agent back in the crowd.
const float kNavAgentTestInf = std::numeric_limits<float>::infinity();

// The tests use the scene, the manager and m_Level.mesh without setting them up, so they depend on
// the base fixture having a mesh loaded before each body starts.
class NavMeshAgentTest : public NavRoomSceneTest
{
protected:
    // An agent on an active game object at position, enabled (so in the crowd when it can be).
    NavMeshAgent& MakeAgent(const Vector3f& position, const char* name = "agent")
    {
        // The position and the component are in place before Activate, so the agent tries to join
        // the crowd at the requested point and any warning about a failure is logged inside this
        // call.
        GameObject& gameObject = MakeAt(name, position);
        NavMeshAgent& agent = m_Scene->AddComponent<NavMeshAgent>(gameObject);
        gameObject.Activate();
        return agent;
    }
    // Finds a crowd agent by place instead of by handle, so a test can also prove that nobody
    // stands somewhere. The distance ignores height, and the limit of 0.01 is squared, so a match
    // lies within 0.1 units on x and z. With two agents that close, the lowest handle wins. The
    // manager and its crowd must exist, since neither pointer is checked.
    const dtAgentRecord* CrowdAgentAt(const Vector3f& near) const
    {
        const dtAgentCrowd& crowd = *GetNavMeshManager()->GetCrowd();
        for (int32_t handle = 0; handle < crowd.getAgentCapacity(); ++handle)
            if (const dtAgentRecord* agent = crowd.getAgent(handle);
                agent != nullptr && agent->active && dtVdist2DSqr(agent->position, &near.x) < 0.01f)
                return agent;
        return nullptr;
    }
    static Vector3f PositionOf(NavMeshAgent& agent) { return agent.GetGameObject().FindTransform()->GetPosition(); }
    // The yaw is in radians, so expectations given in degrees have to be converted before
    // comparing.
    static float YawOf(NavMeshAgent& agent)
    {
        Vector3f euler(0, 0, 0);
        QuaternionToEuler(agent.GetGameObject().FindTransform()->GetRotation(), euler);
        return euler.y;
    }
};

TEST_F(NavMeshAgentTest, TheStoredFieldsAreInTheirOrderWithTheirDefaults)
{
    NavMeshAgent& agent = m_Scene->MakeDetached<NavMeshAgent>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(agent, tree, 0);
    // Name and type are joined in tree order and compared as one list, so a renamed, retyped,
    // reordered, added or missing field fails the test.
    std::vector<std::string> fields;
    for (const TypeTreeNode& child : tree.m_Children)
        fields.push_back(child.m_Name + " " + child.m_Type);
    const std::vector<std::string> expected = {
        "m_GameObject PPtr<GameObject>", "m_Enabled UInt8",       "m_Radius float",
        "m_Speed float",                 "m_Acceleration float",  "avoidancePriority int",
        "m_AngularSpeed float",          "m_StoppingDistance float", "m_AutoTraverseOffMeshLink bool",
        "m_AutoBraking bool",            "m_AutoRepath bool",     "m_Height float",
        "m_BaseOffset float",            "m_WalkableMask unsigned int", "m_ObstacleAvoidanceType int"};
    EXPECT_EQ(fields, expected);
    EXPECT_FLOAT_EQ(agent.m_Radius, 0.5f);
    EXPECT_FLOAT_EQ(agent.m_Speed, 3.5f);
    EXPECT_EQ(agent.avoidancePriority, 50);
    EXPECT_FLOAT_EQ(agent.m_AngularSpeed, 120.0f);
    EXPECT_EQ(agent.m_WalkableMask, 0xffffffffu);
    EXPECT_EQ(agent.m_ObstacleAvoidanceType, 4);

    // A binary round trip of changed values.
    agent.m_Radius = 0.75f;
    // Each value written here differs from its default, so finding it in the fresh copy shows that
    // it came from the bytes. m_AutoRepath stays untouched and must still read true beside the
    // changed flag.
    agent.avoidancePriority = 7;
    agent.m_AutoBraking = false;
    agent.m_WalkableMask = 5;
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(agent);
    NavMeshAgent& copy = m_Scene->MakeDetached<NavMeshAgent>();
    ovrintest::ReadObject(copy, bytes);
    EXPECT_FLOAT_EQ(copy.m_Radius, 0.75f);
    EXPECT_EQ(copy.avoidancePriority, 7);
    EXPECT_FALSE(copy.m_AutoBraking);
    EXPECT_TRUE(copy.m_AutoRepath);
    EXPECT_EQ(copy.m_WalkableMask, 5u);
}

TEST_F(NavMeshAgentTest, TheClampsAndTheCrowdParameters)
{
    // One row of the table: edit spoils the fields, and check sees the agent after clamping
    // together with the parameters made from it. Both are plain function pointers, so the lambdas
    // cannot capture anything and may use only their arguments and globals.
    struct Case
    {
        const char* name;
        void (*edit)(NavMeshAgent&);
        void (*check)(const NavMeshAgent&, const dtAgentParameters&);
    };
    const Case cases[] = {
        {"priority 120", [](NavMeshAgent& a) { a.avoidancePriority = 120; },
         [](const NavMeshAgent& a, const dtAgentParameters& p) {
             EXPECT_EQ(a.avoidancePriority, 99);
             // The crowd's priority runs the other way from the field: it is 99 minus the clamped
             // value. Here 120 clamps to 99 and gives 0, -5 clamps to 0 and gives 99, and the
             // default 50 gives 49.
             EXPECT_EQ(p.priority, 0);
         }},
        {"priority -5", [](NavMeshAgent& a) { a.avoidancePriority = -5; },
         [](const NavMeshAgent& a, const dtAgentParameters& p) {
             EXPECT_EQ(a.avoidancePriority, 0);
             EXPECT_EQ(p.priority, 99);
         }},
        {"radius NaN", [](NavMeshAgent& a) { a.m_Radius = std::nanf(""); },
         [](const NavMeshAgent& a, const dtAgentParameters& p) {
             // NaN has to end at the lower bound. It compares false with everything, so a clamp
             // built on plain comparisons could let it through, depending on how they are written.
             EXPECT_FLOAT_EQ(a.m_Radius, 1e-5f);
             EXPECT_FLOAT_EQ(p.radius, 1e-5f);
         }},
        {"height 0", [](NavMeshAgent& a) { a.m_Height = 0; },
         [](const NavMeshAgent& a, const dtAgentParameters&) { EXPECT_FLOAT_EQ(a.m_Height, 1e-5f); }},
        {"speed -1", [](NavMeshAgent& a) { a.m_Speed = -1; },
         [](const NavMeshAgent& a, const dtAgentParameters& p) {
             EXPECT_EQ(a.m_Speed, 0.0f);
             EXPECT_EQ(p.maxSpeed, 0.0f);
         }},
        {"speed 1e20", [](NavMeshAgent& a) { a.m_Speed = 1e20f; },
         [](const NavMeshAgent& a, const dtAgentParameters&) { EXPECT_FLOAT_EQ(a.m_Speed, 1e15f); }},
        {"speed +inf", [](NavMeshAgent& a) { a.m_Speed = kNavAgentTestInf; },
         [](const NavMeshAgent& a, const dtAgentParameters&) { EXPECT_FLOAT_EQ(a.m_Speed, 1e15f); }},
        {"acceleration -1, angular speed NaN, stopping distance -1",
         [](NavMeshAgent& a) {
             a.m_Acceleration = -1;
             a.m_AngularSpeed = std::nanf("");
             a.m_StoppingDistance = -1;
         },
         [](const NavMeshAgent& a, const dtAgentParameters&) {
             EXPECT_EQ(a.m_Acceleration, 0.0f);
             EXPECT_EQ(a.m_AngularSpeed, 0.0f);
             EXPECT_EQ(a.m_StoppingDistance, 0.0f);
         }},
        {"avoidance 0", [](NavMeshAgent& a) { a.m_ObstacleAvoidanceType = 0; },
         [](const NavMeshAgent&, const dtAgentParameters& p) {
             // An avoidance type of 0 also drops the obstacle avoidance flag, leaving the other
             // two. The last case is the reverse: with both switches off, only the avoidance flag
             // remains.
             EXPECT_EQ(p.updateFlags, DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK | DT_CROWD_AUTO_BRAKING);
             EXPECT_EQ(p.avoidanceType, 0);
         }},
        {"defaults", [](NavMeshAgent&) {},
         [](const NavMeshAgent&, const dtAgentParameters& p) {
             EXPECT_EQ(p.updateFlags, 7);
             EXPECT_EQ(p.avoidanceType, 4);
             EXPECT_EQ(p.priority, 49);
             EXPECT_FLOAT_EQ(p.radius, 0.5f);
             EXPECT_FLOAT_EQ(p.height, 2.0f);
             EXPECT_FLOAT_EQ(p.maxAcceleration, 8.0f);
             EXPECT_EQ(p.walkableMask, 0xffffffffu);
         }},
        {"no auto traverse, no braking",
         [](NavMeshAgent& a) {
             a.m_AutoTraverseOffMeshLink = false;
             a.m_AutoBraking = false;
         },
         [](const NavMeshAgent&, const dtAgentParameters& p) { EXPECT_EQ(p.updateFlags, DT_CROWD_OBSTACLE_AVOIDANCE); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
        ASSERT_TRUE(agent.IsInCrowd());
        c.edit(agent);
        // The edits bypass any setter, so this call is what clamps the fields and passes them to
        // the crowd. FillCrowdAgentParams then builds the same parameters separately, to compare
        // with the crowd's record.
        agent.UpdateActiveAgentParameters();
        dtAgentParameters params;
        agent.FillCrowdAgentParams(params);
        c.check(agent, params);
        const dtAgentRecord* record = CrowdAgentAt(Vector3f(3, 0, 3));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->params.priority, params.priority) << "the crowd agent has them";
        EXPECT_EQ(record->params.updateFlags, params.updateFlags);
        // Every case uses the same spot, so this agent must leave the crowd before the next one
        // arrives; otherwise CrowdAgentAt could return the record of an earlier case.
        agent.SetEnabled(false);
        EXPECT_FALSE(agent.IsInCrowd());
    }
}

TEST_F(NavMeshAgentTest, AScaleOfTwoDoublesWhatTheCrowdGetsNotTheFields)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    // No UpdateActiveAgentParameters follows, so the change of scale alone must refresh the
    // record: radius 0.5 * 2 = 1 and height 2 * 2 = 4.
    agent.GetGameObject().FindTransform()->SetLocalScale(Vector3f(2, 2, 2));
    const dtAgentRecord* record = CrowdAgentAt(Vector3f(3, 0, 3));
    ASSERT_NE(record, nullptr);
    EXPECT_FLOAT_EQ(record->params.radius, 1.0f) << "the scale change reached the crowd";
    EXPECT_FLOAT_EQ(record->params.height, 4.0f);
    EXPECT_FLOAT_EQ(agent.m_Radius, 0.5f);
    EXPECT_FLOAT_EQ(agent.m_Height, 2.0f);
}

TEST_F(NavMeshAgentTest, TheWarningsAndErrorsOfAnAgentOutsideTheCrowd)
{
    {
        // The capture starts before the agent is made because the warning is logged while it is
        // being activated. The block ends this capture before the second one begins.
        LogCapture capture;
        NavMeshAgent& far = MakeAgent(Vector3f(60, 0, 60), "far");
        EXPECT_FALSE(far.IsInCrowd());
        EXPECT_TRUE(capture.HasMessageContaining("Failed to create agent because it is not close enough to the NavMesh"));
        EXPECT_FALSE(far.SetDestination(Vector3f(3, 0, 3)));
        EXPECT_TRUE(capture.HasMessageContaining(
            "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."));
        EXPECT_EQ(far.GetRemainingDistance(), kNavAgentTestInf);
        EXPECT_TRUE(capture.HasMessageContaining(
            "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh."));
        EXPECT_EQ(far.GetOffMeshConnectionRef(), 0u);
        far.SetOffMeshConnectionRef(5); // nothing to act on
        // Registration with the manager and membership in the crowd are separate: an agent can
        // hold index 0 while IsInCrowd is false.
        EXPECT_EQ(far.GetManagerIndex(), 0) << "registered all the same, for the next mesh";
    }
    // Without a mesh.
    GetNavMeshManager()->CleanupNavMesh();
    LogCapture capture;
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3), "meshless");
    EXPECT_FALSE(agent.IsInCrowd());
    EXPECT_TRUE(capture.HasMessageContaining("Failed to create agent because there is no valid NavMesh"));
    // The next load adds every registered agent that can stand on it.
    GetNavMeshManager()->LoadNavMesh(m_Level.mesh, nullptr);
    EXPECT_TRUE(agent.IsInCrowd());
}

TEST_F(NavMeshAgentTest, ADestinationWithoutAPolygonFailsButIsRecorded)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    const Vector3f start = agent.GetDestination();
    EXPECT_FALSE(agent.SetDestination(Vector3f(60, 0, 60)));
    // The two kinds of failure differ. A finite point with no polygon is still stored as the
    // requested destination, while a NaN or infinite one leaves the stored request at 60.
    EXPECT_EQ(agent.GetRequestedDestination().x, 60.0f);
    EXPECT_EQ(agent.GetDestination().x, start.x) << "the accepted destination stays";
    // A point that is not finite is refused before it reaches the search.
    EXPECT_FALSE(agent.SetDestination(Vector3f(std::nanf(""), 0, 3)));
    EXPECT_FALSE(agent.SetDestination(Vector3f(kNavAgentTestInf, 0, 3)));
    EXPECT_EQ(agent.GetRequestedDestination().x, 60.0f);
}

TEST_F(NavMeshAgentTest, SetDestinationWalksTheAgentThereWithTheTransformAndYawWrittenBack)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 3)));
    EXPECT_FLOAT_EQ(agent.GetDestination().x, 7.0f);
    NavMeshManager& manager = *GetNavMeshManager();
    const float dt = 0.1f;
    // The yaw starts at 0 (facing +z) and turns toward +x (pi/2) at 120 degrees a second at most.
    manager.Step(dt);
    manager.Step(dt);
    const float turned = YawOf(agent);
    EXPECT_GT(turned, 0.0f);
    // Two steps of 0.1 s at 120 degrees a second allow 24 degrees, about 0.419 radians; the small
    // extra term absorbs rounding.
    EXPECT_LE(turned, 2 * dt * 120.0f / 360.0f * 2 * 3.14159265f + 1e-4f);
    // Counting starts at 2 for the steps already taken. The cap of 60 ends the loop if the agent
    // never arrives, and the checks below then fail.
    int frames = 2;
    for (; frames < 60 && std::fabs(PositionOf(agent).x - 7.0f) > 0.05f; ++frames)
        manager.Step(dt);
    // 4 units at 3.5 a second with an acceleration of 8 and braking: about 1.5 seconds.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 30);
    EXPECT_NEAR(PositionOf(agent).x, 7.0f, 0.05f);
    EXPECT_NEAR(PositionOf(agent).z, 3.0f, 0.05f);
    // A quarter turn at 120 degrees a second takes 0.75 s, less than the walk, so the yaw has time
    // to settle before arrival.
    EXPECT_NEAR(YawOf(agent), 3.14159265f / 2, 0.05f) << "facing the way it walked";
    EXPECT_LT(agent.GetRemainingDistance(), 0.1f);
}

TEST_F(NavMeshAgentTest, TheYawThresholds)
{
    struct Case
    {
        const char* name;
        float angularSpeed;
        float speed;
        bool turns;
    };
    // Below sqrt(0.001) of velocity the yaw stays; an angular speed of 0 never turns.
    const Case cases[] = {{"walking", 120, 3.5f, true}, {"angular speed 0", 0, 3.5f, false},
                          {"too slow", 120, 0.02f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
        agent.m_AngularSpeed = c.angularSpeed;
        agent.m_Speed = c.speed;
        agent.UpdateActiveAgentParameters();
        ASSERT_TRUE(agent.SetDestination(Vector3f(7, 0, 3)));
        for (int frame = 0; frame < 5; ++frame)
            GetNavMeshManager()->Step(0.1f);
        // Half a second allows up to 60 degrees of turning, far above the 0.01 radians that count
        // as a turn here.
        EXPECT_EQ(YawOf(agent) > 0.01f, c.turns) << YawOf(agent);
        agent.SetEnabled(false);
    }
}

TEST_F(NavMeshAgentTest, AnOutsideMoveTeleportsTheCrowdAgent)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    agent.GetGameObject().FindTransform()->SetPosition(Vector3f(5, 0, 7));
    // No Step runs between the move and these lookups, so the crowd agent must follow at once.
    // Checking the old spot as well shows it was moved and not duplicated.
    EXPECT_NE(CrowdAgentAt(Vector3f(5, 0, 7)), nullptr);
    EXPECT_EQ(CrowdAgentAt(Vector3f(3, 0, 3)), nullptr);
    // A base offset lifts the transform above the crowd agent.
    agent.SetBaseOffset(1.0f);
    EXPECT_NEAR(PositionOf(agent).y, 1.0f, 1e-4f);
    // The lookup ignores height, so this shows only that the offset left the crowd agent's x and z
    // alone.
    EXPECT_NE(CrowdAgentAt(Vector3f(5, 0, 7)), nullptr);
}

TEST_F(NavMeshAgentTest, RemovingTheFirstOfThreeMovesTheThirdIntoItsPlace)
{
    NavMeshAgent& first = MakeAgent(Vector3f(3, 0, 3), "first");
    NavMeshAgent& second = MakeAgent(Vector3f(5, 0, 3), "second");
    NavMeshAgent& third = MakeAgent(Vector3f(7, 0, 3), "third");
    EXPECT_EQ(third.GetManagerIndex(), 2);
    // Removal fills the gap with the last entry instead of shifting the rest: {first, second,
    // third} becomes {third, second}. The moved agent's stored index must change from 2 to 0, or
    // its own later removal would use the wrong slot.
    first.SetEnabled(false);
    EXPECT_EQ(first.GetManagerIndex(), -1);
    EXPECT_EQ(third.GetManagerIndex(), 0);
    EXPECT_EQ(second.GetManagerIndex(), 1);
    EXPECT_EQ(GetNavMeshManager()->GetAgents(), (std::vector<NavMeshAgent*>{&third, &second}));
    // Rebuilding the mesh takes every agent out; loading puts them back.
    GetNavMeshManager()->CleanupNavMesh();
    EXPECT_FALSE(second.IsInCrowd());
    GetNavMeshManager()->LoadNavMesh(m_Level.mesh, nullptr);
    EXPECT_TRUE(second.IsInCrowd());
    EXPECT_TRUE(third.IsInCrowd());
    // Loading restores only registered agents, and a disabled one gave up its registration.
    EXPECT_FALSE(first.IsInCrowd());
}
} // namespace

namespace
{
TEST_F(NavMeshAgentTest, AManagerDestroyedBeforeItsAgentsLeavesThemOutsideAnyCrowd)
{
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    ASSERT_TRUE(agent.IsInCrowd());
    DestroyNavMeshManager();
    EXPECT_FALSE(agent.IsInCrowd());
    // The index must be reset along with the manager. Were it still 0, disabling this agent later
    // could remove the entry at 0 in the new manager, which belongs to other.
    EXPECT_EQ(agent.GetManagerIndex(), -1);
    CreateNavMeshManager();
    GetNavMeshManager()->LoadNavMesh(m_Level.mesh, nullptr);
    NavMeshAgent& other = MakeAgent(Vector3f(5, 0, 3), "other");
    // The first agent's leaving touches nothing of the new manager's.
    agent.SetEnabled(false);
    EXPECT_TRUE(other.IsInCrowd());
    EXPECT_EQ(GetNavMeshManager()->GetAgents(), (std::vector<NavMeshAgent*>{&other}));
}
} // namespace
