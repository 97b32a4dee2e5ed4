#pragma once
// Custom attribute lists of classes, methods, fields, properties, events, parameters and
// assemblies: built by their compiled generator on first use, then read without a lock.

#include "libtavrec/vm/Metadata.h"

namespace tavrec::vm::CustomAttributes
{
// The list with its objects built; null for an item without a list. The first request runs the
// generator on a private copy under one lock and publishes the array only once every object is
// in it, so no thread sees a partly built list. An exception from an attribute constructor
// propagates and leaves the list unbuilt: the next request tries again.
TavrecCustomAttributeInfo* Generate(TavrecCustomAttributeInfo* info);
inline TavrecCustomAttributeInfo* ForClass(const TavrecClass* klass) { return Generate(klass->customAttributes); }
inline TavrecCustomAttributeInfo* ForMethod(const TavrecMethod* method) { return Generate(method->customAttributes); }
inline TavrecCustomAttributeInfo* ForField(const TavrecField* field) { return Generate(field->customAttributes); }
// The built attribute objects (count entries), or null.
TavrecObjectHeader* const* Objects(const TavrecCustomAttributeInfo* info);
// Whether the list holds an attribute whose class is exactly the class.
bool HasExactly(TavrecCustomAttributeInfo* info, const TavrecClass* attributeClass);
// Whether the list holds an attribute of the class or one derived from it, or, for an interface,
// one assignable to it.
bool HasAssignable(TavrecCustomAttributeInfo* info, TavrecClass* attributeClass);
// A generator's array: count references in scanned memory the collector never frees.
TavrecObjectHeader** AllocateObjects(int32_t count);
}
