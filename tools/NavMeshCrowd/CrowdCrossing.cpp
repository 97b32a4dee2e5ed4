// CrowdCrossing [--workers N]: puts 50 agents on each side of a room 20 x 20 split by a wall with a
// doorway 4 wide, sends each to the mirrored place on the other side and steps the crowd (0.1 s a
// step) until all have arrived or 3,000 steps passed. Every 30 steps it prints, tab-separated, the
// step, the count arrived, the smallest separation (as a share of the two radii) and the mean time
// per step in microseconds. The first three columns are the same for any number of workers. Exit
// status 0 when all arrived.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/NavMesh/CrowdTestLevels.h"

int main(int argc, char** argv)
{
    int workers = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc)
            workers = std::atoi(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: CrowdCrossing [--workers N]\n");
            return 2;
        }
    }
    if (workers < 0 || workers > JobScheduler::kMaxWorkers)
    {
        std::fprintf(stderr, "CrowdCrossing: workers from 0 to %d\n", JobScheduler::kMaxWorkers);
        return 2;
    }
    JobScheduler scheduler;
    if (workers > 0)
    {
        scheduler.Init(workers, JobScheduler::kGroupCount, -1);
        ExchangeJobScheduler(&scheduler);
    }
    int status = 1;
    {
        navtest::RoomLevel level;
        navtest::TestCrowd test(level.mesh);
        test.crossingGroups(5, 10);
        const int total = static_cast<int>(test.handles.size());
        std::printf("step\tarrived\tseparation\tmicroseconds per step\n");
        auto started = std::chrono::steady_clock::now();
        int step = 0;
        while (step < 3000)
        {
            test.crowd.update(0.1f, nullptr);
            ++step;
            const bool done = test.arrivedCount() == total;
            if (step % 30 == 0 || done)
            {
                const auto now = std::chrono::steady_clock::now();
                const double micro = std::chrono::duration<double, std::micro>(now - started).count();
                const int since = step % 30 == 0 ? 30 : step % 30;
                std::printf("%d\t%d\t%.4f\t%.1f\n", step, test.arrivedCount(), test.smallestSeparation(), micro / since);
                started = std::chrono::steady_clock::now();
            }
            if (done)
                break;
        }
        status = test.arrivedCount() == total ? 0 : 1;
        std::printf("%d of %d arrived in %d steps on %d workers (%d slices)\n", test.arrivedCount(), total, step, workers,
                    test.crowd.getLastJobCount());
    }
    if (workers > 0)
    {
        ExchangeJobScheduler(nullptr);
        scheduler.Shutdown();
    }
    return status;
}
