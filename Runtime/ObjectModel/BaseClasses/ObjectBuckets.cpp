#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseClasses/WakeGuess.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

thread_local NextWokenEntry t_NextWokenEntry;

namespace
{
constexpr int kAnimatorClassID = 95;
constexpr int kTerrainDataClassID = 156;
constexpr int kRigidbody2DClassID = 50;
constexpr int kRigidbodyClassID = 54;
constexpr int kCanvasClassID = 223;

// The live object, else (for a positive ID) the one read now; guess is the object likely live
// under the ID, for the lookup to start on (see FindByInstanceIDGuessing).
Object* FindOrReadOnMainThread(int32_t instanceID, Object* guess = nullptr)
{
    Object* object = FindByInstanceIDGuessing(instanceID, guess);
    return object != nullptr ? object : LoadPersistentObject(instanceID);
}

// How many entries ahead a walk of a bucket fetches the object it will visit: the objects were
// written long before, and each visit would otherwise wait for memory. Prefetching an address
// never faults, so a stale pointer costs nothing.
constexpr ptrdiff_t kPrefetchDistance = 8;
// A wake-up reads and repairs most of an object's fields, not only its first line.
constexpr size_t kPrefetchedObjectBytes = 256;

void PrefetchObjectAhead(const ObjectBucketEntry* entry, const ObjectBucketEntry* end)
{
    if (end - entry <= kPrefetchDistance)
        return;
    // As addresses, not pointers into the object: the lines may lie past its end.
    const uintptr_t object = reinterpret_cast<uintptr_t>(entry[kPrefetchDistance].object);
    for (uintptr_t offset = 0; offset < kPrefetchedObjectBytes; offset += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(object + offset));
}

// Each entry is looked up by its ID when it is woken: an earlier wake-up may have destroyed it (the
// entry's object is nearly always what the map still holds, and the wake-up starts on it).
void AwakeEntries(const ObjectBucketEntry* begin, const ObjectBucketEntry* end, int mode)
{
    // A wake-up may wake a batch of its own.
    const NextWokenEntry outer = t_NextWokenEntry;
    for (const ObjectBucketEntry* entry = begin; entry != end; ++entry)
    {
        PrefetchObjectAhead(entry, end);
        t_NextWokenEntry =
            entry + 1 != end ? NextWokenEntry{entry[1].instanceID, entry[1].object} : NextWokenEntry{};
        if (Object* object = FindOrReadOnMainThread(entry->instanceID, entry->object))
            WakeLoadedObject(*object, mode);
    }
    t_NextWokenEntry = outer;
}

bool LessByInstanceID(const ObjectBucketEntry& a, const ObjectBucketEntry& b)
{
    return a.instanceID < b.instanceID;
}

// A behaviour's entry with its execution order.
struct OrderedScript
{
    int32_t order;
    ObjectBucketEntry entry;
};

bool LessByExecutionOrder(const OrderedScript& a, const OrderedScript& b)
{
    if (a.order != b.order)
        return a.order < b.order;
    return a.entry.instanceID > b.entry.instanceID;
}

// Each behaviour's order is looked up once, not at every comparison the sort makes (an instance-ID
// lookup and a hook call each, twice per comparison). The order is total, so the result is the same.
void SortByExecutionOrder(DynamicArray<ObjectBucketEntry>& scripts)
{
    std::vector<OrderedScript> ordered;
    ordered.reserve(scripts.Size());
    for (const ObjectBucketEntry& entry : scripts)
        ordered.push_back({ScriptExecutionOrderOf(entry.instanceID), entry});
    std::sort(ordered.begin(), ordered.end(), LessByExecutionOrder);
    for (uint32_t i = 0; i < scripts.Size(); ++i)
        scripts[i] = ordered[i].entry;
}
}

ObjectBuckets::ObjectBuckets(MemoryLabel label)
{
    std::fill(std::begin(m_BucketOfClass), std::end(m_BucketOfClass), int8_t(-1));
    for (DynamicArray<ObjectBucketEntry>& bucket : m_Buckets)
        bucket.SetLabel(label);
}

ObjectBucket ObjectBuckets::BucketOfClass(int classID)
{
    if (classID == kAnimatorClassID)
        return kAnimatorBucket;
    if (classID == kMonoBehaviourClassID)
        return kScriptBucket;
    if (classID == kTerrainDataClassID)
        return kTerrainDataBucket;
    if (classID == kRigidbody2DClassID || classID == kRigidbodyClassID)
        return kPhysicsBodyBucket;
    if (classID == GameObject::kClassID)
        return kGameObjectBucket;
    if (classID == kCanvasClassID)
        return kCanvasBucket;
    if (IsDerivedFromClassID(classID, Component::kClassID))
        return kGameObjectBucket;
    if (IsDerivedFromClassID(classID, GameManager::kClassID))
        return kManagerBucket;
    return kAssetBucket;
}

void ObjectBuckets::Add(Object& object)
{
    // Objects read on the loading thread carry their class ID before they enter the map.
    const int classID = object.GetClassID();
    Add(object, object.GetInstanceID(), classID);
}

inline ObjectBucket ObjectBuckets::CachedBucketOfClass(int classID)
{
    if (classID < 0 || classID >= kClassCount)
        return BucketOfClass(classID);
    if (m_BucketOfClass[classID] < 0)
        m_BucketOfClass[classID] = int8_t(BucketOfClass(classID));
    return ObjectBucket(m_BucketOfClass[classID]);
}

void ObjectBuckets::Add(Object& object, int32_t instanceID, int classID)
{
    m_Buckets[CachedBucketOfClass(classID)].PushBack({&object, instanceID, classID});
}

