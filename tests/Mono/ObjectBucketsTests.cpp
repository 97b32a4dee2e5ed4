/*
 * Checks how loaded objects are sorted into buckets by class and then woken bucket by bucket. Each
 * test makes probe objects, adds them to an ObjectBuckets and compares either the bucket contents
 * or the wake log, to which the probes add a record with their instance ID, mode and repair state.
 * The log is shared between tests, so the fixture clears it before and after each one. Entries
 * carry an object pointer, an instance ID and a class ID. The last tests show that waking goes by
 * the ID, so a pointer left over from a destroyed object is not used.
 */
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/Mono/MonoScript.h"
#include "tests/Mono/WakeProbes.h"

#include <gtest/gtest.h>

using namespace serializetest;

namespace
{
// Objects are remembered by instance ID and not by pointer, because some tests destroy one
// themselves and TearDown then asks for the same ID again.
class ObjectBucketsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptSerializationRuntime();
        WakeLog().clear();
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            Object::DestroyByInstanceID(id);
        // Comes after the objects are gone, so nothing recorded up to then reaches the next test.
        WakeLog().clear();
    }
    // A registered object of the class under the given instance ID (0: a fresh one).
    template <class T>
    T* Make(int32_t instanceID = 0)
    {
        // The object is created from the class ID and then cast to T without a check, so
        // T::kClassID has to belong to T itself.
        Object* object = Object::CreateByClassID(T::kClassID, instanceID, kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }
    std::vector<int32_t> WokenIDs() const
    {
        std::vector<int32_t> ids;
        for (const WakeRecord& record : WakeLog())
            ids.push_back(record.instanceID);
        return ids;
    }

    std::vector<int32_t> m_Made;
};
}

TEST_F(ObjectBucketsTest, BucketOfClass)
{
    struct Case
    {
        int classID;
        ObjectBucket bucket;
    };
    // Bodies of both physics systems share one bucket, as do game objects and transforms. A class
    // ID without a bucket of its own, such as MonoScript's or the unknown 999, ends up with the
    // assets.
    const Case cases[] = {
        {AnimatorWakeProbe::kClassID, kAnimatorBucket},
        {ScriptWakeProbe::kClassID, kScriptBucket},
        {TerrainDataWakeProbe::kClassID, kTerrainDataBucket},
        {RigidbodyWakeProbe::kClassID, kPhysicsBodyBucket},
        {50 /* Rigidbody2D, by its ID alone */, kPhysicsBodyBucket},
        {GameObjectWakeProbe::kClassID, kGameObjectBucket},
        {CanvasWakeProbe::kClassID, kCanvasBucket},
        {TransformWakeProbe::kClassID, kGameObjectBucket},
        {ManagerWakeProbe::kClassID, kManagerBucket},
        {AssetWakeProbe::kClassID, kAssetBucket},
        {MonoScript::kClassID, kAssetBucket},
        {999, kAssetBucket},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectBuckets::BucketOfClass(c.classID), c.bucket) << "class " << c.classID;
}

TEST_F(ObjectBucketsTest, EveryAddedObjectLandsInItsClassBucketInAddingOrder)
{
    // Runs of one class and changes between classes, added with and without their IDs given.
    std::vector<Object*> objects = {Make<ManagerWakeProbe>(), Make<ManagerWakeProbe>(), Make<AssetWakeProbe>(),
                                    Make<ManagerWakeProbe>(), Make<TransformWakeProbe>(), Make<AssetWakeProbe>(),
                                    Make<TransformWakeProbe>(), Make<TransformWakeProbe>()};
    ObjectBuckets buckets;
    // One list per bucket, filled in adding order, so a bucket that should stay empty is compared
    // as well.
    std::vector<int32_t> expected[kObjectBucketCount];
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Object& object = *objects[i];
        // Alternates between the two overloads. The managers at 0 and 1 go in by different ones
        // and must still end up side by side in one bucket.
        if (i % 2 == 0)
            buckets.Add(object);
        else
            buckets.Add(object, object.GetInstanceID(), object.GetClassID());
        expected[ObjectBuckets::BucketOfClass(object.GetClassID())].push_back(object.GetInstanceID());
    }
    // A class ID past the registry's is sorted all the same.
    buckets.Add(*objects[0], 7, 999);
    // The object is a manager, but the entry goes by the ID and class passed with it, so 7 is
    // expected among the assets.
    expected[kAssetBucket].push_back(7);
    for (int bucket = 0; bucket < kObjectBucketCount; ++bucket)
    {
        std::vector<int32_t> ids;
        for (const ObjectBucketEntry& entry : buckets.GetBucket(bucket))
            ids.push_back(entry.instanceID);
        EXPECT_EQ(ids, expected[bucket]) << "bucket " << bucket;
    }
}

