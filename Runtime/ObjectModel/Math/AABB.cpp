/*
 * Answers containment, distance and transformation queries for axis-aligned boxes. The
 * centre-and-extents form is tested and turned directly, while growing a box and bounding a set of
 * corners go through the min-and-max form, whose empty state takes on the first point given to it.
 * Two local helpers carry the shared work: one clamps an offset onto a box for both distance
 * queries, the other turns half sizes by a 3x3 block for the transforms that do not visit corners.
 */
#include "Runtime/ObjectModel/Math/AABB.h"

#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

bool AABB::Contains(const Vector3f& point) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < m_Center[i] - m_Extent[i] || point[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // A new point moves one face per axis, which changes both centre and extent. On x, centre 0
    // and extent 1 with a point at 3 become -1 to 3, so centre 1 and extent 2.
    MinMaxAABB grown(*this);
    grown.Encapsulate(point);
    *this = grown.ToAABB();
}

void AABB::GetCorners(Vector3f corners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        corners[i] = Vector3f(i & 1 ? m_Center.x + m_Extent.x : m_Center.x - m_Extent.x,
                              i & 2 ? m_Center.y + m_Extent.y : m_Center.y - m_Extent.y,
                              i & 4 ? m_Center.z + m_Extent.z : m_Center.z - m_Extent.z);
    }
}

bool MinMaxAABB::IsEmpty() const
{
    return m_Min == Vector3f(kInfinity, kInfinity, kInfinity) || m_Max == Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

void MinMaxAABB::GetCorners(Vector3f corners[8]) const
{
    const Vector3f& lo = m_Min;
    const Vector3f& hi = m_Max;
    corners[0] = Vector3f(lo.x, lo.y, lo.z);
    corners[1] = Vector3f(hi.x, lo.y, lo.z);
    corners[2] = Vector3f(hi.x, hi.y, lo.z);
    corners[3] = Vector3f(lo.x, hi.y, lo.z);
    corners[4] = Vector3f(lo.x, lo.y, hi.z);
    corners[5] = Vector3f(hi.x, lo.y, hi.z);
    corners[6] = Vector3f(hi.x, hi.y, hi.z);
    corners[7] = Vector3f(lo.x, hi.y, hi.z);
}

MinMaxAABB MinMaxAABB::FromUnion(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (!a.IsEmpty())
        result = a;
    // An empty b has to be skipped: encapsulating its min of +infinity would push the result's max
    // to +infinity.
    if (!b.IsEmpty())
    {
        result.Encapsulate(b.m_Min);
        result.Encapsulate(b.m_Max);
    }
    return result;
}

namespace
{
// Per axis, how far the box lies beyond its faces along v = point - centre, and v clamped onto the box.
float ClampToBox(Vector3f& v, const Vector3f& extent)
{
    // With extents of 1, v = (3, 0, -2) adds 4 and 1, returns 5 and is left as (1, 0, -1).
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (v[i] < -extent[i])
        {
            float d = v[i] + extent[i];
            sqrDistance += d * d;
            v[i] = -extent[i];
        }
        else if (v[i] > extent[i])
        {
            float d = v[i] - extent[i];
            sqrDistance += d * d;
            v[i] = extent[i];
        }
    }
    return sqrDistance;
}

// Extents of a box turned by the 3x3 block m: row i sums |m(i, j) * extent[j]|.
template <class Matrix>
Vector3f RotateExtents(const Matrix& m, const Vector3f& extent)
{
    // The absolute values pick, per row, the corner that reaches furthest. Extents of 1 turned 45
    // degrees about z reach about 0.707 + 0.707 = 1.414 on x and y.
    Vector3f result;
    for (int row = 0; row < 3; ++row)
    {
        result[row] = std::fabs(m.Get(row, 0) * extent.x) + std::fabs(m.Get(row, 1) * extent.y) +
                      std::fabs(m.Get(row, 2) * extent.z);
    }
    return result;
}
}

float SqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    Vector3f v = point - box.m_Center;
    return ClampToBox(v, box.m_Extent);
}

void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance)
{
    Vector3f v = point - box.m_Center;
    sqrDistance = ClampToBox(v, box.m_Extent);
    // A point inside is handed back as it came, free of the rounding in centre + (point - centre).
    closest = sqrDistance != 0.0f ? box.m_Center + v : point;
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    // Each field of box is read before the same field of out is written, so out may be box itself.
    Vector3f extent = RotateExtents(matrix, box.m_Extent);
    out.m_Center = matrix.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

void TransformAABBCorners(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    out = bounds.ToAABB();
}

void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    Vector3f extent = RotateExtents(m, box.m_Extent);
    out.m_Center = m.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = extent;
}

void InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                            AABB& out)
{
    Matrix3x3f m;
    // The conjugate undoes the rotation only for a unit quaternion. The position is subtracted
    // before turning, the reverse of the forward order.
    QuaternionToMatrix3x3(Conjugate(rotation), m);
    Vector3f extent = RotateExtents(m, box.m_Extent);
    out.m_Center = m.MultiplyVector3(box.m_Center - position);
    out.m_Extent = extent;
}
