#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"
#include "tests/ObjectModel/EngineThreadsForTests.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class ConstantStringTests : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!EngineMemoryManager::Instance().IsActive())
            InitMainThreadAllocators();
        CommonStringTable::StaticInitialize(); // once per process; later calls do nothing
        ASSERT_NE(GetCommonStringTable(), nullptr);
    }

    static BaseAllocator* Owner(const char* text)
    {
        return EngineMemoryManager::Instance().FindOwningAllocator(text - 8);
    }
};
}

TEST_F(ConstantStringTests, TableHoldsTheEmptyStringAndTextMesh)
{
    CommonStringTable* table = GetCommonStringTable();
    EXPECT_EQ(table->Count(), 2);
    EXPECT_STREQ(table->EmptyString(), "");
    EXPECT_STREQ(table->Find("TextMesh"), "TextMesh");
    EXPECT_EQ(table->Find("Cube"), nullptr);
    for (const char* text : {"", "TextMesh"})
    {
        ConstantString name(text, kMemBaseObject);
        EXPECT_FALSE(name.IsHeapOwned());
        EXPECT_EQ(name.c_str(), table->Find(text)); // the entry itself, no copy
        EXPECT_EQ(name.GetReferenceCount(), 0u);
        name.Release();
        EXPECT_TRUE(name.IsNull());
        EXPECT_STREQ(table->Find(text), text); // releasing frees nothing
    }
    ConstantString empty;
    empty.InitEmpty();
    EXPECT_EQ(empty.c_str(), table->EmptyString());
    EXPECT_FALSE(empty.IsHeapOwned());
}

TEST_F(ConstantStringTests, HeapNamesAreSharedByCopiesAndFreedByTheLast)
{
    ConstantString cube("Cube", kMemBaseObject);
    ASSERT_TRUE(cube.IsHeapOwned());
    EXPECT_TRUE(cube == "Cube");
    EXPECT_EQ(cube.GetReferenceCount(), 1u);
    BaseAllocator* owner = Owner(cube.c_str());
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_GAMEOBJECT");           // under the label given
    EXPECT_EQ(owner->GetPtrSize(cube.c_str() - 8), 8u + 4u + 1u); // header, characters, terminator
    const size_t before = owner->GetAllocatedMemorySize();

    ConstantString first;
    ConstantString second;
    first.Assign(cube);
    second = first;
    EXPECT_EQ(cube.GetReferenceCount(), 3u);
    EXPECT_EQ(second.c_str(), cube.c_str());
    cube.Release();
    first.Release();
    EXPECT_EQ(owner->GetAllocatedMemorySize(), before);
    EXPECT_EQ(second.GetReferenceCount(), 1u);
    second.Release();
    EXPECT_EQ(owner->GetAllocatedMemorySize(), before - 13);

    // Equal names made separately do not share.
    ConstantString a("Sphere", kMemDefault);
    ConstantString b("Sphere", kMemDefault);
    EXPECT_NE(a.c_str(), b.c_str());
    a = a; // self-assignment keeps the text
    EXPECT_STREQ(a.c_str(), "Sphere");
    ConstantString fromRecord;
    struct Record
    {
        ConstantString name;
        int other;
    } record{b, 0};
    fromRecord.CopyFromRecord(&record);
    EXPECT_EQ(b.GetReferenceCount(), 3u);
}

TEST_F(ConstantStringTests, ReleasedAndNullStrings)
{
    ConstantString name;
    EXPECT_TRUE(name.IsNull());
    EXPECT_STREQ(name.c_str(), "");
    name.Release();
    name.Create(nullptr, kMemDefault);
    EXPECT_EQ(name.c_str(), GetCommonStringTable()->EmptyString());
}

TEST_F(ConstantStringTests, CountDoesNotWrapWithManyHolders)
{
    ConstantString name("Shared", kMemDefault);
    std::vector<ConstantString> holders(70000, name);
    EXPECT_EQ(name.GetReferenceCount(), 70001u);
    holders.clear();
    EXPECT_EQ(name.GetReferenceCount(), 1u);
    EXPECT_STREQ(name.c_str(), "Shared");
}

TEST_F(ConstantStringTests, ConcurrencyCopiesOnManyThreads)
{
    struct Context
    {
        ConstantString name{"Worker name", kMemDefault};
    } context;
    ASSERT_TRUE(ovrintest::RunOnEngineThreads(
        6,
        [](void* data)
        {
            const ConstantString& shared = static_cast<Context*>(data)->name;
            for (int i = 0; i < 2000; ++i)
            {
                ConstantString copy(shared);
                if (strcmp(copy.c_str(), "Worker name") != 0)
                    return 1;
            }
            return 0;
        },
        &context));
    EXPECT_EQ(context.name.GetReferenceCount(), 1u);
}
