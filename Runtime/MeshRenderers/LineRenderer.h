/*
 * Holds the points, the width and colour settings and the space flag of a line. Only the points,
 * widths, colours and flag are serialized; the other members of LineParameters are filled in while
 * drawing.
 */
#pragma once
// LineRenderer: a camera-facing ribbon through a fixed list of points, in world space or in the
// object's local space.

#include "Runtime/MeshRenderers/LineStrip.h"
#include "Runtime/Rendering/Renderer.h"

#include <vector>

class LineRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(LineRenderer, Renderer, 120)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    LineRenderer(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateSceneMembership() override;

    void SetPositions(const std::vector<Vector3f>& positions);
    const std::vector<Vector3f>& GetPositions() const { return m_Positions; }
    void SetUseWorldSpace(bool world);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    // Gives direct write access; a change made through it does not mark the renderer dirty in the
    // scene.
    LineParameters& GetParameters() { return m_Parameters; }
    void SetWidth(float start, float end);
    void SetColors(ColorRGBA32 start, ColorRGBA32 end);

private:
    // False on construction, while Reset makes it true.
    bool m_UseWorldSpace = false;
    LineParameters m_Parameters;
    std::vector<Vector3f> m_Positions;
};

void RegisterClassCallbacks_LineRenderer();
