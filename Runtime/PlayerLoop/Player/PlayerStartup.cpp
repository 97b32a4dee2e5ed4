/*
 * Brings the engine up from a data folder, loads the first scene, passes pause, focus and quit on
 * to managers and scripts, and takes everything down again. Start-up runs
 * PlayerInitEngineNoGraphics, then PlayerInitEngineGraphics, then PlayerLoadFirstScene, each
 * building on what the one before it set up. PlayerShutdown sends the quit messages while objects
 * and scripts still live, then removes loading, objects, the script runtime and the persistent
 * manager in that order. File-level flags let each engine initialisation run once and hold the
 * pause state.
 */
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include "Platform/System/PlayerPrefs.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/CursorRecord.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseClasses/IAudio.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/MainThreadReleases.h"
#include "Runtime/ObjectModel/Threads/JobScheduler.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"
#include "Runtime/ObjectModel/Utilities/VersionNumber.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/RegisterAllClasses.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool s_EngineInitialized = false;
bool s_EngineGraphicsInitialized = false;
// Holds either 0 or kPaused.
int s_PauseState = 0;
// The version test is made at the first focus change that finds build settings, and its result is
// kept from then on.
bool s_FocusEventsDecided = false;
bool s_SendFocusEvents = false;

const char* const kEngineVersion = "4.6.3p4 (66769f7e5263)";
const char* const kMainDataFileName = "mainData";
const char* const kFirstSharedAssets = "sharedassets0.assets";
const char* const kLastVersionWithoutFocusEvents = "2.6.1f3";
const int kRuntimePlatform = 8;
const int kPaused = 2;
const int kPlayerSettingsSlotIndex = 0;

// One line per class, indented under its base, children in ascending class-ID order.
void AppendClassSubtree(std::string& text, int classID, int depth)
{
    // The class must be registered, since its record is read straight away. Depth 2 indents the
    // line by four spaces.
    const ClassRecord* record = Object::FindClassRecord(classID);
    text.append(static_cast<size_t>(depth) * 2, ' ');
    text += FormatLogMessage("%s (%d)%s\n", record->name.c_str(), classID, record->isAbstract ? " abstract" : "");
    std::vector<int> derived;
    Object::CollectDerivedClassIDs(classID, derived, false);
    for (int child : derived)
    {
        // The collected list can hold deeper descendants as well as children. With A the base of B
        // and B the base of C, the call for A goes on to B only, and C is printed by the call for
        // B.
        if (child != classID && Object::GetBaseClassID(child) == classID)
            AppendClassSubtree(text, child, depth + 1);
    }
}

void BroadcastInteger(const MessageIdentifier& message, int value)
{
    MessageData data{kMessageParameterInteger, value, nullptr};
    BroadcastMessageToActiveObjects(message, data);
}

// Every live object's instance ID, taken afresh for each destruction pass.
std::vector<int> LiveInstanceIDs()
{
    // IDs rather than pointers, because destroying one object can take others with it; the passes
    // look each ID up again and skip those that no longer resolve.
    std::vector<int> ids;
    Object::FindInstanceIDsOfClassID(Object::kClassID, &ids, false);
    return ids;
}

bool IsKept(const Object& object)
{
    return (object.GetHideFlags() & kDontSave) != 0;
}

// Game objects of the scene: first those not kept, then the rest.
void DestroySceneGameObjects(bool includeKept)
{
    // Persistent game objects are left out even when kept ones are included;
    // DeleteObjectsExceptManagers takes them later.
    for (int id : LiveInstanceIDs())
    {
        Object* object = Object::FindByInstanceIDUnlocked(id);
        if (object != nullptr && object->IsDerivedFrom<GameObject>() && !object->IsPersistent() &&
            (includeKept || !IsKept(*object)))
            DestroyObjectImmediate(object);
    }
}

// Everything but the managers, the caller holding the object mutex.
void DeleteObjectsExceptManagers(bool includeKept)
{
    for (int id : LiveInstanceIDs())
    {
        Object* object = Object::FindByInstanceIDUnlocked(id);
        if (object != nullptr && !object->IsDerivedFrom<GameManager>() && (includeKept || !IsKept(*object)))
            Object::DeleteUnlocked(object);
    }
}
}

