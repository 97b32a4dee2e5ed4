// The crowd step on the job workers gives bit for bit the positions of the serial step, for several
// agent counts and worker counts: every per-slice phase writes only its own agents and reads others
// from a copy taken before the phase; carving between steps changes nothing of that.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/NavMesh/Carving/TileCarver.h"
#include "Runtime/NavMesh/Core/NavAlloc.h"
#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/NavMesh/CrowdTestLevels.h"

using namespace navtest;

namespace
{
// Puts a scheduler of workerCount workers (none for 0) in the process's place for the scope.
class ScopedCrowdScheduler
{
public:
    explicit ScopedCrowdScheduler(int workerCount)
    {
        if (workerCount > 0)
        {
            m_scheduler.Init(workerCount, JobScheduler::kGroupCount, -1);
            m_previous = ExchangeJobScheduler(&m_scheduler);
        }
        else
            m_previous = ExchangeJobScheduler(nullptr);
        m_started = workerCount > 0;
    }
    ~ScopedCrowdScheduler()
    {
        ExchangeJobScheduler(m_previous);
        if (m_started)
            m_scheduler.Shutdown();
    }

private:
    JobScheduler m_scheduler;
    JobScheduler* m_previous = nullptr;
    bool m_started = false;
};

struct CrowdRun
{
    std::vector<float> positions;
    int slices = 0;
};

// steps steps of the crowd, then its slice count and every agent's position and velocity.
CrowdRun StepAndRecord(TestCrowd& test, int steps)
{
    CrowdRun run;
    for (int step = 0; step < steps; ++step)
        test.crowd.update(0.1f, nullptr);
    run.slices = test.crowd.getLastJobCount();
    for (int32_t handle : test.handles)
    {
        const dtAgentRecord* agent = test.crowd.getAgent(handle);
        run.positions.insert(run.positions.end(), agent->position, agent->position + 3);
        run.positions.insert(run.positions.end(), agent->velocity, agent->velocity + 3);
    }
    return run;
}

// perRow x rows agents a side crossing the room for steps steps.
CrowdRun crossRoom(int workers, int perRow, int rows, int steps)
{
    ScopedCrowdScheduler scheduler(workers);
    RoomLevel level;
    TestCrowd test(level.mesh);
    test.crossingGroups(perRow, rows, 1.1f);
    return StepAndRecord(test, steps);
}

// agents agents on the open floor, 40 a row 1.4 apart in rows 1.1 apart, each sent to the place
// mirrored through the floor's centre (so that all meet there), for steps steps.
CrowdRun crossFloor(int workers, int agents, int steps)
{
    ScopedCrowdScheduler scheduler(workers);
    FloorLevel level;
    TestCrowd test(level.mesh);
    for (int i = 0; i < agents; ++i)
    {
        const float x = 2.0f + 1.4f * static_cast<float>(i % 40), z = 2.0f + 1.1f * static_cast<float>(i / 40);
        const float start[3] = {x, 0, z}, target[3] = {60.0f - x, 0, 60.0f - z};
        test.walker(start, target);
    }
    return StepAndRecord(test, steps);
}

// The same crossing with a box carved out of the room's tile before every step, on the main thread
// between steps as the manager does it, and every agent placed on the new tile.
CrowdRun crossRoomCarving(int workers, int steps)
{
    ScopedCrowdScheduler scheduler(workers);
    RoomLevel level;
    TestCrowd test(level.mesh);
    test.crossingGroups(8, 10, 1.1f);
    dtMeshTile baked;
    EXPECT_TRUE(MakeCarveTileView(level.blobs[0]->data(), level.blobs[0]->size, baked));
    for (int step = 0; step < steps; ++step)
    {
        CarveShape box;
        box.localToWorld.SetTRS(Vector3f(4.0f + 0.4f * static_cast<float>(step), 0, 10),
                                Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        box.extents = Vector3f(1, 1, 1);
        const MinMaxAABB footprint = ComputeCarveFootprint(box);
        int size = 0;
        unsigned char* carved = CarveTile(baked, 1, &box.localToWorld, &box.extents, &footprint, size);
        EXPECT_NE(carved, nullptr);
        const dtTileRef ref = level.mesh->getTileRef(level.mesh->getTileAt(0, 0, 0));
        level.mesh->removeTile(ref, nullptr, nullptr);
        if (dtStatusFailed(level.mesh->addTile(carved, size, DT_TILE_FREE_DATA, ref, nullptr)))
            dtFree(carved);
        for (int32_t handle : test.handles)
            test.crowd.replaceAgent(handle);
        test.crowd.update(0.1f, nullptr);
    }
    CrowdRun run;
    run.slices = test.crowd.getLastJobCount();
    for (int32_t handle : test.handles)
    {
        const dtAgentRecord* agent = test.crowd.getAgent(handle);
        run.positions.insert(run.positions.end(), agent->position, agent->position + 3);
    }
    return run;
}

TEST(NavCrowdConcurrency, WorkersGiveTheSerialResult)
{
    // 120 agents make two slices; 160 with 8 workers make three.
    const CrowdRun serial120 = crossRoom(0, 6, 10, 30);
    const CrowdRun serial160 = crossRoom(0, 8, 10, 30);
    EXPECT_EQ(serial120.slices, 1);
    struct
    {
        int perRow, workers, slices;
        const CrowdRun& serial;
    } const cases[] = {{6, 1, 2, serial120}, {6, 2, 2, serial120}, {6, 8, 2, serial120}, {8, 8, 3, serial160}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << 20 * c.perRow << " agents, " << c.workers << " workers");
        const CrowdRun parallel = crossRoom(c.workers, c.perRow, 10, 30);
        EXPECT_EQ(parallel.slices, c.slices);
        ASSERT_EQ(c.serial.positions.size(), parallel.positions.size());
        EXPECT_EQ(std::memcmp(c.serial.positions.data(), parallel.positions.data(),
                              parallel.positions.size() * sizeof(float)),
                  0);
    }
}

TEST(NavCrowdConcurrency, HundredsAndThousandsOfAgentsOnTheWorkersGiveTheSerialResult)
{
    // 100 agents through a whole crossing on 8 workers, the other rows for fewer steps, which the
    // sanitizer builds make slow: the slices, not the workers that run them, decide the result.
    struct
    {
        int agents, steps, workers, slices;
    } const cases[] = {{100, 600, 8, 2}, {100, 60, 1, 2}, {100, 60, 2, 2}, {500, 20, 1, 8}, {2000, 5, 8, 16}};
    std::map<std::pair<int, int>, CrowdRun> serial;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.agents << " agents, " << c.workers << " workers");
        const std::pair<int, int> key(c.agents, c.steps);
        if (serial.count(key) == 0)
            serial[key] = crossFloor(0, c.agents, c.steps);
        const CrowdRun& alone = serial[key];
        EXPECT_EQ(alone.slices, 1);
        const CrowdRun parallel = crossFloor(c.workers, c.agents, c.steps);
        EXPECT_EQ(parallel.slices, c.slices);
        ASSERT_EQ(alone.positions.size(), parallel.positions.size());
        EXPECT_EQ(std::memcmp(alone.positions.data(), parallel.positions.data(),
                              parallel.positions.size() * sizeof(float)),
                  0);
    }
}

TEST(NavCrowdConcurrency, FewAgentsStayOnTheCallingThread)
{
    const CrowdRun run = crossRoom(8, 7, 7, 2);
    EXPECT_EQ(run.slices, 1) << "98 agents";
}
TEST(NavCrowdConcurrency, CarvingEveryFrameBetweenParallelStepsGivesTheSerialResult)
{
    const CrowdRun serial = crossRoomCarving(0, 20);
    const CrowdRun parallel = crossRoomCarving(8, 20);
    EXPECT_EQ(parallel.slices, 3);
    ASSERT_EQ(serial.positions.size(), parallel.positions.size());
    EXPECT_EQ(std::memcmp(serial.positions.data(), parallel.positions.data(),
                          serial.positions.size() * sizeof(float)),
              0);
    for (float value : parallel.positions)
        EXPECT_TRUE(std::isfinite(value));
}
} // namespace
