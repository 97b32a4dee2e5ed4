#pragma once
// The rect transform utility: whether a screen point falls inside a UI element's rectangle, and the
// snapping of points and rectangles to the whole pixels of a pixel-perfect canvas. Stateless; main
// thread only.

#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Camera;
class Canvas;
class RectTransform;
class Transform;

// What snapping reads of a canvas: whether it draws in the world, its root's scale factor (pixels
// per canvas unit) and its own rect transform.
struct CanvasPixelGrid
{
    bool worldSpace = false;
    float scaleFactor = 1.0f;
    RectTransform* rectTransform = nullptr;
};
CanvasPixelGrid DescribeCanvasPixelGrid(Canvas& canvas);

// A null rect transform contains every point. With a camera the point's ray is tested against the
// rectangle's two triangles in the world; without one the rectangle's world x and y are screen
// pixels (an overlay canvas), and a point on an edge is inside.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);

// The rounding error, in canvas units, that the element's ancestors (from its parent up to, not
// including, stop) would pick up if each were placed on whole pixels at the scale (not 0).
Vector3f ComputePixelSnapOffset(const Transform& element, const Transform* stop, float scale);

// The point (in the element's local space) moved onto the canvas's pixel grid. Unchanged without an
// element or canvas, for a world-space canvas, at scale factor 0 and for a canvas without a rect
// transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, const CanvasPixelGrid* grid);
// The element's rectangle with its edges snapped the same way; all zero without a rect transform,
// its rectangle as it is where a point would stay unchanged.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rect, const CanvasPixelGrid* grid);
