#pragma once
// How a bindings unit hands its internal calls to the table: one static list per unit, each entry
// made from the call's declaration beside its managed class, so a function of another type does not
// compile. The area is linked whole, so a unit in the program brings its bindings along.
//
//   static const ScriptBindingList s_ObjectBindings{Bind<ovrinengine::Object::Calls::Destroy>(&Destroy),
//   ...};

#include "Managed/Engine/InternalCall.h"

#include <initializer_list>

struct ScriptBinding
{
    const char* signature;
    const void* function;
    // The call's direct binding, which its stubs call without the table: the name keeps it.
    bool calledDirectly;
};

template <class Call> ScriptBinding Bind(typename Call::Function function)
{
    return {Call::signature, reinterpret_cast<const void*>(function), Call::IsDirectBinding(function)};
}

class ScriptBindingList
{
public:
    // Adds each binding under its short name ("Namespace.Class::Method"), which the stubs' full
    // signatures find.
    ScriptBindingList(std::initializer_list<ScriptBinding> bindings);
};