void RegisterBuiltinResourcePaths(const std::string& applicationFolder)
{
    // The persistent manager must exist before this is called, as it is used without a test.
    PersistentManager& persistent = *GetPersistentManager();
    persistent.AddPathRemap("library/ovrin default resources", JoinPath(applicationFolder, "Data/ovrin default resources"));
    // The key is lower-cased while the target keeps its case, so "resources/ovrin_builtin_extra"
    // maps to "Resources/ovrin_builtin_extra". The target is relative, unlike the one above, which
    // is joined to the application folder.
    const std::string extra = "Resources/ovrin_builtin_extra";
    persistent.AddPathRemap(ToLowerASCIICopy(extra), extra);
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    const std::string mainData = JoinPath(dataFolder, kMainDataFileName);
    // Both checks on the file come before anything is created, so a failure here leaves no engine
    // state behind.
    if (!IsRegularFile(mainData))
    {
        LogPrintf("No mainData file was found, quitting player!\n");
        return false;
    }
    // A file that cannot be opened would otherwise read as one of no bytes: say what is wrong.
    if (FILE* file = FileOpenByMode(mainData, kFileRead))
        std::fclose(file);
    else
    {
        LogPrintf("The mainData file %s cannot be read (%s), quitting player!\n", mainData.c_str(), std::strerror(errno));
        return false;
    }
    CreatePersistentManager();
    // The check above used the joined path, but the later loads name the main data by its bare
    // file name, so the data folder has to be set before them.
    SetWorkingDirectoryString(dataFolder);
    RegisterBuiltinResourcePaths(applicationFolder);
    if (!InitializeEngine())
    {
        LogPrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // An empty string means success; otherwise it holds the reason.
    const std::string error = PreloadGlobalGameManagers(kMainDataFileName);
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool InitializeEngine()
{
    if (s_EngineInitialized)
        return true;
    // Set before the work, so a nested call returns at once.
    s_EngineInitialized = true;
    // Whichever thread makes this first call is recorded as the main thread.
    RecordMainThreadID();
    RegisterAllClassCallbacks();
    RunClassRegistrationCallbacks();
    MessageRegistry::Create();
    InitManagerClassIDTable();
    InitScreenManager();
    // The message registry already exists for these callbacks and is built only after them, so
    // messages they register are included.
    RunClassInitializeCallbacks();
    // Stands in for graphics initialisation, which finalises the registry after the class
    // post-initialise callbacks once it exists.
    MessageRegistry::Get()->Build();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    LogPrintf("Initialize engine version: %s\n", kEngineVersion);
    // Created ahead of the post-initialise callbacks, so that jobs are available to them.
    CreateJobScheduler();
    RunClassPostInitializeCallbacks();
    InitializeBuiltinResources();
    // Set once the resources are ready but before the callbacks, so a callback that calls back in
    // does not start the work again.
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbacks()[kGlobalCallbacksGraphicsInitialized].Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    // The result is not tested because this function has no path that returns false.
    InitializeEngineGraphics();
    const std::string error = PlayerLoadGlobalManagers(kMainDataFileName);
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}

void LoadFirstSceneSynchronously()
{
    ResetLoadedLevel(0);
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(kMainDataFileName, kFirstSharedAssets, 0, kLoadMainData, true);
    // Waits for every queued operation, not just this one. The operation is released only after
    // the wait, so it is not given up while still in use.
    PreloadManager::Get().WaitForAllOperations();
    operation->Release();
    if (TimeManager* time = PeekTimeManager())
        time->ResetTime();
}

void PlayerLoadFirstScene()
{
    // No level has been read yet, so the level managers are installed from an empty set of
    // objects.
    ObjectBuckets noObjects;
    InstallLevelGameManagers(noObjects);
    LoadFirstSceneSynchronously();
    if (TimeManager* time = PeekTimeManager())
        time->ResetTime();
}

bool PlayerLoadFirstScene(const std::string& levelName)
{
    // The first scene is loaded even when another level is named; the named one then replaces it.
    // An empty name stops after the first scene and succeeds.
    PlayerLoadFirstScene();
    if (levelName.empty())
        return true;
    std::string levelPath, assetPath;
    int index = -1;
    // Index -1 asks for a lookup by name. An unknown name returns false with the first scene still
    // loaded.
    if (!ResolveLevelToLoad(levelName, -1, levelPath, assetPath, index))
        return false;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, kLoadReplacingLevel, true);
    PreloadManager::Get().WaitForAllOperations();
    operation->Release();
    if (TimeManager* time = PeekTimeManager())
        time->ResetTime();
    return true;
}

int GetPlayerPause()
{
    return s_PauseState;
}

void SetPlayerPause(int state)
{
    // Repeating the current state does nothing, so no second message goes out, and before the
    // build settings exist the call has no effect.
    if (state == s_PauseState || PeekBuildSettings() == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != 0);
    // Told before s_PauseState changes, so GetPlayerPause still gives the old state here; the
    // broadcast at the end comes after the change and scripts see the new one.
    if (TimeManager* time = PeekTimeManager())
        time->NotifyPauseChanged();
    if (state == kPaused)
    {
        if (ScreenManager* screen = GetScreenManager())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
        s_PauseState = kPaused;
    }
    else
        s_PauseState = 0;
    BroadcastInteger(kMsgOnApplicationPause, state == kPaused ? 1 : 0);
}

void HandlePlayerFocusChange(bool focused)
{
    BuildSettings* buildSettings = PeekBuildSettings();
    if (buildSettings == nullptr)
        return;
    if (!s_FocusEventsDecided)
    {
        s_FocusEventsDecided = true;
        // The comparison is strict: content of version 2.6.1f3 itself gets no focus messages, and
        // only later versions do.
        s_SendFocusEvents = VersionStringToNumber(kLastVersionWithoutFocusEvents) < buildSettings->GetVersionNumber();
    }
    if (s_SendFocusEvents)
        BroadcastInteger(kMsgOnApplicationFocus, focused ? 1 : 0);
}

void SetRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = PeekPlayerSettings();
    if (settings == nullptr || settings->runInBackground == runInBackground)
        return;
    settings->runInBackground = runInBackground;
    // Switching background running on also resumes a paused player; switching it off changes the
    // setting alone.
    if (runInBackground)
        SetPlayerPause(0);
}

