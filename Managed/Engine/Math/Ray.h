#pragma once
// OvrinEngine.Ray (Ray.tav).

#include "Managed/Engine/Math/Ray.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Ray::CtorBody(Vector3 origin, Vector3 direction)
{
    m_Origin = origin;
    m_Direction = Vector3::Normalize(direction);
}
inline Vector3 Ray::get_origin() { return m_Origin; }
inline Vector3 Ray::get_direction() { return m_Direction; }
inline Vector3 Ray::GetPoint(float distance)
{
    return Vector3::op_Addition(m_Origin, Vector3::op_Multiply(m_Direction, distance));
}
inline TavrecString* Ray::ToStringBody()
{
    return tavrec::vm::corlib::Concat(tavrec::vm::String::New("Origin: "), m_Origin.ToStringBody(),
                                      tavrec::vm::String::New(", Dir: "), m_Direction.ToStringBody());
}
}
