/*
 * Implements the reflection calls of managed field, method, property, event and parameter objects
 * on top of the runtime's records. A managed object carries a handle to its record: small helpers
 * check the object and take the record out, the call works on the record, and the result goes back
 * as a managed object or is written into a structure of the caller. Field access and invocation
 * check the target against the declaring class before they touch its memory. Many calls also pass
 * on the reflected class, the one through which a member was reached, beside the class that
 * declares it.
 */
#include "libtavrec/icalls/ReflectionCalls.h"

#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/StackTrace.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"

#include <cstring>
#include <string>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using namespace ReflectionCalls;

// Marks a virtual method that starts a vtable slot of its own instead of overriding an inherited
// one; GetBaseDefinition goes no further from such a method.
constexpr uint16_t kMethodAttrNewSlot = 0x100;
// What GetMetadataToken answers for position -1, the return value.
constexpr int32_t kReturnValueToken = 0x08000000;

// Calls visit with the object as the MonoMethod or MonoCMethod it is (their generic forms included).
template <class Visit>
auto WithMethodObject(TavrecObjectHeader* object, Visit visit)
{
    // visit is instantiated for both classes and must return the same type for both, as the return
    // type is deduced. Null raises NullReferenceException before a cast is tried.
    if (object == nullptr)
        Exception::ThrowNullReference();
    if (corlib::MonoMethod* method = As<corlib::MonoMethod>(object))
        return visit(method);
    if (corlib::MonoCMethod* constructor = As<corlib::MonoCMethod>(object))
        return visit(constructor);
    Exception::Throw(Exception::CreateArgument("method", "The object is not a method of the runtime."));
}

// The way in for calls that get a method or constructor object. Null and objects of other classes
// raise inside WithMethodObject, so callers need no test of their own.
const TavrecMethod* RecordOf(TavrecObjectHeader* method)
{
    return WithMethodObject(method, [](auto* object) { return object->mhandle.Get(); });
}

SystemType* TypeObject(const TavrecType* type)
{
    return type != nullptr ? Reflection::TypeObjectForType(type) : nullptr;
}

SystemType* TypeObject(TavrecClass* klass)
{
    return klass != nullptr ? TypeObject(Class::GetType(klass)) : nullptr;
}

// An accessor that a property or event does not have, such as the setter of a read-only property,
// becomes a null reference.
TavrecObjectHeader* MethodObjectOrNull(const TavrecMethod* method, TavrecClass* reflectedClass)
{
    return method != nullptr ? Reflection::MethodObject(method, reflectedClass) : nullptr;
}

std::string FullName(const TavrecType* type)
{
    return Type::GetName(type, kTypeNameFull);
}

const TavrecField* FieldRecordOf(MonoField* field)
{
    if (field == nullptr)
        Exception::ThrowNullReference();
    return field->fhandle.Get();
}

bool IsStatic(const TavrecField* field)
{
    return (field->type->attributes & kFieldAttrStatic) != 0;
}

// Where an instance field lies in the target: checked, since the target comes from script code.
char* InstanceFieldAddress(const TavrecField* field, TavrecObjectHeader* object)
{
    if (object == nullptr)
        Exception::Throw(Exception::CreateTarget("Non-static field requires a target"));
    // The offset has a meaning only inside an instance of the declaring class or of one derived
    // from it; applied to another object it would reach unrelated memory.
    if (Object::AsInstanceOf(object, field->parent) == nullptr)
    {
        const std::string message = "Field '" + std::string(field->name) + "' defined on type '" + FullName(Class::GetType(field->parent)) +
                                    "' is not a field on the target object which is of type '" + FullName(Class::GetType(object->klass)) +
                                    "'.";
        Exception::Throw(Exception::CreateArgument(nullptr, message.c_str()));
    }
    return reinterpret_cast<char*>(object) + field->offset;
}

// Initialises the class and runs its static constructor before the static block is used, so a
// value written through reflection is not overwritten later by a static initialiser. The offset
// counts from the start of that block, not from an object. An offset of -1 or a class without a
// block raises NotSupportedException.
char* StaticFieldAddress(const TavrecField* field)
{
    TavrecClass* klass = field->parent;
    Class::EnsureInitialized(klass);
    Runtime::EnsureClassConstructorRan(klass);
    if (field->offset == -1 || klass->staticFields == nullptr)
        Exception::Throw(Exception::CreateNotSupported("The field has no static storage."));
    return static_cast<char*>(klass->staticFields) + field->offset;
}

