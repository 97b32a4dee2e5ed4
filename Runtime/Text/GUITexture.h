#pragma once
// GUITexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Text/GUIElement.h"

class GUITexture : public GUIElement
{
    OVRIN_DECLARE_OBJECT_CLASS(GUITexture, GUIElement, 131)
public:
    using Super::Super;

    // Not drawn yet: the element's own layout and drawing are still to come, and until then it
    // occupies no screen rectangle.
    void RenderGUIElement(const Rectf&) override {}
    Rectf GetScreenRect(const Rectf&) override { return Rectf(0, 0, 0, 0); }
};

void AddClassCallbacks_GUITexture();
