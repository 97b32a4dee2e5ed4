/*
 * Answers reflection queries by turning a managed type object into its TavrecType record, often
 * going on to the class, and wrapping what is found in a type object again. The by-reference mark
 * lives on the record alone: the class reached from it is that of the plain type, so methods for
 * which int and int& differ test the flag before they use the class. A null type object raises a
 * NullReferenceException in the shared helper, while a record without a class mostly yields null,
 * false or zero. The table at the end binds managed signatures to these functions.
 */
#include "libtavrec/icalls/TypeCalls.h"

#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/vm/TypeNameParser.h"
#include "libtavrec/vm/TypeTests.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using corlib::SystemType;

// MakeArrayType accepts 32 dimensions and refuses 33.
constexpr int32_t kMaxArrayRank = 32;

// Gives the record behind a type object. The null check sits here so that callers can read the
// record's fields without one of their own.
const TavrecType* TypeOf(SystemType* type)
{
    if (type == nullptr)
        Exception::ThrowNullReference();
    return type->_impl.Get();
}

// Drops the by-reference mark: for int& the result is the class of Int32. Callers that care about
// the difference take the record from TypeOf first. The result can be null, and callers test for
// that.
TavrecClass* ClassOf(SystemType* type)
{
    return Class::FromTypeRecord(TypeOf(type));
}

// Null goes in and comes out as null, so a lookup that found nothing can be passed on directly as
// the managed answer.
SystemType* TypeObject(const TavrecType* type)
{
    return type != nullptr ? Reflection::TypeObjectForType(type) : nullptr;
}

SystemType* TypeObject(TavrecClass* klass)
{
    return klass != nullptr ? TypeObject(Class::GetType(klass)) : nullptr;
}

// An empty list gives an empty array, not null. GetInterfaces and GetGenericArguments depend on
// this for types that have nothing to list.
TavrecArray* TypeArray(const gc::ScannedVector<SystemType*>& types)
{
    auto array = ArrayOf<corlib::SystemType*>::New(int32_t(types.size()));
    for (size_t i = 0; i < types.size(); ++i)
        array->Set(int32_t(i), types[i]);
    return array;
}

// The two kinds are a parameter of a generic class and one of a generic method. Only for these
// does the record's data point to a TavrecGenericParameter. The by-reference flag is not looked
// at, so callers that must leave out T& test it themselves.
bool IsGenericParameterKind(const TavrecType* type)
{
    return type->kind == kTypeVar || type->kind == kTypeMethodVar;
}

// A nested class carries no namespace of its own in metadata, so the walk goes out to the
// outermost class. For Leaf inside Inner inside A.Outer it takes two steps and returns "A".
const char* NamespaceOf(const TavrecClass* klass)
{
    while (klass->declaringClass != nullptr)
        klass = klass->declaringClass;
    return klass->nameSpace;
}

// "Namespace.Name", for the array-type messages.
std::string QualifiedName(const TavrecClass* klass)
{
    return std::string(klass->nameSpace != nullptr ? klass->nameSpace : "") + "." + klass->name;
}

// Collects the interfaces of a class, of its parents and of those interfaces in turn. The set is
// both the result and the record of what was visited: recursion happens only on a first insertion,
// so an interface reached by two routes is walked once. The starting class itself is not added.
// Because the set is ordered by pointer, callers see no declaration order.
void AddInterfaces(const TavrecClass* klass, std::set<TavrecClass*>& into)
{
    for (; klass != nullptr; klass = klass->parent)
        for (uint16_t i = 0; i < klass->interfaceCount; ++i)
            if (into.insert(klass->interfaces[i]).second)
                AddInterfaces(klass->interfaces[i], into);
}

// Serves both the constructor and the method entry in the table. It takes no arguments because it
// raises without looking at them.
[[noreturn]] void InflatedMember()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("MonoType::GetCorrespondingInflatedMethod",
                                   "This icall is only used by System.Reflection.Emit.TypeBuilder.");
}

