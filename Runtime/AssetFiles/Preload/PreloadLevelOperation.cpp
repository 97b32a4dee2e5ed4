/*
 * Loads a level or a list of assets in two halves: Perform reads on the loading thread, and
 * IntegrateMainThread passes the buckets it filled to the hook for the load type. An empty level
 * path selects the asset-only route, where Perform finishes the operation itself and no
 * main-thread half follows. The factories fill in an operation before queueing it, since the
 * loading thread may pick it up at once. The collection of unused assets goes through the same
 * queue but does its work on the main thread.
 */
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Persistent/UnloadUnusedAssets.h"
#include "Runtime/AssetFiles/Preload/PreloadData.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

#include <vector>

namespace
{
const float kLevelReadWeight = 0.9f;
const int kLightmapSettingsClassID = 157;
const int32_t kPreloadDataLocalID = 1;
LevelLoadCompletionHooks s_LevelLoadCompletionHooks = {};

// Global managers never come from a level; an additive load keeps the current level's managers but
// still takes the lightmaps of the added level.
bool LevelLoadReadsClass(int classID, LevelLoadType loadType)
{
    if (IsDerivedFromClassID(classID, GlobalGameManager::kClassID))
        return false;
    // For a level manager, an additive load answers true for class 157 and false for the others,
    // while a replacing load takes them all.
    if (IsDerivedFromClassID(classID, LevelGameManager::kClassID))
        return loadType != kLoadAdditiveLevel || classID == kLightmapSettingsClassID;
    return true;
}

// Runs the installed completion of the load type; false when it has none. Asset-bundle entries
// have no level to complete.
bool CompleteLevel(LevelLoadType loadType, int levelIndex, const std::string& levelPath, ObjectBuckets& buckets)
{
    const LevelLoadCompletionHooks& hooks = s_LevelLoadCompletionHooks;
    if (loadType == kLoadReplacingLevel && hooks.completeLevelLoad != nullptr)
        hooks.completeLevelLoad(levelIndex, levelPath, buckets);
    else if (loadType == kLoadAdditiveLevel && hooks.completeAdditiveLevelLoad != nullptr)
        hooks.completeAdditiveLevelLoad(levelPath, buckets);
    else if (loadType == kLoadMainData && hooks.completeMainDataLoad != nullptr)
        hooks.completeMainDataLoad(buckets);
    else
        return loadType == kLoadAssetBundleEntries;
    return true;
}
}

