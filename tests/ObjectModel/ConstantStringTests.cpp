#include "Runtime/ObjectModel/BaseClasses/NameTransfer.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/ConstantString.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/ObjectModel/EngineThreadsForTests.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

// Texts given with a length name the same strings as those text ends: a NUL among the characters
// ends the name there, and a table text is the table's entry however it was given.
TEST_F(ConstantStringTests, TextsGivenWithALengthEndAtTheirFirstNul)
{
    struct Case
    {
        std::string characters;
        const char* name;
    };
    const Case cases[] = {{"Cube", "Cube"}, {std::string("ab\0cd", 5), "ab"}, {"", ""}, {"TextMesh", "TextMesh"},
                          {std::string("TextMesh\0x", 10), "TextMesh"}, {std::string("\0Cube", 5), ""}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ConstantString fromLength;
        fromLength.Create(test.characters.data(), test.characters.size(), kMemBaseObject);
        const ConstantString fromText(test.name, kMemBaseObject);
        EXPECT_STREQ(fromLength.c_str(), test.name);
        EXPECT_EQ(fromLength.IsHeapOwned(), fromText.IsHeapOwned());
        if (!fromText.IsHeapOwned())
        {
            EXPECT_EQ(fromLength.c_str(), fromText.c_str()) << "the table's entry";
        }
    }
    ConstantString fromNothing;
    fromNothing.Create(nullptr, 0, kMemBaseObject);
    EXPECT_EQ(fromNothing.c_str(), GetCommonStringTable()->EmptyString());
}

