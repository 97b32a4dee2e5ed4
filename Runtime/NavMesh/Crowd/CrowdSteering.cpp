// The steering phases of a crowd step: neighbours and walls, corners and shortcuts, path validity,
// link triggers, desired velocities with braking and separation, avoidance, integration, overlap
// removal, link progress and the corridor follow. A per-slice phase writes only the agents of its
// slice and reads other agents only through the snapshot taken before it.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"

namespace
{
// Turns each agent's corridor into motion through fields of its record: corners give a desired
// velocity, separation and avoidance bend it, integrateAgents moves the position, and
// finishAgentStep puts it back on the corridor. Phases taking first and count handle one slice;
// link triggers, overlap removal and link progress go over the whole active list, because they
// touch the shared link set or live records of other agents. An agent in the off-mesh state is
// skipped by steering and moved by advanceLinkTraversals instead. Neighbour ids index the active
// agents, then the active obstacles, so both lists must stay unchanged from the neighbour search
// to the last overlap pass.
const float kSteerInfinity = std::numeric_limits<float>::infinity();
const int kSteerCorners = 3;
// Measured in agent radii, like kLinkReach: a radius of 0.4 gives a separation reach of 1.0 and a
// link reach of 0.9.
const float kSeparationReach = 2.5f;
const float kSeparationWeight = 0.7f;
const float kOverlapFactor = 0.7f;
const int kOverlapPasses = 4;
const float kLinkReach = 2.25f;

float steerLength(const float* v)
{
    return std::sqrt(dtVdot(v, v));
}

// Moves v toward target by at most step (3D); within reach it becomes target.
void steerToward(float* v, const float* target, float step)
{
    float difference[3];
    dtVsub(difference, target, v);
    const float length = steerLength(difference);
    // A zero difference ends here for any step of zero or more, so the division below never sees a
    // zero length. With step 0.4, going from rest toward (3, 0, 4) has length 5 and yields (0.24,
    // 0, 0.32).
    if (length <= step)
        dtVcopy(v, target);
    else
        dtVmad(v, v, difference, step / length);
}

// Path length along the corners when they reach the end, else +infinity; without corners, the way
// to the target of a one-polygon corridor.
float steerRemainingDistance(const float* position, int cornerCount, const uint8_t* cornerFlags,
                             const float* cornerVerts, const dtCorridor& corridor)
{
    if (cornerCount > 0)
    {
        // Without the end flag on the last corner the list stops short of the target, and a sum
        // over it would pass for the whole way.
        if ((cornerFlags[cornerCount - 1] & DT_STRAIGHTPATH_END) == 0)
            return kSteerInfinity;
        float distance = dtVdist(position, cornerVerts);
        for (int i = 1; i < cornerCount; ++i)
            distance += dtVdist(&cornerVerts[(i - 1) * 3], &cornerVerts[i * 3]);
        return distance;
    }
    return corridor.getPathCount() == 1 ? dtVdist(position, corridor.getTarget()) : kSteerInfinity;
}

// Straight horizontal distance to the end, capped at range. When corners exist but do not reach
// the end it returns range itself, so callers must test for a result strictly below range to know
// that the goal is near.
float steerDistanceToGoal(const dtAgentRecord& agent, float range)
{
    float distance = range;
    if (agent.cornerCount == 0)
        distance = std::sqrt(dtVdist2DSqr(agent.position, agent.corridor.getTarget()));
    else if ((agent.cornerFlags[agent.cornerCount - 1] & DT_STRAIGHTPATH_END) != 0)
        distance = std::sqrt(dtVdist2DSqr(agent.position, &agent.cornerVerts[(agent.cornerCount - 1) * 3]));
    return std::min(distance, range);
}

bool steerOnLink(const dtAgentRecord& agent)
{
    return agent.state == DT_CROWDAGENT_STATE_OFFMESH;
}

bool steerAvoids(const dtAgentRecord& agent)
{
    return (agent.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
}
} // namespace

void dtAgentCrowd::updateNeighboursAndWalls(int first, int count, const dtNavMeshQuery* query)
{
    const int bodies = m_activeAgentCount + m_activeObstacleCount;
    for (int i = first; i < first + count; ++i)
    {
        dtAgentRecord& agent = m_agents[m_activeAgents[i]];
        // An agent without the avoidance flag gets no neighbours. That also exempts it from
        // separation in computeDesiredVelocities and from being pushed in resolveCollisions, since
        // both work from this list.
        agent.neighbourCount = !steerOnLink(agent) && steerAvoids(agent) && m_grid != nullptr
                                   ? dtFindAgentNeighbours(i, *m_grid, m_bodies, m_activeAgentCount, bodies,
                                                           agent.neighbours)
                                   : 0;
    }
    for (int i = first; i < first + count; ++i)
    {
        const int slot = m_activeAgents[i];
        dtAgentRecord& agent = m_agents[slot];
        if (steerOnLink(agent) || !steerAvoids(agent))
            continue;
        const dtCorridor& corridor = agent.corridor;
        // No walls are gathered for an agent that is already in the last polygon of its corridor,
        // or whose next corner is the end or an off-mesh link.
        if (corridor.getPathCount() == 0 || corridor.getFirstPoly() == corridor.getLastPoly() ||
            (agent.cornerCount > 0 &&
             (agent.cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION)) != 0))
        {
            agent.walls.reset();
            continue;
        }
        // The range grows with speed so that a fast agent knows walls farther ahead: radius 0.5 at
        // speed 3 gives 6.5, and the walls are then gathered again once the agent is 1.625 from
        // their centre.
        const float range = agent.params.radius + 2 * steerLength(agent.velocity);
        // Walls are gathered again only after the agent moved a quarter of their range.
        if (dtVdist2DSqr(agent.walls.getCenter(), agent.position) >= range * range / 16.0f)
            agent.walls.update(corridor.getFirstPoly(), agent.position, range, query, &m_filters[slot]);
    }
}

