#include "Runtime/AssetFiles/Persistent/InstanceIDIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

namespace
{
// IDs on pages far apart, below and above one another, odd, negative and reserved ones.
const std::vector<int32_t> kIDs = {2, 4, 8190, 8192, 8194, 1 << 30, (1 << 30) + 2, INT_MAX - 1, 16384 * 5,
                                   16384 * 5 + 2, 3, 7, -4, -1, -2, 0, INT_MIN, 1 << 20, (1 << 20) + 2,
                                   8192 * 20, 8192 * 20 + 2, 8192 * 21};

struct Step
{
    bool set; // false: erase
    int32_t instanceID;
};

// The index answers as a plain map would after each step.
void ExpectSameAsMap(const std::vector<Step>& steps)
{
    InstanceIDIndex index;
    std::map<int32_t, uint32_t> model;
    uint32_t nextValue = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const Step& step = steps[i];
        if (step.set)
        {
            index.Set(step.instanceID, nextValue);
            if (!IsReservedInstanceIDKey(step.instanceID))
                model[step.instanceID] = nextValue;
            ++nextValue;
        }
        else
        {
            index.Erase(step.instanceID);
            model.erase(step.instanceID);
        }
        for (int32_t id : kIDs)
        {
            const auto found = model.find(id);
            EXPECT_EQ(index.Find(id), found != model.end() ? found->second : InstanceIDIndex::kAbsent)
                << "ID " << id << " after step " << i;
        }
    }
}

TEST(InstanceIDIndexTest, AnswersAsAMapDoes)
{
    const std::vector<std::vector<Step>> cases = {
        // A high page first, then lower ones in front of it.
        {{true, 1 << 30}, {true, 8192}, {true, 2}, {true, INT_MAX - 1}, {false, 8192}, {true, 8194}},
        // Emptied down to nothing, then filled again far from where it was.
        {{true, 2}, {true, 4}, {false, 2}, {false, 4}, {true, INT_MAX - 1}, {true, 2}, {false, INT_MAX - 1}},
        // A page emptied between live ones, then refilled.
        {{true, 2}, {true, 16384 * 5}, {true, 1 << 30}, {false, 16384 * 5}, {true, 16384 * 5 + 2}, {false, 2},
         {false, 1 << 30}, {true, 8190}},
        // Paged and unpaged IDs side by side; erasing absent IDs changes nothing.
        {{true, 3}, {true, -4}, {true, -1}, {true, 8192}, {false, 8194}, {false, 7}, {false, 3}, {true, 0},
         {true, INT_MIN}, {false, 8192}, {false, 8192}},
        // A page emptied beside a live one is kept and becomes the next page made: it holds none of
        // its former IDs, under their page or the new one.
        {{true, 2}, {true, 4}, {true, 16384 * 5}, {false, 2}, {false, 4}, {true, 8194}, {false, 16384 * 5},
         {true, 16384 * 5 + 2}, {true, 2}},
        // A value replaced keeps the ID counted once: one erase empties it.
        {{true, 4}, {true, 4}, {false, 4}, {true, 1 << 30}},
        // IDs too far apart for one table: the far ones are kept aside, then pages come to cover
        // them (neighbours below and above, a table emptied and begun again), and they are set,
        // found and erased wherever they were put.
        {{true, 2}, {true, 1 << 20}, {true, (1 << 20) + 2}, {true, 1 << 30}, {true, 8192 * 20},
         {true, 8192 * 20 + 2}, {true, 8192 * 21}, {false, 2}, {true, 1 << 20}, {false, 8192 * 20},
         {false, 8192 * 20 + 2}, {false, 8192 * 21}, {true, (1 << 30) + 2}, {false, 1 << 30}, {true, 1 << 30},
         {false, 1 << 20}, {true, 8192 * 20}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE("case " + std::to_string(i));
        ExpectSameAsMap(cases[i]);
    }
}

TEST(InstanceIDIndexTest, ClearForgetsEveryID)
{
    InstanceIDIndex index;
    for (size_t i = 0; i < kIDs.size(); ++i)
        index.Set(kIDs[i], uint32_t(i));
    index.Clear();
    for (int32_t id : kIDs)
        EXPECT_FALSE(index.Contains(id)) << id;
    // The new page may be one that held IDs before the clear: none of theirs may show through.
    index.Set(1 << 30, 7);
    EXPECT_EQ(index.Find(1 << 30), 7u);
    for (int32_t id : kIDs)
        if (id != 1 << 30)
            EXPECT_FALSE(index.Contains(id)) << id;
}
}

namespace
{
// A run set at once answers as the same IDs set one by one: across pages, with zeros (skipped),
// unpaged IDs and IDs too far for the table among them, over IDs set before.
TEST(InstanceIDIndexTest, ARunSetsWhatItsIDsSetOneByOneWould)
{
    const std::vector<std::vector<int32_t>> runs = {
        {2, 4, 0, 6, 8190, 8192, 8194, 0},
        {8188, 8190, 8192, 8194, 16384 * 5, 16384 * 5 + 2, 3, 8196},
        {0, 0, 1 << 30, 2, -4, 4, INT_MAX - 1, 6},
        {8192 * 20, 7, 8192 * 20 + 2, 8192 * 21, 0, 1 << 20, (1 << 20) + 2},
    };
    const std::vector<int32_t> before = {4, 8194, 16384 * 5};
    for (size_t r = 0; r < runs.size(); ++r)
    {
        SCOPED_TRACE("run " + std::to_string(r));
        const std::vector<int32_t>& run = runs[r];
        InstanceIDIndex atOnce, oneByOne;
        for (size_t i = 0; i < before.size(); ++i)
        {
            atOnce.Set(before[i], uint32_t(100 + i));
            oneByOne.Set(before[i], uint32_t(100 + i));
        }
        atOnce.SetRun(run.data(), run.size(), 10);
        uint32_t value = 10;
        for (int32_t id : run)
            if (id != 0)
                oneByOne.Set(id, value++);
        std::vector<int32_t> asked = kIDs;
        asked.insert(asked.end(), run.begin(), run.end());
        asked.insert(asked.end(), {6, 8188, 8196});
        for (int32_t id : asked)
            EXPECT_EQ(atOnce.Find(id), oneByOne.Find(id)) << "ID " << id;
        // Each page counts its IDs once: an erase leaves the other IDs of its page found.
        std::vector<int32_t> all = before;
        all.insert(all.end(), run.begin(), run.end());
        std::erase(all, 0);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        for (size_t erased = 0; erased < all.size(); ++erased)
        {
            atOnce.Erase(all[erased]);
            EXPECT_FALSE(atOnce.Contains(all[erased])) << "ID " << all[erased];
            for (size_t i = erased + 1; i < all.size(); ++i)
                EXPECT_EQ(atOnce.Find(all[i]), oneByOne.Find(all[i])) << "ID " << all[i] << " after erasing " << all[erased];
        }
    }
}
}
