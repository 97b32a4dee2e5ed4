/*
 * Scores each transform of a hierarchy as a possible skeleton root and returns the best. The
 * candidates are listed depth first, then each is scored either by recursively matching skeleton
 * nodes to child transforms through path hashes, or by comparing its children's names with a list
 * of hashes. Path matching carries a running hash register down the recursion, so each step only
 * has to add one child's name.
 */
#include "Runtime/Animation/StateMachine/AvatarRootSearch.h"

#include "Runtime/Animation/StateMachine/NameHashing.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

namespace corvalt::animation
{
// The matching child's register, not its finished hash, is handed back, because that is what the
// next level must extend.
Transform* FindChildByPathHash(Transform& transform, uint32_t pathRegister, uint32_t target,
                               uint32_t& childRegister, uint32_t start)
{
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
    {
        // With 3 children and a start of 2, the order is 2, 0, 1. The sum is 64-bit so that a
        // large start cannot overflow; with no children the loop never reaches the division.
        Transform* child = transform.GetChild(int((uint64_t(start) + uint64_t(i)) % uint64_t(count)));
        if (child == nullptr)
            continue;
        const uint32_t candidate = AppendPathHashCRC32(pathRegister, child->GetName());
        if (PathHashOfRegister(candidate) == target)
        {
            childRegister = candidate;
            return child;
        }
    }
    return nullptr;
}

// Node itself is taken as matched by transform and is not counted. A child node that finds no
// transform ends its branch, so nothing below it scores.
uint32_t CountSkeletonPathMatches(Transform& transform, const skeleton::Skeleton& skeleton, uint32_t node,
                                  uint32_t pathRegister)
{
    uint32_t total = 0, matchedChildren = 0;
    // Children follow their parent; a node naming itself as parent is not its own child.
    for (uint32_t j = node + 1; j < skeleton.m_Count; ++j)
    {
        if (skeleton.m_Node.Get()[j].m_ParentId != int32_t(node))
            continue;
        uint32_t childRegister = 0;
        // The number of siblings already matched is a first guess at the position: when transforms
        // stand in skeleton order the child is found at once, and wrapping covers other orders.
        if (Transform* child =
                FindChildByPathHash(transform, pathRegister, skeleton.m_ID.Get()[j], childRegister, matchedChildren))
        {
            total += 1 + CountSkeletonPathMatches(*child, skeleton, j, childRegister);
            ++matchedChildren;
        }
    }
    return total;
}

uint32_t CountChildNameMatches(Transform& transform, const uint32_t* nameIDs, uint32_t nameIDCount)
{
    uint32_t total = 0;
    const int count = transform.GetChildrenCount();
    for (int i = 0; i < count; ++i)
        if (const Transform* child = transform.GetChild(i))
        {
            // Hashed from the empty register, as a path of one name. A hash listed twice in
            // nameIDs adds 2 to the score.
            const uint32_t name = PathHashOfRegister(AppendPathHashCRC32(kEmptyPathHashRegister, child->GetName()));
            for (uint32_t n = 0; n < nameIDCount; ++n)
                total += nameIDs[n] == name ? 1 : 0;
        }
    return total;
}

void CollectTransformsDepthFirst(Transform& transform, std::vector<Transform*>& out)
{
    // An explicit stack, so a deep hierarchy cannot exhaust the thread's; children are pushed last
    // first, which keeps child order.
    std::vector<Transform*> pending{&transform};
    while (!pending.empty())
    {
        Transform* next = pending.back();
        pending.pop_back();
        out.push_back(next);
        const int count = next->GetChildrenCount();
        for (int i = count - 1; i >= 0; --i)
            if (Transform* child = next->GetChild(i))
                pending.push_back(child);
    }
}

Transform* FindAvatarRoot(const skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool pathMode)
{
    std::vector<Transform*> candidates;
    candidates.reserve(size_t(skeleton.m_Count) * 2);
    CollectTransformsDepthFirst(root, candidates);
    uint32_t best = 0;
    Transform* result = nullptr;
    const size_t count = candidates.size();
    // With 10 candidates, a best score of 4 after index 5 ends the search, as 4 remain. The list
    // holds at least the root, so the subtraction stays at or above 0.
    for (size_t i = 0; i < count; ++i)
    {
        // Starting at node 0 with the empty register makes paths relative to the candidate, whose
        // own name plays no part.
        const uint32_t score = pathMode ? CountSkeletonPathMatches(*candidates[i], skeleton, 0, kEmptyPathHashRegister)
                                        : CountChildNameMatches(*candidates[i], nameIDs, nameIDCount);
        // Strictly greater, so a score of 0 never wins and the earliest of equals stays.
        if (score > best)
        {
            best = score;
            result = candidates[i];
        }
        // No candidate still to come can score more than the number left after it.
        if (best >= count - 1 - i)
            break;
    }
    return result;
}
} // namespace corvalt::animation