void dtAgentCrowd::updateCornersAndShortcuts(int first, int count, const dtNavMeshQuery* query)
{
    for (int i = first; i < first + count; ++i)
    {
        const int slot = m_activeAgents[i];
        dtAgentRecord& agent = m_agents[slot];
        const dtQueryFilter* filter = &m_filters[slot];
        // A waiting agent keeps the corners it has, which triggerLinkTraversals needs to test the
        // link again.
        if (agent.state != DT_CROWDAGENT_STATE_WALKING)
            continue;
        dtCorridor& corridor = agent.corridor;
        int corners = 0;
        const dtStatus status = corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys,
                                                     &corners, kSteerCorners, query);
        agent.cornerCount = corners;
        if (corners == 1)
        {
            // With a single corner there is no way round to compare costs with, so the shortcut is
            // tried directly. Corners within 0.01 of the corridor position (0.0001 squared) are
            // passed over, here and in the branch for two or more.
            if (dtStatusDetail(status, DT_PARTIAL_RESULT))
                corridor.setValid(false);
            else if (dtVdist2DSqr(agent.cornerVerts, corridor.getPos()) >= 0.0001f)
                corridor.optimizePathVisibility(agent.cornerVerts, query, filter);
        }
        else if (corners >= 2 && dtVdist2DSqr(&agent.cornerVerts[3], corridor.getPos()) >= 0.0001f)
        {
            // A straight line across costlier areas than the way round the first corner is not taken.
            float t = 0.0f, normal[3], height = 0.0f, direct = 0.0f, a = 0.0f, b = 0.0f;
            uint32_t flags = 0;
            query->raycastWithCost(corridor.getFirstPoly(), corridor.getPos(), &agent.cornerVerts[3], filter, &t,
                                   normal, &flags, &direct, &height);
            if (t == 1.0f)
            {
                query->raycastWithCost(corridor.getFirstPoly(), corridor.getPos(), agent.cornerVerts, filter, &t,
                                       normal, &flags, &a, &height);
                query->raycastWithCost(agent.cornerPolys[0], agent.cornerVerts, &agent.cornerVerts[3], filter, &t,
                                       normal, &flags, &b, &height);
                // The direct ray to the second corner must cost strictly less than the two legs
                // over the first. Legs of 3 and 4 allow a direct cost of 5, while a direct cost of
                // 7 or more, say through an expensive area, keeps the corner.
                if (direct < a + b)
                    corridor.optimizePathVisibility(&agent.cornerVerts[3], query, filter);
            }
        }
    }
    // Validity is checked for agents in every state, not just walking ones, and after the corners
    // are found, because the first corner's polygon decides how far the check looks.
    for (int i = first; i < first + count; ++i)
    {
        const int slot = m_activeAgents[i];
        checkPathValidity(query, m_agents[slot], &m_filters[slot]);
    }
}

