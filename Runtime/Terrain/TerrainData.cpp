#include "Runtime/Terrain/TerrainData.h"

#include <vector>

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/Terrain/TerrainManager.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TerrainData)

TerrainData::TerrainData(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_SplatDatabase(this), m_TreeDatabase(this),
      m_DetailDatabase(this, &m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    NotifyUsers(kTerrainWillBeDestroyed);
    m_Users.clear();
}

template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kMetaHidden);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kMetaHidden);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kMetaHidden);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(TerrainData)

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

void TerrainData::AfterLoadThreaded()
{
    Super::AfterLoadThreaded();
    m_SplatDatabase.RebuildBaseMap(false);
    m_DetailDatabase.MarkPrototypesChanged();
    m_DetailDatabase.PackPreloadedAtlas();
}

void TerrainData::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Stored grids are not checked by the transfer and patch reads index without clamping. A grid
    // not set at all (an asset just made from code) is left for its heights to be set later.
    if (!m_Heightmap.IsUnset())
        m_Heightmap.CheckAfterLoad(GetName(), GetInstanceID());
    m_SplatDatabase.CheckResolutions(GetName(), GetInstanceID());
    m_SplatDatabase.AfterLoad(mode);
    m_DetailDatabase.ValidatePatches(GetName(), GetInstanceID());
    m_DetailDatabase.MarkPrototypesChanged();
    if ((mode & 2) != 0)
        m_DetailDatabase.EnsurePrototypesCurrent();
    m_TreeDatabase.RefreshPrototypes();
    NotifyUsers(kTerrainFlushEverythingImmediately);
    m_Heightmap.UpdatePhysics();
    // Bit 1: the loading thread built the base map already.
    if ((mode & 2) != 0)
        m_SplatDatabase.UploadBaseMap();
    else
        m_SplatDatabase.RebuildBaseMapIfDirty();
}

bool TerrainData::AddUser(const GameObject* user)
{
    return m_Users.insert(user != nullptr ? user->GetInstanceID() : 0).second;
}

int TerrainData::RemoveUser(const GameObject* user)
{
    return static_cast<int>(m_Users.erase(user != nullptr ? user->GetInstanceID() : 0));
}

bool TerrainData::HasUser(const GameObject* user) const
{
    return m_Users.count(user != nullptr ? user->GetInstanceID() : 0) != 0;
}

void TerrainData::NotifyUsers(int32_t flags)
{
    // A handler may add or remove users, or destroy objects: walk a copy and look each one up again.
    const std::vector<int32_t> users(m_Users.begin(), m_Users.end());
    for (int32_t id : users)
    {
        GameObject* user = dynamic_cast<GameObject*>(Object::FindOrLoadByInstanceID(id));
        if (user == nullptr)
            continue;
        MessageData data{kMessageParameterInteger, static_cast<intptr_t>(flags), nullptr};
        user->SendMessageToComponents(kMsgOnTerrainChanged, data);
    }
}

void RegisterClassCallbacks_TerrainData()
{
    // The terrain manager lives exactly as long as the class is initialised.
    RegisterClassCallbacks(TerrainData::kClassID, &TerrainData::RegisterClass, &InitializeTerrainManager,
                           nullptr, &CleanupTerrainManager);
}
