/*
 * Checks how types are written as text and how they are classified. The types come from the core
 * classes, the Zoo test assembly and arrays made on demand; by-reference, pointer and nested forms
 * are assembled by hand from copies of those records. Type::GetName is compared across its
 * formats, and the last test covers the questions asked of a type's kind.
 */
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Type.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;

namespace
{
// The record belongs to the shared core class, so a test that needs a variant copies it first
// instead of changing it in place.
const TavrecType* IntType()
{
    return &g_CoreClasses.int32Class->byValueType;
}
}

TEST(TypeName, FormatsOfTypes)
{
    TavrecType byReference = *IntType();
    byReference.byReference = 1;
    // A pointer type leads to the type it points at through its first field, here the shared int
    // record, which therefore has to outlive it.
    TavrecType pointer{IntType(), 0, kTypePointer, 0, 0, 0};
    TavrecClass* ints2 = Array::GetArrayClass(g_CoreClasses.int32Class, 2, false);
    // The last argument separates two arrays of rank 1: true gives the bounded form, written [*],
    // and false the ordinary one, written [].
    TavrecClass* ints1Bounded = Array::GetArrayClass(g_CoreClasses.int32Class, 1, true);
    TavrecClass* ints = Array::GetArrayClass(g_CoreClasses.int32Class, 1, false);
    TavrecGenericParameter parameter{ClassOf<zoo::BoxDefinition>()->genericContainer, "T", 0, 0};
    TavrecType var{&parameter, 0, kTypeVar, 0, 0, 0};
    TavrecType varByReference = var;
    varByReference.byReference = 1;

    struct Case
    {
        const TavrecType* type;
        TypeNameFormat format;
        std::string name;
    };
    const std::string corlib = ", mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
    const std::string zooAssembly = ", Zoo, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    // Display uses angle brackets and drops the arity mark; the other formats keep `1 and use
    // square brackets. The full format qualifies each argument with its assembly, hence the
    // doubled brackets, but the outer type gets its own assembly only in the assembly-qualified
    // one. A generic definition lists T in display and reflection and nothing in full. A bare type
    // variable has no full name, so its by-reference form is just "&".
    const std::vector<Case> cases = {
        {IntType(), kTypeNameDisplay, "System.Int32"},
        {&ints2->byValueType, kTypeNameReflection, "System.Int32[,]"},
        {&ints1Bounded->byValueType, kTypeNameReflection, "System.Int32[*]"},
        {&ints->byValueType, kTypeNameReflection, "System.Int32[]"},
        {&byReference, kTypeNameFull, "System.Int32&"},
        {&pointer, kTypeNameFull, "System.Int32*"},
        {&var, kTypeNameFull, ""},
        {&varByReference, kTypeNameFull, "&"},
        {&ClassOf<zoo::Box<int32_t>>()->byValueType, kTypeNameDisplay, "Zoo.Box<System.Int32>"},
        {&ClassOf<zoo::Box<int32_t>>()->byValueType, kTypeNameReflection, "Zoo.Box`1[System.Int32]"},
        {&ClassOf<zoo::Box<Ref<TavrecString>>>()->byValueType, kTypeNameFull, "Zoo.Box`1[[System.String" + corlib + "]]"},
        {&ClassOf<zoo::Box<Ref<TavrecString>>>()->byValueType, kTypeNameAssemblyQualified,
         "Zoo.Box`1[[System.String" + corlib + "]]" + zooAssembly},
        {&ClassOf<zoo::BoxDefinition>()->byValueType, kTypeNameDisplay, "Zoo.Box<T>"},
        {&ClassOf<zoo::BoxDefinition>()->byValueType, kTypeNameReflection, "Zoo.Box`1[T]"},
        {&ClassOf<zoo::BoxDefinition>()->byValueType, kTypeNameFull, "Zoo.Box`1"},
        {&ints->byValueType, kTypeNameAssemblyQualified, "System.Int32[]" + corlib},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Type::GetName(c.type, c.format), c.name) << c.name;
}

TEST(TypeName, NestedClassesUseTheFormatsSeparator)
{
    // A nested record made for the test: Outer.Inner in the display format, Outer+Inner otherwise.
    TavrecClass inner = *ClassOf<zoo::Animal>();
    inner.name = "Inner";
    // Cleared because the namespace of a nested class is taken from its outermost class: "Zoo"
    // comes from Dog.
    inner.nameSpace = "";
    inner.declaringClass = ClassOf<zoo::Dog>();
    // The copied type record still carries Animal's data; it has to lead to the copy for the new
    // name and declaring class to be found.
    inner.byValueType.data = &inner;
    EXPECT_EQ(Type::GetName(&inner.byValueType, kTypeNameDisplay), "Zoo.Dog.Inner");
    EXPECT_EQ(Type::GetName(&inner.byValueType, kTypeNameReflection), "Zoo.Dog+Inner");
}

TEST(TypeName, TypeTests)
{
    EXPECT_FALSE(Type::IsReference(nullptr));
    EXPECT_TRUE(Type::IsReference(&g_CoreClasses.stringClass->byValueType));
    EXPECT_TRUE(Type::IsReference(&ClassOf<zoo::Box<int32_t>>()->byValueType));
    // Nullable is generic like Box above, but a value type, so being a generic instance alone does
    // not make a type a reference.
    EXPECT_FALSE(Type::IsReference(&ClassOf<corlib::Nullable<int32_t>>()->byValueType));
    const TavrecType* color = &ClassOf<zoo::Color>()->byValueType;
    EXPECT_FALSE(Type::IsStruct(color));
    // An enum is a value type but not a struct. It resolves to the type record of its storage
    // class, compared by address.
    EXPECT_EQ(Type::GetUnderlyingType(color), &g_CoreClasses.byteClass->byValueType);
    EXPECT_TRUE(Type::IsStruct(&ClassOf<zoo::Point>()->byValueType));
    // For an array the answer is the element's class, not the array's own.
    EXPECT_EQ(Type::GetClassOrElementClass(&Array::GetArrayClass(ClassOf<zoo::Point>(), 1, false)->byValueType), ClassOf<zoo::Point>());
}
