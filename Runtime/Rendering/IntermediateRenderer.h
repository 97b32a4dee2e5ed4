#pragma once
// One-frame renderers: drawables without a component (terrain pieces, world-space canvases) that
// live until the frame, or one camera's render, is over. Each sits in a list, either a camera's
// (drawn by that camera alone) or the renderer scene's (drawn by every camera), which culling reads
// like the scene's own nodes.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/SceneNode.h"

#include <vector>

class Camera;
class Mesh;

class IntermediateRenderer : public BaseRenderer
{
public:
    explicit IntermediateRenderer(uint8_t rendererType) : BaseRenderer(rendererType) {}
    ~IntermediateRenderer() override;

    // Material, layer (0 when above 31), shadow flags, transform and bounds; visible from the start.
    void Initialize(const Matrix4x4f& matrix, const AABB& localAABB, PPtr<Material> material, int layer,
                    bool castShadows, bool receiveShadows);
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return m_Material; }
    uint32_t GetLayerMask() const { return m_Layer < 32 ? 1u << m_Layer : 0u; }
    // The mesh is going away: draw nothing from now on.
    virtual void OnMeshLost() = 0;
    virtual void OnMeshChanged() {}
    // Makes the embedded block the renderer's property block (after the creator filled it).
    PropertyOverrideBlock& GetEmbeddedPropertyBlock() { return m_Properties; }
    void UseEmbeddedPropertyBlock();
    // Returns the renderer's storage to wherever it came from.
    virtual void Release() { delete this; }

protected:
    PPtr<Material> m_Material;
    PropertyOverrideBlock m_Properties;
    uint32_t m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() : IntermediateRenderer(kRendererTypeIntermediateMesh) {}
    // Clamps the sub-mesh index into the mesh's (0 when outside) before the base initialisation.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localAABB, PPtr<Material> material, int layer,
                    bool castShadows, bool receiveShadows, int subMeshIndex);
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnMeshLost() override;
    void Release() override;
    // Null once the mesh is lost or destroyed: scripts run between the draw's request and its
    // drawing, and may destroy the mesh.
    Mesh* GetMesh() const;

protected:
    LiveObjectPointer<Mesh> m_Mesh;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(int16_t order) : m_SortingOrder(order) {}
    int16_t GetDistanceSortingOrder() const override { return m_SortingOrder; }
    void Release() override;

private:
    int16_t m_SortingOrder;
};

// A list of one-frame renderers: nodes and bounds in step, as the renderer scene keeps them.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer* renderer, int layer);
    // Releases every renderer from index first on; the lists keep their storage.
    void ClearFrom(size_t first);
    void Clear() { ClearFrom(0); }
    size_t Count() const { return m_Nodes.size(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    // Tells every renderer that its mesh went away (event 0) or changed (event 1).
    void NotifyAll(int event);

private:
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
};

enum IntermediateRendererEvent
{
    kIntermediateMeshLost = 0,
    kIntermediateMeshChanged = 1,
};

// A one-frame renderer of a sub-mesh, in camera's list (null: the renderer scene's).
MeshIntermediateRenderer* CreateMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material,
                                                         int layer, bool castShadows, bool receiveShadows,
                                                         int subMeshIndex, Camera* camera);
// The same with the caller's bounds and an order for sorting by distance (canvases).
MeshIntermediateRenderer* CreateSortedMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int16_t order,
                                                               const AABB& localAABB, PPtr<Material> material,
                                                               int layer, bool castShadows, bool receiveShadows,
                                                               int subMeshIndex, Camera* camera);
// The pools the mesh renderers come from, made and freed with the renderer scene.
void InitIntermediateRendererPools();
void CleanupIntermediateRendererPools();
