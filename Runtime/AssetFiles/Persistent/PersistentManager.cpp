#include "Runtime/AssetFiles/Persistent/PersistentManager.h"

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Memory/LoadRegion.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <queue>

namespace
{
PersistentManager* s_PersistentManager = nullptr;

constexpr int32_t kReservedInstanceIDs = 10000;
constexpr double kIntegrationPollSeconds = 0.1;
constexpr int64_t kLargestPreallocatedInstanceID = int64_t(1) << 30;
// Side files of a serialized file, in the order they are looked for; the last is streamed.
const char* const kResourceImageExtensions[kResourceImageCount] = {"resG", "res", "resS"};
const char* const kBuiltinResourceFiles[] = {"library/ovrin default resources", "library/ovrin_web_old",
                                             "library/ovrin editor resources"};

bool IsBuiltinResourceFile(const std::string& path)
{
    for (const char* name : kBuiltinResourceFiles)
        if (CompareStringsCaseInsensitive(path, name) == 0)
            return true;
    return false;
}

uint32_t OpenOptionsForPath(const std::string& path)
{
    return IsBuiltinResourceFile(path) ? uint32_t(kTransferHideLoadedObjects) : 0u;
}

// The global instance's services to the object model, installed while it exists.
Object* PersistentHookReadObject(int instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->ReadObject(instanceID) : nullptr;
}

Object* PersistentHookLoadObject(int instanceID)
{
    return s_PersistentManager != nullptr ? s_PersistentManager->LoadObjectByInstanceID(instanceID) : nullptr;
}

bool PersistentHookIsObjectAvailable(int instanceID)
{
    return s_PersistentManager != nullptr && s_PersistentManager->IsObjectAvailable(instanceID);
}

void PersistentHookForgetObjects(const int32_t* instanceIDs, size_t count, int mode)
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->ForgetObjects(instanceIDs, count, mode);
}

// Under the lock: naming an object's instance ID gives it an identity, so only the wanted classes'
// objects are named.
void PersistentHookCollectObjectsInFile(const char* path, int baseClassID, std::vector<std::pair<int, int>>& objects)
{
    PersistentManager* persistent = s_PersistentManager;
    if (persistent == nullptr)
        return;
    persistent->Lock();
    if (SerializedFile* file = persistent->GetSerializedFileOfPath(path))
    {
        std::vector<int32_t> pathIDs;
        file->CollectLoadableObjects(pathIDs);
        for (int32_t pathID : pathIDs)
        {
            int classID = file->GetClassIDOfObject(pathID);
            if (IsDerivedFromClassID(classID, baseClassID))
                objects.emplace_back(classID, persistent->InstanceIDFromPathAndLocalID(path, pathID));
        }
    }
    persistent->Unlock();
}

void PersistentHookReserveInstanceIDs()
{
    if (s_PersistentManager != nullptr)
        s_PersistentManager->ReserveInstanceIDs();
}

bool IsHierarchyClass(int classID)
{
    return classID == GameObject::kClassID || IsDerivedFromClassID(classID, Component::kClassID);
}

class LinkCollector : public GenerateIDFunctor
{
public:
    explicit LinkCollector(std::vector<int32_t>& links) : m_Links(links) {}
    int32_t MapInstanceID(int32_t instanceID, uint32_t) override
    {
        m_Links.push_back(instanceID);
        return instanceID;
    }

private:
    std::vector<int32_t>& m_Links;
};

// The IDs the object's links within its hierarchy name, resolving none: a game object's components,
// a transform's game object, parent and children, another component's game object. A behaviour's
// fields are no such link: what they name loads when used, as before.
void CollectHierarchyLinks(Object& object, std::vector<int32_t>& links)
{
    if (const GameObject* gameObject = ObjectCast<GameObject>(&object))
    {
        for (const ComponentPair& entry : gameObject->GetComponentEntries())
            links.push_back(entry.second.GetInstanceID());
    }
    else if (Transform* transform = ObjectCast<Transform>(&object))
    {
        LinkCollector collector(links);
        PPtrRemapTransfer transfer(0, false);
        transfer.SetFunctor(&collector);
        transform->VirtualTransfer(transfer);
    }
    else if (const Component* component = ObjectCast<Component>(&object))
        links.push_back(component->GetGameObjectInstanceID());
}

// A run's object to read: its local ID in the file and its instance ID. The smallest local ID is
// read next, so the run reads forward through the file.
struct RunObject
{
    int32_t localID;
    int32_t instanceID;
    bool operator>(const RunObject& other) const { return localID > other.localID; }
};

constexpr ObjectLoadingHooks kPersistentLoadingHooks = {
    .readObject = &PersistentHookReadObject,
    .loadObjectByInstanceID = &PersistentHookLoadObject,
    .isObjectAvailable = &PersistentHookIsObjectAvailable,
    .forgetObjects = &PersistentHookForgetObjects,
    .collectObjectsInFile = &PersistentHookCollectObjectsInFile,
    .reserveInstanceIDs = &PersistentHookReserveInstanceIDs,
};
}

bool PersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return CompareStringsCaseInsensitive(a, b) < 0;
}

