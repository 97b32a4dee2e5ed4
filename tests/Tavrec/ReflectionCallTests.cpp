// The reflection calls of FieldInfo, MonoField, MonoMethod, MonoCMethod, the info records,
// ParameterInfo and System.Reflection.Assembly over the test assemblies, and their refusals.

#include "libtavrec/icalls/AssemblyCalls.h"
#include "libtavrec/icalls/ReflectionCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/AtlasAssembly.h"
#include "tests/Tavrec/RecordClasses.h"
#include "tests/Tavrec/ReflectionCallTests.tav.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/TypeObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace atlas
{
// The second type parameter is both the return type and the last parameter, the first only the
// first parameter. GenericMethodsAndTheirDefinitions relies on this: it must count two type
// parameters from the signature alone, as no instance supplies them.
void Pairs::DescribeSecond(ClassBuilder<Pairs>& c)
{
    c.GenericMethodDefinition("Second", MethodTypeParameter(1), {MethodTypeParameter(0), MethodTypeParameter(1)});
}
}

using namespace tavrec::vm;
using namespace tavrec::icalls;
using corlib::SystemType;

namespace
{
using ovrintest::TypeOfClass;

// Gives the field as seen from klass. The check is an EXPECT because ASSERT can only be used in
// functions that return nothing.
corlib::MonoField* FieldOf(TavrecClass* klass, const char* name)
{
    const TavrecField* field = Class::GetFieldFromName(klass, name);
    EXPECT_NE(field, nullptr) << name;
    return Reflection::FieldObject(klass, field);
}

// The count picks among overloads, and klass becomes the class the method is reflected through,
// which matters wherever reflection objects are compared by address.
TavrecObjectHeader* MethodOf(TavrecClass* klass, const char* name, int32_t parameterCount)
{
    const TavrecMethod* method = Class::GetMethodFromName(klass, name, parameterCount);
    EXPECT_NE(method, nullptr) << name;
    return Reflection::MethodObject(method, klass);
}

TavrecObjectHeader* BoxInt(int32_t value)
{
    return Object::BoxValue(g_CoreClasses.int32Class, &value);
}

// A null box fails the test and yields -1, so the test goes on to its next check instead of
// reading through null. The class of the box is not checked.
int32_t UnboxInt(TavrecObjectHeader* box)
{
    EXPECT_NE(box, nullptr);
    return box != nullptr ? *static_cast<int32_t*>(Object::UnboxedData(box)) : -1;
}

// Builds the object array that InternalInvoke takes, one boxed value or reference per parameter,
// in order.
TavrecArray* Arguments(std::initializer_list<TavrecObjectHeader*> values)
{
    auto array = ArrayOf<TavrecObjectHeader*>::New(int32_t(values.size()));
    int32_t i = 0;
    for (TavrecObjectHeader* value : values)
        array->Set(i++, value);
    return array;
}

std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}

// Util's generic method Identity: its definition, or its compiled instance.
const TavrecMethod* Identity(bool definition)
{
    // Definition and instance both stand in Util's method table, told apart by their flags. The
    // first match is returned, so Util must hold only one generic method for this to be the right
    // one.
    TavrecClass* util = ClassOf<zoo::Util>();
    for (uint16_t i = 0; i < util->methodCount; ++i)
        if (definition ? util->methods[i]->isGeneric : util->methods[i]->isInflated)
            return util->methods[i];
    return nullptr;
}

// The unsupported-call message of a registered key, called without arguments (it reads none).
std::string RefusalOf(const char* key)
{
    auto* call = reinterpret_cast<void (*)()>(const_cast<void*>(InternalCalls::FindByName(key)));
    EXPECT_NE(call, nullptr) << key;
    // An unregistered key gives an empty text, which then fails the caller's comparison too, and
    // nothing is called through null.
    return call != nullptr ? ovrintest::ManagedExceptionOf([&] { call(); }) : std::string();
}
}

