#include "Runtime/Animation/AnimationBindingCache.h"

#include <utility>

namespace
{
// The custom slots, indexed by custom type, each with the class ID it was registered for.
std::pair<int, IAnimationBinding*>* CustomSlots()
{
    static std::pair<int, IAnimationBinding*> slots[kCustomBindingSlotCount] = {};
    return slots;
}

bool IsCustomType(int customType)
{
    return customType >= 0 && customType < kCustomBindingSlotCount;
}
}

void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (IsCustomType(customType))
        CustomSlots()[customType] = {binding != nullptr ? classID : 0, binding};
}

IAnimationBinding* FindIAnimationBinding(int customType)
{
    return IsCustomType(customType) ? CustomSlots()[customType].second : nullptr;
}

int GetIAnimationBindingClassID(int customType)
{
    return IsCustomType(customType) ? CustomSlots()[customType].first : 0;
}

int FindIAnimationFloatBinding(int classID, const std::string& attribute, GenericBinding& out)
{
    for (int customType = 0; customType < kCustomBindingSlotCount; ++customType)
    {
        const auto& [slotClassID, binding] = CustomSlots()[customType];
        if (binding != nullptr && slotClassID == classID && binding->GenerateBinding(attribute, false, out))
        {
            out.classID = classID;
            out.customType = customType;
            return customType;
        }
    }
    return -1;
}
