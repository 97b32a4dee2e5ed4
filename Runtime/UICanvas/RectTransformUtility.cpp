/*
 * Tests whether a screen point lies in an element's rectangle, and rounds element points and
 * rectangles to a canvas's pixel grid. For the rounding, DescribeCanvasPixelGrid reads the canvas
 * into a plain description, MakeSnapSpace turns that into matrices and an offset, and SnapPoint
 * takes each point to canvas space, rounds it and brings it back. The overloads taking a canvas
 * describe it anew on each call, while those taking a grid let a caller reuse one description.
 * Where there is nothing to snap to, the input comes back unrounded.
 */
#include "Runtime/UICanvas/RectTransformUtility.h"

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/RectTransform.h"

#include <cmath>

namespace
{
constexpr int kWorldSpaceRenderMode = 2;
constexpr float kMinimumProjectedW = 0.0000001f;

// The distance from p to the segment a-b, in the plane.
float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f edge = b - a;
    const float lengthSquared = edge.x * edge.x + edge.y * edge.y;
    const Vector2f fromA = p - a;
    auto length = [](const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    // Two corners coincide when the rectangle has a zero side; the division below would then be by
    // zero.
    if (lengthSquared == 0.0f)
        return length(fromA);
    // The foot of the perpendicular as a fraction of the edge, 0 at a and 1 at b; outside that
    // range the nearer end point counts.
    const float t = (fromA.x * edge.x + fromA.y * edge.y) / lengthSquared;
    if (t < 0.0f)
        return length(fromA);
    if (t > 1.0f)
        return length(p - b);
    return length(p - (a + Vector2f(edge.x * t, edge.y * t)));
}

// Corners c0 to c3 as screen pixels: inside by the crossing count, or on an edge.
bool PolygonContainsPoint(const Vector2f (&corners)[4], const Vector2f& p)
{
    int crossings = 0;
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f& a = corners[(i + 3) % 4];
        const Vector2f& b = corners[i];
        // Counts the edges met going from p towards +x. The first test is true only if the ends
        // lie on different sides of p.y, so the divisor is never zero and a shared corner is not
        // counted twice. For a rectangle from x = 0 to 10 and p.x = 4, only the edge at 10 counts,
        // and one crossing means inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < b.x + (p.y - b.y) * (a.x - b.x) / (a.y - b.y))
            ++crossings;
    }
    if (crossings % 2 == 1)
        return true;
    // The strict comparison above leaves out points on some edges, such as p.x = 10 in that
    // rectangle. A distance of exactly zero brings them in.
    float nearest = DistanceToSegment(p, corners[3], corners[0]);
    for (int i = 1; i < 4; ++i)
        nearest = std::fmin(nearest, DistanceToSegment(p, corners[i - 1], corners[i]));
    return nearest == 0.0f;
}

// M x (v, 1) divided by its w, or zero when w is too small to divide by.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& v)
{
    const Vector4f r(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                     m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14], m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]);
    // Written as a negation so that a NaN w also ends here.
    if (!(std::fabs(r.w) > kMinimumProjectedW))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
}

// Element space to canvas space and back, with what the snap needs of the canvas; false where
// nothing is snapped.
struct SnapSpace
{
    Matrix4x4f toCanvas;
    Matrix4x4f fromCanvas;
    Vector2f canvasOrigin;
    float scale = 1.0f;
    Vector3f offset;
};

bool MakeSnapSpace(Transform* element, const CanvasPixelGrid* grid, SnapSpace& space)
{
    // A scale factor of zero would be divided by in SnapPoint and in ComputePixelSnapOffset.
    if (element == nullptr || grid == nullptr || grid->worldSpace || grid->scaleFactor == 0.0f ||
        grid->rectTransform == nullptr)
        return false;
    RectTransform& canvasRect = *grid->rectTransform;
    Matrix4x4f worldToCanvas;
    canvasRect.GetWorldToLocalMatrix(worldToCanvas);
    Matrix4x4f elementToWorld;
    element->GetLocalToWorldMatrix(elementToWorld);
    // Applied from right to left: element to world, then world to canvas.
    space.toCanvas = worldToCanvas * elementToWorld;
    space.toCanvas.InvertGeneral(space.fromCanvas); // a singular matrix leaves the zero inverse
    const Rectf& rect = canvasRect.GetRect();
    space.canvasOrigin = Vector2f(rect.x, rect.y);
    space.scale = grid->scaleFactor;
    space.offset = ComputePixelSnapOffset(*element, &canvasRect, space.scale);
    return true;
}

