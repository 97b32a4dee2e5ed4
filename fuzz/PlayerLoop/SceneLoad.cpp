// A level read from arbitrary bytes into a started player, as a level of a downloaded bundle is:
// its objects are read with a preallocated ID range, their references resolved and repaired, they
// are woken into the scene, and the scene is torn down again. No input may crash, use freed memory
// or leave objects behind. The player starts once, on the sample data folder.
// Slow per input by nature (about ten thousand a second): each input is a whole level load through
// the persistent manager (read, references resolved, objects woken into the scene) and its unload,
// which makes the physics scene anew.

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// A string once: each engine call of an input takes the path as one.
const std::string kLevelPath = "fuzzed level";

// Ascending.
std::vector<int> LiveIDs()
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfClassID(Object::kClassID, &ids, true);
    return ids;
}

// What the started player has, which every input leaves as it found it: its objects, the
// highest instance ID of stored objects (ranges for a file's IDs are given only below a limit, so
// IDs that rose with every input would soon stop the preallocated reads this target is for), and
// the file indexes of paths named so far (the files a level names get new ones). The level's path
// has its index from start-up, as a player that loads a level again finds its path's index: each
// input would otherwise make the index, its slot and tables, and forget them again.
struct StartedPlayer
{
    std::vector<int> liveIDs;
    int32_t highestStoredInstanceID = 0;
    size_t fileIndexCount = 0;
};

const StartedPlayer& StartPlayerOnce()
{
    static const StartedPlayer started = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        static const TemporaryFolder s_Folder("/tmp/ovrin-fuzz-player-");
        const std::string bundle = !s_Folder.Path().empty() ? s_Folder.Path() : "/tmp";
        InitEngineRuntimeOnce();
        InitializeEngine();
        if (!WriteSampleDataFolder(bundle) || !PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle) ||
            !PlayerInitEngineGraphics())
            std::abort();
        PlayerLoadFirstScene();
        UnloadCurrentLevel();
        // Before the runtime's own release at exit: the leak check then finds nothing alive.
        std::atexit(&PlayerShutdown);
        PersistentManager& persistent = *GetPersistentManager();
        persistent.Lock();
        persistent.PathToFileIndex(kLevelPath, true);
        persistent.Unlock();
        return StartedPlayer{LiveIDs(), persistent.GetRemapper().GetHighestInstanceID(), persistent.GetFileIndexCount()};
    }();
    return started;
}

// Destroys those of the objects that are still live and not kept: game objects with their
// components first, then the rest.
void DestroyUnkept(const std::vector<int>& ids, const std::vector<int>& kept)
{
    for (bool gameObjects : {true, false})
        for (int id : ids)
        {
            Object* object =
                !std::binary_search(kept.begin(), kept.end(), id) ? Object::FindByInstanceIDUnlocked(id) : nullptr;
            if (object == nullptr || object->IsDerivedFrom<GameObject>() != gameObjects)
                continue;
            if (gameObjects || object->IsDerivedFrom<Component>())
                DestroyObjectImmediate(object);
            else
                Object::DeleteObject(object); // assets, bundles and managers the level brought
        }
}

// As many live objects as kept, every kept one among them, is exactly the kept set.
bool OnlyKeptLive(const std::vector<int>& kept)
{
    return Object::CountLiveObjects() == kept.size() &&
           std::all_of(kept.begin(), kept.end(), [](int id) { return Object::FindByInstanceIDUnlocked(id) != nullptr; });
}

// Whatever the level brought that the unload leaves (kept game objects, assets, stray components)
// goes. It is nearly always among the objects read from the level; a walk over every live object,
// which costs more than the rest of most inputs, finds anything else.
void DestroyWhatTheInputLeft(const std::vector<int>& read, const std::vector<int>& kept)
{
    DestroyUnkept(read, kept);
    if (!OnlyKeptLive(kept))
        DestroyUnkept(LiveIDs(), kept);
}
}

// Start-up is not part of any input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartPlayerOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const StartedPlayer& started = StartPlayerOnce();
    // Stored only when something changed it: the store is a fenced write on every input.
    if (GetPrintfHook() != DiscardConsoleOutput)
        SetPrintfHook(DiscardConsoleOutput);
    // The input's own bytes are the blocks: libFuzzer hands them over in a heap block of exactly
    // their size (a read past the end is caught), a memory stream is only read, and libFuzzer
    // reports an input whose bytes the target changed. The harness's own lists are kept from input
    // to input.
    uint8_t* const bytes = const_cast<uint8_t*>(data);
    static std::vector<uint8_t*> blocks;
    blocks.clear();
    for (size_t start = 0; start < size; start += kSerializedMemoryBlockSize)
        blocks.push_back(bytes + start);
    PersistentManager& persistent = *GetPersistentManager();
    static std::vector<int> read; // instance IDs of the objects read from the level
    read.clear();
    if (persistent.RegisterMemoryStream(kLevelPath, blocks.data(), size, 0))
    {
        ObjectBuckets buckets;
        persistent.Lock();
        persistent.LoadWholeFileThreaded(kLevelPath, nullptr, nullptr, -1, true, nullptr);
        persistent.ExtractQueuedObjectsIntoBuckets(buckets);
        persistent.Unlock();
        read.reserve(buckets.GetTotalCount());
        for (int bucket = 0; bucket < kObjectBucketCount; ++bucket)
            for (const ObjectBucketEntry& entry : buckets.GetBucket(bucket))
                read.push_back(entry.instanceID);
        CompleteAdditiveLevelLoad(kLevelPath, buckets);
        persistent.ForgetFileObjects(kLevelPath);
        persistent.CloseSerializedFile(kLevelPath);
        UnloadCurrentLevel();
    }
    DestroyWhatTheInputLeft(read, started.liveIDs);
    // The identities the level made (its own, those of files it names) name no live object now, and
    // then the file indexes it made are named by nothing.
    persistent.Lock();
    persistent.GetRemapper().ForgetIdentitiesAbove(started.highestStoredInstanceID);
    if (!persistent.ForgetFileIndexesFrom(started.fileIndexCount))
        std::abort();
    persistent.Unlock();
    return 0;
}