[[noreturn]] void TypeFromObject()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("MonoType::type_from_obj",
                                   "This icall is only used by System.MonoType constructor, which throws NotImplementedException right after this call.");
}

}

bool TypeCalls::EqualsInternal(SystemType* self, SystemType* other)
{
    // Types are equal when they share one record, compared by address and not by content. The null
    // test on the other type comes first, so a null argument gives false even when self is null
    // too, and nothing is thrown.
    return other != nullptr && TypeOf(self) == TypeOf(other);
}

bool TypeCalls::GetIsGenericType(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    // A reference to a generic type is not itself generic. Without this test List<int>& would
    // answer true, since its class is that of List<int>.
    if (type->byReference)
        return false;
    const TavrecClass* klass = Class::FromTypeRecord(type);
    // A genericContainer marks a definition such as List<>, a genericClass marks an instance such
    // as List<int>. Either one makes the type generic.
    return klass != nullptr && (klass->genericContainer != nullptr || klass->genericClass != nullptr);
}

bool TypeCalls::GetIsGenericTypeDefinition(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    const TavrecClass* klass = type->byReference ? nullptr : Class::FromTypeRecord(type);
    // Only the container counts here: List<> answers true, List<int> answers false although
    // GetIsGenericType accepts both.
    return klass != nullptr && klass->genericContainer != nullptr;
}

SystemType* TypeCalls::GetGenericTypeDefinition(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    TavrecClass* klass = type->byReference ? nullptr : Class::FromTypeRecord(type);
    if (klass == nullptr)
        return nullptr;
    // A definition is its own definition, so the same object goes back. An instance leads to the
    // class it was made from, and a type that is neither gives null.
    if (klass->genericContainer != nullptr)
        return self;
    return klass->genericClass != nullptr ? TypeObject(klass->genericClass->typeDefinition) : nullptr;
}

// Returns System.TypeCode numbers, where 1 is Object and stands for whatever has no code of its
// own, by-reference types included.
int32_t TypeCalls::GetTypeCodeInternal(SystemType* type)
{
    const TavrecType* record = TypeOf(type);
    if (record->byReference)
        return 1;
    switch (record->kind)
    {
    case kTypeBoolean:
        return 3;
    case kTypeChar:
    case kTypeI1:
    case kTypeU1:
    case kTypeI2:
    case kTypeU2:
    case kTypeI4:
    case kTypeU4:
    case kTypeI8:
    case kTypeU8:
    case kTypeR4:
    case kTypeR8:
        // The kinds from Char to R8 run in the same order as the type codes, one lower. Char is
        // kind 3 and gives 4, an unsigned byte is kind 5 and gives 6.
        return record->kind + 1; // Char 4 ... Double 14
    case kTypeString:
        return 18;
    case kTypeValueType:
    {
        TavrecClass* klass = Class::FromTypeRecord(record);
        // An enum reports the code of its underlying type, which elementClass holds. One stored as
        // a byte recurses with kind 5 and returns 6.
        if (klass->isEnum && klass->elementClass != nullptr)
            return GetTypeCodeInternal(TypeObject(klass->elementClass));
        // Decimal and DateTime share one kind with other value types, so only the names tell them
        // apart. The namespace has to match as well, or a user's own struct named Decimal would
        // get code 15.
        const bool inSystem = klass->nameSpace != nullptr && std::strcmp(klass->nameSpace, "System") == 0;
        if (inSystem && std::strcmp(klass->name, "Decimal") == 0)
            return 15;
        if (inSystem && std::strcmp(klass->name, "DateTime") == 0)
            return 16;
        return 1;
    }
    case kTypeClass:
    {
        const TavrecClass* klass = Class::FromTypeRecord(record);
        // DBNull is an ordinary class by kind and is likewise known only by namespace and name.
        const bool isDBNull = klass->nameSpace != nullptr && std::strcmp(klass->nameSpace, "System") == 0 &&
                              std::strcmp(klass->name, "DBNull") == 0;
        return isDBNull ? 2 : 1;
    }
    default:
        return 1;
    }
}

