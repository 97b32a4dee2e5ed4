/*
 * Implements a two-float vector: arithmetic, interpolation, length, indexed access and conversion
 * to and from Vector3. Lengths and the equality operator are built on SqrMagnitude. There are two
 * notions of equality: the operators accept a tiny distance, while Equals and the hash work on the
 * separate component values.
 */
#pragma once
// OvrinEngine.Vector2 (Vector2.tav).

#include "Managed/Engine/Math/Vector2.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/ManagedFloat.h"

#include <cmath>

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Vector2::CtorBody(float x, float y)
{
    this->x = x;
    this->y = y;
}

// The position in this table is the public index, 0 for x and 1 for y, so its order must not
// change.
inline float Vector2::*const kVector2Components[] = {&Vector2::x, &Vector2::y};

inline float Vector2::get_Item(int32_t index)
{
    return IndexedComponent(*this, kVector2Components, index, "Invalid Vector2 index!");
}
inline void Vector2::set_Item(int32_t index, float value)
{
    // The helper yields a reference to the chosen component, so the assignment writes into this
    // vector.
    IndexedComponent(*this, kVector2Components, index, "Invalid Vector2 index!") = value;
}

inline Vector2 Vector2::LerpBody(Vector2 from, Vector2 to, float t)
{
    // Clamping keeps the result between the end points: from 2 to 10, t = 0.25 gives 4, and t =
    // 1.5 gives 10 instead of 14.
    t = Mathf::Clamp01(t);
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}
inline Vector2 Vector2::ScaleBody(Vector2 a, Vector2 b)
{
    return {a.x * b.x, a.y * b.y};
}
inline float Vector2::DotBody(Vector2 lhs, Vector2 rhs)
{
    return lhs.x * rhs.x + lhs.y * rhs.y;
}
inline float Vector2::get_magnitude()
{
    return std::sqrt(SqrMagnitude(*this));
}
inline float Vector2::SqrMagnitudeBody(Vector2 a)
{
    return a.x * a.x + a.y * a.y;
}
inline float Vector2::get_sqrMagnitude()
{
    return SqrMagnitude(*this);
}
inline Vector2 Vector2::get_zero() { return {0.0f, 0.0f}; }
inline Vector2 Vector2::get_one() { return {1.0f, 1.0f}; }
inline Vector2 Vector2::get_up() { return {0.0f, 1.0f}; }

inline Vector2 Vector2::op_AdditionBody(Vector2 a, Vector2 b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 Vector2::op_SubtractionBody(Vector2 a, Vector2 b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 Vector2::op_UnaryNegationBody(Vector2 a)
{
    return {-a.x, -a.y};
}
inline Vector2 Vector2::op_MultiplyBody(Vector2 a, float d)
{
    return {a.x * d, a.y * d};
}
inline Vector2 Vector2::op_MultiplyBody(float d, Vector2 a)
{
    return {a.x * d, a.y * d};
}
inline Vector2 Vector2::op_DivisionBody(Vector2 a, float d)
{
    // There is no check for zero; a zero divisor gives infinities or NaN by the float rules.
    return {a.x / d, a.y / d};
}
inline bool Vector2::op_EqualityBody(Vector2 lhs, Vector2 rhs)
{
    // Compares the squared distance, which saves the root. Vectors 1e-6 apart are equal, those
    // 1e-4 apart are not.
    return NearlyEqualSquared(SqrMagnitude(op_Subtraction(lhs, rhs)));
}
inline bool Vector2::op_InequalityBody(Vector2 lhs, Vector2 rhs)
{
    return !op_Equality(lhs, rhs);
}
inline Vector2 Vector2::op_ImplicitBody(Vector3 v)
{
    return {v.x, v.y};
}
inline Vector3 Vector2::op_ImplicitBody(Vector2 v)
{
    // Widening sets z to 0, so a Vector3 converted to Vector2 and back loses its z.
    return {v.x, v.y, 0.0f};
}

inline int32_t Vector2::GetHashCodeBody()
{
    return SingleHash(x) ^ ShiftLeft(SingleHash(y), 2);
}
inline bool Vector2::EqualsBody(TavrecObjectHeader* other)
{
    const Vector2* that = Unboxed<Vector2>(other);
    return that != nullptr && SingleEquals(x, that->x) && SingleEquals(y, that->y);
}
}
