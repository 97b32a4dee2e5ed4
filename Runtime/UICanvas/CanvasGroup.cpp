#include "Runtime/UICanvas/CanvasGroup.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CanvasGroup)

void RegisterClassCallbacks_CanvasGroup()
{
    RegisterClassCallbacks(CanvasGroup::kClassID, &CanvasGroup::RegisterClass, nullptr, nullptr, nullptr);
}
