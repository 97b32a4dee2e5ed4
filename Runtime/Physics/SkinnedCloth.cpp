#include "Runtime/Physics/SkinnedCloth.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SkinnedCloth)

void RegisterClassCallbacks_SkinnedCloth()
{
    RegisterClassCallbacks(SkinnedCloth::kClassID, &SkinnedCloth::RegisterClass, nullptr, nullptr, nullptr);
}
