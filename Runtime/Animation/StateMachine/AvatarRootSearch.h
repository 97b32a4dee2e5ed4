#pragma once
// Which transform of an Animator's hierarchy plays its avatar's skeleton root: every transform at
// and below the Animator's is scored against the skeleton, by the path hashes of the nodes below
// it (a hierarchy that keeps its transforms) or by the names of its children (one whose
// transforms were flattened away), and the best one wins; on equal scores the first met depth
// first.

#include "Runtime/Animation/corvalt/Skeleton.h"

#include <cstdint>
#include <vector>

class Transform;

namespace corvalt::animation
{
// Null when no candidate scores above 0 (the Animator then keeps its own transform).
Transform* FindAvatarRoot(const skeleton::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& root, bool pathMode);
// The child whose path hash continues pathRegister to target, trying children from start on and
// wrapping around; its register goes to childRegister. Null when none matches.
Transform* FindChildByPathHash(Transform& transform, uint32_t pathRegister, uint32_t target,
                               uint32_t& childRegister, uint32_t start);
// How many skeleton nodes below node were found below transform, whose path has pathRegister.
uint32_t CountSkeletonPathMatches(Transform& transform, const skeleton::Skeleton& skeleton, uint32_t node,
                                  uint32_t pathRegister);
// Per direct child, how many entries of nameIDs hold the hash of its name.
uint32_t CountChildNameMatches(Transform& transform, const uint32_t* nameIDs, uint32_t nameIDCount);
// transform, then depth first each child's subtree in child order.
void CollectTransformsDepthFirst(Transform& transform, std::vector<Transform*>& out);
} // namespace corvalt::animation
