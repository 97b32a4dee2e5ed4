#pragma once
// Canvas: the root of a tree of UI elements. It decides how the tree is shown (over the screen, in
// front of one camera, or in the world), drives the rect transform of a root canvas so that it
// covers the screen or the camera's view, finds its place among the canvases (a nested canvas draws
// inside its parent unless it overrides sorting), and owns the tree's render list and batches.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/UICanvas/CanvasBatching.h"
#include "Runtime/UICanvas/CanvasRenderData.h"

#include <vector>

class Camera;
class Material;

enum RenderMode : int32_t
{
    kRenderModeScreenSpaceOverlay = 0,
    kRenderModeScreenSpaceCamera = 1,
    kRenderModeWorldSpace = 2,
};

class Canvas : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Canvas, Behaviour, 223)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Canvas(MemoryLabel label, ObjectCreationMode mode);
    ~Canvas() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The root's mode; a camera canvas whose camera does not resolve counts as an overlay.
    RenderMode GetEffectiveRenderMode() const;
    // From this canvas up, the first without a parent or overriding gives its pixel-perfect flag.
    bool GetInheritedPixelPerfect() const;
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    // Itself when it overrides sorting or has no parent, else its parent's.
    Canvas& GetSortingCanvas();
    // The root canvas's camera, resolved; null when empty or destroyed.
    Camera* GetRootCamera() const;

    // Passed up to the root. The scale is at least 0.0001 and NaN changes nothing; both tell the
    // tree "OnRectTransformDimensionsChange" when the value changed.
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }

    // A root screen-space canvas sizes, places and scales its rect transform to the screen or the
    // camera's view; nested canvases are visited with the camera placement asked for.
    void UpdateCanvasRectTransform(bool placeInFrontOfCamera);
    // A root camera canvas follows its camera; the transform is told of what moved.
    void UpdateCameraPlacement();
    // Step B of the frame handler and the hierarchy handler.
    void OnTransformChanged(uint32_t mask);
    void OnCanvasHierarchyChanged();

    Matrix4x4f GetRootWorldToLocal() const;
    Matrix4x4f GetRootLocalToWorld() const;
    // Product of the canvas-group alphas from the root canvas down to this one.
    float GetCanvasGroupAlpha() const;

    // Drawing (the render list, batches and the two drawing roads).
    bool Prepare();
    void Draw(Camera* camera, uint16_t& order);
    void DrawOverlayCanvas();
    AABB GetHierarchicalBounds();
    Matrix4x4f GetOverlayProjection();

    // Serialized and run-time state, as scripts and the manager read it.
    RenderMode GetRenderMode() const { return RenderMode(m_RenderMode); }
    void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
    PPtr<Camera> GetCameraPPtr() const { return m_Camera; }
    void SetCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    bool GetPixelPerfect() const { return m_PixelPerfect; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }
    void SetSortingLayerID(uint32_t id) { m_SortingLayerID = id; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
    float GetNestedOrder() const { return m_NestedOrder; }

    CanvasRenderData& GetRenderData() { return m_RenderData; }
    CanvasBatchMeshMap& GetBatches() { return m_Batches; }
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }

    // Marks this canvas's and every ancestor's bounds for recomputation.
    void SetBoundsDirtyUpwards();

private:
    void UpdateParentCanvas();
    void PlaceInFrontOfCamera(uint32_t& mask);
    void RebuildRenderList();
    void FillNestedCanvasEntry(Canvas& nested, CanvasRenderEntry& entry, int32_t position);
    void AssignDepths();
    void AssignDepthsRecursive(int32_t& depth);
    AABB GetLocalBatchBounds() const;
    void AddBatchRenderer(const CanvasBatchMesh& record, int subMesh, const Matrix4x4f& matrix, int layer,
                          Camera* camera, uint16_t order);
    void SetOverlayMatrices();
    void DrawBatchSubMesh(const CanvasBatchMesh& record, int subMesh);
    void BroadcastDimensionsChange();
    bool RetintChangedEntries(float alpha);
    void LeaveParentCanvasPlace();

    int32_t m_RenderMode = kRenderModeWorldSpace;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayProjection = Matrix4x4f::identity;
    CanvasRenderData m_RenderData;
    CanvasBatchMeshMap m_Batches;
    Canvas* m_ParentCanvas = nullptr;
    float m_NestedOrder = 0.0f;
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    bool m_PixelPerfect = false;
    bool m_OverridePixelPerfect = false;
    bool m_ReceivesEvents = true;
    float m_PlaneDistance = 100.0f;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    MinMaxAABB m_CachedBounds;
    bool m_BoundsDirty = true;
    int16_t m_SortingLayerValue = 0;
    std::vector<Canvas*> m_NestedCanvases;
    // Where the last build put each entry's vertices, and the canvas alpha it tinted them with.
    std::vector<CanvasEntryPlacement> m_EntryPlacements;
    float m_BuiltAlpha = 0.0f;
};

// The shared materials of UI graphics ("UI/Default") and text ("UI/Default Font"), made on first
// use and kept for the run; null when the shader is not found.
Material* GetDefaultUIMaterial();
Material* GetDefaultTextMaterial();

// What the canvases ask of the areas above them: the screen's size in pixels. Without the hooks,
// the render manager's window size.
struct CanvasScreenHooks
{
    int (*screenWidth)() = nullptr;
    int (*screenHeight)() = nullptr;
};
CanvasScreenHooks& GetCanvasScreenHooks();
float CanvasScreenWidth();
float CanvasScreenHeight();

void RegisterClassCallbacks_Canvas();
