/*
 * Turns a sprite reference and a tint into geometry for the device, for a single renderer in
 * Render or for many in RenderBatch, which cuts its instances into runs and hands them to
 * DrawBatch. Both paths read vertices and indices straight from the sprite's render data, so a
 * sprite that does not resolve or has no indices draws nothing. The texture travels separately:
 * SetSprite and AfterLoad write it into the renderer's property block, and the draws send a block
 * to the device. Class initialisation registers the batch function, the animation binding and the
 * default material lookup; cleanup takes them back.
 */
#include "Runtime/Particles/Sprites/SpriteRenderer.h"

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"

#include <algorithm>
#include <immintrin.h>
#include <memory>
#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)

namespace
{
// Bits of the vertex channel masks, combined in SpriteVertexChannels. Bit 4 is skipped, so the
// tangent does not directly follow the first uv set.
constexpr uint32_t kChannelPosition = 1u << 0, kChannelNormal = 1u << 1, kChannelColor = 1u << 2,
                   kChannelUV0 = 1u << 3, kChannelTangent = 1u << 5;
constexpr int kTopologyTriangles = 0;

int32_t s_DefaultMaterial = 0; // instance ID of "Sprites-Default.mat"

// A failed lookup leaves the ID as it was, so an ID still at 0 makes DefaultSpriteMaterial try
// again on its next call.
void LoadDefaultSpriteMaterial()
{
    if (Object* material = FindBuiltinResource(Material::kClassID, "Sprites-Default.mat"))
        s_DefaultMaterial = material->GetInstanceID();
}

Material* DefaultSpriteMaterial()
{
    if (s_DefaultMaterial == 0)
        LoadDefaultSpriteMaterial(); // graphics may have come up before the class did
    return ResolveInstanceIDAs<Material>(s_DefaultMaterial);
}

SpriteVertexData VertexDataOf(const SpriteRenderData& data)
{
    // The records are interleaved: position then uv, five floats each.
    constexpr uint32_t kStride = sizeof(SpriteVertex) / sizeof(float);
    // Strides count floats, not bytes: vertex i has its position at float 5i and its uv at 5i + 3.
    // Taking element 0 needs at least one vertex, and the pointers lead into the sprite's own
    // array, so they hold only while that array stays put.
    return SpriteVertexData{&data.vertices[0].pos.x, &data.vertices[0].uv.x, kStride, kStride};
}

// The sprite a batch item draws, when it resolves and has indices.
const Sprite* DrawnSprite(PPtr<Sprite> reference)
{
    const Sprite* sprite = reference;
    return sprite != nullptr && !sprite->GetRenderData().indices.empty() ? sprite : nullptr;
}

// Lets animation clips swap the sprite through an object-reference curve on "m_Sprite".
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    // The float accessors do nothing, because GenerateBinding turns down float curves.
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override
    {
        // A target of another class is ignored. Going through SetSprite rather than the field also
        // rebinds the texture, and a clip that writes the same sprite again costs only a
        // comparison.
        if (SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(bound.targetObject))
            renderer->SetSprite(PPtr<Sprite>(instanceID));
    }
    int32_t GetPPtrValue(const BoundCurve& bound) const override
    {
        const SpriteRenderer* renderer = ObjectCast<SpriteRenderer>(bound.targetObject);
        return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
    }
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const override
    {
        if (!isPPtrCurve || attribute != "m_Sprite")
            return false;
        // There is a single bindable property, so the attribute needs no hash or index to tell it
        // from others.
        out.attribute = 0;
        return true;
    }
    // An object-reference binding answers the class of the objects it takes.
    int BindValue(Object& target, const GenericBinding&, int32_t& index) const override
    {
        // -1 refuses a target that is not a sprite renderer.
        if (ObjectCast<SpriteRenderer>(&target) == nullptr)
            return -1;
        index = 0;
        return Sprite::kClassID;
    }
    std::string SerializedPropertyPathToCurveAttribute(Object*, const char* propertyPath) const override
    {
        return propertyPath != nullptr && std::string(propertyPath) == "m_Sprite" ? "m_Sprite"
                                                                                  : std::string();
    }
    std::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return "m_Sprite"; }
};

