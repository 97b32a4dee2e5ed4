#pragma once
// What the generic component lookups share (ComponentLookups.inl, GameObjectLookups.inl): the type
// object of T and the two casts of their results. Each generic form is one template over the
// component class that calls the non-generic lookup with its fixed flags.

#include "Managed/ClassLibrary/CollectionAliases.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/GeneratedClass.h"

namespace ovrinengine
{
// The runtime makes a type's object once and keeps it for the process, so each T asks once; the
// static is a global, which the collector scans. (Asking takes the reflection cache's lock and
// hashes the type: every component lookup of the layout passes paid it.)
template <class T> tavrec::vm::corlib::SystemType* TypeObjectOf()
{
    static tavrec::vm::corlib::SystemType* const type = tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ClassOf<T>()));
    return type;
}

// The result as a T, null when it is of another class (GetComponent<T>, AddComponent<T>).
template <class T> tavrec::vm::Ref<T> ComponentAs(TavrecObjectHeader* found)
{
    return tavrec::vm::As<T>(found);
}

// The result as a T; another class raises InvalidCastException naming both.
template <class T> tavrec::vm::Ref<T> ComponentCast(TavrecObjectHeader* found)
{
    return static_cast<T*>(tavrec::vm::Exception::CheckedCast(found, tavrec::vm::ClassOf<T>()));
}

// The array as an array of T (the lookups make it of element class T); another raises
// InvalidCastException.
template <class T> tavrec::vm::ArrayRef<T> ComponentArrayCast(TavrecArray* found)
{
    TavrecClass* arrayClass = tavrec::api::ArrayClassOf(tavrec::vm::ClassOf<T>(), 1);
    return static_cast<tavrec::vm::ArrayOf<tavrec::vm::Ref<T>>*>(
        static_cast<TavrecArray*>(tavrec::vm::Exception::CheckedCast(found, arrayClass)));
}
}
