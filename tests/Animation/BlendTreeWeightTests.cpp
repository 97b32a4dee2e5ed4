// Blend tree weights in one and two dimensions, the leaves a state plays with their clip indices,
// flags and offsets, and the state's blended length over its motion sets.

#include "Runtime/Animation/corvalt/animation/BlendTree.h"
#include "tests/Animation/StateMachineSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace samplecontrollers;
using animationtest::StateMachineFixture;

namespace
{
// The parameter ids of the plans below. An id outside these three, such as 99, stands for a
// missing parameter.
constexpr uint32_t kX = 1, kY = 2, kFlag = 3;

// Builds the smallest controller around one tree: one state, one state machine and one default
// layer. X and Y are floats and the flag is a bool, which lets a test name a parameter of the
// wrong type. A caller asking for two motion sets has to give the state a second tree itself.
ControllerPlan OneTreePlan(const std::vector<NodePlan>& tree, uint32_t motionSets = 1)
{
    StatePlan state;
    state.trees = {tree};
    StateMachinePlan machine;
    machine.motionSetCount = motionSets;
    machine.states = {state};
    ControllerPlan plan;
    plan.stateMachines = {machine};
    plan.layers = {LayerPlan{}};
    plan.parameters = {{kX, 0, kFloatType, 0}, {kY, 0, kFloatType, 1}, {kFlag, 0, kBoolType, 0}};
    return plan;
}

// Children are indices into the tree's node list, not clip ids. Y is set for one-dimensional nodes
// too, so a caller changes just the field its case is about.
NodePlan Blend(uint32_t type, std::vector<uint32_t> children)
{
    NodePlan node;
    node.blendType = type;
    node.x = kX;
    node.y = kY;
    node.children = std::move(children);
    return node;
}

// Evaluates state 0 at (x, y) and returns its leaves' weights by clip ID.
std::map<uint32_t, float> LeafWeights(StateMachineFixture& f, float x, float y, float* length = nullptr)
{
    f.SetFloat(kX, x);
    f.SetFloat(kY, y);
    const float motionSetWeights[2] = {1, 0};
    // A test may evaluate one fixture twice, so the leaf set is emptied first and leaves of the
    // earlier call cannot pass for new ones.
    f.output->m_Current.m_LeafSets[0].m_Count = 0;
    const float l = EvaluateStateClipSets(f.State(0), f.output->m_Current, *f.scratch->m_BlendTrees,
                                          f.output->m_MotionSetCount, *f.controller->m_Values, *f.values,
                                          motionSetWeights, 1, *f.set);
    // The length is handed out because several tests check it together with the weights of the
    // same evaluation.
    if (length != nullptr)
        *length = l;
    std::map<uint32_t, float> weights;
    const LeafClipSet& clips = f.output->m_Current.m_LeafSets[0];
    const LeafInfoConstant& info = f.State(0).m_LeafInfoArray.Get()[0];
    // Clip indices count over the controller's clips, while m_IDArray belongs to one tree.
    // Subtracting the tree's offset leads back to its own list: with an offset of 1, clip index 1
    // is entry 0. Clip ids must differ within a tree, or the later leaf would overwrite the
    // earlier in this map.
    for (uint32_t c = 0; c < clips.m_Count; ++c)
        weights[info.m_IDArray[clips.m_ClipIndices[c] - info.m_IndexOffset]] = clips.m_Weights[c];
    return weights;
}

void ExpectWeights(const std::map<uint32_t, float>& got, const std::map<uint32_t, float>& want)
{
    for (const auto& [id, weight] : want)
    {
        const auto found = got.find(id);
        // An expected weight of 0 means that the clip must be absent from the leaf set; an entry
        // with weight 0 would fail.
        if (weight == 0)
            EXPECT_TRUE(found == got.end()) << "clip " << id << " plays with weight " << found->second;
        else if (found == got.end())
            ADD_FAILURE() << "clip " << id << " does not play";
        else
            EXPECT_NEAR(found->second, weight, 1e-5f) << "clip " << id;
    }
    // The loop above sees just the wanted clips, so this one catches a leaf that plays without
    // being listed.
    for (const auto& [id, weight] : got)
        EXPECT_TRUE(want.count(id) != 0) << "unexpected clip " << id;
}

// The linear pieces between neighbouring thresholds, written out for the test.
std::vector<float> Expected1dWeights(const std::vector<float>& t, float x)
{
    std::vector<float> w(t.size(), 0.0f);
    // Outside the range the nearest end child takes everything: over {0, 1, 2}, -3 becomes 0 and 5
    // becomes 2.
    x = std::clamp(x, t.front(), t.back());
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (x >= t[i] && x <= t[i + 1] && t[i + 1] > t[i])
        {
            // Clears what an earlier piece wrote, as an exact threshold is visited by both of its
            // neighbouring pieces. For x = 1.5 over {0, 1, 2} the second piece gives 0.5 to each
            // of the last two children.
            std::fill(w.begin(), w.end(), 0.0f);
            w[i] = (t[i + 1] - x) / (t[i + 1] - t[i]);
            w[i + 1] = (x - t[i]) / (t[i + 1] - t[i]);
            if (x == t[i + 1])
                continue; // the later piece, when there is one, decides an exact threshold
            break;
        }
    return w;
}
} // namespace

