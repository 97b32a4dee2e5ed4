#include "Runtime/Audio/WebCamTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WebCamTexture)

void RegisterClassCallbacks_WebCamTexture()
{
    RegisterClassCallbacks(WebCamTexture::kClassID, &WebCamTexture::RegisterClass, nullptr, nullptr, nullptr);
}

void BaseVideoTexture::AttachNativeTexture(intptr_t nativeTexture, VideoTextureNativeRecord* record)
{
    record->nativeTexture = nativeTexture;
    record->newFrame = true;
    if (GfxDevice* device = CurrentGfxDevice())
        device->RegisterNativeTexture(record->textureID, nativeTexture);
}
