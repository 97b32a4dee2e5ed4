/*
 * Bends a humanoid's local pose towards look-at and limb goals, with a global pose beside it to
 * measure positions and aims. The look-at comes first, since it moves the chest that the arms hang
 * from; then each limb is stretched, bent at its middle joint and aimed, and last the end bones
 * are rotated. Turns are made in global space and converted back, and the local pose is the
 * result. Changing a node leaves the global transforms below it out of date until their chain is
 * computed again.
 */
#include "Runtime/Animation/corvalt/human/HumanIK.h"

#include "Runtime/Animation/corvalt/Muscle.h"
#include "Runtime/Animation/corvalt/XformMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvalt::human
{
namespace
{
using skeleton::Skeleton;
using skeleton::SkeletonPose;

constexpr float kPi = std::numbers::pi_v<float>;

float Dot3(const float4& a, const float4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float4 Cross3(const float4& a, const float4& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float Length3(const float4& v)
{
    return std::sqrt(Dot3(v, v));
}

// The unit vector along v; false (and v left) for a vector too short to have a direction.
bool Direction(const float4& v, float4& out)
{
    const float length = Length3(v);
    // The negated comparison makes a NaN length fail too; an infinite one has no usable
    // reciprocal.
    if (!(length > 1e-12f) || !std::isfinite(length))
        return false;
    out = float4{v.x, v.y, v.z, 0} * (1.0f / length);
    return true;
}

float4 AxisAngle(const float4& unitAxis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(angle * 0.5f)};
}

// Any unit vector at right angles to the unit vector v.
float4 Perpendicular(const float4& v)
{
    const float4 other = std::fabs(v.x) < 0.9f ? float4{1, 0, 0, 0} : float4{0, 1, 0, 0};
    float4 out;
    Direction(Cross3(v, other), out);
    return out;
}

// The shortest turn carrying one unit direction onto another; half a turn about a perpendicular
// when they are opposite, which has no arc of its own.
float4 ShortestArc(const float4& from, const float4& to)
{
    const float cosine = Dot3(from, to);
    if (cosine < -0.999999f)
        return AxisAngle(Perpendicular(from), kPi);
    // The axis with 1 + cosine is the half-angle quaternion before normalising: from x to y it is
    // (0, 0, 1, 1), which is 90° about z.
    const float4 axis = Cross3(from, to);
    return math::normalize({axis.x, axis.y, axis.z, 1 + cosine});
}

// The normalised linear blend from a to b by t, a's sign first aligned with b's.
float4 Blend(float4 a, const float4& b, float t)
{
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0)
        a = a * -1.0f;
    return math::normalize(a * (1 - t) + b * t);
}

const skeleton::Axes* AxesOf(const Skeleton* skeleton, int32_t node)
{
    const int32_t id = skeleton->m_Node.Get()[node].m_AxesId;
    return id >= 0 && uint32_t(id) < skeleton->m_AxesCount ? &skeleton->m_AxesArray.Get()[id] : nullptr;
}

float4 BoneFrame(const Skeleton* skeleton, int32_t node, const float4& globalQ)
{
    const skeleton::Axes* axes = AxesOf(skeleton, node);
    return axes != nullptr ? math::normalize(math::quatMul(globalQ, axes->m_PostQ)) : math::normalize(globalQ);
}

// Turns the node's global rotation by the given rotation and takes its local rotation from it.
void TurnGlobal(const Skeleton* skeleton, int32_t node, const float4& turn, SkeletonPose* local, SkeletonPose* global)
{
    xform& x = global->m_X[uint32_t(node)];
    // Multiplying on the left applies the turn in global axes. The parent's global rotation must
    // be current for the local one to come out right, and the descendants' global transforms stay
    // behind until the caller refreshes them.
    x.q = math::normalize(math::quatMul(turn, x.q));
    skeleton::SkeletonPoseComputeLocalRotationChain(skeleton, global, local, node, node);
}

const float4& PositionOf(const SkeletonPose* global, int32_t node)
{
    return global->m_X[uint32_t(node)].t;
}

struct LimbChain
{
    HumanBone top, middle, end;
    float Human::*stretch;
};
// Indexed by the same goal number as m_GoalArray, so the order here must follow the goals' order.
// The member pointer lets legs and arms read their own stretch limit from the Human.
constexpr LimbChain kLimbs[HumanPose::kGoalCount] = {
    {kLeftUpperLeg, kLeftLowerLeg, kLeftFoot, &Human::m_LegStretch},
    {kRightUpperLeg, kRightLowerLeg, kRightFoot, &Human::m_LegStretch},
    {kLeftUpperArm, kLeftLowerArm, kLeftHand, &Human::m_ArmStretch},
    {kRightUpperArm, kRightLowerArm, kRightHand, &Human::m_ArmStretch},
};

// Turns the spine, chest, neck and head in that order, then the eyes. The weight vector holds the
// clamp in x, the body in y, the head in z and the eyes in w; a clamp alone starts nothing. Each
// body turn is measured anew at the head, after the lower bones have moved it, so a bone makes up
// part of what is still missing.
void LookAt(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global)
{
    const float4 w = pose->m_LookAtWeight;
    const float body = w.y, head = w.z, eyes = w.w;
    if (!(body > 0) && !(head > 0) && !(eyes > 0))
        return;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t headNode = human->m_HumanBoneIndex[kHead];
    const int32_t leftEye = human->m_HumanBoneIndex[kLeftEye], rightEye = human->m_HumanBoneIndex[kRightEye];
    const float4 headAxis{0, 1, 0, 0}, eyeAxis{-1, 0, 0, 0};
    const SkeletonPose* defaults = human->m_SkeletonPose.Get();
    auto lookOrigin = [&]
    {
        const xform& h = global->m_X[uint32_t(headNode)];
        if (leftEye == -1 || rightEye == -1 || defaults == nullptr)
            return h.t;
        const float4 mid = (defaults->m_X[uint32_t(leftEye)].t + defaults->m_X[uint32_t(rightEye)].t) * 0.5f;
        return h.t + math::rotate(h.q, h.s * float4{mid.x, mid.y, mid.z, 0});
    };
    auto headFrame = [&] { return BoneFrame(skeleton, headNode, global->m_X[uint32_t(headNode)].q); };

    float4 target = pose->m_LookAtPosition;
    if (headNode != -1)
    {
        // The target is clamped once, against the aim before any bone turns; clamping between
        // turns would measure from an already moved head and let the limit creep.
        float4 aim;
        if (Direction(math::rotate(headFrame(), headAxis) * -1.0f, aim))
            target = HumanClampLookAtTarget(lookOrigin(), aim, target, w.x);
    }

    struct LookBone
    {
        HumanBone bone;
        float weight;
        int passes;
    };
    // A head weight of 0.5 gives the neck 0.25 and the head 0.5 × 0.5 = 0.25 in each of its three
    // passes. Each pass can move the point between the eyes, so the next one is measured from a
    // new origin.
    const LookBone bodyBones[] = {{kSpine, 0.5f * body, 1}, {kChest, body, 1}, {kNeck, 0.5f * head, 1},
                                  {kHead, head * head, 3}};
    if (headNode != -1)
        for (const LookBone& b : bodyBones)
        {
            const int32_t node = human->m_HumanBoneIndex[b.bone];
            if (node == -1 || !(b.weight > 0))
                continue;
            for (int pass = 0; pass < b.passes; ++pass)
            {
                const float4 turn = HumanLookAtRotation(lookOrigin(), headFrame(), headAxis, target, b.weight);
                TurnGlobal(skeleton, node, turn, local, global);
                skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, headNode, node);
            }
        }
    if (!(eyes > 0))
        return;
    for (const int32_t eye : {leftEye, rightEye})
    {
        if (eye == -1)
            continue;
        const xform& x = global->m_X[uint32_t(eye)];
        const float4 turn = HumanLookAtRotation(x.t, BoneFrame(skeleton, eye, x.q), eyeAxis, target, eyes);
        TurnGlobal(skeleton, eye, turn, local, global);
        skeleton::SkeletonPoseComputeGlobalChain(skeleton, local, global, eye, eye);
    }
}
} // namespace

