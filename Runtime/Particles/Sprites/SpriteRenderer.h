#pragma once
// SpriteRenderer: draws one sprite with a tint, through the device's dynamic buffer, or merged with the
// sprite renderers drawn right after it into dynamic batches of at most 2048 indices. Its bounds are the
// sprite's rectangle; its property block binds the sprite's texture; animation clips can swap its sprite.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/Rendering/Renderer.h"

class Material;
class Sprite;
class Texture2D;
class PropertyOverrideBlock;
struct BatchInstance;

class SpriteRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer, 212)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // A batch run holds at most this many indices.
    static constexpr uint32_t kMaxBatchIndices = 2048;
    // The custom animation binding type of "m_Sprite".
    static constexpr int kSpriteBindingType = 23;

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    // One material slot holding the default sprite material.
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    static void RenderBatch(const BatchInstance* instances, int count, const VertexChannelAssigns& channels);

    // Stores the sprite and rebinds its texture; the same sprite again changes nothing.
    void SetSprite(PPtr<Sprite> sprite);
    PPtr<Sprite> GetSprite() const { return m_Sprite; }
    void UpdateMaterialProperties();
    // The vertex colour of the tint: linear in a linear project, clamped and packed.
    uint32_t GetPackedColor() const;
    // The same, for a caller that asked the colour space once (a batch).
    uint32_t GetPackedColor(bool linearSpace) const;
    void GetGeometryCounts(uint32_t& indexCount, uint32_t& vertexCount) const;

    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};

private:
    PPtr<Sprite> m_Sprite;
};

// "_MainTex" and "_MainTex_TexelSize" of the texture (texture 0 and a zero vector without one).
void SetSpriteTextureProperties(PropertyOverrideBlock& block, Texture2D* texture);
// The vertex channels a sprite supplies for a pass wanting shaderChannels: position, colour and uv always,
// normal and tangent when asked for.
uint32_t SpriteVertexChannels(uint32_t shaderChannels);

void RegisterClassCallbacks_SpriteRenderer();
