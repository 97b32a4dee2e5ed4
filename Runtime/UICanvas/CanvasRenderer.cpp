#include "Runtime/UICanvas/CanvasRenderer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CanvasRenderer)

void RegisterClassCallbacks_CanvasRenderer()
{
    RegisterClassCallbacks(CanvasRenderer::kClassID, &CanvasRenderer::RegisterClass, nullptr, nullptr, nullptr);
}