// The handle is the address of a type record. Zero gives null here, unlike a null type object
// elsewhere, which throws.
SystemType* TypeCalls::InternalFromHandle(intptr_t handle)
{
    const auto* type = reinterpret_cast<const TavrecType*>(handle);
    if (type == nullptr)
        return nullptr;
    // The class constructor is run before the type object is handed out, so a caller holding the
    // result can count on the class being initialised. A record without a class skips this step.
    if (TavrecClass* klass = Class::FromTypeRecord(type))
        Runtime::EnsureClassConstructorRan(klass);
    return TypeObject(type);
}

SystemType* TypeCalls::InternalFromName(TavrecString* name, bool throwOnError, bool /*ignoreCase*/)
{
    ParsedTypeName parsed;
    std::string text;
    // Conversion to UTF-8 and parsing are treated as one step: a failure of either is reported in
    // the same way, before any lookup takes place.
    if (!String::ToUtf8Name(name, text) || !TypeNameParser::ParseTypeName(text, &parsed))
    {
        if (throwOnError)
            Exception::Throw(Exception::CreateTypeLoad());
        return nullptr;
    }
    const TavrecType* type = Class::GetTypeFromTypeNameInfo(parsed, throwOnError);
    // The lookup gets throwOnError too. This test covers the case where it returns null instead of
    // throwing, so with throwOnError set the caller never receives null.
    if (type == nullptr && throwOnError)
        Exception::Throw(Exception::CreateTypeLoad());
    return TypeObject(type);
}

bool TypeCalls::IsArrayImpl(SystemType* type)
{
    const TavrecClass* klass = ClassOf(type);
    // A rank of 0 marks a class that is not an array. Vectors have rank 1 and so count as arrays.
    return klass != nullptr && klass->rank != 0;
}

bool TypeCalls::IsInstanceOfType(SystemType* self, TavrecObjectHeader* object)
{
    TavrecClass* klass = ClassOf(self);
    // Null is an instance of no type. The class was fetched before this test, so a null self
    // throws even when the object is null.
    return object != nullptr && klass != nullptr && Object::AsInstanceOf(object, klass) != nullptr;
}

// Checks run in a fixed order, and the first that fails picks the message: int& with rank 40
// complains of too many dimensions, not of the reference. They come before the array lookup, so
// that only a valid element type and a rank from 0 to 32 reach it.
SystemType* TypeCalls::MakeArrayType(SystemType* self, int32_t rank)
{
    const TavrecType* type = TypeOf(self);
    TavrecClass* klass = Class::FromTypeRecord(type);
    if (klass == nullptr)
        return nullptr;
    if (rank > kMaxArrayRank)
    {
        const std::string message = QualifiedName(klass) + " with rank " + std::to_string(rank) + " has too many dimensions.";
        Exception::Throw(Exception::CreateTypeLoadWithMessage(message.c_str()));
    }
    // The class is that of the referenced type, so its name lacks the mark and the message adds
    // the & itself.
    if (type->byReference)
    {
        const std::string message = "Could not create array type '" + QualifiedName(klass) + "&'.";
        Exception::Throw(Exception::CreateTypeLoadWithMessage(message.c_str()));
    }
    if (klass == g_CoreClasses.typedReferenceClass)
        Exception::Throw(Exception::CreateTypeLoadWithMessage("Could not create array type 'System.TypedReference[]'."));
    if (rank < 0)
        Exception::Throw(Exception::CreateTypeLoad());
    // Rank 0 and rank 1 ask for different classes. Rank 0 gives the vector int[], which has one
    // dimension and no bounds, while rank 1 gives int[*], one dimension with bounds. Higher ranks
    // always have bounds.
    return TypeObject(rank == 0 ? Array::GetArrayClass(klass, 1, false) : Array::GetArrayClass(klass, uint32_t(rank), true));
}

