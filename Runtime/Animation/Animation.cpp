#include "Runtime/Animation/Animation.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Animation)

void RegisterClassCallbacks_Animation()
{
    RegisterClassCallbacks(Animation::kClassID, &Animation::RegisterClass, nullptr, nullptr, nullptr);
}
