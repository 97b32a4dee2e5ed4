/*
 * Keeps a physics box in step with a size, a centre and the transform's scale. The setters store
 * their value first and touch the shape only if one exists, so values set earlier are picked up by
 * Create. Create, ApplyScale and the CCD skeleton all take their dimensions from
 * GetScaledHalfExtents.
 */
#include "Runtime/Physics/BoxCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(BoxCollider)

namespace
{
}

// The size is zero until Reset, a fit or loaded data supplies one.
BoxCollider::BoxCollider(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_Size(0, 0, 0)
{
}

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", kMetaColliderDimension | kMetaColliderVector);
    transfer.Transfer(m_Center, "m_Center", kMetaColliderVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(BoxCollider)

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Size = Vector3f(1, 1, 1);
}

void BoxCollider::PostReset()
{
    Super::PostReset();
    AABB bounds;
    if (FindFitBounds(bounds))
    {
        // The bounds give half extents and m_Size holds full edges: extents of (1, 2, 0.5) become
        // a size of (2, 4, 1).
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetSize(Vector3f(1, 1, 1));
    SetCenter(Vector3f(0, 0, 0));
}

void BoxCollider::AfterLoad(int mode)
{
    // Loading writes the fields directly, so a live shape is brought up to date by running them
    // through their own setters.
    if (m_Shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AfterLoad(mode);
}

Vector3f BoxCollider::GetScaledHalfExtents() const
{
    const Vector3f scale = GetLossyScale();
    // The absolute value keeps mirrored scales usable: size (2, 1, 1) under scale (-3, 1, 2) gives
    // (3, 0.5, 1).
    return Abs(Vector3f(scale.x * m_Size.x, scale.y * m_Size.y, scale.z * m_Size.z) * 0.5f);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    // The shape gets its new dimensions before the body's mass is updated. A change of scale alone
    // goes through ApplyScale and leaves the mass as it is.
    ApplyScale();
    UpdateBodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape != nullptr)
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged | kColliderGeometryChanged);
}

void BoxCollider::Create(Rigidbody* ignore)
{
    Cleanup();
    PhysicsKit::BoxShapeDesc desc;
    desc.dimensions = ToKit(GetScaledHalfExtents());
    CreateWithShape(desc, true, ignore);
}

void BoxCollider::ApplyScale()
{
    if (m_Shape == nullptr)
        return;
    const Vector3f halfExtents = GetScaledHalfExtents();
    // A refused value leaves the shape and its skeleton at their last dimensions.
    if (!CheckLiveValue(IsFiniteVector(halfExtents)))
        return;
    m_Shape->SetDimensions(ToKit(halfExtents));
    RefreshCCDSkeleton();
}

void BoxCollider::TransformChanged(uint32_t changeMask)
{
    PrimitiveTransformChanged(changeMask);
}

void BoxCollider::SyncStaticPose()
{
    SyncStaticPoseWithCenter(m_Center);
}

PhysicsKit::CcdSkeleton* BoxCollider::BuildCCDSkeleton(float scale)
{
    const Vector3f e = GetScaledHalfExtents() * scale;
    // The corner number encodes the signs: bit 0 set means +z, bit 1 +y and bit 2 -x, so corner 6
    // is (-x, +y, -z). The triangles below depend on this order, two for each face.
    const float points[] = {e.x, -e.y, -e.z, e.x,  -e.y, e.z, e.x,  e.y,  -e.z, e.x,  e.y, e.z,
                            -e.x, -e.y, -e.z, -e.x, -e.y, e.z, -e.x, e.y, -e.z, -e.x, e.y, e.z};
    static const uint32_t kTriangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                          4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    return MakeCCDSkeleton(points, 8, kTriangles, 12);
}

void RegisterClassCallbacks_BoxCollider()
{
    RegisterClassCallbacks(BoxCollider::kClassID, &BoxCollider::RegisterClass, nullptr, nullptr, nullptr);
}
