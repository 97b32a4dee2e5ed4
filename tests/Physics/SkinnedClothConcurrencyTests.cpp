// Skinned cloths simulated in the cloth scenes' jobs on the job scheduler's workers: every scene's
// job touches only its own cloths and their renderers' buffers, and when the frame's cloth step has
// finished every cloth's results are in its renderer's buffer.

#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "tests/Physics/ClothTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class SkinnedClothConcurrency : public physicstest::SkinnedClothTest
{
protected:
    void SetUp() override
    {
        SkinnedClothTest::SetUp();
        m_HadScheduler = GetJobScheduler() != nullptr;
        if (!m_HadScheduler)
            CreateJobScheduler();
    }
    void TearDown() override
    {
        SkinnedClothTest::TearDown();
        if (!m_HadScheduler)
            DestroyJobScheduler();
    }

    bool m_HadScheduler = false;
};

TEST_F(SkinnedClothConcurrency, SixtyFourClothsStepInTheirScenesJobsAndWriteBackBeforeTheFrameGoesOn)
{
    ASSERT_NE(GetJobScheduler(), nullptr);
    constexpr int kCloths = 64;
    Clock(0.02f);
    Mesh& sheet = MakeSheet();
    std::vector<SkinnedCloth*> cloths;
    std::vector<std::vector<uint8_t>> skinned, buffers;
    for (int i = 0; i < kCloths; ++i)
    {
        const Vector3f place(float(i % 8) * 4.0f, 0, float(i / 8) * 4.0f);
        SkinnedCloth& cloth = AddSkinnedCloth(&sheet, place);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        cloth.GetCoefficients().assign(9, ClothConstrainCoefficients{0.05f, 0, 0, 0});
        cloths.push_back(&cloth);
        skinned.push_back(SkinnedBuffer(sheet, Vector3f(0, 1, 0)));
    }
    const size_t slots = GetClothSceneSlotCount();
    for (int frame = 0; frame < 12; ++frame)
    {
        buffers = skinned;
        for (int i = 0; i < kCloths; ++i)
        {
            cloths[size_t(i)]->LateUpdate();
            HandOver(*cloths[size_t(i)], buffers[size_t(i)]);
        }
        StepClothScenes();
        for (int i = 0; i < kCloths; ++i)
            EXPECT_FALSE(cloths[size_t(i)]->HoldsSkinnedStreams()) << "cloth " << i << " frame " << frame;
    }
    // Spread over every scene there is room for, and each one's results in its own buffer.
    std::vector<const PhysicsKit::Scene*> scenes;
    for (SkinnedCloth* cloth : cloths)
        scenes.push_back(&cloth->GetKitCloth()->GetScene());
    std::sort(scenes.begin(), scenes.end());
    EXPECT_EQ(size_t(std::unique(scenes.begin(), scenes.end()) - scenes.begin()), std::min<size_t>(slots, kCloths));
    for (int i = 0; i < kCloths; ++i)
    {
        float lowest = 0.0f;
        for (uint32_t v = 0; v < 9; ++v)
        {
            const Vector3f drop = At(skinned[size_t(i)], v) - At(buffers[size_t(i)], v);
            EXPECT_LE(Magnitude(drop), 0.05f + 1e-4f) << "cloth " << i << " vertex " << v;
            lowest = std::max(lowest, drop.y);
        }
        EXPECT_GT(lowest, 0.03f) << "cloth " << i << " was simulated and written back";
    }
}

// Each scene steps exactly once a frame with its own cloths, whichever thread takes its job and
// whether threads keep their scenes from frame to frame or take others': alike cloths alone in
// their scenes come out alike, bit for bit, on the process's workers, on four, and on none.
TEST_F(SkinnedClothConcurrency, EveryScenesStepRunsOnceAFrameOnAnyWorkersOrNone)
{
    Clock(0.02f);
    Mesh& sheet = MakeSheet();
    const size_t count = std::min<size_t>(GetClothSceneSlotCount(), 32);
    std::vector<SkinnedCloth*> cloths;
    for (size_t i = 0; i < count; ++i)
    {
        SkinnedCloth& cloth = AddSkinnedCloth(&sheet);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        cloth.GetCoefficients().assign(9, ClothConstrainCoefficients{0.05f, 0, 0, 0});
        cloths.push_back(&cloth);
    }
    const std::vector<uint8_t> skinned = SkinnedBuffer(sheet, Vector3f(0, 1, 0));
    JobScheduler four;
    four.Init(4, JobScheduler::kGroupCount, -1);
    JobScheduler* const schedulers[] = {GetJobScheduler(), &four, nullptr, GetJobScheduler()};
    std::vector<std::vector<uint8_t>> buffers;
    for (JobScheduler* scheduler : schedulers)
    {
        JobScheduler* const held = ExchangeJobScheduler(scheduler);
        for (int frame = 0; frame < 4; ++frame)
        {
            buffers.assign(count, skinned);
            for (size_t i = 0; i < count; ++i)
            {
                cloths[i]->LateUpdate();
                HandOver(*cloths[i], buffers[i]);
            }
            StepClothScenes();
            EXPECT_NE(buffers[0], skinned) << "frame " << frame;
            for (size_t i = 1; i < count; ++i)
                EXPECT_EQ(std::memcmp(buffers[i].data(), buffers[0].data(), skinned.size()), 0)
                    << "cloth " << i << " frame " << frame << " workers "
                    << (scheduler != nullptr ? scheduler->GetWorkerCount() : 0);
        }
        ExchangeJobScheduler(held);
    }
    four.Shutdown();
}
} // namespace
