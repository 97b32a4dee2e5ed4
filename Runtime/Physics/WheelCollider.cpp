/*
 * Keeps a wheel's settings and mirrors them into a kit wheel shape while one exists. Create builds
 * the shape from the stored values, and only when an attached rigid body has its actor in the main
 * scene. After that each setter stores its value first, then passes it to the live shape and wakes
 * the body; without a shape it only stores, and the value waits for the next Create. Transform
 * changes re-pose the shape and, if the scale changed, send the radius and travel again.
 */
#include "Runtime/Physics/WheelCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h" // Component::QueryComponent
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Rendering/Renderer.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(WheelCollider)

namespace
{
constexpr float kSmallestWheelLength = 1e-5f;
constexpr float kSmallestWheelMass = 1e-5f;
// The inverse mass of a wheel stored lighter than the smallest mass.
constexpr float kLightWheelInverseMass = 100000.0f;
constexpr float kWheelWakeCounter = 0.39999998f;
// Flags of the kit wheel: both slips are given as speeds.
constexpr uint32_t kWheelColliderFlags =
    PhysicsKit::kWheelInputLateralSlipVelocity | PhysicsKit::kWheelInputLongitudalSlipVelocity;
// The scene's material without friction: the tire curves do the gripping.
constexpr uint16_t kFrictionlessMaterialIndex = 2;
constexpr uint32_t kMetaWheelValue = 0x800;
constexpr uint32_t kMetaWheelEnabled = 0x101;
// Given to both tire directions by Reset and PostReset, in place of the struct's own defaults.
const WheelFrictionCurve kFittedFrictionCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};

// The renderer's local bounds, else the mesh filter's mesh's.
bool FindWheelFitBounds(const Component& wheel, AABB& bounds)
{
    if (Renderer* renderer = wheel.QueryComponent<Renderer>())
    {
        bounds = renderer->FitLocalAABB();
        return true;
    }
    if (const MeshFilter* filter = wheel.QueryComponent<MeshFilter>())
        if (const Mesh* mesh = filter->GetSharedMeshPPtr())
        {
            bounds = mesh->GetBounds();
            return true;
        }
    return false;
}

// Finite curves reach a live shape as they are, valid or not; others are refused here.
bool IsUsableWheelCurve(const WheelFrictionCurve& curve)
{
    return PhysicsKit::IsUsableValue(curve.extremumSlip) && PhysicsKit::IsUsableValue(curve.extremumValue) &&
           PhysicsKit::IsUsableValue(curve.asymptoteSlip) && PhysicsKit::IsUsableValue(curve.asymptoteValue) &&
           PhysicsKit::IsUsableValue(curve.stiffnessFactor);
}
} // namespace

template <class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "extremumSlip", kMetaWheelValue);
    transfer.Transfer(extremumValue, "extremumValue", kMetaWheelValue);
    transfer.Transfer(asymptoteSlip, "asymptoteSlip", kMetaWheelValue);
    transfer.Transfer(asymptoteValue, "asymptoteValue", kMetaWheelValue);
    transfer.Transfer(stiffnessFactor, "stiffnessFactor", kMetaWheelValue);
}

// Used by Create and by the friction setters, so a curve reaches the kit in the same form either
// way.
PhysicsKit::TireFunctionDesc ToKit(const WheelFrictionCurve& curve)
{
    PhysicsKit::TireFunctionDesc desc;
    desc.extremumSlip = curve.extremumSlip;
    desc.extremumValue = curve.extremumValue;
    desc.asymptoteSlip = curve.asymptoteSlip;
    desc.asymptoteValue = curve.asymptoteValue;
    desc.stiffnessFactor = curve.stiffnessFactor;
    return desc;
}

WheelCollider::WheelCollider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_Radius(1.0f), m_SuspensionDistance(0.1f), m_Mass(1.0f)
{
    // The curves start as the kit's tire defaults; Reset or loading sets every field.
}

// The collider base's material and trigger flag are not stored: only the component's field.
template <class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center", kMetaColliderVector);
    transfer.Transfer(m_Radius, "m_Radius", kMetaWheelValue);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaWheelValue);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaWheelValue);
    transfer.Transfer(m_Mass, "m_Mass", kMetaWheelValue);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction", 0);
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction", 0);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaWheelEnabled);
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(WheelCollider)