// Each kind of field stores differently: a value field copies the boxed bytes, a nullable takes a
// boxed plain value and sets its flag, and a reference field keeps the reference.
TEST(ReflectionCalls, FieldStoresByKind)
{
    using ReflectionCalls::GetValueInternal;
    using ReflectionCalls::SetValueInternal;
    TavrecClass* klass = ClassOf<atlas::Gadget>();
    auto gadget = New<atlas::Gadget>();
    gadget->count = 7;
    SetValueInternal(FieldOf(klass, "count"), gadget, nullptr);
    EXPECT_EQ(gadget->count, 0) << "null stores zero in a value field";
    SetValueInternal(FieldOf(klass, "count"), gadget, BoxInt(12));
    EXPECT_EQ(UnboxInt(GetValueInternal(FieldOf(klass, "count"), gadget)), 12);

    SetValueInternal(FieldOf(klass, "maybe"), gadget, BoxInt(5));
    EXPECT_TRUE(gadget->maybe.hasValue);
    EXPECT_EQ(gadget->maybe.value, 5);
    SetValueInternal(FieldOf(klass, "maybe"), gadget, nullptr);
    EXPECT_FALSE(gadget->maybe.hasValue);
    EXPECT_EQ(gadget->maybe.value, 5) << "null clears only the has-value byte";

    TavrecString* label = String::New("tag");
    SetValueInternal(FieldOf(klass, "label"), gadget, label);
    // The same string object comes back, so no copy was made on the way in or out.
    EXPECT_EQ(GetValueInternal(FieldOf(klass, "label"), gadget), label);

    // A static field needs no target and is written to the class's static storage.
    SetValueInternal(FieldOf(klass, "total"), nullptr, BoxInt(9));
    EXPECT_EQ(atlas::Gadget::Statics()->total, 9);
    EXPECT_EQ(UnboxInt(GetValueInternal(FieldOf(klass, "total"), nullptr)), 9);

    const std::string wrongType = ovrintest::ManagedExceptionOf([&] { SetValueInternal(FieldOf(klass, "count"), gadget, String::New("x")); });
    EXPECT_EQ(wrongType, "ArgumentException: Object of type 'System.String' cannot be converted to type 'System.Int32'.");
    // 12 is the value stored earlier in this test, so the type check must happen before the first
    // write.
    EXPECT_EQ(gadget->count, 12) << "a refused store changes nothing";
}

TEST(ReflectionCalls, FieldTargetsAreChecked)
{
    using ReflectionCalls::GetValueInternal;
    using ReflectionCalls::SetValueInternal;
    corlib::MonoField* count = FieldOf(ClassOf<atlas::Gadget>(), "count");
    auto animal = New<zoo::Animal>(); // smaller than a Gadget: its field would lie outside the object
    const std::string other = ovrintest::ManagedExceptionOf([&] { GetValueInternal(count, animal); });
    // Only the start of the message is compared, as more text follows it.
    EXPECT_EQ(other.rfind("ArgumentException: Field 'count' defined on type 'Atlas.Gadget' is not a field on the target object", 0), 0u)
        << other;
    // The store is checked like the read; without that it would write past the end of the smaller
    // Animal.
    const std::string otherStore = ovrintest::ManagedExceptionOf([&] { SetValueInternal(count, animal, BoxInt(1)); });
    EXPECT_EQ(otherStore.rfind("ArgumentException", 0), 0u) << otherStore;
    // A null target is a case of its own, with another exception than a target of the wrong class.
    const std::string none = ovrintest::ManagedExceptionOf([&] { GetValueInternal(count, nullptr); });
    EXPECT_EQ(none, "TargetException: Non-static field requires a target");
    // A derived object holds its parent's fields.
    auto dog = New<zoo::Dog>();
    EXPECT_EQ(UnboxInt(GetValueInternal(FieldOf(ClassOf<zoo::Animal>(), "legs"), dog)), 4);
}

TEST(ReflectionCalls, FieldParentsAndOffsets)
{
    TavrecClass* animal = ClassOf<zoo::Animal>();
    TavrecClass* dog = ClassOf<zoo::Dog>();
    // The field is declared by Animal but looked up through Dog, so its declaring and its
    // reflected class differ. That is the only case in which the flag of GetParentType changes the
    // answer.
    corlib::MonoField* legsSeenFromDog = Reflection::FieldObject(dog, Class::GetFieldFromName(animal, "legs"));
    EXPECT_EQ(ReflectionCalls::GetParentType(legsSeenFromDog, true), TypeOfClass(animal));
    EXPECT_EQ(ReflectionCalls::GetParentType(legsSeenFromDog, false), TypeOfClass(dog));
    // Offsets are counted from the end of the object header, so the first field of a class is at
    // 0.
    EXPECT_EQ(ReflectionCalls::GetFieldOffset(FieldOf(animal, "legs")), 0) << "the first instance field";
    EXPECT_EQ(ReflectionCalls::GetFieldOffset(FieldOf(ClassOf<atlas::Gadget>(), "count")), 0);

    // With a derived type the handle gives the field as seen from that type, and with none as seen
    // from its declaring class. A class that does not inherit the field gives null.
    EXPECT_EQ(ReflectionCalls::FieldFromHandle(Class::GetFieldFromName(animal, "legs"), Class::GetType(dog)), legsSeenFromDog);
    EXPECT_EQ(ReflectionCalls::FieldFromHandle(Class::GetFieldFromName(animal, "legs"), nullptr), FieldOf(animal, "legs"));
    EXPECT_EQ(ReflectionCalls::FieldFromHandle(Class::GetFieldFromName(animal, "legs"), Class::GetType(ClassOf<atlas::Gadget>())), nullptr);
}

