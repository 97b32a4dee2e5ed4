#pragma once
// PolygonCollider2D: the polygon collider whose paths are stored as "m_Poly"; a new one is a regular
// pentagon of radius 1.

#include "Runtime/Particles/Sprites/Polygon2D.h"
#include "Runtime/Physics/Physics2D/PolygonColliderBase2D.h"

class PolygonCollider2D : public PolygonColliderBase2D
{
    OVRIN_DECLARE_OBJECT_CLASS(PolygonCollider2D, PolygonColliderBase2D, 60)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;
    // A collider added at run time takes its sprite's outline, else a pentagon over its renderer.
    void PostReset() override;
    std::vector<std::vector<Vector2f>> GetPaths() const override;

    // Replaces the paths and rebuilds keeping contacts.
    void SetPaths(const std::vector<std::vector<Vector2f>>& paths);
    const Polygon2D& GetPolygon() const { return m_Poly; }

private:
    Polygon2D m_Poly;
};

// count points on the ellipse of radii (rx, ry) round center, the first at the top, clockwise, as
// the polygon's one path.
void CreateRegularPolygonPath(int count, float rx, float ry, float cx, float cy, Polygon2D& polygon);

void RegisterClassCallbacks_PolygonCollider2D();