// Owns the binding whose raw pointer is registered with the animation system, so it must outlive
// that registration.
std::unique_ptr<SpriteRendererAnimationBinding>& Binding()
{
    static std::unique_ptr<SpriteRendererAnimationBinding> binding;
    return binding;
}

void InitializeSpriteRendererClass()
{
    // The material is looked up once graphics is up. DefaultSpriteMaterial covers the case where
    // that callback ran before this registration.
    GetGlobalCallbacks()[kGlobalCallbacksGraphicsInitialized].Register(&LoadDefaultSpriteMaterial);
    Binding() = std::make_unique<SpriteRendererAnimationBinding>();
    RegisterIAnimationBinding(SpriteRenderer::kClassID, SpriteRenderer::kSpriteBindingType, Binding().get());
    SetBatchRenderFunction(kRendererTypeSprite, &SpriteRenderer::RenderBatch);
}

void CleanupSpriteRendererClass()
{
    GetGlobalCallbacks()[kGlobalCallbacksGraphicsInitialized].Unregister(&LoadDefaultSpriteMaterial);
    // The registration is cleared before the binding is destroyed; the other way round, the
    // animation system would hold a dangling pointer for a moment.
    RegisterIAnimationBinding(SpriteRenderer::kClassID, SpriteRenderer::kSpriteBindingType, nullptr);
    Binding().reset();
    SetBatchRenderFunction(kRendererTypeSprite, nullptr);
    s_DefaultMaterial = 0;
}

// What a batch needs of an item, read from its renderer once: the sprite it draws (null when it
// draws nothing) and its packed tint.
struct BatchItem
{
    const Sprite* sprite;
    uint32_t color;
};

// One dynamic batch of the items, stamped with the fence the device inserts after it.
void DrawBatch(const BatchInstance* instances, const BatchItem* items, int count, uint32_t indexTotal,
               uint32_t vertexTotal, const VertexChannelAssigns& channels)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr || count == 0)
        return;
    // The whole batch draws with the property block of its first renderer, so the instances passed
    // in must be ones that can share its texture and other overrides.
    if (PropertyOverrideBlock* block = instances[0].renderer->GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    const uint32_t channelMask = SpriteVertexChannels(channels.sourceMask);
    // The number is read ahead of the insertion because the sprites are stamped while the batch is
    // filled. No other fence may be inserted before InsertCPUFence below, or the stamps would name
    // the wrong one.
    const uint32_t fence = device->GetNextCPUFence();
    // The totals announced here must equal the sums over the drawable items appended below;
    // RenderBatch adds them up from the same render data.
    device->BeginDynamicBatching(channels, channelMask, vertexTotal, indexTotal, kTopologyTriangles);
    const Sprite* previous = nullptr;
    for (int i = 0; i < count; ++i)
    {
        Sprite* sprite = const_cast<Sprite*>(items[i].sprite);
        if (sprite == nullptr)
            continue;
        // Neighbours sharing a sprite stamp it once. A sprite that comes back later in the batch
        // is stamped again with the same fence, which changes nothing.
        if (sprite != previous)
            sprite->SetRenderFence(fence);
        previous = sprite;
        const SpriteRenderData& data = sprite->GetRenderData();
        device->DynamicBatchSprite(instances[i].worldMatrix.GetPtr(), VertexDataOf(data),
                                   uint32_t(data.vertices.size()), data.indices.data(),
                                   uint32_t(data.indices.size()), items[i].color);
    }
    // Each sprite was appended with its own world matrix, so the object scale for the draw is 1.
    // The w already in the device's built-in values is passed back in.
    ApplyObjectScaleAndLODFade(*device, 1.0f, device->GetBuiltinParamValues().objectVector.w);
    device->EndDynamicBatching(0);
    device->InsertCPUFence();
}
}

// Normal and tangent pass through on request and the other three are forced on. A shader mask of 3
// (position, normal) gives 2 | 1 | 4 | 8 = 15; a request for the tangent as well gives 47.
uint32_t SpriteVertexChannels(uint32_t shaderChannels)
{
    return (shaderChannels & (kChannelNormal | kChannelTangent)) | kChannelPosition | kChannelColor |
           kChannelUV0;
}

