#pragma once
// GameObject: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"

class GameObject : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(GameObject, EditorExtension, 1)
public:
    using Super::Super;
};

void RegisterClassCallbacks_GameObject();