// Tests the corridor only as far as the look-ahead polygon; whatever lies beyond is reached by
// later checks as the agent advances. For a path A, B, C, D with its first corner at C, the filter
// is asked about A, B and C, and the mesh about the step from B to C, but D is not looked at.
void dtAgentCrowd::checkPathValidity(const dtNavMeshQuery* query, dtAgentRecord& agent,
                                     const dtQueryFilter* filter) const
{
    dtCorridor& corridor = agent.corridor;
    if (!corridor.isValid() || corridor.getPathCount() == 0)
        return;
    const dtPolyRef* path = corridor.getPath();
    dtPolyRef lookAhead = corridor.getPathCount() > 1 ? path[1] : path[0];
    // The next corner's polygon is preferred. A corner may carry polygon 0, and then the second
    // polygon of the path, or the only one, serves instead.
    if (agent.cornerCount > 0 && agent.cornerPolys[0] != 0)
        lookAhead = agent.cornerPolys[0];
    if (lookAhead == 0)
        return;
    bool valid = true;
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    for (int i = 0; i < corridor.getPathCount(); ++i)
    {
        if (!query->passFilter(path[i], filter))
        {
            valid = false;
            break;
        }
        if (path[i] == lookAhead)
        {
            // The first polygon has no predecessor, so there is no connection to ask about. If the
            // look-ahead polygon is not in the path at all, this line is never reached and the
            // filter alone decides over the whole path.
            valid = i == 0 || mesh->isDynamicOffMeshConnectionLinked(path[i - 1], path[i]);
            break;
        }
    }
    // This can only turn a valid corridor invalid: one that was already invalid returned at the
    // top, so nothing here revives it.
    corridor.setValid(valid);
}

