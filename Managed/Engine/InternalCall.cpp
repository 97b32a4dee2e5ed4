#include "Managed/Engine/InternalCall.h"

namespace ovrinengine
{
namespace
{
// Filled by static initialisers; never destroyed, as other static objects may read it.
std::vector<const char*>& Declarations()
{
    static auto* declarations = new std::vector<const char*>();
    return *declarations;
}
}

detail::InternalCallDeclaration::InternalCallDeclaration(const char* signature)
{
    Declarations().push_back(signature);
}

const std::vector<const char*>& DeclaredInternalCalls()
{
    return Declarations();
}
}