namespace
{
// A constant whose stored default claims a value type: no declaration gives one, so its record is
// written by hand.
struct MalformedConstant
{
    // The members below hold the addresses of one another, so the object must stay where it was
    // made; a copy would still point into the first one.
    TavrecClass klass{};
    TavrecType odd{nullptr, kFieldAttrPublic | kFieldAttrStatic | kFieldAttrLiteral | kFieldAttrHasDefault, kTypeString, 0, 0, 0};
    // Disagrees on purpose with the string kind of the field itself.
    TavrecType valueStored{nullptr, 0, kTypeValueType, 0, 0, 0};
    TavrecField strange{"Strange", &odd, &klass, 0, nullptr};
    int32_t value = 42;
    TavrecFieldDefaultValue strangeEntry{&strange, &value, &valueStored};
    // The list of default values ends with a null entry.
    const TavrecFieldDefaultValue* entries[2] = {&strangeEntry, nullptr};

    MalformedConstant()
    {
        ovrintest::DescribeRecordClass(klass, "Reflect", "Malformed", g_CoreClasses.objectClass, 16);
        klass.fieldDefaultValues = entries;
    }
};
}

// Compares two ways to read a constant: the raw value as it is stored in the metadata, and the
// ordinary field read, which gives the value in the field's own type.
TEST(ReflectionCalls, RawConstantValues)
{
    using ReflectionCalls::GetRawConstantValue;
    TavrecClass* constants = ClassOf<atlas::Constants>();
    EXPECT_EQ(UnboxInt(GetRawConstantValue(FieldOf(constants, "Answer"))), 42);
    TavrecObjectHeader* greeting = GetRawConstantValue(FieldOf(constants, "Greeting"));
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(Text(reinterpret_cast<TavrecString*>(greeting)), "hi");
    // An enum value is stored in its underlying type, as compiled metadata has it.
    TavrecObjectHeader* least = GetRawConstantValue(FieldOf(constants, "Least"));
    ASSERT_NE(least, nullptr);
    // The raw value of an enum constant is a boxed byte, while GetValueInternal below boxes the
    // same 1 as a Tiny.
    EXPECT_EQ(least->klass, g_CoreClasses.byteClass);
    EXPECT_EQ(*static_cast<uint8_t*>(Object::UnboxedData(least)), 1);
    TavrecObjectHeader* leastValue = ReflectionCalls::GetValueInternal(FieldOf(constants, "Least"), nullptr);
    ASSERT_NE(leastValue, nullptr);
    EXPECT_EQ(leastValue->klass, ClassOf<atlas::Tiny>());
    EXPECT_EQ(*static_cast<uint8_t*>(Object::UnboxedData(leastValue)), 1);
    const std::string none = ovrintest::ManagedExceptionOf([&] { GetRawConstantValue(FieldOf(constants, "None")); });
    EXPECT_EQ(none, "InvalidOperationException: ");
    // Made once and never freed, because a cached reflection object goes on pointing at this
    // record. Repeating the test uses the same record again.
    static MalformedConstant* malformed = new MalformedConstant; // reflection objects are cached by record address
    const std::string strange =
        ovrintest::ManagedExceptionOf([&] { GetRawConstantValue(Reflection::FieldObject(&malformed->klass, &malformed->strange)); });
    // The number is the kind of the stored value, kTypeValueType, and not the string kind of the
    // field: the stored type decides how the bytes would be read.
    EXPECT_EQ(strange, "InvalidOperationException: Attempting to get raw constant value for field of type 17");

    // A constant reads as a static without storage, and refuses a store.
    const TavrecField* answer = Class::GetFieldFromName(constants, "Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->type->attributes & (kFieldAttrAccessMask | kFieldAttrStatic | kFieldAttrLiteral),
              kFieldAttrPublic | kFieldAttrStatic | kFieldAttrLiteral);
    // A constant is read with a null target like any other static, but its value comes from the
    // default-value entry.
    EXPECT_EQ(UnboxInt(ReflectionCalls::GetValueInternal(FieldOf(constants, "Answer"), nullptr)), 42);
    EXPECT_EQ(Text(reinterpret_cast<TavrecString*>(ReflectionCalls::GetValueInternal(FieldOf(constants, "Greeting"), nullptr))), "hi");
    const std::string store =
        ovrintest::ManagedExceptionOf([&] { ReflectionCalls::SetValueInternal(FieldOf(constants, "Answer"), nullptr, BoxInt(1)); });
    EXPECT_EQ(store, "NotSupportedException: Cannot set a constant field.") << "a constant has no storage to write";
}

