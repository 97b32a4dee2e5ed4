/*
 * Keeps a rectangle as its minimum corner plus width and height, and derives the far edges, the
 * centre and the containment test from those four floats. The x and y setters move the rectangle
 * at constant size, while the edge setters keep the opposite edge still and change the size. Sizes
 * are stored as given, so a width or height can be negative.
 */
#include "Managed/Engine/Rect.h"

#include "Managed/Engine/ManagedFloat.h"

namespace ovrinengine
{
void Rect::CtorBody(float left, float top, float width, float height)
{
    Set(left, top, width, height);
}
void Rect::CtorBody(Rect source)
{
    *this = source;
}
void Rect::Set(float left, float top, float width, float height)
{
    m_XMin = left;
    m_YMin = top;
    m_Width = width;
    m_Height = height;
}

float Rect::get_x() { return m_XMin; }
void Rect::set_x(float value) { m_XMin = value; }
float Rect::get_y() { return m_YMin; }
void Rect::set_y(float value) { m_YMin = value; }
float Rect::get_width() { return m_Width; }
void Rect::set_width(float value) { m_Width = value; }
float Rect::get_height() { return m_Height; }
void Rect::set_height(float value) { m_Height = value; }

float Rect::get_xMin() { return m_XMin; }
void Rect::set_xMin(float value)
{
    // The width must change before the corner moves, since the right edge comes from the old
    // m_XMin: with x 10 and width 20, setting 15 gives width 15 and the edge stays at 30.
    m_Width = (m_Width + m_XMin) - value;
    m_XMin = value;
}
float Rect::get_yMin() { return m_YMin; }
void Rect::set_yMin(float value)
{
    m_Height = (m_Height + m_YMin) - value;
    m_YMin = value;
}
float Rect::get_xMax() { return m_XMin + m_Width; }
// Moves the right edge only; a value left of m_XMin leaves a negative width.
void Rect::set_xMax(float value) { m_Width = value - m_XMin; }
float Rect::get_yMax() { return m_YMin + m_Height; }
void Rect::set_yMax(float value) { m_Height = value - m_YMin; }

Vector2 Rect::get_position() { return {m_XMin, m_YMin}; }
Vector2 Rect::get_size() { return {m_Width, m_Height}; }
Vector2 Rect::get_center() { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }

bool Rect::Contains(Vector2 point)
{
    // Minimum edges are inside and maximum edges outside, so a point on the border between two
    // adjoining rectangles belongs to one of them. A zero or negative size contains no point.
    return point.x >= m_XMin && point.x < m_XMin + m_Width && point.y >= m_YMin && point.y < m_YMin + m_Height;
}
bool Rect::Contains(Vector3 point)
{
    return Contains(Vector2{point.x, point.y});
}

bool Rect::op_EqualityBody(Rect lhs, Rect rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}
bool Rect::op_InequalityBody(Rect lhs, Rect rhs)
{
    return !op_Equality(lhs, rhs);
}

int32_t Rect::GetHashCodeBody()
{
    return SingleHash(m_XMin) ^ ShiftLeft(SingleHash(m_Width), 2) ^ (SingleHash(m_YMin) >> 2) ^ (SingleHash(m_Height) >> 1);
}
bool Rect::EqualsBody(TavrecObjectHeader* other)
{
    // An object that does not unbox to a Rect gives null here, and the null test ahead of the
    // field reads turns that into false.
    const Rect* that = Unboxed<Rect>(other);
    return that != nullptr && SingleEquals(m_XMin, that->m_XMin) && SingleEquals(m_YMin, that->m_YMin) &&
           SingleEquals(m_Width, that->m_Width) && SingleEquals(m_Height, that->m_Height);
}
}
