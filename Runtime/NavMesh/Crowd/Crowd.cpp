// dtAgentCrowd: slots and capacities, agents, obstacles, move requests and the step's order. The
// steering phases themselves are in CrowdSteering.cpp.

#include "Runtime/NavMesh/Crowd/Crowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"

namespace
{
// The main query serves short searches run inside a step, while the path queue gets the larger
// pool for the long searches it spreads over steps.
const int kCrowdMainQueryNodes = 512;
const int kCrowdQueueNodes = 4096;
// Doubles as the threshold for splitting at all: with fewer than 50 active agents a step stays in
// one slice.
const int kCrowdAgentsPerJob = 50;

// Reallocates an array of T from oldCount to newCount entries, moving the old ones over and
// default-constructing the rest; false (the old array kept) when memory is exhausted.
template <class T> bool crowdGrowArray(T*& array, int oldCount, int newCount)
{
    // The new block is allocated before the old one is touched, so a failure leaves the caller's
    // array and its count usable.
    T* grown = static_cast<T*>(dtAlloc(sizeof(T) * static_cast<size_t>(newCount)));
    if (grown == nullptr)
        return false;
    // All entries are constructed first because the move below is an assignment and needs a live
    // object on its left side.
    for (int i = 0; i < newCount; ++i)
        new (&grown[i]) T();
    for (int i = 0; i < oldCount; ++i)
    {
        // The moved-from entry still has to be destroyed, since dtFree returns raw memory and runs
        // no destructors.
        grown[i] = std::move(array[i]);
        array[i].~T();
    }
    dtFree(array);
    array = grown;
    return true;
}

// The count must be the number of constructed entries, which for the crowd's arrays is the
// capacity they were grown to; the pointer is nulled so that a second call does nothing.
template <class T> void crowdFreeArray(T*& array, int count)
{
    if (array == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        array[i].~T();
    dtFree(array);
    array = nullptr;
}

// NaN and infinity fail isfinite, so they never reach the arithmetic of a step; zero is accepted.
bool crowdFiniteNonNegative(float v)
{
    return std::isfinite(v) && v >= 0.0f;
}

// Checks the fields that feed the step's arithmetic, plus avoidanceType, which has to stay below
// the number of presets.
bool crowdValidParameters(const dtAgentParameters& p)
{
    return crowdFiniteNonNegative(p.radius) && crowdFiniteNonNegative(p.height) &&
           crowdFiniteNonNegative(p.maxAcceleration) && crowdFiniteNonNegative(p.maxSpeed) &&
           p.avoidanceType < DT_CROWD_MAX_AVOIDANCE_PARAMS;
}
} // namespace

// Gives one slice per 50 agents, capped by the worker count and by DT_CROWD_MAX_JOBS, the size of
// the per-slice arrays. With 3 workers, 130 agents make 130 / 50 = 2 slices, and 1000 agents make
// min(20, 4 * 3 + 4 = 16) before the fixed cap. The result is at least 1, even with no agents.
int countCrowdJobs(int workerCount, int activeAgentCount)
{
    if (workerCount <= 0 || activeAgentCount < kCrowdAgentsPerJob)
        return 1;
    return std::min({activeAgentCount / kCrowdAgentsPerJob, 4 * workerCount + 4, DT_CROWD_MAX_JOBS});
}

// Cuts the active agents into contiguous, disjoint ranges that cover all of them. The sizes depend
// on the two counts alone, so each job can work out the same split for itself.
void splitCrowdJobs(int activeAgentCount, int count, int* firsts, int* sizes)
{
    int first = 0;
    for (int k = 0; k < count; ++k)
    {
        // Dividing what is left by the slices left pushes the remainder to the later ones: 130
        // agents in 3 slices give 130 / 3 = 43, 87 / 2 = 43 and 44 / 1 = 44.
        const int size = (activeAgentCount - first) / (count - k);
        firsts[k] = first;
        sizes[k] = size;
        first += size;
    }
}

dtAgentCrowd::dtAgentCrowd()
{
    for (dtAvoidanceParams& preset : m_presets)
        preset = dtDefaultAvoidanceParams();
}

dtAgentCrowd::~dtAgentCrowd()
{
    purge();
}

// Returns the crowd to its empty state, for the destructor and for init(). The queries go too, so
// a crowd that is initialised again needs setNavMesh() again before it accepts agents.
void dtAgentCrowd::purge()
{
    crowdFreeArray(m_agents, m_agentCapacity);
    crowdFreeArray(m_traversals, m_agentCapacity);
    crowdFreeArray(m_filters, m_agentCapacity);
    crowdFreeArray(m_moveRequests, m_agentCapacity);
    crowdFreeArray(m_activeAgents, m_agentCapacity);
    crowdFreeArray(m_activeObstacles, m_obstacleCapacity);
    crowdFreeArray(m_obstacleUsed, m_obstacleCapacity);
    crowdFreeArray(m_obstacles, m_obstacleCapacity);
    crowdFreeArray(m_bodies, m_bodyCapacity);
    // Holds three floats per body, so its count is three times the body capacity here and in
    // reserveBodies().
    crowdFreeArray(m_desiredSnapshot, m_bodyCapacity * 3);
    dtFree(m_pathResult);
    m_pathResult = nullptr;
    dtFreeAgentHashGrid(m_grid);
    m_grid = nullptr;
    dtFreeNavMeshQuery(m_mainQuery);
    m_mainQuery = nullptr;
    for (dtNavMeshQuery*& query : m_jobQueries)
    {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
    // The capacities are cleared only now because the frees above use them as the number of
    // entries to destroy.
    m_agentCapacity = m_freeHead = 0;
    m_obstacleCapacity = m_obstacleCount = 0;
    m_activeAgentCount = m_activeObstacleCount = 0;
    m_moveRequestCount = 0;
    m_bodyCapacity = 0;
}

// Has to come before setNavMesh(), as the purge drops the queries made there. A negative capacity
// counts as 0, and the first addAgent() or addObstacle() then grows the arrays from nothing.
bool dtAgentCrowd::init(int capacity, int searchIterationBudget)
{
    purge();
    m_searchBudget = searchIterationBudget;
    for (dtAvoidanceParams& preset : m_presets)
        preset = dtDefaultAvoidanceParams();
    capacity = std::max(capacity, 0);
    // One shared buffer is enough for collecting paths, because updateMoveRequests() handles
    // finished searches one after the other on the calling thread.
    m_pathResult = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * DT_CROWD_AGENT_PATH));
    return m_pathResult != nullptr && growAgents(capacity) && growObstacles(capacity);
}

