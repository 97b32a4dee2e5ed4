// Crowd operations in any order on a room with a doorway: agents and obstacles added, removed and
// changed with any floats (NaN, infinities, huge values), move requests, teleports and steps. After
// every step each handle is valid or -1, every corridor polygon is a valid reference and every
// agent position is finite.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "tests/NavMesh/CrowdTestLevels.h"

namespace
{
class CrowdOpsReader
{
public:
    CrowdOpsReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Raw bits half the time (NaN, infinities, huge values), a value inside the room otherwise.
    float number()
    {
        const uint8_t kind = byte();
        if ((kind & 1) != 0)
        {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = bits << 8 | byte();
            float value;
            std::memcpy(&value, &bits, sizeof(value));
            return value;
        }
        return static_cast<float>(kind >> 1) * (22.0f / 127.0f) - 1.0f;
    }
    void point(float* p)
    {
        p[0] = number();
        p[1] = (byte() & 1) != 0 ? number() : 0.0f;
        p[2] = number();
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void crowdOpsCheck(bool condition)
{
    if (!condition)
        std::abort();
}

void crowdOpsVerify(const navtest::RoomLevel& level, const dtAgentCrowd& crowd, const std::vector<int32_t>& agents,
                    const std::vector<int32_t>& obstacles)
{
    for (int32_t handle : agents)
    {
        crowdOpsCheck(handle >= -1 && handle < crowd.getAgentCapacity());
        const dtAgentRecord* agent = crowd.getAgent(handle);
        crowdOpsCheck((handle == -1) == (agent == nullptr));
        if (agent == nullptr)
            continue;
        crowdOpsCheck(dtVisfinite(agent->position));
        const dtCorridor& corridor = agent->corridor;
        for (int i = 0; i < corridor.getPathCount(); ++i)
            crowdOpsCheck(level.mesh->isValidPolyRef(corridor.getPath()[i]));
    }
    for (int32_t handle : obstacles)
        crowdOpsCheck((handle == -1) == (crowd.getObstacle(handle) == nullptr));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    navtest::RoomLevel level;
    navtest::TestCrowd test(level.mesh, 2);
    dtAgentCrowd& crowd = test.crowd;
    std::vector<int32_t> agents, obstacles;
    CrowdOpsReader in(data, size);
    int steps = 0;
    while (in.more() && steps < 64)
    {
        const uint8_t op = in.byte();
        const size_t which = in.byte();
        int32_t* agent = agents.empty() ? nullptr : &agents[which % agents.size()];
        int32_t* obstacle = obstacles.empty() ? nullptr : &obstacles[which % obstacles.size()];
        float p[3];
        switch (op % 12)
        {
        case 0:
        {
            in.point(p);
            dtAgentParameters params = navtest::crowdAgentParameters(in.number(), in.number(),
                                                                     static_cast<int32_t>(in.byte()), in.byte());
            params.maxAcceleration = in.number();
            params.avoidanceType = in.byte() % 6;
            int32_t handle = 5;
            const bool added = crowd.addAgent(handle, p, params);
            crowdOpsCheck(added == (handle >= 0));
            if (agents.size() < 64)
                agents.push_back(handle);
            break;
        }
        case 1:
            if (agent != nullptr)
            {
                crowd.removeAgent(*agent);
                crowdOpsCheck(*agent == -1);
            }
            break;
        case 2:
            if (agent != nullptr)
            {
                in.point(p);
                dtPolyRef polygon = 0;
                float nearest[3];
                const dtQueryFilter* filter = crowd.getAgentFilter(*agent);
                dtQueryFilter any;
                crowd.getNavMeshQuery()->findNearestPoly(p, crowd.getQueryExtents(), filter ? filter : &any,
                                                         &polygon, nearest);
                if ((in.byte() & 1) != 0)
                    crowd.requestMoveTarget(*agent, polygon, (in.byte() & 1) != 0 ? p : nearest);
                else
                    crowd.adjustMoveTarget(*agent, polygon, (in.byte() & 1) != 0 ? p : nearest);
            }
            break;
        case 3:
            if (agent != nullptr)
            {
                in.point(p);
                crowd.setAgentPosition(*agent, p);
            }
            break;
        case 4:
            if (agent != nullptr)
            {
                dtAgentParameters params =
                    navtest::crowdAgentParameters(in.number(), in.number(), in.byte(), in.byte());
                params.walkableMask = (in.byte() & 1) != 0 ? 1u : 0xFFFFu;
                params.height = in.number();
                crowd.updateAgentParameters(*agent, params);
            }
            break;
        case 5:
        {
            int32_t handle = 3;
            crowdOpsCheck(crowd.addObstacle(handle) && handle >= 0);
            if (obstacles.size() < 32)
                obstacles.push_back(handle);
            break;
        }
        case 6:
            if (obstacle != nullptr)
            {
                in.point(p);
                crowd.setObstaclePosition(*obstacle, p);
                in.point(p);
                crowd.setObstacleVelocity(*obstacle, p);
                crowd.setObstacleShape(*obstacle, in.number(), in.number());
            }
            break;
        case 7:
            if (obstacle != nullptr)
                crowd.removeObstacle(*obstacle);
            break;
        case 8:
            if (agent != nullptr)
            {
                const uint8_t how = in.byte() % 3;
                if (how == 0)
                    crowd.resetMoveTarget(*agent);
                else if (how == 1)
                    crowd.stopAgent(*agent);
                else
                    crowd.resumeAgent(*agent);
            }
            break;
        case 9:
            if (agent != nullptr)
            {
                const float costs[4] = {in.number(), in.number(), in.number(), in.number()};
                crowd.setAreaCosts(*agent, costs, in.byte() % 5);
                crowd.replaceAgent(*agent);
            }
            break;
        default:
        {
            const float dt = (in.byte() & 1) != 0 ? in.number() : 0.1f;
            crowd.update(dt, nullptr);
            ++steps;
            crowdOpsVerify(level, crowd, agents, obstacles);
            if (agent != nullptr)
                crowd.getRemainingDistance(*agent);
            break;
        }
        }
    }
    crowd.update(0.1f, nullptr);
    crowdOpsVerify(level, crowd, agents, obstacles);
    return 0;
}
