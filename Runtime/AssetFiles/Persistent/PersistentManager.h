#pragma once
// The single owner of every serialized file the player reads. It gives each path a permanent file
// index, opens a file when something first needs it, maps (file index, local ID) to instance IDs
// and back through its Remapper, translates references while a file is read or written, and reads
// objects on request: at once on the main thread, or on the loading thread into an activation queue
// from which the main thread registers and wakes them.

#include "Runtime/AssetFiles/Persistent/ActivationQueue.h"
#include "Runtime/AssetFiles/Persistent/LoadProgress.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/AssetFiles/Persistent/Remapper.h"
#include "Runtime/ObjectModel/Serialize/ResourceImage.h"
#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/RecursiveLock.h"
#include "Runtime/ObjectModel/Utilities/SpareBlocks.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PersistentManager : public SerializedReferenceTranslation
{
public:
    // Makes the new instance the global one and installs it as the reference translation and as
    // the object model's loading services (ObjectLoadingHooks).
    explicit PersistentManager(int cacheBlockCount = 2);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // For callers that chain several calls; every operation below that names no lock runs inside.
    void Lock() { m_Mutex.Lock(); }
    // For callers that must not wait (holding a lock the loading thread takes after this one).
    bool TryLock() { return m_Mutex.TryLock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Paths. Two paths that differ only in ASCII case share one index; indexes are never reused.
    // -1 for an unknown path when create is false.
    int32_t PathToFileIndex(const std::string& path, bool create);
    // The path as first given; empty for an unknown index.
    std::string FileIndexToPath(int32_t fileIndex) const;
    // Points a requested path at another file; the first remap stays. An empty actual path removes it.
    void AddPathRemap(const std::string& requestedPath, const std::string& actualPath);
    // The remapped path, else the absolute form of the path.
    std::string ResolveActualPath(const std::string& path) const;

    // Files. The file of an index, opened on demand; null when it cannot be opened (tried anew next time,
    // without repeating why until the file is closed). A file opened for a whole read lists its
    // loadable objects as its table is decoded (see SerializedFile::TakeLoadableObjects).
    SerializedFile* GetStreamSlot(int32_t fileIndex, bool forWholeRead = false);
    SerializedFile* GetSerializedFileOfPath(const std::string& path);
    // Opens a file whose bytes lie in memory blocks; the path must not have an open file. The owner
    // (may be empty) is held while the file is open: it keeps the blocks alive.
    bool RegisterMemoryStream(const std::string& path, uint8_t* const* blocks, size_t byteCount, uint32_t startOffset,
                              std::shared_ptr<void> owner = {});
    // Opens the path from actualPath on disk, through a remap that closing the file removes again.
    bool RegisterCachedFile(const std::string& path, const std::string& actualPath, std::shared_ptr<void> owner);
    // The owner the open file of the path was registered with; null when none.
    const void* GetStreamOwner(const std::string& path);
    // Whether the path names a file the player itself reads (a built-in resource, a remapped path or
    // a file on disk, under this spelling or the one the path's index was first given with).
    bool IsPlayerFileName(const std::string& path);
    bool IsFileOpen(const std::string& path);
    bool HasStreamPath(const std::string& path);
    // Closes the file; its index and its objects' identities stay, so it reopens on demand.
    void CloseSerializedFile(const std::string& path);
    // Closes every open file that is not held in memory.
    void CloseUnusedStreams();

    // Objects (main thread).
    // The live object; else the object completed in the activation queue, registered and woken now
    // with mode 3; else the object read from its file now and woken with mode 1. Null when no file
    // has it.
    Object* ReadObject(int32_t instanceID);
    // Reads the object's stored data again into it; false (logged) when it is not stored on disk.
    bool ReloadFromDisk(Object& object);
    // Whether the ID is being loaded or its file lists it with a class that can be made.
    bool IsObjectAvailable(int32_t instanceID);
    // The instance IDs of the path's objects that are live now.
    void CollectInstanceIDsOfFile(const std::string& path, std::set<int32_t>& ids);
    // -1 when the file cannot be had or has no such local ID.
    int32_t GetClassIDFromPathAndLocalID(const std::string& path, int32_t localID);
    int32_t InstanceIDFromPathAndLocalID(const std::string& path, int32_t localID);

    // Loading thread. Objects are read unregistered into the activation queue, where they wait for
    // the main thread; each read advances the progress record (may be null) by one step.
    // The queued object of the ID (even when not completed), else the object read and queued now.
    // An object of the whole-file load in progress whose read has not begun is read into its entry.
    Object* LoadObjectByInstanceID(int32_t instanceID);
    // Skips IDs that are live, queued or read during this bulk load.
    void LoadObjectListThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress);
    // Reads the listed local IDs of the path's file; count -1 reads every loadable object and adds
    // their number to the progress total. With preallocate the file's identities come from a range
    // and the objects are read as not persistent. instanceIDsOut (count entries, may be null for -1)
    // receives the IDs. Answers true when the file cannot be had, false otherwise. The objects are
    // queued together before the first is read, so they stand in the queue ahead of what a nested
    // load queues meanwhile.
    bool LoadWholeFileThreaded(const std::string& path, const int32_t* localIDs, int32_t* instanceIDsOut, int count,
                               bool preallocate, LoadProgress* progress);

    // Integration of the activation queue.
    // Loading thread: lets the main thread integrate and returns once the queue is empty.
    void AllowIntegrationAndWait();
    // Main thread, once per frame: activates completed entries in queue order for about budget
    // seconds (at least one when any is ready), only while the loading thread waits for it.
    void IntegrateQueuedObjects(double budgetSeconds);
    // Loading thread, inside a level load: moves every queued object, unregistered, into buckets.
    void ExtractQueuedObjectsIntoBuckets(ObjectBuckets& buckets);
    // Main thread: registers and wakes (mode 3, sorted per bucket) every queued object.
    void IntegrateAllQueuedObjects();
    void AwakeLoadedBuckets(ObjectBuckets& buckets);
    // Any thread.
    Object* FindInActivationQueue(int32_t instanceID);
    bool IsQueuedOrBeingLoaded(int32_t instanceID);
    bool HasObjectsToIntegrate();
    // Queued objects that IntegrateQueuedObjects would take now: integration was asked for.
    bool HasObjectsIntegrableNow();

    // Forgetting. Mode 1 also marks the object destroyed in its file. A live object that is not
    // persistent is left alone.
    void ForgetObject(int32_t instanceID, int mode);
    void ForgetObjects(const int32_t* instanceIDs, size_t count, int mode);
    // Drops the identity of every object of the path's file; false for an unknown path.
    bool ForgetFileObjects(const std::string& path);

    // Reference translation, relative to the file on top of the active-file stack. Readers push the
    // file they read from; a writer that converts references pushes the file it writes.
    void PushActiveFile(int32_t fileIndex) { m_ActiveFiles.push_back(fileIndex); }
    void PopActiveFile() { m_ActiveFiles.pop_back(); }
    int32_t ReferenceToInstanceID(int32_t fileID, int32_t pathID);
    // May add an external file to the active file.
    void InstanceIDToReference(int32_t instanceID, int32_t& fileID, int32_t& pathID);
    // Once the global managers are loaded: later identities start above 10,000.
    void ReserveInstanceIDs();

    Remapper& GetRemapper() { return m_Remapper; }
    size_t GetFileIndexCount() const { return m_Paths.size(); }
    // Forgets the file indexes from count up as if their paths had never been named, so that a
    // session opening and dropping files over and over stays the same size. False, forgetting
    // nothing, while one of them is open or active, or an identity or a kept file's table names it.
    bool ForgetFileIndexesFrom(size_t count);

    // SerializedReferenceTranslation
    void InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) override;
    int32_t LocationToInstanceID(int32_t fileID, int32_t pathID) override;

