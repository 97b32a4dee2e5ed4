#pragma once
// The order in which a batch of new objects (read from files, cloned, or activated with their game
// object) is registered and woken: eight buckets by class, so that managers wake before assets,
// assets before physics bodies, canvases and game objects, and scripts last in their script
// execution order.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

// After-load modes: how an object came to be.
enum AfterLoadMode
{
    kAfterLoadFromCode = 0,
    kAfterLoadReadOnMainThread = 1,
    kAfterLoadReadOnLoadingThread = 3,
    kAfterLoadCloned = 4,
    kAfterLoadActivated = 8,
};

struct ObjectBucketEntry
{
    Object* object;
    int32_t instanceID;
    int32_t classID;
};

enum ObjectBucket
{
    kManagerBucket = 0,
    kAssetBucket = 1,
    kPhysicsBodyBucket = 2,
    kCanvasBucket = 3,
    kGameObjectBucket = 4,
    kAnimatorBucket = 5,
    kTerrainDataBucket = 6,
    kScriptBucket = 7,
    kObjectBucketCount = 8,
};

class ObjectBuckets
{
public:
    explicit ObjectBuckets(MemoryLabel label = kMemTempAlloc);
    // Not copied: a copy would release the batch's hold on the active lists twice.
    ObjectBuckets(const ObjectBuckets&) = delete;
    ObjectBuckets& operator=(const ObjectBuckets&) = delete;

    static ObjectBucket BucketOfClass(int classID);

    // Appends the object, its instance ID and class ID to the bucket of its class.
    void Add(Object& object);
    // The same with the object's instance ID and class ID known: the object is not visited.
    void Add(Object& object, int32_t instanceID, int classID);
    // Adds each entry with an object, in order, as Add does; entries without one are skipped. The
    // array becomes the game objects' bucket when that is empty, its other entries moved out: a
    // batch is mostly game objects and their components, which then stay where they were written.
    void AddAll(DynamicArray<ObjectBucketEntry>&& entries);
    // Room for count entries in each bucket but the managers'.
    void ReserveAllButFirst(uint32_t count);
    // Under the object mutex, enters every object in the instance-ID map under its entry's ID,
    // buckets in order. The broadcast then walks the live objects until the game objects' bucket
    // is woken, which relinks them in the active lists.
    void RegisterAllInstanceIDs();
    // One bucket by ascending instance ID.
    void SortAndAwake(int bucket, int mode);
    void SortAndAwakeAll(int mode);
    // Buckets 0 to 6 in insertion order, then the scripts by execution order (higher IDs first
    // among equals).
    void AwakeInOrder(int mode);
    void Clear(int bucket);
    void ClearAll();

    const DynamicArray<ObjectBucketEntry>& GetBucket(int bucket) const { return m_Buckets[bucket]; }
    uint32_t GetTotalCount() const;

private:
    ObjectBucket CachedBucketOfClass(int classID);
    void ReleaseActiveListsOnceWoken(int bucket);

    DynamicArray<ObjectBucketEntry> m_Buckets[kObjectBucketCount];
    // BucketOfClass of each class ID below kClassCount once asked, -1 before: a batch holds few classes.
    int8_t m_BucketOfClass[kClassCount];
    // Registered game objects not yet woken hold the active lists inexact, once for the batch; a
    // batch never woken keeps its hold, as its game objects stay off the lists.
    bool m_HoldsActiveLists = false;
};

// Wakes one loaded object. Objects read on the loading thread are repaired here, on the main
// thread, since repairs may touch other objects.
void WakeLoadedObject(Object& object, int mode);

// The execution order of a script behaviour's script (ScriptComponentHooks); 0 for anything else
// or a missing script.
int32_t ScriptExecutionOrderOf(int32_t instanceID);