TEST_F(ObjectBucketsTest, AddAllSortsLikeAddAndSkipsEntriesWithoutAnObject)
{
    // The array's storage becomes the game objects' bucket while that is empty; otherwise every
    // entry is copied. Either way each bucket holds its entries in the array's order.
    std::vector<Object*> objects = {Make<TransformWakeProbe>(), Make<AssetWakeProbe>(), Make<GameObjectWakeProbe>(),
                                    Make<ManagerWakeProbe>(),   Make<TransformWakeProbe>(), Make<ScriptWakeProbe>(),
                                    Make<GameObjectWakeProbe>()};
    // The first round can take over the array's storage. The second finds the game objects' bucket
    // occupied and has to copy.
    for (const bool gameObjectBucketHeld : {false, true})
    {
        ObjectBuckets buckets;
        std::vector<int32_t> expected[kObjectBucketCount];
        // Made in both rounds but added only in the second, where it must stay ahead of the
        // entries that AddAll brings.
        Object* held = Make<GameObjectWakeProbe>();
        if (gameObjectBucketHeld)
        {
            buckets.Add(*held);
            expected[kGameObjectBucket].push_back(held->GetInstanceID());
        }
        DynamicArray<ObjectBucketEntry> entries(kMemDefault);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            Object& object = *objects[i];
            entries.PushBack({&object, object.GetInstanceID(), object.GetClassID()});
            expected[ObjectBuckets::BucketOfClass(object.GetClassID())].push_back(object.GetInstanceID());
            // True for i = 1 and i = 4, so entries with the IDs 1001 and 1004 and no object follow
            // an asset and a transform. They are left out of expected because AddAll must drop
            // them.
            if (i % 3 == 1)
                entries.PushBack({nullptr, 1000 + int32_t(i), -1}); // a read that produced nothing
        }
        // Noted before the move, since entries gives up its storage in the next call.
        const ObjectBucketEntry* storage = entries.Data();
        buckets.AddAll(std::move(entries));
        for (int bucket = 0; bucket < kObjectBucketCount; ++bucket)
        {
            std::vector<int32_t> ids;
            for (const ObjectBucketEntry& entry : buckets.GetBucket(bucket))
            {
                ids.push_back(entry.instanceID);
                // When entries are sorted out within the same storage, the three fields of an
                // entry have to move together. A matching ID alone would not show that.
                EXPECT_EQ(entry.object->GetInstanceID(), entry.instanceID);
                EXPECT_EQ(entry.object->GetClassID(), entry.classID);
            }
            EXPECT_EQ(ids, expected[bucket]) << "bucket " << bucket << ", held " << gameObjectBucketHeld;
        }
        // Tells the two paths apart: the bucket's data sits at the old address when the bucket was
        // empty and elsewhere when it already held an object.
        EXPECT_EQ(buckets.GetBucket(kGameObjectBucket).Data() == storage, !gameObjectBucketHeld);
    }
}

