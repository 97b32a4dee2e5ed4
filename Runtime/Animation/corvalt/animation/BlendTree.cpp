/*
 * Turns blend parameters into weighted lists of clips for a state. EvaluateStateClipSets runs one
 * tree per motion set; EvaluateBlendTree resets the output and lets EvaluateBlendTreeNodes walk
 * the node array once, handing each parent's weight down in the shares that
 * ComputeBlendChildWeights finds for the node's blend type. The walk depends on children standing
 * after their parents, and its scratch buffers come from the caller and are reused from node to
 * node. Parameter reads can be logged on the way, and the cache record becomes usable only if that
 * log is complete.
 */
#include "Runtime/Animation/corvalt/animation/BlendTree.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace corvalt::animation
{
namespace
{
// A dot product must exceed this to select a neighbour. The directions are unit vectors, so a dot
// product this low needs a blend point about 100000 or more away from the origin.
constexpr float kDirectionalBestStart = -100000.0f;

bool IsBlendOrigin(float x, float y)
{
    return x == 0 && y == 0;
}

// Every child the same share: what the directional types give when no direction decides.
void ShareEqually(float* childWeights, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = 1.0f / float(count);
}

// The smallest of start and each neighbour's band; a band not above 0 leaves no weight.
template <class Band>
float GradientBandWeight(float start, const BlobArray<uint32_t>& neighbours, Band&& band)
{
    // Bands of 0.8 and 0.3 with a start of 1 give 0.3. Without neighbours the start itself is the
    // weight.
    float weight = start;
    for (uint32_t k = 0; k < neighbours.Size(); ++k)
    {
        const float h = band(neighbours[k]);
        // Written as a negation so that a NaN band also ends in 0.
        if (!(h > 0))
            return 0;
        weight = std::min(weight, h);
    }
    return weight;
}

// Weights divided by their sum; without a positive sum every child gets an equal share.
void NormalizeChildWeights(float* w, uint32_t count)
{
    float sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += w[i];
    // The negated test catches a NaN sum as well as zero and negative ones. An infinite sum is
    // refused too, since dividing by it would give zeros or NaN. Weights 0.6, 0.3 and 0.3 become
    // 0.5, 0.25 and 0.25.
    if (!(sum > 0) || !std::isfinite(sum))
    {
        ShareEqually(w, count);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        w[i] /= sum;
}

// Whether the two-dimensional data holds what count children need.
bool Blend2dDataFits(const Blend2dDataConstant& data, uint32_t count)
{
    // The pair tables are count by count. The product is taken in 64 bits because 70000 children
    // already need 4.9 billion entries, more than 32 bits can express.
    const uint64_t pairs = uint64_t(count) * count;
    if (data.m_ChildPositionArray.Size() < count || data.m_ChildMagnitudeArray.Size() < count ||
        data.m_ChildPairVectorArray.Size() < pairs || data.m_ChildPairAvgMagInvArray.Size() < pairs ||
        data.m_ChildNeighborListArray.Size() < count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Neighbour numbers later index the positions and the pair tables without further checks,
        // so one out of range rejects the whole node.
        const BlobArray<uint32_t>& neighbours = data.m_ChildNeighborListArray[i].m_NeighborArray;
        for (uint32_t k = 0; k < neighbours.Size(); ++k)
            if (neighbours[k] >= count)
                return false;
    }
    return true;
}

// The float value of a blend parameter; false when it is missing or not a float parameter.
bool ReadBlendParameter(const BlendTreeInput& input, uint32_t id, float& value)
{
    // Nothing is written to value on a failure, and nothing is logged.
    if (input.m_Parameters == nullptr || input.m_Values == nullptr)
        return false;
    const int32_t index = input.m_Parameters->FindValueIndex(id);
    if (index < 0)
        return false;
    const ValueConstant& parameter = input.m_Parameters->m_ValueArray[uint32_t(index)];
    const BlobArray<float>& floats = input.m_Values->m_FloatValues;
    if (parameter.m_Type != kFloatType || parameter.m_Index >= floats.Size() || floats.Begin() == nullptr)
        return false;
    value = floats[parameter.m_Index];
    if (BlendParameterReads* reads = input.m_Reads)
    {
        // Each successful read logs the value's slot and exact bits, and reading a parameter twice
        // logs it twice. When the log is full the value is still returned, but m_Full marks the
        // record as incomplete.
        if (reads->m_Count < BlendParameterReads::kCapacity)
        {
            reads->m_Slots[reads->m_Count] = parameter.m_Index;
            reads->m_Bits[reads->m_Count++] = std::bit_cast<uint32_t>(value);
        }
        else
            reads->m_Full = true;
    }
    return true;
}

// The result is stop minus start without the node's own factor; a missing clip counts as length 0,
// so its leaf keeps its weight but adds no duration.
float LeafClipLength(const AnimationSet& set, uint32_t clip)
{
    if (clip >= set.m_ClipCount || set.m_Clips == nullptr || set.m_Clips[clip].m_Clip == nullptr)
        return 0;
    const ClipMuscleConstant& constant = *set.m_Clips[clip].m_Clip;
    return constant.m_StopTime - constant.m_StartTime;
}
} // namespace

float Blend1dChildWeight(const float* t, uint32_t count, uint32_t i, float x)
{
    float weight;
    if (t[i] > x)
    {
        if (i == 0)
            weight = 1;
        else if (t[i - 1] > x)
            weight = 0;
        else
            weight = (x - t[i - 1]) / (t[i] - t[i - 1]);
    }
    else if (i == count - 1)
        weight = 1;
    else if (t[i + 1] < x)
        weight = 0;
    else
        // Two equal thresholds at x: the later child takes it all.
        weight = t[i + 1] == t[i] ? 0.0f : (t[i + 1] - x) / (t[i + 1] - t[i]);
    // Infinite thresholds can make the quotient NaN or infinite; such a child gets no weight.
    return std::isfinite(weight) ? weight : 0.0f;
}

void ComputeBlend1dWeights(const Blend1dDataConstant& data, float* childWeights, uint32_t count, float x)
{
    const float* t = data.m_ChildThresholdArray.Begin();
    if (count == 0 || data.m_ChildThresholdArray.Size() < count || t == nullptr)
    {
        std::fill(childWeights, childWeights + count, 0.0f);
        return;
    }
    const float low = t[0], high = t[count - 1];
    // Values outside the range are moved to its ends, so with thresholds 0, 1, 3 an x of 5 plays
    // the last child alone. NaN would pass through the comparisons, so it is mapped to the low end
    // explicitly.
    x = std::isnan(x) ? low : std::max(low, std::min(x, high));
    for (uint32_t i = 0; i < count; ++i)
        childWeights[i] = Blend1dChildWeight(t, count, i, x);
}

// Expresses the blend point as a mix of the nearest child direction on either side of it, and
// leaves the rest to the centre child. The positions must cover count children, which
// Blend2dDataFits establishes for the caller in this file.
void ComputeSimpleDirectional2dWeights(const Blend2dDataConstant& data, float* w, uint32_t count, float x,
                                       float y)
{
    std::fill(w, w + count, 0.0f);
    if (count == 0)
        return;
    if (count == 1)
    {
        w[0] = 1;
        return;
    }
    const BlendVector2* p = data.m_ChildPositionArray.Begin();
    // The origin has no direction to compare, so it is settled first: the first child at the
    // origin takes everything.
    if (IsBlendOrigin(x, y))
    {
        for (uint32_t i = 0; i < count; ++i)
            if (IsBlendOrigin(p[i].x, p[i].y))
            {
                w[i] = 1;
                return;
            }
        ShareEqually(w, count);
        return;
    }
    int32_t centre = -1, c = -1, a = -1;
    float bestC = kDirectionalBestStart, bestA = kDirectionalBestStart;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (IsBlendOrigin(p[i].x, p[i].y))
        {
            if (centre != -1)
                return; // two centre children: all weights 0
            centre = int32_t(i);
            continue;
        }
        const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        const float ux = p[i].x / length, uy = p[i].y / length;
        const float dot = ux * x + uy * y;
        // The sign tells the side: positive when the blend point lies counterclockwise of the
        // child. Each side keeps the child with the largest dot product, the one closest in angle.
        // A child exactly in line, cross 0, falls to the second group.
        const float cross = ux * y - uy * x;
        if (cross > 0)
        {
            if (dot > bestC)
                bestC = dot, c = int32_t(i);
        }
        else if (dot > bestA)
            bestA = dot, a = int32_t(i);
    }
    // Stays 1 when one side has no child or the two neighbours are in line, so the whole weight
    // then goes to the centre.
    float centreWeight = 1;
    if (c != -1 && a != -1)
    {
        const BlendVector2 pc = p[c], pa = p[a];
        const float det = pc.x * pa.y - pc.y * pa.x;
        // Opposite neighbours span no area: the blend point gets no direction from them.
        if (det != 0 && std::isfinite(det))
        {
            // Solves wc * pc + wa * pa = (x, y) by Cramer's rule. With pc = (1, 0), pa = (0, 1)
            // and the point (0.5, 0.25), wc is 0.5, wa is 0.25 and the centre keeps 0.25.
            float wc = (pa.y * x - pa.x * y) / det;
            float wa = (pc.x * y - pc.y * x) / det;
            centreWeight = 1 - wc - wa;
            if (centreWeight < 0)
            {
                // The point lies beyond the line through the two neighbours, so their weights are
                // scaled back to a sum of 1: at (1, 1) in the example above, 1 and 1 become 0.5
                // and 0.5.
                const float sum = wc + wa;
                wc /= sum;
                wa /= sum;
                centreWeight = 0;
            }
            else if (centreWeight > 1)
            {
                // The two weights have a negative sum, so the neighbours do not enclose the
                // point's direction and are dropped in favour of the centre.
                wc = wa = 0;
                centreWeight = 1;
            }
            w[c] = wc;
            w[a] = wa;
        }
    }
    // Without a centre child its weight is spread over all children, the two neighbours included.
    // In the example above with just those two children, 0.25 adds 0.125 to each, giving 0.625 and
    // 0.375.
    if (centre != -1)
        w[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < count; ++i)
            w[i] += centreWeight / float(count);
}

// Gives each child the tightest bound that its neighbours set along the stored pair vectors, then
// normalizes. At a child's own position the offset is zero, so with finite pair data each band is
// 1 and so is its weight before normalizing.
void ComputeFreeformCartesian2dWeights(const Blend2dDataConstant& data, float* w, uint32_t count, float x,
                                       float y)
{
    const BlendVector2* p = data.m_ChildPositionArray.Begin();
    for (uint32_t i = 0; i < count; ++i)
    {
        const float vx = x - p[i].x, vy = y - p[i].y;
        w[i] = GradientBandWeight(1, data.m_ChildNeighborListArray[i].m_NeighborArray,
                                  [&](uint32_t j)
                                  {
                                      // A child listed as its own neighbour sets no bound.
                                      if (j == i)
                                          return 1.0f;
                                      // Pair tables are indexed by neighbour row and child column:
                                      // with 3 children, j = 2 and i = 1 read entry 7.
                                      const BlendVector2& pair = data.m_ChildPairVectorArray[j * count + i];
                                      return 1 - (vx * pair.x + vy * pair.y) *
                                                     data.m_ChildPairAvgMagInvArray[j * count + i];
                                  });
    }
    // Stored pair data need not be consistent: a sum that is not positive is shared equally.
    NormalizeChildWeights(w, count);
}

// The band between child i and neighbour j in angle and magnitude instead of x and y. polar must
// already be filled for both children, since a child at the origin borrows the neighbour's angle.
// With px = 0.5, pair.y = 0 and alpha = 0.25, halfway round, the result is 1 - 0.125 / 0.25 = 0.5.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const float (*polar)[2], uint32_t count,
                                    uint32_t i, uint32_t j, float x, float y)
{
    const BlendVector2& pair = data.m_ChildPairVectorArray[j * count + i];
    const float inverseMagnitude = data.m_ChildPairAvgMagInvArray[j * count + i];
    const BlendVector2& pi = data.m_ChildPositionArray[i];
    const BlendVector2& pj = data.m_ChildPositionArray[j];
    // The cases below replace an angle that has no meaning. A child at the origin has no
    // direction, so the other child's angle to the blend point stands in for the pair's. A blend
    // point at the origin has none either, so alpha takes the pair's own angle.
    float px = pair.x, alpha = polar[i][0];
    if (IsBlendOrigin(pi.x, pi.y))
        px = polar[j][0];
    else if (IsBlendOrigin(pj.x, pj.y))
        px = polar[i][0];
    else if (pair.x == 0 || IsBlendOrigin(x, y))
        alpha = pair.x;
    const float denominator = px * px + pair.y * pair.y;
    // A pair of no extent sets no bound.
    if (!(denominator > 0))
        return 1;
    return 1 - (px * alpha + pair.y * inverseMagnitude * polar[i][1]) / denominator;
}

