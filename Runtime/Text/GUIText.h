#pragma once
// GUIText: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Text/GUIElement.h"

class GUIText : public GUIElement
{
    OVRIN_DECLARE_OBJECT_CLASS(GUIText, GUIElement, 132)
public:
    using Super::Super;
};

void AddClassCallbacks_GUIText();
