#pragma once
// The operations the preload manager runs for loading: a level (replacing or additive), the first
// scene from the main data, or the assets behind an asset-bundle entry; and the unused-asset
// collection as a queued operation. Everything that can be read off the main thread is read on the
// loading thread; the main thread only integrates and awakes.

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/AssetFiles/Preload/AsyncOperation.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <atomic>
#include <cstdint>
#include <string>

enum LevelLoadType
{
    kLoadReplacingLevel = 0,
    kLoadAdditiveLevel = 1,
    kLoadMainData = 2,
    kLoadAssetBundleEntries = 3,
};

// What the main thread does with a level the loading thread has read: the player's level loading,
// which sits above the asset files, installs these at start-up. Without the one a load needs, no
// level is integrated: the objects read are registered and woken as any loaded objects are, so
// none leaks; the scene, its managers and the loaded level's record stay as they were, nothing is
// unloaded, no one hears of a load and the level file stays open.
struct LevelLoadCompletionHooks
{
    void (*completeLevelLoad)(int buildIndex, const std::string& levelPath, ObjectBuckets& buckets);
    void (*completeAdditiveLevelLoad)(const std::string& levelPath, ObjectBuckets& buckets);
    void (*completeMainDataLoad)(ObjectBuckets& buckets);
};
LevelLoadCompletionHooks& GetLevelLoadCompletionHooks();

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    // Queued at once; the caller owns the one reference returned.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
                                            int levelIndex, LevelLoadType loadType, bool mustCompleteNextFrame);
    // Queued at once: reads the listed objects and finishes on the loading thread.
    static PreloadLevelOperation* LoadAssets(const int32_t* instanceIDs, int count);
    // Already finished and never queued.
    static PreloadLevelOperation* CreateCompleted();

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() const override { return m_MustCompleteNextFrame; }
    bool GetAllowSceneActivation() const override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }

    int GetLevelIndex() const { return m_LevelIndex; }

private:
    PreloadLevelOperation() = default;
    // The local IDs of the level file that this load reads, in file order.
    void CollectLevelObjects(DynamicArray<int32_t>& localIDs) const;

    std::atomic<bool> m_AllowSceneActivation{true};
    DynamicArray<int32_t> m_PreloadAssets;
    int m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    LevelLoadType m_LoadType = kLoadReplacingLevel;
    bool m_MustCompleteNextFrame = false;
    ObjectBuckets m_Buckets;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued at once; the caller owns the one reference returned.
    static UnloadUnusedAssetsOperation* Start();

    void Perform() override {}
    // The collection always runs on the main thread.
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return true; }
    bool MustCompleteNextFrame() const override { return false; }
};
