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

int FindIAnimationFloatBinding(int classID, const std::string& attribute, GenericBinding& out)
{
    for (const auto& [customType, entry] : CustomBindings())
        if (entry.first == classID && entry.second->GenerateBinding(attribute, false, out))
        {
            out.classID = classID;
            out.customType = customType;
            return customType;
        }
    return -1;
}
