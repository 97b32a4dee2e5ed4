#pragma once
// The native side of the class library's member reflection: field values through MonoField,
// method objects, generic methods and reflective invocation through MonoMethod and MonoCMethod,
// the info records of methods, properties and events, parameter tokens and the handle lookups of
// FieldInfo and MethodBase. Everything is answered from the compiled metadata records; there is
// no metadata reader and no code generation (System.Reflection.Emit is refused by name).

#include <cstdint>

struct TavrecArray;
struct TavrecException;
struct TavrecField;
struct TavrecMethod;
struct TavrecObjectHeader;
struct TavrecString;
struct TavrecType;

namespace tavrec::vm::corlib
{
struct MonoEvent;
struct MonoField;
struct MonoProperty;
struct ParameterInfo;
struct SystemType;
}

namespace tavrec::icalls::ReflectionCalls
{
using tavrec::vm::corlib::MonoEvent;
using tavrec::vm::corlib::MonoField;
using tavrec::vm::corlib::MonoProperty;
using tavrec::vm::corlib::ParameterInfo;
using tavrec::vm::corlib::SystemType;

// The managed callers' info records, as managed code lays them out, filled in place.
struct MonoMethodInfo
{
    SystemType* parent; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    SystemType* ret;    // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    int32_t attrs;
    int32_t implattrs;
    int32_t callconv;
};
struct MonoPropertyInfo
{
    SystemType* parent;             // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecString* name;             // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecObjectHeader* get_method; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecObjectHeader* set_method; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    int32_t attrs;
};
struct MonoEventInfo
{
    SystemType* declaring_type;       // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    SystemType* reflected_type;       // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecString* name;               // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecObjectHeader* add_method;   // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecObjectHeader* remove_method; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    TavrecObjectHeader* raise_method; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    int32_t attrs;
    TavrecArray* other_methods; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
};

// The PInfo bits of get_property_info.
enum : int32_t
{
    kPropertyInfoAttributes = 1,
    kPropertyInfoGetMethod = 2,
    kPropertyInfoSetMethod = 4,
    kPropertyInfoReflectedType = 8,
    kPropertyInfoDeclaringType = 16,
    kPropertyInfoName = 32,
};

// The declaring class's type object (declared), else the reflected class's.
SystemType* GetParentType(MonoField* self, bool declared);
// The offset within the object's data, behind the header.
int32_t GetFieldOffset(MonoField* self);
// Boxed for value types. An instance field needs a target of its class: none is a
// TargetException, another object an ArgumentException (never a read outside the object).
TavrecObjectHeader* GetValueInternal(MonoField* self, TavrecObjectHeader* object);
// A value of a class the field cannot hold is an ArgumentException naming both types; null
// stores null, zero, or clears a Nullable's has-value byte only. Targets are checked as above.
void SetValueInternal(MonoField* field, TavrecObjectHeader* object, TavrecObjectHeader* value);
// The compiled constant, boxed; InvalidOperationException for a field without one.
TavrecObjectHeader* GetRawConstantValue(MonoField* self);

// The method of the first parent whose vtable still holds the slot; the object itself otherwise.
TavrecObjectHeader* GetBaseDefinition(TavrecObjectHeader* method);
bool GetIsGenericMethod(TavrecObjectHeader* self);
bool GetIsGenericMethodDefinition(TavrecObjectHeader* self);
TavrecString* GetName(TavrecObjectHeader* method);
TavrecObjectHeader* GetDllImportAttribute(const TavrecMethod* method);
TavrecArray* GetGenericArguments(TavrecObjectHeader* self);
TavrecObjectHeader* GetGenericMethodDefinition(TavrecObjectHeader* self);
// The compiled instance for the arguments; NotSupportedException naming method and arguments
// when there is none (nothing is made at run time).
TavrecObjectHeader* MakeGenericMethod(TavrecObjectHeader* self, TavrecArray* types);
// A target that is not of the method's class or a wrong argument count gives null without a call;
// an instance method without target throws TargetException. What the callee throws comes back in
// *exception with a null result, as do refused arguments (a value of another class).
TavrecObjectHeader* InternalInvoke(TavrecObjectHeader* self, TavrecObjectHeader* target, TavrecArray* arguments, TavrecException** exception);

void GetMethodInfo(const TavrecMethod* method, MonoMethodInfo* info);
TavrecArray* GetParameterInfo(const TavrecMethod* method, TavrecObjectHeader* member);
void GetPropertyInfo(MonoProperty* property, MonoPropertyInfo* info, int32_t mask);
void GetEventInfo(MonoEvent* event, MonoEventInfo* info);
int32_t GetMetadataToken(ParameterInfo* self);

// Null when the type's class is neither the field's class nor derived from it.
TavrecObjectHeader* FieldFromHandle(const TavrecField* field, const TavrecType* type);
// Null when the type's generic definition is not the method's class's.
TavrecObjectHeader* MethodFromHandle(const TavrecMethod* method, const TavrecType* type);
TavrecObjectHeader* GetCurrentMethod();
}
