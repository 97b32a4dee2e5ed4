/*
 * Checks the pose functions that turn local transforms into global ones and back, over a whole
 * skeleton or along one chain of parents, together with the transform arithmetic. Skeleton tests
 * build the nodes from a parent list, fill a local pose from a seeded generator and run the
 * functions on poses bound to vectors the test owns. Expected values come from GLM, from a second
 * pose function run on the same input, or from the input itself after a round trip. Where entries
 * must stay untouched, the destination starts as copies of a sentinel transform that are later
 * compared exactly.
 */
#include "Runtime/Animation/corvalt/Skeleton.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "tests/Animation/PoseTestSupport.h"

#include <gtest/gtest.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace corvalt;
using namespace corvalt::skeleton;

namespace
{
// A skeleton and two poses over storage the holder owns; it stays where it was made.
struct SkeletonHolder
{
    std::vector<Node> nodes;
    std::vector<uint32_t> ids;
    // Stays empty, so BindSkeleton stores a count of 0 and a null axes array.
    std::vector<Axes> axes;
    Skeleton skeleton;

    explicit SkeletonHolder(const std::vector<int32_t>& parents)
    {
        // All nodes are in place before BindSkeleton runs: a later push_back could move the
        // storage that the skeleton record refers to.
        for (int32_t parent : parents)
            nodes.push_back({parent, -1});
        BindSkeleton(skeleton, nodes, ids, axes);
    }
    // A member-wise copy would carry a skeleton record that was bound to the vectors of another
    // holder.
    SkeletonHolder(const SkeletonHolder&) = delete;
};

struct PoseHolder
{
    // Entries may be overwritten freely, but the vector must keep its size and storage after
    // construction because pose is bound to them.
    std::vector<xform> x;
    SkeletonPose pose;

    explicit PoseHolder(size_t count, const xform& fill = xform{}) : x(count, fill) { BindPose(pose, x); }
    PoseHolder(const PoseHolder&) = delete;
};

// Translations lie within 2 of zero on each axis and scale magnitudes between 0.5 and 1.5, so the
// reciprocals that the inverse functions need stay at or below 2.
xform RandomXform(std::mt19937& random, bool negativeScale)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(0.5f, 1.5f);
    xform x;
    x.t = {unit(random) * 2, unit(random) * 2, unit(random) * 2, 0};
    const glm::quat q = glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
    // GLM's constructor takes w first, while the lanes of float4 run x, y, z, w, so the components
    // are copied by name.
    x.q = {q.x, q.y, q.z, q.w};
    x.s = {scale(random), scale(random), scale(random), 1};
    // The sign changes after all numbers are drawn, so the flag does not shift the random
    // sequence: one seed gives the same transforms with or without the mirrored y axis.
    if (negativeScale)
        x.s.y = -x.s.y;
    return x;
}

glm::vec3 V3(const float4& f)
{
    return {f.x, f.y, f.z};
}
glm::quat Q(const float4& f)
{
    return glm::quat(f.w, f.x, f.y, f.z);
}

// The same TRS composition in GLM: parent ∘ child.
struct GlmXform
{
    glm::vec3 t;
    glm::quat q;
    glm::vec3 s;
};
// The child's offset is scaled, then rotated, then moved by the parent. With a parent at x = 1
// with scale 2 and no rotation, a child at x = 3 lands at 1 + 2 * 3 = 7. Scales multiply lane by
// lane, so a non-uniform scale gives no shear, and a negative scale leaves the product of
// rotations as it is.
GlmXform GlmCompose(const GlmXform& parent, const GlmXform& child)
{
    return {parent.t + parent.q * (parent.s * child.t), glm::normalize(parent.q * child.q),
            parent.s * child.s};
}
GlmXform ToGlm(const xform& x)
{
    return {V3(x.t), Q(x.q), V3(x.s)};
}

