/*
 * Keeps nodes, bounds and visibility bits in three arrays of equal length, indexed by the same
 * handle, and tells a renderer its new handle when its node moves. NotifyVisible sets the
 * visibility bits that ApplyPendingChanges later shifts, and between them they decide who hears of
 * becoming visible or invisible. Removals asked for during callbacks wait for EndCameraRender, and
 * new occlusion data waits for BeginCameraRender, whose rebuild puts the covered nodes first with
 * handle equal to occlusion index. Changes to nodes also move the edit counter, by which a caller
 * can tell whether an earlier cull still holds.
 */
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Occlusion/OcclusionKit.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SceneSettings.h"

#include <algorithm>

namespace
{
RendererScene* s_RendererScene = nullptr;
}

void InitRendererScene()
{
    if (s_RendererScene == nullptr)
        s_RendererScene = new RendererScene();
    InitIntermediateRendererPools();
}

void CleanupRendererScene()
{
    // The scene goes before the pools, because its destructor still clears the intermediate
    // renderers.
    delete s_RendererScene;
    s_RendererScene = nullptr;
    CleanupIntermediateRendererPools();
}

RendererScene& GetRendererScene()
{
    return *s_RendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene;
}

RendererScene::RendererScene()
{
    NoteSceneEdit();
}

RendererScene::~RendererScene()
{
    NoteSceneEdit();
    m_IntermediateRenderers.Clear();
    m_Query.reset();
    m_PortalStates.clear();
    m_Tome = nullptr;
}

int RendererScene::AddRenderer(BaseRenderer& renderer)
{
    // The refusal keeps the arrays from growing under the loop in NotifyVisible; -1 is also the
    // value Renderer takes as not being in the scene.
    if (m_CallbackDepth > 0)
        return -1;
    NoteSceneEdit();
    // The node goes at the end, behind the covered ones. The renderer is not told its handle here,
    // so the caller has to store the returned value.
    const int handle = int(m_Nodes.size());
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldAABB());
    m_Visibility.push_back(0);
    return handle;
}

void RendererScene::TellHandle(int handle)
{
    if (BaseRenderer* renderer = m_Nodes[size_t(handle)].renderer)
        renderer->SetSceneHandle(handle);
}

BaseRenderer* RendererScene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= int(m_Nodes.size()))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    NoteSceneEdit();
    SceneNode& node = m_Nodes[size_t(handle)];
    BaseRenderer* renderer = node.renderer;
    if (m_CallbackDepth > 0)
    {
        // The flag keeps a second request for the same node from queueing its handle twice. The
        // node stays in place until the removal is applied, yet its renderer is returned at once.
        if (!node.removalPending)
        {
            node.removalPending = true;
            m_DeferredRemovals.push_back(handle);
        }
        return renderer;
    }
    // Covered slots must not be refilled, since their handle doubles as the index into the
    // occlusion data. The emptied node keeps its occlusionIndex and stays as a placeholder until
    // the occlusion state is reset.
    if (handle < m_CoveredCount)
    {
        node.renderer = nullptr;
        node.dirtyBounds = false;
        node.removalPending = false;
        m_Visibility[size_t(handle)] = 0;
        return renderer;
    }
    const int last = int(m_Nodes.size()) - 1;
    // The last node fills the gap: with 5 nodes, removing handle 2 moves node 4 into slot 2, tells
    // its renderer 2 and leaves 4 nodes. Removing the last node needs no move.
    if (handle != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
        // The queue still names the node by its old handle, which is out of range after the pop
        // and would be skipped, so the new handle is queued as well.
        if (m_Nodes[size_t(handle)].dirtyBounds)
            m_DirtyHandles.push_back(handle);
        // A node still waiting for its deferred removal is waited for under its new handle.
        if (m_Nodes[size_t(handle)].removalPending)
            std::replace(m_DeferredRemovals.begin(), m_DeferredRemovals.end(), last, handle);
        TellHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    return renderer;
}

void RendererScene::MarkBoundsDirty(int handle)
{
    if (handle < 0 || handle >= int(m_Nodes.size()))
        return;
    // The renderer's transform information changed too, whether or not the node is queued.
    NoteNodeEdit(handle);
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.dirtyBounds)
        return;
    node.dirtyBounds = true;
    m_DirtyHandles.push_back(handle);
}

