/*
 * Keeps the two anchors of a 2D joint finite, scales them for Box2D, and supplies the value
 * clamping and reference angle that joints build on. The anchors are stored unscaled;
 * ScaledAnchors applies the transforms' scales when BeginJoint fills a definition, so each build
 * uses the scales of that moment.
 */
#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(AnchoredJoint2D)

namespace
{

// A missing component or transform counts as scale 1, so with no connected rigidbody the connected
// anchor is used as stored.
Vector2f ScaleOf(const Component* component)
{
    const Transform* transform = component != nullptr ? component->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector2f(1, 1);
    const Vector3f scale = transform->GetLossyScale();
    return Vector2f(scale.x, scale.y);
}
} // namespace

// The finite test comes first because std::clamp would turn infinity into one of the limits
// instead of the fallback.
float ClampJointValue(float value, float low, float high, float fallback,
                      const Object& owner, const char* what)
{
    return std::isfinite(value) ? std::clamp(value, low, high)
                                : FiniteOrDefault2D(value, fallback, owner, what);
}

void JointMotor2D::Clamp(const Object& owner)
{
    // A speed of 2000000 becomes 1000000, whereas an infinite one becomes 0.
    m_MotorSpeed = ClampJointValue(m_MotorSpeed, -1000000.0f, 1000000.0f, 0.0f, owner, "the motor speed");
    // A negative force becomes 0, but one that is not finite becomes 10000, the field's default.
    m_MaximumMotorForce =
        ClampJointValue(m_MaximumMotorForce, 0.0f, 1000000.0f, 10000.0f, owner, "the maximum motor force");
}

template <class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaCollider2DVector);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaCollider2DVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(AnchoredJoint2D)
OVRIN_INSTANTIATE_TRANSFER(AnchoredJoint2D)

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0, 0);
    m_ConnectedAnchor = Vector2f(0, 0);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Anchor = FiniteOrDefault2D(m_Anchor, Vector2f(0, 0), *this, "the anchor");
    m_ConnectedAnchor = FiniteOrDefault2D(m_ConnectedAnchor, Vector2f(0, 0), *this, "the connected anchor");
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = FiniteOrDefault2D(anchor, Vector2f(0, 0), *this, "the anchor");
    // Box2D takes the anchors through the joint definition, so a live joint is rebuilt. Without
    // one, the stored value waits for the next build.
    if (m_Joint != nullptr)
        Recreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = FiniteOrDefault2D(anchor, Vector2f(0, 0), *this, "the connected anchor");
    if (m_Joint != nullptr)
        Recreate(false);
}

bool AnchoredJoint2D::ScaledAnchors(Vector2f& own, Vector2f& connected) const
{
    const Vector2f s = ScaleOf(this);
    const Vector2f t = ScaleOf(GetConnectedRigidbody());
    own = Vector2f(m_Anchor.x * s.x, m_Anchor.y * s.y);
    connected = Vector2f(m_ConnectedAnchor.x * t.x, m_ConnectedAnchor.y * t.y);
    // Finite inputs can still overflow in the product: an anchor of 1e30 under a scale of 1e10
    // exceeds the float range. In the normal case, anchor (1, 2) under scale (3, 0.5) gives (3,
    // 1).
    if (IsFinite2D(own) && IsFinite2D(connected))
        return true;
    ErrorStringObject("2D joint: an anchor under its transform's scale is not finite; no joint is made.",
                      GetInstanceID());
    return false;
}

// The angle is in radians. With none kept, an own body at 0.5 and a connected one at 2.0 give 1.5.
float KeptReferenceAngle::For(const b2Body& own, const b2Body& connected) const
{
    return m_Kept ? m_Angle : connected.GetAngle() - own.GetAngle();
}

void RegisterClassCallbacks_AnchoredJoint2D()
{
    RegisterClassCallbacks(AnchoredJoint2D::kClassID, &AnchoredJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