bool PersistentManager::FileIDTable::Find(int32_t key, int32_t& value) const
{
    auto found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                  [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (found == m_Pairs.end() || found->first != key)
        return false;
    value = found->second;
    return true;
}

void PersistentManager::FileIDTable::Set(int32_t key, int32_t value)
{
    // A file's tables are mostly filled in key order: a key past the last is appended unsearched.
    if (m_Pairs.empty() || m_Pairs.back().first < key)
    {
        m_Pairs.emplace_back(key, value);
        return;
    }
    auto found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                                  [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (found != m_Pairs.end() && found->first == key)
        found->second = value;
    else
        m_Pairs.insert(found, {key, value});
}

bool PersistentManager::FileIDTable::HasValueFrom(int32_t value) const
{
    return std::any_of(m_Pairs.begin(), m_Pairs.end(), [value](const auto& pair) { return pair.second >= value; });
}

PersistentManager::PersistentManager(int cacheBlockCount) : m_CacheBlockCount(cacheBlockCount)
{
    s_PersistentManager = this;
    SetSerializedReferenceTranslation(this);
    GetObjectLoadingHooks() = kPersistentLoadingHooks;
}

PersistentManager::~PersistentManager()
{
    MutexLock lock(m_Mutex);
    m_Streams.clear();
    // Objects read but never integrated are in no map: nobody else can free them.
    m_ActivationQueue.ForEach([](const ActivationEntry& entry) {
        if (entry.object != nullptr)
            Object::DestroyAndFree(entry.object);
    });
    if (s_PersistentManager == this)
    {
        s_PersistentManager = nullptr;
        SetSerializedReferenceTranslation(nullptr);
        GetObjectLoadingHooks() = {};
    }
}

int32_t PersistentManager::PathToFileIndex(const std::string& path, bool create)
{
    // Each step of a file's load names it again: the path last answered, in the same case, is not
    // looked up.
    if (m_LastFileIndex >= 0 && m_Paths[size_t(m_LastFileIndex)] == path)
        return m_LastFileIndex;
    // The walk a find makes, whose place then takes a new entry without a second walk.
    const auto at = m_PathToIndex.lower_bound(path);
    if (at != m_PathToIndex.end() && !m_PathToIndex.key_comp()(path, at->first))
        return m_LastFileIndex = at->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_Paths.size());
    if (PathToIndexMap::node_type entry = m_SparePathEntries.Take())
    {
        entry.key() = path;
        entry.mapped() = index;
        m_PathToIndex.insert(at, std::move(entry));
    }
    else
        m_PathToIndex.emplace_hint(at, path, index);
    m_Paths.push_back(path);
    m_Streams.emplace_back();
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
    return m_LastFileIndex = index;
}

std::string PersistentManager::FileIndexToPath(int32_t fileIndex) const
{
    return fileIndex >= 0 && size_t(fileIndex) < m_Paths.size() ? m_Paths[size_t(fileIndex)] : std::string();
}

void PersistentManager::AddPathRemap(const std::string& requestedPath, const std::string& actualPath)
{
    if (actualPath.empty())
        m_PathRemaps.erase(requestedPath);
    else
        m_PathRemaps.emplace(requestedPath, actualPath);
}

std::string PersistentManager::ResolveActualPath(const std::string& path) const
{
    auto found = m_PathRemaps.find(path);
    return found != m_PathRemaps.end() ? found->second : ToAbsolutePath(path);
}

SerializedFile* PersistentManager::GetStreamSlot(int32_t fileIndex, bool forWholeRead)
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Streams.size())
        return nullptr;
    if (m_Streams[size_t(fileIndex)].file != nullptr)
        return m_Streams[size_t(fileIndex)].file.get();
    const std::string path = m_Paths[size_t(fileIndex)];
    if (path.empty())
        return nullptr;
    const std::string actualPath = ResolveActualPath(path);
    if (!IsRegularFile(actualPath))
        return nullptr;

    StreamSlot opened;
    ResourceImage* images[kResourceImageCount] = {};
    for (int kind = 0; kind < kResourceImageCount; ++kind)
    {
        const std::string imagePath = actualPath + "." + kResourceImageExtensions[kind];
        if (IsRegularFile(imagePath))
        {
            opened.images[kind] = std::make_unique<ResourceImage>(imagePath, kind == kResourceImageStreamed);
            images[kind] = opened.images[kind].get();
        }
    }
    opened.file = std::make_unique<SerializedFile>();
    if (forWholeRead)
        opened.file->ListLoadableObjectsAtOpen();
    // Every object of a refused file asks again: its refusal is said once, until the file is closed.
    const bool refusedBefore = m_RefusedFiles.count(fileIndex) != 0;
    if (!opened.file->InitFromFile(actualPath, images, kSerializedFileBlockSize, size_t(m_CacheBlockCount),
                                   OpenOptionsForPath(path), 0, !refusedBefore, &m_Streams[size_t(fileIndex)].keptTable))
    {
        m_RefusedFiles.insert(fileIndex);
        if (!refusedBefore && opened.file->IsCutShort() && IsLogEntrySeen())
            ErrorString(opened.file->GetRefusal().c_str());
        return nullptr;
    }
    m_RefusedFiles.erase(fileIndex);
    // Building the tables may add indexes (and slots): keep the index, not a reference into m_Streams.
    m_Streams[size_t(fileIndex)] = std::move(opened);
    BuildExternalTables(fileIndex);
    return m_Streams[size_t(fileIndex)].file.get();
}

SerializedFile* PersistentManager::GetSerializedFileOfPath(const std::string& path)
{
    return GetStreamSlot(PathToFileIndex(path, true));
}

