#include "Runtime/Procedural/SubstanceArchive.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SubstanceArchive)

void AddClassCallbacks_SubstanceArchive()
{
    RegisterClassCallbacks(SubstanceArchive::kClassID, &SubstanceArchive::RegisterClass, nullptr, nullptr, nullptr);
}