namespace
{
// Gives null for anything but a plain generic parameter, which the three methods below turn into
// their own default. The kind must be tested before the cast, because other kinds keep something
// else in data. T& is refused as well, in line with GetIsGenericParameter.
const TavrecGenericParameter* GenericParameterOf(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    return !type->byReference && IsGenericParameterKind(type) ? static_cast<const TavrecGenericParameter*>(type->data) : nullptr;
}

// Null entries stay null in the array, which lets GetInterfaceMapData report a method without an
// implementation. With a count of 0 the table is not read, so it may then be null.
TavrecArray* MethodObjects(const TavrecMethod* const* methods, int32_t count, TavrecClass* reflectedClass)
{
    auto array = ArrayOf<corlib::MethodInfo*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        array->Set(i, methods[i] != nullptr ? reinterpret_cast<corlib::MethodInfo*>(Reflection::MethodObject(methods[i], reflectedClass))
                                             : nullptr);
    return array;
}
}

int32_t TypeCalls::GetGenericParameterPosition(SystemType* self)
{
    const TavrecGenericParameter* parameter = GenericParameterOf(self);
    return parameter != nullptr ? parameter->number : -1;
}

int32_t TypeCalls::GetGenericParameterAttributes(SystemType* self)
{
    const TavrecGenericParameter* parameter = GenericParameterOf(self);
    // Flags are given only for a parameter that has an owner. Without one the answer is 0, the
    // same as for a type that is no parameter.
    return parameter != nullptr && parameter->owner != nullptr ? parameter->flags : 0;
}

TavrecArray* TypeCalls::GetGenericParameterConstraints(SystemType* self)
{
    const TavrecGenericParameter* parameter = GenericParameterOf(self);
    // A type that is not a generic parameter also gets null, so null and an empty array mean
    // different things to the caller.
    if (parameter == nullptr || parameter->owner == nullptr)
        return nullptr;
    return TypeArray({});
}

// Looks up a class for the definition and arguments, and throws when the search leads nowhere. It
// does not return null.
SystemType* TypeCalls::MakeGenericType(SystemType* definition, TavrecArray* arguments)
{
    TavrecClass* klass = ClassOf(definition);
    // A missing argument array counts as an empty one and ends in the exception below. A null
    // element inside the array throws a NullReferenceException from TypeOf.
    const int32_t count = arguments != nullptr ? int32_t(arguments->maxLength) : 0;
    auto** objects = count > 0 ? static_cast<SystemType**>(Array::GetElementAddress(arguments, sizeof(SystemType*), 0)) : nullptr;
    std::vector<const TavrecType*> types;
    for (int32_t i = 0; i < count; ++i)
        types.push_back(TypeOf(objects[i]));
    if (klass != nullptr && klass->genericContainer != nullptr && !types.empty())
    {
        // The argument list is first turned into a shared instance record, then paired with the
        // definition, and only then is the class looked up. Each step needs the result of the one
        // before.
        const TavrecGenericInstance* instance = MetadataCache::GetGenericInstance(types.data(), uint32_t(types.size()));
        const TavrecGenericClass* generic = MetadataCache::GetGenericClass(klass, instance);
        if (TavrecClass* made = generic != nullptr ? GenericClass::GetCachedClass(generic) : nullptr)
            return TypeObject(made);
    }
    // Reached when the type is not a generic definition, when there are no arguments, or when no
    // class was found for the combination. Two arguments are listed as "[System.Int32,
    // System.String]".
    std::string message = "Failed to construct generic type '" + Type::GetName(TypeOf(definition), kTypeNameFull) +
                          "' with generic arguments [";
    for (size_t i = 0; i < types.size(); ++i)
        message += (i > 0 ? ", " : "") + Type::GetName(types[i], kTypeNameFull);
    message += "] at runtime.";
    Exception::Throw(Exception::CreateNotSupported(message.c_str()));
}

