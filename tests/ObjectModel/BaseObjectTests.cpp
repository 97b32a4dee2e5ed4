/*
 * Exercises the life of engine objects: creation by class ID, registration in the instance ID map,
 * lookup, casting, event callbacks and destruction. The map, the counter for fresh IDs and the set
 * of live objects are shared by the whole process, so the tests use explicit IDs that do not
 * overlap and delete what they make. Objects made in the non-main-thread mode stay out of the map
 * until a separate registration call, while the other modes register at creation. Event callbacks
 * run newest first, and destruction raises them too, so a callback's user data must outlive the
 * object it is registered on.
 */
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include "Runtime/ObjectModel/BaseClasses/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ObjectModel/BaseObjectTestFixture.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using BaseObjectTest = ovrintest::BaseObjectFixture;

// Fresh IDs go down in steps of 2: three objects get -12, -14 and -16, the counter is then pushed
// down, and the next two get -10002 and -10004. The child reports through its exit code, 0 for a
// match, because a failed expectation inside it would not reach the parent process.
TEST_F(BaseObjectTest, FreshInstanceIDsStepDownFromMinusTwelveAndJumpBelowMinusTenThousand)
{
    // This style runs the test binary again for the child instead of only forking, so the child
    // does not inherit a counter that other tests have moved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so that no earlier test has taken IDs from the counter.
    EXPECT_EXIT(
        {
            ovrintest::StartEngineForTests();
            std::vector<int> ids;
            for (int i = 0; i < 3; ++i)
                ids.push_back(Make(EditorExtension::kClassID)->GetInstanceID());
            Object::EnsureInstanceIDCounterBelow();
            ids.push_back(Make(EditorExtension::kClassID)->GetInstanceID());
            Object::EnsureInstanceIDCounterBelow(); // already below: no effect
            ids.push_back(Make(EditorExtension::kClassID)->GetInstanceID());
            _exit(ids == std::vector<int>{-12, -14, -16, -10002, -10004} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BaseObjectTest, CreationModesRegisterAsTheySay)
{
    // Mode 1 with a given ID: not in the map until the loading path registers it.
    Object* loaded = Object::CreateByClassID(Transform::kClassID, 5000, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 5000);
    EXPECT_EQ(loaded->GetCachedClassID(), Transform::kClassID);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5000), nullptr);
    // This variant is called without the object mutex held, unlike RegisterInstanceIDUnlocked,
    // which the next test calls between lock and unlock.
    Object::RegisterInstanceIDLocked(loaded);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5000), loaded);

    // Mode 2: the caller holds the object mutex.
    LockObjectMutex();
    Object* underLock = Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    UnlockObjectMutex();
    // Passing 0 asked for a generated ID, so the lookup has to use the one the object reports.
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(underLock->GetInstanceID()), underLock);

    // Mode 0 with a given ID.
    Object* given = Object::CreateByClassID(Transform::kClassID, 5002, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5002), given);

    // Deleting all three also frees their IDs in the shared map for whatever runs later in this
    // process.
    for (Object* object : {loaded, underLock, given})
        Object::DeleteObject(object);
}

TEST_F(BaseObjectTest, LoadedObjectsRegisterUnderTheIDTheirBatchRecorded)
{
    // As a batch of loaded objects registers them: by the ID kept beside each, under the lock.
    Object* first = Object::CreateByClassID(Transform::kClassID, 5004, kMemBaseObject, kCreateObjectFromNonMainThread);
    // Two objects can carry the same ID here because this mode leaves the map alone; the conflict
    // only arises at registration.
    Object* second = Object::CreateByClassID(Transform::kClassID, 5004, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    LockObjectMutex();
    Object::RegisterInstanceIDUnlocked(first, 5004);
    Object::RegisterInstanceIDUnlocked(second, 5004); // an ID taken keeps its object
    UnlockObjectMutex();
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5004), first);
    EXPECT_EQ(first->GetCachedClassID(), Transform::kClassID);
    EXPECT_TRUE(first->IsDerivedFrom<Transform>());

    // Removing the holder frees 5004, so the object that was refused before can now be registered
    // under it.
    Object::DeleteObject(first);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5004), nullptr);
    LockObjectMutex();
    Object::RegisterInstanceIDUnlocked(second, 5004);
    UnlockObjectMutex();
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5004), second);
    Object::DeleteObject(second);
}

