#include "Managed/Engine/InternalCall.h"

namespace ovrinengine
{
namespace
{
// Filled by static initialisers; never destroyed, as other static objects may read it.
std::vector<DeclaredInternalCall>& Declarations()
{
    static auto* declarations = new std::vector<DeclaredInternalCall>();
    return *declarations;
}
}

detail::InternalCallDeclaration::InternalCallDeclaration(const char* signature, InternalCallProbe probe)
{
    Declarations().push_back({signature, probe});
}

const std::vector<DeclaredInternalCall>& DeclaredInternalCalls()
{
    return Declarations();
}
}
