#pragma once
// Component: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/EditorExtension.h"

class Component : public EditorExtension
{
    OVRIN_DECLARE_OBJECT_CLASS(Component, EditorExtension, 2)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Component();
