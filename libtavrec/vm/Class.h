#pragma once
// Class records: the plain queries, initialisation (once per class, under one recursive lock),
// assignability and lookup by name.

#include "libtavrec/vm/Metadata.h"

#include <atomic>
#include <vector>

namespace tavrec::vm
{
// The core classes of the class library, filled when the core library registers.
// Its entries are the records' fixed addresses, so they can be named before the library registers.
struct CoreClassTable
{
    TavrecClass* objectClass;
    TavrecClass* valueTypeClass;
    TavrecClass* enumClass;
    TavrecClass* voidClass;
    TavrecClass* booleanClass;
    TavrecClass* charClass;
    TavrecClass* sbyteClass;
    TavrecClass* byteClass;
    TavrecClass* int16Class;
    TavrecClass* uint16Class;
    TavrecClass* int32Class;
    TavrecClass* uint32Class;
    TavrecClass* int64Class;
    TavrecClass* uint64Class;
    TavrecClass* singleClass;
    TavrecClass* doubleClass;
    TavrecClass* intPtrClass;
    TavrecClass* uintPtrClass;
    TavrecClass* stringClass;
    TavrecClass* typedReferenceClass;
    TavrecClass* arrayClass;
    TavrecClass* nullableClass; // the generic definition
    TavrecClass* delegateClass;
    TavrecClass* multicastDelegateClass;
    TavrecClass* exceptionClass;
};
extern CoreClassTable g_CoreClasses;

namespace Class
{
// Initialises the class once (descriptor, statics, array description); returns 1 in every case.
// The initialised path is one acquire load and takes no lock.
inline int32_t EnsureInitialized(TavrecClass* klass);
int32_t InitializeSlow(TavrecClass* klass);
inline bool IsInitialized(const TavrecClass* klass)
{
    return std::atomic_ref<const uint8_t>(klass->initialized).load(std::memory_order_acquire) != 0;
}
// The class's finalizer when it has the has-finalizer flag, else null.
const TavrecMethod* GetFinalizer(TavrecClass* klass);
// Every class with a static block, in the order their blocks were made.
std::vector<TavrecClass*> GetClassesWithStatics();

// Record queries.
inline const char* GetName(const TavrecClass* klass) { return klass->name; }
inline const char* GetNamespace(const TavrecClass* klass) { return klass->nameSpace; }
inline TavrecClass* GetParent(const TavrecClass* klass) { return klass->parent; }
inline const TavrecImage* GetImage(const TavrecClass* klass) { return klass->image; }
const char* GetImageName(const TavrecClass* klass);
inline TavrecClass* GetElementClass(const TavrecClass* klass) { return klass->elementClass; }
// The element class's type; null when the class is its own element class.
const TavrecType* GetElementType(const TavrecClass* klass);
inline const TavrecType* GetType(const TavrecClass* klass) { return &klass->byValueType; }
inline uint32_t GetInstanceSize(const TavrecClass* klass) { return klass->instanceSize; }
uint32_t GetValueDataSize(const TavrecClass* klass);
inline uint32_t GetElementSize(const TavrecClass* klass) { return klass->elementSize; }
inline uint32_t GetArrayElementSize(const TavrecClass* klass) { return klass->elementSize; }
inline uint32_t GetFlags(const TavrecClass* klass) { return klass->flags; }
inline int32_t IsAbstract(const TavrecClass* klass) { return (klass->flags & kTypeAttrAbstract) != 0; }
inline bool IsValueType(const TavrecClass* klass) { return klass->isValueType != 0; }
inline bool IsInterface(const TavrecClass* klass) { return klass->isInterface != 0; }
inline bool IsEnum(const TavrecClass* klass) { return klass->isEnum != 0; }
inline bool IsGeneric(const TavrecClass* klass) { return klass->isGeneric != 0; }
bool IsUIntPtr(const TavrecClass* klass);

// Assignability: identity, parents, interfaces, array covariance, Nullable and integer widths.
bool CanAssignFrom(TavrecClass* target, TavrecClass* source);
bool HasParent(const TavrecClass* klass, const TavrecClass* candidate);
bool IsNullable(const TavrecClass* klass);
TavrecClass* GetNullableArgument(const TavrecClass* klass);
// First vtable slot of the interface's methods in the class, or -1.
int32_t GetInterfaceOffset(const TavrecClass* klass, const TavrecClass* interfaceClass);

// Lookup by name: exact byte comparison; FromName skips nested classes. parameterCount -1 matches any count.
TavrecClass* FromName(const TavrecImage* image, const char* nameSpace, const char* name);
const TavrecMethod* GetMethodFromName(const TavrecClass* klass, const char* name, int32_t parameterCount);
const TavrecField* GetFieldFromName(const TavrecClass* klass, const char* name);

// The pieces of initialisation, exposed for the descriptor checks.
uintptr_t ComputeCollectorDescriptor(TavrecClass* klass);
}

namespace Method
{
inline const char* GetName(const TavrecMethod* method) { return method->name; }
inline TavrecClass* GetClass(const TavrecMethod* method) { return method->declaringClass; }
inline const TavrecType* GetReturnType(const TavrecMethod* method) { return method->returnType; }
inline uint32_t GetParamCount(const TavrecMethod* method) { return method->parameterCount; }
const TavrecType* GetParamType(const TavrecMethod* method, uint32_t index);
inline int32_t IsNonStatic(const TavrecMethod* method) { return (method->flags & kMethodAttrStatic) == 0; }
// The code a direct call takes (receiver, arguments, the record last): an instance method's
// generated body itself, as a virtual call takes it, whose frame names the method in traces and
// which leaves the record unread; else the method's entry (a static method's runs its class's
// initialiser first, a constructor's the field initialisers and the base's constructor).
inline TavrecMethodPointer DirectCode(const TavrecMethod* method)
{
    if (IsNonStatic(method) && (method->flags & kMethodAttrRtSpecialName) == 0 && method->bodyCode != 0)
        return reinterpret_cast<TavrecMethodPointer>(method->bodyCode);
    return method->methodPointer;
}
inline bool IsGeneric(const TavrecMethod* method) { return method->isGeneric != 0; }
inline bool IsInflated(const TavrecMethod* method) { return method->isInflated != 0; }
const TavrecGenericContext* GetGenericContext(const TavrecMethod* method);
const TavrecMethod* GetGenericDefinition(const TavrecMethod* method);
const TavrecGenericContainer* GetGenericContainer(const TavrecMethod* method);
}

namespace Field
{
inline const char* GetName(const TavrecField* field) { return field->name; }
inline TavrecClass* GetParent(const TavrecField* field) { return field->parent; }
inline int32_t GetOffset(const TavrecField* field) { return field->offset; }
inline const TavrecType* GetType(const TavrecField* field) { return field->type; }
inline uint32_t GetFlags(const TavrecField* field) { return field->type->attributes; }
}

namespace Image
{
inline const char* GetName(const TavrecImage* image) { return image->name; }
inline TavrecClass** GetClasses(const TavrecImage* image) { return image->classes; }
inline uint32_t GetClassCount(const TavrecImage* image) { return image->classCount; }
}

namespace GenericClass
{
inline TavrecClass* GetCachedClass(const TavrecGenericClass* genericClass) { return genericClass->cachedClass; }
inline bool IsValueType(const TavrecGenericClass* genericClass) { return genericClass->typeDefinition->isValueType != 0; }
}

inline int32_t Class::EnsureInitialized(TavrecClass* klass)
{
    if (IsInitialized(klass))
        return 1;
    return InitializeSlow(klass);
}
}