void NotifyApplicationQuit()
{
    // Without player settings in their slot nobody is told of the quit, and the steps below are
    // skipped as well.
    if (GetGameManagerBySlot(kPlayerSettingsSlotIndex) == nullptr)
        return;
    // Set before the broadcast, so the scripts' quit handlers already find it set.
    if (InputManager* input = PeekInputManager())
        input->SetQuitRequested(true);
    MessageData none{0, 0, nullptr};
    BroadcastMessageToActiveObjects(kMsgOnApplicationQuit, none);
    if (IAudio* audio = GetIAudio())
        audio->StopAllVideoTextures();
    for (int slot : kNetworkManagerSlots)
    {
        if (GameManager* manager = GetGameManagerBySlot(slot))
            manager->NetworkOnApplicationQuit();
    }
    // Hands the cursor back visible and unlocked, after the quit handlers have had their turn.
    if (ScreenManager* screen = GetScreenManager())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetCursorLock(false);
        screen->SetAllowCursorLock(false);
    }
    PreloadManager::StopIfCreated();
}

void DestroyAllObjects()
{
    // Two passes, so that kept objects outlive the ones that are not kept.
    DestroySceneGameObjects(false);
    DestroySceneGameObjects(true);
    // The managers' file identities go before the object mutex is taken: the persistent manager's
    // lock comes first in the lock order.
    if (PersistentManager* persistent = GetPersistentManager())
    {
        for (int slot = kManagerSlotCount - 1; slot >= 1; --slot)
        {
            if (GameManager* manager = GetGameManagerBySlot(slot))
                persistent->ForgetObject(manager->GetInstanceID(), 0);
        }
    }
    // Held until the last sweep is done, which is why the deletions from here on use the unlocked
    // calls.
    LockObjectMutex();
    DeleteObjectsExceptManagers(false);
    DeleteObjectsExceptManagers(true);
    // Managers go from the highest slot down to 1, after the other objects. Each slot is emptied
    // right after its manager is deleted, so a later lookup does not return a dead one.
    for (int slot = kManagerSlotCount - 1; slot >= 1; --slot)
    {
        if (GameManager* manager = GetGameManagerBySlot(slot))
        {
            Object::DeleteUnlocked(manager);
            SetGameManagerSlot(slot, nullptr);
        }
    }
    // Takes whatever is still alive, such as a manager that was in none of the slots visited
    // above.
    for (int id : LiveInstanceIDs())
        Object::DeleteUnlocked(Object::FindByInstanceIDUnlocked(id));
    UnlockObjectMutex();
}

