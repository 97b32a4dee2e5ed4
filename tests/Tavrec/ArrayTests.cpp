/*
 * Checks how managed arrays are allocated, laid out, typed and accessed. The tests get an array
 * class from Array::GetArrayClass, or allocate straight from an element class, then read the
 * object's own fields: maxLength, bounds and klass. A null bounds pointer goes with the vector
 * layout; otherwise the bounds records follow the element data in the same block. Refused calls go
 * through two helpers that turn a managed exception into text, so a failed expectation shows what
 * came instead.
 */
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Type.h"
#include "tests/Tavrec/ZooAssembly.h"

#include "libtavrec/gc/CollectorLibrary.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tavrec::vm;

namespace
{
// Answers the class name of the managed exception that left action. A normal return gives "nothing
// thrown", which matches no class name and so fails the comparison; other C++ exceptions pass
// through to the test framework.
std::string ThrownClassName(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return wrapper.GetException()->klass->name;
    }
    return "nothing thrown";
}

std::string ThrownMessage(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        // An exception without a message gives an empty string, which stays distinct from "nothing
        // thrown".
        return wrapper.GetException()->message != nullptr ? String::ToUtf8(wrapper.GetException()->message) : "";
    }
    return "nothing thrown";
}

// The pointer must be the start of a collector block. The answer is the block's size, which may be
// rounded up above the size asked for, so compare it with "at least", not "equal".
size_t ObjectSize(const void* object)
{
    return GC_size(const_cast<void*>(object));
}
}

TEST(Array, EmptyVector)
{
    TavrecArray* array = Array::AllocateOfElementClass(g_CoreClasses.int32Class, 0);
    EXPECT_EQ(array->maxLength, 0);
    EXPECT_EQ(array->bounds, nullptr);
    EXPECT_STREQ(array->klass->name, "Int32[]");
}

TEST(Array, PointerFreeElementsAreZeroed)
{
    // Fill and drop arrays so later pointer-free blocks reuse dirty memory.
    for (int round = 0; round < 50; ++round)
    {
        auto array = ArrayOf<int32_t>::New(1000);
        for (int32_t i = 0; i < array->Length(); ++i)
            EXPECT_EQ(array->Data()[i], 0) << i;
        // -1 sets all 4000 bytes to 0xFF, so a reused block that was not cleared shows up in a
        // later round's check for zeros.
        for (int32_t i = 0; i < array->Length(); ++i)
            array->Data()[i] = -1;
    }
}

TEST(Array, BadLengthsAreRefused)
{
    TavrecClass* ints = Array::GetArrayClass(g_CoreClasses.int32Class, 1, false);
    TavrecClass* ints2 = Array::GetArrayClass(g_CoreClasses.int32Class, 2, false);
    EXPECT_EQ(ThrownMessage([&] { Array::AllocateOfArrayClass(ints, -1); }), "Arithmetic operation resulted in an overflow.");
    EXPECT_EQ(ThrownClassName([&] { Array::AllocateRank2(ints2, 3, -2); }), "OverflowException");
    // Byte sizes are computed in 64 bits: these would wrap in 32.
    TavrecClass* doubles = Array::GetArrayClass(g_CoreClasses.doubleClass, 1, false);
    // 0x20000001 doubles of 8 bytes take 0x100000008 bytes; cut to 32 bits that is 8, a block far
    // too small for the length.
    EXPECT_EQ(ThrownClassName([&] { Array::AllocateOfArrayClass(doubles, 0x20000001); }), "OutOfMemoryException");
    EXPECT_EQ(ThrownClassName([&] { Array::AllocateRank2(ints2, 0x10000, 0x10001); }), "OutOfMemoryException");
    // 2^31 - 1 squared, times 4 bytes, is 2^64 - 2^34 + 4: it fits an unsigned 64-bit number but
    // lies past the signed range.
    EXPECT_EQ(ThrownClassName([&] { Array::AllocateRank2(ints2, 0x7FFFFFFF, 0x7FFFFFFF); }), "OutOfMemoryException");
}

TEST(Array, RankTwoLayout)
{
    TavrecClass* ints2 = Array::GetArrayClass(g_CoreClasses.int32Class, 2, false);
    TavrecArray* array = Array::AllocateRank2(ints2, 2, 3);
    EXPECT_STREQ(array->klass->name, "Int32[,]");
    EXPECT_EQ(array->maxLength, 6);
    ASSERT_NE(array->bounds, nullptr);
    // 2 * 3 ints of 4 bytes are 24 bytes of data, followed directly by one bounds record per
    // dimension. The two records take 16 bytes, hence size - 16 for where they start.
    size_t size = kArrayDataOffset + 24 + 2 * sizeof(TavrecArrayBounds);
    EXPECT_EQ(reinterpret_cast<char*>(array->bounds), reinterpret_cast<char*>(array) + size - 16);
    EXPECT_EQ(array->bounds[0].length, 2);
    EXPECT_EQ(array->bounds[1].length, 3);
    EXPECT_EQ(array->bounds[0].lowerBound, 0);
    EXPECT_GE(ObjectSize(array), size);
    EXPECT_EQ(Array::GetByteLength(array), 24u);
}