// The size of the bare value as it lies inside a field, without the object header, which makes it
// the number of bytes to copy. SetValueInternal has the class initialised before it asks.
size_t ValueSize(const TavrecClass* klass)
{
    return klass->instanceSize - kObjectHeaderSize;
}

// An array class's constructor: the lengths, or the lower bounds and then the lengths.
TavrecObjectHeader* NewArrayFromBounds(TavrecClass* arrayClass, TavrecArray* arguments)
{
    const int32_t count = arguments != nullptr ? Array::GetLength(arguments) : 0;
    auto** boxes = count > 0 ? static_cast<TavrecObjectHeader**>(Array::GetElementAddress(arguments, sizeof(TavrecObjectHeader*), 0)) : nullptr;
    std::vector<int32_t> values;
    for (int32_t i = 0; i < count; ++i)
    {
        // The exact class is required, because the unboxed data is read as an int32_t: a boxed
        // Int64 or an enum over int is refused.
        if (boxes[i] == nullptr || boxes[i]->klass != g_CoreClasses.int32Class)
            Exception::Throw(Exception::CreateArgument(nullptr, "Array bounds must be System.Int32 values."));
        values.push_back(*static_cast<int32_t*>(Object::UnboxedData(boxes[i])));
    }
    const size_t rank = arrayClass->rank;
    if (values.size() != rank && values.size() != 2 * rank)
        Exception::Throw(Exception::CreateArgument(nullptr, "Parameter count mismatch."));
    // For rank 2, {3, 4} gives lengths 3 and 4, while {1, 1, 3, 4} gives lower bounds 1 and 1 with
    // lengths 3 and 4.
    const bool withBounds = values.size() == 2 * rank;
    return Array::AllocateMultiDimensional(arrayClass, values.data() + (withBounds ? rank : 0), withBounds ? values.data() : nullptr);
}

TavrecArray* TypeArray(const std::vector<const TavrecType*>& types)
{
    auto array = ArrayOf<SystemType*>::New(int32_t(types.size()));
    for (size_t i = 0; i < types.size(); ++i)
        array->Set(int32_t(i), TypeObject(types[i]));
    return array;
}

// A constructed class such as List<int> gives its definition List<T> and other classes give
// themselves, so two results can be compared whatever the type arguments.
TavrecClass* GenericDefinitionOf(TavrecClass* klass)
{
    return klass->genericClass != nullptr ? klass->genericClass->typeDefinition : klass;
}

[[noreturn]] void FieldTypeModifiers()
{
    TAVREC_RAISE_UNSUPPORTED_ICALL("FieldInfo::GetTypeModifiers", "GetOptionalCustomModifiers and GetRequiredCustomModifiers are not supported.");
}
}

// For a field declared by Base and looked up through Derived, declared selects Base; otherwise the
// class stored in the field object, Derived, is answered.
SystemType* ReflectionCalls::GetParentType(MonoField* self, bool declared)
{
    const TavrecField* field = FieldRecordOf(self);
    return TypeObject(declared ? field->parent : self->klass.Get());
}

// For an instance field the record's offset includes the object header and the answer does not: if
// the header takes 16 bytes, offset 24 becomes 8.
int32_t ReflectionCalls::GetFieldOffset(MonoField* self)
{
    return FieldRecordOf(self)->offset - int32_t(kObjectHeaderSize);
}

TavrecObjectHeader* ReflectionCalls::GetValueInternal(MonoField* self, TavrecObjectHeader* object)
{
    const TavrecField* field = FieldRecordOf(self);
    // Called for its checks alone: the address is dropped and Field::GetValueBoxed finds the field
    // again. A static field ignores the target.
    if (!IsStatic(field))
        InstanceFieldAddress(field, object);
    return Field::GetValueBoxed(field, IsStatic(field) ? nullptr : object);
}

