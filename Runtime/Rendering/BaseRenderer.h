#pragma once
// BaseRenderer: what culling and the render loops read of anything that draws, scene renderers and
// one-frame renderers alike: cached transform information, lightmap slot, shadow flags, property
// block and sorting key, and the operations the loops call.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector4.h"

#include <cstdint>

class Material;
class Shader;
class PropertyOverrideBlock;
struct VertexChannelAssigns;

enum RendererType : uint8_t
{
    kRendererTypeUnknown = 0,
    kRendererTypeMesh = 1,
    kRendererTypeSprite = 4,
    kRendererTypeLegacyParticle = 5,
    kRendererTypeParticleSystem = 8,
    kRendererTypeIntermediateMesh = 9,
};

// Copied as a block into each visible-node record by culling.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 1.0f;
    int32_t transformType = 0;
};

class BaseRenderer
{
public:
    static constexpr uint8_t kNoLightmap = 255;
    static constexpr uint8_t kLightmappedWithoutTexture = 254;

    explicit BaseRenderer(uint8_t rendererType);
    virtual ~BaseRenderer() = default;
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one sub-mesh with the vertex channels a pass asks for.
    virtual void Render(int subsetIndex, const VertexChannelAssigns& channels) = 0;
    // Recomputes the transform information (the dirty flags are cleared by the callers).
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisible = true; }
    virtual void RendererBecameInvisible() { m_IsVisible = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Material> GetMaterial(int slot) const = 0;
    // The sub-mesh drawn with a material slot: the slot itself unless a renderer keeps its own.
    virtual int GetSubsetIndex(int slot) const { return slot; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshKey() const { return 0; }
    virtual int16_t GetDistanceSortingOrder() const { return 0; }
    // Whether the batcher may merge its draws with others of its type (mesh and sprite renderers);
    // a renderer nothing could merge with is drawn at once. dynamicBatching: whether the build
    // merges small meshes on the CPU, read once per run.
    virtual bool CanJoinBatch(bool dynamicBatching) const
    {
        (void)dynamicBatching;
        return m_RendererType == kRendererTypeMesh || m_RendererType == kRendererTypeSprite;
    }
    // The renderer scene moved the renderer's node (scene renderers keep the handle).
    virtual void SetSceneHandle(int) {}

    // World bounds, recomputed first when the transform or bounds are dirty (which clears both).
    const AABB& GetWorldAABB();
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    // Runs the transform-info update when a dirty flag is set, and clears both.
    const TransformInfo& GetUpdatedTransformInfo();

    // -1 for none.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }
    // -1 stores none; 0..255 are kept; anything else stores none and logs the error.
    void SetLightmapIndex(int index);
    uint8_t GetLightmapIndexByte() const { return m_LightmapIndex; }
    bool IsLightmapped() const { return m_LightmapIndex < kLightmappedWithoutTexture; }
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }
    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& scaleOffset) { m_LightmapTilingOffset = scaleOffset; }

    uint8_t GetRendererType() const { return m_RendererType; }
    // A scene renderer (a Renderer component): the render loop reads its material slots without a
    // virtual call.
    bool IsSceneRenderer() const { return m_IsSceneRenderer; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    bool IsVisibleInScene() const { return m_IsVisible; }
    bool GetNeedsForward() const { return m_NeedsForward; }
    void SetNeedsForward(bool needs) { m_NeedsForward = needs; }

    PropertyOverrideBlock* GetCustomProperties() const { return m_CustomProperties; }
    // Copies into the material the block's values that the shader's render states read (blend
    // factors and the like), so that setting the pass sees them; the rest reaches the device
    // with the draw.
    void ApplyCustomProperties(Material& material, Shader* shader, int subShaderIndex) const;
    // MurmurHash2 over the block's value words (0 without a block), also stored.
    uint32_t ComputePropertyBlockHash();
    uint32_t GetPropertyBlockHash() const { return m_PropertyBlockHash; }
    int32_t GetSortingKey() const { return m_SortingKey; }
    // Sorting order in the high 16 bits, sorting layer value in the low.
    void SetSortingKey(int32_t key) { m_SortingKey = key; }

protected:
    Vector4f m_LightmapTilingOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = kNoLightmap;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_IsVisible = false;
    bool m_IsSceneRenderer = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    // Set by camera culling when a light pre-pass camera must draw the renderer forward.
    bool m_NeedsForward = false;
    TransformInfo m_TransformInfo;
    PropertyOverrideBlock* m_CustomProperties = nullptr;
    uint32_t m_PropertyBlockHash = 0;
    int32_t m_SortingKey = 0;
};