// Fills two arrays of equal length, where entry i of targets implements entry i of methods. The
// interface's methods are reflected on the interface and the implementations on the class.
void TypeCalls::GetInterfaceMapData(SystemType* type, SystemType* interfaceType, TavrecArray** targets, TavrecArray** methods)
{
    TavrecClass* klass = ClassOf(type);
    TavrecClass* interfaceClass = ClassOf(interfaceType);
    const int32_t count = interfaceClass != nullptr ? interfaceClass->methodCount : 0;
    // The offset is the vtable slot where the interface's methods begin for this class. With
    // offset 6 and three methods, the implementations are in slots 6, 7 and 8.
    const int32_t offset = klass != nullptr && interfaceClass != nullptr ? Class::GetInterfaceOffset(klass, interfaceClass) : -1;
    *methods = MethodObjects(interfaceClass != nullptr ? interfaceClass->methods : nullptr, count, interfaceClass);
    std::vector<const TavrecMethod*> implementations(size_t(count), nullptr);
    // A negative offset ends the loop at once and leaves all targets null. The test against
    // vtableCount keeps the read inside the table, and slots beyond it stay null too.
    for (int32_t i = 0; offset >= 0 && i < count && offset + i < klass->vtableCount; ++i)
        implementations[size_t(i)] = klass->vtable[offset + i];
    *targets = MethodObjects(implementations.data(), count, klass);
}

bool TypeCalls::TypeIsAssignableFrom(SystemType* target, SystemType* source)
{
    const TavrecType* to = TypeOf(target);
    const TavrecType* from = TypeOf(source);
    // A by-reference target takes only a by-reference source. This has to be settled on the
    // records, since the class comparison below no longer sees the flag.
    if (to->byReference && !from->byReference)
        return false;
    TavrecClass* toClass = Class::FromTypeRecord(to);
    TavrecClass* fromClass = Class::FromTypeRecord(from);
    return toClass != nullptr && fromClass != nullptr && Class::CanAssignFrom(toClass, fromClass);
}

bool TypeCalls::TypeIsSubtypeOf(SystemType* type, SystemType* candidate, bool checkInterfaces)
{
    // A null candidate gives false before the type is examined, so a null type throws only when
    // the candidate is present.
    if (candidate == nullptr)
        return false;
    const TavrecClass* klass = ClassOf(type);
    const TavrecClass* other = ClassOf(candidate);
    return klass != nullptr && other != nullptr && Class::IsSubclassOf(klass, other, checkInterfaces);
}

SystemType* TypeCalls::MakeByRefType(SystemType* self)
{
    TavrecClass* klass = ClassOf(self);
    // Each class holds two records of itself, thisType for the by-reference form and byValueType
    // for the plain one. GetElementType makes the opposite step.
    return klass != nullptr ? TypeObject(&klass->thisType) : nullptr;
}

SystemType* TypeCalls::MakePointerType(SystemType* self)
{
    return TypeObject(Class::GetPointerClassOfType(TypeOf(self)));
}

void TypeCalls::GetPacking(SystemType*, int32_t* packing, int32_t* size)
{
    *packing = 8;
    *size = 0;
}

TavrecObjectHeader* TypeCalls::GetAssembly(SystemType* self)
{
    TavrecClass* klass = ClassOf(self);
    if (klass == nullptr)
        return nullptr;
    Runtime::EnsureClassConstructorRan(klass);
    return Reflection::AssemblyObject(klass->image->assembly);
}

int32_t TypeCalls::GetAttributes(SystemType* type)
{
    const TavrecClass* klass = ClassOf(type);
    return klass != nullptr ? int32_t(klass->flags) : 0;
}

