#pragma once
// One crowd plan run on our crowd and on the peer's crowd (in the peer program, on our tiles), and
// the aggregates the two are compared on: their steering rules differ, so single paths do not.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/NavMesh/CrowdTestLevels.h"
#include "tests/NavMesh/NavPeer.h"

namespace navtest
{
inline navpeer::CrowdAvoidancePlan crowdAvoidancePlan(const dtAvoidanceParams& p)
{
    return {p.velBias, p.weightDesVel, p.weightCurVel, p.weightSide, p.weightToi, p.horizTime,
            p.gridSize, p.adaptiveRings, p.adaptiveDepth, 0};
}

// The room crossing (crossingPlaces) with the test crowd's default agents and preset 0, for steps
// steps of dt.
inline navpeer::CrowdPlan crossingPlan(int perRow, int rows, float spacing, int steps, float dt = 0.1f)
{
    navpeer::CrowdPlan plan;
    plan.dt = dt;
    plan.steps = steps;
    const dtAgentParameters p = crowdAgentParameters();
    plan.includeFlags = p.walkableMask;
    plan.avoidance = crowdAvoidancePlan(dtDefaultAvoidanceParams());
    for (const CrossingPlace& place : crossingPlaces(perRow, rows, spacing))
    {
        navpeer::CrowdAgentPlan agent = {};
        std::copy(place.start, place.start + 3, agent.start);
        std::copy(place.target, place.target + 3, agent.target);
        agent.radius = p.radius;
        agent.height = p.height;
        agent.maxAcceleration = p.maxAcceleration;
        agent.maxSpeed = p.maxSpeed;
        plan.agents.push_back(agent);
    }
    return plan;
}

// Our crowd over the plan's agents (the test crowd's other parameters), each sent to its target.
inline void addPlanAgents(TestCrowd& test, const navpeer::CrowdPlan& plan)
{
    for (const navpeer::CrowdAgentPlan& a : plan.agents)
    {
        dtAgentParameters p = crowdAgentParameters(a.radius, a.maxSpeed);
        p.height = a.height;
        p.maxAcceleration = a.maxAcceleration;
        p.walkableMask = plan.includeFlags;
        test.walker(a.start, a.target, p);
    }
}

// Every step's positions after the warm-up, three floats an agent, on our crowd.
inline std::vector<float> ourCrowdTrace(const dtNavMesh* mesh, const navpeer::CrowdPlan& plan,
                                        int searchBudget = NavMeshManager::kSearchIterationBudget)
{
    TestCrowd test(mesh, 4, searchBudget);
    addPlanAgents(test, plan);
    for (int step = 0; step < plan.warmUpSteps; ++step)
        test.crowd.update(plan.dt, nullptr);
    std::vector<float> trace;
    trace.reserve(static_cast<size_t>(plan.steps) * plan.agents.size() * 3);
    for (int step = 0; step < plan.steps; ++step)
    {
        test.crowd.update(plan.dt, nullptr);
        for (int32_t handle : test.handles)
        {
            const float* p = test.crowd.getAgent(handle)->position;
            trace.insert(trace.end(), p, p + 3);
        }
    }
    return trace;
}

// The same on the peer's crowd; the peer must hold the mesh's tiles (loadPeerTiles).
inline std::vector<float> peerCrowdTrace(PeerProcess& peer, const navpeer::CrowdPlan& plan)
{
    navpeer::Channel& c = peer.channel();
    c.write(static_cast<uint32_t>(navpeer::CrowdRun));
    c.writeCrowdPlan(plan);
    c.flush();
    std::vector<float> trace(static_cast<size_t>(plan.steps) * plan.agents.size() * 3);
    c.get(trace.data(), trace.size() * sizeof(float));
    return trace;
}

// The peer's own time for the plan's steps, its set-up, the warm-up and the pipe not counted.
inline double peerCrowdSeconds(PeerProcess& peer, const navpeer::CrowdPlan& plan)
{
    navpeer::Channel& c = peer.channel();
    c.write(static_cast<uint32_t>(navpeer::TimeCrowdRun));
    c.writeCrowdPlan(plan);
    c.flush();
    return static_cast<double>(c.read<uint64_t>()) * 1e-9;
}

struct CrowdAggregates
{
    int arrived = 0;
    // Seconds from the start to the first step within the arrival distance, over the arrived.
    double meanArrival = 0;
    // The smallest x,z distance of two agents over the run, as a share of their radii's sum.
    float smallestSeparation = 1e30f;
    // The share of agent steps that stand on a polygon within climb (0.5) of the position.
    double onMeshShare = 0;
};

inline CrowdAggregates crowdAggregates(const std::vector<float>& trace, const navpeer::CrowdPlan& plan,
                                       const dtNavMeshQuery& query, float arrivalDistance = 0.6f)
{
    CrowdAggregates out;
    const size_t n = plan.agents.size();
    std::vector<int> arrivedAt(n, -1);
    dtQueryFilter filter;
    filter.setIncludeFlags(plan.includeFlags);
    const float extents[3] = {0.01f, 0.5f, 0.01f};
    long onMesh = 0;
    for (int step = 0; step < plan.steps; ++step)
    {
        const float* positions = &trace[static_cast<size_t>(step) * n * 3];
        for (size_t i = 0; i < n; ++i)
        {
            const float* p = positions + i * 3;
            if (arrivedAt[i] < 0 && dtVdist2DSqr(p, plan.agents[i].target) < arrivalDistance * arrivalDistance)
                arrivedAt[i] = step;
            dtPolyRef below = 0;
            float nearest[3];
            if (std::isfinite(p[0]) && dtStatusSucceed(query.findNearestPoly(p, extents, &filter, &below, nearest)) &&
                below != 0)
                ++onMesh;
            for (size_t j = i + 1; j < n; ++j)
            {
                const float d = std::sqrt(dtVdist2DSqr(p, positions + j * 3));
                out.smallestSeparation =
                    std::min(out.smallestSeparation, d / (plan.agents[i].radius + plan.agents[j].radius));
            }
        }
    }
    double total = 0;
    for (int at : arrivedAt)
        if (at >= 0)
        {
            ++out.arrived;
            total += (at + 1) * static_cast<double>(plan.dt);
        }
    out.meanArrival = out.arrived > 0 ? total / out.arrived : 0;
    out.onMeshShare = plan.steps > 0 && n > 0 ? static_cast<double>(onMesh) / (static_cast<double>(plan.steps) * n) : 0;
    return out;
}
} // namespace navtest
