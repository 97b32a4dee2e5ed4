#include "Runtime/MeshTexture/MeshFilter.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshFilter)

void RegisterClassCallbacks_MeshFilter()
{
    RegisterClassCallbacks(MeshFilter::kClassID, &MeshFilter::RegisterClass, nullptr, nullptr, nullptr);
}
