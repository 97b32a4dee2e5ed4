/*
 * Builds one four-cornered polygon fixture from a size and a center. The setters store a value,
 * repair it through CheckConsistency and then rebuild the fixture; CreateShapes takes the corners
 * through the matrix found with the body and makes no fixture if a corner is out of reach or the
 * shape is degenerate. IsValidPolygonShape welds the points and walks their hull beforehand, so
 * that unsuitable points do not reach b2PolygonShape::Set.
 */
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)

namespace
{
// Keeps a zero or negative size from collapsing or flipping the rectangle. It lies far below the
// weld distance of 0.05, so an unscaled box this small still gets no fixture.
constexpr float kSmallestSize = 0.0001f;
// Box2D welds polygon points closer than this (squared).
constexpr float kWeldDistanceSquared = 0.0025f;
// Squared because it is compared with squared edge lengths.
constexpr float kShortestEdgeSquared = FLT_EPSILON * FLT_EPSILON;

} // namespace

bool IsValidPolygonShape(const Vector2f* points, int count)
{
    if (points == nullptr || count < 3 || count > b2_maxPolygonVertices)
        return false;
    // The count check above bounds this array, since no more points are kept than were passed in.
    Vector2f kept[b2_maxPolygonVertices];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite2D(points[i]))
            return false;
        bool unique = true;
        // The first of several close points wins: of (0, 0), (0.03, 0) and (1, 0) the second is
        // dropped, as 0.0009 is below 0.0025.
        for (int j = 0; j < keptCount && unique; ++j)
            unique = SqrMagnitude(points[i] - kept[j]) >= kWeldDistanceSquared;
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;
    // Gift wrapping from the rightmost point (lowest on a tie), counter-clockwise.
    int start = 0;
    for (int i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[b2_maxPolygonVertices];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // Protects the array and ends the walk if rounding keeps it from returning to the start.
        if (hullCount == b2_maxPolygonVertices)
            return false;
        hull[hullCount++] = current;
        int candidate = 0;
        for (int j = 1; j < keptCount; ++j)
        {
            // The current point has no direction to itself, so it is replaced as candidate before
            // any cross product is taken.
            if (candidate == current)
            {
                candidate = j;
                continue;
            }
            const Vector2f r = kept[candidate] - kept[current];
            const Vector2f w = kept[j] - kept[current];
            // A negative cross product means j lies clockwise of the candidate and takes its
            // place: r = (1, 1) and w = (1, 0) give -1. On zero the farther point wins, which
            // leaves out points in the middle of an edge.
            const float cross = r.x * w.y - r.y * w.x;
            if (cross < 0.0f || (cross == 0.0f && SqrMagnitude(w) > SqrMagnitude(r)))
                candidate = j;
        }
        current = candidate;
        if (current == start)
            break;
    }
    if (hullCount < 3)
        return false;
    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        if (SqrMagnitude(b - a) <= kShortestEdgeSquared)
            return false;
        // Sums signed triangles against the origin, positive for a counter-clockwise hull. The
        // unit square at the origin adds 0, 0.5, 0.5 and 0, an area of 1.
        area += (a.x * b.y - a.y * b.x) * 0.5f;
    }
    return std::isfinite(area) && area > FLT_EPSILON;
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1, 1);
    m_Center = Vector2f(0, 0);
}

void BoxCollider2D::PostReset()
{
    Super::PostReset();
    Vector2f center, extents;
    if (FindRendererBounds(center, extents))
    {
        // Extents are half sizes, so (0.5, 2) gives a size of (1, 4).
        m_Size = Vector2f(2.0f * extents.x, 2.0f * extents.y);
        m_Center = center;
    }
    else
    {
        m_Size = Vector2f(1, 1);
        m_Center = Vector2f(0, 0);
    }
    // Renderer bounds may be flat along an axis, so the fitted size is repaired as well.
    CheckConsistency();
}

template <class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", kMetaCollider2DVector);
    transfer.Transfer(m_Center, "m_Center", kMetaCollider2DVector);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Must come before std::fmax, which ignores a NaN operand and would give the smallest size
    // instead of 1.
    m_Size = FiniteOrDefault2D(m_Size, Vector2f(1, 1), *this, "the size");
    m_Size.x = std::fmax(m_Size.x, kSmallestSize);
    m_Size.y = std::fmax(m_Size.y, kSmallestSize);
    m_Center = FiniteOrDefault2D(m_Center, Vector2f(0, 0), *this, "the center");
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    m_Size = size;
    CheckConsistency();
    Recreate(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    m_Center = center;
    CheckConsistency();
    Recreate(true, nullptr);
}

void BoxCollider2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!CanBuild())
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndTransform(body, matrix, excluded);
    if (body == nullptr)
        return;
    const Vector2f h(m_Size.x * 0.5f, m_Size.y * 0.5f);
    // The corners run counter-clockwise from the lower left: center (1, 0) and size (2, 4) give
    // (0, -2), (2, -2), (2, 2), (0, 2).
    const Vector2f corners[4] = {{m_Center.x - h.x, m_Center.y - h.y},
                                 {m_Center.x + h.x, m_Center.y - h.y},
                                 {m_Center.x + h.x, m_Center.y + h.y},
                                 {m_Center.x - h.x, m_Center.y + h.y}};
    Vector2f points[4];
    b2Vec2 vertices[4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(corners[i].x, corners[i].y, 0.0f));
        if (!IsWithinReach2D(p))
            return;
        points[i] = Vector2f(p.x, p.y);
        vertices[i].Set(p.x, p.y);
    }
    // The minimum size holds only before the matrix is applied. A scale near zero can still
    // collapse the corners, so the transformed points are tested.
    if (!IsValidPolygonShape(points, 4))
        return;
    b2PolygonShape shape;
    shape.Set(vertices, 4);
    b2FixtureDef definition;
    definition.shape = &shape;
    CreateFixtures(definition, *body, nullptr);
}

void RegisterClassCallbacks_BoxCollider2D()
{
    RegisterClassCallbacks(BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
