#include "libtavrec/utils/ModuleInitializers.h"

#include <cstdint>
#include <map>

namespace tavrec::utils
{
// Made on first use, because static initialisers of other files add to it in no set order;
// never destroyed, as it is only read at start-up.
static std::map<uintptr_t, ModuleInitializer>& Set()
{
    static auto* set = new std::map<uintptr_t, ModuleInitializer>();
    return *set;
}

const void* ModuleInitializers::Add(const void* registration, ModuleInitializer callback)
{
    if (callback != nullptr)
        Set().emplace(reinterpret_cast<uintptr_t>(callback), callback);
    return registration;
}

void ModuleInitializers::RunAll()
{
    // A copy, so that a callback that registers another cannot invalidate the walk.
    const std::map<uintptr_t, ModuleInitializer> callbacks = Set();
    for (const auto& entry : callbacks)
        entry.second();
}
}