// A name read through the binary transfer is the name its stored characters make, wherever they
// lie in the reader's blocks, and the reader ends past the field's padding; a count the range cannot
// hold leaves the name empty and reports the file corrupt.
TEST_F(ConstantStringTests, NamesReadFromStoredFieldsInAnyBlocks)
{
    struct Case
    {
        const char* what;
        std::string characters;
        std::optional<int32_t> storedCount; // the characters' size when absent
        const char* name;
    };
    const Case cases[] = {
        {"plain", "Object 12", {}, "Object 12"},
        {"table text", "TextMesh", {}, "TextMesh"},
        {"empty", "", {}, ""},
        {"inner NUL", std::string("ab\0cd", 5), {}, "ab"},
        {"count past the range", "abc", 400, ""},
        {"negative count", "abc", INT32_MIN, ""},
    };
    const uint32_t kMarker = 0x12345678;
    for (const Case& test : cases)
        for (const size_t blockSize : {size_t(256), size_t(8)})
        {
            SCOPED_TRACE(std::string(test.what) + ", blocks of " + std::to_string(blockSize));
            ovrintest::LogCapture log;
            // One word before the field, so that in blocks of 8 the characters run into the next block.
            std::vector<uint8_t> bytes(4, 0xEE);
            const int32_t count = test.storedCount.value_or(int32_t(test.characters.size()));
            bytes.resize(8);
            std::memcpy(bytes.data() + 4, &count, 4);
            bytes.insert(bytes.end(), test.characters.begin(), test.characters.end());
            bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
            bytes.resize(bytes.size() + 4);
            std::memcpy(bytes.data() + bytes.size() - 4, &kMarker, 4);

            serializetest::RecordingCacher cacher(bytes, blockSize);
            BinaryReadTransfer transfer(0);
            transfer.GetCachedReader().InitRead(cacher, 4, bytes.size() - 4);
            ConstantString name;
            TransferConstantString(transfer, name, "m_Name", kMetaNone, kMemBaseObject);
            const ConstantString expected(test.name, kMemBaseObject);
            EXPECT_STREQ(name.c_str(), test.name);
            EXPECT_EQ(name.IsHeapOwned(), expected.IsHeapOwned());
            if (!test.storedCount)
            {
                uint32_t after = 0;
                transfer.GetCachedReader().ReadValue(after);
                EXPECT_EQ(after, kMarker) << "the field and its padding were passed";
                EXPECT_EQ(log.EntryCount(), 0u);
            }
            else
                EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds!"));
            transfer.GetCachedReader().End();
            EXPECT_EQ(cacher.locks, 0);
        }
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

TEST_F(ConstantStringTests, PooledNamesShareChunksAndTheLastFreesEach)
{
    ConstantString probe("Probe", kMemBaseObject);
    BaseAllocator* owner = Owner(probe.c_str());
    ASSERT_NE(owner, nullptr);
    const size_t before = owner->GetAllocatedMemorySize();
    // Enough names for several chunks; each is released at its own time, some after the pool.
    const size_t count = 3 * ConstantStringPool::kChunkBytes / 16;
    std::vector<ConstantString> names(count);
    std::vector<ConstantString> copies;
    {
        ConstantStringPool pool(kMemBaseObject);
        for (size_t i = 0; i < count; ++i)
        {
            const std::string text = "Object " + std::to_string(i);
            names[i].Create(text.data(), text.size(), kMemBaseObject, &pool);
        }
        // Each name takes its header, "Object NNN" and the terminator, 8-aligned: 24 bytes.
        const size_t chunks = count * 24 / (ConstantStringPool::kChunkBytes - 8) + 1;
        EXPECT_EQ(owner->GetAllocatedMemorySize() - before, chunks * ConstantStringPool::kChunkBytes)
            << "chunks, not a block per name";
        for (size_t i = 0; i < count; ++i)
        {
            ASSERT_TRUE(names[i] == ("Object " + std::to_string(i)).c_str()) << i;
            ASSERT_TRUE(names[i].IsHeapOwned());
            ASSERT_EQ(reinterpret_cast<uintptr_t>(names[i].c_str()) % 8, 0u);
        }
        copies.assign(names.begin(), names.begin() + 10);
        EXPECT_EQ(names[3].GetReferenceCount(), 2u);
        // A name of another label or too long for a chunk is allocated alone.
        ConstantString other;
        other.Create("Other", 5, kMemDefault, &pool);
        EXPECT_STREQ(other.c_str(), "Other");
        const std::string longText(ConstantStringPool::kChunkBytes, 'x');
        ConstantString longName;
        longName.Create(longText.data(), longText.size(), kMemBaseObject, &pool);
        EXPECT_EQ(longName.c_str(), longText);
        EXPECT_EQ(owner->GetPtrSize(longName.c_str() - 8), 8 + longText.size() + 1);
        // Every other name goes while the pool is open, the last chunk's included.
        for (size_t i = 0; i < count; i += 2)
            names[i].Release();
    }
    for (size_t i = count - 1; i < count; --i)
        names[i].Release();
    EXPECT_STREQ(copies[3].c_str(), "Object 3");
    EXPECT_EQ(copies[3].GetReferenceCount(), 1u);
    EXPECT_NE(owner->GetAllocatedMemorySize(), before) << "the copies hold the first chunk";
    copies.clear();
    EXPECT_EQ(owner->GetAllocatedMemorySize(), before);

    // A pool that carved nothing, and one whose names all went before it closed, leave nothing.
    {
        ConstantStringPool unused(kMemBaseObject);
    }
    {
        ConstantStringPool pool(kMemBaseObject);
        ConstantString name;
        name.Create("Cube", 4, kMemBaseObject, &pool);
        name.Release();
        EXPECT_NE(owner->GetAllocatedMemorySize(), before) << "the pool still carves from its chunk";
    }
    EXPECT_EQ(owner->GetAllocatedMemorySize(), before);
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

TEST_F(ConstantStringTests, ConcurrencyPooledNamesReleasedOnManyThreads)
{
    // Each thread lets go of its own share of one pool's names, which sit side by side in its
    // chunks: every chunk goes back exactly once, whichever thread releases its last name.
    ConstantString probe("Probe", kMemBaseObject);
    BaseAllocator* owner = Owner(probe.c_str());
    ASSERT_NE(owner, nullptr);
    const size_t before = owner->GetAllocatedMemorySize();
    const int kThreads = 6;
    struct Context
    {
        std::vector<ConstantString> names;
        std::atomic<int> nextThread{0};
    } context;
    context.names.resize(kThreads * 500);
    {
        ConstantStringPool pool(kMemBaseObject);
        for (size_t i = 0; i < context.names.size(); ++i)
        {
            const std::string text = "Object " + std::to_string(i);
            context.names[i].Create(text.data(), text.size(), kMemBaseObject, &pool);
        }
    }
    ASSERT_TRUE(ovrintest::RunOnEngineThreads(
        kThreads,
        [](void* data)
        {
            // Thread t takes the names t, t + 6, ...
            Context& shared = *static_cast<Context*>(data);
            const int thread = shared.nextThread.fetch_add(1);
            std::vector<ConstantString>& names = shared.names;
            for (size_t i = size_t(thread); i < names.size(); i += kThreads)
            {
                ConstantString copy(names[i]);
                names[i].Release();
                if (copy.GetReferenceCount() != 1)
                    return 1;
            }
            return 0;
        },
        &context));
    EXPECT_EQ(owner->GetAllocatedMemorySize(), before);
}
