#include "Runtime/Physics/Cloth.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Cloth)

void RegisterClassCallbacks_Cloth()
{
    RegisterClassCallbacks(Cloth::kClassID, &Cloth::RegisterClass, nullptr, nullptr, nullptr);
}
