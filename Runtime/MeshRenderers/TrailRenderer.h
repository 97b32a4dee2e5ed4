#pragma once
// TrailRenderer: a camera-facing ribbon behind its moving object, through points dropped as the
// object moves at least a minimum distance and dropped again once older than the trail's time. An
// autodestructing trail destroys its game object once it has shown and lost its points.

#include "Runtime/MeshRenderers/LineStrip.h"
#include "Runtime/Rendering/Renderer.h"

#include <deque>

class TrailRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer, 96)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateSceneMembership() override;
    void OnTransformChanged(int changeMask);

    float GetStartWidth() const { return m_Parameters.startWidth; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    void SetTime(float seconds) { m_Time = seconds; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    void SetAutodestruct(bool destruct);
    TrailGradient& GetColors() { return m_Colors; }
    // Newest first.
    const std::deque<Vector3f>& GetPoints() const { return m_TrailPoints; }
    const float* GetTrailBounds() const { return m_TrailBounds; }

private:
    float HalfWidestWidth() const;
    void GrowTrailBounds(const Vector3f& point);

    bool m_TransformMoved = false;
    bool m_AutodestructArmed = false;
    std::deque<Vector3f> m_TrailPoints;
    std::deque<float> m_TrailPointTimes;
    float m_TrailBounds[6] = {};
    TrailGradient m_Colors = {};
    LineParameters m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
};

void RegisterClassCallbacks_TrailRenderer();
