#include "Runtime/AssetFiles/Persistent/UnloadUnusedAssets.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <sparsehash/dense_hash_map>

#include <chrono>
#include <vector>

namespace
{
const int kGameObjectClassID = 1;
const int kTransformClassID = 4;
const int kAssetBundleClassID = 142;
// Below this largest candidate ID a direct table indexes positive IDs instead of the hash map.
const int32_t kDirectIndexLimit = 64000;
// Options of the collector's remap transfer, handed on to the class routines.
const uint32_t kCollectorTransferOptions = 0x2002000;

const uint32_t kClassIDMask = 0xFFF;
const uint32_t kMarkedBit = 1u << 29;
const uint32_t kPersistentBit = 1u << 30;

// Kept when marked, but nothing is kept alive through them.
bool IsLeafClass(int classID)
{
    switch (classID)
    {
    case 27:  // Texture
    case 28:  // Texture2D
    case 43:  // Mesh
    case 78:  // TagManager
    case 84:  // RenderTexture
    case 89:  // Cubemap
    case 94:  // ScriptMapper
    case 115: // MonoScript
    case 117: // Texture3D
    case 142: // AssetBundle
    case 147: // ResourceManager
    case 149: // NetworkManager
    case 150: // PreloadData
    case 158: // WebCamTexture
    case 171: // SparseTexture
        return true;
    default:
        return false;
    }
}

using Clock = std::chrono::steady_clock;

float ElapsedMilliseconds(Clock::time_point from, Clock::time_point to)
{
    const double seconds = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count()) * 1e-9;
    return static_cast<float>(seconds) * 1000.0f;
}

struct CollectedObject
{
    Object* object;
    uint32_t word; // class ID in bits 0-11, marked bit 29, persistent bit 30
};

class UnusedAssetCollector;

// Reports every reference of a traversed object to the collection.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(UnusedAssetCollector& state) : m_State(state) {}
    virtual ~GenericSlowGarbageCollector() = default;
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    UnusedAssetCollector& m_State;
};

class UnusedAssetCollector
{
public:
    UnusedAssetCollector() : m_Transfer(kCollectorTransferOptions, false), m_Functor(*this)
    {
        m_IndexMap.set_empty_key(-1);
        m_IndexMap.set_deleted_key(-2);
        m_Transfer.SetFunctor(&m_Functor);
    }

    void FindLiveObjects();
    void CreateObjectMapping();
    void MarkObjects();
    void DeleteObjects(size_t liveCountBefore);

    void MarkInstanceID(int32_t instanceID);
    void MarkObject(Object* object)
    {
        if (object != nullptr)
            MarkInstanceID(object->GetInstanceID());
    }

private:
    void MarkIndex(int index);
    void ProcessObject(int index);
    int FindIndex(int32_t instanceID) const;
    static int ClassOf(const CollectedObject& entry) { return static_cast<int>(entry.word & kClassIDMask); }

    google::dense_hash_map<int32_t, int32_t, InstanceIDHash> m_IndexMap;
    std::vector<int32_t> m_DirectIndex;
    std::vector<CollectedObject> m_Objects;
    std::vector<int32_t> m_MarkStack;
    PPtrRemapTransfer m_Transfer;
    GenericSlowGarbageCollector m_Functor;
};

int32_t GenericSlowGarbageCollector::MapInstanceID(int32_t instanceID, uint32_t)
{
    m_State.MarkInstanceID(instanceID);
    return instanceID;
}

void UnusedAssetCollector::MarkIndex(int index)
{
    CollectedObject& entry = m_Objects[static_cast<size_t>(index)];
    if ((entry.word & kMarkedBit) != 0)
        return;
    entry.word |= kMarkedBit;
    if (!IsLeafClass(ClassOf(entry)))
        m_MarkStack.push_back(index);
}

void UnusedAssetCollector::FindLiveObjects()
{
    std::vector<Object*> live;
    live.reserve(Object::CountLiveObjects());
    Object::FindObjectsOfClassID(Object::kClassID, &live, false);
    m_Objects.reserve(live.size());
    for (Object* object : live)
    {
        const uint32_t word = (static_cast<uint32_t>(object->GetCachedClassID()) & kClassIDMask) |
                              (object->IsPersistent() ? kPersistentBit : 0);
        m_Objects.push_back({object, word});
    }
    m_MarkStack.reserve(m_Objects.size());

    size_t i = 0;
    while (i < m_Objects.size())
    {
        Object* object = m_Objects[i].object;
        const int classID = ClassOf(m_Objects[i]);
        const bool persistent = object->IsPersistent();
        // Scene game objects and transforms are neither kept by the collector nor ever unloaded by it.
        if (!persistent && (classID == kGameObjectClassID || classID == kTransformClassID))
        {
            m_Objects[i] = m_Objects.back();
            m_Objects.pop_back();
            continue;
        }
        bool root;
        if (!persistent && classID == kMonoBehaviourClassID)
            root = static_cast<Component*>(object)->GetGameObjectPtr() != nullptr ||
                   (object->GetHideFlags() & kDontSave) != 0;
        else if (!persistent && IsDerivedFromClassID(classID, Component::kClassID))
            root = true;
        else if (classID == kAssetBundleClassID)
            root = true;
        else
            root = (object->GetHideFlags() & kDontSave) != 0;
        if (root)
            MarkIndex(static_cast<int>(i));
        ++i;
    }
}

