/*
 * Turns the muscle values of a skeleton node into its local rotation and reads muscle values back
 * from such a rotation. Setting builds a rotation in the muscle frame from the node's axes, then
 * wraps it between the axes' pre and post rotations; getting strips those two first, recovers
 * angles and divides them by the limits. Nodes without axes skip all this and use the values as
 * half-angle tangents.
 */
#include "Runtime/Animation/corvalt/Muscle.h"

#include "Runtime/Animation/corvalt/XformMath.h"

#include <cmath>

namespace corvalt::skeleton
{
namespace
{
using L = math::DefaultLanes;
using Ops = math::DefaultOps;
using v4 = L::v4;

// Lane-wise tan for |x| ≤ π/2 (plus the bound's few ulps) as a sine over a cosine polynomial:
// the series' remainders stay below 1e-7 over that range.
v4 TanHalfTurn(v4 x)
{
    const v4 x2 = L::Mul(x, x);
    // Horner with alternating signs, written out: sin x = x (1 − x²/3! (1 − x²/(4·5) (1 − …))).
    v4 s = L::Splat(1.0f);
    // The innermost, highest-order term comes first, so the divisors must stay in descending
    // order.
    for (float d : {12.0f * 13.0f, 10.0f * 11.0f, 8.0f * 9.0f, 6.0f * 7.0f, 4.0f * 5.0f, 2.0f * 3.0f})
        s = L::Sub(L::Splat(1.0f), L::Mul(L::Mul(x2, L::Splat(1.0f / d)), s));
    s = L::Mul(x, s);
    v4 c = L::Splat(1.0f);
    for (float d :
         {13.0f * 14.0f, 11.0f * 12.0f, 9.0f * 10.0f, 7.0f * 8.0f, 5.0f * 6.0f, 3.0f * 4.0f, 1.0f * 2.0f})
        c = L::Sub(L::Splat(1.0f), L::Mul(L::Mul(x2, L::Splat(1.0f / d)), c));
    return L::Mul(s, Ops::Recip(c));
}

float4 Lanes(float x, float y, float z, float w)
{
    return {x, y, z, w};
}

float4 AxisRotation(int axis, float angle)
{
    float4 q{0, 0, 0, std::cos(angle * 0.5f)};
    (&q.x)[axis] = std::sin(angle * 0.5f);
    return q;
}

// The rotation in the muscle frame, kept in lanes: this runs for every human bone and phalanx.
v4 MuscleFrameRotation(const Axes& axes, const float4& muscles)
{
    if (axes.m_Type == kAxesEulerZYX)
        return L::Load(math::quatMul(AxisRotation(2, muscles.z),
                                     math::quatMul(AxisRotation(1, muscles.y), AxisRotation(0, muscles.x))));

    // m × max where m ≥ 0, else −m × min; beyond ±1 extrapolates.
    const v4 m = L::Load(muscles);
    const v4 zero = L::Splat(0.0f);
    // One of the two products is zero in each lane, which picks the limit without a branch. With
    // limits −0.6 and 1.2, muscle 0.5 gives 0.6 and −0.5 gives −0.3.
    const v4 angle = L::Add(L::Mul(L::Max(m, zero), L::Load(axes.m_Limit.m_Max)),
                            L::Mul(L::Min(m, zero), L::Sub(zero, L::Load(axes.m_Limit.m_Min))));
    const v4 half = L::Mul(L::Mul(angle, L::Load(axes.m_Sgn)), L::Splat(0.5f));
    // Holds the full angle to about half a turn either way, the range TanHalfTurn's polynomials
    // cover.
    const v4 h = TanHalfTurn(L::Max(L::Splat(-1.5707954f), L::Min(L::Splat(1.5707973f), half)));
    const v4 unitW = L::Set(0, 0, 0, 1);
    if (axes.m_Type == kAxesSwingTwist || axes.m_Type == kAxesTwistSwing)
    {
        // Normalizing (tan(a/2), 1) yields sine and cosine of a/2: a 90° twist has tangent 1 and
        // becomes (1, 0, 0, 1)/√2.
        const v4 swing = Ops::Normalize(L::Add(L::Mul(h, L::Set(0, 1, 1, 0)), unitW));
        const v4 twist = Ops::Normalize(L::Add(L::Mul(h, L::Set(1, 0, 0, 0)), unitW));
        return axes.m_Type == kAxesSwingTwist ? Ops::QuatMul(swing, twist) : Ops::QuatMul(twist, swing);
    }
    return Ops::Normalize(L::Add(L::Mul(h, L::Set(1, 1, 1, 0)), unitW));
}

float DivideByLimit(float angle, float sign, float minimum, float maximum)
{
    angle *= sign;
    if (angle > 0)
        return angle * math::rcp(Lanes(maximum, 1, 1, 1)).x;
    if (angle < 0)
        return angle * math::rcp(Lanes(-minimum, 1, 1, 1)).x;
    return 0;
}

// Euler angles of Q = Rz(z) ⊗ Ry(y) ⊗ Rx(x); at the poles the common axis goes to x.
float4 EulerZYX(const float4& q)
{
    // Half the sine of the y angle, so the poles lie at ±0.5. Near them both atan2 calls below
    // would get arguments close to zero; the early return also keeps asin's argument within ±1.
    const float pitch = q.w * q.y - q.z * q.x;
    if (std::fabs(pitch) > 0.499999f)
    {
        const float halfPi = 1.57079632679f;
        return {2.0f * std::atan2(q.x, q.w), pitch > 0 ? halfPi : -halfPi, 0, 0};
    }
    return {std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)),
            std::asin(2.0f * pitch),
            std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)), 0};
}

