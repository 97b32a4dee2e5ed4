#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(EditorExtension)

void RegisterClassCallbacks_EditorExtension()
{
    RegisterClassCallbacks(EditorExtension::kClassID, &EditorExtension::RegisterClass, nullptr, nullptr, nullptr);
}
