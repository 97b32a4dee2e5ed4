#pragma once
// Polygon2D: the shape of a 2D polygon collider, a list of closed paths of points in local units (each path's
// last point joins its first). A new polygon holds the default square.

#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <vector>

class Sprite;

using Vector2Array = DynamicArray<Vector2f>;

class Polygon2D
{
public:
    Polygon2D() { Reset(); }

    // One path: the square of side 2 round the origin.
    void Reset();
    // Paths added are empty; paths past the count are destroyed.
    void ResizePaths(int count);
    // A copy of the points as path index; index 0 of a polygon without paths makes the path. An index
    // outside the paths is an error and changes nothing.
    void SetPath(int index, const Vector2f* points, uint32_t count);
    // The sprite's traced outline (extrude 0), moved by offset.
    void SetFromSpriteOutline(const Sprite& sprite, const Vector2f& offset, float detail,
                              uint8_t alphaTolerance, bool detectHoles);

    int GetPathCount() const { return int(m_Paths.size()); }
    const Vector2Array& GetPath(int index) const { return m_Paths[size_t(index)]; }

private:
    std::vector<Vector2Array> m_Paths;
};