int32_t TypeCalls::GetArrayRank(SystemType* self)
{
    const TavrecClass* klass = ClassOf(self);
    return klass != nullptr ? klass->rank : 0;
}

// Gives the enclosing class of a nested type, null for one that is not nested. Generic parameters
// take a path of their own through their owner.
SystemType* TypeCalls::GetDeclaringType(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    if (type->byReference)
        return nullptr;
    if (IsGenericParameterKind(type))
    {
        const auto* parameter = static_cast<const TavrecGenericParameter*>(type->data);
        const TavrecGenericContainer* owner = parameter != nullptr ? parameter->owner : nullptr;
        if (owner == nullptr)
            return nullptr;
        // The owner is an untyped pointer to a method or to a class, and this bit says which, so
        // it must be tested before either cast. For T of List<T> the answer is List<>. For a
        // parameter of a generic method it is the class that declares the method.
        if (owner->parameterCountAndOwner & TavrecGenericContainer::kMethodOwnerBit)
            return TypeObject(static_cast<const TavrecMethod*>(owner->owner)->declaringClass);
        return TypeObject(static_cast<TavrecClass*>(const_cast<void*>(owner->owner)));
    }
    const TavrecClass* klass = Class::FromTypeRecord(type);
    return klass != nullptr ? TypeObject(klass->declaringClass) : nullptr;
}

bool TypeCalls::GetIsGenericParameter(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    // The flag is tested so that T& is not reported as a parameter, though its record has the kind
    // of T.
    return !type->byReference && IsGenericParameterKind(type);
}

TavrecObjectHeader* TypeCalls::GetModule(SystemType* self)
{
    const TavrecClass* klass = ClassOf(self);
    return klass != nullptr ? Reflection::ModuleObject(klass->image) : nullptr;
}

TavrecString* TypeCalls::GetName(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    const TavrecClass* klass = Class::FromTypeRecord(type);
    if (klass == nullptr)
        return nullptr;
    // The class name is that of the referenced type, so the mark is added here: int& gives
    // "Int32&". The namespace is not part of the result.
    return ManagedString(std::string(klass->name) + (type->byReference ? "&" : ""));
}

TavrecString* TypeCalls::GetNamespace(SystemType* self)
{
    const TavrecClass* klass = ClassOf(self);
    const char* nameSpace = klass != nullptr ? NamespaceOf(klass) : nullptr;
    return nameSpace != nullptr && *nameSpace != '\0' ? String::FromUtf8(nameSpace) : nullptr;
}

SystemType* TypeCalls::GetBaseType(SystemType* self)
{
    const TavrecClass* klass = ClassOf(self);
    // A class without a parent, such as System.Object, gives null.
    return klass != nullptr ? TypeObject(klass->parent) : nullptr;
}

SystemType* TypeCalls::GetElementType(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    TavrecClass* klass = Class::FromTypeRecord(type);
    if (klass == nullptr)
        return nullptr;
    // This test must come before the array test. For int[]& the class is the array int[], so the
    // other order would answer int instead of int[].
    if (type->byReference)
        return TypeObject(&klass->byValueType);
    // The element class is set for enums as well, where it holds the underlying type. Reading it
    // without this condition would give an enum an element type.
    if (klass->rank != 0 || type->kind == kTypePointer)
        return TypeObject(klass->elementClass);
    return nullptr;
}

TavrecString* TypeCalls::GetFullName(SystemType* self, bool fullName, bool assemblyQualified)
{
    const TavrecType* type = TypeOf(self);
    // A generic parameter has no full name, only a short one, so the call answers null here but
    // goes on when fullName is false.
    if (fullName && IsGenericParameterKind(type))
        return nullptr;
    // The assemblyQualified flag matters only together with fullName. Without fullName the
    // reflection format is used whatever the flag says.
    const TypeNameFormat format = !fullName ? kTypeNameReflection : assemblyQualified ? kTypeNameAssemblyQualified : kTypeNameFull;
    const std::string name = Type::GetName(type, format);
    return name.empty() ? nullptr : ManagedString(name);
}

