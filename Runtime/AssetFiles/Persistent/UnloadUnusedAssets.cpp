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

#include <chrono>
#include <vector>

namespace
{
const int kGameObjectClassID = 1;
const int kTransformClassID = 4;
const int kAssetBundleClassID = 142;
// Options of the collector's remap transfer, handed on to the class routines.
const uint32_t kCollectorTransferOptions = 0x2002000;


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

// Scene game objects and transforms are neither kept by the collector nor ever unloaded by it:
// the candidates are every other live object.
bool IsCandidate(const Object& object)
{
    const int classID = object.GetCachedClassID();
    return object.IsPersistent() || (classID != kGameObjectClassID && classID != kTransformClassID);
}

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
        m_Transfer.SetFunctor(&m_Functor);
    }
    // A pass left early (a class's transfer threw) leaves no object marked.
    ~UnusedAssetCollector() { ClearMarks(); }

    void FindLiveObjects();
    void MarkObjects();
    void DeleteObjects(size_t liveCountBefore);

    void MarkInstanceID(int32_t instanceID) { MarkObject(Object::FindByInstanceIDUnlocked(instanceID)); }
    // Marks with the object's own temporary flag, which no pass leaves set: a reference found is
    // marked through the instance-ID map's one lookup, with no index of the candidates to build.
    void MarkObject(Object* object)
    {
        if (object == nullptr || object->GetTemporaryFlag() || !IsCandidate(*object))
            return;
        object->SetTemporaryFlag(true);
        m_MarkedObjects.push_back(object);
        if (!IsLeafClass(object->GetCachedClassID()))
            m_MarkStack.push_back(object);
    }

private:
    void ClearMarks();

    std::vector<Object*> m_Objects; // the candidates, in the map's walk order
    std::vector<Object*> m_MarkStack;
    // Every object marked, a candidate found after the walk included, for the flags' clearing.
    std::vector<Object*> m_MarkedObjects;
    PPtrRemapTransfer m_Transfer;
    GenericSlowGarbageCollector m_Functor;
};

int32_t GenericSlowGarbageCollector::MapInstanceID(int32_t instanceID, uint32_t)
{
    m_State.MarkInstanceID(instanceID);
    return instanceID;
}

void UnusedAssetCollector::ClearMarks()
{
    // Before any object goes: every marked one is still live.
    for (Object* object : m_MarkedObjects)
        object->SetTemporaryFlag(false);
    m_MarkedObjects.clear();
}

void UnusedAssetCollector::FindLiveObjects()
{
    m_Objects.reserve(Object::CountLiveObjects());
    Object::FindObjectsOfClassID(Object::kClassID, &m_Objects, false);
    m_MarkStack.reserve(m_Objects.size());
    m_MarkedObjects.reserve(m_Objects.size());

    size_t i = 0;
    while (i < m_Objects.size())
    {
        Object* object = m_Objects[i];
        const int classID = object->GetCachedClassID();
        const bool persistent = object->IsPersistent();
        if (!IsCandidate(*object))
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
            MarkObject(object);
        ++i;
    }
}

void UnusedAssetCollector::MarkObjects()
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        MarkObject(GetGameManagerBySlot(slot));
    while (!m_MarkStack.empty())
    {
        Object* object = m_MarkStack.back();
        m_MarkStack.pop_back();
        // Every class reports its references through its own remap routine: game objects their
        // components, components their game object, transforms their parent and children.
        object->VirtualTransfer(m_Transfer);
    }
}

void UnusedAssetCollector::DeleteObjects(size_t liveCountBefore)
{
    if (Object::CountLiveObjects() != liveCountBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    std::vector<int32_t> unused;
    for (Object* object : m_Objects)
    {
        if (!object->GetTemporaryFlag())
            unused.push_back(object->GetInstanceID());
    }
    ClearMarks();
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
    // The marks are the objects' own flags: no mapping of the candidates is made.
    const Clock::time_point mapped = found;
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