// Creates the queries that placement and steps depend on; until it succeeds, addAgent() fails and
// update() returns at once.
bool dtAgentCrowd::setNavMesh(const dtNavMesh* mesh, float maxAgentRadius)
{
    if (!crowdFiniteNonNegative(maxAgentRadius))
        return false;
    if (!m_pathQueue.init(DT_CROWD_AGENT_PATH, kCrowdQueueNodes, mesh))
        return false;
    dtFreeNavMeshQuery(m_mainQuery);
    m_mainQuery = dtAllocNavMeshQuery(mesh, kCrowdMainQueryNodes);
    for (dtNavMeshQuery*& query : m_jobQueries)
    {
        dtFreeNavMeshQuery(query);
        // Slice queries have no search nodes, so anything that needs a search, such as
        // optimizePathTopology(), has to go through the main query and stay out of the slices.
        query = dtAllocNavMeshQuery(mesh, 0);
    }
    // The search box for placing agents grows with the largest radius: 0.6 gives extents of 1.2,
    // 0.9 and 1.2. A radius of 0 leaves a box without any size.
    m_extents[0] = 2 * maxAgentRadius;
    m_extents[1] = 1.5f * maxAgentRadius;
    m_extents[2] = 2 * maxAgentRadius;
    return m_mainQuery != nullptr;
}

// Reaches only the queries that exist at the time of the call. setNavMesh() replaces them, so the
// height query has to be set again after it.
void dtAgentCrowd::setHeightQuery(const dtHeightQuery* heightQuery)
{
    if (m_mainQuery != nullptr)
        m_mainQuery->setHeightQuery(heightQuery);
    for (dtNavMeshQuery* query : m_jobQueries)
        if (query != nullptr)
            query->setHeightQuery(heightQuery);
    m_pathQueue.setHeightQuery(heightQuery);
}

// Grows the per-slot arrays together, so that one slot index is good for all of them. Growth moves
// the records, so pointers or references into these arrays must not be held across a call.
bool dtAgentCrowd::growAgents(int capacity)
{
    const int old = m_agentCapacity;
    if (capacity <= old)
        return true;
    if (!crowdGrowArray(m_agents, old, capacity) || !crowdGrowArray(m_traversals, old, capacity) ||
        !crowdGrowArray(m_filters, old, capacity) || !crowdGrowArray(m_moveRequests, old, capacity) ||
        !crowdGrowArray(m_activeAgents, old, capacity) || !reserveBodies(capacity + m_obstacleCapacity))
    {
        // Arrays already grown keep their extra room; the capacity stays until all of them grew.
        return false;
    }
    // The new slots join the free list in slot order, ahead of nothing (no slot was free).
    for (int i = old; i < capacity; ++i)
    {
        std::memset(&m_traversals[i], 0, sizeof(dtLinkTraversal));
        m_agents[i].active = 0;
        // A free slot uses neighbourCount as the link to the next free slot. Growing from 4 to 8
        // links 4 to 5, 5 to 6, 6 to 7 and 7 to 8; 8 equals the capacity and so ends the list.
        m_agents[i].neighbourCount = i + 1;
    }
    m_freeHead = old;
    m_agentCapacity = capacity;
    // Follows the capacity update because the grid's size is worked out from the member
    // capacities.
    rebuildGrid();
    return true;
}

// Obstacle slots have no free list; a used flag per slot marks them, and addObstacle() scans for a
// clear one.
bool dtAgentCrowd::growObstacles(int capacity)
{
    const int old = m_obstacleCapacity;
    if (capacity <= old)
        return true;
    if (!crowdGrowArray(m_obstacles, old, capacity) || !crowdGrowArray(m_obstacleUsed, old, capacity) ||
        !crowdGrowArray(m_activeObstacles, old, capacity) || !reserveBodies(m_agentCapacity + capacity))
        return false;
    for (int i = old; i < capacity; ++i)
    {
        m_obstacleUsed[i] = 0;
        m_obstacles[i] = {};
    }
    m_obstacleCapacity = capacity;
    rebuildGrid();
    return true;
}

// The snapshot arrays must hold every agent and every obstacle at once, so callers pass the sum of
// both capacities. The arrays never shrink, and m_bodyCapacity moves only when both have grown.
bool dtAgentCrowd::reserveBodies(int count)
{
    if (count <= m_bodyCapacity)
        return true;
    if (!crowdGrowArray(m_bodies, m_bodyCapacity, count) ||
        !crowdGrowArray(m_desiredSnapshot, m_bodyCapacity * 3, count * 3))
        return false;
    m_bodyCapacity = count;
    return true;
}

