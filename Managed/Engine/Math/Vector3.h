/*
 * Implements the three-float vector used for positions, directions and scales. Length, distance,
 * normalizing and the equality operator all rest on SqrMagnitude, and Angle combines Normalize
 * with Dot. Static forms return a new value, while the instance forms of Scale and Normalize
 * overwrite the vector they are called on. The operators compare with a small tolerance; Equals
 * and the hash use the separate component values.
 */
#pragma once
// OvrinEngine.Vector3 (Vector3.tav).

#include "Managed/Engine/Math/Vector3.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Math/ManagedFloat.h"

#include <cmath>

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Vector3::CtorBody(float x, float y, float z)
{
    this->x = x;
    this->y = y;
    this->z = z;
}
inline void Vector3::CtorBody(float x, float y)
{
    CtorBody(x, y, 0.0f);
}

// Maps index 0, 1, 2 to x, y, z for both the getter and the setter.
inline float Vector3::*const kVector3Components[] = {&Vector3::x, &Vector3::y, &Vector3::z};

inline float Vector3::get_Item(int32_t index)
{
    return IndexedComponent(*this, kVector3Components, index, "Invalid Vector3 index!");
}
inline void Vector3::set_Item(int32_t index, float value)
{
    IndexedComponent(*this, kVector3Components, index, "Invalid Vector3 index!") = value;
}

inline Vector3 Vector3::LerpBody(Vector3 from, Vector3 to, float t)
{
    // Outside 0 to 1 the result stays at the nearer end point instead of running past it.
    t = Mathf::Clamp01(t);
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}
inline Vector3 Vector3::ScaleBody(Vector3 a, Vector3 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Changes this vector in place through the static two-argument form, which returns the product.
inline void Vector3::Scale(Vector3 scale)
{
    *this = Scale(*this, scale);
}
inline Vector3 Vector3::CrossBody(Vector3 lhs, Vector3 rhs)
{
    // Right (1, 0, 0) crossed with up (0, 1, 0) gives forward (0, 0, 1). Swapping the arguments
    // flips the sign, and parallel vectors give zero.
    return {lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
}
inline float Vector3::DotBody(Vector3 lhs, Vector3 rhs)
{
    return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z;
}
inline Vector3 Vector3::NormalizeBody(Vector3 value)
{
    // For (3, 0, 4) the length is 5 and the result (0.6, 0, 0.8).
    const float magnitude = Magnitude(value);
    // Length 1e-5 or less gives zero; a NaN length divides through, so NaN stays visible.
    if (magnitude <= 9.99999975e-6f)
        return {0.0f, 0.0f, 0.0f};
    // Three divisions, not a multiplication by the reciprocal: the results differ in the last bit.
    return {value.x / magnitude, value.y / magnitude, value.z / magnitude};
}
inline void Vector3::Normalize()
{
    *this = Normalize(*this);
}
// Leaves this vector as it is, unlike the instance Normalize.
inline Vector3 Vector3::get_normalized()
{
    return Normalize(*this);
}
inline float Vector3::MagnitudeBody(Vector3 a)
{
    return std::sqrt(SqrMagnitude(a));
}
inline float Vector3::get_magnitude()
{
    return Magnitude(*this);
}
inline float Vector3::SqrMagnitudeBody(Vector3 a)
{
    // Needs no square root, so it suits comparing lengths, provided the limit is squared as well:
    // 25 for a length of 5.
    return a.x * a.x + a.y * a.y + a.z * a.z;
}
inline float Vector3::get_sqrMagnitude()
{
    return SqrMagnitude(*this);
}
inline float Vector3::DistanceBody(Vector3 a, Vector3 b)
{
    return Magnitude(op_Subtraction(a, b));
}
inline float Vector3::AngleBody(Vector3 from, Vector3 to)
{
    // Both inputs are brought to unit length so that the dot product is the cosine. Rounding can
    // push it just past 1, where acos would return NaN, hence the clamp below. A zero-length input
    // normalizes to zero, giving a dot product of 0 and so 90 degrees.
    float dot = Dot(Normalize(from), Normalize(to));
    // Written as the comparisons so a NaN dot product clamps to -1 (180 degrees).
    if (!(dot >= -1.0f))
        dot = -1.0f;
    else if (dot > 1.0f)
        dot = 1.0f;
    // The factor turns radians into degrees.
    return std::acos(dot) * 57.2957802f;
}
inline Vector3 Vector3::MinBody(Vector3 lhs, Vector3 rhs)
{
    // Works on each component by itself, so the result may be neither input: (1, 5, 2) and (3, 4,
    // 2) give (1, 4, 2).
    return {Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z)};
}
inline Vector3 Vector3::MaxBody(Vector3 lhs, Vector3 rhs)
{
    return {Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z)};
}

