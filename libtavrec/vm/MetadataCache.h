#pragma once
// Metadata caches: array classes, type-argument lists, generic classes and generic methods, each
// made once and found again by structural hashes; the compiled tables handed over at registration;
// and the table that maps code addresses to methods.

#include "libtavrec/vm/Metadata.h"

#include <mutex>
#include <vector>

namespace tavrec::vm
{
// Structural hashes and equality of type records (multiplier 486187739, 32-bit wrap-around).
uint32_t TypeHash(const TavrecType* type);
bool TypeEquals(const TavrecType* a, const TavrecType* b);
uint32_t GenericInstanceHash(const TavrecGenericInstance* instance);
bool GenericInstanceEquals(const TavrecGenericInstance* a, const TavrecGenericInstance* b);
uint32_t GenericContextHash(const TavrecGenericContext* context);
bool GenericContextEquals(const TavrecGenericContext* a, const TavrecGenericContext* b);
uint32_t GenericClassHash(const TavrecGenericClass* genericClass);
bool GenericClassEquals(const TavrecGenericClass* a, const TavrecGenericClass* b);
uint32_t GenericMethodHash(const TavrecGenericMethod* genericMethod);
bool GenericMethodEquals(const TavrecGenericMethod* a, const TavrecGenericMethod* b);

// The runtime's type-creation lock (recursive): held by GenericMethod::GetMethod for its whole run.
std::recursive_mutex& TypeCreationLock();

// The tables a compiled-tables callback hands over.
struct TavrecCompiledTables
{
    TavrecClass* const* genericClasses;
    int32_t genericClassCount;
    TavrecClass* const* arrayClasses;
    int32_t arrayClassCount;
    TavrecClass* const* multiDimensionalArrayClasses;
    int32_t multiDimensionalArrayClassCount;
    TavrecGenericMethod* const* genericMethods;
    int32_t genericMethodCount;
    const TavrecGenericInstance* const* genericInstances;
    int32_t genericInstanceCount;
};

namespace MetadataCache
{
// Registration of compiled tables.
void RegisterCompiledTables(const TavrecCompiledTables& tables);
void RegisterClassTable(TavrecClass* const* table, int32_t count);
void RegisterArrayClasses(TavrecClass* const* table, int32_t count);
void RegisterArrayClassesMultiDimensional(TavrecClass* const* table, int32_t count);
void RegisterHashedTableA(TavrecGenericMethod* const* table, int32_t count);
void RegisterHashedTableB(const TavrecGenericInstance* const* table, int32_t count);

// Array classes. An existing entry with an equal key is kept.
void AddArrayClass(TavrecClass* arrayClass);
TavrecClass* FindArrayClass(TavrecClass* elementClass, uint32_t rank, bool bounded);
// The registered array class, or one made now and entered (once, under the cache's lock).
TavrecClass* FindOrMakeArrayClass(TavrecClass* elementClass, uint32_t rank, bool bounded);

// The type-argument lists of MakeGenericType (a table of its own, not pre-filled).
const TavrecGenericInstance* GetGenericInstance(const TavrecType* const* types, uint32_t count);
// The generic class record of a definition and its arguments; compiled records are found first.
TavrecGenericClass* GetGenericClass(TavrecClass* definition, const TavrecGenericInstance* classInstance);
void AddGenericClass(TavrecGenericClass* genericClass);

// The runtime's main set of type-argument lists (pre-filled with the compiled lists).
const TavrecGenericInstance* InternGenericInstance(const TavrecType* const* types, uint32_t count);
// The compiled generic class instance of a definition and arguments, initialised; or null.
TavrecClass* FindGenericClassInstance(TavrecClass* definition, const TavrecType* const* arguments, uint32_t count);
TavrecGenericMethod* GetGenericMethod(const TavrecMethod* definition, const TavrecGenericInstance* classInstance,
                                      const TavrecGenericInstance* methodInstance);
const TavrecMethod* MakeGenericMethod(const TavrecMethod* method, const TavrecType* const* arguments, uint32_t count);
// Reference-type arguments replaced by System.Object.
const TavrecGenericInstance* MakeSharedInstance(const TavrecGenericInstance* instance);
TavrecMethodPointer GetSharedMethodPointer(const TavrecMethod* definition, const TavrecGenericContext* context);
TavrecInvoker GetSharedInvoker(const TavrecMethod* definition, const TavrecGenericContext* context);

// Method records made for native function pointers, by exact address.
const TavrecMethod* FindNativeMethod(TavrecMethodPointer address);
void AddNativeMethod(TavrecMethodPointer address, const TavrecMethod* method);

// Code addresses to methods.
std::vector<const TavrecMethod*> CollectMethodsWithCode();
void BuildMethodAddressTable();
void SetMethodAddressTable(std::vector<const TavrecMethod*> methods);
// The method with the greatest code address not above address; null below the first or at or
// beyond the last. A method has two addresses where its body is a function of its own
// (TavrecMethod::bodyCode): its entry's and its body's.
const TavrecMethod* FindMethodByAddress(const void* address);
struct MethodCode
{
    uintptr_t address;
    const TavrecMethod* method;
    bool body; // the address is the method's bodyCode, not its methodPointer
};
const MethodCode* FindMethodCode(const void* address);
}

namespace GenericMetadata
{
const TavrecType* InflateType(const TavrecType* type, const TavrecGenericContext* context, bool inflateMethodParameters);
TavrecParameter* InflateParameters(const TavrecParameter* parameters, uint32_t count, const TavrecGenericContext* context,
                                   bool inflateMethodParameters);
}

namespace GenericMethod
{
// The method record of the instantiation; made when the compiled tables lack it; null when a
// method argument is a value type (no shared code exists for it).
const TavrecMethod* GetMethod(TavrecGenericMethod* genericMethod);
bool HasOnlyReferenceArguments(const TavrecGenericMethod* genericMethod);
}
}