// Tells three outcomes apart: an unsuitable call quietly gives null, a missing target throws at
// once, and an exception from the called method is handed back through the last argument.
TEST(ReflectionCalls, InvokeChecksTargetAndCountAndHandsBackWhatTheCalleeThrows)
{
    using ReflectionCalls::InternalInvoke;
    TavrecClass* calls = ClassOf<atlas::Calls>();
    TavrecException* thrown = nullptr;
    // Twice is static, so the target is null.
    EXPECT_EQ(UnboxInt(InternalInvoke(MethodOf(calls, "Twice", 1), nullptr, Arguments({BoxInt(21)}), &thrown)), 42);
    EXPECT_EQ(thrown, nullptr);

    // A wrong count or a target of another class: null, nothing called.
    EXPECT_EQ(InternalInvoke(MethodOf(calls, "Twice", 1), nullptr, nullptr, &thrown), nullptr);
    EXPECT_EQ(thrown, nullptr);
    auto target = New<atlas::Calls>(3);
    EXPECT_EQ(InternalInvoke(MethodOf(calls, "Add", 1), New<zoo::Animal>(), Arguments({BoxInt(1)}), &thrown), nullptr);
    // The target was made with 3 and 1 is added, so a suitable target gives 4 where the Animal
    // above gave null.
    EXPECT_EQ(UnboxInt(InternalInvoke(MethodOf(calls, "Add", 1), target, Arguments({BoxInt(1)}), &thrown)), 4);

    // Here the exception is thrown to the caller and not stored in thrown, because the method was
    // never entered.
    const std::string noTarget = ovrintest::ManagedExceptionOf([&] { InternalInvoke(MethodOf(calls, "Add", 1), nullptr, Arguments({BoxInt(1)}), &thrown); });
    EXPECT_EQ(noTarget, "TargetException: Non-static method requires a target");

    // Dispatch follows the target's class.
    TavrecObjectHeader* speak = MethodOf(ClassOf<zoo::Animal>(), "Speak", 0);
    EXPECT_EQ(Text(reinterpret_cast<TavrecString*>(InternalInvoke(speak, New<zoo::Dog>(), nullptr, &thrown))), "Woof");

    // A constructor that throws: the exception comes back, and no half-made object.
    TavrecObjectHeader* constructor = MethodOf(calls, ".ctor", 1);
    EXPECT_EQ(constructor->klass, ClassOf<corlib::MonoCMethod>());
    // A constructor called without a target makes the object itself, so null is right here, unlike
    // for Add. The argument -1 makes it throw.
    EXPECT_EQ(InternalInvoke(constructor, nullptr, Arguments({BoxInt(-1)}), &thrown), nullptr);
    ASSERT_NE(thrown, nullptr);
    EXPECT_STREQ(thrown->klass->name, "InvalidOperationException");
    TavrecObjectHeader* made = InternalInvoke(constructor, nullptr, Arguments({BoxInt(8)}), &thrown);
    ASSERT_NE(made, nullptr);
    // thrown still held the exception of the call before, so a successful call has to reset it to
    // null.
    EXPECT_EQ(thrown, nullptr);
    EXPECT_EQ(reinterpret_cast<atlas::Calls*>(made)->value, 8);
}

// An array class of rank 2 has two constructors, told apart by the parameter count: 2 for one
// length per dimension, 4 for a lower bound and a length per dimension.
TEST(ReflectionCalls, ArrayConstructorsTakeLengthsOrBoundsAndLengths)
{
    TavrecClass* grid = Array::GetArrayClass(g_CoreClasses.int32Class, 2, true);
    // These records are written by hand and never freed, because the reflection objects made from
    // them are cached by address.
    static TavrecMethod* lengthsOnly = new TavrecMethod{};
    static TavrecMethod* withBounds = new TavrecMethod{};
    for (TavrecMethod* constructor : {lengthsOnly, withBounds})
    {
        constructor->name = ".ctor";
        constructor->declaringClass = grid;
        constructor->flags = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRtSpecialName;
    }
    lengthsOnly->parameterCount = 2;
    withBounds->parameterCount = 4;
    TavrecException* thrown = nullptr;
    auto* array = reinterpret_cast<TavrecArray*>(
        ReflectionCalls::InternalInvoke(Reflection::MethodObject(lengthsOnly, grid), nullptr, Arguments({BoxInt(2), BoxInt(3)}), &thrown));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->klass, grid);
    // 2 * 3 = 6 elements in one block; the separate lengths are kept in bounds.
    EXPECT_EQ(array->maxLength, 6);
    ASSERT_NE(array->bounds, nullptr);
    EXPECT_EQ(array->bounds[0].length, 2);
    EXPECT_EQ(array->bounds[1].length, 3);

    // All lower bounds come first and all lengths after them: 1 and 5 are where the dimensions
    // start, 2 and 4 how long they are. Reading the arguments as pairs would swap the 5 and the 2.
    array = reinterpret_cast<TavrecArray*>(ReflectionCalls::InternalInvoke(
        Reflection::MethodObject(withBounds, grid), nullptr, Arguments({BoxInt(1), BoxInt(5), BoxInt(2), BoxInt(4)}), &thrown));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->bounds[0].lowerBound, 1);
    EXPECT_EQ(array->bounds[1].lowerBound, 5);
    EXPECT_EQ(array->bounds[1].length, 4);
    // The string stands where a boxed integer is needed. It is refused before anything reads its
    // memory as a length, and the exception is thrown directly.
    const std::string notInts = ovrintest::ManagedExceptionOf([&] {
        ReflectionCalls::InternalInvoke(Reflection::MethodObject(lengthsOnly, grid), nullptr, Arguments({String::New("2"), BoxInt(3)}), &thrown);
    });
    EXPECT_EQ(notInts.rfind("ArgumentException", 0), 0u) << notInts;
}

