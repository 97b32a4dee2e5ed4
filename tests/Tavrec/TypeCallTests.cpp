// The type identity and construction calls of System.Type and System.MonoType over the test
// assemblies' classes.

#include "libtavrec/icalls/AssemblyCalls.h"
#include "libtavrec/icalls/EnvironmentCalls.h"
#include "libtavrec/icalls/TypeCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/system/Sockets.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/TypeObjects.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using namespace tavrec::icalls;
using corlib::SystemType;

namespace
{
using ovrintest::TypeOfClass;

// Gives null its own text, so a missing name cannot be mistaken for an empty one in a failed
// comparison.
std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}
}

TEST(TypeCalls, ByReferenceTypeOfInt32)
{
    SystemType* int32 = TypeOfClass(g_CoreClasses.int32Class);
    SystemType* byRef = TypeCalls::MakeByRefType(int32);
    ASSERT_NE(byRef, nullptr);
    EXPECT_NE(byRef, int32);
    EXPECT_EQ(Text(TypeCalls::GetName(byRef)), "Int32&");
    // Compared by address, which works because a type has a single type object. The reference type
    // unwraps to the very object it was made from.
    EXPECT_EQ(TypeCalls::GetElementType(byRef), int32);
    EXPECT_TRUE(TypeCalls::IsByRefImpl(byRef));
    EXPECT_FALSE(TypeCalls::IsPrimitiveImpl(byRef));
    EXPECT_TRUE(TypeCalls::IsPrimitiveImpl(int32));
    // A reference type has no code of its own and gets 1, the code of Object, not the 9 that Int32
    // itself has in System.TypeCode.
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(byRef), 1);
    EXPECT_FALSE(TypeCalls::TypeIsAssignableFrom(byRef, int32));
}

// A pointer type is made once per element type and reads as a pointer to it.
TEST(TypeCalls, PointerTypesOfInt32)
{
    SystemType* int32 = TypeOfClass(g_CoreClasses.int32Class);
    SystemType* pointer = TypeCalls::MakePointerType(int32);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(TypeCalls::MakePointerType(int32), pointer);
    EXPECT_EQ(Text(TypeCalls::GetName(pointer)), "Int32*");
    EXPECT_EQ(TypeCalls::GetElementType(pointer), int32);
    EXPECT_TRUE(TypeCalls::IsPointerImpl(pointer));
    EXPECT_FALSE(TypeCalls::IsPointerImpl(int32));
    EXPECT_FALSE(TypeCalls::IsByRefImpl(pointer));
    // Each level adds one star to the name, and GetElementType removes one level only: Int32**
    // gives back Int32*, not Int32.
    SystemType* pointerToPointer = TypeCalls::MakePointerType(pointer);
    EXPECT_EQ(Text(TypeCalls::GetName(pointerToPointer)), "Int32**");
    EXPECT_EQ(TypeCalls::GetElementType(pointerToPointer), pointer);
}

TEST(TypeCalls, TypeCodes)
{
    // The numbers are those of System.TypeCode. An enum answers with the code of its underlying
    // type, here 6 for Byte.
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(TypeOfClass(ClassOf<zoo::Color>())), 6) << "an enum over Byte";
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(TypeOfClass(g_CoreClasses.objectClass)), 1);
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(TypeOfClass(g_CoreClasses.stringClass)), 18);
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(TypeOfClass(g_CoreClasses.doubleClass)), 14);
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(TypeOfClass(g_CoreClasses.booleanClass)), 3);
    // A type without a code of its own falls back to 1, the same answer as Object.
    EXPECT_EQ(TypeCalls::GetTypeCodeInternal(TypeOfClass(ClassOf<zoo::Point>())), 1);
}