void UnusedAssetCollector::CreateObjectMapping()
{
    int32_t largest = 0;
    size_t unmarked = 0;
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        if ((m_Objects[i].word & kMarkedBit) != 0)
            continue;
        ++unmarked;
        const int32_t id = m_Objects[i].object->GetInstanceID();
        if (id < 1)
            m_IndexMap[id] = static_cast<int32_t>(i);
        else if (id > largest)
            largest = id;
    }
    const bool direct = largest < kDirectIndexLimit;
    // Sized once: a level's objects take fresh IDs at every load, so the table soon outgrows the
    // direct range and would otherwise grow step by step over a thousand candidates.
    if (direct)
        m_DirectIndex.assign(static_cast<size_t>(largest) + 1, -1);
    else
        m_IndexMap.resize(unmarked);
    for (size_t i = 0; i < m_Objects.size(); ++i)
    {
        const int32_t id = m_Objects[i].object->GetInstanceID();
        if ((m_Objects[i].word & kMarkedBit) != 0 || id < 1)
            continue;
        if (direct)
            m_DirectIndex[static_cast<size_t>(id)] = static_cast<int32_t>(i);
        else
            m_IndexMap[id] = static_cast<int32_t>(i);
    }
}

int UnusedAssetCollector::FindIndex(int32_t instanceID) const
{
    if (instanceID == 0)
        return -1;
    if (instanceID > 0 && !m_DirectIndex.empty())
        return static_cast<size_t>(instanceID) < m_DirectIndex.size() ? m_DirectIndex[static_cast<size_t>(instanceID)] : -1;
    auto found = m_IndexMap.find(instanceID);
    return found != m_IndexMap.end() ? found->second : -1;
}

void UnusedAssetCollector::MarkInstanceID(int32_t instanceID)
{
    const int index = FindIndex(instanceID);
    if (index >= 0)
        MarkIndex(index);
}

void UnusedAssetCollector::ProcessObject(int index)
{
    // Every class reports its references through its own remap routine: game objects their
    // components, components their game object, transforms their parent and children.
    m_Objects[static_cast<size_t>(index)].object->VirtualTransfer(m_Transfer);
}

void UnusedAssetCollector::MarkObjects()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        MarkObject(GetGameManagerBySlot(slot));
    while (!m_MarkStack.empty())
    {
        const int index = m_MarkStack.back();
        m_MarkStack.pop_back();
        ProcessObject(index);
    }
}

void UnusedAssetCollector::DeleteObjects(size_t liveCountBefore)
{
    if (Object::CountLiveObjects() != liveCountBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    std::vector<int32_t> unused;
    for (const CollectedObject& entry : m_Objects)
    {
        if ((entry.word & kMarkedBit) == 0)
            unused.push_back(entry.object->GetInstanceID());
    }
    DestroyObjectsByInstanceID(unused.data(), static_cast<int>(unused.size()));
}
}

void DestroyObjectsByInstanceID(const int32_t* instanceIDs, int count)
{
    LockObjectMutex();
    for (int i = 0; i < count; ++i)
        Object::DeleteUnlocked(Object::FindByInstanceIDUnlocked(instanceIDs[i]));
    UnlockObjectMutex();
}

void CollectAndUnloadUnusedAssets(bool)
{
    const Clock::time_point start = Clock::now();
    // The map's own count: every entry holds an object, so no walk of them is needed to count.
    const size_t liveBefore = Object::CountLiveObjects();
    UnusedAssetCollector collector;
    collector.FindLiveObjects();
    const Clock::time_point found = Clock::now();
    collector.CreateObjectMapping();
    const Clock::time_point mapped = Clock::now();
    collector.MarkObjects();
    const Clock::time_point marked = Clock::now();
    collector.DeleteObjects(liveBefore);
    const Clock::time_point deleted = Clock::now();

    if (PersistentManager* persistent = GetPersistentManager())
        persistent->CloseUnusedStreams();
    const Clock::time_point end = Clock::now();
    const size_t liveAfter = Object::CountLiveObjects();
    LogPrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", int(liveBefore) - int(liveAfter),
              int(liveAfter));
    LogPrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
              static_cast<double>(ElapsedMilliseconds(start, end)), static_cast<double>(ElapsedMilliseconds(start, found)),
              static_cast<double>(ElapsedMilliseconds(found, mapped)), static_cast<double>(ElapsedMilliseconds(mapped, marked)),
              static_cast<double>(ElapsedMilliseconds(marked, deleted)));
}