TEST(BlendTreeWeights, OneDimensionalThresholds)
{
    struct Case
    {
        std::vector<float> thresholds;
        float x;
    };
    // The inputs lie between thresholds, on an inner and the last one, beyond both ends, in uneven
    // spacing and on a doubled threshold.
    const Case cases[] = {{{0, 1, 2}, 1.5f},  {{0, 1, 2}, 5},     {{0, 1, 2}, 1}, {{0, 1, 2}, -3},
                          {{0, 1, 2}, 0.25f}, {{-1, 0.5f, 4}, 2}, {{0, 1, 2}, 2}, {{0, 1, 1, 2}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "x = " << c.x << " over " << c.thresholds.size() << " thresholds");
        NodePlan root = Blend(kSimple1D, {});
        root.thresholds = c.thresholds;
        std::vector<NodePlan> tree = {root};
        std::map<uint32_t, float> expected;
        std::vector<float> want = Expected1dWeights(c.thresholds, c.x);
        // Over {0, 1, 1, 2} the first piece gives child 1 the full weight, the middle piece has no
        // width and is skipped, and the last piece clears the weights and gives child 2 the full
        // weight.
        if (c.thresholds.size() == 4)
            want = {0, 0, 1, 0}; // equal thresholds at x: the later child takes it all
        for (uint32_t i = 0; i < c.thresholds.size(); ++i)
        {
            // The root is node 0, so child i becomes node i + 1 and plays clip 100 + i. The change
            // goes to tree[0] because the list holds its own copy of the root.
            tree[0].children.push_back(i + 1);
            tree.push_back(Leaf(100 + i));
            expected[100 + i] = want[i];
        }
        StateMachineFixture f(OneTreePlan(tree), std::vector<float>(c.thresholds.size(), 1.0f));
        ExpectWeights(LeafWeights(f, c.x, 0), expected);
    }
}

