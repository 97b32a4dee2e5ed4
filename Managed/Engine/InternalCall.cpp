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

detail::InternalCallDeclaration::InternalCallDeclaration(const char* signature, InternalCallProbe probe,
                                                         const void* direct)
{
    Declarations().push_back({signature, probe, direct});
}

const std::vector<DeclaredInternalCall>& DeclaredInternalCalls()
{
    return Declarations();
}
}