float4 HumanGetBoneFrame(const Human* human, int32_t node, const float4& globalQ)
{
    return BoneFrame(human->m_Skeleton.Get(), node, globalQ);
}

float4 HumanGetBoneRotationFromFrame(const Human* human, int32_t node, const float4& frame)
{
    const skeleton::Axes* axes = AxesOf(human->m_Skeleton.Get(), node);
    return axes != nullptr ? math::normalize(math::quatMul(frame, math::quatConj(axes->m_PostQ)))
                           : math::normalize(frame);
}

float4 HumanLookAtRotation(const float4& origin, const float4& frame, const float4& axis, const float4& target,
                           float weight)
{
    float4 aim, wanted;
    if (!Direction(math::rotate(frame, axis) * -1.0f, aim) || !Direction(target - origin, wanted))
        return {0, 0, 0, 1};
    const float4 arc = ShortestArc(aim, wanted);
    // The angle does not shrink in proportion to the weight: at 0.5 an arc of 90° becomes about
    // 53°, as the tangent of the half angle falls from 1 to 0.5. Weight 0 gives the identity and 1
    // the whole arc.
    return math::normalize({arc.x * weight, arc.y * weight, arc.z * weight, arc.w});
}

float4 HumanClampLookAtTarget(const float4& origin, const float4& aim, const float4& target, float c)
{
    c = std::clamp(c, 0.0f, 1.0f);
    const float4 offset = target - origin;
    const float distance = Length3(offset);
    if (!(c > 0) || !(distance > 0))
        return target;
    const float along = Dot3(offset, aim);
    const float angle = std::acos(std::clamp(along / distance, -1.0f, 1.0f));
    const float limit = (1 - c) * kPi;
    if (angle <= limit)
        return target;
    // With c = 0.5 the limit is 90°. A target at 135° gets a pull of (45 / 90)^0.5, about 0.71,
    // which moves its part along the aim from −0.71 to 0.5 of the distance and leaves it about 55°
    // off. One straight behind gets a pull of 1 and lands straight ahead.
    const float pull = c >= 1 ? 1.0f : std::pow((angle - limit) / (kPi - limit), 1 - c);
    return target + aim * ((distance - along) * pull);
}

