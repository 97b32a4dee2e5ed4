/*
 * Brings a level's loaded objects into the running game and takes the previous level out.
 * ResolveLevelToLoad turns a name or build index into file paths; once the objects sit in
 * ObjectBuckets, one of three completions finishes the work: a replacing load, an additive load or
 * the main data load. All share one record holding the level's index, its name and the list of
 * objects that outlive a load. A bundle level's name is left there by ResolveLevelToLoad and
 * picked up by CompleteLevelLoad, so the resolving must come first.
 */
#include "Runtime/PlayerLoop/Player/LevelLoading.h"

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Persistent/UnloadUnusedAssets.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"

#include <chrono>
#include <vector>

namespace
{
const char* const kMainDataPath = "mainData";
const int kPhysicsManagerSlot = 9;
// The one mode bit RunAfterLoadManagers hands to the delayed call manager's Update.
const uint32_t kDelayedAfterLevelLoad = 0x10;

// With levelIndex at 0 or above the name is asked of the build settings; below 0 levelName counts,
// and only while levelNameValid is set.
struct LoadedLevelInfo
{
    int levelIndex = -1;
    // Instance IDs, not pointers, so an object may die while listed; MarkSurvivors drops such
    // entries at the next replacing load.
    DynamicArray<int32_t> dontDestroyOnLoad;
    bool levelNameValid = false;
    std::string levelName;
    // Kept apart from levelName so that the current level keeps its own name until the new one has
    // replaced it.
    std::string pendingLevelName;
};

LoadedLevelInfo& LoadedLevel()
{
    static LoadedLevelInfo s_Info;
    return s_Info;
}

// A bundle level "Cave" has the path "BuildPlayer-Cave"; its shared assets are at
// "BuildPlayer-Cave.sharedAssets".
std::string BundleLevelPath(const std::string& name)
{
    return "BuildPlayer-" + name;
}

// Marks the survivors and everything they reference (but their parents) with the keep flag;
// answers the objects it marked, so that the flag can be taken off them again after the unload.
std::vector<int32_t> MarkSurvivors()
{
    DynamicArray<int32_t>& survivors = LoadedLevel().dontDestroyOnLoad;
    InstanceIDSet reached;
    uint32_t i = 0;
    while (i < survivors.Size())
    {
        Object* object = InstanceIDToObjectOrLoad(survivors[i]);
        if (object == nullptr)
        {
            // The last entry fills the gap and i stays, so the moved entry is tested next: {5, 8,
            // 9} with 5 gone becomes {9, 8}, and 9 is looked at again in place 0.
            survivors[i] = survivors.Back();
            survivors.PopBack();
            continue;
        }
        // One set serves all survivors, so an object reached from several of them is marked once.
        CollectKeptWithIDs(*object, reached);
        ++i;
    }
    std::vector<int32_t> marked;
    for (int32_t id : reached)
    {
        Object* object = Object::FindByInstanceIDUnlocked(id);
        // An object that already has the flag is left out of the answer; otherwise UnmarkSurvivors
        // would take away a flag that was not set here.
        if (object == nullptr || (object->GetHideFlags() & kDontSave) != 0)
            continue;
        marked.push_back(id);
        object->SetHideFlags(object->GetHideFlags() | kDontSave);
    }
    return marked;
}

void UnmarkSurvivors(const std::vector<int32_t>& marked)
{
    for (int32_t id : marked)
    {
        // Looked up again, as an object may have been destroyed since it was marked; nothing is
        // loaded for a missing one.
        if (Object* object = Object::FindByInstanceIDUnlocked(id))
            object->SetHideFlags(object->GetHideFlags() & ~static_cast<unsigned>(kDontSave));
    }
}

void AwakeLevelObjects(const std::string& levelPath, ObjectBuckets& buckets)
{
    PersistentManager& persistent = *GetPersistentManager();
    // The loaded objects keep their identities; the file reopens on demand. A bundle's level stays.
    if (!persistent.HasStreamPath(levelPath))
        persistent.CloseSerializedFile(levelPath);
    persistent.AwakeLoadedBuckets(buckets);
}

// What every completed load runs once its objects are awake.
void RunAfterLoadManagers()
{
    if (GameManager* physics = GetGameManagerBySlot(kPhysicsManagerSlot))
        physics->AfterLoad(0);
    if (auto* delayed = static_cast<DelayedCallManager*>(GetGameManagerBySlot(kDelayedCallManagerSlot)))
        delayed->Update(kDelayedAfterLevelLoad);
    if (QualitySettings* quality = PeekQualitySettings())
        quality->ApplySettings(-1, false);
}

// The order matters: IDs are registered first so that lookups find the new objects, the level's
// managers are in place before objects awake, and unused assets go only once the new level is
// there to hold on to those it shares with the old one.
void IntegrateLoadedLevel(const std::string& levelPath, ObjectBuckets& buckets)
{
    buckets.RegisterAllInstanceIDs();
    InstallLevelGameManagers(buckets);
    AwakeLevelObjects(levelPath, buckets);
    CollectAndUnloadUnusedAssets(true);
    // The unload lets go of every pooled render texture no one holds.
    GetRenderBufferManager().GarbageCollect(0);
    RunAfterLoadManagers();
}

const char* LightmapsModeName(int mode)
{
    static const char* const kNames[4] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"};
    // Any mode outside 0 to 3 reads as the first name: 2 gives "Directional Lightmaps", 7 or -1
    // gives "Single Lightmaps".
    return mode >= 0 && mode < 4 ? kNames[mode] : "Single Lightmaps";
}

// The added level's renderers name lightmaps after the current level's.
void OffsetLightmapIndices(ObjectBuckets& buckets, int offset)
{
    if (offset == 0)
        return;
    for (const ObjectBucketEntry& entry : buckets.GetBucket(kGameObjectBucket))
    {
        // The bucket holds more than renderers, so the class is tested before the object is looked
        // up.
        if (!IsDerivedFromClassID(entry.classID, Renderer::kClassID))
            continue;
        Renderer* renderer = ObjectCast<Renderer>(Object::FindByInstanceIDUnlocked(entry.instanceID));
        if (renderer != nullptr && renderer->IsLightmapped())
            renderer->SetLightmapIndexForward(renderer->GetLightmapIndex() + offset);
    }
}

// An added level's lightmaps join the current level's list; its own LightmapSettings then goes, and the
// current one stays in force.
void MergeLightmapSettings(ObjectBuckets& buckets)
{
    for (const ObjectBucketEntry& entry : buckets.GetBucket(kManagerBucket))
    {
        if (entry.classID != LightmapSettings::kClassID)
            continue;
        LightmapSettings* added = ObjectCast<LightmapSettings>(Object::FindByInstanceIDUnlocked(entry.instanceID));
        LightmapSettings* current = LightmapSettingsInstance();
        // The test against current keeps a list from being appended to itself; an empty list needs
        // neither warning nor shift.
        if (added != nullptr && current != nullptr && added != current && !added->m_Lightmaps.empty())
        {
            if (added->m_LightmapsMode != current->m_LightmapsMode)
                WarningStringFormat("The loaded level has a different lightmaps mode than the current one. Current: "
                                    "%s. Loaded: %s. Will use: %s.",
                                    LightmapsModeName(current->m_LightmapsMode),
                                    LightmapsModeName(added->m_LightmapsMode),
                                    LightmapsModeName(current->m_LightmapsMode));
            // Must run before the append, while the size is still the old count: with 3 current
            // lightmaps, the added level's index 1 becomes 4, where the append then puts that
            // lightmap.
            OffsetLightmapIndices(buckets, int(current->m_Lightmaps.size()));
            current->AppendLightmaps(added->m_Lightmaps);
        }
        // Reached with or without lightmaps to merge. Only the first LightmapSettings entry is
        // handled, as the return follows.
        Object::DestroyByInstanceID(entry.instanceID);
        return;
    }
}
}

