#pragma once
// The native side of System.Type and System.MonoType apart from member lookup: identity, names,
// kind tests, type codes, element, array and by-reference types, interfaces and lookup by name.
// Every answer comes from the compiled metadata; only reflection objects are made at run time.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::vm::corlib
{
struct SystemType;
}

namespace tavrec::icalls::TypeCalls
{
using tavrec::vm::corlib::SystemType;

bool EqualsInternal(SystemType* self, SystemType* other);
bool GetIsGenericType(SystemType* self);
bool GetIsGenericTypeDefinition(SystemType* self);
SystemType* GetGenericTypeDefinition(SystemType* self);
int32_t GetTypeCodeInternal(SystemType* type);
SystemType* InternalFromHandle(intptr_t handle);
// Null, or System.TypeLoadException with throwOnError, when the name does not parse or names no type.
SystemType* InternalFromName(TavrecString* name, bool throwOnError, bool ignoreCase);
bool IsArrayImpl(SystemType* type);
bool IsInstanceOfType(SystemType* self, TavrecObjectHeader* object);
// Rank 0: the vector; 1 to 32 the bounded array of that rank; null when compiled code has no such class.
SystemType* MakeArrayType(SystemType* self, int32_t rank);
// For a generic parameter its position, else -1.
int32_t GetGenericParameterPosition(SystemType* self);
int32_t GetGenericParameterAttributes(SystemType* self);
// Null for a parameter without an owner; the compiled metadata keeps no constraints, so an empty array.
TavrecArray* GetGenericParameterConstraints(SystemType* self);
// The generic instance the compiled code has for the arguments; System.NotSupportedException
// naming definition and arguments when it has none (nothing is made at run time).
SystemType* MakeGenericType(SystemType* definition, TavrecArray* arguments);
// For each method of the interface, the class's implementation in the same position.
void GetInterfaceMapData(SystemType* type, SystemType* interfaceType, TavrecArray** targets, TavrecArray** methods);
bool TypeIsAssignableFrom(SystemType* target, SystemType* source);
bool TypeIsSubtypeOf(SystemType* type, SystemType* candidate, bool checkInterfaces);
SystemType* MakeByRefType(SystemType* self);
SystemType* MakePointerType(SystemType* self);
void GetPacking(SystemType* self, int32_t* packing, int32_t* size);

TavrecObjectHeader* GetAssembly(SystemType* self);
int32_t GetAttributes(SystemType* type);
int32_t GetArrayRank(SystemType* self);
SystemType* GetDeclaringType(SystemType* self);
bool GetIsGenericParameter(SystemType* self);
TavrecObjectHeader* GetModule(SystemType* self);
TavrecString* GetName(SystemType* self);
// The outermost enclosing class's namespace; null when empty.
TavrecString* GetNamespace(SystemType* self);
SystemType* GetBaseType(SystemType* self);
SystemType* GetElementType(SystemType* self);
TavrecString* GetFullName(SystemType* self, bool fullName, bool assemblyQualified);
TavrecArray* GetGenericArguments(SystemType* self);
// Each interface of the class and its parents once.
TavrecArray* GetInterfaces(SystemType* self);
bool IsByRefImpl(SystemType* self);
bool IsPointerImpl(SystemType* self);
bool IsPrimitiveImpl(SystemType* self);
}