// q and −q are the same rotation.
void ExpectSameXform(const xform& actual, const GlmXform& expected, float tolerance, const char* what)
{
    // The w lanes of t and s take no part in the comparison.
    for (int lane = 0; lane < 3; ++lane)
    {
        EXPECT_NEAR((&actual.t.x)[lane], expected.t[lane], tolerance) << what << " t lane " << lane;
        EXPECT_NEAR((&actual.s.x)[lane], expected.s[lane], tolerance) << what << " s lane " << lane;
    }
    // A negative dot product means that the two quaternions lie in opposite halves of the sphere.
    // For (0, 0, 0, -1) against (0, 0, 0, 1) it is -1, so the actual value is negated before its
    // lanes are compared.
    const float sign = glm::dot(Q(actual.q), expected.q) < 0 ? -1.0f : 1.0f;
    const glm::quat q = Q(actual.q) * sign;
    // Both sides are GLM quaternions here, so a lane index picks the same component on each,
    // whatever order GLM stores them in.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(q[lane], expected.q[lane], tolerance) << what << " q lane " << lane;
}

void ExpectSameXform(const xform& actual, const xform& expected, float tolerance, const char* what)
{
    ExpectSameXform(actual, ToGlm(expected), tolerance, what);
}

// Two shapes of tree: a chain, and a branching body-like tree.
const std::vector<int32_t> kChain = {-1, 0, 1, 2, 3, 4, 5, 6};
// Parents come before their children in these lists, so a single forward pass finds the parent's
// global transform ready. The chain of node 12, for example, is 12, 11, 10, 1, 0.
const std::vector<int32_t> kTree = {-1, 0, 1, 2, 0, 4, 5, 1, 7, 8, 1, 10, 11, 10};
// A later node that is a root of its own, with children (the check accepts it).
const std::vector<int32_t> kTwoRoots = {-1, 0, 1, -1, 3, 4};
} // namespace

TEST(SkeletonPose, OneNodeSkeletonCopiesNodeZeroOnly)
{
    SkeletonHolder skeleton({-1});
    std::mt19937 random(1);
    // Three entries against a skeleton of one node: a walk over the pose's count would overwrite
    // the sentinels in entries 1 and 2.
    PoseHolder local(3);
    local.x[0] = RandomXform(random, false);
    local.x[1] = RandomXform(random, false);
    const xform sentinel = RandomXform(random, true);
    PoseHolder global(3, sentinel);
    SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, &global.pose);
    // Exact equality holds because a root's transform is copied, with no arithmetic that could
    // round it.
    EXPECT_EQ(global.x[0], local.x[0]);
    EXPECT_EQ(global.x[1], sentinel) << "only the skeleton's node count is walked";
    EXPECT_EQ(global.x[2], sentinel);
}

TEST(SkeletonPose, ComputeGlobalMatchesGlmComposition)
{
    struct Case
    {
        const char* name;
        const std::vector<int32_t>* parents;
        bool negativeScale;
        // Input and output are the same pose, so a node's local value has to be read before its
        // global value replaces it.
        bool inPlace;
    };
    const Case cases[] = {{"chain", &kChain, false, false},
                          {"tree", &kTree, false, false},
                          {"tree with a negative scale", &kTree, true, false},
                          {"chain in place", &kChain, true, true},
                          {"two roots", &kTwoRoots, false, false}};
    for (const Case& c : cases)
    {
        SkeletonHolder skeleton(*c.parents);
        std::mt19937 random(7);
        const size_t count = c.parents->size();
        PoseHolder local(count);
        for (xform& x : local.x)
            x = RandomXform(random, c.negativeScale);
        // The expected poses are built before the call under test, since the in-place case
        // overwrites the local pose they are made from.
        std::vector<GlmXform> expected(count);
        expected[0] = ToGlm(local.x[0]);
        // A parent of -1 past node 0 starts a new tree: node 3 of kTwoRoots keeps its local
        // transform, and nodes 4 and 5 build on it.
        for (size_t i = 1; i < count; ++i)
            expected[i] = (*c.parents)[i] == -1 ? ToGlm(local.x[i])
                                                : GlmCompose(expected[size_t((*c.parents)[i])], ToGlm(local.x[i]));

        PoseHolder global(count);
        SkeletonPose* output = c.inPlace ? &local.pose : &global.pose;
        SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, output);
        for (size_t i = 0; i < count; ++i)
            ExpectSameXform(output->m_X[uint32_t(i)], expected[i], 2e-5f, c.name);
    }
}

