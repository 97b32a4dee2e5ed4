/*
 * The stored points are turned into separate edge fixtures on the body that FindBodyAndTransform
 * picks. SetPoints replaces the points and triggers a rebuild, and CreateShapes then reads them,
 * transforms them, and filters out unreachable or nearly coincident ones. The stored points
 * themselves are left unfiltered.
 */
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <box2d/box2d.h>

#include <cmath>
#include <memory>

OVRIN_IMPLEMENT_OBJECT_CLASS(EdgeCollider2D)

namespace
{
// Points closer than this (squared) to the previous kept one are dropped: Box2D asserts on chains
// with points closer than its linear slop.
constexpr float kWeldDistanceSquared = 0.00005025f;
// Renderer bounds narrower than this leave a new edge at its default span.
constexpr float kShortestFittedExtent = 0.00005025f;
} // namespace

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
}

void EdgeCollider2D::PostReset()
{
    Super::PostReset();
    Vector2f center, extents;
    if (!FindRendererBounds(center, extents))
        return;
    // Written as a negated comparison so that a NaN extent also ends up with the default span.
    if (!(extents.x >= kShortestFittedExtent))
    {
        m_Points = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
        return;
    }
    const float y = ((center.y + extents.y) + (center.y - extents.y)) / 2.0f;
    const Vector2f points[] = {{center.x - extents.x, y}, {center.x + extents.x, y}};
    SetPoints(points, 2);
}

template <class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(EdgeCollider2D)

bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    // The points have to be stored before Recreate, since CreateShapes reads m_Points.
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

void EdgeCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!CanBuild() || m_Points.size() <= 1)
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndTransform(body, matrix, excluded);
    if (body == nullptr)
        return;
    std::vector<b2Vec2> kept;
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
        if (!IsWithinReach2D(p))
            continue;
        const b2Vec2 v(p.x, p.y);
        // Measured after the transform, so scale counts, and against the last kept point, so small
        // steps add up. For x = 0, 0.005, 0.01 the second is dropped (0.000025) and the third kept
        // (0.0001 from the first). A dropped point leaves no gap: its kept neighbours are joined
        // directly.
        if (kept.empty() || b2DistanceSquared(v, kept.back()) > kWeldDistanceSquared)
            kept.push_back(v);
    }
    if (kept.size() < 2)
        return;
    // One two-sided edge per segment: a chain would collide on one side only.
    std::vector<b2EdgeShape> edges(kept.size() - 1);
    // Holds pointers into edges, which is created at full size and must not grow afterwards. Three
    // kept points give two edges; the last point is not joined to the first.
    std::vector<b2Shape*> shapes;
    shapes.reserve(edges.size());
    for (size_t i = 0; i + 1 < kept.size(); ++i)
    {
        edges[i].SetTwoSided(kept[i], kept[i + 1]);
        edges[i].m_radius = b2_polygonRadius;
        shapes.push_back(&edges[i]);
    }
    b2FixtureDef definition;
    CreateFixtures(definition, *body, &shapes);
}

void RegisterClassCallbacks_EdgeCollider2D()
{
    RegisterClassCallbacks(EdgeCollider2D::kClassID, &EdgeCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
