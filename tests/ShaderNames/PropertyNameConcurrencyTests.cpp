// Names interned from the main thread and the preload thread at once, built-ins found meanwhile.

#include "Runtime/ShaderNames/FastPropertyName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Fragmora::PropertyID;

std::string GetNameOf(int32_t id)
{
    Fragmora::FastPropertyName property;
    property.index = id;
    return property.GetName();
}

TEST(PropertyNameConcurrencyTest, TwoThreadsInterningTheSameNewNamesGetOneIDPerName)
{
    constexpr int kNames = 3000;
    std::vector<std::string> names;
    for (int i = 0; i < kNames; ++i)
        names.push_back("_Race" + std::to_string(i));
    // Built-ins among them, which take no user ID.
    names.push_back("white");
    names.push_back("glstate_light0_diffuse");
    std::vector<int32_t> mainIDs(names.size()), preloadIDs(names.size());
    std::latch start(3);
    // The render thread finds built-in program parameters meanwhile.
    int stateMatrix = -1;
    std::thread render([&] {
        start.arrive_and_wait();
        for (size_t i = 0; i < names.size(); ++i)
            BuiltinShaderParams::FindStateMatrixParam("_glesNormalMatrix", stateMatrix);
    });
    std::thread preload([&] {
        start.arrive_and_wait();
        // The other way round, so that each thread meets names the other is entering.
        for (size_t i = names.size(); i-- > 0;)
            preloadIDs[i] = PropertyID(names[i].c_str());
    });
    start.arrive_and_wait();
    for (size_t i = 0; i < names.size(); ++i)
        mainIDs[i] = PropertyID(names[i].c_str());
    preload.join();
    render.join();
    EXPECT_EQ(stateMatrix, 14);

    std::set<int32_t> distinct;
    for (size_t i = 0; i < names.size(); ++i)
    {
        ASSERT_EQ(mainIDs[i], preloadIDs[i]) << names[i];
        // An alias reads back as the name it stands for.
        ASSERT_EQ(GetNameOf(mainIDs[i]), names[i] == "glstate_light0_diffuse" ? "ovrin_LightColor0" : names[i]);
        distinct.insert(mainIDs[i]);
    }
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_EQ(mainIDs[kNames], static_cast<int32_t>(0xC0000000u));
    EXPECT_EQ(mainIDs[kNames + 1], 0x40000000);
    // The user IDs are consecutive: none was handed out twice or skipped.
    std::set<int32_t> user(distinct.begin(), distinct.lower_bound(0x40000000));
    user.erase(user.begin(), user.lower_bound(0));
    EXPECT_EQ(*user.rbegin() - *user.begin() + 1, kNames);
}

TEST(PropertyNameConcurrencyTest, NamesOfIDsAreReadWhileOtherNamesAreInterned)
{
    constexpr int kNames = 3000;
    std::atomic<int32_t> lastID{-1};
    std::atomic<int32_t> firstID{-1};
    std::latch firstInterned(1);
    std::thread preload([&] {
        for (int i = 0; i < kNames; ++i)
        {
            const int32_t id = PropertyID(("_Read" + std::to_string(i)).c_str());
            if (i == 0)
            {
                firstID.store(id);
                firstInterned.count_down();
            }
            lastID.store(id, std::memory_order_release);
        }
    });
    firstInterned.wait();
    const int32_t first = firstID.load();
    int checked = 0;
    while (checked < kNames)
    {
        const int32_t last = lastID.load(std::memory_order_acquire);
        for (int32_t id = first + checked; id <= last; ++id, ++checked)
            ASSERT_EQ(GetNameOf(id), "_Read" + std::to_string(id - first));
        // Known names are found without the lock while new ones are entered.
        ASSERT_EQ(PropertyID("_Read0"), first);
    }
    preload.join();
}
}
