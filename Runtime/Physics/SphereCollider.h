#pragma once
// SphereCollider: a sphere of m_Radius around m_Center (local space), scaled by the largest
// magnitude of the transform's lossy scale.

#include "Runtime/Physics/Collider.h"

class SphereCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(SphereCollider, Collider, 135)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    SphereCollider(MemoryLabel label, ObjectCreationMode mode);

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
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    // max(1e-5, |radius × max |scale||).
    float GetScaledRadius() const;
    Vector3f GetWorldCenter() const;

private:
    float m_Radius;
    Vector3f m_Center;
};

void RegisterClassCallbacks_SphereCollider();