TEST(Array, LowerBoundsDecideVectorOrNot)
{
    TavrecClass* bounded = Array::GetArrayClass(g_CoreClasses.int32Class, 1, true);
    const int32_t length[] = {4};
    const int32_t five[] = {5};
    TavrecArray* withBound = Array::AllocateMultiDimensional(bounded, length, five);
    ASSERT_NE(withBound->bounds, nullptr);
    EXPECT_EQ(withBound->bounds[0].length, 4);
    EXPECT_EQ(withBound->bounds[0].lowerBound, 5);
    const int32_t zero[] = {0};
    // With a lower bound of 0 the same class and length give an array without bounds, so code that
    // reads bounds must accept null even for a [*] class.
    EXPECT_EQ(Array::AllocateMultiDimensional(bounded, length, zero)->bounds, nullptr);
    EXPECT_EQ(Type::GetName(&bounded->byValueType, kTypeNameReflection), "System.Int32[*]");
}

TEST(Array, ByteElementsRoundUpBeforeBounds)
{
    TavrecClass* bytes2 = Array::GetArrayClass(g_CoreClasses.byteClass, 2, false);
    TavrecArray* array = Array::AllocateRank2(bytes2, 1, 3);
    // The 1 * 3 bytes of data end at offset 3; the bounds start at the next multiple of 4.
    EXPECT_EQ(reinterpret_cast<char*>(array->bounds) - reinterpret_cast<char*>(array), static_cast<ptrdiff_t>(kArrayDataOffset + 4));
}

TEST(Array, CheckedAccess)
{
    auto animals = ArrayOf<zoo::Animal*>::New(2);
    EXPECT_STREQ(animals->klass->name, "Animal[]");
    animals->Set(0, New<zoo::Dog>());
    EXPECT_EQ(animals->Get(0)->klass, ClassOf<zoo::Dog>());
    EXPECT_EQ(ThrownClassName([&] { animals->Get(2); }), "IndexOutOfRangeException");
    EXPECT_EQ(ThrownClassName([&] { animals->Get(-1); }), "IndexOutOfRangeException");
    // A store checks the element class at run time: an Animal[] seen as Object[].
    auto* asObjects = reinterpret_cast<ArrayOf<TavrecObjectHeader*>*>(animals.Get());
    EXPECT_EQ(ThrownClassName([&] { asObjects->Set(1, String::New("not an animal")); }), "ArrayTypeMismatchException");
    // Null has no class to compare, so this store must pass where the string was refused; an
    // exception here would fail the test.
    asObjects->Set(1, nullptr);
}

TEST(Array, EachShapeOfAnElementClassKeepsItsOwnClass)
{
    // Asked for in an order that makes the vector class last, then again in the other order.
    struct Shape
    {
        uint32_t rank;
        bool bounded;
        const char* name;
    };
    const Shape shapes[] = {{1, true, "System.UInt16[*]"}, {2, false, "System.UInt16[,]"}, {1, false, "System.UInt16[]"}};
    TavrecClass* made[3] = {};
    for (size_t i = 0; i < 3; ++i)
        made[i] = Array::GetArrayClass(g_CoreClasses.uint16Class, shapes[i].rank, shapes[i].bounded);
    // The decrement happens in the condition, so the body sees 2, 1, 0 and the unsigned index
    // stays in range there.
    for (size_t i = 3; i-- > 0;)
    {
        EXPECT_EQ(Array::GetArrayClass(g_CoreClasses.uint16Class, shapes[i].rank, shapes[i].bounded), made[i]) << i;
        EXPECT_EQ(made[i]->rank, shapes[i].rank) << i;
        EXPECT_EQ(made[i]->elementClass, g_CoreClasses.uint16Class) << i;
        EXPECT_EQ(Type::GetName(&made[i]->byValueType, kTypeNameReflection), shapes[i].name) << i;
    }
    // Allocating by element class must pick the unbounded rank 1 class, not the [*] one of the
    // same rank.
    EXPECT_EQ(Array::AllocateOfElementClass(g_CoreClasses.uint16Class, 2)->klass, made[2]);
}

TEST(Array, ArrayClassesAreMadeOnce)
{
    TavrecClass* first = Array::GetArrayClass(ClassOf<zoo::Point>(), 1, false);
    EXPECT_EQ(Array::GetArrayClass(ClassOf<zoo::Point>(), 1, false), first);
    Class::EnsureInitialized(first);
    EXPECT_EQ(first->elementSize, sizeof(zoo::Point));
    EXPECT_EQ(first->hasReferences, 0);
    TavrecClass* labelled = Array::GetArrayClass(ClassOf<zoo::Labelled>(), 1, false);
    Class::EnsureInitialized(labelled);
    EXPECT_EQ(labelled->hasReferences, 1);
}
