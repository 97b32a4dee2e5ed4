/*
 * Keeps a circle's radius and center within usable bounds and turns them into one Box2D fixture.
 * Values given to the setters pass through CheckConsistency before Recreate, inherited from
 * Collider2D, drops the old fixture and calls back into CreateShapes. CreateShapes takes the body
 * and matrix from FindBodyAndTransform, places the center with them, sizes the shape with
 * GetWorldRadius and hands it to CreateFixtures.
 */
#include "Runtime/Physics/Physics2D/CircleCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(CircleCollider2D)

namespace
{
constexpr float kSmallestRadius = 0.0001f;
constexpr float kLargestRadius = 1000000.0f;

// NaN is tested first because std::clamp only compares, and comparisons with NaN are false, so NaN
// would pass through. A radius of -3 becomes 0.0001 and infinity becomes 1000000.
float ClampedRadius(float radius)
{
    return std::isnan(radius) ? kSmallestRadius : std::clamp(radius, kSmallestRadius, kLargestRadius);
}
} // namespace

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f(0, 0);
}

void CircleCollider2D::PostReset()
{
    Super::PostReset();
    Vector2f center, extents;
    if (FindRendererBounds(center, extents))
    {
        // The larger extent makes the circle reach the longer side of the bounds: extents (0.8,
        // 0.3) give radius 0.8.
        m_Radius = ClampedRadius(std::max(extents.x, extents.y));
        m_Center = center;
    }
    else
    {
        m_Radius = 0.5f;
        m_Center = Vector2f(0, 0);
    }
    CheckConsistency();
}

template <class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center", kMetaCollider2DVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CircleCollider2D)

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Caught before the clamp, which would turn NaN into the smallest radius instead of 0.5.
    if (std::isnan(m_Radius))
    {
        ErrorStringObject("CircleCollider2D: the radius must be a number; the default 0.5 is used.", GetInstanceID());
        m_Radius = 0.5f;
    }
    m_Radius = ClampedRadius(m_Radius);
    m_Center = FiniteOrDefault2D(m_Center, Vector2f(0, 0), *this, "the center");
}

void CircleCollider2D::SetRadius(float radius)
{
    m_Radius = radius;
    CheckConsistency();
    Recreate(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    m_Center = center;
    CheckConsistency();
    Recreate(true, nullptr);
}

float CircleCollider2D::GetWorldRadius() const
{
    const Vector3f scale = GetLossyScale();
    // std::max drops a NaN second argument: a scale that is not a number on either axis makes the
    // radius one, which the clamp turns into the smallest.
    const float larger = std::isnan(scale.y) ? scale.y : std::max(std::fabs(scale.x), std::fabs(scale.y));
    // Signs do not matter: radius 0.5 under scale (-2, 3) gives 1.5.
    return ClampedRadius(m_Radius * larger);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!CanBuild())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndTransform(body, matrix, excluded);
    if (body == nullptr)
        return;
    const Vector3f center = matrix.MultiplyPoint3(Vector3f(m_Center.x, m_Center.y, 0.0f));
    // A transform that is not finite or too far would put Box2D's broad phase on a box it asserts on.
    if (!IsWithinReach2D(center))
        return;
    // A local shape is enough, since Box2D clones it when the fixture is made.
    b2CircleShape shape;
    shape.m_p.Set(center.x, center.y);
    shape.m_radius = GetWorldRadius();
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(definition, *body, nullptr);
}

void RegisterClassCallbacks_CircleCollider2D()
{
    RegisterClassCallbacks(CircleCollider2D::kClassID, &CircleCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
