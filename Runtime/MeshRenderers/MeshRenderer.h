#pragma once
// MeshRenderer: draws the mesh its MeshFilter names with the renderer's materials. It keeps the
// mesh resolved and hears its changes through the mesh's user list, draws a scaled CPU copy under
// non-uniform scale, and draws runs of instances as static batches, dynamic batches or one by one.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"
#include "Runtime/Rendering/Renderer.h"

#include <cstdint>
#include <memory>

class Mesh;
struct BatchInstance;
struct SubMesh;
struct VertexChannelAssigns;

// Limits of dynamic batching: per mesh, vertices and vertices times channels; per batch, vertices
// (below) and indices (at most).
inline constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
inline constexpr uint32_t kDynamicBatchMaxVertexChannels = 900;
inline constexpr uint32_t kDynamicBatchVertexLimit = 65536;
inline constexpr uint32_t kDynamicBatchIndexLimit = 32000;

class MeshRenderer final : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshRenderer, Renderer, 23)
public:
    MeshRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;
    uint32_t GetMeshKey() const override;
    // The mesh's: a static batch draws sub-meshes of one shared mesh.
    int GetStaticBatchIndexOfSubsets() const override;
    // Into its static batch, or a dynamic one while the build batches dynamically.
    bool CanJoinBatch(bool dynamicBatching) const override;

    void SetCachedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMeshPPtr() const { return m_MeshReference; }
    // The cached mesh, or its scaled copy while the object is scaled non-uniformly; null without one.
    Mesh* GetMeshForRendering()
    {
        // Most renderers draw their cached mesh with no scale check due: answered without a call.
        return m_ScaledMesh == nullptr && !m_ScaleCheckPending ? m_CachedMesh : CheckMeshForRendering();
    }
    bool HasScaledMesh() const { return m_ScaledMesh != nullptr; }

    // Draws a run of instances of this renderer type: static batches, dynamic batches, or one by one.
    static void RenderBatch(const BatchInstance* instances, int count, const VertexChannelAssigns& channels);

    // Message handlers.
    void OnTransformChanged(int changeMask);
    void OnMeshBoundsChanged();
    void OnMeshDeleted() { m_CachedMesh = nullptr; }
    void OnMeshChanged();

private:
    Mesh* CheckMeshForRendering();

    struct ScaledMesh
    {
        Matrix4x4f scale;
        // A destroy of every object (or a script's) may take the copy first.
        OwnedObject<Mesh> mesh;
    };
    void UpdateCachedMesh();
    void FreeScaledMesh();

    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_MeshReference;
    std::unique_ptr<ScaledMesh> m_ScaledMesh;
    bool m_ScaleCheckPending = true;
    bool m_MeshChanged = false;
};

// Whether a mesh may join a dynamic batch for a pass reading channelMask with vertexCount vertices.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
// The sub-mesh an index selects: past the last, the last; none (null) on a mesh without sub-meshes
// or for a negative index.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index);

void RegisterClassCallbacks_MeshRenderer();
