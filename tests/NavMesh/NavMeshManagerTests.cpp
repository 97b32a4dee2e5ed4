// The navigation manager: the one manager from the settings class's initialisation and its hook
// slot, the component lists, setting the crowd up and tearing it down, the avoidance presets, and
// the paused frame.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "tests/NavMesh/CrowdTestLevels.h"
#include "tests/Support/ManagerTestSupport.h"

using namespace navtest;

namespace
{
using NavMeshManagerTest = ovrintest::ManagerTest;

// Create and destroy write through the registered slot, so the test walks it through its whole
// life: handed over while a manager exists, emptied by the destroy, filled again by the next
// create, then handed back.
TEST_F(NavMeshManagerTest, TheSettingsClassMakesTheOneManagerAndFillsTheHookSlot)
{
    // The start-up ran the class initialisation: the manager exists before any scene loads.
    ASSERT_NE(GetNavMeshManager(), nullptr);
    EXPECT_FALSE(GetNavMeshManager()->HasNavMesh());

    // The slot is a local variable and the navigation code keeps its address, so it must be handed
    // back before the test returns.
    NavMeshFrameHook slot = nullptr;
    SetNavMeshUpdateHookSlot(&slot);
    EXPECT_EQ(slot, &NavMeshManagerUpdateHook) << "handed over after the manager was made";
    DestroyNavMeshManager();
    EXPECT_EQ(GetNavMeshManager(), nullptr);
    EXPECT_EQ(slot, nullptr) << "the clean-up removes the hook with the manager";
    NavMeshManagerUpdateHook(); // nothing to run, no crash
    CreateNavMeshManager();
    ASSERT_NE(GetNavMeshManager(), nullptr);
    EXPECT_EQ(slot, &NavMeshManagerUpdateHook);
    // From here neither create nor destroy may write to the variable. Otherwise a later call would
    // write into a stack frame that is gone.
    SetNavMeshUpdateHookSlot(nullptr);
    DestroyNavMeshManager();
    // The value is left over from the last create: a destroy that still knew the slot would have
    // set it to null.
    EXPECT_EQ(slot, &NavMeshManagerUpdateHook) << "a slot handed back is no longer written";
    // Leaves a manager in place, the state the test started from.
    CreateNavMeshManager();
}

// Removal costs one move whatever the list's length, but it changes the order. With {a0, a1, a2},
// removing place 0 puts a2 there and leaves {a2, a1}, so a2's index has to change from 2 to 0.
TEST_F(NavMeshManagerTest, UnregisteringMovesTheLastIntoTheFreedPlace)
{
    // A manager of its own, apart from the one GetNavMeshManager() returns. It sits on the heap so
    // that the test can destroy it while the agents are still alive.
    auto owned = std::make_unique<NavMeshManager>();
    NavMeshManager& manager = *owned;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 3; ++i)
        agents.push_back(CreateObjectFromCode<NavMeshAgent>());
    // Registration writes the place it gave through the reference, here into this array and not
    // into the agents. -1 means not listed.
    int index[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i)
        manager.RegisterAgent(*agents[i], index[i]);
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[2], 2);

    // The index goes in by reference: the call reads the place to free and writes -1 back.
    manager.UnregisterAgent(index[0]);
    EXPECT_EQ(index[0], -1);
    EXPECT_EQ(manager.GetAgents(), (std::vector<NavMeshAgent*>{agents[2], agents[1]})) << "the third took index 0";
    // Two agents are left, so the valid places are 0 and 1 and 5 lies past the end. The caller's
    // index is still reset.
    int stale = 5;
    manager.UnregisterAgent(stale);
    EXPECT_EQ(stale, -1) << "an index past the list leaves the list alone";
    // Unregistering something that is not listed must do nothing. The size of 2 checked below
    // covers this call and the stale one.
    int unregistered = -1;
    manager.UnregisterAgent(unregistered);
    EXPECT_EQ(manager.GetAgents().size(), 2u);

    // The obstacle and link lists work alike.
    NavMeshObstacle* obstacle = CreateObjectFromCode<NavMeshObstacle>();
    OffMeshLink* link = CreateObjectFromCode<OffMeshLink>();
    int obstacleIndex = -1, linkIndex = -1;
    manager.RegisterObstacle(*obstacle, obstacleIndex);
    manager.RegisterOffMeshLink(*link, linkIndex);
    EXPECT_EQ(obstacleIndex, 0);
    EXPECT_EQ(linkIndex, 0);
    // With one entry the freed place and the last place are the same, so the move must cope with
    // an element taking its own place.
    manager.UnregisterObstacle(obstacleIndex);
    manager.UnregisterOffMeshLink(linkIndex);
    EXPECT_TRUE(manager.GetObstacles().empty());
    EXPECT_TRUE(manager.GetOffMeshLinks().empty());
    EXPECT_EQ(linkIndex, -1);
    // The places were kept in the local array, so this 0 was written into the agent by the removal
    // that moved it.
    EXPECT_EQ(agents[2]->GetManagerIndex(), 0) << "the moved agent's own index follows";
    // The manager goes first: the agents it still lists forget their place in it.
    agents[1]->SetManagerIndex(1);
    // The list holds agents[2] at 0 and agents[1] at 1, and both must go back to -1. An agent that
    // kept its index would point into a list that no longer exists.
    owned.reset();
    for (NavMeshAgent* agent : agents)
    {
        EXPECT_EQ(agent->GetManagerIndex(), -1);
        Object::DeleteObject(agent);
    }
    Object::DeleteObject(obstacle);
    Object::DeleteObject(link);
}

