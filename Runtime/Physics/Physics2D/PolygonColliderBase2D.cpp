#include "Runtime/Physics/Physics2D/PolygonColliderBase2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/ConvexDecomposition2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"

#include <box2d/box2d.h>

#include <cmath>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(PolygonColliderBase2D)

namespace
{
constexpr float kWeldDistanceSquared = 0.000025f;
} // namespace

std::vector<Vector2f> TransformPolygonPath(const std::vector<Vector2f>& path, const Matrix4x4f& matrix)
{
    std::vector<Vector2f> points;
    points.reserve(path.size());
    for (const Vector2f& point : path)
    {
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x, point.y, 0.0f));
        if (!IsWithinReach2D(p))
            return {};
        const Vector2f at(p.x, p.y);
        if (points.empty() || SqrMagnitude(at - points.back()) > kWeldDistanceSquared)
            points.push_back(at);
    }
    return points;
}

void PolygonColliderBase2D::CreateShapes(Rigidbody2D* excluded)
{
    if (!CanBuild())
        return;
    const std::vector<std::vector<Vector2f>> paths = GetPaths();
    if (paths.empty() || paths.front().size() < 3)
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    FindBodyAndTransform(body, matrix, excluded);
    if (body == nullptr)
        return;
    std::vector<std::vector<Vector2f>> transformed;
    for (const std::vector<Vector2f>& path : paths)
        if (path.size() > 2)
        {
            std::vector<Vector2f> points = TransformPolygonPath(path, matrix);
            if (points.size() > 2)
                transformed.push_back(std::move(points));
        }
    if (transformed.empty())
        return;
    std::vector<b2PolygonShape> pieces;
    for (const ConvexPiece2D& piece : DecomposeToConvexPieces(transformed, b2_maxPolygonVertices))
    {
        // Welded as Box2D would, then tested so that b2PolygonShape::Set never asserts.
        std::vector<Vector2f> kept;
        for (const Vector2f& point : piece)
            if (kept.empty() || SqrMagnitude(point - kept.back()) > kWeldDistanceSquared)
                kept.push_back(point);
        if (kept.size() < 3 || !IsValidPolygonShape(kept.data(), int(kept.size())))
            continue;
        b2Vec2 vertices[b2_maxPolygonVertices];
        for (size_t i = 0; i < kept.size(); ++i)
            vertices[i].Set(kept[i].x, kept[i].y);
        pieces.emplace_back();
        pieces.back().Set(vertices, int32(kept.size()));
    }
    if (pieces.empty())
        return;
    std::vector<b2Shape*> shapes;
    for (b2PolygonShape& piece : pieces)
        shapes.push_back(&piece);
    b2FixtureDef definition;
    CreateFixtures(definition, *body, &shapes);
}

void RegisterClassCallbacks_PolygonColliderBase2D()
{
    RegisterClassCallbacks(PolygonColliderBase2D::kClassID, &PolygonColliderBase2D::RegisterClass, nullptr, nullptr,
                           nullptr);
}