TEST_F(BaseObjectTest, ABatchRegistersItsEntriesInTheirTurn)
{
    // Entries of one bucket: an entry without a usable ID is registered by its object's own ID, in
    // its place among the others, so the first of two claims on an ID keeps it either way.
    Object* made[5];
    // The index modulo 3 gives the IDs 5100, 5102, 5104, 5100, 5102, so objects 0 and 3 share one
    // ID and objects 1 and 4 another.
    for (int i = 0; i < 5; ++i)
        made[i] = Object::CreateByClassID(Transform::kClassID, 5100 + 2 * (i % 3), kMemBaseObject,
                                          kCreateObjectFromNonMainThread);
    ObjectBuckets buckets(kMemTempAlloc);
    // The order of these calls is the order of the claims, so moving one can change which object
    // wins an ID.
    buckets.Add(*made[0], 5100, Transform::kClassID);
    buckets.Add(*made[3], 0, Transform::kClassID); // its own ID, 5100, is claimed first above
    buckets.Add(*made[4], 0, Transform::kClassID); // first to claim 5102
    buckets.Add(*made[1], 5102, Transform::kClassID);
    buckets.Add(*made[2], kInstanceIDMapDeletedKey, Transform::kClassID); // its own ID, 5104
    // Object 0 takes 5100 and object 3 is refused; object 4 takes 5102 through its own ID, so
    // object 1 is refused although its entry names 5102; object 2 takes 5104. If entries without a
    // usable ID were left to a second round, object 1 would win 5102 instead.
    buckets.RegisterAllInstanceIDs();
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5100), made[0]);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5102), made[4]);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(5104), made[2]);
    // The refused objects 1 and 3 cannot be found by ID, so the array is what still reaches them
    // for deletion.
    for (Object* object : made)
        Object::DeleteObject(object);
}

TEST_F(BaseObjectTest, ClassesThatCannotBeMadeYieldNull)
{
    const int kRenderer = 25; // abstract
    for (int classID : {kRenderer, 7, 10, -1, 236, 4096})
        EXPECT_EQ(Make(classID), nullptr) << classID;
}

TEST_F(BaseObjectTest, UnknownAndDestroyedInstanceIDsAnswerNull)
{
    Object* object = Make(Transform::kClassID);
    // The ID is read first because the object must not be touched after it is destroyed.
    int destroyed = object->GetInstanceID();
    Object::DestroyByInstanceID(destroyed);
    for (int id : {0, -1, -2, 1, 123456, destroyed})
    {
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr) << id;
        EXPECT_EQ(Object::FindByInstanceIDLocked(id), nullptr) << id;
        EXPECT_EQ(Object::FindOrLoadByInstanceID(id), nullptr) << id;
        EXPECT_EQ(LoadPersistentObject(id), nullptr) << id;
        Object::DestroyByInstanceID(id); // nothing to destroy, no crash
    }
    Object::DeleteObject(nullptr);
    Object::DeleteUnlocked(nullptr);
}

TEST_F(BaseObjectTest, SecondObjectWithATakenIDLeavesTheFirstRegistered)
{
    Object* first = Object::CreateByClassID(Transform::kClassID, 6000, kMemBaseObject, kCreateObjectDefault);
    // Creation still returns an object when the ID is taken; it is merely left out of the map, and
    // the caller has to delete it through this pointer.
    Object* second = Object::CreateByClassID(Transform::kClassID, 6000, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(6000), first);
    // Destroying the refused duplicate must not take the first object's entry with it.
    Object::DeleteObject(second);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(6000), first);
    Object::DeleteObject(first);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(6000), nullptr);
}

TEST_F(BaseObjectTest, CreateObjectFromCodeResetsAndWakesTheObject)
{
    // The second argument is the mode handed on to the after-load step, which the probe records.
    ObjectTestProbe* probe = CreateObjectFromCode<ObjectTestProbe>(kMemBaseObject, 4);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->resetCount, 1);
    EXPECT_EQ(probe->afterLoadMode, 4);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(probe->GetInstanceID()), probe);
    // Starting from a plain Object pointer makes the casts depend on the runtime class: the exact
    // class and a base class succeed, while an unrelated class and null give null.
    EXPECT_EQ(ObjectCast<ObjectTestProbe>(static_cast<Object*>(probe)), probe);
    EXPECT_NE(ObjectCast<EditorExtension>(static_cast<Object*>(probe)), nullptr);
    EXPECT_EQ(ObjectCast<Transform>(static_cast<Object*>(probe)), nullptr);
    EXPECT_EQ(ObjectCast<Transform>(nullptr), nullptr);
    Object::DeleteObject(probe);
}