// Decides which agents enter a link. Agents are taken in active order, and adding a link to the
// set makes later agents in the same loop wait for it, so this must not be split into slices.
void dtAgentCrowd::triggerLinkTraversals()
{
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const int slot = m_activeAgents[i];
        dtAgentRecord& agent = m_agents[slot];
        if (steerOnLink(agent))
            continue;
        const float reach = kLinkReach * agent.params.radius;
        const int last = agent.cornerCount - 1;
        if (last < 0 || (agent.cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) == 0 ||
            dtVdist2DSqr(agent.position, &agent.cornerVerts[last * 3]) >= reach * reach)
        {
            if (agent.state == DT_CROWDAGENT_STATE_WAITING)
                agent.state = DT_CROWDAGENT_STATE_WALKING;
            continue;
        }
        // Waiting is set before the link is known to be free. An agent that fails a test below
        // stays in this state, gets a desired speed of 0, and is tried again on the next call
        // while it remains in reach.
        agent.state = DT_CROWDAGENT_STATE_WAITING;
        const dtPolyRef link = agent.cornerPolys[last];
        // One agent at a time; an agent that cannot move would never leave the link.
        if (m_linkSet.contains(link) || agent.params.maxSpeed <= 0.0f)
            continue;
        dtLinkTraversal& traversal = m_traversals[slot];
        // The corridor has to accept the crossing before the link is marked; on failure the link
        // stays free for others. The call also fills in the two link ends that the traversal below
        // relies on.
        if (!agent.corridor.moveOverOffmeshConnection(link, traversal.linkStart, traversal.linkEnd))
        {
            agent.corridor.setValid(false);
            continue;
        }
        m_linkSet.add(link);
        // The crossing starts from where the agent stands, which may be up to the link reach away
        // from the link's start, so advanceLinkTraversals can blend over that gap instead of
        // jumping.
        dtVcopy(traversal.entryPoint, agent.position);
        traversal.link = link;
        traversal.progress = 0.0f;
        traversal.length = std::sqrt(dtVdist2DSqr(traversal.linkStart, traversal.linkEnd));
        agent.state = DT_CROWDAGENT_STATE_OFFMESH;
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Heads for the first corner, or for the target when there are none, at maxSpeed; then applies
// braking, then separation. The heading is kept horizontal, and a zero length leaves it zero
// rather than dividing.
void dtAgentCrowd::computeDesiredVelocities(int first, int count, float dt)
{
    for (int i = first; i < first + count; ++i)
    {
        dtAgentRecord& agent = m_agents[m_activeAgents[i]];
        agent.braking = 0;
        if (agent.state == DT_CROWDAGENT_STATE_IDLE || steerOnLink(agent))
        {
            agent.desiredSpeed = 0.0f;
            std::memset(agent.desiredVelocity, 0, sizeof(agent.desiredVelocity));
            continue;
        }
        float direction[3] = {0, 0, 0};
        if (agent.state == DT_CROWDAGENT_STATE_WALKING && (agent.cornerCount > 0 || agent.corridor.getPathCount() > 0))
        {
            const float* towards = agent.cornerCount > 0 ? agent.cornerVerts : agent.corridor.getTarget();
            direction[0] = towards[0] - agent.position[0];
            direction[2] = towards[2] - agent.position[2];
            const float length = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
            if (length > 0.0f)
            {
                direction[0] /= length;
                direction[2] /= length;
            }
        }
        agent.desiredSpeed =
            agent.stopped != 0 || agent.state == DT_CROWDAGENT_STATE_WAITING ? 0.0f : agent.params.maxSpeed;

        if ((agent.params.updateFlags & DT_CROWD_AUTO_BRAKING) != 0)
        {
            const float reach = 2 * agent.params.radius;
            const float goal = steerDistanceToGoal(agent, reach);
            const float speed = steerLength(agent.velocity);
            const float step = speed * dt;
            // Arrival: the goal is nearer than this step would carry the agent. The second test
            // serves fast agents whose step is longer than two radii. With radius 0.3, speed 10
            // and dt 0.1, a goal at 0.8 is past the reach of 0.6 but inside the step of 1.0, and
            // would otherwise be overrun.
            if ((goal < step + 0.0001f && goal < reach) || (reach < step && steerDistanceToGoal(agent, step) < step))
            {
                agent.desiredSpeed = 0.0f;
                agent.corridor.collapseToTarget();
                dtVcopy(agent.position, agent.corridor.getPos());
                // The velocity must be cleared here, as integrateAgents moves the position with it
                // before updating it and would carry the agent off the target again.
                std::memset(agent.velocity, 0, sizeof(agent.velocity));
                agent.walls.reset();
                agent.braking = 1;
            }
            else if (goal < reach && goal * agent.params.maxSpeed < reach * speed)
            {
                // Constant deceleration v * v / (2 * goal) stops the agent just at the goal. Speed
                // 2, dt 0.1 and goal 0.5 give 2 - 0.4 = 1.6. The arrival test has already taken
                // goals shorter than a step, so goal is above zero and the result stays above half
                // the current speed.
                agent.desiredSpeed = speed - speed * speed * dt / (2 * goal);
                agent.walls.reset();
                agent.braking = 1;
            }
        }
        agent.desiredVelocity[0] = direction[0] * agent.desiredSpeed;
        agent.desiredVelocity[1] = 0.0f;
        agent.desiredVelocity[2] = direction[2] * agent.desiredSpeed;

        if (agent.neighbourCount == 0)
            continue;
        const float reach = kSeparationReach * agent.params.radius;
        float sum[3] = {0, 0, 0};
        float weights = 0.0f;
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const int id = agent.neighbours[n].id;
            // Separation acts between agents only; obstacles are left to avoidance and overlap
            // removal.
            if (id >= m_activeAgentCount)
                continue;
            const dtNeighbourBody& other = m_bodies[id];
            const float diff[3] = {agent.position[0] - other.position[0], 0.0f, agent.position[2] - other.position[2]};
            const float distanceSqr = dtVdot(diff, diff);
            if (distanceSqr < 0.00001f || distanceSqr > reach * reach)
                continue;
            const float distance = std::sqrt(distanceSqr);
            const float share = other.priority == agent.params.priority ? 1.0f
                                : other.priority > agent.params.priority ? 2.0f
                                                                         : 0.0f;
            // The push fades from 0.7 at contact to 0 at the reach: at half the reach an equal
            // neighbour gives 0.7 * 0.75 = 0.525. A more important neighbour counts double and a
            // less important one pushes by nothing, though it still counts in the average below.
            const float w = kSeparationWeight * (1.0f - (distance / reach) * (distance / reach)) * share;
            dtVmad(sum, sum, diff, w / distance);
            weights += 1.0f;
        }
        if (weights > 0.0001f)
        {
            dtVmad(agent.desiredVelocity, agent.desiredVelocity, sum, 1.0f / weights);
            const float speedSqr = dtVdot(agent.desiredVelocity, agent.desiredVelocity);
            const float desiredSqr = agent.desiredSpeed * agent.desiredSpeed;
            // Separation may turn the agent but not make it exceed its desired speed. At a desired
            // speed of 0, as when waiting or arrived, the factor is 0 and the push vanishes.
            if (speedSqr > desiredSqr)
                for (float& v : agent.desiredVelocity)
                    v *= desiredSqr / speedSqr;
        }
    }
}

