#pragma once
// Skeletons and their poses: one xform per node, local (relative to the parent) or global
// (relative to the skeleton root). The operations work on caller-owned memory: they allocate
// nothing, take no locks and trust their indices, which the loading code validates once.

#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/corvalt/Math.h"

#include <cstdint>

namespace corvalt::skeleton
{
struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 8;
    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ParentId);
        TRANSFER(m_AxesId);
    }
};

struct alignas(16) Limit
{
    // The default minimum lies above the default maximum: no stored limit yet.
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};

    static constexpr bool kTransfersItsBytes = true;
    static constexpr size_t kMinimumStreamSize = 32;
    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Min);
        TRANSFER(m_Max);
    }
};

// The muscle frame and angle limits of one node.
struct alignas(16) Axes
{
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;

    // 88 stream bytes in 96 of memory: never read as one block.
    static constexpr size_t kMinimumStreamSize = 88;
    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PreQ);
        TRANSFER(m_PostQ);
        TRANSFER(m_Sgn);
        TRANSFER(m_Limit);
        TRANSFER(m_Length);
        TRANSFER(m_Type);
    }
};

// Nodes are stored parents first: every parent index is below its node's own.
struct Skeleton
{
    uint32_t m_Count = 0; // shared by m_Node and m_ID
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount = 0;
    OffsetPtr<Axes> m_AxesArray;

    static const char* GetTypeString() { return "Skeleton"; }
    // Files hold the node count twice, before the nodes and before the IDs; counts that differ
    // keep the smaller, so both arrays hold every node.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return;
        else if constexpr (TransferFunction::IsBuildingTypeTree() || TransferFunction::IsReading())
        {
            BlobArray<Node> nodes;
            BlobArray<uint32_t> ids;
            BlobArray<Axes> axes;
            transfer.Transfer(nodes, "m_Node");
            transfer.Transfer(ids, "m_ID");
            transfer.Transfer(axes, "m_AxesArray");
            if constexpr (TransferFunction::IsReading())
            {
                m_Count = nodes.m_Count < ids.m_Count ? nodes.m_Count : ids.m_Count;
                m_Node.Set(m_Count != 0 ? nodes.Begin() : nullptr);
                m_ID.Set(m_Count != 0 ? ids.Begin() : nullptr);
                m_AxesCount = axes.m_Count;
                m_AxesArray.Set(axes.Begin());
            }
        }
        else
        {
            const uint32_t count = m_Node.IsNull() || m_ID.IsNull() ? 0 : m_Count;
            WriteBlobElements(transfer, m_Node.Get(), count);
            WriteBlobElements(transfer, m_ID.Get(), count);
            WriteBlobElements(transfer, m_AxesArray.Get(), m_AxesArray.IsNull() ? 0 : m_AxesCount);
        }
    }
};

// A pose does not know its skeleton; it may hold more or fewer entries than the skeleton has nodes.
struct SkeletonPose
{
    BlobArray<xform> m_X;

    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
    }
};

static_assert(sizeof(Node) == 8 && sizeof(Axes) == 96 && alignof(Axes) == 16);

// The operations trust their indices: a constant read from a file is checked once, before any
// runtime record uses it. Null when it holds; otherwise what is wrong, for the refusal's message.
const char* FindSkeletonFault(const Skeleton& skeleton);
// Every entry finite; a pose paired with a skeleton holds at least its node count.
const char* FindSkeletonPoseFault(const SkeletonPose& pose, uint32_t nodeCount);

// Index of the first node, in node order, named id; -1 when none.
int32_t FindNodeByID(const Skeleton& skeleton, uint32_t id);
// map[i] = the target node named as source node i, or -1; map holds the source's node count.
void BuildIndexMap(int32_t* map, const Skeleton& source, const Skeleton& target);
// reverse holds the target's node count: -1, then reverse[forward[i]] = i for each mapped source
// node in order, so a target node reached twice keeps the later source node.
void BuildReverseIndexMap(int32_t* reverse, const int32_t* forward, const Skeleton& source, const Skeleton& target);

// Input and output may be the same pose for every operation.
void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
// destination[index[k]] = source[k] for k < count; an index of -1 (no such node) is skipped.
void SkeletonPoseCopyByIndex(const SkeletonPose* source, SkeletonPose* destination, uint32_t count,
                             const int32_t* index);
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
// The node and its ancestors up to and including the stop node; the stop node's parent must
// already be global in the output.
void SkeletonPoseComputeGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                                    int32_t node, int32_t stop);
void SkeletonPoseComputeGlobalRotationChain(const Skeleton* skeleton, const SkeletonPose* local,
                                            SkeletonPose* global, int32_t node, int32_t stop);
// Walks upwards from the node, so the parents are still global when their children are converted.
void SkeletonPoseComputeLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local,
                                   int32_t node, int32_t stop);
void SkeletonPoseComputeLocalRotationChain(const Skeleton* skeleton, const SkeletonPose* global,
                                           SkeletonPose* local, int32_t node, int32_t stop);
} // namespace corvalt::skeleton
