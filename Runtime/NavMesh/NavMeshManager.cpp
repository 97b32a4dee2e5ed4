/*
 * Ties the registered navigation components to one crowd and drives both once per frame.
 * Components add themselves to index-tracked lists; a mesh load builds or reuses the crowd and
 * tells every listed component, and a clean-up takes them out again but keeps the lists. Step
 * relies on its order, because carving can replace tiles and invalidate the connections that
 * agents are crossing. Component handlers can drop the mesh in the middle of a frame, so the mesh
 * is tested again between stages. The global instance and the player loop's hook slot are kept in
 * step by the functions at the end.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/NavMesh/Carving/TileCarver.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

namespace
{
NavMeshManager* s_NavMeshManager = nullptr;
NavMeshFrameHook* s_NavMeshUpdateHookSlot = nullptr;

// Runs whenever the manager or the slot changes, so the two may arrive in either order. Without a
// manager the slot is set to null, and the loop has nothing to call.
void FillNavMeshUpdateHookSlot()
{
    if (s_NavMeshUpdateHookSlot != nullptr)
        *s_NavMeshUpdateHookSlot = s_NavMeshManager != nullptr ? &NavMeshManagerUpdateHook : nullptr;
}

// The lists grow by doubling from one element.
template <class Component>
void AppendToNavMeshList(std::vector<Component*>& list, Component& component, int& index)
{
    if (list.size() == list.capacity())
        list.reserve(list.empty() ? 1 : list.capacity() * 2);
    index = static_cast<int>(list.size());
    list.push_back(&component);
}

// The last element takes the freed place and is returned (null when nothing moved), for its stored
// index to follow; the caller's index becomes -1.
template <class Component>
Component* RemoveFromNavMeshList(std::vector<Component*>& list, int& index)
{
    // The index is usually the component's own stored field, passed by reference, so it is copied
    // before being overwritten with -1. An index of -1 or one past the end leaves the list as it
    // was.
    const int removed = index;
    index = -1;
    if (removed < 0 || removed >= static_cast<int>(list.size()))
        return nullptr;
    Component* moved = list.back();
    list[static_cast<size_t>(removed)] = moved;
    list.pop_back();
    // Measured after the pop: removing 0 from {A, B, C} leaves {C, B} and returns C, while
    // removing 2 leaves {A, B} and returns null, since 2 is no longer below the size.
    return removed < static_cast<int>(list.size()) ? moved : nullptr;
}

struct AvoidancePresetQuality
{
    uint8_t divisions;
    uint8_t rings;
    uint8_t depth;
};
constexpr AvoidancePresetQuality kAvoidancePresetQuality[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
} // namespace

NavMeshManager::NavMeshManager() : m_Profiler(std::make_unique<CrowdProfiler>())
{
}

// Components still listed (a shut-down before their scene went) leave the crowd and forget their
// place, so that nothing of theirs names a later manager's crowd or list.
NavMeshManager::~NavMeshManager()
{
    // Must come first, while the lists still name every component that may hold a crowd handle.
    CleanupNavMesh();
    for (NavMeshAgent* agent : m_Agents)
        agent->SetManagerIndex(-1);
    for (NavMeshObstacle* obstacle : m_Obstacles)
        obstacle->SetManagerIndex(-1);
    for (OffMeshLink* link : m_OffMeshLinks)
        link->SetManagerIndex(-1);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    AppendToNavMeshList(m_Agents, agent, index);
}

void NavMeshManager::UnregisterAgent(int& index)
{
    // The removal sets index to -1, so the freed place is kept for the component that moves into
    // it. With three agents, unregistering 0 tells the former agent 2 that it now sits at 0.
    const int freed = index;
    if (NavMeshAgent* moved = RemoveFromNavMeshList(m_Agents, index))
        moved->SetManagerIndex(freed);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& index)
{
    AppendToNavMeshList(m_Obstacles, obstacle, index);
}

void NavMeshManager::UnregisterObstacle(int& index)
{
    const int freed = index;
    if (NavMeshObstacle* moved = RemoveFromNavMeshList(m_Obstacles, index))
        moved->SetManagerIndex(freed);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& index)
{
    AppendToNavMeshList(m_OffMeshLinks, link, index);
}

void NavMeshManager::UnregisterOffMeshLink(int& index)
{
    const int freed = index;
    if (OffMeshLink* moved = RemoveFromNavMeshList(m_OffMeshLinks, index))
        moved->SetManagerIndex(freed);
}

bool NavMeshManager::HasNavMesh() const
{
    return m_Crowd != nullptr && m_Crowd->getNavMeshQuery() != nullptr;
}

const dtNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    return HasNavMesh() ? m_Crowd->getNavMeshQuery()->getAttachedNavMesh() : nullptr;
}

void NavMeshManager::EnsureCarving()
{
    // Made once and kept through later loads and clean-ups, so carving obstacles stay registered
    // with the same carver.
    if (m_Carver == nullptr)
        m_Carver = std::make_unique<TileCarver>();
}

void NavMeshManager::LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery)
{
    // Comes before the components are told of the mesh: an obstacle that wants to carve looks for
    // the carver in its OnNavMeshChanged.
    EnsureCarving();
    const dtMeshTile* firstTile = mesh != nullptr && mesh->getTileCount() > 0 ? mesh->getTile(0) : nullptr;
    if (firstTile != nullptr && firstTile->header != nullptr && InitializeCrowd(*mesh, heightQuery))
    {
        SetupObstacleAvoidancePresets(*m_Crowd);
        AddAllToCrowd();
        return;
    }
    // Silent: agents enabled later report that there is no valid mesh.
    CleanupNavMesh();
}

bool NavMeshManager::InitializeCrowd(const dtNavMesh& mesh, const dtHeightQuery* heightQuery)
{
    // A reload keeps the existing crowd and only gives it the new mesh. A new crowd stays local
    // until init succeeds, so a failure leaves m_Crowd null.
    if (m_Crowd == nullptr)
    {
        auto crowd = std::make_unique<dtAgentCrowd>();
        if (!crowd->init(kInitialCrowdCapacity, kSearchIterationBudget))
            return false;
        m_Crowd = std::move(crowd);
    }
    // Reads tile 0's header unchecked; LoadNavMesh has already tested the tile and its header. A
    // walkable radius of 0.5 allows agents up to 5.
    const float maxAgentRadius = kMaxAgentRadiusPerWalkableRadius * mesh.getTile(0)->header->walkableRadius;
    if (!m_Crowd->setNavMesh(&mesh, maxAgentRadius))
        return false;
    m_Crowd->setHeightQuery(heightQuery);
    return true;
}

// A component's handler may unregister components: each list is walked by index and re-read.
void NavMeshManager::AddAllToCrowd()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->ResetConnection();
}

void NavMeshManager::RemoveAllFromCrowd()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowd();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->RemoveFromCrowd();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->ForgetConnection();
}

void NavMeshManager::CleanupNavMesh()
{
    // Components leave while the crowd still exists, because they give back their records by
    // handle.
    RemoveAllFromCrowd();
    if (m_Crowd != nullptr)
    {
        m_Crowd->purge();
        m_Crowd.reset();
    }
}

void NavMeshManager::CleanupIfUsing(const dtNavMesh* mesh)
{
    // Without the null test, a null mesh would equal the null that GetInternalNavMesh returns when
    // there is no mesh, and a clean-up would run.
    if (mesh != nullptr && GetInternalNavMesh() == mesh)
        CleanupNavMesh();
}

void NavMeshManager::Update()
{
    const TimeManager* time = PeekTimeManager();
    // Without a time manager the frame counts as paused.
    Step(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void NavMeshManager::Step(float dt)
{
    if (!HasNavMesh())
        return;
    std::vector<OffMeshTraversal> traversals;
    // Taken before carving, while the agents' connection refs can still be decoded against the
    // current tiles. The records are used once the links have made their connections again.
    RecordAgentsOnOffMeshLinks(traversals);
    UpdateCarving();
    if (!HasNavMesh())
        return;
    UpdateOffMeshLinks();
    // A link's update may have taken the mesh away.
    if (!HasNavMesh())
        return;
    RestoreAgentsOnOffMeshLinks(traversals);
    if (dt == 0.0f || !HasNavMesh())
        return;
    // The mesh test just above also guarantees that m_Crowd is not null here.
    m_Crowd->update(dt, m_Profiler.get());
    // Every state before any transform: a transform's handlers see the whole crowd settled.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateState();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(dt);
}

void NavMeshManager::RecordAgentsOnOffMeshLinks(std::vector<OffMeshTraversal>& records) const
{
    const dtNavMesh* mesh = GetInternalNavMesh();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        const dtPolyRef ref = m_Agents[i]->GetOffMeshConnectionRef();
        if (ref == 0)
            continue;
        // A baked connection is known by its index within the tile. One made at run time gives -1
        // and is known by its link's instance ID instead; if neither can be found, there is
        // nothing to restore it by and the agent is skipped.
        const int bakedIndex = mesh->getOffMeshConnectionIndex(ref);
        uint32_t userId = 0;
        if (bakedIndex == -1 && dtStatusFailed(mesh->getOffMeshConnectionUserID(ref, &userId)))
            userId = 0;
        if (bakedIndex == -1 && userId == 0)
            continue;
        uint32_t salt = 0, tileIndex = 0, polyIndex = 0;
        // Only the tile index is kept. The salt belongs to the tile's present version, and the
        // full ref is built again on restore.
        mesh->decodePolyId(ref, salt, tileIndex, polyIndex);
        records.push_back({static_cast<int32_t>(i), static_cast<int32_t>(tileIndex), bakedIndex,
                           static_cast<int32_t>(userId)});
    }
}

void NavMeshManager::UpdateCarving()
{
    // Update's result tells whether tiles were replaced. If not, the existing connections and
    // agent placements still hold.
    if (m_Carver == nullptr || !m_Carver->Update())
        return;
    ResetOffMeshLinks();
    // An agent's handlers may take the mesh away or remove agents.
    for (size_t i = 0; i < m_Agents.size() && HasNavMesh(); ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::ResetOffMeshLinks()
{
    // The mesh comes from the settings because the manager's own accessor gives only a const one,
    // and this reset changes it. All run-time connections go at once, then each link starts over.
    if (const NavMeshSettings* settings = GetNavMeshSettings())
        if (dtNavMesh* mesh = settings->GetInternalNavMesh())
            mesh->resetDynamicOffMeshConnections();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->ResetConnection();
}

void NavMeshManager::UpdateOffMeshLinks()
{
    const bool playing = IsWorldPlaying();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
    {
        if (playing)
            m_OffMeshLinks[i]->UpdateMovedPositions();
        else
            m_OffMeshLinks[i]->UpdateConnection();
    }
}

void NavMeshManager::RestoreAgentsOnOffMeshLinks(const std::vector<OffMeshTraversal>& records)
{
    // Used below without a null test, so callers must have checked HasNavMesh.
    const dtNavMesh* mesh = GetInternalNavMesh();
    for (const OffMeshTraversal& record : records)
    {
        // The links' updates may have removed agents since the record was taken.
        if (record.agentIndex >= static_cast<int32_t>(m_Agents.size()))
            continue;
        dtPolyRef ref = 0;
        // A link may have a new connection after the reset, so it is asked for its current ref. A
        // baked connection is encoded again from its tile and index. A ref of 0 leaves the agent
        // untouched.
        if (const OffMeshLink* link = ResolveInstanceIDAs<OffMeshLink>(record.userId))
            ref = link->GetConnectionRef();
        else
            ref = mesh->encodeOffMeshConnectionRef(record.tileIndex, record.bakedIndex);
        if (ref != 0)
            m_Agents[static_cast<size_t>(record.agentIndex)]->SetOffMeshConnectionRef(ref);
    }
}

void SetupObstacleAvoidancePresets(dtAgentCrowd& crowd)
{
    const dtAvoidanceParams* base = crowd.getAvoidanceParams(0);
    if (base == nullptr)
        return;
    for (int preset = 1; preset <= 4; ++preset)
    {
        // Each preset starts as a full copy, so the parameters not set below stay equal to preset
        // 0, which is never written.
        dtAvoidanceParams params = *base;
        const AvoidancePresetQuality& quality = kAvoidancePresetQuality[preset - 1];
        params.gridSize = quality.divisions;
        params.adaptiveRings = quality.rings;
        params.adaptiveDepth = quality.depth;
        crowd.setAvoidanceParams(preset, params);
    }
}

NavMeshManager* GetNavMeshManager()
{
    return s_NavMeshManager;
}

void CreateNavMeshManager()
{
    // A second call keeps the existing manager and only fills the slot again.
    if (s_NavMeshManager == nullptr)
        s_NavMeshManager = new NavMeshManager();
    FillNavMeshUpdateHookSlot();
}

void DestroyNavMeshManager()
{
    NavMeshManager* manager = s_NavMeshManager;
    // The pointer and the hook are cleared before the delete, so no frame can enter a manager
    // being destroyed. Components called from the destructor find no global manager: an obstacle
    // then only clears its handle, and the crowd itself is purged afterwards.
    s_NavMeshManager = nullptr;
    FillNavMeshUpdateHookSlot();
    delete manager;
}

void NavMeshManagerUpdateHook()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->Update();
}

void SetNavMeshUpdateHookSlot(NavMeshFrameHook* slot)
{
    s_NavMeshUpdateHookSlot = slot;
    FillNavMeshUpdateHookSlot();
}