void dtAgentCrowd::computeAvoidanceVelocities(int first, int count, dtAvoidanceQuery& avoidance)
{
    for (int i = first; i < first + count; ++i)
    {
        dtAgentRecord& agent = m_agents[m_activeAgents[i]];
        if (steerOnLink(agent))
            continue;
        if (!steerAvoids(agent))
        {
            // integrateAgents steers every agent that is not braking by avoidanceVelocity, so
            // without this copy an agent that does not avoid would follow a stale value.
            dtVcopy(agent.avoidanceVelocity, agent.desiredVelocity);
            continue;
        }
        // One query object serves the whole slice, so the circles and segments of the previous
        // agent have to be cleared first.
        avoidance.reset();
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const int id = agent.neighbours[n].id;
            const dtNeighbourBody& other = m_bodies[id];
            const bool isAgent = id < m_activeAgentCount;
            const float weight = isAgent ? dtAvoidanceWeight(agent.params.priority, other.priority) : 1.0f;
            avoidance.addCircle(other.position, other.radius, weight, other.velocity, &m_desiredSnapshot[id * 3]);
        }
        for (int w = 0; w < agent.walls.getSegmentCount(); ++w)
        {
            const float* s = agent.walls.getSegment(w);
            const float ax = s[0] - agent.position[0], az = s[2] - agent.position[2];
            // The sign tells on which side of the wall the agent stands. Relative to the agent, a
            // wall from x -1, z 1 to x 1, z 1 gives 1 + 1 = 2 and is kept; with its ends swapped
            // it gives -2 and is skipped.
            const float bx = s[3] - agent.position[0], bz = s[5] - agent.position[2];
            // Only walls the agent faces from their open side.
            if (az * bx - ax * bz >= 0.0f)
                avoidance.addSegment(s, s + 3);
        }
        avoidance.sampleVelocityAdaptive(agent.position, agent.params.radius, agent.desiredSpeed, agent.velocity,
                                         agent.desiredVelocity, m_presets[agent.params.avoidanceType],
                                         agent.avoidanceVelocity);
    }
}

void dtAgentCrowd::integrateAgents(int first, int count, float dt)
{
    for (int i = first; i < first + count; ++i)
    {
        dtAgentRecord& agent = m_agents[m_activeAgents[i]];
        if (steerOnLink(agent))
            continue;
        // The position moves with the velocity left by the previous step; the velocity worked out
        // below takes effect in the next one.
        dtVmad(agent.position, agent.position, agent.velocity, dt);
        const float step = agent.params.maxAcceleration * dt;
        // Slowing down takes the desired velocity at once, whatever maxAcceleration says, because
        // a limited change could overshoot the goal. Speeding up is still limited.
        if (agent.braking != 0)
        {
            // Braking takes over from avoidance.
            if (dtVdot(agent.desiredVelocity, agent.desiredVelocity) <= dtVdot(agent.velocity, agent.velocity))
                dtVcopy(agent.velocity, agent.desiredVelocity);
            else
                steerToward(agent.velocity, agent.desiredVelocity, step);
            // All three velocities are made equal, so that readers of the desired or avoidance
            // velocity see what the braking agent really does.
            dtVcopy(agent.desiredVelocity, agent.velocity);
            dtVcopy(agent.avoidanceVelocity, agent.velocity);
        }
        else
            steerToward(agent.velocity, agent.avoidanceVelocity, step);
    }
}