private:
    // (file ID or file index) pairs of one file, sorted by their first member.
    class FileIDTable
    {
    public:
        bool Find(int32_t key, int32_t& value) const;
        void Set(int32_t key, int32_t value);
        void Clear() { m_Pairs.clear(); }
        void Reserve(size_t count) { m_Pairs.reserve(count); }
        bool HasValueFrom(int32_t value) const;

    private:
        std::vector<std::pair<int32_t, int32_t>> m_Pairs;
    };

    struct StreamSlot
    {
        std::unique_ptr<SerializedFile> file;
        std::unique_ptr<ResourceImage> images[kResourceImageCount];
        // The table of the file on disk last closed here: a level's load opens the resources and
        // levels it reads, and the unused-asset pass that ends it closes them again.
        std::optional<SerializedFileTable> keptTable;
    };

    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    // Fills the two tables of a file that has just opened; gives every external path an index.
    void BuildExternalTables(int32_t fileIndex);
    void CloseSlot(int32_t fileIndex);
    // Reads one stored object into (or producing) object with the file pushed as active.
    void ReadFromFile(SerializedFile& file, const FileObjectKey& key, int32_t instanceID, Object*& object);
    // The open file of a known identity, null when there is none.
    SerializedFile* FileOfInstanceID(int32_t instanceID, FileObjectKey& key);
    // Main thread, for a game object or component that is neither live nor queued: reads it and the
    // rest of its hierarchy in its file (what its repair would load one object at a time) as one
    // run, then repairs them all and wakes them all. The object of key, or null.
    Object* ReadHierarchyRun(SerializedFile& file, const FileObjectKey& key, int32_t instanceID);
    // Whether the run reads the linked object: of the file, loadable, and neither live nor queued.
    bool JoinsHierarchyRun(SerializedFile& file, int32_t fileIndex, int32_t instanceID, FileObjectKey& key);
    // Neither live nor queued.
    bool IsUnreadLink(int32_t instanceID);
    // Loading thread, file pushed, for an ID queued at position, being read: reads the
    // object unregistered, prepares it and marks the entry completed.
    Object* ReadIntoActivationQueue(SerializedFile& file, int32_t localID, int32_t instanceID, bool persistent,
                                    size_t position);
    // Its two halves: the read and the entry's completion (a release store), neither under a lock.
    Object* ReadForActivation(SerializedFile& file, int32_t localID, int32_t instanceID, bool persistent);
    void CompleteActivationEntry(size_t position, Object* object);
    // With the integration mutex held: queues the ID in the given state (being read or ahead) and
    // answers true, unless it is queued, being loaded or live already.
    bool QueueUnlessLoadingUnderLock(int32_t instanceID, size_t& position, int32_t state);
    // Queues the nonzero IDs ahead as one run under one hold of the integration mutex, setting to 0
    // those that cannot be queued; unasked: none of them is queued or loaded now, each listed once.
    // Answers the run's first position; the run stays open until CloseRunAhead.
    size_t QueueRunAhead(std::vector<int32_t>& ids, bool unasked);
    void CloseRunAhead();
    // Sets to 0 the IDs that are queued or live.
    void FilterQueuedAndLoadedIDs(int32_t* instanceIDs, int count);
    void EndBulkLoad();
    // Main thread: the completed queued object, registered and woken; null when it is not queued
    // (or not completed, which is logged and sets stillBeingRead).
    Object* TakeFromActivationQueue(int32_t instanceID, bool& stillBeingRead);
    // Entered holding the integration mutex, which it releases before the object wakes.
    void ActivateQueuedObject(Object* object);
    // Called holding m_IntegrationMutex after an entry left the queue.
    void WakeWaiterIfQueueEmpty();
    int32_t ActiveFile() const { return m_ActiveFiles.empty() ? -1 : m_ActiveFiles.back(); }

    std::vector<StreamSlot> m_Streams;
    std::vector<FileIDTable> m_GlobalToLocal;
    std::vector<FileIDTable> m_LocalToGlobal;
    Remapper m_Remapper;
    std::map<std::string, std::string, CaseInsensitiveLess> m_PathRemaps;
    std::vector<int32_t> m_ActiveFiles;
    Mutex m_Mutex;
    // The activation queue, its index and the being-loaded set (a queued entry is completed without
    // it, see ActivationQueue). Taken per object of a list load, once for a whole file's: a lock whose
    // uncontended take and release are inline.
    RecursiveLock m_IntegrationMutex;
    Mutex m_MemoryStreamPathsMutex;
    std::atomic<bool> m_IntegrationRequested{false};
    // Counts the times the main thread emptied the queue, so that the loading thread's wait for it
    // ends then rather than at its next poll.
    std::mutex m_QueueEmptiedMutex;
    std::condition_variable m_QueueEmptied;
    uint64_t m_QueueEmptiedCount = 0;
    ActivationQueue m_ActivationQueue;
    std::set<int32_t> m_BeingLoaded;
    using PathSet = std::set<std::string>;
    PathSet m_MemoryStreamPaths;
    // A level read from memory again and again (a bundle's, loaded and dropped) would make and free
    // its path's entry each time.
    SpareBlocks<PathSet::node_type, 1> m_SpareStreamPathEntries;
    std::set<int32_t> m_RefusedFiles; // file indexes refused since last closed, whose refusal was said

    // Owners of registered files by path, and the paths registered as cached files.
    std::map<std::string, std::shared_ptr<void>> m_StreamOwners;
    std::set<std::string> m_CachedFilePaths;
    int m_CacheBlockCount;
    // Paths in any case name one file; compared folded, so a lookup copies nothing.
    using PathToIndexMap = std::map<std::string, int32_t, CaseInsensitiveLess>;
    PathToIndexMap m_PathToIndex;
    // Entries of forgotten file indexes, for the next paths named: a session that loads and drops
    // files naming others (each time new ones) would make and free an entry for each.
    SpareBlocks<PathToIndexMap::node_type, 16> m_SparePathEntries;
    std::vector<std::string> m_Paths;
    int32_t m_LastFileIndex = -1; // the index PathToFileIndex answered last, while it is named
    // Hierarchy runs whose objects are being read: an object a read asks for meanwhile is read on
    // its own, as it is needed at once.
    int m_HierarchyRunsReading = 0;
    // LoadWholeFileThreaded's local and instance IDs (the list load's instance IDs too).
    std::vector<int32_t> m_LoadLocals;
    std::vector<int32_t> m_LoadInstanceIDs;
};

// Made once by player start-up, before any file is used; destroyed at shutdown.
void CreatePersistentManager();
void DestroyPersistentManager();
// The global instance; null before CreatePersistentManager and after DestroyPersistentManager.
PersistentManager* GetPersistentManager();