void HumanLimbStretch(int32_t top, int32_t middle, int32_t end, const float4& target, float stretch,
                      SkeletonPose* localPose, const SkeletonPose* globalPose)
{
    if (!(stretch > 0))
        return;
    const float4 t = PositionOf(globalPose, top);
    const float length = Length3(PositionOf(globalPose, middle) - t) +
                         Length3(PositionOf(globalPose, end) - PositionOf(globalPose, middle));
    const float ratio = length > 0 ? Length3(target - t) / length : 0.0f;
    if (ratio <= 1 - stretch)
        return;
    // k runs from 0 at a ratio of 1 − stretch to 1 at 1 + stretch, and its square makes the
    // lengthening start gently. With stretch 0.05, a target at exactly the limb's length gives k =
    // 0.5 and a factor of 1.0125; at 1.05 lengths the factor is 1.05 and the limb just reaches.
    const float k = std::clamp((ratio - (1 - stretch)) / (2 * stretch), 0.0f, 1.0f);
    const float factor = 1 + stretch * k * k;
    for (const int32_t node : {middle, end})
    {
        // Scaling both local offsets lengthens both segments alike. The global pose is only read
        // here, so the caller must recompute the chain afterwards.
        float4& translation = localPose->m_X[uint32_t(node)].t;
        translation = float4{translation.x, translation.y, translation.z, 0} * factor;
    }
}

void HumanLimbSolve(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const float4& target,
                    float weight, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    // Taken before the slight bend below, since the weight blends from the pose as it came in.
    const float4 topStart = localPose->m_X[uint32_t(top)].q;
    const float4 middleStart = localPose->m_X[uint32_t(middle)].q;
    // A slight knee or elbow bend first gives a straight limb a plane to bend in.
    float4 dof = skeleton::SkeletonGetDoF(skeleton, localPose, middle);
    dof.y = 0;
    dof.z *= 0.9f;
    skeleton::SkeletonSetDoF(skeleton, localPose, dof, middle);
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, top);

    const float4 t = PositionOf(globalPose, top), m = PositionOf(globalPose, middle), e = PositionOf(globalPose, end);
    const float a = Length3(m - t), b = Length3(e - m), c = Length3(e - t), d = Length3(target - t);
    if (a > 0 && b > 0)
    {
        // The law of cosines gives the inner angle at the middle joint, now and for the wanted
        // distance. With a = b = 1, a joint at 90° and d = 1 want 60°, so it closes by 30°. The
        // clamp straightens the limb for a target beyond a + b and folds it for one nearer than |a
        // − b|.
        const float cosNow = std::clamp((a * a + b * b - c * c) / (2 * a * b), -1.0f, 1.0f);
        const float cosWant = std::clamp((a * a + b * b - d * d) / (2 * a * b), -1.0f, 1.0f);
        const float angle = std::acos(cosNow) - std::acos(cosWant);
        // A turn by the angle about (end − middle) × (top − middle) brings the joint from its angle to
        // the wanted one (a positive angle closes it).
        float4 axis;
        if (!Direction(Cross3(e - m, t - m), axis))
        {
            // A straight limb: bend about the middle bone's own bend axis, else any at right angles.
            const float4 bend = math::rotate(BoneFrame(skeleton, middle, globalPose->m_X[uint32_t(middle)].q),
                                             float4{0, 0, 1, 0});
            float4 along;
            Direction(e - t, along);
            if (!Direction(bend - along * Dot3(bend, along), axis))
                axis = Perpendicular(along);
        }
        TurnGlobal(skeleton, middle, AxisAngle(axis, angle), localPose, globalPose);
        // Weighted before the top bone is aimed, so that the aim below starts from where the
        // partly bent limb really puts its end.
        float4& middleQ = localPose->m_X[uint32_t(middle)].q;
        middleQ = Blend(middleStart, middleQ, weight);
    }

    skeleton::SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, top);
    float4 from, to;
    if (Direction(PositionOf(globalPose, end) - t, from) && Direction(target - t, to))
        TurnGlobal(skeleton, top, ShortestArc(from, to), localPose, globalPose);
    // The top bone goes most of the way even at a low weight: back by (1 − weight)⁴ only.
    const float back = (1 - weight) * (1 - weight) * (1 - weight) * (1 - weight);
    // At weight 0.5 back is 0.0625, so the top bone goes about 94% of the way while the middle
    // joint's blend is at half. The global pose does not receive this blend; whoever reads it next
    // has to recompute the chain.
    float4& topQ = localPose->m_X[uint32_t(top)].q;
    topQ = Blend(topQ, topStart, back);
}

