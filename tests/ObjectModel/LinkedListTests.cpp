// Intrusive lists: an array of lists destroyed with nodes in them (the shape an optimising compiler
// once turned into an endless loop) unlinks every node, and clearing a list ends a visit of it.

#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct Owner
{
    ListNode<Owner> node{this};
    ListNode<Owner> other{this};
    int id = 0;
};

// Out of line and opaque to the caller, as a manager's member lists are.
struct ListArray
{
    List<Owner> lists[64];
    List<Owner> extra;
};

[[gnu::noinline]] void Destroy(ListArray* array)
{
    delete array;
}

TEST(LinkedList, AnArrayOfListsDestroyedWithNodesUnlinksEveryNode)
{
    struct Row
    {
        int list; // where the first owners go
        int count;
    };
    const Row rows[] = {{0, 1}, {1, 1}, {63, 3}, {17, 5}};
    for (const Row& row : rows)
    {
        auto* array = new ListArray;
        std::vector<std::unique_ptr<Owner>> owners;
        for (int i = 0; i < row.count; ++i)
        {
            owners.push_back(std::make_unique<Owner>());
            array->lists[(row.list + i) % 64].PushBack(owners.back()->node);
            array->extra.PushBack(owners.back()->other);
        }
        Destroy(array);
        for (const auto& owner : owners)
        {
            EXPECT_FALSE(owner->node.IsInList()) << row.list;
            EXPECT_FALSE(owner->other.IsInList()) << row.list;
        }
    }
}

TEST(LinkedList, ClearingAListDuringItsVisitEndsTheVisitAndUnlinksEveryNode)
{
    List<Owner> list;
    Owner owners[4];
    for (int i = 0; i < 4; ++i)
    {
        owners[i].id = i;
        list.PushBack(owners[i].node);
    }
    std::vector<int> visited;
    list.VisitAllowingRemoval([&](Owner* owner) {
        visited.push_back(owner->id);
        if (owner->id == 1)
            list.Clear();
    });
    EXPECT_EQ(visited, (std::vector<int>{0, 1}));
    EXPECT_TRUE(list.IsEmpty());
    for (const Owner& owner : owners)
        EXPECT_FALSE(owner.node.IsInList());
    // The list works on afterwards.
    list.PushBack(owners[2].node);
    EXPECT_EQ(list.Count(), 1u);
}
} // namespace
