/*
 * Keeps the table that maps each slot number to one manager pointer and to the class ID that the
 * slot accepts. InitManagerClassIDTable has to run after class registration and before any
 * loading, because every loader picks managers by the cached class IDs. Startup can then preload a
 * few managers from a file, load the global ones with fallbacks made from code, and rebuild the
 * slots from the live objects; later scene loads install level managers in the same table. Slot
 * writes here go through SetGameManagerSlot, so a registered listener hears of each change,
 * including the moment a slot is emptied before it is refilled.
 */
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

ManagerContext g_ManagerContext = {};

namespace
{
bool s_WorldPlaying = true;
GameManagerSlotListener s_SlotListeners[kManagerSlotCount] = {};

// Indexed by slot number, so the order has to match the ManagerSlot enum: entry 10 is
// "BuildSettings" because kBuildSettingsSlot is 10. A name out of place would give two slots the
// wrong class ID.
const char* const kSlotClassNames[kManagerSlotCount] = {
    "PlayerSettings", "InputManager",     "TagManager",     "AudioManager",  "ScriptMapper",
    "MonoManager",    "GraphicsSettings", "TimeManager",    "DelayedCallManager", "PhysicsManager",
    "BuildSettings",  "QualitySettings",  "ResourceManager", "NetworkManager", "MasterServerInterface",
    "NavMeshLayers",  "Physics2DSettings", "SceneSettings", "RenderSettings", "HaloManager",
    "LightmapSettings", "NavMeshSettings",
};

// The order in which the managers needed before graphics are preloaded.
const int kPreloadSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                             kQualitySettingsSlot};

// (class ID, instance ID) of a file's global managers, sorted by class ID.
using CollectedManagers = std::vector<std::pair<int, int>>;

// Without a loading hook the list comes back empty, which callers treat as a file holding no
// managers: preloading then fails at its first slot, while PlayerLoadGlobalManagers creates the
// managers from code.
CollectedManagers CollectGlobalManagersInFile(const char* path)
{
    CollectedManagers collected;
    auto collect = GetObjectLoadingHooks().collectObjectsInFile;
    if (collect == nullptr)
        return collected;
    collect(path, GlobalGameManager::kClassID, collected);
    // FindCollectedManager searches by bisection and depends on this order. The stable sort keeps
    // entries of one class in the order they were collected, so the first one collected is the one
    // found.
    std::stable_sort(collected.begin(), collected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return collected;
}

// Matches the exact class ID, not derived classes. With the pairs (5, 10), (5, 12) and (9, 14),
// asking for 5 resolves instance 10; asking for 7 stops at the entry for 9, whose class differs,
// and gives null. Null also results when the resolved object is not a GameManager.
GameManager* FindCollectedManager(const CollectedManagers& collected, int classID)
{
    auto found = std::lower_bound(collected.begin(), collected.end(), classID,
                                  [](const auto& pair, int id) { return pair.first < id; });
    if (found == collected.end() || found->first != classID)
        return nullptr;
    return ObjectCast<GameManager>(ResolveInstanceIDOrLoad(found->second));
}

std::vector<Object*> LiveGameManagers()
{
    std::vector<Object*> managers;
    Object::FindObjectsOfClassID(GameManager::kClassID, &managers, false);
    return managers;
}

// Gives every slot the one live manager of its class; reports the global slots that have none or
// several.
std::string RebuildManagerSlots()
{
    std::vector<Object*> managers = LiveGameManagers();
    std::string errors;
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        // Emptying first means that a slot with an unknown class, no manager or several managers
        // ends up null instead of keeping an old pointer. A listener therefore hears null before
        // it hears the new manager.
        SetGameManagerSlot(slot, nullptr);
        int classID = GetManagerSlotClassID(slot);
        if (classID == kNoClassID)
            continue;
        GameManager* match = nullptr;
        int count = 0;
        for (Object* manager : managers)
        {
            // Managers of derived classes count too, so a base class instance and a derived one
            // together make two matches and leave the slot empty.
            if (IsDerivedFromClassID(manager->GetClassID(), classID))
            {
                match = static_cast<GameManager*>(manager);
                ++count;
            }
        }
        // Level slots without exactly one match stay empty without a report. Each report starts
        // with a space, so they join into text such as " Missing TagManager Too many instances of
        // AudioManager".
        if (count == 1)
            SetGameManagerSlot(slot, match);
        else if (slot < kGlobalManagerSlotCount)
            errors += (count == 0 ? " Missing " : " Too many instances of ") + Object::ClassIDToName(classID);
    }
    return errors;
}
}

