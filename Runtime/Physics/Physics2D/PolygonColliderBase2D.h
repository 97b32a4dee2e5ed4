#pragma once
// PolygonColliderBase2D: a collider given as closed paths (odd winding: inner paths cut holes),
// built as one fixture per convex piece of at most 8 vertices.

#include "Runtime/Physics/Physics2D/Collider2D.h"

#include <vector>

class PolygonColliderBase2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(PolygonColliderBase2D, Collider2D, 69)
public:
    using Super::Super;

    void CreateShapes(Rigidbody2D* excluded) override;
    // The paths to build, in the collider's local plane.
    virtual std::vector<std::vector<Vector2f>> GetPaths() const = 0;
};

// The path's points under matrix with consecutive near-duplicates dropped; nothing when a point is not
// finite or lies more than 1,000,000 units from the origin.
std::vector<Vector2f> TransformPolygonPath(const std::vector<Vector2f>& path, const Matrix4x4f& matrix);

void RegisterClassCallbacks_PolygonColliderBase2D();
