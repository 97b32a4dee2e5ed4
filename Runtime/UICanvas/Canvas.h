#pragma once
// Canvas: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Canvas : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Canvas, Behaviour, 223)
public:
    using Super::Super;

    // What the rect transform utility reads, answered as a new canvas answers until the canvas
    // proper lands: it draws in the world (render mode 2), is its own root, at scale factor 1.
    int GetEffectiveRenderMode() const { return 2; }
    Canvas& GetRootCanvas() { return *this; }
    float GetScaleFactor() const { return 1.0f; }
};

void RegisterClassCallbacks_Canvas();
