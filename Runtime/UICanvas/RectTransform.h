#pragma once
// RectTransform: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Transform.h"

class RectTransform : public Transform
{
    OVRIN_DECLARE_OBJECT_CLASS(RectTransform, Transform, 224)
public:
    using Super::Super;
};

// The engine core tests transforms against this class ID.
static_assert(RectTransform::kClassID == kRectTransformClassID);

void RegisterClassCallbacks_RectTransform();
