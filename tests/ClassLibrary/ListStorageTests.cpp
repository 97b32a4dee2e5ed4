// A list's storage is its own until a reference to it leaves the list's code: growing lengthens it
// in place when it is the last vector its thread carved, or hands the array it grew out of back
// for the next array of its class and size. Storage handed out (reflection, a clone of the
// list), holding references or carved by another thread is never lengthened or reused, and every
// slot past the count reads as the default value.

#include "tests/ClassLibrary/CollectionInstances.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

using namespace tavrec;
using namespace tavrec::vm;

namespace
{
using IntList = corlib::List<int32_t>;

ArrayOf<int32_t>* StorageOf(IntList* list)
{
    return list->_items.Get();
}

// A list of count items 0, 10, 20...
IntList* NumberedList(int32_t count)
{
    auto list = New<IntList>();
    for (int32_t i = 0; i < count; ++i)
        list->Add(i * 10);
    return list;
}

// Empty when the list holds count items in order and zero past them to the end of its storage.
std::string WrongSlots(IntList* list, int32_t count)
{
    std::string wrong;
    ArrayOf<int32_t>* items = StorageOf(list);
    if (list->Count() != count)
        wrong += "count " + std::to_string(list->Count()) + "; ";
    for (int32_t i = 0; i < items->Length(); ++i)
        if (items->Data()[i] != (i < count ? i * 10 : 0))
            wrong += "slot " + std::to_string(i) + " = " + std::to_string(items->Data()[i]) + "; ";
    return wrong;
}

// A vector carved after the list's storage, so that the storage can no longer grow in place.
void CarveBehind()
{
    ArrayOf<int32_t>::New(1);
}

// Whether any of a few new arrays of the class and length took the old array's memory.
bool NextArraysTake(const TavrecArray* old, int32_t length)
{
    bool taken = false;
    for (int i = 0; i < 4; ++i)
        taken |= Array::AllocateOfArrayClass(old->klass, length) == old;
    return taken;
}

// Reuse is within a thread's current region: each case starts a fresh one, which holds all it carves.
class ListStorage : public ::testing::Test
{
protected:
    void SetUp() override { gc::ReleaseThreadRegions(); }
    const bool m_Regions = gc::UsesThreadRegions();
};
}

TEST_F(ListStorage, GrowsInPlaceWhileItsStorageIsTheLastVectorCarved)
{
    auto list = New<IntList>();
    list->SetInitialCapacity(37); // no other array has this length, so none is handed back for it
    ArrayOf<int32_t>* storage = StorageOf(list);
    for (int32_t count = 1; count <= 300; ++count)
    {
        list->Add((count - 1) * 10);
        ASSERT_EQ(WrongSlots(list, count), "") << count;
    }
    EXPECT_EQ(StorageOf(list)->Length(), 37 * 16);
    if (m_Regions)
    {
        EXPECT_EQ(StorageOf(list), storage) << "nothing else was carved: the storage grew where it was";
    }
}

TEST_F(ListStorage, GrownOutStorageGoesToTheNextArrayOfItsClassAndLength)
{
    IntList* first = NumberedList(8);
    ArrayOf<int32_t>* eight = StorageOf(first);
    CarveBehind();
    first->Add(80);
    ASSERT_NE(StorageOf(first), eight);
    EXPECT_EQ(WrongSlots(first, 9), "");
    // Another class of the same size, or another length, does not take it.
    EXPECT_NE(static_cast<TavrecArray*>(ArrayOf<float>::New(8).Get()), static_cast<TavrecArray*>(eight));
    EXPECT_NE(ArrayOf<int32_t>::New(12).Get(), eight);
    // A grown copy does: the copied items, then zeroes where the first list's items were.
    IntList* second = NumberedList(4);
    ArrayOf<int32_t>* four = StorageOf(second);
    CarveBehind();
    second->Add(40);
    if (m_Regions)
    {
        EXPECT_EQ(StorageOf(second), eight) << "the grown-out array was handed back";
    }
    EXPECT_EQ(WrongSlots(second, 5), "");
    // And so does a new array, all zeroes with a plain header.
    ArrayOf<int32_t>* next = ArrayOf<int32_t>::New(4);
    if (m_Regions)
    {
        EXPECT_EQ(next, four);
    }
    EXPECT_EQ(next->Length(), 4);
    EXPECT_EQ(next->monitor, nullptr);
    EXPECT_EQ(next->bounds, nullptr);
    EXPECT_EQ(next->privateStorage, 0) << "an array is shared until a list takes it as its own";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(next->Data()[i], 0) << i;
}