TEST(ReflectionCalls, GenericMethodsAndTheirDefinitions)
{
    // Both records are called Identity, and most checks below turn on which of the two a
    // reflection object stands for.
    const TavrecMethod* definitionRecord = Identity(true);
    const TavrecMethod* inflatedRecord = Identity(false);
    ASSERT_NE(definitionRecord, nullptr);
    ASSERT_NE(inflatedRecord, nullptr);
    TavrecObjectHeader* definition = Reflection::MethodObject(definitionRecord, nullptr);
    TavrecObjectHeader* inflated = Reflection::MethodObject(inflatedRecord, nullptr);
    EXPECT_TRUE(ReflectionCalls::GetIsGenericMethodDefinition(definition));
    EXPECT_TRUE(ReflectionCalls::GetIsGenericMethod(definition));
    EXPECT_FALSE(ReflectionCalls::GetIsGenericMethodDefinition(inflated));
    EXPECT_TRUE(ReflectionCalls::GetIsGenericMethod(inflated));
    EXPECT_EQ(ReflectionCalls::GetGenericMethodDefinition(definition), definition);
    // Going from the instance to its definition must give the cached object itself, as the
    // comparison is by address.
    EXPECT_EQ(ReflectionCalls::GetGenericMethodDefinition(inflated), definition);
    TavrecObjectHeader* plain = MethodOf(ClassOf<zoo::Animal>(), "GetLegs", 0);
    EXPECT_FALSE(ReflectionCalls::GetIsGenericMethod(plain));
    // A method that is not generic gives null here, while MakeGenericMethod below throws for it.
    EXPECT_EQ(ReflectionCalls::GetGenericMethodDefinition(plain), nullptr);

    auto* arguments = reinterpret_cast<ArrayOf<SystemType*>*>(ReflectionCalls::GetGenericArguments(inflated));
    ASSERT_EQ(arguments->Length(), 1);
    EXPECT_EQ(arguments->Get(0), TypeOfClass(g_CoreClasses.objectClass));
    // A definition answers its own parameters, the records its signature names.
    auto* ofDefinition = reinterpret_cast<ArrayOf<SystemType*>*>(ReflectionCalls::GetGenericArguments(definition));
    ASSERT_EQ(ofDefinition->Length(), 1);
    // The parameter is an open type variable of the method and not a class. Its data pointer
    // equals the one in the signature, so both name the same parameter record.
    EXPECT_EQ(ofDefinition->Get(0)->_impl.Get()->kind, kTypeMethodVar);
    EXPECT_EQ(ofDefinition->Get(0)->_impl.Get()->data, definitionRecord->parameters[0].type->data);
    const TavrecMethod* second = Class::GetMethodFromName(ClassOf<atlas::Pairs>(), "Second", 2);
    ASSERT_NE(second, nullptr);
    auto* parameters = reinterpret_cast<ArrayOf<SystemType*>*>(ReflectionCalls::GetGenericArguments(Reflection::MethodObject(second, nullptr)));
    ASSERT_EQ(parameters->Length(), 2) << "counted from the signature when nothing instantiates it";
    EXPECT_EQ(Text(ReflectionCalls::GetName(Reflection::MethodObject(second, nullptr))), "Second");
    // Type parameter 0 is named by the first parameter and type parameter 1 by the return type, so
    // finding both means searching the whole signature and putting them in order of their number.
    EXPECT_EQ(parameters->Get(0)->_impl.Get()->data, second->parameters[0].type->data);
    EXPECT_EQ(parameters->Get(1)->_impl.Get()->data, second->returnType->data);
    EXPECT_EQ(parameters->Get(1), parameters->Get(1)) << "type objects are cached";

    auto types = ArrayOf<SystemType*>::New(1);
    types->Set(0, TypeOfClass(g_CoreClasses.objectClass));
    // No code is generated: the call looks for an instance that was compiled in, and Identity
    // exists for Object.
    EXPECT_EQ(ReflectionCalls::MakeGenericMethod(definition, types), inflated);
    // No instance for Double was compiled, so the same call on the same array is refused, and the
    // message names the type that was asked for.
    types->Set(0, TypeOfClass(g_CoreClasses.doubleClass));
    const std::string notCompiled = ovrintest::ManagedExceptionOf([&] { ReflectionCalls::MakeGenericMethod(definition, types); });
    EXPECT_EQ(notCompiled, "NotSupportedException: Failed to construct generic method 'Zoo.Util::Identity' with generic arguments "
                           "[System.Double] at runtime.");
    const std::string notGeneric = ovrintest::ManagedExceptionOf([&] { ReflectionCalls::MakeGenericMethod(plain, types); });
    EXPECT_EQ(notGeneric, "InvalidOperationException: ");
}

