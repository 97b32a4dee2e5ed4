#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(NamedObject)

void RegisterClassCallbacks_NamedObject()
{
    RegisterClassCallbacks(NamedObject::kClassID, &NamedObject::RegisterClass, nullptr, nullptr, nullptr);
}
