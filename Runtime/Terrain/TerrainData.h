#pragma once
// TerrainData: the terrain asset — its splats, its detail and tree sets and its heightmap — and the
// terrains using it, which hear of its changes through "OnTerrainChanged".

#include <cstdint>
#include <set>

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class GameObject;

// What changed in a terrain asset; the argument of "OnTerrainChanged".
enum TerrainChangedFlags : int32_t
{
    kTerrainNoChange = 0,
    kTerrainHeightmap = 1,
    kTerrainTreeInstances = 2,
    kTerrainDelayedHeightmapUpdate = 4,
    kTerrainFlushEverythingImmediately = 8,
    kTerrainRemoveDirtyDetailsImmediately = 16,
    kTerrainWillBeDestroyed = 256,
};

class TerrainData : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(TerrainData, NamedObject, 156)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    TerrainData(MemoryLabel label, ObjectCreationMode mode);
    // Tells the users first, while every member is intact.
    ~TerrainData() override;

    // Read from a file on the main thread (mode 1) or a clone (mode 4): the missing alphamaps are
    // made and the base map built and uploaded here; read on the loading thread (mode 3): the base
    // map built there is only uploaded.
    void AfterLoad(int mode) override;
    // Stored trees of unknown prototypes are dropped, positions clamped into the terrain.
    void CheckConsistency() override;
    // On the thread that read the asset: builds the base map without registering or uploading it.
    void AfterLoadThreaded() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }

    // The users are game objects by instance ID (a null one counts as 0).
    bool AddUser(const GameObject* user);
    int RemoveUser(const GameObject* user);
    bool HasUser(const GameObject* user) const;
    const std::set<int32_t>& GetUsers() const { return m_Users; }
    // Sends "OnTerrainChanged" with flags to each user still existing, in instance-ID order.
    void NotifyUsers(int32_t flags);

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    std::set<int32_t> m_Users;
};

void RegisterClassCallbacks_TerrainData();