TEST(TypeCalls, ArrayTypesByRank)
{
    SystemType* dog = TypeOfClass(ClassOf<zoo::Dog>());
    // Rank 0 asks for the plain vector type and rank 1 for the general array type with one
    // dimension. They are different types although both have one dimension.
    SystemType* vector = TypeCalls::MakeArrayType(dog, 0);
    SystemType* bounded = TypeCalls::MakeArrayType(dog, 1);
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(bounded, nullptr);
    EXPECT_NE(vector, bounded);
    EXPECT_TRUE(TypeCalls::IsArrayImpl(vector));
    EXPECT_EQ(TypeCalls::GetArrayRank(bounded), 1);
    EXPECT_EQ(TypeCalls::GetElementType(vector), dog);
    EXPECT_EQ(TypeCalls::MakeArrayType(dog, 0), vector) << "one object per type";
    // The largest rank allowed is 32, so 33 is the first value refused. The message names the
    // element type and the rank asked for.
    const std::string tooMany = ovrintest::ManagedExceptionOf([&] { TypeCalls::MakeArrayType(dog, 33); });
    EXPECT_EQ(tooMany, "TypeLoadException: Zoo.Dog with rank 33 has too many dimensions.");
    // Making the reference type succeeds; it is the array over it that is refused, as the & in the
    // message shows.
    const std::string byRef = ovrintest::ManagedExceptionOf([&] { TypeCalls::MakeArrayType(TypeCalls::MakeByRefType(dog), 0); });
    EXPECT_EQ(byRef, "TypeLoadException: Could not create array type 'Zoo.Dog&'.");
}

TEST(TypeCalls, NamesNamespacesAndHierarchy)
{
    SystemType* dog = TypeOfClass(ClassOf<zoo::Dog>());
    SystemType* animal = TypeOfClass(ClassOf<zoo::Animal>());
    EXPECT_EQ(Text(TypeCalls::GetName(dog)), "Dog");
    EXPECT_EQ(Text(TypeCalls::GetNamespace(dog)), "Zoo");
    EXPECT_EQ(Text(TypeCalls::GetFullName(dog, true, false)), "Zoo.Dog");
    EXPECT_EQ(TypeCalls::GetBaseType(dog), animal);
    EXPECT_TRUE(TypeCalls::TypeIsSubtypeOf(dog, animal, false));
    // A null base type is answered with false, not with an exception.
    EXPECT_FALSE(TypeCalls::TypeIsSubtypeOf(dog, nullptr, false));
    // The target type comes first and the source second: an Animal variable can take a Dog, but
    // not the other way round.
    EXPECT_TRUE(TypeCalls::TypeIsAssignableFrom(animal, dog));
    EXPECT_FALSE(TypeCalls::TypeIsAssignableFrom(dog, animal));
    EXPECT_TRUE(TypeCalls::IsInstanceOfType(animal, New<zoo::Dog>()));
    EXPECT_FALSE(TypeCalls::IsInstanceOfType(dog, New<zoo::Animal>()));
    EXPECT_TRUE(TypeCalls::EqualsInternal(dog, TypeOfClass(ClassOf<zoo::Dog>())));
    EXPECT_FALSE(TypeCalls::EqualsInternal(dog, animal));

    // A nested class answers with its enclosing class's namespace; the global namespace is null.
    SystemType* nested = TypeOfClass(ClassOf<tavrec::vm::system::SocketAsyncResult>());
    EXPECT_EQ(Text(TypeCalls::GetNamespace(nested)), "System.Net.Sockets");
    // The enclosing class is found through the declaring type, the same link that the nested
    // class's namespace comes from.
    EXPECT_EQ(TypeCalls::GetDeclaringType(nested), TypeOfClass(ClassOf<tavrec::vm::system::Socket>()));

    auto* interfaces = reinterpret_cast<ArrayOf<SystemType*>*>(TypeCalls::GetInterfaces(dog));
    ASSERT_EQ(interfaces->Length(), 1);
    EXPECT_EQ(interfaces->Get(0), TypeOfClass(ClassOf<zoo::IGreeter>()));
    // A class without interfaces gives an array of length 0, so callers can read the length
    // without a null test.
    EXPECT_EQ(reinterpret_cast<ArrayOf<SystemType*>*>(TypeCalls::GetInterfaces(animal))->Length(), 0);
}

