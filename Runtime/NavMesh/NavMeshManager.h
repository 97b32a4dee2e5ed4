#pragma once
// NavMeshManager: the one navigation manager of the engine. It keeps the enabled agents, obstacles
// and off-mesh links, owns the crowd that walks the scene's mesh, and runs the navigation part of
// every frame: link bookkeeping, carving, link updates, the crowd step, then each agent's state and
// transform.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "Runtime/NavMesh/Crowd/CrowdProfiler.h"

class dtHeightQuery;
class dtNavMesh;
class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;
class TileCarver;

class NavMeshManager
{
public:
    // The crowd's numbers: initial agent and obstacle capacity, search iterations per step, and the
    // largest agent radius as a multiple of tile 0's walkable radius.
    static constexpr int kInitialCrowdCapacity = 4;
    static constexpr int kSearchIterationBudget = 100;
    static constexpr float kMaxAgentRadiusPerWalkableRadius = 10.0f;

    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Append, storing the component's list index in index; unregistering moves the last element into
    // the freed place (updating its stored index) and leaves index at -1.
    void RegisterAgent(NavMeshAgent& agent, int& index);
    void UnregisterAgent(int& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& index);
    void UnregisterObstacle(int& index);
    void RegisterOffMeshLink(OffMeshLink& link, int& index);
    void UnregisterOffMeshLink(int& index);

    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const std::vector<NavMeshObstacle*>& GetObstacles() const { return m_Obstacles; }
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }

    // True when the crowd exists and has a mesh query.
    bool HasNavMesh() const;
    // The mesh of the crowd's query, or null.
    const dtNavMesh* GetInternalNavMesh() const;
    // Null until a usable mesh is loaded.
    dtAgentCrowd* GetCrowd() { return m_Crowd.get(); }
    CrowdProfiler& GetProfiler() { return *m_Profiler; }
    // Null until the first mesh load.
    TileCarver* GetTileCarver() { return m_Carver.get(); }

    // Sets the crowd up on mesh (null, no tiles or a tile 0 without a header tear it down instead),
    // and adds every registered component to it.
    void LoadNavMesh(const dtNavMesh* mesh, const dtHeightQuery* heightQuery);
    // Takes every component out of the crowd and destroys it; the lists stay.
    void CleanupNavMesh();
    // CleanupNavMesh when the crowd works on mesh.
    void CleanupIfUsing(const dtNavMesh* mesh);

    // Once per frame, with the time manager's frame delta.
    virtual void Update();
    // The frame's navigation with delta dt: a dt of 0 (a paused frame) runs carving and the link
    // upkeep but neither the crowd step nor the write-back.
    void Step(float dt);

private:
    // One agent on an off-mesh connection while the mesh's connections may be rebuilt.
    struct OffMeshTraversal
    {
        int32_t agentIndex;
        int32_t tileIndex;
        int32_t bakedIndex; // -1 for a connection no baked one
        int32_t userId;     // the instance ID of the link that made it; 0 for baked ones
    };

    void EnsureCarving();
    bool InitializeCrowd(const dtNavMesh& mesh, const dtHeightQuery* heightQuery);
    // Carving first; when it replaced tiles, the run-time connections are made again and every
    // agent is placed on the mesh again.
    void UpdateCarving();
    void ResetOffMeshLinks();
    void AddAllToCrowd();
    void RemoveAllFromCrowd();
    void RecordAgentsOnOffMeshLinks(std::vector<OffMeshTraversal>& records) const;
    void UpdateOffMeshLinks();
    void RestoreAgentsOnOffMeshLinks(const std::vector<OffMeshTraversal>& records);

    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacle*> m_Obstacles;
    std::vector<OffMeshLink*> m_OffMeshLinks;
    std::unique_ptr<dtAgentCrowd> m_Crowd;
    std::unique_ptr<CrowdProfiler> m_Profiler;
    std::unique_ptr<TileCarver> m_Carver;
};

// Presets 1 to 4 become copies of preset 0 with their own adaptive sampling (divisions, rings,
// depth): 5/2/1, 5/2/2, 7/2/3 and 7/3/3.
void SetupObstacleAvoidancePresets(dtAgentCrowd& crowd);

// The global manager, null outside the navigation classes' initialisation and clean-up.
NavMeshManager* GetNavMeshManager();
// Create and install NavMeshManagerUpdateHook in the navigation hook slot; destroy and clear it.
void CreateNavMeshManager();
void DestroyNavMeshManager();
// The frame's navigation step: the manager's Update, nothing without a manager.
void NavMeshManagerUpdateHook();

// The player loop hands over its navigation hook slot at start-up (before or after the manager is
// created); the manager fills it while it exists. Null hands it back.
using NavMeshFrameHook = void (*)();
void SetNavMeshUpdateHookSlot(NavMeshFrameHook* slot);