bool PersistentManager::RegisterMemoryStream(const std::string& path, uint8_t* const* blocks, size_t byteCount,
                                             uint32_t startOffset, std::shared_ptr<void> owner)
{
    MutexLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, true);
    if (fileIndex < 0)
        return false;
    auto file = std::make_unique<SerializedFile>();
    // A file in memory is named "none" in messages: its actual path is never looked at.
    if (!file->InitFromMemory(path, blocks, byteCount, startOffset,
                              kTransferFromSerializedFile | OpenOptionsForPath(path)))
        return false;
    StreamSlot& slot = m_Streams[size_t(fileIndex)];
    slot = StreamSlot();
    slot.file = std::move(file);
    BuildExternalTables(fileIndex);
    if (owner != nullptr)
        m_StreamOwners[path] = std::move(owner);
    MutexLock pathsLock(m_MemoryStreamPathsMutex);
    if (PathSet::node_type entry = m_SpareStreamPathEntries.Take())
    {
        entry.value() = path;
        if (PathSet::insert_return_type kept = m_MemoryStreamPaths.insert(std::move(entry)); !kept.inserted)
            m_SpareStreamPathEntries.Keep(kept.node);
    }
    else
        m_MemoryStreamPaths.insert(path);
    return true;
}

bool PersistentManager::RegisterCachedFile(const std::string& path, const std::string& actualPath,
                                           std::shared_ptr<void> owner)
{
    MutexLock lock(m_Mutex);
    AddPathRemap(path, actualPath);
    if (GetSerializedFileOfPath(path) == nullptr)
    {
        AddPathRemap(path, "");
        return false;
    }
    m_CachedFilePaths.insert(path);
    if (owner != nullptr)
        m_StreamOwners[path] = std::move(owner);
    return true;
}

const void* PersistentManager::GetStreamOwner(const std::string& path)
{
    MutexLock lock(m_Mutex);
    auto found = m_StreamOwners.find(path);
    return found != m_StreamOwners.end() ? found->second.get() : nullptr;
}

bool PersistentManager::IsPlayerFileName(const std::string& path)
{
    MutexLock lock(m_Mutex);
    // A bundle's own cached files are remapped too, but name nothing of the player.
    auto ofThePlayer = [this](const std::string& candidate) {
        const bool remapped = m_PathRemaps.count(candidate) != 0 && m_CachedFilePaths.count(candidate) == 0;
        return IsBuiltinResourceFile(candidate) || remapped || IsRegularFile(ResolveActualPath(candidate));
    };
    const int32_t fileIndex = PathToFileIndex(path, false);
    return ofThePlayer(path) || (fileIndex >= 0 && ofThePlayer(FileIndexToPath(fileIndex)));
}

bool PersistentManager::IsFileOpen(const std::string& path)
{
    MutexLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, false);
    return fileIndex >= 0 && m_Streams[size_t(fileIndex)].file != nullptr;
}

bool PersistentManager::HasStreamPath(const std::string& path)
{
    MutexLock lock(m_MemoryStreamPathsMutex);
    return m_MemoryStreamPaths.count(path) != 0;
}

void PersistentManager::CloseSlot(int32_t fileIndex)
{
    StreamSlot& slot = m_Streams[size_t(fileIndex)];
    std::optional<SerializedFileTable> table = slot.file != nullptr ? slot.file->TakeTable() : std::nullopt;
    slot = StreamSlot();
    slot.keptTable = std::move(table);
    m_GlobalToLocal[size_t(fileIndex)].Clear();
    m_LocalToGlobal[size_t(fileIndex)].Clear();
}

void PersistentManager::CloseSerializedFile(const std::string& path)
{
    MutexLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex >= 0)
        m_RefusedFiles.erase(fileIndex);
    if (fileIndex < 0 || m_Streams[size_t(fileIndex)].file == nullptr)
        return;
    CloseSlot(fileIndex);
    m_StreamOwners.erase(path);
    if (m_CachedFilePaths.erase(path) != 0)
        AddPathRemap(path, "");
    MutexLock pathsLock(m_MemoryStreamPathsMutex);
    if (auto found = m_MemoryStreamPaths.find(path); found != m_MemoryStreamPaths.end())
    {
        PathSet::node_type entry = m_MemoryStreamPaths.extract(found);
        m_SpareStreamPathEntries.Keep(entry);
    }
}

void PersistentManager::CloseUnusedStreams()
{
    MutexLock lock(m_Mutex);
    int closed = 0;
    int stillLoaded = 0;
    for (size_t index = 0; index < m_Streams.size(); ++index)
    {
        if (m_Streams[index].file == nullptr)
            continue;
        if (m_Streams[index].file->IsMemoryFile())
        {
            ++stillLoaded;
            continue;
        }
        CloseSlot(int32_t(index));
        ++closed;
    }
    LogPrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
              closed, stillLoaded, 0);
}

