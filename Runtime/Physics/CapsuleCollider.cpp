/*
 * Presents a capsule, given by radius, full height, centre and direction, to a physics kit whose
 * capsules lie along Y and whose height leaves out the two end caps. GetScaledDimensions converts
 * the sizes under the transform's scale, and ComputeWorldPose adds the turn onto the chosen
 * direction. The setters store their value first and change the shape only if one exists and the
 * converted value is usable, so a refused value stays in the field while the shape keeps its last
 * state.
 */
#include "Runtime/Physics/CapsuleCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(CapsuleCollider)

namespace
{
// Floor for the kit's radius and height, so that a flat or zero-sized capsule still gives positive
// dimensions.
constexpr float kSmallestCapsuleDimension = 1e-5f;

// Lays the kit's Y axis along the capsule's direction: a quarter turn about Z for X, about X for Z,
// and otherwise a half turn about X (its w the single-precision cosine of 90 degrees, not 0).
Quaternionf DirectionTurn(int direction)
{
    // The turns may point Y at either end of the axis, which does not matter because a capsule
    // looks the same from both ends.
    switch (direction)
    {
    case 0:
        return Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f);
    case 2:
        return Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f);
    default:
        return Quaternionf(1.0f, 0.0f, 0.0f, -4.371139e-8f);
    }
}

}

CapsuleCollider::CapsuleCollider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Height(1.0f), m_Direction(1), m_Center(0, 0, 0)
{
}

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaColliderDimension);
    transfer.Transfer(m_Height, "m_Height", kMetaColliderDimension);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center", kMetaColliderVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CapsuleCollider)

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0, 0, 0);
}

void CapsuleCollider::PostReset()
{
    Super::PostReset();
    AABB bounds;
    if (FindFitBounds(bounds))
    {
        // The fit assumes an upright capsule, which Reset has set up with direction 1. Extents of
        // (0.5, 1, 0.3) give radius 0.5 and height 2, with the wider of x and z deciding the
        // radius.
        const Vector3f& e = bounds.GetExtent();
        SetRadius(std::max(e.x, e.z));
        SetHeight(e.y * 2.0f);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0, 0, 0));
}

void CapsuleCollider::AfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // Radius goes before height because the kit height depends on both: SetRadius leaves the
        // shape's height alone, and SetHeight then computes it from the new radius.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        TransformChanged(kColliderGeometryChanged);
    }
    Super::AfterLoad(mode);
}

CapsuleCollider::KitDimensions CapsuleCollider::GetScaledDimensions() const
{
    const Vector3f scale = Abs(GetLossyScale());
    // The clamps below would turn a NaN into a size: one that is not finite stays so, for the
    // kit's validity test to refuse.
    if (!std::isfinite(m_Radius) || !std::isfinite(m_Height) || !IsFiniteVector(scale))
        return KitDimensions{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    const float r = m_Radius * std::max(scale.x, scale.z);
    const float length = std::max(kSmallestCapsuleDimension, std::fabs(m_Height * scale.y));
    // The caps are taken off the full height. Radius 0.5 and height 2 at scale 1 give a kit height
    // of 2 - 1 = 1. Widening x to scale 2 makes the radius 1 and leaves 2 - 2 = 0, which is raised
    // to the floor, so the capsule is practically a sphere.
    return KitDimensions{std::max(kSmallestCapsuleDimension, r), std::max(kSmallestCapsuleDimension, length - 2.0f * r)};
}

PhysicsKit::Pose CapsuleCollider::ComputeWorldPose() const
{
    const Transform* transform = GetTransformPtr();
    const Quaternionf turn = DirectionTurn(m_Direction);
    // Without a transform the local centre serves as the world position.
    if (transform == nullptr)
        return PhysicsKit::Pose{ToKit(turn), ToKit(m_Center)};
    // The turn stands on the right, so it acts first, in local space, and the object's rotation
    // follows.
    return PhysicsKit::Pose{ToKit(transform->GetRotation() * turn), ToKit(transform->TransformPoint(m_Center))};
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // The kit height keeps its value: every caller sets the height right after.
    const KitDimensions kit = GetScaledDimensions();
    if (!CheckLiveValue(PhysicsKit::IsUsableValue(kit.radius)))
        return;
    m_Shape->SetRadius(kit.radius);
    UpdateBodyMass();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    // The radius also enters here, through the caps subtracted from the height.
    const KitDimensions kit = GetScaledDimensions();
    if (!CheckLiveValue(PhysicsKit::IsUsableValue(kit.height)))
        return;
    m_Shape->SetHeight(kit.height);
    UpdateBodyMass();
    RefreshCCDSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged | kColliderGeometryChanged);
}