// The checks run before the write, in the order constant, type of the value, target. The
// destination is then filled by kind of field: a reference is stored, a nullable gets its value
// and flag, and other value types are copied. A null value sets a plain value type to zero bytes.
void ReflectionCalls::SetValueInternal(MonoField* fieldObject, TavrecObjectHeader* object, TavrecObjectHeader* value)
{
    const TavrecField* field = FieldRecordOf(fieldObject);
    if ((field->type->attributes & kFieldAttrLiteral) != 0)
        Exception::Throw(Exception::CreateNotSupported("Cannot set a constant field."));
    TavrecClass* fieldClass = Class::FromTypeRecord(field->type);
    const bool nullable = fieldClass != nullptr && Class::IsNullable(fieldClass);
    // A boxed nullable is a box of its argument type, so a value meant for int? is checked against
    // int.
    TavrecClass* valueClass = nullable ? Class::GetNullableArgument(fieldClass) : fieldClass;
    if (value != nullptr && valueClass != nullptr && !Class::CanAssignFrom(valueClass, value->klass))
    {
        const std::string message = "Object of type '" + FullName(Class::GetType(value->klass)) + "' cannot be converted to type '" +
                                    FullName(field->type) + "'.";
        Exception::Throw(Exception::CreateArgument("value", message.c_str()));
    }
    char* destination = IsStatic(field) ? StaticFieldAddress(field) : InstanceFieldAddress(field, object);
    if (fieldClass == nullptr || !fieldClass->isValueType)
    {
        *reinterpret_cast<TavrecObjectHeader**>(destination) = value;
        return;
    }
    if (nullable)
    {
        Class::EnsureInitialized(valueClass);
        // The value comes first and the flag byte right behind it: for int? size is 4 and the flag
        // is destination[4]. Null clears the flag and leaves the old value bytes in place.
        const size_t size = ValueSize(valueClass);
        if (value != nullptr)
            std::memcpy(destination, Object::UnboxedData(value), size);
        destination[size] = value != nullptr ? 1 : 0;
        return;
    }
    Class::EnsureInitialized(fieldClass);
    if (value != nullptr)
        std::memcpy(destination, Object::UnboxedData(value), ValueSize(fieldClass));
    else
        std::memset(destination, 0, ValueSize(fieldClass));
}

// A field without the default attribute, or without an entry behind it, has no constant and raises
// InvalidOperationException.
TavrecObjectHeader* ReflectionCalls::GetRawConstantValue(MonoField* self)
{
    const TavrecField* field = FieldRecordOf(self);
    const TavrecFieldDefaultValue* entry = (field->type->attributes & kFieldAttrHasDefault) != 0 ? Field::GetDefaultValueEntry(field) : nullptr;
    if (entry == nullptr)
        Exception::Throw(Exception::CreateInvalidOperation(nullptr));
    const uint8_t kind = uint8_t(entry->type->kind);
    // Relies on the numbering of the kinds: those from Boolean to R8 are primitives of at most 8
    // bytes, so one uint64_t has room for each decoded value.
    if (kind >= kTypeBoolean && kind <= kTypeR8)
    {
        TavrecClass* klass = Class::FromTypeRecord(entry->type);
        uint64_t value = 0;
        Field::DecodeDefaultValue(kind, entry->data, &value);
        return Object::BoxValue(klass, &value);
    }
    // These kinds decode to a reference, which is returned without boxing and stays null if none
    // is decoded.
    if (kind == kTypeString || kind == kTypeClass || kind == kTypeGenericInst || kind == kTypeObject)
    {
        TavrecObjectHeader* reference = nullptr;
        Field::DecodeDefaultValue(kind, entry->data, &reference);
        return reference;
    }
    const std::string message = "Attempting to get raw constant value for field of type " + std::to_string(kind);
    Exception::Throw(Exception::CreateInvalidOperation(message.c_str()));
}

// Follows the method's slot up the parents to the class where it begins. Say A declares a virtual
// method in slot 4, and B and C below it each override it. From C the loop climbs while the parent
// has more than 4 slots: B and A have, A's parent ends at slot 3, so A's method is the answer.
// Non-virtual, interface and new-slot methods are their own base definition.
TavrecObjectHeader* ReflectionCalls::GetBaseDefinition(TavrecObjectHeader* methodObject)
{
    const TavrecMethod* method = RecordOf(methodObject);
    TavrecClass* declaring = method->declaringClass;
    if (declaring == nullptr || (method->flags & kMethodAttrVirtual) == 0 || declaring->isInterface || (method->flags & kMethodAttrNewSlot) != 0)
        return methodObject;
    TavrecClass* base = declaring;
    while (base->parent != nullptr && base->parent->vtableCount > method->slot)
        base = base->parent;
    if (base == declaring)
        return methodObject;
    // The vtable entry is preferred; without a table or an entry, the class's own methods are
    // searched for that slot. If that finds nothing either, the method passed in is answered.
    const TavrecMethod* found = base->vtable != nullptr ? base->vtable[method->slot] : nullptr;
    for (uint16_t i = 0; found == nullptr && i < base->methodCount; ++i)
        if (base->methods[i]->slot == method->slot)
            found = base->methods[i];
    return found != nullptr ? Reflection::MethodObject(found, base) : methodObject;
}