// Builds the new grid completely before dropping the old one. The size asked for is four times the
// body capacity, up to kMaxItems: 20 agents and 5 obstacles ask for 100.
void dtAgentCrowd::rebuildGrid()
{
    const int bodies = m_agentCapacity + m_obstacleCapacity;
    dtAgentHashGrid* grid = dtAllocAgentHashGrid();
    if (grid == nullptr || !grid->init(std::min(4 * bodies, dtAgentHashGrid::kMaxItems)))
    {
        // The old grid stays.
        dtFreeAgentHashGrid(grid);
        return;
    }
    dtFreeAgentHashGrid(m_grid);
    m_grid = grid;
}

// A handle is a plain slot index with no generation count. A copy kept after removeAgent() names
// whichever agent takes the slot next.
bool dtAgentCrowd::validAgent(int32_t handle) const
{
    return handle >= 0 && handle < m_agentCapacity && m_agents[handle].active != 0;
}

// Places the agent on the nearest polygon its walkable mask allows, then fills the slot. The
// handle is -1 on any failure.
bool dtAgentCrowd::addAgent(int32_t& handle, const float* position, const dtAgentParameters& params)
{
    handle = -1;
    if (position == nullptr || !dtVisfinite(position) || !crowdValidParameters(params))
        return false;
    // A free head at or past the capacity means the list is empty. Doubling keeps repeated adds
    // cheap, and 1 starts a crowd that was initialised with no room.
    if (m_freeHead >= m_agentCapacity && !growAgents(m_agentCapacity > 0 ? m_agentCapacity * 2 : 1))
        return false;
    if (m_mainQuery == nullptr || m_mainQuery->getAttachedNavMesh() == nullptr)
        return false;
    // The slot is only looked at here. It leaves the free list after placement and the corridor's
    // allocation have succeeded, so the early returns leave the list unchanged.
    const int slot = m_freeHead;
    dtAgentRecord& agent = m_agents[slot];
    dtQueryFilter placement;
    placement.setIncludeFlags(params.walkableMask);
    dtPolyRef polygon = 0;
    float nearest[3];
    if (dtStatusFailed(m_mainQuery->findNearestPoly(position, m_extents, &placement, &polygon, nearest)) ||
        polygon == 0)
        return false;
    if (!agent.corridor.init(m_mainQuery->getAttachedNavMesh(), DT_CROWD_AGENT_PATH))
        return false;
    // Must be read before neighbourCount goes back to counting neighbours below, or the rest of
    // the free list is lost.
    m_freeHead = agent.neighbourCount;
    handle = slot;
    // Clears the mask and area costs left by the slot's former agent; updateAgentParameters() then
    // puts in the new mask.
    m_filters[slot] = dtQueryFilter();
    agent.corridor.reset(polygon, nearest);
    agent.walls.reset();
    updateAgentParameters(slot, params);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    std::memset(agent.displacement, 0, sizeof(agent.displacement));
    std::memset(agent.desiredVelocity, 0, sizeof(agent.desiredVelocity));
    std::memset(agent.velocity, 0, sizeof(agent.velocity));
    std::memset(agent.avoidanceVelocity, 0, sizeof(agent.avoidanceVelocity));
    // The agent stands at the point found on the mesh, not at the point passed in, so that
    // position and corridor agree.
    dtVcopy(agent.position, nearest);
    agent.remainingDistance = -1.0f;
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    agent.state = DT_CROWDAGENT_STATE_IDLE;
    agent.active = 1;
    // Clearing moveRequestPending also makes updateMoveRequests() drop a request that the slot's
    // former agent left in the list.
    agent.stopped = agent.braking = agent.moveRequestPending = 0;
    std::memset(&m_traversals[slot], 0, sizeof(dtLinkTraversal));
    return true;
}

// Frees the slot and sets the caller's handle to -1, even when it was not valid. A request of this
// agent stays listed until the next updateMoveRequests() finds the agent gone.
void dtAgentCrowd::removeAgent(int32_t& handle)
{
    if (!validAgent(handle))
    {
        handle = -1;
        return;
    }
    // Run first so that the link leaves the set of links in use and the slot's traversal record is
    // cleared.
    completeLinkTraversal(handle);
    dtAgentRecord& agent = m_agents[handle];
    agent.active = 0;
    agent.corridor.release();
    // The slot goes to the head of the list, so the slot freed last is the first to be used again.
    agent.neighbourCount = m_freeHead;
    m_freeHead = handle;
    handle = -1;
}

// The pointer leads into the agent array, so it holds only until that array grows or is purged.
const dtAgentRecord* dtAgentCrowd::getAgent(int32_t handle) const
{
    return validAgent(handle) ? &m_agents[handle] : nullptr;
}

const dtQueryFilter* dtAgentCrowd::getAgentFilter(int32_t handle) const
{
    return validAgent(handle) ? &m_filters[handle] : nullptr;
}

const dtLinkTraversal* dtAgentCrowd::getLinkTraversal(int32_t handle) const
{
    return validAgent(handle) ? &m_traversals[handle] : nullptr;
}

bool dtAgentCrowd::updateAgentParameters(int32_t handle, const dtAgentParameters& params)
{
    // Checks the range only, not the active flag, because addAgent() calls this while the slot is
    // still inactive.
    if (handle < 0 || handle >= m_agentCapacity || !crowdValidParameters(params))
        return false;
    dtAgentRecord& agent = m_agents[handle];
    agent.params = params;
    dtQueryFilter& filter = m_filters[handle];
    // A new mask can forbid polygons already planned over, so the path is marked stale. A complete
    // corridor of one polygon without corners has nothing to replan and stays current.
    if (params.walkableMask != filter.getIncludeFlags())
    {
        filter.setIncludeFlags(params.walkableMask);
        if (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || agent.corridor.isPartial())
            agent.corridor.setStale(true);
        // A search under way still runs with the old mask, so its request in the queue is marked
        // stale as well.
        if (agent.moveRequestPending != 0)
            if (const dtMoveRequest* request = findMoveRequest(handle))
                m_pathQueue.markStale(request->pathHandle);
    }
    return true;
}

