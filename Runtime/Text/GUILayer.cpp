#include "Runtime/Text/GUILayer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(GUILayer)

void AddClassCallbacks_GUILayer()
{
    RegisterClassCallbacks(GUILayer::kClassID, &GUILayer::RegisterClass, nullptr, nullptr, nullptr);
}