bool ReflectionCalls::GetIsGenericMethod(TavrecObjectHeader* self)
{
    const TavrecMethod* method = RecordOf(self);
    if (method->isGeneric)
        return true;
    // Being inflated is not enough: List<int>.Add is inflated through its class and has no type
    // arguments of its own, so it gives false, while an instantiated Echo<int> gives true.
    const TavrecGenericContext* context = method->isInflated ? Method::GetGenericContext(method) : nullptr;
    return context != nullptr && context->methodInstance != nullptr;
}

bool ReflectionCalls::GetIsGenericMethodDefinition(TavrecObjectHeader* self)
{
    return RecordOf(self)->isGeneric != 0;
}

TavrecString* ReflectionCalls::GetName(TavrecObjectHeader* methodObject)
{
    return WithMethodObject(methodObject, [](auto* object) {
        TavrecString* name = String::New(object->mhandle.Get()->name);
        // Each call makes a new string and also stores it in the method object, replacing the one
        // held there.
        object->name = name;
        return name;
    });
}

TavrecObjectHeader* ReflectionCalls::GetDllImportAttribute(const TavrecMethod*)
{
    static TavrecClass* const attributeClass = Class::FindByName(Image::GetCorlib(), "System.Runtime.InteropServices", "DllImportAttribute");
    return attributeClass != nullptr ? Object::Allocate(attributeClass) : nullptr;
}

// An instantiated method answers its actual arguments and a definition its parameters: Echo<int>
// gives {int}, Echo<T> gives {T}. A method without type parameters gives an empty array, not null.
TavrecArray* ReflectionCalls::GetGenericArguments(TavrecObjectHeader* self)
{
    const TavrecMethod* method = RecordOf(self);
    const TavrecGenericContext* context = method->isInflated ? Method::GetGenericContext(method) : nullptr;
    std::vector<const TavrecType*> types;
    if (context != nullptr && context->methodInstance != nullptr)
    {
        const TavrecGenericInstance* instance = context->methodInstance;
        types.assign(instance->typeArguments, instance->typeArguments + instance->typeArgumentCount);
        return TypeArray(types);
    }
    // An inflated method gets this far only without type arguments of its own, so the parameters
    // are looked up on its definition.
    const TavrecMethod* definition = method->isInflated ? Method::GetGenericDefinition(method) : method;
    const TavrecGenericContainer* container = definition != nullptr ? Method::GetGenericContainer(definition) : nullptr;
    for (uint32_t i = 0; container != nullptr && i < container->ParameterCount(); ++i)
        types.push_back(Class::GetType(Class::GetGenericParameterClass(&container->parameters[i])));
    return TypeArray(types);
}

TavrecObjectHeader* ReflectionCalls::GetGenericMethodDefinition(TavrecObjectHeader* self)
{
    const TavrecMethod* method = RecordOf(self);
    if (method->isGeneric)
        return self;
    if (!method->isInflated)
        return nullptr;
    const TavrecMethod* definition = Method::GetGenericDefinition(method);
    // A method inflated only through its class has a definition that is not generic itself, and
    // the answer is then null.
    return definition != nullptr && definition->isGeneric ? Reflection::MethodObject(definition, definition->declaringClass) : nullptr;
}

