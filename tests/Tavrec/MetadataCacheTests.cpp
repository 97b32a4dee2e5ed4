/*
 * Checks that the metadata cache hands out one record per distinct key, so that classes, argument
 * lists and generic methods can be compared by pointer. Most tests ask twice, or with equal keys
 * built separately, and expect the same address back. Interned argument lists are themselves keys
 * for the generic class and method lookups, so a break in interning shows up in those tests too.
 * No test resets the cache, so each one has to allow for records that others have left behind.
 */
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Type.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;

namespace
{
// Gives the address of the type record embedded in the class, not a copy, so repeated calls return
// the same pointer. The inflation test relies on that when it compares addresses.
const TavrecType* IntType()
{
    return &g_CoreClasses.int32Class->byValueType;
}
const TavrecType* StringType()
{
    return &g_CoreClasses.stringClass->byValueType;
}
const TavrecType* ObjectType()
{
    return &g_CoreClasses.objectClass->byValueType;
}
}

TEST(MetadataCache, FindArrayClass)
{
    // A miss is reported as null; the lookup does not build the array class on demand.
    EXPECT_EQ(MetadataCache::FindArrayClass(ClassOf<zoo::Countdown>(), 1, false), nullptr);
    TavrecClass* compiled = MetadataCache::FindArrayClass(g_CoreClasses.stringClass, 1, false);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(MetadataCache::FindArrayClass(g_CoreClasses.stringClass, 1, false), compiled);
    // A bounded rank-1 array is looked up among the multi-dimensional ones.
    EXPECT_EQ(MetadataCache::FindArrayClass(g_CoreClasses.stringClass, 1, true), nullptr);
    EXPECT_NE(MetadataCache::FindArrayClass(g_CoreClasses.int32Class, 2, false), nullptr);
}

TEST(MetadataCache, TypeArgumentListsAreInterned)
{
    const TavrecType* intString[] = {IntType(), StringType()};
    // A second array with the same contents, so a match cannot come from the address of the
    // caller's array.
    const TavrecType* intStringAgain[] = {IntType(), StringType()};
    const TavrecType* stringInt[] = {StringType(), IntType()};
    const TavrecGenericInstance* first = MetadataCache::InternGenericInstance(intString, 2);
    EXPECT_EQ(MetadataCache::InternGenericInstance(intStringAgain, 2), first);
    // Order is part of the key: {int, string} and {string, int} are two lists.
    EXPECT_NE(MetadataCache::InternGenericInstance(stringInt, 2), first);
    // The count is part of the key as well: with 1, only the leading int of the same array is
    // taken.
    EXPECT_NE(MetadataCache::InternGenericInstance(intString, 1), first);
    // The compiled list of Box<int> is the one found.
    const TavrecType* justInt[] = {IntType()};
    EXPECT_EQ(MetadataCache::InternGenericInstance(justInt, 1), ClassOf<zoo::Box<int32_t>>()->genericClass->context.classInstance);
    // The reflection table is separate but unique too.
    EXPECT_EQ(MetadataCache::GetGenericInstance(intString, 2), MetadataCache::GetGenericInstance(intStringAgain, 2));
}

TEST(MetadataCache, TypeEqualityIsStructural)
{
    // Works on a copy, because the original record is shared by everything that uses int.
    TavrecType byReference = *IntType();
    byReference.byReference = 1;
    EXPECT_FALSE(TypeEquals(IntType(), &byReference));
    TavrecType withAttributes = *StringType();
    // Attributes describe where a type is used, not which type it is, so they take no part in
    // equality.
    withAttributes.attributes = kFieldAttrStatic;
    EXPECT_TRUE(TypeEquals(StringType(), &withAttributes));
    TavrecType animal = ClassOf<zoo::Animal>()->byValueType;
    animal.attributes = 0x6;
    EXPECT_TRUE(TypeEquals(&ClassOf<zoo::Animal>()->byValueType, &animal));
    // Equal types must hash alike, or a hashed lookup could miss an entry that equality would
    // accept.
    EXPECT_EQ(TypeHash(&ClassOf<zoo::Animal>()->byValueType), TypeHash(&animal));
}

TEST(MetadataCache, GenericClassesFoundAgain)
{
    const TavrecType* justInt[] = {IntType()};
    EXPECT_EQ(MetadataCache::FindGenericClassInstance(ClassOf<zoo::BoxDefinition>(), justInt, 1), ClassOf<zoo::Box<int32_t>>());
    EXPECT_TRUE(Class::IsInitialized(ClassOf<zoo::Box<int32_t>>()));
    const TavrecType* justDouble[] = {&g_CoreClasses.doubleClass->byValueType};
    // Finding never creates: Box<double> has no class here, so the result is null even though
    // double itself is a valid argument.
    EXPECT_EQ(MetadataCache::FindGenericClassInstance(ClassOf<zoo::BoxDefinition>(), justDouble, 1), nullptr);
    // The record registered at start-up is the one handed out.
    const TavrecGenericInstance* instance = MetadataCache::InternGenericInstance(justInt, 1);
    EXPECT_EQ(MetadataCache::GetGenericClass(ClassOf<zoo::BoxDefinition>(), instance), ClassOf<zoo::Box<int32_t>>()->genericClass);
    const TavrecGenericInstance* doubles = MetadataCache::InternGenericInstance(justDouble, 1);
    TavrecGenericClass* made = MetadataCache::GetGenericClass(ClassOf<zoo::BoxDefinition>(), doubles);
    EXPECT_EQ(MetadataCache::GetGenericClass(ClassOf<zoo::BoxDefinition>(), doubles), made);
    // Making the generic class record does not make its class; the cached pointer is still empty
    // after two requests.
    EXPECT_EQ(made->cachedClass, nullptr);
}

