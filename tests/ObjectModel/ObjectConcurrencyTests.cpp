/*
 * Creates, looks up and destroys objects by instance ID from several threads at once. In the first
 * test each thread works on objects of its own and the results are compared after the join. In the
 * second a loader thread makes objects under IDs the test chose while the main thread creates and
 * destroys others. The fixture starts the engine before each test.
 */
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
class ObjectConcurrencyTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
};

const int kThreadCount = 4;
const int kObjectsPerThread = 500;

TEST_F(ObjectConcurrencyTest, ThreadsMakeFindAndDestroyObjectsUnderTheObjectMutex)
{
    // Sized before the threads start, so each thread writes only to its own element t and the
    // outer vectors never reallocate meanwhile.
    std::vector<std::vector<int>> idsPerThread(kThreadCount);
    std::vector<int> failures(kThreadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreadCount; ++t)
    {
        threads.emplace_back([t, &idsPerThread, &failures] {
            std::vector<Object*> made;
            for (int i = 0; i < kObjectsPerThread; ++i)
            {
                Object* object =
                    Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
                made.push_back(object);
                idsPerThread[t].push_back(object->GetInstanceID());
            }
            // Lookup and destruction are separate loops, so all 500 objects of a thread are alive
            // together while they are looked up.
            for (Object* object : made)
            {
                if (Object::FindByInstanceIDLocked(object->GetInstanceID()) != object)
                    ++failures[t];
            }
            for (Object* object : made)
                Object::DeleteObject(object);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<int> unique;
    for (int t = 0; t < kThreadCount; ++t)
    {
        EXPECT_EQ(failures[t], 0);
        // The set drops duplicates: an ID given twice would leave fewer than 4 * 500 = 2000
        // entries.
        unique.insert(idsPerThread[t].begin(), idsPerThread[t].end());
    }
    // Every fresh ID was handed out once.
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreadCount * kObjectsPerThread));
    for (int id : unique)
        EXPECT_EQ(Object::FindByInstanceIDLocked(id), nullptr);
}

TEST_F(ObjectConcurrencyTest, LoadingThreadRegistersObjectsItMadeWithGivenIDs)
{
    const int kFirstID = 20000;
    std::thread loader([] {
        for (int i = 0; i < kObjectsPerThread; ++i)
        {
            // The IDs run 20000, 20002 and so on up to 20998. Creation with this flag is followed
            // by a registration step of its own.
            Object* object = Object::CreateByClassID(Transform::kClassID, kFirstID + 2 * i, kMemBaseObject,
                                                     kCreateObjectFromNonMainThread);
            Object::RegisterInstanceIDLocked(object);
        }
    });
    // Meanwhile the main thread destroys objects of its own under the same mutex.
    for (int i = 0; i < kObjectsPerThread; ++i)
        Object::DeleteObject(Object::CreateByClassID(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The lookups below need every registration done, so the join has to come first.
    loader.join();
    for (int i = 0; i < kObjectsPerThread; ++i)
    {
        Object* object = Object::FindOrLoadByInstanceID(kFirstID + 2 * i);
        ASSERT_NE(object, nullptr);
        Object::DestroyByInstanceID(kFirstID + 2 * i);
    }
}
}