LevelLoadCompletionHooks& GetLevelLoadCompletionHooks()
{
    return s_LevelLoadCompletionHooks;
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath,
                                                        const std::string& sharedAssetsPath, int levelIndex,
                                                        LevelLoadType loadType, bool mustCompleteNextFrame)
{
    auto* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadType = loadType;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    // The queue takes its own reference, so the count is 2 here: one for the caller and one that
    // the manager releases after completion or cancellation.
    PreloadManager::Get().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::LoadAssets(const int32_t* instanceIDs, int count)
{
    auto* operation = new PreloadLevelOperation();
    operation->m_LoadType = kLoadAssetBundleEntries;
    operation->m_PreloadAssets.Assign(instanceIDs, instanceIDs + count);
    PreloadManager::Get().AddToQueue(operation);
    return operation;
}

PreloadLevelOperation* PreloadLevelOperation::CreateCompleted()
{
    auto* operation = new PreloadLevelOperation();
    // Sets the done flag without queueing, so the preload manager never runs a completion callback
    // for this operation.
    operation->FinishOperation();
    return operation;
}

void PreloadLevelOperation::CollectLevelObjects(DynamicArray<int32_t>& localIDs) const
{
    PersistentManager& persistent = *GetPersistentManager();
    persistent.Lock();
    // The lock covers both the lookup and the walk over the file. When no file is found for the
    // path, the list stays empty and the load goes on without level objects.
    if (SerializedFile* file = persistent.GetSerializedFileOfPath(m_LevelPath))
    {
        std::vector<int32_t> loadable;
        file->CollectLoadableObjects(loadable);
        for (int32_t localID : loadable)
        {
            if (LevelLoadReadsClass(file->GetClassIDOfObject(localID), m_LoadType))
                localIDs.PushBack(localID);
        }
    }
    persistent.Unlock();
}

void PreloadLevelOperation::Perform()
{
    const PreloadProceduralHooks& procedural = GetPreloadProceduralHooks();
    if (procedural.beginLevelLoad)
        procedural.beginLevelLoad(); // the procedural materials made from here on belong to this load
    PersistentManager& persistent = *GetPersistentManager();
    if (!m_SharedAssetsPath.empty())
    {
        const int32_t id = persistent.InstanceIDFromPathAndLocalID(m_SharedAssetsPath, kPreloadDataLocalID);
        // Looks among the live objects first, so a preload list already in memory is not read
        // again.
        Object* object = Object::FindByInstanceIDLocked(id);
        if (object == nullptr)
            object = persistent.LoadObjectByInstanceID(id);
        if (PreloadData* preloadData = ObjectCast<PreloadData>(object))
        {
            m_PreloadAssets.Clear();
            for (const PPtr<Object>& asset : preloadData->m_Assets)
                m_PreloadAssets.PushBack(asset.GetInstanceID());
        }
    }

    DynamicArray<int32_t> levelObjects;
    if (!m_LevelPath.empty())
        CollectLevelObjects(levelObjects);

    // The level's objects were collected before any reading so that the total is known from the
    // start: 30 preload assets and 70 level objects make it 100. The same record is passed to
    // every read below.
    LoadProgress progress;
    progress.output = &ProgressField();
    progress.weight = kLevelReadWeight;
    progress.total = static_cast<float>(m_PreloadAssets.Size() + levelObjects.Size());
    persistent.LoadObjectListThreaded(m_PreloadAssets.Data(), static_cast<int>(m_PreloadAssets.Size()), &progress);

    // This is the condition HasIntegrateMainThread tests, so no main-thread half follows and the
    // operation has to be finished here.
    if (m_LevelPath.empty())
    {
        persistent.AllowIntegrationAndWait();
        if (procedural.waitForLevelLoad)
            procedural.waitForLevelLoad(&ProgressField(), progress.total);
        FinishOperation();
        return;
    }
    persistent.LoadWholeFileThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, &progress);
    persistent.AllowIntegrationAndWait();
    // Held from the reading of the level until its objects are in m_Buckets. If it were released
    // in between, the main thread's regular integration could take some of them as ordinary loaded
    // objects, and the completion hook would receive an incomplete level.
    persistent.Lock();
    DynamicArray<int32_t> instanceIDs;
    // Sized like levelObjects because the read fills one instance ID per local ID; the IDs are not
    // used afterwards.
    instanceIDs.Resize(levelObjects.Size());
    persistent.LoadWholeFileThreaded(m_LevelPath, levelObjects.Data(), instanceIDs.Data(),
                                     static_cast<int>(levelObjects.Size()), true, &progress);
    persistent.ExtractQueuedObjectsIntoBuckets(m_Buckets);
    persistent.Unlock();
    if (procedural.waitForLevelLoad)
        procedural.waitForLevelLoad(&ProgressField(), progress.total);
    // Held below 1 until the main thread has integrated the level.
    SetProgress(kLevelReadWeight);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    if (m_LevelPath.empty())
        GetPersistentManager()->IntegrateAllQueuedObjects();
    else if (!CompleteLevel(m_LoadType, m_LevelIndex, m_LevelPath, m_Buckets))
    {
        // Nobody integrates the level: its objects still join the live ones, or they would leak.
        m_Buckets.RegisterAllInstanceIDs();
        GetPersistentManager()->AwakeLoadedBuckets(m_Buckets);
    }
    // Both containers are emptied now because a caller may keep the finished operation for long.
    // The done flag comes last, so whoever sees it set finds the level already integrated.
    m_PreloadAssets.ClearAndRelease();
    m_Buckets.ClearAll();
    FinishOperation();
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Start()
{
    auto* operation = new UnloadUnusedAssetsOperation();
    PreloadManager::Get().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // The loading thread is blocked on the manager's semaphore during this call, so no other
    // operation's Perform runs alongside the collection.
    CollectAndUnloadUnusedAssets(true);
    FinishOperation();
}