TEST_F(ObjectBucketsTest, AwakeInOrderWakesManagersFirstAndScriptsLast)
{
    // Added in reverse of the expected order; the game object and the transform share a bucket
    // and keep the order in which they were added.
    Object* script = Make<ScriptWakeProbe>();
    Object* terrain = Make<TerrainDataWakeProbe>();
    Object* animator = Make<AnimatorWakeProbe>();
    Object* gameObject = Make<GameObjectWakeProbe>();
    Object* transform = Make<TransformWakeProbe>();
    Object* canvas = Make<CanvasWakeProbe>();
    Object* body = Make<RigidbodyWakeProbe>();
    Object* asset = Make<AssetWakeProbe>();
    Object* manager = Make<ManagerWakeProbe>();
    ObjectBuckets buckets(kMemTempAlloc);
    // Makes room for nine entries in each bucket except the managers', because any one of them
    // could receive the whole load.
    buckets.ReserveAllButFirst(9);
    for (Object* object : {script, terrain, animator, gameObject, transform, canvas, body, asset, manager})
        buckets.Add(*object);
    EXPECT_EQ(buckets.GetTotalCount(), 9u);
    // The capacity of 1 comes from adding the single manager, not from a reservation.
    EXPECT_EQ(buckets.GetBucket(kManagerBucket).Capacity(), 1u) << "the managers' bucket is not reserved";
    // This bucket also holds one object, so a capacity of nine or more can only come from the
    // reservation.
    EXPECT_GE(buckets.GetBucket(kScriptBucket).Capacity(), 9u);

    buckets.AwakeInOrder(kAfterLoadCloned);
    // Managers, assets, bodies, canvases, game objects with transforms, animators, terrain data,
    // scripts. Apart from the game object and transform pair, this is the adding order turned
    // round.
    const std::vector<int32_t> expected = {manager->GetInstanceID(),    asset->GetInstanceID(),
                                           body->GetInstanceID(),       canvas->GetInstanceID(),
                                           gameObject->GetInstanceID(), transform->GetInstanceID(),
                                           animator->GetInstanceID(),   terrain->GetInstanceID(),
                                           script->GetInstanceID()};
    EXPECT_EQ(WokenIDs(), expected);
    for (const WakeRecord& record : WakeLog())
    {
        EXPECT_EQ(record.mode, kAfterLoadCloned);
        EXPECT_FALSE(record.repaired) << "only objects from the loading thread are repaired on wake-up";
    }
    // Empties the buckets only after the wake log has been checked. The probes are still destroyed
    // by TearDown through m_Made.
    buckets.ClearAll();
    EXPECT_EQ(buckets.GetTotalCount(), 0u);
}

TEST_F(ObjectBucketsTest, ScriptsWakeByExecutionOrderThenHigherIDsFirst)
{
    MonoScript* early = CreateObjectFromCode<MonoScript>();
    MonoScript* normal = CreateObjectFromCode<MonoScript>();
    early->SetExecutionOrder(-100);
    // These two are not created through Make, so their IDs are noted by hand for TearDown.
    m_Made.push_back(early->GetInstanceID());
    m_Made.push_back(normal->GetInstanceID());
    // The IDs are fixed because the expected order depends on them.
    ScriptWakeProbe* id10 = Make<ScriptWakeProbe>(10);
    ScriptWakeProbe* id12 = Make<ScriptWakeProbe>(12);
    ScriptWakeProbe* id20 = Make<ScriptWakeProbe>(20);
    ScriptWakeProbe* scriptless = Make<ScriptWakeProbe>(14);
    id10->SetScriptInstanceID(normal->GetInstanceID());
    id12->SetScriptInstanceID(normal->GetInstanceID());
    id20->SetScriptInstanceID(early->GetInstanceID());
    // The lookup goes from the behaviour's instance ID to its script and from there to the order.
    // Where a link is missing, the result is the default of 0, as the next three lines check.
    EXPECT_EQ(ScriptExecutionOrderOf(20), -100);
    EXPECT_EQ(ScriptExecutionOrderOf(14), 0) << "no script";
    EXPECT_EQ(ScriptExecutionOrderOf(early->GetInstanceID()), 0) << "not a behaviour";
    EXPECT_EQ(ScriptExecutionOrderOf(-77777), 0) << "no object";

    ObjectBuckets buckets(kMemTempAlloc);
    // Added as 10, 20, 14, 12, which matches neither the expected order nor a plain sort by ID.
    for (Object* object : {static_cast<Object*>(id10), static_cast<Object*>(id20), static_cast<Object*>(scriptless),
                           static_cast<Object*>(id12)})
        buckets.Add(*object);
    buckets.AwakeInOrder(kAfterLoadActivated);
    // 20 comes first through its order of -100. The other three share order 0, the one without a
    // script included, and go from the higher ID to the lower: 14, 12, 10.
    EXPECT_EQ(WokenIDs(), (std::vector<int32_t>{20, 14, 12, 10}));
}

