// The pose runtime against what a user would otherwise write: a GLM loop composing the same TRS
// values over the same parent indices, and, for a humanoid, a plain C++ loop of the same per-bone
// muscle formulas (library tangent and square root) followed by the same composition.

#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/Skeleton.h"
#include "bench/Support/BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

using namespace corvalt;

namespace
{
// Holds one node's translation, rotation and scale for the GLM side. CopyForPeer fills the local
// values and GlmComputeGlobal the composed ones.
struct GlmTRS
{
    glm::vec3 t;
    glm::quat q;
    glm::vec3 s;
};

// Composes in one forward pass, so each parent's index must be lower than its child's:
// global[parent] has to be final when the child reads it. The global vector must already have one
// entry per node.
__attribute__((noinline)) void GlmComputeGlobal(const std::vector<int>& parents,
                                                const std::vector<GlmTRS>& local, std::vector<GlmTRS>& global)
{
    // Node 0 has no parent to compose with (its index is -1), so its local value is its global one
    // and the loop starts at 1.
    global[0] = local[0];
    for (size_t i = 1; i < parents.size(); ++i)
    {
        const GlmTRS& p = global[size_t(parents[i])];
        const GlmTRS& c = local[i];
        // The child's offset is scaled, then rotated, then moved by its parent. Scales multiply
        // per component, and normalizing at each level keeps rounding errors from building up down
        // the tree.
        global[i] = {p.t + p.q * (p.s * c.t), glm::normalize(p.q * c.q), p.s * c.s};
    }
}

// Kept out of line like its GLM counterpart, so both sides pay for a call.
__attribute__((noinline)) void OurComputeGlobal(const skeleton::Skeleton* s,
                                                const skeleton::SkeletonPose* local,
                                                skeleton::SkeletonPose* global)
{
    skeleton::SkeletonPoseComputeGlobal(s, local, global);
}

// A skeleton over vectors the caller keeps alive.
struct BenchSkeleton
{
    std::vector<skeleton::Node> nodes;
    std::vector<uint32_t> ids;
    std::vector<skeleton::Axes> axes;
    std::vector<xform> localX, globalX;
    skeleton::Skeleton skeleton;
    skeleton::SkeletonPose local, global;

