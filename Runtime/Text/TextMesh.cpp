#include "Runtime/Text/TextMesh.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TextMesh)

void AddClassCallbacks_TextMesh()
{
    RegisterClassCallbacks(TextMesh::kClassID, &TextMesh::RegisterClass, nullptr, nullptr, nullptr);
}
