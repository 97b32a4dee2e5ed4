#pragma once
// dtAgentCrowd: moves the navigation agents and obstacles of one mesh a step at a time. Each agent
// follows a corridor toward its move target, gets its paths from a shared queue of sliced searches,
// finds its neighbours through a hashed grid, keeps the walls around it, steers with sampled
// avoidance, is integrated and pushed apart from others, and crosses off-mesh links one at a time.
// The steering phases of a step run on the engine's job workers from 100 agents on, with the same
// result as on one thread. Handles are slot indices, -1 for none. The crowd never logs.

#include <cstdint>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Crowd/AgentHashGrid.h"
#include "Runtime/NavMesh/Crowd/Corridor.h"
#include "Runtime/NavMesh/Crowd/CrowdProfiler.h"
#include "Runtime/NavMesh/Crowd/LinkTraversal.h"
#include "Runtime/NavMesh/Crowd/Neighbours.h"
#include "Runtime/NavMesh/Crowd/ObstacleAvoidance.h"
#include "Runtime/NavMesh/Crowd/PathRequestQueue.h"

static constexpr int DT_CROWD_MAX_CORNERS = 4;
static constexpr int DT_CROWD_MAX_AVOIDANCE_PARAMS = 5;
static constexpr int DT_CROWD_MAX_JOBS = 16;
static constexpr int DT_CROWD_AGENT_PATH = 256;
static constexpr int DT_CROWD_TEMP_PATH = 32;

enum dtCrowdAgentState : uint8_t
{
    DT_CROWDAGENT_STATE_IDLE = 0,
    DT_CROWDAGENT_STATE_WALKING = 1,
    DT_CROWDAGENT_STATE_OFFMESH = 2,
    DT_CROWDAGENT_STATE_WAITING = 3,
};

enum dtCrowdUpdateFlags : uint8_t
{
    DT_CROWD_OBSTACLE_AVOIDANCE = 1,
    DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK = 2,
    DT_CROWD_AUTO_BRAKING = 4,
};

enum dtMoveRequestState : uint8_t
{
    DT_MOVEREQUEST_NONE = 0,
    DT_MOVEREQUEST_DONE = 1,
    DT_MOVEREQUEST_REQUESTING = 2,
    DT_MOVEREQUEST_WAITING_FOR_PATH = 3,
    DT_MOVEREQUEST_ADJUST_ONLY = 4,
};

struct dtAgentParameters
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int32_t priority;     // larger: more important
    uint8_t updateFlags;  // dtCrowdUpdateFlags
    uint8_t avoidanceType; // preset index 0 to 4
    uint32_t walkableMask; // the include flags of the agent's filter
};

struct dtAgentRecord
{
    dtCorridor corridor;
    dtLocalWalls walls;
    dtAgentParameters params;
    dtAgentNeighbour neighbours[DT_CROWD_MAX_NEIGHBOURS];
    int32_t neighbourCount; // while the slot is free: the next free slot
    dtPolyRef cornerPolys[DT_CROWD_MAX_CORNERS];
    float cornerVerts[DT_CROWD_MAX_CORNERS * 3];
    uint8_t cornerFlags[DT_CROWD_MAX_CORNERS];
    int32_t cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float avoidanceVelocity[3];
    float remainingDistance; // -1 when it must be measured afresh
    float topologyTimer;
    float desiredSpeed;
    uint8_t state;           // dtCrowdAgentState
    uint8_t active;
    uint8_t stopped;
    uint8_t braking;
    uint8_t moveRequestPending;
};

struct dtCrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

struct dtMoveRequest
{
    uint8_t state; // dtMoveRequestState
    int32_t agent;
    dtPolyRef goalPolygon;
    float goalPoint[3];
    int32_t pathHandle;
    dtPolyRef adjustPolygon;
    float adjustPoint[3];
    dtPolyRef tempPath[DT_CROWD_TEMP_PATH];
    int32_t tempPathCount;
};

// The slice count for n active agents with w workers: 1 without workers or below 50 agents, else
// min(n / 50, 4w + 4, 16).
int countCrowdJobs(int workerCount, int activeAgentCount);
// Slice k of count takes the next remaining / (count - k) entries: sizes differ by at most one, the
// larger last. Writes count (first, size) pairs.
void splitCrowdJobs(int activeAgentCount, int count, int* firsts, int* sizes);

class dtAgentCrowd
{
public:
    dtAgentCrowd();
    ~dtAgentCrowd();
    dtAgentCrowd(const dtAgentCrowd&) = delete;
    dtAgentCrowd& operator=(const dtAgentCrowd&) = delete;

    // Purges, then room for capacity agents and obstacles; presets to their defaults.
    bool init(int capacity, int searchIterationBudget);
    // Binds the crowd to a mesh: the path queue, the main query and the job queries are made afresh.
    bool setNavMesh(const dtNavMesh* mesh, float maxAgentRadius);
    void setHeightQuery(const dtHeightQuery* heightQuery);
    void purge();

    // False, with handle -1, for non-finite or negative parameters, a position with no polygon
    // within the search extents, or memory exhausted; the slot then stays free.
    bool addAgent(int32_t& handle, const float* position, const dtAgentParameters& params);
    void removeAgent(int32_t& handle);
    const dtAgentRecord* getAgent(int32_t handle) const;
    const dtQueryFilter* getAgentFilter(int32_t handle) const;
    const dtLinkTraversal* getLinkTraversal(int32_t handle) const;
    // False for a bad handle or parameters that are not finite, negative or name no preset.
    bool updateAgentParameters(int32_t handle, const dtAgentParameters& params);
    void setAreaCosts(int32_t handle, const float* costs, int count);
    bool setAgentPosition(int32_t handle, const float* position);
    void stopAgent(int32_t handle);
    void resumeAgent(int32_t handle);
    float getRemainingDistance(int32_t handle) const;
    // After the mesh changed under the agent; false when no polygon is near it any more.
    bool replaceAgent(int32_t handle);
    void setTraversedLink(int32_t handle, dtPolyRef link);

