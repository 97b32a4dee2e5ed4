#pragma once
// BoxCollider2D: an axis-aligned rectangle of the collider's local plane, one polygon fixture.

#include "Runtime/Physics/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(BoxCollider2D, Collider2D, 61)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;
    // A collider added at run time fits the game object's renderer bounds.
    void PostReset() override;
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    // Stored, then the fixture rebuilt keeping its contacts.
    void SetSize(const Vector2f& size);
    void SetCenter(const Vector2f& center);
    const Vector2f& GetSize() const { return m_Size; }
    const Vector2f& GetCenter() const { return m_Center; }

private:
    Vector2f m_Size{0, 0};
    Vector2f m_Center{0, 0};
};

// Whether Box2D's polygon set-up takes the points: 3 to 8 of them, welded at 0.05 units, a closed
// hull of at least 3 points whose edges and area are not degenerate.
bool IsValidPolygonShape(const Vector2f* points, int count);

void RegisterClassCallbacks_BoxCollider2D();