// Composing translation, rotation and scale separately equals the matrix product only while scales
// are uniform, because a uniform scale commutes with rotation. A non-uniform one would put shear
// into the matrices that an xform cannot hold.
TEST(SkeletonPose, UniformScaleAgreesWithMatrixComposition)
{
    SkeletonHolder skeleton(kTree);
    std::mt19937 random(3);
    PoseHolder local(kTree.size());
    for (xform& x : local.x)
    {
        x = RandomXform(random, false);
        x.s = {1.25f, 1.25f, 1.25f, 1};
    }
    PoseHolder global(kTree.size());
    SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, &global.pose);
    std::vector<glm::mat4> matrices(kTree.size());
    for (size_t i = 0; i < kTree.size(); ++i)
    {
        const xform& x = local.x[i];
        const glm::mat4 trs = glm::translate(glm::mat4(1.0f), V3(x.t)) * glm::mat4_cast(Q(x.q)) *
                              glm::scale(glm::mat4(1.0f), V3(x.s));
        // GLM matrices are indexed by column first, so column 3, read below, is the node's global
        // position.
        matrices[i] = i == 0 ? trs : matrices[size_t(kTree[i])] * trs;
        for (int lane = 0; lane < 3; ++lane)
            EXPECT_NEAR((&global.x[i].t.x)[lane], matrices[i][3][lane], 2e-5f) << "node " << i;
    }
}

// Converts one chain to global and back inside a single pose. The middle result is checked against
// the whole-skeleton function and the final one against the start.
TEST(SkeletonPose, GlobalThenLocalChainReturnsTheStart)
{
    struct Case
    {
        const std::vector<int32_t>* parents;
        int32_t node;
        bool negativeScale;
    };
    // Node 0 as both start and stop covers a chain of a single node, the root.
    const Case cases[] = {{&kChain, 7, false}, {&kChain, 7, true}, {&kTree, 9, false},
                          {&kTree, 13, true},  {&kTree, 0, false}, {&kTree, 6, true}};
    for (const Case& c : cases)
    {
        SkeletonHolder skeleton(*c.parents);
        std::mt19937 random(uint32_t(c.node) * 11 + 5);
        PoseHolder local(c.parents->size());
        for (xform& x : local.x)
            x = RandomXform(random, c.negativeScale);
        // Starting from a full copy leaves the nodes off the chain with their local values, so the
        // last loop can compare the entire pose with the start.
        PoseHolder work(c.parents->size());
        SkeletonPoseCopy(&local.pose, &work.pose);
        SkeletonPoseComputeGlobalChain(&skeleton.skeleton, &work.pose, &work.pose, c.node, 0);

        PoseHolder whole(c.parents->size());
        SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, &whole.pose);
        // Only the ancestors of c.node became global; the other entries of work are still local
        // and would not match whole.
        for (int32_t i = c.node; i != -1; i = (*c.parents)[size_t(i)])
            ExpectSameXform(work.x[size_t(i)], whole.x[size_t(i)], 2e-5f, "chain against whole");

        // In place, a node has to be made local while its parent is still global, so the walk must
        // go from c.node up towards the root.
        SkeletonPoseComputeLocalChain(&skeleton.skeleton, &work.pose, &work.pose, c.node, 0);
        for (size_t i = 0; i < c.parents->size(); ++i)
            ExpectSameXform(work.x[i], local.x[i], 1e-5f,
                            c.negativeScale ? "round trip, negative scale" : "round trip");
    }
}

TEST(SkeletonPose, ChainStopsAtTheStopNode)
{
    SkeletonHolder skeleton(kChain);
    std::mt19937 random(9);
    PoseHolder local(kChain.size());
    for (xform& x : local.x)
        x = RandomXform(random, false);
    PoseHolder whole(kChain.size());
    SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, &whole.pose);

    // The stop node's parent must already be global: only nodes 3 to 6 are written.
    const xform sentinel = RandomXform(random, true);
    PoseHolder global(kChain.size(), sentinel);
    // Node 3 is composed onto this entry. With the sentinel left here, nodes 3 to 6 would all come
    // out wrong.
    global.x[2] = whole.x[2];
    SkeletonPoseComputeGlobalChain(&skeleton.skeleton, &local.pose, &global.pose, 6, 3);
    for (size_t i = 3; i <= 6; ++i)
        ExpectSameXform(global.x[i], whole.x[i], 2e-5f, "composed");
    // Node 2 is left out because the test itself filled it.
    for (size_t i : {0u, 1u, 7u})
        EXPECT_EQ(global.x[i], sentinel) << "node " << i << " is outside the walk";

    // Going back to local, the parent's transform is read from the input pose, so nothing is
    // planted here and entry 2 must remain the sentinel.
    PoseHolder back(kChain.size(), sentinel);
    SkeletonPoseComputeLocalChain(&skeleton.skeleton, &whole.pose, &back.pose, 6, 3);
    for (size_t i = 3; i <= 6; ++i)
        ExpectSameXform(back.x[i], local.x[i], 1e-5f, "decomposed");
    for (size_t i : {0u, 1u, 2u, 7u})
        EXPECT_EQ(back.x[i], sentinel) << "node " << i << " is outside the walk";
}

