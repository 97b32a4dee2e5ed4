#pragma once
// The renderer scene: the culling registry of every renderer that may be drawn. Each renderer in it
// owns a node, named by its handle (the node's index), with world bounds, layer and LOD membership
// in flat parallel arrays that culling walks. It also keeps the global one-frame renderers, the
// visibility bits behind the became-visible and became-invisible calls, and, when the level has
// baked occlusion data, the kit's query and gate states, with the renderers the data covers first.
// Main thread only; while callbacks run (the counter above 0) additions are refused and removals
// wait for the camera's end.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/SceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class BaseRenderer;
class OcclusionQuery;
class OcclusionTome;

class RendererScene
{
public:
    enum VisibilityBits : uint8_t
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    // A new scene, or one gone, is an edit: a cull's records name the nodes of one scene.
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node's handle, or -1 while callbacks run (the caller retries at its next update).
    int AddRenderer(BaseRenderer& renderer);
    // The node's renderer; logs "Invalid SceneHandle" (null) outside the nodes. While callbacks run
    // the removal waits for EndCameraRender. A covered node keeps its slot empty; any other is
    // filled by the last node, whose renderer is told its new handle.
    BaseRenderer* RemoveRenderer(int handle);
    // Queues a node whose bounds changed (once until the next UpdateDirtyBounds).
    void MarkBoundsDirty(int handle);
    // Refreshes the bounds of the queued nodes.
    void UpdateDirtyBounds();

    int GetNodeCount() const { return int(m_Nodes.size()); }
    const SceneNode& GetNode(int handle) const { return m_Nodes[size_t(handle)]; }
    // The node to change: every change of a node or its bounds counts as an edit.
    SceneNode& EditNode(int handle)
    {
        NoteNodeEdit(handle);
        return m_Nodes[size_t(handle)];
    }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB& GetBounds(int handle) const { return m_Bounds[size_t(handle)]; }
    void SetBounds(int handle, const AABB& bounds)
    {
        NoteNodeEdit(handle);
        m_Bounds[size_t(handle)] = bounds;
    }
    const AABB* GetBoundsArray() const { return m_Bounds.data(); }
    // Counts every change of the nodes, their bounds or their renderers' transform information
    // (a bounds mark), in any scene, and every scene made or freed: unchanged between two culls, a cull of the scene's nodes with
    // the same parameters finds the same visible nodes with the same records.
    static uint64_t GetEdits() { return s_Edits; }
    // Appends the handles of this scene's nodes edited (a node, its bounds or a bounds mark) after
    // the count of edits, once or more each; false where the scene changed otherwise since (a node
    // added, removed or moved to another handle, the occlusion state reset) or the record of those
    // edits no longer reaches back so far.
    bool NodesEditedSince(uint64_t edits, std::vector<int32_t>& handles) const;
    uint8_t GetVisibility(int handle) const { return m_Visibility[size_t(handle)]; }
    // Renderers covered by the occlusion data: the first nodes.
    int GetCoveredCount() const { return m_CoveredCount; }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    int GetPendingRemovalCount() const { return int(m_DeferredRemovals.size()); }

    // Marks the visible nodes of a cull (list 0 as given, list 1 offset by the covered count) and
    // tells the newly visible renderers; returns how many it told (each may have run a script).
    int NotifyVisible(const int32_t* coveredVisible, int coveredCount, const int32_t* otherVisible, int otherCount);
    // Once a frame: tells the renderers seen last frame and not this one, then shifts the bits.
    void ApplyPendingChanges();
    void BeginCameraRender();
    // Applies the deferred removals, highest handle first.
    void EndCameraRender();

    // Callbacks that may change the scene run between these.
    void BeginCallbacks() { ++m_CallbackDepth; }
    void EndCallbacks() { --m_CallbackDepth; }
    bool IsInsideCallbacks() const { return m_CallbackDepth > 0; }

    // Occlusion data.
    void MarkOcclusionDataChanged();
    // Gate state of portal index; 0 without a query; logs "Invalid portal index" outside the gates.
    int SetPortalState(int portalIndex, bool open);
    const OcclusionTome* GetOcclusionTome() const { return m_Tome; }
    OcclusionQuery* GetOcclusionQuery() const { return m_Query.get(); }
    const uint8_t* GetPortalStates() const { return m_PortalStates.empty() ? nullptr : m_PortalStates.data(); }
    int GetPortalStateBytes() const { return int(m_PortalStates.size()); }
    void RebuildFromOcclusionData();
    void ResetOcclusionState();

private:
    // An edit of one node (counted, and recorded for NodesEditedSince), and one of the scene's
    // nodes as a whole (counted; the record starts again).
    void NoteNodeEdit(int handle)
    {
        ++s_Edits;
        // A node edited again at once (marked, then its bounds refreshed) takes the later count.
        if (!m_NodeEdits.empty() && m_NodeEdits.back().handle == handle)
            m_NodeEdits.back().edit = s_Edits;
        else if (m_NodeEdits.size() == kNodeEditRecordLimit)
            NoteSceneEdit();
        else
            m_NodeEdits.push_back(NodeEdit{s_Edits, handle});
    }
    void NoteSceneEdit()
    {
        ++s_Edits;
        m_NodeEdits.clear();
        m_NodeEditsFrom = s_Edits;
    }
    void SwapNodes(int a, int b);
    void TellHandle(int handle);

    IntermediateRenderers m_IntermediateRenderers;
    std::vector<int32_t> m_DeferredRemovals;
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    std::vector<uint8_t> m_Visibility;
    std::vector<int32_t> m_DirtyHandles;
    std::unique_ptr<OcclusionQuery> m_Query;
    std::vector<uint8_t> m_PortalStates;
    const OcclusionTome* m_Tome = nullptr;
    int m_CoveredCount = 0;
    int m_CallbackDepth = 0;
    bool m_RebuildNeeded = false;
    // The node edits since m_NodeEditsFrom, by the count each made: a few a frame while renderers
    // move, started again past the limit.
    struct NodeEdit
    {
        uint64_t edit;
        int32_t handle;
    };
    static constexpr size_t kNodeEditRecordLimit = 4096;
    std::vector<NodeEdit> m_NodeEdits;
    uint64_t m_NodeEditsFrom = 0;
    static inline uint64_t s_Edits = 1;
};

// Made at start-up by the scene settings' class initialisation, freed at its clean-up.
void InitRendererScene();
void CleanupRendererScene();
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
