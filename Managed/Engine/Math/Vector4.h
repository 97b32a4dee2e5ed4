/*
 * Implements a four-float vector with the same conventions as the smaller ones: a tolerant
 * equality operator beside a componentwise Equals and hash. The squared length comes from Dot of
 * the vector with itself, and the equality operator applies it to the difference. Conversions to
 * and from Vector2 pad with zeros or drop components.
 */
#pragma once
// OvrinEngine.Vector4 (Vector4.tav).

#include "Managed/Engine/Math/Vector4.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Vector4::CtorBody(float x, float y, float z, float w)
{
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}

// The getter and setter share this order, so index 3 is w.
inline float Vector4::*const kVector4Components[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};

inline float Vector4::get_Item(int32_t index)
{
    return IndexedComponent(*this, kVector4Components, index, "Invalid Vector4 index!");
}
inline void Vector4::set_Item(int32_t index, float value)
{
    IndexedComponent(*this, kVector4Components, index, "Invalid Vector4 index!") = value;
}

inline float Vector4::DotBody(Vector4 a, Vector4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float Vector4::SqrMagnitudeBody(Vector4 a)
{
    // For (1, 2, 2, 4) this is 1 + 4 + 4 + 16 = 25.
    return Dot(a, a);
}
inline float Vector4::get_sqrMagnitude()
{
    return SqrMagnitude(*this);
}
inline Vector4 Vector4::get_zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

inline Vector4 Vector4::op_SubtractionBody(Vector4 a, Vector4 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector4 Vector4::op_MultiplyBody(Vector4 a, float d)
{
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
inline Vector4 Vector4::op_DivisionBody(Vector4 a, float d)
{
    // Divides w along with the others, so this is no perspective divide; a zero divisor gives
    // infinities or NaN.
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}
inline bool Vector4::op_EqualityBody(Vector4 lhs, Vector4 rhs)
{
    // The differences of all four components add up before the threshold is applied, so w counts
    // as much as x.
    return NearlyEqualSquared(SqrMagnitude(op_Subtraction(lhs, rhs)));
}
inline bool Vector4::op_InequalityBody(Vector4 lhs, Vector4 rhs)
{
    return !op_Equality(lhs, rhs);
}
inline Vector4 Vector4::op_ImplicitBody(Vector2 v)
{
    return {v.x, v.y, 0.0f, 0.0f};
}
// Drops z and w without dividing by w.
inline Vector2 Vector4::op_ImplicitBody(Vector4 v)
{
    return {v.x, v.y};
}

inline int32_t Vector4::GetHashCodeBody()
{
    // Uses the same shifts as the Quaternion hash, in the order x, y, z, w.
    return SingleHash(x) ^ ShiftLeft(SingleHash(y), 2) ^ (SingleHash(z) >> 2) ^ (SingleHash(w) >> 1);
}
inline bool Vector4::EqualsBody(TavrecObjectHeader* other)
{
    const Vector4* that = Unboxed<Vector4>(other);
    return that != nullptr && SingleEquals(x, that->x) && SingleEquals(y, that->y) && SingleEquals(z, that->z) &&
           SingleEquals(w, that->w);
}
}
