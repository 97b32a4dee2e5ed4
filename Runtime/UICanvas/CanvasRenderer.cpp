/*
 * Carries one renderer's vertices, colour, materials and transform into the entries its canvas
 * draws from. Setters and messages store the new state, raise dirty bits and queue the renderer;
 * SyncToRenderData later turns the bits into writes to the main entry and, for a mask, the
 * mask-end entry. Attaching has to come first, since the sync does nothing without a linked
 * handle. Changes of parenting or order mark the render lists for rebuilding instead. A mask also
 * owns two copies of its material, one to set a stencil bit and one to clear it.
 */
#include "Runtime/UICanvas/CanvasRenderer.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/CanvasManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

OVRIN_IMPLEMENT_OBJECT_CLASS(CanvasRenderer)

namespace
{
constexpr int kMaxStencilBit = 7;
constexpr float kStencilOpReplace = 2.0f;
constexpr float kStencilOpZero = 1.0f;

struct StencilProperties
{
    int32_t stencil = Fragmora::PropertyID("_Stencil");
    int32_t op = Fragmora::PropertyID("_StencilOp");
    int32_t readMask = Fragmora::PropertyID("_StencilReadMask");
    int32_t writeMask = Fragmora::PropertyID("_StencilWriteMask");
    int32_t colorMask = Fragmora::PropertyID("_ColorMask");
};

const StencilProperties& Stencil()
{
    static const StencilProperties ids;
    return ids;
}

void OnRendererTransformChanged(Object* receiver, int, MessageData& data)
{
    // The unchecked cast relies on the handler being registered for this class ID; the message's
    // integer is the mask of changes.
    static_cast<CanvasRenderer*>(receiver)->OnHierarchyChanged(uint32_t(data.data));
}

void OnRendererCanvasGroupChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void InitializeCanvasRendererClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
    {
        registry->RegisterHandler(CanvasRenderer::kClassID, kMsgOnTransformChanged, &OnRendererTransformChanged,
                                  kMessageParameterInteger);
        registry->RegisterHandler(CanvasRenderer::kClassID, kMsgOnCanvasGroupChanged, &OnRendererCanvasGroupChanged,
                                  0);
    }
}

Canvas* FindCanvasAbove(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Canvas*>(FindComponentInParents(*gameObject, Canvas::kClassID))
                                 : nullptr;
}

void DestroyMaterial(int32_t& instanceID)
{
    // The ID is zeroed even if the material is already gone, so the caller never keeps an ID of a
    // deleted copy.
    if (Material* material = ResolveInstanceIDAs<Material>(instanceID))
        Object::DeleteObject(material);
    instanceID = 0;
}

// Works through centre and extent: bounds (0,0,0) to (4,2,0) under a matrix that shifts x by 10
// give centre (12,1,0) and extent (2,1,0), so a rect at x 10, y 0, 4 wide and 2 high.
Rectf CanvasRectOf(const Vector3f& min, const Vector3f& max, const Matrix4x4f& matrix)
{
    AABB box;
    TransformAABBCorners(AABB((min + max) * 0.5f, (max - min) * 0.5f), matrix, box);
    const Vector3f c = box.GetCenter();
    const Vector3f e = box.GetExtent();
    return Rectf(c.x - e.x, c.y - e.y, (c.x + e.x) - (c.x - e.x), (c.y + e.y) - (c.y - e.y));
}
} // namespace

// Counts the set bits of the reference. When these fill up from the lowest bit, the count is the
// next free bit: 0 gives bit 0, 1 gives bit 1, 3 gives bit 2. A full 255 has 8 set bits and is
// held to bit 7.
int StencilBitForReference(float stencil)
{
    // Converting NaN or an out-of-range float to an integer is undefined, hence this exit and the
    // clamp before the cast.
    if (!std::isfinite(stencil))
        return 0;
    // Stencil values are 8 bits: a reference beyond them has no more bits to count.
    const uint32_t reference = uint32_t(std::clamp(std::trunc(stencil), 0.0f, 255.0f));
    return std::min(std::popcount(reference), kMaxStencilBit);
}

