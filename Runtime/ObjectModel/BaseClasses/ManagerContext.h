#pragma once
// The manager slots: 22 fixed places through which engine code reaches its manager singletons.
// Slots 0 to 16 hold the global managers, loaded once from the main data (or made from code with
// their defaults), slots 17 to 21 the level managers of the loaded scene. Each slot knows the class
// it holds; the class IDs are looked up by name once at engine start. Main thread only, no lock.

#include <string>
#include <vector>

class GameManager;
class Object;
class ObjectBuckets;

enum ManagerSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kGraphicsSettingsSlot = 6,
    kTimeManagerSlot = 7,
    kDelayedCallManagerSlot = 8,
    kPhysicsManagerSlot = 9,
    kBuildSettingsSlot = 10,
    kQualitySettingsSlot = 11,
    kResourceManagerSlot = 12,
    kNetworkManagerSlot = 13,
    kMasterServerInterfaceSlot = 14,
    kNavMeshLayersSlot = 15,
    kPhysics2DSettingsSlot = 16,
    kSceneSettingsSlot = 17,
    kRenderSettingsSlot = 18,
    kHaloManagerSlot = 19,
    kLightmapSettingsSlot = 20,
    kNavMeshSettingsSlot = 21,
    kManagerSlotCount = 22,
    kGlobalManagerSlotCount = 17, // slots below this are global, the rest level slots
};

// The two slots of the legacy networking managers, which hear of every frame and of the quit.
constexpr int kNetworkManagerSlots[] = {kNetworkManagerSlot, kMasterServerInterfaceSlot};

struct ManagerContext
{
    GameManager* managers[kManagerSlotCount];
    int classIDs[kManagerSlotCount];
};

// The class name each slot holds.
const char* GetManagerSlotClassName(int slot);

// Sets every slot's class ID to -1, then to the registered ID of the slot's class name. Runs once
// every class is registered.
void InitManagerClassIDTable();
// Before InitManagerClassIDTable every class ID reads 0.
int GetManagerSlotClassID(int slot);

// The slots themselves, read inline: a binding polling a manager every frame reads one pointer.
// Written only through SetGameManagerSlot.
extern ManagerContext g_ManagerContext;

// Slot access. The slot number is not checked: callers pass the constants above.
inline GameManager* GetGameManagerBySlot(int slot)
{
    return g_ManagerContext.managers[slot];
}
// The same pointer; the form for callers that may run before the managers are loaded.
inline GameManager* PeekGameManagerSlot(int slot) { return GetGameManagerBySlot(slot); }
void SetGameManagerSlot(int slot, GameManager* manager);
// Told the slot's manager (null once emptied) at every write of the slot, and at once when set: a
// manager's area keeps, for its per-frame readers, a record that is always there (the manager's
// state, or the resting state while the slot is empty), so they read it without testing for a
// manager. One listener a slot, set where the manager's class registers.
using GameManagerSlotListener = void (*)(GameManager* manager);
void SetGameManagerSlotListener(int slot, GameManagerSlotListener listener);
bool HasGameManagerInSlot(int slot);
ManagerContext& GetGameManagerSlots();

// True for the whole run of the player.
bool IsWorldPlaying();

// Before graphics exist: loads the managers of slots 0, 1, 10, 6 and 11 (in this order) from the
// serialized file at path. Empty on success; otherwise it stops at the first missing or mistyped
// one with "Could..... not preload global game manager #<slot>   i=<position>".
std::string PreloadGlobalGameManagers(const char* path);
// Fills slots 0 to 16 from the file, creating missing managers from code (logged through
// LogPrintf), then rebuilds and checks every slot. Empty on success, when the persistent manager
// also reserves its instance IDs; otherwise "PlayerLoadGlobalManagers: <reports>\n".
std::string PlayerLoadGlobalManagers(const char* path);

// A manager made from code: factory, Reset, prepare (when given) with its context, AfterLoad(0),
// name = class name. Null for a class without a factory. Prepare sets what waking reads.
using GameManagerPreparation = void (*)(GameManager& manager, void* context);
GameManager* CreateGameManagerFromCode(int classID, GameManagerPreparation prepare = nullptr, void* context = nullptr);

// Appends, in slot order, the instance IDs of the slot managers that are level managers.
void CollectLevelGameManagerIDs(std::vector<int>& instanceIDs);
// Destroys the scene's managers; their destructors empty their slots.
void DestroyLevelGameManagers();
// After a scene's objects were read into buckets: wakes and empties the managers' bucket, then fills
// all 22 slots from the live managers, creating missing ones silently; several of one class are
// logged and the one at the lowest address is used.
void InstallLevelGameManagers(ObjectBuckets& buckets);

// The live object of the ID, else the one read from its file; null when neither.
Object* ResolveInstanceIDOrLoad(int instanceID);
