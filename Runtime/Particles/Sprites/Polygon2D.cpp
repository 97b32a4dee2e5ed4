#include "Runtime/Particles/Sprites/Polygon2D.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/Sprite.h"

void Polygon2D::Reset()
{
    static const Vector2f kSquare[4] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
    ResizePaths(1);
    m_Paths[0].Resize(0);
    m_Paths[0].Reserve(4);
    m_Paths[0].Assign(kSquare, kSquare + 4);
}

void Polygon2D::ResizePaths(int count)
{
    m_Paths.resize(size_t(count > 0 ? count : 0));
}

void Polygon2D::SetPath(int index, const Vector2f* points, uint32_t count)
{
    if (index == 0 && m_Paths.empty())
        ResizePaths(1);
    if (index < 0 || index >= GetPathCount())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)].Assign(points, points + count);
}

void Polygon2D::SetFromSpriteOutline(const Sprite& sprite, const Vector2f& offset, float detail,
                                     uint8_t alphaTolerance, bool detectHoles)
{
    ResizePaths(0);
    sprite.GenerateOutline(detail, alphaTolerance, detectHoles, *this, 0);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Vector2Array& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}