CanvasRenderer::CanvasRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // The render data holds raw pointers to both handles, which are members of this object, so the
    // links are cut before the memory goes.
    if (m_MainHandle.IsLinked())
        CanvasRenderData::Detach(m_MainHandle, *m_MainHandle.data);
    if (m_MaskEndHandle.IsLinked())
        CanvasRenderData::Detach(m_MaskEndHandle, *m_MaskEndHandle.data);
    FreeVertices();
    ReleaseStencilMaterials();
    // The queue holds a raw pointer too; left there, it would have the manager sync a destroyed
    // renderer.
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(GetCanvas(), this);
}

template <class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Adds no fields of its own, so vertices, colour, materials and the mask flag are not
    // serialised and have to be set again after a load.
    Super::Transfer(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CanvasRenderer)

Canvas* CanvasRenderer::GetCanvas() const
{
    // An ID is stored rather than a pointer, so a destroyed canvas reads as null instead of
    // dangling.
    if (m_CanvasID == 0)
        return nullptr;
    // On the main thread the map is read unlocked, as every main-thread look-up reads it.
    Object* canvas = IsMainThread() ? Object::FindByInstanceIDUnlocked(m_CanvasID) : Object::FindByInstanceIDLocked(m_CanvasID);
    return ObjectCast<Canvas>(canvas);
}

Canvas* CanvasRenderer::RefreshCanvas()
{
    Canvas* found = FindCanvasAbove(*this);
    // Read before m_CanvasID is overwritten, as the old ID is what leads to the old queue.
    Canvas* old = GetCanvas();
    // A renderer is queued under one canvas only: it leaves the old one's queue when it moves.
    if (old != found)
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveDirtyRenderer(old, this);
    m_CanvasID = found != nullptr ? found->GetInstanceID() : 0;
    return found;
}

void CanvasRenderer::Raise(uint16_t bits)
{
    // Bits are added before the queued check, so several changes between two syncs share one place
    // in the queue. Without a canvas nothing is queued and the bits simply wait here.
    m_DirtyFlags |= bits;
    if (m_QueuedForSync)
        return;
    if (CanvasManager* manager = GetCanvasManager())
        manager->QueueDirtyRenderer(GetCanvas(), this);
}

// Entries that borrow the array are not told. Each caller has to detach them, null their pointer
// or give them the new array.
void CanvasRenderer::FreeVertices()
{
    if (m_Vertices != nullptr)
        OVRIN_FREE(kMemRenderer, m_Vertices);
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int32_t count)
{
    count = std::max(count, 0);
    if (vertices == nullptr)
        count = 0;
    // An equal count reuses the array, so pointers borrowed by entries stay valid; only a
    // different count frees and allocates.
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count > 0)
            m_Vertices = static_cast<UIVertex*>(OVRIN_MALLOC_ALIGNED(kMemRenderer, size_t(count) * sizeof(UIVertex), 16));
        // A failed allocation counts as no vertices, so the count never exceeds what the array
        // holds.
        m_VertexCount = m_Vertices != nullptr ? count : 0;
    }
    if (m_Vertices != nullptr)
        std::memcpy(m_Vertices, vertices, size_t(m_VertexCount) * sizeof(UIVertex));
    // The entry borrows the array: point it at the new one at once, so that no batch (of an
    // active or an inactive renderer) ever reads an array that was freed here.
    for (CanvasRenderDataHandle* handle : {&m_MainHandle, &m_MaskEndHandle})
        if (handle->IsLinked() && size_t(handle->entryIndex) < handle->data->entries.size())
        {
            CanvasRenderEntry& entry = handle->data->entries[size_t(handle->entryIndex)];
            entry.vertices = m_Vertices;
            // The count may drop here but not rise: an entry at 4 falls to 2 with an array of 2,
            // yet stays at 4 with an array of 6 until the sync writes the full count.
            entry.vertexCount = std::min(entry.vertexCount, m_VertexCount);
        }
    Raise(kCanvasDirtyVerticesChanged);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
        m_Color = color;
    // Raised for an equal colour as well, so every call leads to a retint.
    Raise(kCanvasDirtyColor);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int32_t materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    const bool materialChanged = materialID != m_Material;
    const bool textureChanged = textureID != m_Texture;
    // Stored before the rebuild below, because BuildStencilMaterials copies whatever m_Material
    // names.
    m_Material = materialID;
    if (materialChanged)
    {
        // The stencil pair copies the previous material, so it is dropped even if the renderer is
        // no longer a mask.
        ReleaseStencilMaterials();
        if (m_IsMask)
            BuildStencilMaterials();
    }
    m_Texture = textureID;
    if (materialChanged || textureChanged)
        Raise(kCanvasDirtyMaterials);
}

