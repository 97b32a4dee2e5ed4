/*
 * Stores a rotation as four floats, with w as the scalar part, and implements its arithmetic.
 * Products, the dot product and the inequality test are computed here, while Slerp, Inverse,
 * LookRotation and the Euler conversions pass through an INTERNAL_CALL_ step that hands addresses
 * to the engine. Euler angles are degrees for callers and radians at the engine calls. Nothing
 * here normalizes, so unit length is the caller's to keep.
 */
#pragma once
// OvrinEngine.Quaternion (Quaternion.tav).

#include "Managed/Engine/Math/Quaternion.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Quaternion::CtorBody(float x, float y, float z, float w)
{
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}
inline Quaternion Quaternion::get_identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

inline float Quaternion::DotBody(Quaternion a, Quaternion b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// The order of the factors matters: the product turns a vector by rhs first and then by lhs.
inline Quaternion Quaternion::op_MultiplyBody(Quaternion lhs, Quaternion rhs)
{
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}
inline Vector3 Quaternion::op_MultiplyBody(Quaternion q, Vector3 p)
{
    // Expands the quaternion into a rotation matrix, which holds only for unit length. For q = (0,
    // 0, 1, 0), zz is 2, so p = (1, 0, 0) becomes (-1, 0, 0), a half turn about z. An all-zero q
    // returns p unchanged.
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
            (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
            (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}
inline bool Quaternion::op_InequalityBody(Quaternion lhs, Quaternion rhs)
{
    // The dot product of two unit quaternions nears 1 as they converge. q and -q give -1 and count
    // as different although they turn vectors alike. The negated comparison makes NaN unequal too.
    return !(Dot(lhs, rhs) > 0.999999f);
}

inline Quaternion Quaternion::SlerpBody(Quaternion from, Quaternion to, float t)
{
    return INTERNAL_CALL_Slerp(from, to, t);
}
inline Quaternion Quaternion::INTERNAL_CALL_SlerpBody(Quaternion& from, Quaternion& to, float t)
{
    return Calls::INTERNAL_CALL_Slerp::Call(&from, &to, t);
}
inline Quaternion Quaternion::InverseBody(Quaternion rotation)
{
    return INTERNAL_CALL_Inverse(rotation);
}
inline Quaternion Quaternion::INTERNAL_CALL_InverseBody(Quaternion& rotation)
{
    return Calls::INTERNAL_CALL_Inverse::Call(&rotation);
}
inline Quaternion Quaternion::LookRotationBody(Vector3 forward)
{
    // A named local is needed because the next call takes its vectors by non-const reference.
    Vector3 upwards = Vector3::get_up();
    return INTERNAL_CALL_LookRotation(forward, upwards);
}
inline Quaternion Quaternion::INTERNAL_CALL_LookRotationBody(Vector3& forward, Vector3& upwards)
{
    return Calls::INTERNAL_CALL_LookRotation::Call(&forward, &upwards);
}
inline Vector3 Quaternion::get_eulerAngles()
{
    return Vector3::op_Multiply(Internal_ToEulerRad(*this), kDegreesPerRadian);
}
inline Vector3 Quaternion::Internal_ToEulerRadBody(Quaternion rotation)
{
    return INTERNAL_CALL_Internal_ToEulerRad(rotation);
}
inline Vector3 Quaternion::INTERNAL_CALL_Internal_ToEulerRadBody(Quaternion& rotation)
{
    return Calls::INTERNAL_CALL_Internal_ToEulerRad::Call(&rotation);
}
inline Quaternion Quaternion::EulerBody(float x, float y, float z)
{
    // The engine call takes radians, so 90 degrees goes in as about 1.5708.
    return Internal_FromEulerRad(Vector3{x * kRadiansPerDegree, y * kRadiansPerDegree, z * kRadiansPerDegree});
}
inline Quaternion Quaternion::EulerBody(Vector3 euler)
{
    return Euler(euler.x, euler.y, euler.z);
}
inline Quaternion Quaternion::Internal_FromEulerRadBody(Vector3 euler)
{
    return INTERNAL_CALL_Internal_FromEulerRad(euler);
}
inline Quaternion Quaternion::INTERNAL_CALL_Internal_FromEulerRadBody(Vector3& euler)
{
    return Calls::INTERNAL_CALL_Internal_FromEulerRad::Call(&euler);
}

inline int32_t Quaternion::GetHashCodeBody()
{
    // The differing shifts make the hash depend on which component holds a value. It follows the
    // component values, so it pairs with Equals and not with the tolerant inequality operator.
    return SingleHash(x) ^ ShiftLeft(SingleHash(y), 2) ^ (SingleHash(z) >> 2) ^ (SingleHash(w) >> 1);
}
inline TavrecString* Quaternion::ToStringBody()
{
    return FormatSingles("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}
inline bool Quaternion::EqualsBody(TavrecObjectHeader* other)
{
    // A null result here means there is nothing to compare with, and the answer is false.
    const Quaternion* that = Unboxed<Quaternion>(other);
    return that != nullptr && SingleEquals(x, that->x) && SingleEquals(y, that->y) && SingleEquals(z, that->z) &&
           SingleEquals(w, that->w);
}
}
