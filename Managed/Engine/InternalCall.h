#pragma once
// An internal call of the engine API, declared once beside its managed class (in the class's calls
// file): its full signature and the C++ type of its native function. The managed stub calls through
// the declaration and the binding registers through it, so a binding of another type, or a stub
// passing other arguments, does not compile.
//
//   struct Calls { using Destroy =
//   InternalCall<"OvrinEngine.Object::Destroy(OvrinEngine.Object,System.Single)", void(Object*, float)>; };
//   Object::Calls::Destroy::Call(target, delay);                         // the stub
//   ScriptBindingList{Bind<Object::Calls::Destroy>(&ObjectBindings::Destroy)}; // the binding

#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"

#include <vector>

namespace ovrinengine
{
// The signature of every internal call a stub of the engine API calls, as the stubs' static
// initialisation declared them (so complete before main).
const std::vector<const char*>& DeclaredInternalCalls();

namespace detail
{
struct InternalCallDeclaration
{
    explicit InternalCallDeclaration(const char* signature);
};
}

template <tavrec::vm::LiteralText Signature, class Function> struct InternalCall;

template <tavrec::vm::LiteralText Signature, class Result, class... Parameters>
struct InternalCall<Signature, Result(Parameters...)>
{
    using Function = Result (*)(Parameters...);
    static constexpr const char* signature = Signature.units;

    // The registered function, looked up once; a signature nobody registered raises
    // System.NotSupportedException naming it (and is looked up again at the next call).
    static Result Call(Parameters... arguments)
    {
        static const Function function = Resolve();
        return function(arguments...);
    }

private:
    static Function Resolve()
    {
        (void)&s_Declaration;
        return reinterpret_cast<Function>(const_cast<void*>(tavrec::vm::InternalCalls::Resolve(signature)));
    }
    static inline const detail::InternalCallDeclaration s_Declaration{signature};
};
}