    explicit BenchSkeleton(uint32_t count) : ids(count), localX(count), globalX(count)
    {
        // The fixed seed repeats the same tree and poses on every run.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(-1, 1);
        // Up to node 3 the parent is simply i - 1. From node 4 on, 0 to 2 more is subtracted, so
        // node 4 hangs under 3, 2 or 1 and no parent index falls below 0.
        for (uint32_t i = 0; i < count; ++i)
        {
            // A branching tree: each node hangs under one of the few nodes before it.
            nodes.push_back({i == 0 ? -1 : int32_t(i - 1 - (i > 3 ? random() % 3 : 0)), int32_t(i)});
            skeleton::Axes a;
            a.m_PreQ = glm_to4(glm::normalize(glm::quat(1, unit(random) * 0.2f, unit(random) * 0.2f, 0)));
            a.m_Limit.m_Min = {-0.5f, -0.6f, -0.7f, 0};
            a.m_Limit.m_Max = {0.8f, 0.9f, 1.0f, 0};
            // Alternates 1 and 2, so the muscle benchmark takes both orders of swing and twist.
            a.m_Type = 1 + i % 2;
            axes.push_back(a);
            const glm::quat q =
                glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
            localX[i] = {{unit(random), unit(random), unit(random), 0}, glm_to4(q), {1.0f, 1.1f, 0.9f, 1}};
        }
        // Storage is handed over only after the loop, because push_back may move the nodes and
        // axes while they grow.
        skeleton.m_Count = count;
        skeleton.m_Node.Set(nodes.data());
        skeleton.m_ID.Set(ids.data());
        skeleton.m_AxesCount = count;
        skeleton.m_AxesArray.Set(axes.data());
        local.m_X.m_Count = count;
        local.m_X.m_Data.Set(localX.data());
        global.m_X.m_Count = count;
        global.m_X.m_Data.Set(globalX.data());
    }
    // The same parents and local TRS values in the peer's own types.
    void CopyForPeer(std::vector<int>& parents, std::vector<GlmTRS>& peerLocal) const
    {
        // Appends, so both vectors must arrive empty for their indices to match the nodes.
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            parents.push_back(nodes[i].m_ParentId);
            const xform& x = localX[i];
            peerLocal.push_back(
                {{x.t.x, x.t.y, x.t.z}, glm::quat(x.q.w, x.q.x, x.q.y, x.q.z), {x.s.x, x.s.y, x.s.z}});
        }
    }
    // Copies by member name, so GLM's storage order does not matter. GLM's constructor takes w
    // first, while float4 has it last.
    static float4 glm_to4(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
    // The skeleton and poses refer to this object's own vectors, and a memberwise copy would not
    // redirect them to the new ones.
    BenchSkeleton(const BenchSkeleton&) = delete;
};

void BM_SkeletonPoseComputeGlobal_VsGlm(benchmark::State& state)
{
    constexpr uint32_t kNodes = 100;
    BenchSkeleton b(kNodes);
    std::vector<int> parents;
    std::vector<GlmTRS> local, global(kNodes);
    b.CopyForPeer(parents, local);
    SideBySide(
        state, 200, 1.2, [&] { OurComputeGlobal(&b.skeleton, &b.local, &b.global); },
        [&] { GlmComputeGlobal(parents, local, global); });
    KeepValue(b.globalX[kNodes - 1].t.x + global[kNodes - 1].t.x);
}
BENCHMARK(BM_SkeletonPoseComputeGlobal_VsGlm);

// The plain loop: the same per-bone formulas on scalar floats.
struct PlainQuat
{
    float x, y, z, w;
};
// Quaternion product that applies b first, then a. Order matters: x times y, (1,0,0,0) and
// (0,1,0,0), gives (0,0,1,0), and the reverse gives (0,0,-1,0).
PlainQuat Mul(const PlainQuat& a, const PlainQuat& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Needs a non-zero length. Swing and twist are passed with w = 1, so their length is at least 1.
PlainQuat Normalize(const PlainQuat& q)
{
    const float r = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x * r, q.y * r, q.z * r, q.w * r};
}

__attribute__((noinline)) void
PlainSetMusclesAndCompose(const std::vector<int>& boneNodes, const std::vector<skeleton::Axes>& axes,
                          const std::vector<int>& parents, const float* dof, std::vector<PlainQuat>& localQ,
                          std::vector<GlmTRS>& local, std::vector<GlmTRS>& global)
{
    // Bone 0 is left out, so its node keeps the local rotation copied from the bench skeleton.
    for (uint32_t bone = 1; bone < human::kHumanBoneCount; ++bone)
    {
        const int node = boneNodes[bone];
        const skeleton::Axes& a = axes[size_t(node)];
        float h[3];
        for (int lane = 0; lane < 3; ++lane)
        {
            // A negative entry means that no muscle drives this lane, which then adds no rotation.
            const int8_t muscle = human::kBoneMuscles[bone][lane];
            const float m = muscle < 0 ? 0.0f : dof[muscle];
            // Positive values scale the upper limit and negative ones the lower. With limits -0.5
            // and 0.8, m = 0.5 gives 0.4 and m = -0.5 gives -0.25, before the sign factor.
            const float angle = (m >= 0 ? m * (&a.m_Limit.m_Max.x)[lane] : -m * (&a.m_Limit.m_Min.x)[lane]) *
                                (&a.m_Sgn.x)[lane];
            h[lane] = std::tan(std::fmin(std::fmax(angle * 0.5f, -1.5707954f), 1.5707973f));
        }
        const PlainQuat swing = Normalize({0, h[1], h[2], 1});
        // Normalizing (tan(a/2), 0, 0, 1) yields (sin(a/2), 0, 0, cos(a/2)). For an angle of 0.4,
        // 0.2027 becomes 0.1987 with w = 0.9801.
        const PlainQuat twist = Normalize({h[0], 0, 0, 1});
        const PlainQuat frame = a.m_Type == 1 ? Mul(swing, twist) : Mul(twist, swing);
        const PlainQuat pre{a.m_PreQ.x, a.m_PreQ.y, a.m_PreQ.z, a.m_PreQ.w};
        const PlainQuat postConj{-a.m_PostQ.x, -a.m_PostQ.y, -a.m_PostQ.z, a.m_PostQ.w};
        localQ[size_t(node)] = Normalize(Mul(Mul(pre, frame), postConj));
        // Only the rotation is replaced; translation and scale stay as CopyForPeer left them.
        local[size_t(node)].q = glm::quat(localQ[size_t(node)].w, localQ[size_t(node)].x,
                                          localQ[size_t(node)].y, localQ[size_t(node)].z);
    }
    GlmComputeGlobal(parents, local, global);
}

// The order is fixed: the composition reads the local pose that the muscle step has just written.
__attribute__((noinline)) void OurSetMusclesAndCompose(const human::Human* h, const HumanPose* pose,
                                                       skeleton::SkeletonPose* local,
                                                       skeleton::SkeletonPose* global)
{
    human::HumanSetMuscles(h, pose, local);
    skeleton::SkeletonPoseComputeGlobal(h->m_Skeleton.Get(), local, global);
}

void BM_HumanSetMusclesThenComputeGlobal_VsPlainLoop(benchmark::State& state)
{
    // Node 0 is an extra root that belongs to no bone, so bone b sits at node b + 1.
    constexpr uint32_t kNodes = 1 + human::kHumanBoneCount;
    BenchSkeleton b(kNodes);
    // Turns the random tree into a single chain, where each node waits for the one before it. This
    // must precede CopyForPeer, or the peer would compose different parents.
    for (uint32_t i = 1; i < kNodes; ++i)
        b.nodes[i].m_ParentId = int32_t(i - 1);
    human::Human h;
    h.m_Skeleton.Set(&b.skeleton);
    std::vector<int> boneNodes(human::kHumanBoneCount), parents;
    for (uint32_t bone = 0; bone < human::kHumanBoneCount; ++bone)
        h.m_HumanBoneIndex[bone] = boneNodes[bone] = int32_t(1 + bone);
    HumanPose pose;
    // The sine gives values of both signs within -0.8 to 0.8, so both the lower and the upper
    // limits are used.
    for (uint32_t i = 0; i < HumanPose::kDoFCount; ++i)
        pose.m_DoFArray[i] = std::sin(float(i)) * 0.8f;

    std::vector<GlmTRS> local, global(kNodes);
    std::vector<PlainQuat> localQ(kNodes);
    b.CopyForPeer(parents, local);
    SideBySide(
        state, 200, 1.3, [&] { OurSetMusclesAndCompose(&h, &pose, &b.local, &b.global); },
        [&] {
            PlainSetMusclesAndCompose(boneNodes, b.axes, parents, pose.m_DoFArray.m_Data, localQ, local,
                                      global);
        });
    KeepValue(b.globalX[kNodes - 1].t.x + global[kNodes - 1].t.x);
}
BENCHMARK(BM_HumanSetMusclesThenComputeGlobal_VsPlainLoop);
} // namespace