void dtAgentCrowd::setAreaCosts(int32_t handle, const float* costs, int count)
{
    if (!validAgent(handle) || costs == nullptr || count < 1)
        return;
    // A cost the filter refuses (negative, not finite) keeps the old one.
    for (int i = 0; i < std::min(count, DT_MAX_AREAS); ++i)
        m_filters[handle].setAreaCost(i, costs[i]);
}

// Only an idle agent has its corridor moved along, and its final position is then where the slide
// along the surface ended. In other states the given position is stored as it is and the corridor
// is left alone.
bool dtAgentCrowd::setAgentPosition(int32_t handle, const float* position)
{
    if (!validAgent(handle) || position == nullptr || !dtVisfinite(position))
        return false;
    dtAgentRecord& agent = m_agents[handle];
    dtVcopy(agent.position, position);
    agent.remainingDistance = -1.0f;
    if (agent.state == DT_CROWDAGENT_STATE_IDLE && m_mainQuery != nullptr)
    {
        agent.corridor.movePosition(position, m_mainQuery, &m_filters[handle]);
        // Drops whatever path the slide left, so that the idle agent's target is the place where
        // it stands.
        agent.corridor.reset(agent.corridor.getFirstPoly(), agent.corridor.getPos());
        dtVcopy(agent.position, agent.corridor.getPos());
        agent.cornerCount = 0;
    }
    return true;
}

// Only raises a flag: the corridor and any move request stay, and resumeAgent() lets the agent go
// on with them.
void dtAgentCrowd::stopAgent(int32_t handle)
{
    if (validAgent(handle))
        m_agents[handle].stopped = 1;
}

void dtAgentCrowd::resumeAgent(int32_t handle)
{
    if (validAgent(handle))
        m_agents[handle].stopped = 0;
}

// Puts an agent back on the mesh near its corridor position, for when its old polygons can no
// longer be relied on. On success the corridor is marked stale and partial, and a former first
// corner is kept as a provisional heading until a new path comes.
bool dtAgentCrowd::replaceAgent(int32_t handle)
{
    if (!validAgent(handle) || m_mainQuery == nullptr)
        return false;
    dtAgentRecord& agent = m_agents[handle];
    dtPolyRef polygon = 0;
    float nearest[3];
    if (dtStatusFailed(m_mainQuery->findNearestPoly(agent.corridor.getPos(), m_extents, &m_filters[handle], &polygon,
                                                    nearest)) ||
        polygon == 0)
    {
        resetMoveTarget(handle);
        // Has to follow resetMoveTarget(), whose corridor reset marks the path valid again.
        agent.corridor.setValid(false);
        agent.cornerCount = 0;
        return false;
    }
    const bool hadCorners = agent.cornerCount > 0;
    float oldCorner[3];
    dtVcopy(oldCorner, agent.cornerVerts);
    dtVcopy(agent.position, nearest);
    agent.corridor.reset(polygon, nearest);
    // Both marks come after reset(), which leaves the corridor valid and current; set earlier,
    // they would be lost.
    agent.corridor.setStale(true);
    agent.corridor.setPartial(true);
    if (!hadCorners)
        return true;
    agent.cornerCount = 1;
    float t = 0.0f, normal[3];
    dtPolyRef polygons[32];
    int count = 0;
    // Casts along the mesh toward the old corner to find how far the agent can go straight, and
    // which polygons it would cross.
    m_mainQuery->raycast(polygon, nearest, oldCorner, &m_filters[handle], &t, nullptr, normal, polygons, &count, 32);
    if (count == 0)
    {
        dtVcopy(agent.cornerVerts, nearest);
        agent.cornerPolys[0] = polygon;
    }
    else
    {
        float end[3];
        // A raycast that meets no wall reports a t above 1, hence the clamp to the corner itself.
        // A hit at t = 0.4 on the way from x = 0 to x = 10 puts the end at x = 4.
        dtVlerp(end, nearest, oldCorner, std::min(t, 1.0f));
        agent.corridor.setCorridor(end, m_mainQuery, polygons, count, true);
        dtVcopy(agent.cornerVerts, end);
        agent.cornerPolys[0] = polygons[count - 1];
    }
    agent.cornerFlags[0] = DT_STRAIGHTPATH_END;
    return true;
}

// Stores the link alone, leaving start, end and agent state as they are. update() rebuilds the set
// of links in use from these fields.
void dtAgentCrowd::setTraversedLink(int32_t handle, dtPolyRef link)
{
    if (validAgent(handle))
        m_traversals[handle].link = link;
}

// Finds at most one record per agent, since moveRequestFor() appends only when this search comes
// back empty.
dtMoveRequest* dtAgentCrowd::findMoveRequest(int32_t slot)
{
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].agent == slot)
            return &m_moveRequests[i];
    return nullptr;
}

// One request per agent bounds the list by the agent capacity. The record starts zeroed, so it has
// no path handle and no pending adjustment.
dtMoveRequest* dtAgentCrowd::appendMoveRequest(int32_t slot, uint8_t state)
{
    if (m_moveRequestCount >= m_agentCapacity)
        return nullptr;
    dtMoveRequest& request = m_moveRequests[m_moveRequestCount++];
    std::memset(&request, 0, sizeof(request));
    request.agent = slot;
    request.state = state;
    return &request;
}