const char* GetManagerSlotClassName(int slot)
{
    return kSlotClassNames[slot];
}

void InitManagerClassIDTable()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        g_ManagerContext.classIDs[slot] = kNoClassID;
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        g_ManagerContext.classIDs[slot] = Object::ClassNameToID(kSlotClassNames[slot]);
}

int GetManagerSlotClassID(int slot)
{
    return g_ManagerContext.classIDs[slot];
}

// The pointer is stored before the listener runs, so a listener that reads the slot already sees
// the new value. The slot does not own the manager: overwriting it destroys nothing.
void SetGameManagerSlot(int slot, GameManager* manager)
{
    g_ManagerContext.managers[slot] = manager;
    if (GameManagerSlotListener listener = s_SlotListeners[slot])
        listener(manager);
}

// Replaces the slot's earlier listener, and null removes it. The immediate call passes the current
// manager, possibly null, so a listener set after loading does not miss the state.
void SetGameManagerSlotListener(int slot, GameManagerSlotListener listener)
{
    s_SlotListeners[slot] = listener;
    if (listener != nullptr)
        listener(g_ManagerContext.managers[slot]);
}

bool HasGameManagerInSlot(int slot)
{
    return g_ManagerContext.managers[slot] != nullptr;
}

// Gives write access to the table itself; a pointer written through this reference reaches no
// listener.
ManagerContext& GetGameManagerSlots()
{
    return g_ManagerContext;
}

bool IsWorldPlaying()
{
    return s_WorldPlaying;
}

std::string PreloadGlobalGameManagers(const char* path)
{
    CollectedManagers collected = CollectGlobalManagersInFile(path);
    for (int position = 0; position < static_cast<int>(std::size(kPreloadSlots)); ++position)
    {
        int slot = kPreloadSlots[position];
        int classID = GetManagerSlotClassID(slot);
        GameManager* manager = FindCollectedManager(collected, classID);
        // The slot is written before the check, so a missing manager leaves its slot null while
        // the slots preloaded earlier keep theirs. A missing build settings manager is reported as
        // "#10   i=2": slot 10, third in the preload order.
        SetGameManagerSlot(slot, manager);
        if (manager == nullptr || !IsDerivedFromClassID(manager->GetClassID(), classID))
            return FormatLogMessage("Could..... not preload global game manager #%i   i=%i", slot, position);
    }
    return std::string();
}

GameManager* CreateGameManagerFromCode(int classID, GameManagerPreparation prepare, void* context)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    GameManager* manager = ObjectCast<GameManager>(object);
    if (manager == nullptr)
    {
        // Reached when nothing was created or when the class is not a GameManager; an object of
        // the wrong type is destroyed here because nobody else holds it.
        Object::DeleteObject(object);
        return nullptr;
    }
    // The order matters: Reset sets the defaults, prepare may then override them, and AfterLoad
    // comes last so that it sees the prepared values. Running prepare before Reset would lose its
    // changes.
    manager->Reset();
    if (prepare != nullptr)
        prepare(*manager, context);
    manager->AfterLoad(0);
    manager->SetName(Object::ClassIDToName(classID).c_str());
    return manager;
}

