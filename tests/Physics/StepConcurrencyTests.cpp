// Fixed steps on the main thread while the ray-cast service answers batches on others: bodies fall
// and report contacts, the static boxes the batches aim at answer as a lone batch does, and the
// reports reach the components on the main thread only.

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/Physics/Rigidbody.h"
#include "tests/Physics/PhysicsMessageProbe.h"
#include "tests/Physics/PhysicsTestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using physicstest::PhysicsTest;

TEST_F(PhysicsTest, ConcurrencyStepsWhileTheServiceAnswersBatches)
{
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < 16; ++i)
    {
        const Vector3f at(float(i % 4) * 3.0f, 0, float(i / 4) * 3.0f);
        AddBox("target", at);
        segments.push_back({i, at + Vector3f(0, 5, 0), at - Vector3f(0, 5, 0)});
    }
    // Bodies falling onto a floor far from the targets, reporting their contacts.
    AddBox("floor", Vector3f(100, -0.5f, 0), Vector3f(40, 1, 40));
    for (int i = 0; i < 20; ++i)
    {
        BoxCollider& box = AddBox("faller", Vector3f(90.0f + float(i), 3.0f + float(i % 3), 0));
        AddTo<Rigidbody>(box.GetGameObject());
        AddTo<PhysicsMessageProbe>(box.GetGameObject());
    }
    IRaycast* service = GetIRaycast();
    std::vector<BatchedRaycastHit> expected(segments.size());
    const int expectedCount = service->BatchRaycast(segments.data(), int(segments.size()), expected.data(), ~0u, true);
    ASSERT_EQ(expectedCount, 16);
    physicstest::ProbeMessages().clear();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> offMainThread{0};
    physicstest::OnPhysicsProbeMessage() = [&](PhysicsMessageProbe&, const physicstest::ProbeMessage&) {
        if (std::this_thread::get_id() != mainThread)
            offMainThread.fetch_add(1);
    };

    std::atomic<int> ready{0};
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, batches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            std::vector<BatchedRaycastHit> hits(segments.size());
            // At least a few batches each, then on until the steps are done.
            for (int round = 0; round < 5 || !stop.load(); ++round)
            {
                const int count = service->BatchRaycast(segments.data(), int(segments.size()), hits.data(), ~0u, true);
                if (count != expectedCount)
                    wrong.fetch_add(1);
                for (int i = 0; i < count; ++i)
                    if (hits[size_t(i)].colliderInstanceID != expected[size_t(i)].colliderInstanceID)
                        wrong.fetch_add(1);
                batches.fetch_add(1);
            }
        });
    while (ready.load() < 4)
        std::this_thread::yield();
    for (int step = 0; step < 100; ++step)
        manager->FixedUpdate();
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();
    physicstest::OnPhysicsProbeMessage() = nullptr;
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(batches.load(), 20);
    EXPECT_FALSE(physicstest::ProbeMessages().empty());
    EXPECT_EQ(offMainThread.load(), 0);
}
} // namespace