void ObjectBuckets::AddAll(DynamicArray<ObjectBucketEntry>&& entries)
{
    DynamicArray<ObjectBucketEntry>& adopting = m_Buckets[kGameObjectBucket];
    const bool adopt = adopting.Empty() && entries.OwnsStorage();
    for (int bucket = kManagerBucket + 1; bucket < kObjectBucketCount; ++bucket)
        if (!adopt || bucket != kGameObjectBucket)
            m_Buckets[bucket].Reserve(entries.Size());
    // The adopted bucket's entries move towards the front of the array, never past one not yet seen.
    uint32_t kept = 0;
    for (const ObjectBucketEntry& entry : entries)
    {
        if (entry.object == nullptr)
            continue;
        const ObjectBucket bucket = CachedBucketOfClass(entry.classID);
        if (adopt && bucket == kGameObjectBucket)
            entries[kept++] = entry;
        else
            m_Buckets[bucket].PushBack(entry);
    }
    if (!adopt)
        return entries.ClearAndRelease();
    entries.Resize(kept);
    adopting = std::move(entries);
}

void ObjectBuckets::ReserveAllButFirst(uint32_t count)
{
    for (int bucket = kManagerBucket + 1; bucket < kObjectBucketCount; ++bucket)
        m_Buckets[bucket].Reserve(count);
}

void ObjectBuckets::RegisterAllInstanceIDs()
{
    // The entries carry the objects' IDs: the objects are first visited when they wake. Each
    // bucket goes to the map as one run, but for entries without a usable ID or object, which are
    // registered on their own and in their turn (the map then says what is wrong or refuses them).
    LockObjectMutex();
    if (!m_HoldsActiveLists && !m_Buckets[kGameObjectBucket].Empty())
    {
        m_HoldsActiveLists = true;
        HoldActiveListsInexactForBatch();
    }
    for (const DynamicArray<ObjectBucketEntry>& bucket : m_Buckets)
    {
        const ObjectBucketEntry* entries = bucket.begin();
        const size_t count = bucket.Size();
        for (size_t runStart = 0; runStart < count;)
        {
            size_t runEnd = runStart;
            while (runEnd < count && g_InstanceIDMap != nullptr && entries[runEnd].instanceID != 0 &&
                   !IsReservedInstanceIDKey(entries[runEnd].instanceID) && entries[runEnd].object != nullptr)
                ++runEnd;
            if (runEnd != runStart)
                g_InstanceIDMap->InsertEach(runEnd - runStart, [&](size_t i) -> InstanceIDBucket {
                    const ObjectBucketEntry& entry = entries[runStart + i];
                    return {entry.instanceID, entry.object};
                });
            if (runEnd < count)
                Object::RegisterInstanceIDUnlocked(entries[runEnd].object, entries[runEnd].instanceID);
            runStart = runEnd + 1;
        }
    }
    // The batch's lists were read unregistered, uncounted: one count for them all.
    NoteComponentSearchEdit();
    UnlockObjectMutex();
}

void ObjectBuckets::SortAndAwake(int bucket, int mode)
{
    DynamicArray<ObjectBucketEntry>& entries = m_Buckets[bucket];
    // A file's objects arrive in ID order.
    if (!std::is_sorted(entries.begin(), entries.end(), LessByInstanceID))
        std::sort(entries.begin(), entries.end(), LessByInstanceID);
    AwakeEntries(entries.begin(), entries.end(), mode);
    ReleaseActiveListsOnceWoken(bucket);
}

void ObjectBuckets::ReleaseActiveListsOnceWoken(int bucket)
{
    if (bucket != kGameObjectBucket || !m_HoldsActiveLists)
        return;
    m_HoldsActiveLists = false;
    ReleaseActiveListsHoldOfBatch();
}

void ObjectBuckets::SortAndAwakeAll(int mode)
{
    for (int bucket = 0; bucket < kObjectBucketCount; ++bucket)
        SortAndAwake(bucket, mode);
}

void ObjectBuckets::AwakeInOrder(int mode)
{
    for (int bucket = 0; bucket < kScriptBucket; ++bucket)
    {
        AwakeEntries(m_Buckets[bucket].begin(), m_Buckets[bucket].end(), mode);
        ReleaseActiveListsOnceWoken(bucket);
    }
    DynamicArray<ObjectBucketEntry>& scripts = m_Buckets[kScriptBucket];
    SortByExecutionOrder(scripts);
    AwakeEntries(scripts.begin(), scripts.end(), mode);
}

void ObjectBuckets::Clear(int bucket)
{
    m_Buckets[bucket].ClearAndRelease();
}

void ObjectBuckets::ClearAll()
{
    for (int bucket = 0; bucket < kObjectBucketCount; ++bucket)
        Clear(bucket);
}

uint32_t ObjectBuckets::GetTotalCount() const
{
    uint32_t count = 0;
    for (const DynamicArray<ObjectBucketEntry>& bucket : m_Buckets)
        count += bucket.Size();
    return count;
}

void WakeLoadedObject(Object& object, int mode)
{
    if (mode == kAfterLoadReadOnLoadingThread)
        object.CheckConsistency();
    object.AfterLoad(mode);
}

int32_t ScriptExecutionOrderOf(int32_t instanceID)
{
    Component* behaviour = DynamicCastToMonoBehaviour(FindOrReadOnMainThread(instanceID));
    auto executionOrderOf = GetScriptComponentHooks().executionOrderOf;
    return behaviour != nullptr && executionOrderOf != nullptr ? executionOrderOf(*behaviour) : 0;
}
