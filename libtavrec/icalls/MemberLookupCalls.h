#pragma once
// The member queries of System.MonoType (fields, methods, constructors, properties, events and
// nested types, filtered by BindingFlags over the class and its parents) and the custom-attribute
// calls of System.MonoCustomAttrs. Results are the cached reflection objects, so asking twice
// gives the same objects. A by-reference type has no members: null or an empty array.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::vm::corlib
{
struct SystemType;
}

namespace tavrec::icalls::MemberLookupCalls
{
using tavrec::vm::corlib::SystemType;

// The BindingFlags bits read here.
enum : int32_t
{
    kBindingIgnoreCase = 1,
    kBindingDeclaredOnly = 2,
    kBindingInstance = 4,
    kBindingStatic = 8,
    kBindingPublic = 16,
    kBindingNonPublic = 32,
    kBindingFlattenHierarchy = 64,
};

// The first match in search order (own members, then each parent's), seen from self's class.
TavrecObjectHeader* GetField(SystemType* self, TavrecString* name, int32_t flags);
// The queries with a reflected type search that type's class.
TavrecArray* GetFields(SystemType* self, int32_t flags, SystemType* reflectedType);
// A null name matches every name. Constructors are never listed; of the methods sharing a
// virtual-table slot only the first found (the most derived override) is.
TavrecArray* GetMethodsByName(SystemType* self, TavrecString* name, int32_t flags, bool ignoreCase, SystemType* reflectedType);
// Self's own constructors (instance and static), seen from the reflected type's class.
TavrecArray* GetConstructors(SystemType* self, int32_t flags, SystemType* reflectedType);
// A property hidden by one of the same name and signature found before is left out.
TavrecArray* GetPropertiesByName(SystemType* self, TavrecString* name, int32_t flags, bool ignoreCase, SystemType* reflectedType);
TavrecObjectHeader* InternalGetEvent(SystemType* self, TavrecString* name, int32_t flags);
// One event per name, own before inherited, each seen from the class it was found in.
TavrecArray* GetEvents(SystemType* self, int32_t flags, SystemType* reflectedType);
// Self's nested classes only (parents are not searched), by visibility: these need Public or NonPublic.
SystemType* GetNestedType(SystemType* self, TavrecString* name, int32_t flags);
TavrecArray* GetNestedTypes(SystemType* self, int32_t flags);

// The provider's attributes, those assignable to the attribute type when it is given; an empty
// object array when it has none. Inheritance of attributes is not searched.
TavrecArray* GetCustomAttributesInternal(TavrecObjectHeader* provider, SystemType* attributeType, bool inherit);
// Whether the provider has an attribute of the type, of a class derived from it, or (for an
// interface) one assignable to it: the same test GetCustomAttributesInternal filters with.
bool IsDefinedInternal(TavrecObjectHeader* provider, SystemType* attributeType);
}