TEST(TypeCalls, LookupByName)
{
    // The text after the comma names the assembly to search. The second argument decides what a
    // failure does: false gives null, true throws.
    EXPECT_EQ(TypeCalls::InternalFromName(String::FromUtf8("Zoo.Dog, Zoo"), false, false), TypeOfClass(ClassOf<zoo::Dog>()));
    EXPECT_EQ(TypeCalls::InternalFromName(String::FromUtf8("Zoo.NoSuchType, Zoo"), false, false), nullptr);
    // Text that cannot be parsed as a type name is treated like a missing type, so it also gives
    // null here.
    EXPECT_EQ(TypeCalls::InternalFromName(String::FromUtf8("[[["), false, false), nullptr);
    // The same missing name as above, now with throwing asked for; only the exception's class is
    // checked.
    const std::string thrown =
        ovrintest::ManagedExceptionOf([] { TypeCalls::InternalFromName(String::FromUtf8("Zoo.NoSuchType, Zoo"), true, false); });
    EXPECT_EQ(thrown.rfind("TypeLoadException", 0), 0u) << thrown;
}

// Managed text is counted, not NUL-terminated: a name holding a NUL names nothing at any lookup,
// where a C string of it would answer the text before the NUL (nested types: MemberLookupCalls).
TEST(TypeCalls, ANameHoldingANulFindsNothing)
{
    struct Case
    {
        // Printed through SCOPED_TRACE, so a failure tells which lookup it belongs to.
        const char* lookup;
        std::u16string_view name; // found as it is
        // A plain function pointer, so the lambdas in the table must not capture anything. The
        // result is compared only with null, hence the untyped address.
        const void* (*find)(TavrecString* name);
    };
    // Static, because the lambdas in the table use it without a capture and could not otherwise
    // become function pointers.
    static auto zooAssembly = [] { return Reflection::AssemblyObject(ClassOf<zoo::Dog>()->image->assembly); };
    const Case cases[] = {
        {"Type.GetType", u"System.Int32", [](TavrecString* name) -> const void* { return TypeCalls::InternalFromName(name, false, false); }},
        {"Type.GetType, in the assembly part", u"Zoo.Dog, Zoo",
         [](TavrecString* name) -> const void* { return TypeCalls::InternalFromName(name, false, false); }},
        {"Assembly.GetType", u"Zoo.Dog",
         [](TavrecString* name) -> const void* { return AssemblyCalls::InternalGetType(zooAssembly(), nullptr, name, false, false); }},
        {"Assembly.LoadWithPartialName", u"Zoo", [](TavrecString* name) -> const void* { return AssemblyCalls::LoadWithPartialName(name, nullptr); }},
        {"AppDomain.LoadAssembly", u"Zoo",
         [](TavrecString* name) -> const void* { return EnvironmentCalls::LoadAssembly(nullptr, name, nullptr, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lookup);
        // The clean name must be found first. Without this, a lookup that always failed would pass
        // the check below.
        EXPECT_NE(c.find(String::NewFromUtf16(c.name.data(), static_cast<int32_t>(c.name.size()))), nullptr);
        // The NUL is added as a single character because a literal would stop at it. "Zoo" becomes
        // 8 units, 3 + 1 + 4, and the size passed on counts all of them.
        const std::u16string withNul = std::u16string(c.name) + u'\0' + u"Evil";
        EXPECT_EQ(c.find(String::NewFromUtf16(withNul.data(), static_cast<int32_t>(withNul.size()))), nullptr);
    }
    // Static so that the lambdas below can use it without a capture. It is 17 units long, 12 + 1 +
    // 4, and cutting it at the NUL would leave a type that exists.
    static const std::u16string kInt32WithNul = std::u16string(u"System.Int32") + u'\0' + u"Evil";
    const std::string fromName = ovrintest::ManagedExceptionOf([] {
        TypeCalls::InternalFromName(String::NewFromUtf16(kInt32WithNul.data(), static_cast<int32_t>(kInt32WithNul.size())), true, false);
    });
    EXPECT_EQ(fromName.rfind("TypeLoadException", 0), 0u) << fromName;
    // The lookup inside an assembly has its own entry point, so it is checked separately. It
    // searches the assembly that does hold Int32, where a cut name would be found.
    const std::string fromAssembly = ovrintest::ManagedExceptionOf([] {
        AssemblyCalls::InternalGetType(Reflection::AssemblyObject(g_CoreClasses.int32Class->image->assembly), nullptr,
                                       String::NewFromUtf16(kInt32WithNul.data(), static_cast<int32_t>(kInt32WithNul.size())), true, false);
    });
    EXPECT_EQ(fromAssembly.rfind("TypeLoadException", 0), 0u) << fromAssembly;
}

TEST(TypeCalls, GenericDefinitionsInstancesAndParameters)
{
    SystemType* definition = TypeOfClass(ClassOf<zoo::BoxDefinition>());
    // An instance is a generic type but not a definition, and it leads back to its definition. The
    // definition leads back to itself.
    SystemType* ofInt = TypeOfClass(ClassOf<zoo::Box<int32_t>>());
    EXPECT_TRUE(TypeCalls::GetIsGenericTypeDefinition(definition));
    EXPECT_TRUE(TypeCalls::GetIsGenericType(ofInt));
    EXPECT_FALSE(TypeCalls::GetIsGenericTypeDefinition(ofInt));
    EXPECT_EQ(TypeCalls::GetGenericTypeDefinition(ofInt), definition);
    EXPECT_EQ(TypeCalls::GetGenericTypeDefinition(definition), definition);

    auto arguments = ArrayOf<SystemType*>::New(1);
    arguments->Set(0, TypeOfClass(g_CoreClasses.int32Class));
    // Building from the definition and Int32 must return the existing type object, not a second
    // one for the same instance.
    EXPECT_EQ(TypeCalls::MakeGenericType(definition, arguments), ofInt) << "the compiled instance";
    EXPECT_EQ(reinterpret_cast<ArrayOf<SystemType*>*>(TypeCalls::GetGenericArguments(ofInt))->Get(0),
              TypeOfClass(g_CoreClasses.int32Class));

    // The same array is reused with Double in its only slot. No such instance can be made at run
    // time, and the message names both the definition and the argument.
    arguments->Set(0, TypeOfClass(g_CoreClasses.doubleClass));
    const std::string thrown = ovrintest::ManagedExceptionOf([&] { TypeCalls::MakeGenericType(definition, arguments); });
    EXPECT_NE(thrown.find("Failed to construct generic type 'Zoo.Box`1' with generic arguments [System.Double] at runtime."),
              std::string::npos)
        << thrown;

    // A definition has no bound arguments, so the call returns its own type parameters. An
    // instance returns the actual types, as Int32 above.
    auto* parameters = reinterpret_cast<ArrayOf<SystemType*>*>(TypeCalls::GetGenericArguments(definition));
    ASSERT_EQ(parameters->Length(), 1);
    SystemType* parameter = parameters->Get(0);
    EXPECT_TRUE(TypeCalls::GetIsGenericParameter(parameter));
    EXPECT_EQ(TypeCalls::GetGenericParameterPosition(parameter), 0);
    EXPECT_EQ(TypeCalls::GetDeclaringType(parameter), definition);
    // A type parameter has no full name, so the answer is null and not an empty string.
    EXPECT_EQ(TypeCalls::GetFullName(parameter, true, false), nullptr);
    // Positions count from 0, so -1 marks a type that is not a parameter.
    EXPECT_EQ(TypeCalls::GetGenericParameterPosition(ofInt), -1);
}

TEST(TypeCalls, InterfaceMapPairsEachMethodWithItsImplementation)
{
    // Both start as null, so the assertions below prove that the call filled them in.
    TavrecArray* targets = nullptr;
    TavrecArray* methods = nullptr;
    TypeCalls::GetInterfaceMapData(TypeOfClass(ClassOf<zoo::Dog>()), TypeOfClass(ClassOf<zoo::IGreeter>()), &targets, &methods);
    ASSERT_NE(targets, nullptr);
    ASSERT_NE(methods, nullptr);
    ASSERT_EQ(methods->maxLength, 1);
    // The two arrays run in parallel: the method at index 0 is implemented by the target at index
    // 0. Their elements are untyped references, hence the casts to reach the method handle.
    auto* method = reinterpret_cast<corlib::MonoMethod*>(reinterpret_cast<ArrayOf<TavrecObjectHeader*>*>(methods)->Get(0).Get());
    auto* target = reinterpret_cast<corlib::MonoMethod*>(reinterpret_cast<ArrayOf<TavrecObjectHeader*>*>(targets)->Get(0).Get());
    ASSERT_NE(method, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(method->mhandle.Get()->name, "Greet");
    // The target must be Dog's own method. The interface's method here would mean that the pair
    // was not resolved to its implementation.
    EXPECT_EQ(target->mhandle.Get()->declaringClass, ClassOf<zoo::Dog>());
}