// The tangents of the half angles that MuscleFrameRotation built Q from.
float4 HalfAngleTangents(uint32_t type, const float4& q)
{
    const float recipQW = math::rcp(Lanes(q.w, 1, 1, 1)).x;
    if (type != kAxesSwingTwist && type != kAxesTwistSwing)
        return {q.x * recipQW, q.y * recipQW, q.z * recipQW, 0};
    // Twist has only x and swing has no x, so in either order x/w of the product is the twist's
    // own tangent.
    const float hx = q.x * recipQW;
    const float4 twistConj = math::quatConj(math::normalize({hx, 0, 0, 1}));
    // The twist must be removed from the side it was multiplied on, leaving the pure swing.
    const float4 swing = type == kAxesSwingTwist ? math::quatMul(q, twistConj) : math::quatMul(twistConj, q);
    const float recipW = math::rcp(Lanes(swing.w, 1, 1, 1)).x;
    return {hx, swing.y * recipW, swing.z * recipW, 0};
}
} // namespace

// Node must be a valid index in both the skeleton and the pose; only the rotation changes,
// translation and scale stay.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* pose, const float4& muscles, int32_t node)
{
    xform& x = pose->m_X[uint32_t(node)];
    const int32_t axesId = skeleton->m_Node.Get()[node].m_AxesId;
    if (axesId == -1)
    {
        // Here muscle 1 on x alone means a 90° turn, as its half-angle tangent is 1.
        x.q = math::normalize({muscles.x, muscles.y, muscles.z, 1});
        return;
    }
    const Axes& axes = skeleton->m_AxesArray.Get()[axesId];
    const v4 frame = MuscleFrameRotation(axes, muscles);
    const v4 framed =
        Ops::QuatMul(Ops::QuatMul(L::Load(axes.m_PreQ), frame), Ops::Conj(L::Load(axes.m_PostQ)));
    x.q = L::Store(Ops::Normalize(framed));
}

float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node)
{
    const float4 q = pose->m_X[uint32_t(node)].q;
    const int32_t axesId = skeleton->m_Node.Get()[node].m_AxesId;
    if (axesId == -1)
    {
        // The inverse of the axes-less form q = normalize(m, 1).
        const float4 h = q.w < 0 ? float4{-q.x, -q.y, -q.z, -q.w} : q;
        const float r = math::rcp(Lanes(h.w, 1, 1, 1)).x;
        return {h.x * r, h.y * r, h.z * r, 0};
    }
    const Axes& axes = skeleton->m_AxesArray.Get()[axesId];
    // Cancels the pre rotation on the left and the conjugated post rotation on the right, the
    // reverse of SkeletonSetDoF's product.
    float4 frame = math::quatMul(math::quatMul(math::quatConj(axes.m_PreQ), q), axes.m_PostQ);
    // Both signs are the same rotation; a non-negative w keeps the x angle of EulerZYX's pole case
    // within ±π.
    if (frame.w < 0)
        frame = {-frame.x, -frame.y, -frame.z, -frame.w};

    float4 angles;
    if (axes.m_Type == kAxesEulerZYX)
        angles = EulerZYX(frame);
    else
    {
        const float4 h = HalfAngleTangents(axes.m_Type, frame);
        angles = {2.0f * std::atan(h.x), 2.0f * std::atan(h.y), 2.0f * std::atan(h.z), 0};
    }
    const Limit& limit = axes.m_Limit;
    return {DivideByLimit(angles.x, axes.m_Sgn.x, limit.m_Min.x, limit.m_Max.x),
            DivideByLimit(angles.y, axes.m_Sgn.y, limit.m_Min.y, limit.m_Max.y),
            DivideByLimit(angles.z, axes.m_Sgn.z, limit.m_Min.z, limit.m_Max.z), 0};
}
} // namespace corvalt::skeleton
