#include "Runtime/UICanvas/Canvas.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Canvas)

void RegisterClassCallbacks_Canvas()
{
    RegisterClassCallbacks(Canvas::kClassID, &Canvas::RegisterClass, nullptr, nullptr, nullptr);
}