Object* InstanceIDToObjectOrLoad(int instanceID)
{
    return ResolveInstanceID(instanceID);
}

bool IsLevelInLoadedBundle(const std::string& name)
{
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr && persistent->HasStreamPath(BundleLevelPath(name));
}

// A buildIndex of -1 means "find it by name", and a loaded bundle is tried before the build
// settings, so its level wins over a build level of the same name. On failure both paths are empty
// and resolvedIndex is -1.
bool ResolveLevelToLoad(const std::string& name, int buildIndex, std::string& levelPath,
                        std::string& sharedAssetsPath, int& resolvedIndex)
{
    levelPath.clear();
    sharedAssetsPath.clear();
    resolvedIndex = -1;
    BuildSettings* buildSettings = PeekBuildSettings();
    int index = buildIndex;
    if (index == -1)
    {
        if (IsLevelInLoadedBundle(name))
        {
            levelPath = BundleLevelPath(name);
            sharedAssetsPath = levelPath + ".sharedAssets";
            // resolvedIndex stays -1 for a bundle level, so the name has to be remembered here for
            // CompleteLevelLoad.
            LoadedLevel().pendingLevelName = name;
            return true;
        }
        index = buildSettings != nullptr ? buildSettings->GetLevelIndex(name) : -1;
    }
    const std::string levelFile = buildSettings != nullptr ? buildSettings->GetLevelFileName(index) : std::string();
    // Being listed in the build settings is not enough: the file must exist as well. Index 3 then
    // pairs with "sharedassets3.assets".
    if (!levelFile.empty() && IsRegularFile(ToAbsolutePath(levelFile)))
    {
        levelPath = levelFile;
        resolvedIndex = index;
        sharedAssetsPath = FormatLogMessage("sharedassets%d.assets", index);
        return true;
    }
    ErrorString(FormatLogMessage("Level '%s' (%d) couldn't be loaded because it has not been added to the build "
                                 "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                                 name.c_str(), index)
                    .c_str());
    return false;
}

// Only appends: a null object is stored as 0 and an object marked twice is listed twice.
void MarkDontDestroyOnLoad(Object* object)
{
    LoadedLevel().dontDestroyOnLoad.PushBack(object != nullptr ? object->GetInstanceID() : 0);
}

// Resets the record alone; no object is destroyed and no flag changed.
void ResetLoadedLevel(int buildIndex)
{
    LoadedLevelInfo& info = LoadedLevel();
    info.dontDestroyOnLoad.ClearAndRelease();
    info.levelIndex = buildIndex;
    info.levelNameValid = false;
    info.levelName.clear();
    info.pendingLevelName.clear();
}

int GetLoadedLevelIndex()
{
    return LoadedLevel().levelIndex;
}

// Counts entries, not distinct living objects: duplicates count, and so do dead ones until the
// next replacing load prunes them.
int GetDontDestroyOnLoadCount()
{
    return static_cast<int>(LoadedLevel().dontDestroyOnLoad.Size());
}

std::string GetLoadedLevelName()
{
    const LoadedLevelInfo& info = LoadedLevel();
    if (info.levelIndex >= 0)
    {
        BuildSettings* buildSettings = PeekBuildSettings();
        return buildSettings != nullptr ? buildSettings->GetLevelName(info.levelIndex) : std::string();
    }
    return info.levelNameValid ? info.levelName : std::string();
}

// Destroys what is neither persistent nor flagged to be kept: game objects first, then the level's
// managers. Survivors must already carry the flag, which is why CompleteLevelLoad marks them
// beforehand.
void UnloadCurrentLevel()
{
    const auto start = std::chrono::steady_clock::now();
    // One list, filtered in place and then reused for the managers: each list cost allocations.
    // Sized once for every live object, as it would grow step by step, and kept for the next unload.
    static thread_local std::vector<int> t_KeptIDs;
    KeptListLease<int> lease(t_KeptIDs);
    std::vector<int>& ids = lease.Get();
    ids.reserve(Object::CountLiveObjects());
    Object::FindInstanceIDsOfClassID(GameObject::kClassID, &ids, false);
    // A kept game object below objects that are not kept would go with its root: its chain of
    // parents up to the root stays as well (their other children do not).
    InstanceIDSet keptChains;
    // True takes the ID off the list, which spares the object or skips one that is gone; what
    // stays listed is destroyed below.
    std::erase_if(ids, [&keptChains](int id) {
        Object* object = Object::FindByInstanceIDUnlocked(id);
        if (object == nullptr || object->IsPersistent())
            return true;
        if ((object->GetHideFlags() & kDontSave) == 0)
            return false;
        Transform* transform = static_cast<GameObject*>(object)->QueryComponent<Transform>();
        for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
             parent = parent->GetParent())
        {
            GameObject* parentObject = parent->GetGameObjectPtr();
            // The climb ends at a flagged parent, whose own turn covers the rest, or at one
            // already in the set, whose ancestors an earlier climb covered. For a kept C below B
            // below A, both B and A are added.
            if (parentObject == nullptr || (parentObject->GetHideFlags() & kDontSave) != 0 ||
                !keptChains.insert(parentObject->GetInstanceID()).second)
                break;
        }
        return true;
    });
    // A second pass is needed because a parent may stand before its kept child in the list and was
    // then passed before its chain was known.
    if (!keptChains.empty())
        std::erase_if(ids, [&keptChains](int id) { return keptChains.contains(id); });
    // Roots go first and take their children along; a game object without a Transform counts as a
    // root.
    for (int id : ids)
    {
        GameObject* gameObject = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(id));
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
        if (gameObject != nullptr && (transform == nullptr || transform->GetParent() == nullptr))
            DestroyObjectImmediate(gameObject);
    }
    // Catches what hung below a spared parent and so had no listed root to go with. IDs already
    // destroyed look up as null.
    for (int id : ids)
        DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(id));
    ids.clear();
    // The managers go after the game objects, so those can still reach them while being destroyed.
    CollectLevelGameManagerIDs(ids);
    for (int id : ids)
        Object::DestroyByInstanceID(id);
    GetGlobalCallbacks()[kGlobalCallbacksDidUnloadScene].Invoke();
    // Nanoseconds become seconds here and milliseconds in the log line: 2,500,000 ns is 0.0025 s,
    // logged as 2.5 ms.
    const double seconds =
        static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) *
        1e-9;
    LogPrintf("UnloadTime: %f ms\n", static_cast<double>(static_cast<float>(seconds) * 1000.0f));
}