bool PersistentManager::ForgetFileIndexesFrom(size_t count)
{
    MutexLock lock(m_Mutex);
    if (count >= m_Paths.size())
        return true;
    const int32_t first = int32_t(count);
    for (size_t index = count; index < m_Streams.size(); ++index)
        if (m_Streams[index].file != nullptr)
            return false;
    // Both tables of a file hold the same pairs; the local-to-global one has file indexes as values.
    for (size_t index = 0; index < count; ++index)
        if (m_LocalToGlobal[index].HasValueFrom(first))
            return false;
    if (std::any_of(m_ActiveFiles.begin(), m_ActiveFiles.end(), [first](int32_t active) { return active >= first; }) ||
        !m_Remapper.ForgetFiles(first, int32_t(m_Paths.size())))
        return false;
    // Keys are unique: a find walks the tree once, where an erase by key walks it for both ends of
    // the key's range.
    for (size_t index = count; index < m_Paths.size(); ++index)
        if (auto found = m_PathToIndex.find(m_Paths[index]); found != m_PathToIndex.end())
        {
            PathToIndexMap::node_type entry = m_PathToIndex.extract(found);
            m_SparePathEntries.Keep(entry);
        }
    if (m_LastFileIndex >= first)
        m_LastFileIndex = -1;
    m_Paths.resize(count);
    m_Streams.resize(count);
    m_GlobalToLocal.resize(count);
    m_LocalToGlobal.resize(count);
    m_RefusedFiles.erase(m_RefusedFiles.lower_bound(first), m_RefusedFiles.end());
    return true;
}

void PersistentManager::BuildExternalTables(int32_t fileIndex)
{
    // Giving the paths indexes grows the arrays the file's slot lives in, but not the file itself,
    // whose externals stay put: they are read in place, and the tables looked up by index each time.
    const auto& externals = m_Streams[size_t(fileIndex)].file->GetExternals();
    // An entry for each external and the file itself, each table grown once.
    m_GlobalToLocal[size_t(fileIndex)].Reserve(externals.size() + 1);
    m_LocalToGlobal[size_t(fileIndex)].Reserve(externals.size() + 1);
    for (size_t n = 0; n < externals.size(); ++n)
    {
        const int32_t global = PathToFileIndex(externals[n].pathName, true);
        m_GlobalToLocal[size_t(fileIndex)].Set(global, int32_t(n + 1));
        m_LocalToGlobal[size_t(fileIndex)].Set(int32_t(n + 1), global);
    }
    m_GlobalToLocal[size_t(fileIndex)].Set(fileIndex, 0);
    m_LocalToGlobal[size_t(fileIndex)].Set(0, fileIndex);
}

int32_t PersistentManager::ReferenceToInstanceID(int32_t fileID, int32_t pathID)
{
    const int32_t activeFile = ActiveFile();
    if (pathID == 0 || activeFile < 0)
        return 0;
    int32_t global = activeFile;
    if (fileID != 0 && !m_LocalToGlobal[size_t(activeFile)].Find(fileID, global))
        return 0;
    return m_Remapper.GetOrGenerateInstanceID({global, pathID});
}

void PersistentManager::InstanceIDToReference(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = pathID = 0;
    FileObjectKey key;
    const int32_t activeFile = ActiveFile();
    if (instanceID == 0 || activeFile < 0 || !m_Remapper.InstanceIDToFileObject(instanceID, key))
        return;
    int32_t local = 0;
    if (!m_GlobalToLocal[size_t(activeFile)].Find(key.serializedFileIndex, local))
    {
        SerializedFile* file = m_Streams[size_t(activeFile)].file.get();
        if (file == nullptr)
            return;
        SerializedFileExternal external;
        external.pathName = FileIndexToPath(key.serializedFileIndex);
        file->AddExternal(external);
        local = int32_t(file->GetExternals().size());
        m_GlobalToLocal[size_t(activeFile)].Set(key.serializedFileIndex, local);
        m_LocalToGlobal[size_t(activeFile)].Set(local, key.serializedFileIndex);
    }
    fileID = local;
    pathID = key.localID;
}

void PersistentManager::InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    InstanceIDToReference(instanceID, fileID, pathID);
}

int32_t PersistentManager::LocationToInstanceID(int32_t fileID, int32_t pathID)
{
    return ReferenceToInstanceID(fileID, pathID);
}

void PersistentManager::ReserveInstanceIDs()
{
    m_Remapper.ReserveInstanceIDsUpTo(kReservedInstanceIDs);
    Object::EnsureInstanceIDCounterBelow();
}

void PersistentManager::ReadFromFile(SerializedFile& file, const FileObjectKey& key, int32_t instanceID, Object*& object)
{
    PushActiveFile(key.serializedFileIndex);
    file.ReadObject(key.localID, instanceID, kCreateObjectDefault, true, nullptr, object);
    PopActiveFile();
}

Object* PersistentManager::ReadObject(int32_t instanceID)
{
    MutexLock lock(m_Mutex);
    // A second object under a live object's ID would corrupt the instance-ID map.
    if (Object* live = Object::FindByInstanceIDUnlocked(instanceID))
        return live;
    bool stillBeingRead = false;
    if (Object* queued = TakeFromActivationQueue(instanceID, stillBeingRead))
        return queued;
    // An object that refers to itself is asked for while it is read on this thread: a second
    // object read under its ID could never be registered and would leak. The queued one is
    // integrated with the rest of its file.
    if (stillBeingRead)
        return nullptr;
    FileObjectKey key;
    SerializedFile* file = FileOfInstanceID(instanceID, key);
    if (file == nullptr)
        return nullptr;
    if (m_HierarchyRunsReading == 0 && file->IsAvailable(key.localID) &&
        IsHierarchyClass(file->GetClassIDOfObject(key.localID)))
        return ReadHierarchyRun(*file, key, instanceID);
    Object* object = nullptr;
    ReadFromFile(*file, key, instanceID, object);
    if (object == nullptr)
        return nullptr;
    // A wake-up may run scripts that destroy the object: the caller gets what still lives.
    object->AfterLoad(kAfterLoadReadOnMainThread);
    return Object::FindByInstanceIDUnlocked(instanceID);
}

