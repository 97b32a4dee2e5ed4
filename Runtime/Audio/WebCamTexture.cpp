#include "Runtime/Audio/WebCamTexture.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WebCamTexture)

void RegisterClassCallbacks_WebCamTexture()
{
    RegisterClassCallbacks(WebCamTexture::kClassID, &WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}
