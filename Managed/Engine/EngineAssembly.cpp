#include "Managed/Engine/EngineAssembly.h"

namespace ovrinengine
{
tavrec::vm::ManagedAssembly& OvrinEngineAssembly()
{
    static auto* assembly = new tavrec::vm::ManagedAssembly("OvrinEngine");
    return *assembly;
}

namespace
{
tavrec::vm::AssemblyRegistration<&OvrinEngineAssembly> s_Registration;
}
}