void CompleteLevelLoad(int buildIndex, const std::string& levelPath, ObjectBuckets& buckets)
{
    const std::vector<int32_t> marked = MarkSurvivors();
    if (IAudio* audio = GetIAudio())
        audio->PauseAllVideoTextures();
    UnloadCurrentLevel();
    // The flag is needed for this one unload only; the survivors stay in the list and are marked
    // afresh next time.
    UnmarkSurvivors(marked);

    LoadedLevelInfo& info = LoadedLevel();
    info.levelIndex = buildIndex;
    info.levelNameValid = false;
    // A negative index means a bundle level: its pending name becomes the current one and is
    // cleared, so a later load cannot pick it up.
    if (buildIndex < 0)
    {
        info.levelNameValid = true;
        info.levelName = info.pendingLevelName;
        info.pendingLevelName.clear();
    }
    IntegrateLoadedLevel(levelPath, buckets);
    // The legacy particles take one step, so that the level's effects are under way when it first shows.
    if (PlayerLoopHook emitters = GetPlayerLoopEngineSteps().ParticleEmitterUpdateAll)
        emitters();
    // Receivers get the build index, which is negative for a bundle level.
    MessageData data{kMessageParameterInteger, buildIndex, nullptr};
    BroadcastMessageToActiveObjects(kMsgOnLevelWasLoaded, data);
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Invoke();
    if (TimeManager* time = PeekTimeManager())
        time->NotifyLevelLoaded();
}

// Nothing is unloaded and the level record stays, so index and name remain those of the current
// level; the added level's managers are not installed, and no level-loaded message goes out.
void CompleteAdditiveLevelLoad(const std::string& levelPath, ObjectBuckets& buckets)
{
    buckets.RegisterAllInstanceIDs();
    AwakeLevelObjects(levelPath, buckets);
    MergeLightmapSettings(buckets);
}

// Replaces only the level's managers: game objects are not unloaded, unused assets are not
// collected, and the level record is left alone.
void CompleteMainDataLoad(ObjectBuckets& buckets)
{
    DestroyLevelGameManagers();
    buckets.RegisterAllInstanceIDs();
    InstallLevelGameManagers(buckets);
    AwakeLevelObjects(kMainDataPath, buckets);
    RunAfterLoadManagers();
}
