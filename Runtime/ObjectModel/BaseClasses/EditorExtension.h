#pragma once
// EditorExtension: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

class EditorExtension : public Object
{
    OVRIN_DECLARE_OBJECT_CLASS(EditorExtension, Object, 18)
public:
    using Super::Super;
};

void RegisterClassCallbacks_EditorExtension();
