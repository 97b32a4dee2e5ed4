#pragma once
// BoxCollider: a box of full edge lengths m_Size around m_Center (local space), scaled by the
// transform's lossy scale. Size, center and scale change the live shape in place.

#include "Runtime/Physics/Collider.h"

class BoxCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(BoxCollider, Collider, 65)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    BoxCollider(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void Reset() override;
    // Fits the box to the game object's mesh or renderer bounds.
    void PostReset() override;
    void Create(Rigidbody* ignore) override;
    void ApplyScale() override;
    void TransformChanged(uint32_t changeMask) override;
    void SyncStaticPose() override;
    PhysicsKit::CcdSkeleton* BuildCCDSkeleton(float scale) override;

    const Vector3f& GetSize() const { return m_Size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    // |scale × size × 0.5| per axis; no lower bound.
    Vector3f GetScaledHalfExtents() const;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

void RegisterClassCallbacks_BoxCollider();