// Shared entry of both kinds of request. The state passed in applies only to a new record; an
// existing one keeps its own, which lets an adjustment join a search already waiting for its path.
dtMoveRequest* dtAgentCrowd::moveRequestFor(int32_t handle, dtPolyRef polygon, const float* point, uint8_t state)
{
    if (!validAgent(handle) || polygon == 0 || point == nullptr || !dtVisfinite(point))
        return nullptr;
    dtMoveRequest* request = findMoveRequest(handle);
    if (request == nullptr)
        request = appendMoveRequest(handle, state);
    if (request == nullptr)
        return nullptr;
    dtAgentRecord& agent = m_agents[handle];
    // An agent on an off-mesh link stays in that state, so a new target does not break off the
    // crossing.
    if (agent.state != DT_CROWDAGENT_STATE_OFFMESH)
        agent.state = DT_CROWDAGENT_STATE_WALKING;
    agent.moveRequestPending = 1;
    return request;
}

// Replaces any earlier target. Nothing is searched here; the next updateMoveRequests() hands the
// request to the queue.
bool dtAgentCrowd::requestMoveTarget(int32_t handle, dtPolyRef polygon, const float* point)
{
    dtMoveRequest* request = moveRequestFor(handle, polygon, point, DT_MOVEREQUEST_REQUESTING);
    if (request == nullptr)
        return false;
    request->goalPolygon = polygon;
    dtVcopy(request->goalPoint, point);
    // A search still running for the old goal is left to expire in the queue.
    request->pathHandle = 0;
    request->state = DT_MOVEREQUEST_REQUESTING;
    request->adjustPolygon = 0;
    // The temporary path starts at the goal polygon and records where later adjustments take the
    // goal while the search is running.
    request->tempPath[0] = polygon;
    request->tempPathCount = 1;
    return true;
}

// Meant for small target changes that need no new search. Without a pending request the corridor's
// target is slid to the point; with one, the request's goal is. Several calls between two steps
// leave only the last point.
bool dtAgentCrowd::adjustMoveTarget(int32_t handle, dtPolyRef polygon, const float* point)
{
    dtMoveRequest* request = moveRequestFor(handle, polygon, point, DT_MOVEREQUEST_ADJUST_ONLY);
    if (request == nullptr)
        return false;
    request->adjustPolygon = polygon;
    dtVcopy(request->adjustPoint, point);
    return true;
}

// Drops the target and leaves the agent idle where it stands. Clearing moveRequestPending is
// enough to cancel its request, which the next updateMoveRequests() removes.
void dtAgentCrowd::resetMoveTarget(int32_t handle)
{
    if (!validAgent(handle))
        return;
    // Comes first because it may move the agent to the link's end and set it walking; the reset
    // below needs that position, and the idle state has to win.
    completeLinkTraversal(handle);
    dtAgentRecord& agent = m_agents[handle];
    agent.cornerCount = 0;
    agent.moveRequestPending = 0;
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.position);
    agent.state = DT_CROWDAGENT_STATE_IDLE;
    agent.remainingDistance = -1.0f;
    std::memset(agent.desiredVelocity, 0, sizeof(agent.desiredVelocity));
}

// Ends a crossing at once by putting the agent at the link's far end and giving the link back.
// Without a traversed link nothing changes, so callers need not check.
void dtAgentCrowd::completeLinkTraversal(int32_t slot)
{
    if (slot < 0 || slot >= m_agentCapacity)
        return;
    dtLinkTraversal& traversal = m_traversals[slot];
    if (traversal.link == 0)
        return;
    m_linkSet.remove(traversal.link);
    traversal.link = 0;
    dtAgentRecord& agent = m_agents[slot];
    agent.state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(agent.position, traversal.linkEnd);
}

// Takes the lowest free slot, or doubles the arrays when all are in use: a full array of 4 grows
// to 8 and slot 4 is handed out.
bool dtAgentCrowd::addObstacle(int32_t& handle)
{
    handle = -1;
    int slot = -1;
    if (m_obstacleCount >= m_obstacleCapacity)
    {
        const int old = m_obstacleCapacity;
        if (!growObstacles(old > 0 ? old * 2 : 1))
            return false;
        slot = old;
    }
    else
    {
        // The used count is below the capacity here, so the scan is sure to find a slot.
        for (int i = 0; i < m_obstacleCapacity && slot < 0; ++i)
            if (m_obstacleUsed[i] == 0)
                slot = i;
    }
    m_obstacleUsed[slot] = 1;
    m_obstacles[slot] = {};
    ++m_obstacleCount;
    handle = slot;
    return true;
}

// Sets the handle to -1 whether or not it was valid, and the slot is free for the next
// addObstacle().
void dtAgentCrowd::removeObstacle(int32_t& handle)
{
    if (handle >= 0 && handle < m_obstacleCapacity && m_obstacleUsed[handle] != 0)
    {
        m_obstacleUsed[handle] = 0;
        --m_obstacleCount;
    }
    handle = -1;
}

const dtCrowdObstacle* dtAgentCrowd::getObstacle(int32_t handle) const
{
    return handle >= 0 && handle < m_obstacleCapacity && m_obstacleUsed[handle] != 0 ? &m_obstacles[handle] : nullptr;
}

// The new position reaches the agents with the next takeSnapshot(); the same goes for velocity and
// shape.
bool dtAgentCrowd::setObstaclePosition(int32_t handle, const float* position)
{
    if (getObstacle(handle) == nullptr || position == nullptr || !dtVisfinite(position))
        return false;
    dtVcopy(m_obstacles[handle].position, position);
    return true;
}

bool dtAgentCrowd::setObstacleVelocity(int32_t handle, const float* velocity)
{
    if (getObstacle(handle) == nullptr || velocity == nullptr || !dtVisfinite(velocity))
        return false;
    dtVcopy(m_obstacles[handle].velocity, velocity);
    return true;
}

