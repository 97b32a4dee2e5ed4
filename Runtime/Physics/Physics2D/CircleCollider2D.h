#pragma once
// CircleCollider2D: a circle of the collider's local plane scaled by the larger of the world x and y
// scales, one circle fixture.

#include "Runtime/Physics/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    OVRIN_DECLARE_OBJECT_CLASS(CircleCollider2D, Collider2D, 58)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;
    // A collider added at run time fits the game object's renderer bounds.
    void PostReset() override;
    void CheckConsistency() override;
    void CreateShapes(Rigidbody2D* excluded) override;

    void SetRadius(float radius);
    void SetCenter(const Vector2f& center);
    float GetRadius() const { return m_Radius; }
    const Vector2f& GetCenter() const { return m_Center; }
    // The radius Box2D receives under the current scale.
    float GetWorldRadius() const;

private:
    float m_Radius = 0.0f;
    Vector2f m_Center{0, 0};
};

void RegisterClassCallbacks_CircleCollider2D();
