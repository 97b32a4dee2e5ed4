#pragma once
// Axis-aligned boxes in centre-and-extents form (AABB) and in min-and-max form (MinMaxAABB), and their
// transformation and distance queries.

#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

class AABB
{
public:
    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f& GetCenter() { return m_Center; }
    const Vector3f& GetCenter() const { return m_Center; }
    Vector3f& GetExtent() { return m_Extent; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // True when every coordinate lies within the box, faces included.
    bool Contains(const Vector3f& point) const;
    // Grows the box to the smallest box holding the old box and the point.
    void Encapsulate(const Vector3f& point);
    // Corner i takes +extent on x for bit 0 of i, on y for bit 1 and on z for bit 2.
    void GetCorners(Vector3f corners[8]) const;

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }

    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    static const AABB zero;

    Vector3f m_Center;
    Vector3f m_Extent;
};

inline constexpr AABB AABB::zero{Vector3f::zero, Vector3f::zero};

class MinMaxAABB
{
public:
    // An empty box: min at +infinity, max at -infinity.
    constexpr MinMaxAABB()
        : m_Min(kInfinity, kInfinity, kInfinity), m_Max(-kInfinity, -kInfinity, -kInfinity)
    {
    }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    // Empty when min is +infinity on every axis or max is -infinity on every axis.
    bool IsEmpty() const;
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    AABB ToAABB() const { return AABB(GetCenter(), GetExtent()); }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }
    // The face at min.z walked round, then the face at max.z in the same order.
    void GetCorners(Vector3f corners[8]) const;
    // The box enclosing a and b; an empty input is ignored.
    static MinMaxAABB FromUnion(const MinMaxAABB& a, const MinMaxAABB& b);

    Vector3f m_Min;
    Vector3f m_Max;
};

// Squared distance from the point to the box; 0 inside.
float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
// Nearest point of the box and its squared distance; a point inside gives itself and 0.
void ClosestPointOnAABB(const Vector3f& point, const AABB& box, Vector3f& closest, float& sqrDistance);

// Box of the box transformed by an affine matrix, from the matrix's absolute 3x3 block.
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out);
// Box of the eight corners transformed as points (no division by w).
void TransformAABBCorners(const AABB& box, const Matrix4x4f& matrix, AABB& out);
// Box after rotating by rotation and then moving by position.
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& out);
// Box after undoing that move and rotation.
void InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                            AABB& out);