bool dtAgentCrowd::setObstacleShape(int32_t handle, float radius, float height)
{
    if (getObstacle(handle) == nullptr || !crowdFiniteNonNegative(radius) || !crowdFiniteNonNegative(height))
        return false;
    m_obstacles[handle].radius = radius;
    m_obstacles[handle].height = height;
    return true;
}

const dtAvoidanceParams* dtAgentCrowd::getAvoidanceParams(int index) const
{
    return index >= 0 && index < DT_CROWD_MAX_AVOIDANCE_PARAMS ? &m_presets[index] : nullptr;
}

// Rejects the whole set if one checked value is not finite or horizTime is not above zero, so a
// preset is never half changed.
bool dtAgentCrowd::setAvoidanceParams(int index, const dtAvoidanceParams& params)
{
    const bool finite = std::isfinite(params.velBias) && std::isfinite(params.weightDesVel) &&
                        std::isfinite(params.weightCurVel) && std::isfinite(params.weightSide) &&
                        std::isfinite(params.weightToi) && std::isfinite(params.horizTime) && params.horizTime > 0.0f;
    if (index < 0 || index >= DT_CROWD_MAX_AVOIDANCE_PARAMS || !finite)
        return false;
    m_presets[index] = params;
    return true;
}

// Runs in four passes: apply adjustments and submit searches, give the queue its iteration budget,
// collect finished paths, then compact the list. A search submitted in the first pass can
// therefore finish within the same step.
void dtAgentCrowd::updateMoveRequests()
{
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtMoveRequest& request = m_moveRequests[i];
        if (!validAgent(request.agent) || m_agents[request.agent].moveRequestPending == 0)
        {
            request.state = DT_MOVEREQUEST_NONE;
            continue;
        }
        dtAgentRecord& agent = m_agents[request.agent];
        const dtQueryFilter* filter = &m_filters[request.agent];
        if (request.adjustPolygon != 0)
        {
            if (request.state == DT_MOVEREQUEST_ADJUST_ONLY)
            {
                agent.corridor.moveTargetPosition(request.adjustPoint, m_mainQuery, filter);
                // The corridor's target has already been moved, so there is nothing to wait for.
                request.state = DT_MOVEREQUEST_DONE;
            }
            else
            {
                float reached[3];
                dtPolyRef visited[16];
                int visitedCount = 0;
                // Slides the goal from the last polygon of the temporary path toward the new
                // point. The goal becomes the point reached, which may stop short, while
                // goalPolygon stays the one the search was asked for.
                if (dtStatusSucceed(m_mainQuery->moveAlongSurface(request.tempPath[request.tempPathCount - 1],
                                                                  request.goalPoint, request.adjustPoint, filter,
                                                                  reached, visited, &visitedCount, 16)))
                {
                    request.tempPathCount = dtMergeCorridorEndMoved(request.tempPath, request.tempPathCount,
                                                                    DT_CROWD_TEMP_PATH, visited, visitedCount);
                    dtVcopy(request.goalPoint, reached);
                }
            }
            request.adjustPolygon = 0;
            std::memset(request.adjustPoint, 0, sizeof(request.adjustPoint));
        }
        if (request.state == DT_MOVEREQUEST_REQUESTING)
        {
            request.pathHandle = m_pathQueue.request(agent.corridor.getFirstPoly(), request.goalPolygon,
                                                     agent.corridor.getPos(), request.goalPoint, filter);
            // When the queue gives no handle the state stays REQUESTING, and the request is
            // submitted again in the next step.
            if (request.pathHandle != 0)
            {
                // Cuts the corridor to the polygon the search starts from, with the target at the
                // agent's own position, so the agent does not follow the old path while waiting.
                // Polygon and position are copied first because the corridor is about to overwrite
                // its own.
                const dtPolyRef first = agent.corridor.getFirstPoly();
                float position[3];
                dtVcopy(position, agent.corridor.getPos());
                agent.corridor.setCorridor(position, m_mainQuery, &first, 1, false);
                request.state = DT_MOVEREQUEST_WAITING_FOR_PATH;
            }
        }
    }

    m_pathQueue.update(m_searchBudget);

    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtMoveRequest& request = m_moveRequests[i];
        if (request.state != DT_MOVEREQUEST_WAITING_FOR_PATH)
            continue;
        // The index needs no check: the first pass has already set requests of removed agents to
        // NONE, so they are not waiting.
        dtAgentRecord& agent = m_agents[request.agent];
        const dtStatus status = m_pathQueue.getRequestStatus(request.pathHandle);
        if (dtStatusFailed(status))
        {
            request.pathHandle = 0;
            request.state = DT_MOVEREQUEST_NONE;
            agent.corridor.setValid(false);
            continue;
        }
        if (!dtStatusSucceed(status))
            continue;
        int count = 0;
        uint32_t stamp = 0;
        const bool collected = dtStatusSucceed(
            m_pathQueue.getPathResult(request.pathHandle, m_pathResult, &count, &stamp, DT_CROWD_AGENT_PATH));
        request.pathHandle = 0;
        bool good = collected && count > 0;
        // The stamp is that of the mesh the search planned on, so a mesh that changed while the
        // search ran makes the new path show as stale.
        if (collected)
            agent.corridor.setMeshStamp(stamp);
        // Adds the polygons the goal was slid over during the search: a result of A, B, G and a
        // temporary path of G, H give A, B, G, H.
        if (good && request.tempPathCount >= 2)
            count = dtMergeCorridorEndMoved(m_pathResult, count, DT_CROWD_AGENT_PATH, request.tempPath,
                                            request.tempPathCount);
        // The search started from the corridor's end: a path from anywhere else does not join it.
        if (good && m_pathResult[0] != agent.corridor.getLastPoly())
            good = false;
        const int kept = agent.corridor.getPathCount();
        // An agent pushed about while waiting has put polygons in front of the search's start.
        // They are kept ahead of the result, with the shared polygon once: kept C, B, A and result
        // A, D, E become C, B, A, D, E, so the count is 3 + 3 - 1 = 5.
        if (good && kept >= 2)
        {
            // Shortens the far end when both parts do not fit, because the front is what joins the
            // agent to its path.
            if (count + kept - 1 > DT_CROWD_AGENT_PATH)
                count = DT_CROWD_AGENT_PATH + 1 - kept;
            // The ranges overlap in the same buffer, so this has to be memmove, and it must come
            // before the kept polygons are written over the front.
            std::memmove(m_pathResult + kept - 1, m_pathResult, sizeof(dtPolyRef) * static_cast<size_t>(count));
            std::memcpy(m_pathResult, agent.corridor.getPath(), sizeof(dtPolyRef) * static_cast<size_t>(kept - 1));
            count += kept - 1;
        }
        float target[3];
        dtVcopy(target, request.goalPoint);
        // A partial, shortened or adjusted path can end on another polygon than the goal's. The
        // target is then the point of that last polygon closest to the goal.
        if (good && m_pathResult[count - 1] != request.goalPolygon)
            good = m_mainQuery->closestPointOnPoly(m_pathResult[count - 1], request.goalPoint, target) == DT_SUCCESS;
        if (good)
        {
            agent.corridor.setCorridor(target, m_mainQuery, m_pathResult, count,
                                       dtStatusDetail(status, DT_PARTIAL_RESULT));
            request.state = DT_MOVEREQUEST_DONE;
        }
        else
            request.state = DT_MOVEREQUEST_NONE;
    }

    // Compacts the list in place and in order. The write index never passes the read index, so no
    // unread request is overwritten.
    int kept = 0;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtMoveRequest& request = m_moveRequests[i];
        if (request.state == DT_MOVEREQUEST_NONE || request.state == DT_MOVEREQUEST_DONE)
        {
            if (validAgent(request.agent))
                m_agents[request.agent].moveRequestPending = 0;
            continue;
        }
        if (kept != i)
            m_moveRequests[kept] = request;
        ++kept;
    }
    m_moveRequestCount = kept;
}

