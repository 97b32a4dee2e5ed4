// An assembly in a translation unit of a static library that nothing references: it registers
// only because managed-code libraries are linked whole.

#include "libtavrec/vm/Managed.h"

namespace
{
using namespace tavrec::vm;

struct Lonely : TavrecObjectHeader
{
    int32_t value;
};

ManagedAssembly& UnreferencedAssembly()
{
    static ManagedAssembly assembly("Unreferenced");
    return assembly;
}

AssemblyRegistration<&UnreferencedAssembly> s_Registration;
ManagedClass<Lonely> s_Lonely(UnreferencedAssembly(), "Unreferenced", "Lonely",
                              [](ClassBuilder<Lonely>& c) { c.Field("value", &Lonely::value); });
}
