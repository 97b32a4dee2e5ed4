/*
 * Converts poses between local and global space, checks skeletons and poses, and maps nodes
 * between skeletons by ID. The chain functions share two templated walks, which take a small
 * operation type that decides whether the whole xform or just the rotation is handled. Global
 * conversion runs from ancestors to descendants and local conversion the other way, which lets
 * input and output be one pose. Both rely on the parent order and index ranges that
 * FindSkeletonFault tests, so that check belongs before any conversion.
 */
#include "Runtime/Animation/corvalt/Skeleton.h"

#include "Runtime/Animation/corvalt/XformMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace corvalt::skeleton
{
namespace
{
using L = math::DefaultLanes;
using Ops = math::DefaultOps;

struct ComposeWhole
{
    static void Apply(const xform& parent, const xform& child, xform& out)
    {
        out = Ops::Compose(parent, child);
    }
};
// Writes only q, so the output's t and s keep what they held. Normalising at each step keeps
// rounding errors in length from growing down a long chain.
struct ComposeRotation
{
    static void Apply(const xform& parent, const xform& child, xform& out)
    {
        out.q = L::Store(Ops::Normalize(Ops::QuatMul(L::Load(parent.q), L::Load(child.q))));
    }
};
struct DecomposeWhole
{
    static void Apply(const xform& parent, const xform& child, xform& out)
    {
        out = Ops::InverseCompose(parent, child);
    }
};
// The conjugate stands in for the parent's inverse. For a parent slightly off unit length the two
// differ only by a positive scale, which the normalisation removes.
struct DecomposeRotation
{
    static void Apply(const xform& parent, const xform& child, xform& out)
    {
        out.q = L::Store(Ops::Normalize(Ops::QuatMul(Ops::Conj(L::Load(parent.q)), L::Load(child.q))));
    }
};

// A root has no parent, so its local and global values are equal. The rotation forms still leave t
// and s alone, as their Apply does.
template <class Op> void CopyRoot(const xform& in, xform& out)
{
    if constexpr (std::is_same_v<Op, ComposeRotation> || std::is_same_v<Op, DecomposeRotation>)
        out.q = in.q;
    else
        out = in;
}

// The ancestors are composed first. The path is kept in a fixed buffer, one segment at a time, so a
// deep skeleton costs stack per segment rather than per node.
template <class Op>
void GlobalChain(const Node* nodes, const xform* in, xform* out, int32_t node, int32_t stop)
{
    constexpr int kSegment = 64;
    int32_t path[kSegment];
    int count = 0;
    for (int32_t i = node;;)
    {
        path[count++] = i;
        const int32_t parent = nodes[i].m_ParentId;
        if (parent == -1 || i == stop)
            break;
        // A full segment with ancestors left hands them to a recursive call, which finishes them
        // before this segment starts. A chain of 150 nodes up to its root splits into 64, 64 and
        // 22. The end test comes first, so a path of exactly 64 needs no recursion.
        if (count == kSegment)
        {
            GlobalChain<Op>(nodes, in, out, parent, stop);
            break;
        }
        i = parent;
    }
    // Unwinds from the topmost node down, so out[parent] is already global when read and, in
    // place, in[i] is still local.
    while (count > 0)
    {
        const int32_t i = path[--count];
        const int32_t parent = nodes[i].m_ParentId;
        if (parent == -1)
            CopyRoot<Op>(in[i], out[i]);
        else
            Op::Apply(out[parent], in[i], out[i]);
    }
}

template <class Op>
void LocalChain(const Node* nodes, const xform* in, xform* out, int32_t node, int32_t stop)
{
    // With parents -1, 0, 1, node 2 and stop 1, node 2 is converted from globals 1 and 2, then
    // node 1 from globals 0 and 1, and node 0 is not written. The stop test follows Apply because
    // the stop node is included.
    for (int32_t i = node;;)
    {
        const int32_t parent = nodes[i].m_ParentId;
        if (parent == -1)
        {
            CopyRoot<Op>(in[i], out[i]);
            return;
        }
        Op::Apply(in[parent], in[i], out[i]);
        if (i == stop)
            return;
        i = parent;
    }
}

} // namespace

const char* FindSkeletonFault(const Skeleton& skeleton)
{
    const Node* nodes = skeleton.m_Node.Get();
    if (skeleton.m_Count != 0 && (nodes == nullptr || skeleton.m_ID.IsNull()))
        return "a skeleton has nodes but no node array";
    const Axes* axes = skeleton.m_AxesArray.Get();
    if (skeleton.m_AxesCount != 0 && axes == nullptr)
        return "a skeleton has axes but no axes array";
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        // Requiring the parent to lie below i also rules out cycles, so an upward walk must end:
        // node 3 may have parent 2, but not 3.
        const int32_t parent = nodes[i].m_ParentId;
        if (parent < -1 || (parent != -1 && uint32_t(parent) >= i))
            return "a skeleton node's parent does not come before it";
        if (i == 0 && parent != -1)
            return "a skeleton's first node is not a root";
        // -1 marks a node without axes; any other value must index m_AxesArray.
        const int32_t axesId = nodes[i].m_AxesId;
        if (axesId < -1 || (axesId != -1 && uint32_t(axesId) >= skeleton.m_AxesCount))
            return "a skeleton node's axes lie outside the axes array";
    }
    for (uint32_t i = 0; i < skeleton.m_AxesCount; ++i)
    {
        const Axes& a = axes[i];
        if (!IsFinite(a.m_PreQ) || !IsFinite(a.m_PostQ) || !IsFinite(a.m_Sgn) || !IsFinite(a.m_Limit.m_Min) ||
            !IsFinite(a.m_Limit.m_Max) || !std::isfinite(a.m_Length))
            return "a skeleton's axes hold a value that is not finite";
    }
    return nullptr;
}