// Improves one corridor per step to bound the cost: the one that has waited longest, and more than
// 0.5. With timers at 0.55, 0.7 and 0.6 the second agent is served and goes back to 0, and the
// third is next. On a tie the earlier agent wins.
void dtAgentCrowd::updateTopologyOptimization(float dt)
{
    int best = -1;
    float bestTime = 0.5f;
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        dtAgentRecord& agent = m_agents[m_activeAgents[i]];
        // Agents that are not walking or have fewer than 3 polygons neither gain time nor lose
        // what they have gathered.
        if (agent.state != DT_CROWDAGENT_STATE_WALKING || agent.corridor.getPathCount() < 3)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > bestTime)
        {
            bestTime = agent.topologyTimer;
            best = m_activeAgents[i];
        }
    }
    if (best < 0)
        return;
    // Uses the main query since this search needs nodes, which is also why it runs before the
    // slices start.
    m_agents[best].corridor.optimizePathTopology(m_mainQuery, &m_filters[best]);
    m_agents[best].topologyTimer = 0.0f;
}

// Copies what neighbours need to know into dense arrays, so a slice can read other agents while
// their records are being written. The index is the place in the active lists, not the slot:
// active agents 2 and 5 with obstacle 0 become bodies 0, 1 and 2.
void dtAgentCrowd::takeSnapshot()
{
    const int agents = m_activeAgentCount;
    for (int i = 0; i < agents; ++i)
    {
        const dtAgentRecord& agent = m_agents[m_activeAgents[i]];
        dtNeighbourBody& body = m_bodies[i];
        dtVcopy(body.position, agent.position);
        dtVcopy(body.velocity, agent.velocity);
        body.radius = agent.params.radius;
        body.height = agent.params.height;
        body.priority = agent.params.priority;
        dtVcopy(&m_desiredSnapshot[i * 3], agent.desiredVelocity);
    }
    for (int j = 0; j < m_activeObstacleCount; ++j)
    {
        const dtCrowdObstacle& obstacle = m_obstacles[m_activeObstacles[j]];
        dtNeighbourBody& body = m_bodies[agents + j];
        dtVcopy(body.position, obstacle.position);
        dtVcopy(body.velocity, obstacle.velocity);
        body.radius = obstacle.radius;
        body.height = obstacle.height;
        body.priority = 255;
        // An obstacle does not steer, so its actual velocity stands in as its desired one.
        dtVcopy(&m_desiredSnapshot[(agents + j) * 3], obstacle.velocity);
    }
}

struct dtAgentCrowd::JobTask
{
    dtAgentCrowd* crowd;
    int phase;
    int slice;
    float dt;
};

// Adapter from the scheduler's plain function pointer to the member function.
int dtAgentCrowd::runJob(void* task)
{
    const JobTask* job = static_cast<const JobTask*>(task);
    job->crowd->runSlice(job->phase, job->slice, job->dt);
    return 0;
}

namespace
{
// The per-slice phases of a step, in their order.
enum CrowdSlicePhase
{
    // The numbers leave gaps where update() runs the steps that handle the whole crowd on the
    // calling thread.
    kCrowdPhaseNeighboursAndCorners = 1,
    kCrowdPhaseDesiredVelocities = 3,
    kCrowdPhaseAvoidAndIntegrate = 4,
    kCrowdPhaseFinish = 7,
};
} // namespace

