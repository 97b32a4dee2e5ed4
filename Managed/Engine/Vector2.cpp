/*
 * Implements two-component vector arithmetic, indexing, conversion and comparison on plain floats.
 * The operators return new vectors, while the constructor and set_Item write in place. Equality
 * comes in two forms: the operators test the squared distance between the vectors, while
 * EqualsBody goes component by component, as the hash does.
 */
#include "Managed/Engine/Vector2.h"

#include "Managed/Engine/Mathf.h"
#include "Managed/Engine/ManagedFloat.h"

#include <cmath>

namespace ovrinengine
{
void Vector2::CtorBody(float x, float y)
{
    this->x = x;
    this->y = y;
}

namespace
{
// In index order: 0 reaches x and 1 reaches y, for the getter and the setter alike.
float Vector2::*const kVector2Components[] = {&Vector2::x, &Vector2::y};
}

float Vector2::get_Item(int32_t index)
{
    return IndexedComponent(*this, kVector2Components, index, "Invalid Vector2 index!");
}
void Vector2::set_Item(int32_t index, float value)
{
    IndexedComponent(*this, kVector2Components, index, "Invalid Vector2 index!") = value;
}

Vector2 Vector2::LerpBody(Vector2 from, Vector2 to, float t)
{
    // Clamped first, so the result never passes either end: from 2 to 6, a t of 0.25 gives 3 and a
    // t of 1.5 gives 6.
    t = Mathf::Clamp01(t);
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}
Vector2 Vector2::ScaleBody(Vector2 a, Vector2 b)
{
    return {a.x * b.x, a.y * b.y};
}
float Vector2::DotBody(Vector2 lhs, Vector2 rhs)
{
    return lhs.x * rhs.x + lhs.y * rhs.y;
}
float Vector2::get_magnitude()
{
    return std::sqrt(SqrMagnitude(*this));
}
float Vector2::SqrMagnitudeBody(Vector2 a)
{
    return a.x * a.x + a.y * a.y;
}
float Vector2::get_sqrMagnitude()
{
    return SqrMagnitude(*this);
}
Vector2 Vector2::get_zero() { return {0.0f, 0.0f}; }
Vector2 Vector2::get_one() { return {1.0f, 1.0f}; }
Vector2 Vector2::get_up() { return {0.0f, 1.0f}; }

Vector2 Vector2::op_AdditionBody(Vector2 a, Vector2 b)
{
    return {a.x + b.x, a.y + b.y};
}
Vector2 Vector2::op_SubtractionBody(Vector2 a, Vector2 b)
{
    return {a.x - b.x, a.y - b.y};
}
Vector2 Vector2::op_UnaryNegationBody(Vector2 a)
{
    return {-a.x, -a.y};
}
Vector2 Vector2::op_MultiplyBody(Vector2 a, float d)
{
    return {a.x * d, a.y * d};
}
Vector2 Vector2::op_MultiplyBody(float d, Vector2 a)
{
    return {a.x * d, a.y * d};
}
Vector2 Vector2::op_DivisionBody(Vector2 a, float d)
{
    return {a.x / d, a.y / d};
}
bool Vector2::op_EqualityBody(Vector2 lhs, Vector2 rhs)
{
    return NearlyEqualSquared(SqrMagnitude(op_Subtraction(lhs, rhs)));
}
bool Vector2::op_InequalityBody(Vector2 lhs, Vector2 rhs)
{
    return !op_Equality(lhs, rhs);
}
Vector2 Vector2::op_ImplicitBody(Vector3 v)
{
    return {v.x, v.y};
}
Vector3 Vector2::op_ImplicitBody(Vector2 v)
{
    // The other conversion drops z, so (1, 2, 3) taken to a Vector2 and back is (1, 2, 0).
    return {v.x, v.y, 0.0f};
}

int32_t Vector2::GetHashCodeBody()
{
    // The shift makes the order count, so that (1, 2) and (2, 1) do not hash alike by
    // construction.
    return SingleHash(x) ^ ShiftLeft(SingleHash(y), 2);
}
bool Vector2::EqualsBody(TavrecObjectHeader* other)
{
    const Vector2* that = Unboxed<Vector2>(other);
    return that != nullptr && SingleEquals(x, that->x) && SingleEquals(y, that->y);
}
}
