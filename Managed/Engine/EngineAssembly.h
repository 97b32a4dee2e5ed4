#pragma once
// The managed engine API, assembly "OvrinEngine", declared in EngineAssembly.tav and the wrappers'
// .tav files: the classes scripts derive from and the objects they yield. Native halves are
// internal calls the engine registers at scripting start-up ("OvrinEngine.<Class>::<Method>").

#include "Managed/Engine/EngineAssembly.tav.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/corlib/CoreLibrary.h"

namespace ovrinengine
{
// The native function registered under the internal-call name, looked up at the first call. A
// missing one raises System.NotSupportedException naming it (and is looked up again next time).
template <LiteralText Name, class Function>
Function EngineCall()
{
    static const Function function = reinterpret_cast<Function>(const_cast<void*>(InternalCalls::Resolve(Name.units)));
    return function;
}
}