void CanvasRenderer::SetIsMask(bool value)
{
    if (value == m_IsMask)
        return;
    m_IsMask = value;
    if (value)
        BuildStencilMaterials();
    else
        ReleaseStencilMaterials();
    // Taken before the call, since the check after it must not read a member of an object that may
    // be gone.
    const int32_t id = GetInstanceID();
    // A mask takes two entries and an ordinary renderer one, so the switch changes the list's
    // layout; the sibling-order bit marks a linked list for rebuilding.
    OnHierarchyChanged(kSiblingOrderChanged);
    if (Object::FindByInstanceIDLocked(id) != this)
        return;
    Raise(kCanvasDirtyMaterials);
}

// Drops the content but keeps the mask flag and the links, so a cleared mask still has its two
// entries.
void CanvasRenderer::Clear()
{
    if (m_VertexCount != 0)
        FreeVertices();
    for (CanvasRenderDataHandle* handle : {&m_MainHandle, &m_MaskEndHandle})
        if (handle->IsLinked() && size_t(handle->entryIndex) < handle->data->entries.size())
        {
            // Done at once rather than at the sync, as the entry would otherwise point into the
            // array freed above.
            CanvasRenderEntry& entry = handle->data->entries[size_t(handle->entryIndex)];
            entry.vertices = nullptr;
            entry.vertexCount = 0;
        }
    m_Color = ColorRGBAf(1, 1, 1, 1);
    const int32_t old = m_Material;
    m_Material = 0;
    if (old != 0)
    {
        ReleaseStencilMaterials();
        if (m_IsMask)
            BuildStencilMaterials();
    }
    m_Texture = 0;
    Raise(kCanvasDirtyClear);
}

// Makes the pair from the base material. With a reference of 1 the new bit is 1, bitMask is 2 and
// writtenReference is 3: the mask copy reads with 1 and writes 2, the end copy reads with 3 and
// zeroes 2, which leaves bit 0 to the enclosing mask. An earlier pair must be released first,
// because both IDs are overwritten.
void CanvasRenderer::BuildStencilMaterials()
{
    Material* base = ResolveInstanceIDAs<Material>(m_Material);
    // With no base the pair stays at 0, so the mask's entries take no part in batching.
    if (base == nullptr)
        return;
    const StencilProperties& ids = Stencil();
    const bool hasStencil = base->HasProperty(ids.stencil);
    const float stencil = hasStencil ? base->GetFloat(ids.stencil) : 0.0f;
    const int bit = StencilBitForReference(stencil);
    const float bitMask = float(1 << bit);
    // The same clamp as in StencilBitForReference, so reference and bit agree: 300 becomes 255
    // with bit 7, and the written reference stays 255.
    const int32_t reference = hasStencil && std::isfinite(stencil) ? int32_t(std::clamp(std::trunc(stencil), 0.0f, 255.0f)) : 0;
    const float writtenReference = float(reference | (1 << bit));

    Material* mask = Material::CreateMaterialCopy(*base, kHideAndDontSave);
    if (base->HasProperty(ids.op))
        mask->SetFloat(ids.op, kStencilOpReplace);
    // The read mask is the original reference, so the mask's own new bit, though part of the
    // written reference, is left out of the stencil test.
    if (hasStencil && base->HasProperty(ids.readMask))
        mask->SetFloat(ids.readMask, stencil);
    if (hasStencil && base->HasProperty(ids.writeMask))
        mask->SetFloat(ids.writeMask, bitMask);
    if (hasStencil)
        mask->SetFloat(ids.stencil, writtenReference);
    m_StencilMaterial = mask->GetInstanceID();

    Material* end = Material::CreateMaterialCopy(*base, kHideAndDontSave);
    end->SetFloat(ids.op, kStencilOpZero);
    // The end entry draws the same vertices as the mask, so its colour writes are switched off and
    // only the stencil changes.
    end->SetFloat(ids.colorMask, 0.0f);
    if (hasStencil && base->HasProperty(ids.readMask))
        end->SetFloat(ids.readMask, writtenReference);
    if (hasStencil && base->HasProperty(ids.writeMask))
        end->SetFloat(ids.writeMask, bitMask);
    if (hasStencil)
        end->SetFloat(ids.stencil, writtenReference);
    m_StencilEndMaterial = end->GetInstanceID();
}