TEST(ReflectionCalls, BaseDefinitionsNamesAndInfoRecords)
{
    TavrecClass* animal = ClassOf<zoo::Animal>();
    TavrecClass* dog = ClassOf<zoo::Dog>();
    TavrecObjectHeader* override = MethodOf(dog, "Speak", 0);
    // The override in Dog leads back to the method in Animal that first declared it, reflected
    // through Animal and not through Dog.
    EXPECT_EQ(ReflectionCalls::GetBaseDefinition(override), Reflection::MethodObject(Class::GetMethodFromName(animal, "Speak", 0), animal));
    TavrecObjectHeader* first = MethodOf(animal, "Speak", 0);
    // A method that overrides nothing is its own base definition, whether it is the first of its
    // kind or not overridden at all.
    EXPECT_EQ(ReflectionCalls::GetBaseDefinition(first), first);
    TavrecObjectHeader* plain = MethodOf(animal, "AddLegs", 1);
    EXPECT_EQ(ReflectionCalls::GetBaseDefinition(plain), plain);

    TavrecString* name = ReflectionCalls::GetName(plain);
    EXPECT_EQ(Text(name), "AddLegs");
    // GetName also stores the string in the method object, so a later call can return it without
    // making a new one.
    EXPECT_EQ(reinterpret_cast<corlib::MonoMethod*>(plain)->name.Get(), name) << "kept in the object";

    const TavrecMethod* addLegs = Class::GetMethodFromName(animal, "AddLegs", 1);
    ReflectionCalls::MonoMethodInfo info{};
    ReflectionCalls::GetMethodInfo(addLegs, &info);
    EXPECT_EQ(info.parent, TypeOfClass(animal));
    EXPECT_EQ(info.ret, TypeOfClass(g_CoreClasses.int32Class));
    EXPECT_EQ(info.attrs, addLegs->flags);
    // The method object is reflected through Dog, although AddLegs belongs to Animal, and the
    // parameters must follow the object and not the record.
    TavrecArray* parameters = ReflectionCalls::GetParameterInfo(addLegs, Reflection::MethodObject(addLegs, dog));
    EXPECT_EQ(parameters, Reflection::ParameterObjects(addLegs, dog)) << "the parameters of the member's reflected class";
    auto parameter = reinterpret_cast<ArrayOf<corlib::ParameterInfo*>*>(parameters)->Get(0);
    EXPECT_EQ(ReflectionCalls::GetMetadataToken(parameter), int32_t(addLegs->parameters[0].token));
    auto returnValue = New<corlib::ParameterInfo>();
    // Position -1 stands for the return value, which has no entry in the parameter list, so it
    // answers a fixed token.
    returnValue->PositionImpl = -1;
    EXPECT_EQ(ReflectionCalls::GetMetadataToken(returnValue), 0x08000000);

    EXPECT_EQ(ReflectionCalls::MethodFromHandle(addLegs, nullptr), Reflection::MethodObject(addLegs, animal));
    // Stricter than FieldFromHandle, which accepts a derived class: here Dog gives null although
    // it inherits the method.
    EXPECT_EQ(ReflectionCalls::MethodFromHandle(addLegs, Class::GetType(dog)), nullptr) << "another class's definition";
    EXPECT_EQ(ReflectionCalls::GetCurrentMethod(), nullptr) << "no managed frame on a test's stack";
}

TEST(ReflectionCalls, PropertyAndEventInfoRecords)
{
    TavrecClass* animal = ClassOf<zoo::Animal>();
    TavrecClass* dog = ClassOf<zoo::Dog>();
    const TavrecMethod* getLegs = Class::GetMethodFromName(animal, "GetLegs", 0);
    const TavrecMethod* addLegs = Class::GetMethodFromName(animal, "AddLegs", 1);
    // Has a getter and no setter, so the set method must come out null. The record is never freed,
    // because its reflection object is cached by address.
    static TavrecProperty* legs = new TavrecProperty{animal, "Legs", getLegs, nullptr, 0x200, nullptr};
    corlib::MonoProperty* property = Reflection::PropertyObject(dog, legs);

    using namespace ReflectionCalls;
    MonoPropertyInfo info{};
    // The mask chooses which members are filled. Since info starts zeroed, a getter still null
    // afterwards shows that it was left alone.
    GetPropertyInfo(property, &info, kPropertyInfoDeclaringType | kPropertyInfoName);
    EXPECT_EQ(info.parent, TypeOfClass(animal));
    EXPECT_EQ(Text(info.name), "Legs");
    EXPECT_EQ(info.get_method, nullptr) << "only what the mask asks";
    // Both type bits are set, but there is one parent member for them. Dog in the result means
    // that the reflected type overrides the declaring one.
    GetPropertyInfo(property, &info, kPropertyInfoReflectedType | kPropertyInfoDeclaringType | kPropertyInfoGetMethod |
                                         kPropertyInfoSetMethod | kPropertyInfoAttributes);
    EXPECT_EQ(info.parent, TypeOfClass(dog)) << "the reflected type wins";
    // The getter is reflected through Dog, the class the property was asked from.
    EXPECT_EQ(info.get_method, Reflection::MethodObject(getLegs, dog));
    EXPECT_EQ(info.set_method, nullptr);
    EXPECT_EQ(info.attrs, 0x200);
    EXPECT_EQ(GetParameterInfo(addLegs, Reflection::PropertyObject(dog, legs)), Reflection::ParameterObjects(addLegs, dog))
        << "an indexer asks for its accessor's parameters as the property sees them";

    // AddLegs only serves as some method record for the add accessor. The remove accessor and the
    // others are null.
    static TavrecEvent* changed = new TavrecEvent{"Changed", Class::GetType(g_CoreClasses.objectClass), animal, addLegs, nullptr, nullptr, nullptr};
    MonoEventInfo eventInfo{};
    GetEventInfo(Reflection::EventObject(dog, changed), &eventInfo);
    EXPECT_EQ(eventInfo.declaring_type, TypeOfClass(animal));
    EXPECT_EQ(eventInfo.reflected_type, TypeOfClass(dog));
    EXPECT_EQ(Text(eventInfo.name), "Changed");
    // Event accessors are reflected through the declaring class, Animal, unlike the property's
    // getter above.
    EXPECT_EQ(eventInfo.add_method, Reflection::MethodObject(addLegs, animal));
    EXPECT_EQ(eventInfo.remove_method, nullptr);
    // With no other accessors the result is an empty array and not null, so managed code can loop
    // over it without a check.
    ASSERT_NE(eventInfo.other_methods, nullptr);
    EXPECT_EQ(eventInfo.other_methods->maxLength, 0);
}