// A definition lists its own parameters and an instance lists the arguments it was made with, so
// List<> gives T and List<int> gives Int32. A type that is not generic gives an empty array.
TavrecArray* TypeCalls::GetGenericArguments(SystemType* self)
{
    const TavrecClass* klass = ClassOf(self);
    gc::ScannedVector<SystemType*> arguments;
    if (klass != nullptr && klass->genericContainer != nullptr)
    {
        const TavrecGenericContainer* container = klass->genericContainer;
        // The field holds the parameter count together with the bit that marks a method as owner.
        // The mask removes the bit so that only the count limits the loop.
        const uint32_t count = container->parameterCountAndOwner & ~TavrecGenericContainer::kMethodOwnerBit;
        for (uint32_t i = 0; i < count; ++i)
            arguments.push_back(TypeObject(Class::GetGenericParameterClass(&container->parameters[i])));
    }
    else if (klass != nullptr && klass->genericClass != nullptr)
    {
        const TavrecGenericInstance* instance = klass->genericClass->context.classInstance;
        for (uint32_t i = 0; instance != nullptr && i < instance->typeArgumentCount; ++i)
            arguments.push_back(TypeObject(instance->typeArguments[i]));
    }
    return TypeArray(arguments);
}

TavrecArray* TypeCalls::GetInterfaces(SystemType* self)
{
    // Duplicates fall away in native form, before a type object is requested for an interface. The
    // type asked about is not in its own list, even when it is an interface.
    std::set<TavrecClass*> interfaces;
    if (const TavrecClass* klass = ClassOf(self))
        AddInterfaces(klass, interfaces);
    gc::ScannedVector<SystemType*> types;
    for (TavrecClass* interfaceClass : interfaces)
        types.push_back(TypeObject(interfaceClass));
    return TypeArray(types);
}

bool TypeCalls::IsByRefImpl(SystemType* self)
{
    return TypeOf(self)->byReference;
}

bool TypeCalls::IsPointerImpl(SystemType* self)
{
    return TypeOf(self)->kind == kTypePointer;
}

bool TypeCalls::IsPrimitiveImpl(SystemType* self)
{
    const TavrecType* type = TypeOf(self);
    // The kinds from Boolean to R8 are adjacent and cover Char, the integers and both
    // floating-point types. The native integers lie outside that range and are named separately.
    // Enums and Decimal have the value-type kind and so are not primitive.
    return !type->byReference &&
           ((type->kind >= kTypeBoolean && type->kind <= kTypeR8) || type->kind == kTypeI || type->kind == kTypeU);
}

