#pragma once
// CanvasGroup: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Transform;

class CanvasGroup : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour, 225)
public:
    using Super::Super;

    void SetAlpha(float alpha);
};

// The product of the enabled groups' alphas from the transform up to, not including, stop (up to
// the root when null); a group that ignores parent groups ends the walk (and sets *ignoresParents).
float MultiplyCanvasGroupAlphas(Transform& from, const Transform* stop, bool* ignoresParents = nullptr);

void RegisterClassCallbacks_CanvasGroup();
