#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ScriptMapper)

void RegisterClassCallbacks_ScriptMapper()
{
    RegisterClassCallbacks(ScriptMapper::kClassID, &ScriptMapper::RegisterClass, nullptr, nullptr, nullptr);
}