bool PersistentManager::JoinsHierarchyRun(SerializedFile& file, int32_t fileIndex, int32_t instanceID,
                                          FileObjectKey& key)
{
    // Another file's object loads when used, as before; one that cannot be had is left to the
    // repair that asks for it, which says so as it always did.
    if (instanceID == 0 || !m_Remapper.InstanceIDToFileObject(instanceID, key) ||
        key.serializedFileIndex != fileIndex || !file.IsAvailable(key.localID))
        return false;
    const int classID = file.GetClassIDOfObject(key.localID);
    const ClassRecord* record = Object::FindClassRecord(classID);
    if (record == nullptr || record->isAbstract || !IsHierarchyClass(classID))
        return false;
    return IsUnreadLink(instanceID);
}

bool PersistentManager::IsUnreadLink(int32_t instanceID)
{
    // A queued object is taken from the queue by the repair that asks for it.
    return Object::FindByInstanceIDUnlocked(instanceID) == nullptr && !IsQueuedOrBeingLoaded(instanceID);
}

Object* PersistentManager::ReadHierarchyRun(SerializedFile& file, const FileObjectKey& key, int32_t instanceID)
{
    const int32_t fileIndex = key.serializedFileIndex;
    // The bucket beside each entry: the sort below asks for it at every comparison.
    std::vector<std::pair<int, ObjectBucketEntry>> made;
    {
        // An object linked from several others waits once for each; all but its first turn find
        // it live. One whose read failed is not tried again.
        std::priority_queue<RunObject, std::vector<RunObject>, std::greater<>> waiting;
        std::vector<int32_t> unreadable;
        std::vector<int32_t> links;
        waiting.push({key.localID, instanceID});
        PushActiveFile(fileIndex);
        const ConsecutiveReadsScope consecutive(file);
        ++m_HierarchyRunsReading;
        while (!waiting.empty())
        {
            const RunObject next = waiting.top();
            waiting.pop();
            // A read that needed it at once (a reference resolved while an object was read) may
            // have read it meanwhile: a second object under its ID could never be registered.
            if (next.instanceID != instanceID &&
                (!IsUnreadLink(next.instanceID) ||
                 std::find(unreadable.begin(), unreadable.end(), next.localID) != unreadable.end()))
                continue;
            // Made and registered now, repaired and woken with the rest once all are read.
            Object* object = nullptr;
            file.ReadObject(next.localID, next.instanceID, kCreateObjectDefault, true, nullptr, object, false);
            if (object == nullptr)
            {
                unreadable.push_back(next.localID);
                continue;
            }
            const int classID = object->GetClassID();
            made.push_back({ObjectBuckets::BucketOfClass(classID), {object, next.instanceID, classID}});
            links.clear();
            CollectHierarchyLinks(*object, links);
            FileObjectKey linked;
            for (int32_t link : links)
                if (JoinsHierarchyRun(file, fileIndex, link, linked))
                    waiting.push({linked.localID, link});
        }
        --m_HierarchyRunsReading;
        PopActiveFile();
    }
    // As a level's objects wake: by bucket, each in ID order. Every object is repaired before any
    // wakes, so a wake-up sees its hierarchy whole. A repair or a wake-up may destroy another
    // object of the run: each is looked up again before its turn.
    std::sort(made.begin(), made.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.instanceID < b.second.instanceID;
    });
    auto stillMade = [](const ObjectBucketEntry& entry) {
        return Object::FindByInstanceIDUnlocked(entry.instanceID) == entry.object;
    };
    for (const auto& entry : made)
        if (stillMade(entry.second))
            entry.second.object->CheckConsistency();
    for (const auto& entry : made)
        if (stillMade(entry.second))
            entry.second.object->AfterLoad(kAfterLoadReadOnMainThread);
    return Object::FindByInstanceIDUnlocked(instanceID);
}

SerializedFile* PersistentManager::FileOfInstanceID(int32_t instanceID, FileObjectKey& key)
{
    if (!m_Remapper.InstanceIDToFileObject(instanceID, key))
        return nullptr;
    return GetStreamSlot(key.serializedFileIndex);
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    MutexLock lock(m_Mutex);
    FileObjectKey key;
    if (!m_Remapper.InstanceIDToFileObject(object.GetInstanceID(), key))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetStreamSlot(key.serializedFileIndex);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    Object* target = &object;
    ReadFromFile(*file, key, object.GetInstanceID(), target);
    object.AfterLoad(kAfterLoadReadOnMainThread);
    return true;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    MutexLock lock(m_Mutex);
    if (IsQueuedOrBeingLoaded(instanceID))
        return true;
    FileObjectKey key;
    SerializedFile* file = FileOfInstanceID(instanceID, key);
    if (file == nullptr || !file->IsAvailable(key.localID))
        return false;
    const ClassRecord* record = Object::FindClassRecord(file->GetClassIDOfObject(key.localID));
    return record != nullptr && !record->isAbstract;
}

void PersistentManager::CollectInstanceIDsOfFile(const std::string& path, std::set<int32_t>& ids)
{
    MutexLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex >= 0)
        m_Remapper.CollectLoadedInstanceIDsOfFile(fileIndex, ids);
}

int32_t PersistentManager::GetClassIDFromPathAndLocalID(const std::string& path, int32_t localID)
{
    MutexLock lock(m_Mutex);
    SerializedFile* file = GetStreamSlot(PathToFileIndex(path, true));
    if (file == nullptr || !file->IsAvailable(localID))
        return -1;
    return file->GetClassIDOfObject(localID);
}

