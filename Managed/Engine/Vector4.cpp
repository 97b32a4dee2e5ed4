/*
 * Implements four-component vector arithmetic, indexing, conversion and comparison on plain
 * floats. Lengths build on Dot, and the equality operators build on subtraction and the squared
 * length. EqualsBody and the hash work on the separate components instead.
 */
#include "Managed/Engine/Vector4.h"

#include "Managed/Engine/ManagedFloat.h"

namespace ovrinengine
{
void Vector4::CtorBody(float x, float y, float z, float w)
{
    this->x = x;
    this->y = y;
    this->z = z;
    this->w = w;
}

namespace
{
// The position in this table is the index scripts use, 0 for x up to 3 for w, so the order must
// stay.
float Vector4::*const kVector4Components[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
}

float Vector4::get_Item(int32_t index)
{
    return IndexedComponent(*this, kVector4Components, index, "Invalid Vector4 index!");
}
void Vector4::set_Item(int32_t index, float value)
{
    IndexedComponent(*this, kVector4Components, index, "Invalid Vector4 index!") = value;
}

float Vector4::DotBody(Vector4 a, Vector4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
float Vector4::SqrMagnitudeBody(Vector4 a)
{
    return Dot(a, a);
}
float Vector4::get_sqrMagnitude()
{
    return SqrMagnitude(*this);
}
Vector4 Vector4::get_zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

Vector4 Vector4::op_SubtractionBody(Vector4 a, Vector4 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
Vector4 Vector4::op_MultiplyBody(Vector4 a, float d)
{
    return {a.x * d, a.y * d, a.z * d, a.w * d};
}
Vector4 Vector4::op_DivisionBody(Vector4 a, float d)
{
    return {a.x / d, a.y / d, a.z / d, a.w / d};
}
bool Vector4::op_EqualityBody(Vector4 lhs, Vector4 rhs)
{
    // Works on the squared length of the difference, so no square root is taken.
    return NearlyEqualSquared(SqrMagnitude(op_Subtraction(lhs, rhs)));
}
bool Vector4::op_InequalityBody(Vector4 lhs, Vector4 rhs)
{
    return !op_Equality(lhs, rhs);
}
Vector4 Vector4::op_ImplicitBody(Vector2 v)
{
    // Widening fills z and w with 0; the conversion back drops them.
    return {v.x, v.y, 0.0f, 0.0f};
}
Vector2 Vector4::op_ImplicitBody(Vector4 v)
{
    return {v.x, v.y};
}

int32_t Vector4::GetHashCodeBody()
{
    // Each component is shifted differently before the xor, so equal values in different places do
    // not simply cancel out.
    return SingleHash(x) ^ ShiftLeft(SingleHash(y), 2) ^ (SingleHash(z) >> 2) ^ (SingleHash(w) >> 1);
}
bool Vector4::EqualsBody(TavrecObjectHeader* other)
{
    const Vector4* that = Unboxed<Vector4>(other);
    return that != nullptr && SingleEquals(x, that->x) && SingleEquals(y, that->y) && SingleEquals(z, that->z) &&
           SingleEquals(w, that->w);
}
}