TEST(MetadataCache, SharedInstanceReplacesReferenceArguments)
{
    const TavrecType* stringInt[] = {StringType(), IntType()};
    const TavrecType* objectInt[] = {ObjectType(), IntType()};
    // Only reference arguments collapse to object: {string, int} becomes {object, int}, with the
    // int kept.
    EXPECT_EQ(MetadataCache::MakeSharedInstance(MetadataCache::InternGenericInstance(stringInt, 2)),
              MetadataCache::InternGenericInstance(objectInt, 2));
    EXPECT_EQ(MetadataCache::MakeSharedInstance(nullptr), nullptr);
}

TEST(MetadataCache, GenericMethodsMadeOnceOverSharedCode)
{
    const TavrecMethod* definition = nullptr;
    // The scan does not stop at the first hit, so with several generic methods the last would be
    // used. The checks below need one with a single type parameter and a single argument.
    for (uint16_t i = 0; i < ClassOf<zoo::Util>()->methodCount; ++i)
        if (ClassOf<zoo::Util>()->methods[i]->isGeneric)
            definition = ClassOf<zoo::Util>()->methods[i];
    ASSERT_NE(definition, nullptr);

    const TavrecType* overString[] = {StringType()};
    const TavrecMethod* forString = MetadataCache::MakeGenericMethod(definition, overString, 1);
    ASSERT_NE(forString, nullptr);
    EXPECT_EQ(forString->isInflated, 1);
    EXPECT_EQ(MetadataCache::MakeGenericMethod(definition, overString, 1), forString);
    EXPECT_EQ(forString->parameterCount, 1);
    EXPECT_TRUE(TypeEquals(forString->parameters[0].type, StringType()));
    EXPECT_TRUE(TypeEquals(forString->returnType, StringType()));
    // The string instantiation runs the code compiled for System.Object.
    const TavrecType* overObject[] = {ObjectType()};
    const TavrecMethod* forObject = MetadataCache::MakeGenericMethod(definition, overObject, 1);
    EXPECT_EQ(forString->methodPointer, forObject->methodPointer);
    // Only the method half of the context is filled; the class half stays null.
    TavrecGenericContext context{nullptr, MetadataCache::InternGenericInstance(overString, 1)};
    EXPECT_EQ(MetadataCache::GetSharedMethodPointer(definition, &context), forObject->methodPointer);
    TavrecString* text = String::New("same object");
    // Invoke takes the address of the variable holding the reference, not the reference itself.
    void* arguments[] = {&text};
    EXPECT_EQ(Runtime::Invoke(forString, nullptr, arguments, nullptr), text);

    // No code exists for value-type method arguments.
    const TavrecType* overInt[] = {IntType()};
    EXPECT_EQ(MetadataCache::MakeGenericMethod(definition, overInt, 1), nullptr);
    // The record for the int instantiation can still be had, and is unique, although
    // MakeGenericMethod returned null for the same arguments.
    TavrecGenericMethod* record = MetadataCache::GetGenericMethod(definition, nullptr, MetadataCache::InternGenericInstance(overInt, 1));
    EXPECT_EQ(MetadataCache::GetGenericMethod(definition, nullptr, MetadataCache::InternGenericInstance(overInt, 1)), record);
}

TEST(MetadataCache, InflatingAVectorOfTheClassParameter)
{
    TavrecGenericParameter parameter{ClassOf<zoo::BoxDefinition>()->genericContainer, "T", 0, 0};
    TavrecType var{&parameter, 0, kTypeVar, 0, 0, 0};
    // The records are chained by pointer, vector to var to parameter, so all three must stay alive
    // while the type is inflated.
    TavrecType vector{&var, 0, kTypeSzArray, 0, 0, 0};
    const TavrecType* arguments[] = {StringType()};
    TavrecGenericContext context{MetadataCache::InternGenericInstance(arguments, 1), nullptr};
    const TavrecType* inflated = GenericMetadata::InflateType(&vector, &context, true);
    // Substitution changes the type, T[] to string[], so the result must be another record than
    // the input.
    ASSERT_NE(inflated, &vector);
    EXPECT_EQ(inflated->kind, kTypeSzArray);
    EXPECT_TRUE(TypeEquals(static_cast<const TavrecType*>(inflated->data), StringType()));
    EXPECT_EQ(GenericMetadata::InflateType(IntType(), &context, true), IntType()); // unchanged, same record
}

TEST(MetadataCache, NativeMethodsByExactAddress)
{
    // Static because the cache keeps this very pointer, as the last check shows, and nothing here
    // removes it when the test ends.
    static TavrecMethod native{};
    auto address = reinterpret_cast<TavrecMethodPointer>(&zoo::ThrowFromManaged);
    // Has to come before the add, since it shows that the later hit is due to the registration.
    EXPECT_EQ(MetadataCache::FindNativeMethod(address), nullptr);
    MetadataCache::AddNativeMethod(address, &native);
    EXPECT_EQ(MetadataCache::FindNativeMethod(address), &native);
}