void CleanupEngine()
{
    if (!s_EngineInitialized)
        return;
    // Cleared first, so a second call returns at the test above.
    s_EngineInitialized = false;
    // The text layout cache owns meshes of its own, which it deletes by pointer: emptied while they
    // still live, or a player that laid out text in its last frames would leave them behind.
    TextMeshGenerator::Flush();
    // Objects go while the class records still stand, because the passes ask each object for its
    // type.
    DestroyAllObjects();
    MessageRegistry::Cleanup();
    RunClassCleanupCallbacks();
    ResetCursorRecord();
    DestroyJobScheduler();
    ReleaseScreenManager();
}

bool SavePlayerPreferences()
{
    std::string failure;
    if (PlayerPrefsSave(&failure))
        return true;
    ErrorString(("Saving the player preferences failed: " + failure).c_str());
    return false;
}

void PlayerShutdown()
{
    // Written directly instead of through SetPlayerPause, so shutting down sends no pause message.
    s_PauseState = kPaused;
    NotifyApplicationQuit();
    // Loading ends before the objects are destroyed, so that no operation adds new ones meanwhile.
    PreloadManager::Destroy();
    RunQueuedMainThreadReleases();
    // Saved after the quit messages, so preferences that scripts change in their quit handlers are
    // written too. A failure is logged and does not stop the shutdown.
    SavePlayerPreferences();
    // The engine's objects go first: their wrappers are the script runtime's to finalise.
    CleanupEngine();
    StopScriptingRuntime();
    // Last, because DestroyAllObjects still asks it to forget the managers' file identities.
    DestroyPersistentManager();
}

namespace
{
int g_TestedPlatform = -1;
}

int GetRuntimePlatform()
{
    // Zero counts as an override; a negative value, such as the initial -1, brings back
    // kRuntimePlatform.
    return g_TestedPlatform >= 0 ? g_TestedPlatform : kRuntimePlatform;
}

void SetRuntimePlatformForTesting(int platform) { g_TestedPlatform = platform; }

void ReportEngineClassesAndLabels()
{
    std::vector<int> classes;
    Object::CollectDerivedClassIDs(Object::kClassID, classes, false);
    // The class tree and the label table are each gathered into one string and logged as a single
    // message.
    std::string tree = FormatLogMessage("Registered engine classes: %d\n", static_cast<int>(classes.size()));
    AppendClassSubtree(tree, Object::kClassID, 0);
    LogString(tree.c_str());

    EngineMemoryManager& memory = EngineMemoryManager::Instance();
    std::string labels = FormatLogMessage("Memory labels: %d\n", static_cast<int>(kMemLabelCount));
    for (int32_t label = 0; label < kMemLabelCount; ++label)
    {
        const BaseAllocator* allocator = memory.AllocatorForLabel(label);
        labels += FormatLogMessage("%2d %s -> %s\n", static_cast<int>(label), GetMemoryLabelName(label),
                                   allocator != nullptr ? allocator->GetName() : "(none)");
    }
    LogString(labels.c_str());
}
