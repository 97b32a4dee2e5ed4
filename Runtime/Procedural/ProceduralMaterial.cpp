#include "Runtime/Procedural/ProceduralMaterial.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

void AddClassCallbacks_ProceduralMaterial()
{
    RegisterClassCallbacks(ProceduralMaterial::kClassID, &ProceduralMaterial::RegisterClass, nullptr, nullptr, nullptr);
}