std::string PlayerLoadGlobalManagers(const char* path)
{
    CollectedManagers collected = CollectGlobalManagersInFile(path);
    for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
    {
        int classID = GetManagerSlotClassID(slot);
        if (classID == kNoClassID)
        {
            SetGameManagerSlot(slot, nullptr);
            continue;
        }
        GameManager* manager = FindCollectedManager(collected, classID);
        if (manager == nullptr)
        {
            // Creation can fail too and give null. The slot then stays empty and the rebuild below
            // reports it as missing.
            manager = CreateGameManagerFromCode(classID);
            LogPrintf("Loading manager failed, creating from code %d\n", classID);
        }
        SetGameManagerSlot(slot, manager);
    }
    // Rechecks the slots against the live objects instead of the file's list, so a second live
    // manager of a class, which the loop above cannot notice, empties the slot and becomes an
    // error.
    std::string errors = RebuildManagerSlots();
    if (!errors.empty())
        return FormatLogMessage("PlayerLoadGlobalManagers: %s\n", errors.c_str());
    // Reached only when no global slot was reported; the hook is optional.
    if (auto reserve = GetObjectLoadingHooks().reserveInstanceIDs)
        reserve();
    return std::string();
}

void CollectLevelGameManagerIDs(std::vector<int>& instanceIDs)
{
    // Scans all slots and decides by the manager's class, not by the slot number.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        GameManager* manager = GetGameManagerBySlot(slot);
        // The cached class: no virtual call for each slot of every level unloaded.
        if (manager != nullptr && manager->IsDerivedFrom<LevelGameManager>())
            instanceIDs.push_back(manager->GetInstanceID());
    }
}

void DestroyLevelGameManagers()
{
    std::vector<int> instanceIDs;
    // The IDs are gathered before anything is deleted, because destroying managers changes the
    // slots being scanned. Looking each object up again by ID avoids using a pointer kept from
    // before an earlier deletion.
    CollectLevelGameManagerIDs(instanceIDs);
    for (int instanceID : instanceIDs)
        Object::DeleteObject(Object::FindByInstanceIDUnlocked(instanceID));
}

void InstallLevelGameManagers(ObjectBuckets& buckets)
{
    // Waking comes before clearing, since clearing drops the entries that the waking works
    // through.
    buckets.SortAndAwake(kManagerBucket, kAfterLoadReadOnLoadingThread);
    buckets.Clear(kManagerBucket);

    // Exact class -> its live managers, lowest instance ID first: among duplicates the same one
    // wins on every run, which an address order would not give.
    std::map<int, std::vector<GameManager*>> byClass;
    for (Object* object : LiveGameManagers())
        byClass[object->GetClassID()].push_back(static_cast<GameManager*>(object));
    for (auto& entry : byClass)
        std::sort(entry.second.begin(), entry.second.end(), [](const GameManager* a, const GameManager* b)
                  { return a->GetInstanceID() < b->GetInstanceID(); });

    // Global slots are refilled here as well, from the same live managers. Unlike
    // RebuildManagerSlots, the match is on the exact class, and several managers do not leave the
    // slot empty.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        SetGameManagerSlot(slot, nullptr);
        int classID = GetManagerSlotClassID(slot);
        if (classID == kNoClassID)
            continue;
        auto found = byClass.find(classID);
        if (found == byClass.end())
        {
            // A class that cannot be created from code gives null, and the slot stays empty.
            SetGameManagerSlot(slot, CreateGameManagerFromCode(classID));
            continue;
        }
        if (found->second.size() > 1)
        {
            std::string message = "Multiple managers are loaded of type: " + Object::ClassIDToName(classID);
            LogEngineMessage(message.c_str(), 0, "", 281, kLogModeError);
        }
        // With live managers 12 and 4 of one class, the sort puts 4 in front and it takes the
        // slot. The other one is not destroyed; it just has no slot.
        SetGameManagerSlot(slot, found->second.front());
    }
}

Object* ResolveInstanceIDOrLoad(int instanceID)
{
    return ResolveInstanceID(instanceID);
}