TEST(BlendTreeWeights, SimpleDirectionalWithAndWithoutACentreChild)
{
    struct Case
    {
        bool centre;
        float x, y;
        std::map<uint32_t, float>
            expected; // by clip: 100 centre, 101 (1,0), 102 (0,1), 103 (-1,0), 104 (0,-1)
    };
    // Without a centre child, (0.2, 0) lies between (0,-1) and (1,0) with weights 0 and 0.2; the
    // remaining 0.8 goes to all four children alike.
    const Case cases[] = {
        {true, 0.5f, 0.5f, {{100, 0}, {101, 0.5f}, {102, 0.5f}}},
        {true, 0.25f, 0, {{100, 0.75f}, {101, 0.25f}}},
        {true, 0, 0, {{100, 1}}},
        {true, 2, 0, {{101, 1}}},
        {true, 0, -0.5f, {{100, 0.5f}, {104, 0.5f}}},
        {false, 0.2f, 0, {{101, 0.2f + 0.8f / 4}, {102, 0.2f}, {103, 0.2f}, {104, 0.2f}}},
        {false, 0, 0, {{101, 0.25f}, {102, 0.25f}, {103, 0.25f}, {104, 0.25f}}},
    };
    // A child lying further out than its position calls for still gets no more than 1: at (2, 0)
    // the child at (1, 0) plays alone with full weight.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "centre " << c.centre << " at (" << c.x << ", " << c.y << ")");
        const std::vector<BlendVector2> all = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        NodePlan root = Blend(kSimpleDirectional2D, {});
        std::vector<NodePlan> tree = {root};
        // Starting at 1 leaves out the centre but keeps the clip numbers, so 101 is the child at
        // (1, 0) in both kinds of tree.
        for (uint32_t i = c.centre ? 0 : 1; i < 5; ++i)
        {
            tree[0].positions.push_back(all[i]);
            // The size before the push is the index the new leaf is about to get.
            tree[0].children.push_back(uint32_t(tree.size()));
            tree.push_back(Leaf(100 + i));
        }
        StateMachineFixture f(OneTreePlan(tree), std::vector<float>(5, 1.0f));
        ExpectWeights(LeafWeights(f, c.x, c.y), c.expected);
    }
}

TEST(BlendTreeWeights, FreeformDirectionalStartsByWholeRadiansAway)
{
    // Two children without neighbours: their weights are their start values, normalized.
    const float far = 1.5f, near = -0.9f;
    NodePlan root = Blend(kFreeformDirectional2D, {1, 2});
    root.positions = {{std::cos(far), std::sin(far)}, {std::cos(near), std::sin(near)}};
    StateMachineFixture f(OneTreePlan({root, Leaf(100), Leaf(101)}), {1, 1});
    // The input points along angle 0. The children lie 1.5 and 0.9 radians away, which count as 1
    // and 0 whole radians, so the start values are 1 - 1/π = 0.682 and 1. Divided by their sum
    // 1.682 they give 0.405 and 0.595. Unrounded angles would give 0.523 and 0.714 as start
    // values, and different weights.
    const float farStart = 1 - 1 / std::numbers::pi_v<float>, nearStart = 1;
    const float sum = farStart + nearStart;
    ExpectWeights(LeafWeights(f, 2, 0), {{100, farStart / sum}, {101, nearStart / sum}});
}