// A point of element space, shifted by the ancestors' offset, snapped in canvas space and brought back.
Vector2f SnapPoint(const SnapSpace& space, const Vector2f& point)
{
    Vector3f q = ProjectPoint(space.toCanvas,
                              Vector3f(point.x + space.offset.x, point.y + space.offset.y, space.offset.z));
    const float s = space.scale;
    // The grid is counted from the canvas rectangle's corner. With scale 2, corner -400.5 and q.x
    // = 10.3, the sum 20.6 + 400.5 + 0.5 = 421.6 is floored to 421, and (421 - 400.5) / 2 = 10.25.
    q.x = (std::floor(s * q.x - space.canvasOrigin.x + 0.5f) + space.canvasOrigin.x) / s;
    q.y = (std::floor(s * q.y - space.canvasOrigin.y + 0.5f) + space.canvasOrigin.y) / s;
    // With the zero inverse of a singular matrix, w is 0 here and the point comes out as (0, 0).
    const Vector3f r = ProjectPoint(space.fromCanvas, q);
    return Vector2f(r.x, r.y);
}
}

CanvasPixelGrid DescribeCanvasPixelGrid(Canvas& canvas)
{
    CanvasPixelGrid grid;
    grid.worldSpace = int(canvas.GetEffectiveRenderMode()) == kWorldSpaceRenderMode;
    // The scale comes from the root canvas, whereas the render mode and the rectangle are asked of
    // the given canvas.
    grid.scaleFactor = canvas.GetRootCanvas().GetScaleFactor();
    if (GameObject* gameObject = canvas.GetGameObjectPtr())
        grid.rectTransform = AsRectTransform(gameObject->FindComponentOfClassID(RectTransform::kClassID));
    return grid;
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    // The corners go round the rectangle in order. The edge test needs neighbours next to each
    // other, and the two triangles below share the diagonal from 0 to 2.
    const Vector3f corners[4] = {rect->TransformPoint(Vector3f(r.x, r.y, 0.0f)),
                                 rect->TransformPoint(Vector3f(r.x, r.y + r.height, 0.0f)),
                                 rect->TransformPoint(Vector3f(r.x + r.width, r.y + r.height, 0.0f)),
                                 rect->TransformPoint(Vector3f(r.x + r.width, r.y, 0.0f))};
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint.x, screenPoint.y);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Without a camera, world x and y are taken directly as screen pixels and z is ignored.
    const Vector2f flat[4] = {Vector2f(corners[0].x, corners[0].y), Vector2f(corners[1].x, corners[1].y),
                              Vector2f(corners[2].x, corners[2].y), Vector2f(corners[3].x, corners[3].y)};
    return PolygonContainsPoint(flat, screenPoint);
}

Vector3f ComputePixelSnapOffset(const Transform& element, const Transform* stop, float scale)
{
    Vector3f offset(0.0f, 0.0f, 0.0f);
    // Starts at the parent, so the element's own position is not rounded, and leaves out the stop.
    for (const Transform* ancestor = element.GetParent(); ancestor != nullptr && ancestor != stop;
         ancestor = ancestor->GetParent())
    {
        // Each ancestor adds its own rounding error: at scale 2, x = 10.3 is 20.6 pixels, which
        // rounds to 21 and adds 0.4, or 0.2 after the division at the end.
        const float px = ancestor->GetLocalPosition().x * scale;
        const float py = ancestor->GetLocalPosition().y * scale;
        // 0.4999, not 0.5: an ancestor half a pixel off rounds down.
        offset.x += std::floor(px + 0.4999f) - px;
        offset.y += std::floor(py + 0.4999f) - py;
    }
    return Vector3f(offset.x / scale, offset.y / scale, offset.z / scale);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, const CanvasPixelGrid* grid)
{
    SnapSpace space;
    if (!MakeSnapSpace(element, grid, space))
        return point;
    return SnapPoint(space, point);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    if (canvas == nullptr)
        return point;
    const CanvasPixelGrid grid = DescribeCanvasPixelGrid(*canvas);
    return PixelAdjustPoint(point, element, &grid);
}

Rectf PixelAdjustRect(RectTransform* rect, const CanvasPixelGrid* grid)
{
    if (rect == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetRect();
    SnapSpace space;
    if (!MakeSnapSpace(rect, grid, space))
        return r;
    // The middle of each side is snapped by itself, and the size is the difference of the results.
    // On an unrotated canvas of scale 1 with its corner at 0, sides at 0.4 and 10.6 become 0 and
    // 11, a width of 11 whole pixels.
    const Vector2f left = SnapPoint(space, Vector2f(r.x, r.y + r.height * 0.5f));
    const Vector2f bottom = SnapPoint(space, Vector2f(r.x + r.width * 0.5f, r.y));
    const Vector2f right = SnapPoint(space, Vector2f(r.x + r.width, r.y + r.height * 0.5f));
    const Vector2f top = SnapPoint(space, Vector2f(r.x + r.width * 0.5f, r.y + r.height));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    // The cast picks the grid overload, as a bare nullptr would fit both. That overload still
    // handles a null rectangle and otherwise answers the unsnapped one.
    if (canvas == nullptr)
        return PixelAdjustRect(rect, static_cast<const CanvasPixelGrid*>(nullptr));
    const CanvasPixelGrid grid = DescribeCanvasPixelGrid(*canvas);
    return PixelAdjustRect(rect, &grid);
}