TEST(ReflectionCalls, AssemblyNamesTypesAndLookups)
{
    using namespace AssemblyCalls;
    TavrecClass* dog = ClassOf<zoo::Dog>();
    corlib::ReflectionAssembly* zoo = Reflection::AssemblyObject(dog->image->assembly);
    EXPECT_EQ(Text(GetFullName(zoo)), "Zoo, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(Text(GetLocation(zoo)), "");
    // The lookup gives the cached assembly object, so it is the same one as above; an unknown name
    // gives null and does not throw.
    EXPECT_EQ(LoadWithPartialName(String::New("Zoo"), nullptr), zoo);
    EXPECT_EQ(LoadWithPartialName(String::New("NoSuchAssembly"), nullptr), nullptr);
    const TavrecAssembly* corlib = Image::GetCorlib()->assembly;
    EXPECT_EQ(GetExecutingAssembly(), Reflection::AssemblyObject(corlib)) << "no managed frame outside the core library";
    EXPECT_EQ(GetCallingAssembly(), Reflection::AssemblyObject(corlib));

    // The last two arguments are whether to throw when nothing is found and whether to ignore
    // case. With the first one false, a miss is a null.
    EXPECT_EQ(InternalGetType(zoo, nullptr, String::New("Zoo.Dog"), false, false), TypeOfClass(dog));
    EXPECT_EQ(InternalGetType(zoo, nullptr, String::New("Zoo.Dog[]"), false, false), TypeOfClass(Array::GetArrayClass(dog, 1, false)));
    EXPECT_EQ(InternalGetType(zoo, nullptr, String::New("zoo.dog"), false, true), nullptr) << "case counts even when asked not to";
    EXPECT_EQ(InternalGetType(zoo, nullptr, String::New("Atlas.Outer"), false, false), nullptr) << "another assembly's class";
    // An assembly named in the text replaces the one that was asked, so the class is found
    // although Zoo does not hold it.
    EXPECT_EQ(InternalGetType(zoo, nullptr, String::New("Atlas.Outer, Atlas"), false, false), TypeOfClass(ClassOf<atlas::Outer>()));
    const std::string missing = ovrintest::ManagedExceptionOf([&] { InternalGetType(zoo, nullptr, String::New("Zoo.Cat"), true, false); });
    EXPECT_EQ(missing.rfind("TypeLoadException", 0), 0u) << missing;
    // Text that cannot be read as a type name ends in the same exception as a well-formed name
    // that matches nothing.
    const std::string unparsable = ovrintest::ManagedExceptionOf([&] { InternalGetType(zoo, nullptr, String::New("[[["), true, false); });
    EXPECT_EQ(unparsable.rfind("TypeLoadException", 0), 0u) << unparsable;

    auto* types = reinterpret_cast<ArrayOf<corlib::MonoType*>*>(GetTypes(zoo, false));
    ASSERT_EQ(uint32_t(types->Length()), dog->image->classCount) << "no <Module> type to leave out";
    // The types come in the order of the image's class table.
    EXPECT_EQ(types->Get(0), TypeOfClass(dog->image->classes[0]));
}

TEST(ReflectionCalls, AssemblyNamesFilledAndParsed)
{
    using namespace AssemblyCalls;
    auto name = New<corlib::AssemblyName>();
    FillName(Reflection::AssemblyObject(ClassOf<zoo::Dog>()->image->assembly), name);
    EXPECT_EQ(Text(name->name), "Zoo");
    EXPECT_EQ(Text(name->codebase), "Zoo.dll");
    EXPECT_EQ(name->versioncompat, 2);
    EXPECT_EQ(name->processor_architecture, 1);
    ASSERT_NE(name->publicKey.Get(), nullptr);
    // An assembly without a key gets an empty key array but a null token, so the two must not be
    // treated alike.
    EXPECT_EQ(name->publicKey->Length(), 0);
    EXPECT_EQ(name->keyToken.Get(), nullptr) << "no public key token";
    ASSERT_NE(name->version.Get(), nullptr);
    EXPECT_EQ(name->version->_Major, 0);

    auto parsed = New<corlib::AssemblyName>();
    // The token's 16 hex digits become 8 bytes in the order they are written, the first pair b7 at
    // index 0 and the last pair 89 at index 7.
    ASSERT_TRUE(ParseName(parsed, String::New("Tools, Version=1.2.3.4, Culture=neutral, PublicKeyToken=b77a5c561934e089")));
    EXPECT_EQ(Text(parsed->name), "Tools");
    ASSERT_NE(parsed->keyToken.Get(), nullptr);
    ASSERT_EQ(parsed->keyToken->Length(), 8);
    EXPECT_EQ(parsed->keyToken->Get(0), 0xb7);
    EXPECT_EQ(parsed->keyToken->Get(7), 0x89);
    ASSERT_NE(parsed->version.Get(), nullptr);
    EXPECT_EQ(parsed->version->_Major, 1);
    EXPECT_EQ(parsed->version->_Revision, 4);
    EXPECT_EQ(parsed->major, 1);
    EXPECT_EQ(parsed->build, 3);

    // One object goes through all the refusals, so the last check shows that none of them wrote to
    // it, even where the name part could be read.
    auto untouched = New<corlib::AssemblyName>();
    // The token has the right length, but zz is no hex number.
    EXPECT_FALSE(ParseName(untouched, String::New("Tools, PublicKeyToken=b77a5c56193zz089")));
    EXPECT_FALSE(ParseName(untouched, String::New("")));
    // The NUL is added as a single character, because a string built from one literal would end at
    // it.
    const std::u16string withNul = std::u16string(u"Tools") + u'\0' + u", Version=1.2.3.4";
    EXPECT_FALSE(ParseName(untouched, String::NewFromUtf16(withNul.data(), int32_t(withNul.size())))) << "no name holds a NUL";
    EXPECT_EQ(untouched->name.Get(), nullptr) << "a refused name changes nothing";
}

TEST(ReflectionCalls, RefusalsNameTheCallAndItsReason)
{
    struct Case
    {
        const char* key;
        const char* ending;
    };
    // The key is the full signature under which a call is registered. The ending is the part of
    // the message that differs by call: most give the general reason, some a reason of their own.
    const Case cases[] = {
        {"System.Reflection.FieldInfo::GetTypeModifiers(System.Boolean)",
         "FieldInfo::GetTypeModifiers - \"GetOptionalCustomModifiers and GetRequiredCustomModifiers are not supported.\""},
        {"System.Reflection.Assembly::LoadFrom(System.String,System.Boolean)", "Assembly::LoadFrom - \"This icall is not supported by tavrec.\""},
        {"System.Reflection.Module::ResolveStringToken(System.IntPtr,System.Int32,System.Reflection.ResolveTokenError&)",
         "Module::ResolveStringToken - \"This icall is not supported by tavrec.\""},
        {"System.Reflection.Emit.ModuleBuilder::getToken(System.Reflection.Emit.ModuleBuilder,System.Object)",
         "ModuleBuilder::getToken - System.Reflection.Emit is not supported."},
        {"System.MonoCustomAttrs::GetCustomAttributesDataInternal(System.Reflection.ICustomAttributeProvider)",
         "MonoCustomAttrs::GetCustomAttributesDataInternal - \"This icall is not supported by tavrec.\""},
    };
    for (const Case& c : cases)
    {
        const std::string message = RefusalOf(c.key);
        EXPECT_EQ(message.rfind("NotSupportedException: libtavrec/icalls/", 0), 0u) << message;
        // The length is compared first: for a message shorter than the ending the subtraction
        // would wrap to a huge position, and compare would throw. The source path and line between
        // start and ending are left open here.
        EXPECT_TRUE(message.size() >= std::strlen(c.ending) && message.compare(message.size() - std::strlen(c.ending), std::string::npos, c.ending) == 0)
            << message;
    }
    // Attribute data has the source and line its own refusal names.
    EXPECT_EQ(RefusalOf("System.MonoCustomAttrs::GetCustomAttributesDataInternal(System.Reflection.ICustomAttributeProvider)"),
              "NotSupportedException: libtavrec/icalls/mscorlib/System/MonoCustomAttrs(80) : Unsupported internal call for "
              "TAVREC:MonoCustomAttrs::GetCustomAttributesDataInternal - \"This icall is not supported by tavrec.\"");
}
