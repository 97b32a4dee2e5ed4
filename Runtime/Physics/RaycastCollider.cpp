#include "Runtime/Physics/RaycastCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(RaycastCollider)

namespace
{
constexpr float kShortestRaycastSegment = 1e-5f;
// The kit capsule lies along its Y axis: half a turn about X points it down the segment (w is the
// single-precision cosine of 90 degrees, not 0).
const Quaternionf kRaycastHalfTurn(1.0f, 0.0f, 0.0f, -4.371139e-8f);
} // namespace

RaycastCollider::RaycastCollider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_Length(1.0f)
{
}

template <class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", kMetaColliderDimension | kMetaColliderVector);
    transfer.Transfer(m_Length, "m_Length", kMetaColliderDimension);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(RaycastCollider)

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Length = 1.0f;
}

void RaycastCollider::PostReset()
{
    Super::PostReset();
    // From the middle of the bounds to their bottom.
    AABB bounds;
    if (FindFitBounds(bounds))
    {
        SetLength(bounds.GetExtent().y);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetLength(1.0f);
    SetCenter(Vector3f(0, 0, 0));
}

void RaycastCollider::AfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::AfterLoad(mode);
}

float RaycastCollider::GetScaledLength() const
{
    // A NaN stays NaN, for the kit to refuse rather than a clamp to hide.
    const float length = std::fabs(m_Length * GetLossyScale().y);
    return std::isnan(length) ? length : std::max(kShortestRaycastSegment, length);
}

PhysicsKit::Pose RaycastCollider::ComputeWorldPose() const
{
    const Vector3f middle = m_Center + Vector3f(0, -0.5f * m_Length, 0);
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return PhysicsKit::Pose{ToKit(kRaycastHalfTurn), ToKit(middle)};
    return PhysicsKit::Pose{ToKit(transform->GetRotation() * kRaycastHalfTurn), ToKit(transform->TransformPoint(middle))};
}

void RaycastCollider::SetLength(float length)
{
    // The live capsule's height only: no mass or skeleton to update.
    m_Length = length;
    ApplyScale();
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged);
}

void RaycastCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    PhysicsKit::CapsuleShapeDesc desc;
    // The radius is fixed here: a later trigger change keeps it.
    desc.radius = m_IsTrigger ? kTriggerRadius : kSolidRadius;
    desc.height = GetScaledLength();
    desc.flags = PhysicsKit::kCapsuleSweptShape;
    // A description the kit takes, at a place that is not finite, gives no shape either (a length or
    // scale the kit refuses is reported as the illegal parameters it is).
    const PhysicsKit::Pose pose = ComputeWorldPose();
    const PhysicsKit::Vec3& p = pose.position;
    if (desc.IsValid() && !IsFinitePose(Vector3f(p.x, p.y, p.z), Quaternionf(pose.rotation.x, pose.rotation.y,
                                                                           pose.rotation.z, pose.rotation.w)))
    {
        ErrorString("Invalid parameter because it was infinity or nan.");
        return;
    }
    CreateWithShape(desc, true, ignore);
}

void RaycastCollider::ApplyScale()
{
    if (m_Shape == nullptr)
        return;
    const float height = GetScaledLength();
    if (CheckLiveValue(PhysicsKit::IsUsableValue(height)))
        m_Shape->SetHeight(height);
}

void RaycastCollider::TransformChanged(uint32_t changeMask)
{
    // No re-parenting check: the segment stays on the actor it was made on until it is made again.
    if (m_Shape == nullptr)
        return;
    SyncStaticPose();
    if ((changeMask & kColliderScaleChanged) != 0)
        ApplyScale();
}

void RaycastCollider::SyncStaticPose()
{
    PlaceShape(ComputeWorldPose(), true);
}

void RegisterClassCallbacks_RaycastCollider()
{
    RegisterClassCallbacks(RaycastCollider::kClassID, &RaycastCollider::RegisterClass, nullptr, nullptr, nullptr);
}
