#pragma once
// OvrinEngine.Physics, RaycastHit, Rigidbody and Collider (Physics.tav).

#include "Managed/Engine/Physics.tav.h"
#include "Managed/Engine/EngineAssembly.h"

// The hit record's bodies are inline, so callers compile through them: the generated header
// includes this file last.
namespace ovrinengine
{
inline Vector3 RaycastHit::get_point() { return m_Point; }
inline void RaycastHit::set_point(Vector3 value) { m_Point = value; }
inline Vector3 RaycastHit::get_normal() { return m_Normal; }
inline float RaycastHit::get_distance() { return m_Distance; }
inline tavrec::vm::Ref<Collider> RaycastHit::get_collider() { return m_Collider; }
// By the engine's test, so a collider destroyed since the query gives null.
inline tavrec::vm::Ref<Rigidbody> RaycastHit::get_rigidbody()
{
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}
}
