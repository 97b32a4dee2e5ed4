#pragma once
// Relations between classes beyond assignability (Class.h): subclass tests with or without
// interfaces, the stored size of a type's values, default constructors, attribute tests, and
// whether two properties take the same index parameters.

#include "libtavrec/vm/Class.h"

namespace tavrec::vm
{
namespace Class
{
bool IsSubclassOf(const TavrecClass* klass, const TavrecClass* candidate, bool checkInterfaces);
// Bytes a value of the class's type takes in a field or array element (a reference: one word);
// -1 for kinds without a plain value (typed references, sentinels).
int32_t GetValueSize(const TavrecClass* klass);
// Whether the class itself (not a parent) declares a parameterless ".ctor".
bool HasDefaultConstructor(const TavrecClass* klass);
// Whether the item carries an attribute of exactly that class (a derived attribute does not count).
bool HasAttribute(const TavrecClass* klass, const TavrecClass* attributeClass);
}

namespace Field
{
bool HasAttribute(const TavrecField* field, const TavrecClass* attributeClass);
}

namespace Method
{
bool HasAttribute(const TavrecMethod* method, const TavrecClass* attributeClass);
}

namespace Property
{
// The index parameters (the getter's, else the setter's without its value) agree pairwise in
// by-reference flag and class.
bool HasSameSignature(const TavrecProperty* a, const TavrecProperty* b);
}
}