TEST(SkeletonPose, DeepChainsComposeAcrossPathSegments)
{
    std::vector<int32_t> parents(300);
    // Entry 0 becomes -1, the root, and each later node hangs from the one before it.
    for (size_t i = 0; i < parents.size(); ++i)
        parents[i] = int32_t(i) - 1;
    SkeletonHolder skeleton(parents);
    std::mt19937 random(2);
    PoseHolder local(parents.size());
    for (xform& x : local.x)
    {
        x = RandomXform(random, false);
        // Unit scales keep 300 levels within float range: a factor of 1.5 per level would overflow
        // and one of 0.5 would sink to zero.
        x.s = {1, 1, 1, 1};
        x.t = {0.01f, 0, 0, 0};
    }
    PoseHolder whole(parents.size());
    SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, &whole.pose);
    PoseHolder chain(parents.size());
    SkeletonPoseComputeGlobalChain(&skeleton.skeleton, &local.pose, &chain.pose, 299, 0);
    // Exact equality, not a tolerance: over this depth the chain walk must produce the same values
    // as the forward pass.
    for (size_t i = 0; i < parents.size(); ++i)
        EXPECT_EQ(chain.x[i], whole.x[i]) << "node " << i;
}

TEST(SkeletonPose, RotationChainsLeaveTranslationAndScale)
{
    SkeletonHolder skeleton(kTree);
    std::mt19937 random(4);
    PoseHolder local(kTree.size());
    for (xform& x : local.x)
        x = RandomXform(random, true);
    PoseHolder whole(kTree.size());
    SkeletonPoseComputeGlobal(&skeleton.skeleton, &local.pose, &whole.pose);

    const xform sentinel = RandomXform(random, false);
    PoseHolder global(kTree.size(), sentinel);
    // The two calls are independent: this one starts from the local pose, while the one below
    // starts from the reference globals, so an error here cannot hide one there.
    SkeletonPoseComputeGlobalRotationChain(&skeleton.skeleton, &local.pose, &global.pose, 12, 0);
    PoseHolder back(kTree.size(), sentinel);
    SkeletonPoseComputeLocalRotationChain(&skeleton.skeleton, &whole.pose, &back.pose, 12, 0);
    for (int32_t i = 12; i != -1; i = kTree[size_t(i)])
    {
        const size_t n = size_t(i);
        EXPECT_EQ(global.x[n].t, sentinel.t) << "node " << i;
        EXPECT_EQ(global.x[n].s, sentinel.s) << "node " << i;
        EXPECT_EQ(back.x[n].t, sentinel.t) << "node " << i;
        EXPECT_EQ(back.x[n].s, sentinel.s) << "node " << i;
        const float sign = glm::dot(Q(global.x[n].q), Q(whole.x[n].q)) < 0 ? -1.0f : 1.0f;
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR((&global.x[n].q.x)[lane] * sign, (&whole.x[n].q.x)[lane], 2e-5f) << "node " << i;
            // The sign is chosen separately from the one above, since either result may come out
            // as the negated quaternion.
            const float backSign = glm::dot(Q(back.x[n].q), Q(local.x[n].q)) < 0 ? -1.0f : 1.0f;
            EXPECT_NEAR((&back.x[n].q.x)[lane] * backSign, (&local.x[n].q.x)[lane], 2e-5f) << "node " << i;
        }
    }
}

