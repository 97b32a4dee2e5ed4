#include "Runtime/Animation/AnimationBindingCache.h"

#include <map>
#include <utility>

namespace
{
std::map<int, std::pair<int, IAnimationBinding*>>& CustomBindings()
{
    static std::map<int, std::pair<int, IAnimationBinding*>> bindings;
    return bindings;
}
}

void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (binding == nullptr)
        CustomBindings().erase(customType);
    else
        CustomBindings()[customType] = {classID, binding};
}

IAnimationBinding* FindIAnimationBinding(int customType)
{
    const auto found = CustomBindings().find(customType);
    return found != CustomBindings().end() ? found->second.second : nullptr;
}

int GetIAnimationBindingClassID(int customType)
{
    const auto found = CustomBindings().find(customType);
    return found != CustomBindings().end() ? found->second.first : 0;
}
