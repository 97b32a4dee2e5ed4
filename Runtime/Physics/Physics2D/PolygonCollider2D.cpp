#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"

#include <algorithm>

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(PolygonCollider2D)

namespace
{
// The stored form of the paths: "m_Poly" of type "Polygon2D" holding "m_Paths".
struct StoredPolygon
{
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
    std::vector<std::vector<Vector2f>> paths;
};
} // namespace

void CreateRegularPolygonPath(int count, float rx, float ry, float cx, float cy, Polygon2D& polygon)
{
    std::vector<Vector2f> points;
    float angle = 0.0f;
    const float step = 2.0f * float(M_PI) / float(count);
    for (int i = 0; i < count; ++i, angle += step)
        points.emplace_back(cx + rx * std::sin(angle), cy + ry * std::cos(angle));
    polygon.ResizePaths(1);
    polygon.SetPath(0, points.data(), uint32_t(points.size()));
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreateRegularPolygonPath(5, 1.0f, 1.0f, 0.0f, 0.0f, m_Poly);
}

void PolygonCollider2D::PostReset()
{
    Super::PostReset();
    const SpriteRenderer* renderer = QueryComponent<SpriteRenderer>();
    if (const Sprite* sprite = renderer != nullptr ? static_cast<const Sprite*>(renderer->GetSprite()) : nullptr)
    {
        m_Poly.SetFromSpriteOutline(*sprite, Vector2f(0, 0), 0.25f, 200, true);
        if (m_Poly.GetPathCount() > 0)
            return;
    }
    Vector2f center, extents;
    if (FindRendererBounds(center, extents))
    {
        const float radius = std::max(extents.x, extents.y) > 0.0f ? std::max(extents.x, extents.y) : 1.0f;
        CreateRegularPolygonPath(5, radius, radius, center.x, center.y, m_Poly);
    }
    else
        CreateRegularPolygonPath(5, 1.0f, 1.0f, 0.0f, 0.0f, m_Poly);
}

template <class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    StoredPolygon stored;
    if (!transfer.IsReading())
        stored.paths = GetPaths();
    transfer.Transfer(stored, "m_Poly");
    if (transfer.IsReading())
    {
        m_Poly.ResizePaths(int(stored.paths.size()));
        for (size_t i = 0; i < stored.paths.size(); ++i)
            m_Poly.SetPath(int(i), stored.paths[i].data(), uint32_t(stored.paths[i].size()));
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(PolygonCollider2D)

std::vector<std::vector<Vector2f>> PolygonCollider2D::GetPaths() const
{
    std::vector<std::vector<Vector2f>> paths;
    for (int i = 0; i < m_Poly.GetPathCount(); ++i)
        paths.emplace_back(m_Poly.GetPath(i).begin(), m_Poly.GetPath(i).end());
    return paths;
}

void PolygonCollider2D::SetPaths(const std::vector<std::vector<Vector2f>>& paths)
{
    m_Poly.ResizePaths(int(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i)
        m_Poly.SetPath(int(i), paths[i].data(), uint32_t(paths[i].size()));
    Recreate(true, nullptr);
}

void RegisterClassCallbacks_PolygonCollider2D()
{
    RegisterClassCallbacks(PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
