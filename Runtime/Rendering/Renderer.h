#pragma once
// Renderer: the component base of every scene object that draws. It owns what they share (enabled
// and shadow flags, lightmap slot, materials with the sub-mesh of each, light-probe settings,
// sorting layer and order) and the renderer's membership in the renderer scene and in the global
// update list, which puts it into the scene at the next walk. It is also a BaseRenderer, the face
// culling and the render loops read. Main thread only.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Rendering/BaseRenderer.h"

#include <cstdint>
#include <memory>
#include <vector>

class LODGroup;
class Material;
class PropertyOverrideBlock;
class Transform;

class Renderer : public Component, public BaseRenderer
{
    OVRIN_DECLARE_OBJECT_CLASS(Renderer, Component, 25)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The event codes the visibility changes send to the event callbacks.
    static constexpr int kBecameVisibleEvent = 0;
    static constexpr int kBecameInvisibleEvent = 1;

    Renderer(MemoryLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    // Re-evaluates scene membership (unless mode bit 0), joins the update list while active, and
    // recomputes the sorting key.
    void AfterLoad(int mode) override;
    // Sub-set indices resized to the material count.
    void CheckConsistency() override;
    // One empty material slot, for a renderer added at run time.
    void Reset() override;
    // Leaves the scene (with became-invisible) and the update list.
    void Deactivate(int mode) override;
    void SupportedMessagesChanged(uint32_t mask) override;

    // BaseRenderer.
    void Render(int, const VertexChannelAssigns&) override {}
    void UpdateTransformInfo() override;
    // Sets isVisible, runs the event callbacks (code 0), then sends "OnBecameVisible".
    void RendererBecameVisible() override;
    // Clears isVisible, sends "OnBecameInvisible", then runs the event callbacks (code 1).
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    // Final: the render loop calls them directly on a scene renderer.
    int GetMaterialCount() const final { return int(m_Materials.size()); }
    // Scene renderers order by distance alone: read through a Renderer, no call.
    int16_t GetDistanceSortingOrder() const final { return 0; }
    // Only a renderer with subset indices is in a static batch: read through a Renderer, the
    // common renderer costs no call.
    int GetStaticBatchIndex() const final { return m_SubsetIndices.empty() ? 0 : GetStaticBatchIndexOfSubsets(); }
    PPtr<Material> GetMaterial(int slot) const final { return m_Materials[size_t(slot)]; }
    int GetSubsetIndex(int slot) const final
    {
        return m_SubsetIndices.empty() ? slot : int(m_SubsetIndices[size_t(slot)]);
    }
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }

    // The per-visit update of the update list: joins, refreshes or leaves the scene.
    virtual void UpdateSceneMembership();
    // Local bounds from what the renderer draws; nothing here.
    virtual void UpdateLocalAABB() {}
    // The local bounds UpdateLocalAABB makes, for code outside the render loops (the physics' fitted
    // shapes and anchors). It overwrites the transform information's, which a stretched renderer
    // keeps stretched: the bounds are marked, and the next read makes the information again.
    const AABB& FitLocalAABB();

    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    bool ShouldBeInScene() const;

    // The static batch of a renderer with subset indices (0: none).
    virtual int GetStaticBatchIndexOfSubsets() const { return 0; }

    // Materials and sub-sets.
    void SetMaterialCount(int count);
    void SetMaterialAtIndex(PPtr<Material> material, int index) { m_Materials[size_t(index)] = material; }
    const std::vector<PPtr<Material>>& GetMaterials() const { return m_Materials; }
    // The renderer's own copy of a slot's material, stored in the slot.
    Material* GetInstantiatedMaterial(int index, bool quiet);
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetSubsetIndex(int materialIndex, int subMesh);
    void ClearSubsetIndices();
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    // The batch root (or the identity transform) for a statically batched renderer, else its own.
    Transform* GetRenderingTransform() const;

    // The owned property block, made (empty) on first use and published as the custom properties.
    PropertyOverrideBlock& GetPropertyBlockForEdit();
    // The block's values changed: recomputes the hash.
    void PropertyBlockChanged() { ComputePropertyBlockHash(); }

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetSceneVisibleFlag() const { return m_VisibleFlag; }
    // Subclasses hide a renderer that has nothing to draw; membership follows.
    void SetSceneVisibleFlag(bool visible);
    bool IsVisibleInAnyCamera() const { return m_IsVisible; }
    void SetInUpdateList(bool add);
    bool IsInUpdateList() const { return m_UpdateNode.IsInList(); }
    void MarkDirtyInScene();
    void MarkTransformChanged();
    void LayersChanged();

    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbePosition(const Vector3f& fallback) const;
    int& LastLightProbeCell() { return m_LastLightProbeCell; }

    uint32_t GetSortingLayerID() const;
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerValue() const { return m_SortingLayer; }
    void SetLightmapIndexForward(int index) { SetLightmapIndex(index); }

    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    ListNode<Renderer>& GetUpdateNode() { return m_UpdateNode; }

protected:
    // The world matrix and transform type from transform (identity without one), inverse scale 1.
    void RefreshWorldMatrix(Transform* transform);

private:
    friend class RendererUpdateList;
    void RefreshSceneNode();
    void RemoveFromCullingScene();
    void UpdateSceneLODInfo();
    void SyncSubsetIndicesWithMaterials();
    void UpdateSortingKey();

    int32_t m_SceneHandle = -1;
    ListNode<Renderer> m_UpdateNode;
    std::vector<PPtr<Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    std::unique_ptr<PropertyOverrideBlock> m_OwnedProperties;
    bool m_Enabled = true;
    bool m_VisibleFlag = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int32_t m_LastLightProbeCell = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};

// The global list of renderers whose scene membership is to be updated.
class RendererUpdateList
{
public:
    // Each queued renderer once: unlinked, then updated. One that queues itself again during its
    // update waits for the next walk.
    static void UpdateAll();
    static List<Renderer>& Get();
};


// The bounds of what a game object draws, in its local space: its first enabled, visible renderer's
// while the object is active, else its mesh filter's mesh, else found is false and the bounds are zero.
bool GetGameObjectRendererBounds(GameObject& gameObject, AABB& bounds);

void RegisterClassCallbacks_Renderer();
