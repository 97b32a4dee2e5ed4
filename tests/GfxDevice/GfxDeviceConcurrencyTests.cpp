#include "tests/Support/FakeGfxDevice.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace ovrintest
{
namespace
{
TEST(GfxDeviceConcurrency, TextureAndResourceIDsAreUniqueAcrossThreads)
{
    FakeGfxDevice device;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    // The counters are process-wide: other tests of the executable may have taken IDs before.
    const int64_t textureBefore = device.AllocateTextureID();
    const int64_t resourceBefore = device.AllocateResourceID();
    EXPECT_GE(textureBefore, 11);
    EXPECT_GE(resourceBefore, 1);
    std::vector<std::vector<int64_t>> textures(kThreads), resources(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                textures[t].push_back(device.AllocateTextureID());
                resources[t].push_back(device.AllocateResourceID());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<int64_t> textureIDs, resourceIDs;
    for (int t = 0; t < kThreads; ++t)
    {
        textureIDs.insert(textures[t].begin(), textures[t].end());
        resourceIDs.insert(resources[t].begin(), resources[t].end());
    }
    EXPECT_EQ(textureIDs.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(*textureIDs.begin(), textureBefore + 1);
    EXPECT_EQ(*textureIDs.rbegin(), textureBefore + kThreads * kPerThread);
    EXPECT_EQ(resourceIDs.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(*resourceIDs.begin(), resourceBefore + 1);
    EXPECT_EQ(*resourceIDs.rbegin(), resourceBefore + kThreads * kPerThread);
}
}
}