// Runs on a local manager and needs no start-up. It covers both ends of a crowd's life: the load
// that creates it with five avoidance presets, and the cleanup that takes it away.
TEST(NavMeshManager, LoadingSetsTheCrowdUpWithThePresetsTable)
{
    RoomLevel level;
    NavMeshManager manager;
    manager.LoadNavMesh(level.mesh, nullptr);
    ASSERT_TRUE(manager.HasNavMesh());
    EXPECT_EQ(manager.GetInternalNavMesh(), level.mesh);
    // This reference lasts only as long as the crowd. The matching CleanupIfUsing() below ends it,
    // so nothing may read it after that call.
    const dtAgentCrowd& crowd = *manager.GetCrowd();
    EXPECT_EQ(crowd.getAgentCapacity(), NavMeshManager::kInitialCrowdCapacity);

    // A copy, against which the other presets are compared.
    const dtAvoidanceParams base = *crowd.getAvoidanceParams(0);
    const dtAvoidanceParams defaults = dtDefaultAvoidanceParams();
    EXPECT_EQ(base.gridSize, defaults.gridSize) << "preset 0 keeps the crowd's defaults";
    struct Case
    {
        int preset;
        uint8_t divisions, rings, depth;
    };
    // Sampling gets finer with the preset number: the depth goes 1, 2, 3, 3, the divisions rise
    // from 5 to 7 at preset 3, and only preset 4 has a third ring.
    const Case cases[] = {{1, 5, 2, 1}, {2, 5, 2, 2}, {3, 7, 2, 3}, {4, 7, 3, 3}};
    for (const Case& c : cases)
    {
        const dtAvoidanceParams& params = *crowd.getAvoidanceParams(c.preset);
        EXPECT_EQ(params.gridSize, c.divisions) << "preset " << c.preset;
        EXPECT_EQ(params.adaptiveRings, c.rings) << "preset " << c.preset;
        EXPECT_EQ(params.adaptiveDepth, c.depth) << "preset " << c.preset;
        // The rest is a copy of preset 0.
        EXPECT_EQ(params.velBias, base.velBias);
        EXPECT_EQ(params.weightToi, base.weightToi);
        EXPECT_EQ(params.horizTime, base.horizTime);
    }

    // Only the crowd's own mesh tears it down.
    RoomLevel other;
    // Both levels are built the same way, so the manager has to compare the mesh pointers and not
    // what the meshes contain.
    manager.CleanupIfUsing(other.mesh);
    EXPECT_TRUE(manager.HasNavMesh());
    manager.CleanupIfUsing(level.mesh);
    EXPECT_FALSE(manager.HasNavMesh());
    // The pointer goes with the crowd, so the manager keeps no hold on a mesh that its owner may
    // free later.
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}