// Only a definition can be instantiated; a method that is already instantiated or was never
// generic raises InvalidOperationException. A combination MetadataCache does not supply raises
// NotSupportedException naming the method and the arguments.
TavrecObjectHeader* ReflectionCalls::MakeGenericMethod(TavrecObjectHeader* self, TavrecArray* typeObjects)
{
    const TavrecMethod* method = RecordOf(self);
    if (!method->isGeneric)
        Exception::Throw(Exception::CreateInvalidOperation(""));
    const int32_t count = typeObjects != nullptr ? Array::GetLength(typeObjects) : 0;
    auto** objects = count > 0 ? static_cast<SystemType**>(Array::GetElementAddress(typeObjects, sizeof(SystemType*), 0)) : nullptr;
    std::vector<const TavrecType*> types;
    for (int32_t i = 0; i < count; ++i)
    {
        if (objects[i] == nullptr)
            Exception::Throw(Exception::CreateArgumentNull("methodInstantiation"));
        types.push_back(objects[i]->_impl.Get());
    }
    if (const TavrecMethod* made = MetadataCache::MakeGenericMethod(method, types.data(), uint32_t(types.size())))
        return Reflection::MethodObject(made, made->declaringClass);
    std::string message = "Failed to construct generic method '" + FullName(Class::GetType(method->declaringClass)) + "::" + method->name +
                          "' with generic arguments [";
    for (size_t i = 0; i < types.size(); ++i)
        message += (i > 0 ? ", " : "") + FullName(types[i]);
    message += "] at runtime.";
    Exception::Throw(Exception::CreateNotSupported(message.c_str()));
}

// Works out the method and receiver and leaves the call itself to Runtime::InvokeArray. What that
// call throws comes back through exception, while a missing target raises directly.
TavrecObjectHeader* ReflectionCalls::InternalInvoke(TavrecObjectHeader* self, TavrecObjectHeader* target, TavrecArray* arguments,
                                                    TavrecException** exception)
{
    *exception = nullptr;
    const TavrecMethod* method = RecordOf(self);
    void* receiver = nullptr;
    if (Method::IsNonStatic(method))
    {
        if (target != nullptr)
        {
            if (Object::AsInstanceOf(target, method->declaringClass) == nullptr)
                return nullptr;
            // Resolved before the receiver is chosen, because the override decides its form: a
            // struct's own ToString takes the unboxed data, while one inherited from a reference
            // class takes the boxed object.
            method = Object::GetVirtualMethod(target, method);
            receiver = method->declaringClass->isValueType ? Object::UnboxedData(target) : target;
        }
        else if (std::strcmp(method->name, ".ctor") != 0)
            Exception::Throw(Exception::CreateTarget("Non-static method requires a target"));
    }
    const int32_t count = arguments != nullptr ? Array::GetLength(arguments) : 0;
    if (count != method->parameterCount)
        return nullptr;
    // Tested ahead of InvokeArray because an array's constructor is carried out here, by
    // allocating the array.
    if (method->declaringClass->rank != 0 && std::strcmp(method->name, ".ctor") == 0)
        return NewArrayFromBounds(method->declaringClass, arguments);
    TavrecObjectHeader* result = Runtime::InvokeArray(method, receiver, arguments, exception);
    return *exception == nullptr ? result : nullptr; // a constructor that threw answers no object
}

void ReflectionCalls::GetMethodInfo(const TavrecMethod* method, MonoMethodInfo* info)
{
    info->parent = TypeObject(method->declaringClass);
    if (method->returnType != nullptr)
        info->ret = TypeObject(method->returnType);
    info->attrs = method->flags;
    info->implattrs = method->implementationFlags;
}

TavrecArray* ReflectionCalls::GetParameterInfo(const TavrecMethod* method, TavrecObjectHeader* member)
{
    // The member is the method itself, or the property whose accessor it is (an indexer's parameters).
    TavrecClass* reflected = nullptr;
    if (corlib::MonoProperty* property = member != nullptr ? As<corlib::MonoProperty>(member) : nullptr)
        reflected = property->klass.Get();
    else if (member != nullptr)
        if (SystemType* type = WithMethodObject(member, [](auto* object) -> SystemType* { return object->reftype.Get(); }))
            reflected = Reflection::ClassFromSystemType(type);
    return Reflection::ParameterObjects(method, reflected);
}

