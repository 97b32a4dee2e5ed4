#include "Runtime/Rendering/Projector.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Projector)

void RegisterClassCallbacks_Projector()
{
    RegisterClassCallbacks(Projector::kClassID, &Projector::RegisterClass, nullptr, nullptr, nullptr);
}
