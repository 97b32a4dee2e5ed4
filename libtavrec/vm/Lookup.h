#pragma once
// From names and type records to classes, and from classes to their members: the classes made on
// demand for pointers and generic parameters, type names resolved in the loaded images, the
// executing and calling images, member iteration and lookup by name and flags.

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/TypeNameParser.h"

namespace tavrec::vm
{
namespace Class
{
// The class of any type record, made on demand for pointers and generic parameters; null for
// codes without a class (the by-reference marker, sentinels).
TavrecClass* FromTypeRecord(const TavrecType* type);
// The pointer class of a class ("Int32*"): made once under the type-creation lock, then found.
TavrecClass* GetPointerClass(TavrecClass* target);
TavrecClass* GetPointerClassOfType(const TavrecType* type);
// The class standing for a generic parameter; made once and kept in the parameter record's cache.
TavrecClass* GetGenericParameterClass(const TavrecGenericParameter* parameter);

// A top-level class by namespace and name (nested classes are never found this way).
inline TavrecClass* FindByName(const TavrecImage* image, const char* nameSpace, const char* name)
{
    return FromName(image, nameSpace, name);
}
// The class a parsed name stands for in the image, nested names found through their enclosing class.
TavrecClass* FindByTypeNameInfo(const TavrecImage* image, const TavrecTypeNameInfo& info);
// The type a parsed name stands for: in its assembly, else in the executing image and then the
// core library. Failing gives null, or throws System.TypeLoadException when throwOnError is set.
// A generic argument count that differs from the definition's always throws ArgumentException.
const TavrecType* GetTypeFromTypeNameInfo(const TavrecTypeNameInfo& info, bool throwOnError);
TavrecClass* ApplyTypeNameArguments(TavrecClass* klass, const TavrecTypeNameInfo& info, bool throwOnError);
const TavrecType* ApplyTypeNameModifiers(TavrecClass* klass, const TavrecTypeNameInfo& info);

// Iteration in declaration order: iterator is null before the first call; null at the end.
const TavrecMethod* GetMethods(const TavrecClass* klass, void** iterator);
const TavrecField* GetFields(const TavrecClass* klass, void** iterator);
// The first method of the class, then of each parent, with the name, the parameter count (-1 any)
// and every bit of flagMask.
const TavrecMethod* GetMethodFromNameFlags(TavrecClass* klass, const char* name, int32_t parameterCount, uint32_t flagMask);
// ".cctor" when the class has the has-static-constructor flag, else null without searching.
const TavrecMethod* GetStaticConstructor(TavrecClass* klass);
}

namespace Image
{
const TavrecImage* GetCorlib();
// The image of the innermost managed method on the stack outside the core library (the core
// library when there is none), and of the next such method outwards.
const TavrecImage* GetExecutingImage();
const TavrecImage* GetCallingImage();
}
}