// Works on one slice of one phase, possibly beside other slices. It may write only the records of
// its own range and must read other agents through the snapshot.
void dtAgentCrowd::runSlice(int phase, int slice, float dt)
{
    int firsts[DT_CROWD_MAX_JOBS], sizes[DT_CROWD_MAX_JOBS];
    // m_lastJobCount and the active count must not change while a phase runs, or the slices would
    // overlap or leave agents out.
    splitCrowdJobs(m_activeAgentCount, m_lastJobCount, firsts, sizes);
    const int first = firsts[slice], count = sizes[slice];
    // Queries are per slice, so that no two running jobs share one.
    const dtNavMeshQuery* query = m_jobQueries[slice];
    switch (phase)
    {
    case kCrowdPhaseNeighboursAndCorners:
        updateNeighboursAndWalls(first, count, query);
        updateCornersAndShortcuts(first, count, query);
        break;
    case kCrowdPhaseDesiredVelocities:
        computeDesiredVelocities(first, count, dt);
        break;
    case kCrowdPhaseAvoidAndIntegrate:
        computeAvoidanceVelocities(first, count, m_avoidanceQueries[slice]);
        integrateAgents(first, count, dt);
        break;
    case kCrowdPhaseFinish:
        finishAgentStep(first, count, query);
        break;
    default:
        break;
    }
}

// Runs all slices of a phase and returns only when they are done, so the next step of update()
// sees finished results.
void dtAgentCrowd::runPhase(int phase, float dt)
{
    JobScheduler* scheduler = m_lastJobCount > 1 ? GetJobScheduler() : nullptr;
    const int group = scheduler != nullptr ? scheduler->BeginGroup(m_lastJobCount) : -1;
    if (group < 0)
    {
        // One slice, or no group to be had: the slices one after the other, with the same result.
        for (int slice = 0; slice < m_lastJobCount; ++slice)
            runSlice(phase, slice, dt);
        return;
    }
    // The tasks live on this stack frame and the jobs hold pointers to them, so the wait below
    // must not be skipped.
    JobTask tasks[DT_CROWD_MAX_JOBS];
    for (int slice = 0; slice < m_lastJobCount; ++slice)
    {
        tasks[slice] = {this, phase, slice, dt};
        scheduler->SubmitJob(group, &dtAgentCrowd::runJob, &tasks[slice], nullptr);
    }
    scheduler->WaitForGroup(group);
}

// One step of the crowd, alternating sliced phases with serial steps that touch several agents at
// once. The order matters, since each phase reads what the one before it left. A negative or
// non-finite dt does nothing, while 0 is accepted.
void dtAgentCrowd::update(float dt, CrowdProfiler* profiler)
{
    if (!std::isfinite(dt) || dt < 0.0f || m_agents == nullptr || m_mainQuery == nullptr)
        return;
    const bool timed = profiler != nullptr && profiler->timersEnabled != 0;

    m_activeAgentCount = 0;
    // The active lists follow slot order, and together they stay within the grid's item limit.
    // Agents fill it first, and obstacles get the room that remains.
    for (int i = 0; i < m_agentCapacity && m_activeAgentCount < dtAgentHashGrid::kMaxItems; ++i)
        if (m_agents[i].active != 0)
            m_activeAgents[m_activeAgentCount++] = i;
    m_activeObstacleCount = 0;
    for (int i = 0; i < m_obstacleCapacity && m_activeAgentCount + m_activeObstacleCount < dtAgentHashGrid::kMaxItems;
         ++i)
        if (m_obstacleUsed[i] != 0)
            m_activeObstacles[m_activeObstacleCount++] = i;

    if (m_activeAgentCount > 0)
    {
        // The set is rebuilt each step from the traversal records, so links set through
        // setTraversedLink() count as in use too.
        m_linkSet.clear(m_activeAgentCount);
        for (int i = 0; i < m_activeAgentCount; ++i)
            if (m_traversals[m_activeAgents[i]].link != 0)
                m_linkSet.add(m_traversals[m_activeAgents[i]].link);

        if (timed)
            profiler->beginSample(CrowdProfiler::kLabelMoveRequests);
        // Paths are settled before the snapshot and the slices, as this step rewrites corridors
        // and uses the main query.
        updateMoveRequests();
        updateTopologyOptimization(dt);
        if (timed)
        {
            profiler->endSample(CrowdProfiler::kLabelMoveRequests);
            profiler->beginSample(CrowdProfiler::kLabelGrid);
        }
        takeSnapshot();
        if (m_grid != nullptr)
            dtFillAgentHashGrid(*m_grid, m_bodies, m_activeAgentCount + m_activeObstacleCount);
        if (timed)
            profiler->endSample(CrowdProfiler::kLabelGrid);
    }

    JobScheduler* scheduler = GetJobScheduler();
    // Set before any phase, because both runPhase() and runSlice() read it.
    m_lastJobCount = countCrowdJobs(scheduler != nullptr ? scheduler->GetWorkerCount() : 0, m_activeAgentCount);
    if (m_activeAgentCount == 0)
        return;
    runPhase(kCrowdPhaseNeighboursAndCorners, dt);
    triggerLinkTraversals();
    // Snapshots are taken between phases, never during one: this one picks up what the corner
    // phase and the link triggers changed.
    takeSnapshot();
    runPhase(kCrowdPhaseDesiredVelocities, dt);
    // Brings the desired velocities just computed into the snapshot, where the avoidance slices
    // can read those of their neighbours.
    takeSnapshot();
    runPhase(kCrowdPhaseAvoidAndIntegrate, dt);
    // Collisions and link crossings are handled for the whole crowd on this thread, after all
    // slices have moved their agents and before the finishing phase.
    resolveCollisions();
    advanceLinkTraversals(dt);
    runPhase(kCrowdPhaseFinish, dt);
}