void SetSpriteTextureProperties(PropertyOverrideBlock& block, Texture2D* texture)
{
    static const int32_t kMainTex = Fragmora::PropertyID("_MainTex");
    static const int32_t kMainTexTexelSize = Fragmora::PropertyID("_MainTex_TexelSize");
    // Zeros are written when there is no texture, so a block that is reused keeps no values from
    // an earlier one.
    float texel[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (texture != nullptr)
    {
        texel[0] = texture->GetTexelSizeX();
        texel[1] = texture->GetTexelSizeY();
        texel[2] = float(texture->GetDataWidth());
        texel[3] = float(texture->GetDataHeight());
    }
    block.SetTexture(kMainTex, kTextureDimension2D, texture != nullptr ? texture->GetUnscaledTextureID() : 0);
    block.SetVector(kMainTexTexelSize, texel);
}

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // This type is the key under which InitializeSpriteRendererClass registers RenderBatch.
    m_RendererType = kRendererTypeSprite;
    SetCastShadows(false);
    SetReceiveShadows(false);
}

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SpriteRenderer)

void SpriteRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    MarkDirtyInScene();
    // Transfer carries the sprite but not the texture binding, so the binding is rebuilt from the
    // loaded reference.
    UpdateMaterialProperties();
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    SetMaterialAtIndex(PPtr<Material>(DefaultSpriteMaterial()), 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    m_Sprite = sprite;
    MarkDirtyInScene();
    // Without a sprite there is no texture to bind, and the renderer draws nothing in that state,
    // so the block can stay as it is.
    if (m_Sprite.Resolve() != nullptr)
        UpdateMaterialProperties();
}

void SpriteRenderer::UpdateMaterialProperties()
{
    Sprite* sprite = m_Sprite.Resolve();
    if (sprite == nullptr)
        return;
    SetSpriteTextureProperties(GetPropertyBlockForEdit(), sprite->GetRenderData().texture.Resolve());
    // Announced after the edit, so that whatever reacts to the change sees the new texture.
    PropertyBlockChanged();
}

uint32_t SpriteRenderer::GetPackedColor() const
{
    return GetPackedColor(QueryPlayerColorSpace() == 1);
}

uint32_t SpriteRenderer::GetPackedColor(bool linearSpace) const
{
    // The stored tint is in gamma space. In a linear project a channel of 0.5 becomes roughly 0.2
    // before it is packed.
    const ColorRGBAf color = linearSpace ? GammaToLinearColor(m_Color) : m_Color;
    static_assert(sizeof(ColorRGBAf) == 4 * sizeof(float), "the channels are four consecutive floats");
    // The load takes r and the three floats after it in one go, which is what the assertion above
    // protects. It is the unaligned form because the local colour has no 16-byte alignment
    // guarantee.
    return DynamicBatcher::PackColorBytes(_mm_loadu_ps(&color.r));
}

// Both counts drop to zero together, even for a sprite that has vertices but no indices, so
// callers need to test only one of them.
void SpriteRenderer::GetGeometryCounts(uint32_t& indexCount, uint32_t& vertexCount) const
{
    const Sprite* sprite = m_Sprite.Resolve();
    if (sprite == nullptr || sprite->GetRenderData().indices.empty())
    {
        indexCount = vertexCount = 0;
        return;
    }
    indexCount = uint32_t(sprite->GetRenderData().indices.size());
    vertexCount = uint32_t(sprite->GetRenderData().vertices.size());
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = m_Sprite.Resolve();
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->ComputeBounds(0.0f, 0.0f) : AABB::zero;
}

void SpriteRenderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderingTransform();
    if (m_TransformDirty)
    {
        RefreshWorldMatrix(transform);
        // Batched sprites are flat: their transform counts as scaled, so that normals are renormalised.
        m_TransformInfo.transformType = (m_TransformInfo.transformType & ~3) | 2;
        m_TransformInfo.invScale = 1.0f;
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Comes last because it combines the matrix and the local box refreshed above. It runs on each
    // call, since either one may have changed alone.
    TransformAABBCorners(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void SpriteRenderer::Render(int, const VertexChannelAssigns& channels)
{
    uint32_t indexCount, vertexCount;
    GetGeometryCounts(indexCount, vertexCount);
    GfxDevice* device = CurrentGfxDevice();
    // A nonzero index count also proves that the sprite resolves, which makes the dereference
    // below valid.
    if (indexCount == 0 || device == nullptr)
        return;
    const Sprite& sprite = *m_Sprite.Resolve();
    const uint32_t channelMask = SpriteVertexChannels(channels.sourceMask);
    DynamicVBO& buffer = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // When the buffer has no room to give, this renderer is left out and no chunk is there to
    // release.
    if (!buffer.GetChunk(channelMask, vertexCount, indexCount, DynamicDrawModeForTopology(kTopologyTriangles),
                         &vertices, &indices))
        return;
    const SpriteRenderData& data = sprite.GetRenderData();
    // The render loop has set the world matrix: the geometry goes in as it is.
    DynamicBatcher::AppendGeometry(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices),
                                   channelMask, Matrix4x4f::identity.GetPtr(), VertexDataOf(data), vertexCount,
                                   data.indices.data(), indexCount, GetPackedColor(), 0);
    buffer.ReleaseChunk(vertexCount, indexCount);
    if (PropertyOverrideBlock* block = GetCustomProperties())
        device->SetMaterialProperties(block->GetDeviceRecords());
    buffer.DrawChunk(channels);
}

void SpriteRenderer::RenderBatch(const BatchInstance* instances, int count,
                                 const VertexChannelAssigns& channels)
{
    // Each renderer read once, for the counts and the draw; the scratch keeps its room.
    static thread_local std::vector<BatchItem> s_Items;
    // A negative count is taken as zero, and the loop below then does not run.
    s_Items.resize(size_t(std::max(count, 0)));
    BatchItem* items = s_Items.data();
    const bool linearSpace = QueryPlayerColorSpace() == 1;
    // Items of one sprite (a sheet's tiles, copies of one prop) mostly come in runs: a run resolves
    // its sprite once. Nothing here can destroy an object between two items.
    PPtr<Sprite> previous;
    const Sprite* resolved = nullptr;
    uint32_t indices = 0, vertices = 0;
    // Runs of consecutive drawable items within the index limit; undrawable items neither break nor end one.
    int runStart = -1;
    uint32_t runIndices = 0, runVertices = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& renderer = *static_cast<const SpriteRenderer*>(instances[i].renderer);
        const PPtr<Sprite> reference = renderer.GetSprite();
        // The counts and the resolved sprite carry over from the item before when the reference is
        // the same.
        if (i == 0 || reference != previous)
        {
            resolved = DrawnSprite(reference);
            if (resolved != nullptr)
            {
                indices = uint32_t(resolved->GetRenderData().indices.size());
                vertices = uint32_t(resolved->GetRenderData().vertices.size());
            }
        }
        previous = reference;
        items[i] = {resolved, resolved != nullptr ? renderer.GetPackedColor(linearSpace) : 0u};
        if (resolved == nullptr)
            continue;
        // Tested before the item is added. With items of 1200, 600 and 600 indices, the first two
        // make a run of 1800; the third would bring it to 2400, over 2048, so the run is drawn and
        // the third starts a new one.
        if (runIndices + indices > kMaxBatchIndices)
        {
            if (runStart < 0)
            {
                DrawBatch(instances + i, items + i, 1, indices, vertices, channels); // alone, whatever its size
                continue;
            }
            // The slice may hold undrawable items between drawable ones. DrawBatch skips them, and
            // they were never added to the totals. An oversized item that closes a run opens the
            // next one and is drawn when another drawable item or the end arrives.
            DrawBatch(instances + runStart, items + runStart, i - runStart, runIndices, runVertices, channels);
            runStart = -1;
            runIndices = runVertices = 0;
        }
        if (runStart < 0)
            runStart = i;
        runIndices += indices;
        runVertices += vertices;
    }
    // Draws the run still open at the end; trailing undrawable items fall inside the slice and are
    // skipped.
    if (runStart >= 0 && runIndices > 0)
        DrawBatch(instances + runStart, items + runStart, count - runStart, runIndices, runVertices, channels);
}

void RegisterClassCallbacks_SpriteRenderer()
{
    RegisterClassCallbacks(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass,
                           &InitializeSpriteRendererClass, nullptr, &CleanupSpriteRendererClass);
}
