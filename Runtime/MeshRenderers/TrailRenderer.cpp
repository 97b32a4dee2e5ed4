#include "Runtime/MeshRenderers/TrailRenderer.h"

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshRenderers/MessageForwarding.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <algorithm>
#include <limits>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

namespace
{
constexpr uint8_t kRendererTypeTrail = 6;
constexpr float kDestroyAtOnce = -100.0f;

void InitializeTrailRendererClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(TrailRenderer::kClassID, kMsgOnTransformChanged, &ForwardIntegerMessage<TrailRenderer, &TrailRenderer::OnTransformChanged>,
                                  kMessageParameterInteger);
}

Transform* TransformOf(const Renderer& renderer)
{
    return renderer.GetGameObjectPtr() != nullptr ? renderer.QueryComponent<Transform>() : nullptr;
}
}

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode)
{
    m_RendererType = kRendererTypeTrail;
}

void TrailRenderer::Reset()
{
    Super::Reset();
    for (int i = 0; i < 4; ++i)
        m_Colors.colors[i] = kLineWhite;
    m_Colors.colors[4] = ColorRGBA32(255, 255, 255, 0);
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    m_TransformMoved = true;
    m_TrailPoints.clear();
    m_TrailPointTimes.clear();
}

template <class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(m_Parameters.startWidth, "m_StartWidth");
    transfer.Transfer(m_Parameters.endWidth, "m_EndWidth");
    transfer.Transfer(m_Colors, "m_Colors");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Align();
    if (transfer.IsReading() && !m_Autodestruct)
        m_AutodestructArmed = false;
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(TrailRenderer)

void TrailRenderer::SetAutodestruct(bool destruct)
{
    m_Autodestruct = destruct;
    if (!destruct)
        m_AutodestructArmed = false;
}

void TrailRenderer::OnTransformChanged(int)
{
    MarkTransformChanged();
    m_TransformMoved = true;
}

float TrailRenderer::HalfWidestWidth() const
{
    return 0.5f * std::max(m_Parameters.startWidth, m_Parameters.endWidth);
}

void TrailRenderer::GrowTrailBounds(const Vector3f& point)
{
    const float half = HalfWidestWidth();
    const float p[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        m_TrailBounds[axis] = std::min(m_TrailBounds[axis], p[axis] - half);
        m_TrailBounds[3 + axis] = std::max(m_TrailBounds[3 + axis], p[axis] + half);
    }
}

void TrailRenderer::Render(int, const VertexChannelAssigns& channels)
{
    if (m_TrailPoints.size() < 2)
        return;
    std::vector<Vector3f> points(m_TrailPoints.begin(), m_TrailPoints.end());
    // The head sits exactly on the object, however little it moved since the last point.
    if (Transform* transform = TransformOf(*this))
        points[0] = transform->GetPosition();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    float box[6] = {kInfinity, kInfinity, kInfinity, -kInfinity, -kInfinity, -kInfinity};
    m_Parameters.gradientColors = &m_Colors;
    const bool drawn = DrawLineStrip(*this, m_Parameters, points.data(), int(points.size()), box, channels);
    m_Parameters.gradientColors = nullptr;
    if (!drawn)
        return;
    const float half = HalfWidestWidth();
    for (int axis = 0; axis < 3; ++axis)
    {
        box[axis] -= half;
        box[3 + axis] += half;
    }
    if (!std::equal(box, box + 6, m_TrailBounds))
    {
        std::copy(box, box + 6, m_TrailBounds);
        MarkDirtyInScene();
    }
}

void TrailRenderer::UpdateTransformInfo()
{
    Transform* transform = TransformOf(*this);
    RefreshWorldMatrix(transform);
    const Vector3f low(m_TrailBounds[0], m_TrailBounds[1], m_TrailBounds[2]);
    const Vector3f high(m_TrailBounds[3], m_TrailBounds[4], m_TrailBounds[5]);
    m_TransformInfo.worldAABB = AABB((low + high) * 0.5f, (high - low) * 0.5f);
    if (transform != nullptr)
        InverseTransformAABBByPositionRotation(m_TransformInfo.worldAABB, transform->GetPosition(),
                                               transform->GetRotation(), m_TransformInfo.localAABB);
    else
        m_TransformInfo.localAABB = m_TransformInfo.worldAABB;
}

void TrailRenderer::UpdateSceneMembership()
{
    Super::UpdateSceneMembership();
    const TimeManager* time = PeekTimeManager();
    const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
    while (!m_TrailPointTimes.empty() && now > m_Time + m_TrailPointTimes.back())
    {
        m_TrailPoints.pop_back();
        m_TrailPointTimes.pop_back();
    }
    if (m_TransformMoved)
        if (Transform* transform = TransformOf(*this))
        {
            const Vector3f position = transform->GetPosition();
            if (m_TrailPoints.empty() ||
                SqrMagnitude(position - m_TrailPoints.front()) > m_MinVertexDistance * m_MinVertexDistance)
            {
                m_TrailPoints.push_front(position);
                m_TrailPointTimes.push_front(now);
            }
            GrowTrailBounds(m_TrailPoints.front());
            MarkDirtyInScene();
        }
    if (m_TrailPoints.size() >= 2)
        m_AutodestructArmed = true;
    else if (m_Autodestruct && m_AutodestructArmed && IsWorldPlaying() &&
             PeekGameManagerSlot(kDelayedCallManagerSlot) != nullptr)
        DestroyObjectDelayed(GetGameObjectPtr(), kDestroyAtOnce);
    SetInUpdateList(true);
    m_TransformMoved = false;
}

void RegisterClassCallbacks_TrailRenderer()
{
    RegisterClassCallbacks(TrailRenderer::kClassID, &TrailRenderer::RegisterClass, &InitializeTrailRendererClass,
                           nullptr, nullptr);
}
