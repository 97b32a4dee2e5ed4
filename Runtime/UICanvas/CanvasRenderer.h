#pragma once
// CanvasRenderer: the native half of every UI graphic. It keeps the element's vertices, colour,
// material, texture and mask flag, finds the canvas above it, and keeps its entries in that
// canvas's render list up to date. Setters only store, raise dirty bits and queue the renderer
// with the canvas manager; the sync copies the raised parts into the entries once per canvas update.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/UICanvas/CanvasRenderData.h"

#include <cstdint>

class Canvas;
class Material;
class Texture;

// Dirty bits, each naming one sync step.
enum CanvasRendererDirty : uint16_t
{
    kCanvasDirtyRect = 0x001,
    kCanvasDirtyTransform = 0x002,
    kCanvasDirtyLocalBounds = 0x004,
    kCanvasDirtyMaterials = 0x008,
    kCanvasDirtyMaskKind = 0x010,
    kCanvasDirtyVertices = 0x020,
    kCanvasDirtyColor = 0x040,
    kCanvasDirtyAlpha = 0x080,
    kCanvasDirtyOrder = 0x100,
    kCanvasDirtyForce = 0x200, // sync even while the game object is inactive

    kCanvasDirtyVerticesChanged = 0x025,
    kCanvasDirtyClear = 0x26D,
    kCanvasDirtyHierarchy = 0x193,
    kCanvasDirtyAttached = 0x1FF,
};

class CanvasRenderer : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(CanvasRenderer, Component, 222)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    CanvasRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;

    // Copies count vertices (a negative count is 0); the array is reallocated only when the count
    // changes.
    void SetVertices(const UIVertex* vertices, int32_t count);
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Null for none; the stencil copies follow the material of a mask.
    void SetMaterial(Material* material, Texture* texture);
    void SetIsMask(bool value);
    bool GetIsMask() const { return m_IsMask; }
    void Clear();
    // Moves, re-parenting and sibling-order changes (the transform-changed mask).
    void OnHierarchyChanged(uint32_t mask);
    void OnCanvasGroupChanged();
    // Links the main (mode bit 1 clear) or the mask-end handle to the target's render data when the
    // canvas above is the target; answers the canvas found above.
    Canvas* AttachToCanvas(Canvas& target, int32_t mode);
    void SyncToRenderData();
    // The main entry's depth across the canvas tree; -1 while unlinked.
    int32_t GetAbsoluteDepth() const { return m_MainHandle.IsLinked() ? m_MainHandle.absoluteDepth : -1; }

    // The canvas found above; null when none or when it has gone away.
    Canvas* GetCanvas() const;
    int32_t GetMaterialID() const { return m_Material; }
    int32_t GetTextureID() const { return m_Texture; }
    int32_t GetStencilMaterialID() const { return m_StencilMaterial; }
    int32_t GetStencilEndMaterialID() const { return m_StencilEndMaterial; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    int32_t GetVertexCount() const { return m_VertexCount; }
    const UIVertex* GetVertices() const { return m_Vertices; }
    const CanvasRenderDataHandle& GetMainHandle() const { return m_MainHandle; }
    const CanvasRenderDataHandle& GetMaskEndHandle() const { return m_MaskEndHandle; }

private:
    void Raise(uint16_t bits);
    // The nearest canvas on the game object or above; the queue entry moves with it.
    Canvas* RefreshCanvas();
    void MarkCanvasListsForAttach(Canvas& canvas);
    void BuildStencilMaterials();
    void ReleaseStencilMaterials();
    void FreeVertices();

    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    UIVertex* m_Vertices = nullptr;
    int32_t m_VertexCount = 0;
    int32_t m_Material = 0;
    int32_t m_StencilMaterial = 0;
    int32_t m_StencilEndMaterial = 0;
    int32_t m_Texture = 0;
    uint16_t m_DirtyFlags = 0;
    bool m_IsMask = false;
    // In a canvas queue of the manager's (which alone sets and clears it): a change raised again
    // before the canvas looks needs no second entry, nor the look-up of the canvas.
    bool m_QueuedForSync = false;
    friend class CanvasManager;
    // The canvas by instance ID: a canvas that went away is never reached through a stale pointer.
    int32_t m_CanvasID = 0;
    CanvasRenderDataHandle m_MainHandle;
    CanvasRenderDataHandle m_MaskEndHandle;
};

// The stencil bit a mask material of this "_Stencil" reference writes: the reference of a mask at
// depth d is 2^d - 1, so the bit is the number of bits set, clamped to 0..7; a non-finite value
// reads as 0.
int StencilBitForReference(float stencil);

void RegisterClassCallbacks_CanvasRenderer();
