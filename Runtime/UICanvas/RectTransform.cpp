#include "Runtime/UICanvas/RectTransform.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RectTransform)

void RegisterClassCallbacks_RectTransform()
{
    RegisterClassCallbacks(RectTransform::kClassID, &RectTransform::RegisterClass, nullptr, nullptr, nullptr);
}
