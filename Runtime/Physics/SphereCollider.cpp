/*
 * Keeps a sphere's radius and centre and mirrors them into a kit shape. The setters store the
 * value first and touch the kit only if a shape exists, so they also work before Create.
 * GetScaledRadius is the common source of size for the shape, the bounds and the CCD skeleton,
 * which keeps the three in agreement.
 */
#include "Runtime/Physics/SphereCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(SphereCollider)

namespace
{
constexpr float kSmallestSphereRadius = 1e-5f;
}

SphereCollider::SphereCollider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Center(0, 0, 0)
{
}

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", kMetaColliderDimension);
    transfer.Transfer(m_Center, "m_Center", kMetaColliderVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SphereCollider)

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0, 0, 0);
}

void SphereCollider::PostReset()
{
    Super::PostReset();
    AABB bounds;
    if (FindFitBounds(bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // The extent is a half size, so the sphere reaches the box's faces on its longest axis
        // while corners may stick out: extents 1, 2, 0.5 give a radius of 2, with the corners
        // about 2.29 away.
        SetRadius(std::max({e.x, e.y, e.z}));
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0, 0, 0));
}

void SphereCollider::AfterLoad(int mode)
{
    // Transfer writes the fields directly, so a shape that already exists has to be given the
    // values through the setters.
    if (m_Shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AfterLoad(mode);
}

float SphereCollider::GetScaledRadius() const
{
    const Vector3f scale = Abs(GetLossyScale());
    // The clamps below would turn a NaN into a size: one that is not finite stays so, for the
    // kit's validity test to refuse.
    if (!std::isfinite(m_Radius) || !IsFiniteVector(scale))
        return std::numeric_limits<float>::quiet_NaN();
    // Radius 0.5 with scale (1, -3, 2) gives 1.5, and a radius of -0.5 gives the same. A zero
    // radius or scale ends at 1e-5, so the shape never shrinks to nothing.
    return std::max(kSmallestSphereRadius, std::fabs(m_Radius * std::max({scale.x, scale.y, scale.z})));
}

Vector3f SphereCollider::GetWorldCenter() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

void SphereCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    // The shape is resized before the mass is spread again, because the distribution depends on
    // its size.
    ApplyScale();
    UpdateBodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged | kColliderGeometryChanged);
}

AABB SphereCollider::GetBounds() const
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    // A sphere looks the same under rotation, so one half size serves the three axes: centre x = 1
    // and r = 1.5 span -0.5 to 2.5.
    const float r = GetScaledRadius();
    return AABB(GetWorldCenter(), Vector3f(r, r, r));
}

void SphereCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    PhysicsKit::SphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    CreateWithShape(desc, true, ignore);
}

void SphereCollider::ApplyScale()
{
    if (m_Shape == nullptr)
        return;
    const float scaled = GetScaledRadius();
    // A refused radius leaves both the shape and its skeleton at their last size.
    if (!CheckLiveValue(PhysicsKit::IsUsableValue(scaled)))
        return;
    m_Shape->SetRadius(scaled);
    RefreshCCDSkeleton();
}

void SphereCollider::TransformChanged(uint32_t changeMask)
{
    PrimitiveTransformChanged(changeMask);
}

void SphereCollider::SyncStaticPose()
{
    SyncStaticPoseWithCenter(m_Center);
}

PhysicsKit::CcdSkeleton* SphereCollider::BuildCCDSkeleton(float scale)
{
    const float r = GetScaledRadius() * scale;
    // An octahedron about the origin: point 0 at the bottom, 1 to 4 around the middle, 5 on top. A
    // scaled radius of 1.5 with scale 0.5 puts the corners 0.75 out. The triangles are wound so
    // that (b - a) x (c - a) points outward; keep that when reordering indices.
    const float points[] = {0, -r, 0, -r, 0, 0, 0, 0, -r, r, 0, 0, 0, 0, r, 0, r, 0};
    static const uint32_t kTriangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    return MakeCCDSkeleton(points, 6, kTriangles, 8);
}

void RegisterClassCallbacks_SphereCollider()
{
    RegisterClassCallbacks(SphereCollider::kClassID, &SphereCollider::RegisterClass, nullptr, nullptr, nullptr);
}
