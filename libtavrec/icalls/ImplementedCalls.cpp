#include "libtavrec/icalls/ImplementedCalls.h"

namespace tavrec::icalls
{
namespace
{
// Filled by static initialisers before main; read afterwards. Never destroyed: registrations and
// lookups may come from other static objects.
std::vector<ClassLibraryCall>& Registry()
{
    static auto* registry = new std::vector<ClassLibraryCall>();
    return *registry;
}
}

ImplementedCalls::ImplementedCalls(std::initializer_list<ClassLibraryCall> calls)
{
    Registry().insert(Registry().end(), calls.begin(), calls.end());
}

const void* FindImplementedCall(std::string_view name)
{
    for (const ClassLibraryCall& call : Registry())
        if (name == call.name)
            return call.function;
    return nullptr;
}

const std::vector<ClassLibraryCall>& AllImplementedCalls()
{
    return Registry();
}
}
