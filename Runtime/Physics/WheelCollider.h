#pragma once
// WheelCollider: a vehicle wheel on the rigid body above it, riding on a suspension (travel,
// spring, damper, rest target) with a forward and a sideways tire friction curve. Its kit shape is
// the kit's ray-cast wheel; without a rigid body it has no shape. Dimensions scale with the
// transform's y scale only. Main thread.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h" // JointSpring, the suspension's record

// A tire's friction: the force rises to the extremum and falls to the asymptote as the slip grows.
struct WheelFrictionCurve
{
    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    bool operator==(const WheelFrictionCurve&) const = default;

    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
};

class WheelCollider : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(WheelCollider, Collider, 146)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    WheelCollider(MemoryLabel label, ObjectCreationMode mode);

    // A live shape takes every stored value again (through the setters), then the base's step.
    void AfterLoad(int mode) override;
    void Reset() override;
    // Sized to the renderer's local bounds (else the mesh filter's mesh) when added.
    void PostReset() override;

    bool SupportsMaterial() const override { return false; }
    void Create(Rigidbody* ignore) override;
    void ApplyScale() override;
    // Re-poses the shape on the body it was made on (never another), then wakes it.
    void TransformChanged(uint32_t changeMask) override;
    void SyncStaticPose() override;

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    float GetMass() const { return m_Mass; }
    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    // At least 1e-5.
    void SetMass(float mass);

    // max(1e-5, |value × y scale|).
    float GetEffectiveRadius() const;
    float GetEffectiveSuspensionTravel() const;
    // The last step's ground contact of the live shape; false in the air or without a shape.
    bool GetGroundHit(PhysicsKit::WheelContactData& contact) const;

private:
    float EffectiveLength(float length) const;
    void WakeBody();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

PhysicsKit::TireFunctionDesc ToKit(const WheelFrictionCurve& curve);

void RegisterClassCallbacks_WheelCollider();
