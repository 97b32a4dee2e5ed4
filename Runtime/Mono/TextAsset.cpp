/*
 * Registers TextAsset's class through its RegisterClass function and passes no other callbacks.
 */
#include "Runtime/Mono/TextAsset.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TextAsset)

void RegisterClassCallbacks_TextAsset()
{
    RegisterClassCallbacks(TextAsset::kClassID, &TextAsset::RegisterClass, nullptr, nullptr, nullptr);
}
