/*
 * Checks the runtime's basic object operations: allocation, boxing, casts, cloning, hashing and
 * the queries on class records. A test takes a class record from ClassOf, g_CoreClasses or
 * Array::GetArrayClass, hands it or an object of it to a static call, and compares the result with
 * fields read directly from the object. Object::Allocate gives an object whose constructor has not
 * run, while New also runs the constructor, and several tests rest on that difference. Many
 * comparisons are of pointers, because class and type records are identified by their address.
 */
#include "libtavrec/vm/Managed.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;

// Shows that fresh memory is cleared apart from the class pointer: legs is 0 after Allocate and
// becomes 4 only when a constructor runs.
TEST(Object, AllocationIsZeroedAfterTheClassWord)
{
    auto* dog = static_cast<zoo::Dog*>(Object::Allocate(ClassOf<zoo::Dog>()));
    EXPECT_EQ(dog->klass, ClassOf<zoo::Dog>());
    EXPECT_EQ(dog->monitor, nullptr);
    EXPECT_EQ(dog->legs, 0);
    EXPECT_EQ(dog->name, nullptr);
    EXPECT_EQ(dog->bones, nullptr);
    // New runs the constructor, which runs the inherited one.
    EXPECT_EQ(New<zoo::Dog>()->legs, 4);
    // A class without references comes from pointer-free memory, cleared by the runtime.
    auto tracked = New<zoo::Tracked>();
    // Confirms that Tracked really has no references, as otherwise the zero check below would not
    // cover the pointer-free kind of memory.
    EXPECT_EQ(ClassOf<zoo::Tracked>()->hasReferences, 0);
    EXPECT_EQ(tracked->id, 0);
}

TEST(Object, BoxingByClassKind)
{
    int32_t value = 42;
    TavrecObjectHeader* boxed = Object::BoxValue(ClassOf<int32_t>(), &value);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->klass, g_CoreClasses.int32Class);
    EXPECT_EQ(*static_cast<int32_t*>(Object::UnboxedData(boxed)), 42);

    // A reference type gives the reference at the address itself, without allocating.
    TavrecString* text = String::New("same");
    // BoxValue takes the address of the value, so for a reference type that is the address of the
    // variable holding the reference, not the reference itself.
    EXPECT_EQ(Object::BoxValue(g_CoreClasses.stringClass, &text), text);
    TavrecString* none = nullptr;
    EXPECT_EQ(Object::BoxValue(g_CoreClasses.stringClass, &none), nullptr);
}

TEST(Object, NullableBoxesItsValueOrNull)
{
    TavrecClass* nullable = ClassOf<corlib::Nullable<int32_t>>();
    ASSERT_TRUE(Class::IsNullable(nullable));
    // The value 7 is present but the flag is false: the flag alone decides whether boxing gives
    // null.
    corlib::Nullable<int32_t> empty{7, false};
    EXPECT_EQ(Object::BoxValue(nullable, &empty), nullptr);
    corlib::Nullable<int32_t> full{7, true};
    TavrecObjectHeader* boxed = Object::BoxValue(nullable, &full);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->klass, g_CoreClasses.int32Class); // a boxed T, never a boxed Nullable

    // Starts with a value and a true flag, so that the checks can tell which of the two fields
    // each unboxing writes.
    corlib::Nullable<int32_t> storage{99, true};
    EXPECT_EQ(Object::UnboxNullable(nullptr, nullable, &storage), 0);
    EXPECT_EQ(storage.value, 99); // only has_value is written
    EXPECT_FALSE(storage.hasValue);
    EXPECT_EQ(Object::UnboxNullable(boxed, nullable, &storage), 1);
    EXPECT_EQ(storage.value, 7);
    EXPECT_TRUE(storage.hasValue);
}

// The cast answers with the same reference or null and does not throw. It goes by the object's own
// class, through base classes and interfaces, so an Animal is not taken for a Dog.
TEST(Object, AsInstanceOf)
{
    auto dog = New<zoo::Dog>();
    EXPECT_EQ(Object::AsInstanceOf(nullptr, ClassOf<zoo::Animal>()), nullptr);
    EXPECT_EQ(Object::AsInstanceOf(dog, ClassOf<zoo::Animal>()), dog);
    EXPECT_EQ(Object::AsInstanceOf(dog, ClassOf<zoo::IGreeter>()), dog);
    EXPECT_EQ(Object::AsInstanceOf(dog, g_CoreClasses.objectClass), dog);
    EXPECT_EQ(Object::AsInstanceOf(New<zoo::Animal>(), ClassOf<zoo::Dog>()), nullptr);
    EXPECT_EQ(Object::AsInstanceOf(New<zoo::Animal>(), ClassOf<zoo::IGreeter>()), nullptr);
}

