#pragma once
// OvrinEngine.Physics, Physics2D, their hit records and the physics components (Physics.tav).

#include "Managed/Engine/Physics/Physics.tav.h"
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
inline Vector3 ContactPoint::get_point() { return m_Point; }
inline Vector3 ContactPoint::get_normal() { return m_Normal; }
inline tavrec::vm::Ref<Collider> ContactPoint::get_thisCollider() { return m_ThisCollider; }
inline tavrec::vm::Ref<Collider> ContactPoint::get_otherCollider() { return m_OtherCollider; }
inline Vector2 ContactPoint2D::get_point() { return m_Point; }
inline Vector2 ContactPoint2D::get_normal() { return m_Normal; }
inline tavrec::vm::Ref<Collider2D> ContactPoint2D::get_collider() { return m_Collider; }
inline tavrec::vm::Ref<Collider2D> ContactPoint2D::get_otherCollider() { return m_OtherCollider; }
inline Vector2 RaycastHit2D::get_point() { return m_Point; }
inline Vector2 RaycastHit2D::get_normal() { return m_Normal; }
inline float RaycastHit2D::get_fraction() { return m_Fraction; }
inline tavrec::vm::Ref<Collider2D> RaycastHit2D::get_collider() { return m_Collider; }
inline tavrec::vm::Ref<Rigidbody2D> RaycastHit2D::get_rigidbody()
{
    return Object::op_Implicit(m_Collider) ? m_Collider->get_attachedRigidbody() : nullptr;
}
inline tavrec::vm::Ref<Transform> RaycastHit2D::get_transform()
{
    tavrec::vm::Ref<Rigidbody2D> body = get_rigidbody();
    if (Object::op_Implicit(body))
        return body->get_transform();
    return Object::op_Implicit(m_Collider) ? m_Collider->get_transform() : nullptr;
}
}
