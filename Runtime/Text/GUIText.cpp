#include "Runtime/Text/GUIText.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(GUIText)

void AddClassCallbacks_GUIText()
{
    RegisterClassCallbacks(GUIText::kClassID, &GUIText::RegisterClass, nullptr, nullptr, nullptr);
}
