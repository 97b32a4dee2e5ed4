/*
 * Pins down how DynamicArray grows, borrows, slides and releases its storage, mostly by comparing
 * capacity and data pointers before and after an operation. An array either owns a block taken
 * under its memory label or works in storage lent by the caller, and it changes from the second to
 * the first when it outgrows the loan. Tests that ask which allocator holds a block first make
 * sure the main thread allocators are running, as that state is shared by the whole process.
 * Element types range from plain integers to strings and shared pointers, so construction and
 * destruction are covered as well as raw copying.
 */
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Copies through begin and end, so the result holds just the live elements, wherever in the block
// they start.
template <class T> std::vector<T> Elements(const DynamicArray<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

struct Vector4
{
    float x, y, z, w;
    bool operator==(const Vector4& other) const
    {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
};
static_assert(sizeof(Vector4) == 16);
}

TEST(DynamicArrayTests, GrowthDoublesFromOneOrTakesTheNeededSize)
{
    DynamicArray<int32_t> array;
    EXPECT_EQ(array.GetLabel(), kMemDynamicArray);
    // Capacity is noted after each push: it changes on pushes 1, 2, 3, 5 and 9, when the previous
    // block is full.
    std::vector<uint32_t> capacities;
    for (int32_t i = 0; i < 9; ++i)
    {
        ASSERT_TRUE(array.PushBack(i));
        capacities.push_back(array.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(Elements(array), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(array.Resize(40)); // more than double: the needed size
    EXPECT_EQ(array.Capacity(), 40u);
    EXPECT_EQ(array[39], 0);
    ASSERT_TRUE(array.Reserve(10)); // already enough
    EXPECT_EQ(array.Capacity(), 40u);
    // Reserve takes the exact size asked for: 41, not the doubled 80.
    ASSERT_TRUE(array.Reserve(41));
    EXPECT_EQ(array.Capacity(), 41u);
}

TEST(DynamicArrayTests, BorrowedStorageIsCopiedOutOnGrowthAndNeverFreed)
{
    int32_t external[4] = {10, 20, 30, 0};
    DynamicArray<int32_t> array;
    // Three elements are live and the fourth slot is spare, so one push fits before the array has
    // to leave the borrowed block.
    array.Borrow(external, 3, 4);
    EXPECT_FALSE(array.OwnsStorage());
    EXPECT_EQ(array.Capacity(), 4u);
    ASSERT_TRUE(array.PushBack(40)); // room left: written in place
    EXPECT_EQ(array.Data(), external);
    EXPECT_EQ(external[3], 40);

    // Reserving one more than the borrowed capacity copies everything into owned storage.
    ASSERT_TRUE(array.Reserve(5));
    EXPECT_TRUE(array.OwnsStorage());
    EXPECT_NE(array.Data(), external);
    EXPECT_EQ(array.Capacity(), 5u);
    EXPECT_EQ(Elements(array), (std::vector<int32_t>{10, 20, 30, 40}));
    // Writing through the array now must not reach the caller's block, which proves the two are
    // separate.
    array.Data()[0] = 99;
    EXPECT_EQ(external[0], 10);

    DynamicArray<Vector4> vectors(kMemTempAlloc);
    // This loan is full from the start, so the first push already has to move to owned storage.
    Vector4 borrowed[1] = {{1, 2, 3, 4}};
    vectors.Borrow(borrowed, 1, 1);
    ASSERT_TRUE(vectors.PushBack({5, 6, 7, 8}));
    EXPECT_TRUE(vectors.OwnsStorage());
    EXPECT_EQ(Elements(vectors), (std::vector<Vector4>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
}

TEST(DynamicArrayTests, BorrowedStorageHoldsElementsThatAreNotTriviallyCopyable)
{
    // A game object's component list starts in such storage: pairs, moved out rather than copied.
    using Pair = std::pair<int32_t, int32_t>;
    // Raw bytes hold no pairs yet, so the array has to construct each one in place; alignas makes
    // the buffer fit for that.
    alignas(Pair) unsigned char slots[2 * sizeof(Pair)];
    Pair* borrowed = reinterpret_cast<Pair*>(slots);
    DynamicArray<Pair> array(kMemTempAlloc);
    array.Borrow(borrowed, 0, 2);
    ASSERT_TRUE(array.PushBack({1, 10}));
    ASSERT_TRUE(array.PushBack({2, 20}));
    array.Erase(0);
    EXPECT_EQ(array.Data(), borrowed) << "an erasure keeps to the borrowed storage";
    ASSERT_TRUE(array.PushBack({3, 30}));
    // After the erasure and two pushes three pairs are live, one more than the two borrowed slots
    // can hold.
    ASSERT_TRUE(array.PushBack({4, 40}));
    EXPECT_TRUE(array.OwnsStorage());
    EXPECT_EQ(Elements(array), (std::vector<Pair>{{2, 20}, {3, 30}, {4, 40}}));
    array.Erase(0);
    EXPECT_EQ(Elements(array), (std::vector<Pair>{{3, 30}, {4, 40}}));
}

TEST(DynamicArrayTests, StorageIsAccountedToTheLabel)
{
    // Another test in the same process may have started the allocators already, so they are
    // started only when inactive.
    if (!EngineMemoryManager::Instance().IsActive())
        InitMainThreadAllocators();
    DynamicArray<int32_t> array(kMemBaseObject);
    ASSERT_TRUE(array.Reserve(64));
    BaseAllocator* owner = EngineMemoryManager::Instance().FindOwningAllocator(array.Data());
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_GAMEOBJECT");
    array.ClearAndRelease();
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.Capacity(), 0u);
}

// An array frees its storage only where it holds a block: each way of letting owned storage go,
// from an array emptied in any way, gives the block back.
TEST(DynamicArrayTests, OwnedStorageIsGivenBackHoweverItIsLetGo)
{
    if (!EngineMemoryManager::Instance().IsActive())
        InitMainThreadAllocators();
    struct Case
    {
        const char* name;
        bool eraseFromFront;
        // The function receives the owning pointer itself, so that a case can destroy the array
        // and not just empty it.
        void (*letGo)(std::unique_ptr<DynamicArray<int32_t>>&);
    };
    // Static storage lets the lambda use it without a capture, which it needs to convert to a
    // plain function pointer.
    static int32_t s_Borrowed[2];
    const Case cases[] = {
        {"released", false, [](std::unique_ptr<DynamicArray<int32_t>>& array) { array->ClearAndRelease(); }},
        {"released after erasures from the front", true,
         [](std::unique_ptr<DynamicArray<int32_t>>& array) { array->ClearAndRelease(); }},
        {"destroyed after erasures from the front", true, [](std::unique_ptr<DynamicArray<int32_t>>& array) { array.reset(); }},
        {"made to borrow", false, [](std::unique_ptr<DynamicArray<int32_t>>& array) { array->Borrow(s_Borrowed, 0, 2); }},
        {"moved over", true, [](std::unique_ptr<DynamicArray<int32_t>>& array) { *array = DynamicArray<int32_t>(kMemBaseObject); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto array = std::make_unique<DynamicArray<int32_t>>(kMemBaseObject);
        // Reserving everything first means the 256 pushes stay in one block, whose owner and size
        // are then known.
        ASSERT_TRUE(array->Reserve(256));
        BaseAllocator* owner = EngineMemoryManager::Instance().FindOwningAllocator(array->Data());
        ASSERT_NE(owner, nullptr);
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_TRUE(array->PushBack(i));
        // Leaves an array with no elements that still holds its block, so a release that went by
        // the element count would miss it.
        if (c.eraseFromFront)
            while (!array->Empty())
                array->Erase(0);
        const size_t held = owner->GetAllocatedMemorySize();
        c.letGo(array);
        // At least 256 * 4 = 1024 bytes must have gone back. The amount is added on the left
        // because subtracting unsigned sizes could wrap around.
        EXPECT_LE(owner->GetAllocatedMemorySize() + 256 * sizeof(int32_t), held);
    }
    // Storage never taken (an inline list's, an empty array's) frees nothing and stays usable.
    DynamicArray<int32_t> empty(kMemBaseObject);
    empty.ClearAndRelease();
    EXPECT_EQ(empty.Data(), nullptr);
    ASSERT_TRUE(empty.PushBack(7));
    EXPECT_EQ(Elements(empty), (std::vector<int32_t>{7}));
}

TEST(DynamicArrayTests, AssignInsertEraseAndCopies)
{
    const int32_t source[] = {1, 2, 3, 4, 5};
    DynamicArray<int32_t> array;
    ASSERT_TRUE(array.Assign(source, source + 5));
    EXPECT_EQ(array.Capacity(), 5u);
    ASSERT_TRUE(array.Insert(0, 0));
    // An index equal to the size is valid and appends: six elements are present here, so 6 goes to
    // the end.
    ASSERT_TRUE(array.Insert(6, 6));
    // The argument refers to a slot that the insertion may shift or reallocate, so its value has
    // to survive that.
    ASSERT_TRUE(array.Insert(3, array[3])); // an element of the array itself
    // An index past the end is refused and the elements stay as they are.
    EXPECT_FALSE(array.Insert(100, 7));
    EXPECT_EQ(Elements(array), (std::vector<int32_t>{0, 1, 2, 3, 3, 4, 5, 6}));
    array.Erase(0);
    // The first erasure leaves 1, 2, 3, 3, 4, 5, 6, so index 3 is now the duplicate 3; PopBack
    // then drops the 6.
    array.Erase(3);
    array.PopBack();
    EXPECT_EQ(Elements(array), (std::vector<int32_t>{1, 2, 3, 4, 5}));

    DynamicArray<int32_t> copy = array;
    copy[0] = 100;
    EXPECT_EQ(array[0], 1);
    DynamicArray<int32_t> moved = std::move(copy);
    EXPECT_EQ(moved[0], 100);
    // A moved-from array is left empty, not with a second claim on the same storage.
    EXPECT_EQ(copy.Size(), 0u);
    array = moved;
    EXPECT_EQ(Elements(array), Elements(moved));
    const uint32_t capacity = array.Capacity();
    // Clear drops the elements but keeps the block, unlike ClearAndRelease.
    array.Clear();
    EXPECT_TRUE(array.Empty());
    EXPECT_EQ(array.Capacity(), capacity);
}

// Erasing in the front half slides the start of the elements: order, capacity and the storage stay,
// and the freed front slots come back when the array grows again.
TEST(DynamicArrayTests, ErasingFromTheFrontKeepsOrderAndStorage)
{
    DynamicArray<std::string> array;
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(array.PushBack(std::to_string(i)));
    }
    const uint32_t capacity = array.Capacity();
    array.Erase(0);
    array.Erase(1); // "2", still in the front half
    EXPECT_EQ(Elements(array), (std::vector<std::string>{"1", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(array.Capacity(), capacity);
    ASSERT_TRUE(array.PushBack("8"));
    ASSERT_TRUE(array.PushBack("9"));
    // Six elements were left and two pushes made eight, so this ninth one outgrows the capacity of
    // 8 and doubles it once.
    ASSERT_TRUE(array.Insert(0, "0"));
    EXPECT_EQ(Elements(array), (std::vector<std::string>{"0", "1", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(array.Capacity(), 2 * capacity);

    DynamicArray<int32_t> numbers;
    for (int32_t i = 0; i < 6; ++i)
    {
        ASSERT_TRUE(numbers.PushBack(i));
    }
    const int32_t* numberStorage = numbers.Data();
    // Five erasures slide the start to the sixth of eight slots. Only two slots remain behind the
    // last element, so the five pushes below fit only if the front is reclaimed.
    while (numbers.Size() > 1)
        numbers.Erase(0);
    EXPECT_EQ(Elements(numbers), (std::vector<int32_t>{5}));
    for (int32_t i = 6; i < 11; ++i)
    {
        ASSERT_TRUE(numbers.PushBack(i)); // fits the storage again, without growing
    }
    EXPECT_EQ(Elements(numbers), (std::vector<int32_t>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(numbers.Data(), numberStorage);
    EXPECT_EQ(numbers.Capacity(), 8u);
    numbers.Clear();
    // Clearing also brings the start back to the beginning of the block, so all eight slots can be
    // filled without growing.
    EXPECT_EQ(numbers.Data(), numberStorage);
    ASSERT_TRUE(numbers.Resize(8));
    EXPECT_EQ(numbers.Capacity(), 8u);
}

TEST(DynamicArrayTests, ElementsWithOwnershipAreConstructedAndDestroyed)
{
    std::shared_ptr<int> shared = std::make_shared<int>(5);
    {
        DynamicArray<std::shared_ptr<int>> array;
        for (int i = 0; i < 10; ++i)
        {
            ASSERT_TRUE(array.PushBack(shared));
        }
        // Ten stored copies and the local one. A higher count would mean that growth left old
        // copies undestroyed.
        EXPECT_EQ(shared.use_count(), 11);
        array.Erase(2);
        EXPECT_EQ(shared.use_count(), 10);
        ASSERT_TRUE(array.Resize(3));
        EXPECT_EQ(shared.use_count(), 4);
        ASSERT_TRUE(array.Resize(5));
        // Elements added by Resize are value-initialized, so they are null pointers and do not
        // raise the count.
        EXPECT_EQ(array[4], nullptr);
        DynamicArray<std::string> texts;
        // The arguments go to the string constructor, giving 200 characters. The insertion at the
        // front then has to shift that string without losing its contents.
        texts.EmplaceBack(200, 'x');
        texts.Insert(0, "first");
        EXPECT_EQ(texts[0], "first");
        EXPECT_EQ(texts[1].size(), 200u);
    }
    // Leaving the block destroyed the array and its three remaining copies, so only the local
    // pointer is left.
    EXPECT_EQ(shared.use_count(), 1);
}
