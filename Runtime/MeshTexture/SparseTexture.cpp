#include "Runtime/MeshTexture/SparseTexture.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SparseTexture)

void RegisterClassCallbacks_SparseTexture()
{
    RegisterClassCallbacks(SparseTexture::kClassID, &SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
}
