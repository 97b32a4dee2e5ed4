#include "Runtime/Physics/Physics2D/Physics2DSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Physics2DSettings)

void RegisterClassCallbacks_Physics2DSettings()
{
    RegisterClassCallbacks(Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass, nullptr, nullptr, nullptr);
}
