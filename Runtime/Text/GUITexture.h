#pragma once
// GUITexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Text/GUIElement.h"

class GUITexture : public GUIElement
{
    OVRIN_DECLARE_OBJECT_CLASS(GUITexture, GUIElement, 131)
public:
    using Super::Super;
};

void AddClassCallbacks_GUITexture();