AABB CapsuleCollider::GetBounds() const
{
    // Without a shape the base class answers; otherwise the box is computed from the current
    // fields and transform rather than read from the shape.
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const KitDimensions kit = GetScaledDimensions();
    const PhysicsKit::Pose pose = ComputeWorldPose();
    const Quaternionf rotation(pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w);
    const Vector3f position(pose.position.x, pose.position.y, pose.position.z);
    // The two points are the centres of the end caps. A box around them, grown by the radius on
    // each axis, encloses the capsule tightly: kit radius 0.5 and height 1, standing upright at
    // the origin, give extents (0, 0.5, 0) + 0.5 = (0.5, 1, 0.5).
    const Vector3f p = position + RotateVectorByQuat(rotation, Vector3f(0, kit.height * 0.5f, 0));
    const Vector3f q = position + RotateVectorByQuat(rotation, Vector3f(0, kit.height * -0.5f, 0));
    MinMaxAABB box;
    box.Encapsulate(p);
    box.Encapsulate(q);
    return AABB(box.GetCenter(), box.GetExtent() + Vector3f(kit.radius, kit.radius, kit.radius));
}

void CapsuleCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    const KitDimensions kit = GetScaledDimensions();
    PhysicsKit::CapsuleShapeDesc desc;
    desc.radius = kit.radius;
    desc.height = kit.height;
    CreateWithShape(desc, true, ignore);
}

void CapsuleCollider::ApplyScale()
{
    if (m_Shape == nullptr)
        return;
    const KitDimensions kit = GetScaledDimensions();
    // Both values are tested before either is applied, so a bad scale cannot leave the shape with
    // a new radius and an old height.
    if (!CheckLiveValue(PhysicsKit::IsUsableValue(kit.radius) && PhysicsKit::IsUsableValue(kit.height)))
        return;
    m_Shape->SetRadius(kit.radius);
    m_Shape->SetHeight(kit.height);
    RefreshCCDSkeleton();
}

void CapsuleCollider::TransformChanged(uint32_t changeMask)
{
    PrimitiveTransformChanged(changeMask);
}

void CapsuleCollider::SyncStaticPose()
{
    // Does not share the box's helper, which takes just a centre, because the pose here must
    // include the direction turn.
    PlaceShape(ComputeWorldPose(), true);
}

PhysicsKit::CcdSkeleton* CapsuleCollider::BuildCCDSkeleton(float scale)
{
    const KitDimensions kit = GetScaledDimensions();
    const float r = kit.radius * scale, h = kit.height * scale;
    const float points[] = {0,  -r - h, 0,  -r, -h, 0,  0, -h, -r, r, -h, 0, 0, -h, r,
                            -r, h,      0,  0,  h,  -r, r, h,  0,  0, h,  r, 0, r + h, 0};
    // Point 0 is the lower pole, 1 to 4 the lower ring, 5 to 8 the upper ring in the same order,
    // and 9 the upper pole. Four triangles close each end and eight join the rings, 16 in all;
    // reordering the points would break these indices.
    static const uint32_t kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 1, 6, 2, 2, 6,
                                          7, 2, 7, 3, 3, 7, 8, 3, 8, 4, 4, 8, 5, 4, 5, 1, 9, 6, 5, 9,
                                          7, 6, 9, 8, 7, 9, 5, 8};
    return MakeCCDSkeleton(points, 10, kTriangles, 16);
}

void RegisterClassCallbacks_CapsuleCollider()
{
    RegisterClassCallbacks(CapsuleCollider::kClassID, &CapsuleCollider::RegisterClass, nullptr, nullptr, nullptr);
}
