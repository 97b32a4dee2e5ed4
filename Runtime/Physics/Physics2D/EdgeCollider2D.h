#pragma once
// EdgeCollider2D: an open polyline of the collider's local plane. Box2D's chains collide on one side
// only, so each segment is a two-sided edge fixture of its own.

#include "Runtime/Physics/Physics2D/Collider2D.h"

#include <vector>

class EdgeCollider2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(EdgeCollider2D, Collider2D, 68)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;
    // A collider added at run time spans the game object's renderer bounds.
    void PostReset() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    // False, and nothing changed, for fewer than 2 points; else replaces them and rebuilds.
    bool SetPoints(const Vector2f* points, int count);
    const std::vector<Vector2f>& GetPoints() const { return m_Points; }

private:
    std::vector<Vector2f> m_Points;
};

void RegisterClassCallbacks_EdgeCollider2D();