TEST_F(ListStorage, StorageHandedOutIsNeitherLengthenedNorReused)
{
    const TavrecField* itemsField = Class::GetFieldFromName(ClassOf<IntList>(), "_items");
    ASSERT_NE(itemsField, nullptr);
    struct Case
    {
        const char* name;
        std::function<TavrecObjectHeader*(IntList*)> handOut;
    };
    const Case cases[] = {
        {"boxed field value", [&](IntList* list) { return Field::GetValueBoxed(itemsField, list); }},
        {"field value",
         [&](IntList* list) {
             TavrecObjectHeader* value = nullptr;
             Field::GetInstanceValue(list, itemsField, &value);
             return value;
         }},
        {"clone of the list", [](IntList* list) -> TavrecObjectHeader* { return StorageOf(static_cast<IntList*>(Object::Clone(list))); }},
    };
    for (const Case& c : cases)
    {
        for (bool carveBehind : {false, true})
        {
            IntList* list = NumberedList(4);
            auto* old = static_cast<ArrayOf<int32_t>*>(c.handOut(list));
            ASSERT_EQ(old, StorageOf(list)) << c.name;
            if (carveBehind)
                CarveBehind();
            list->Add(40);
            EXPECT_NE(StorageOf(list), old) << c.name << ": a reference outside the list would see its length change";
            EXPECT_EQ(old->Length(), 4) << c.name;
            EXPECT_FALSE(NextArraysTake(old, 4)) << c.name << (carveBehind ? " (replaced)" : " (last carved)");
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_EQ(old->Data()[i], i * 10) << c.name << " slot " << i;
            EXPECT_EQ(WrongSlots(list, 5), "") << c.name;
        }
    }
}

TEST_F(ListStorage, AListOfReferencesLeavesItsGrownOutStorageToTheCollector)
{
    auto list = New<instances::DamageableList>();
    for (int32_t i = 0; i < 4; ++i)
        list->Add(New<review::Unit>(String::New("unit"), i + 1, i));
    TavrecArray* old = list->_items.Get();
    EXPECT_EQ(old->privateStorage, 1) << "the list's own storage";
    EXPECT_LT(GC_size(GC_base(old)), gc::kRegionBytes)
        << "the collector's own block: dead in a region, it would keep its items and the regions they hold";
    CarveBehind();
    list->Add(New<review::Unit>(String::New("fifth"), 5, 4));
    ASSERT_NE(static_cast<TavrecArray*>(list->_items.Get()), old);
    EXPECT_FALSE(NextArraysTake(old, 4));
    EXPECT_EQ(old->maxLength, 4);
    EXPECT_NE(*static_cast<TavrecObjectHeader**>(Array::GetElementAddress(old, sizeof(void*), 3)), nullptr)
        << "the old storage was left as it was";
}

TEST_F(ListStorage, StorageCarvedByAnotherThreadIsNotHandedBackByTheGrowingThread)
{
    IntList* list = NumberedList(4);
    ArrayOf<int32_t>* old = StorageOf(list);
    gc::Root<IntList> held(list);
    std::thread grower([&held] {
        gc::ThreadRegistration registration;
        held->Add(40);
    });
    grower.join();
    EXPECT_NE(StorageOf(list), old) << "the storage lies in the other thread's region";
    EXPECT_EQ(WrongSlots(list, 5), "");
    EXPECT_FALSE(NextArraysTake(old, 4));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(old->Data()[i], i * 10);
}

// The native bulk append of a value list: another list's items after this one's, a list onto
// itself, an empty one; the storage grows at most once and the version moves on only for items.
TEST_F(ListStorage, ValuesOfAnotherListAppendAfterTheItemsAsOneCopy)
{
    IntList* list = NumberedList(3);
    auto tail = New<IntList>();
    for (int32_t i = 3; i < 40; ++i)
        tail->Add(i * 10);
    const int32_t version = list->Version();
    list->AddValuesOf(*tail);
    EXPECT_EQ(WrongSlots(list, 40), "");
    EXPECT_EQ(list->Version(), version + 1);
    EXPECT_EQ(tail->Count(), 37) << "the source keeps its items";

    auto empty = New<IntList>();
    list->AddValuesOf(*empty);
    EXPECT_EQ(list->Version(), version + 1) << "nothing appended, nothing changed";
    EXPECT_EQ(list->Count(), 40);

    IntList* doubled = NumberedList(5);
    doubled->AddValuesOf(*doubled);
    ASSERT_EQ(doubled->Count(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(doubled->Get(i), (i % 5) * 10) << i;
}

TEST_F(ListStorage, AListOfReferencesRefilledInPlaceHoldsWhatWasWrittenAndDropsTheRest)
{
    auto list = New<instances::DamageableList>();
    for (int32_t i = 0; i < 5; ++i)
        list->Add(New<review::Unit>(String::New("unit"), i + 1, i));
    const int32_t version = list->Version();
    auto second = list->Get(1);
    auto fourth = list->Get(3);
    list->Refill(3, [&](Ref<review::IDamageable>* into) {
        into[0] = fourth;
        into[1] = second;
        return 2;
    });
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Get(0), fourth);
    EXPECT_EQ(list->Get(1), second);
    EXPECT_EQ(list->Version(), version + 1) << "one step, as one change";
    for (int32_t slot = 2; slot < 5; ++slot)
        EXPECT_EQ(*static_cast<TavrecObjectHeader**>(Array::GetElementAddress(list->_items.Get(), sizeof(void*), slot)), nullptr)
            << "slot " << slot << " no longer holds its old item for the collector";

    list->Refill(9, [&](Ref<review::IDamageable>* into) {
        for (int32_t i = 0; i < 9; ++i)
            into[i] = second;
        return 9;
    });
    ASSERT_EQ(list->Count(), 9) << "the storage grew for the most that could be written";
    EXPECT_EQ(list->Get(8), second);

    list->Refill(0, [&](Ref<review::IDamageable>*) { return 0; });
    EXPECT_EQ(list->Count(), 0) << "nothing to write empties the list";
    EXPECT_EQ(*static_cast<TavrecObjectHeader**>(Array::GetElementAddress(list->_items.Get(), sizeof(void*), 0)), nullptr);
}