// Writes only the parts the mask asks for and leaves the rest of info alone. The reflected and the
// declaring type share the parent slot, and the reflected one wins when both bits are set.
void ReflectionCalls::GetPropertyInfo(MonoProperty* property, MonoPropertyInfo* info, int32_t mask)
{
    const TavrecProperty* record = property->prop.Get();
    TavrecClass* reflected = property->klass.Get();
    if (mask & kPropertyInfoReflectedType)
        info->parent = TypeObject(reflected);
    else if (mask & kPropertyInfoDeclaringType)
        info->parent = TypeObject(record->parent);
    if (mask & kPropertyInfoName)
        info->name = String::New(record->name);
    if (mask & kPropertyInfoAttributes)
        info->attrs = int32_t(record->attributes);
    if (mask & kPropertyInfoGetMethod)
        info->get_method = MethodObjectOrNull(record->get, reflected);
    if (mask & kPropertyInfoSetMethod)
        info->set_method = MethodObjectOrNull(record->set, reflected);
}

void ReflectionCalls::GetEventInfo(MonoEvent* event, MonoEventInfo* info)
{
    const TavrecEvent* record = event->handle.Get();
    info->declaring_type = TypeObject(record->parent);
    info->reflected_type = event->klass.Get();
    info->name = String::New(record->name);
    // Event accessors are tied to the declaring class, unlike property accessors, which get the
    // reflected one.
    info->add_method = MethodObjectOrNull(record->add, record->parent);
    info->remove_method = MethodObjectOrNull(record->remove, record->parent);
    info->raise_method = MethodObjectOrNull(record->raise, record->parent);
    info->attrs = 0; // event records keep no attribute bits
    info->other_methods = ArrayOf<corlib::MethodInfo*>::New(0);
}

int32_t ReflectionCalls::GetMetadataToken(ParameterInfo* self)
{
    if (self->PositionImpl == -1)
        return kReturnValueToken;
    const TavrecMethod* method = self->MemberImpl.Get() != nullptr ? RecordOf(self->MemberImpl.Get()) : nullptr;
    // The position comes from a managed object, so it is checked against parameterCount before it
    // serves as an index; 0 stands for no token.
    if (method == nullptr || method->parameters == nullptr || self->PositionImpl < 0 || self->PositionImpl >= method->parameterCount)
        return 0;
    return int32_t(method->parameters[self->PositionImpl].token);
}

// With a type given, the field must be declared by that class or by one of its ancestors, and the
// result carries the given class as its reflected class. A field of Base asked for with Derived is
// found; one of Derived asked for with Base gives null.
TavrecObjectHeader* ReflectionCalls::FieldFromHandle(const TavrecField* field, const TavrecType* type)
{
    if (field == nullptr)
        return nullptr;
    if (type == nullptr)
        return Reflection::FieldObject(field->parent, field);
    TavrecClass* klass = Class::FromTypeRecord(type);
    for (TavrecClass* ancestor = klass; ancestor != nullptr; ancestor = ancestor->parent)
        if (ancestor == field->parent)
            return Reflection::FieldObject(klass, field);
    return nullptr;
}

TavrecObjectHeader* ReflectionCalls::MethodFromHandle(const TavrecMethod* method, const TavrecType* type)
{
    if (method == nullptr)
        return nullptr;
    if (type == nullptr)
        return Reflection::MethodObject(method, method->declaringClass);
    TavrecClass* klass = Class::FromTypeRecord(type);
    // Only the generic definitions are compared, so a method of List<T> can be asked for with
    // List<int>. Base classes are not searched as in FieldFromHandle, so a type that merely
    // derives from the declaring class gives null.
    if (klass == nullptr || GenericDefinitionOf(klass) != GenericDefinitionOf(method->declaringClass))
        return nullptr;
    return Reflection::MethodObject(method, klass);
}

// Frame 0 of the stack trace supplies the method; null comes back when there is no such frame or
// it names no method.
TavrecObjectHeader* ReflectionCalls::GetCurrentMethod()
{
    const TavrecMethod* method = nullptr;
    return StackTrace::GetFrameAt(0, &method) && method != nullptr ? Reflection::MethodObject(method, nullptr) : nullptr;
}

