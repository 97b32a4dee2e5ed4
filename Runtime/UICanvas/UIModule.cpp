/*
 * RegisterUIModule adds one entry to the engine's module table; the entry carries a callback that,
 * once invoked, runs the class callback registration of four UI classes in turn.
 */
#include "Runtime/UICanvas/UIModule.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"

static void RegisterUIModuleClasses(void* /*context*/)
{
    RegisterClassCallbacks_CanvasRenderer();
    RegisterClassCallbacks_CanvasGroup();
    RegisterClassCallbacks_RectTransform();
    RegisterClassCallbacks_Canvas();
}

void RegisterUIModule()
{
    AddEngineModule(EngineModuleEntry{&RegisterUIModuleClasses, nullptr});
}
