/*
 * Represents a plane as a normal and a distance, where a point p lies on it when dot(normal, p) +
 * distance is 0. The constructors normalize the normal, and Raycast solves that equation along a
 * ray.
 */
#pragma once
// OvrinEngine.Plane (Plane.tav).

#include "Managed/Engine/Math/Plane.tav.h"
#include "Managed/Engine/Math/Mathf.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Plane::CtorBody(Vector3 inNormal, Vector3 inPoint)
{
    m_Normal = Vector3::Normalize(inNormal);
    // Needs the normalized normal: normal (0, 2, 0) through (0, 3, 0) is stored as (0, 1, 0) with
    // distance -3.
    m_Distance = -Vector3::Dot(m_Normal, inPoint);
}
inline void Plane::CtorBody(Vector3 inNormal, float d)
{
    m_Normal = Vector3::Normalize(inNormal);
    m_Distance = d;
}
inline void Plane::CtorBody(Vector3 a, Vector3 b, Vector3 c)
{
    // The order of the points picks the facing: swapping b and c reverses the normal.
    m_Normal = Vector3::Normalize(Vector3::Cross(Vector3::op_Subtraction(b, a), Vector3::op_Subtraction(c, a)));
    m_Distance = -Vector3::Dot(m_Normal, a);
}
inline Vector3 Plane::get_normal() { return m_Normal; }
inline float Plane::get_distance() { return m_Distance; }

inline bool Plane::Raycast(Ray ray, float& enter)
{
    const Vector3 direction = ray.get_direction(), origin = ray.get_origin();
    const float vdot = direction.x * m_Normal.x + direction.y * m_Normal.y + direction.z * m_Normal.z;
    const float ndot = -(origin.x * m_Normal.x + origin.y * m_Normal.y + origin.z * m_Normal.z) - m_Distance;
    // A ray running along the plane would divide by zero below.
    if (Mathf::Approximately(vdot, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = ndot / vdot;
    // From height 5 straight down to the plane y = 0, enter is -5 / -1 = 5. Pointing up it is -5:
    // the result is false but enter keeps the value. Starting on the plane gives 0 and false.
    return enter > 0.0f;
}
}