    bool requestMoveTarget(int32_t handle, dtPolyRef polygon, const float* point);
    bool adjustMoveTarget(int32_t handle, dtPolyRef polygon, const float* point);
    void resetMoveTarget(int32_t handle);

    bool addObstacle(int32_t& handle);
    void removeObstacle(int32_t& handle);
    bool setObstaclePosition(int32_t handle, const float* position);
    bool setObstacleVelocity(int32_t handle, const float* velocity);
    bool setObstacleShape(int32_t handle, float radius, float height);
    const dtCrowdObstacle* getObstacle(int32_t handle) const;

    const dtAvoidanceParams* getAvoidanceParams(int index) const;
    bool setAvoidanceParams(int index, const dtAvoidanceParams& params);

    bool isLinkInUse(dtPolyRef link) const { return m_linkSet.contains(link); }
    void markLinkInUse(dtPolyRef link) { m_linkSet.add(link); }
    void completeLinkTraversal(int32_t slot);

    // One step of dt seconds (a non-finite or negative dt does nothing).
    void update(float dt, CrowdProfiler* profiler);

    int getAgentCapacity() const { return m_agentCapacity; }
    int getObstacleCapacity() const { return m_obstacleCapacity; }
    int getActiveAgentCount() const { return m_activeAgentCount; }
    int getMoveRequestCount() const { return m_moveRequestCount; }
    // The slice count of the last step.
    int getLastJobCount() const { return m_lastJobCount; }
    const float* getQueryExtents() const { return m_extents; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_mainQuery; }
    const dtAgentHashGrid* getGrid() const { return m_grid; }

private:
    struct JobTask;
    static int runJob(void* task);

    bool validAgent(int32_t handle) const;
    bool growAgents(int capacity);
    bool growObstacles(int capacity);
    bool reserveBodies(int count);
    // A grid for 4 x (agent + obstacle capacity) items; when that fails the old one stays.
    void rebuildGrid();
    dtMoveRequest* findMoveRequest(int32_t slot);
    dtMoveRequest* appendMoveRequest(int32_t slot, uint8_t state);
    // The agent's request (a new one in state when it has none), the agent made walking and pending;
    // null for bad input or a full list.
    dtMoveRequest* moveRequestFor(int32_t handle, dtPolyRef polygon, const float* point, uint8_t state);
    void updateMoveRequests();
    void updateTopologyOptimization(float dt);
    void takeSnapshot();
    void runPhase(int phase, float dt);
    void runSlice(int phase, int slice, float dt);

    // The phases of a step; slices cover active indices [first, first + count).
    void updateNeighboursAndWalls(int first, int count, const dtNavMeshQuery* query);
    void updateCornersAndShortcuts(int first, int count, const dtNavMeshQuery* query);
    void checkPathValidity(const dtNavMeshQuery* query, dtAgentRecord& agent, const dtQueryFilter* filter) const;
    void triggerLinkTraversals();
    void computeDesiredVelocities(int first, int count, float dt);
    void computeAvoidanceVelocities(int first, int count, dtAvoidanceQuery& avoidance);
    void integrateAgents(int first, int count, float dt);
    void resolveCollisions();
    void advanceLinkTraversals(float dt);
    void finishAgentStep(int first, int count, const dtNavMeshQuery* query);

    int m_agentCapacity = 0;
    int m_freeHead = 0;
    int m_searchBudget = 0;
    dtAgentRecord* m_agents = nullptr;
    dtLinkTraversal* m_traversals = nullptr;
    dtQueryFilter* m_filters = nullptr;
    dtPathRequestQueue m_pathQueue;
    dtAvoidanceParams m_presets[DT_CROWD_MAX_AVOIDANCE_PARAMS];
    dtAgentHashGrid* m_grid = nullptr;
    dtPolyRef* m_pathResult = nullptr;
    dtLinkSet m_linkSet;
    int32_t* m_activeAgents = nullptr;
    int m_activeAgentCount = 0;
    int32_t* m_activeObstacles = nullptr;
    int m_activeObstacleCount = 0;
    int m_obstacleCapacity = 0;
    int m_obstacleCount = 0;
    uint8_t* m_obstacleUsed = nullptr;
    dtCrowdObstacle* m_obstacles = nullptr;
    float m_extents[3] = {};
    dtMoveRequest* m_moveRequests = nullptr;
    int m_moveRequestCount = 0;
    dtNavMeshQuery* m_mainQuery = nullptr;
    // Per crowd, not per process: two crowds never share query state.
    dtNavMeshQuery* m_jobQueries[DT_CROWD_MAX_JOBS] = {};
    dtAvoidanceQuery m_avoidanceQueries[DT_CROWD_MAX_JOBS];
    // What other agents look like to a phase: taken before every phase that reads other agents, so
    // that no job reads a record another job writes. Indexed by grid id (agents, then obstacles).
    dtNeighbourBody* m_bodies = nullptr;
    float* m_desiredSnapshot = nullptr; // 3 floats per active agent
    int m_bodyCapacity = 0;
    int m_lastJobCount = 1;
};
