#include "Runtime/Text/GUITexture.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(GUITexture)

void AddClassCallbacks_GUITexture()
{
    RegisterClassCallbacks(GUITexture::kClassID, &GUITexture::RegisterClass, nullptr, nullptr, nullptr);
}
