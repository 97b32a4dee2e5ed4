/*
 * Keeps an axis-aligned box as a center and extents (half the size on each axis), and derives
 * size, min and max from those two fields on each read. Edits to a single face or to enclose a
 * point go through SetMinMax, which turns two corners back into center and extents. Overlap,
 * equality, hashing and text are worked out here. Containment, squared distance and ray tests pass
 * through a chain of forwarding methods that ends in an engine call taking addresses.
 */
#pragma once
// OvrinEngine.Bounds (Bounds.tav).

#include "Managed/Engine/Math/Bounds.tav.h"
#include "Managed/Engine/Math/ManagedFloat.h"

// The bodies are inline, so callers compile through them: the generated header includes this
// file last.
namespace ovrinengine
{
inline void Bounds::CtorBody(Vector3 center, Vector3 size)
{
    m_Center = center;
    m_Extents = Vector3::op_Multiply(size, 0.5f);
}
inline Vector3 Bounds::get_center() { return m_Center; }
inline void Bounds::set_center(Vector3 value) { m_Center = value; }
inline Vector3 Bounds::get_extents() { return m_Extents; }
inline void Bounds::set_extents(Vector3 value) { m_Extents = value; }
inline Vector3 Bounds::get_size() { return Vector3::op_Addition(m_Extents, m_Extents); }
inline void Bounds::set_size(Vector3 value) { m_Extents = Vector3::op_Multiply(value, 0.5f); }
inline Vector3 Bounds::get_min() { return Vector3::op_Subtraction(m_Center, m_Extents); }
// The opposite corner is read before anything is written, so it stays put while both center and
// extents change.
inline void Bounds::set_min(Vector3 value) { SetMinMax(value, get_max()); }
inline Vector3 Bounds::get_max() { return Vector3::op_Addition(m_Center, m_Extents); }
inline void Bounds::set_max(Vector3 value) { SetMinMax(get_min(), value); }

// Min 2 and max 6 on an axis give extents 2 and center 4. The corners are not sorted: a min above
// its max gives negative extents.
inline void Bounds::SetMinMax(Vector3 min, Vector3 max)
{
    m_Extents = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
    // Uses the extents just stored, so this has to come second.
    m_Center = Vector3::op_Addition(min, m_Extents);
}
inline void Bounds::Encapsulate(Vector3 point)
{
    // The current bound where it lies beyond the point, else the point (so a NaN point is taken).
    auto lower = [](float bound, float p) { return bound < p ? bound : p; };
    auto upper = [](float bound, float p) { return bound > p ? bound : p; };
    // Both corners are taken before SetMinMax overwrites the fields they derive from. With center
    // 0 and extents 1, a point at 3 gives corners -1 and 3, hence center 1 and extents 2.
    const Vector3 min = get_min(), max = get_max();
    SetMinMax(Vector3{lower(min.x, point.x), lower(min.y, point.y), lower(min.z, point.z)},
              Vector3{upper(max.x, point.x), upper(max.y, point.y), upper(max.z, point.z)});
}
// Taking in two opposite corners is enough, since each axis is widened independently.
inline void Bounds::Encapsulate(Bounds bounds)
{
    Encapsulate(Vector3::op_Subtraction(bounds.m_Center, bounds.m_Extents));
    Encapsulate(Vector3::op_Addition(bounds.m_Center, bounds.m_Extents));
}
// The amount is growth in full size, so half goes to each side: Expand(2) adds 1 to the extents
// and 2 to the size. A negative amount shrinks the box, with no stop at zero.
inline void Bounds::Expand(float amount)
{
    const float half = amount * 0.5f;
    m_Extents = Vector3{m_Extents.x + half, m_Extents.y + half, m_Extents.z + half};
}
inline void Bounds::Expand(Vector3 amount)
{
    m_Extents = Vector3::op_Addition(m_Extents, Vector3::op_Multiply(amount, 0.5f));
}
inline bool Bounds::Intersects(Bounds bounds)
{
    const Vector3 min = get_min(), max = get_max(), otherMin = bounds.get_min(), otherMax = bounds.get_max();
    // Boxes overlap unless some axis separates them. The comparisons are strict, so boxes that
    // merely touch count as intersecting.
    return !(min.x > otherMax.x || max.x < otherMin.x) && !(min.y > otherMax.y || max.y < otherMin.y) &&
           !(min.z > otherMax.z || max.z < otherMin.z);
}

inline bool Bounds::Contains(Vector3 point)
{
    return Internal_Contains(*this, point);
}
inline bool Bounds::Internal_ContainsBody(Bounds m, Vector3 point)
{
    // The by-value parameters are named copies, which the by-reference step below can bind to and
    // whose addresses reach the engine.
    return INTERNAL_CALL_Internal_Contains(m, point);
}
inline bool Bounds::INTERNAL_CALL_Internal_ContainsBody(Bounds& m, Vector3& point)
{
    return Calls::INTERNAL_CALL_Internal_Contains::Call(&m, &point);
}
inline float Bounds::SqrDistance(Vector3 point)
{
    return Internal_SqrDistance(*this, point);
}
inline float Bounds::Internal_SqrDistanceBody(Bounds m, Vector3 point)
{
    return INTERNAL_CALL_Internal_SqrDistance(m, point);
}
inline float Bounds::INTERNAL_CALL_Internal_SqrDistanceBody(Bounds& m, Vector3& point)
{
    return Calls::INTERNAL_CALL_Internal_SqrDistance::Call(&m, &point);
}
inline bool Bounds::IntersectRay(Ray ray)
{
    float distance;
    // The distance is required by the other overload and dropped here.
    return IntersectRay(ray, distance);
}
inline bool Bounds::IntersectRay(Ray ray, float& distance)
{
    return Internal_IntersectRay(ray, *this, distance);
}
inline bool Bounds::Internal_IntersectRayBody(Ray& ray, Bounds& bounds, float& distance)
{
    return INTERNAL_CALL_Internal_IntersectRay(ray, bounds, distance);
}
inline bool Bounds::INTERNAL_CALL_Internal_IntersectRayBody(Ray& ray, Bounds& bounds, float& distance)
{
    return Calls::INTERNAL_CALL_Internal_IntersectRay::Call(&ray, &bounds, &distance);
}

inline bool Bounds::op_EqualityBody(Bounds lhs, Bounds rhs)
{
    // Uses the vectors' tolerant ==, whereas EqualsBody goes by the vectors' own Equals.
    return Vector3::op_Equality(lhs.m_Center, rhs.m_Center) && Vector3::op_Equality(lhs.m_Extents, rhs.m_Extents);
}
inline bool Bounds::op_InequalityBody(Bounds lhs, Bounds rhs)
{
    return !op_Equality(lhs, rhs);
}
inline int32_t Bounds::GetHashCodeBody()
{
    // The shift keeps equal center and extents from cancelling to 0 under the exclusive or.
    return m_Center.GetHashCodeBody() ^ ShiftLeft(m_Extents.GetHashCodeBody(), 2);
}
inline bool Bounds::EqualsBody(TavrecObjectHeader* other)
{
    const Bounds* that = Unboxed<Bounds>(other);
    // Null here means that other is no boxed Bounds, which makes it unequal rather than an error.
    if (that == nullptr)
        return false;
    Vector3 center = that->m_Center, extents = that->m_Extents;
    return m_Center.EqualsBody(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Vector3>(), &center)) &&
           m_Extents.EqualsBody(tavrec::vm::Object::BoxValue(tavrec::vm::ManagedClassOf<Vector3>(), &extents));
}
inline TavrecString* Bounds::ToStringBody()
{
    return tavrec::vm::corlib::Concat(tavrec::vm::String::New("Center: "), m_Center.ToStringBody(),
                                      tavrec::vm::String::New(", Extents: "), m_Extents.ToStringBody());
}
inline StringRef Bounds::ToString(StringRef format)
{
    return tavrec::vm::corlib::Concat(tavrec::vm::String::New("Center: "), m_Center.ToString(format),
                                      tavrec::vm::String::New(", Extents: "), m_Extents.ToString(format));
}
}
