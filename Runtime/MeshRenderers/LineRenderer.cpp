/*
 * Draws a ribbon through a stored list of points and keeps the bounds of those points for the
 * renderer base. Render brings the points into world space and hands them to DrawLineStrip, which
 * builds and draws the strip for the current camera. UpdateTransformInfo computes the local and
 * world boxes from the same list, and m_UseWorldSpace decides in both places which space the
 * points are in. Changing the points or that flag marks the renderer dirty in the scene.
 */
#include "Runtime/MeshRenderers/LineRenderer.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(LineRenderer)

namespace
{
constexpr uint8_t kRendererTypeLine = 7;

void InitializeLineRendererClass()
{
    // Lets data saved with the field name m_WorldSpace load into m_UseWorldSpace.
    RegisterRenamedSerializedField("LineRenderer", "m_WorldSpace", "m_UseWorldSpace");
}
}

LineRenderer::LineRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode)
{
    m_RendererType = kRendererTypeLine;
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    m_Positions = {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    m_Parameters.startColor = m_Parameters.endColor = kLineWhite;
}

template <class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Transfer(m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    // Pads after the one-byte bool, so that whatever is serialized next starts aligned.
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(LineRenderer)

void LineRenderer::SetPositions(const std::vector<Vector3f>& positions)
{
    m_Positions = positions;
    MarkDirtyInScene();
}

void LineRenderer::SetUseWorldSpace(bool world)
{
    m_UseWorldSpace = world;
    MarkDirtyInScene();
}

void LineRenderer::SetWidth(float start, float end)
{
    m_Parameters.startWidth = start;
    m_Parameters.endWidth = end;
}

void LineRenderer::SetColors(ColorRGBA32 start, ColorRGBA32 end)
{
    m_Parameters.startColor = start;
    m_Parameters.endColor = end;
}

void LineRenderer::Render(int, const VertexChannelAssigns& channels)
{
    if (m_Positions.size() < 2)
        return;
    // Works on a copy, since the local-space case overwrites each point with its world position
    // and m_Positions must stay local for the next draw.
    std::vector<Vector3f> points = m_Positions;
    if (!m_UseWorldSpace)
        if (Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr)
        {
            Matrix4x4f localToWorld;
            transform->GetLocalToWorldMatrix(localToWorld);
            for (Vector3f& point : points)
                point = localToWorld.MultiplyPoint3(point);
        }
    // Takes the bounds the strip builder accumulates; they are dropped here, as
    // UpdateTransformInfo computes the renderer's boxes itself.
    float scratch[6] = {};
    DrawLineStrip(*this, m_Parameters, points.data(), int(points.size()), scratch, channels);
}

void LineRenderer::UpdateTransformInfo()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? QueryComponent<Transform>() : nullptr;
    if (m_TransformDirty)
        RefreshWorldMatrix(transform);
    if (!m_BoundsDirty)
        return;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first point sets both corners. With no points it would stay
    // infinite, which is why an empty list takes the zero box instead.
    MinMaxAABB box(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    for (const Vector3f& point : m_Positions)
        box.Encapsulate(point);
    const AABB bounds = m_Positions.empty() ? AABB::zero : box.ToAABB();
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetIdentity();
    worldToLocal.SetIdentity();
    if (transform != nullptr)
    {
        transform->GetLocalToWorldMatrix(localToWorld);
        transform->GetWorldToLocalMatrix(worldToLocal);
    }
    // The box is exact in the space the points are stored in, and the other one is derived through
    // the matrix. Without a transform both matrices are identity, so the two boxes agree.
    if (m_UseWorldSpace)
    {
        m_TransformInfo.worldAABB = bounds;
        TransformAABB(bounds, worldToLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = bounds;
        TransformAABB(bounds, localToWorld, m_TransformInfo.worldAABB);
    }
}

void LineRenderer::UpdateSceneMembership()
{
    Super::UpdateSceneMembership();
    if (m_BoundsDirty)
        MarkDirtyInScene();
}

void RegisterClassCallbacks_LineRenderer()
{
    RegisterClassCallbacks(LineRenderer::kClassID, &LineRenderer::RegisterClass, &InitializeLineRendererClass, nullptr,
                           nullptr);
}
