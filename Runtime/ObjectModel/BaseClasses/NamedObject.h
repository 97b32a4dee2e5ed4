#pragma once
// NamedObject: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"

class NamedObject : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, 130)
public:
    using Super::Super;
};

void RegisterClassCallbacks_NamedObject();