bool RendererScene::NodesEditedSince(uint64_t edits, std::vector<int32_t>& handles) const
{
    // Counts older than the start of the record, or higher than any reached so far, cannot be
    // answered, and handles is left untouched.
    if (edits < m_NodeEditsFrom || edits > s_Edits)
        return false;
    // The record is sorted by count, because the counter only rises and only the last entry is
    // ever updated. With counts 11, 12 and 14 recorded, asking for edits after 12 appends the
    // handle of 14 alone.
    const auto first = std::partition_point(m_NodeEdits.begin(), m_NodeEdits.end(),
                                            [edits](const NodeEdit& edit) { return edit.edit <= edits; });
    for (auto at = first; at != m_NodeEdits.end(); ++at)
        handles.push_back(at->handle);
    return true;
}

void RendererScene::UpdateDirtyBounds()
{
    for (int32_t handle : m_DirtyHandles)
    {
        // Removals may have shortened the arrays since the handle was queued. A handle can also be
        // queued twice, or its slot emptied; the cleared flag then skips it.
        if (handle >= int(m_Nodes.size()))
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (!node.dirtyBounds)
            continue;
        NoteNodeEdit(handle);
        if (node.renderer != nullptr)
            m_Bounds[size_t(handle)] = node.renderer->GetWorldAABB();
        node.dirtyBounds = false;
    }
    m_DirtyHandles.clear();
}

int RendererScene::NotifyVisible(const int32_t* coveredVisible, int coveredCount, const int32_t* otherVisible,
                                 int otherCount)
{
    int told = 0;
    for (int i = 0; i < coveredCount; ++i)
        m_Visibility[size_t(coveredVisible[i])] |= kVisibleThisFrame;
    // The second list counts from the first uncovered node: with 10 covered nodes, entry 3 marks
    // handle 13.
    for (int i = 0; i < otherCount; ++i)
        m_Visibility[size_t(otherVisible[i] + m_CoveredCount)] |= kVisibleThisFrame;
    BeginCallbacks();
    // The callbacks may add nodes (refused) but not remove any (deferred), so the count holds.
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        // Only a value of exactly 1 is news. A node also seen last frame holds 3, and one already
        // handled this frame for another camera holds 5, so neither is told again.
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        if (BaseRenderer* renderer = m_Nodes[i].renderer; renderer != nullptr && !m_Nodes[i].removalPending)
        {
            renderer->RendererBecameVisible();
            ++told;
        }
    }
    EndCallbacks();
    return told;
}

void RendererScene::ApplyPendingChanges()
{
    // A renderer's became-invisible call may remove renderers (this one included), which moves
    // nodes: walk from the end so that a node moved into a visited slot has been visited.
    for (size_t i = m_Visibility.size(); i-- > 0;)
    {
        if (i >= m_Visibility.size() || m_Visibility[i] != kVisibleLastFrame)
            continue;
        // Cleared before the call, because the callback may remove this node and let another one
        // take slot i.
        m_Visibility[i] = 0;
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->RendererBecameInvisible();
    }
    // Seen this frame becomes seen last frame and the rest is dropped: 1, 3 and 5 all become 2. If
    // the node is not seen again, that 2 triggers the became-invisible call next time.
    for (uint8_t& bits : m_Visibility)
        bits = uint8_t((bits & kVisibleThisFrame) << 1);
}

void RendererScene::BeginCameraRender()
{
    if (!m_RebuildNeeded)
        return;
    m_RebuildNeeded = false;
    RebuildFromOcclusionData();
}

void RendererScene::EndCameraRender()
{
    if (m_DeferredRemovals.empty())
        return;
    std::vector<int32_t> removals;
    // The list is taken over first, so that RemoveRenderer can work on m_DeferredRemovals without
    // disturbing this loop.
    removals.swap(m_DeferredRemovals);
    std::sort(removals.begin(), removals.end());
    // Going downwards keeps the remaining handles valid, as a removal moves only the last node.
    // With 6 nodes and 4 and 5 pending, removing 4 first would move node 5 into slot 4 and leave
    // handle 5 out of range.
    for (size_t i = removals.size(); i-- > 0;)
    {
        const int handle = removals[i];
        if (handle < int(m_Nodes.size()))
        {
            m_Nodes[size_t(handle)].removalPending = false;
            RemoveRenderer(handle);
        }
    }
}

// The old data is let go at once, while the new data is read only when the next camera begins;
// until then no node counts as covered.
void RendererScene::MarkOcclusionDataChanged()
{
    ResetOcclusionState();
    m_RebuildNeeded = true;
}

int RendererScene::SetPortalState(int portalIndex, bool open)
{
    if (m_Query == nullptr || m_Tome == nullptr)
        return 0;
    if (portalIndex < 0 || portalIndex >= m_Tome->GetGateCount())
    {
        ErrorString("Invalid portal index");
        return 0;
    }
    OcclusionGateStates::Set(m_PortalStates.data(), int(m_PortalStates.size()), portalIndex, open);
    m_Query->SetGateStates(m_PortalStates.data());
    return 1;
}