void CanvasRenderer::ReleaseStencilMaterials()
{
    DestroyMaterial(m_StencilMaterial);
    DestroyMaterial(m_StencilEndMaterial);
}

// Flags the canvas, then its ancestors up to and including the first whose list has entries. For C
// inside an empty B inside a filled A inside R, it flags C, B and A and leaves R alone.
void CanvasRenderer::MarkCanvasListsForAttach(Canvas& canvas)
{
    canvas.GetRenderData().listDirty = true;
    for (Canvas* parent = canvas.GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        parent->GetRenderData().listDirty = true;
        if (!parent->GetRenderData().entries.empty())
            break;
    }
}

void CanvasRenderer::OnHierarchyChanged(uint32_t mask)
{
    const int32_t id = GetInstanceID();
    if ((mask & kParentingChanged) != 0)
    {
        Canvas* found = RefreshCanvas();
        if (found != nullptr)
        {
            found->GetRenderData().listDirty = true;
            // RefreshCanvas has already replaced the ID, but the handle still points at the former
            // canvas's data, whose list has to lose this renderer.
            if (m_MainHandle.IsLinked() && m_MainHandle.data != &found->GetRenderData())
                m_MainHandle.data->listDirty = true;
            MarkCanvasListsForAttach(*found);
        }
        else if (m_MainHandle.IsLinked())
            m_MainHandle.data->listDirty = true;
    }
    if ((mask & kSiblingOrderChanged) != 0 && m_MainHandle.IsLinked())
        m_MainHandle.data->listDirty = true;
    if ((mask & kPositionRotationScaleChanged) != 0)
    {
        Canvas* canvas = GetCanvas();
        if (canvas != nullptr && canvas->GetEffectiveRenderMode() != kRenderModeWorldSpace &&
            canvas->GetInheritedPixelPerfect())
        {
            // Under a pixel-perfect canvas that is not in world space, a mere move is also
            // announced to the object's components as a change of dimensions.
            MessageData data{0, 0, nullptr};
            if (GameObject* gameObject = GetGameObjectPtr())
                gameObject->SendMessageToComponents(kMsgOnRectTransformDimensionsChange, data);
            // A handler of that message may have destroyed this renderer. The look-up uses the ID
            // copied at entry and compares pointers only, so no member is read first.
            if (Object::FindByInstanceIDLocked(id) != this)
                return;
        }
    }
    // A list awaiting its rebuild needs no bit here, since AttachToCanvas raises its own. An
    // unlinked renderer still collects the bit for later.
    if (!m_MainHandle.IsLinked() || !m_MainHandle.data->listDirty)
        Raise(kCanvasDirtyHierarchy);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // With only this bit set the sync stays on its tint path, so fading a group does not make the
    // batches dirty.
    Raise(kCanvasDirtyAlpha);
}

void CanvasRenderer::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_MainHandle.IsLinked() || (mode & 1) != 0)
        return;
    // Only the lists are flagged; the sync bits follow when AttachToCanvas links the renderer.
    if (Canvas* canvas = RefreshCanvas())
        MarkCanvasListsForAttach(*canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainHandle.IsLinked())
        m_MainHandle.data->listDirty = true;
}

// Returns the canvas found above the renderer, which may differ from the target or be null; in
// those cases nothing was linked, and the caller can tell by comparing. A mode with the value 2 in
// it links the mask-end handle, any other the main one.
Canvas* CanvasRenderer::AttachToCanvas(Canvas& target, int32_t mode)
{
    Canvas* found = RefreshCanvas();
    if (found == &target)
    {
        CanvasRenderDataHandle& handle = (mode & 2) != 0 ? m_MaskEndHandle : m_MainHandle;
        CanvasRenderData::Init(handle, target.GetRenderData());
        Raise(kCanvasDirtyAttached);
    }
    return found;
}

