/*
 * Reads a muscle clip's human channels into transforms and poses, then weights, adds, subtracts
 * and mirrors those poses. Every read goes through the clip's index array, which turns a channel
 * slot into a curve number, negative when the clip lacks that channel. The templates own this slot
 * layout and take a reader that supplies a curve's value, so live sampling, an already sampled
 * output and the clip's start values share one decoding. The pose arithmetic works on whole
 * records and leaves look-at and goal weights out of its calculations.
 */
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "Runtime/Animation/corvalt/animation/ClipValues.h"

#include <algorithm>
#include <utility>

namespace corvalt::animation
{
namespace
{
// Left legs take muscles 18 to 25 and right legs 26 to 33; left arms then take 34 to 42 and right
// arms 43 to 51. Mirroring relies on each side's block following the other directly and listing
// its muscles in the same order.
constexpr uint32_t kLegMuscleFirst = 18, kLegMuscleCount = 8;
constexpr uint32_t kArmMuscleFirst = 34, kArmMuscleCount = 9;
// Spine and head muscles have no partner on the other side, so mirroring keeps them in place and
// flips the sign of those marked -1.
constexpr float kSpineMirrorSigns[6] = {1, -1, -1, 1, -1, -1};
constexpr float kHeadMirrorSigns[12] = {1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};

// An xform from the seven channels at firstSlot (translation, then rotation), read by channel.
template <class ReadCurve>
xform ReadChannelXform(const ClipMuscleConstant& clip, uint32_t translationSlot, uint32_t rotationSlot,
                       ReadCurve&& read)
{
    auto channel = [&](uint32_t slot, float missing)
    {
        // Each channel is looked up by itself, so a clip may have a curve for t.y alone and still
        // get 0 for t.x and t.z.
        const int32_t curve = clip.m_IndexArray[slot];
        return curve < 0 ? missing : read(uint32_t(curve), missing);
    };
    xform x;
    x.t = {channel(translationSlot, 0), channel(translationSlot + 1, 0), channel(translationSlot + 2, 0), 0};
    // The four components are read independently and need not form a unit quaternion, hence the
    // normalizing. The default of 1 for w makes a rotation without curves the identity.
    x.q = NormalizeRotation({channel(rotationSlot, 0), channel(rotationSlot + 1, 0),
                             channel(rotationSlot + 2, 0), channel(rotationSlot + 3, 1)});
    return x;
}

template <class ReadCurve>
void ReadHumanPoseChannels(const ClipMuscleConstant& clip, HumanPose& pose, ReadCurve&& read)
{
    auto channel = [&](uint32_t slot)
    {
        const int32_t curve = clip.m_IndexArray[slot];
        return curve < 0 ? 0.0f : read(uint32_t(curve), 0.0f);
    };
    // The reader is handed on as an lvalue because it is called again for the goals and muscles
    // below; forwarding it could leave it moved from.
    pose.m_RootX = ReadChannelXform(clip, kRootTSlot, kRootQSlot, read);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        // Goal 2, for example, starts at 14 + 7 * 2 = 28: translation in slots 28 to 30, rotation
        // in 31 to 34.
        const uint32_t first = kGoalSlot + kGoalSlotStride * g;
        const xform goal = ReadChannelXform(clip, first, first + 3, read);
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (uint32_t m = 0; m < HumanPose::kDoFCount; ++m)
        pose.m_DoFArray[m] = channel(kBodyMuscleSlot + m);
    for (uint32_t f = 0; f < HandPose::kDoFCount; ++f)
    {
        pose.m_LeftHandPose.m_DoFArray[f] = channel(kLeftFingerSlot + f);
        pose.m_RightHandPose.m_DoFArray[f] = channel(kRightFingerSlot + f);
    }
}

// A clip without curves samples nothing; its channels read as missing.
xform SampleChannelXform(const ClipMuscleConstant& clip, ClipMemory& memory, float time,
                         uint32_t translationSlot, uint32_t rotationSlot)
{
    const Clip* curves = clip.m_Clip.Get();
    return ReadChannelXform(clip, translationSlot, rotationSlot,
                            [&](uint32_t curve, float missing) {
                                return curves != nullptr ? EvaluateClipCurve(*curves, time, memory, curve)
                                                         : missing;
                            });
}

// Expresses a in b's frame: the offset between them is turned back by b's rotation, and b's
// inverse is multiplied on the left. With b at (1, 0, 0) turned 90 degrees about y and a at (2, 0,
// 0), the offset (1, 0, 0) becomes (0, 0, 1).
xform SubtractXform(const xform& a, const xform& b)
{
    const float4 undo = math::quatConj(b.q);
    xform x;
    x.t = math::rotate(undo, a.t - b.t);
    x.q = math::normalize(math::quatMul(undo, a.q));
    return x;
}
} // namespace

xform GetMotionX(const ClipMuscleConstant& clip, ClipMemory& memory, float time)
{
    return SampleChannelXform(clip, memory, time, kMotionTSlot, kMotionQSlot);
}

xform GetRootX(const ClipMuscleConstant& clip, ClipMemory& memory, float time)
{
    return SampleChannelXform(clip, memory, time, kRootTSlot, kRootQSlot);
}

xform GetGoalX(const ClipMuscleConstant& clip, ClipMemory& memory, float time, uint32_t goal)
{
    // Goal 4 would start at slot 42, where the body muscles begin, so an index out of range yields
    // a default transform instead of muscle values read as a position.
    if (goal >= HumanPose::kGoalCount)
        return xform();
    const uint32_t first = kGoalSlot + kGoalSlotStride * goal;
    return SampleChannelXform(clip, memory, time, first, first + 3);
}

// One present channel among slots 0 to 6 is enough; the root translation slot serves as the end
// bound.
bool HasMotionCurves(const ClipMuscleConstant& clip)
{
    for (uint32_t slot = kMotionTSlot; slot < kRootTSlot; ++slot)
        if (clip.m_IndexArray[slot] != -1)
            return true;
    return false;
}

void GetHumanPose(const ClipMuscleConstant& clip, const float* values, uint32_t valueCount,
                  HumanPose& outPose)
{
    ReadHumanPoseChannels(clip, outPose,
                          [&](uint32_t curve, float missing)
                          { return curve < valueCount ? values[curve] : missing; });
}

// The deltas are indexed by the same curve numbers as a sampled output, so the first pose needs
// neither a time nor a clip memory.
void GetHumanPoseFromStartValues(const ClipMuscleConstant& clip, HumanPose& outPose)
{
    const BlobArray<ValueDelta>& deltas = clip.m_ValueArrayDelta;
    ReadHumanPoseChannels(clip, outPose,
                          [&](uint32_t curve, float missing)
                          { return curve < deltas.Size() ? deltas[curve].m_Start : missing; });
}

xform WeightXform(const xform& x, float w)
{
    xform weighted;
    weighted.t = x.t * w;
    weighted.q = WeightQuaternion(x.q, w);
    return weighted;
}

// Reflection across x = 0 keeps turns about x and reverses those about y and z. A position (2, 1,
// 0) becomes (-2, 1, 0).
xform MirrorXform(const xform& x)
{
    xform m = x;
    m.t.x = -x.t.x;
    m.q = {x.q.x, -x.q.y, -x.q.z, x.q.w};
    return m;
}

xform MirrorLimbXform(const xform& x, const float4& halfTurn)
{
    xform m = MirrorXform(x);
    // Multiplying on the right applies the half turn in the limb's own frame, leaving its position
    // alone.
    m.q = math::quatMul(m.q, halfTurn);
    return m;
}

void HumanPoseWeight(HumanPose& out, const HumanPose& in, float w)
{
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        out.m_GoalArray[g].m_X = WeightXform(in.m_GoalArray[g].m_X, w);
    // The combiner takes two poses, so in is passed twice and the second value ignored.
    CombineHumanMuscles(out, in, in, [w](float value, float) { return value * w; });
    out.m_RootX = WeightXform(in.m_RootX, w);
}

// Transforms are composed, so swapping a and b changes the result, while muscles are plain sums.
// Each element is read before its own slot is written, which lets out be a or b.
void HumanPoseAdd(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        out.m_GoalArray[g].m_X = math::compose(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    out.m_RootX = math::compose(a.m_RootX, b.m_RootX);
    CombineHumanMuscles(out, a, b, [](float x, float y) { return x + y; });
}

void HumanPoseSub(HumanPose& out, const HumanPose& a, const HumanPose& b)
{
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        out.m_GoalArray[g].m_X = SubtractXform(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    out.m_RootX = SubtractXform(a.m_RootX, b.m_RootX);
    CombineHumanMuscles(out, a, b, [](float x, float y) { return x - y; });
}

void HumanPoseMirror(HumanPose& out, const HumanPose& in)
{
    // Read everything exchanged before writing: out may be in.
    const staticvector<float, HumanPose::kDoFCount> muscles = in.m_DoFArray;
    const staticvector<float, HandPose::kDoFCount> leftFingers = in.m_LeftHandPose.m_DoFArray;
    const staticvector<float, HandPose::kDoFCount> rightFingers = in.m_RightHandPose.m_DoFArray;
    xform goals[HumanPose::kGoalCount];
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        goals[g] = in.m_GoalArray[g].m_X;
    // Look-at, goal weights and the hands' other fields keep their slots.
    if (&out != &in)
        out = in;

    for (uint32_t m = 0; m < 6; ++m)
        out.m_DoFArray[m] = muscles[m] * kSpineMirrorSigns[m];
    for (uint32_t m = 0; m < 12; ++m)
        out.m_DoFArray[6 + m] = muscles[6 + m] * kHeadMirrorSigns[m];
    for (uint32_t m = 0; m < kLegMuscleCount; ++m)
    {
        // Sides swap without a sign change: muscle 18 takes the old 26 and 26 the old 18. Both
        // come from the copy, since in place the first write would destroy the value the second
        // needs.
        out.m_DoFArray[kLegMuscleFirst + m] = muscles[kLegMuscleFirst + kLegMuscleCount + m];
        out.m_DoFArray[kLegMuscleFirst + kLegMuscleCount + m] = muscles[kLegMuscleFirst + m];
    }
    for (uint32_t m = 0; m < kArmMuscleCount; ++m)
    {
        out.m_DoFArray[kArmMuscleFirst + m] = muscles[kArmMuscleFirst + kArmMuscleCount + m];
        out.m_DoFArray[kArmMuscleFirst + kArmMuscleCount + m] = muscles[kArmMuscleFirst + m];
    }
    out.m_LeftHandPose.m_DoFArray = rightFingers;
    out.m_RightHandPose.m_DoFArray = leftFingers;
    // The root is still unmodified here, even when out is in, so it needs no copy beforehand.
    out.m_RootX = MirrorXform(in.m_RootX);
    // Feet turn half about y, hands half about z, after the mirror.
    const uint32_t exchanged[HumanPose::kGoalCount] = {1, 0, 3, 2};
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
    {
        // Goals 0 and 1 are the feet and 2 and 3 the hands, which selects the half turn. Goal 0 is
        // built from the saved goal 1, so overwriting goal 0 first does no harm to goal 1.
        out.m_GoalArray[g].m_X = MirrorLimbXform(goals[exchanged[g]], g < 2 ? kFootHalfTurn : kHandHalfTurn);
    }
}
} // namespace corvalt::animation
