#pragma once
// The reflection side of a class, as managed code reaches it through typeof.

#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/corlib/Reflection.h"

namespace ovrintest
{
// The System.Type object of the class used by value.
inline tavrec::vm::corlib::MonoType* TypeOfClass(const TavrecClass* klass)
{
    return tavrec::vm::Reflection::TypeObjectForType(tavrec::vm::Class::GetType(klass));
}
}