TEST_F(BaseObjectTest, DestructorMayDestroyFurtherObjects)
{
    ObjectTestProbe* parent = CreateObjectFromCode<ObjectTestProbe>();
    Object* child = Make(Transform::kClassID);
    int childID = child->GetInstanceID();
    parent->child = child;
    // The child is destroyed while its parent's deletion is still under way, so the deletion path
    // has to allow being entered again.
    Object::DeleteObject(parent);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(childID), nullptr);
}

TEST_F(BaseObjectTest, HeaderFields)
{
    Object* object = Make(Transform::kClassID);
    // The bit 0x10 is not kept: only kDontSave reads back.
    object->SetHideFlags(0x10 | kDontSave);
    EXPECT_EQ(object->GetHideFlags(), static_cast<unsigned>(kDontSave));
    EXPECT_FALSE(object->IsPersistent());
    object->SetPersistentFlag(true);
    EXPECT_TRUE(object->IsPersistent());
    object->SetPersistentFlag(false);
    object->SetTemporaryFlag(true);
    EXPECT_TRUE(object->GetTemporaryFlag());
    EXPECT_EQ(object->GetCachedClassID(), Transform::kClassID); // untouched by the other fields
    Object::DeleteObject(object);
}

TEST_F(BaseObjectTest, ClearLoadedInstanceIDsZeroesLiveOnes)
{
    Object* object = Make(Transform::kClassID);
    // One ID with a live object, one without, and zero; only an ID that finds an object is
    // overwritten.
    int ids[] = {object->GetInstanceID(), 777, 0};
    Object::ClearLoadedInstanceIDs(ids, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 777);
    Object::DeleteObject(object);
}

TEST_F(BaseObjectTest, FindObjectsOfClassIDAnswersPointersAndInstanceIDsAnswersIDs)
{
    // Other objects may already be alive in this process, so the total is compared with this
    // starting count.
    const size_t liveBefore = Object::CountLiveObjects();
    // Object is the root class, so counting it with its derived classes covers everything alive. A
    // null result list asks for the count only.
    EXPECT_EQ(liveBefore, size_t(Object::FindObjectsOfClassID(Object::kClassID, nullptr, false)));
    std::vector<Object*> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(Make(Transform::kClassID));
    made.push_back(Make(EditorExtension::kClassID));
    EXPECT_EQ(Object::CountLiveObjects(), liveBefore + 4);

    std::vector<Object*> transforms;
    // The per-class counts here are absolute, so a transform left alive by another test would
    // break them.
    EXPECT_EQ(Object::FindObjectsOfClassID(Transform::kClassID, &transforms, true), 3);
    ASSERT_EQ(transforms.size(), 3u);
    // Fresh IDs descend, so the transforms were made in falling ID order, and an ascending result
    // shows that sorting took place.
    EXPECT_TRUE(std::is_sorted(transforms.begin(), transforms.end(),
                               [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); }));
    for (Object* object : transforms)
        EXPECT_NE(std::find(made.begin(), made.end(), object), made.end());

    // Derived classes count: the transforms are EditorExtensions too.
    std::vector<int> ids;
    EXPECT_EQ(Object::FindInstanceIDsOfClassID(EditorExtension::kClassID, &ids, true), 4);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(Object::FindObjectsOfClassID(EditorExtension::kClassID, nullptr, false), 4);
    EXPECT_EQ(Object::FindInstanceIDsOfClassID(-5, nullptr, false), 0);

    for (Object* object : made)
        Object::DeleteObject(object);
    EXPECT_EQ(Object::FindObjectsOfClassID(Transform::kClassID, nullptr, false), 0);
    EXPECT_EQ(Object::CountLiveObjects(), liveBefore);
}

// Event callbacks

struct EventLog
{
    std::vector<std::string> calls;
    Object* target = nullptr;
};

