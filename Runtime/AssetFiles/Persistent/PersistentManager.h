#pragma once
// The single owner of every serialized file the player reads. It gives each path a permanent file
// index, opens a file when something first needs it, maps (file index, local ID) to instance IDs
// and back through its Remapper, translates references while a file is read or written, and reads
// objects on request on the main thread.

#include "Runtime/AssetFiles/Persistent/Remapper.h"
#include "Runtime/AssetFiles/Serialize/ResourceImage.h"
#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/AssetFiles/Serialize/SerializedReferences.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PersistentManager : public SerializedReferenceTranslation
{
public:
    // Makes the new instance the global one and installs it as the reference translation.
    explicit PersistentManager(int cacheBlockCount = 2);
    ~PersistentManager() override;
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // For callers that chain several calls; every operation below that names no lock runs inside.
    void Lock() { m_Mutex.Lock(); }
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

    // Files. The file of an index, opened on demand; null when it cannot be opened (tried anew next time).
    SerializedFile* GetStreamSlot(int32_t fileIndex);
    SerializedFile* GetSerializedFileOfPath(const std::string& path);
    // Opens a file whose bytes lie in memory blocks; the path must not have an open file.
    bool RegisterMemoryStream(const std::string& path, uint8_t* const* blocks, size_t byteCount, uint32_t startOffset);
    bool IsFileOpen(const std::string& path);
    bool HasStreamPath(const std::string& path);
    // Closes the file; its index and its objects' identities stay, so it reopens on demand.
    void CloseSerializedFile(const std::string& path);
    // Closes every open file that is not held in memory.
    void CloseUnusedStreams();

    // Objects (main thread).
    // The live object, else the object read from its file now and woken with mode 1; null when no
    // open file has it.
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
    // The object read on the loading path. Until the activation queue exists this answers the live
    // object only.
    Object* LoadObjectByInstanceID(int32_t instanceID);
    // Main thread: integrates objects the loading thread read, for at most the given time. Until
    // the activation queue exists nothing is queued.
    void IntegrateQueuedObjects(double timeBudgetSeconds);
    bool HasObjectsToIntegrate();

    // Forgetting. Mode 1 also marks the object destroyed in its file. A live object that is not
    // persistent is left alone.
    void ForgetObject(int32_t instanceID, int mode);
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

    private:
        std::vector<std::pair<int32_t, int32_t>> m_Pairs;
    };

    struct StreamSlot
    {
        std::unique_ptr<SerializedFile> file;
        std::unique_ptr<ResourceImage> images[kResourceImageCount];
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
    int32_t ActiveFile() const { return m_ActiveFiles.empty() ? -1 : m_ActiveFiles.back(); }

    std::vector<StreamSlot> m_Streams;
    std::vector<FileIDTable> m_GlobalToLocal;
    std::vector<FileIDTable> m_LocalToGlobal;
    Remapper m_Remapper;
    std::map<std::string, std::string, CaseInsensitiveLess> m_PathRemaps;
    std::vector<int32_t> m_ActiveFiles;
    Mutex m_Mutex;
    Mutex m_MemoryStreamPathsMutex;
    std::set<std::string> m_MemoryStreamPaths;
    int m_CacheBlockCount;
    std::map<std::string, int32_t> m_PathToIndex;
    std::vector<std::string> m_Paths;
};

// Made once by player start-up, before any file is used; destroyed at shutdown.
void CreatePersistentManager();
void DestroyPersistentManager();
// The global instance; null before CreatePersistentManager and after DestroyPersistentManager.
PersistentManager* GetPersistentManager();