// The keys are full managed signatures, in which & marks an argument passed as a pointer to the
// caller's variable. They list declared parameters only: GetArrayRank() is an instance call whose
// function still takes self first, while the static get_attributes(System.Type) names its one
// argument. A change to a function's parameters must therefore be matched against this rule.
// Entries with a fixed answer use the shared Answer functions.
static const ImplementedCalls s_TypeCalls{
    {"System.Type::EqualsInternal(System.Type)", Call(&TypeCalls::EqualsInternal)},
    {"System.Type::get_IsGenericType()", Call(&TypeCalls::GetIsGenericType)},
    {"System.Type::get_IsGenericTypeDefinition()", Call(&TypeCalls::GetIsGenericTypeDefinition)},
    {"System.Type::GetGenericTypeDefinition_impl()", Call(&TypeCalls::GetGenericTypeDefinition)},
    {"System.Type::GetTypeCodeInternal(System.Type)", Call(&TypeCalls::GetTypeCodeInternal)},
    {"System.Type::internal_from_handle(System.IntPtr)", Call(&TypeCalls::InternalFromHandle)},
    {"System.Type::internal_from_name(System.String,System.Boolean,System.Boolean)", Call(&TypeCalls::InternalFromName)},
    {"System.Type::IsArrayImpl(System.Type)", Call(&TypeCalls::IsArrayImpl)},
    {"System.Type::IsInstanceOfType(System.Object)", Call(&TypeCalls::IsInstanceOfType)},
    {"System.Type::make_array_type(System.Int32)", Call(&TypeCalls::MakeArrayType)},
    {"System.Type::GetGenericParameterPosition()", Call(&TypeCalls::GetGenericParameterPosition)},
    {"System.Type::GetGenericParameterAttributes()", Call(&TypeCalls::GetGenericParameterAttributes)},
    {"System.Type::GetGenericParameterConstraints_impl()", Call(&TypeCalls::GetGenericParameterConstraints)},
    {"System.Type::MakeGenericType(System.Type,System.Type[])", Call(&TypeCalls::MakeGenericType)},
    {"System.Type::GetInterfaceMapData(System.Type,System.Type,System.Reflection.MethodInfo[]&,System.Reflection.MethodInfo[]&)", Call(&TypeCalls::GetInterfaceMapData)},
    {"System.Type::type_is_assignable_from(System.Type,System.Type)", Call(&TypeCalls::TypeIsAssignableFrom)},
    {"System.Type::type_is_subtype_of(System.Type,System.Type,System.Boolean)", Call(&TypeCalls::TypeIsSubtypeOf)},
    {"System.Type::make_byref_type()", Call(&TypeCalls::MakeByRefType)},
    {"System.Type::MakePointerType()", Call(&TypeCalls::MakePointerType)},
    {"System.Type::GetPacking(System.Int32&,System.Int32&)", Call(&TypeCalls::GetPacking)},
    {"System.MonoType::get_Assembly()", Call(&TypeCalls::GetAssembly)},
    {"System.MonoType::get_attributes(System.Type)", Call(&TypeCalls::GetAttributes)},
    {"System.MonoType::GetArrayRank()", Call(&TypeCalls::GetArrayRank)},
    {"System.MonoType::get_DeclaringType()", Call(&TypeCalls::GetDeclaringType)},
    {"System.MonoType::get_IsGenericParameter()", Call(&TypeCalls::GetIsGenericParameter)},
    {"System.MonoType::get_Module()", Call(&TypeCalls::GetModule)},
    {"System.MonoType::get_Name()", Call(&TypeCalls::GetName)},
    {"System.MonoType::get_Namespace()", Call(&TypeCalls::GetNamespace)},
    {"System.MonoType::get_BaseType()", Call(&TypeCalls::GetBaseType)},
    {"System.MonoType::GetElementType()", Call(&TypeCalls::GetElementType)},
    {"System.MonoType::getFullName(System.Boolean,System.Boolean)", Call(&TypeCalls::GetFullName)},
    {"System.MonoType::GetGenericArguments()", Call(&TypeCalls::GetGenericArguments)},
    {"System.MonoType::GetInterfaces()", Call(&TypeCalls::GetInterfaces)},
    {"System.MonoType::IsByRefImpl()", Call(&TypeCalls::IsByRefImpl)},
    {"System.MonoType::IsPointerImpl()", Call(&TypeCalls::IsPointerImpl)},
    {"System.MonoType::IsPrimitiveImpl()", Call(&TypeCalls::IsPrimitiveImpl)},
    {"System.MonoType::IsCOMObjectImpl()", Call(&Answer::False)},
    {"System.MonoType::get_DeclaringMethod()", Call(&Answer::Null)},
    {"System.MonoType::GetCorrespondingInflatedConstructor(System.Reflection.ConstructorInfo)", Call(&InflatedMember)},
    {"System.MonoType::GetCorrespondingInflatedMethod(System.Reflection.MethodInfo)", Call(&InflatedMember)},
    {"System.MonoType::type_from_obj(System.MonoType,System.Object)", Call(&TypeFromObject)},
};
}
