#include "Runtime/Terrain/Tree.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Tree)

void RegisterClassCallbacks_Tree()
{
    RegisterClassCallbacks(Tree::kClassID, &Tree::RegisterClass, nullptr, nullptr, nullptr);
}