int32_t PersistentManager::InstanceIDFromPathAndLocalID(const std::string& path, int32_t localID)
{
    MutexLock lock(m_Mutex);
    return m_Remapper.GetOrGenerateInstanceID({PathToFileIndex(path, true), localID});
}

Object* PersistentManager::LoadObjectByInstanceID(int32_t instanceID)
{
    MutexLock lock(m_Mutex);
    // An object of the whole-file load in progress on this thread asked for before its turn is read
    // into its entry now; its turn then finds it completed.
    bool queuedAhead = false;
    size_t position = 0;
    {
        RecursiveLockHold integration(m_IntegrationMutex);
        if (ActivationEntry* queued = m_ActivationQueue.Find(instanceID))
        {
            if (!ActivationQueue::StartReadIfAhead(*queued))
                return ActivationQueue::ObjectOf(*queued);
            queuedAhead = true;
            position = m_ActivationQueue.PositionOf(*queued);
        }
    }
    FileObjectKey key;
    SerializedFile* file = FileOfInstanceID(instanceID, key);
    if (file == nullptr)
    {
        if (queuedAhead)
            CompleteActivationEntry(position, nullptr);
        return nullptr;
    }
    if (!queuedAhead)
    {
        RecursiveLockHold integration(m_IntegrationMutex);
        m_BeingLoaded.insert(instanceID);
        position = m_ActivationQueue.Append(instanceID);
    }
    PushActiveFile(key.serializedFileIndex);
    Object* object = ReadIntoActivationQueue(*file, key.localID, instanceID,
                                             !m_Remapper.IsInPreallocatedRange(instanceID), position);
    PopActiveFile();
    return object;
}

bool PersistentManager::QueueUnlessLoadingUnderLock(int32_t instanceID, size_t& position, int32_t state)
{
    // A nested load (a reference read with the object) may have queued it, or an ID listed twice.
    // A reference resolved through the main-thread read (a script behaviour's script) makes and
    // registers the object at once: a second object read under its ID could never be registered.
    if (m_ActivationQueue.Contains(instanceID) || m_BeingLoaded.count(instanceID) != 0 ||
        Object::FindByInstanceIDLocked(instanceID) != nullptr)
        return false;
    position = m_ActivationQueue.Append(instanceID, state);
    return true;
}

Object* PersistentManager::ReadIntoActivationQueue(SerializedFile& file, int32_t localID, int32_t instanceID,
                                                   bool persistent, size_t position)
{
    Object* object = ReadForActivation(file, localID, instanceID, persistent);
    CompleteActivationEntry(position, object);
    return object;
}

Object* PersistentManager::ReadForActivation(SerializedFile& file, int32_t localID, int32_t instanceID,
                                             bool persistent)
{
    Object* object = nullptr;
    file.ReadObject(localID, instanceID, kCreateObjectFromNonMainThread, persistent, nullptr, object);
    if (object != nullptr)
        object->AfterLoadThreaded();
    return object;
}

void PersistentManager::CompleteActivationEntry(size_t position, Object* object)
{
    // No lock: the main thread never removes an entry that is not completed, so the position stays
    // valid until here, and only this thread grows the array (under this thread's hold of the main
    // mutex). The completion is published by its release store.
    ActivationQueue::Complete(m_ActivationQueue.At(position), object, object != nullptr ? object->GetClassID() : 0);
}