// The letter tells which callback ran and the number is the event code, so "A2" is this callback
// receiving code 2.
void RecordEvent(void* userData, Object*, int eventCode)
{
    static_cast<EventLog*>(userData)->calls.push_back("A" + std::to_string(eventCode));
}

void RecordEventB(void* userData, Object*, int eventCode)
{
    static_cast<EventLog*>(userData)->calls.push_back("B" + std::to_string(eventCode));
}

void RemoveSelf(void* userData, Object* sender, int)
{
    static_cast<EventLog*>(userData)->calls.push_back("self");
    // The entry being removed is the one the walk is currently calling, so the walk must not
    // depend on it afterwards.
    sender->RemoveEventCallback(&RemoveSelf, userData);
}

// Removes the entry that follows it in the list (registered before it).
void RemoveRecordEvent(void* userData, Object* sender, int)
{
    static_cast<EventLog*>(userData)->calls.push_back("remover");
    // Removal matches callback and user data together, so this works only if RecordEvent was added
    // with the same log.
    sender->RemoveEventCallback(&RecordEvent, userData);
}

TEST_F(BaseObjectTest, DestroyRaisesEveryEventCallbackOnceWithCodeTwo)
{
    Object* object = Make(Transform::kClassID);
    EventLog log;
    object->AddEventCallback(&RecordEvent, &log);
    object->AddEventCallback(&RecordEventB, &log);
    Object::DeleteObject(object);
    // Destruction passes code 2, and the callback added last comes first.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B2", "A2"}));
}

TEST_F(BaseObjectTest, CallbackRemovingItsOwnEntryDoesNotStopTheWalk)
{
    Object* object = Make(Transform::kClassID);
    EventLog log;
    object->AddEventCallback(&RecordEvent, &log);
    object->AddEventCallback(&RemoveSelf, &log);
    object->InvokeEventCallbacks(7);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"self", "A7"}));
    EXPECT_FALSE(object->HasEventCallback(&RemoveSelf, &log));
    Object::DeleteObject(object);
}

TEST_F(BaseObjectTest, CallbackRemovingTheNextEntrySkipsItSafely)
{
    Object* object = Make(Transform::kClassID);
    EventLog log;
    object->AddEventCallback(&RecordEvent, &log);
    object->AddEventCallback(&RemoveRecordEvent, &log);
    // The walk order is now RecordEventB, the remover, then RecordEvent, which puts the removed
    // entry directly after the one that removes it.
    object->AddEventCallback(&RecordEventB, &log);
    // The removed entry's memory is released during the walk; it must be neither read nor called.
    object->InvokeEventCallbacks(1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B1", "remover"}));
    log.calls.clear();
    // The remover runs again here, but its target is already gone and the removal does nothing.
    Object::DeleteObject(object);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B2", "remover"}));
}

TEST_F(BaseObjectTest, EventEntriesAddAndRemoveByCallbackAndUserData)
{
    Object* object = Make(Transform::kClassID);
    EventLog first, second;
    object->RemoveEventCallback(&RecordEvent, &first); // not in the list: nothing happens
    EXPECT_FALSE(object->HasEventCallback(&RecordEvent, &first));
    object->AddEventCallback(&RecordEvent, &first);
    // The same pair is stored twice rather than merged, so a single removal leaves one entry
    // behind.
    object->AddEventCallback(&RecordEvent, &first);
    object->AddEventCallback(&RecordEvent, &second);
    object->RemoveEventCallback(&RecordEvent, &first); // only one of the two
    EXPECT_TRUE(object->HasEventCallback(&RecordEvent, &first));
    EXPECT_TRUE(object->HasEventCallback(&RecordEvent, &second));
    EXPECT_FALSE(object->HasEventCallback(&RecordEventB, &first));
    object->InvokeEventCallbacks(3);
    // One "A3" in each log: of the three entries added, one of the two for this log was removed.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"A3"}));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"A3"}));
    Object::DeleteObject(object);
}

TEST_F(BaseObjectTest, DisallowImmediateDestroyFlag)
{
    EXPECT_FALSE(GetDisallowImmediateDestroy());
    SetDisallowImmediateDestroy(true);
    EXPECT_TRUE(GetDisallowImmediateDestroy());
    // The flag belongs to no object and would outlast the test, so it is put back to the default
    // expected at the top.
    SetDisallowImmediateDestroy(false);
}
}
