/*
 * Keeps a rectangle as its minimum corner plus width and height, and derives the maximum edges and
 * the centre from them. Setting x or y moves the rectangle, while setting a minimum or maximum
 * edge resizes it and leaves the opposite edge in place. No setter clamps, so sizes can become
 * negative.
 */
#pragma once
// OvrinEngine.Rect (Rect.tav).

#include "Managed/Engine/Math/Rect.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Rect::CtorBody(float left, float top, float width, float height)
{
    Set(left, top, width, height);
}
inline void Rect::CtorBody(Rect source)
{
    *this = source;
}
inline void Rect::Set(float left, float top, float width, float height)
{
    m_XMin = left;
    m_YMin = top;
    m_Width = width;
    m_Height = height;
}

inline float Rect::get_x() { return m_XMin; }
// The width stays, so the right edge moves along; set_xMin instead holds the right edge.
inline void Rect::set_x(float value) { m_XMin = value; }
inline float Rect::get_y() { return m_YMin; }
inline void Rect::set_y(float value) { m_YMin = value; }
inline float Rect::get_width() { return m_Width; }
inline void Rect::set_width(float value) { m_Width = value; }
inline float Rect::get_height() { return m_Height; }
inline void Rect::set_height(float value) { m_Height = value; }

inline float Rect::get_xMin() { return m_XMin; }
inline void Rect::set_xMin(float value)
{
    // The width must be computed before m_XMin changes, as it needs the old right edge. With
    // m_XMin 2 and width 10, a value of 5 gives width 7, and the right edge stays at 12.
    m_Width = (m_Width + m_XMin) - value;
    m_XMin = value;
}
inline float Rect::get_yMin() { return m_YMin; }
inline void Rect::set_yMin(float value)
{
    m_Height = (m_Height + m_YMin) - value;
    m_YMin = value;
}
inline float Rect::get_xMax() { return m_XMin + m_Width; }
// A value left of m_XMin gives a negative width.
inline void Rect::set_xMax(float value) { m_Width = value - m_XMin; }
inline float Rect::get_yMax() { return m_YMin + m_Height; }
inline void Rect::set_yMax(float value) { m_Height = value - m_YMin; }

inline Vector2 Rect::get_position() { return {m_XMin, m_YMin}; }
inline Vector2 Rect::get_size() { return {m_Width, m_Height}; }
inline Vector2 Rect::get_center() { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }

inline bool Rect::Contains(Vector2 point)
{
    // The minimum edges are inside and the maximum edges outside: from 0 with width 10, 0 is in
    // and 10 is not. A zero or negative size therefore contains no point.
    return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin && point.y < m_YMin + m_Height;
}
inline bool Rect::Contains(Vector3 point)
{
    return Contains(Vector2{point.x, point.y});
}

inline bool Rect::op_EqualityBody(Rect lhs, Rect rhs)
{
    // Exact comparison without the tolerance of the vector types; a NaN field makes a rectangle
    // unequal to itself.
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}
inline bool Rect::op_InequalityBody(Rect lhs, Rect rhs)
{
    return !op_Equality(lhs, rhs);
}

inline int32_t Rect::GetHashCodeBody()
{
    // The width, not m_YMin, takes the second place, so the order differs from the constructor's.
    return SingleHash(m_XMin) ^ ShiftLeft(SingleHash(m_Width), 2) ^ (SingleHash(m_YMin) >> 2) ^ (SingleHash(m_Height) >> 1);
}
inline bool Rect::EqualsBody(TavrecObjectHeader* other)
{
    const Rect* that = Unboxed<Rect>(other);
    return that != nullptr && SingleEquals(m_XMin, that->m_XMin) && SingleEquals(m_YMin, that->m_YMin) &&
           SingleEquals(m_Width, that->m_Width) && SingleEquals(m_Height, that->m_Height);
}
inline TavrecString* Rect::ToStringBody()
{
    return FormatSingles("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", m_XMin, m_YMin, m_Width, m_Height);
}
}