void HumanGoalRotation(const Human* human, const HumanPose* pose, uint32_t goal, SkeletonPose* localPose,
                       SkeletonPose* globalPose)
{
    const LimbChain& limb = kLimbs[goal];
    const int32_t middle = human->m_HumanBoneIndex[limb.middle], end = human->m_HumanBoneIndex[limb.end];
    const float weight = pose->m_GoalArray[goal].m_WeightR;
    if (middle == -1 || end == -1 || !(weight > 0))
        return;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    skeleton::SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, 0);
    const float4 frame = BoneFrame(skeleton, end, globalPose->m_X[uint32_t(end)].q);
    const float4 wanted = math::slerp(frame, math::normalize(pose->m_GoalArray[goal].m_X.q), std::min(weight, 1.0f));
    // The change in the end bone's muscle frame, split into its twist about the frame's x axis and
    // the swing that remains.
    const float4 change = math::quatMul(math::quatConj(frame), wanted);
    const float twistLength = std::sqrt(change.x * change.x + change.w * change.w);
    // For a half turn about an axis at right angles to x both parts are 0 and the twist is
    // undefined; the end bone then takes the whole change.
    if (twistLength > 1e-6f)
    {
        // A change of (0.5, 0, 0, 0.866) gives 30° from atan2 and so a twist of 60°.
        const float twist = 2 * std::atan2(change.x / twistLength, change.w / twistLength);
        float4 middleX;
        if (Direction(math::rotate(BoneFrame(skeleton, middle, globalPose->m_X[uint32_t(middle)].q),
                                   float4{1, 0, 0, 0}),
                      middleX))
        {
            TurnGlobal(skeleton, middle, AxisAngle(middleX, twist), localPose, globalPose);
            // The end's local rotation is taken below relative to its parent's global one, which
            // must already include the twist.
            skeleton::SkeletonPoseComputeGlobalRotationChain(skeleton, localPose, globalPose, end, middle);
        }
    }
    // The swing, and whatever twist the middle bone's axis could not carry, goes to the end bone.
    globalPose->m_X[uint32_t(end)].q = HumanGetBoneRotationFromFrame(human, end, wanted);
    skeleton::SkeletonPoseComputeLocalRotationChain(skeleton, globalPose, localPose, end, end);
}

void HumanApplyIK(const Human* human, const HumanPose* pose, SkeletonPose* localPose, SkeletonPose* globalPose)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    LookAt(human, pose, localPose, globalPose);
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
    {
        const LimbChain& limb = kLimbs[goal];
        const HumanGoal& g = pose->m_GoalArray[goal];
        const int32_t top = human->m_HumanBoneIndex[limb.top], middle = human->m_HumanBoneIndex[limb.middle],
                      end = human->m_HumanBoneIndex[limb.end];
        if (top == -1 || middle == -1 || end == -1 || !(g.m_WeightT > 0))
            continue;
        skeleton::SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, 0);
        HumanLimbStretch(top, middle, end, g.m_X.t, human->*limb.stretch, localPose, globalPose);
        skeleton::SkeletonPoseComputeGlobalChain(skeleton, localPose, globalPose, end, top);
        HumanLimbSolve(skeleton, top, middle, end, g.m_X.t, std::min(g.m_WeightT, 1.0f), localPose, globalPose);
    }
    // Rotations wait until the limbs are placed: a limb solve turns the bones above its end and
    // would carry an earlier end rotation along.
    for (uint32_t goal = 0; goal < HumanPose::kGoalCount; ++goal)
        HumanGoalRotation(human, pose, goal, localPose, globalPose);
}
} // namespace corvalt::human