// Runs in two passes because the pair weights of child i also read the polar row of its
// neighbours. polar needs count rows; row i holds the signed angle from child i to the blend point
// and the difference of their magnitudes.
void ComputeFreeformDirectional2dWeights(const Blend2dDataConstant& data, float* w, float (*polar)[2],
                                         uint32_t count, float x, float y)
{
    const BlendVector2* p = data.m_ChildPositionArray.Begin();
    const float blendLength = std::sqrt(x * x + y * y);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float magnitude = data.m_ChildMagnitudeArray[i];
        if (IsBlendOrigin(x, y))
            polar[i][0] = 0, polar[i][1] = -magnitude;
        else if (IsBlendOrigin(p[i].x, p[i].y))
            polar[i][0] = 0, polar[i][1] = blendLength - magnitude;
        else
        {
            const float childLength = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
            // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. A
            // NaN quotient passes through the clamp and is turned into angle 0 on the next line.
            const float cosine =
                std::clamp((p[i].x * x + p[i].y * y) / (blendLength * childLength), -1.0f, 1.0f);
            float angle = std::acos(std::isnan(cosine) ? 1.0f : cosine);
            // acos loses the side, and the cross product restores it: child (1, 0) and point (0,
            // -1) give a cross product of -1 and so an angle of minus a quarter turn.
            if (p[i].x * y - p[i].y * x < 0)
                angle = -angle;
            polar[i][0] = angle;
            polar[i][1] = blendLength - magnitude;
        }
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // The start falls in steps, as the angle is cut to whole radians: 0.9 gives 1, 1.5 gives
        // about 0.68 and 3.1 about 0.05.
        const float start = 1 - std::fabs(std::trunc(polar[i][0])) / std::numbers::pi_v<float>;
        w[i] = GradientBandWeight(start, data.m_ChildNeighborListArray[i].m_NeighborArray,
                                  [&](uint32_t j)
                                  { return FreeformDirectionalPairWeight(data, polar, count, i, j, x, y); });
    }
    NormalizeChildWeights(w, count);
}