const char* FindSkeletonPoseFault(const SkeletonPose& pose, uint32_t nodeCount)
{
    if (pose.m_X.Size() < nodeCount || (pose.m_X.Size() != 0 && pose.m_X.Begin() == nullptr))
        return "a skeleton pose holds fewer entries than its skeleton has nodes";
    // Entries past nodeCount are checked too.
    for (const xform* x = pose.m_X.Begin(); x != pose.m_X.End(); ++x)
        if (!IsFinite(x->t) || !IsFinite(x->q) || !IsFinite(x->s))
            return "a skeleton pose holds a value that is not finite";
    return nullptr;
}

void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
{
    // Only the entries both poses have are copied; further destination entries keep their values.
    const uint32_t count = std::min(source->m_X.Size(), destination->m_X.Size());
    if (count != 0 && source != destination)
        std::memmove(destination->m_X.Begin(), source->m_X.Begin(), count * sizeof(xform));
}

// The caller guarantees count entries in source and index, and that each non-negative index lies
// inside destination. Where an index repeats, the later k wins.
void SkeletonPoseCopyByIndex(const SkeletonPose* source, SkeletonPose* destination, uint32_t count,
                             const int32_t* index)
{
    const xform* in = source->m_X.Begin();
    xform* out = destination->m_X.Begin();
    for (uint32_t k = 0; k < count; ++k)
        if (index[k] >= 0)
            out[index[k]] = in[k];
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    const uint32_t count = skeleton->m_Count;
    if (count == 0)
        return;
    const Node* nodes = skeleton->m_Node.Get();
    const xform* in = local->m_X.Begin();
    xform* out = global->m_X.Begin();
    out[0] = in[0];
    // A later node may be a root of its own, as the check allows.
    for (uint32_t i = 1; i < count; ++i)
    {
        // One forward pass is enough: the parent has a lower index, so out[parent] is already
        // final.
        const int32_t parent = nodes[i].m_ParentId;
        out[i] = parent == -1 ? in[i] : Ops::Compose(out[parent], in[i]);
    }
}

void SkeletonPoseComputeGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                                    int32_t node, int32_t stop)
{
    GlobalChain<ComposeWhole>(skeleton->m_Node.Get(), local->m_X.Begin(), global->m_X.Begin(), node, stop);
}

// The t and s in global are not updated, so positions there do not follow the new rotations.
void SkeletonPoseComputeGlobalRotationChain(const Skeleton* skeleton, const SkeletonPose* local,
                                            SkeletonPose* global, int32_t node, int32_t stop)
{
    GlobalChain<ComposeRotation>(skeleton->m_Node.Get(), local->m_X.Begin(), global->m_X.Begin(), node, stop);
}

void SkeletonPoseComputeLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
                                   int32_t node, int32_t stop)
{
    LocalChain<DecomposeWhole>(skeleton->m_Node.Get(), global->m_X.Begin(), local->m_X.Begin(), node, stop);
}

void SkeletonPoseComputeLocalRotationChain(const Skeleton* skeleton, const SkeletonPose* global,
                                           SkeletonPose* local, int32_t node, int32_t stop)
{
    LocalChain<DecomposeRotation>(skeleton->m_Node.Get(), global->m_X.Begin(), local->m_X.Begin(), node,
                                  stop);
}
// A linear search, so BuildIndexMap costs source nodes times target nodes.
int32_t FindNodeByID(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t* ids = skeleton.m_ID.Get();
    for (uint32_t i = 0; ids != nullptr && i < skeleton.m_Count; ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

void BuildIndexMap(int32_t* map, const Skeleton& source, const Skeleton& target)
{
    const uint32_t* ids = source.m_ID.Get();
    for (uint32_t i = 0; ids != nullptr && i < source.m_Count; ++i)
        map[i] = FindNodeByID(target, ids[i]);
}

void BuildReverseIndexMap(int32_t* reverse, const int32_t* forward, const Skeleton& source, const Skeleton& target)
{
    // Clearing first marks the target nodes that no source node reaches. With forward {2, -1, 2}
    // and four target nodes, reverse becomes {-1, -1, 2, -1}.
    std::fill_n(reverse, target.m_Count, -1);
    for (uint32_t i = 0; i < source.m_Count; ++i)
        if (forward[i] != -1)
            reverse[forward[i]] = int32_t(i);
}
} // namespace corvalt::skeleton