// Binds managed signatures to functions. An instance call passes its object first, which the
// managed signature does not list: GetParentType(System.Boolean) arrives as self and declared. The
// two InternalInvoke entries share one function, since RecordOf takes methods and constructors
// alike.
static const ImplementedCalls s_ReflectionCalls{
    {"System.Reflection.FieldInfo::GetUnmanagedMarshal()", Call(&Answer::Null)},
    {"System.Reflection.FieldInfo::internal_from_handle_type(System.IntPtr,System.IntPtr)", Call(&ReflectionCalls::FieldFromHandle)},
    {"System.Reflection.FieldInfo::GetTypeModifiers(System.Boolean)", Call(&FieldTypeModifiers)},
    {"System.Reflection.MethodBase::GetMethodFromHandleInternalType(System.IntPtr,System.IntPtr)", Call(&ReflectionCalls::MethodFromHandle)},
    {"System.Reflection.MethodBase::GetCurrentMethod()", Call(&ReflectionCalls::GetCurrentMethod)},
    {"System.Reflection.MonoEventInfo::get_event_info(System.Reflection.MonoEvent,System.Reflection.MonoEventInfo&)", Call(&ReflectionCalls::GetEventInfo)},
    {"System.Reflection.MonoField::GetParentType(System.Boolean)", Call(&ReflectionCalls::GetParentType)},
    {"System.Reflection.MonoField::GetFieldOffset()", Call(&ReflectionCalls::GetFieldOffset)},
    {"System.Reflection.MonoField::GetValueInternal(System.Object)", Call(&ReflectionCalls::GetValueInternal)},
    {"System.Reflection.MonoField::SetValueInternal(System.Reflection.FieldInfo,System.Object,System.Object)", Call(&ReflectionCalls::SetValueInternal)},
    {"System.Reflection.MonoField::GetRawConstantValue()", Call(&ReflectionCalls::GetRawConstantValue)},
    {"System.Reflection.MonoGenericClass::initialize(System.Reflection.MethodInfo[],System.Reflection.ConstructorInfo[],System.Reflection.FieldInfo[],System.Reflection.PropertyInfo[],System.Reflection.EventInfo[])", Call(&Answer::NoEffect)},
    {"System.Reflection.MonoMethod::get_base_definition(System.Reflection.MonoMethod)", Call(&ReflectionCalls::GetBaseDefinition)},
    {"System.Reflection.MonoMethod::get_IsGenericMethod()", Call(&ReflectionCalls::GetIsGenericMethod)},
    {"System.Reflection.MonoMethod::get_IsGenericMethodDefinition()", Call(&ReflectionCalls::GetIsGenericMethodDefinition)},
    {"System.Reflection.MonoMethod::get_name(System.Reflection.MethodBase)", Call(&ReflectionCalls::GetName)},
    {"System.Reflection.MonoMethod::GetDllImportAttribute(System.IntPtr)", Call(&ReflectionCalls::GetDllImportAttribute)},
    {"System.Reflection.MonoMethod::GetGenericArguments()", Call(&ReflectionCalls::GetGenericArguments)},
    {"System.Reflection.MonoMethod::GetGenericMethodDefinition_impl()", Call(&ReflectionCalls::GetGenericMethodDefinition)},
    {"System.Reflection.MonoMethod::MakeGenericMethod_impl(System.Type[])", Call(&ReflectionCalls::MakeGenericMethod)},
    {"System.Reflection.MonoMethod::InternalInvoke(System.Object,System.Object[],System.Exception&)", Call(&ReflectionCalls::InternalInvoke)},
    {"System.Reflection.MonoCMethod::InternalInvoke(System.Object,System.Object[],System.Exception&)", Call(&ReflectionCalls::InternalInvoke)},
    {"System.Reflection.MonoMethodInfo::get_method_info(System.IntPtr,System.Reflection.MonoMethodInfo&)", Call(&ReflectionCalls::GetMethodInfo)},
    {"System.Reflection.MonoMethodInfo::get_parameter_info(System.IntPtr,System.Reflection.MemberInfo)", Call(&ReflectionCalls::GetParameterInfo)},
    {"System.Reflection.MonoMethodInfo::get_retval_marshal(System.IntPtr)", Call(&Answer::Null)},
    {"System.Reflection.MonoPropertyInfo::get_property_info(System.Reflection.MonoProperty,System.Reflection.MonoPropertyInfo&,System.Reflection.PInfo)", Call(&ReflectionCalls::GetPropertyInfo)},
    {"System.Reflection.ParameterInfo::GetMetadataToken()", Call(&ReflectionCalls::GetMetadataToken)},
    {"System.Reflection.Module::InternalGetTypes()", Call(&Answer::Null)},
    {"System.Reflection.Module::GetGuidInternal()", Call(&Answer::Null)},
    {"System.Reflection.Module::GetHINSTANCE()", Call(&Answer::Null)},
};
}