void PersistentManager::FilterQueuedAndLoadedIDs(int32_t* instanceIDs, int count)
{
    {
        RecursiveLockHold integration(m_IntegrationMutex);
        for (int i = 0; i < count && !m_ActivationQueue.Empty(); ++i)
            if (m_ActivationQueue.Contains(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    LockObjectMutex();
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
    UnlockObjectMutex();
}

void PersistentManager::EndBulkLoad()
{
    RecursiveLockHold integration(m_IntegrationMutex);
    m_BeingLoaded.clear();
}

void PersistentManager::LoadObjectListThreaded(const int32_t* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    MutexLock lock(m_Mutex);
    KeptListLease<int32_t> idsLease(m_LoadInstanceIDs);
    std::vector<int32_t>& ids = idsLease.Get();
    ids.assign(instanceIDs, instanceIDs + count);
    FilterQueuedAndLoadedIDs(ids.data(), count);
    // An ID whose file cannot be opened is not queued.
    for (int32_t& id : ids)
    {
        FileObjectKey key;
        if (id != 0 && FileOfInstanceID(id, key) == nullptr)
            id = 0;
    }
    // Queued ahead as one run, as a whole file's objects are: a nested read reaches an object of
    // the list before its turn as it would one of a file.
    size_t position = QueueRunAhead(ids, false);
    const LoadRegion::Scope region;
    for (int32_t id : ids)
    {
        if (id != 0 && ActivationQueue::StartReadIfAhead(m_ActivationQueue.At(position)))
        {
            FileObjectKey key;
            SerializedFile* file = FileOfInstanceID(id, key);
            PushActiveFile(key.serializedFileIndex);
            CompleteActivationEntry(position, file != nullptr ? ReadForActivation(*file, key.localID, id, true) : nullptr);
            PopActiveFile();
        }
        if (id != 0)
            ++position;
        StepLoadProgress(progress);
    }
    CloseRunAhead();
    EndBulkLoad();
}

size_t PersistentManager::QueueRunAhead(std::vector<int32_t>& ids, bool unasked)
{
    // Each entry is completed unlocked once its object is read. A nested read that asks for an
    // object of the run before its turn reads it into its entry (LoadObjectByInstanceID) or takes it
    // out to register it at once (ReadObject): its turn then finds the entry no longer ahead.
    RecursiveLockHold integration(m_IntegrationMutex);
    // IDs each listed once, none queued or loaded now, are queued unasked, unless a single load
    // left one marked as being loaded, which the full check refuses.
    unasked = unasked && m_BeingLoaded.empty();
    m_ActivationQueue.Reserve(ids.size());
    const size_t position = m_ActivationQueue.NextPosition();
    if (unasked)
        m_ActivationQueue.AppendAhead(ids.data(), ids.size());
    else
        for (int32_t& id : ids)
        {
            size_t queuedAt;
            if (id != 0 && !QueueUnlessLoadingUnderLock(id, queuedAt, ActivationQueue::kAhead))
                id = 0;
        }
    m_ActivationQueue.OpenRun();
    return position;
}

void PersistentManager::CloseRunAhead()
{
    RecursiveLockHold integration(m_IntegrationMutex);
    m_ActivationQueue.CloseRun();
}

bool PersistentManager::LoadWholeFileThreaded(const std::string& path, const int32_t* localIDs,
                                              int32_t* instanceIDsOut, int count, bool preallocate,
                                              LoadProgress* progress)
{
    MutexLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, true);
    SerializedFile* file = GetStreamSlot(fileIndex, count == -1);
    if (file == nullptr)
        return true;
    // A level loaded and dropped again and again made and freed both lists each time.
    KeptListLease<int32_t> localsLease(m_LoadLocals);
    KeptListLease<int32_t> idsLease(m_LoadInstanceIDs);
    std::vector<int32_t>& locals = localsLease.Get();
    if (count == -1)
    {
        file->TakeLoadableObjects(locals);
        if (progress != nullptr)
            progress->total += float(locals.size());
    }
    else if (count > 0)
        locals.assign(localIDs, localIDs + count);
    std::vector<int32_t>& ids = idsLease.Get();
    ids.resize(locals.size());

    // The range covers every local ID of the file, not only the listed ones: an object that is
    // not listed still gets start + 2 x its local ID, which must not be handed out again later.
    int32_t largest = std::max<int32_t>(file->GetHighestPathID(), 0);
    // The file's own list is taken from its table, whose last ID is the highest.
    if (count != -1)
        for (int32_t local : locals)
            largest = std::max(largest, local);
    // A corrupt path ID must neither wrap the IDs around nor use up what later identities need:
    // such a file's identities are mapped one by one instead.
    const int64_t rangeEnd = int64_t(m_Remapper.GetHighestInstanceID()) + 2 + 2 * int64_t(largest);
    if (preallocate && rangeEnd > kLargestPreallocatedInstanceID)
        preallocate = false;
    if (preallocate)
        m_Remapper.OpenPreallocatedRange(fileIndex, largest);
    else
        m_Remapper.ReserveLocalIDs(fileIndex, largest, locals.size());
    const size_t made = m_Remapper.GetOrGenerateInstanceIDs(fileIndex, locals.data(), ids.data(), locals.size());
    // An identity made now has an ID above any handed out before: no object is queued or loaded
    // under it, as none is under a range's.
    if (!preallocate && made != ids.size())
        FilterQueuedAndLoadedIDs(ids.data(), int(ids.size()));
    if (instanceIDsOut != nullptr && count > 0)
        std::copy(ids.begin(), ids.end(), instanceIDsOut);

    PushActiveFile(fileIndex);
    const ConsecutiveReadsScope consecutive(*file);
    // The whole file's IDs are each listed once, and none is queued or loaded now (filtered above,
    // or new). The run's entries are the nonzero IDs in order.
    size_t position = QueueRunAhead(ids, count == -1);
    // The file's own references are read from its dense table while that holds.
    const LoadRegion::Scope region;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (ids[i] != 0 && ActivationQueue::StartReadIfAhead(m_ActivationQueue.At(position)))
        {
            if (!file->GetLocalReferences().IsCurrent())
                file->SetLocalReferences(m_Remapper.DenseTableOf(fileIndex));
            CompleteActivationEntry(position, ReadForActivation(*file, locals[i], ids[i], !preallocate));
        }
        if (ids[i] != 0)
            ++position;
        StepLoadProgress(progress);
    }
    CloseRunAhead();
    file->SetLocalReferences({});
    PopActiveFile();
    EndBulkLoad();
    if (preallocate)
        m_Remapper.ClosePreallocatedRange();
    return false;
}

Object* PersistentManager::TakeFromActivationQueue(int32_t instanceID, bool& stillBeingRead)
{
    m_IntegrationMutex.Lock();
    ActivationEntry* queued = m_ActivationQueue.Find(instanceID);
    // An object of the whole-file load in progress on this thread whose read has not begun leaves
    // the queue, to be read and registered at once; its turn then finds the entry taken.
    if (queued != nullptr && ActivationQueue::StateOf(*queued) == ActivationQueue::kAhead)
    {
        m_ActivationQueue.Remove(*queued);
        queued = nullptr;
    }
    if (queued == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!ActivationQueue::IsCompleted(*queued))
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        stillBeingRead = true;
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = queued->object;
    m_ActivationQueue.Remove(*queued);
    WakeWaiterIfQueueEmpty();
    ActivateQueuedObject(object);
    return object;
}

void PersistentManager::ActivateQueuedObject(Object* object)
{
    if (object != nullptr)
        Object::RegisterInstanceIDLocked(object);
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        WakeLoadedObject(*object, kAfterLoadReadOnLoadingThread);
}

Object* PersistentManager::FindInActivationQueue(int32_t instanceID)
{
    RecursiveLockHold integration(m_IntegrationMutex);
    const ActivationEntry* queued = m_ActivationQueue.Find(instanceID);
    return queued != nullptr ? ActivationQueue::ObjectOf(*queued) : nullptr;
}

bool PersistentManager::IsQueuedOrBeingLoaded(int32_t instanceID)
{
    RecursiveLockHold integration(m_IntegrationMutex);
    return m_ActivationQueue.Contains(instanceID) || m_BeingLoaded.count(instanceID) != 0;
}

bool PersistentManager::HasObjectsToIntegrate()
{
    RecursiveLockHold integration(m_IntegrationMutex);
    return !m_ActivationQueue.Empty();
}

bool PersistentManager::HasObjectsIntegrableNow()
{
    return m_IntegrationRequested && HasObjectsToIntegrate();
}

void PersistentManager::AllowIntegrationAndWait()
{
    {
        RecursiveLockHold integration(m_IntegrationMutex);
        m_IntegrationRequested = true;
    }
    AnnounceLoadingHandOver();
    for (;;)
    {
        uint64_t emptied;
        {
            std::lock_guard<std::mutex> lock(m_QueueEmptiedMutex);
            emptied = m_QueueEmptiedCount;
        }
        if (!HasObjectsToIntegrate())
            break;
        std::unique_lock<std::mutex> lock(m_QueueEmptiedMutex);
        m_QueueEmptied.wait_for(lock, std::chrono::duration<double>(kIntegrationPollSeconds),
                                [&] { return m_QueueEmptiedCount != emptied; });
    }
    RecursiveLockHold integration(m_IntegrationMutex);
    m_IntegrationRequested = false;
}

void PersistentManager::WakeWaiterIfQueueEmpty()
{
    if (!m_ActivationQueue.Empty())
        return;
    std::lock_guard<std::mutex> lock(m_QueueEmptiedMutex);
    ++m_QueueEmptiedCount;
    m_QueueEmptied.notify_all();
}

void PersistentManager::IntegrateQueuedObjects(double budgetSeconds)
{
    if (!m_IntegrationRequested || !m_IntegrationMutex.TryLock())
        return;
    if (m_ActivationQueue.Empty() || !m_IntegrationRequested)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        ActivationEntry& front = m_ActivationQueue.Front();
        if (!ActivationQueue::IsCompleted(front))
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            m_IntegrationMutex.Unlock();
            return;
        }
        Object* object = front.object;
        m_ActivationQueue.Remove(front);
        WakeWaiterIfQueueEmpty();
        ActivateQueuedObject(object);
        if (!m_IntegrationRequested || !m_IntegrationMutex.TryLock())
            return;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (m_ActivationQueue.Empty() || elapsed.count() >= budgetSeconds)
        {
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

void PersistentManager::ExtractQueuedObjectsIntoBuckets(ObjectBuckets& buckets)
{
    RecursiveLockHold integration(m_IntegrationMutex);
    buckets.AddAll(m_ActivationQueue.TakeAll());
    WakeWaiterIfQueueEmpty();
}

void PersistentManager::IntegrateAllQueuedObjects()
{
    ObjectBuckets buckets(kMemTempAlloc);
    ExtractQueuedObjectsIntoBuckets(buckets);
    buckets.RegisterAllInstanceIDs();
    AwakeLoadedBuckets(buckets);
}

void PersistentManager::AwakeLoadedBuckets(ObjectBuckets& buckets)
{
    buckets.SortAndAwakeAll(kAfterLoadReadOnLoadingThread);
}

void PersistentManager::ForgetObject(int32_t instanceID, int mode)
{
    ForgetObjects(&instanceID, 1, mode);
}

void PersistentManager::ForgetObjects(const int32_t* instanceIDs, size_t count, int mode)
{
    if (count == 0)
        return;
    // One hold for the lot: taking the lock for each object of a destroyed hierarchy cost about as
    // much as forgetting it.
    MutexLock lock(m_Mutex);
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t instanceID = instanceIDs[i];
        Object* live = Object::FindByInstanceIDUnlocked(instanceID);
        if (live != nullptr && !live->IsPersistent())
            continue;
        FileObjectKey key;
        if (mode == 1 && m_Remapper.InstanceIDToFileObject(instanceID, key))
        {
            if (SerializedFile* file = GetStreamSlot(key.serializedFileIndex))
                file->MarkObjectDestroyed(key.localID);
        }
        m_Remapper.Remove(instanceID);
        if (live != nullptr)
            live->SetPersistentFlag(false);
    }
}

bool PersistentManager::ForgetFileObjects(const std::string& path)
{
    MutexLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex < 0)
        return false;
    m_Remapper.RemoveFile(fileIndex);
    return true;
}

void CreatePersistentManager()
{
    if (s_PersistentManager == nullptr)
        new PersistentManager(2);
}

void DestroyPersistentManager()
{
    delete s_PersistentManager;
}

PersistentManager* GetPersistentManager()
{
    return s_PersistentManager;
}