TEST(NavMeshManager, AMeshWithoutAUsableFirstTileTearsTheCrowdDown)
{
    RoomLevel room;
    // Two tiles, then the one in slot 0 removed: tiles remain but tile 0 has no header.
    TestMesh holed(16, gridParams(16, 128, 20.0f));
    TileSpec plan;
    plan.size = 20.0f;
    const dtTileRef first = holed.add(plan);
    // The same plan is used again one grid cell along, so the second tile does not collide with
    // the first.
    plan.x = 1;
    ASSERT_NE(holed.add(plan), 0u);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(dtStatusSucceed(holed.mesh->removeTile(first, nullptr, nullptr)));
    ASSERT_EQ(holed.mesh->getTile(0)->header, nullptr);
    // A mesh to which no tile was added, as opposed to no mesh at all.
    TestMesh empty;

    struct Case
    {
        const char* name;
        const dtNavMesh* mesh;
    };
    const Case cases[] = {{"no mesh", nullptr}, {"no tiles", empty.mesh}, {"tile 0 without a header", holed.mesh}};
    for (const Case& c : cases)
    {
        NavMeshManager manager;
        // A good mesh is loaded first in every case. Without it, a missing crowd could just mean
        // that none had been made.
        manager.LoadNavMesh(room.mesh, nullptr);
        ASSERT_TRUE(manager.HasNavMesh()) << c.name;
        manager.LoadNavMesh(c.mesh, nullptr);
        EXPECT_FALSE(manager.HasNavMesh()) << c.name;
        EXPECT_EQ(manager.GetCrowd(), nullptr) << c.name;
        manager.Step(0.1f); // no crowd: nothing runs
    }
}

TEST(NavMeshManager, APausedFrameStepsNeitherTheCrowdNorTheAgents)
{
    RoomLevel level;
    NavMeshManager manager;
    manager.LoadNavMesh(level.mesh, nullptr);
    ASSERT_TRUE(manager.HasNavMesh());
    dtAgentCrowd& crowd = *manager.GetCrowd();
    // The agent is added straight to the crowd, with no NavMeshAgent component behind it, so its
    // position can change only when the crowd itself is stepped.
    int32_t handle = -1;
    const float start[3] = {2, 0, 2}, target[3] = {4, 0, 2};
    ASSERT_TRUE(crowd.addAgent(handle, start, crowdAgentParameters()));
    // The search uses the crowd's own extents and the agent's filter, so the target lies on a
    // polygon this agent may use. A reference still at 0 means none was found.
    dtPolyRef polygon = 0;
    float nearest[3];
    crowd.getNavMeshQuery()->findNearestPoly(target, crowd.getQueryExtents(), crowd.getAgentFilter(handle), &polygon,
                                             nearest);
    // The request comes before the paused frames. Without a target the agent would stand still
    // anyway and the check would prove nothing.
    ASSERT_TRUE(crowd.requestMoveTarget(handle, polygon, nearest));

    for (int frame = 0; frame < 5; ++frame)
        manager.Step(0.0f);
    EXPECT_FLOAT_EQ(crowd.getAgent(handle)->position[0], 2.0f) << "paused frames";
    // No time manager: the frame's delta is 0.
    manager.Update();
    EXPECT_FLOAT_EQ(crowd.getAgent(handle)->position[0], 2.0f);
    // Start and target differ only in x (2 and 4), so progress shows as a growing x. Half a second
    // need not reach the target.
    for (int frame = 0; frame < 5; ++frame)
        manager.Step(0.1f);
    EXPECT_GT(crowd.getAgent(handle)->position[0], 2.0f) << "running frames";
}
} // namespace
