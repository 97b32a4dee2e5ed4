#include "Runtime/Physics/InteractiveCloth.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(InteractiveCloth)

void RegisterClassCallbacks_InteractiveCloth()
{
    RegisterClassCallbacks(InteractiveCloth::kClassID, &InteractiveCloth::RegisterClass, nullptr, nullptr, nullptr);
}
