#pragma once
// ClothRenderer: draws the InteractiveCloth on its game object from one dynamic vertex buffer of the
// device, refilled only when the simulation delivered new vertices, the material asks for more
// channels or the device lost the buffer; keeps the cloth's world bounds for culling; and, with
// m_PauseWhenNotVisible, suspends the cloth while no camera sees it. Main thread only.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/Rendering/Renderer.h"

#include <cstdint>

class VBO;

namespace Ovrin
{
class InteractiveCloth;

class ClothRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ClothRenderer, Renderer, 161)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The engine's vertex channel bits.
    static constexpr uint32_t kChannelPosition = 0x1, kChannelNormal = 0x2, kChannelColor = 0x4, kChannelUV = 0x8,
                              kChannelUV2 = 0x10, kChannelTangent = 0x20;

    ClothRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~ClothRenderer() override;

    // The renderer's after-load step, then the vertex buffer when there is none yet.
    void AfterLoad(int mode) override;
    void Reset() override;
    // The subset is ignored: the cloth is one submesh.
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    // Identity world matrix (the cloth is in world space), its bounds as the world box.
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;

    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    bool IsPausedByVisibility() const { return m_PausedByVisibility; }
    const AABB& GetBounds() const { return m_Bounds; }
    uint32_t GetBufferChannels() const { return m_BufferChannels; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    VBO* GetVertexBuffer() const { return m_VertexBuffer; }

private:
    InteractiveCloth* GetCloth() const;
    void CreateVertexBuffer();
    // The cloth's new simulation data into its render buffers, then the bounds.
    void UpdateClothData();
    void UpdateBounds();
    // The requested channels the cloth has into the buffer; the others come back as missing.
    void FillVertexBuffer(uint32_t requested, uint32_t& missing);
    void WriteVertices(InteractiveCloth& cloth, uint32_t used, uint32_t count, uint8_t* out) const;

    VBO* m_VertexBuffer = nullptr;
    uint32_t m_BufferChannels = 0;
    uint32_t m_MissingChannels = 0;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    bool m_PauseWhenNotVisible = true;
    bool m_PausedByVisibility = false;
    int32_t m_SuspendedClothID = 0; // the cloth suspended while paused
    bool m_ClothBoundsDirty = true;
};
} // namespace Ovrin

using Ovrin::ClothRenderer;

void RegisterClassCallbacks_ClothRenderer();