inline Vector3 Vector3::get_zero() { return {0.0f, 0.0f, 0.0f}; }
inline Vector3 Vector3::get_one() { return {1.0f, 1.0f, 1.0f}; }
// The axis convention is z forward, y up and x right; the opposite directions are their negatives.
inline Vector3 Vector3::get_forward() { return {0.0f, 0.0f, 1.0f}; }
inline Vector3 Vector3::get_back() { return {0.0f, 0.0f, -1.0f}; }
inline Vector3 Vector3::get_up() { return {0.0f, 1.0f, 0.0f}; }
inline Vector3 Vector3::get_down() { return {0.0f, -1.0f, 0.0f}; }
inline Vector3 Vector3::get_left() { return {-1.0f, 0.0f, 0.0f}; }
inline Vector3 Vector3::get_right() { return {1.0f, 0.0f, 0.0f}; }

inline Vector3 Vector3::op_AdditionBody(Vector3 a, Vector3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 Vector3::op_SubtractionBody(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 Vector3::op_UnaryNegationBody(Vector3 a)
{
    return {-a.x, -a.y, -a.z};
}
inline Vector3 Vector3::op_MultiplyBody(Vector3 a, float d)
{
    return {a.x * d, a.y * d, a.z * d};
}
inline Vector3 Vector3::op_MultiplyBody(float d, Vector3 a)
{
    return {a.x * d, a.y * d, a.z * d};
}
inline Vector3 Vector3::op_DivisionBody(Vector3 a, float d)
{
    // A zero divisor is not caught here and gives infinities or NaN; only Normalize guards against
    // a tiny length.
    return {a.x / d, a.y / d, a.z / d};
}
inline bool Vector3::op_EqualityBody(Vector3 lhs, Vector3 rhs)
{
    // Tolerant equality is not transitive: a chain of vectors can be equal pair by pair while its
    // ends differ.
    return NearlyEqualSquared(SqrMagnitude(op_Subtraction(lhs, rhs)));
}
inline bool Vector3::op_InequalityBody(Vector3 lhs, Vector3 rhs)
{
    return !op_Equality(lhs, rhs);
}

inline int32_t Vector3::GetHashCodeBody()
{
    // Vectors that are equal only by the operator's tolerance may hash differently, so keyed
    // lookups must rely on Equals.
    return SingleHash(x) ^ ShiftLeft(SingleHash(y), 2) ^ (SingleHash(z) >> 2);
}
inline bool Vector3::EqualsBody(TavrecObjectHeader* other)
{
    const Vector3* that = Unboxed<Vector3>(other);
    return that != nullptr && SingleEquals(x, that->x) && SingleEquals(y, that->y) && SingleEquals(z, that->z);
}
inline TavrecString* Vector3::ToStringBody()
{
    return FormatSingles("({0:F1}, {1:F1}, {2:F1})", x, y, z);
}
inline StringRef Vector3::ToString(StringRef format)
{
    // The caller's format replaces the fixed one-decimal format of the parameterless form.
    return FormatSinglesEach("({0}, {1}, {2})", format, x, y, z);
}
}
