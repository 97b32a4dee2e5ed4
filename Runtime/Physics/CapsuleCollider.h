#pragma once
// CapsuleCollider: a capsule of m_Radius and total length m_Height around m_Center, along the local
// X, Y or Z axis (m_Direction 0, 1, 2; anything else is Y). The X and Z scales size the radius and
// the Y scale the length whatever the direction. A static capsule moves its actor, not its shape.

#include "Runtime/Physics/Collider.h"

class CapsuleCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(CapsuleCollider, Collider, 136)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    CapsuleCollider(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void Reset() override;
    void PostReset() override;
    AABB GetBounds() const override;
    void Create(Rigidbody* ignore) override;
    void ApplyScale() override;
    void TransformChanged(uint32_t changeMask) override;
    void SyncStaticPose() override;
    PhysicsKit::CcdSkeleton* BuildCCDSkeleton(float scale) override;

    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    int GetDirection() const { return m_Direction; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetCenter(const Vector3f& center);
    void SetDirection(int direction) { m_Direction = direction; }

    struct KitDimensions
    {
        float radius; // the kit radius
        float height; // between the two cap centres
    };
    KitDimensions GetScaledDimensions() const;
    // The shape's world pose: the center's world point, the world rotation turned to the direction.
    PhysicsKit::Pose ComputeWorldPose() const;

private:
    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};

void RegisterClassCallbacks_CapsuleCollider();