TEST(SkeletonPose, CopiesTouchOnlyTheShorterCount)
{
    std::mt19937 random(5);
    const xform sentinel = RandomXform(random, true);
    struct Case
    {
        size_t sourceCount, destinationCount;
    };
    for (const Case c : {Case{30, 20}, Case{20, 30}})
    {
        PoseHolder source(c.sourceCount);
        for (xform& x : source.x)
            x = RandomXform(random, false);
        // One entry past the destination's end stays as it was.
        PoseHolder destination(c.destinationCount + 1, sentinel);
        // The count is lowered by hand, so the vector owns one entry that the pose does not claim.
        // Copying 30 into 20 must leave entry 20 alone although the source has one.
        destination.pose.m_X.m_Count = uint32_t(c.destinationCount);
        SkeletonPoseCopy(&source.pose, &destination.pose);
        // The smaller count is 20 in both cases, hence the literal below. With 20 copied into 30,
        // entries 20 to 30 keep the sentinel.
        for (size_t i = 0; i < c.destinationCount + 1; ++i)
            EXPECT_EQ(destination.x[i], i < 20 ? source.x[i] : sentinel)
                << c.sourceCount << " into " << c.destinationCount << ", entry " << i;
    }
}

TEST(SkeletonPose, CopyByIndexSpreadsOverTheMap)
{
    std::mt19937 random(6);
    const xform sentinel = RandomXform(random, true);
    PoseHolder source(4);
    for (xform& x : source.x)
        x = RandomXform(random, false);
    PoseHolder destination(6, sentinel);
    // A human node without an avatar node maps to -1: nothing is written for it (ASan).
    const int32_t index[] = {4, 0, -1, 2};
    // The map is indexed by source entry and gives the destination: source 0 goes to 4, 1 to 0 and
    // 3 to 2, while source 2 is skipped.
    SkeletonPoseCopyByIndex(&source.pose, &destination.pose, 4, index);
    EXPECT_EQ(destination.x[4], source.x[0]);
    EXPECT_EQ(destination.x[0], source.x[1]);
    EXPECT_EQ(destination.x[2], source.x[3]);
    for (size_t i : {1u, 3u, 5u})
        EXPECT_EQ(destination.x[i], sentinel);
}

TEST(XformMath, ScalarLanesAgreeWithTheDefaultLanes)
{
    using Scalar = math::Ops<math::ScalarLanes>;
    std::mt19937 random(8);
    for (int round = 0; round < 200; ++round)
    {
        // The two remainders give all four sign combinations within six rounds: neither in round
        // 0, both in round 1, the parent alone in round 3 and the child alone in round 4.
        const xform parent = RandomXform(random, round % 2 == 1);
        const xform child = RandomXform(random, round % 3 == 1);
        ExpectSameXform(Scalar::Compose(parent, child), math::compose(parent, child), 1e-6f * 4, "compose");
        ExpectSameXform(Scalar::InverseCompose(parent, child), math::inverseCompose(parent, child), 1e-6f * 4,
                        "inverse");
        // Both reciprocals are held against plain division, so an error common to the two lane
        // types would still show.
        const float4 r = Scalar::Recip(parent.s);
        const float4 d = math::rcp(parent.s);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR((&r.x)[lane], 1.0f / (&parent.s.x)[lane], 1e-6f);
            EXPECT_NEAR((&d.x)[lane], 1.0f / (&parent.s.x)[lane], 1e-6f);
        }
    }
}

TEST(XformMath, ConventionsHold)
{
    // Hamilton product: a ⊗ b applies b first.
    const float h = std::sqrt(0.5f);
    // A quaternion holds the half angle, so equal parts of sqrt(0.5) are the sine and cosine of 45
    // degrees and make a turn of 90.
    const float4 aboutX{h, 0, 0, h};
    const float4 aboutY{0, h, 0, h};
    const float4 v = math::rotate(math::quatMul(aboutY, aboutX), {0, 1, 0, 0});
    EXPECT_NEAR(v.x, 1, 1e-6f) << "x first turns y into z, then y turns z into x";
    EXPECT_NEAR(v.y, 0, 1e-6f);
    EXPECT_NEAR(v.z, 0, 1e-6f);
    // The length is 5, which gives 3 / 5 and 4 / 5.
    const float4 n = math::normalize({3, 0, 4, 0});
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
    // Scales of 0 lie outside the range: their reciprocal is not finite, and nothing traps.
    const float4 r = math::rcp({0, -0.0f, 2, -4});
    EXPECT_FALSE(std::isfinite(r.x));
    EXPECT_FALSE(std::isfinite(r.y));
    EXPECT_NEAR(r.z, 0.5f, 1e-7f);
    EXPECT_NEAR(r.w, -0.25f, 1e-7f);
    const float4 c = math::quatConj({1, 2, 3, 4});
    EXPECT_EQ(c, (float4{-1, -2, -3, 4}));
}
