/*
 * Holds a color as four floats and supplies the named constants, interpolation, multiplication,
 * comparison and text. Channels are not clamped to 0..1 on construction or multiplication.
 * Inequality and hashing convert to Vector4 first, while Equals compares the channels directly.
 */
#pragma once
// OvrinEngine.Color (Color.tav).

#include "Managed/Engine/Math/Color.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/Math/Mathf.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Color::CtorBody(float r, float g, float b, float a)
{
    this->r = r;
    this->g = g;
    this->b = b;
    this->a = a;
}
inline void Color::CtorBody(float r, float g, float b)
{
    // A color given without alpha is opaque.
    CtorBody(r, g, b, 1.0f);
}

inline Color Color::get_red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
inline Color Color::get_green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
inline Color Color::get_blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
inline Color Color::get_white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
inline Color Color::get_black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
// 235/255 and 4/255 rounded to single precision.
inline Color Color::get_yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
inline Color Color::get_cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
inline Color Color::get_magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
inline Color Color::get_gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
inline Color Color::get_grey() { return get_gray(); }
inline Color Color::get_clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

// Clamping t rules out extrapolation, and a NaN t becomes 0, which yields a. From 0.2 to 0.6 with
// t 0.25, a channel becomes 0.2 + 0.4 * 0.25 = 0.3.
inline Color Color::LerpBody(Color a, Color b, float t)
{
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color Color::op_MultiplyBody(Color a, Color b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Alpha is scaled along with the other channels, so halving an opaque color also leaves its alpha
// at 0.5.
inline Color Color::op_MultiplyBody(Color a, float b)
{
    return {a.r * b, a.g * b, a.b * b, a.a * b};
}
inline bool Color::op_InequalityBody(Color lhs, Color rhs)
{
    // The vector test is tolerant: colors differing by 0.000001 in one channel have a squared
    // distance of about 1e-12, below the 1e-10 limit, and so are not unequal.
    return Vector4::op_Inequality(op_Implicit(lhs), op_Implicit(rhs));
}
inline Vector4 Color::op_ImplicitBody(Color c)
{
    return {c.r, c.g, c.b, c.a};
}

inline int32_t Color::GetHashCodeBody()
{
    Vector4 asVector = op_Implicit(*this);
    return asVector.GetHashCodeBody();
}
inline bool Color::EqualsBody(TavrecObjectHeader* other)
{
    const Color* that = Unboxed<Color>(other);
    // No tolerance here, unlike !=, and a NaN channel equals another NaN.
    return that != nullptr && SingleEquals(r, that->r) && SingleEquals(g, that->g) && SingleEquals(b, that->b) &&
           SingleEquals(a, that->a);
}
inline TavrecString* Color::ToStringBody()
{
    return FormatSingles("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
}
}