TEST(BlendTreeWeights, FreeformCartesianBandsAndAZeroSum)
{
    // Children at (0, 0) and (1, 0): pair vectors p(j) - p(i), inverse magnitudes 1 / |p(j) - p(i)|².
    struct Case
    {
        float x;
        float pairScale; // 1 for consistent data; large to make every band negative
        std::map<uint32_t, float> expected;
        const char* why;
    };
    // At x = 0.25 the first child loses a quarter of its weight on the way to the second and keeps
    // 0.75, while the second, 0.75 away, keeps 0.25. At x = 1.5 the first child would reach -0.5
    // and drops out, which leaves the second with everything.
    const Case cases[] = {
        {0.25f, 1, {{100, 0.75f}, {101, 0.25f}}, "between the children"},
        {0.5f, 1, {{100, 0.5f}, {101, 0.5f}}, "half way"},
        {1.5f, 1, {{101, 1}}, "past the second child"},
        {0.5f, 10, {{100, 0.5f}, {101, 0.5f}}, "no positive sum: 1/n each"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        NodePlan root = Blend(kFreeformCartesian2D, {1, 2});
        root.positions = {{0, 0}, {1, 0}};
        // [j·n + i]: entry 1 is the pair (i 1, j 0), entry 2 the pair (i 0, j 1).
        root.pairVectors = {{0, 0}, {-c.pairScale, 0}, {c.pairScale, 0}, {0, 0}};
        // The children are 1 apart, so both real pairs have 1. The entries on the diagonal pair a
        // child with itself and hold 0.
        root.pairInverseMagnitudes = {0, 1, 1, 0};
        // Neighbours are child positions within the node: each of the two children is limited by
        // the other.
        root.neighbours = {{1}, {0}};
        if (c.pairScale != 1)
            root.pairVectors = {{0, 0}, {c.pairScale, 0}, {-c.pairScale, 0}, {0, 0}};
        StateMachineFixture f(OneTreePlan({root, Leaf(100), Leaf(101)}), {1, 1});
        ExpectWeights(LeafWeights(f, c.x, 0), c.expected);
    }
}

TEST(BlendTreeWeights, ANodeWithoutItsParametersGivesItsChildrenNothing)
{
    struct Case
    {
        uint32_t blendType;
        uint32_t x, y;
        const char* why;
    };
    // The four cases fail in different places: an id that is not found for X, one for Y, an id
    // that is found with the wrong type, and a type with no rule of its own.
    const Case cases[] = {
        {kSimple1D, 99, kY, "a missing X parameter"},
        {kSimpleDirectional2D, kX, 99, "a missing Y parameter"},
        {kSimple1D, kFlag, kY, "a blend parameter that is not a float"},
        {7, kX, kY, "an unknown blend type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The faulty node follows a working one whose child weights are still in the scratch; its
        // own children must not take them.
        NodePlan good = Blend(kSimple1D, {1, 2});
        good.thresholds = {0, 1};
        // In the first tree the working root is node 0 and this node is its first child, so its
        // own leaves are nodes 3 and 4, clips 100 and 101.
        NodePlan bad = Blend(c.blendType, {3, 4});
        bad.thresholds = {0, 1};
        bad.x = c.x;
        bad.y = c.y;
        bad.positions = {{1, 0}, {0, 1}};
        StateMachineFixture f(OneTreePlan({good, bad, Leaf(102), Leaf(100), Leaf(101)}), {2, 2, 2});
        float length = 0;
        // At 0.5 between thresholds 0 and 1 the root gives half to the faulty node and half to
        // clip 102. The faulty half is lost, not shared out again, so clip 102 stays at 0.5 and
        // clips 100 and 101 must be absent.
        ExpectWeights(LeafWeights(f, 0.5f, 0.5f, &length), {{102, 0.5f}});
        EXPECT_FLOAT_EQ(length, 0.5f * 2);
        // As the root of its own tree the node needs new child indices, because its leaves now
        // follow directly.
        bad.children = {1, 2};
        StateMachineFixture alone(OneTreePlan({bad, Leaf(100), Leaf(101)}), {2, 2});
        ExpectWeights(LeafWeights(alone, 0.5f, 0.5f, &length), {});
        // The clips last 2 seconds, so the 1 cannot come from them; it stands in for a length of
        // 0.
        EXPECT_EQ(length, 1.0f) << "a tree without a weighted leaf lasts 1 second";
    }
}

TEST(BlendTreeWeights, StateLeavesCarryTheirFlagsOffsetsAndClips)
{
    struct Case
    {
        float leafDuration;
        float stateSpeed;
        bool leafMirror, stateMirror;
        bool expectedReverse, expectedMirror;
    };
    // A leaf plays in reverse when just one of its duration and the state's speed is negative, and
    // mirrored when just one of leaf and state asks for it. In the third row both pairs cancel
    // out, which gives false twice.
    const Case cases[] = {{1, 1, false, false, false, false},
                          {-1, 1, false, true, true, true},
                          {-1, -1, true, true, false, false},
                          {1, -2, true, false, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "duration " << c.leafDuration << " speed " << c.stateSpeed);
        NodePlan leaf = Leaf(300, c.leafDuration);
        leaf.mirror = c.leafMirror;
        leaf.cycleOffset = 0.125f;
        ControllerPlan plan = OneTreePlan({leaf});
        plan.stateMachines[0].states[0].speed = c.stateSpeed;
        plan.stateMachines[0].states[0].mirror = c.stateMirror;
        plan.stateMachines[0].states[0].cycleOffset = 0.25f;
        StateMachineFixture f(plan, {3});
        float length = 0;
        ExpectWeights(LeafWeights(f, 0, 0, &length), {{300, 1}});
        const LeafClipSet& clips = f.output->m_Current.m_LeafSets[0];
        EXPECT_EQ(bool(clips.m_Reverse[0]), c.expectedReverse);
        EXPECT_EQ(bool(clips.m_Mirror[0]), c.expectedMirror);
        // The leaf's 0.125 and the state's 0.25 add up.
        EXPECT_FLOAT_EQ(clips.m_CycleOffsets[0], 0.375f);
        EXPECT_EQ(clips.m_ClipIndices[0], 0u);
        // The negative duration shortens nothing: its size scales the 3-second clip and its sign
        // sets just the direction. A state speed of -2 leaves the result at 3.
        EXPECT_FLOAT_EQ(length, 3 * std::fabs(c.leafDuration)) << "the length before the state's speed";
    }
}

TEST(BlendTreeWeights, ALeafMissingFromTheClipListDropsTheLeavesAfterIt)
{
    NodePlan directional = Blend(kSimpleDirectional2D, {1, 2, 3});
    directional.positions = {{1, 0}, {0, 1}, {-1, 0}};
    StateMachineFixture f(OneTreePlan({directional, Leaf(100), Leaf(101), Leaf(102)}), {1, 1, 1});
    // (0, 0) without a centre child: a third each; all three play.
    ExpectWeights(LeafWeights(f, 0, 0), {{100, 1 / 3.0f}, {101, 1 / 3.0f}, {102, 1 / 3.0f}});
    // The list no longer names the second leaf: it and the third are dropped.
    const LeafInfoConstant& info = f.State(0).m_LeafInfoArray.Get()[0];
    // The leaf still asks for clip 101, but the search through the list cannot find it.
    info.m_IDArray[1] = 999;
    // The first leaf keeps its third and is not scaled up. Clip 102 is still in the list and is
    // lost all the same, since the walk over the leaves ends at the one not found.
    ExpectWeights(LeafWeights(f, 0, 0), {{100, 1 / 3.0f}});
}

TEST(BlendTreeWeights, AStateBlendsTheLengthsOfItsMotionSets)
{
    // Motion set weights w0 = 1 and w1 = 0.25 over trees of 2 s and 4 s: 0.75·2 + 0.25·4.
    ControllerPlan plan = OneTreePlan({Leaf(200)}, 2);
    // Replaces the single tree by one for each of the two motion sets, as the state needs a tree
    // per set.
    plan.stateMachines[0].states[0].trees = {{Leaf(200)}, {Leaf(201)}};
    StateMachineFixture f(plan, {2, 4});
    const float motionSetWeights[2] = {1, 0.25f};
    const float length =
        EvaluateStateClipSets(f.State(0), f.output->m_Current, *f.scratch->m_BlendTrees, 2,
                              *f.controller->m_Values, *f.values, motionSetWeights, 1, *f.set);
    // A later motion set takes its share from the earlier one: 1 is cut to 0.75 by the second
    // weight, so the state lasts 1.5 + 1 = 2.5 seconds.
    EXPECT_FLOAT_EQ(length, (1 * (1 - 0.25f)) * 2 + 0.25f * 4);
    EXPECT_EQ(f.output->m_Current.m_LeafSets[0].m_Count, 1u);
    EXPECT_EQ(f.output->m_Current.m_LeafSets[1].m_Count, 1u);
    // Clip indices run on across the trees of a state: clip 200 is 0, and clip 201, the first leaf
    // of the second tree, is 1.
    EXPECT_EQ(f.output->m_Current.m_LeafSets[1].m_ClipIndices[0], 1u);
}