// Each pass first works out every displacement from unmoved positions and only then applies them
// all, so the result does not depend on agent order. It reads live records rather than the
// snapshot, since positions change from pass to pass.
void dtAgentCrowd::resolveCollisions()
{
    for (int pass = 0; pass < kOverlapPasses; ++pass)
    {
        for (int i = 0; i < m_activeAgentCount; ++i)
        {
            const int slot = m_activeAgents[i];
            dtAgentRecord& agent = m_agents[slot];
            std::memset(agent.displacement, 0, sizeof(agent.displacement));
            if (steerOnLink(agent) || agent.neighbourCount == 0)
                continue;
            float pushes = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].id;
                const float* position;
                float radius;
                int32_t priority, index;
                if (id < m_activeAgentCount)
                {
                    index = m_activeAgents[id];
                    const dtAgentRecord& other = m_agents[index];
                    position = other.position;
                    radius = other.params.radius;
                    priority = other.params.priority;
                }
                else
                {
                    const dtCrowdObstacle& obstacle = m_obstacles[m_activeObstacles[id - m_activeAgentCount]];
                    position = obstacle.position;
                    radius = obstacle.radius;
                    // An obstacle does not give way, so any agent with a priority below 255 takes
                    // the whole correction itself.
                    priority = 255;
                    index = m_activeAgentCount;
                }
                float diff[3] = {agent.position[0] - position[0], 0.0f, agent.position[2] - position[2]};
                const float reach = agent.params.radius + radius;
                const float distanceSqr = dtVdot(diff, diff);
                if (distanceSqr > reach * reach)
                    continue;
                const float distance = std::sqrt(distanceSqr);
                float penalty;
                if (distance < 0.0001f)
                {
                    // On top of each other: apart along the own heading's perpendicular, one way or the other.
                    penalty = 0.01f;
                    const float* d = agent.desiredVelocity;
                    // Two agents compare the same pair of slots from opposite ends, so with equal
                    // headings one goes left and the other right instead of staying together.
                    diff[0] = slot > index ? -d[2] : d[2];
                    diff[2] = slot > index ? d[0] : -d[0];
                }
                else
                {
                    const float share = priority == agent.params.priority ? 0.5f
                                        : priority > agent.params.priority ? 1.0f
                                                                           : 0.0f;
                    // Dividing by distance normalises diff. Two equal agents of radius 0.5 at
                    // distance 0.8 overlap by 0.2, and each moves 0.2 * 0.5 * 0.7 = 0.07, leaving
                    // 0.06. Left to themselves, such a pair keeps three tenths of its overlap
                    // after each pass.
                    penalty = (reach - distance) * share * kOverlapFactor / distance;
                }
                dtVmad(agent.displacement, agent.displacement, diff, penalty);
                pushes += 1.0f;
            }
            // The average, not the sum, is applied, so an agent in a crowd is not thrown out by
            // many pushes in one direction.
            if (pushes > 0.0001f)
                for (float& d : agent.displacement)
                    d /= pushes;
        }
        for (int i = 0; i < m_activeAgentCount; ++i)
        {
            dtAgentRecord& agent = m_agents[m_activeAgents[i]];
            if (!steerOnLink(agent))
                dtVadd(agent.position, agent.position, agent.displacement);
        }
    }
}