void WheelCollider::Reset()
{
    Super::Reset();
    // The fields are written directly, so a live shape sees none of these values; PostReset goes
    // through the setters, which do pass them on.
    m_Center = Vector3f(0, 0, 0);
    m_SuspensionSpring = JointSpring{1.0f, 0.0f, 0.0f};
    m_ForwardFriction = kFittedFrictionCurve;
    m_SidewaysFriction = kFittedFrictionCurve;
    m_Radius = 1.0f;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1.0f;
}

void WheelCollider::PostReset()
{
    Super::PostReset();
    AABB bounds;
    if (FindWheelFitBounds(*this, bounds))
    {
        // Only the y extent counts: an extent of 0.4 gives radius 0.4 and suspension distance
        // 0.04. Spring and mass are not touched here and keep what they had.
        SetCenter(bounds.GetCenter());
        SetRadius(bounds.GetExtent().y);
        SetSuspensionDistance(0.1f * bounds.GetExtent().y);
    }
    else
    {
        SetCenter(Vector3f(0, 0, 0));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kFittedFrictionCurve);
    SetSidewaysFriction(kFittedFrictionCurve);
}

void WheelCollider::AfterLoad(int mode)
{
    // Without a shape there is nothing to push, so the loaded values stay as read, and the mass
    // does not pass through the clamp in SetMass.
    if (m_Shape != nullptr)
    {
        // Each pushes the stored value into the shape (a setter skips only the storing).
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Super::AfterLoad(mode);
}

// Takes the size of the length after the y scale: 0.5 at scale -2 gives 1, and a scale of 0 gives
// 1e-5 rather than a wheel of no size.
float WheelCollider::EffectiveLength(float length) const
{
    // The clamp would turn a NaN into a length: one that is not finite stays so, for the kit's
    // validity test to refuse.
    const float scaled = std::fabs(length * GetLossyScale().y);
    return std::isnan(scaled) ? scaled : std::max(kSmallestWheelLength, scaled);
}

float WheelCollider::GetEffectiveRadius() const
{
    return EffectiveLength(m_Radius);
}

float WheelCollider::GetEffectiveSuspensionTravel() const
{
    return EffectiveLength(m_SuspensionDistance);
}

bool WheelCollider::GetGroundHit(PhysicsKit::WheelContactData& contact) const
{
    // Cleared first, so without a shape the caller gets a default contact and not its old
    // contents.
    contact = PhysicsKit::WheelContactData{};
    return m_Shape != nullptr && m_Shape->GetContact(contact);
}

// The setters end here so that a sleeping body reacts to the changed wheel.
void WheelCollider::WakeBody()
{
    if (m_Shape != nullptr)
        m_Shape->GetActor().WakeUp(kWheelWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The scale flag is left out, so TransformChanged moves the shape to the new centre without
    // sending the radius and travel again.
    if (m_Shape != nullptr)
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // The unscaled value is already stored, so when the check fails the getter returns the new
    // radius while the shape keeps its last one. What is tested and sent is the scaled radius.
    if (CheckLiveValue(PhysicsKit::IsUsableValue(GetEffectiveRadius())))
        m_Shape->SetRadius(GetEffectiveRadius());
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (m_Shape == nullptr)
        return;
    // As with the radius, the travel is tested and sent after scaling, while m_SuspensionDistance
    // stays unscaled.
    if (CheckLiveValue(PhysicsKit::IsUsableValue(GetEffectiveSuspensionTravel())))
        m_Shape->SetSuspensionTravel(GetEffectiveSuspensionTravel());
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (m_Shape == nullptr)
        return;
    // The three values go in as one record, so a single unusable one holds back the whole spring.
    if (CheckLiveValue(PhysicsKit::IsUsableValue(spring.spring) && PhysicsKit::IsUsableValue(spring.damper) &&
                       PhysicsKit::IsUsableValue(spring.targetPosition)))
        m_Shape->SetSuspension(PhysicsKit::SpringDesc{spring.spring, spring.damper, spring.targetPosition});
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // Equality skips only the store. The push below must still happen, because AfterLoad passes in
    // the member itself to refresh the shape.
    if (!(curve == m_ForwardFriction))
        m_ForwardFriction = curve;
    if (m_Shape == nullptr)
        return;
    // Forward friction is the kit's longitudinal function and sideways friction its lateral one;
    // Create pairs them in the same way.
    if (CheckLiveValue(IsUsableWheelCurve(curve)))
        m_Shape->SetLongitudalTireForceFunction(ToKit(curve));
    WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (!(curve == m_SidewaysFriction))
        m_SidewaysFriction = curve;
    if (m_Shape == nullptr)
        return;
    if (CheckLiveValue(IsUsableWheelCurve(curve)))
        m_Shape->SetLateralTireForceFunction(ToKit(curve));
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    // max() passes NaN through: the kit refuses it and the stored value is kept finite here.
    m_Mass = std::isnan(mass) ? kSmallestWheelMass : std::max(kSmallestWheelMass, mass);
    if (m_Shape == nullptr)
        return;
    // No live check is needed: the clamp above keeps the mass at 1e-5 or more, so the inverse is
    // never above about 100000 and the division never by zero.
    m_Shape->SetInverseWheelMass(1.0f / m_Mass);
    WakeBody();
}

void WheelCollider::Create(Rigidbody* ignore)
{
    // The old shape goes before the body is looked up, so a wheel that has lost its body ends up
    // without a shape.
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKit::WheelShapeDesc desc;
    desc.radius = GetEffectiveRadius();
    desc.suspensionTravel = GetEffectiveSuspensionTravel();
    desc.suspension =
        PhysicsKit::SpringDesc{m_SuspensionSpring.spring, m_SuspensionSpring.damper, m_SuspensionSpring.targetPosition};
    // Loading can store a mass that never went through SetMass, so small values are caught again
    // here: a mass of 0 gives 100000, a mass of 20 gives 0.05.
    desc.inverseWheelMass = m_Mass < kSmallestWheelMass ? kLightWheelInverseMass : 1.0f / m_Mass;
    desc.wheelFlags = kWheelColliderFlags;
    desc.materialIndex = kFrictionlessMaterialIndex;
    desc.longitudalTireForceFunction = ToKit(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKit(m_SidewaysFriction);
    // A wheel is never a trigger, so the base's flag is cleared before the shape is made.
    m_IsTrigger = false;
    const Rigidbody* body = FindAttachedRigidbody(ignore);
    if (body == nullptr)
    {
        // Only a missing body is an error; a body that merely has no actor yet returns quietly
        // below.
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    // A body whose actor is not made yet recreates its colliders once it is.
    if (body->GetActor() == nullptr || !body->IsInMainScene())
        return;
    CreateWithShape(desc, false, ignore);
}

void WheelCollider::ApplyScale()
{
    if (m_Shape == nullptr)
        return;
    const float radius = GetEffectiveRadius(), travel = GetEffectiveSuspensionTravel();
    // Both lengths must pass before either is set, so the shape never mixes a new radius with an
    // old travel.
    if (CheckLiveValue(PhysicsKit::IsUsableValue(radius) && PhysicsKit::IsUsableValue(travel)))
    {
        m_Shape->SetRadius(radius);
        m_Shape->SetSuspensionTravel(travel);
    }
    WakeBody();
}

void WheelCollider::TransformChanged(uint32_t changeMask)
{
    if (m_Shape == nullptr)
        return;
    // The pose is left alone when the actor's userData is null; the scale step and the wake still
    // run.
    if (m_Shape->GetActor().userData != nullptr)
        SyncStaticPoseWithCenter(m_Center);
    // The radius and travel depend on the transform only through its scale, so a plain move or
    // turn skips this.
    if ((changeMask & kColliderScaleChanged) != 0)
        ApplyScale();
    WakeBody();
}

void WheelCollider::SyncStaticPose()
{
    SyncStaticPoseWithCenter(m_Center);
}

void RegisterClassCallbacks_WheelCollider()
{
    // The collider base's OnTransformChanged handler reaches TransformChanged above.
    RegisterClassCallbacks(WheelCollider::kClassID, &WheelCollider::RegisterClass, nullptr, nullptr, nullptr);
}