TEST_F(ObjectBucketsTest, SortAndAwakeAllWakesEachBucketByAscendingID)
{
    Make<AssetWakeProbe>(40);
    Make<AssetWakeProbe>(30);
    Make<ManagerWakeProbe>(50);
    Make<GameObjectWakeProbe>(24);
    Make<TransformWakeProbe>(22);
    ObjectBuckets buckets(kMemTempAlloc);
    // Mixes classes and IDs so that neither adding order nor a sort across all buckets gives the
    // expected result.
    for (int32_t id : {40, 22, 30, 24, 50})
        buckets.Add(*Object::FindByInstanceIDUnlocked(id));
    buckets.SortAndAwakeAll(kAfterLoadReadOnLoadingThread);
    // Buckets still come first: the manager 50 wakes before the assets 30 and 40, and the game
    // objects' bucket with 22 and 24 comes last despite its low IDs. Within a bucket the IDs
    // ascend.
    EXPECT_EQ(WokenIDs(), (std::vector<int32_t>{50, 30, 40, 22, 24}));
    for (const WakeRecord& record : WakeLog())
        EXPECT_TRUE(record.repaired) << "read on the loading thread: repaired before it wakes";
}

TEST_F(ObjectBucketsTest, EntriesAreLookedUpWhenWokenAndRegisteredInBulk)
{
    // Unregistered objects, as the loading thread leaves them.
    Object* first = Object::CreateByClassID(AssetWakeProbe::kClassID, 60, kMemBaseObject, kCreateObjectFromNonMainThread);
    Object* second = Object::CreateByClassID(AssetWakeProbe::kClassID, 62, kMemBaseObject, kCreateObjectFromNonMainThread);
    ObjectBuckets buckets(kMemTempAlloc);
    buckets.Add(*first);
    buckets.Add(*second);
    // Objects created for a non-main thread are not yet in the instance ID map. The lookups below
    // and the wake-up, which goes by ID, need this step first.
    buckets.RegisterAllInstanceIDs();
    // Set by hand because Make was not used. ID 60 is destroyed below and again in TearDown, which
    // is harmless for an ID that names nothing.
    m_Made = {60, 62};
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(60), first);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(62), second);

    // An entry destroyed before its turn is skipped, not woken through a dangling pointer.
    Object::DestroyByInstanceID(60);
    buckets.SortAndAwake(kAssetBucket, kAfterLoadReadOnLoadingThread);
    EXPECT_EQ(WokenIDs(), std::vector<int32_t>{62});
}

TEST_F(ObjectBucketsTest, AnEntryWakesWhatTheMapHoldsUnderItsIDAtItsTurn)
{
    // Unregistered objects, as the loading thread leaves them, registered as a batch.
    const auto makeUnregistered = [](int32_t instanceID) {
        // Created without an entry in the instance ID map, which is what lets two objects carry ID
        // 74 at the same time further down.
        return Object::CreateByClassID(AssetWakeProbe::kClassID, instanceID, kMemBaseObject,
                                       kCreateObjectFromNonMainThread);
    };
    Object* kept = makeUnregistered(70);
    Object* destroyed = makeUnregistered(72);
    Object* replaced = makeUnregistered(74);
    ObjectBuckets buckets(kMemTempAlloc);
    for (Object* object : {kept, destroyed, replaced})
        buckets.Add(*object);
    // Runs before the successor exists, so at this point ID 74 leads to the object in the entry.
    buckets.RegisterAllInstanceIDs();
    // By the time TearDown runs, 74 names the successor, so that one is destroyed there.
    m_Made = {70, 72, 74};
    // Made while the entry's object still lives, so it cannot take over its address.
    Object* successor = makeUnregistered(74);
    Object::DestroyByInstanceID(72);
    Object::DestroyByInstanceID(74);
    // Registration changes the shared instance ID map, so it is done with the object mutex held.
    // It follows the destruction of the old 74, which frees the ID for the successor.
    LockObjectMutex();
    Object::RegisterInstanceIDUnlocked(successor);
    UnlockObjectMutex();
    // Without this the wake-up below would have nothing to find under 74, and the result would say
    // nothing about replaced entries.
    ASSERT_EQ(Object::FindByInstanceIDUnlocked(74), successor);

    // The destroyed entry is skipped and the replaced one's ID wakes its successor, never the
    // entry's own (freed) object.
    buckets.SortAndAwake(kAssetBucket, kAfterLoadReadOnLoadingThread);
    EXPECT_EQ(WokenIDs(), (std::vector<int32_t>{70, 74}));
    for (const WakeRecord& record : WakeLog())
        EXPECT_TRUE(record.repaired);
}