// Moves agents along their links by setting the position directly. An agent that is stopped or
// lacks the automatic flag keeps its progress and its place on the link.
void dtAgentCrowd::advanceLinkTraversals(float dt)
{
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const int slot = m_activeAgents[i];
        dtAgentRecord& agent = m_agents[slot];
        dtLinkTraversal& traversal = m_traversals[slot];
        if (agent.stopped != 0 || traversal.link == 0 ||
            (agent.params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK) == 0)
            continue;
        traversal.progress += dt * 2 * agent.params.maxSpeed;
        // A link of no length is crossed at once.
        if (traversal.progress > traversal.length || traversal.length <= 0.0f)
        {
            completeLinkTraversal(slot);
            continue;
        }
        // The first stretch of progress goes from the entry point to the link's start, the rest
        // along the link. With radius 0.4 and length 4 it is min(0.9, 0.6) = 0.6, so progress 2.3
        // lies at 1.7 / 3.4, halfway over. At most 0.15 of a positive length, it keeps both
        // divisors above zero where they are used.
        const float approach = std::min(kLinkReach * agent.params.radius, 0.15f * traversal.length);
        float heading[3];
        if (traversal.progress < approach)
        {
            dtVsub(heading, traversal.linkStart, traversal.entryPoint);
            dtVlerp(agent.position, traversal.entryPoint, traversal.linkStart, traversal.progress / approach);
        }
        else
        {
            dtVsub(heading, traversal.linkEnd, traversal.linkStart);
            dtVlerp(agent.position, traversal.linkStart, traversal.linkEnd,
                    (traversal.progress - approach) / (traversal.length - approach));
        }
        const float length = std::sqrt(heading[0] * heading[0] + heading[2] * heading[2]);
        const float scale = length > 0.0f ? agent.params.maxSpeed / length : 0.0f;
        // The velocity reflects the heading at maxSpeed; it does not move the agent here, because
        // integrateAgents skips agents on a link.
        agent.velocity[0] = heading[0] * scale;
        agent.velocity[1] = 0.0f;
        agent.velocity[2] = heading[2] * scale;
    }
}

void dtAgentCrowd::finishAgentStep(int first, int count, const dtNavMeshQuery* query)
{
    for (int i = first; i < first + count; ++i)
    {
        const int slot = m_activeAgents[i];
        dtAgentRecord& agent = m_agents[slot];
        if (steerOnLink(agent))
        {
            agent.remainingDistance = kSteerInfinity;
            continue;
        }
        // Integration and overlap removal may have moved the position freely. The corridor follows
        // it as far as the mesh allows, and its own position is copied back so that the two agree
        // at the end of the step.
        agent.corridor.movePosition(agent.position, query, &m_filters[slot]);
        dtVcopy(agent.position, agent.corridor.getPos());
        int corners = 0;
        // Waiting agents get fresh corners here too, and up to four rather than the three used for
        // steering, so the remaining distance is known a corner earlier.
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &corners,
                                   DT_CROWD_MAX_CORNERS, query);
        agent.cornerCount = corners;
        agent.remainingDistance = steerRemainingDistance(agent.position, corners, agent.cornerFlags, agent.cornerVerts,
                                                          agent.corridor);
    }
}

float dtAgentCrowd::getRemainingDistance(int32_t handle) const
{
    const dtAgentRecord* agent = getAgent(handle);
    if (agent == nullptr)
        return -1.0f;
    // Infinity passes this test as well, so a target that is known to be out of sight is not
    // searched again. Only the -1 marker leads to a fresh measurement.
    if (agent->remainingDistance >= 0.0f)
        return agent->remainingDistance;
    if (steerOnLink(*agent))
        return kSteerInfinity;
    if (m_mainQuery == nullptr)
        return -1.0f;
    // Local buffers leave the agent's own corners untouched, and the measured distance is not
    // stored, so the call changes nothing in the record.
    float verts[DT_CROWD_MAX_CORNERS * 3];
    uint8_t flags[DT_CROWD_MAX_CORNERS];
    dtPolyRef polygons[DT_CROWD_MAX_CORNERS];
    int corners = 0;
    agent->corridor.findCorners(verts, flags, polygons, &corners, DT_CROWD_MAX_CORNERS, m_mainQuery);
    return steerRemainingDistance(agent->position, corners, flags, verts, agent->corridor);
}