void CanvasRenderer::SyncToRenderData()
{
    CanvasRenderDataHandle* targets[2] = {m_MainHandle.IsLinked() ? &m_MainHandle : nullptr,
                                          m_MaskEndHandle.IsLinked() ? &m_MaskEndHandle : nullptr};
    // This exit and the next leave m_DirtyFlags untouched, so the changes stay pending until a
    // sync can write them.
    if ((targets[0] == nullptr && targets[1] == nullptr) || m_DirtyFlags == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive renderer is passed over unless the force bit is set.
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) && (m_DirtyFlags & kCanvasDirtyForce) == 0)
        return;
    Transform* transform = QueryComponent<Transform>();
    Canvas* canvas = GetCanvas();
    const uint16_t dirty = m_DirtyFlags;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    if ((dirty & kCanvasDirtyTransform) != 0 && transform != nullptr)
        transform->GetLocalToWorldMatrix(localToWorld);
    // Starts inverted so that the first vertex sets both ends: x positions 3 and 7 give 3 to 7.
    // Without vertices the bounds stay inverted, as in a fresh entry.
    Vector3f boundsMin(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity());
    Vector3f boundsMax = -boundsMin;
    if ((dirty & kCanvasDirtyLocalBounds) != 0)
        for (int32_t v = 0; v < m_VertexCount; ++v)
        {
            boundsMin = Min(boundsMin, m_Vertices[v].position);
            boundsMax = Max(boundsMax, m_Vertices[v].position);
        }
    float alpha = 1.0f;
    if ((dirty & kCanvasDirtyAlpha) != 0 && transform != nullptr)
        alpha = MultiplyCanvasGroupAlphas(transform, canvas != nullptr ? canvas->QueryComponent<Transform>() : nullptr);

    // A change of colour or group alpha alone keeps the batches: the entry is tinted again in place.
    const bool tintOnly = (dirty & ~(kCanvasDirtyColor | kCanvasDirtyAlpha | kCanvasDirtyForce)) == 0;
    for (CanvasRenderDataHandle* handle : targets)
    {
        // The cast turns an index of -1 into a huge value, so one comparison rejects both unset
        // and outdated indices.
        if (handle == nullptr || size_t(handle->entryIndex) >= handle->data->entries.size())
            continue;
        CanvasRenderData& data = *handle->data;
        CanvasRenderEntry& entry = data.entries[size_t(handle->entryIndex)];
        const bool isEnd = handle == &m_MaskEndHandle;
        // The end entry borrows the main entry's position: with the main entry at 5 and the end at
        // 9, both get order 5.
        if ((dirty & kCanvasDirtyOrder) != 0)
            entry.orderIndex = isEnd ? (m_MainHandle.IsLinked() ? m_MainHandle.entryIndex : -1) : handle->entryIndex;
        if ((dirty & kCanvasDirtyTransform) != 0)
            Matrix4x4f::MultiplyAffine(data.canvasMatrix, localToWorld, entry.canvasMatrix);
        if ((dirty & kCanvasDirtyVertices) != 0)
        {
            entry.vertices = m_Vertices;
            entry.vertexCount = m_VertexCount;
        }
        if ((dirty & kCanvasDirtyLocalBounds) != 0)
        {
            entry.localBoundsMin = boundsMin;
            entry.localBoundsMax = boundsMax;
        }
        // Has to follow the matrix and the bounds, as it reads both back from the entry; whichever
        // was not refreshed this time keeps its stored value.
        if ((dirty & kCanvasDirtyRect) != 0)
            entry.canvasRect = CanvasRectOf(entry.localBoundsMin, entry.localBoundsMax, entry.canvasMatrix);
        if ((dirty & kCanvasDirtyMaskKind) != 0)
            entry.maskKind = isEnd ? kCanvasEntryMaskEnd : (m_IsMask ? kCanvasEntryMask : kCanvasEntryNormal);
        if ((dirty & kCanvasDirtyColor) != 0)
            entry.color = m_Color;
        if ((dirty & kCanvasDirtyAlpha) != 0)
            entry.groupAlpha = alpha;
        if ((dirty & kCanvasDirtyMaterials) != 0)
        {
            // Chosen by the entry's stored kind, so the mask kind has to be written before this
            // step.
            entry.material = entry.maskKind == kCanvasEntryMaskEnd ? m_StencilEndMaterial
                             : entry.maskKind == kCanvasEntryMask  ? m_StencilMaterial
                                                                   : m_Material;
            entry.texture = m_Texture;
        }
        if (tintOnly)
            data.retintEntries.push_back(handle->entryIndex);
        else
            data.batchesDirty = true;
    }
    // Cleared only after the loop, because the main and the mask-end entry are written from the
    // same bits.
    m_DirtyFlags = 0;
}

void RegisterClassCallbacks_CanvasRenderer()
{
    RegisterClassCallbacks(CanvasRenderer::kClassID, &CanvasRenderer::RegisterClass, &InitializeCanvasRendererClass,
                           nullptr, nullptr);
}