TEST(Object, ArrayCovarianceAndIntegerWidths)
{
    TavrecClass* objects = Array::GetArrayClass(g_CoreClasses.objectClass, 1, false);
    TavrecClass* strings = Array::GetArrayClass(g_CoreClasses.stringClass, 1, false);
    TavrecClass* ints = Array::GetArrayClass(g_CoreClasses.int32Class, 1, false);
    TavrecClass* uints = Array::GetArrayClass(g_CoreClasses.uint32Class, 1, false);
    TavrecClass* bytes = Array::GetArrayClass(g_CoreClasses.byteClass, 1, false);
    for (TavrecClass* klass : {objects, strings, ints, uints, bytes})
        Class::EnsureInitialized(klass);
    // The target comes first and the source second. Reference elements follow their classes, so
    // string[] fits object[] but not the reverse. Value elements need the same width: uint and int
    // are both 4 bytes, byte is 1, and an int element is no reference at all.
    EXPECT_TRUE(Class::CanAssignFrom(objects, strings));
    EXPECT_FALSE(Class::CanAssignFrom(strings, objects));
    EXPECT_TRUE(Class::CanAssignFrom(ints, uints));
    EXPECT_FALSE(Class::CanAssignFrom(ints, bytes));
    EXPECT_FALSE(Class::CanAssignFrom(objects, ints));
}

TEST(Object, CloneCopiesFieldsAndStartsUnlocked)
{
    auto dog = New<zoo::Dog>();
    dog->legs = 3;
    dog->name = String::New("Rex");
    // This address holds no monitor. It only has to be non-null, to show that the clone does not
    // inherit the lock word.
    dog->monitor = reinterpret_cast<TavrecMonitor*>(uintptr_t{0x10}); // as if locked
    auto* clone = static_cast<zoo::Dog*>(Object::Clone(dog));
    EXPECT_NE(clone, dog);
    EXPECT_EQ(clone->klass, dog->klass);
    EXPECT_EQ(clone->legs, 3);
    // The copy is shallow: both dogs share one string object.
    EXPECT_EQ(clone->name, dog->name);
    EXPECT_EQ(clone->monitor, nullptr);
    // Takes the made-up pointer out again, so that nothing later can follow it.
    dog->monitor = nullptr;
}

// No object lies at these addresses, so the hash must come from the pointer alone. Addresses 4
// apart give hashes 2654435761 apart, as address / 4 times that factor does: 1025 * k - 1024 * k =
// k. The subtraction is unsigned because it may wrap.
TEST(Object, HashFollowsTheAddress)
{
    auto* first = reinterpret_cast<TavrecObjectHeader*>(uintptr_t{0x1000});
    auto* second = reinterpret_cast<TavrecObjectHeader*>(uintptr_t{0x1004});
    EXPECT_EQ(static_cast<uint32_t>(Object::GetHash(second)) - static_cast<uint32_t>(Object::GetHash(first)), 2654435761u);
}

TEST(Object, DefaultConstructorRuns)
{
    auto* animal = static_cast<zoo::Animal*>(Object::Allocate(ClassOf<zoo::Animal>()));
    Object::RunDefaultConstructor(animal);
    EXPECT_EQ(animal->legs, 4);
}

TEST(Object, RecordQueries)
{
    TavrecClass* intArray = Array::GetArrayClass(g_CoreClasses.int32Class, 1, false);
    EXPECT_EQ(Class::GetElementType(g_CoreClasses.int32Class), nullptr);
    // The element type is the very record inside the class, so pointers are compared. A class that
    // is no array answers null.
    EXPECT_EQ(Class::GetElementType(intArray), &g_CoreClasses.int32Class->byValueType);
    EXPECT_EQ(Class::IsAbstract(ClassOf<zoo::IGreeter>()), 1);
    EXPECT_EQ(Class::GetValueDataSize(g_CoreClasses.int32Class), 4u);
    const TavrecMethod* sum = Class::GetMethodFromName(ClassOf<zoo::Point>(), "Sum", 1);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(Method::GetParamType(sum, 0), &g_CoreClasses.int32Class->byValueType);
    // Sum has one parameter, so index 1 is past the end and gives null.
    EXPECT_EQ(Method::GetParamType(sum, 1), nullptr);
    EXPECT_EQ(Method::IsNonStatic(sum), 1);
}
