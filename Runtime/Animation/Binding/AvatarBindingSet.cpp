/*
 * Ties an avatar's skeleton nodes to scene transforms and writes evaluated poses into them. A set
 * is filled by one of two builders: one records a transform per needed skeleton node for
 * SetSkeletonPose, the other a list of root children for WriteExposedTransforms. Both register
 * OnTargetEvent with the transforms they bind, and it clears an entry when its transform is about
 * to be destroyed, so the writers test each pointer before use. Destroy takes those callbacks back
 * before it frees the set they point to.
 */
#include "Runtime/Animation/Binding/AvatarBindingSet.h"

#include "Runtime/Animation/Binding/TransformPaths.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <algorithm>
#include <vector>

using corvalt::animation::AvatarConstant;
namespace skeleton = corvalt::skeleton;

// A linear search that returns the first match if a hash occurs twice.
int32_t FindSkeletonName(const AvatarConstant& avatar, uint32_t pathHash)
{
    const corvalt::BlobArray<uint32_t>& names = avatar.m_SkeletonNameIDArray;
    for (uint32_t i = 0; i < names.Size() && !names.m_Data.IsNull(); ++i)
        if (names[i] == pathHash)
            return int32_t(i);
    return -1;
}

namespace
{

Vector3f PoseTranslation(const corvalt::xform& x)
{
    return Vector3f(x.t.x, x.t.y, x.t.z);
}

Quaternionf PoseRotation(const corvalt::xform& x)
{
    return NormalizeSafe(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
}

// Counts a pose without data as empty, so both writers then write nothing.
uint32_t PoseCount(const skeleton::SkeletonPose& pose)
{
    return pose.m_X.m_Data.IsNull() ? 0 : pose.m_X.Size();
}
} // namespace

// Null means that the set itself could not be allocated. An avatar without a skeleton or human
// indices, or a failed node table, gives a set that binds nothing.
AvatarBindingSet* AvatarBindingSet::CreateTransformBindings(Transform& root, const AvatarConstant& avatar,
                                                            corvalt::memory::Allocator& allocator)
{
    AvatarBindingSet* set = corvalt::memory::NewRecords<AvatarBindingSet>(allocator);
    const skeleton::Skeleton* avatarSkeleton = avatar.m_AvatarSkeleton.Get();
    const corvalt::BlobArray<int32_t>& human = avatar.m_HumanSkeletonIndexArray;
    if (set == nullptr || avatarSkeleton == nullptr || avatarSkeleton->m_Count == 0 || human.Size() == 0 ||
        human.m_Data.IsNull())
        return set;
    // The nodes a humanoid pose moves: every node of the human, and the first one's ancestors.
    const uint32_t nodeCount = avatarSkeleton->m_Count;
    std::vector<uint8_t> needed(nodeCount, 0);
    const skeleton::Node* nodes = avatarSkeleton->m_Node.Get();
    // Follows parent IDs from the first human node up to the root. With parents -1, 0, 1 for nodes
    // 0 to 2 and human[0] = 2, it marks 2, 1 and 0; the other human nodes below mark only
    // themselves.
    for (int32_t node = human[0]; node >= 0 && uint32_t(node) < nodeCount; node = nodes[node].m_ParentId)
        needed[uint32_t(node)] = 1;
    for (uint32_t i = 0; i < human.Size(); ++i)
        if (human[i] >= 0 && uint32_t(human[i]) < nodeCount)
            needed[uint32_t(human[i])] = 1;

    set->m_NodeTransforms = corvalt::memory::NewRecords<Transform*>(allocator, nodeCount);
    if (set->m_NodeTransforms == nullptr)
        return set;
    // Set only once the table exists, since the loops over m_NodeTransforms rely on this count.
    set->m_NodeCount = nodeCount;
    VisitTransformPaths(root, [&](Transform& transform, uint32_t pathHash) {
        const int32_t node = skeleton::FindNodeByID(*avatarSkeleton, pathHash);
        // If two transforms have the same path, the first one visited keeps the node.
        if (node >= 0 && needed[uint32_t(node)] && set->m_NodeTransforms[node] == nullptr)
        {
            set->m_NodeTransforms[node] = &transform;
            set->m_ChangeMask = kPositionChanged | kRotationChanged;
        }
        return true;
    });
    set->WatchTargets();
    return set;
}

AvatarBindingSet* AvatarBindingSet::CreateSkinnedMeshBindings(Transform& root, const AvatarConstant& avatar,
                                                              corvalt::memory::Allocator& allocator)
{
    AvatarBindingSet* set = corvalt::memory::NewRecords<AvatarBindingSet>(allocator);
    if (set == nullptr)
        return nullptr;
    std::vector<ExposedTransform> exposed;
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        if (Transform* child = root.GetChild(i))
        {
            // Hashing the bare name from the empty register gives the path hash of a direct child;
            // deeper descendants are not looked at.
            const uint32_t pathHash = PathHashOfRegister(AppendPathHashCRC32(kEmptyPathHashRegister, child->GetName()));
            const int32_t index = FindSkeletonName(avatar, pathHash);
            // The index among the names also serves as the skeleton node, so the name IDs have to
            // be in node order.
            if (index != -1)
                exposed.push_back({child, index, index});
        }
    // If the array cannot be allocated, m_ExposedCount stays 0 and the set is returned without
    // exposed transforms.
    if (!exposed.empty())
        if ((set->m_Exposed = corvalt::memory::NewRecords<ExposedTransform>(allocator, exposed.size())))
        {
            set->m_ExposedCount = uint32_t(exposed.size());
            for (uint32_t i = 0; i < set->m_ExposedCount; ++i)
                set->m_Exposed[i] = exposed[i];
        }
    set->WatchTargets();
    return set;
}

void AvatarBindingSet::Destroy(AvatarBindingSet* set, corvalt::memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // The callbacks carry this set's address, so they must be gone before its memory is.
    set->ReleaseObjects();
    allocator.Deallocate(set->m_NodeTransforms);
    allocator.Deallocate(set->m_Exposed);
    allocator.Deallocate(set);
}

// Each bound transform carries the set's callback once.
void AvatarBindingSet::WatchTargets()
{
    auto watch = [this](Transform* transform) {
        if (transform != nullptr && !transform->HasEventCallback(&OnTargetEvent, this))
            transform->AddEventCallback(&OnTargetEvent, this);
    };
    for (uint32_t i = 0; i < m_NodeCount; ++i)
        watch(m_NodeTransforms[i]);
    for (uint32_t i = 0; i < m_ExposedCount; ++i)
        watch(m_Exposed[i].transform);
}

void AvatarBindingSet::ReleaseObjects()
{
    auto release = [this](Transform* transform) {
        if (transform != nullptr && transform->HasEventCallback(&OnTargetEvent, this))
            transform->RemoveEventCallback(&OnTargetEvent, this);
    };
    for (uint32_t i = 0; i < m_NodeCount; ++i)
        release(m_NodeTransforms[i]);
    for (uint32_t i = 0; i < m_ExposedCount; ++i)
        release(m_Exposed[i].transform);
}

void AvatarBindingSet::OnTargetEvent(void* userData, Object* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    AvatarBindingSet& set = *static_cast<AvatarBindingSet*>(userData);
    // Entries are cleared in place, not removed, because the index in m_NodeTransforms is the node
    // number.
    for (uint32_t i = 0; i < set.m_NodeCount; ++i)
        if (set.m_NodeTransforms[i] == sender)
            set.m_NodeTransforms[i] = nullptr;
    for (uint32_t i = 0; i < set.m_ExposedCount; ++i)
        if (set.m_Exposed[i].transform == sender)
            set.m_Exposed[i].transform = nullptr;
}

void AvatarBindingSet::SetSkeletonPose(const skeleton::SkeletonPose& localPose) const
{
    // The pose and the table may differ in length; nodes beyond the shorter one are left alone.
    const uint32_t count = std::min(m_NodeCount, PoseCount(localPose));
    for (uint32_t node = 1; node < count; ++node)
        if (Transform* transform = m_NodeTransforms[node])
        {
            const corvalt::xform& x = localPose.m_X[node];
            transform->SetLocalPositionWithoutNotify(PoseTranslation(x));
            transform->SetLocalRotationWithoutNotify(PoseRotation(x));
        }
}

void AvatarBindingSet::WriteExposedTransforms(const skeleton::SkeletonPose& globalPose,
                                              bool (*stillValid)(const void* context), const void* context) const
{
    const uint32_t count = PoseCount(globalPose);
    for (uint32_t i = 0; i < m_ExposedCount; ++i)
    {
        // A handler of an earlier write may have destroyed a later transform: read each anew.
        const ExposedTransform& entry = m_Exposed[i];
        if (entry.transform == nullptr || entry.skeletonNode < 0 || uint32_t(entry.skeletonNode) >= count)
            continue;
        const corvalt::xform& x = globalPose.m_X[uint32_t(entry.skeletonNode)];
        entry.transform->SetPositionAndRotation(PoseTranslation(x), PoseRotation(x));
        // On false the set may already be freed, so the function returns without reading
        // m_ExposedCount or m_Exposed again.
        if (stillValid != nullptr && !stillValid(context))
            return;
    }
}
