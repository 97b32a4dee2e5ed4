#include "Runtime/Mono/MonoScript.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoScript)

void RegisterClassCallbacks_MonoScript()
{
    RegisterClassCallbacks(MonoScript::kClassID, &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}
