#include "Runtime/MeshTexture/RenderTexture.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderTexture)

void RegisterClassCallbacks_RenderTexture()
{
    RegisterClassCallbacks(RenderTexture::kClassID, &RenderTexture::RegisterClass, nullptr, nullptr, nullptr);
}
