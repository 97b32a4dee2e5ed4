#pragma once
// TextMesh: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class TextMesh : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(TextMesh, Component, 102)
public:
    using Super::Super;
};

void AddClassCallbacks_TextMesh();
