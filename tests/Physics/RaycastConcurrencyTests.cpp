// The ray-cast service from many threads at once, the main thread idle: every batch answers what a
// lone batch answers (and ThreadSanitizer finds no race in the kit's broad phase).

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "tests/Physics/PhysicsTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using physicstest::PhysicsTest;

// The scene and the segments are built before the threads start and are not changed until they are
// joined, so the threads share them for reading only.
TEST_F(PhysicsTest, ConcurrencyBatchesFromEightThreadsAnswerAsOne)
{
    std::vector<BatchedRaycast> segments;
    // Forty unit boxes in eight columns, 3 apart. Each vertical segment meets its own box alone: i
    // = 13 stands at x = 15, z = 3.
    for (int i = 0; i < 40; ++i)
    {
        AddBox("box", Vector3f(float(i % 8) * 3.0f, 0, float(i / 8) * 3.0f));
        segments.push_back({i, Vector3f(float(i % 8) * 3.0f, 5, float(i / 8) * 3.0f),
                            Vector3f(float(i % 8) * 3.0f, -5, float(i / 8) * 3.0f)});
    }
    IRaycast* service = GetIRaycast();
    std::vector<BatchedRaycastHit> expected(segments.size());
    const int expectedCount = service->BatchRaycast(segments.data(), int(segments.size()), expected.data(), ~0u, false);
    ASSERT_EQ(expectedCount, 40);

    // A starting gate: each thread reports ready and then waits for go. Without it the first
    // threads could finish their rounds before the last ones began.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            // The output belongs to the thread; one shared buffer would be a race of the test's
            // own.
            std::vector<BatchedRaycastHit> hits(segments.size());
            for (int round = 0; round < 50; ++round)
            {
                const int count = service->BatchRaycast(segments.data(), int(segments.size()), hits.data(), ~0u, false);
                if (count != expectedCount)
                    wrong.fetch_add(1);
                for (int i = 0; i < count; ++i)
                    if (hits[size_t(i)].colliderInstanceID != expected[size_t(i)].colliderInstanceID)
                        wrong.fetch_add(1);
                // Single rays are mixed in with the batches. This one drops onto the first box,
                // whose top is 4.5 below the start.
                RayHit single{};
                if (!service->Raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, ~0u, single))
                    wrong.fetch_add(1);
            }
        });
    while (ready.load() < 8)
        std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Read after the joins, so no thread can still add to it.
    EXPECT_EQ(wrong.load(), 0);
}
} // namespace