void RendererScene::ResetOcclusionState()
{
    NoteSceneEdit();
    m_Tome = nullptr;
    m_Query.reset();
    m_PortalStates.clear();
    // Must be zero before the placeholders are removed below: RemoveRenderer would otherwise keep
    // their slots, and the loop, which advances only past nodes with a renderer, would never end.
    m_CoveredCount = 0;
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Placeholders stood for covered renderers that were not loaded; without the data they go.
    for (int handle = 0; handle < int(m_Nodes.size());)
    {
        if (m_Nodes[size_t(handle)].renderer == nullptr)
            RemoveRenderer(handle);
        else
            ++handle;
    }
}

// Swaps whole nodes, so occlusion index and flags travel with the renderer. TellHandle passes over
// placeholders, which have no renderer to tell.
void RendererScene::SwapNodes(int a, int b)
{
    NoteSceneEdit();
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    TellHandle(a);
    TellHandle(b);
}

// Gives each covered object a node, real or placeholder, then sorts these to the front. With A
// uncovered, B index 0 and C index 1 in the order A, B, C, slot 1 swaps B to the front, giving B,
// A, C, and slot 2 swaps C into slot 1, giving B, C, A.
void RendererScene::RebuildFromOcclusionData()
{
    NoteSceneEdit();
    // Empties the dirty queue while its handles still fit, before nodes change places.
    UpdateDirtyBounds();
    ResetOcclusionState();
    SceneSettings* settings = GetSceneSettings();
    const OcclusionTome* tome = settings != nullptr ? settings->GetOcclusionTome() : nullptr;
    if (tome == nullptr)
        return;
    const int covered = tome->GetObjectCount();
    const std::vector<PPtr<Renderer>>& objects = settings->GetPVSObjects();
    for (int i = 0; i < covered; ++i)
    {
        const int userID = tome->GetObjectUserID(i);
        Renderer* renderer = userID >= 0 && userID < int(objects.size()) ? objects[size_t(userID)].Resolve() : nullptr;
        const int handle = renderer != nullptr ? renderer->GetSceneHandle() : -1;
        // A renderer named by two objects keeps the first index; the second object gets a
        // placeholder. Each index thus occurs exactly once, which the swapping below relies on to
        // finish.
        if (handle >= 0 && handle < int(m_Nodes.size()) && m_Nodes[size_t(handle)].occlusionIndex == -1)
        {
            m_Nodes[size_t(handle)].occlusionIndex = i;
            continue;
        }
        SceneNode placeholder;
        placeholder.occlusionIndex = i;
        m_Nodes.push_back(placeholder);
        m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        m_Visibility.push_back(0);
    }
    // Each node with occlusion index i moves to handle i, cycle by cycle.
    for (int i = 0; i < int(m_Nodes.size()); ++i)
        while (m_Nodes[size_t(i)].occlusionIndex != -1 && m_Nodes[size_t(i)].occlusionIndex != i)
            SwapNodes(i, m_Nodes[size_t(i)].occlusionIndex);
    // From here on RemoveRenderer keeps the first slots in place, so this is set only once the
    // order is final.
    m_CoveredCount = covered;
    m_Tome = tome;
    m_Query = std::make_unique<OcclusionQuery>(*tome);
    const std::vector<PPtr<OcclusionPortal>>& portals = settings->GetPVSPortals();
    if (tome->GetGateCount() > 0)
    {
        m_PortalStates.assign(size_t(tome->GetGateStateBytes()), 0);
        OcclusionGateStates::Init(m_PortalStates.data(), int(m_PortalStates.size()), false);
        for (int gate = 0; gate < tome->GetGateCount(); ++gate)
        {
            // The user ID comes from the stored tome: any value, so the difference is taken wide.
            const int64_t index = int64_t(tome->GetGateUserID(gate)) - int64_t(objects.size());
            // Gate user IDs carry on after the objects: with 10 objects, ID 12 is portal 2, while
            // ID 7 gives -3 and no portal. A gate without a portal keeps its initial state.
            OcclusionPortal* portal =
                index >= 0 && index < int64_t(portals.size()) ? portals[size_t(index)].Resolve() : nullptr;
            if (portal == nullptr)
                continue;
            portal->SetPortalIndex(gate);
            OcclusionGateStates::Set(m_PortalStates.data(), int(m_PortalStates.size()), gate, portal->IsOpen());
        }
        m_Query->SetGateStates(m_PortalStates.data());
    }
}