// childWeights must have room for all children of the node. Each check that fails leaves the zeros
// written at the start, so unusable data silences the children instead of sharing the weight among
// them.
void ComputeBlendChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                              float* childWeights, float x, float y)
{
    const uint32_t count = node.m_ChildIndices.Size();
    std::fill(childWeights, childWeights + count, 0.0f);
    if (node.m_BlendType == kSimple1D)
    {
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
            ComputeBlend1dWeights(*data, childWeights, count, x);
        return;
    }
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    // Data is validated before any formula runs, because the formulas index the tables unchecked.
    // Types above kFreeformCartesian2D stop here, so the last branch needs no test of its own.
    if (node.m_BlendType > kFreeformCartesian2D || data == nullptr || !Blend2dDataFits(*data, count))
        return;
    if (node.m_BlendType == kSimpleDirectional2D)
        ComputeSimpleDirectional2dWeights(*data, childWeights, count, x, y);
    else if (node.m_BlendType == kFreeformDirectional2D)
    {
        if (workspace.m_Pairs != nullptr)
            ComputeFreeformDirectional2dWeights(*data, childWeights, workspace.m_Pairs, count, x, y);
    }
    else
        ComputeFreeformCartesian2dWeights(*data, childWeights, count, x, y);
}

uint32_t EvaluateBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeInput& input,
                                BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                const AnimationSet& set, uint32_t indexOffset)
{
    // Nodes beyond the workspace are not visited, as they would have no weight slot.
    const uint32_t nodeCount = std::min(tree.m_NodeArray.Size(), workspace.m_NodeCount);
    if (nodeCount == 0 || workspace.m_NodeWeights == nullptr || workspace.m_ChildWeights == nullptr)
        return 0;
    float* nodeWeights = workspace.m_NodeWeights;
    // Nodes no parent reaches weigh nothing, whatever an earlier tree left.
    std::fill(nodeWeights, nodeWeights + nodeCount, 0.0f);
    // The root carries the full weight, and each level multiplies: a child with share 0.4 under a
    // node of weight 0.5 gets 0.2.
    nodeWeights[0] = 1;
    uint32_t leaves = 0, leafOrdinal = 0;
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        if (node.m_ClipID == kNoClipID)
        {
            const uint32_t children = node.m_ChildIndices.Size();
            if (children == 0)
                continue;
            // One buffer serves all nodes, so its shares must be passed to the children before the
            // next node is evaluated.
            float* childWeights = workspace.m_ChildWeights;
            // Without its parameters, or with more children than the scratch holds, a node's
            // children weigh nothing.
            float x = 0, y = 0;
            const bool is2d = node.m_BlendType != kSimple1D;
            // The order matters: the size test comes first, so a node too large for the scratch
            // logs no parameter read, and y is looked up only after x was found.
            const bool known = children <= workspace.m_NodeCount &&
                               ReadBlendParameter(input, node.m_BlendEventID, x) &&
                               (!is2d || ReadBlendParameter(input, node.m_BlendEventYID, y));
            if (!known)
                continue; // its children keep the weight 0 they started with
            ComputeBlendChildWeights(node, workspace, childWeights, x, y);
            for (uint32_t c = 0; c < children; ++c)
            {
                const uint32_t child = node.m_ChildIndices[c];
                // A child comes after its parent; one that does not is never visited again.
                if (child > n && child < nodeCount)
                    nodeWeights[child] = childWeights[c] * nodeWeights[n];
            }
            continue;
        }
        // Counted before the weight test, so that leaves without weight still use up their place
        // in the clip table. If the first leaf weighs 0, the second still reads the clip at
        // indexOffset + 1.
        const uint32_t ordinal = leafOrdinal++;
        const float weight = nodeWeights[n];
        // Leaves beyond the capacity are dropped together with their share of the duration.
        if (!(weight > 0) || leaves >= output.m_Capacity || output.m_Leaves == nullptr)
            continue;
        // The node's factor scales the clip length, and a negative result marks reversed playback:
        // length 2 with factor -0.5 gives -1, so the leaf is reversed and adds 1 times its weight
        // to the duration.
        const float length = LeafClipLength(set, indexOffset + ordinal) * node.m_Duration;
        output.m_Leaves[leaves++] = {weight, node.m_ClipID, length < 0, node.m_Mirror, node.m_CycleOffset};
        output.m_Duration += std::fabs(length) * weight;
    }
    return leaves;
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet& set, uint32_t indexOffset)
{
    // Every slot is marked unused first, as readers take the first kNoClipID as the end of the
    // list.
    for (uint32_t i = 0; output.m_Leaves != nullptr && i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipID = kNoClipID;
    // The walk only adds to the duration, so it must start from 0.
    output.m_Duration = 0;
    if (tree.m_NodeArray.Size() != 0 &&
        EvaluateBlendTreeNodes(tree, input, output, workspace, set, indexOffset) != 0)
        return;
    // Without a weighted leaf the duration is 1 rather than 0. Leaves whose clips have no length
    // return above and keep the 0.
    output.m_Duration = 1;
}

// Returns the length blended over the motion sets; weight scales the clip weights but not this
// length. Clips are appended behind what each LeafClipSet already counts, so the caller resets
// m_Count and provides room for the new leaves.
float EvaluateStateClipSets(const StateConstant& state, StateBlendOutput& output,
                            BlendTreeScratchSet& scratch, uint32_t motionSetCount,
                            const ValueArrayConstant& parameters, const ValueArray& values,
                            const float* motionSetWeights, float weight, const AnimationSet& set,
                            StateClipSetCache* cache)
{
    const int32_t* treeIndices = state.m_BlendTreeConstantIndexArray.Get();
    const LeafInfoConstant* leafInfos = state.m_LeafInfoArray.Get();
    uint32_t count = std::min({motionSetCount, state.m_MotionSetCount, scratch.m_Count});
    if (treeIndices == nullptr || leafInfos == nullptr || output.m_LeafSets == nullptr ||
        scratch.m_Inputs == nullptr || scratch.m_Outputs == nullptr || scratch.m_Workspaces == nullptr)
        count = 0;
    BlendParameterReads* reads = nullptr;
    if (cache != nullptr)
    {
        // The record is invalid from here on and becomes valid only at the end, so it cannot pair
        // the previous state with the new reads.
        cache->m_State = nullptr;
        cache->m_Reads = {};
        cache->m_EvaluatedTrees = 0;
        reads = &cache->m_Reads;
    }
    float length = 0;
    for (uint32_t k = 0; k < count; ++k)
    {
        const BlendTreeConstant* tree = StateTreeOf(state, k);
        BlendTreeInput* input = scratch.m_Inputs[k];
        BlendTreeOutput* treeOutput = scratch.m_Outputs[k];
        BlendTreeWorkspace* workspace = scratch.m_Workspaces[k];
        // A skipped motion set adds no length, and its bit in m_EvaluatedTrees stays 0.
        if (tree == nullptr || input == nullptr || treeOutput == nullptr || workspace == nullptr)
            continue;
        input->m_Parameters = &parameters;
        input->m_Values = &values;
        input->m_Reads = reads;
        const LeafInfoConstant& info = leafInfos[k];
        EvaluateBlendTree(*tree, *input, *treeOutput, *workspace, set, info.m_IndexOffset);

        LeafClipSet& clips = output.m_LeafSets[k];
        uint32_t searchFrom = 0;
        for (uint32_t l = 0; l < treeOutput->m_Capacity; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput->m_Leaves[l];
            if (leaf.m_ClipID == kNoClipID)
                break;
            // The count moves on only after the clip is found below. An entry written for an
            // unmatched leaf is therefore overwritten by the next one.
            const uint32_t c = clips.m_Count;
            if (clips.m_ClipIndices == nullptr || clips.m_Weights == nullptr || clips.m_Reverse == nullptr ||
                clips.m_Mirror == nullptr || clips.m_CycleOffsets == nullptr)
                break;
            clips.m_Weights[c] = leaf.m_Weight * weight;
            // Two reversals cancel: a reversed leaf in a state of negative speed plays forwards.
            // Mirroring combines in the same way.
            clips.m_Reverse[c] = leaf.m_Reverse != (state.m_Speed < 0);
            clips.m_Mirror[c] = state.m_Mirror != leaf.m_Mirror;
            clips.m_CycleOffsets[c] = leaf.m_CycleOffset + state.m_CycleOffset;
            // Leaves come in the ID list's order: the search goes on after the last match.
            const BlobArray<uint32_t>& ids = info.m_IDArray;
            // Resuming after the last match keeps repeated clips apart: in the list 7, 9, 7 two
            // leaves with ID 7 find positions 0 and 2. An ID that is not found uses up the list,
            // so later leaves of this tree find nothing either.
            while (searchFrom < ids.Size() && ids[searchFrom] != leaf.m_ClipID)
                ++searchFrom;
            if (searchFrom < ids.Size())
            {
                clips.m_ClipIndices[c] = info.m_IndexOffset + searchFrom;
                clips.m_Count = c + 1;
                ++searchFrom;
            }
        }
        // Detached so that a later evaluation with this input does not write into the caller's
        // cache.
        input->m_Reads = nullptr;
        length += MotionSetShare(state, k, count, motionSetWeights) * treeOutput->m_Duration;
        // The bound keeps the shift and the duration array within the motion sets the cache can
        // record.
        if (cache != nullptr && k < StateClipSetCache::kMotionSets)
        {
            cache->m_EvaluatedTrees |= 1u << k;
            cache->m_TreeDurations[k] = treeOutput->m_Duration;
        }
    }
    // Setting m_State is what marks the record as filled. That is withheld when there are more
    // trees than the cache holds or when a parameter read was not logged, since a comparison of
    // the logged values would then miss a change. The record stores addresses, so it is meaningful
    // only while those objects live.
    if (cache != nullptr && count <= StateClipSetCache::kMotionSets && !cache->m_Reads.m_Full)
    {
        cache->m_State = &state;
        cache->m_LeafSets = output.m_LeafSets;
        cache->m_Set = &set;
        cache->m_Parameters = &parameters;
        cache->m_Values = &values;
        cache->m_MotionSetCount = motionSetCount;
        cache->m_TreeCount = count;
        cache->m_Weight = weight;
    }
    return length;
}
} // namespace corvalt::animation
