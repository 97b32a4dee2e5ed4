#pragma once
// RaycastCollider: a line segment from m_Center down the local -Y axis for m_Length, as a very thin
// kit capsule flagged as swept. It collides and makes contacts but never carries its body's mass,
// and once made it stays on the actor it was made on when its parents change.

#include "Runtime/Physics/Collider.h"

class RaycastCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(RaycastCollider, Collider, 140)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    RaycastCollider(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void Reset() override;
    void PostReset() override;
    void Create(Rigidbody* ignore) override;
    void ApplyScale() override;
    void TransformChanged(uint32_t changeMask) override;
    void SyncStaticPose() override;

    float GetLength() const { return m_Length; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetLength(float length);
    void SetCenter(const Vector3f& center);

    // max(1e-5, |length x the lossy scale's y|): the kit capsule's height.
    float GetScaledLength() const;
    // The capsule's world pose: at the segment's middle, its Y axis turned half about X.
    PhysicsKit::Pose ComputeWorldPose() const;

    // The capsule's radius: thin enough to be a segment, thicker for a trigger so it can be entered.
    static constexpr float kSolidRadius = 1e-5f;
    static constexpr float kTriggerRadius = 0.05f;

private:
    Vector3f m_Center;
    float m_Length;
};

void RegisterClassCallbacks_RaycastCollider();
